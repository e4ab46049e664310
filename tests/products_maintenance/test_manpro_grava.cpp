// "Manutenção de Produtos" (TfrmManPro): the save and the replicate, driven offscreen as product
// staff use them, over a small catalogue of its own ("GRAVA ..."): the notebook GV001 (items
// GV-CAD-V and GV-CAD-R, this one without a replacement cost; producer 9981 with its brand,
// supplier 9983), the diary GV002 (same producer, no brand, same NCM; its cost from an order;
// supplier 9983 with a discount on its simulated price), the pencil case GV003 (producer 9982 and its
// brand, another NCM, supplier 9984; a state row in AM) and GV004, an NCM's model product. Every
// save is looked at in the database; the checks of the save, one by one, with their message, tab
// and cell; a failed write (a price the database refuses) undone whole and written once on the
// retry; the replicate of plain and look-up columns; the replacement-cost adjustment; the price
// formation by simulation on the marked references.
#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFFMCPR.h"
#include "ZVFMANPRO.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUManProGrava.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this overload by argument-dependent lookup, which works because QString lives
// in the global namespace. A failed EXPECT_EQ then shows the text in quotes instead of the
// library's generic element-by-element dump. Moved into the anonymous namespace below, it would no
// longer be found.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// What every test of the suite shares: the look-ups, the integer column, the counting of the
// rows each table's updates touch, and a price the database refuses.
const char* kEstrutura = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE) VALUES (9761, '9761', 'VERDE'), (9762, '9762', 'ROXA');
INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (9771, '9771', 'UNICO');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9981', 'PRODUTOR GRAVA', 'PG'),
    ('001', '  9982', 'OUTRO PRODUTOR', 'OP'), ('001', '  9983', 'FORNECEDOR GRAVA', 'FG'), ('001', '  9984', 'SEGUNDO FORNECEDOR', 'SF');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9981', 'M'), ('001', '  9982', 'M'), ('001', '  9983', 'F'),
    ('001', '  9984', 'F');
INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('001', '  9981', 1, 'MARCA GRAVA', 'M'),
    ('001', '  9982', 1, 'MARCA OUTRA', 'M');
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES ('48209999', 'CADERNOS GRAVA', 'T'), ('42029999', 'ESTOJOS GRAVA', 'T'),
    ('49019999', 'MODELO GRAVA', 'T') ON CONFLICT DO NOTHING;
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9791, 'GRAVAVAREJO');
-- An integer column in the grade grid ("Tempo Médio Reposição").
ALTER TABLE ZV_GRA ALTER COLUMN TEMREP TYPE INTEGER;
-- Every update of a row of this catalogue, counted by table.
CREATE TABLE TT_GRAVACOES (TABELA VARCHAR(20));
CREATE FUNCTION TT_CONTA_GRAVACAO() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.CODMAT LIKE 'GV%' THEN
        INSERT INTO TT_GRAVACOES VALUES (UPPER(TG_TABLE_NAME));
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER TT_GRA AFTER UPDATE ON ZV_GRA FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_PRO AFTER UPDATE ON ZV_PRO FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_SAL AFTER UPDATE ON ZV_SAL FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_PXF AFTER UPDATE ON ZV_PXF FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_PRE AFTER UPDATE ON ZV_PRE FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_IUF AFTER UPDATE ON ZV_IUF FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
CREATE TRIGGER TT_IFO AFTER UPDATE ON ZV_IFO FOR EACH ROW EXECUTE FUNCTION TT_CONTA_GRAVACAO();
-- A price the database refuses.
ALTER TABLE ZV_PRE ADD CONSTRAINT CK_TT_PRECO_RECUSADO CHECK (PRECOV IS DISTINCT FROM 666) NOT VALID;
GRANT ALL ON TT_GRAVACOES TO PUBLIC;
)SQL";

// The catalogue, made again before each test.
const char* kCatalogo = R"SQL(
DELETE FROM ZV_IFO WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_IUF WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_PRE WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_PXF WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_SAL WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_GRA WHERE CODMAT LIKE 'GV%';
UPDATE ZV_NCM SET FILMAT = NULL, CODMAT = NULL WHERE CODMAT LIKE 'GV%';
DELETE FROM ZV_PRO WHERE CODMAT LIKE 'GV%';
DELETE FROM TM_IFC;
UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F';
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, DEPART, FILMAR, CODMAR, TIPMAR, ITEMAR, CODNCM) VALUES
    ('001', 'GV001', 'GV', 'GV-CAD', 'GRAVA CADERNO', 'ESPIRAL', 1, 1, '001', '  9981', 'M', 1, '48209999'),
    ('001', 'GV002', 'GV', 'GV-AGE', 'GRAVA AGENDA', 'ANUAL', 1, 1, '001', '  9981', 'M', NULL, '48209999'),
    ('001', 'GV003', 'GV', 'GV-EST', 'GRAVA ESTOJO', 'ZIPER', 1, 1, '001', '  9982', 'M', 1, '42029999'),
    ('001', 'GV004', 'GV', 'GV-MOD', 'GRAVA MODELO', 'NCM', 1, 1, NULL, NULL, NULL, NULL, '49019999');
UPDATE ZV_NCM SET FILMAT = '001', CODMAT = 'GV004' WHERE CODNCM = '49019999';
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, VALIDA, TIPVAL, ORICUS, PRECOM, UNIDAD,
                    UNIFOR, VALCON, CUSREP, PESLIQ, TEMREP, FILPED, NUMPED) VALUES
    ('001', 'GV001', 9761, 9771, 'GV-CAD-V', '001', 1, 'T', 0, '0', 'M', 5, 'UN', 'UN', 1, 50, 0.2, 3, NULL, NULL),
    ('001', 'GV001', 9762, 9771, 'GV-CAD-R', '001', 1, 'T', 0, '0', 'M', 5, 'UN', 'UN', 1, NULL, 0.2, 3, NULL, NULL),
    ('001', 'GV002', 9761, 9771, 'GV-AGE-V', '001', 1, 'T', 0, '0', 'P', 8, 'UN', 'UN', 1, 80, 0.4, 3, '001', '  77'),
    ('001', 'GV003', 9761, 9771, 'GV-EST-V', '001', 1, 'T', 0, '0', 'M', 3, 'UN', 'UN', 1, 30, 0.1, 3, NULL, NULL),
    ('001', 'GV004', 9761, 9771, 'GV-MOD-V', '001', 1, 'T', 0, '0', 'M', 9, 'UN', 'UN', 1, 90, 0.3, 3, NULL, NULL);
-- One stock row per item in branch 001, sub-stock 0; the notebook's green one also in sub-stock 1.
DELETE FROM ZV_SAL WHERE CODMAT LIKE 'GV%' AND (CODFIL <> '001' OR CODMUL <> 0);
-- Its opening cost has no reason: sub-stocks other than 0 need none.
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, FAZCMP, FLGATI, VLR_CM) VALUES
    ('001', '001', 'GV001', 9761, 9771, 1, 'T', 'T', 12);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRECOM, ORICUS, PRESIM, DACSIM) VALUES
    ('001', 'GV001', 9761, 9771, '001', '  9983', 'F', 5, 'M', 10, 0),
    ('001', 'GV002', 9761, 9771, '001', '  9983', 'F', 8, 'M', 20, -10),
    ('001', 'GV003', 9761, 9771, '001', '  9984', 'F', 3, 'M', 30, NULL);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE, MARKUP, DESIDE)
SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', 9791, 10, 'T', 1, 2, 0 FROM ZV_GRA WHERE CODMAT LIKE 'GV%';
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, MVAVEN, SUBTRI) VALUES
    ('001', 'GV001', 'SP', '0', 1, 20, '0'), ('001', 'GV002', 'SP', '0', 1, 20, '0'), ('001', 'GV003', 'AM', '0', 1, 20, '0'),
    ('001', 'GV004', 'SP', '0', 1, 20, '0');
INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ORIPRO, ICMTIP, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST,
                    PERICM_FOR_DEST, REDICM, PERMVA) VALUES
    ('001', '001', 'GV001', '001', '  9983', 'SP', '0', '0', 0, 12, 18, 18, 0, 30),
    ('001', '001', 'GV002', '001', '  9983', 'SP', '0', '0', 0, 12, 18, 18, 0, 30),
    ('001', '001', 'GV003', '001', '  9984', 'SP', '0', '0', 0, 12, 18, 18, 0, 30),
    ('001', '001', 'GV004', '001', '  9983', 'SP', '0', '0', 0, 12, 18, 18, 0, 30);
DELETE FROM TM_IFC;
DELETE FROM TT_GRAVACOES;
)SQL";

// Fixture for the tests that need the window and the database. The structure script runs once per
// suite and the catalogue script before each test, so a test may change rows freely. Messages are
// answered by a handler instead of a person, and a timer closes dialogs that would otherwise block
// the run.
class ManProGrava : public ZVDatabaseTest {
public:
    // This static function hides the one of the base class, so the base's has to be called by
    // name, and before the script, which runs on s_banco. The script creates its table, function
    // and triggers without IF NOT EXISTS, so a second run on the same database would fail; that is
    // why it is not in SetUp.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kEstrutura));
    }

protected:
    // The order matters: the rows exist before the window is created, and the message handler is
    // in place before it too, so that a refusal inside Cria ends up in the text of the assertion
    // rather than in a dialog waiting for someone.
    void SetUp() override
    {
        Conexao()->ExecSQL(QString::fromUtf8(kCatalogo));
        // Stands in for the message boxes: it notes text, title and kind in three parallel lists,
        // where the same index means the same message, and returns the button pressed.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            tipos << m.tipo;
            // Prepared answers are used up from the front, one per message. With none left the
            // kind decides: 3 or more counts as a question and gets idYes, while the notices of
            // kind 1 and 2 get idOK.
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        // The access-logging hook is global, so the previous one is kept here and put back in
        // TearDown. During the test it is an empty function, and opening the window logs nothing
        // through it.
        registro = ServicosLogin().RegistraAcesso;
        ServicosLogin().RegistraAcesso = [](TZConnection*) {};
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        DBGeral = Conexao();
        PostoAtivo = false;
        // These two globals are how the price formation is told its references. The simulation
        // test checks their values after the save, so they must start empty or a value from an
        // earlier test could make it pass.
        FormacaoPrecoExterna = 0;
        FormacaoPrecoReferencias.clear();
        // A dialog left waiting for more than three seconds (the purchase-simulation window in an
        // error) is closed and noted.
        vigia.setInterval(500);
        // The timer fires inside the nested event loop of a modal dialog too, which is what lets
        // it close a dialog while the test itself is blocked in the call that opened it.
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            // Counts consecutive ticks with the same dialog in front. The first sighting gives 0
            // and the sixth tick after it gives 6, which at 500 ms a tick is three seconds. A
            // different dialog, or none, starts the count again.
            esperas = m && m == modal ? esperas + 1 : 0;
            modal = m;
            if (m && esperas >= 6) {
                QString texto = m->windowTitle();
                // The contents of the plain-text boxes are added to the title, since the title
                // alone would not tell which error was on show when TearDown reports the closed
                // dialogs.
                for (QPlainTextEdit* e : m->findChildren<QPlainTextEdit*>())
                    texto += QStringLiteral(": ") + e->toPlainText();
                modaisFechados << texto;
                m->close();
            }
        });
        vigia.start();
        // The data module comes first because the window receives it as a raw pointer; TearDown
        // lets them go in the reverse order.
        dm = std::make_unique<TdmManPro>();
        janela = TfrmManPro::Cria(nullptr, dm.get());
        ASSERT_NE(janela, nullptr) << mensagens.join(" | ").toStdString();
        Ativa(janela);
    }
    // Undoes SetUp and the globals it replaced. The timer stops first, so that windows closing
    // here are not taken for stuck dialogs, and the list of closed dialogs is checked last: one
    // entry fails the test even if its own checks passed.
    void TearDown() override
    {
        vigia.stop();
        if (frmFmcPre)
            frmFmcPre->close();
        if (janela)
            janela->close();
        // Runs the deletions that close may have queued with deleteLater. If the window went that
        // way its QPointer is null by now and the delete that follows does nothing; otherwise that
        // delete frees it. Either way it is gone before the data module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        ServicosLogin().RegistraAcesso = registro;
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
        EXPECT_TRUE(modaisFechados.isEmpty()) << modaisFechados.join(" | ").toStdString();
    }
    // Also drops the answers not yet used. An answer meant for the next action must therefore be
    // set after this call, and after Pesquisa, which ends with it.
    void Limpa()
    {
        mensagens.clear();
        titulos.clear();
        tipos.clear();
        respostas.clear();
    }
    // Searches by the word that begins the description of the four products of the catalogue,
    // which opens the sets for editing. The assertion leaves only this helper when it fails, so
    // the calling test still goes on and may report further failures.
    void Pesquisa()
    {
        Substitui(janela->edProdutoInicia, QStringLiteral("GRAVA"));
        janela->bt_Pesquisar->click();
        ASSERT_TRUE(janela->EmEdicao()) << mensagens.join(" | ").toStdString();
        Limpa();
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Trimmed because codes are stored padded, such as '  9981'. A null result also comes out as
    // an empty text, so queries that must tell the two apart use COALESCE with a dash.
    static QString Texto(const QString& sql) { return Valor(sql).toString().trimmed(); }
    // The row of a set whose fields hold the values (texts compared trimmed); its number from 1.
    static int Vai(TZQuery* q, const QStringList& campos, const QStringList& valores)
    {
        // Walks the set itself and leaves it on the row found, and the other helpers then work on
        // that current row. Grid rows count from 0, so callers subtract 1 from the number
        // returned.
        for (q->First(); !q->Eof(); q->Next()) {
            bool igual = true;
            for (int i = 0; i < campos.size(); ++i)
                igual = igual && q->FieldByName(campos[i]).AsString().trimmed() == valores[i];
            if (igual)
                return q->RecNo();
        }
        // A missing row is a failure that does not stop the test. The set is then past its last
        // row and the result is 0, so later failures of the same test may be mere consequences of
        // this one.
        ADD_FAILURE() << "linha não encontrada: " << valores.join('/').toStdString();
        return 0;
    }
    static int Vai(TZQuery* q, const char* campo, const char* valor)
    {
        return Vai(q, {QString::fromLatin1(campo)}, {QString::fromUtf8(valor)});
    }
    // A value put into a row by code (to prepare a case the user would type).
    static void Poe(TZQuery* q, const char* campo, const QVariant& valor)
    {
        // Works on the current row, so a Vai usually comes before it. An empty QVariant makes the
        // field null. Post leaves the change pending in the set; the database sees it when the
        // window saves.
        q->Edit();
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        q->Post();
    }
    // The tab shown and a cell of the current row typed through its editor and left.
    void DigitaCelula(QWidget* aba, TZGrade* g, const char* campo, const QString& texto)
    {
        // The tab has to be in front before the cell is edited, since the grid of a hidden tab is
        // not on screen to take the typing.
        janela->pc_Tabelas->setCurrentWidget(aba);
        QWidget* editor = EditaCelula(g, g->DataSet()->RecNo() - 1, QString::fromLatin1(campo));
        auto* linha = qobject_cast<QLineEdit*>(editor);
        // Some columns may be edited by a composite widget; the line edit inside it then receives
        // the text, while the confirmation still goes to the outer editor.
        if (!linha && editor)
            linha = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(linha) << campo;
        Substitui(linha, texto);
        ConfirmaCelula(g, editor);
    }
    // The tab shown and the cell of the current row made the current one, as a click does.
    void Seleciona(QWidget* aba, TZGrade* g, const char* campo)
    {
        janela->pc_Tabelas->setCurrentWidget(aba);
        ClicaCelula(g, Celula(g, g->DataSet()->RecNo() - 1, QString::fromLatin1(campo)));
        // Replicating acts on the selected column, so a click that landed elsewhere would copy the
        // wrong field. This check makes such a slip visible at once.
        ASSERT_EQ(g->CampoSelecionado().toUpper(), QString::fromLatin1(campo));
    }
    // Each row's value of a field, in the set's order.
    static QStringList Valores(TZQuery* q, const char* campo)
    {
        QStringList r;
        for (int i = 0; i < q->RecordCount(); ++i)
        {
            // Read by row index instead of First and Next, so the current row does not move and a
            // test can still check afterwards which row a command left current. A null and an
            // empty text both come out as "".
            const QVariant v = q->ValorLinha(i, q->IndiceCampo(QString::fromLatin1(campo)));
            r << (v.isNull() ? QString() : v.toString().trimmed());
        }
        return r;
    }
    // Sums up what the triggers noted, for example "ZV_GRA=1". Only updates are counted, a table
    // without one does not appear, and the order is that of the table names, so a test compares
    // the whole list at once. The catalogue script empties the count as its last step.
    static QStringList Gravacoes()
    {
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT TABELA, COUNT(*) AS N FROM TT_GRAVACOES GROUP BY TABELA ORDER BY TABELA"));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("TABELA")).AsString() + QLatin1Char('=') + q.FieldByName(QStringLiteral("N")).AsString();
        return r;
    }
    QString Foco() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    std::unique_ptr<TdmManPro> dm;
    // A QPointer because the window may delete itself on closing; TearDown relies on it turning
    // null by itself.
    QPointer<TfrmManPro> janela;
    QStringList mensagens, titulos, modaisFechados;
    QList<int> tipos;
    QList<int> respostas;
    QTimer vigia;
    // Also a QPointer, so that a dialog created later at the address of a destroyed one is not
    // mistaken for it and does not inherit its waiting time.
    QPointer<QWidget> modal;
    int esperas = 0;
    std::function<void(TZConnection*)> registro;
};

// ---------------------------------------------------------------------------------------
// The rules of a row, alone

TLeCampoManPro Linha(const QVariantMap& valores)
{
    // The map is captured by value, so the reader stays valid after the argument is gone. A field
    // missing from the map reads as an empty QVariant, just like a null column, which lets each
    // case list only the fields that matter to it.
    return [valores](const char* campo) { return valores.value(QString::fromLatin1(campo)); };
}

// Plain TEST without the fixture: the rules take a function that reads a field by name, so they
// can be run without window or database. The other tests check that the window applies them.
TEST(ManProGravaRegras, ChecagensDeUmaLinha)
{
    const QVariantMap grade{{"TIPVAL", "0"}, {"VALIDA", 0}, {"UNIDAD", "UN"}, {"UNIFOR", "CX"}, {"VALCON", "12"}, {"USABON", "F"}};
    // One case is a valid base row plus the fields that spoil it. If the rule under test starts to
    // require a further field, it is the base row that must gain it, or its cases fail with the
    // wrong message.
    struct Caso {
        const char* nome;
        std::function<TFalhaGravaManPro(const TLeCampoManPro&)> regra;
        QVariantMap base;
        QVariantMap muda;
        const char* mensagem;   // empty: passes
        int tipo;
        const char* campo;
    };
    const QVariantMap produto{{"TIPPRO", "0"}, {"SITIPI", "3"}, {"CODRGC", "0"}, {"CODIMG", "0"}, {"ESTCHE", "0"}, {"SITPIS", "01"},
                              {"SITCOF", "01"}};
    // Gives this rule the same one-argument shape as the others by fixing its second argument, the
    // function that turns a code into its caption. Only code 2 is given a longer text, which then
    // shows up in the message of the IPI case that expects \"2 - Isento\".
    const auto tributos = [](const TLeCampoManPro& l) {
        return ChecaProdutoTributosManPro(l, [](const QString& c) { return c == "2" ? QStringLiteral("2 - Isento") : c; });
    };
    // Taxed normally and with a rate, so it passes as it stands. The state AM is there because the
    // message about the interstate reduction quotes it.
    const QVariantMap estado{{"SUBTRI", "0"}, {"RESICM", 1}, {"ESTADO", "AM"}};
    // The cases sit on the borders of the rules. A shop discount of 0 and one of 100 are both
    // refused while an empty one passes; a subsidy is refused from 100.01; with IPI 2 the code 300
    // is refused, 301 passes and so does none. Numbers come both as texts and as numbers, as a
    // reader may deliver either.
    const Caso casos[] = {
        {"grade em ordem", ChecaGradeManPro, grade, {}, "", 0, ""},
        {"meses sem validade leva à unidade", ChecaGradeManPro, grade, {{"TIPVAL", "2"}, {"VALIDA", 0}},
         "Informe a garantia/validade para a grade.", 1, "TIPVAL"},
        {"meses sem validade nula", ChecaGradeManPro, grade, {{"TIPVAL", "2"}, {"VALIDA", QVariant()}},
         "Informe a garantia/validade para a grade.", 1, "TIPVAL"},
        {"meses com validade", ChecaGradeManPro, grade, {{"TIPVAL", "2"}, {"VALIDA", "6"}}, "", 0, ""},
        {"sem unidade de venda", ChecaGradeManPro, grade, {{"UNIDAD", " "}}, "É necessário informar a unidade de venda.", 1, "UNIDAD"},
        {"sem unidade de compra", ChecaGradeManPro, grade, {{"UNIFOR", QVariant()}}, "É necessário informar a unidade de compra.", 2,
         "UNIFOR"},
        {"sem conversão", ChecaGradeManPro, grade, {{"VALCON", QVariant()}}, "É necessário informar o valor de conversão.", 2, "VALCON"},
        {"bônus zero", ChecaGradeManPro, grade, {{"QTDBON", "0"}}, "Quantidade bônus inválida para a grade.", 2, ""},
        {"usa bônus sem quantidade", ChecaGradeManPro, grade, {{"USABON", "T"}},
         "\"Quantidade bônus\" deve ser superior a ZERO para a grade que \"Usa bônus?\".", 2, ""},
        {"tolerância zero", ChecaGradeManPro, grade, {{"VLRTOLREP", "0.0000"}},
         "\"Valor da Margem de Tolerância\" deve ser superior a Zero.", 2, ""},
        {"parcelas negativas", ChecaGradeManPro, grade, {{"MAXPAR", -1}},
         "\"Máximo de parcelas\" da grade deve ser maior ou igual a Zero.", 2, ""},
        {"custo inicial sem motivo", ChecaSaldoManPro, {{"CODMUL", 0}}, {{"VLR_CM", "5"}},
         "Informe o Motivo para Custo Médio Inicial.", 1, "MOT_CM"},
        {"custo inicial de outro estoque", ChecaSaldoManPro, {{"CODMUL", 1}}, {{"VLR_CM", "5"}}, "", 0, ""},
        {"serviço sem descrição", ChecaProdutoServicoManPro, produto, {{"TIPPRO", "1"}}, "Informe a Descrição do Serviço.", 1, "CODSRV"},
        {"desconto da loja 100", ChecaProdutoServicoManPro, produto, {{"DESECO", 100}},
         "% de Desconto na Loja Virtual deve ser maior que 0% e menor que 100%.", 1, "DESECO"},
        {"desconto da loja 0", ChecaProdutoServicoManPro, produto, {{"DESECO", "0"}},
         "% de Desconto na Loja Virtual deve ser maior que 0% e menor que 100%.", 1, "DESECO"},
        {"desconto da loja vazio", ChecaProdutoServicoManPro, produto, {{"DESECO", QVariant()}}, "", 0, ""},
        {"PIS por valor negativo", tributos, produto, {{"VLRPIS", "-0.01"}}, "A alíquota de PIS por valor não pode ser negativa.", 1,
         "VLRPIS"},
        {"COFINS por valor sem a situação",
         tributos,
         produto,
         {{"VLRCOF", 2}},
         "Para informar a Alíquota de Cofins por Valor, a situação tributária do COFINS precisa ser \"03 - Ope. Trib. Alíq Und "
         "Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\".",
         1,
         "VLRCOF"},
        {"PIS situação 03 sem valor", tributos, produto, {{"SITPIS", "03"}},
         "A alíquota de PIS por valor não pode ser zero quando a situação tributária do PIS for \"03 - Ope. Trib. Alíq Und "
         "Med.Pro\".",
         1, "VLRPIS"},
        {"IPI isento com alíquota", tributos, produto, {{"SITIPI", "2"}, {"RESIPI", "3"}},
         "Código de Situação Tributária do IPI \"2 - Isento\" não deve conter Alíquota maior que zero.", 1, "SITIPI"},
        {"IPI 2 com enquadramento 300", tributos, produto, {{"SITIPI", "2"}, {"CODENQ", "300"}},
         "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.", 1, "CODENQ"},
        {"IPI 2 com enquadramento 301", tributos, produto, {{"SITIPI", "2"}, {"CODENQ", "301"}}, "", 0, ""},
        {"IPI 2 sem enquadramento", tributos, produto, {{"SITIPI", "2"}, {"CODENQ", QVariant()}}, "", 0, ""},
        {"IPI 54 com enquadramento 100", tributos, produto, {{"SITIPI", "54"}, {"CODENQ", "100"}},
         "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade.", 1, "CODENQ"},
        {"sem controle de estoque", tributos, produto, {{"ESTCHE", QVariant()}}, "Informe o Controle de Estoque (PDV).", 1, "ESTCHE"},
        {"subsídio acima de 100", tributos, produto, {{"SUBFRE", "100.01"}},
         "% Subsídio do Frete para Orçamento não pode ser maior que 100%", 1, "SUBFRE"},
        {"tributado sem alíquota (vazia conta como 0)", ChecaImpostoManPro, estado, {{"RESICM", QVariant()}},
         "Favor preencher Alíquota do ICMS", 1, "RESICM"},
        {"substituído sem MVA (vazio não é acima de 0)", ChecaImpostoManPro, estado, {{"SUBTRI", "3"}, {"MVAVEN", QVariant()}},
         "Favor preencher MVA interno", 1, "MVAVEN"},
        {"redução interestadual negativa", ChecaImpostoManPro, estado, {{"REDINT", "-1"}},
         "% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: AM.", 1, "REDINT"},
    };
    for (const Caso& c : casos) {
        QVariantMap linha = c.base;
        // Lays the changes over the base. A changed field with an empty QVariant stays in the map
        // but reads the same as a missing one, which is how the cases without a value are made.
        for (auto i = c.muda.begin(); i != c.muda.end(); ++i)
            linha[i.key()] = i.value();
        const TFalhaGravaManPro f = c.regra(Linha(linha));
        EXPECT_EQ(f.mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        // For a case that must pass, the empty message says it all; kind and field mean something
        // only when there is a failure.
        if (f.Falhou()) {
            EXPECT_EQ(f.tipo, c.tipo) << c.nome;
            EXPECT_EQ(f.campo, QString::fromLatin1(c.campo)) << c.nome;
        }
    }
}

TEST(ManProGravaRegras, LacunasTiposLegendasEAjuste)
{
    // Each gap of a supplier-tax row is a line of its own: CR LF, the label, the supplier and
    // the state of origin.
    const QVariantMap completa{{"ORIPRO", "0"},         {"ICMTIP", "0"}, {"PERICM_INT_ORIG", 12}, {"PERICM_INT_DEST", 18},
                               {"PERICM_FOR_DEST", 18}, {"REDICM", 0},   {"PERMVA", 30},          {"PERIPI", 0},
                               {"NOMCLI", "FORN"},      {"ULTNOM", "F"}, {"UF_ORI", "PR"}};
    // Zero is a filled-in value here: REDICM and PERIPI are 0 and ORIPRO is the text "0", yet no
    // gap is reported. A check for "greater than zero" would break this.
    EXPECT_TRUE(LacunasImpostoFornecedorManPro(Linha(completa)).isEmpty());
    QVariantMap falta = completa;
    falta["PERMVA"] = QVariant();
    // A text of blanks counts as a gap just like a null. The margin is emptied first and the
    // origin second, but the origin's line is expected first: the order is the rule's own, not
    // that of the changes.
    falta["ORIPRO"] = " ";
    EXPECT_EQ(LacunasImpostoFornecedorManPro(Linha(falta)),
              QStringLiteral("\r\n\"Origem do Produto\" não Informada para o Fornecedor: FORN F  na UF: PR"
                             "\r\n\"% MVA\" não Informado para o Fornecedor: FORN F  na UF: PR"));

    EXPECT_EQ(TipoReplicaManPro(QMetaType::QString), TTipoReplicaManPro::Texto);
    EXPECT_EQ(TipoReplicaManPro(QMetaType::Double), TTipoReplicaManPro::Real);
    EXPECT_EQ(TipoReplicaManPro(QMetaType::QDateTime), TTipoReplicaManPro::DataHora);
    EXPECT_EQ(TipoReplicaManPro(QMetaType::Bool), TTipoReplicaManPro::Logico);
    // Both integer types fall into the kind that replicate refuses, which the test with the
    // integer TEMREP column shows in the window.
    EXPECT_EQ(TipoReplicaManPro(QMetaType::Int), TTipoReplicaManPro::Outro);
    EXPECT_EQ(TipoReplicaManPro(QMetaType::LongLong), TTipoReplicaManPro::Outro);

    // The tilde in a column title marks a line break in the header and becomes a space in the
    // caption. The flag adds the words about the same NCM, used for columns copied only between
    // products that share it.
    EXPECT_EQ(LegendasReplicaManPro(QStringLiteral("Peso~Líquido"), false),
              (QStringList{"Replicar 'Peso Líquido' para todos", "Replicar 'Peso Líquido' para marcados"}));
    EXPECT_EQ(LegendasReplicaManPro(QStringLiteral("CEST"), true),
              (QStringList{"Replicar 'CEST' para todos de mesmo NCM", "Replicar 'CEST' para marcados de mesmo NCM"}));

    // The percentage is added to the cost: 50 with -10 gives 50 x 0.90 = 45, and 80 with 25 gives
    // 80 x 1.25 = 100.
    EXPECT_DOUBLE_EQ(CustoReposicaoAjustadoManPro(50, -10), 45);
    EXPECT_DOUBLE_EQ(CustoReposicaoAjustadoManPro(80, 25), 100);
    // Two separate corrections: one turns a backslash into a slash and leaves the apostrophe
    // alone, the other turns an apostrophe into a space. The product's description gets both, its
    // web text only the first.
    EXPECT_EQ(SemBarrasManPro(QStringLiteral("1\\2 D'A")), QStringLiteral("1/2 D'A"));
    EXPECT_EQ(SemApostrofosManPro(QStringLiteral("D'AGUA")), QStringLiteral("D AGUA"));
}

// ---------------------------------------------------------------------------------------
// The save

TEST_F(ManProGrava, OkGravaAsSeteTabelasEVoltaAosFiltros)
{
    Pesquisa();
    // Typed as the user does, one cell per tab (the scale tare is saved too).
    Vai(dm->qrDin_ProdutoGra, "REFPRO", "GV-CAD-V");
    // Typed with a decimal comma, as the window takes it; the database returns the same value with
    // a point, 0.250. The two cells typed in this row must still end up as a single update.
    DigitaCelula(janela->tabGrade, janela->GridProdutosGrade, "BALTAR", QStringLiteral("0,25"));
    DigitaCelula(janela->tabGrade, janela->GridProdutosGrade, "PESLIQ", QStringLiteral("1,5"));
    Vai(dm->qrDin_Produto, "CODMAT", "GV002");
    DigitaCelula(janela->tabProdutos, janela->GridProdutos, "DESECF", QStringLiteral("AGENDA ECF"));
    // The reference alone does not identify a stock row, as an item may have one per sub-stock;
    // the green notebook has both 0 and 1. Hence the second field.
    Vai(dm->qrDin_Saldo, {QStringLiteral("REFPRO"), QStringLiteral("CODMUL")}, {QStringLiteral("GV-AGE-V"), QStringLiteral("0")});
    DigitaCelula(janela->tabSaldo, janela->GridSaldo, "QTDMIN", QStringLiteral("7"));
    Vai(dm->qrDin_Fornecedor, "REFPRO", "GV-CAD-V");
    DigitaCelula(janela->tabFornecedor, janela->gd_Fornecedor, "FRESIM", QStringLiteral("1,1"));
    Vai(dm->qrDin_Precos, "REFPRO", "GV-EST-V");
    DigitaCelula(janela->tabPrecos, janela->gd_Precos, "PRECOV", QStringLiteral("8,9"));
    Vai(dm->qrDin_Impostos, "CODMAT", "GV002");
    DigitaCelula(janela->tabImpostosEst, janela->GridIE, "MVAVEN", QStringLiteral("33"));
    // The state row's columns that its grid does not show, as code sets them.
    Poe(dm->qrDin_Impostos, "CODFIS", 4);
    Poe(dm->qrDin_Impostos, "CODTRI", 5);
    Poe(dm->qrDin_Impostos, "ICMISE", QStringLiteral("T"));
    Vai(dm->qrDin_ImpostosFornecedor, "CODMAT", "GV001");
    DigitaCelula(janela->tabImpostosFornecedor, janela->GridImpostosFornecedores, "PERMVA", QStringLiteral("41"));
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();

    // F12 on a grid starts the save, the same one as the OK button. It is pressed on the last tab
    // used, so the save has to pick up the changes of the other tabs as well.
    Tecla(janela->GridImpostosFornecedores, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Joined into one text to check several columns together. If one of them were null the whole
    // result would be null and the comparison would fail. The number of decimals shown is that of
    // the columns.
    EXPECT_EQ(Texto("SELECT BALTAR || '/' || PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-CAD-V'"), "0.250/1.500");
    EXPECT_EQ(Texto("SELECT DESECF FROM ZV_PRO WHERE CODMAT = 'GV002'"), "AGENDA ECF");
    EXPECT_EQ(Valor("SELECT QTDMIN FROM ZV_SAL WHERE CODMAT = 'GV002' AND CODFIL = '001' AND CODMUL = 0").toDouble(), 7);
    EXPECT_EQ(Valor("SELECT FRESIM FROM ZV_PXF WHERE CODMAT = 'GV001' AND CODCOR = 9761").toDouble(), 1.1);
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE WHERE CODMAT = 'GV003'").toDouble(), 8.9);
    EXPECT_EQ(Texto("SELECT MVAVEN || '/' || CODFIS || '/' || CODTRI || '/' || ICMISE FROM ZV_IUF WHERE CODMAT = 'GV002'"),
              "33.0000/4/5/T");
    EXPECT_EQ(Valor("SELECT PERMVA FROM ZV_IFO WHERE CODMAT = 'GV001'").toDouble(), 41);
    // One update per changed row, nothing else written.
    EXPECT_EQ(Gravacoes(), (QStringList{"ZV_GRA=1", "ZV_IFO=1", "ZV_IUF=1", "ZV_PRE=1", "ZV_PRO=1", "ZV_PXF=1", "ZV_SAL=1"}));
    // Back to the filters, the sets closed.
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
    EXPECT_EQ(janela->pc_Tabelas->currentWidget(), janela->tabGrade);
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo, TConjuntoManPro::Fornecedor,
                              TConjuntoManPro::Precos, TConjuntoManPro::Impostos, TConjuntoManPro::ImpostosFornecedor})
        EXPECT_FALSE(dm->Conjunto(c)->Active());
    EXPECT_FALSE(dm->qrOrigem->Active());
    EXPECT_FALSE(dm->qr_MarcaProdutor->Active());
}

// One way of making the save stop. The preparation spoils pending rows after the search, and the
// other fields describe what the user must see: message, tab, column and row.
struct CasoChecagemGrava {
    const char* nome;
    std::function<void(TdmManPro*)> prepara;
    // Compared literally, except for the marker of three x, which sends the case to its own checks
    // because its message is built from several rows.
    QString mensagem;
    int tipo;
    const char* aba;     // the result tab shown after the message (the tab stays where it was when null)
    const char* campo;   // the column of the focused grid cell (none when null)
    const char* linha;   // a field=value of the row the grid is on
};

// Each check stops the save with its message, leads to its tab and cell, and nothing is written.
TEST_F(ManProGrava, CadaChecagemParaComMensagemAbaEFoco)
{
    // Finds the row by a key field, then sets the value; a null pointer stands for a null column.
    // It searches again on each call, so a case may call it twice for the same row.
    const auto poe = [](TZQuery* q, const char* campo, const char* valor, const char* chave, const char* qual) {
        Vai(q, chave, qual);
        Poe(q, campo, valor ? QVariant(QString::fromUtf8(valor)) : QVariant());
    };
    const QList<CasoChecagemGrava> casos{
        {"garantia em meses sem validade",
         [poe](TdmManPro* d) { poe(d->qrDin_ProdutoGra, "TIPVAL", "2", "REFPRO", "GV-AGE-V"); },
         "Informe a garantia/validade para a grade.", 1, "tabGrade", "TIPVAL", "REFPRO=GV-AGE-V"},
        {"sem unidade de compra", [poe](TdmManPro* d) { poe(d->qrDin_ProdutoGra, "UNIFOR", nullptr, "REFPRO", "GV-EST-V"); },
         "É necessário informar a unidade de compra.", 2, "tabGrade", "UNIFOR", "REFPRO=GV-EST-V"},
        {"bônus zero: sem troca de aba", [poe](TdmManPro* d) { poe(d->qrDin_ProdutoGra, "QTDBON", "0", "REFPRO", "GV-EST-V"); },
         "Quantidade bônus inválida para a grade.", 2, nullptr, nullptr, nullptr},
        {"referências que só diferem na caixa",
         [poe](TdmManPro* d) { poe(d->qrDin_ProdutoGra, "REFPRO", "gv-cad-v", "REFPRO", "GV-CAD-R"); },
         "Referência de produto duplicada.", 1, "tabGrade", "REFPRO", nullptr},
        {"custo médio inicial do estoque 0 sem motivo",
         [](TdmManPro* d) {
             Vai(d->qrDin_Saldo, {QStringLiteral("REFPRO"), QStringLiteral("CODMUL")}, {QStringLiteral("GV-AGE-V"), QStringLiteral("0")});
             Poe(d->qrDin_Saldo, "VLR_CM", 5);
         },
         "Informe o Motivo para Custo Médio Inicial.", 1, "tabSaldo", "MOT_CM", "REFPRO=GV-AGE-V"},
        {"desconto da loja de 100%", [poe](TdmManPro* d) { poe(d->qrDin_Produto, "DESECO", "100", "CODMAT", "GV003"); },
         "% de Desconto na Loja Virtual deve ser maior que 0% e menor que 100%.", 1, "tabProdutos", "DESECO", "CODMAT=GV003"},
        {"IPI 2 com enquadramento 300",
         [poe](TdmManPro* d) {
             poe(d->qrDin_Produto, "SITIPI", "2", "CODMAT", "GV002");
             poe(d->qrDin_Produto, "CODENQ", "300", "CODMAT", "GV002");
         },
         "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.", 1, "tabProdutos", "CODENQ", "CODMAT=GV002"},
        {"substituído sem MVA", [poe](TdmManPro* d) {
             poe(d->qrDin_Impostos, "SUBTRI", "3", "CODMAT", "GV002");
             poe(d->qrDin_Impostos, "MVAVEN", nullptr, "CODMAT", "GV002");
         },
         "Favor preencher MVA interno", 1, "tabImpostosEst", "MVAVEN", "CODMAT=GV002"},
        {"redução interestadual negativa", [poe](TdmManPro* d) { poe(d->qrDin_Impostos, "REDINT", "-1", "CODMAT", "GV003"); },
         "% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: AM.", 1,
         "tabImpostosEst", "REDINT", "CODMAT=GV003"},
        {"três linhas de impostos de fornecedor sem MVA",
         [](TdmManPro* d) {
             // Three of the four supplier-tax rows get the same gap. Unlike the other checks, this
             // one does not stop at the first row but gathers one line per gap into a single
             // message, so the three lines must arrive together.
             for (const char* p : {"GV001", "GV002", "GV003"}) {
                 Vai(d->qrDin_ImpostosFornecedor, "CODMAT", p);
                 Poe(d->qrDin_ImpostosFornecedor, "PERMVA", QVariant());
             }
         },
         QString(3, QLatin1Char('x')), 1, "tabImpostosFornecedor", nullptr, nullptr},
    };
    for (const CasoChecagemGrava& c : casos) {
        SCOPED_TRACE(c.nome);
        // From the second case on, the window is still editing the spoiled rows of the case
        // before. Cancelling throws them away, and the new search reads the untouched values from
        // the database. The confirmation is answered in advance.
        if (janela->EmEdicao()) {
            respostas = {idYes};
            janela->bt_Cancelar->click();
        }
        Pesquisa();
        // A change that a stopped save must not write; and the prices' tab in front.
        Vai(dm->qrDin_ProdutoGra, "REFPRO", "GV-CAD-V");
        Poe(dm->qrDin_ProdutoGra, "PESLIQ", 9);
        // None of the checks below leads to the prices tab, so a change of tab can be seen, and a
        // case without a tab of its own can prove that the tab stayed.
        janela->pc_Tabelas->setCurrentWidget(janela->tabPrecos);
        c.prepara(dm.get());
        // Cleared after the preparation, so that the single message counted below can only come
        // from the save.
        Limpa();
        Tecla(janela->gd_Precos, Qt::Key_F12);
        // Exactly one message: the save must give up at the first check that fails and not go on
        // to the next.
        ASSERT_EQ(mensagens.size(), 1) << mensagens.join(" | ").toStdString();
        if (c.mensagem == QString(3, QLatin1Char('x'))) {
            EXPECT_EQ(mensagens[0].count(QStringLiteral("\r\n\"% MVA\" não Informado para o Fornecedor: ")), 3)
                << mensagens[0].toStdString();
            // The line is put together from the supplier's name, its short name and the state of
            // origin of the row: FORNECEDOR GRAVA, FG and SP.
            EXPECT_TRUE(mensagens[0].contains(QStringLiteral("\"% MVA\" não Informado para o Fornecedor: FORNECEDOR GRAVA FG  na UF: SP")));
            EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("\r\n")));
        } else {
            EXPECT_EQ(mensagens[0], c.mensagem);
        }
        EXPECT_EQ(titulos, QStringList{"Aviso"});
        EXPECT_EQ(tipos, QList<int>{c.tipo});
        EXPECT_EQ(janela->pc_Tabelas->currentWidget()->objectName(), c.aba ? c.aba : "tabPrecos");
        if (c.campo) {
            // Message and tab are not enough: the keyboard focus must be in the grid of that tab
            // and the selected column must be the one to correct, so the user can type straight
            // away.
            TZGrade* g = janela->GradeAtiva();
            EXPECT_EQ(Foco(), g->objectName());
            EXPECT_EQ(g->CampoSelecionado().toUpper(), c.campo);
            if (c.linha) {
                const QStringList p = QString::fromLatin1(c.linha).split('=');
                EXPECT_EQ(g->DataSet()->FieldByName(p[0]).AsString().trimmed(), p[1]);
                // The set and the grid keep their positions separately. The record number counts
                // from 1 and the grid row from 0, and the two must point to the same item.
                EXPECT_EQ(g->currentIndex().row(), g->DataSet()->RecNo() - 1);
            }
        }
        EXPECT_TRUE(janela->EmEdicao());
        // The stopped save must lose nothing: the weight typed before is still pending in the set,
        // while the database keeps 0.2 and no update was counted.
        EXPECT_TRUE(dm->qrDin_ProdutoGra->UpdatesPending());
        EXPECT_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-CAD-V'").toDouble(), 0.2);
        EXPECT_TRUE(Gravacoes().isEmpty());
    }
}

// What the checks correct on the way stays after a stopped save and is written by the next one;
// what passes them is written.
TEST_F(ManProGrava, CorrecoesDasChecagensFicamESaoGravadas)
{
    Pesquisa();
    TZQuery* gra = dm->qrDin_ProdutoGra;
    Vai(gra, "REFPRO", "GV-EST-V");
    // A null here is not an error but is turned into "F" by the checks, as the discount on the
    // prices below is turned into 0.
    Poe(gra, "USABON", QVariant());
    Vai(dm->qrDin_Precos, "REFPRO", "GV-AGE-V");
    Poe(dm->qrDin_Precos, "DESIDE", QVariant());
    TZQuery* pro = dm->qrDin_Produto;
    Vai(pro, "CODMAT", "GV001");
    // Holds both a backslash and an apostrophe, to be compared with the web text that gets the
    // same two characters but keeps its apostrophe.
    Poe(pro, "DESMAT", QStringLiteral("GRAVA CADERNO 1\\2 D'AGUA"));
    Poe(pro, "DESWEB", QStringLiteral("Caderno d'água 1\\2"));
    Poe(pro, "SITIPI", QStringLiteral("2"));
    Poe(pro, "CODENQ", QStringLiteral("301"));
    // A grade row stopped by its units keeps its "Usa bônus?" as it is.
    Poe(gra, "UNIDAD", QVariant());
    Tecla(janela->GridProdutosGrade, Qt::Key_F12);
    ASSERT_EQ(mensagens, QStringList{"É necessário informar a unidade de venda."});
    // Still null: the correction of a row comes after the checks of its units, so a row stopped by
    // them has not been corrected yet.
    EXPECT_TRUE(gra->FieldByName(QStringLiteral("USABON")).IsNull());
    Limpa();
    Vai(gra, "REFPRO", "GV-EST-V");
    Poe(gra, "UNIDAD", QStringLiteral("UN"));
    // The state-tax check stops this save.
    Vai(dm->qrDin_Impostos, "CODMAT", "GV002");
    // The state taxes are checked after the grade, the prices and the products. Stopping there
    // shows what the earlier checks have already corrected in the sets, before a single row is
    // written.
    Poe(dm->qrDin_Impostos, "RESICM", QVariant());
    Tecla(janela->GridProdutosGrade, Qt::Key_F12);
    ASSERT_EQ(mensagens, QStringList{"Favor preencher Alíquota do ICMS"});
    Vai(gra, "REFPRO", "GV-EST-V");
    EXPECT_EQ(gra->FieldByName(QStringLiteral("USABON")).AsString(), "F");
    Vai(dm->qrDin_Precos, "REFPRO", "GV-AGE-V");
    EXPECT_EQ(dm->qrDin_Precos->FieldByName(QStringLiteral("DESIDE")).AsFloat(), 0);
    Vai(pro, "CODMAT", "GV001");
    EXPECT_EQ(pro->FieldByName(QStringLiteral("DESMAT")).AsString(), "GRAVA CADERNO 1/2 D AGUA");

    Limpa();
    // No search for the row is needed: the state-tax set is still on GV002, the row where the
    // check stopped.
    Poe(dm->qrDin_Impostos, "RESICM", 2);
    Tecla(janela->GridIE, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_EQ(Texto("SELECT USABON FROM ZV_GRA WHERE REFPRO = 'GV-EST-V'"), "F");
    EXPECT_EQ(Valor("SELECT DESIDE FROM ZV_PRE WHERE CODMAT = 'GV002'").toDouble(), 0);
    EXPECT_EQ(Texto("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = 'GV001'"), "GRAVA CADERNO 1/2 D AGUA");
    // The backslash became a slash but the apostrophe stayed, unlike in DESMAT, where d'água would
    // lose it.
    EXPECT_EQ(Texto("SELECT DESWEB FROM ZV_PRO WHERE CODMAT = 'GV001'"), "Caderno d'água 1/2");
    EXPECT_EQ(Texto("SELECT SITIPI || '/' || CODENQ FROM ZV_PRO WHERE CODMAT = 'GV001'"), "2/301");
    EXPECT_EQ(Valor("SELECT RESICM FROM ZV_IUF WHERE CODMAT = 'GV002'").toInt(), 2);
}

// A write the database refuses (a price) leaves nothing of the save behind; corrected, the next
// save writes each change once, in every table.
TEST_F(ManProGrava, FalhaNaGravacaoDesfazTudoERepetirGravaCadaAlteracaoUmaVez)
{
    Pesquisa();
    Vai(dm->qrDin_ProdutoGra, "REFPRO", "GV-AGE-V");
    Poe(dm->qrDin_ProdutoGra, "PESLIQ", 2);
    Vai(dm->qrDin_Produto, "CODMAT", "GV003");
    Poe(dm->qrDin_Produto, "DESECF", QStringLiteral("ESTOJO ECF"));
    // The catalogue sets no QTDMAX, so the starting value is read instead of assumed. The dash
    // keeps a null apart from an empty text when the two readings are compared.
    const QString saldo = QStringLiteral("SELECT COALESCE(QTDMAX::TEXT, '-') FROM ZV_SAL WHERE CODMAT = 'GV001' AND CODCOR = 9762 AND CODMUL = 0");
    const QString saldoAntes = Texto(saldo);
    Vai(dm->qrDin_Saldo, {QStringLiteral("REFPRO"), QStringLiteral("CODMUL")}, {QStringLiteral("GV-CAD-R"), QStringLiteral("0")});
    Poe(dm->qrDin_Saldo, "QTDMAX", 40);
    Vai(dm->qrDin_Fornecedor, "REFPRO", "GV-EST-V");
    Poe(dm->qrDin_Fornecedor, "FRESIM", 2);
    Vai(dm->qrDin_Impostos, "CODMAT", "GV001");
    Poe(dm->qrDin_Impostos, "MVAC04", 15);
    Vai(dm->qrDin_ImpostosFornecedor, "CODMAT", "GV002");
    Poe(dm->qrDin_ImpostosFornecedor, "PERIPI", 5);
    Vai(dm->qrDin_Precos, "REFPRO", "GV-MOD-V");
    // The check constraint of the structure script refuses exactly this value. The window's own
    // checks let it through, so the failure comes from the database in the middle of the writing,
    // after other tables have been written.
    DigitaCelula(janela->tabPrecos, janela->gd_Precos, "PRECOV", QStringLiteral("666"));

    // The error is shown by the application's handler once the transaction is gone: no set's
    // error handler (the database-error dialog) runs while the save still holds its locks.
    QStringList tratadosNaTransacao;
    // The handler only takes notes: which set called it and whether the transaction was still
    // open. It refers to local variables of the test, so it must be removed before they go out of
    // scope.
    DefineTratamentoErroAtualizacaoPadrao([&](TZQuery& q, const Exception&) {
        tratadosNaTransacao << q.objectName() + (dm->db_ManPro->InTransaction() ? QStringLiteral(" aberta") : QString());
    });
    bool falhou = false;
    try {
        // The exception is expected to pass through the key press and reach the test, as it would
        // reach the application's handler. A save that swallowed it would leave falhou false.
        Tecla(janela->gd_Precos, Qt::Key_F12);
    } catch (const Exception&) {
        falhou = true;
        // The rollback must have happened before the exception gets here. Otherwise an error
        // dialog would stay open while the rows remain locked for other users.
        EXPECT_FALSE(dm->db_ManPro->InTransaction());
    }
    DefineTratamentoErroAtualizacaoPadrao(nullptr);
    EXPECT_TRUE(falhou);
    EXPECT_TRUE(tratadosNaTransacao.isEmpty()) << tratadosNaTransacao.join(' ').toStdString();
    // Nothing of the grade, product, balance and supplier rows (written before the prices) stays.
    EXPECT_TRUE(Gravacoes().isEmpty()) << Gravacoes().join(' ').toStdString();
    // The trigger's notes are undone together with the save, so an empty count alone would not
    // tell an undone write from one never tried. The values themselves are compared as well.
    EXPECT_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-AGE-V'").toDouble(), 0.4);
    EXPECT_TRUE(Texto("SELECT DESECF FROM ZV_PRO WHERE CODMAT = 'GV003'").isEmpty());
    EXPECT_EQ(Texto(saldo), saldoAntes);
    // The window stays as it was, every change still pending.
    EXPECT_TRUE(janela->EmEdicao());
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo, TConjuntoManPro::Fornecedor,
                              TConjuntoManPro::Precos, TConjuntoManPro::Impostos, TConjuntoManPro::ImpostosFornecedor}) {
        ASSERT_TRUE(dm->Conjunto(c)->Active());
        // Checked for the seven sets, including those written before the failure. If one of them
        // had taken its rows as saved, the next save would skip them and the change would be lost
        // without a message.
        EXPECT_TRUE(dm->Conjunto(c)->UpdatesPending()) << int(c);
    }

    // The price corrected and OK again: every change once.
    Vai(dm->qrDin_Precos, "REFPRO", "GV-MOD-V");
    DigitaCelula(janela->tabPrecos, janela->gd_Precos, "PRECOV", QStringLiteral("66"));
    Tecla(janela->gd_Precos, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // One per table also shows that the first attempt left no count behind and that the retry did
    // not write a row twice.
    EXPECT_EQ(Gravacoes(), (QStringList{"ZV_GRA=1", "ZV_IFO=1", "ZV_IUF=1", "ZV_PRE=1", "ZV_PRO=1", "ZV_PXF=1", "ZV_SAL=1"}));
    EXPECT_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-AGE-V'").toDouble(), 2);
    EXPECT_EQ(Texto(saldo), "40.0000");
    EXPECT_EQ(Texto("SELECT DESECF FROM ZV_PRO WHERE CODMAT = 'GV003'"), "ESTOJO ECF");
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE WHERE CODMAT = 'GV004'").toDouble(), 66);
    EXPECT_EQ(Valor("SELECT PERIPI FROM ZV_IFO WHERE CODMAT = 'GV002'").toDouble(), 5);
    EXPECT_FALSE(janela->EmEdicao());
}

// ---------------------------------------------------------------------------------------
// Replicate

TEST_F(ManProGrava, ReplicaParaTodosOuMarcadosSemRegrasDeDigitacao)
{
    Pesquisa();
    TZQuery* gra = dm->qrDin_ProdutoGra;
    // The menu follows the column: its captions; off for a column that may not be typed.
    Vai(gra, "REFPRO", "GV-CAD-V");
    // The product's description is shown in the grade grid but not typed there, so there is
    // nothing to replicate from it.
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "DESMAT");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "PRECOM");
    EXPECT_TRUE(janela->bt_Replicar->isEnabled());
    EXPECT_EQ(janela->ReplicaremTodos1->text(), "Replicar 'Preço de Compra' para todos");
    EXPECT_EQ(janela->Replicarparamarcados1->text(), "Replicar 'Preço de Compra' para marcados");
    // It follows the row too: the warranty length is locked on a row whose unit controls none
    // and open on one with months, in the same column.
    Vai(gra, "REFPRO", "GV-AGE-V");
    // Only borrowed to unlock the length on this row. It is set back to "0" further down, since
    // months with a length of 0 would make the checks stop the save at the end of this test.
    Poe(gra, "TIPVAL", QStringLiteral("2"));
    Vai(gra, "REFPRO", "GV-CAD-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "VALIDA");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    Vai(gra, "REFPRO", "GV-AGE-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "VALIDA");
    EXPECT_TRUE(janela->bt_Replicar->isEnabled());
    Vai(gra, "REFPRO", "GV-CAD-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "VALIDA");
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    Vai(gra, "REFPRO", "GV-AGE-V");
    Poe(gra, "TIPVAL", QStringLiteral("0"));
    Vai(gra, "REFPRO", "GV-CAD-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "PRECOM");

    // To the marked rows only; no row marked: nothing, and nothing said.
    DigitaCelula(janela->tabGrade, janela->GridProdutosGrade, "PRECOM", QStringLiteral("6,5"));
    // Taken after the cell was typed, so it already holds the 6.5 of the current row. The
    // comparison shows that the command changed none of the others.
    const QStringList antes = Valores(gra, "PRECOM");
    janela->Replicarparamarcados1->trigger();
    EXPECT_EQ(Valores(gra, "PRECOM"), antes);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    const int marcada = Vai(gra, "REFPRO", "GV-AGE-V");
    // VIRTUAL is the column of the mark; a click on its cell marks the row.
    ClicaCelula(janela->GridProdutosGrade, Celula(janela->GridProdutosGrade, marcada - 1, QStringLiteral("VIRTUAL")));
    // The value copied is that of the current row, so the test must go back to the typed row after
    // marking the other one.
    Vai(gra, "REFPRO", "GV-CAD-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "PRECOM");
    janela->Replicarparamarcados1->trigger();
    Vai(gra, "REFPRO", "GV-AGE-V");
    EXPECT_EQ(gra->FieldByName(QStringLiteral("PRECOM")).AsFloat(), 6.5);
    Vai(gra, "REFPRO", "GV-EST-V");
    // Not marked, so it keeps the 3 of the catalogue.
    EXPECT_EQ(gra->FieldByName(QStringLiteral("PRECOM")).AsFloat(), 3);
    // The typing rules do not run: the copied cost keeps its origin (an order) and its link.
    Vai(gra, "REFPRO", "GV-AGE-V");
    EXPECT_EQ(gra->FieldByName(QStringLiteral("ORICUS")).AsString(), "P");
    // To every row, from the current one, which stays current.
    Vai(gra, "REFPRO", "GV-CAD-V");
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "PESLIQ");
    DigitaCelula(janela->tabGrade, janela->GridProdutosGrade, "PESLIQ", QStringLiteral("1,25"));
    janela->bt_Replicar->click();
    // As many times 1.25 as there are rows, the source included. The list is read without moving
    // the set, so the check of the current row that follows still says something about the
    // command.
    EXPECT_EQ(Valores(gra, "PESLIQ"), QStringList(gra->RecordCount(), QStringLiteral("1.25")));
    EXPECT_EQ(gra->FieldByName(QStringLiteral("REFPRO")).AsString(), "GV-CAD-V");
    // An integer column is not copied.
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "TEMREP");
    DigitaCelula(janela->tabGrade, janela->GridProdutosGrade, "TEMREP", QStringLiteral("9"));
    janela->ReplicaremTodos1->trigger();
    EXPECT_EQ(mensagens, QStringList{"Este tipo de dado não pode ser replicado."});
    // Only the typed row holds 9; the others keep the 3 of the catalogue, so the refusal left no
    // partial copy.
    EXPECT_EQ(Valores(gra, "TEMREP").count(QStringLiteral("9")), 1);

    Limpa();
    janela->bt_Ok->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT LIKE 'GV%' AND PESLIQ = 1.25").toInt(), 5);
    // The order number '  77' is trimmed for the comparison. Cost 6.5 with origin P and the order
    // still linked is what replicating leaves; only the cost itself was copied.
    EXPECT_EQ(Texto("SELECT PRECOM || '/' || ORICUS || '/' || TRIM(NUMPED) FROM ZV_GRA WHERE REFPRO = 'GV-AGE-V'"), "6.5000/P/77");
}

TEST_F(ManProGrava, ReplicaColunasDeConsultaEPares)
{
    Pesquisa();
    TZQuery* pro = dm->qrDin_Produto;
    // The brand reaches only the products of the same producer.
    Vai(pro, "CODMAT", "GV001");
    Seleciona(janela->tabProdutos, janela->GridProdutos, "DESMAR");
    janela->ReplicaremTodos1->trigger();
    // The source is GV001 with producer 9981. GV002 has the same producer and gets the brand,
    // GV003 has producer 9982 and keeps its own, and GV004 has no producer and stays empty.
    EXPECT_EQ(Valores(pro, "DESMAR"), (QStringList{"MARCA GRAVA", "MARCA GRAVA", "MARCA OUTRA", ""}));
    // The item number, which is the key saved for the brand, has to travel with the name. The 1 in
    // the third row is GV003's own, not a copy.
    EXPECT_EQ(Valores(pro, "ITEMAR"), (QStringList{"1", "1", "1", ""}));
    // The CEST of the same NCM only, as its captions say.
    Vai(pro, "CODMAT", "GV001");
    Poe(pro, "CODCES", QStringLiteral("2104700"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "CODCES");
    EXPECT_EQ(janela->ReplicaremTodos1->text(), "Replicar 'CEST' para todos de mesmo NCM");
    janela->ReplicaremTodos1->trigger();
    // GV001 and GV002 share the NCM 48209999, while the other two products have different ones and
    // stay empty.
    EXPECT_EQ(Valores(pro, "CODCES"), (QStringList{"2104700", "2104700", "", ""}));
    // The PIS and COFINS situations go together.
    Poe(pro, "SITPIS", QStringLiteral("50"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "SITPIS");
    janela->ReplicaremTodos1->trigger();
    // Only SITPIS was set and copied, yet SITCOF follows in the four rows, the source included.
    EXPECT_EQ(Valores(pro, "SITCOF"), QStringList(4, QStringLiteral("50")));
    // The classification brings its key from the classes' list.
    Vai(pro, "CODMAT", "GV001");
    Poe(pro, "DESCLA", QStringLiteral("MERCEARIA"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "DESCLA");
    janela->ReplicaremTodos1->trigger();
    // The test sets the name alone; the 2 is looked up from it. A copy of the name without its key
    // would show the right text and save the wrong class.
    EXPECT_EQ(Valores(pro, "SEQCLA"), QStringList(4, QStringLiteral("2")));
    // A stock account brings its key along with its title.
    Poe(pro, "FILCTA_VENEST", QStringLiteral("001"));
    Poe(pro, "SEQCTA_VENEST", QStringLiteral("10"));
    Poe(pro, "TIPCTA_VENEST", QStringLiteral("G"));
    Poe(pro, "TITCTA_VENEST", QStringLiteral("CONTA GRAVA"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "TITCTA_VENEST");
    janela->ReplicaremTodos1->trigger();
    EXPECT_EQ(Valores(pro, "SEQCTA_VENEST"), QStringList(4, QStringLiteral("10")));
    EXPECT_EQ(Valores(pro, "TITCTA_VENEST"), QStringList(4, QStringLiteral("CONTA GRAVA")));
    // The type: services take the fiscal purpose 9; back to material, a service description goes.
    Poe(pro, "TIPPRO", QStringLiteral("1"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "TIPPRO");
    janela->ReplicaremTodos1->trigger();
    EXPECT_EQ(Valores(pro, "CODFPS"), QStringList(4, QStringLiteral("9")));
    Vai(pro, "CODMAT", "GV002");
    // Given to a row other than the source, to show that the return to material clears the service
    // description in the target rows.
    Poe(pro, "CODSRV", QStringLiteral("0101"));
    Vai(pro, "CODMAT", "GV003");
    Poe(pro, "TIPPRO", QStringLiteral("0"));
    Seleciona(janela->tabProdutos, janela->GridProdutos, "TIPPRO");
    janela->ReplicaremTodos1->trigger();
    EXPECT_EQ(Valores(pro, "TIPPRO"), QStringList(4, QStringLiteral("0")));
    EXPECT_EQ(Valores(pro, "CODSRV"), QStringList(4, QString()));
    // A producer brings its key and takes the brand of another producer away.
    Vai(pro, "CODMAT", "GV003");
    Seleciona(janela->tabProdutos, janela->GridProdutos, "PRODUTOR");
    janela->ReplicaremTodos1->trigger();
    // The four products now share one producer, including GV004, which had none.
    EXPECT_EQ(Valores(pro, "CODMAR"), QStringList(4, QStringLiteral("9982")));
    // The brands of GV001 and GV002 belonged to the old producer and would be invalid under the
    // new one, so they are gone. GV003 keeps its brand, as it already had this producer.
    EXPECT_EQ(Valores(pro, "DESMAR"), (QStringList{"", "", "MARCA OUTRA", ""}));
    // An empty brand clears every row's.
    Vai(pro, "CODMAT", "GV004");
    Seleciona(janela->tabProdutos, janela->GridProdutos, "DESMAR");
    janela->ReplicaremTodos1->trigger();
    // An empty source is copied too instead of being ignored. It reaches GV003 because by now the
    // four products have the same producer.
    EXPECT_EQ(Valores(pro, "ITEMAR"), QStringList(4, QString()));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();

    janela->bt_Ok->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Reads per product as producer, brand item, CEST and the two situations side by side: 9982, a
    // dash for no brand, 2104700 and 50 with 50.
    EXPECT_EQ(Texto("SELECT STRING_AGG(TRIM(CODMAR) || ':' || COALESCE(ITEMAR::TEXT, '-') || ':' || COALESCE(CODCES, '-') || ':' "
                    "|| SITPIS || SITCOF, ' ' ORDER BY CODMAT) FROM ZV_PRO WHERE CODMAT LIKE 'GV%'"),
              "9982:-:2104700:5050 9982:-:2104700:5050 9982:-:-:5050 9982:-:-:5050");
    // Reads per product as class 2, account 10 with type G, then type 0 next to purpose 9, and a
    // dash for no service. The 9 stays after the return to material; only the service description
    // is cleared.
    EXPECT_EQ(Texto("SELECT STRING_AGG(TRIM(SEQCLA) || ':' || TRIM(SEQCTA_VENEST) || TIPCTA_VENEST || ':' || TIPPRO || CODFPS || ':' "
                    "|| COALESCE(CODSRV, '-'), ' ' ORDER BY CODMAT) FROM ZV_PRO WHERE CODMAT LIKE 'GV%'"),
              "2:10G:09:- 2:10G:09:- 2:10G:09:- 2:10G:09:-");
}

TEST_F(ManProGrava, ReplicaSaldoSoDoEstoqueZeroEImpostosSemProdutoModelo)
{
    Pesquisa();
    // The opening average cost: stock kind 0 only.
    TZQuery* sal = dm->qrDin_Saldo;
    Vai(sal, {QStringLiteral("REFPRO"), QStringLiteral("CODMUL")}, {QStringLiteral("GV-CAD-V"), QStringLiteral("0")});
    Poe(sal, "QTD_CM", 4);
    // Quantity and reason are two columns, so they are replicated one after the other, each with
    // its own selection.
    Poe(sal, "MOT_CM", QStringLiteral("ABERTURA"));
    Seleciona(janela->tabSaldo, janela->GridSaldo, "QTD_CM");
    janela->ReplicaremTodos1->trigger();
    Seleciona(janela->tabSaldo, janela->GridSaldo, "MOT_CM");
    janela->ReplicaremTodos1->trigger();
    // The quantity must be null exactly where the sub-stock is not 0. The notebook's row in
    // sub-stock 1 is what puts this to the test, as it would otherwise have received the 4.
    for (sal->First(); !sal->Eof(); sal->Next())
        EXPECT_EQ(sal->FieldByName(QStringLiteral("QTD_CM")).IsNull(), sal->FieldByName(QStringLiteral("CODMUL")).AsInteger() != 0);
    // The state taxes: the NCM's model product keeps its own.
    TZQuery* iuf = dm->qrDin_Impostos;
    Vai(iuf, "CODMAT", "GV001");
    Poe(iuf, "MVAC12", 44);
    Seleciona(janela->tabImpostosEst, janela->GridIE, "MVAC12");
    janela->ReplicaremTodos1->trigger();
    // GV003's row is for AM and the source's for SP, yet it is expected to receive the 44: the
    // state does not limit the copy, only the model product is left out. An empty value reads as 0
    // through AsFloat.
    for (iuf->First(); !iuf->Eof(); iuf->Next())
        EXPECT_EQ(iuf->FieldByName(QStringLiteral("MVAC12")).AsFloat(),
                  iuf->FieldByName(QStringLiteral("CODMAT")).AsString() == QLatin1String("GV004") ? 0 : 44);
    // A simulated price brings its net price along (the diary's 10% discount).
    TZQuery* pxf = dm->qrDin_Fornecedor;
    Vai(pxf, "REFPRO", "GV-EST-V");
    Seleciona(janela->tabFornecedor, janela->gd_Fornecedor, "PRESIM");
    janela->ReplicaremTodos1->trigger();
    Vai(pxf, "REFPRO", "GV-AGE-V");
    EXPECT_DOUBLE_EQ(pxf->FieldByName(QStringLiteral("PRESIM")).AsFloat(), 30);
    // The net price is worked out again with the discount of the target row: 30 less 10% gives 27.
    // Copying the net price of the source, which has no discount, would give 30.
    EXPECT_DOUBLE_EQ(pxf->FieldByName(QStringLiteral("PRELIQ")).AsFloat(), 27);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    janela->bt_Ok->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODMUL || ':' || COALESCE(QTD_CM::TEXT, '-'), ' ' ORDER BY CODMUL) FROM ZV_SAL "
                    "WHERE CODMAT = 'GV001' AND CODCOR = 9761"),
              "0:4.0000 1:-");
    // Three of the four: the notebook, the diary and the pencil case, without the model product.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IUF WHERE CODMAT LIKE 'GV%' AND MVAC12 = 44").toInt(), 3);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXF WHERE CODMAT LIKE 'GV%' AND PRESIM = 30").toInt(), 3);
}

TEST_F(ManProGrava, AjusteDoCustoDeReposicao)
{
    Pesquisa();
    TZQuery* gra = dm->qrDin_ProdutoGra;
    // Only on the replacement cost's column.
    Vai(gra, "REFPRO", "GV-CAD-V");
    // The adjustment is tied to the selected column, so the percentage box and its menu entries
    // are off while another cost is selected.
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "PRECOM");
    EXPECT_FALSE(janela->se_PercAjuste->isEnabled());
    EXPECT_FALSE(janela->ReplicarAjCustodeReposioparatodos1->isEnabled());
    Seleciona(janela->tabGrade, janela->GridProdutosGrade, "CUSREP");
    ASSERT_TRUE(janela->se_PercAjuste->isEnabled());
    EXPECT_TRUE(janela->ReplicarAjCustodeReposioparamarcados1->isEnabled());
    // -10 % on every row: 50 gives 45; a row without a replacement cost stays without.
    janela->se_PercAjuste->setValue(-10);
    janela->ReplicarAjCustodeReposioparatodos1->trigger();
    Vai(gra, "REFPRO", "GV-CAD-V");
    EXPECT_DOUBLE_EQ(gra->FieldByName(QStringLiteral("CUSREP")).AsFloat(), 45);
    Vai(gra, "REFPRO", "GV-CAD-R");
    // Null times a percentage must stay null; a 0 here would be saved as a real cost.
    EXPECT_TRUE(gra->FieldByName(QStringLiteral("CUSREP")).IsNull());
    // The percentage goes back to 0 after use, so pressing the command again does not lower the
    // costs a second time.
    EXPECT_EQ(janela->se_PercAjuste->value(), 0);
    // +25 % on the marked row only.
    const int marcada = Vai(gra, "REFPRO", "GV-AGE-V");
    ClicaCelula(janela->GridProdutosGrade, Celula(janela->GridProdutosGrade, marcada - 1, QStringLiteral("VIRTUAL")));
    janela->se_PercAjuste->setValue(25);
    janela->ReplicarAjCustodeReposioparamarcados1->trigger();
    // The diary had 80 and the first adjustment left 72; 25% on top gives 90. The adjustments add
    // up on the pending value, not on the one in the database.
    EXPECT_DOUBLE_EQ(gra->FieldByName(QStringLiteral("CUSREP")).AsFloat(), 90);
    Vai(gra, "REFPRO", "GV-EST-V");
    // Not marked, so only the first adjustment counts: 30 less 10% is 27.
    EXPECT_DOUBLE_EQ(gra->FieldByName(QStringLiteral("CUSREP")).AsFloat(), 27);
    janela->bt_Ok->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The dash is the notebook's red item, saved without a cost. The model product went from 90 to
    // 81, so unlike the state taxes this command does not leave it out.
    EXPECT_EQ(Texto("SELECT STRING_AGG(REFPRO || ':' || COALESCE(CUSREP::TEXT, '-'), ' ' ORDER BY REFPRO) FROM ZV_GRA "
                    "WHERE CODMAT LIKE 'GV%'"),
              "GV-AGE-V:90.0000 GV-CAD-R:- GV-CAD-V:45.0000 GV-EST-V:27.0000 GV-MOD-V:81.0000");
}

// ---------------------------------------------------------------------------------------
// Save and form prices by simulation

TEST_F(ManProGrava, SalvarEFormarPrecoPorSimulacao)
{
    Pesquisa();
    Vai(dm->qrDin_ProdutoGra, "REFPRO", "GV-CAD-V");
    // A pending change that serves as a probe: the weight in the database tells whether the
    // command has saved or stopped before saving.
    Poe(dm->qrDin_ProdutoGra, "PESLIQ", 3);
    // Switched off in the configuration: the warning only.
    janela->SalvareFormarPrecoSim->trigger();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Formação por Preço Simulado não está ativada na base.")));
    EXPECT_TRUE(janela->EmEdicao());

    // On, with no supplier row marked "Formar preço?": nothing to form, nothing saved.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T'"));
    janela->pc_Tabelas->setCurrentWidget(janela->tabFornecedor);
    // Clears the marks while the sets stay open; without them there is no reference to hand to the
    // price formation, so the command ends in a message.
    janela->DesmarcartodosFormarpreco1->trigger();
    Limpa();
    janela->SalvareFormarPrecoSim->trigger();
    EXPECT_EQ(mensagens, QStringList{"Não foi selecionado nenhum filtro para formação de preço de venda."});
    // Marked, one of them without a simulated price: led to it.
    janela->MarcartodosFormarpreco1->trigger();
    TZQuery* pxf = dm->qrDin_Fornecedor;
    Vai(pxf, "REFPRO", "GV-AGE-V");
    Poe(pxf, "PRESIM", 0);
    // Another tab in front, so that the jump to the supplier tab comes from the command and not
    // from the test.
    janela->pc_Tabelas->setCurrentWidget(janela->tabGrade);
    Limpa();
    janela->SalvareFormarPrecoSim->trigger();
    EXPECT_EQ(mensagens, QStringList{"É necessário que todos os itens tenham \"Preço Simulado\" maior que zero."});
    EXPECT_EQ(janela->pc_Tabelas->currentWidget(), janela->tabFornecedor);
    EXPECT_EQ(Foco(), "gd_Fornecedor");
    EXPECT_EQ(janela->gd_Fornecedor->CampoSelecionado().toUpper(), "PRESIM");
    EXPECT_EQ(pxf->FieldByName(QStringLiteral("REFPRO")).AsString(), "GV-AGE-V");
    // The simulated prices are checked before the save: the weight is still 0.2 and no price
    // window was opened.
    EXPECT_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-CAD-V'").toDouble(), 0.2);
    EXPECT_FALSE(frmFmcPre);

    // The diary unmarked: the save, the simulation queue worked, the price formation on the
    // marked references.
    Vai(pxf, "REFPRO", "GV-AGE-V");
    // Without its mark the diary is left out of the check, so its simulated price of 0 no longer
    // stands in the way.
    Poe(pxf, "FORPRE", QStringLiteral("F"));
    Vai(pxf, "REFPRO", "GV-CAD-V");
    Poe(pxf, "PRESIM", 12);
    Limpa();
    janela->SalvareFormarPrecoSim->trigger();
    EXPECT_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'GV-CAD-V'").toDouble(), 3);
    EXPECT_EQ(Valor("SELECT PRESIM FROM ZV_PXF WHERE CODMAT = 'GV001'").toDouble(), 12);
    EXPECT_FALSE(janela->EmEdicao());
    // No row may be left with FLGEST 'N'. The catalogue script empties this table, so a row found
    // here could only come from this save.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TM_IFC WHERE FLGEST = 'N'").toInt(), 0);
    // The window stays open after the command; TearDown closes it before the main one.
    ASSERT_TRUE(frmFmcPre);
    EXPECT_EQ(FormacaoPrecoExterna, 1);
    // The references come quoted and separated by commas, as a list that fits an SQL IN. The diary
    // is missing because its mark was removed.
    EXPECT_EQ(FormacaoPrecoReferencias, "'GV-CAD-V','GV-EST-V'");
}

} // namespace
