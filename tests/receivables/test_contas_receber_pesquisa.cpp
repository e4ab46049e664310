// "Recebimento de Contas" driven offscreen as the finance staff use it, on sales of three
// branches (001 and 002 of one company, 003 of another), an overdue instalment of a plan with
// late interest, foreign-currency sales with and without a rate, bank titles, a balance of an
// instalment already partly received, and rows the search must leave out (cheque, card, no
// value, received, cancelled sale): each criterion and its refusals, the corrected values and
// "<Sem Câmbio>", marking other branches' rows one by one and in bulk with the footers, zoom,
// "Financeiro", the keys, a fixed-branch user, and the window opened from the started
// program's menu. Also the database routines the window reads: CalcRecAtu, OperacaoCaixa and
// the sale's answer to FLGEST '?'.
#include "ZVCGrade.h"
#include "ZVDBXCTR.h"
#include "ZVFAchaBase.h"
#include "ZVFBXCTR.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVFVisLctos.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using namespace ZVControles;

namespace {

// Due dates count from CURRENT_DATE, so the first instalment of 9101 is ten days late whenever the
// suite runs, while the cash operations have fixed dates because their text is compared literally.
// Codes keep their leading blanks ("      9101", " 1"), and statements in the tests must match
// that padding. Branches 001 and 002 share the first eight digits of CGCFIL and 003 does not,
// which makes 003 another company. The four instalments of 9107 each carry one reason to be left
// out, and 9108 is left out through its sale's flag 'C'.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
DELETE FROM ZV_TIT;
DELETE FROM ZV_REC;
UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001';
UPDATE TD_FIL SET CGCFIL = '61987453000229' WHERE CODFIL = '002';
UPDATE TD_FIL SET CGCFIL = '12.345.678/0001-95' WHERE CODFIL = '003';
UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2', FINMIN = NULL, FINMAX = NULL;
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, ACRDIA)
VALUES ('001', '891', 'Um por cento ao dia', 'UMDIA', 0, 'F', 'F', 0, 1);
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, FLGEST, TITAVU, VLRLIQ,
                    FILPGT, CODPGT, FILGUI, CODGUI) VALUES
    ('001', '      9101', '001', '     7', CURRENT_DATE - 60, '001', '1', '  9101', 1, 'A', 'F', 200, '001', '891', '001', '     9'),
    ('002', '      9102', '001', '    11', CURRENT_DATE - 50, '002', '2', '  9102', 1, 'A', 'F', 300, '001', '001', NULL, NULL),
    ('003', '      9103', '001', '     7', CURRENT_DATE - 40, '001', '1', '  9103', 1, 'A', 'F', 80, '001', '001', NULL, NULL),
    ('001', '      9104', '001', '    13', CURRENT_DATE - 30, '001', '1', '  9104', 1, 'A', 'F', 250, '001', '001', NULL, NULL),
    ('001', '      9105', '001', '    13', CURRENT_DATE - 30, '001', '1', '  9105', 1, 'A', 'F', 150, '001', '001', NULL, NULL),
    ('001', '      9106', '001', '    11', CURRENT_DATE - 70, '001', '1', '  9106', 1, 'A', 'F', 100, '001', '001', NULL, NULL),
    ('001', '      9107', '001', '     7', CURRENT_DATE - 20, '001', '1', '  9107', 1, 'A', 'F', 40, '001', '001', NULL, NULL),
    ('001', '      9108', '001', '     7', CURRENT_DATE - 20, '001', '1', '  9108', 1, 'C', 'F', 60, '001', '001', NULL, NULL),
    ('001', '      9109', '001', '    11', CURRENT_DATE - 10, '000', '1', '  9109', 0, 'A', 'T', 200, '001', '001', NULL, NULL);
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI, DATVEN, VLRPAR, VLRTAX, VLRPGT, FLGEST, CODMOE, PORTAD,
                    SEQCHE, CARTAO, SIGNAT) VALUES
    ('001', '      9101', ' 1', ' 0', NULL, CURRENT_DATE - 10, 100, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('001', '      9101', ' 2', ' 0', NULL, CURRENT_DATE + 20, 100, 0, 0, 'A', 0, 2, NULL, NULL, 2),
    ('002', '      9102', ' 1', ' 0', NULL, CURRENT_DATE + 1, 150, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('002', '      9102', ' 2', ' 0', NULL, CURRENT_DATE + 25, 150, 0, 0, 'A', 0, 4, NULL, NULL, 2),
    ('003', '      9103', ' 1', ' 0', NULL, CURRENT_DATE + 5, 80, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('001', '      9104', ' 1', ' 0', NULL, CURRENT_DATE + 30, 50, 0, 0, 'A', 2, 1, NULL, NULL, 2),
    ('001', '      9105', ' 1', ' 0', NULL, CURRENT_DATE + 31, 30, 0, 0, 'A', 3, 1, NULL, NULL, 2),
    ('001', '      9106', ' 1', ' 0', NULL, CURRENT_DATE - 40, 100, 0, 60, 'P', 0, 1, NULL, NULL, 3),
    ('001', '      9106', ' 1', ' 1', ' 0', CURRENT_DATE + 3, 40, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('001', '      9107', ' 1', ' 0', NULL, CURRENT_DATE + 2, 10, 0, 0, 'A', 0, 1, '       123', NULL, 2),
    ('001', '      9107', ' 2', ' 0', NULL, CURRENT_DATE + 2, 10, 0, 0, 'A', 0, 1, NULL, 'VISA', 2),
    ('001', '      9107', ' 3', ' 0', NULL, CURRENT_DATE + 2, 0, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('001', '      9107', ' 4', ' 0', NULL, CURRENT_DATE + 2, 10, 0, 10, 'P', 0, 1, NULL, NULL, 2),
    ('001', '      9108', ' 1', ' 0', NULL, CURRENT_DATE + 2, 60, 0, 0, 'A', 0, 1, NULL, NULL, 2),
    ('001', '      9109', ' 1', ' 0', NULL, CURRENT_DATE + 35, 200, 0, 0, 'A', 0, 1, NULL, NULL, 2);
INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, NOSNUM, FLGEST, SEQCAN) VALUES
    ('001', '      9901', '001', '      9101', ' 2', ' 0', '0009101002', 'A', NULL),
    ('002', '      9902', '002', '      9102', ' 1', ' 0', '0019102001', 'P', NULL),
    ('001', '      9903', '001', '      9109', ' 1', ' 0', '0009109001', 'A', '      9904');
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR) VALUES ('001', '001', 77, CURRENT_DATE - 5);
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILREC, SEQREC, NUMPAR, SUBPAR, DATOPE) VALUES
    ('001', '001', 77, 1, 25.5, '001', '      9101', ' 1', ' 0', DATE '2026-03-02'),
    ('001', '001', 77, 2, -5, '001', '      9101', ' 1', ' 0', DATE '2026-03-03');
)SQL";

// The keys of the listed rows, in order: branch/sale/instalment[/sub-instalment when not 0].
QString Chaves(TZQuery* q)
{
    // A closed query yields an empty string, so a refused search and one that was never run look
    // alike here; tests that must tell them apart also look at the messages. Parts are trimmed, so
    // " 1" of sale "      9106" with sub-instalment " 1" becomes "001/9106/1/1", and its " 0"
    // sibling would be "001/9106/1". Row order is kept, which lets the same helper check the
    // orderings.
    QStringList r;
    for (int l = 0; q->Active() && l < q->RecordCount(); ++l) {
        const auto v = [&](const char* c) { return q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(c))).toString().trimmed(); };
        r << v("CODFIL") + "/" + v("SEQUEN") + "/" + v("NUMPAR") + (v("SUBPAR") == "0" ? QString() : "/" + v("SUBPAR"));
    }
    return r.join(' ');
}

// Each test gets a fresh data module, message list and answer queue, but the database is filled
// once for the whole suite. A test that changes rows therefore has to put them back, or the
// expected lists of the others shift.
class ContasAReceber : public ZVDatabaseTest {
public:
    // The base class must run first: the fixture is loaded into the database named by s_banco.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

public: // the criteria of the table tests drive the window through these

    // The handlers and session values are in place before the data module is built. The current
    // branch 001 is what the marking rules measure every other branch against.
    void SetUp() override
    {
        // Every message is recorded as "title: text". Types below 3 are answered with OK and use
        // up no queued answer; the others take the next entry of respostas, or No when the queue
        // is empty. An unexpected question thus stops the action instead of letting the test pass.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        // The script only counts the search dialogs and chooses nothing, so the tests see each of
        // them as a cancelled search.
        DefineRoteiroPesquisas([this](TfrmAchaBase&) { ++pesquisasAbertas; });
        // UsuarioComFilialFixa leaves FILATV at '002' in the shared database; clearing it here
        // makes the order of the tests irrelevant.
        Sql("UPDATE ZV_USU SET FILATV = NULL WHERE CODUSU = '  1'");
        dm = std::make_unique<TdmContasAReceber>(nullptr, Conexao());
    }
    void TearDown() override
    {
        // With DadosAlterados cleared, closing has no pending changes to ask about, whatever state
        // the test left behind.
        if (janela) {
            janela->DadosAlterados = false;
            janela->close();
        }
        // Pending deferred deletions run now, and the QPointer turns null if the window was among
        // them, so the delete that follows cannot free it twice. The window goes before dm,
        // because it was built on that module's pointer. The handlers capture this and are removed
        // last, so messages raised while closing are still recorded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineVisualizacaoFinanceiro(nullptr);
    }
    // Runs as superuser on the test database, apart from the session's connection, and sets the
    // search path itself on each call. Valor and the Conexao() calls go through the session's own
    // connection instead.
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    // Any earlier window is deleted first, so a test can call this in a loop; the data module
    // stays the same between windows. Deletion on close is switched off so that a test can still
    // ask a closed window whether it is visible.
    TfrmContasAReceber* Abre()
    {
        delete janela.data();
        janela = new TfrmContasAReceber(nullptr, dm.get());
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->resize(1200, 700);
        Ativa(janela);
        return janela;
    }
    static void Marca(QCheckBox* c)
    {
        // A real click is used so that the window's own reaction to the box runs. Since a click
        // toggles, a box already checked is left alone.
        if (!c->isChecked())
            c->click();
    }
    // Chooses by the item's data, not its text. A branch missing from the list gives index -1,
    // which leaves nothing selected.
    static void EscolheFilial(QComboBox* c, const QString& filial) { c->setCurrentIndex(c->findData(filial)); }
    void Parceiro(const QString& filial, const QString& codigo)
    {
        // The box has to be checked first, because the code field is disabled until then; the
        // branch is chosen before the code is typed, as the code is looked up within it.
        Marca(janela->ckParceiro);
        EscolheFilial(janela->edParFil, filial);
        DigitaESai(janela->ComboDlgPar, codigo);
    }
    // "&Pesquisar" and the keys of the rows found.
    QString Pesquisa(int ordem = 3)
    {
        // The default ordering 3 lists by branch, sale and instalment, which is what the expected
        // strings rely on. A question raised by the click takes its answer from respostas, so that
        // must be filled beforehand.
        janela->DBComboOrd->setCurrentIndex(ordem);
        janela->btPesquisar->click();
        return Chaves(dm->qrDin_Contas);
    }
    int Linha(const QString& chave) const
    {
        const QStringList l = Chaves(dm->qrDin_Contas).split(' ');
        // Splitting an empty list of keys gives one empty string, so a closed query yields -1
        // here, just as an unknown key does.
        return int(l.indexOf(chave));
    }
    // The user ticks (or unticks) the "Receber" box of a row.
    void ClicaMarca(const QString& chave)
    {
        // The row is looked up again at each click, so the caller names an instalment and need not
        // know where the ordering put it. The assertion keeps row -1 from reaching the grid.
        const int l = Linha(chave);
        ASSERT_GE(l, 0) << chave.toStdString();
        ClicaCelula(janela->grdItens, Celula(janela->grdItens, l, QStringLiteral("VIRTUAL")));
    }
    // Reads the marks from the dataset, where VIRTUAL is "T" on a marked row, and not from what
    // the grid paints. The result has the form and order of Chaves.
    QString Marcadas() const
    {
        TZQuery* q = dm->qrDin_Contas;
        QStringList r;
        const QStringList chaves = Chaves(q).split(' ');
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo(QStringLiteral("VIRTUAL"))).toString() == "T")
                r << chaves[l];
        return r.join(' ');
    }
    // Gives the text as the grid shows it, with decimal comma and words such as "<Sem Câmbio>",
    // where the dataset would give the bare value. An unknown key gives an empty string, the same
    // as an empty cell.
    QString Texto(const QString& chave, const char* campo) const
    {
        const int l = Linha(chave);
        return l < 0 ? QString() : Celula(janela->grdItens, l, QString::fromLatin1(campo)).data().toString();
    }

    std::unique_ptr<TdmContasAReceber> dm;
    // QPointer, because Qt may delete the window itself; it then reads null and TearDown skips it.
    QPointer<TfrmContasAReceber> janela;
    QStringList mensagens;
    // Answers to questions, used from the front. Leftovers stay in the queue for the next question
    // of the same test.
    QList<int> respostas;
    int pesquisasAbertas = 0;
};

} // namespace

TEST_F(ContasAReceber, CadaCriterioEncontraSoAsSuasParcelas)
{
    struct Caso {
        const char* nome;
        std::function<void(ContasAReceber&)> criterio;
        QString esperado;
    };
    // Each case runs in a new window, so no criterion carries over to the next. Cases that fill
    // respostas are those whose criterion alone raises the long-search question; in the others a
    // question would be answered No and the list would come back empty.
    const Caso casos[] = {
        {"partner: its open instalments (no cheque, card, zero, received or cancelled sale)",
         [](ContasAReceber& t) { t.Parceiro("001", "7"); }, "001/9101/1 001/9101/2 003/9103/1"},
        {"instalment 1 alone: no question, every sale's first instalment",
         [](ContasAReceber& t) { DigitaESai(t.janela->edNUMPAR, "1"); },
         "001/9101/1 001/9104/1 001/9105/1 001/9106/1/1 001/9109/1 002/9102/1 003/9103/1"},
        {"branch of the document", [](ContasAReceber& t) { EscolheFilial(t.janela->edCODFIL, "002"); }, "002/9102/1 002/9102/2"},
        {"series", [](ContasAReceber& t) { DigitaESai(t.janela->edCODSER, "2"); }, "002/9102/1 002/9102/2"},
        {"ECF", [](ContasAReceber& t) { DigitaESai(t.janela->edSUBSER, "000"); }, "001/9109/1"},
        {"note number padded to 6", [](ContasAReceber& t) { DigitaESai(t.janela->edNUMNOT, "9103"); }, "003/9103/1"},
        {"an inactive bearer still filters",
         [](ContasAReceber& t) {
             // Bearer 4 is held only by the second instalment of 9102. The combo must offer it
             // even though it is inactive, or findData would give -1 and the search would run
             // without that bearer.
             Marca(t.janela->ckPortador);
             t.janela->ComboPortador->setCurrentIndex(t.janela->ComboPortador->findData("4"));
             t.respostas = {idYes};
         },
         "002/9102/2"},
        {"our number as typed, titles in force only",
         [](ContasAReceber& t) {
             // The typed text is matched as a prefix. "000" fits 0009101002 and 0009109001, but
             // the second title has SEQCAN filled and is out; 0019102001 does not begin with it.
             Marca(t.janela->ckNosNum);
             DigitaESai(t.janela->ednosnum, "000");
             t.respostas = {idYes};
         },
         "001/9101/2"},
        {"indicator", [](ContasAReceber& t) {
             // Only sale 9101 has FILGUI 001 and CODGUI 9, so both of its instalments come back
             // and nothing else does.
             Marca(t.janela->ckIndicador);
             EscolheFilial(t.janela->edFilInd, "001");
             DigitaESai(t.janela->ComboDlgInd, "9");
         },
         "001/9101/1 001/9101/2"},
        {"due up to today", [](ContasAReceber& t) {
             // Item 1 of the date filter is the due date. The first instalment of 9106 is even
             // older, but it is already received ('P'), so only the one ten days late remains.
             TzvItemFiltroData* ate = t.janela->FiltroData->Superior(1);
             ate->SetChecked(true);
             ate->DefineData(QDateTime(QDate::currentDate(), QTime(0, 0)));
             t.respostas = {idYes};
         },
         "001/9101/1"},
        {"a bearer alone, the long search confirmed", [](ContasAReceber& t) {
             Marca(t.janela->ckPortador);
             t.janela->ComboPortador->setCurrentIndex(t.janela->ComboPortador->findData("1"));
             t.respostas = {idYes};
         },
         "001/9101/1 001/9104/1 001/9105/1 001/9106/1/1 001/9109/1 002/9102/1 003/9103/1"},
    };
    for (const Caso& c : casos) {
        Abre();
        mensagens.clear();
        c.criterio(*this);
        // The messages are added to the failure text because a refused search also ends in an
        // empty list; they show which of the two happened.
        EXPECT_EQ(Pesquisa(), c.esperado) << c.nome << " " << mensagens.join(" | ").toStdString();
        // A successful search swaps the buttons: confirming becomes possible and searching again
        // is locked until the criteria are reopened.
        EXPECT_TRUE(janela->btOK->isEnabled() && !janela->btPesquisar->isEnabled()) << c.nome;
    }
    EXPECT_EQ(pesquisasAbertas, 0) << "typed keys that exist open no search dialog";
}

TEST_F(ContasAReceber, NomesDoParceiroEDoIndicador)
{
    Abre();
    EXPECT_FALSE(janela->ComboDlgPar->isEnabled()) << "the code only while its box is checked";
    Parceiro("001", "7");
    // The typed "7" is padded on the left to the six characters of the stored code once the focus
    // leaves the field.
    EXPECT_EQ(janela->ComboDlgPar->text(), "     7");
    EXPECT_EQ(janela->DBNOMPAR->text() + "|" + janela->DNULTNOM->text(), "JOAO|SILVA");
    Marca(janela->ckIndicador);
    EscolheFilial(janela->edFilInd, "001");
    DigitaESai(janela->ComboDlgInd, "11");
    EXPECT_EQ(janela->DBNOMCLIIND->text() + "|" + janela->DBULTNOMIND->text(), "MARIANA|COSTA");
    // A code that does not exist opens the partner search; cancelled, nothing changes.
    DigitaESai(janela->ComboDlgInd, "987654");
    EXPECT_EQ(pesquisasAbertas, 1);
    // Enter takes the typed code and moves on: a cancelled search opens once, not again when
    // the focus leaves the box.
    for (QLineEdit* codigo : {janela->ComboDlgPar, janela->ComboDlgInd}) {
        pesquisasAbertas = 0;
        // Enter both confirms the code and moves the focus, so two events could each start the
        // lookup. Resetting the counter for each field shows that exactly one search opens.
        DigitaEConfirma(codigo, "987655");
        EXPECT_EQ(pesquisasAbertas, 1) << codigo->objectName().toStdString();
        EXPECT_FALSE(codigo->hasFocus());
    }
}

TEST_F(ContasAReceber, RecusasEPerguntasDaPesquisa)
{
    Abre();
    janela->btPesquisar->click();
    // Comparing the whole list, and not just its last entry, also proves that no second message
    // followed.
    EXPECT_EQ(mensagens, QStringList{"Aviso: Preencha pelo menos uma das condições para efetuar a pesquisa."});
    EXPECT_FALSE(dm->qrDin_Contas->Active());

    // A checked bound left empty is no condition either.
    janela->FiltroData->Inferior(0)->SetChecked(true);
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.size(), 1);
    janela->FiltroData->Inferior(0)->SetChecked(false);

    Parceiro("001", "7");
    // The date field cannot be blank, so its minimum date stands for "no date". The partner set
    // just before is a valid criterion, which leaves the payment date as the only thing to refuse.
    janela->DtPgto->setDate(janela->DtPgto->minimumDate());
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Data de pagamento é necessária para efetuar as baixas."});
    janela->DtPgto->setDate(QDate::currentDate());

    // A bearer alone asks; No stops before any statement.
    janela->ckParceiro->click();
    Marca(janela->ckPortador);
    janela->ComboPortador->setCurrentIndex(janela->ComboPortador->findData("2"));
    mensagens.clear();
    respostas = {idNo};
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"});
    EXPECT_FALSE(dm->qrDin_Contas->Active());

    // Bounds out of order: the filter's own message.
    janela->ckPortador->click();
    Parceiro("001", "7");
    janela->FiltroData->Inferior(1)->SetChecked(true);
    // The lower bound is five days after the upper one; both boxes are checked, so the pair is
    // compared.
    janela->FiltroData->Inferior(1)->DefineData(QDateTime(QDate::currentDate().addDays(5), QTime(0, 0)));
    janela->FiltroData->Superior(1)->SetChecked(true);
    janela->FiltroData->Superior(1)->DefineData(QDateTime(QDate::currentDate(), QTime(0, 0)));
    mensagens.clear();
    janela->btPesquisar->click();
    ASSERT_EQ(mensagens.size(), 1);
    // Only the beginning is compared, since the message goes on after "em ".
    EXPECT_TRUE(mensagens[0].startsWith("Erro: As datas devem estar em ordem cronológica em ")) << mensagens[0].toStdString();

    // Nothing found: the error, the criteria stay.
    janela->FiltroData->Inferior(1)->SetChecked(false);
    janela->FiltroData->Superior(1)->SetChecked(false);
    DigitaESai(janela->edNUMNOT, "424242");
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Nenhuma conta satisfaz a condição"});
    // After an empty result the window stays in its search state, so the user can correct the
    // criteria and try again without "&Cancelar".
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled() || janela->btCancelar->isEnabled());
    EXPECT_FALSE(janela->grdItens->isEnabled());
}

TEST_F(ContasAReceber, ValoresTipadosNuncaEntramNoTexto)
{
    // Quotes and LIKE patterns typed in the criteria are values: no error, no extra rows.
    Abre();
    Marca(janela->ckNosNum);
    DigitaESai(janela->ednosnum, "' OR '1'='1");
    respostas = {idYes};
    mensagens.clear();
    EXPECT_EQ(Pesquisa(), "");
    // Entry 0 is the long-search question, answered Yes; entry 1 is the outcome. Had the quotes
    // altered the statement, there would be rows or a database error here instead.
    EXPECT_EQ(mensagens.value(1), "Erro: Nenhuma conta satisfaz a condição");
    // The statement keeps every typed value out of its text.
    TCriteriosRecebimento c;
    c.codser = "1'";
    c.nossoNumero = true;
    c.nosnum = "x'--";
    c.dataPagamento = QDate::currentDate();
    QVariantMap p;
    // MontaSqlContas returns the lines of the statement and fills p with the values by parameter
    // name, so text and values can be checked apart without a database.
    const QString sql = MontaSqlContas(c, p).join('\n');
    EXPECT_FALSE(sql.contains("1'") || sql.contains("x'--"));
    EXPECT_TRUE(sql.contains("AND VEN.CODSER = :CODSER") && sql.contains("AND TIT.NOSNUM LIKE :NOSNUM"));
    // The wildcard is appended to the bound value and not to the statement, which is how the
    // prefix match stays outside the SQL text.
    EXPECT_EQ(p.value("NOSNUM").toString(), "x'--%");
}

TEST_F(ContasAReceber, OrdenacoesEValoresCorrigidos)
{
    Abre();
    EXPECT_EQ(janela->DBComboOrd->currentText(), "Data x Documento") << "the first ordering at start";
    Marca(janela->ckPortador);
    janela->ComboPortador->setCurrentIndex(janela->ComboPortador->findData("1"));
    respostas = {idYes};
    // The due dates run from ten days ago through +1, +3, +5, +30 and +31 to +35 days, so this
    // order differs from the one by document.
    EXPECT_EQ(Pesquisa(0), "001/9101/1 002/9102/1 001/9106/1/1 003/9103/1 001/9104/1 001/9105/1 001/9109/1")
        << "by due date";
    janela->btCancelar->click();
    respostas = {idYes};
    // Partner 13 owns 9104 and 9105, partner 7 owns 9101 and 9103, and partner 11 the rest. Within
    // one partner, branch 001 comes before 002, so 9102 closes the list.
    EXPECT_EQ(Pesquisa(2), "001/9104/1 001/9105/1 001/9101/1 003/9103/1 001/9106/1/1 001/9109/1 002/9102/1")
        << "by company name (DIEGO, JOAO, MARIANA), then document";

    // 10 days late at 1% a day; 50 dollars at 5; a euro without a rate.
    EXPECT_EQ(Texto("001/9101/1", "VLRCOR"), "110,00");
    EXPECT_EQ(Texto("001/9101/1", "VLRPGT"), "110,00");
    EXPECT_EQ(Texto("001/9104/1", "VLRCOR"), "250,00");
    EXPECT_EQ(Texto("001/9105/1", "VLRCOR"), "<Sem Câmbio>");
    EXPECT_EQ(Texto("002/9102/1", "VLRCOR"), "150,00") << "not yet due";
    // A balance of an instalment partly received: its first face value and what was paid.
    TZQuery* q = dm->qrDin_Contas;
    // Locate moves the current row, and FieldByName below reads from that row. Sale 9106 has one
    // listed row, the balance " 1", because its first part is flagged 'P'.
    ASSERT_TRUE(q->Locate("SEQUEN", "      9106"));
    EXPECT_EQ(q->FieldByName("VLRORI").AsCurrency(), Currency(100));
    EXPECT_EQ(q->FieldByName("VLRTOT").AsCurrency(), Currency(60));
    // The first part had a face value of 100 with 60 paid; those 60 and the open 40 make up the
    // 100 here.
    EXPECT_EQ(q->FieldByName("VLRTOTREC").AsCurrency(), Currency(100));
    EXPECT_EQ(q->FieldByName("VLRDESPAR").AsCurrency(), Currency(0));
    EXPECT_EQ(q->FieldByName("FILREC").AsString(), "001") << "the branch current at the search";
    // The cash operations of an instalment and the bank title's number.
    EXPECT_EQ(Texto("001/9101/1", "OPEREC"), "ECF 001 Op. 77/1 02/03/2026 25,50 / ECF 001 Op. 77/2 03/03/2026 -5,00");
    EXPECT_EQ(Texto("002/9102/1", "NOSNUM"), "0019102001");
    // The title of 9109 is still flagged 'A'; it is SEQCAN that marks it as cancelled. The title
    // of 9102 is flagged 'P' and keeps its number.
    EXPECT_EQ(Texto("001/9109/1", "NOSNUM"), "") << "a cancelled title is not the instalment's";
    EXPECT_EQ(janela->grdItens->ColunasFixas(), 1);
}

TEST_F(ContasAReceber, MarcarParcelasDeOutrasFiliais)
{
    Abre();
    Marca(janela->ckPortador);
    janela->ComboPortador->setCurrentIndex(janela->ComboPortador->findData("1"));
    respostas = {idYes};
    Pesquisa(0);
    mensagens.clear();
    // Another company's branch (BAIOUT 2): refused, the mark undone.
    ClicaMarca("003/9103/1");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Esta filial não tem permissão para receber parcelas de uma outra Filial/Empresa."});
    // The box was ticked by the click, so an empty list means the window took the mark back after
    // refusing.
    EXPECT_EQ(Marcadas(), "");
    // A branch of the same company (BAIFIL 1): warned, marked.
    mensagens.clear();
    ClicaMarca("002/9102/1");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Você está recebendo uma parcela de uma outra Filial/Empresa."});
    EXPECT_EQ(Marcadas(), "002/9102/1");
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "150,00");
    // The current branch: no word. Unticking takes the row out of the footers.
    mensagens.clear();
    ClicaMarca("001/9101/1");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "250,00");
    // The corrected values add up separately from the face values: 150 not yet due plus 110 for
    // the late instalment, against 150 plus 100 above.
    EXPECT_EQ(janela->TextoRodape("VLRCOR"), "260,00");
    EXPECT_EQ(janela->grdItens->TextoRodape("VLRPGT"), "260,00");
    ClicaMarca("002/9102/1");
    EXPECT_EQ(Marcadas(), "001/9101/1");
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "100,00");

    // With BAIOUT 1 the other company's row is marked after the warning; with 0, silently.
    Sql("UPDATE TD_FIL SET BAIOUT = '1' WHERE CODFIL = '001'");
    mensagens.clear();
    ClicaMarca("003/9103/1");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Você está recebendo uma parcela de uma outra Filial/Empresa."});
    // BAIOUT and BAIFIL are set to opposite extremes, so a refusal for branch 002 can come only
    // from BAIFIL. 9102 was unticked above, which makes this click a new marking.
    Sql("UPDATE TD_FIL SET BAIOUT = '0', BAIFIL = '2' WHERE CODFIL = '001'");
    mensagens.clear();
    ClicaMarca("002/9102/1");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Esta filial não tem permissão para receber parcelas de uma outra Filial/Empresa."})
        << "BAIFIL rules the same company's branches";
    // Rows marked under the earlier rule keep their mark; changing the rule or refusing another
    // row does not undo them.
    EXPECT_EQ(Marcadas(), "001/9101/1 003/9103/1");
    // The database is shared by the suite, and the bulk marking test counts on BAIFIL 1 and BAIOUT
    // 2.
    Sql("UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2' WHERE CODFIL = '001'");
}

TEST_F(ContasAReceber, CoresDasCelulas)
{
    Abre();
    DigitaESai(janela->edNUMNOT, "9101");
    janela->btPesquisar->click();
    ASSERT_EQ(Chaves(dm->qrDin_Contas), "001/9101/1 001/9101/2");
    // Asks the grid's model for the background, so the colour is checked without reading pixels.
    // Row 0 is the late instalment and row 1 the one due in twenty days.
    const auto fundo = [&](int linha, const char* campo) {
        return Celula(janela->grdItens, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QColor>();
    };
    const QColor cinza = janela->palette().color(QPalette::Button);
    ClicaMarca("001/9101/1");
    EXPECT_EQ(fundo(0, "VLRPGT"), QColor(Qt::white)) << "editable on a marked open row";
    EXPECT_EQ(fundo(0, "PORSAL"), QColor(Qt::white));
    EXPECT_EQ(fundo(0, "VLRCOR"), cinza) << "read-only";
    // TITCTA turns white only for a sale with TITAVU 'T'. 9101 has 'F', so the cell stays grey
    // even on a marked row; 9109 gives the opposite case below.
    EXPECT_EQ(fundo(0, "TITCTA"), cinza) << "not a free title";
    EXPECT_EQ(fundo(0, "VIRTUAL"), cinza);
    EXPECT_EQ(fundo(1, "VLRPGT"), cinza) << "unmarked";
    EXPECT_EQ(Celula(janela->grdItens, 0, "NOMCLI").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // A Yes is queued in case "&Cancelar" asks about abandoning changes; the default No would keep
    // the old result open.
    respostas = {idYes};
    janela->btCancelar->click();
    DigitaESai(janela->edNUMNOT, "9109");
    janela->btPesquisar->click();
    ClicaMarca("001/9109/1");
    EXPECT_EQ(fundo(0, "TITCTA"), QColor(Qt::white)) << "the account of a marked free title";
}

TEST_F(ContasAReceber, MarcacaoEmMassaParaNaPrimeiraRecusa)
{
    Abre();
    Marca(janela->ckPortador);
    janela->ComboPortador->setCurrentIndex(janela->ComboPortador->findData("1"));
    respostas = {idYes};
    Pesquisa(0);
    // Due order: 001, 002 (permitted), 001, 003 (refused), 002 (after the refusal), 001...
    Sql("UPDATE ZV_REC SET PORTAD = 1 WHERE SEQUEN = '      9102' AND NUMPAR = ' 2'");
    janela->btCancelar->click();
    respostas = {idYes};
    Pesquisa(0);
    ASSERT_EQ(Chaves(dm->qrDin_Contas),
              "001/9101/1 002/9102/1 001/9106/1/1 003/9103/1 002/9102/2 001/9104/1 001/9105/1 001/9109/1");
    mensagens.clear();
    janela->btMarcarTodos->click();
    // The refusal of 9103 ends the marking for other branches only: 9102/2 is skipped, yet the
    // later rows of the current branch are still marked.
    EXPECT_EQ(Marcadas(), "001/9101/1 002/9102/1 001/9106/1/1 001/9104/1 001/9105/1 001/9109/1");
    // Bulk marking gives one message of each kind for the whole run, in the plural, where single
    // ticks give one per row.
    EXPECT_EQ(mensagens, (QStringList{"Aviso: Você está recebendo parcela(s) de outra(s) Filial(is)/Empresa(s).",
                                      "Aviso: Esta filial não tem permissão para receber parcela(s) de outra(s) Filial(is)/Empresa(s)."}));
    const QString rodape = janela->TextoRodape("VLRPAR");
    // 100 + 150 + 40 + 50 + 30 + 200. The foreign-currency instalments enter with their face
    // value, unconverted.
    EXPECT_EQ(rodape, "570,00");
    // The net values of the six marked sales: 200 + 300 + 100 + 250 + 150 + 200.
    EXPECT_EQ(janela->TextoRodape("VLRLIQ"), "1.200,00");
    // Marking rows that are already marked must not add them to the totals again.
    janela->btMarcarTodos->click();
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), rodape) << "twice: the same footers";

    // Invert: marked rows out; unmarked ones in, by the same rule.
    mensagens.clear();
    janela->btInverter->click();
    EXPECT_EQ(Marcadas(), "") << "the refused row stays out, 002/2 after the refusal too";
    EXPECT_EQ(mensagens, (QStringList{"Aviso: Você está recebendo parcela(s) de outra(s) Filial(is)/Empresa(s).",
                                      "Aviso: Esta filial não tem permissão para receber parcela(s) de outra(s) Filial(is)/Empresa(s)."}))
        << "the permitted row met after the refusal is left unmarked but still warned about";
    janela->btDesmarcarTodos->click();
    mensagens.clear();
    janela->btInverter->click();
    // Starting with nothing marked, inverting goes through the same steps as marking all and stops
    // other branches at the same row.
    EXPECT_EQ(Marcadas(), "001/9101/1 002/9102/1 001/9106/1/1 001/9104/1 001/9105/1 001/9109/1");
    janela->btDesmarcarTodos->click();
    EXPECT_EQ(Marcadas(), "");
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "0,00");
    // Back to bearer 4, which the criteria test expects to find on this instalment and on no
    // other.
    Sql("UPDATE ZV_REC SET PORTAD = 4 WHERE SEQUEN = '      9102' AND NUMPAR = ' 2'");
}

TEST_F(ContasAReceber, ZoomFinanceiroETeclas)
{
    QStringList financeiro;
    // Joins the five values handed to the "Financeiro" view, so one string shows both their order
    // and their padding.
    DefineVisualizacaoFinanceiro([&](const QString& o, const QString& f, const QString& s, const QString& p, const QString& sp) {
        financeiro << QStringList{o, f, s, p, sp}.join('|');
    });
    Abre();
    DigitaESai(janela->edNUMNOT, "9101");
    Tecla(janela->edNUMNOT, Qt::Key_F4);
    ASSERT_EQ(Chaves(dm->qrDin_Contas), "001/9101/1 001/9101/2") << "F4 searches";
    // A widget inside a disabled panel also reports itself disabled, so locking either the panel
    // or the field is enough here.
    EXPECT_FALSE(janela->pnCriterios->isEnabled() && janela->edNUMNOT->isEnabled());

    janela->btZoom->click();
    EXPECT_TRUE(janela->pnDetalhe->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), "Desativa exibição detalhada");
    EXPECT_FALSE(janela->grdItens->CamposMostrados().contains("NOMCLI", Qt::CaseInsensitive));
    // The new layout is applied by the event loop, so the height is only right after the events
    // have run.
    QApplication::processEvents();
    EXPECT_EQ(janela->grdItens->height(), 327);
    EXPECT_EQ(janela->lvParceiro->topLevelItem(0)->text(1), "JOAO");
    EXPECT_EQ(janela->lvParceiro->topLevelItem(3)->text(1), "200,00");
    // Moving the dataset without touching the grid shows that the detail panel follows the current
    // row: the second instalment is due in twenty days.
    dm->qrDin_Contas->Next();
    EXPECT_EQ(janela->lvParceiro->topLevelItem(2)->text(1), QDate::currentDate().addDays(20).toString("dd/MM/yyyy"))
        << "the instalment's due date, following the row";
    janela->btZoom->click();
    EXPECT_TRUE(janela->grdItens->CamposMostrados().contains("NOMCLI", Qt::CaseInsensitive));
    EXPECT_EQ(janela->btZoom->toolTip(), "Ativa exibição detalhada");

    janela->btFinanceiro->click();
    // The second instalment is sent because Next left the dataset there. The keys go out with the
    // padding of the database columns, not trimmed.
    EXPECT_EQ(financeiro, QStringList{"REC|001|      9101| 2| 0"});

    // Esc with a result and no change goes back to the criteria; Esc then closes the window.
    Tecla(janela->grdItens, Qt::Key_Escape);
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(dm->qrDin_Contas->Active());
    EXPECT_TRUE(janela->edNUMNOT->isEnabled());
    Tecla(janela->edNUMNOT, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(ContasAReceber, CancelarComDadosAlteradosPergunta)
{
    Abre();
    DigitaESai(janela->edNUMNOT, "9101");
    janela->btPesquisar->click();
    ASSERT_TRUE(dm->qrDin_Contas->Active());
    ClicaMarca("001/9101/1");
    // The flag is set by hand, so the question is tested without depending on which edits raise
    // it.
    janela->DadosAlterados = true;
    mensagens.clear();
    // The answer is Cancel and not No, to show that anything other than Yes keeps the result.
    respostas = {idCancel};
    janela->btCancelar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Dados alterados. Deseja abandonar alterações ?"});
    EXPECT_TRUE(dm->qrDin_Contas->Active()) << "only Yes abandons";
    respostas = {idYes};
    janela->btCancelar->click();
    EXPECT_FALSE(dm->qrDin_Contas->Active());
    EXPECT_FALSE(janela->DadosAlterados);
    EXPECT_FALSE(janela->btReplicar->isEnabled() || janela->btZoom->isEnabled());
}

TEST_F(ContasAReceber, UsuarioComFilialFixa)
{
    // The user's branch is changed after SetUp built the data module and before the window opens,
    // so the window has to pick it up when it is created.
    Sql("UPDATE ZV_USU SET FILATV = '002' WHERE CODUSU = '  1'");
    Abre();
    EXPECT_EQ(janela->edCODFIL->currentData().toString(), "002");
    EXPECT_FALSE(janela->edCODFIL->isEnabled());
    // No answer is queued, so if the search asked, it would get a No and this list would be empty.
    EXPECT_EQ(Pesquisa(), "002/9102/1 002/9102/2") << "the branch is a document condition: no question";
    janela->btCancelar->click();
    EXPECT_TRUE(janela->edCODSER->isEnabled());
    // Cancelling unlocks the criteria again, and the fixed branch must be left out of that.
    EXPECT_FALSE(janela->edCODFIL->isEnabled()) << "still locked after \"&Cancelar\"";
    EXPECT_EQ(janela->edCODFIL->currentData().toString(), "002");
}

TEST_F(ContasAReceber, RotinasDoBanco)
{
    const auto n = [](const QString& sql) { return Valor(sql); };
    const QString hoje = "CURRENT_DATE::timestamp";
    // Face value, plan's daily surcharge once overdue, currency conversion, no rate.
    EXPECT_EQ(n("SELECT CalcRecAtu('001', '      9101', ' 1', ' 0', 0, " + hoje + ")::text"), "110.00");
    // With the fifth argument 1 the result is the increase alone: 110 less the face value of 100.
    EXPECT_EQ(n("SELECT CalcRecAtu('001', '      9101', ' 1', ' 0', 1, " + hoje + ")::text"), "10.00") << "only what is added";
    // The reference date is the due date itself, so zero days of surcharge apply.
    EXPECT_EQ(n("SELECT CalcRecAtu('001', '      9101', ' 1', ' 0', 0, (CURRENT_DATE - 10)::timestamp)::text"), "100.00")
        << "nothing on the due date";
    EXPECT_EQ(n("SELECT CalcRecAtu('001', '      9104', ' 1', ' 0', 0, " + hoje + ")::text"), "250.00");
    // A missing rate gives 0, while a missing instalment gives null below; the window shows the
    // first as "<Sem Câmbio>".
    EXPECT_EQ(n("SELECT CalcRecAtu('001', '      9105', ' 1', ' 0', 0, " + hoje + ")::text"), "0") << "no rate";
    // Valor would turn null into an empty string, so COALESCE gives it a word that can be told
    // from other results.
    EXPECT_EQ(n("SELECT COALESCE(CalcRecAtu('001', '      9999', ' 1', ' 0', 0, " + hoje + ")::text, 'nulo')"), "nulo");
    EXPECT_EQ(n("SELECT OperacaoCaixa('REC', '001', '      9104', ' 1', ' 0')"), "");
    // A current-account entry's operations, each origin by its own keys.
    Sql("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILCCC, SEQCCC) VALUES ('001', '001', 77, 3, 7, '001', '      9101')");
    EXPECT_EQ(n("SELECT OperacaoCaixa('CCC', '001', '      9101', '', '')"), "ECF 001 Op. 77/3 7,00");
    // Null instalment keys widen the search to every operation of the sale.
    EXPECT_EQ(n("SELECT OperacaoCaixa('REC', '001', '      9101', NULL, NULL)"),
              "ECF 001 Op. 77/1 02/03/2026 25,50 / ECF 001 Op. 77/2 03/03/2026 -5,00")
        << "the whole sale, without the entry's operation";
    Sql("DELETE FROM ZV_OPE WHERE NUMOPE = 3");

    // A sale flagged '?' by a receipt: 'Q' without an open instalment, 'A' with one.
    Sql("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FLGEST) VALUES ('001', '      9199', 'A');"
        "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, VLRPAR, FLGEST) VALUES ('001', '      9199', ' 1', ' 0', 10, 'P'),"
        " ('001', '      9199', ' 2', ' 0', 10, 'A')");
    // The '?' is a request and not a state that stays: the database replaces it with a flag worked
    // out from the instalments. It is sent through the session's connection, as the program would
    // do.
    Conexao()->ExecSQL("UPDATE ZV_VEN SET FLGEST = '?' WHERE CODFIL = '001' AND SEQUEN = '      9199'");
    EXPECT_EQ(n("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '      9199'"), "A");
    // With both instalments received none is open, so the same request must now give 'Q'.
    Conexao()->ExecSQL("UPDATE ZV_REC SET FLGEST = 'P' WHERE SEQUEN = '      9199'");
    Conexao()->ExecSQL("UPDATE ZV_VEN SET FLGEST = '?' WHERE CODFIL = '001' AND SEQUEN = '      9199'");
    EXPECT_EQ(n("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '      9199'"), "Q");
    Sql("DELETE FROM ZV_REC WHERE SEQUEN = '      9199'; DELETE FROM ZV_VEN WHERE SEQUEN = '      9199'");
}

namespace {

using ZVPrograma::Espera;

// Here the program itself is started and its own objects are used, with neither the fixture above
// nor the hand-built module of the other tests.
class ContasAReceberNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(ContasAReceberNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    // The boxes shown by the program are collected in caixas and questions are answered Yes; the
    // list is checked at the end, so a box at start-up would count as well.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(dmContasAReceber, nullptr) << "made at start-up";

    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Vendas > Receber"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The window is looked up only after the event loop has had time to open it.
    Espera(50);
    // Found by its object name and then cast, so a window of another class under that name gives
    // null too.
    auto* j = qobject_cast<TfrmContasAReceber*>(principal->LocalizaFormulario(QStringLiteral("frmContasAReceber")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window must work on the program's shared module and not on one of its own, since the
    // query checked below belongs to that module.
    EXPECT_EQ(j->Dm(), dmContasAReceber);
    EXPECT_EQ(j->windowTitle(), "Recebimento de Contas");
    // A subwindow as parent shows that it opened inside the main window's area and not as a
    // separate top-level window.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module searches through the session's live connection (the demo's sales).
    DigitaESai(j->edNUMNOT, "8901");
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Chaves(dmContasAReceber->qrDin_Contas), "001/8901/1 001/8901/2 001/8901/3");
}
