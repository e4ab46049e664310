// "Resumo de Débitos" driven offscreen on the demo customers: ANA (a CPF sharing its first 8
// digits with BRUNO's), COMERCIAL BETA (a CNPJ with another establishment) and a foreign
// customer; each list's rows, footers and the "Total da Dívida" figures checked against the
// rows.
#include "ZVCGrade.h"
#include "ZVDDEBIT.h"
#include "ZVFDEBIT.h"
#include "ZVTesteControles.h"
#include "ZVTesteFerramentas.h"
#include "ZVURegistroJanelas.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

TEST(DebitosRegras, CondicaoDoClientePorDocumento)
{
    struct Caso {
        const char* estran;
        const char* numdoc;
        bool ignora, cheques;
        const char* condicao;
        const char* valor;
    } casos[] = {
        {"F", "61585865000151", false, false, "NUMDOC LIKE :NUMDOC_PAR || '%'", "61585865"},
        {"F", "61585865000151", true, false, "NUMDOC = :NUMDOC", "61585865000151"},
        {"F", "71428793860", false, false, "NUMDOC = :NUMDOC", "71428793860"},  // a CPF is compared whole
        {"", "71428793860", false, false, "NUMDOC = :NUMDOC", "71428793860"},   // a flag neither T nor F counts as F
        {"F", "", false, false, "FILCLI = :FILCLI AND CODCLI = :CODCLI", "001"}, // no document: the customer's key
        {"T", "71428793860", false, false, "FILCLI = :FILCLI AND CODCLI = :CODCLI", "001"},
        {"T", "71428793860", false, true, "1 = 0", nullptr},
        {"F", "61585865000151' OR '1'='1", true, false, "NUMDOC = :NUMDOC", "61585865000151' OR '1'='1"},
    };
    for (const Caso& c : casos) {
        TClienteDebitos cli;
        cli.filcli = "001";
        cli.codcli = "601";
        cli.estran = c.estran;
        cli.numdoc = c.numdoc;
        cli.ignoraFiliais = c.ignora;
        const TSqlHistorico s = CondicaoClienteDebitos(cli, c.cheques);
        EXPECT_EQ(s.Texto().toStdString(), c.condicao) << c.numdoc;
        if (c.valor)
            EXPECT_EQ(s.parametros.value(0).second.toString().toStdString(), c.valor) << c.numdoc;
        else
            EXPECT_TRUE(s.parametros.isEmpty());
    }
}

namespace {
class JanelaDebitos : public FerramentasParceiro {
protected:
    void SetUp() override
    {
        FerramentasParceiro::SetUp();
        dm = std::make_unique<TdmDebitos>(nullptr, Conexao());
        janela = new TfrmDebitos(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        delete janela.data();
        FerramentasParceiro::TearDown();
    }
    void Cliente(const char* codigo)
    {
        ZVControles::Digita(janela->ComboDlgCli, QString::fromLatin1(codigo));
    }
    std::unique_ptr<TdmDebitos> dm;
    QPointer<TfrmDebitos> janela;
};
} // namespace

TEST_F(JanelaDebitos, ResumoDeUmaPessoaSoComOsDebitosDoSeuCpf)
{
    ASSERT_TRUE(JanelaRegistrada("frmDebitos"));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(0), "Selecione o cliente.");
    EXPECT_EQ(titulos.value(0), "Erro");
    EXPECT_FALSE(janela->PageControl->isEnabled());

    Cliente("601");
    EXPECT_EQ(janela->ComboDlgCli->text(), "   601");
    EXPECT_EQ(janela->edNomCli->text(), "ANA");
    // F4 from the branch list that has the focus.
    janela->cbCliFil->setFocus(Qt::TabFocusReason);
    ZVControles::Tecla(janela->cbCliFil, Qt::Key_F4);
    EXPECT_FALSE(janela->cbCliFil->view()->isVisible());
    ASSERT_TRUE(janela->PageControl->isEnabled()) << mensagens.join("; ").toStdString();
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->ComboDlgCli->isEnabled());

    EXPECT_EQ(Coluna(dm->qr_FatAberto, "DOCUME"), QStringList({"001/790010-02"}));
    EXPECT_EQ(Coluna(dm->qr_FatPago, "DOCUME"), QStringList({"001/790010-01"}));
    // The debits the current invoice billed, following the row.
    EXPECT_EQ(Coluna(dm->qr_DetFatAbertos, "VLRLAN"), QStringList({"-100", "-40"}));
    EXPECT_EQ(Coluna(dm->qr_NaoFat, "VLRLAN"), QStringList({"-35.5", "-64.5"}));
    EXPECT_EQ(Coluna(dm->qr_NaoFat, "NOMMOT"), QStringList({"", "JOSE MOTORISTA"}));
    EXPECT_EQ(Coluna(dm->qr_NaoFat, "QTD_KM").value(1), "15400");
    EXPECT_EQ(Coluna(dm->qr_NaoFat, "DESTIN"), QStringList({"", "CAMPINAS"}));
    EXPECT_EQ(Coluna(dm->qr_AVista_A, "CUPFIS"), QStringList({"001/790001"}));
    EXPECT_EQ(Coluna(dm->qr_AVista_Q, "CUPFIS"), QStringList({"001/790002"}));
    EXPECT_EQ(Coluna(dm->qr_AVista_C, "CUPFIS"), QStringList({"001/790004"}));
    // BRUNO's cheque (his CPF starts with the same 8 digits) is not ANA's debt.
    EXPECT_EQ(Coluna(dm->qr_cheques, "FLGEST"), QStringList({"Devolvido", "A Depositar"}));
    EXPECT_EQ(Coluna(dm->qr_Limite, "DESCCC"), QStringList({"TipoConta 1"}));

    // Footers and totals against the rows.
    EXPECT_EQ(janela->grdFatAberto->TextoRodape("VLRLAN"), "-70,00");
    EXPECT_EQ(janela->grdNaoFat->TextoRodape("VLRLAN"), "-100,00");
    EXPECT_EQ(janela->grdCheques->TextoRodape("VLRCHE"), "290,00");
    EXPECT_EQ(janela->grdLimite->TextoRodape("VSALDO"), "100,00");
    EXPECT_EQ(janela->lbFatAbertos->text(), "70,00");
    EXPECT_EQ(janela->lbNaoFaturados->text(), "100,00");
    EXPECT_EQ(janela->lbChequesDevolvidos->text(), "210,00");
    EXPECT_EQ(janela->lbChequesPendentes->text(), "80,00");
    EXPECT_EQ(janela->lbVendasAbertas->text(), "300,00");
    EXPECT_EQ(janela->lbTotal->text(), "760,00");
    const TTotalDivida t = dm->Totais();
    EXPECT_EQ(t.faturadosAbertos, -TdmDebitos::Soma(dm->qr_FatAberto, "VLRLAN"));
    EXPECT_EQ(t.Total(), Currency(760));
    // The partner history's financial summary and the per-CPF debt view count the same
    // account: the open entries not billed yet (the billed ones are owed by their invoice).
    EXPECT_EQ(Valor("SELECT VLRCCC::TEXT FROM TV_RFC WHERE FILCLI = '001' AND CODCLI = '   601'").toString(), "100.00");
    EXPECT_EQ(Valor("SELECT DIVIDA::TEXT FROM TV_RES_001 WHERE NUMDOC = '71428793860'").toString(), "100.00");

    // "Desfaz" closes the lists and keeps the totals; the tabs wait for the next search.
    janela->btDesfaz->click();
    EXPECT_FALSE(dm->qr_FatAberto->Active());
    EXPECT_FALSE(dm->qr_DetFatAbertos->Active());
    EXPECT_FALSE(janela->PageControl->isEnabled());
    EXPECT_EQ(janela->lbTotal->text(), "760,00");

    // The settled and cancelled sales follow the "A Vista" dates; the open ones never do.
    janela->fdAVista->Inferior(0)->SetChecked(true);
    janela->fdAVista->Inferior(0)->DefineData(QDateTime(QDate(2026, 3, 6), QTime()));
    janela->btPesquisar->click();
    EXPECT_EQ(Coluna(dm->qr_AVista_Q, "CUPFIS"), QStringList());
    EXPECT_EQ(Coluna(dm->qr_AVista_C, "CUPFIS"), QStringList({"001/790004"}));
    EXPECT_EQ(Coluna(dm->qr_AVista_A, "CUPFIS"), QStringList({"001/790001"}));
}

TEST_F(JanelaDebitos, EmpresaVeTodosOsEstabelecimentosSalvoQuandoIgnora)
{
    Cliente("603");
    janela->btPesquisar->click();
    EXPECT_EQ(Coluna(dm->qr_FatAberto, "DOCUME"), QStringList({"001/790020-01", "001/790021-01"}));
    EXPECT_EQ(janela->lbFatAbertos->text(), "1.250,00");
    janela->btDesfaz->click();
    janela->ckIgnorar->click();
    janela->btPesquisar->click();
    EXPECT_EQ(Coluna(dm->qr_FatAberto, "DOCUME"), QStringList({"001/790020-01"}));
    EXPECT_EQ(janela->lbFatAbertos->text(), "1.000,00");
    EXPECT_EQ(janela->lbTotal->text(), "1.000,00");
    janela->btDesfaz->click();

    // A foreign customer by key, with no pending cheques.
    Cliente("606");
    janela->btPesquisar->click();
    EXPECT_TRUE(dm->qr_cheques->Active());
    EXPECT_EQ(dm->qr_cheques->RecordCount(), 0);
    EXPECT_EQ(janela->lbTotal->text(), "0,00");
    // Changing the branch asks for the customer again; Esc closes the window.
    janela->btDesfaz->click();
    ASSERT_TRUE(dm->qr_Cliente->Active());
    ZVControles::Escolhe(janela->cbCliFil, janela->cbCliFil->currentIndex() == 0 ? 1 : 0);
    EXPECT_FALSE(dm->qr_Cliente->Active());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(janela, &esc);
    EXPECT_FALSE(janela->isVisible());
}
