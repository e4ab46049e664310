// What windows hang on the dataset, on the real server: events in order and a "before"
// handler that stops the operation, filters that never lose a pending change, bookmarks
// across a refresh, sorting, DisableControls, calculated and look-up fields, the in-memory
// table, master-detail, savepoints that let a save go on, and money typed the Brazilian way.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFiltroTexto.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"

#include <QCoreApplication>

// Exercises TZQuery and TVirtualTable against live tables through Google Test. SetUp rebuilds
// T_PED and T_ITE before each test, so row counts and key values in the tests rest on the same
// three orders and four items. Most tests open the items with AbreItens, which caches changes:
// Post only alters the local rows, ApplyUpdates writes them to the server, and Valor then reads
// the table directly to show what really arrived. Order inside a test matters, because later steps
// build on the cursor position, handlers and pending rows left by earlier ones.
class DataSetClassico : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_ITE");
        Conexao()->ExecSQL("DROP TABLE IF EXISTS T_PED");
        Conexao()->ExecSQL("CREATE TABLE T_PED (NUMPED NUMERIC(6) PRIMARY KEY, CLIENT VARCHAR(30))");
        Conexao()->ExecSQL("CREATE TABLE T_ITE (NUMPED NUMERIC(6) NOT NULL, NUMITE NUMERIC(4) NOT NULL, "
                           "DESCRI VARCHAR(30) NOT NULL, FILENT VARCHAR(3), VLRITE NUMERIC(15,4), "
                           "PRIMARY KEY (NUMPED, NUMITE))");
        Conexao()->ExecSQL("INSERT INTO T_PED VALUES (1, 'ANA'), (2, 'BIA'), (3, 'CAIO')");
        Conexao()->ExecSQL("INSERT INTO T_ITE VALUES (1, 1, 'CAMISA', '001', 10.5), (1, 2, 'CALCA', '002', 20),"
                           " (1, 3, 'MEIA', '001', 1234.5), (2, 1, 'BONE', '001', 7)");
    }
    // Runs after a test even when an ASSERT ended it early. A responder installed by a test may
    // hold a reference to one of its local lists, so it must not stay registered once that test is
    // over.
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // Items of order 1, cached, written through T_ITE's statements.
    void AbreItens(TZQuery& q, const QString& where = "NUMPED = 1")
    {
        q.SQL().Add("SELECT NUMPED, NUMITE, DESCRI, FILENT, VLRITE FROM T_ITE WHERE " + where + " ORDER BY NUMPED, NUMITE");
        q.CachedUpdates = true;
        q.DefineTabelaAtualizacao("T_ITE", {"NUMPED", "NUMITE"});
        q.Open();
    }
};

TEST_F(DataSetClassico, EventosNaOrdemEAntesQueAbortaDeixaALinhaComoEstava)
{
    TZQuery q(Conexao());
    QStringList ordem;
    // Builds a handler that appends its own name to the shared list, so the list's content is the
    // exact firing order. The inner lambda copies only the pointer, which is enough because the
    // names are string literals.
    auto anota = [&ordem](const char* nome) { return [&ordem, nome](TZQuery&) { ordem << nome; }; };
    q.BeforeOpen = anota("BeforeOpen");
    q.AfterOpen = anota("AfterOpen");
    q.BeforeScroll = anota("BeforeScroll");
    q.AfterScroll = anota("AfterScroll");
    q.BeforeInsert = anota("BeforeInsert");
    q.AfterInsert = anota("AfterInsert");
    q.BeforeEdit = anota("BeforeEdit");
    q.AfterEdit = anota("AfterEdit");
    q.BeforePost = anota("BeforePost");
    q.AfterPost = anota("AfterPost");
    q.BeforeCancel = anota("BeforeCancel");
    q.AfterCancel = anota("AfterCancel");
    q.BeforeDelete = anota("BeforeDelete");
    q.AfterDelete = anota("AfterDelete");
    q.BeforeClose = anota("BeforeClose");
    q.AfterClose = anota("AfterClose");
    // Fills defaults while the new row is being created, after BeforeInsert and BeforeScroll but
    // before AfterInsert, so an AfterInsert handler already finds NUMPED and FILENT set.
    q.OnNewRecord = [&ordem](TZQuery& d) {
        ordem << "OnNewRecord";
        d.FieldByName("NUMPED").SetValue(1);
        d.FieldByName("FILENT").SetValue("009");
    };
    AbreItens(q);
    // Opening lands on a first row, so AfterScroll fires, but there was no row to leave and
    // BeforeScroll does not.
    EXPECT_EQ(ordem, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"}));

    ordem.clear();
    q.Append();
    EXPECT_EQ(ordem, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(q.FieldByName("FILENT").AsString(), "009");
    ordem.clear();
    q.Cancel();
    // Cancelling an insert removes the new row and moves the cursor back to an existing one, hence
    // the scroll pair wrapped into the cancel events.
    EXPECT_EQ(ordem, (QStringList{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));

    ordem.clear();
    // The cancelled insert left the cursor on item 1, so this reaches item 2, CALCA, the row the
    // following steps edit.
    q.Next();
    q.Edit();
    q.FieldByName("DESCRI").SetValue("CALCA JEANS");
    q.Post();
    EXPECT_EQ(ordem, (QStringList{"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    // A Post with nothing changed still runs its handlers.
    ordem.clear();
    q.Edit();
    q.Post();
    EXPECT_EQ(ordem, (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    // Filtering moves to the first row seen.
    ordem.clear();
    q.OnFilterRecord = [](TZQuery& d) { return d.FieldByName("FILENT").AsString() == "002"; };
    q.SetFiltered(true);
    q.SetFiltered(false);
    EXPECT_EQ(ordem, (QStringList{"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll"}));
    // Switching the filter off moved the cursor as well, so item 2 has to be found again before
    // the next edit.
    q.Locate("NUMITE", 2);

    // A "before" handler that throws stops the operation: the row and state stay.
    q.BeforePost = [](TZQuery& d) {
        if (d.FieldByName("DESCRI").AsString().isEmpty())
            throw EAbort();
    };
    q.Edit();
    q.FieldByName("DESCRI").SetValue("");
    // The exception reaches the caller and the dataset stays in dsEdit with the entry still open,
    // so a window can let the user correct it or cancel.
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_EQ(q.State(), TZDataSetState::dsEdit);
    q.Cancel();
    // Cancel goes back to the last posted value, CALCA JEANS, not to the CALCA still stored on the
    // server.
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "CALCA JEANS");

    q.BeforeScroll = [](TZQuery&) { throw EDatabaseError("não sai"); };
    EXPECT_THROW(q.Next(), EDatabaseError);
    EXPECT_EQ(q.RecNo(), 2);
    q.BeforeScroll = nullptr;
    q.BeforeDelete = [](TZQuery&) { throw EAbort(); };
    EXPECT_THROW(q.Delete(), EAbort);
    EXPECT_EQ(q.RecordCount(), 3);
    q.BeforeInsert = [](TZQuery&) { throw EAbort(); };
    EXPECT_THROW(q.Append(), EAbort);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.State(), TZDataSetState::dsBrowse);

    // A Delete drops the row's unposted edit without the events of a Cancel.
    q.BeforeDelete = anota("BeforeDelete");
    q.BeforeScroll = anota("BeforeScroll");
    q.Last();
    q.Edit();
    q.FieldByName("DESCRI").SetValue("MEIA LONGA");
    ordem.clear();
    q.Delete();
    // The cancel handlers are still attached, so their absence from the list shows that the open
    // edit was dropped without them.
    EXPECT_EQ(ordem, (QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(q.RecordCount(), 2);
    q.ApplyUpdates();
    // One ApplyUpdates sends both pending changes: the edit of item 2 and the delete of item 3.
    // The text MEIA LONGA was never posted and leaves no trace.
    EXPECT_EQ(Valor("SELECT STRING_AGG(DESCRI, ',' ORDER BY NUMITE) FROM T_ITE WHERE NUMPED = 1").toString(), "CAMISA,CALCA JEANS");

    ordem.clear();
    q.Close();
    EXPECT_EQ(ordem, (QStringList{"BeforeClose", "AfterClose"}));
    // An empty result has no row to scroll to.
    q.SQL().Clear();
    q.SQL().Add("SELECT NUMPED, NUMITE, DESCRI FROM T_ITE WHERE NUMPED = 99");
    q.Open();
    // The list was not cleared after Close, so the first two names belong to the previous step.
    // The new part ends at AfterOpen, with no AfterScroll.
    EXPECT_EQ(ordem, (QStringList{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}));
}

TEST_F(DataSetClassico, CamposValidamMudamEExigemValor)
{
    TZQuery q(Conexao());
    AbreItens(q);
    TZField& vlr = q.FieldByName("VLRITE");
    QStringList mudou;
    // Validation sees the new value already in the field, and throwing makes the field put the old
    // one back.
    vlr.OnValidate = [](TZField& f) {
        if (f.AsCurrency() < Currency(0))
            throw EDatabaseError("Valor negativo");
    };
    vlr.OnChange = [&mudou](TZField& f) { mudou << f.AsString(); };
    q.Edit();
    EXPECT_THROW(vlr.SetValue(-1), EDatabaseError);
    EXPECT_EQ(vlr.AsCurrency(), Currency::DoTexto("10.5"));   // the old value is back
    vlr.SetEditText("1.234,56");
    EXPECT_EQ(vlr.AsCurrency(), Currency::DoTexto("1234.56"));
    // Two values were tried but only the accepted one counts: OnChange does not run for a value
    // that OnValidate refused.
    EXPECT_EQ(mudou.size(), 1);
    q.Cancel();

    // Bounds from the display format: values beyond them are refused, the field keeps its value.
    vlr.OnValidate = nullptr;
    // Six digits with two decimals leave four before the comma, which gives the limits -9999,99
    // and 9999,99 expected below.
    ConfiguraCampoNumerico(&vlr, 6, 2, true, 0);
    // The tilde in a label stands for a space in messages: the text expected below reads 'Valor do
    // Item'.
    vlr.DisplayLabel = "Valor~do Item";
    const struct { const char* texto; bool aceito; } limites[] = {
        {"9.999,99", true}, {"-9.999,99", true}, {"10.000", false}, {"-10.000,5", false}};
    q.Edit();
    for (const auto& c : limites) {
        // Starts each case from a known value, so the check after a refusal can tell that the
        // field kept 1 and not something left by the case before.
        vlr.SetEditText("1");
        if (c.aceito) {
            vlr.SetEditText(c.texto);
            EXPECT_EQ(vlr.DisplayText(), c.texto);
            continue;
        }
        try {
            vlr.SetEditText(c.texto);
            // Reached only if the value was wrongly accepted. It records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.texto;
        } catch (const EDatabaseError& e) {
            // The message repeats the typed text without its thousands dots: "-10.000,5" appears
            // as -10000,5, and the limits are written the same way.
            EXPECT_EQ(e.Message(), QString("%1 não é um valor válido para o campo 'Valor do Item'. O intervalo válido é de -9999,99 até 9999,99")
                                       .arg(QString(c.texto).remove('.')))
                << c.texto;
        }
        EXPECT_EQ(vlr.AsCurrency(), Currency(1)) << c.texto;
    }
    q.Cancel();
    vlr.MinValue = vlr.MaxValue = 0;
    vlr.DisplayFormat.clear();

    q.FieldByName("NUMITE").ReadOnly = true;
    q.Edit();
    EXPECT_THROW(q.FieldByName("NUMITE").SetValue(9), EDatabaseError);
    q.Cancel();

    TZField& descri = q.FieldByName("DESCRI");
    descri.Required = true;
    descri.DisplayLabel = "Descrição";
    descri.Size = 5;
    q.Append();
    q.FieldByName("NUMPED").SetValue(1);
    // The field property holds for new rows too, so it has to be lifted before the key of the
    // appended row can be filled in.
    q.FieldByName("NUMITE").ReadOnly = false;
    q.FieldByName("NUMITE").SetValue(4);
    try {
        // Required is checked at Post, not while typing. The refused Post leaves the insert open,
        // so the missing description can be set just below and posted again.
        q.Post();
        FAIL() << "Post sem a descrição";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "O campo 'Descrição' deve ser informado.");
    }
    descri.SetValue("GRAVATA");
    // The column takes 30 characters; the cut to five letters comes from the field's own Size, and
    // the shortened text is what reaches the table.
    EXPECT_EQ(descri.AsString(), "GRAVA");
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT DESCRI FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 4").toString(), "GRAVA");

    // Properties set by the window survive a reopen.
    vlr.DisplayFormat = "#,##0.00";
    q.Close();
    q.Open();
    // Looks the fields up again by name after the reopen instead of relying on the reference taken
    // before Close.
    EXPECT_EQ(q.FieldByName("VLRITE").DisplayFormat, "#,##0.00");
    EXPECT_EQ(q.FieldByName("DESCRI").DisplayLabel, "Descrição");
}

TEST_F(DataSetClassico, DinheiroMostradoEDigitadoSemPerda)
{
    TZQuery q(Conexao());
    AbreItens(q);
    q.Locate("NUMITE", 3);
    TZField& vlr = q.FieldByName("VLRITE");
    vlr.DisplayFormat = "#,##0.00";
    EXPECT_EQ(vlr.DisplayText(), "1.234,50");
    // The text for editing has no thousands dots and no padding zeros, unlike the display text,
    // which follows DisplayFormat.
    EXPECT_EQ(vlr.EditText(), "1234,5");
    struct Caso { const char* texto; const char* valor; };
    // A dot only groups thousands and the comma marks decimals, so "1.500" is 1500 and not 1.5.
    // "0,0001" must keep its four decimals although the display format shows two: the format
    // shapes the text, not the stored value.
    const Caso casos[] = {{"1.234,50", "1234.5"}, {"0,0001", "0.0001"}, {"1.500", "1500"}, {"-2,75", "-2.75"},
                          {"922.337.203,5807", "922337203.5807"}};
    for (const Caso& c : casos) {
        q.Edit();
        vlr.SetEditText(c.texto);
        q.Post();
        EXPECT_EQ(vlr.AsCurrency(), Currency::DoTexto(c.valor)) << c.texto;
    }
    q.Edit();
    EXPECT_THROW(vlr.SetEditText("12a"), EConvertError);
    q.Cancel();
    q.Edit();
    vlr.SetEditText("1.234,56");
    q.Post();
    q.ApplyUpdates();
    // Comparing the server's own text avoids a trip through floating point. NUMERIC(15,4) prints
    // four decimals, so 1234,56 comes back as 1234.5600.
    EXPECT_EQ(Valor("SELECT VLRITE::text FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 3").toString(), "1234.5600");
}

TEST_F(DataSetClassico, FiltroComAlteracoesPendentesGravaTudo)
{
    TZQuery q(Conexao());
    AbreItens(q);
    // Pending changes before the filter: one row edited, one deleted, one inserted.
    q.Locate("NUMITE", 2);
    q.Edit();
    q.FieldByName("DESCRI").SetValue("CALCA NOVA");
    q.Post();
    q.Locate("NUMITE", 3);
    q.Delete();
    q.Append();
    q.FieldByName("NUMPED").SetValue(1);
    q.FieldByName("NUMITE").SetValue(5);
    q.FieldByName("DESCRI").SetValue("CINTO");
    q.FieldByName("FILENT").SetValue("002");
    q.Post();

    q.OnFilterRecord = [](TZQuery& d) { return d.FieldByName("FILENT").AsString() == "001"; };
    q.SetFiltered(true);
    // Item 3 also has FILENT '001' but was deleted before the filter, so only CAMISA may show:
    // filtering must not bring a deleted row back.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "CAMISA");
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_TRUE(q.UpdatesPending());

    // An edit that takes the row out of the filter leaves the view at Post, still pending.
    q.Edit();
    q.FieldByName("FILENT").SetValue("003");
    q.Post();
    EXPECT_EQ(q.RecordCount(), 0);

    // The view is empty at this point, yet four changes are waiting: edits of items 1 and 2, the
    // delete of item 3 and the insert of item 5. Applying only the visible rows would lose them
    // all.
    q.ApplyUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Valor("SELECT DESCRI FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 2").toString(), "CALCA NOVA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 3").toInt(), 0);
    EXPECT_EQ(Valor("SELECT DESCRI FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 5").toString(), "CINTO");
    EXPECT_EQ(Valor("SELECT FILENT FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 1").toString(), "003");

    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 3);
    // The filter does not hide pending rows from CancelUpdates either.
    q.OnFilterRecord = [](TZQuery& d) { return d.FieldByName("NUMITE").AsInteger() == 1; };
    q.SetFiltered(true);
    q.SetFiltered(false);
    q.Locate("NUMITE", 5);
    q.Edit();
    q.FieldByName("DESCRI").SetValue("X");
    q.Post();
    q.SetFiltered(true);
    q.CancelUpdates();
    q.SetFiltered(false);
    ASSERT_TRUE(q.Locate("NUMITE", 5));
    // Item 5 was hidden by the filter when CancelUpdates ran. It returns to CINTO, the value
    // already applied, and not to a state before the insert.
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "CINTO");
}

TEST_F(DataSetClassico, FiltroEmTexto)
{
    TZQuery q(Conexao());
    AbreItens(q, "1 = 1");
    q.Locate("NUMITE", 2);
    q.Edit();
    // Makes FILENT null on row 1.2 in the local rows only. The expected lists below depend on it,
    // and it is never applied to the table.
    q.FieldByName("FILENT").Clear();
    q.Post();
    struct Caso { const char* filtro; const char* itens; };
    // Rows are named order.item. VLRITE is 10.5, 20, 1234.5 and 7 in row order, so "> 10.5" with
    // '001' leaves 1.3 alone. A null counts as different from '001', so row 1.2 passes the <>
    // test, which it would not do in SQL.
    const Caso casos[] = {
        {"FILENT = '001'", "1.1 1.3 2.1"},
        {"FILENT = '001' AND VLRITE > 10.5", "1.3"},
        {"VLRITE >= 10.5 and not (DESCRI = 'MEIA')", "1.1 1.2"},
        {"FILENT IS NULL OR NUMPED <> 1", "1.2 2.1"},
        {"FILENT <> '001'", "1.2"},
        {"CODFIL_INEXISTENTE_NAO = 'X' OR 1 = 1", nullptr},
        {"FILENT = ''", ""},
        {"DESCRI = 'D''AGUA'", ""},
        {"", "1.1 1.2 1.3 2.1"},
    };
    for (const Caso& c : casos) {
        q.OnFilterRecord = FiltroDeTexto(c.filtro);
        // A null list marks a filter that parses but names an unknown column. Building it
        // succeeds; the error comes when it is applied, even though the other side of the OR is
        // true.
        if (!c.itens) {
            EXPECT_THROW(q.SetFiltered(true), EDatabaseError) << c.filtro;
            continue;
        }
        // From the second case on the filter may already be active, and the rows must still follow
        // the handler just assigned.
        q.SetFiltered(true);
        QStringList vistos;
        for (q.First(); !q.Eof(); q.Next())
            vistos << q.FieldByName("NUMPED").AsString() + "." + q.FieldByName("NUMITE").AsString();
        EXPECT_EQ(vistos.join(' '), QString(c.itens)) << c.filtro;
    }
    q.SetFiltered(false);
    // Broken syntax, unlike an unknown column, is refused while the filter is being built, before
    // any row is tested.
    for (const char* ruim : {"FILENT = ", "FILENT == '1'", "(FILENT = '1'", "FILENT = 'aberto", "AND"})
        EXPECT_THROW(FiltroDeTexto(ruim), EDatabaseError) << ruim;
}

TEST_F(DataSetClassico, MarcadorSobreviveAoRefreshEOrdem)
{
    TZQuery q(Conexao());
    AbreItens(q, "1 = 1");
    ASSERT_TRUE(q.Locate("DESCRI", "MEIA"));
    const TZBookmark marca = q.GetBookmark();
    q.First();
    const TZBookmark primeiro = q.GetBookmark();
    EXPECT_EQ(q.CompareBookmarks(primeiro, marca), -1);
    EXPECT_EQ(q.CompareBookmarks(marca, marca), 0);

    // Another session adds a row before it and changes it; the bookmark still finds it.
    Conexao()->ExecSQL("INSERT INTO T_ITE VALUES (1, 0, 'LENCO', '001', 3)");
    Conexao()->ExecSQL("UPDATE T_ITE SET DESCRI = 'MEIA SOQUETE' WHERE NUMPED = 1 AND NUMITE = 3");
    q.Locate("NUMITE", 2);
    q.Refresh();
    EXPECT_EQ(q.FieldByName("NUMITE").AsInteger(), 2);   // the cursor stays on its row
    EXPECT_EQ(q.RecordCount(), 5);
    ASSERT_TRUE(q.BookmarkValid(marca));
    // The row moved from third to fourth place and its description changed, so neither position
    // nor text could have led back to it.
    ASSERT_TRUE(q.GotoBookmark(marca));
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "MEIA SOQUETE");

    q.SetIndexFieldNames("VLRITE DESC");
    q.First();
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "MEIA SOQUETE");
    // Bookmarks compare by the current order: item 3, with 1234.5, now comes before item 1, with
    // 10.5, the reverse of the result under the query's order.
    EXPECT_EQ(q.CompareBookmarks(marca, primeiro), -1);
    // A posted row takes its place in the order (by value, not as text): edited, then new.
    ASSERT_TRUE(q.Locate("DESCRI", "LENCO"));
    q.Edit();
    q.FieldByName("VLRITE").SetEditText("100");
    q.Post();
    // By value 100 falls between 1234.5 and 20, which is second place; compared as text it would
    // sort below 20. The cursor follows the row to its new position.
    EXPECT_EQ(q.RecNo(), 2);
    q.Append();
    q.FieldByName("NUMPED").SetValue(3);
    q.FieldByName("NUMITE").SetValue(1);
    q.FieldByName("DESCRI").SetValue("XALE");
    q.FieldByName("VLRITE").SetEditText("15");
    q.Post();
    // The new 15 goes after 1234.5, 100 and 20 and before 10.5, so an appended row is also sorted
    // at Post instead of staying at the end.
    EXPECT_EQ(q.RecNo(), 4);
    QStringList porValor;
    for (q.First(); !q.Eof(); q.Next())
        porValor << q.FieldByName("DESCRI").AsString();
    EXPECT_EQ(porValor, (QStringList{"MEIA SOQUETE", "LENCO", "CALCA", "XALE", "CAMISA", "BONE"}));
    q.SetIndexFieldNames("DESCRI");
    QStringList nomes;
    for (q.First(); !q.Eof(); q.Next())
        nomes << q.FieldByName("DESCRI").AsString();
    EXPECT_EQ(nomes, (QStringList{"BONE", "CALCA", "CAMISA", "LENCO", "MEIA SOQUETE", "XALE"}));
    q.SetIndexFieldNames("");
    q.First();
    EXPECT_EQ(q.FieldByName("DESCRI").AsString(), "LENCO");

    // A deleted row's bookmark is gone; going to it does not move.
    q.GotoBookmark(marca);
    q.Delete();
    q.ApplyUpdates();
    // Puts the cursor on a known row, so RecNo still being 1 after the failed GotoBookmark shows
    // that nothing moved.
    q.First();
    EXPECT_FALSE(q.BookmarkValid(marca));
    EXPECT_FALSE(q.GotoBookmark(marca));
    EXPECT_EQ(q.RecNo(), 1);
}

TEST_F(DataSetClassico, DisableControlsSegurAvisosEAlcancaNoFim)
{
    TZQuery q(Conexao());
    AbreItens(q);
    int cursor = 0, alterada = 0, recarregadas = 0;
    QObject::connect(&q, &TZQuery::CursorMovido, [&cursor] { ++cursor; });
    QObject::connect(&q, &TZQuery::LinhaAlterada, [&alterada] { ++alterada; });
    QObject::connect(&q, &TZQuery::LinhasRecarregadas, [&recarregadas] { ++recarregadas; });
    int depois = 0;
    q.AfterScroll = [&depois](TZQuery&) { ++depois; };
    q.DisableControls();
    // Calls nest: two disables need two enables, so a routine that disables controls can be called
    // from another that already did.
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName("FILENT").SetValue("005");
        q.Post();
    }
    q.EnableControls();
    EXPECT_TRUE(q.ControlsDisabled());
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(alterada, 0);
    EXPECT_EQ(recarregadas, 0);
    EXPECT_GT(depois, 0);   // the dataset's own events still run
    q.EnableControls();
    EXPECT_FALSE(q.ControlsDisabled());
    // All the edits and moves of the loop are reported as a single reload, sent by the outermost
    // EnableControls.
    EXPECT_EQ(recarregadas, 1);
    // A loop that only reads: the controls just follow the cursor (no reload, footers kept).
    q.DisableControls();
    Currency soma;
    for (q.First(); !q.Eof(); q.Next())
        soma += q.FieldByName("VLRITE").AsCurrency();
    q.EnableControls();
    EXPECT_EQ(soma, Currency::DoTexto("1265"));
    EXPECT_EQ(recarregadas, 1);
    // The counter covers the whole test, so this one signal comes from the read-only loop; the
    // earlier enable sent a reload and no cursor signal.
    EXPECT_EQ(cursor, 1);
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM T_ITE WHERE FILENT = '005'").toInt(), 3);
}

TEST_F(DataSetClassico, CamposCalculadosLookupEMemoria)
{
    // Declared before the query that looks names up in it, so it is destroyed after that query and
    // the pointer given to AdicionaCampoLookup stays valid.
    TZQuery pedidos(Conexao());
    pedidos.SQL().Add("SELECT NUMPED, CLIENT FROM T_PED");
    pedidos.Open();
    TZQuery q(Conexao());
    q.AdicionaCampoCalculado("VLRDOBRO", QMetaType::Double);
    // Matches this row's NUMPED with NUMPED in the orders and shows CLIENT: BONE belongs to order
    // 2, so it reads BIA.
    q.AdicionaCampoLookup("NOMCLI", "NUMPED", &pedidos, "NUMPED", "CLIENT");
    q.AdicionaCampoMemoria("VIRTUAL", QMetaType::QString, "F", 1);
    q.OnCalcFields = [](TZQuery& d) {
        d.FieldByName("VLRDOBRO").SetValue((d.FieldByName("VLRITE").AsCurrency() * Currency(2)).ParaVariant());
    };
    AbreItens(q, "1 = 1");
    // Only columns of the SELECT are listed, in lower case; the calculated, look-up and memory
    // fields are left out.
    EXPECT_EQ(q.NomesCamposDados(), (QStringList{"numped", "numite", "descri", "filent", "vlrite"}));
    q.Locate("DESCRI", "BONE");
    EXPECT_EQ(q.FieldByName("NOMCLI").AsString(), "BIA");
    EXPECT_EQ(q.FieldByName("VLRDOBRO").AsCurrency(), Currency(14));
    EXPECT_THROW(q.FieldByName("NOMCLI").SetValue("X"), EDatabaseError);
    q.Edit();
    q.FieldByName("VLRITE").SetValue(8);
    EXPECT_EQ(q.FieldByName("VLRDOBRO").AsCurrency(), Currency(16));   // recomputed as it changes
    q.Post();

    // The tick is set without editing, is not a change, and never reaches the database.
    q.First();
    q.FieldByName("VIRTUAL").SetValue("T");
    EXPECT_EQ(q.State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(q.UpdateStatus(), TZUpdateStatus::usUnmodified);
    q.ApplyUpdates();
    EXPECT_EQ(Valor("SELECT VLRITE FROM T_ITE WHERE NUMPED = 2").toDouble(), 8.0);
    q.First();
    // The tick outlives ApplyUpdates and belongs to its own row: the next one still has the
    // default F.
    EXPECT_EQ(q.FieldByName("VIRTUAL").AsString(), "T");
    q.Next();
    EXPECT_EQ(q.FieldByName("VIRTUAL").AsString(), "F");
}

TEST_F(DataSetClassico, TabelaEmMemoriaCarregadaEComparada)
{
    TVirtualTable vt;
    vt.Name = "vt_PXF";
    vt.AdicionaCampo("CODMAT", QMetaType::QString, 5);
    vt.AdicionaCampo("VALOR", QMetaType::Double).DisplayFormat = "#,##0.00";
    vt.Open();
    EXPECT_TRUE(vt.IsEmpty());
    // The leading spaces are part of the code and fill the field's five characters exactly; they
    // must survive storing and sorting.
    for (const char* c : {"  174", "  200", "  033"}) {
        vt.Append();
        vt.FieldByName("CODMAT").SetValue(c);
        vt.FieldByName("VALOR").SetEditText("1.000,25");
        vt.Post();
    }
    EXPECT_EQ(vt.RecordCount(), 3);
    // There is no server behind this table, so posted rows are simply its content and do not count
    // as pending.
    EXPECT_FALSE(vt.UpdatesPending());
    vt.SetIndexFieldNames("CODMAT");
    vt.First();
    EXPECT_EQ(vt.FieldByName("CODMAT").AsString(), "  033");
    EXPECT_EQ(vt.FieldByName("VALOR").DisplayText(), "1.000,25");
    vt.Delete();
    EXPECT_EQ(vt.RecordCount(), 2);
    vt.Clear();
    EXPECT_TRUE(vt.IsEmpty());

    TZQuery q(Conexao());
    AbreItens(q);
    TVirtualTable copia;
    copia.Name = "copia";
    // Brings both the field layout and the rows from the query, so the copy needs neither
    // AdicionaCampo nor Open.
    copia.CarregaDe(q);
    EXPECT_EQ(copia.RecordCount(), 3);
    EXPECT_TRUE(copia.ComparaCom(q, {"NUMPED", "NUMITE"}, {"DESCRI", "VLRITE"}).isEmpty());
    copia.Locate("NUMITE", 2);
    copia.Edit();
    copia.FieldByName("VLRITE").SetValue(21);
    copia.Post();
    copia.Last();
    copia.Delete();
    // The name is used in the comparison text, so it must be set before ComparaCom reports a row
    // found only on this side.
    q.Name = "itens";
    // Differences start with the key values joined by a slash. The copy's value comes first, 21
    // against 20, and DESCRI is not mentioned because it still matches.
    EXPECT_EQ(copia.ComparaCom(q, {"NUMPED", "NUMITE"}, {"DESCRI", "VLRITE"}),
              (QStringList{"1/2: VLRITE 21 <> 20", "1/3: só em itens"}));
}

TEST_F(DataSetClassico, DetalheSegueOMestre)
{
    TZQuery mestre(Conexao());
    mestre.SQL().Add("SELECT NUMPED, CLIENT FROM T_PED ORDER BY NUMPED");
    TZQuery itens(Conexao());
    itens.SQL().Add("SELECT NUMITE, DESCRI, VLRITE FROM T_ITE WHERE NUMPED = :NUMPED ORDER BY NUMITE");
    // The :NUMPED parameter takes its value from the master's current row. Opening the master
    // opens the detail too, and a move to order 2 reloads it with that order's one item.
    itens.SetMasterSource(&mestre, "NUMPED");
    mestre.Open();
    ASSERT_TRUE(itens.Active());
    itens.FieldByName("VLRITE").DisplayFormat = "#,##0.00";
    EXPECT_EQ(itens.RecordCount(), 3);
    mestre.Next();
    EXPECT_EQ(itens.RecordCount(), 1);
    EXPECT_EQ(itens.FieldByName("DESCRI").AsString(), "BONE");
    EXPECT_EQ(itens.FieldByName("VLRITE").DisplayText(), "7,00");   // properties kept on reopen
    mestre.Next();
    EXPECT_TRUE(itens.IsEmpty());

    // Lazily: a run of moves reopens the detail once, when control returns to the loop.
    int aberturas = 0;
    itens.AfterOpen = [&aberturas](TZQuery&) { ++aberturas; };
    itens.DetalheTardio = true;
    mestre.First();
    mestre.Next();
    mestre.Prior();
    EXPECT_EQ(aberturas, 0);
    // The delayed reopen waits for the event loop, which a test must run by hand. The three moves
    // ended on order 1, so its three items are loaded once.
    QCoreApplication::processEvents();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(itens.RecordCount(), 3);

    // Pending changes of the detail are never thrown away by a move of the master.
    itens.DetalheTardio = false;
    itens.CachedUpdates = true;
    itens.DefineTabelaAtualizacao("T_ITE", {"NUMPED", "NUMITE"});
    itens.Close();
    itens.Open();
    itens.Edit();
    itens.FieldByName("DESCRI").SetValue("CAMISETA");
    itens.Post();
    // The master moves to order 2, but the detail keeps the rows of order 1 because reloading
    // would discard the posted, not yet applied CAMISETA.
    mestre.Next();
    EXPECT_EQ(itens.FieldByName("DESCRI").AsString(), "CAMISETA");
}

TEST_F(DataSetClassico, PassoToleradoDeixaOSalvamentoSeguir)
{
    QStringList erros;
    TZQuery itens(Conexao());
    AbreItens(itens);
    itens.Edit();
    itens.FieldByName("DESCRI").SetValue("CAMISA POLO");
    itens.Post();
    {
        TTransacaoEscopo t(*Conexao());
        // Written before the failing step on purpose: it must still be there after Commit, which
        // shows that only the step is rolled back and not the whole transaction.
        Conexao()->ExecSQL("UPDATE T_PED SET CLIENT = 'ANA MARIA' WHERE NUMPED = 1");
        // A statement that fails (a duplicate key) inside the transaction.
        const bool ok = ExecutaPassoTolerado(Conexao(), [&] {
            Conexao()->ExecSQL("INSERT INTO T_PED VALUES (3, 'OUTRO')");
        }, [&erros](const Exception& e) { erros << e.Message(); });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(ExecutaPassoTolerado(Conexao(), [&] { Conexao()->ExecSQL("INSERT INTO T_PED VALUES (4, 'DANI')"); }, nullptr));
        itens.ApplyUpdates();   // the rest of the save runs in a transaction still good
        t.Commit();
    }
    ASSERT_EQ(erros.size(), 1);
    // The wording depends on the server's language, so either the constraint's name or the common
    // stem of "duplicate" is accepted.
    EXPECT_TRUE(erros[0].contains("t_ped_pkey") || erros[0].contains("duplic")) << erros[0].toStdString();
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("SELECT CLIENT FROM T_PED WHERE NUMPED = 1").toString(), "ANA MARIA");
    EXPECT_EQ(Valor("SELECT CLIENT FROM T_PED WHERE NUMPED = 3").toString(), "CAIO");
    EXPECT_EQ(Valor("SELECT CLIENT FROM T_PED WHERE NUMPED = 4").toString(), "DANI");
    EXPECT_EQ(Valor("SELECT DESCRI FROM T_ITE WHERE NUMPED = 1 AND NUMITE = 1").toString(), "CAMISA POLO");

    // The step's own writes are undone with it; the default handler shows the error.
    QStringList vistas;
    // Answers OK in place of the user and records the text, so the message from MostraErroPasso
    // can be counted without anyone at the screen.
    DefineRespostaMensagens([&vistas](const TMensagemMostrada& m) { vistas << m.mensagem; return idOK; });
    {
        TTransacaoEscopo t(*Conexao());
        ExecutaPassoTolerado(Conexao(), [&] {
            // This statement succeeds by itself; the division by zero after it makes the whole
            // step fail, so order 2 must read BIA again even though the outer transaction commits.
            Conexao()->ExecSQL("UPDATE T_PED SET CLIENT = 'MEIO' WHERE NUMPED = 2");
            Conexao()->ExecSQL("SELECT 1/0");
        }, MostraErroPasso);
        t.Commit();
    }
    EXPECT_EQ(vistas.size(), 1);
    EXPECT_EQ(Valor("SELECT CLIENT FROM T_PED WHERE NUMPED = 2").toString(), "BIA");
    EXPECT_THROW(Conexao()->StartSavepoint("X; DROP TABLE T_PED"), EDatabaseError);
}
