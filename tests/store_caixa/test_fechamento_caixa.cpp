// "Relatório de Fechamento de Caixa" on the days of branch 002 (db/demo/920): printers 921 and
// 922 (grouped under 921, its origin) and 923 (today's days, one per CRO). The transition
// rules and the filter texts as tables; the window driven offscreen: the search with its
// checks and filters, the shift-only day, the four levels expanded and collapsed, statuses
// changed through the VIRTUAL column's list, the save checks, a failed save retried, the
// questions, the print to PDF, and the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDFchCx.h"
#include "ZVFFchCx.h"
#include "ZVFPRINC.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace ZVControles;

// Google Test finds PrintTo by argument-dependent lookup, so the overload has to sit in the same
// namespace as QString. The two macros matter when Qt is built inside a namespace of its own;
// otherwise they expand to nothing.
QT_BEGIN_NAMESPACE
// Failures show the texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(RegrasFechamentoCaixa, MudancasDeSituacao)
{
    // An invalid QVariant plays the part of a database NULL, the status of an open day. It is a
    // different case from QString(""), which is a value that happens to be empty and which the
    // last row of the table covers.
    const QVariant aberto;
    const struct {
        QVariant antigo;
        const char* novo;
        // The refusal text expected for the change; an empty text means that the change is
        // allowed.
        const char* recusa;
    } casos[] = {
        {QString("S"), "F", "Não é permitido mudar a forma de fechamento"},
        {QString("F"), "S", "Não é permitido mudar a forma de fechamento"},
        {QString("S"), "X", ""},
        {QString("F"), "X", ""},
        {QString("S"), "", "Um movimento encerrado não pode ser aberto novamente"},
        {QString("N"), "", "Um movimento encerrado não pode ser aberto novamente"},
        {QString("N"), "S", ""},
        {QString("N"), "F", ""},
        {QString("N"), "X", ""},
        {QString("X"), "S", ""},
        {aberto, "S", "Um movimento aberto não pode ser considerado fechado sem validação"},
        {aberto, "F", ""},
        {aberto, "X", ""},
        // a status read as the empty text (shift-only rows) is not judged
        {QString(""), "S", ""},
    };
    // Codes are plain ASCII and the messages carry accents, hence fromLatin1 for the first and
    // fromUtf8 for the second. NULL and empty text both print as nothing, so the failure message
    // adds "(nulo)" to tell them apart.
    for (const auto& c : casos)
        EXPECT_EQ(RecusaMudancaFechamento(c.antigo, QString::fromLatin1(c.novo)), QString::fromUtf8(c.recusa))
            << c.antigo.toString().toStdString() << (c.antigo.isNull() ? "(nulo)" : "") << " -> " << c.novo;
}

TEST(RegrasFechamentoCaixa, TextosDoFiltroValoresENomes)
{
    // With only the dates set, the text has just two parts: the period, stretched from 00:00:00 of
    // the first day to 23:59:00 of the last, and the default situation "+", which stands for every
    // status.
    TFiltroFechamento f;
    f.inicio = QDate(2026, 11, 10);
    f.fim = QDate(2026, 11, 12);
    EXPECT_EQ(DescricaoFiltroFechamento(f), "Filtrando: \r\nData de Operação entre 10/11/2026 00:00:00 e 12/11/2026 23:59:00\r\n"
                                            "Situação: + = Todas as Situações\r\n");
    // Each flag adds its own line. Branch and user are shown by their texts ("Loja Centro",
    // "CAIXA") and not by their codes, and the printer number loses its blanks: " 921 " becomes
    // "921".
    f.porFilial = f.porEcf = f.porUsuario = f.porDiferenca = true;
    f.filial = "002";
    f.textoFilial = "Loja Centro";
    f.ecf = " 921 ";
    f.usuario = "001  2";
    f.textoUsuario = "CAIXA";
    f.diferencaInicial = "-10,00";
    f.diferencaFinal = "5,00";
    f.situacao = "F";
    EXPECT_EQ(DescricaoFiltroFechamento(f),
              "Filtrando: \r\nData de Operação entre 10/11/2026 00:00:00 e 12/11/2026 23:59:00\r\nFilial = Loja Centro\r\n"
              "ECF = 921\r\nUsuário que fez o fechamento = CAIXA\r\nValor de Diferença desde -10,00\r\n"
              "Valor de Diferença até 5,00\r\nSituação: F = Não Processado(Fechado Forçado)\r\n");
    // A filter counts as empty only when it is ticked and its value is missing. Blanks do not
    // count as a value, so the printer "  " is reported like the cleared branch and user, one
    // message each in a fixed order.
    EXPECT_TRUE(FiltrosVaziosFechamento(f).isEmpty());
    f.filial.clear();
    f.ecf = "  ";
    f.usuario.clear();
    EXPECT_EQ(FiltrosVaziosFechamento(f), (QStringList{"Filial deve ser preenchido !", "Número do ECF deve ser preenchido !",
                                                        "Usuário deve ser preenchido !"}));

    // Missing decimals are filled up to two: "10" and "10," both become "10,00", "10,5" becomes
    // "10,50", and a complete "10,25" stays as it is. An empty field stays empty instead of
    // turning into zero.
    const QStringList decimais[] = {{"10", "10,00"}, {"10,", "10,00"}, {"10,5", "10,50"}, {"10,25", "10,25"}, {"", ""}};
    for (const QStringList& c : decimais)
        EXPECT_EQ(CompletaDecimais(c[0]), c[1]) << c[0].toStdString();
    // A code of four digits is a rate in hundredths of a percent: "1700" gives 17,00 % and "0750"
    // gives 7,50 % without its leading zero. The other codes translate to fixed names.
    const QStringList aliquotas[] = {{"1700", "17,00 %"}, {"0750", "7,50 %"}, {"CANC", "Cancelados"}, {"ACRE", "Acréscimo"},
                                     {"I_NT", "Isentos/Não Tributados"}, {"SUBS", "Substituídos"}, {"NAOT", "Não Tributados"}};
    for (const QStringList& c : aliquotas)
        EXPECT_EQ(NomeAliquota(c[0]), c[1]) << c[0].toStdString();
    // One comparison covers three codes: O gives "Outros", M gives "ICMS" and S gives "ISS".
    EXPECT_EQ(NomeTipoTotalizador("O") + NomeTipoTotalizador("M") + NomeTipoTotalizador("S"), "OutrosICMSISS");
}

namespace {

// Drives the real window over its own data module and the test database. Message boxes never wait
// for a user: a handler records each one as "title: text" in mensagens and answers with resposta,
// so a test sets resposta before the action that asks.
class JanelaFechamentoCaixa : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // The handler holds a pointer to this fixture and reads resposta when a message is raised,
        // not when the handler is installed. TearDown has to remove it before the fixture is
        // destroyed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return resposta;
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        // The window works on a raw pointer to this data module, so the module is made first and
        // must outlive the window.
        dm = std::make_unique<TdmFechaCaixa>(nullptr, Conexao());
        janela = new TfrmFechaCaixa(nullptr, dm.get());
        janela->resize(1300, 900);
        Ativa(janela);
    }
    // The answer goes back to No before closing, because a test may end with unsaved edits and a
    // left-over Yes would write them to the database during the clean-up.
    void TearDown() override
    {
        resposta = idNo;
        if (janela)
            janela->close();
        // Closing only schedules the window's deletion, and no event loop runs here to carry it
        // out, so the pending deletions are delivered by hand. If the window is already gone the
        // QPointer is null and the delete below does nothing; the data module goes last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    void Periodo(const QDate& de, const QDate& ate)
    {
        janela->edDesde->setDate(de);
        janela->edAte->setDate(ate);
    }
    // Clears the messages first, so that a check after it sees only what this search raised. A
    // disabled button ignores click(), and a search that found rows leaves this one disabled:
    // press Cancel before searching again, or nothing happens.
    void Pesquisa()
    {
        mensagens.clear();
        janela->sbPesquisar->click();
    }
    // ECF/internal/day/CRO/origin/status of each review row, in the grid's order.
    QStringList Dias() const
    {
        QStringList r;
        TZQuery* q = dm->QryDias;
        if (!q->Active())
            return r;
        // Rows are read by index, without First or Next, so the helper itself asks for no change
        // of the current row. For example "921/922/10/1/E/S" is the day 10 of printer 922, grouped
        // under 921, with CRO 1, origin E and status S; a NULL status leaves the text ending in
        // "/".
        auto v = [q](int l, const char* c) { return q->ValorLinha(l, q->IndiceCampo(c)); };
        for (int l = 0; l < q->RecordCount(); ++l)
            r << QStringList{v(l, "NUMECF").toString(), v(l, "ECFINTERNO").toString(), v(l, "DATOPE").toDate().toString("dd"),
                             v(l, "CNT_RO").toString(), v(l, "ORIGEM").toString(), v(l, "DIAFEC").toString()}
                     .join("/");
        return r;
    }
    // Searches by ECFINTERNO because NUMECF holds the origin printer, which the days of 921 and
    // 922 share. The day is matched as midnight. A failed ASSERT inside a helper leaves only the
    // helper, so the test would carry on with the wrong current row.
    void VaiParaDia(const char* interno, const QDate& dia, int cro = 1)
    {
        ASSERT_TRUE(dm->QryDias->Locate(QStringList{"ECFINTERNO", "DATOPE", "CNT_RO"},
                                        QVariantList{interno, QDateTime(dia, QTime(0, 0)), cro}));
    }
    // Picks a status in the VIRTUAL column's list of the current day, as the user does.
    void EscolheSituacao(const QString& texto)
    {
        // RecNo counts from 1 and the grid's rows from 0, hence the subtraction. The value goes
        // through the cell's own editor and is then confirmed, so the grid's and the dataset's
        // handlers run as they would for a user; setting the field directly would skip the editor.
        auto* editor = qobject_cast<QComboBox*>(EditaCelula(janela->grdDias, dm->QryDias->RecNo() - 1, "VIRTUAL"));
        ASSERT_NE(editor, nullptr);
        editor->setCurrentIndex(editor->findText(texto));
        ConfirmaCelula(janela->grdDias, editor);
    }
    void DigitaObservacao(const QString& texto)
    {
        auto* editor = qobject_cast<QLineEdit*>(EditaCelula(janela->grdDias, dm->QryDias->RecNo() - 1, "OBSERV"));
        ASSERT_NE(editor, nullptr);
        editor->setText(texto);
        ConfirmaCelula(janela->grdDias, editor);
    }

    std::unique_ptr<TdmFechaCaixa> dm;
    // A QPointer because the window deletes itself after closing: the pointer turns null by
    // itself, which TearDown relies on and the closing test checks.
    QPointer<TfrmFechaCaixa> janela;
    QStringList mensagens;
    int resposta = idNo;
    // The fixed days of printers 921 and 922. Those of printer 923 are dated today, so tests on it
    // take the current date instead.
    const QDate d10{2026, 11, 10}, d11{2026, 11, 11}, d12{2026, 11, 12};
};

TEST_F(JanelaFechamentoCaixa, PesquisaFiltrosEDiaSoDeTurno)
{
    EXPECT_EQ(janela->edDesde->date(), QDate::currentDate());
    EXPECT_TRUE(janela->sbPesquisar->isEnabled());
    // Negating the whole OR demands that all three be disabled: without a search there is nothing
    // to save, cancel or edit.
    EXPECT_FALSE(janela->btOk->isEnabled() || janela->btCancelar->isEnabled() || janela->grdDias->isEnabled());
    EXPECT_FALSE(janela->cbFilial->isEnabled()) << "a filter's control follows its check box";
    janela->ckFilial->setChecked(true);
    EXPECT_TRUE(janela->cbFilial->isEnabled());

    // A ticked filter left empty, unreadable and inverted differences.
    Periodo(d10, d12);
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso.: Filial deve ser preenchido !"});
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    janela->ckDiferenca->setChecked(true);
    // Both kinds of bad start value, text and nothing, are paired with a valid end value, so the
    // message can only come from the start field.
    for (const char* ruim : {"abc", ""}) {
        DigitaESai(janela->edDifInicial, ruim);
        DigitaESai(janela->edDifFinal, "1");
        Pesquisa();
        EXPECT_EQ(mensagens, QStringList{"Aviso.: Informe valores numéricos para a diferença."}) << ruim;
    }
    // Leaving the field completes the decimals, "5" to "5,00" and "1," to "1,00". The range then
    // runs from 5 down to 1 and is refused, and the dataset must remain closed.
    DigitaESai(janela->edDifInicial, "5");
    EXPECT_EQ(janela->edDifInicial->text(), "5,00");
    DigitaESai(janela->edDifFinal, "1,");
    EXPECT_EQ(janela->edDifFinal->text(), "1,00");
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso.: A Diferença inicial deve ser inferior ou igual a diferença final."});
    EXPECT_FALSE(dm->QryDias->Active());
    janela->ckDiferenca->setChecked(false);

    // The period of branch 002: the days of 921 and of 922 under its origin 921, and the shift
    // of 12/11 that no day holds yet.
    Pesquisa();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Rows follow the date, and on day 10 printer 921 comes before 922. The shift-only day shows
    // origin C and a single blank as its status, which is neither NULL nor one of the status
    // letters.
    EXPECT_EQ(Dias(), (QStringList{"921/921/10/1/E/S", "921/922/10/1/E/S", "921/921/11/1/E/F", "921/921/12/1/C/ "}));
    EXPECT_TRUE(janela->FiltroTexto().startsWith("Filtrando: \r\nData de Operação entre 10/11/2026 00:00:00 e 12/11/2026 23:59:00\r\n"
                                                 "Filial = "));
    // While rows are shown the filters are locked and the editing controls are enabled, the
    // reverse of the state before the search. The filter text therefore keeps matching the rows on
    // screen.
    EXPECT_FALSE(janela->sbPesquisar->isEnabled() || janela->cbFilial->isEnabled() || janela->tvSituacao->isEnabled());
    EXPECT_TRUE(janela->btOk->isEnabled() && janela->btCancelar->isEnabled() && janela->grdDias->isEnabled());
    TZQuery* d = dm->QryDias;
    EXPECT_EQ(d->FieldByName("SERECF").AsString(), "BE092000000000000000921");
    EXPECT_EQ(d->FieldByName("GT_FIM").DisplayText(), "11.250,00");
    // DIAFEC cannot be edited directly: the user picks the status in VIRTUAL and DIAFEC follows
    // it. Only the observation and that column are open to changes among the fields checked here.
    EXPECT_TRUE(d->FieldByName("GT_INI").ReadOnly && d->FieldByName("DIAFEC").ReadOnly);
    EXPECT_FALSE(d->FieldByName("OBSERV").ReadOnly || d->FieldByName("VIRTUAL").ReadOnly);
    // The day's totalisers, named, on the tab "ECF".
    QStringList totais;
    for (dm->QryTotais->First(); !dm->QryTotais->Eof(); dm->QryTotais->Next())
        totais << dm->QryTotais->FieldByName("TIPO").AsString() + " " + dm->QryTotais->FieldByName("ALIQUOTA").AsString() + " "
                      + dm->QryTotais->FieldByName("VLRTOT").DisplayText();
    // (those of 922's day too, grouped under the same origin printer)
    EXPECT_EQ(totais, (QStringList{"ICMS 7,00 % 14,00", "ICMS 12,00 % 36,00", "ICMS 17,00 % 42,50", "ICMS 17,00 % 85,00",
                                   "Outros Cancelados 20,00", "Outros Descontos 10,00", "Outros Isentos 50,00",
                                   "Outros Não Tributados 30,00", "Outros Substituídos 40,00", "Outros Substituídos 70,00",
                                   "ISS 5,00 % 5,00"}));
    // The shift-only day: zero counters, blank status, nothing editable.
    d->Last();
    EXPECT_EQ(d->FieldByName("CUPINI").AsInteger() + d->FieldByName("GT_FIM").AsInteger(), 0);
    EXPECT_TRUE(d->FieldByName("DATFEC").IsNull());
    // The grid's ReadOnly depends on the current row: moving to the shift-only day sets it, and
    // going back to a recorded day clears it.
    EXPECT_TRUE(janela->grdDias->ReadOnly);
    d->First();
    EXPECT_FALSE(janela->grdDias->ReadOnly);

    // The filters on shifts (user, difference), the situation and the second order.
    const struct {
        // Branch code followed by a user code padded to three characters: "001  2" is branch 001
        // and user "  2". An empty text leaves this filter off.
        const char* usuario;
        const char* de;
        const char* ate;
        int situacao; // child of the tree, -1 the root
        int ordem;
        QStringList dias;
    } casos[] = {
        {"001  2", "", "", -1, 0, {"921/921/10/1/E/S"}},
        {"001  1", "", "", -1, 0, {"921/922/10/1/E/S"}},
        {"", "-10", "-10", -1, 0, {"921/921/10/1/E/S"}},
        {"", "0", "0", -1, 0, {"921/922/10/1/E/S"}},
        {"", "", "", 2, 0, {"921/921/11/1/E/F"}},
        {"", "", "", 0, 1, {"921/921/10/1/E/S", "921/922/10/1/E/S"}},
    };
    for (const auto& c : casos) {
        // Each case begins with Cancel, since the filters and the search button are disabled while
        // the previous rows are shown. The first pass leaves the search made before the table.
        janela->btCancelar->click();
        // The first character of an empty C string is zero, so the filter is ticked only for cases
        // that name a user. The difference filter below is ticked in the same way when either
        // limit is given.
        janela->ckUsuario->setChecked(*c.usuario != 0);
        if (*c.usuario)
            Escolhe(janela->cbUsuario, janela->cbUsuario->findData(QString::fromLatin1(c.usuario)));
        janela->ckDiferenca->setChecked(*c.de || *c.ate);
        DigitaESai(janela->edDifInicial, c.de);
        DigitaESai(janela->edDifFinal, c.ate);
        QTreeWidgetItem* raiz = janela->tvSituacao->topLevelItem(0);
        janela->tvSituacao->setCurrentItem(c.situacao < 0 ? raiz : raiz->child(c.situacao));
        janela->cbOrdem->setCurrentIndex(c.ordem);
        Pesquisa();
        EXPECT_EQ(Dias(), c.dias) << c.usuario << " " << c.de << ".." << c.ate << " " << c.situacao;
    }

    // Nothing in the period.
    janela->btCancelar->click();
    janela->ckUsuario->setChecked(false);
    janela->ckDiferenca->setChecked(false);
    janela->tvSituacao->setCurrentItem(janela->tvSituacao->topLevelItem(0));
    // The branch filter stays ticked while the others are reset, so the empty result comes from
    // the period alone. Finding nothing closes the dataset and leaves the search enabled, ready
    // for another try without Cancel.
    Periodo(QDate(2020, 1, 1), QDate(2020, 1, 2));
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Erro: Nenhum registro satisfaz a condição!! "});
    EXPECT_FALSE(dm->QryDias->Active());
    EXPECT_TRUE(janela->sbPesquisar->isEnabled());
}

TEST_F(JanelaFechamentoCaixa, TransicoesLidasDoDiaGravado)
{
    // Each change is judged against the status stored in TR_ECF (not the cached one), and a
    // refusal puts the stored status back in both columns.
    janela->ckFilial->setChecked(true);
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    const QDate hoje = QDate::currentDate();
    Periodo(d10, hoje);
    Pesquisa();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The order of the cases matters, because changes stay in the cache from one to the next. In
    // the last case day 10 is already X in the cache but still S in the table: the change is
    // judged as S to F, refused, and both columns show S rather than X.
    const struct {
        const char* interno;
        QDate dia;
        int cro;
        const char* escolha;
        const char* recusa;
        const char* situacao;
    } casos[] = {
        {"923", hoje, 2, "Fechado (Correto)", "", "S"},  // stored N
        {"923", hoje, 2, "Fechado (Forçado)", "", "F"},  // still N in TR_ECF: S -> F is not judged
        {"923", hoje, 3, "Fechado (Correto)", "", "S"},  // stored X
        {"921", d10, 1, "Reaberto", "", "X"},             // stored S
        {"921", d10, 1, "Fechado (Forçado)", "Erro: Não é permitido mudar a forma de fechamento", "S"},
    };
    TZQuery* d = dm->QryDias;
    for (const auto& c : casos) {
        mensagens.clear();
        VaiParaDia(c.interno, c.dia, c.cro);
        EscolheSituacao(QString::fromUtf8(c.escolha));
        EXPECT_EQ(mensagens.join(" | "), QString::fromUtf8(c.recusa)) << c.interno << "/" << c.cro << " " << c.escolha;
        // Joins the two columns so that one comparison checks both: status "S" is expected as
        // "SS".
        EXPECT_EQ(d->FieldByName("VIRTUAL").AsString() + d->FieldByName("DIAFEC").AsString(), QString(c.situacao) + c.situacao)
            << c.interno << "/" << c.cro << " " << c.escolha;
    }
}

TEST_F(JanelaFechamentoCaixa, TurnoSemTransacaoAbertoNoUltimoMinuto)
{
    // A shift that took no transaction yet (no ID range), opened at 23:59:30 of the period's
    // last day, is stored under its own key and listed.
    Conexao()->ExecSQL("INSERT INTO TR_CAI (CODFIL, NUMECF, DATABE, FILUSU, CODUSU, CNT_RO) "
                       "VALUES ('002', '921', TIMESTAMP '2026-11-13 23:59:30', '001', '  2', 1)");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_CAI WHERE CODFIL = '002' AND SEQUEN IS NOT NULL AND ID_INI IS NULL").toInt(), 1);
    janela->ckFilial->setChecked(true);
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    const QDate d13{2026, 11, 13};
    Periodo(d13, d13);
    Pesquisa();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // No day is recorded for this date, so the shift appears as a shift-only row, with origin C
    // and a blank status.
    EXPECT_EQ(Dias(), QStringList{"921/921/13/1/C/ "});
}

TEST_F(JanelaFechamentoCaixa, NiveisExpandidosERecolhidos)
{
    janela->ckFilial->setChecked(true);
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    Periodo(d10, d12);
    Pesquisa();
    VaiParaDia("921", d10);
    // The button works as a toggle: the first click narrows the days to the expanded one and opens
    // its shifts, the second brings the full list back. The shift and operation buttons do the
    // same one level down.
    janela->btExpandeDia->click();
    // The day dataset filtered to the expanded day: branch, origin printer, day and CRO (922's
    // day of the same date shares them).
    EXPECT_EQ(Dias(), (QStringList{"921/921/10/1/E/S", "921/922/10/1/E/S"}));
    // The shifts of that day under origin 921 (the one of 922 too), with the operator.
    TZQuery* t = dm->QryTurnos;
    ASSERT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("APEUSU").AsString(), "CAIXA");
    EXPECT_EQ(t->FieldByName("VLRDIF").DisplayText(), "-10,00");
    // "Arquivo XLS" is a link cell: a click opens the shift's spreadsheet.
    QStringList abertos;
    // Replaces the function that opens files, so no outside program is started and the path can be
    // checked. The lambda keeps a reference to a local list, so no link may be clicked once the
    // test has returned.
    janela->AbreArquivo = [&abertos](const QString& arquivo) {
        abertos << arquivo;
        return true;
    };
    QAbstractItemModel* turnos = janela->grdTurnos->model();
    int xls = -1;
    // The column is found by its header text because its position in the grid need not match the
    // field's position in the dataset.
    for (int c = 0; c < turnos->columnCount(); ++c)
        if (turnos->headerData(c, Qt::Horizontal).toString() == "Arquivo XLS")
            xls = c;
    ASSERT_GE(xls, 0);
    TZAparenciaCelula aparencia;
    // Calls the colour handler directly, so the link's look is checked without painting the grid.
    janela->grdTurnos->OnCalcCellColors(*janela->grdTurnos, "ARQXLS", aparencia);
    EXPECT_TRUE(aparencia.fonteDefinida && aparencia.fonte.underline()) << "drawn as a link";
    ClicaCelula(janela->grdTurnos, turnos->index(0, xls));
    EXPECT_EQ(abertos, QStringList{"/caixa/920001.xls"});
    EXPECT_EQ(t->RecNo(), 1);
    // The transactions of the current shift, from its printer's log.
    TZQuery* o = dm->QryOperacoes;
    ASSERT_TRUE(o->Active());
    EXPECT_EQ(o->RecordCount(), 2);
    janela->btExpandeTurno->click();
    EXPECT_EQ(t->RecordCount(), 1);
    QStringList lancamentos;
    for (TZQuery* l = dm->QryLancamentos; !l->Eof(); l->Next())
        lancamentos << l->FieldByName("NOMEORIGEM").AsString() + " " + l->FieldByName("CX_DES").AsString() + " "
                           + l->FieldByName("VLRLAN").DisplayText();
    // Origin, description and value are joined by single blanks, so an entry with no description
    // shows two in a row, as in "VENDA  1.000,00". The cash withdrawal and the difference carry
    // negative values.
    EXPECT_EQ(lancamentos, (QStringList{"VENDA  1.000,00", "RECEBIMENTO  250,00", "SANGRIA Sangria -200,00", "DIFERENÇA  -10,00"}));
    // An operation's lines, credits and debits apart.
    janela->btExpandeOperacao->click();
    EXPECT_EQ(o->RecordCount(), 1);
    TZQuery* i = dm->QryItensOperacao;
    ASSERT_EQ(i->RecordCount(), 3);
    QStringList linhas;
    for (i->First(); !i->Eof(); i->Next())
        linhas << i->FieldByName("VLRDEB").DisplayText() + "/" + i->FieldByName("VLRCRE").DisplayText() + "/"
                      + i->FieldByName("TIPCAR").AsString() + "/" + i->FieldByName("APEUSU").AsString();
    // Each line reads debit, credit, card type and user. The debit of 150,00 equals the credits of
    // 100,00 and 50,00, and only the card line has a type.
    EXPECT_EQ(linhas, (QStringList{"150,00/0,00//CAIXA", "0,00/100,00//CAIXA", "0,00/50,00/CRÉDITO/CAIXA"}));
    // Collapsing returns to the same rows.
    o->First();
    // Levels are closed from the innermost outwards. Each one must get its full row count back and
    // still stand on the row that had been expanded, or the levels below would show another row's
    // details.
    janela->btExpandeOperacao->click();
    EXPECT_EQ(o->RecordCount(), 2);
    EXPECT_EQ(o->FieldByName("TRN_ID").AsInteger(), 920001);
    janela->btExpandeTurno->click();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("SEQUEN").AsString().trimmed(), "920001");
    janela->btExpandeDia->click();
    EXPECT_EQ(Dias().size(), 4);
    // Printer and day joined: "921" and "10" give "92110", the day that was expanded.
    EXPECT_EQ(dm->QryDias->FieldByName("ECFINTERNO").AsString() + dm->QryDias->FieldByName("DATOPE").AsDate().toString("dd"), "92110");
}

TEST_F(JanelaFechamentoCaixa, SituacoesGravadasEImpressas)
{
    janela->ckFilial->setChecked(true);
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    janela->ckECF->setChecked(true);
    DigitaESai(janela->edECF, "923");
    Periodo(QDate::currentDate(), QDate::currentDate());
    Pesquisa();
    ASSERT_EQ(Dias().size(), 4) << Dias().join(" ").toStdString();
    TZQuery* d = dm->QryDias;

    // An open day cannot be declared correct: both columns keep the stored status.
    VaiParaDia("923", QDate::currentDate(), 1);
    EscolheSituacao("Fechado (Correto)");
    EXPECT_EQ(mensagens, QStringList{"Erro: Um movimento aberto não pode ser considerado fechado sem validação"});
    EXPECT_TRUE(d->FieldByName("VIRTUAL").IsNull() && d->FieldByName("DIAFEC").IsNull());
    EXPECT_EQ(d->State(), TZDataSetState::dsBrowse);
    EXPECT_FALSE(d->UpdatesPending()) << "a refused change leaves nothing to save";
    // Forced instead: posted into the cache; the save wants an observation and stops on that day.
    mensagens.clear();
    EscolheSituacao("Fechado (Forçado)");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(d->FieldByName("DIAFEC").AsString(), "F");
    EXPECT_EQ(d->State(), TZDataSetState::dsBrowse);
    EXPECT_TRUE(d->UpdatesPending());
    // A second pending change, on a day whose stored status is N. It needs no observation, and it
    // is the row that the trigger below makes fail.
    VaiParaDia("923", QDate::currentDate(), 2);
    EscolheSituacao("Reaberto");
    d->First();
    janela->miSalva->trigger();
    EXPECT_EQ(mensagens, QStringList{"Erro: Existem dias fechados sem observação preenchida"});
    EXPECT_EQ(d->FieldByName("CNT_RO").AsInteger(), 1);
    // Nothing may be written when the check fails, not even the valid change of CRO 2. CRO 3 is
    // left out because it is already stored as X and would be counted.
    EXPECT_TRUE(Valor("SELECT COUNT(*) FROM TR_ECF WHERE NUMECF = '923' AND DIAFEC IN ('F', 'X') AND CNT_RO < 3").toInt() == 0);
    // 255 characters are refused, 254 taken.
    mensagens.clear();
    // The length is judged on saving and not while typing: the editor and the field take all 255
    // characters, and only the save refuses them.
    DigitaObservacao(QString(255, QChar('a')));
    EXPECT_EQ(d->FieldByName("OBSERV").AsString().size(), 255);
    janela->miSalva->trigger();
    EXPECT_EQ(mensagens, QStringList{"Erro: A observação não pode exceder 254 caracteres"});

    // A write failing on the second pending day (CRO 2) undoes the first one and keeps the
    // changes for a retry.
    mensagens.clear();
    // Exactly 254 characters with a "Z" at the end, so that the saved text can be checked for a
    // lost last character.
    DigitaObservacao(QString(253, QChar('a')) + "Z");
    // Fails only the update of CRO 2 and lets the others through, so CRO 1 is written before the
    // error. Without a transaction around both rows, half of the changes would stay in the table.
    Conexao()->ExecSQL("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN IF NEW.CNT_RO = 2 THEN "
                       "RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_FALHA BEFORE UPDATE ON TR_ECF FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
    janela->miSalva->trigger();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro na gravação dos dados. Erro: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("falha de teste"));
    EXPECT_TRUE(d->UpdatesPending());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TR_ECF WHERE NUMECF = '923' AND DATOPE = CURRENT_DATE AND CNT_RO = 1 "
                    "AND DIAFEC IS NULL AND OBSERV IS NULL")
                  .toInt(),
              1)
        << "the day of CRO 1, written before the failure, is undone";
    // With the cause removed, the same save is repeated without typing anything again, which
    // proves that the failed attempt kept both changes in the cache.
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_FALHA ON TR_ECF");
    mensagens.clear();
    janela->miSalva->trigger();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(d->UpdatesPending());
    // Packs three checks into one text: status F, length 254 and the character at position 254,
    // giving "F254Z".
    EXPECT_EQ(Valor("SELECT DIAFEC || LENGTH(OBSERV) || SUBSTR(OBSERV, 254) FROM TR_ECF WHERE NUMECF = '923' AND CNT_RO = 1")
                  .toString(),
              "F254Z");
    EXPECT_EQ(Valor("SELECT DIAFEC FROM TR_ECF WHERE NUMECF = '923' AND CNT_RO = 2").toString(), "X");

    // Correct and forced days do not switch; a reopened day is written under the printer that
    // made it (922, grouped under 921).
    janela->btCancelar->click();
    janela->ckECF->setChecked(false);
    Periodo(d10, d11);
    Pesquisa();
    VaiParaDia("921", d11);
    EscolheSituacao("Fechado (Correto)");
    EXPECT_EQ(mensagens, QStringList{"Erro: Não é permitido mudar a forma de fechamento"});
    EXPECT_EQ(d->FieldByName("VIRTUAL").AsString() + d->FieldByName("DIAFEC").AsString(), "FF");
    VaiParaDia("922", d10);
    EscolheSituacao("Reaberto");
    // The row shows 921 in NUMECF although printer 922 made the day. A save keyed on that column
    // would change the wrong record, so the queries after printing check that 922 became X and
    // that 921 is still S.
    EXPECT_EQ(d->FieldByName("NUMECF").AsString(), "921");

    // "O&K" saves and prints.
    QTemporaryDir pasta;
    TImpressaoTeste opcoes;
    opcoes.pdf = pasta.filePath("fechamento.pdf");
    QString relatorio;
    opcoes.relatorio = &relatorio;
    // The save runs inside the same click as the printing, so both the records and the PDF can be
    // checked afterwards.
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { janela->btOk->click(); }, opcoes), 1);
    EXPECT_EQ(relatorio, "rpRelEcf");
    EXPECT_EQ(Valor("SELECT DIAFEC FROM TR_ECF WHERE CODFIL = '002' AND NUMECF = '922' AND DATOPE = DATE '2026-11-10'").toString(),
              "X");
    EXPECT_EQ(Valor("SELECT DIAFEC FROM TR_ECF WHERE CODFIL = '002' AND NUMECF = '921' AND DATOPE = DATE '2026-11-10'").toString(),
              "S");
    const QString texto = TextoPdf(opcoes.pdf);
    for (const char* esperado : {"Relatório de Fechamento de Caixa", "Filtrando:", "Data de Operação entre 10/11/2026", "Redução Z",
                                 "Total Inicial", "11.250,00", "Abertura", "CAIXA", "Valor do Lançamento", "SANGRIA", "DIFERENÇA",
                                 "Zelvar Tarvix - Versão:", "Emitido em"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(PrimeiraPaginaPdf(opcoes.pdf).isNull());
}

TEST_F(JanelaFechamentoCaixa, PerguntasAoCancelarEFechar)
{
    // Printing before a search.
    janela->Imprime();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Pesquise um volume de dados primeiro"});

    janela->ckFilial->setChecked(true);
    Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    Periodo(d10, d11);
    Pesquisa();
    VaiParaDia("921", d11);
    DigitaObservacao("Revisado pela tesouraria");
    // No keeps the changes; Yes drops them.
    resposta = idNo;
    janela->btCancelar->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de Alteração: Dados alterados. Deseja abandonar alterações?"});
    EXPECT_TRUE(dm->QryDias->Active());
    resposta = idYes;
    janela->btCancelar->click();
    EXPECT_FALSE(dm->QryDias->Active());
    // Read from the table: the dropped edit must not have reached it.
    EXPECT_EQ(Valor("SELECT OBSERV FROM TR_ECF WHERE NUMECF = '921' AND DATOPE = DATE '2026-11-11'").toString(),
              "Redução Z impressa após o horário");

    // A refused status change alone is no change: Cancel asks nothing.
    Pesquisa();
    VaiParaDia("921", d11);
    mensagens.clear();
    EscolheSituacao("Fechado (Correto)");
    EXPECT_EQ(mensagens, QStringList{"Erro: Não é permitido mudar a forma de fechamento"});
    mensagens.clear();
    janela->btCancelar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->QryDias->Active());

    // Closing: Cancel keeps the window, Yes saves and closes.
    Pesquisa();
    VaiParaDia("921", d11);
    DigitaObservacao("Revisado pela tesouraria");
    mensagens.clear();
    resposta = idCancel;
    janela->close();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Dados alterados. Salvar alterações antes de fechar?"});
    EXPECT_TRUE(janela->isVisible());
    resposta = idYes;
    janela->close();
    // The closed window is destroyed only when the deferred deletion is delivered. Without this
    // call the pointer would still be set and the check below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(Valor("SELECT OBSERV FROM TR_ECF WHERE NUMECF = '921' AND DATOPE = DATE '2026-11-11'").toString(),
              "Revisado pela tesouraria");
}

class FechamentoCaixaNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(FechamentoCaixaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The program's shared data module has to exist before the menu item is used, since the window
    // opened from it works on that module rather than on one of its own.
    ASSERT_NE(dmFechaCaixa, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Tesouraria > Caixa > Consulta Fechamento"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmFechaCaixa*>(principal->LocalizaFormulario(QStringLiteral("frmFechaCaixa")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmFechaCaixa);
    // The parent being an MDI subwindow shows that the form opened inside the main window and not
    // as a separate one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->edDesde->setDate(QDate(2026, 11, 10));
    j->edAte->setDate(QDate(2026, 11, 12));
    j->sbPesquisar->click();
    // A search that finds nothing raises a message, so an empty list here also means that rows
    // were found, this time with no branch filter ticked.
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btOk->isEnabled());
}
