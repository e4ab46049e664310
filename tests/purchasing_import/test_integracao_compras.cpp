// "Importar Integração de Compras" of the purchase register driven offscreen: the search
// dialog's filters and date checks against the demo rows of TI_COM, the copy of the chosen
// purchase (header, items by their external code with their values, the supplier's own
// instalments, the items no grade carries listed in "Inconsistências"), an item value below
// one cent that stops the import, and the marking of an imported purchase.
#include "ZVTesteImportacao.h"

#include "ZVCGrade.h"
#include "ZVDLCPDI.h"
#include "ZVFLCPDI.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace ZVControles;


class IntegracaoCompras : public JanelaImportacao {
protected:
    void SetUp() override
    {
        JanelaImportacao::SetUp();
        FilialAtual = QStringLiteral("001");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        // A supplier code no one has opens the supplier search: left without a choice.
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    }
    // The dialog of the register's menu item, driven by `acao`.
    void Dialogo(std::function<void(TfrmImportaPedCompra*)> acao)
    {
        bool visto = false;
        NoDialogo<TfrmImportaPedCompra>([&](TfrmImportaPedCompra* d) {
            visto = true;
            acao(d);
            if (d->isVisible())
                Tecla(d, Qt::Key_Escape);
        });
        janela->mi_ImportarIntCompras->trigger();
        EXPECT_TRUE(visto);
    }
    // The supplier filter ticked with branch 001 and the code typed.
    static void Fornecedor(TfrmImportaPedCompra* d, const QString& codigo)
    {
        if (!d->CheckBoxFor->isChecked())
            d->CheckBoxFor->click();
        Escolhe(d->edForFil, d->edForFil->findData("001"));
        DigitaESai(d->ComboDlgFor, codigo);
    }
    static QStringList Linhas(TfrmImportaPedCompra* d)
    {
        QStringList r;
        TZQuery* q = d->dmAchaPDI->qrDin_Pedido;
        if (!q->Active())
            return r;
        for (int i = 0; i < d->GridItens->model()->rowCount(); ++i)
            r << Celula(d->GridItens, i, "NUMNOT").data().toString().trimmed() + "/"
                    + Celula(d->GridItens, i, "NOMCLI").data().toString().trimmed();
        r.sort();
        return r;
    }
};

TEST_F(IntegracaoCompras, PesquisaPorFiltros)
{
    Abre();
    const QString nenhuma = "Aviso: Nenhuma compra satisfaz a condição!";
    Dialogo([&](TfrmImportaPedCompra* d) {
        EXPECT_EQ(d->windowTitle(), "Pesquisa para Importação de Compras");
        EXPECT_FALSE(d->ComboDlgFor->isEnabled());
        // OK before any search.
        d->btOK->click();
        EXPECT_EQ(mensagens.value(0), "Aviso: Nenhum pedido foi selecionado!");
        EXPECT_TRUE(d->isVisible());
        // No filter: every waiting purchase, never one already taken.
        d->btPesquisar->click();
        EXPECT_EQ(Linhas(d), QStringList({"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}));
        EXPECT_TRUE(d->GridItens->isEnabled());

        struct Caso {
            const char *codigo, *serie, *subserie, *nota;
            QStringList linhas;
        } casos[] = {{"401", "", "", "", {"000123/DISTRIBUIDORA"}},
                     {"999", "", "", "", {}},
                     {"", "1", "", "", {"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}},
                     {"", "2", "", "", {}},
                     {"", "", "1", "", {}},
                     {"", "", "", "123", {"000123/DISTRIBUIDORA", "000123/INDUSTRIA"}},
                     {"", "", "", "124", {}},
                     {"402", "1", "", "000123", {"000123/INDUSTRIA"}}};
        Fornecedor(d, "");
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.codigo) + "/" + c.serie + "/" + c.subserie + "/" + c.nota);
            mensagens.clear();
            Substitui(d->ComboDlgFor, c.codigo);
            Substitui(d->edNroSerie, c.serie);
            Substitui(d->edSubserie, c.subserie);
            Substitui(d->edNroNota, c.nota);
            Tecla(d->edNroNota, Qt::Key_F4);
            EXPECT_EQ(Linhas(d), c.linhas);
            EXPECT_EQ(mensagens.contains(nenhuma), c.linhas.isEmpty()) << mensagens.join('|').toStdString();
            EXPECT_EQ(d->GridItens->isEnabled(), !c.linhas.isEmpty());
        }
        d->CheckBoxFor->click();
        EXPECT_FALSE(d->edNroNota->isEnabled());

    });
    EXPECT_FALSE(janela->CompraAberta);
}

TEST_F(IntegracaoCompras, CompraImportadaNoRegistro)
{
    Abre();
    Dialogo([&](TfrmImportaPedCompra* d) {
        Fornecedor(d, "401");
        d->btPesquisar->click();
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
    });
    TZQuery* c = dm->qrDin_Compra;
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_TRUE(CompraNova);
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(Campo(c, "CODFIL"), "001");
    EXPECT_EQ(Campo(c, "FILFOR"), "001");
    EXPECT_EQ(Campo(c, "CODFOR"), "   401");
    EXPECT_EQ(Campo(c, "NUMNOT"), "      123");
    EXPECT_EQ(Campo(c, "CODSER"), "1");
    EXPECT_EQ(c->FieldByName("CODCFO").AsInteger(), 2); // TD_CFO of 1102
    EXPECT_EQ(c->FieldByName("CODMOE").AsInteger(), 1); // "Real"
    EXPECT_DOUBLE_EQ(Valor(c, "VLRLIQ"), 200);
    EXPECT_EQ(Campo(c, "OBSERV"), "Compra da integração");
    EXPECT_FALSE(c->FieldByName("DATOPE").IsNull());
    EXPECT_EQ(janela->edNroNota->text(), "      123");
    EXPECT_EQ(janela->IntegracaoEscolhida, QStringList({"001", "000123", "001401", "1"}));
    // Only this supplier's instalments.
    TZQuery* pag = dm->PagCompra;
    EXPECT_EQ(pag->RecordCount(), 2);
    // The items: the grade item of the external code, and one no grade carries.
    TZQuery* q = dm->qr_Produto;
    EXPECT_EQ(q->RecordCount(), 2);
    ASSERT_TRUE(Item(q, "CP100-AZ-P")) << Referencias(q).toStdString();
    EXPECT_EQ(q->FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRMOV"), 150);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRITE"), 160);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRDES_TOT"), -10);
    EXPECT_DOUBLE_EQ(Valor(q, "VLRUNI"), 50);
    EXPECT_EQ(Campo(q, "CODCFO"), "2");
    ASSERT_TRUE(Item(q, "")) << Referencias(q).toStdString();
    EXPECT_EQ(q->FieldByName("NUMITE").AsInteger(), 2); // no NUMITE: the running position
    EXPECT_EQ(Campo(q, "CODMAT"), "SEMCAD");
    EXPECT_EQ(janela->MemoError->toPlainText(), "Referência não encontrado:SEMCAD");
    // The TI_COM row stays waiting until a save marks it.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT FLGEST FROM TI_COM WHERE CODFOR = '001401' AND NUMNOT = '000123'").toString(),
              "A");
}

TEST_F(IntegracaoCompras, ValorAbaixoDeUmCentavoInterrompe)
{
    Conexao()->ExecSQL("UPDATE TI_ICO SET VLRITE = 0.004 WHERE CODFOR = '001401' AND CODMAT = 'SEMCAD'");
    Abre();
    Dialogo([&](TfrmImportaPedCompra* d) {
        Fornecedor(d, "401");
        d->btPesquisar->click();
        mensagens.clear();
        d->btOK->click();
        EXPECT_EQ(mensagens, QStringList{"Aviso: Problemas encontrados nos valores importados.\n\rFavor verificar importação "
                                         "do arquivo.\n\rOu proceda manualmente."});
        EXPECT_TRUE(d->isVisible());
        // The other supplier's note chosen and OK again: only its header is in the register.
        Fornecedor(d, "402");
        d->btPesquisar->click();
        ASSERT_EQ(d->GridItens->model()->rowCount(), 1);
        mensagens.clear();
        ClicaCelula(d->GridItens, Celula(d->GridItens, 0, "NUMNOT"), true);
        EXPECT_FALSE(d->isVisible()) << mensagens.join('|').toStdString();
    });
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(c->RecordCount(), 1);
    EXPECT_EQ(Campo(c, "CODFOR"), "   402");
    EXPECT_EQ(janela->IntegracaoEscolhida, QStringList({"001", "000123", "001402", "1"}));
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 1) << Referencias(dm->qr_Produto).toStdString();
}

TEST_F(IntegracaoCompras, CfopDaImportacaoECompraMarcada)
{
    TdmAchaPDI pdi(nullptr, Conexao());
    Conexao()->ExecSQL("INSERT INTO TD_CFO (CODTAB, DESCFO, CFOATI, CODCFO) VALUES (21020, '2102 - Compra', 'T', '2102')");
    // The integration's CFOP, else 1102 for SC and 2102 elsewhere.
    struct Caso {
        int cfop;
        const char* uf;
        int codigo;
    } casos[] = {{1102, "SP", 2}, {5999, "PR", 21020}, {5999, "SC", 2}, {5102, "SC", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfop);
        Conexao()->ExecSQL(QStringLiteral("UPDATE TI_COM SET CODCFO = %1, UFNOTA = '%2' WHERE CODFOR = '001402'")
                               .arg(c.cfop)
                               .arg(QLatin1String(c.uf)));
        TZQuery cab(Conexao());
        pdi.LeCabecalho(cab, "001", "000123", "001402", "1");
        EXPECT_EQ(cab.FieldByName("CFOP").AsInteger(), c.codigo);
        TZQuery itens(Conexao());
        Conexao()->ExecSQL(QStringLiteral("UPDATE TI_ICO SET CODCFO = %1 WHERE CODFOR = '001402'").arg(c.cfop));
        pdi.LeItens(itens, "001", "      123", "1", "001402", c.uf);
        ASSERT_EQ(itens.RecordCount(), 1);
        EXPECT_EQ(itens.FieldByName("CFOCOD").AsInteger(), c.codigo);
    }
    // A purchase marked taken leaves the search.
    TFiltroImportacaoCompra f;
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 2);
    EXPECT_EQ(dm->MarcaCompraIntegracao({"001", "000123", "001402", "1"}), 1);
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 1);
    // The period: the purchases of two days ago.
    f.periodo = true;
    f.inicio = QDate::currentDate().addDays(-3);
    f.fim = QDate::currentDate();
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 1);
    f.inicio = QDate::currentDate().addDays(-1);
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 0);
    f.periodo = false;
    // A quote in a typed filter is a value, not SQL.
    f.porFornecedor = true;
    f.filial = "001";
    f.nota = "1' OR '1'='1";
    pdi.Pesquisa(f);
    EXPECT_EQ(pdi.qrDin_Pedido->RecordCount(), 0);
}
