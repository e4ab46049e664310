// "Formação de preço pelo custo" driven offscreen as an analyst uses it, over a small fixture:
// the pen FMC-1 (psychological price, department 2, class 1 "1", last formed on 10/01/2026),
// the pencil FMC-2 and the eraser FMC'3 (its reference holds a quote), priced in the active
// table 9911 "FMC VAREJO" and the pen also in the inactive 9912 "FMC ATACADO" (multiplier
// 1,5). Supplier 9921 sold the pen in NF 9201 (series 1, no subseries, with a discount) and
// the pen and the eraser in NF 9202 (series 1, subseries 2, with ICMS ST); supplier 9922 the
// pencil in NF 9203. The register rows come from each item's supplier.
//
// Searched from purchases and from the register with every filter and ordering, the checks'
// messages in their order, typed values with their undo, acceptance across documents, every
// "P&rogramar" variant and a zero price checked in TW_PRE, ZV_PRE and ZV_GRA, cancelling and
// closing, the INI page, the detail pages' signs, the pending-update window, the external
// entry from the product register and with a references list, and the window opened from the
// menu of the started program.
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVDFMCPRE.h"
#include "ZVFFMCPR.h"
#include "ZVFPRINC.h"
#include "ZVRFMCPRE.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesTela.h"
#include "ZVUIniLocal.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

// gtest looks this printer up through QString's own namespace, the global one, so it has to stay
// outside the anonymous namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// The pen's price of 1000 lies far above what its cost gives and the 0.5 of the other price rows
// far below, so the variation filter can tell them apart by sign. Purchase and entry dates differ
// in each document, which lets the date filters be tested separately. TM_IFC is emptied so that no
// update is pending at the start.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
DELETE FROM TM_IFC;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, FILEND, NUMEND) VALUES
    ('001', '  9921', 'FORNECEDOR FMC UM', '001', 1), ('001', '  9922', 'FORNECEDOR FMC DOIS', '001', 1);
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9921', 'F'), ('001', '  9922', 'F');
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, SIGEST) VALUES
    ('001', '  9921', '001', 1, 'SP'), ('001', '  9921', '001', 2, 'RJ'), ('001', '  9922', '001', 1, 'PR');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, DEPART, CLASS1, SUBFED) VALUES
    ('001', 'FMC01', 'FMC', 'FORMACAO CANETA', 'AZUL', '0', 1, 2, 1, 'T'),
    ('001', 'FMC02', 'FMC', 'FORMACAO LAPIS', 'PRETO', '0', 1, 1, 2, 'F'),
    ('001', 'FMC03', 'FMC', 'FORMACAO BORRACHA', 'BRANCA', '0', 1, 1, 2, 'F');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, PREPSI, PERLUC,
                    MARKUP, DATFPV) VALUES
    ('001', 'FMC01', 0, 0, 'FMC-1', '001', 1, 'T', 'AZ', 'U', 'T', 20, 40, TIMESTAMP '2026-01-10 00:00:00'),
    ('001', 'FMC02', 0, 0, 'FMC-2', '001', 1, 'T', 'PT', 'U', 'F', 30, 35, NULL),
    ('001', 'FMC03', 0, 0, 'FMC''3', '001', 1, 'T', 'BR', 'U', 'F', 10, 20, NULL);
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES ('001', 9911, 'FMC VAREJO', 0), ('001', 9912, 'FMC ATACADO', -1);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP, PERLUC, MARKUP) VALUES
    ('001', 'FMC01', 0, 0, '001', 9911, 1000, 0, 'T', 1, 20, 40),
    ('001', 'FMC01', 0, 0, '001', 9912, 0.5, 0, 'T', 1.5, 25, 50),
    ('001', 'FMC02', 0, 0, '001', 9911, 0.5, 0, 'T', 1, 30, 35),
    ('001', 'FMC03', 0, 0, '001', 9911, 0.5, 0, 'T', 1, 10, 20);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM, ATU_EM) VALUES
    ('001', 'FMC01', 0, 0, '001', '  9921', 10, TIMESTAMP '2026-08-10 10:00:00'),
    ('001', 'FMC02', 0, 0, '001', '  9922', 8, TIMESTAMP '2026-07-01 10:00:00'),
    ('001', 'FMC03', 0, 0, '001', '  9921', 6, TIMESTAMP '2026-08-11 10:00:00');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, ATU_EM,
                    CODMOE, VLRTOT, DESCON, VLRLIQ, UFNOTA, ATUCUS, DOCUME, OBSERV) VALUES
    ('001', '    992101', '001', '  9921', '1', NULL, '     9201', 'E', 'A', TIMESTAMP '2026-10-01 00:00:00',
     TIMESTAMP '2026-10-05 00:00:00', TIMESTAMP '2026-10-06 09:00:00', 0, 100, -10, 90, 'SP', 'T', 'NF 9201',
     'Entrega parcial'),
    ('001', '    992102', '001', '  9921', '1', '  2', '     9202', 'E', 'A', TIMESTAMP '2026-11-01 00:00:00',
     TIMESTAMP '2026-11-03 00:00:00', TIMESTAMP '2026-11-04 09:00:00', 0, 160, 0, 160, 'SP', 'T', 'NF 9202', NULL),
    ('001', '    992103', '001', '  9922', '2', NULL, '     9203', 'E', 'A', TIMESTAMP '2026-09-01 00:00:00',
     TIMESTAMP '2026-09-02 00:00:00', TIMESTAMP '2026-09-02 09:00:00', 0, 50, 0, 50, 'PR', 'T', 'NF 9203', NULL);
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITMOV, CODMUL, COM_DATOPE,
                    VLR_ST) VALUES
    ('001', '    992101', 1, '001', 'FMC01', 0, 0, 10, 100, 'N', 0, TIMESTAMP '2026-10-05 00:00:00', 0),
    ('001', '    992102', 1, '001', 'FMC01', 0, 0, 10, 120, 'N', 0, TIMESTAMP '2026-11-03 00:00:00', 5),
    ('001', '    992102', 2, '001', 'FMC03', 0, 0, 4, 40, 'N', 0, TIMESTAMP '2026-11-03 00:00:00', 0),
    ('001', '    992103', 1, '001', 'FMC02', 0, 0, 5, 50, 'N', 0, TIMESTAMP '2026-09-02 00:00:00', 0);
)SQL";

// Runs the event loop for at least the given time, so that posted events and timers get their
// turn; each pass is limited to 10 ms to keep the total close to what was asked.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Qt's word that a cell editor was handed in or closed after the grid had already dropped
// it (the rows reloaded under it): the keyboard is then left on a hidden editor.
QStringList* s_editoresPerdidos = nullptr;
// The handler in force before the test, called for every message and put back by TearDown.
QtMessageHandler s_tratadorAnterior = nullptr;
// A message handler is a plain function pointer and cannot capture anything, so it reaches the
// running test's list through s_editoresPerdidos, which is null outside a test.
void GuardaEditorPerdido(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (s_editoresPerdidos && texto.contains(QLatin1String("does not belong to this view")))
        *s_editoresPerdidos << texto;
    // Passed on in either case, so that collecting a warning does not hide it from the log.
    if (s_tratadorAnterior)
        s_tratadorAnterior(tipo, contexto, texto);
}

// The database is shared by the whole suite and the tests really write to it, so SetUp resets the
// tables and globals that other tests change. The window deletes itself on closing, hence the
// QPointer; dm belongs to the fixture and is given to the windows opened by Abre. The helpers are
// public because the functions in the case tables call them from outside the class.
class FormacaoPreco : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The local INI of the window's filter page lives in a folder of this suite.
        s_pasta = std::make_unique<QTemporaryDir>();
        // Set before the base set-up, so that whatever asks for the temporary folder from then on
        // gets this one.
        qputenv("TMPDIR", s_pasta->path().toUtf8());
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }
    static void TearDownTestSuite()
    {
        // The folder is removed last, once the base has finished with the database.
        ZVDatabaseTest::TearDownTestSuite();
        s_pasta.reset();
    }

public:
    void SetUp() override
    {
        mensagens.clear();
        titulos.clear();
        respostas.clear();
        // Texts and titles go to two parallel lists, so a test can compare the texts alone. A
        // queued answer is used first; without one, type 3 and above gets Yes and the rest get OK.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  7");
        ApelidoUsuario = QStringLiteral("GERENTE");
        LimpaEstadoPaineis();
        // These three globals carry the external entry's request and live longer than a window, so
        // one test's simulation would otherwise narrow the next test's search.
        FormacaoPrecoExterna = 0;
        FormacaoPrecoReferencias.clear();
        ProdutoFormacaoPreco = {};
        // Several tests switch the simulated price off, and programming leaves rows in TW_PRE;
        // both are put back here so that the tests do not depend on their order.
        for (const char* sql : {"DELETE FROM TW_PRE", "DELETE FROM TM_IFC", "UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T'"})
            Conexao()->ExecSQL(QString::fromLatin1(sql));
        dm = std::make_unique<TdmFmcPre>(nullptr, Conexao());
        editoresPerdidos.clear();
        s_editoresPerdidos = &editoresPerdidos;
        // Installed at the end of the set-up, after the list it writes to has been cleared and
        // made reachable.
        s_tratadorAnterior = qInstallMessageHandler(GuardaEditorPerdido);
    }
    void TearDown() override
    {
        // Closing with an accepted row asks whether to save. No is queued for each of the two
        // windows that may be open, so that the clean-up programmes nothing.
        respostas = {idNo, idNo};
        // frmFmcPre covers a window opened by the external entry that the test did not store in
        // janela.
        for (QPointer<TfrmFmcPre> j : {janela, QPointer<TfrmFmcPre>(frmFmcPre)})
            if (j)
                j->close();
        // Closing only posts the deletion. No event loop is running here, so it is delivered by
        // hand; otherwise the window could outlive the data module it uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineTesteImpressoraFormacaoPreco(nullptr);
        qInstallMessageHandler(s_tratadorAnterior);
        s_editoresPerdidos = nullptr;
        // Checked after the windows are closed, so that an editor lost while closing fails the
        // test as well.
        EXPECT_TRUE(editoresPerdidos.isEmpty()) << editoresPerdidos.join(QLatin1Char('\n')).toStdString();
    }

    TfrmFmcPre* Abre()
    {
        if (janela) {
            // No answers the question a window with accepted rows asks on closing. The queue is
            // emptied afterwards, so a test has to queue its own answers after calling Abre.
            respostas = {idNo};
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            respostas.clear();
        }
        janela = TfrmFmcPre::Cria(nullptr, dm.get());
        // Cria may return no window, which is why the tests wrap Abre in ASSERT_TRUE. Messages are
        // not cleared here.
        if (janela)
            Ativa(janela);
        return janela;
    }
    TZQuery* Q() const { return dm->qrDin_ItensCompra; }
    TZGrade* G() const { return janela->grdItens; }
    void Pesquisa() { janela->btPesquisar->click(); }
    // The filter page shown, so that its fields take the focus as a person types.
    void Pagina(QWidget* pagina) { janela->pcFiltros->setCurrentWidget(pagina); }
    // Leaves the queued answers alone.
    void Limpa()
    {
        mensagens.clear();
        titulos.clear();
    }
    void Fornecedor(const QString& codigo)
    {
        Pagina(janela->tsDadosSobre);
        // A click toggles the box, so it is clicked only when it is off; that lets the helper be
        // called again on the same window.
        if (!janela->ckFornecedor->isChecked())
            janela->ckFornecedor->click();
        janela->cbFilFor->setCurrentIndex(janela->cbFilFor->findData(QStringLiteral("001")));
        // Leaving the field is what loads the supplier and pads the code: "9921" becomes "  9921".
        DigitaESai(janela->edCodFor, codigo);
    }
    void Modo(const char* codigo, const QString& tabela = QString())
    {
        // Chosen by the item's code: "T" lists every table, "S" only the one named and "E" all but
        // that one. Without a call the window lists the active tables.
        janela->cbModoTabela->setCurrentIndex(janela->cbModoTabela->findData(QString::fromLatin1(codigo)));
        if (!tabela.isEmpty())
            janela->cbTabela->setCurrentIndex(janela->cbTabela->findText(tabela));
    }
    // The rows listed as "REFPRO/CODPRE/NUMNOT" (NUMNOT "-" for the register's rows).
    QStringList Linhas() const
    {
        QStringList r;
        // After a cancelled or fruitless search the dataset is closed, and the list is then empty
        // instead of being read.
        if (!Q()->Active())
            return r;
        // The column positions are looked up once, before the loop over the rows.
        const int ref = Q()->IndiceCampo(QStringLiteral("REFPRO")), pre = Q()->IndiceCampo(QStringLiteral("CODPRE")),
                  nota = Q()->IndiceCampo(QStringLiteral("NUMNOT"));
        for (int i = 0; i < Q()->RecordCount(); ++i) {
            const QString n = Q()->ValorLinha(i, nota).toString().trimmed();
            r << Q()->ValorLinha(i, ref).toString() + QLatin1Char('/') + Q()->ValorLinha(i, pre).toString() + QLatin1Char('/')
                     + (n.isEmpty() ? QStringLiteral("-") : n);
        }
        return r;
    }
    // Gives -1 when the row is not listed. Valor, Clica and DigitaCelula use the result as it is,
    // so a test unsure of a row asserts it first.
    int Linha(const QString& chave) const { return int(Linhas().indexOf(chave)); }
    QVariant Valor(const QString& chave, const char* campo) const
    {
        return Q()->ValorLinha(Linha(chave), Q()->IndiceCampo(QString::fromLatin1(campo)));
    }
    double Numero(const QString& chave, const char* campo) const { return Valor(chave, campo).toDouble(); }
    // Clicks the reference, a read-only column, so the row becomes current without toggling or
    // editing anything.
    void VaiPara(const QString& chave) { ClicaCelula(G(), Celula(G(), Linha(chave), QStringLiteral("REFPRO"))); }
    void Clica(const QString& chave, const char* campo) { ClicaCelula(G(), Celula(G(), Linha(chave), QString::fromLatin1(campo))); }
    void DigitaCelula(const QString& chave, const char* campo, const QString& texto)
    {
        QWidget* e = EditaCelula(G(), Linha(chave), QString::fromLatin1(campo));
        // The editor may be a line edit or a widget containing one; the outer widget is kept,
        // because that is what the grid is asked to confirm.
        auto* l = qobject_cast<QLineEdit*>(e);
        if (!l && e)
            l = e->findChild<QLineEdit*>();
        ASSERT_NE(l, nullptr) << campo;
        l->setText(texto);
        // Confirming hands the text to the dataset, and with it come the recalculation and any
        // refusal message.
        ConfirmaCelula(G(), e);
    }
    QVariant Sql(const QString& sql) const { return Conexao()->ExecSQLScalar(sql); }
    void Menu(QMenu* menu, const QString& item)
    {
        QAction* a = ItemDoMenu(menu, item);
        // On failure this returns from the helper only, before the null action would be triggered.
        ASSERT_NE(a, nullptr) << item.toStdString();
        a->trigger();
    }

    static std::unique_ptr<QTemporaryDir> s_pasta;
    std::unique_ptr<TdmFmcPre> dm;
    // Becomes null by itself when the window is deleted, so TearDown and Abre can test it before
    // closing.
    QPointer<TfrmFmcPre> janela;
    QStringList mensagens, titulos, editoresPerdidos;
    QList<int> respostas;
};
std::unique_ptr<QTemporaryDir> FormacaoPreco::s_pasta;

const QString kSemCompra = QStringLiteral("Nenhuma compra satisfaz a condição!");
const QString kSemProduto = QStringLiteral("Nenhum produto satisfaz a condição!");
// Shown before a search that names no supplier; the default answer is Yes, so the search then goes
// on.
const QString kDemorada = QStringLiteral("Esta pesquisa poderá fazer uma busca demorada.\r\nConfirma mesmo assim?");

// ---------------------------------------------------------------------------------------
// The search: every filter line, the table modes, the orderings and the no-row texts

struct CasoPesquisa {
    const char* nome;
    // Fills in the filters of a newly opened window. It gets the fixture for its helpers and the
    // window for direct access to the controls.
    std::function<void(FormacaoPreco&, TfrmFmcPre*)> preenche;
    QStringList linhas;
    QStringList mensagens;
};

TEST_F(FormacaoPreco, PesquisaFiltraEOrdenaComoEscolhido)
{
    using F = FormacaoPreco;
    // The letter stands for the item and table, t for the pen in the active table, a for the pen
    // in the inactive one, b for the eraser; the digit is the document, 1 for NF 9201 and 2 for NF
    // 9202.
    const QString t1 = QStringLiteral("FMC-1/9911/9201"), t2 = QStringLiteral("FMC-1/9911/9202");
    const QString a1 = QStringLiteral("FMC-1/9912/9201"), a2 = QStringLiteral("FMC-1/9912/9202");
    const QString b2 = QStringLiteral("FMC'3/9911/9202");
    // Sets one end of a date line: it is ticked first and then given midnight of the day.
    const auto data = [](TzvItemFiltroData* item, const QDate& d) {
        item->SetChecked(true);
        item->DefineData(QDateTime(d, QTime(0, 0)));
    };
    // The expected order is part of each case. By document, NF 9201 precedes 9202, inside a
    // document the eraser precedes the pen, and for the same item FMC ATACADO precedes FMC VAREJO:
    // a1, t1, b2, a2, t2. The pencil is missing from these cases because its supplier is 9922.
    const QList<CasoPesquisa> casos{
        {"fornecedor, somente ativas", [](F& f, TfrmFmcPre*) { f.Fornecedor("9921"); }, {t1, b2, t2}, {}},
        {"todas as tabelas, por documento", [](F& f, TfrmFmcPre*) { f.Fornecedor("9921"); f.Modo("T"); }, {a1, t1, b2, a2, t2}, {}},
        {"por produto", [](F& f, TfrmFmcPre* j) { f.Fornecedor("9921"); f.Modo("T"); j->DBComboOrd->setCurrentIndex(1); },
         {b2, a1, a2, t1, t2}, {}},
        {"por tabela", [](F& f, TfrmFmcPre* j) { f.Fornecedor("9921"); f.Modo("T"); j->DBComboOrd->setCurrentIndex(2); },
         {a1, a2, b2, t1, t2}, {}},
        {"somente a tabela inativa", [](F& f, TfrmFmcPre*) { f.Fornecedor("9921"); f.Modo("S", "FMC ATACADO"); }, {a1, a2}, {}},
        {"exceto a tabela", [](F& f, TfrmFmcPre*) { f.Fornecedor("9921"); f.Modo("E", "FMC ATACADO"); }, {t1, b2, t2}, {}},
        {"variação digitada com sinal",
         [](F& f, TfrmFmcPre* j) {
             f.Fornecedor("9921"); f.Modo("T"); f.Pagina(j->tsOrdem);
             // The range from -100 to 0 keeps the rows whose new price is below the current one:
             // the pen at 1000 in table 9911. The rows priced at 0.5 go up and fall outside it.
             DigitaESai(j->dbPercIni, "-100"); DigitaESai(j->dbPercFim, "0");
         },
         {t1, t2}, {}},
        {"documento com subsérie",
         [](F& f, TfrmFmcPre* j) {
             f.Fornecedor("9921");
             j->ckDocumento->click();
             // The subseries typed as "2" has to match the stored "  2".
             Substitui(j->edSerie, "1"); DigitaESai(j->edSubserie, "2"); DigitaESai(j->edNumero, "9202");
         },
         {b2, t2}, {}},
        {"documento sem subsérie",
         [](F& f, TfrmFmcPre* j) { f.Fornecedor("9921"); j->ckDocumento->click(); Substitui(j->edSerie, "1"); DigitaESai(j->edNumero, "9201"); },
         {t1}, {}},
        {"data da compra", [data](F& f, TfrmFmcPre* j) {
             f.Fornecedor("9921");
             data(j->fdDatas->Inferior(0), QDate(2026, 10, 1)); data(j->fdDatas->Superior(0), QDate(2026, 10, 1));
         },
         {t1}, {}},
        {"compra ou entrada", [data](F& f, TfrmFmcPre* j) {
             f.Fornecedor("9921");
             data(j->fdDatas->Inferior(0), QDate(2026, 10, 1)); data(j->fdDatas->Superior(0), QDate(2026, 10, 1));
             data(j->fdDatas->Inferior(1), QDate(2026, 11, 3)); data(j->fdDatas->Superior(1), QDate(2026, 11, 3));
         },
         {t1, b2, t2}, {}},
        {"estado sem compras", [](F& f, TfrmFmcPre* j) { f.Fornecedor("9921"); j->DBPARUF->setEditText("RJ"); }, {}, {kSemCompra}},
        {"departamento e classe", [](F& f, TfrmFmcPre* j) {
             f.Fornecedor("9921");
             f.Pagina(j->tsProduto);
             // Department 2 and class 1 "1" are the pen's; the eraser has department 1 and class
             // 2.
             j->ckDepartamento->click(); Escolhe(j->cbDepartamento, j->cbDepartamento->findData("2"));
             j->ckClasse[0]->click(); Escolhe(j->cbClasse[0], j->cbClasse[0]->findData("1"));
         },
         {t1, t2}, {}},
        {"formação anterior à data", [](F& f, TfrmFmcPre* j) {
             // The pen was last formed on 10 January, before 1 February. The eraser has never been
             // formed, and its null date leaves it out.
             f.Fornecedor("9921"); j->ckFormacao->click(); j->deFormacao->setDate(QDate(2026, 2, 1));
         },
         {t1, t2}, {}},
        {"item de grade", [](F& f, TfrmFmcPre* j) {
             // Typed in lower case on purpose: the reference is still found.
             f.Fornecedor("9921"); f.Pagina(j->tsProduto); j->ckReferencia->click(); DigitaESai(j->edReferencia, "fmc-1");
         },
         {t1, t2}, {}},
        {"última compra do produto", [](F& f, TfrmFmcPre* j) {
             // This option drops the supplier filter, so the slow-search question appears and is
             // answered Yes by default. Of the pen's two purchases, the later one, NF 9202, is the
             // row expected.
             j->rbUltima->click();
             f.Pagina(j->tsProduto);
             j->ckProduto->click();
             j->EdtFilialPro->setCurrentIndex(j->EdtFilialPro->findData("001"));
             DigitaESai(j->comboDlgcodigo, "FMC01");
         },
         {t2}, {kDemorada}},
    };
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new window for each case, so that no filter is carried over from the one before.
        ASSERT_TRUE(Abre());
        // Cleared after the opening, so that the comparison holds the messages of filling in and
        // searching.
        mensagens.clear();
        c.preenche(*this, janela);
        Pesquisa();
        EXPECT_EQ(Linhas(), c.linhas);
        EXPECT_EQ(mensagens, c.mensagens);
    }
}

TEST_F(FormacaoPreco, UltimaDesligaOFornecedorEOGradeTemOItemEscolhido)
{
    ASSERT_TRUE(Abre());
    Pagina(janela->tsProduto);
    janela->ckReferencia->click();
    DigitaESai(janela->edReferencia, QStringLiteral("FMC-1"));
    // Leaving the reference field looks the item up and fills in its description and grade.
    EXPECT_EQ(janela->edDesMatGra->text(), QStringLiteral("FORMACAO CANETA"));
    EXPECT_EQ(janela->edIteDiv->text(), QStringLiteral("AZ"));
    // The item found is also kept in this global, as codes and not as the reference that was
    // typed.
    EXPECT_EQ(ProdutoFormacaoPreco.codmat, QStringLiteral("FMC01"));
    EXPECT_EQ(ProdutoFormacaoPreco.codcor, QStringLiteral("0"));
    // "Produto" and "Referência" exclude each other.
    janela->ckProduto->click();
    EXPECT_FALSE(janela->ckReferencia->isChecked());

    janela->ckFornecedor->click();
    ASSERT_TRUE(janela->edCodFor->isEnabled());
    janela->rbUltima->click();
    // Searching the last purchase both unticks and disables the supplier filter; going back to all
    // purchases enables it again.
    EXPECT_FALSE(janela->ckFornecedor->isChecked());
    EXPECT_FALSE(janela->ckFornecedor->isEnabled());
    EXPECT_FALSE(janela->edCodFor->isEnabled());
    janela->rbTodas->click();
    EXPECT_TRUE(janela->ckFornecedor->isEnabled());

    // The supplier's states, its main address's first.
    Fornecedor(QStringLiteral("9921"));
    EXPECT_EQ(janela->edCodFor->text(), QStringLiteral("  9921"));
    EXPECT_EQ(janela->edNomFor->text(), QStringLiteral("FORNECEDOR FMC UM"));
    // Supplier 9921 has one address in SP and one in RJ. SP is proposed because its registration
    // points to address 1.
    EXPECT_EQ(janela->DBPARUF->count(), 2);
    EXPECT_EQ(janela->DBPARUF->currentText(), QStringLiteral("SP"));
    // Left empty, the state comes back.
    Substitui(janela->DBPARUF->lineEdit(), QString());
    // Leaving the field is what restores the state; clearing the text alone does not trigger it.
    Sai(janela->DBPARUF->lineEdit());
    EXPECT_EQ(janela->DBPARUF->currentText(), QStringLiteral("SP"));
}

TEST_F(FormacaoPreco, PesquisaDoCadastroComSimulacaoEPeriodo)
{
    ASSERT_TRUE(Abre());
    janela->rbCadastro->click();
    EXPECT_TRUE(janela->cdPorSimulacao->isChecked());
    EXPECT_TRUE(janela->cdPorSimulacao->isEnabled());
    // Both purchase options end up unselected, not merely disabled.
    EXPECT_FALSE(janela->rbTodas->isChecked() || janela->rbUltima->isChecked());
    EXPECT_FALSE(janela->rbTodas->isEnabled());
    EXPECT_FALSE(janela->ckDocumento->isEnabled());
    EXPECT_FALSE(janela->gbDatas->isEnabled());
    EXPECT_TRUE(janela->ckAtualizacao->isEnabled());
    // The purchase pages are hidden but remain in the tab widget, so indexOf still finds them.
    EXPECT_FALSE(janela->pcDetalhes->isTabVisible(janela->pcDetalhes->indexOf(janela->tsCompra)));
    EXPECT_FALSE(janela->pcDetalhes->isTabVisible(janela->pcDetalhes->indexOf(janela->tsObs)));

    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    // From the register an item gives one row for each active table, whatever its purchases: the
    // pen appears once although it was bought twice.
    EXPECT_EQ(Linhas(), (QStringList{"FMC'3/9911/-", "FMC-1/9911/-"}));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Prepared from the registered profit: the profit typed is the row's, the price follows.
    EXPECT_NEAR(Numero("FMC-1/9911/-", "EDPERLUC"), 20, 0.0001);
    // Checks the relation and not a figure: a price formed with a 20 % profit has to exceed the
    // cost.
    EXPECT_GT(Numero("FMC-1/9911/-", "EDPRECAL"), Numero("FMC-1/9911/-", "CUSAQS"));

    // The filters are changed after cancelling, since a search cannot be started while rows are
    // listed.
    janela->btCancelar->click();
    ASSERT_FALSE(Q()->Active());
    janela->ckAtualizacao->click();
    janela->deAtuIni->setDate(QDate(2026, 8, 11));
    janela->deAtuFim->setDate(QDate(2026, 8, 11));
    Pesquisa();
    // Both ends are 11 August and the eraser was updated at 10:00 that day, so the end date counts
    // as a whole day. The pen, updated on the 10th, is left out.
    EXPECT_EQ(Linhas(), QStringList{"FMC'3/9911/-"});

    janela->btCancelar->click();
    janela->deAtuIni->setDate(QDate(2026, 1, 1));
    janela->deAtuFim->setDate(QDate(2026, 1, 31));
    mensagens.clear();
    Pesquisa();
    EXPECT_FALSE(Q()->Active());
    // The register has a message of its own for an empty result, different from that of the
    // purchases.
    EXPECT_EQ(mensagens, QStringList{kSemProduto});
    EXPECT_FALSE(janela->btProgramar->isEnabled());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
}

// From the registered markup: the price is the markup base over (1 - markup).
TEST_F(FormacaoPreco, OrigemMarkupPreparaOPrecoPeloMarkupCadastrado)
{
    ASSERT_TRUE(Abre());
    // Chosen before searching, because the prices are prepared while the rows are loaded.
    janela->cbOrigemPreco->setCurrentIndex(janela->cbOrigemPreco->findData(QStringLiteral("M")));
    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    ASSERT_EQ(Linha("FMC-1/9911/9201"), 0);
    EXPECT_NEAR(Numero("FMC-1/9911/9201", "MARKUPCAL"), 40, 0.0001);
    // The registered markup of 40 leaves a divisor of 0.6, so a base of 12 would give 20. The
    // result is rounded to 4 decimals before it is compared.
    EXPECT_NEAR(Numero("FMC-1/9911/9201", "EDPRECAL"), ArredondaValor(Numero("FMC-1/9911/9201", "VLRMRK") / 0.6, 4), 0.0001);
}

// The average cost of every grade item and branch found runs first, in one transaction: a
// failure of one ends the search with the database's error, nothing of the step kept.
TEST_F(FormacaoPreco, CustoMedioAntesDasLinhasEFalhaEncerraAPesquisa)
{
    // One text with the flag of each item, such as "FMC01:T,FMC02:F,FMC03:T", where F marks an
    // average cost still to be calculated.
    const QString estoque = QStringLiteral("SELECT STRING_AGG(CODMAT || ':' || ATU_CM, ',' ORDER BY CODMAT) FROM ZV_SAL "
                                           "WHERE CODFIL = '001' AND CODMUL = 0 AND CODMAT LIKE 'FMC%'");
    // Inserts the stock rows the first time and only resets their flag after that, so it can be
    // called before each search.
    const auto pendentes = [this] {
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, ATU_CM) "
                                          "SELECT '001', FILMAT, CODMAT, 0, 0, 0, 5, 'F' FROM ZV_GRA WHERE CODMAT LIKE 'FMC%' "
                                          "ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET ATU_CM = 'F'"));
    };
    pendentes();
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    ASSERT_TRUE(Q()->Active());
    // The pencil stays pending: the calculation runs for the items the search finds, and its
    // supplier is another one.
    EXPECT_EQ(Sql(estoque).toString(), QStringLiteral("FMC01:T,FMC02:F,FMC03:T"));

    const QString prefixo = QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;\n");
    ExecutaComoSuperusuario(
        s_banco, prefixo + QStringLiteral("ALTER FUNCTION CALCULACUSTOMEDIO(VARCHAR, VARCHAR, VARCHAR, NUMERIC, NUMERIC) "
                                          "RENAME TO CALCULACUSTOMEDIO_TESTE;\n"
                                          "CREATE FUNCTION CALCULACUSTOMEDIO(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, "
                                          "pCodCor NUMERIC, pCodTam NUMERIC) RETURNS NUMERIC AS $$ BEGIN "
                                          "IF pCodMat = 'FMC03' THEN RAISE EXCEPTION 'custo medio sem razao'; END IF; "
                                          "RETURN CALCULACUSTOMEDIO_TESTE(pCodFil, pFilMat, pCodMat, pCodCor, pCodTam); END $$ "
                                          "LANGUAGE plpgsql;"));
    // The first search left two items calculated; they are made pending again so that a partial
    // result could be seen.
    pendentes();
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Limpa();
    Pesquisa();
    // The real function is put back before any check, so that a failed assertion cannot leave the
    // shared database with the failing one.
    ExecutaComoSuperusuario(s_banco, prefixo + QStringLiteral("DROP FUNCTION CALCULACUSTOMEDIO(VARCHAR, VARCHAR, VARCHAR, NUMERIC, "
                                                              "NUMERIC);\nALTER FUNCTION CALCULACUSTOMEDIO_TESTE(VARCHAR, VARCHAR, "
                                                              "VARCHAR, NUMERIC, NUMERIC) RENAME TO CALCULACUSTOMEDIO;"));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("custo medio sem razao"))) << mensagens[0].toStdString();
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_FALSE(Q()->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // The pen is pending too, although its own calculation would succeed: the whole step was
    // rolled back.
    EXPECT_EQ(Sql(estoque).toString(), QStringLiteral("FMC01:F,FMC02:F,FMC03:F"));
    EXPECT_FALSE(Conexao()->InTransaction());
}

// ---------------------------------------------------------------------------------------
// The checks, in their order

TEST_F(FormacaoPreco, ChecagensNaOrdemDaPesquisa)
{
    ASSERT_TRUE(Abre());
    const QString simulado = QStringLiteral("Formação por Preço Simulado não está ativada na base.\n"
                                            "Para ativá-la é necessário ir em: \n"
                                            "Configurador >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia "
                                            "\"Formação de Preço de Venda\"\ne habilitar opção \"Habilitar Formação por Preço Simulado\"");
    // Several conditions are broken at once: the simulated price is off, the period starts on the
    // 12th and ends on the 11th, and the department is ticked but empty. The loop below then shows
    // which of them is reported first.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F'"));
    janela->rbCadastro->click();
    janela->ckAtualizacao->click();
    janela->deAtuIni->setDate(QDate(2026, 8, 12));
    janela->deAtuFim->setDate(QDate(2026, 8, 11));
    janela->ckDepartamento->click();
    const QStringList esperadas{QStringLiteral("No filtro \"Data de atualização do custo\" o período informado é inválido!"), simulado,
                                QStringLiteral("Preencha o campo departamento do produto!"),
                                QStringLiteral("Preencha o campo Classe2 do produto!")};
    // Entry i repairs what message i complained about, so the next search reaches the following
    // check. The third also ticks class 2 without a value, which sets up the fourth message.
    const std::function<void()> corrige[] = {
        [this] { janela->deAtuFim->setDate(QDate(2026, 8, 12)); },
        [this] { Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T'")); },
        [this] { janela->ckDepartamento->click(), janela->ckClasse[1]->click(); },
        [this] { janela->ckClasse[1]->click(); },
    };
    for (int i = 0; i < esperadas.size(); ++i) {
        Limpa();
        Pesquisa();
        // Exactly one message for each search: the first failed check ends it.
        EXPECT_EQ(mensagens, QStringList{esperadas[i]});
        EXPECT_EQ(titulos.value(0), QStringLiteral("Aviso"));
        EXPECT_FALSE(Q()->Active());
        corrige[i]();
    }
    EXPECT_EQ(janela->ckClasse[0]->text(), QStringLiteral("Origem"));

    // Without a supplier the slow search is asked first; No stops it.
    janela->ckAtualizacao->click();
    // With the update period unticked, nothing is left to refuse the search and no supplier
    // narrows it.
    Limpa();
    respostas = {idNo};
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{kDemorada});
    EXPECT_EQ(titulos, QStringList{"Pesquisa pedido"});
    EXPECT_FALSE(Q()->Active());

    struct Caso {
        const char* nome;
        std::function<void()> marca;
        QStringList mensagens;
    };
    // A ticked supplier box, even an empty one, avoids the slow-search question and goes straight
    // to its own message. With the product or the reference the question comes first, and its
    // default Yes leads on to the complaint about the empty field.
    const QList<Caso> casos{
        {"parceiro", [this] { janela->ckFornecedor->click(); }, {"Preencha os dados do parceiro!"}},
        {"produto", [this] { janela->ckProduto->click(); }, {kDemorada, "Preencha os dados do produto!"}},
        {"referência", [this] { janela->ckReferencia->click(); }, {kDemorada, "Preencha a referência do item de grade!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(Abre());
        c.marca();
        mensagens.clear();
        Pesquisa();
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_FALSE(Q()->Active());
    }
}

// ---------------------------------------------------------------------------------------
// The grid: typed values, undo, acceptance, marking, zoom

TEST_F(FormacaoPreco, ValoresDigitadosComDesfazerEAceitacaoEntreDocumentos)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Modo("T");
    Pesquisa();
    // Three rows of NF 9202 and two of NF 9201, now that the inactive table is included.
    ASSERT_EQ(Linhas().size(), 5);
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(janela->btProgramar->isEnabled());
    const QString linha = QStringLiteral("FMC-1/9912/9201");
    // Prepared: the registered profit, the price multiplied by the table's 1,5.
    const double preparado = Numero(linha, "EDPRECAL");
    // 25 is the profit registered for the pen in table 9912; the same item has 20 in table 9911.
    EXPECT_NEAR(Numero(linha, "EDPERLUC"), 25, 0.0001);
    EXPECT_NEAR(Numero(linha, "EDPREMUL"), ArredondaValor(preparado * 1.5, 4), 0.0001);

    struct Caso {
        const char* campo;
        const char* texto;
        QString mensagem;
    };
    // Values for which no price can be accepted. A markup of 100 would divide the base by 1 - 1,
    // that is by zero.
    const QList<Caso> recusados{
        {"EDPRECAL", "-5", QStringLiteral("Informe preço maior que zero.")},
        {"MARKUPCAL", "100", QStringLiteral("Não foi possível calcular preço para esse markup.")},
        {"EDPERLUC", "99", QStringLiteral("Não é possível calcular preço com essa margem de lucro.\r\nAs alterações neste registro serão desfeitas.")},
    };
    for (const Caso& c : recusados) {
        SCOPED_TRACE(c.campo);
        mensagens.clear();
        DigitaCelula(linha, c.campo, QString::fromLatin1(c.texto));
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        // After a refusal both the price and the profit must be back at their prepared values,
        // whichever of the two was typed.
        EXPECT_NEAR(Numero(linha, "EDPRECAL"), preparado, 0.0001);
        EXPECT_NEAR(Numero(linha, "EDPERLUC"), 25, 0.0001);
    }
    mensagens.clear();
    DigitaCelula(linha, "EDPRECAL", QStringLiteral("50"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_NEAR(Numero(linha, "EDPRECAL"), 50, 0.0001);
    // The table's multiplier applies to the typed price as well: 50 times 1.5 is 75.
    EXPECT_NEAR(Numero(linha, "EDPREMUL"), 75, 0.0001);
    // The typed price is above the prepared one, so the profit has to rise above the registered
    // 25.
    EXPECT_GT(Numero(linha, "EDPERLUC"), 25);
    // The detail page follows the row being typed.
    VaiPara(linha);
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("dbEDPRECAL"))->text(), QStringLiteral("50,0000"));
    janela->btDesfaz->click();
    // Undo goes back to the values prepared by the search and takes the recalculated profit with
    // it.
    EXPECT_NEAR(Numero(linha, "EDPRECAL"), preparado, 0.0001);
    EXPECT_NEAR(Numero(linha, "EDPERLUC"), 25, 0.0001);

    // One accepted row per grade item and table across documents.
    Clica(QStringLiteral("FMC-1/9911/9201"), "ALTERADO");
    EXPECT_EQ(Valor("FMC-1/9911/9201", "ALTERADO").toString(), QStringLiteral("A"));
    Clica(QStringLiteral("FMC-1/9911/9202"), "ALTERADO");
    EXPECT_EQ(Valor("FMC-1/9911/9202", "ALTERADO").toString(), QStringLiteral("A"));
    // Both rows are the pen in table 9911, so accepting the one from NF 9202 withdraws the one
    // from NF 9201. A blank, not an F, means not accepted.
    EXPECT_EQ(Valor("FMC-1/9911/9201", "ALTERADO").toString(), QStringLiteral(" "));
    // The suggestion of a product without psychological prices is refused.
    mensagens.clear();
    Clica(QStringLiteral("FMC'3/9911/9202"), "ACASUG");
    EXPECT_EQ(mensagens, QStringList{"O produto selecionado não aceita preço psicológico."});
    // The eraser is registered with PREPSI "F", so the click leaves the suggestion unaccepted.
    EXPECT_EQ(Valor("FMC'3/9911/9202", "ACASUG").toString(), QStringLiteral("F"));

    // Marking the column: of two documents the later stays accepted.
    janela->btMarca->click();
    Menu(janela->pmMarca, QStringLiteral("Marcar itens da coluna 'Aceitar Preço'"));
    // The button pops the menu up and the action is triggered from code, so the menu is closed
    // explicitly.
    FechaMenu(janela->pmMarca);
    QStringList aceitas;
    for (const QString& l : Linhas())
        if (Valor(l, "ALTERADO").toString() == QLatin1String("A"))
            aceitas << l;
    // Five rows make three pairs of item and table, each represented by its row of NF 9202.
    EXPECT_EQ(aceitas, (QStringList{"FMC'3/9911/9202", "FMC-1/9912/9202", "FMC-1/9911/9202"}));
    janela->btDesmarca->click();
    Menu(janela->pmDesmarca, QStringLiteral("Desmarcar itens da coluna 'Aceitar Preço'"));
    FechaMenu(janela->pmDesmarca);
    for (const QString& l : Linhas())
        EXPECT_EQ(Valor(l, "ALTERADO").toString(), QStringLiteral(" ")) << l.toStdString();

    // Zoom: the product columns go to the one-line panel and back.
    const int colunas = G()->CamposMostrados().size();
    janela->btZoom->click();
    // Four product columns leave the grid while the panel shows them.
    EXPECT_EQ(G()->CamposMostrados().size(), colunas - 4);
    EXPECT_TRUE(janela->lvZoom->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), QStringLiteral("Ativa exibição detalhada"));
    // The panel shows the current record; RecNo counts from 1 and the list from 0.
    EXPECT_EQ(janela->lvZoom->topLevelItem(0)->text(0), Valor(Linhas().value(Q()->RecNo() - 1), "DESMAT").toString());
    janela->btZoom->click();
    EXPECT_EQ(G()->CamposMostrados().size(), colunas);
    EXPECT_FALSE(janela->lvZoom->isVisible());

    // F8 without a default printer says so.
    DefineTesteImpressoraFormacaoPreco([] { return false; });
    mensagens.clear();
    // The printer test set above reports no printer, so the key ends in the message and nothing is
    // printed.
    Tecla(G(), Qt::Key_F8);
    EXPECT_EQ(mensagens, QStringList{"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."});
}

TEST_F(FormacaoPreco, FormatosColunasEditaveisEPintura)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    ASSERT_TRUE(Q()->Active());
    // Prices are shown with four decimals and percentages with two, while codes get no numeric
    // format.
    EXPECT_EQ(Q()->FieldByName("EDPRECAL").DisplayFormat, QStringLiteral("#,##0.0000"));
    EXPECT_EQ(Q()->FieldByName("PERIVE").DisplayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(Q()->FieldByName("CODPRE").DisplayFormat, QString());
    QStringList editaveis;
    // Gathered in grid order, so the comparison fixes both which columns can be edited and their
    // sequence.
    for (const TZColunaGrade& c : G()->Colunas())
        if (!c.somenteLeitura)
            editaveis << c.campo;
    EXPECT_EQ(editaveis, (QStringList{"ALTERADO", "EDPERLUC", "EDPRECAL", "EDPREMUL", "ACASUG", "MARKUPCAL"}));
    const QColor face = janela->palette().color(QPalette::Button);
    // Read-only cells are painted in the button colour; an editable one must look different.
    EXPECT_EQ(Celula(G(), 0, QStringLiteral("REFPRO")).data(Qt::BackgroundRole).value<QBrush>().color(), face);
    EXPECT_NE(Celula(G(), 0, QStringLiteral("EDPRECAL")).data(Qt::BackgroundRole).value<QBrush>().color(), face);
    EXPECT_EQ(G()->ColunasFixas(), 1);
}

// ---------------------------------------------------------------------------------------
// Programming

TEST_F(FormacaoPreco, ProgramarEmCadaVarianteGravaTwPreZvPreEZvGra)
{
    struct Caso {
        const char* nome;
        // A pointer to member, because a new window is opened for each case: it picks the same
        // action from whichever window is current.
        QAction* TfrmFmcPre::*acao;
        bool markup, lucro;
    };
    const QList<Caso> casos{
        {"Programar", &TfrmFmcPre::acProgramar, false, false},
        {"Markup", &TfrmFmcPre::acProgramarMarkup, true, false},
        {"% Lucro", &TfrmFmcPre::acProgramarLucro, false, true},
        {"Markup e % Lucro", &TfrmFmcPre::acProgramarMarkupLucro, true, true},
    };
    const QString onde = QStringLiteral(" WHERE CODMAT = 'FMC01' AND CODPRE = 9911");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case writes to these rows, so the price row and the formation date are set back to
        // the fixture's values and the next case can show a change of its own.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PRE SET PERLUC = 20, MARKUP = 40") + onde);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_GRA SET DATFPV = TIMESTAMP '2026-01-10 00:00:00' WHERE CODMAT = 'FMC01'"));
        ASSERT_TRUE(Abre());
        Fornecedor(QStringLiteral("9921"));
        Pesquisa();
        const QString linha = QStringLiteral("FMC-1/9911/9202");
        ASSERT_GE(Linha(linha), 0);
        // Typed before accepting; markup and profit are recalculated from 30 and read just below.
        DigitaCelula(linha, "EDPRECAL", QStringLiteral("30"));
        Clica(linha, "ALTERADO");
        // Read before programming, because the action closes the dataset.
        const double markup = Numero(linha, "MARKUPCAL"), lucro = Numero(linha, "EDPERLUC");
        mensagens.clear();
        (janela->*c.acao)->trigger();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        // Back to searching; only the accepted row is programmed.
        EXPECT_FALSE(Q()->Active());
        EXPECT_TRUE(janela->btPesquisar->isEnabled());
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM TW_PRE").toInt(), 1);
        // The user comes from the session set in SetUp; its code is stored padded, hence the TRIM.
        EXPECT_EQ(Sql("SELECT FILUSU || '/' || TRIM(CODUSU) || '/' || CODPRE || '/' || TO_CHAR(PRECOV, 'FM990.0000') FROM TW_PRE")
                      .toString(),
                  QStringLiteral("001/7/9911/30.0000"));
        // Where the variant does not include the markup, the registered 40 must remain; the profit
        // is checked in the same way against 20.
        EXPECT_NEAR(Sql("SELECT MARKUP FROM ZV_PRE" + onde).toDouble(), c.markup ? markup : 40, 0.0001);
        // The price row keeps its profit percentage with 2 decimals.
        EXPECT_NEAR(Sql("SELECT PERLUC FROM ZV_PRE" + onde).toDouble(), c.lucro ? ArredondaValor(lucro, 2) : 20, 0.0001);
        // The formation date changes in all four variants. It is compared with the database's own
        // date instead of the clock of the machine running the test.
        EXPECT_EQ(Sql("SELECT DATFPV FROM ZV_GRA WHERE CODMAT = 'FMC01'").toDate(), Sql("SELECT CURRENT_DATE").toDate());
    }
}

// A zero multiplied price among the accepted rows stores nothing; the rows stay.
TEST_F(FormacaoPreco, PrecoZeradoNaoGravaNada)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Modo("T");
    Pesquisa();
    for (const char* l : {"FMC-1/9911/9202", "FMC'3/9911/9202", "FMC-1/9912/9202"})
        Clica(QString::fromUtf8(l), "ALTERADO");
    // The zero goes into the multiplied price of one of three accepted rows; the other two have
    // valid prices.
    DigitaCelula(QStringLiteral("FMC'3/9911/9202"), "EDPREMUL", QStringLiteral("0"));
    mensagens.clear();
    Tecla(G(), Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Não é permitido programar preço zerado."});
    // The valid rows are not stored either, so programming is all or nothing.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM TW_PRE").toInt(), 0);
    EXPECT_TRUE(Q()->Active());
    // The acceptance survives, so the user can correct the price and programme again.
    EXPECT_EQ(Valor("FMC-1/9911/9202", "ALTERADO").toString(), QStringLiteral("A"));
}

// F12 pressed while a price is still being typed in its cell programmes the typed price.
TEST_F(FormacaoPreco, F12ComACelulaAbertaProgramaOValorDigitado)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    const QString linha = QStringLiteral("FMC-1/9911/9202");
    ASSERT_GE(Linha(linha), 0);
    // Accepted first, since clicking another cell would close the editor opened next.
    Clica(linha, "ALTERADO");
    QWidget* e = EditaCelula(G(), Linha(linha), QStringLiteral("EDPRECAL"));
    auto* l = qobject_cast<QLineEdit*>(e);
    if (!l && e)
        l = e->findChild<QLineEdit*>();
    ASSERT_NE(l, nullptr);
    // The text is deliberately not confirmed: at this point 31 exists in the editor alone.
    l->setText(QStringLiteral("31"));
    mensagens.clear();
    // The key goes to the editor, which has the focus, and not to the grid as in the other tests.
    Tecla(l, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Sql("SELECT TO_CHAR(PRECOV, 'FM990.0000') FROM TW_PRE").toString(), QStringLiteral("31.0000"));
}

// ---------------------------------------------------------------------------------------
// Cancelling, closing, the INI page

TEST_F(FormacaoPreco, CancelarVoltaAPesquisarEFecharOfereceProgramar)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    // Moves away from the default page, so that the return to it after cancelling can be seen.
    janela->pcFiltros->setCurrentWidget(janela->tsOrdem);
    Pesquisa();
    ASSERT_TRUE(Q()->Active());
    respostas = {idNo};
    // Esc over listed rows asks first, and the queued No keeps them.
    Tecla(G(), Qt::Key_Escape);
    EXPECT_EQ(mensagens.value(0), QStringLiteral("Deseja cancelar a operação?"));
    EXPECT_EQ(titulos.value(0), QStringLiteral("Formação de preço pelo custo"));
    EXPECT_TRUE(Q()->Active());
    // The queue is empty by now, so the question gets the default Yes.
    janela->btCancelar->click();
    EXPECT_FALSE(Q()->Active());
    EXPECT_EQ(janela->pcFiltros->currentWidget(), janela->tsDadosSobre);
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(janela->edCodFor->isEnabled());
    EXPECT_FALSE(janela->pnDireita->isEnabled());
    EXPECT_FALSE(janela->btCancelar->isEnabled());

    struct Caso {
        const char* nome;
        bool aceita;
        QList<int> respostas;
        QStringList perguntas;
        int programados;
    };
    // Closing asks only when some row is accepted. No discards it and Yes programmes it, as the
    // count in TW_PRE shows.
    const QList<Caso> casos{
        {"sem linha aceita", false, {}, {}, 0},
        {"aceita, não", true, {idNo}, {"Deseja salvar as alterações nos itens?"}, 0},
        {"aceita, sim", true, {idYes}, {"Deseja salvar as alterações nos itens?"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));
        ASSERT_TRUE(Abre());
        Fornecedor(QStringLiteral("9921"));
        Pesquisa();
        if (c.aceita)
            Clica(QStringLiteral("FMC-1/9911/9202"), "ALTERADO");
        mensagens.clear();
        respostas = c.respostas;
        QPointer<TfrmFmcPre> j = janela;
        j->close();
        // Delivers the posted deletion, without which the pointer checked next would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(j.isNull());
        EXPECT_EQ(mensagens, c.perguntas);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM TW_PRE").toInt(), c.programados);
    }
    // Esc while searching closes the window.
    ASSERT_TRUE(Abre());
    QPointer<TfrmFmcPre> j = janela;
    // With no rows listed there is nothing to cancel, so the same key closes the window.
    Tecla(janela->btPesquisar, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
}

// F4 searches from any condition, a list or a date too (they would open their drop-down).
TEST_F(FormacaoPreco, F4PesquisaDeQualquerCondicao)
{
    ASSERT_TRUE(Abre());
    // Ticked so that the formation date is enabled and can take the focus.
    janela->ckFormacao->click();
    // Each control with the filter page that has to be shown for it; the price origin needs no
    // page, hence the null.
    const QList<QPair<QWidget*, QWidget*>> controles{{janela->tsOrdem, janela->DBComboOrd},
                                                     {janela->tsDadosSobre, janela->cbModoTabela},
                                                     {janela->tsDadosSobre, janela->cbFilFor},
                                                     {janela->tsSituacao, janela->deFormacao},
                                                     {nullptr, janela->cbOrigemPreco}};
    for (const auto& [pagina, controle] : controles) {
        SCOPED_TRACE(controle->objectName().toStdString());
        if (pagina)
            Pagina(pagina);
        controle->setFocus();
        Limpa();
        // No ends the search before it starts, so the window is still ready to search for the next
        // control.
        respostas = {idNo};
        Tecla(controle, Qt::Key_F4);
        // A single question shows that the key reached the search, and reached it once.
        EXPECT_EQ(mensagens, QStringList{kDemorada});
        if (auto* lista = qobject_cast<QComboBox*>(controle)) {
            EXPECT_FALSE(lista->view()->isVisible());
            // Closes a list that did open, so that one failure does not disturb the controls that
            // follow.
            lista->hidePopup();
        }
    }
}

TEST_F(FormacaoPreco, PaginaDoFiltroGuardadaNoIni)
{
    // Without the section the window falls back to its default page, which the next check names.
    TIniFile(ObtemArquivoIni()).EraseSection(QStringLiteral("FORMACAO_PRECO"));
    ASSERT_TRUE(Abre());
    EXPECT_EQ(janela->pcFiltros->currentWidget(), janela->tsProduto);
    janela->pcFiltros->setCurrentWidget(janela->tsSituacao);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The default of -1 tells a missing key from page 0.
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadInteger(QStringLiteral("FORMACAO_PRECO"), QStringLiteral("ABAS_FILTRO"), -1), 1);
    ASSERT_TRUE(Abre());
    EXPECT_EQ(janela->pcFiltros->currentWidget(), janela->tsSituacao);
}

// ---------------------------------------------------------------------------------------
// The detail pages

TEST_F(FormacaoPreco, SinaisDasPaginasSeguemALinha)
{
    ASSERT_TRUE(Abre());
    Fornecedor(QStringLiteral("9921"));
    Pesquisa();
    const QColor vermelho(Qt::red), azul(Qt::blue);
    // Joins the sign and its colour into one text, such as "(-) #ff0000", so one comparison covers
    // both.
    const auto sinal = [](QLabel* r) { return r->text() + QLatin1Char(' ') + r->palette().color(QPalette::WindowText).name(); };
    struct Caso {
        const char* linha;
        QString icm, des, desEsp;
        bool subFed;
        QString obs;
    };
    const QString menos = QStringLiteral("(-) ") + vermelho.name(), mais = QStringLiteral("(+) ") + azul.name();
    // The three rows cover each outcome: a purchase discount with credited ICMS, ICMS ST with the
    // sign left blank but still red, and a product without the SUBFED mark.
    const QList<Caso> casos{
        // A discount on the purchase and no tax substitution: ICMS credited.
        {"FMC-1/9911/9201", menos, menos, mais, true, "Entrega parcial"},
        // ICMS ST on the item: no credit.
        {"FMC-1/9911/9202", QStringLiteral(" ") + vermelho.name(), mais, mais, true, ""},
        {"FMC'3/9911/9202", menos, mais, mais, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        VaiPara(QString::fromUtf8(c.linha));
        EXPECT_EQ(sinal(janela->lbSinalIcm), c.icm);
        EXPECT_EQ(sinal(janela->lbSinalIcmFre), c.icm);
        EXPECT_EQ(sinal(janela->lbSinalDes), c.des);
        EXPECT_EQ(sinal(janela->lbSinalDesEsp), c.desEsp);
        // Asked relative to its page, because a label on a page not currently shown is never
        // visible in the plain sense.
        EXPECT_EQ(janela->lbSubFed->isVisibleTo(janela->tsItem), c.subFed);
        EXPECT_EQ(janela->reObs->toPlainText(), c.obs);
        EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("dbREFPRO"))->text(), Valor(QString::fromUtf8(c.linha), "REFPRO").toString());
    }
    // The discount line shows its absolute value.
    EXPECT_GT(Numero("FMC-1/9911/9201", "DESITE"), 0);
    // The original value keeps its minus sign, coming from the -10 discount of NF 9201.
    EXPECT_LT(Numero("FMC-1/9911/9201", "DESITE_ORI"), 0);
    mensagens.clear();
    janela->btAjudaDesEsp->click();
    EXPECT_EQ(mensagens, QStringList{"% de Desconto/Acréscimo financeiro especial para formação de preço de venda."});
}

// The purchase-simulation update window opens with the price formation only when updates
// are pending.
TEST_F(FormacaoPreco, AtualizacaoDaSimulacaoSoComPendencias)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO TM_IFC (CODFIL, SEQUEN, ORIGEM, REGIST, FLGEST) VALUES "
                                      "('001', '       991', 'PRO', '001FMC99', 'N')"));
    // "F" goes first: it leaves the pending row untouched, so it is still there when "T" is tried.
    for (const char* simulado : {"F", "T"}) {
        SCOPED_TRACE(simulado);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = '%1'").arg(QLatin1String(simulado)));
        QStringList vistas;
        QTimer vigia;
        // The update window is modal and holds Abre until it closes. The timer keeps firing inside
        // its event loop, which is how its title can be noted from here.
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&vistas] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                vistas << m->windowTitle();
                // After more than 50 sightings, about a second, the dialog is rejected, so a
                // window that does not finish cannot hang the test.
                if (auto* d = qobject_cast<QDialog*>(m); d && vistas.size() > 50)
                    d->reject();
            }
        });
        vigia.start();
        ASSERT_TRUE(Abre());
        vigia.stop();
        // The same window is seen at many ticks; one entry for each title is enough.
        vistas.removeDuplicates();
        EXPECT_EQ(vistas, QLatin1String(simulado) == QLatin1String("T") ? QStringList{"Atualizando Simulação de Compra"} : QStringList{});
    }
}

// ---------------------------------------------------------------------------------------
// The external entry

// "Salvar e Formar Preço por Simulação" of the product register: the window opens on the
// product saved, from the register with "Simulação", without the slow-search question.
TEST_F(FormacaoPreco, EntradaExternaPeloCadastroDeProdutos)
{
    // Fills in the fields of product 174 so that the register accepts saving it, and gives two of
    // its sizes a purchase price from supplier 401, which the search needs to find them.
    for (const char* sql :
         {"UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0'",
          "UPDATE ZV_PRO SET SITIPI = '3', SITPIS = '01', SITCOF = '01', CODENQ = '999', ARRTRU = 'A', CODRGC = 0, "
          "CODCTR = 0, DEPART = 0, CLASS1 = 0, CLASS2 = 0, CLASS3 = 0, CLASS4 = 0, ETIQUE = 0, CLSXYZ = 1, CLSABC = 1, "
          "BRINDE = 0, CODSAZ = 0, MONTAR = 'F', CODFPS = '00', CODNCM = '61051000', CODIMG = 0, ESTCHE = 0, RESIPI = 0, "
          "RESIRR = 0, ORIPRO = '0', TIPPRO = '0' WHERE CODMAT = '  174'",
          "UPDATE ZV_GRA SET UNIDAD = 'UN', UNIFOR = 'UN', VALCON = 1 WHERE CODMAT = '  174'",
          "DELETE FROM ZV_IUF WHERE CODMAT = '  174'",
          "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) SELECT DISTINCT '001', '  174', "
          "UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL",
          "INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM) VALUES "
          "('001', '  174', 1, 1, '001', '   401', 40), ('001', '  174', 1, 2, '001', '   401', 42)"})
        Conexao()->ExecSQL(QString::fromUtf8(sql));
    // Opened beforehand so that the entry finds a window already there and has to replace it.
    ASSERT_TRUE(Abre());
    // As the program sets it.
    DefineFormacaoPrecoSimulacao([](const QString& filmat, const QString& codmat) { AbreFormacaoPrecoExterna(filmat, codmat); });
    // Grants the session every permission it may ask about, so the register is not blocked by one.
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    // Declared before the register window, which uses it and is deleted by hand at the end, while
    // this is still alive.
    TdmProduto dmProduto(nullptr, Conexao());
    QPointer<TfrmProduto> cadastro = new TfrmProduto(nullptr, &dmProduto);
    cadastro->show();
    DigitaEConfirma(cadastro->EditCodigo, QStringLiteral("174"));
    ASSERT_TRUE(cadastro->Editando());
    QAction* salvar = ItemDoMenu(cadastro->pm_Salvar, QStringLiteral("Salvar e Formar Preço por Simulação"));
    ASSERT_NE(salvar, nullptr);
    mensagens.clear();
    salvar->trigger();
    // The hook is global, so it is removed as soon as the save has used it.
    DefineFormacaoPrecoSimulacao(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(janela.isNull()) << "the open window is closed first";
    // The entry keeps its window in this global; the fixture's janela pointed to the one that was
    // closed.
    QPointer<TfrmFmcPre> j = frmFmcPre;
    ASSERT_FALSE(j.isNull());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(j->rbCadastro->isChecked());
    EXPECT_TRUE(j->cdPorSimulacao->isChecked());
    EXPECT_TRUE(j->ckProduto->isChecked());
    EXPECT_EQ(j->comboDlgcodigo->text(), QStringLiteral("  174"));
    EXPECT_EQ(j->edDesMatPro->text(), Sql("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  174'").toString());
    EXPECT_EQ(j->pcFiltros->currentWidget(), j->tsDadosSobre);
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(FormacaoPrecoExterna, 1);
    // This window was not given the fixture's dm, so its rows are read through its own module and
    // not through Q().
    TZQuery* q = j->Dm()->qrDin_ItensCompra;
    ASSERT_TRUE(q->Active());
    QStringList refs;
    for (q->First(); !q->Eof(); q->Next())
        refs << q->FieldByName("REFPRO").AsString() + "/" + q->FieldByName("CODPRE").AsString();
    // Both lists are sorted here, because the database may order text differently from Qt.
    refs.sort();
    // Every price row of the two items with a supplier, in the active tables (the save may
    // have added rows).
    QStringList esperadas = Sql("SELECT STRING_AGG(GRA.REFPRO || '/' || PRE.CODPRE, ',' ORDER BY GRA.REFPRO || '/' || "
                                      "PRE.CODPRE) FROM ZV_PRE PRE JOIN ZV_GRA GRA ON GRA.FILMAT = PRE.FILMAT AND GRA.CODMAT = "
                                      "PRE.CODMAT AND GRA.CODCOR = PRE.CODCOR AND GRA.CODTAM = PRE.CODTAM JOIN ZV_TPR TPR ON "
                                      "TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE WHERE PRE.CODMAT = '  174' AND "
                                      "PRE.CODCOR = 1 AND TPR.SIGNAT >= 0")
                                      .toString()
                                      .split(QLatin1Char(','));
    esperadas.sort();
    // Splitting an empty result still gives one empty entry, so asking for at least two also
    // catches a query that found nothing.
    ASSERT_GE(esperadas.size(), 2);
    EXPECT_TRUE(esperadas.contains(QStringLiteral("PR174-BR-M/2")));
    EXPECT_EQ(refs, esperadas);
    // Cancelling ends the external simulation.
    j->btCancelar->click();
    EXPECT_EQ(FormacaoPrecoExterna, 0);
    j->close();
    delete cadastro.data();
}

// The bulk maintenance's references: each quoted, a quote inside one neither fails the search
// nor widens it; a successful programming ends the simulation. The menu opens a window of its
// own afterwards.
TEST_F(FormacaoPreco, EntradaExternaComReferencias)
{
    // The entry's own check, which answers true while the base has the simulated price switched
    // on.
    ASSERT_TRUE(VerificaFormacaoPrecoSimulado(dm.get()));
    // Blank references are dropped and a quote inside one is doubled, giving a list ready for an
    // SQL IN.
    EXPECT_EQ(MontaListaReferencias({"A1", " ", "B'2"}), QStringLiteral("'A1','B''2'"));
    // The third reference contains quotes and an OR. Quoted as a whole it is a single name that
    // matches no item, so only the first two bring rows.
    QPointer<TfrmFmcPre> j = AbreFormacaoPrecoReferencias({"FMC-1", "FMC'3", "FMC-2' OR 'X'='X"}, dm.get());
    ASSERT_FALSE(j.isNull());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(FormacaoPrecoReferencias, QStringLiteral("'FMC-1','FMC''3','FMC-2'' OR ''X''=''X'"));
    // Stored so that helpers such as Clica work on this window; its rows are in the fixture's dm,
    // which was passed to the entry.
    janela = j;
    EXPECT_EQ(Linhas(), (QStringList{"FMC'3/9911/-", "FMC-1/9911/-"}));
    Clica(QStringLiteral("FMC'3/9911/-"), "ALTERADO");
    j->btProgramar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT = 'FMC03'").toInt(), 1);
    // Programming ends the simulation just as cancelling does: the flag and the reference list are
    // both cleared.
    EXPECT_EQ(FormacaoPrecoExterna, 0);
    EXPECT_TRUE(FormacaoPrecoReferencias.isEmpty());

    // Closed with an accepted row and Yes: programmed, and the simulation is over.
    j = AbreFormacaoPrecoReferencias({"FMC-1"}, dm.get());
    ASSERT_FALSE(j.isNull());
    janela = j;
    // The flag stays set while the window is open, which makes the reset after closing meaningful.
    EXPECT_EQ(FormacaoPrecoExterna, 1);
    Clica(QStringLiteral("FMC-1/9911/-"), "ALTERADO");
    mensagens.clear();
    respostas = {idYes};
    j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(mensagens, QStringList{"Deseja salvar as alterações nos itens?"});
    // The programming by Yes on closing takes the same path as the button, and the row is found in
    // TW_PRE.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT = 'FMC01'").toInt(), 1);
    EXPECT_EQ(FormacaoPrecoExterna, 0);
    EXPECT_TRUE(FormacaoPrecoReferencias.isEmpty());

    // Switched off: the entry's check says how to switch it on.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F'"));
    mensagens.clear();
    // The check shows its message itself and returns false, so a caller only has to stop.
    EXPECT_FALSE(VerificaFormacaoPrecoSimulado(dm.get()));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Formação por Preço Simulado não está ativada na base.")));

    // A simulation left open does not carry its references into a window from the menu.
    FormacaoPrecoExterna = 1;
    FormacaoPrecoReferencias = QStringLiteral("'FMC-1'");
    // Obtained by its registered name, the way a menu opens it, and without the external entry's
    // functions.
    std::unique_ptr<QWidget> w(FabricaJanela(QStringLiteral("frmfmcpre"))(nullptr));
    ASSERT_NE(w, nullptr);
    // The unique_ptr owns this window; if closing also deleted it, it would be destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Formação de preço pelo custo"));
    EXPECT_EQ(FormacaoPrecoExterna, 0);
    EXPECT_TRUE(FormacaoPrecoReferencias.isEmpty());
}

// ---------------------------------------------------------------------------------------
// The window from the menu of the started program

class FormacaoPrecoNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    // The program's temporary folder is the suite's too.
    static void SetUpTestSuite()
    {
        // Set again because the other suite may have left the variable pointing to a folder it has
        // since removed.
        qputenv("TMPDIR", Pasta().path().toUtf8());
        TTesteNoPrograma::SetUpTestSuite();
    }
};

TEST_F(FormacaoPrecoNoPrograma, AbrePeloMenuEPesquisaAsComprasDoDemo)
{
    // Collects the message boxes shown from the start-up on; questions are answered Yes.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(dmFmcPre, nullptr) << "a start-up object";

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Preços > Formação pelo Custo"));
    ASSERT_NE(item, nullptr);
    // Opening is not complete when trigger returns, so events are run before the window is looked
    // up.
    item->trigger();
    Espera(50);
    QPointer<TfrmFmcPre> j = qobject_cast<TfrmFmcPre*>(principal->LocalizaFormulario(QStringLiteral("frmFmcPre")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // In the program the window uses the data module created at start-up, not one of its own.
    EXPECT_EQ(j->Dm(), dmFmcPre);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // These two settings are read from the demo database, which this suite uses without the pen,
    // pencil and eraser of the other one.
    EXPECT_TRUE(j->AplicaMPBem()) << "the demo lists MP do Bem items";
    EXPECT_TRUE(j->PisCofinsSemIcms());
    j->pcFiltros->setCurrentWidget(j->tsDadosSobre);
    j->ckFornecedor->click();
    j->cbFilFor->setCurrentIndex(j->cbFilFor->findData(QStringLiteral("001")));
    DigitaESai(j->edCodFor, QStringLiteral("401"));
    j->btPesquisar->click();
    // With a supplier given there is no slow-search question, so no box at all is expected.
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    TZQuery* q = dmFmcPre->qrDin_ItensCompra;
    ASSERT_TRUE(q->Active());
    QStringList refs;
    for (q->First(); !q->Eof(); q->Next())
        refs << q->FieldByName("REFPRO").AsString();
    // An item shows up once for each purchase and table, while the query it is compared with
    // returns distinct references.
    refs.removeDuplicates();
    refs.sort();
    // What the view holds of the supplier's purchases in the active tables.
    QStringList esperadas = ConexaoPadrao()
                                ->ExecSQLScalar(QStringLiteral("SELECT STRING_AGG(DISTINCT REFPRO, ',') FROM TV_FPV WHERE FILFOR = '001' "
                                                               "AND CODFOR = '   401' AND TPR_SIGNAT >= 0 AND ATUCUS <> 'F'"))
                                .toString()
                                .split(QLatin1Char(','));
    esperadas.sort();
    EXPECT_EQ(refs, esperadas);
    // A fixed item of the demo, so that two equally empty lists cannot pass.
    EXPECT_TRUE(refs.contains(QStringLiteral("FPV-NOTEBOOK")));
    // The frame is closed as a user would close it; the form inside it has to be deleted along
    // with it.
    qobject_cast<QMdiSubWindow*>(j->parentWidget())->close();
    Espera(50);
    EXPECT_TRUE(j.isNull());
}

} // namespace
