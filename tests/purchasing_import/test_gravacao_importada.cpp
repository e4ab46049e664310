// An imported purchase saved with OK: the NF-e with its XML and item notes stored, the same
// note registered by someone else between the load and the save (refused inside the save,
// the purchase kept on screen), and an integration purchase whose TI_COM row the save takes.
#include "ZVTesteImportacao.h"

#include "ZVCGrade.h"
#include "ZVFLCPDI.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace ZVControles;

namespace {
const QString Chave = QStringLiteral("35240561000523000122550010000012341000012345");

class GravacaoImportada : public JanelaImportacao {
protected:
    void SetUp() override
    {
        JanelaImportacao::SetUp();
        // The checks before the save have their own tests; here the writing half is looked at.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
    }
    void TearDown() override
    {
        JanelaImportacao::TearDown();
        DefineValidacaoCompra(nullptr);
    }
    static QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    static QString Compra(const QString& codfor, const QString& numnot)
    {
        return Texto(QStringLiteral("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '%1' AND NUMNOT = '%2'")
                         .arg(codfor, numnot));
    }
};
} // namespace

// The loaded NF-e saved: the purchase row with its key, the XML text read back from the
// database as loaded, and the note the load left on an item in the change log.
TEST_F(GravacaoImportada, NFeGravadaComXMLENotasDosItens)
{
    Abre();
    ImportaNFe(NotaCompra());
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    const QString xml = janela->LinhasXML->join('\n');
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Compra("   401", "     1234");
    ASSERT_FALSE(seq.isEmpty());
    const QString chave = QStringLiteral(" WHERE CODFIL = '003' AND SEQUEN = '%1'").arg(seq);
    EXPECT_EQ(Texto("SELECT CHAVEA FROM ZV_COM" + chave), Chave);
    const QString guardado = Texto("SELECT XMLNFE FROM ZV_COM" + chave);
    EXPECT_EQ(QString(guardado).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), xml);
    EXPECT_TRUE(guardado.contains(Chave));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICO" + chave), 2);
    EXPECT_EQ(Texto("SELECT string_agg(MSGLOG, '|' ORDER BY NUMLOG) FROM TL_COM" + chave).toStdString(),
              "MVA cadastrado no sistema (40%) difere do MVA enviado pelo fornecedor (0%) para o item: CAM-AZ-P\r\n|"
              "MVA cadastrado no sistema (0%) difere do MVA enviado pelo fornecedor (18%) para o item: B-200\r\n");
    EXPECT_FALSE(janela->CompraAberta) << "the window is ready for the next purchase";
}

// The note was registered by another save after this one was loaded: the save repeats the
// duplicate test under the supplier's lock, refuses with the import's message, writes
// nothing and keeps the loaded purchase on screen.
TEST_F(GravacaoImportada, NotaRegistradaEntreACargaEAGravacao)
{
    Abre();
    ImportaNFe(NotaCompra());
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    const int compras = Conta("SELECT COUNT(*) FROM ZV_COM");
    // The other user's purchase of the same note and key.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, CHAVEA, FLGEST, DATCMP)"
                                      " VALUES ('003', '    999991', '001', '   401', '1', '     1234', '%1', 'A', CURRENT_DATE)")
                           .arg(Chave));
    mensagens.clear();
    resposta = idNo; // the purchase is not abandoned after the failed save
    janela->btOk->click();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.first(), "Aviso: Este arquivo XML já foi importado anteriormente.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM"), compras + 1) << "only the other user's row";
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICO WHERE CODFIL = '003' AND SEQUEN <> '    999991'"
                    " AND SEQUEN IN (SELECT SEQUEN FROM ZV_COM WHERE NUMNOT = '     1234')"),
              0);
    EXPECT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 2);
    EXPECT_EQ(Campo(dm->qrDin_Compra, "CHAVEA"), Chave);

    // Once the other purchase is cancelled the same entry saves.
    Conexao()->ExecSQL("UPDATE ZV_COM SET FLGEST = 'D' WHERE SEQUEN = '    999991'");
    resposta = idYes;
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     1234' AND FLGEST = 'A'"), 1);
}

// An integration purchase imported from the waiting rows and saved: its TI_COM row (by its
// own key) is taken, the other supplier's row of the same note stays waiting; the item no
// grade carries (no reference) is not written and its line is kept as the rejection reason.
TEST_F(GravacaoImportada, CompraDaIntegracaoMarcadaAoGravar)
{
    FilialAtual = QStringLiteral("001");
    VerificaDataFilial(FilialAtual, true, QDateTime());
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    Abre();
    NoDialogo<TfrmImportaPedCompra>([](TfrmImportaPedCompra* d) {
        if (!d->CheckBoxFor->isChecked())
            d->CheckBoxFor->click();
        Escolhe(d->edForFil, d->edForFil->findData("001"));
        DigitaESai(d->ComboDlgFor, "401");
        d->btPesquisar->click();
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
    });
    janela->mi_ImportarIntCompras->trigger();
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    ASSERT_EQ(janela->IntegracaoEscolhida, QStringList({"001", "000123", "001401", "1"}));
    const QString waiting402 = Texto("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001402' AND NUMNOT = '000123'");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Compra("   401", "      123");
    ASSERT_FALSE(seq.isEmpty());
    const QString chave = QStringLiteral(" WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    EXPECT_EQ(Texto("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001401' AND NUMNOT = '000123'"), "Q");
    EXPECT_EQ(Texto("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001402' AND NUMNOT = '000123'"), waiting402);
    EXPECT_EQ(Texto("SELECT MOTREJ FROM ZV_COM" + chave), "Referência não encontrado:SEMCAD");
    EXPECT_EQ(Texto("SELECT string_agg(NUMITE::text, ',') FROM ZV_ICO" + chave), "1");
}
