// The database problems check as the main window runs it: an inconsistency the database
// reports opens "Problemas na base de dados" at the first activation after login, a
// consistent demo shows nothing, a failing view warns and answers no problems; and the
// routines and views of the database that the tables and utilities call, run on the server.
#include "ZVCGrade.h"
#include "ZVDVEBAS.h"
#include "ZVFPRINC.h"
#include "ZVFSENHA.h"
#include "ZVFVEBAS.h"
#include "ZVRtf.h"
#include "ZVTesteSessao.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUSessaoPrincipal.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// Only the fixed opening of the warning. The server's own error text follows the two line breaks,
// so a test matches this with startsWith and looks for the error separately with contains.
const QString AvisoFalha = QStringLiteral("Problemas durante a auditoria da base de dados:\n\n");

// Each test gets the base class's session, in which the messages shown are collected in mensagens,
// plus the global data module dmVeProblemasNaBase. Tests cause an inconsistency with
// DiaNaoFechado, then ask the check or the window about it. Whatever outlives a test, the TR_ECF
// row and the static hook AoMostrarDetalhe, is reset in TearDown.
class ProblemasNaBase : public ZVSessaoTest {
protected:
    void SetUp() override
    {
        ZVSessaoTest::SetUp();
        // Made after the base set-up, so the session is already there when the data module is
        // created.
        CriaDmVeProblemasNaBase();
        // The hook is static and a test stores in it a lambda that refers to its own local
        // variables. It must not survive into another test, so it is cleared both before and
        // after.
        TfrmVeProblemasNaBase::AoMostrarDetalhe = nullptr;
    }
    void TearDown() override
    {
        // Done before the base class's TearDown, while the session that Executa runs on still
        // stands.
        Executa("DELETE FROM TR_ECF");
        TfrmVeProblemasNaBase::AoMostrarDetalhe = nullptr;
        ZVSessaoTest::TearDown();
    }
    // A fiscal printer's day of yesterday never closed: one inconsistency.
    static void DiaNaoFechado()
    {
        // DIAFEC null is what leaves the day open. The date is counted back from the server's
        // current date, so the day is a past one whenever the test runs.
        Executa("INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, DIAFEC) VALUES ('001', '0007', CURRENT_DATE - 1, NULL)");
    }
    // Sends only the key press, not the release. sendEvent delivers it before returning, so the
    // caller can check the effect on the next line, and the event may live on the stack.
    static void Tecla(QWidget* w, int tecla)
    {
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(ProblemasNaBase, BaseConsistenteNaoMostraNada)
{
    // The argument says whether qr_Diag may stay open when rows are found. With no rows both
    // values answer false, and BaseSemProblemas gives the opposite answer.
    EXPECT_FALSE(VerificaProblemasNaBase(false));
    EXPECT_FALSE(dmVeProblemasNaBase->qr_Diag->Active());
    EXPECT_FALSE(VerificaProblemasNaBase(true));
    EXPECT_TRUE(BaseSemProblemas());
    // The window closes unseen: the registered factory gives none.
    EXPECT_EQ(CriaFrmVeProblemasNaBase(nullptr), nullptr);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
}

TEST_F(ProblemasNaBase, ComLinhasAVerificacaoFechaOuMantemAberto)
{
    DiaNaoFechado();
    EXPECT_TRUE(VerificaProblemasNaBase(false));
    // With false the dataset is closed again even though it had a row; only the answer is kept.
    // With true, below, it stays active so that the rows can be read.
    EXPECT_FALSE(dmVeProblemasNaBase->qr_Diag->Active());
    EXPECT_TRUE(VerificaProblemasNaBase(true));
    EXPECT_TRUE(dmVeProblemasNaBase->qr_Diag->Active());
    EXPECT_FALSE(BaseSemProblemas());
}

TEST_F(ProblemasNaBase, VisaoComFalhaAvisaERespondeSemProblemas)
{
    // With this row a working view would report a problem, so the "no problems" answers below can
    // come only from the failure.
    DiaNaoFechado();
    // The good view is set aside under another name and a failing one takes its place, with the
    // same seven columns that the grid shows. COUNT(*) - COUNT(*) is 0, so the division fails when
    // the view is queried, not when it is created.
    Executa("ALTER VIEW TV_DIA RENAME TO TV_DIA_BOA");
    Executa("CREATE VIEW TV_DIA AS SELECT MSGERR, TIPDIA, TIPERR, CODFIL, DATOPE, APEUSU, NUMECF FROM TV_DIA_BOA "
            "WHERE 1 / (SELECT COUNT(*) - COUNT(*) FROM TR_ECF) = 1");
    // Both answers are kept in variables and the good view is put back before anything is checked,
    // because a failed ASSERT leaves the test at once and would skip the restoring.
    const bool problemas = VerificaProblemasNaBase(false);
    const bool sem = BaseSemProblemas();
    Executa("DROP VIEW TV_DIA");
    Executa("ALTER VIEW TV_DIA_BOA RENAME TO TV_DIA");
    EXPECT_FALSE(problemas);
    EXPECT_TRUE(sem);
    // One warning for each of the two calls above. This is an ASSERT because the next lines read
    // mensagens[0].
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join("|").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(AvisoFalha)) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("division by zero")) << mensagens[0].toStdString();
    // Afterwards the view answers again.
    EXPECT_TRUE(VerificaProblemasNaBase(false));
}

TEST_F(ProblemasNaBase, JanelaListaAsLinhasEMostraODetalhe)
{
    DiaNaoFechado();
    // QPointer turns null if the window is destroyed on closing, so the delete at the end is
    // harmless in both cases.
    QPointer<QWidget> w = CriaFrmVeProblemasNaBase(nullptr);
    ASSERT_FALSE(w.isNull());
    auto* f = qobject_cast<TfrmVeProblemasNaBase*>(w.data());
    ASSERT_NE(f, nullptr);
    f->show();
    EXPECT_EQ(f->windowTitle(), "Problemas na base de dados");
    EXPECT_TRUE(f->Label1->text().startsWith("A auditoria interna do sistema identificou que há operações inconsistentes."));
    EXPECT_TRUE(f->Label1->wordWrap());
    EXPECT_FALSE(f->Image1->pixmap().isNull());
    EXPECT_EQ(f->gd_Diag->toolTip(), "Duplo click para ver mais exibir mais detalhes");
    EXPECT_EQ(f->btSair->text(), "&Sair");
    EXPECT_EQ(f->btSair->toolTip(), "Abandonar");

    struct Coluna {
        const char* campo;
        int largura;
        const char* titulo;
    };
    // Listed in screen order: position i is compared with the i-th shown field and with the header
    // at visual position i, so moving an entry changes what is expected.
    const Coluna esperadas[] = {{"TIPDIA", 2, "Tipo"},    {"TIPERR", 40, "Erro"},   {"CODFIL", 3, "Filial"}, {"DATOPE", 18, "Quando"},
                                {"APEUSU", 10, "Quem"}, {"MSGERR", 10, "Detalhe"}, {"NUMECF", 3, "ECF"}};
    // Stops here if the count differs, since the loop indexes both lists up to 6.
    ASSERT_EQ(f->gd_Diag->CamposMostrados().size(), 7);
    QAbstractItemModel* m = f->gd_Diag->model();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f->gd_Diag->CamposMostrados()[i].toUpper(), esperadas[i].campo);
        EXPECT_EQ(f->gd_Diag->LarguraColuna(esperadas[i].campo), esperadas[i].largura) << esperadas[i].campo;
        // logicalIndex turns the position on screen into the model's column, which is what
        // headerData expects. Without it a grid with moved columns would be read in the dataset's
        // order.
        EXPECT_EQ(m->headerData(f->gd_Diag->horizontalHeader()->logicalIndex(i), Qt::Horizontal).toString(), esperadas[i].titulo);
    }
    // Columns as shown on screen (the grid moves the dataset's columns into its order).
    auto celula = [&](int coluna) { return m->index(0, f->gd_Diag->horizontalHeader()->logicalIndex(coluna)).data().toString(); };
    // The cells below are read from row 0, so exactly one row must exist first.
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(celula(0), "03");
    EXPECT_EQ(celula(1), "Dia de ECF não fechado");
    EXPECT_EQ(celula(6), "0007");

    // A double click opens the whole detail text, read only.
    QString detalhe;
    bool somenteLeitura = false;
    // Called while the double click is being handled, with the dialog and its text box still
    // alive. Both values are copied out here, because the references cannot be relied on
    // afterwards.
    TfrmVeProblemasNaBase::AoMostrarDetalhe = [&](QDialog&, TZRichEdit& texto) {
        detalhe = texto.toPlainText();
        somenteLeitura = texto.isReadOnly();
    };
    // Emitting the signal by hand does not move the current cell as a real click would, so it is
    // set first.
    f->gd_Diag->setCurrentIndex(m->index(0, 1));
    emit f->gd_Diag->doubleClicked(m->index(0, 1));
    EXPECT_TRUE(detalhe.contains("do ECF 0007 da filial 001 não foi fechado.")) << detalhe.toStdString();
    EXPECT_TRUE(somenteLeitura);

    // Esc closes the window.
    Tecla(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    delete w.data();
}

// The main window as a person meets it: log in, and an inconsistency the database reports
// opens the problems window at once (the user of level 0); on a consistent demo, nothing.
TEST_F(ProblemasNaBase, PrimeiraAtivacaoMostraAJanelaQuandoHaProblemas)
{
    // Installs the check that the main window asks for; 1 means there are problems. It is removed
    // at the end of the test so that no later main window calls it.
    DefineVerificacaoProblemasNaBase([] { return VerificaProblemasNaBase(false) ? 1 : 0; });
    Executa("UPDATE ZV_USU SET NIVUSU = 0 WHERE APEUSU = '" + Usuario() + "'");
    // The consistent pass has to come first: the row inserted in the second pass stays until
    // TearDown.
    for (const bool problemas : {false, true}) {
        SCOPED_TRACE(problemas);
        if (problemas)
            DiaNaoFechado();
        mensagens.clear();
        QStringList vistas;
        // -1 means the window was never seen, which differs from a window with an empty grid.
        int linhas = -1;
        QTimer vigia;
        vigia.setInterval(30);
        // The problems window is modal and holds up the code that opened it. The timer still fires
        // inside the window's own event loop, notes the window and presses Esc, which lets the
        // test go on. Polling every 30 ms also means that a window which stayed open would be
        // noted more than once.
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (auto* f = qobject_cast<TfrmVeProblemasNaBase*>(QApplication::activeModalWidget())) {
                vistas << f->objectName();
                // Read before the Esc, while the window still has its rows.
                linhas = f->gd_Diag->model()->rowCount();
                Tecla(f, Qt::Key_Escape);
            }
        });
        vigia.start();
        const auto& c = ZVTestConfig::Get();
        // A new main window in each pass, so that each pass has its own first activation.
        auto* menu = new TfrmMenu;
        TSessaoPrincipal* s = LigaSessaoJanela(menu);
        // The login values and the connection text are filled in before show(), so the login can
        // finish without anyone typing.
        TfrmSenha::DefineParametros({Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "001"});
        s->DialogoLogin()->cbAlias->setEditText(TextoConexao());
        menu->show();
        ProcessaEventos();
        vigia.stop();
        ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
        // The whole list is compared: exactly one sighting with problems, none without. A second
        // opening, or an Esc that did not close the window, would add another name and fail.
        EXPECT_EQ(vistas, problemas ? QStringList{"frmVeProblemasNaBase"} : QStringList{});
        if (problemas)
            EXPECT_EQ(linhas, 1);
        // The alert button follows the same check.
        menu->tmAlertTimer();
        // The timer's handler is called directly instead of waiting for its interval.
        EXPECT_EQ(menu->BotaoAlerta()->isVisible(), problemas);
        menu->close();
        delete menu;
    }
    DefineVerificacaoProblemasNaBase({});
}

// Every routine and view of the database that the tables and utilities call, with what the
// callers rely on, run on the server as the schema owner.
TEST_F(ProblemasNaBase, RotinasEVisoesDoBanco)
{
    // The rows some cases read.
    Executa("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR) VALUES ('001', '0009', 1, AGORA()), "
            "('001', '0009', 2, AGORA()), ('001', '0009', 5, AGORA()), ('002', '0009', 1, AGORA())");
    // Transaction 1 adds up to -10 + 10 = 0. Transaction 2 adds up to -10 + 7.5 = -2.5 and is left
    // unbalanced, for the TV_DIA case that expects an open transaction.
    Executa("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE) VALUES ('001', '0009', 1, 1, -10), "
            "('001', '0009', 1, 2, 10), ('001', '0009', 2, 1, -10), ('001', '0009', 2, 2, 7.5)");
    // Days 1 to 5 from minute 480 to minute 1080, that is 08:00 to 18:00. 1080 - 480 = 600 is the
    // MINUTO expected of each working day in ZV_DUF.
    Executa("INSERT INTO ZV_EXP (CODFIL, DIASEM, HORINI, HORFIM) SELECT '001', D, 480, 1080 FROM generate_series(1, 5) D");
    // A holiday on 25/12 with the shop closed ('F'), so InsereDiasUteisFilial must leave that date
    // out of ZV_DUF.
    Executa("INSERT INTO ZV_FER (CODFIL, DIAFER, MESFER, MOTIVO, LOJABR) VALUES ('001', 25, 12, 'Natal', 'F')");
    // Ties access 9901 to this very connection through its backend process id. The change logs
    // further down are expected to carry this number.
    Executa("INSERT INTO ZV_UID (CODUID, SESSION_ID, TERMIN) VALUES (9901, pg_backend_pid(), 'F')");

    // Expected results are held as text; boolean answers are written "true" or "false".
    struct Caso {
        const char* nome;
        QString sql;
        QString esperado;
    };
    // The order matters, because cases build on earlier ones: PROXIMOCODIGO gives 1 and then 2,
    // and the loads of TD_CRE, ZV_DUF and the DW logs run before the cases that count their rows.
    // Several cases pack many answers into one number, one digit each. For texts, Equal gives 1
    // for null with null (1000), 1 for 'a' with 'a' (100) and 0 for the other two, hence 1100.
    // ADD_MONTHS takes 31/01/2024 to 29/02/2024, the last day of a shorter month.
    const QList<Caso> casos{
        {"PROXIMOCODIGO da tabela e da filial", "SELECT PROXIMOCODIGO('ZV_TESTE', '001')", "1"},
        {"PROXIMOCODIGO seguinte", "SELECT PROXIMOCODIGO('ZV_TESTE', '001')", "2"},
        {"SQMUN passa dos municipios", "SELECT NEXTVAL('SQMUN') > (SELECT MAX(TRIM(CODIGO)::NUMERIC) FROM ZV_MUN)", "true"},
        {"SQPTC", "SELECT NEXTVAL('SQPTC') > 0", "true"},
        {"AGORA", "SELECT ABS(EXTRACT(EPOCH FROM AGORA() - LOCALTIMESTAMP)) < 5", "true"},
        {"ADD_DAY", "SELECT TO_CHAR(ADD_DAY(TIMESTAMP '2024-02-28 10:00:00', 2), 'DD/MM/YYYY HH24:MI')", "01/03/2024 10:00"},
        {"ADD_MONTHS", "SELECT TO_CHAR(ADD_MONTHS(DATE '2024-01-31', 1), 'DD/MM/YYYY')", "29/02/2024"},
        {"DIA_SEMANA", "SELECT DIA_SEMANA(TO_CHAR(DATE '2024-12-25', 'DD/MM/YYYY'))", "Quarta-feira"},
        {"DIA_SEMANA de sabado", "SELECT DIA_SEMANA('01/06/2024')", "Sábado"},
        {"ANO_MES como TR_SUG", "SELECT ANO_MES(DATE '2024-03-05') || ' ' || ANO_MES(TIMESTAMP '2023-11-30 23:00:00')", "2024/03 2023/11"},
        {"TiraAcento", "SELECT TiraAcento('São João do Araguaia')", "Sao Joao do Araguaia"},
        {"isnull vazio, brancos, nulo, texto", "SELECT isnull('') || isnull('  ') || isnull(NULL) || isnull('x')", "TTTF"},
        {"Equal de textos", "SELECT 1000 * Equal(CAST(NULL AS VARCHAR), NULL) + 100 * Equal('a', 'a') + 10 * Equal('a', NULL) + Equal('a', 'b')", "1100"},
        {"Equal de numeros", "SELECT 100 * Equal(1.50, 1.5) + 10 * Equal(CAST(NULL AS NUMERIC), NULL) + Equal(1, NULL)", "110"},
        {"Equal de datas", "SELECT 10 * Equal(DATE '2024-01-01', DATE '2024-01-01') + Equal(TIMESTAMP '2024-01-01 10:00:00', NULL)", "10"},
        {"COD_TITCTA nas duas formas", "SELECT COUNT(*) FROM (SELECT COD_TITCTA('001', 0), COD_TITCTA('001', 0, 'R')) X", "1"},
        {"cargaCreditScore preenche a estrutura", "SELECT cargaCreditScore()", "13"},
        {"cargaCreditScore de novo nao duplica", "SELECT cargaCreditScore() || ' ' || (SELECT COUNT(*) FROM TD_CRE)", "13 13"},
        {"TD_CRE sem terceiro nivel",
         "SELECT COUNT(*) FROM TD_CRE F JOIN TD_CRE P ON P.COLUNA = F.COLPAI WHERE P.COLPAI IS NOT NULL", "0"},
        {"ZV_CRE com os pontos de entradas filhas",
         "SELECT COUNT(*) > 0 AND COUNT(*) = COUNT(CRE.SEQUEN) AND BOOL_AND(CRE.TIPDAD = TD.TIPDAD AND TD.COLPAI IS NOT NULL) "
         "FROM ZV_CRE CRE JOIN TD_CRE TD ON TD.COLUNA = TRIM(CRE.COLUNA)",
         "true"},
        {"InsereDiasUteisFilial", "SELECT InsereDiasUteisFilial('001') > 400", "true"},
        {"dias uteis de dois anos", "SELECT COUNT(*) > 400 FROM ZV_DUF WHERE CODFIL = '001'", "true"},
        {"dias uteis so de segunda a sexta com 600 minutos",
         "SELECT BOOL_AND(EXTRACT(DOW FROM DATDIA) BETWEEN 1 AND 5 AND MINUTO = 600) FROM ZV_DUF WHERE CODFIL = '001'", "true"},
        {"feriado fechado fora dos dias uteis",
         "SELECT COUNT(*) FROM ZV_DUF WHERE CODFIL = '001' AND EXTRACT(DAY FROM DATDIA) = 25 AND EXTRACT(MONTH FROM DATDIA) = 12", "0"},
        {"Insere_DW_Log_Produto", "SELECT Insere_DW_Log_Produto('001', '074001', 0, 0)", "1"},
        {"Insere_DW_Log_Vendas_Grupos", "SELECT Insere_DW_Log_Vendas_Grupos('001', '2024/03')", "1"},
        {"Insere_DW_Log_Vendas_Produto", "SELECT Insere_DW_Log_Vendas_Produto('001', '2024/03')", "1"},
        {"linhas dos logs do DW",
         "SELECT (SELECT COUNT(*) FROM TL_DW_PRODUTO WHERE FILMAT = '001' AND CODMAT = '074001' AND CODCOR = 0 AND CODTAM = 0) || ' ' || "
         "(SELECT COUNT(*) FROM TL_DW_VENDAS_GRUPOS WHERE CODFIL = '001' AND ANOMES = '2024/03') || ' ' || "
         "(SELECT COUNT(*) FROM TL_DW_VENDAS_PRODUTO WHERE CODFIL = '001' AND ANOMES = '2024/03')",
         "1 1 1"},
        {"PROCESSATITULOS", "SELECT COUNT(*) FROM (SELECT PROCESSATITULOS()) X", "1"},
        {"ATUALIZAMOV com a opcao", "SELECT ATUALIZAMOV('001', '001', '074001', 0, 0, 0, 'F') IS NOT DISTINCT FROM "
                                    "ATUALIZAMOV('001', '001', '074001', 0, 0, 0)", "true"},
        {"CapsLock no caso do catalogo", "SELECT CapsLock('ZV_REL') || CapsLock('zv_rel')", "ZV_RELZV_REL"},
        {"TV_FID lacuna por filial e ECF", "SELECT CODFIL || NUMECF || ':' || DE || '-' || ATE || '/' || ULTTRN FROM TV_FID", "0010009:3-4/5"},
        {"TV_DIA transacao sem caixa fechado", "SELECT TIPDIA || ' ' || TIPERR || ' ' || CODFIL || NUMECF FROM TV_DIA",
         "01 Transação de PDV em aberto 0010009"},
        {"TV_DIA com o registro do processamento",
         "SELECT COUNT(*) FROM (SELECT 1 FROM TV_DIA UNION ALL SELECT 1 FROM TV_DIA WHERE TIPDIA = '02') X", "1"},
        {"TV_IPR", "SELECT COUNT(*) > 0 FROM TV_IPR", "true"},
        {"TV_PAR", "SELECT COUNT(*) > 0 FROM TV_PAR", "true"},
        {"ALL_TAB_COLUMNS como o script de nulos le",
         "SELECT STRING_AGG(COLUMN_NAME || ':' || DATA_TYPE, ',' ORDER BY COLUMN_ID) FROM ALL_TAB_COLUMNS "
         "WHERE OWNER = QualDono() AND TABLE_NAME = 'TL_DW_VENDAS_GRUPOS' AND DATA_TYPE IN ('BPCHAR', 'VARCHAR', 'TEXT', 'CHAR') "
         "AND COLUMN_NAME NOT LIKE '%pg.dropped%'",
         "CODFIL:VARCHAR,ANOMES:VARCHAR"},
        {"ALL_TAB_COLUMNS com os tipos do servidor em maiusculas",
         "SELECT STRING_AGG(DISTINCT DATA_TYPE, ',') FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = CapsLock('ZV_CRE')", "BPCHAR,NUMERIC,VARCHAR"},
        {"ALL_TAB_COLUMNS com o nome em maiusculas por CapsLock",
         "SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = (SELECT USUADM FROM ZV_IDF) AND TABLE_NAME = CAPSLOCK('ZV_CRE')", "9"},
        {"ALL_CONSTRAINTS todas as chaves estrangeiras do esquema",
         "SELECT COUNT(*) = (SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f' AND connamespace = 'zelvar'::regnamespace) "
         "FROM ALL_CONSTRAINTS WHERE CONSTRAINT_TYPE = CapsLock('R') AND OWNER = QualDono()",
         "true"},
        {"ALL_CONSTRAINTS e ALL_CONS_COLUMNS das tabelas que apontam ZV_LID",
         "SELECT STRING_AGG(FKCON.TABLE_NAME || '.' || FKCOL.COLUMN_NAME || '=' || PKCOL.COLUMN_NAME, ',' ORDER BY FKCOL.POSITION) "
         "FROM ALL_CONSTRAINTS PKCON, ALL_CONSTRAINTS FKCON, ALL_CONS_COLUMNS PKCOL, ALL_CONS_COLUMNS FKCOL "
         "WHERE PKCON.CONSTRAINT_TYPE = CapsLock('P') AND PKCON.TABLE_NAME = CapsLock('ZV_LID') "
         "AND PKCON.OWNER = (SELECT USUADM FROM ZV_IDF) AND FKCON.R_CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME "
         "AND FKCON.OWNER = PKCON.OWNER AND FKCON.CONSTRAINT_TYPE = CapsLock('R') "
         "AND PKCOL.OWNER = PKCON.OWNER AND PKCOL.CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME "
         "AND FKCOL.OWNER = FKCON.OWNER AND FKCOL.CONSTRAINT_NAME = FKCON.CONSTRAINT_NAME AND FKCOL.POSITION = PKCOL.POSITION",
         "ZV_OPE.CODFIL=CODFIL,ZV_OPE.NUMECF=NUMECF,ZV_OPE.TRN_ID=TRN_ID"},
        {"ALL_VIEWS", "SELECT COUNT(*) FROM ALL_VIEWS WHERE OWNER = QualDono() AND VIEW_NAME = CapsLock('TV_DIA') AND TEXT LIKE '%tl_dia%'", "1"},
    };
    // A type 02 record that already has its resolution date. TV_DIA must leave it out: the case
    // counts the open transaction once and no 02 rows, 1 + 0 = 1. Were it shown, the count would
    // be 2 + 1 = 3.
    Executa("INSERT INTO TL_DIA (TIPDIA, TIPERR, CODFIL, DATOPE, MSGERR, DATRES) VALUES ('02', 'Resolvido', '001', AGORA(), 'x', AGORA())");
    for (const Caso& c : casos) {
        QString r;
        try {
            const QVariant v = Consulta(c.sql);
            r = v.typeId() == QMetaType::Bool ? (v.toBool() ? "true" : "false") : v.toString();
        } catch (const std::exception& e) {
            // An error becomes the case's result, so it fails under its own name and the remaining
            // cases still run.
            r = QStringLiteral("erro: ") + e.what();
        }
        EXPECT_EQ(r, c.esperado) << c.nome;
    }

    // The change logs, written by the database with the user and the session's access row.
    Executa("INSERT INTO ZV_PTC (CODFIL, SEQUEN, TIPPTC, DESPTC, SIGNAT) VALUES ('001', '        77', 'P', 'Protocolo de teste', 0)");
    Executa("UPDATE ZV_PTC SET DESPTC = 'Protocolo alterado' WHERE SEQUEN = '        77'");
    // Two log rows are expected, one from the insert and one from the update. They are joined in
    // the order of their text, not of time, so "DESPTC" comes first. The lowest and highest access
    // numbers side by side, 9901 and 9901, show that both rows carry this session.
    EXPECT_EQ(Consulta("SELECT STRING_AGG(MSGLOG, '|' ORDER BY MSGLOG) || ' ' || MIN(CODUI) || MAX(CODUI) FROM TL_PTC WHERE SEQUEN = '        77'").toString(),
              "DESPTC: Protocolo de teste -> Protocolo alterado\r\n|Protocolo incluído 99019901");
    // A protocol typed with its own number moves SQPTC past it.
    EXPECT_GT(Consulta("SELECT NEXTVAL('SQPTC')").toLongLong(), 77);
    // (the demo's own load wrote configuration changes already)
    Executa("DELETE FROM TL_CFG");
    Executa("UPDATE ZV_CFG SET NOMEMP = 'Empresa alterada'");
    // The old company name is taken from the log row itself, so the test does not depend on the
    // demo's name. Table, column, new value, operation and access number are compared with fixed
    // values.
    EXPECT_EQ(Consulta("SELECT TABELA || ' ' || COLUNA || ' ' || COALESCE(DE, '') || '>' || PARA || ' ' || OPERAD || ' ' || CODUID "
                       "FROM TL_CFG WHERE OPERAD = 'A'")
                  .toString(),
              Consulta("SELECT 'ZV_CFG NOMEMP ' || COALESCE((SELECT DE FROM TL_CFG WHERE OPERAD = 'A'), '') || '>Empresa alterada A 9901'")
                  .toString());
    // The trigger switches of the owner.
    Executa("SELECT DISABLETRIGGERS('ZV_PTC')");
    Executa("DELETE FROM ZV_PTC WHERE SEQUEN = '        77'");
    Executa("SELECT ENABLETRIGGERS('ZV_PTC')");
    // Still the two rows from before: with the triggers off, the delete wrote none.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM TL_PTC WHERE SEQUEN = '        77'").toInt(), 2);

    // ZV_OPE goes before ZV_LID because its foreign key points there; the other way round the
    // delete would be refused.
    for (const char* t : {"ZV_OPE", "ZV_LID", "ZV_EXP", "ZV_FER", "ZV_DUF", "TL_DIA"})
        Executa(QStringLiteral("DELETE FROM %1").arg(t));
    Executa("DELETE FROM ZV_UID WHERE CODUID = 9901");
}

}  // namespace
