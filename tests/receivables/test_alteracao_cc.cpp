// "Alteração de Lançamentos em Conta Corrente": which cell of an entry may change and the
// search checks as tables; the statement's values bound; the window driven offscreen as the
// finance staff use it (marked entries moved to the customer of the row copied from, even
// when another customer has the same name; types replicated; values, plates and the billing
// mark corrected; with and without the rights), the rows and the change log (TL_CCC, the
// entry's log and the customer's log dialog) read back from the server; a list with an
// entry without value and a save that fails both write nothing.
#include "ZVDALACCC.h"
#include "ZVDLOGCC.h"
#include "ZVFALACCC.h"
#include "ZVFLOGCC.h"
#include "ZVTContaCorrente.h"
#include "ZVTesteGrades.h"
#include "ZVTesteMenus.h"
#include "ZVUContaCorrente.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using namespace ZVContaCorrenteTeste;
using namespace ZVControles;

// The table fixes these rules: the tick and the billing mark are open to everyone, billed or not;
// plates need only their right; the value needs no right but an unbilled entry that allows it; the
// type needs its right and an unbilled entry, paid or not; the customer needs its right and an
// entry neither billed nor paid. Complement and status stay closed even with all three rights.
TEST(RegrasAlteracaoCC, CampoAlteravel)
{
    TDireitosAlteracaoCC todos;
    todos.tipo = todos.cliente = todos.placas = true;
    const TDireitosAlteracaoCC nenhum;
    // Arguments are billed, value may change, and status, in that order. The two booleans are easy
    // to swap when adding a row to the table.
    const auto linha = [](bool faturado, bool valor, const char* situacao) {
        TLinhaAlteracaoCC l;
        l.faturado = faturado;
        l.valorAlteravel = valor;
        l.situacao = QLatin1String(situacao);
        return l;
    };
    // Each row differs from a neighbour in as little as possible, so a failure points at one rule.
    // The lower-case "codcli" row also checks that the column name is matched without regard to
    // case.
    struct Caso {
        const char* campo;
        TLinhaAlteracaoCC linha;
        TDireitosAlteracaoCC direitos;
        bool alteravel;
    } casos[] = {
        {"VIRTUAL", linha(true, false, "F"), nenhum, true},
        {"CHKFAT", linha(true, false, "A"), nenhum, true},
        {"PLACAS", linha(true, true, "A"), todos, true},
        {"PLACAS", linha(false, true, "A"), nenhum, false},
        {"VLRLAN", linha(false, true, "A"), nenhum, true},
        {"VLRLAN", linha(false, false, "A"), todos, false},
        {"VLRLAN", linha(true, true, "A"), todos, false},
        {"TIPCCC", linha(false, false, "P"), todos, true},
        {"TIPCCC", linha(false, false, "A"), nenhum, false},
        {"TIPCCC", linha(true, false, "A"), todos, false},
        {"NOMCLI", linha(false, false, "A"), todos, true},
        {"codcli", linha(false, false, "S"), todos, true},
        {"NOMCLI", linha(false, false, "P"), todos, false},
        {"FILCLI", linha(false, false, "A"), nenhum, false},
        {"NOMCLI", linha(true, false, "A"), todos, false},
        {"COMPLE", linha(false, true, "A"), todos, false},
        {"STATUS", linha(false, true, "A"), todos, false},
    };
    for (const Caso& c : casos) {
        // Names the failing row by its content, for instance "VLRLAN A faturado com valor" for a
        // billed, open entry whose value could otherwise change.
        SCOPED_TRACE(std::string(c.campo) + " " + c.linha.situacao.toStdString() + (c.linha.faturado ? " faturado" : "")
                     + (c.linha.valorAlteravel ? " com valor" : ""));
        EXPECT_EQ(CampoAlteravelCC(QLatin1String(c.campo), c.linha, c.direitos), c.alteravel);
    }
    EXPECT_TRUE(PlacasAlteraveis(QStringLiteral("F")));
    EXPECT_FALSE(PlacasAlteraveis(QString()));
    EXPECT_FALSE(PlacasAlteraveis(QStringLiteral("X")));
}

// One message comes back per check, the first problem found, and an empty one means the search may
// run. Two rows leave two criteria incomplete at once, which fixes the order: period before user,
// billing before status.
TEST(RegrasAlteracaoCC, VerificacoesDaPesquisa)
{
    struct Caso {
        const char* nome;
        // Changes a fresh set of criteria, so a row states only what it turns on and nothing
        // carries over from the row before.
        std::function<void(TCriteriosAlteracaoCC&)> muda;
        QString mensagem;
    } casos[] = {
        {"nada marcado", [](TCriteriosAlteracaoCC&) {}, ""},
        {"período sem início antes do usuário",
         [](TCriteriosAlteracaoCC& c) {
             // The start date is left unset and no user is given; the period's message must win.
             c.periodo = c.usuario = true;
             c.fim = QDate(2024, 1, 1);
         },
         "Selecione a data inicial do campo período!"},
        {"período invertido",
         [](TCriteriosAlteracaoCC& c) {
             c.periodo = true;
             c.inicio = QDate(2024, 2, 1);
             c.fim = QDate(2024, 1, 1);
         },
         "Data inicial do campo período não pode ser maior que a final!"},
        {"usuário", [](TCriteriosAlteracaoCC& c) { c.usuario = true; }, "Selecione um usuário."},
        {"tipo", [](TCriteriosAlteracaoCC& c) { c.tipo = true; }, "Selecione um tipo de conta."},
        {"faturamento antes do status",
         [](TCriteriosAlteracaoCC& c) {
             c.faturamento = c.situacao = true;
         },
         "Selecione um tipo de faturamento."},
        {"status", [](TCriteriosAlteracaoCC& c) { c.situacao = true; }, "Selecione um status."},
        {"placas em branco",
         [](TCriteriosAlteracaoCC& c) {
             // Blanks alone count as nothing typed.
             c.placas = true;
             c.textoPlacas = QStringLiteral("   ");
         },
         "Digite uma placa."},
        {"cliente sem filial",
         [](TCriteriosAlteracaoCC& c) {
             // A customer is identified by branch and code together, so the code alone is refused.
             c.cliente = true;
             c.codcli = QStringLiteral("  7701");
         },
         "Digite os dados do cliente."},
        {"valor final vazio",
         [](TCriteriosAlteracaoCC& c) {
             // Only the lower bound is marked as filled; a range with one end missing is refused
             // before the two values are compared.
             c.valor = c.temValorInicial = true;
         },
         "Preencha corretamente os valores!"},
        {"valores invertidos",
         [](TCriteriosAlteracaoCC& c) {
             // Both ends are present, so the comparison is reached: 10 is greater than -10. Signs
             // count, which matters because debits are stored as negative values.
             c.valor = c.temValorInicial = c.temValorFinal = true;
             c.valorInicial = Currency(10);
             c.valorFinal = Currency(-10);
         },
         "O Valor inicial não pode ser maior que o final!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCriteriosAlteracaoCC k;
        c.muda(k);
        EXPECT_EQ(VerificaCriteriosAlteracao(k), c.mensagem);
    }
}

// ------------------------------------------------------------------ the statement

namespace {

// Adds to the shared fixture what both the statement test and the window tests use: a search that
// finds all nine entries and a short form of the result.
class PesquisaAlteracao : public Base {
public:
    // Every entry of the fixture is dated from 2 to 10 January 2020, so this period alone returns
    // nine rows, and a criterion added by a test is what narrows them.
    static TCriteriosAlteracaoCC Janeiro()
    {
        TCriteriosAlteracaoCC c;
        c.periodo = true;
        c.inicio = QDate(2020, 1, 1);
        c.fim = QDate(2020, 1, 31);
        return c;
    }
    // Gives the keys in the dataset's own order and without their leading blanks, so comparing
    // with a list checks the order as well as the content.
    static QStringList Sequencias(TZQuery* q)
    {
        QStringList r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("SEQUEN"))).toString().trimmed();
        return r;
    }
};

} // namespace

// Texts and numbers typed in the filters reach the server as values: a quote finds nothing
// and breaks nothing; the value range compares numbers.
TEST_F(PesquisaAlteracao, ValoresDosFiltrosVinculados)
{
    TdmAlaCcc dm(nullptr, Conexao());
    TCriteriosAlteracaoCC c = Janeiro();
    // From -90 to -50 the entries of -80, -60 and -50 qualify. The -50 shows that the bounds are
    // included, and -100 is left out as the smaller number.
    c.valor = c.temValorInicial = c.temValorFinal = true;
    c.valorInicial = Currency(-90);
    c.valorFinal = Currency(-50);
    ASSERT_EQ(dm.Pesquisa(c, QString(), QString()), 3);
    EXPECT_EQ(Sequencias(dm.qr_DinCcc), QStringList({"770102", "770103", "770105"}));
    TZQuery* q = dm.qr_DinCcc;
    // Record numbers start at 1, so this is the second hit, 770103: it has a contract but no
    // fiscal-printer number, and the contract by itself must give "T".
    q->SetRecNo(2);
    EXPECT_EQ(q->FieldByName("ESTADO").AsString(), "Aberto");
    EXPECT_EQ(q->FieldByName("VALOR").AsString(), "T") << "a contract lets the value change";
    EXPECT_EQ(q->FieldByName("FATURA").AsString(), "Não");
    EXPECT_EQ(q->FieldByName("APEUSU").AsString(), "GERENTE");

    // Placed inside the statement's text, the first value would add a condition that is true for
    // every row, and the second would end the literal at the plates of entry 770101 and comment
    // out the rest. As bound values both are just plates that no entry has.
    for (const char* placa : {"A' OR '1'='1", "AAA1111' --"}) {
        TCriteriosAlteracaoCC p = Janeiro();
        p.placas = true;
        p.textoPlacas = QLatin1String(placa);
        EXPECT_EQ(dm.Pesquisa(p, QString(), QString()), 0) << placa;
    }
    TCriteriosAlteracaoCC u = Janeiro();
    u.usuario = true;
    u.apelido = QStringLiteral("GERENTE");
    // The alias is the same in both searches and only the code differs, so 0 against 9 shows that
    // the code passed as an argument decides.
    EXPECT_EQ(dm.Pesquisa(u, QStringLiteral("001"), QStringLiteral("  1' OR 'x'='x")), 0);
    EXPECT_EQ(dm.Pesquisa(u, QStringLiteral("001"), QStringLiteral("  1")), 9);
    TCriteriosAlteracaoCC k = Janeiro();
    k.cliente = true;
    // Customer 002/7702 shares its name with 001/7701, so a single hit shows that the filter goes
    // by branch and code.
    k.filcli = QStringLiteral("002");
    k.codcli = QStringLiteral("  7702");
    EXPECT_EQ(dm.Pesquisa(k, QString(), QString()), 1);
}

// ------------------------------------------------------------------ the window

namespace {

// Holds the window, its data module and the log dialog for one test. A test calls Abre first, then
// names entries by their fixture number; the helpers turn that number into a grid row.
class JanelaAlteracao : public PesquisaAlteracao {
public:
    // The shared set-up comes first because it clears all rights; the one granted below it would
    // otherwise be lost.
    void SetUp() override
    {
        PesquisaAlteracao::SetUp();
        // Rights are numbered from 1 and the array from 0, hence the subtraction here and in Abre.
        PermissoesSessao[197 - 1] = true;
        dm = std::make_unique<TdmAlaCcc>(nullptr, Conexao());
        dmLog = std::make_unique<TdmLogCC>(nullptr, Conexao());
        // The dialog works on dmLog and is not owned by a field of this class, so TearDown has to
        // delete it, and before dmLog goes.
        frmLogCC = new TfrmLogCC(nullptr, dmLog.get());
    }
    // Takes things down in the reverse of their use: window and dialog, then the hook, then the
    // data modules, and the shared part last.
    void TearDown() override
    {
        if (janela)
            janela->close();
        delete frmLogCC;
        // The hook set by a test refers to that test's local variables, which no longer exist at
        // this point.
        TfrmLogCC::AoMostrar = nullptr;
        // Carries out deletions that Qt has only queued, so that a window deleting itself on close
        // is gone before the data module it uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        dmLog.reset();
        PesquisaAlteracao::TearDown();
    }
    // The window opened with the rights given, and January 2020 searched with F4.
    void Abre(std::initializer_list<int> direitos)
    {
        // Must happen before the window is created, so that it finds the rights already in place.
        for (int d : direitos)
            PermissoesSessao[d - 1] = true;
        janela = new TfrmAlaCcc(nullptr, dm.get());
        Ativa(janela);
        // A click, unlike setting the state alone, also runs what the window ties to the user's
        // click.
        janela->ch_Periodo->click();
        janela->dt_PerIni->setDate(QDate(2020, 1, 1));
        janela->dt_PerFim->setDate(QDate(2020, 1, 31));
        Tecla(janela->dt_PerFim, Qt::Key_F4);
        // A failed ASSERT in a helper leaves only the helper, and the test itself goes on; read
        // the first failure reported, since later ones may just follow from it.
        ASSERT_FALSE(janela->Filtrando()) << Mensagens().toStdString();
        ASSERT_EQ(dm->qr_DinCcc->RecordCount(), 9);
    }
    // Rows count from 0 and -1 means the entry is not in the list. Code that needs a record number
    // adds 1.
    int Linha(int n) { return LinhaDe(dm->qr_DinCcc, n); }
    // Reads the dataset, changes not yet saved included; Lancamento reads the server. Comparing
    // the two tells a pending change from a stored one.
    QString Campo(int n, const char* campo)
    {
        TZQuery* q = dm->qr_DinCcc;
        return q->ValorLinha(Linha(n), q->IndiceCampo(QString::fromLatin1(campo))).toString();
    }
    // Moves the grid to the cell before asking, so a test that then replicates must call VaiPara
    // again to choose its source row.
    bool Aberta(int n, const char* campo) { return CelulaAberta(janela->gd_Ccc, Linha(n), QString::fromLatin1(campo)); }
    void Marca(int n) { ClicaCelula(janela->gd_Ccc, Celula(janela->gd_Ccc, Linha(n), QStringLiteral("VIRTUAL"))); }
    // The user on the entry's cell of the column, as the replication copies from it.
    void VaiPara(int n, const char* campo)
    {
        janela->gd_Ccc->setFocus();
        janela->gd_Ccc->setCurrentIndex(Celula(janela->gd_Ccc, Linha(n), QString::fromLatin1(campo)));
        QApplication::processEvents();
    }
    // The condition is appended as SQL, and "TRUE" counts every log row of the fixture's entries.
    // The fixture deletes those rows first, so a count covers this test alone.
    static int Logs(const QString& condicao)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM TL_CCC WHERE SEQCCC LIKE '    7701%' AND ") + condicao).toInt();
    }

    std::unique_ptr<TdmAlaCcc> dm;
    std::unique_ptr<TdmLogCC> dmLog;
    // Becomes null by itself when the window is deleted, which lets TearDown ask whether there is
    // still one to close.
    QPointer<TfrmAlaCcc> janela;
};

} // namespace

// The mended fault: the marked entries move to the customer of the row the name is copied
// from (002/7702), not to the first customer of that name in the list (001/7701); the paid and
// the billed entries stay. The database logs each move; the former customer's log dialog lists
// them.
TEST_F(JanelaAlteracao, MarcadosVaoParaOClienteDaLinhaCopiada)
{
    // Right 196 opens the type and 240 the customer, as the tests that grant only one of them
    // show.
    Abre({196, 240});
    EXPECT_EQ(ZVGrades::GradesIlegiveis(janela), QStringList());
    for (int n : {1, 2, 4, 5, 6})
        Marca(n);
    // The marked entries add up to -100 - 80 + 40 - 50 - 30 = -220; the paid and the billed one
    // count in the total although their customer will not change.
    EXPECT_EQ(janela->lb_Total->text(), "-220,00");
    EXPECT_FALSE(Aberta(4, "NOMCLI")) << "a paid entry keeps its customer";
    EXPECT_FALSE(Aberta(5, "NOMCLI")) << "a billed entry keeps its customer";
    // Entry 3 is the only one of 002/7702. It has to be made current here because the checks just
    // above moved the grid to other cells.
    VaiPara(3, "NOMCLI");
    ASSERT_TRUE(janela->bt_Replicar->isEnabled());
    AbreMenu(janela->pm_Replicar);
    // The captions name the current column, so they are compared with the menu open on the
    // customer's cell.
    EXPECT_EQ(janela->mi_ReplicarMarcados->text(), "Replicar 'Cliente' para marcados");
    EXPECT_EQ(janela->mi_ReplicarTodos->text(), "Replicar 'Cliente' para todos");
    FechaMenu(janela->pm_Replicar);
    janela->mi_ReplicarMarcados->trigger();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(dm->qr_DinCcc->RecNo(), Linha(3) + 1) << "back on the row copied from";
    // Entry 6 has status S and moves like the open ones; only paid or billed entries are held
    // back.
    for (int n : {1, 2, 6})
        EXPECT_EQ(Campo(n, "FILCLI") + Campo(n, "CODCLI"), "002  7702") << n;
    for (int n : {4, 5})
        EXPECT_EQ(Campo(n, "FILCLI") + Campo(n, "CODCLI"), "001  7701") << n;

    Tecla(janela->gd_Ccc, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_TRUE(janela->Filtrando());
    // The type is appended to the key to show that it stayed 1: "002", "  7702" and "1" read
    // together as "002  77021".
    for (int n : {1, 2, 6})
        EXPECT_EQ(Lancamento(n, "FILCLI || CODCLI || TIPCCC"), "002  77021") << n;
    // Entries 7 and 8 were never marked, so they also show that the replication kept to the marked
    // rows.
    for (int n : {4, 5, 7, 8})
        EXPECT_EQ(Lancamento(n, "FILCLI || CODCLI"), "001  7701") << n;
    // The type columns must be null, since only what changed is logged. The second count, without
    // conditions, finds the same three rows and so rules out any others.
    EXPECT_EQ(Logs("FILCLI_DE = '001' AND CODCLI_DE = '  7701' AND FILCLI_PARA = '002' AND CODCLI_PARA = '  7702' "
                   "AND TIPCCC_DE IS NULL AND FILUSU = '001' AND CODUSU = '  1'"),
              3);
    EXPECT_EQ(Logs("TRUE"), 3);

    // The former customer's log, from one of the entries it kept.
    janela->bt_Pesquisar->click();
    ASSERT_FALSE(janela->Filtrando());
    // Entry 4 stayed with 001/7701, so the dialog opened from it is that customer's, although the
    // logged entries now belong to 002/7702.
    dm->qr_DinCcc->SetRecNo(Linha(4) + 1);
    QStringList linhas;
    QString cliente;
    // Runs while the dialog is showing and copies what it needs into local variables, because the
    // query is closed again once the dialog ends.
    TfrmLogCC::AoMostrar = [&](TfrmLogCC& d) {
        cliente = d.ed_CodCli->text() + '|' + d.ed_NomCli->text() + '|' + d.ed_UltNom->text();
        TZQuery* l = d.Dm()->qr_Log;
        for (l->First(); !l->Eof(); l->Next())
            linhas << l->FieldByName("NUMDOC").AsString() + ' ' + l->FieldByName("MSGLOG").AsString().trimmed() + " ("
                          + l->FieldByName("APEUSU").AsString() + ')';
        // Closes the dialog from inside the hook; no person is there to do it, and the click that
        // opened it could not return.
        d.reject();
    };
    janela->bt_Log->click();
    EXPECT_EQ(cliente, "001/  7701|POSTO TESTE|UM");
    const QString de = QStringLiteral(" Cliente - De: 001/7701-POSTO TESTE para 002/7702-POSTO TESTE (GERENTE)");
    EXPECT_EQ(linhas, QStringList({"DOC1" + de, "DOC2" + de, "DOC6" + de}));
    EXPECT_FALSE(dmLog->qr_Log->Active()) << "closing the dialog closes its queries";
}

// With the type right only: the type is replicated to every entry that may change and typed
// in one cell; the customer stays locked; the value changes only where a fiscal-printer number
// or a contract allows it; a billed entry takes new plates and billing mark and nothing else.
TEST_F(JanelaAlteracao, TipoValorPlacasEMarcaDeFaturamento)
{
    Abre({196});
    EXPECT_FALSE(Aberta(1, "NOMCLI"));
    VaiPara(1, "NOMCLI");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    // Entry 9 goes from 2 to 1 here and back to 2 with the replication below, which sets up the
    // check that a change undone before saving leaves no trace in the log.
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(9), QStringLiteral("TIPCCC"), QStringLiteral("1")));
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(1), QStringLiteral("TIPCCC"), QStringLiteral("2")));
    // Entry 1 now holds type 2, the value to be copied. Typing left the grid elsewhere, so the
    // source cell is chosen again.
    VaiPara(1, "TIPCCC");
    ASSERT_TRUE(janela->bt_Replicar->isEnabled());
    janela->bt_Replicar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();

    // Entry 1 has a fiscal-printer number and entry 3 a contract; either one is enough to open the
    // value.
    EXPECT_TRUE(Aberta(1, "VLRLAN"));
    EXPECT_TRUE(Aberta(3, "VLRLAN"));
    EXPECT_FALSE(Aberta(2, "VLRLAN")) << "neither fiscal-printer number nor contract";
    EXPECT_FALSE(Aberta(5, "VLRLAN")) << "billed";
    EXPECT_FALSE(Aberta(5, "TIPCCC"));
    // Typed with a decimal comma and one decimal, and read back from the server below as -110.50.
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(1), QStringLiteral("VLRLAN"), QStringLiteral("-110,5")));
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(5), QStringLiteral("PLACAS"), QStringLiteral("XYZ9999")));
    // The mark starts as T, so one click must leave F, even though the entry is billed.
    ClicaCelula(janela->gd_Ccc, Celula(janela->gd_Ccc, Linha(5), QStringLiteral("CHKFAT")));
    EXPECT_EQ(Campo(5, "CHKFAT"), "F");
    janela->bt_OK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();

    // COALESCE shows missing plates as '-', keeping a null out of the joined text.
    const char* cols = "FILCLI || CODCLI || '|' || TIPCCC || '|' || VLRLAN || '|' || COALESCE(PLACAS, '-') || '|' || CHKFAT";
    EXPECT_EQ(Lancamento(1, cols), "001  7701|2|-110.50|AAA1111|T");
    EXPECT_EQ(Lancamento(2, cols), "001  7701|2|-80.00|-|T");
    EXPECT_EQ(Lancamento(4, cols), "001  7701|2|40.00|-|F");
    EXPECT_EQ(Lancamento(5, cols), "001  7701|1|-50.00|XYZ9999|F");
    EXPECT_EQ(Lancamento(9, cols), "001  7703|2|-15.00|-|T") << "typed 1, then replicated 2: no net change";
    EXPECT_EQ(Lancamento(7, "TIPCCC"), "1");
    // Entry 4 is paid and still takes the new type, while 5, 7 and 8 are billed and do not. With 9
    // back at its old type, five changes remain.
    EXPECT_EQ(Logs("TIPCCC_DE = 1 AND TIPCCC_PARA = 2 AND FILCLI_DE IS NULL"), 5) << "entries 1, 2, 3, 4 and 6";
    EXPECT_EQ(Logs("SEQCCC = '" + Seq(9) + "'"), 0);

    // The entry's own log, shown under the list.
    janela->bt_Pesquisar->click();
    ASSERT_FALSE(janela->Filtrando());
    // Moving the dataset is enough: the log query and the text under the list follow the current
    // entry.
    dm->qr_DinCcc->SetRecNo(Linha(2) + 1);
    EXPECT_EQ(dm->qr_Log->RecordCount(), 1);
    EXPECT_EQ(janela->re_MsgLog->toPlainText(), "Tipo - De: TipoConta 1 para TipoConta 2");
    dm->qr_DinCcc->SetRecNo(Linha(5) + 1);
    // Entry 5 did change, in plates and billing mark, but neither is written to this log.
    EXPECT_EQ(dm->qr_Log->RecordCount(), 0);
}

// Without the rights neither the customer nor the type can change, by hand or by replication.
TEST_F(JanelaAlteracao, SemDireitosClienteETipoFicamBloqueados)
{
    Abre({});
    // These entries are neither billed nor paid, so the missing rights are the only reason for
    // their cells to be locked.
    for (int n : {1, 2, 3, 6}) {
        EXPECT_FALSE(Aberta(n, "NOMCLI")) << n;
        EXPECT_FALSE(Aberta(n, "TIPCCC")) << n;
    }
    VaiPara(2, "TIPCCC");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    // Qt ignores a click on a disabled button; the check on pending updates below confirms that
    // nothing was replicated.
    janela->bt_Replicar->click();
    EXPECT_FALSE(DigitaNaCelula(janela->gd_Ccc, Linha(2), QStringLiteral("TIPCCC"), QStringLiteral("2")));
    EXPECT_FALSE(dm->qr_DinCcc->UpdatesPending());
    // The billing mark is everyone's.
    VaiPara(2, "CHKFAT");
    EXPECT_TRUE(janela->bt_Replicar->isEnabled());
}

// The customer chosen in the grid through the partner search; a name typed over it is not a
// customer and is dropped.
TEST_F(JanelaAlteracao, ClienteEscolhidoNaPesquisa)
{
    Abre({240});
    // Replaces the empty script of the shared set-up. It must be in place before the button is
    // clicked, since the search dialog runs during that click.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "OUTRO CLIENTE");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Return);
    });
    TZGrade* g = janela->gd_Ccc;
    EditaCelula(g, Linha(2), QStringLiteral("NOMCLI"));
    auto* botao = g->findChild<QToolButton*>(QStringLiteral("botao"));
    ASSERT_NE(botao, nullptr) << "the customer cell has its search button";
    // The box holding line and button is the cell's real editor. It is kept before the click
    // because the cell is confirmed through it after the dialog has closed.
    QWidget* caixa = botao->parentWidget();
    botao->click();
    // The search dialog closed, the window is active again.
    Ativa(janela);
    ConfirmaCelula(g, caixa);
    // Branch, code and name must change together; a new name with the old key would save the wrong
    // customer.
    EXPECT_EQ(Campo(2, "FILCLI") + Campo(2, "CODCLI") + ' ' + Campo(2, "NOMCLI"), "001  7703 OUTRO CLIENTE")
        << Mensagens().toStdString();
    // True only means that an editor opened and took the text. The line after it shows the typed
    // name being dropped for the stored one.
    EXPECT_TRUE(DigitaNaCelula(g, Linha(1), QStringLiteral("NOMCLI"), QStringLiteral("NOME DIGITADO")));
    EXPECT_EQ(Campo(1, "NOMCLI"), "POSTO TESTE");
    janela->bt_OK->click();
    EXPECT_EQ(Lancamento(2, "FILCLI || CODCLI"), "001  7703");
    EXPECT_EQ(Lancamento(1, "FILCLI || CODCLI"), "001  7701");
    EXPECT_EQ(Logs("SEQCCC = '" + Seq(2) + "' AND CODCLI_PARA = '  7703'"), 1);
}

// An entry without value blocks the save before anything is written; a save the server
// refuses writes none of the changes and keeps them on screen for another try.
TEST_F(JanelaAlteracao, NadaGravadoSemValorOuComFalha)
{
    // Done before the window opens, so that the search loads the entry already without its value.
    Executa(QStringLiteral("UPDATE ZV_CCC SET VLRLAN = NULL WHERE SEQUEN = '%1'").arg(Seq(2)));
    Abre({});
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(1), QStringLiteral("PLACAS"), QStringLiteral("NOV1234")));
    janela->bt_OK->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: O valor do lançamento deve ser preenchido"});
    // The save leaves the user on the entry to be corrected, not on the one that was edited.
    EXPECT_EQ(dm->qr_DinCcc->RecNo(), Linha(2) + 1) << "on the entry without value";
    EXPECT_FALSE(janela->Filtrando());
    EXPECT_EQ(Lancamento(1, "PLACAS"), "AAA1111");

    Executa(QStringLiteral("UPDATE ZV_CCC SET VLRLAN = -80 WHERE SEQUEN = '%1'").arg(Seq(2)));
    // No answer is prepared yet, so a question raised by this click gets No. The second click has
    // a Yes waiting and leaves the list.
    janela->bt_Cancelar->click();
    respostas = {idYes};
    janela->bt_Cancelar->click();
    EXPECT_EQ(mensagens.last(), "Abandono de Alteração: Dados alterados. Deseja abandonar alterações?");
    ASSERT_TRUE(janela->Filtrando());
    janela->bt_Pesquisar->click();
    mensagens.clear();
    // Two changes are pending: the server will accept entry 1 and refuse entry 6. If each were
    // kept on its own, entry 1 would be stored with half the work done.
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(1), QStringLiteral("PLACAS"), QStringLiteral("NOV1234")));
    ASSERT_TRUE(DigitaNaCelula(janela->gd_Ccc, Linha(6), QStringLiteral("PLACAS"), QStringLiteral("NOV5678")));
    // The trigger refuses updates of entry 770106 alone. The fixture also drops it before every
    // test, so a failure before the DROP below does not block the next one.
    Executa(QStringLiteral(
        "CREATE OR REPLACE FUNCTION TT_RECUSA_CCC() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'lançamento bloqueado'; END $$ "
        "LANGUAGE plpgsql; CREATE TRIGGER TT_RECUSA_CCC BEFORE UPDATE ON ZV_CCC FOR EACH ROW WHEN (NEW.SEQUEN = '    770106') "
        "EXECUTE FUNCTION TT_RECUSA_CCC();"));
    janela->bt_OK->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: ")) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].contains("lançamento bloqueado")) << Mensagens().toStdString();
    EXPECT_EQ(Lancamento(1, "PLACAS"), "AAA1111");
    // The failed save must end its transaction, or the next try would begin inside an aborted one.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_FALSE(janela->Filtrando());
    // The changes stay marked as pending, which is what allows the second OK to send them again
    // without retyping.
    EXPECT_TRUE(dm->qr_DinCcc->UpdatesPending());
    EXPECT_EQ(Campo(6, "PLACAS"), "NOV5678");

    Executa(QStringLiteral("DROP TRIGGER TT_RECUSA_CCC ON ZV_CCC"));
    mensagens.clear();
    janela->bt_OK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Lancamento(1, "PLACAS"), "NOV1234");
    EXPECT_EQ(Lancamento(6, "PLACAS"), "NOV5678");
}

// The value range typed in the window: refused when inverted, else it narrows the list.
TEST_F(JanelaAlteracao, FaixaDeValores)
{
    // Opened without Abre: no period is set and no search has run, which is why the total still
    // reads 0,00.
    janela = new TfrmAlaCcc(nullptr, dm.get());
    Ativa(janela);
    EXPECT_EQ(janela->lb_Total->text(), "0,00");
    janela->ch_Valor->click();
    DigitaESai(janela->ed_ValIni, QStringLiteral("-50"));
    DigitaESai(janela->ed_ValFim, QStringLiteral("-90"));
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: O Valor inicial não pode ser maior que o final!"});
    // One bound is typed with decimals and the other without; both forms must be read as numbers.
    DigitaESai(janela->ed_ValIni, QStringLiteral("-90,00"));
    DigitaESai(janela->ed_ValFim, QStringLiteral("-50"));
    // Without a period the search is not limited to January 2020, so the customer keeps out
    // entries that do not belong to this fixture.
    janela->ch_Cliente->click();
    Escolhe(janela->cb_FilCli, janela->cb_FilCli->findData(QStringLiteral("001")));
    // Typed without its leading blanks; leaving the field must find the customer stored as "
    // 7701" and show the name.
    DigitaESai(janela->cd_CodCli, QStringLiteral("7701"));
    EXPECT_EQ(janela->ed_NomCli->text(), "POSTO TESTE");
    janela->bt_Pesquisar->click();
    ASSERT_FALSE(janela->Filtrando()) << Mensagens().toStdString();
    // Entry 770103, at -60, lies in the range too but belongs to 002/7702, so the two filters
    // together leave only -80 and -50.
    EXPECT_EQ(PesquisaAlteracao::Sequencias(dm->qr_DinCcc), QStringList({"770102", "770105"}));
}
