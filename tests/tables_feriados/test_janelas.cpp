// The three windows driven offscreen over a fresh database, the rows checked in ZV_FER, ZV_EXP
// (with the working days of ZV_DUF) and ZV_AUS; and the three opened from the started program.
#include "ZVCGrade.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "zvdausen.h"
#include "zvdferiad.h"
#include "zvdhorexp.h"
#include "zvfausen.h"
#include "zvfferiad.h"
#include "zvfhorexp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

// Drives the holiday, working-hours and absence windows the way a user would, typing into grid
// cells and pressing buttons, then reads the tables back with SQL. Message boxes are answered by a
// handler fed from a queue, so answers must be queued before the action that asks. Refused saves
// are provoked with triggers that raise an exception or with a duplicate key, and the same pending
// rows are then saved again. The last test repeats only the opening of the windows, through the
// menu of the started program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

// Fixture for windows created directly, without the program's main window. It stands in for the
// login by filling the session globals, and it keeps both the messages shown and the answers still
// to be given.
class JanelasHorarios : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        caixas.clear();
        respostas.clear();
        // Boxes with tipo below 3 get idOK and use up no answer; the others take the next one from
        // the queue, or idNo when it is empty. With {idYes} queued, a question followed by an
        // error box of tipo 0 therefore receives idYes, then idOK. The lambda captures this
        // fixture, so TearDown has to uninstall it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // These are globals shared between tests, so they are set again before each one; the
        // absence test, for instance, changes user and permissions. User codes are padded with
        // blanks to three characters, as they are stored in CODUSU.
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
    }
    void TearDown() override
    {
        // A closed window is only scheduled for deletion. The deferred deletes are delivered by
        // hand here, while the message handler is still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        // A failed ASSERT leaves the test body early but TearDown still runs, so the trigger is
        // removed here too. IF EXISTS covers the tests that never created it.
        Executa("DROP TRIGGER IF EXISTS TG_TESTE_FALHA ON ZV_EXP");
    }
    // Results are compared as text, so a count reads "0" and a boolean "true".
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // The search path travels in the same call as the statement, which lets the SQL name its
    // tables without a schema.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    // Types one cell and confirms it. A combo box picks the first item that starts with the text,
    // so a code is enough where the item also shows a name. In a line edit setText replaces the
    // content without key events; a test of what the keys let through needs Teclas instead.
    static void Celula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
        if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(c->findText(texto, Qt::MatchStartsWith));
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(texto);
        ConfirmaCelula(g, editor);
    }
    QString Caixas() const
    {
        QStringList r;
        for (const auto& c : caixas)
            r << c.titulo + QStringLiteral(": ") + c.mensagem;
        return r.join(QStringLiteral(" | "));
    }

    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// Two holidays typed, one of them refused (31/04) with nothing written; corrected, both saved
// with the user's branch and a SEQUEN from the database, visible after the reload.
TEST_F(JanelasHorarios, FeriadosIncluidosRecusadosEGravados)
{
    // The QPointer turns null when the window is destroyed, which is how the test tells a refused
    // close from a completed one.
    QPointer<TfrmFeriado> j = new TfrmFeriado;
    Ativa(j);
    EXPECT_FALSE(j->btOK->isEnabled());
    EXPECT_FALSE(j->btDesfaz->isEnabled());
    j->btInclui->click();
    EXPECT_TRUE(j->btOK->isEnabled());
    EXPECT_TRUE(j->btDesfaz->isEnabled());
    // ANOFER and FILFER stay empty in this row, which is accepted: both are read back below as
    // "-".
    Celula(j->grdFer, 0, "DIAFER", QStringLiteral("25"));
    Celula(j->grdFer, 0, "MESFER", QStringLiteral("12"));
    Celula(j->grdFer, 0, "MOTIVO", QStringLiteral("Natal"));
    j->btInclui->click();
    Celula(j->grdFer, 1, "DIAFER", QStringLiteral("31"));
    Celula(j->grdFer, 1, "MESFER", QStringLiteral("4"));
    Celula(j->grdFer, 1, "ANOFER", QStringLiteral("2024"));
    Celula(j->grdFer, 1, "MOTIVO", QStringLiteral("Tiradentes"));
    Celula(j->grdFer, 1, "FILFER", QStringLiteral("002"));
    EXPECT_FALSE(j->btOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Erro."));
    EXPECT_EQ(caixas[0].tipo, 0);
    EXPECT_EQ(caixas[0].mensagem, S("\"31/04/2024 Tiradentes\" não é uma data válida."));
    // The first row was valid, yet it is not written either: one bad date holds back the whole
    // save.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FER"), QStringLiteral("0"));
    EXPECT_TRUE(j->btOK->isEnabled());
    caixas.clear();
    // The row is found by its text instead of assuming its position. RecNo counts from 1 and grid
    // rows from 0, so record 2 is row 1.
    j->Dm()->qrFer->Locate(QStringLiteral("MOTIVO"), QStringLiteral("Tiradentes"));
    const int linha = j->Dm()->qrFer->RecNo() - 1;
    Celula(j->grdFer, linha, "DIAFER", QStringLiteral("21"));
    EXPECT_TRUE(j->btOKClick()) << Caixas().toStdString();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();
    // In SQL, joining a NULL with || gives NULL and string_agg skips it, so without the COALESCEs
    // the row with no year and no branch would vanish from the result. Ordering by month puts
    // April before December.
    EXPECT_EQ(Valor("SELECT string_agg(CODFIL || '/' || DIAFER || '/' || MESFER || '/' || COALESCE(ANOFER::TEXT, '-') || '/' || "
                    "MOTIVO || '/' || COALESCE(FILFER, '-') || '/' || LOJABR || '/' || (TRIM(SEQUEN) <> ''), ', ' "
                    "ORDER BY MESFER) FROM ZV_FER"),
              QStringLiteral("001/21/4/2024/Tiradentes/002/F/true, 001/25/12/-/Natal/-/F/true"));
    EXPECT_FALSE(j->btOK->isEnabled());
    TZQuery* q = j->Dm()->qrFer;
    EXPECT_FALSE(q->UpdatesPending());
    for (q->First(); !q->Eof(); q->Next())
        EXPECT_FALSE(q->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed().isEmpty());
    // A change, then undo with its question; then closing with a pending change asks to save.
    Celula(j->grdFer, 0, "MOTIVO", QStringLiteral("Mudado"));
    // Yes here means abandoning the change; the query below confirms that the edited text never
    // reached the table.
    respostas = {idYes};
    EXPECT_TRUE(j->btDesfazClick());
    EXPECT_EQ(caixas.last().mensagem, S("Foram alterados dados do feriado. Deseja abandonar as alterações?"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FER WHERE MOTIVO = 'Mudado'"), QStringLiteral("0"));
    j->btInclui->click();
    Celula(j->grdFer, 2, "DIAFER", QStringLiteral("31"));
    Celula(j->grdFer, 2, "MESFER", QStringLiteral("2"));
    Celula(j->grdFer, 2, "MOTIVO", QStringLiteral("Errado"));
    // Yes asks for a save on closing, but 31/02 fails the date check, so two boxes come in order:
    // the question, then the error. With no year typed, the message shows only day and month.
    caixas.clear();
    respostas = {idYes};
    j->close();
    // The save refused: the window stays with the changes on screen.
    ASSERT_FALSE(j.isNull());
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0].mensagem, S("O arquivo de feriados foi alterado. Deseja gravá-lo antes de sair da tela?"));
    EXPECT_EQ(caixas[1].mensagem, S("\"31/02 Errado\" não é uma data válida."));
    // No drops the invalid row and lets the window close, leaving the two holidays saved earlier.
    respostas = {idNo};
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FER"), QStringLiteral("2"));
}

// A save the database refuses: "Erro na gravação:" with the server's text, nothing written, the
// new row still in the grid and pending; saved once the cause is gone.
TEST_F(JanelasHorarios, FeriadoRecusadoPeloBanco)
{
    // The date typed below is valid, so the save gets past the window's own check and fails only
    // in the database, on the insert.
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha forçada'; END $$ "
            "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA_FER BEFORE INSERT ON ZV_FER FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA()");
    QPointer<TfrmFeriado> j = new TfrmFeriado;
    Ativa(j);
    j->btInclui->click();
    const int linha = j->Dm()->qrFer->RecNo() - 1;
    Celula(j->grdFer, linha, "DIAFER", QStringLiteral("7"));
    Celula(j->grdFer, linha, "MESFER", QStringLiteral("9"));
    Celula(j->grdFer, linha, "MOTIVO", QStringLiteral("Independencia"));
    EXPECT_FALSE(j->btOKClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.startsWith(S("Erro na gravação:\n"))) << Caixas().toStdString();
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    // The failed save must have ended its transaction: PostgreSQL refuses further commands in an
    // aborted one, and the second save below would fail as well.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_TRUE(j->Dm()->qrFer->UpdatesPending());
    EXPECT_TRUE(j->Dm()->qrFer->Locate(QStringLiteral("MOTIVO"), QStringLiteral("Independencia")));
    EXPECT_TRUE(j->btOK->isEnabled());
    Executa("DROP TRIGGER TG_TESTE_FALHA_FER ON ZV_FER");
    caixas.clear();
    // Nothing is retyped before this save; it writes the row that stayed pending.
    EXPECT_TRUE(j->btOKClick()) << Caixas().toStdString();
    EXPECT_EQ(Valor("SELECT DIAFER || '/' || MESFER FROM ZV_FER WHERE MOTIVO = 'Independencia'"), QStringLiteral("7/9"));
    j->close();
}

// A branch's week marked and saved (with its working days), reopened with another slot length
// (the coherence question), and a save the database refuses shown, staying in the marking state.
TEST_F(JanelasHorarios, ExpedienteMarcadoGravadoEReaberto)
{
    // The data module is local to the test and dies when the body ends, before TearDown runs. The
    // window that uses it must therefore be closed and deleted inside the body.
    std::unique_ptr<TdmHorasExpediente> dm = std::make_unique<TdmHorasExpediente>();
    QPointer<TfrmHorasExpediente> j = new TfrmHorasExpediente(nullptr, dm.get());
    Ativa(j);
    j->cbFilial->setCurrentIndex(j->cbFilial->findData(QStringLiteral("002")));
    ASSERT_GE(j->cbFilial->currentIndex(), 0);
    EXPECT_EQ(j->sbStatus->text(), QStringLiteral("Escolha uma filial e um intervalo."));
    j->btLancar->click();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();
    ASSERT_TRUE(j->gdHoras->isEnabled());
    EXPECT_FALSE(j->cbFilial->isEnabled());
    // 48 rows are slots of 30 minutes: 1440 / 30.
    EXPECT_EQ(j->gdHoras->Modelo()->rowCount(), 48);
    // Monday (column 2) from 8:00 to 12:00 and Tuesday whole.
    TZDataSetModel* m = j->gdHoras->Modelo();
    // Columns are found by field name, so the test does not depend on their position in the grid.
    auto coluna = [&](const char* campo) { return ZVControles::Celula(j->gdHoras, 0, QString::fromLatin1(campo)).column(); };
    // Rows 16 to 23 run from 16 x 30 = 480 to 24 x 30 = 720 minutes after midnight. ClearAndSelect
    // replaces the selection, so the second marking touches Tuesday alone while Monday's marks
    // stay.
    j->gdHoras->selectionModel()->select(QItemSelection(m->index(16, coluna("D2")), m->index(23, coluna("D2"))),
                                         QItemSelectionModel::ClearAndSelect);
    j->btMarcaSelecao->click();
    j->gdHoras->selectionModel()->select(QItemSelection(m->index(0, coluna("D3")), m->index(47, coluna("D3"))),
                                         QItemSelectionModel::ClearAndSelect);
    j->btMarcaSelecao->click();
    EXPECT_EQ(j->sbStatus->text(), QStringLiteral("Assim que terminar, clique em salvar ou em desfaz."));
    EXPECT_EQ(ZVControles::Celula(j->gdHoras, 16, QStringLiteral("D2")).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();
    EXPECT_TRUE(j->btLancar->isEnabled());
    // Adjacent slots are joined into one range per day. D2 is stored as DIASEM 1 and D3 as 2, and
    // a day marked to its end closes at 1439, not 1440.
    EXPECT_EQ(Valor("SELECT string_agg(DIASEM || ':' || HORINI || '-' || HORFIM, ' ' ORDER BY DIASEM, HORINI) FROM ZV_EXP "
                    "WHERE CODFIL = '002'"),
              QStringLiteral("1:480-720 2:0-1439"));
    // BOOL_AND fails if a single date falls outside Monday and Tuesday. More than 100 such dates
    // means the days are generated for upwards of fifty weeks ahead.
    EXPECT_EQ(Valor("SELECT COUNT(*) > 100 AND BOOL_AND(EXTRACT(DOW FROM DATDIA) IN (1, 2)) FROM ZV_DUF WHERE CODFIL = '002'"),
              QStringLiteral("true"));
    // 8:00 - 12:00 works 240 minutes; the whole day (ending at 1439) works 1440.
    EXPECT_EQ(Valor("SELECT string_agg(D, ' ' ORDER BY D) FROM (SELECT DISTINCT EXTRACT(DOW FROM DATDIA) || ':' || MINUTO AS D "
                    "FROM ZV_DUF WHERE CODFIL = '002') X"),
              QStringLiteral("1:240 2:1440"));

    // Another length: 25 does not fit 480 - 720; with Yes the slots are widened.
    j->seMinutos->setValue(25);
    respostas = {idYes};
    j->btLancar->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Esta divisão em minutos está incoerente com o valor gravado.\r\nDeseja continuar assim mesmo?"));
    EXPECT_EQ(caixas[0].titulo, S("Divisão incorreta"));
    // 1440 / 25 = 57.6, rounded up to 58 rows. Tuesday fills the 58; Monday's 480 - 720 touches
    // ten slots, from 475 to 725. Marcado counts rows from 1, so those are rows 20 to 29 and row
    // 30 is free.
    EXPECT_EQ(j->gdHoras->Modelo()->rowCount(), 58);
    EXPECT_EQ(j->Quadro().ContaMarcados(), 58 + 10);
    EXPECT_TRUE(j->Quadro().Marcado(20, 2));
    EXPECT_TRUE(j->Quadro().Marcado(29, 2));
    EXPECT_FALSE(j->Quadro().Marcado(30, 2));

    // The database refuses: the error is shown and the grid stays as it was.
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha forçada'; END $$ "
            "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_EXP FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA()");
    caixas.clear();
    j->btMarcaTodos->click();
    j->btOk->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.contains(S("falha forçada")));
    EXPECT_TRUE(j->gdHoras->isEnabled());
    EXPECT_FALSE(j->btLancar->isEnabled());
    // The marks, 58 rows by 7 days, survive the refusal, so the user can save again without
    // marking anew.
    EXPECT_EQ(j->Quadro().ContaMarcados(), 58 * 7);
    EXPECT_FALSE(Conexao()->InTransaction());
    // The two ranges of the first save are still there: whatever the failed save did before the
    // insert was undone.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_EXP WHERE CODFIL = '002'"), QStringLiteral("2"));
    Executa("DROP TRIGGER TG_TESTE_FALHA ON ZV_EXP");
    caixas.clear();
    j->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();
    // One distinct range over seven rows, one for each day. The last 25-minute slot would end at
    // 58 x 25 = 1450, but the stored end is held at 1439.
    EXPECT_EQ(Valor("SELECT string_agg(DISTINCT HORINI || '-' || HORFIM, ' ') || ' ' || COUNT(*) FROM ZV_EXP WHERE CODFIL = '002'"),
              QStringLiteral("0-1439 7"));
    j->close();
    // The window is gone before the data module it was given.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Absences: a user without permission 125 records his own and sees the others' read-only;
// one with it records for another user, and a row the database already holds is refused by
// its alternate key.
TEST_F(JanelasHorarios, AusenciasComESemPermissao)
{
    // This row serves twice: as another user's absence to look at, and later as the one a new row
    // collides with. Its 95 minutes are shown as 1:35.
    Executa("INSERT INTO ZV_AUS (CODFIL, DATAUS, FILUSU, CODUSU, FILAUS, MOTIVO, QTDHOR) "
            "VALUES ('001', DATE '2026-01-05', '001', '  1', '001', 'Banco', 95)");
    // Overrides what SetUp granted, before the window is created.
    PermissoesSessao.fill(false);
    CodigoUsuario = QStringLiteral("  2");
    ApelidoUsuario = QStringLiteral("CAIXA");
    std::unique_ptr<TdmAusencias> dm = std::make_unique<TdmAusencias>();
    QPointer<TfrmAusencias> j = new TfrmAusencias(nullptr, dm.get());
    Ativa(j);
    j->sbPesquisar->click();
    TZQuery* q = dm->quDin_Ausencia;
    ASSERT_TRUE(q->Active());
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("QTDHORVIR")).AsString(), QStringLiteral("1:35"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("APEUSU")).AsString(), QStringLiteral("GERENTE"));
    EXPECT_FALSE(j->tbApaga->isEnabled());
    // Editing is decided by row: GERENTE's absence is read-only here, while the row inserted next,
    // CAIXA's own, can be typed in and deleted.
    EXPECT_FALSE(j->GridAusencias->Modelo()->flags(ZVControles::Celula(j->GridAusencias, 0, QStringLiteral("MOTIVO"))) & Qt::ItemIsEditable);
    j->tbInsere->click();
    EXPECT_TRUE(j->tbApaga->isEnabled());
    const int nova = q->RecNo() - 1;
    EXPECT_EQ(q->FieldByName(QStringLiteral("APEUSU")).AsString(), QStringLiteral("CAIXA"));
    // Picking another user brings the message, and the field goes back to CAIXA.
    Celula(j->GridAusencias, nova, "APEUSU", QStringLiteral("GERENTE"));
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_EQ(caixas.last().mensagem, S("Você não tem permissão para cadastrar horas para outro usuário!"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("APEUSU")).AsString(), QStringLiteral("CAIXA"));
    // The duration is typed through its picture: a letter does not go in.
    auto* duracao = qobject_cast<QLineEdit*>(EditaCelula(j->GridAusencias, nova, QStringLiteral("QTDHORVIR")));
    ASSERT_NE(duracao, nullptr);
    EXPECT_NE(duracao->validator(), nullptr);
    duracao->selectAll();
    // Real key presses are needed here, since the validator filters what is typed.
    Teclas(duracao, QStringLiteral("2h"));
    EXPECT_EQ(duracao->text(), QStringLiteral("2"));
    ConfirmaCelula(j->GridAusencias, duracao);
    // A number with no colon is taken as hours: "2" becomes 2:00 and is stored as 120 minutes.
    EXPECT_EQ(q->FieldByName(QStringLiteral("QTDHORVIR")).AsString(), QStringLiteral("2:00"));
    Celula(j->GridAusencias, nova, "MOTIVO", S("Médico"));
    caixas.clear();
    EXPECT_TRUE(j->sbOkClick()) << Caixas().toStdString();
    EXPECT_EQ(caixas.last().mensagem, S("Gravação efetuada com sucesso."));
    EXPECT_EQ(Valor("SELECT CODFIL || '/' || FILUSU || '/' || TRIM(CODUSU) || '/' || QTDHOR || '/' || MOTIVO || '/' || "
                    "(DATAUS = CURRENT_DATE) || '/' || (TRIM(SEQUEN) <> '') FROM ZV_AUS WHERE CODUSU = '  2'"),
              S("001/001/2/120/Médico/true/true"));
    EXPECT_FALSE(q->Active());
    j->close();
    // The first window must be gone before a second one is built over the same data module. The
    // query pointer q stays valid, as it belongs to the module.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With permission 125: a row for GERENTE on 05/01/2026, which the database already holds
    // (the search found only CAIXA's rows).
    PermissoesSessao.fill(true);
    j = new TfrmAusencias(nullptr, dm.get());
    Ativa(j);
    j->chkUsuario->setChecked(true);
    j->ComboBoxUsuario->setCurrentIndex(j->ComboBoxUsuario->findText(QStringLiteral("CAIXA")));
    j->sbPesquisar->click();
    ASSERT_EQ(q->RecordCount(), 1);
    j->tbInsere->click();
    const int outra = q->RecNo() - 1;
    Celula(j->GridAusencias, outra, "APEUSU", QStringLiteral("GERENTE"));
    // Choosing the nickname also fills in the user's code, padded as in the table.
    EXPECT_EQ(q->FieldByName(QStringLiteral("CODUSU")).AsString(), QStringLiteral("  1"));
    // The date is set directly on the field instead of through a grid cell, so the record is put
    // in edit state first.
    q->Edit();
    q->FieldByName(QStringLiteral("DATAUS")).SetValue(QDate(2026, 1, 5));
    // Digits after the colon fill from the left: ":5" means 0:50, not 0:05, and 50 minutes are
    // read back below.
    Celula(j->GridAusencias, outra, "QTDHORVIR", QStringLiteral(":5"));
    Celula(j->GridAusencias, outra, "MOTIVO", QStringLiteral("Reuniao"));
    caixas.clear();
    EXPECT_FALSE(j->sbOkClick());
    ASSERT_EQ(caixas.size(), 1) << Caixas().toStdString();
    // The duplicate is reported in the window's own words, with the user's nickname. The row
    // remains pending, and moving it one day ahead is enough for the next save to pass.
    EXPECT_EQ(caixas[0].mensagem, S("Ausência já cadastrada para GERENTE. Verifique!"));
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_FALSE(Conexao()->InTransaction());
    q->Edit();
    q->FieldByName(QStringLiteral("DATAUS")).SetValue(QDate(2026, 1, 6));
    caixas.clear();
    EXPECT_TRUE(j->sbOkClick()) << Caixas().toStdString();
    EXPECT_EQ(Valor("SELECT QTDHOR || '/' || TO_CHAR(DATAUS, 'DD/MM/YYYY') FROM ZV_AUS WHERE MOTIVO = 'Reuniao'"),
              QStringLiteral("50/06/01/2026"));
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Separate from the fixture above because these checks need the whole program running, with its
// menu and global data modules.
class HorariosNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(HorariosNoPrograma, AbremPeloMenuTabelas)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmHorasExpediente, nullptr);
    ASSERT_NE(dmAusencias, nullptr);
    const struct {
        const char* menu;
        const char* janela;
    } casos[] = {{"Tabelas > Horários > Feriados", "frmFeriado"},
                 {"Tabelas > Horários > Expediente", "frmHorasExpediente"},
                 {"Tabelas > Horários > Ausências", "frmAusencias"}};
    for (const auto& c : casos) {
        QAction* item = principal->ItemMenu(QString::fromUtf8(c.menu));
        ASSERT_NE(item, nullptr) << c.menu;
        item->trigger();
        // The window is looked up only after this wait, which gives the triggered action time to
        // open it.
        ZVPrograma::Espera(50);
        EXPECT_NE(principal->LocalizaFormulario(QString::fromLatin1(c.janela)), nullptr) << c.janela << " "
                                                                                          << caixas.join(" | ").toStdString();
    }
    auto* exp = qobject_cast<TfrmHorasExpediente*>(principal->LocalizaFormulario(QStringLiteral("frmHorasExpediente")));
    ASSERT_NE(exp, nullptr);
    // Opened from the menu, the window works on the global data module, unlike the tests above
    // that hand it one of their own. Its branch list starts on 001 without a choice being made.
    EXPECT_EQ(exp->Dm(), dmHorasExpediente);
    EXPECT_EQ(exp->cbFilial->currentData().toString(), QStringLiteral("001"));
    auto* aus = qobject_cast<TfrmAusencias*>(principal->LocalizaFormulario(QStringLiteral("frmAusencias")));
    ASSERT_NE(aus, nullptr);
    EXPECT_EQ(aus->Dm(), dmAusencias);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
