// Cancellation of order items, driven as a buyer uses the window; ZV_IPE, ZV_PED and the
// special orders checked in the database.
#include "ZVTestePedidos.h"
#include "ZVTesteControles.h"

#include "ZVCGrade.h"
#include "ZVDCancelaPedComp.h"
#include "ZVFCancelaPedComp.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace {

class CancelamentoItens : public TestePedidos {
protected:
    void SetUp() override
    {
        TestePedidos::SetUp();
        dm = std::make_unique<TdmCancelaPedComp>(nullptr, Conexao());
        janela = new TfrmCancelaPedComp(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        respostas = {idNo};
        if (janela)
            janela->close();
        delete janela.data();
        dm.reset();
        TestePedidos::TearDown();
    }
    void Pesquisa(const QString& numped)
    {
        if (!janela->ckPedido->isChecked())
            janela->ckPedido->click();
        // Typed and left with Enter, which goes on to the next control.
        ZVControles::DigitaEConfirma(janela->edNumPed, numped);
        EXPECT_EQ(QApplication::focusWidget(), janela->edPedFor);
        mensagens.clear();
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(janela, &f4);
        ASSERT_TRUE(dm->qrDin_Produto->Active()) << mensagens.join("; ").toStdString();
    }
    void Marca(int linha)
    {
        ZVControles::ClicaCelula(janela->gdItens, ZVControles::Celula(janela->gdItens, linha, "CANCELA"));
    }
    void Quantidade(int linha, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(ZVControles::EditaCelula(janela->gdItens, linha, "QTDCAN"));
        ASSERT_NE(e, nullptr);
        ZVControles::Substitui(e, texto);
        ZVControles::ConfirmaCelula(janela->gdItens, e);
    }
    double Atual(const char* campo) { return dm->qrDin_Produto->FieldByName(campo).AsFloat(); }
    std::unique_ptr<TdmCancelaPedComp> dm;
    QPointer<TfrmCancelaPedComp> janela;
};

} // namespace

TEST_F(CancelamentoItens, CompradorCancelaQuantidadesDeDoisItensDoPedido)
{
    ASSERT_TRUE(JanelaRegistrada("frmCancelaPedComp"));
    Pesquisa("941");
    EXPECT_EQ(Coluna(dm->qrDin_Produto, "NUMITE"), QStringList({"1", "2"}));
    EXPECT_FALSE(janela->gbCriterios->isEnabled());
    // Unmarked rows take no quantity.
    EXPECT_EQ(qobject_cast<QLineEdit*>(ZVControles::EditaCelula(janela->gdItens, 0, "QTDCAN")), nullptr);

    // Above the moved quantity, then negative: refused, the cell back to 0, the row in editing.
    Marca(0);
    struct Caso {
        const char* digitado;
        const char* mensagem;
    } casos[] = {{"11", "Quantidade Cancelada não pode ser superior à Quantidade Pedida."},
                 {"-1", "Quantidade Cancelada não pode ser negativa."}};
    for (const Caso& c : casos) {
        mensagens.clear();
        Quantidade(0, c.digitado);
        // Down to the next row, which posts the row left.
        ZVControles::Tecla(janela->gdItens, Qt::Key_Down);
        EXPECT_EQ(mensagens.value(0), QString::fromUtf8(c.mensagem)) << c.digitado;
        EXPECT_EQ(titulos.value(0), "ERRO");
        EXPECT_EQ(Atual("QTDCAN"), 0) << c.digitado;
        EXPECT_EQ(dm->qrDin_Produto->State(), TZDataSetState::dsEdit);
    }
    Quantidade(0, "10");
    // Both marked: the whole moved quantity of each, then 3 typed for the first.
    Marca(1);
    janela->btCancelaTotal->click();
    EXPECT_EQ(Coluna(dm->qrDin_Produto, "QTDCAN"), QStringList({"10", "4"}));
    Quantidade(0, "3");

    mensagens.clear();
    const QString antes = Valor("SELECT COALESCE(MAX(ID), 0) FROM TST_ATUALIZACOES");
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_FALSE(dm->qrDin_Produto->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_EQ(Linhas("SELECT NUMITE, QTDCAN FROM ZV_IPE WHERE NUMPED = '     941' ORDER BY NUMITE"),
              QStringList({"1|3", "2|4"}));
    // One 'Y' for the order (the database keeps its status), after the two items.
    EXPECT_EQ(Linhas("SELECT TABELA, CHAVE, FLGEST FROM TST_ATUALIZACOES WHERE ID > " + antes + " ORDER BY ID"),
              QStringList({"zv_ipe|001/941/1|A", "zv_ipe|001/941/2|A", "zv_ped|001/941|A"}));
    // Item 1 is released and linked again, oldest order first, up to the 7 still open: the
    // demo's 6 screws, then 1 of the 8; the other 7 wait again.
    EXPECT_EQ(Linhas("SELECT COALESCE(TRIM(NUMIPE), '-'), FLGEST, QTDENC FROM ZV_IVEXIPE "
                     "WHERE CODMAT = '006001' AND (NUMIPE = '     941' OR FLGEST = 'A') ORDER BY QTDENC DESC"),
              QStringList({"-|A|7", "941|E|6", "941|E|1"}));
}

TEST_F(CancelamentoItens, DesmarcarDevolveAQuantidadeLidaENadaEGravado)
{
    Pesquisa("942");
    ASSERT_EQ(dm->qrDin_Produto->RecordCount(), 1);
    Marca(0);
    Quantidade(0, "5");
    EXPECT_EQ(Atual("QTDCAN"), 5);
    Marca(0);
    EXPECT_EQ(Atual("QTDCAN"), 3);
    EXPECT_TRUE(dm->qrDin_Produto->FieldByName("QTDCAN").ReadOnly);
    const QString antes = Valor("SELECT COALESCE(MAX(ID), 0) FROM TST_ATUALIZACOES");
    janela->btOK->click();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TST_ATUALIZACOES WHERE ID > " + antes), "0");
    EXPECT_EQ(Valor("SELECT QTDCAN FROM ZV_IPE WHERE NUMPED = '     942'"), "3");
}

TEST_F(CancelamentoItens, FalhaAoGravarMantemAListaEOBancoComoEstava)
{
    Pesquisa("941");
    janela->btMarcaTodos->click();
    // A marked row with quantity zero asks first; No stops.
    respostas = {idNo};
    janela->btOK->click();
    EXPECT_EQ(perguntas.value(0),
              QString::fromUtf8("Existem itens selecionados com a quantidade cancelada ZERO. Deseja continuar mesmo assim?"));
    EXPECT_TRUE(dm->qrDin_Produto->Active());
    Quantidade(0, "1");
    Quantidade(1, "2");
    ZVControles::Tecla(janela->gdItens, Qt::Key_Up);
    mensagens.clear();
    janela->btOK->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Não foi possível cancelar. Erro: "))) << mensagens[0].toStdString();
    EXPECT_EQ(titulos.value(0), "Erro");
    EXPECT_EQ(Linhas("SELECT QTDCAN FROM ZV_IPE WHERE NUMPED = '     941' ORDER BY NUMITE"), QStringList({"0", "0"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IVEXIPE WHERE NUMIPE = '     941' AND QTDENC = 8"), "1");
    // The list keeps the edits, only the marked rows shown.
    ASSERT_TRUE(dm->qrDin_Produto->Active());
    EXPECT_EQ(Coluna(dm->qrDin_Produto, "QTDCAN"), QStringList({"1", "2"}));
    EXPECT_TRUE(janela->btSomenteMarcados->isChecked());
    EXPECT_FALSE(janela->btMarcaTodos->isEnabled());
    // "Desfaz" asks, then drops them.
    respostas = {idYes};
    janela->btDesfaz->click();
    EXPECT_EQ(perguntas.last(), QString::fromUtf8("Dados alterados. Deseja abandonar alterações?"));
    EXPECT_FALSE(dm->qrDin_Produto->Active());
    EXPECT_TRUE(janela->gbCriterios->isEnabled());
}

TEST_F(CancelamentoItens, NomesDosCodigosDigitadosEFormatosDasQuantidades)
{
    // The supplier's name follows the code typed and left; erasing the code erases the name.
    ZVControles::Escolhe(janela->cbFilFor, janela->cbFilFor->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->edCodFor, "8");
    EXPECT_EQ(janela->edCodFor->text(), "     8");
    const QString nome = Valor("SELECT MIN(NOMCLI) FROM TV_PVD WHERE FILCLI = '001' AND CODCLI = '     8'");
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(janela->edNomFor->text(), nome);
    ZVControles::Substitui(janela->edCodFor, QString());
    ZVControles::Sai(janela->edCodFor);
    EXPECT_EQ(janela->edNomFor->text(), QString());

    // Quantities and values with two decimals, the cost with four.
    Pesquisa("941");
    const auto texto = [this](const char* campo) {
        return ZVControles::Celula(janela->gdItens, 1, campo).data(Qt::DisplayRole).toString();
    };
    EXPECT_EQ(texto("QTDITE"), "4,00");
    EXPECT_EQ(texto("VLRUNI"), "1,10");
    EXPECT_EQ(texto("VLRITE"), "4,40");
    EXPECT_EQ(texto("QTDCAN"), "0,00");
    EXPECT_EQ(texto("VALCON"), "1,0000");
}

TEST_F(CancelamentoItens, FerramentasDaListaSomenteMarcadosEPerguntaAoFechar)
{
    Pesquisa("941");
    const auto marcas = [this] { return Coluna(dm->qrDin_Produto, "CANCELA"); };
    const auto quantidades = [this] { return Coluna(dm->qrDin_Produto, "QTDCAN"); };
    // Inverting unmarks the typed row (its quantity back to 0) and marks the other.
    Marca(0);
    Quantidade(0, "5");
    janela->btInverte->click();
    EXPECT_EQ(marcas(), QStringList({"F", "T"}));
    EXPECT_EQ(quantidades(), QStringList({"0", "0"}));
    // Unmarking all sets every quantity to 0.
    Quantidade(1, "2");
    janela->btDesmarcaTodos->click();
    EXPECT_EQ(marcas(), QStringList({"F", "F"}));
    EXPECT_EQ(quantidades(), QStringList({"0", "0"}));

    // Only the marked row shown: the four tools and the mark are held until it is off.
    Marca(1);
    Quantidade(1, "3");
    ZVControles::Tecla(janela->gdItens, Qt::Key_Up);
    janela->btSomenteMarcados->click();
    EXPECT_EQ(Coluna(dm->qrDin_Produto, "NUMITE"), QStringList({"2"}));
    for (QPushButton* b : {janela->btInverte, janela->btMarcaTodos, janela->btDesmarcaTodos, janela->btCancelaTotal})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    Marca(0);
    EXPECT_EQ(marcas(), QStringList({"T"}));
    janela->btSomenteMarcados->click();
    EXPECT_EQ(Coluna(dm->qrDin_Produto, "NUMITE"), QStringList({"1", "2"}));
    EXPECT_EQ(marcas(), QStringList({"F", "T"}));
    for (QPushButton* b : {janela->btInverte, janela->btMarcaTodos, janela->btDesmarcaTodos, janela->btCancelaTotal})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

    // Closing with changes asks; Cancel keeps the window and the list, Yes saves and closes.
    respostas = {idCancel};
    janela->close();
    EXPECT_EQ(perguntas.value(0), QString::fromUtf8("Dados alterados. Salvar alterações antes de fechar ?"));
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(quantidades(), QStringList({"0", "3"}));
    EXPECT_EQ(Valor("SELECT QTDCAN FROM ZV_IPE WHERE NUMPED = '     941' AND NUMITE = 2"), "0");
    respostas = {idYes};
    mensagens.clear();
    janela->close();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_FALSE(janela && janela->isVisible());
    EXPECT_EQ(Linhas("SELECT NUMITE, QTDCAN FROM ZV_IPE WHERE NUMPED = '     941' ORDER BY NUMITE"), QStringList({"1|0", "2|3"}));
}
