// "Manutenção de Produtos" (TfrmManPro) driven offscreen as product staff use it, over a small
// catalogue of its own ("MANUT ..."): the pen MT001 (grade items MT-CAN-A and MT-CAN-B, producer
// 9961 with its brand, supplier 9962 on MT-CAN-A, prices, state rows in SP and in RJ under the
// special regime, a supplier-tax row), the pencil MT002 (one item, an RJ row, controlled list 1),
// the deactivated eraser MT003 and the configuration's auxiliary product MT004, never listed.
// The panel's checks (message, tab, focus), the slow-search question, searches by several
// filters seen in all seven tabs, the switching of the filter boxes and the look-ups, marking,
// Cancel's question, the modes, the exchange-rule lock, keys, closing, the grids (titles,
// columns, formats) with a screenshot, and the window opened from the menu of the program.
#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFAchaBase.h"
#include "ZVFMANPRO.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteGrades.h"
#include "ZVTestePrograma.h"
#include "ZVTesteSeletorNCM.h"
#include "ZVUChecaFiltroManPro.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFuncoesTela.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// with QString and not in the anonymous one below. Without it a failed comparison would print the
// string in GoogleTest's generic form, which is hard to read.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// The row counts expected by the searches come from here, so a row added or removed changes them.
// Leaving out MT004 there are three products, four grade items, one supplier row, three price
// rows, three state rows and one supplier-tax row. MT003 has neither price nor state row, and that
// is why the counts for deactivated products end in zeros. Client codes are six characters wide,
// padded on the left with blanks. CLASS3 is NULL on purpose, as the class without a name.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
UPDATE ZV_CFG SET CLASS1 = 'Origem', CLASS2 = 'Linha', CLASS3 = NULL, CLASS4 = 'Curva', NOME_CLASSIFICACAO = 'CATEGORIA DE VENDA';
INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE) VALUES (9731, '9731', 'AZUL'), (9732, '9732', 'PRETA');
INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (9741, '9741', 'UN');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9961', 'PRODUTOR MANUT', 'PROD'),
    ('001', '  9962', 'FORNECEDOR MANUT', 'FORN');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9961', 'M'), ('001', '  9962', 'F');
INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('001', '  9961', 1, 'MARCA MANUT', 'M');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, DEPART, CLASS1, CODLPC, FILMAR, CODMAR, TIPMAR,
                    ITEMAR, CODNCM) VALUES
    ('001', 'MT001', 'MT', 'MT-CAN', 'MANUT CANETA', 'ESFERA', 1, 1, 1, NULL, '001', '  9961', 'M', 1, '96081000'),
    ('001', 'MT002', 'MT', 'MT-LAP', 'MANUT LAPIS', 'GRAFITE', 1, 2, NULL, 1, NULL, NULL, NULL, NULL, NULL),
    ('001', 'MT003', 'MT', 'MT-BOR', 'MANUT BORRACHA', NULL, -1, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', 'MT004', 'MT', 'MT-AUX', 'MANUT AUXILIAR', NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
UPDATE ZV_CFG SET FILMAT_AUX = '001', CODMAT_AUX = 'MT004', CODCOR_AUX = 9731, CODTAM_AUX = 9741;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, VALIDA, TIPVAL, ORICUS, PRECOM, UNIDAD, UNIFOR,
                    VALCON) VALUES
    ('001', 'MT001', 9731, 9741, 'MT-CAN-A', '001', 1, 'T', 0, '0', 'M', 1.5, 'UN', 'UN', 1),
    ('001', 'MT001', 9732, 9741, 'MT-CAN-B', '001', 1, 'T', 0, '0', 'M', 1.75, 'PR', 'UN', 1),
    ('001', 'MT002', 9731, 9741, 'MT-LAP-A', '001', 1, 'T', 0, '0', 'M', 0.4, 'UN', 'UN', 1),
    ('001', 'MT003', 9731, 9741, 'MT-BOR-A', '001', 1, 'F', 0, '0', 'M', 0.2, 'UN', 'UN', 1),
    ('001', 'MT004', 9731, 9741, 'MT-AUX', '001', 1, 'T', 0, '0', 'M', 1, 'UN', 'UN', 1);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRECOM, ORICUS) VALUES
    ('001', 'MT001', 9731, 9741, '001', '  9962', 'F', 1.5, 'M');
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9771, 'MTVAREJO');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE, MARKUP) VALUES
    ('001', 'MT001', 9731, 9741, '001', 9771, 3.9, 'T', 1, 2), ('001', 'MT001', 9732, 9741, '001', 9771, 3.9, 'T', 1, 2),
    ('001', 'MT002', 9731, 9741, '001', 9771, 1.2, 'T', 1, 2), ('001', 'MT004', 9731, 9741, '001', 9771, 1, 'T', 1, 2);
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, MVAVEN) VALUES
    ('001', 'MT001', 'SP', '0', 1, 20), ('001', 'MT001', 'RJ', '1', 2, 45), ('001', 'MT002', 'RJ', '0', 1, 60),
    ('001', 'MT004', 'RJ', '0', 1, 60);
INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, PERMVA) VALUES
    ('001', '001', 'MT001', '001', '  9962', 'SP', 30);
)SQL";

using ZVPrograma::Espera;

// Accepts null, so a check on the focused widget fails with "(nenhum)" in its message instead of
// crashing when nothing has the focus.
QString Nome(const QObject* o) { return o ? o->objectName() : QStringLiteral("(nenhum)"); }

// Gives each test a data module and an open window of its own, with the message boxes, search
// dialogs and access registration replaced by hooks that write into the members below. A test acts
// on the window's controls and then reads those lists, the data sets of dm and the grids.
class ManProJanela : public ZVDatabaseTest {
public:
    // Loads the rows once for the whole suite, after the base has done its own preparation,
    // because the script runs on s_banco. The tests share these rows, so one that alters the
    // database has to put it back, as the tests with the renamed column and the exchange rule do.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    // The order matters: the hooks come before the window, so that messages shown while it opens
    // are recorded, and the globals and dm come before Abre, which hands dm to the window.
    void SetUp() override
    {
        // A queued answer goes to the next message whatever its type. With the queue empty, types
        // from 3 up get idYes and lower ones idOK: a warning of type 1 is closed with OK, a
        // question of type 3 is confirmed. A test that wants a refusal must therefore queue idNo
        // first.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            tipos << m.tipo;
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        // A search dialog that opens is noted and cancelled.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) { dialogos << d.objectName(); });
        // The window's own connection registers its access; the registration itself is the
        // session's business.
        registro = ServicosLogin().RegistraAcesso;
        // Stands in for the real registration and notes the connection, so a test can tell which
        // one was registered. The original function is kept in registro, because this lambda holds
        // the fixture's address and must not outlive the test.
        ServicosLogin().RegistraAcesso = [this](TZConnection* c) { registradas << c; };
        // The branch matches the '001' used throughout the fixture rows.
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        DBGeral = Conexao();
        PostoAtivo = false;
        LimpaEstadoPaineis();
        dm = std::make_unique<TdmManPro>();
        Abre();
    }
    // The window goes first because it works on dm through a plain pointer. The hooks capture this
    // fixture, so they are taken out before the object is destroyed, and the globals are put back
    // for whatever test runs next.
    void TearDown() override
    {
        Fecha();
        dm.reset();
        DefineRoteiroPesquisas(nullptr);
        ServicosLogin().RegistraAcesso = registro;
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
        PostoAtivo = false;
    }
    // A failed ASSERT leaves this function only. Called from SetUp it also keeps the test body
    // from running, but called from within a test the body carries on. The messages recorded so
    // far are printed, as they usually tell why no window came.
    void Abre()
    {
        janela = TfrmManPro::Cria(nullptr, dm.get());
        ASSERT_NE(janela, nullptr) << mensagens.join(" | ").toStdString();
        Ativa(janela);
    }
    // Closing leaves the deletion to a deferred event, and with no event loop running that event
    // has to be delivered by hand. The final delete covers a window that is still there; otherwise
    // janela is already null and the delete does nothing. Calling this twice, or after a test has
    // closed the window itself, is therefore harmless.
    void Fecha()
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
    }
    // Also throws away queued answers, so respostas has to be filled after this call and not
    // before. The lists dialogos and registradas are left as they are.
    void Limpa()
    {
        mensagens.clear();
        titulos.clear();
        tipos.clear();
        respostas.clear();
    }
    // The name start typed and "&Pesquisar" pressed.
    void Pesquisa(const QString& nome = QStringLiteral("MANUT"))
    {
        // A click on a disabled button does nothing, and "&Pesquisar" is disabled in edit mode. A
        // test that searches twice must cancel in between, or the second call leaves the first
        // result in place.
        Substitui(janela->edProdutoInicia, nome);
        janela->bt_Pesquisar->click();
    }
    // Picks the first entry whose text begins with inicio. Without a match it records a failure,
    // leaves the combo as it was and lets the test go on. Being a member, it hides the function of
    // the same name that picks by index, so calls to that one are written ZVControles::Escolhe.
    void Escolhe(QComboBox* c, const QString& inicio)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(inicio)) {
                ZVControles::Escolhe(c, i);
                return;
            }
        ADD_FAILURE() << "no entry " << inicio.toStdString() << " in " << c->objectName().toStdString();
    }
    // What a tab's grid shows: the rows' values of a field, in order.
    static QStringList Coluna(TZGrade* g, const char* campo)
    {
        // The values are read through the grid's model and not from the data set, so they come as
        // displayed and in the order of the rows on screen. A formatted number keeps its format,
        // and padding blanks are trimmed.
        QStringList r;
        for (int l = 0; l < g->Modelo()->rowCount(); ++l)
            r << Celula(g, l, QString::fromLatin1(campo)).data().toString().trimmed();
        return r;
    }
    // The rows each tab shows, as the user opens the tabs one by one.
    QList<int> LinhasPorAba()
    {
        QList<int> r;
        for (int i = 0; i < janela->pc_Tabelas->count(); ++i) {
            // GradeAtiva follows the current tab, so the tab has to be switched before its grid is
            // asked for.
            janela->pc_Tabelas->setCurrentIndex(i);
            TZGrade* g = janela->GradeAtiva();
            // A closed set gives -1, which keeps it apart from an open set without rows, which
            // gives 0.
            r << (g->DataSet() && g->DataSet()->Active() ? g->Modelo()->rowCount() : -1);
        }
        janela->pc_Tabelas->setCurrentIndex(0);
        return r;
    }
    // Lists the VIRTUAL field, which holds the mark, row by row. It reads by row index instead of
    // walking the set, so the current record stays put; the inversion test relies on this when it
    // checks RecNo after calling it. A closed set gives an empty list.
    static QStringList Marcas(TZQuery* q)
    {
        QStringList r;
        if (!q->Active())
            return r;
        const int c = q->IndiceCampo(QStringLiteral("VIRTUAL"));
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, c).toString();
        return r;
    }
    // The stock rows of the grade items of these references.
    static int SaldosDosItens(const QStringList& referencias)
    {
        // The fixture script inserts no ZV_SAL rows, so the expected number is counted in the
        // database instead of being written into the cases. Grade items are matched by their four
        // keys. Two references are joined into IN ('MT-CAN-A','MT-CAN-B').
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ZV_SAL SAL JOIN ZV_GRA GRA ON GRA.FILMAT = SAL.FILMAT "
                                           "AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR AND GRA.CODTAM = SAL.CODTAM "
                                           "WHERE GRA.REFPRO IN ('%1')")
                                .arg(referencias.join(QStringLiteral("','"))))
            .toInt();
    }
    // Sorts its own copy, for checks in which the order of the rows does not matter.
    static QStringList Ordenada(QStringList l)
    {
        l.sort();
        return l;
    }

    // Belongs to the fixture and outlives the window, so a test can still ask about the connection
    // and the sets after the window has closed.
    std::unique_ptr<TdmManPro> dm;
    // Turns null by itself when the window is destroyed. That is how the closing tests see that it
    // is gone.
    QPointer<TfrmManPro> janela;
    QStringList mensagens, titulos, dialogos;
    QList<int> tipos;
    QList<TZConnection*> registradas;
    // The registration function found in SetUp, given back in TearDown.
    std::function<void(TZConnection*)> registro;
    // Answers for the coming messages, used up from the front.
    QList<int> respostas;
};

// The class names cannot be read: the message, and no window (nor its connection).
TEST_F(ManProJanela, SemConfiguracaoNaoAbre)
{
    // SetUp has already opened a window, which must go first, since dm and its connection are
    // shared with the new attempt.
    Fecha();
    Limpa();
    // With the column renamed, reading the class names fails in the database. The name is put back
    // right after the attempt and before the checks, so no outcome of this test can leave the
    // shared table without CLASS3.
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_CFG RENAME COLUMN CLASS3 TO CLASS3_AUSENTE"));
    QPointer<TfrmManPro> j = TfrmManPro::Cria(nullptr, dm.get());
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_CFG RENAME COLUMN CLASS3_AUSENTE TO CLASS3"));
    EXPECT_EQ(j, nullptr);
    EXPECT_EQ(mensagens, QStringList{"Não foi possível preparar os filtros."});
    EXPECT_EQ(titulos, QStringList{"Erro"});
    // The failed opening must also close the connection it had opened, because dm lives on without
    // a window.
    EXPECT_FALSE(dm->db_ManPro->Connected());
}

// ---------------------------------------------------------------------------------------
// The checks of "&Pesquisar"

struct CasoChecagem {
    // Shown by SCOPED_TRACE, so a failure inside the loop names its case.
    const char* nome;
    // Acts on a freshly opened window, just before "&Pesquisar" is pressed.
    std::function<void(TfrmManPro*)> prepara;
    QString mensagem;
    const char* aba;   // the filter tab shown after the message
    // Null when the message moves the focus nowhere in particular; the focus is then not checked.
    const char* foco;  // the control focused
};

TEST_F(ManProJanela, ChecagensMostramMensagemAbaEFoco)
{
    // A name gives the search a condition, so the MVA cases get as far as the checks of the range.
    const auto nome = [](TfrmManPro* j) { Substitui(j->edProdutoInicia, QStringLiteral("MANUT")); };
    // Most entries tick one box and leave its value empty. Two of them tick two boxes and thereby
    // fix the order of the checks: the basic reference is reported before the branch and the ICMS
    // rate before the profit, although in both the other box was ticked first. Moving a check
    // changes which message the user sees.
    const QList<CasoChecagem> casos{
        {"básica vazia", [](TfrmManPro* j) { j->ckREFBAS->click(); }, "Informe o código da referência básica do produto.", "tabGeral",
         "edREFBAS"},
        {"básica antes da filial", [](TfrmManPro* j) { j->ckFilial->click(); j->ckREFBAS->click(); },
         "Informe o código da referência básica do produto.", "tabGeral", "edREFBAS"},
        {"grade vazia", [](TfrmManPro* j) { j->ckRefpro->click(); }, "Informe o código da referência da grade do produto.",
         "tabGeral", "edREFPRO"},
        {"filial", [](TfrmManPro* j) { j->ckFilial->click(); }, "Informe a filial do estoque.", "tabGeral", "dbFilial"},
        {"sub-estoque", [](TfrmManPro* j) { j->ckEstoque->click(); }, "Informe a descrição do estoque.", "tabGeral", "cbEstoque"},
        {"produtor sem código",
         [](TfrmManPro* j) {
             // The branch is chosen and the code left empty, so the complaint has to land on the
             // code's edit and not on the branch combo.
             j->CheckBoxMarca->click();
             ZVControles::Escolhe(j->edMarcaFil, 0);
         },
         "Informe o produtor.", "tabOutrosFiltros", "ComboDlgMarca"},
        {"classe", [](TfrmManPro* j) { j->ck_cla->click(); }, "Informe a classe.", "tabOutrosFiltros", "cb_seqcla"},
        {"controlado", [](TfrmManPro* j) { j->ck_lpc->click(); }, "Informe produto controlado.", "tabOutrosFiltros", "cb_lpc"},
        {"departamento", [](TfrmManPro* j) { j->CheckBoxDepto->click(); }, "Informe Departamento.", "tabOutrosFiltros",
         "ComboDepto"},
        {"classe 1 pelo nome configurado", [](TfrmManPro* j) { j->CheckBoxClasse[0]->click(); }, "Informe Origem.",
         "tabOutrosFiltros", "ComboClasse1"},
        {"classe 2", [](TfrmManPro* j) { j->CheckBoxClasse[1]->click(); }, "Informe Linha.", "tabOutrosFiltros", "ComboClasse2"},
        {"classe 4", [](TfrmManPro* j) { j->CheckBoxClasse[3]->click(); }, "Informe Curva.", "tabOutrosFiltros", "ComboClasse4"},
        {"nível", [](TfrmManPro* j) { j->ck_codniv->click(); }, "Informe o Nível do Serviço.", "tabOutrosFiltros", "cb_codniv"},
        {"ncm", [](TfrmManPro* j) { j->ck_CODNCM->click(); }, "Informe NCM.", "tabOutrosFiltros", "cd_CODNCM"},
        {"uf", [](TfrmManPro* j) { j->ck_UfImpEst->click(); }, "Informe UF.", "tabImpostosEstaduais", "DBUF"},
        {"alíquota antes do lucro",
         [](TfrmManPro* j) {
             j->ck_LucroSubsImpEst->click();
             j->ck_AliquotaICMSImpEst->click();
         },
         "Informe Alíquota ICMS.", "tabImpostosEstaduais", "DBALIQICMS"},
        {"alíquota especial", [](TfrmManPro* j) { j->ck_AliquotaEspImpEst->click(); }, "Informe Alíquota (ESP.).",
         "tabImpostosEstaduais", "DBALIQESP"},
        {"produto substituído", [](TfrmManPro* j) { j->ck_ProdSubstImpEst->click(); }, "Informe Produto Substituído.",
         "tabImpostosEstaduais", "DBPRODSUBS"},
        {"retenção", [](TfrmManPro* j) { j->ck_RetencaoImpEst->click(); }, "Informe % Retenção (M.E).", "tabImpostosEstaduais",
         "DBRETENCAOME"},
        {"redução 7", [](TfrmManPro* j) { j->ck_ReducaoEst7ImpEst->click(); }, "Informe Reduçao (Est 7%).",
         "tabImpostosEstaduais", "DBREDUCAO7"},
        {"redução 12", [](TfrmManPro* j) { j->ck_ReducaoEst12ImpEst->click(); }, "Informe Reduçao (Est 12%).",
         "tabImpostosEstaduais", "DBREDUCAO12"},
        {"lucro substituído", [](TfrmManPro* j) { j->ck_LucroSubsImpEst->click(); }, "Informe Lucro Substituído.",
         "tabImpostosEstaduais", "DBLUCSUBS"},
        {"situação tributária", [](TfrmManPro* j) { j->ck_SituacaoTributariaImpEst->click(); }, "Informe Situação Tributaria.",
         "tabImpostosEstaduais", "DBSITTRIB"},
        {"cfop", [](TfrmManPro* j) { j->ck_CfopProdImpEst->click(); }, "Informe CFOP por produto.", "tabImpostosEstaduais",
         "DBCFOPPROD"},
        {"mva compra 4", [](TfrmManPro* j) { j->ck_MvaComp4ImpEst->click(); }, "Informe %MVA para Compra(4%).",
         "tabImpostosEstaduais", "edtMVACOMP4"},
        {"mva compra 7", [](TfrmManPro* j) { j->ck_MvaComp7ImpEst->click(); }, "Informe %MVA para Compra(7%).",
         "tabImpostosEstaduais", "edtMVACOMP7"},
        {"mva compra 12", [](TfrmManPro* j) { j->ck_MvaComp12ImpEst->click(); }, "Informe %MVA para Compra(12%).",
         "tabImpostosEstaduais", "edtMVACOMP12"},
        {"fornecedor", [](TfrmManPro* j) { j->ck_Fornecedor->click(); }, "Informe Fornecedor.", "tabOutrosFiltros", "cd_CODFOR"},
        {"fcp", [](TfrmManPro* j) { j->ck_PERFCP->click(); }, "Informe % FCP.", "tabImpostosEstaduais", "edtPERFCP"},
        {"nenhuma condição", [](TfrmManPro*) {}, "Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa",
         "tabGeral", nullptr},
        {"mva venda sem de",
         [nome](TfrmManPro* j) {
             nome(j);
             j->CheckBoxMVA->click();
         },
         "Informe o % MVA \"de\".", "tabImpostosEstaduais", "edMVAFiltro1"},
        {"mva de 3 até vazio",
         [nome](TfrmManPro* j) {
             nome(j);
             j->CheckBoxMVA->click();
             Substitui(j->edMVAFiltro1, QStringLiteral("3"));
         },
         "Informe o % MVA \"até\".", "tabImpostosEstaduais", "edMVAFiltro2"},
        {"mva de 10 até 5",
         [nome](TfrmManPro* j) {
             // Both ends are filled and 10 is greater than 5, so the range itself is refused and
             // the focus goes back to the "de" edit.
             nome(j);
             j->CheckBoxMVA->click();
             Substitui(j->edMVAFiltro1, QStringLiteral("10"));
             Substitui(j->edMVAFiltro2, QStringLiteral("5"));
         },
         "% MVA \"de\" não pode ser maior que \"até\". Informe uma faixa válida!", "tabImpostosEstaduais", "edMVAFiltro1"},
    };
    for (const CasoChecagem& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new window for each case, since a box left ticked by the one before would raise its
        // own message first. Limpa comes after Abre, so that the list holds what the click
        // produced and nothing else.
        Fecha();
        Abre();
        Limpa();
        c.prepara(janela);
        janela->bt_Pesquisar->click();
        // Comparing the whole list also proves that the checks stop at the first objection and
        // show a single message.
        ASSERT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_EQ(titulos, QStringList{"Aviso"});
        EXPECT_EQ(tipos, QList<int>{1});
        EXPECT_EQ(Nome(janela->pc_Filtros->currentWidget()), c.aba);
        if (c.foco) {
            EXPECT_EQ(Nome(QApplication::focusWidget()), c.foco);
        }
        // A refused search must leave the panel in filter mode with the grade set unopened.
        EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());
        EXPECT_FALSE(janela->EmEdicao());
    }
}

TEST_F(ManProJanela, BuscaDemoradaPerguntaSoSemValorDeCombo)
{
    // Two letters and no combo value: the question; No stops before any set opens.
    respostas = {idNo};
    Pesquisa(QStringLiteral("MA"));
    EXPECT_EQ(mensagens, QStringList{"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"});
    EXPECT_EQ(titulos, QStringList{"Manutenção de Produtos"});
    EXPECT_EQ(tipos, QList<int>{3});
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());

    // Yes goes on with the search.
    Limpa();
    respostas = {idYes};
    Pesquisa(QStringLiteral("MA"));
    // The first message alone is compared, so the search may add others of its own. On an empty
    // list value(0) gives an empty string, and the check fails without crashing.
    EXPECT_EQ(mensagens.value(0), "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");
    EXPECT_TRUE(dm->qrDin_Produto->Active());
    // A search that found rows leaves the window in edit mode, with "&Pesquisar" off. Cancelling
    // brings the filters back for the next part of the test.
    if (janela->bt_Cancelar->isEnabled())
        janela->bt_Cancelar->click();

    // A controlled list chosen and its box unticked again still counts as a value: no question.
    Limpa();
    janela->pc_Filtros->setCurrentWidget(janela->tabOutrosFiltros);
    // Unticking ck_lpc disables the filter but the choice in cb_lpc stays, and it is this value
    // that the slow-search check looks at. The class combos behave differently: they lose their
    // choice when unticked.
    janela->ck_lpc->click();
    Escolhe(janela->cb_lpc, QStringLiteral("LPC 1"));
    janela->ck_lpc->click();
    Pesquisa(QStringLiteral("MA"));
    EXPECT_FALSE(mensagens.contains(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?")));
    EXPECT_TRUE(dm->qrDin_Produto->Active());
}

// The rules alone: the whole-number reading of the MVA range and the order of the last checks.
TEST(ManProChecagens, FaixaMvaEOrdem)
{
    // No window or database is needed, because the rules work on a plain TPainelManPro filled by
    // hand.
    struct Caso {
        const char* de;
        const char* ate;
        int numero;
    };
    // The number names the check that objects, and 0 means none does: 32 is a missing "de", 33 a
    // missing "até", 34 a range the wrong way round. Equal ends pass. With "x" and "0" the
    // comparison is 0 against 0 and passes; with "1" and "y" it is 1 against 2 and passes; with
    // "3" and "y" it is 3 against 2 and gives 34.
    const Caso casos[] = {
        {"3", "", 33},     // the "até" message comes before the range
        {"", "", 32},
        {"10", "5", 34},
        {"5", "5", 0},
        {"x", "0", 0},     // not a number: "de" counts as 0
        {"1", "y", 0},     // not a number: "até" counts as 2
        {"3", "y", 34},
        {" 4", "9", 0},
    };
    for (const Caso& c : casos) {
        TPainelManPro p;
        // The five-letter name keeps both the missing-condition message and the slow-search
        // question out of the way.
        p.textosLivres[0] = QStringLiteral("MANUT");
        p.mvaVenda = true;
        p.mvaDe = QString::fromLatin1(c.de);
        p.mvaAte = QString::fromLatin1(c.ate);
        EXPECT_EQ(ChecaFiltroManPro(p).numero, c.numero) << c.de << " / " << c.ate;
    }
    // The slow search looks at the combo values whatever the boxes say; a reference alone
    // asks too (no name and no combo value).
    TPainelManPro p;
    // Two letters are few enough to bring the question; with a class key added, the same two
    // letters pass.
    p.textosLivres[0] = QStringLiteral("AB");
    EXPECT_EQ(ChecaFiltroManPro(p).numero, kChecagemBuscaDemorada);
    p.chaveClasse = QStringLiteral("001         2");
    EXPECT_EQ(ChecaFiltroManPro(p).numero, 0);
    p = TPainelManPro();
    p.basica = {true, QStringLiteral("MT-CAN"), QStringLiteral("Básica")};
    EXPECT_EQ(ChecaFiltroManPro(p).numero, kChecagemBuscaDemorada);
    // The panel that has just asked gives 0 when the second argument is one past the question's
    // number. The same question is then not met again and no later check objects.
    EXPECT_EQ(ChecaFiltroManPro(p, kChecagemBuscaDemorada + 1).numero, 0);
}

// ---------------------------------------------------------------------------------------
// Searches seen in the seven tabs

struct CasoPesquisa {
    // Shown by SCOPED_TRACE when a check in the loop fails.
    const char* nome;
    std::function<void(TfrmManPro*)> prepara;
    QStringList grade;   // REFPRO of the grade tab, sorted
    // The first tab is missing here because its count is the size of grade, which the loop puts in
    // front.
    QList<int> linhas;   // rows of the tabs Produto, Saldo (-2: every stock row of the items), Fornecedor, Preços,
                         // Impostos Estaduais, Impostos de Fornecedores
};

TEST_F(ManProJanela, PesquisasPorVariosFiltrosNasSeteAbas)
{
    const auto nome = [](TfrmManPro* j) { Substitui(j->edProdutoInicia, QStringLiteral("MANUT")); };
    // The numbers follow from the fixture rows. A search by name finds three products but only
    // three price rows, since the eraser has no price, and one supplier row, since only MT-CAN-A
    // has a supplier. MT004 also begins with "MANUT" and has price and state rows, so it would
    // raise the counts if the auxiliary product were not kept out.
    const QList<CasoPesquisa> casos{
        {"nome, sem o produto auxiliar", nome, {"MT-BOR-A", "MT-CAN-A", "MT-CAN-B", "MT-LAP-A"}, {3, -2, 1, 3, 3, 1}},
        {"fornecedor no item",
         [nome](TfrmManPro* j) {
             // The supplier is tied to a grade item, so MT-CAN-B drops out together with its
             // price. State rows belong to the product, so both of MT001's rows remain.
             nome(j);
             j->ck_Fornecedor->click();
             ZVControles::Escolhe(j->cb_filfor, j->cb_filfor->findData(QStringLiteral("001")));
             DigitaESai(j->cd_CODFOR, QStringLiteral("9962"));
         },
         {"MT-CAN-A"},
         {1, -2, 1, 1, 2, 1}},
        {"uf RJ e alíquota 18%: produtos com as duas, só as linhas RJ de 18%",
         [nome](TfrmManPro* j) {
             // MT001 qualifies through two different rows, RJ with RESICM 2 and SP with RESICM 1,
             // and MT002 through its one RJ row with RESICM 1. The state tab applies both filters
             // to the same row, which leaves MT002's row alone. Hence two products and a single
             // state row.
             nome(j);
             j->ck_UfImpEst->click();
             ZVControles::Escolhe(j->DBUF, j->DBUF->findData(QStringLiteral("RJ")));
             j->ck_AliquotaICMSImpEst->click();
             ZVControles::Escolhe(j->DBALIQICMS, j->DBALIQICMS->findText(QStringLiteral("18%")));
         },
         {"MT-CAN-A", "MT-CAN-B", "MT-LAP-A"},
         {2, -2, 1, 3, 1, 1}},
        {"ativos",
         [nome](TfrmManPro* j) {
             // Compared with the search by name, only the eraser is gone: three items instead of
             // four and two products instead of three. Prices and state rows stay at three,
             // because it had none.
             nome(j);
             j->rbAtivos->click();
         },
         {"MT-CAN-A", "MT-CAN-B", "MT-LAP-A"},
         {2, -2, 1, 3, 3, 1}},
        {"desativados", [nome](TfrmManPro* j) { nome(j); j->rbDesativados->click(); }, {"MT-BOR-A"}, {1, -2, 0, 0, 0, 0}},
        {"referência básica ignora o nome",
         [](TfrmManPro* j) {
             // The name is typed before the box is ticked, since ticking ckREFBAS disables the
             // name group. The search ignores this name, yet its length still keeps the
             // slow-search question away, which a reference alone would bring.
             Substitui(j->edProdutoInicia, QStringLiteral("NADA DISSO"));
             j->ckREFBAS->click();
             Substitui(j->edREFBAS, QStringLiteral("MT-LAP"));
         },
         {"MT-LAP-A"},
         {1, -2, 0, 1, 1, 0}},
        {"departamento escolhido na lista",
         [nome](TfrmManPro* j) {
             // MT001 and the auxiliary MT004 share department 1, so this case too shows that MT004
             // stays out of the results.
             nome(j);
             j->CheckBoxDepto->click();
             ZVControles::Escolhe(j->ComboDepto, j->ComboDepto->findText(QStringLiteral("Alimentos")));
         },
         {"MT-CAN-A", "MT-CAN-B"},
         {1, -2, 1, 2, 2, 1}},
    };
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(c.nome);
        Fecha();
        Abre();
        Limpa();
        // No question is expected. Should one appear, it is answered and the search goes on, and
        // the check for an empty message list reports it.
        respostas = {idYes};
        c.prepara(janela);
        janela->bt_Pesquisar->click();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        EXPECT_EQ(Ordenada(Coluna(janela->GridProdutosGrade, "REFPRO")), c.grade);
        // Builds the seven expected numbers in tab order, with -2 replaced by the count from the
        // database. The search by name gives 4, 3, the stock count, 1, 3, 3 and 1.
        QList<int> esperado{int(c.grade.size())};
        for (int n : c.linhas)
            esperado << (n == -2 ? SaldosDosItens(c.grade) : n);
        EXPECT_EQ(LinhasPorAba(), esperado);
        EXPECT_TRUE(janela->EmEdicao());
    }
}

TEST_F(ManProJanela, SemResultadoAvisaEFicaNosFiltros)
{
    Pesquisa(QStringLiteral("MANUT NAO EXISTE"));
    EXPECT_EQ(mensagens, QStringList{"Nenhum produto satisfaz a condição."});
    EXPECT_EQ(titulos, QStringList{"Aviso"});
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());
    // The product set is opened and stays open although it is empty, while the grade and stock
    // sets remain closed. A test of whether something was found can therefore not rest on this set
    // being active.
    EXPECT_TRUE(dm->qrDin_Produto->Active());
    EXPECT_FALSE(dm->qrDin_Saldo->Active());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
    EXPECT_FALSE(janela->bt_Cancelar->isEnabled());
}

// A number text that is not a number is refused with its control focused, and an apostrophe
// or a "%" typed in a name are searched as typed (no statement broken, no other row found).
TEST_F(ManProJanela, TextosHostisNaoQuebramAPesquisa)
{
    Substitui(janela->edProdutoInicia, QStringLiteral("MANUT"));
    janela->ck_PERFCP->click();
    Substitui(janela->edtPERFCP, QStringLiteral("-"));
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(Nome(QApplication::focusWidget()), "edtPERFCP");
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());
    // The box is unticked again, or the bad number would stop the two searches that follow.
    janela->ck_PERFCP->click();

    Limpa();
    // Had the apostrophe ended the literal, the condition '1'='1' would have matched every
    // product. The answer is the ordinary "nothing found" message.
    Pesquisa(QStringLiteral("MANUT' OR '1'='1"));
    EXPECT_EQ(mensagens, QStringList{"Nenhum produto satisfaz a condição."});
    Limpa();
    // The "%" still works as a wildcard here: it spans the blank in "MANUT LAPIS", and neither of
    // the other two names has "LAP" in it.
    Pesquisa(QStringLiteral("MANUT%LAP"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Coluna(janela->GridProdutosGrade, "REFPRO"), QStringList{"MT-LAP-A"});
}

// ---------------------------------------------------------------------------------------
// The filter panel

TEST_F(ManProJanela, CaixasDosFiltrosLigamSeusControles)
{
    // "Básica": its edit open and focused, the other reference box, the name groups and
    // "&Outros filtros:" out of the way; unticked, all back.
    EXPECT_FALSE(janela->edREFBAS->isEnabled());
    janela->ckREFBAS->click();
    EXPECT_TRUE(janela->edREFBAS->isEnabled());
    EXPECT_EQ(Nome(QApplication::focusWidget()), "edREFBAS");
    EXPECT_FALSE(janela->ckRefpro->isEnabled());
    EXPECT_FALSE(janela->grbNomeProd->isEnabled());
    EXPECT_FALSE(janela->gb_Espec->isEnabled());
    EXPECT_FALSE(janela->grbMarca->isEnabled());
    // isHidden looks at the group's own flag, so the result does not depend on whether the tab or
    // window around it is on screen.
    EXPECT_TRUE(janela->grbOutrosFiltros->isHidden());
    // An edit opened by its box also changes its background to the tooltip colour, which marks it
    // as waiting for a value.
    EXPECT_EQ(janela->edREFBAS->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    janela->ckREFBAS->click();
    EXPECT_TRUE(janela->ckRefpro->isEnabled());
    EXPECT_TRUE(janela->grbNomeProd->isEnabled());
    EXPECT_FALSE(janela->grbOutrosFiltros->isHidden());
    EXPECT_FALSE(janela->edREFBAS->isEnabled());

    // The "Combo" name rule: the class box 2 switches ComboClasse2; unticking drops the choice.
    EXPECT_FALSE(janela->ComboClasse[1]->isEnabled());
    // The arrays count from 0, so index 1 is class box 2 and ComboClasse2.
    janela->CheckBoxClasse[1]->click();
    ASSERT_TRUE(janela->ComboClasse[1]->isEnabled());
    Escolhe(janela->ComboClasse[1], QStringLiteral("Linha branca"));
    // ValorCombo gives the stored code behind the entry, not the text the user reads.
    EXPECT_EQ(janela->ValorCombo(janela->ComboClasse[1]), "1");
    janela->CheckBoxClasse[1]->click();
    EXPECT_FALSE(janela->ComboClasse[1]->isEnabled());
    EXPECT_EQ(janela->ComboClasse[1]->currentIndex(), -1);

    // The NCM boxes exclude one another.
    janela->ck_CODNCM->click();
    EXPECT_TRUE(janela->cd_CODNCM->isEnabled());
    EXPECT_FALSE(janela->ck_SemNCM->isEnabled());
    EXPECT_FALSE(janela->ck_NCMDesativado->isEnabled());
    // The tick has to come off first: ck_SemNCM is disabled while ck_CODNCM is on, and a click on
    // a disabled box would do nothing.
    janela->ck_CODNCM->click();
    janela->ck_SemNCM->click();
    EXPECT_FALSE(janela->ck_CODNCM->isChecked());
    EXPECT_FALSE(janela->ck_CODNCM->isEnabled());
    EXPECT_FALSE(janela->cd_CODNCM->isEnabled());
    EXPECT_FALSE(janela->ck_NCMDesativado->isEnabled());
    janela->ck_SemNCM->click();
    EXPECT_TRUE(janela->ck_CODNCM->isEnabled());
    EXPECT_TRUE(janela->ck_NCMDesativado->isEnabled());

    // "UF" opens the special regime; the class without a configured name stays off in both
    // modes, and its label shows nothing.
    EXPECT_FALSE(janela->DBREGESP->isEnabled());
    janela->ck_UfImpEst->click();
    EXPECT_TRUE(janela->DBREGESP->isEnabled());
    janela->ck_UfImpEst->click();
    EXPECT_EQ(janela->DBTextClass[0]->text(), "Origem");
    EXPECT_TRUE(janela->DBTextClass[2]->text().isEmpty());
    EXPECT_FALSE(janela->CheckBoxClasse[2]->isEnabled());
    EXPECT_TRUE(janela->CheckBoxClasse[3]->isEnabled());
    // Going into edit mode switches the filters off and Cancel switches them on again. A class box
    // must come back only if its class has a name, so box 3 is checked at both turns against box
    // 4, which has one.
    Pesquisa();
    ASSERT_TRUE(janela->EmEdicao());
    EXPECT_FALSE(janela->CheckBoxClasse[2]->isEnabled());
    EXPECT_FALSE(janela->CheckBoxClasse[3]->isEnabled());
    janela->bt_Cancelar->click();
    EXPECT_FALSE(janela->CheckBoxClasse[2]->isEnabled());
    EXPECT_TRUE(janela->CheckBoxClasse[3]->isEnabled());

    // The classification box is named after the configuration; the substitution margins are
    // listed from the installation's own state.
    EXPECT_EQ(janela->ck_cla->text(), "Categoria De Venda");
    // The number depends on the state of the installation's branch, so it is counted in the
    // database and not written down.
    const QString margens = Conexao()
                                ->ExecSQLScalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM TD_FIL FIL JOIN ZV_IDF IDF ON FIL.CODFIL = IDF.CODLOJ "
                                    "JOIN TV_SBT SBT ON SBT.ESTADO = FIL.UFLOJA"))
                                .toString();
    EXPECT_EQ(QString::number(janela->DBLUCSUBS->count()), margens);
    // The states of the chain's branches were read as the window showed.
    TZQuery estados(Conexao());
    // TRIM removes the padding, so that the values can be compared as plain state codes.
    estados.SQL().Add(QStringLiteral("SELECT DISTINCT TRIM(UFLOJA) AS UF FROM TD_FIL WHERE UFLOJA IS NOT NULL"));
    estados.Open();
    QStringList esperados;
    for (estados.First(); !estados.Eof(); estados.Next())
        esperados << estados.FieldByName(QStringLiteral("UF")).AsString();
    // Without this, two empty lists would compare equal and the next check would prove nothing.
    ASSERT_FALSE(esperados.isEmpty());
    EXPECT_EQ(Ordenada(janela->EstadosFiliais), Ordenada(esperados));
}

TEST_F(ManProJanela, CodigosDigitadosSaoCompletadosEProcurados)
{
    // A supplier code typed as "9962" is looked up as "  9962": found, named, no dialog.
    janela->pc_Filtros->setCurrentWidget(janela->tabOutrosFiltros);
    janela->ck_Fornecedor->click();
    ZVControles::Escolhe(janela->cb_filfor, janela->cb_filfor->findData(QStringLiteral("001")));
    // The code is completed and looked up when the edit loses the focus, so typing alone would not
    // be enough. The branch is chosen beforehand because it is part of the supplier's key.
    DigitaESai(janela->cd_CODFOR, QStringLiteral("9962"));
    EXPECT_EQ(janela->cd_CODFOR->text(), "  9962");
    EXPECT_EQ(janela->ValorCombo(janela->cb_filfor), "001");
    EXPECT_EQ(janela->ed_nomfor->text(), "FORNECEDOR MANUT");

    // The producer likewise, its name from the producers' view.
    janela->CheckBoxMarca->click();
    ZVControles::Escolhe(janela->edMarcaFil, janela->edMarcaFil->findData(QStringLiteral("001")));
    DigitaESai(janela->ComboDlgMarca, QStringLiteral("9961"));
    EXPECT_EQ(janela->ComboDlgMarca->text(), "  9961");
    EXPECT_EQ(janela->DBNOMMAR->text(), "PRODUTOR MANUT");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(" | ").toStdString();

    // An unknown supplier opens the search; cancelled, the fields are left as it answered: empty.
    DigitaESai(janela->cd_CODFOR, QStringLiteral("9999"));
    // The dialog was noted and cancelled by the hook from SetUp; the earlier codes were found and
    // added nothing to the list.
    EXPECT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(janela->cd_CODFOR->text().isEmpty());
    EXPECT_TRUE(janela->ed_nomfor->text().isEmpty());
    // The cancelled search left the supplier fields empty, so branch and code are entered again
    // before the search.
    ZVControles::Escolhe(janela->cb_filfor, janela->cb_filfor->findData(QStringLiteral("001")));
    DigitaESai(janela->cd_CODFOR, QStringLiteral("9962"));

    // The producer and supplier found the pen only.
    Pesquisa();
    // Producer 9961 alone would leave both items of MT001. The supplier, tied to MT-CAN-A, takes
    // MT-CAN-B out.
    EXPECT_EQ(Coluna(janela->GridProdutosGrade, "REFPRO"), QStringList{"MT-CAN-A"});
}

TEST_F(ManProJanela, NcmDoSeletorSoComOitoOuDoisDigitos)
{
    janela->pc_Filtros->setCurrentWidget(janela->tabOutrosFiltros);
    janela->ck_CODNCM->click();
    // The reply is prepared before the click, because it is the click that opens the picker.
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheCodigo(f, QStringLiteral("9608"), QStringLiteral("96081000")); });
    janela->cd_CODNCMBotao->click();
    EXPECT_EQ(janela->cd_CODNCM->text(), "96081000");

    // Another text is put in first, so that the two-digit "96" can only have come from the picker.
    Substitui(janela->cd_CODNCM, QStringLiteral("9"));
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheGenero(f, QStringLiteral("96")); });
    janela->cd_CODNCMBotao->click();
    EXPECT_EQ(janela->cd_CODNCM->text(), "96");

    // A code of another length is not taken; a cancelled picker changes nothing.
    janela->AplicaNCMEscolhido(QStringLiteral("9608"), janela->cd_CODNCM);
    EXPECT_EQ(janela->cd_CODNCM->text(), "96");
    ZVSeletorNCM::Responde([](TfrmNCM&) {});
    janela->cd_CODNCMBotao->click();
    EXPECT_EQ(janela->cd_CODNCM->text(), "96");

    // Only MT001 carries this NCM in the fixture, and both its items are found, because the code
    // belongs to the product and not to the grade item.
    Substitui(janela->cd_CODNCM, QStringLiteral("96081000"));
    Pesquisa();
    EXPECT_EQ(Ordenada(Coluna(janela->GridProdutosGrade, "REFPRO")), (QStringList{"MT-CAN-A", "MT-CAN-B"}));
}

// ---------------------------------------------------------------------------------------
// Modes, marking, Cancel

TEST_F(ManProJanela, PesquisaEntraEmEdicaoECancelarVolta)
{
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_FALSE(janela->bt_Ok->isEnabled());
    EXPECT_FALSE(janela->bt_MarcaTodos->isEnabled());
    EXPECT_FALSE(janela->GridProdutosGrade->isEnabled());
    Pesquisa();
    // Fatal on purpose: without edit mode the checks that follow would tell nothing.
    ASSERT_TRUE(janela->EmEdicao());
    for (QWidget* w : std::initializer_list<QWidget*>{janela->bt_Ok, janela->bt_Cancelar, janela->bt_MarcaTodos, janela->bt_Replicar,
                                                      janela->GridProdutosGrade, janela->GridSaldo, janela->gd_Fornecedor,
                                                      janela->gd_Precos})
        EXPECT_TRUE(w->isEnabled()) << Nome(w).toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{janela->bt_Pesquisar, janela->grbNomeProd, janela->gbFilial,
                                                      janela->grbOutrosFiltros, janela->rgAtivos, janela->DBUF})
        EXPECT_FALSE(w->isEnabled()) << Nome(w).toStdString();
    // In edit mode the filter edits take the button colour as background; the last check of this
    // test sees the normal one return.
    EXPECT_EQ(janela->edProdutoInicia->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    // The filter choices survive the search and the Cancel.
    janela->pc_Tabelas->setCurrentWidget(janela->tabPrecos);
    // Both tab sets are moved away from their first page, so that the return to the first tabs on
    // Cancel can be seen.
    janela->pc_Filtros->setCurrentWidget(janela->tabImpostosEstaduais);
    janela->bt_Cancelar->click();
    // Nothing was marked or edited, so Cancel has nothing to ask about.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_EQ(janela->pc_Tabelas->currentWidget(), janela->tabGrade);
    EXPECT_EQ(janela->pc_Filtros->currentWidget(), janela->tabGeral);
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo, TConjuntoManPro::Fornecedor,
                              TConjuntoManPro::Precos, TConjuntoManPro::Impostos, TConjuntoManPro::ImpostosFornecedor})
        EXPECT_FALSE(dm->Conjunto(c)->Active());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
    EXPECT_TRUE(janela->grbNomeProd->isEnabled());
    EXPECT_FALSE(janela->bt_Cancelar->isEnabled());
    EXPECT_EQ(janela->edProdutoInicia->text(), "MANUT");
    EXPECT_EQ(janela->edProdutoInicia->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

TEST_F(ManProJanela, MarcacaoNaAbaAtivaECancelarPerguntaSoPorGradeSaldoEPreco)
{
    // Marking the supplier-tax tab marks that set only; Cancel drops it without a question.
    Pesquisa();
    janela->pc_Tabelas->setCurrentWidget(janela->tabImpostosFornecedor);
    janela->bt_MarcaTodos->click();
    // The fixture has a single supplier-tax row, hence one mark.
    EXPECT_EQ(Marcas(dm->qrDin_ImpostosFornecedor), QStringList{"T"});
    // A mark is written into the set like an edit and leaves a pending update. Cancel's question
    // therefore depends on which set is pending, not merely on there being changes.
    EXPECT_TRUE(dm->qrDin_ImpostosFornecedor->UpdatesPending());
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo, TConjuntoManPro::Precos,
                              TConjuntoManPro::Impostos}) {
        EXPECT_FALSE(Marcas(dm->Conjunto(c)).contains("T"));
        EXPECT_FALSE(dm->Conjunto(c)->UpdatesPending());
    }
    janela->bt_Cancelar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->EmEdicao());

    // The product set: no question either.
    Pesquisa();
    janela->pc_Tabelas->setCurrentWidget(janela->tabProdutos);
    janela->bt_MarcaTodos->click();
    EXPECT_EQ(Marcas(dm->qrDin_Produto), (QStringList{"T", "T", "T"}));
    janela->bt_Cancelar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();

    // One grade row ticked in its grid counts as a change: the question; No keeps everything.
    Pesquisa();
    // Rows count from 0 here, so row 1 is the second one, as the marks below show.
    ClicaCelula(janela->GridProdutosGrade, Celula(janela->GridProdutosGrade, 1, QStringLiteral("VIRTUAL")));
    EXPECT_EQ(Marcas(dm->qrDin_ProdutoGra), (QStringList{"F", "T", "F", "F"}));
    // Queued just before Cancel, since the next message of whatever kind would use it up.
    respostas = {idNo};
    janela->bt_Cancelar->click();
    EXPECT_EQ(mensagens, QStringList{"Dados alterados. Deseja abandonar alterações?"});
    EXPECT_EQ(titulos, QStringList{"Abandono de alteração"});
    EXPECT_EQ(tipos, QList<int>{3});
    EXPECT_TRUE(janela->EmEdicao());
    // After No the set still holds the mark, so the refusal neither closed nor reopened it.
    EXPECT_EQ(Marcas(dm->qrDin_ProdutoGra), (QStringList{"F", "T", "F", "F"}));
    // Yes drops it.
    Limpa();
    respostas = {idYes};
    janela->bt_Cancelar->click();
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());

    // The prices: marking asks as well; the balance set too.
    for (QWidget* aba : {janela->tabPrecos, janela->tabSaldo}) {
        // The question from the previous turn has to be cleared, or the comparison at the end
        // would find two messages.
        Limpa();
        Pesquisa();
        janela->pc_Tabelas->setCurrentWidget(aba);
        // On the stock tab this leaves a change only if the found items have stock rows; without
        // rows there would be nothing to mark and no question.
        janela->bt_MarcaTodos->click();
        respostas = {idYes};
        janela->bt_Cancelar->click();
        EXPECT_EQ(mensagens, QStringList{"Dados alterados. Deseja abandonar alterações?"}) << Nome(aba).toStdString();
    }
}

TEST_F(ManProJanela, InverterEDesmarcarVoltamALinhaAtual)
{
    Pesquisa();
    janela->pc_Tabelas->setCurrentWidget(janela->tabPrecos);
    TZQuery* q = dm->qrDin_Precos;
    // Fatal, because the steps below move to records 2 and 3.
    ASSERT_EQ(q->RecordCount(), 3);
    // A row whose mark holds neither 'T' nor 'F' becomes 'T' when inverted.
    q->SetRecNo(2);
    q->Edit();
    q->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(QStringLiteral("X"));
    q->Post();
    // The cursor is parked on the last row, so the check of RecNo after the inversion proves that
    // the pass over the rows came back to where it started.
    q->SetRecNo(3);
    janela->bt_InverterSelecao->click();
    // The marks were F, X, F: 'T' turns to 'F' and whatever else there is turns to 'T'.
    EXPECT_EQ(Marcas(q), (QStringList{"T", "T", "T"}));
    EXPECT_EQ(q->RecNo(), 3);
    q->SetRecNo(1);
    q->Edit();
    q->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(QStringLiteral("F"));
    q->Post();
    // Starting from F, T, T the result is the exact opposite, T, F, F.
    janela->bt_InverterSelecao->click();
    EXPECT_EQ(Marcas(q), (QStringList{"T", "F", "F"}));
    janela->bt_DesmarcarTodos->click();
    EXPECT_EQ(Marcas(q), (QStringList{"F", "F", "F"}));
    EXPECT_EQ(q->RecNo(), 1);
    janela->bt_MarcaTodos->click();
    EXPECT_EQ(Marcas(q), (QStringList{"T", "T", "T"}));
}

TEST_F(ManProJanela, RegraDeIntercambioTravaOPainelDireito)
{
    Fecha();
    // ALTERA = 'F' is the part that locks the window; inclusion and exclusion stay allowed. The
    // row has to exist before Abre, hence the window closed above.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA, EXCLUI) VALUES ('PRO', 'T', 'F', 'T')"));
    Abre();
    // Removed as soon as the window is open, which keeps the shared database as it was. The lock
    // still holds afterwards, so the rule is read on opening and a later change does not reach an
    // open window.
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_IED WHERE TABELA = 'PRO'"));
    EXPECT_FALSE(janela->PodeAlterarProdutos());
    Pesquisa();
    // The lock stops editing, not looking: the search still runs and fills the sets.
    ASSERT_TRUE(dm->qrDin_ProdutoGra->Active());
    for (QWidget* w : std::initializer_list<QWidget*>{janela->GridProdutosGrade, janela->GridProdutos, janela->GridSaldo,
                                                      janela->gd_Fornecedor, janela->gd_Precos, janela->GridIE,
                                                      janela->GridImpostosFornecedores, janela->bt_Ok, janela->bt_MarcaTodos,
                                                      janela->bt_InverterSelecao, janela->bt_Replicar, janela->se_PercAjuste})
        EXPECT_FALSE(w->isEnabled()) << Nome(w).toStdString();
    // Cancel has to stay on, as it is the way back to the filters from a locked window.
    EXPECT_TRUE(janela->bt_Cancelar->isEnabled());
    // The tabs can still be looked at.
    janela->pc_Tabelas->setCurrentWidget(janela->tabSaldo);
    EXPECT_EQ(janela->pc_Tabelas->currentWidget(), janela->tabSaldo);
    janela->bt_Cancelar->click();
    EXPECT_FALSE(janela->EmEdicao());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
    // A search without result ends locked as well, Cancel on.
    Limpa();
    Pesquisa(QStringLiteral("MANUT NAO EXISTE"));
    EXPECT_EQ(mensagens, QStringList{"Nenhum produto satisfaz a condição."});
    // In an unlocked window the same empty search leaves Cancel off and "&Pesquisar" on at once;
    // here the user has to press Cancel to get there.
    EXPECT_TRUE(janela->bt_Cancelar->isEnabled());
    EXPECT_FALSE(janela->bt_Ok->isEnabled());
    janela->bt_Cancelar->click();
    EXPECT_FALSE(janela->bt_Cancelar->isEnabled());
    EXPECT_TRUE(janela->bt_Pesquisar->isEnabled());
}

// ---------------------------------------------------------------------------------------
// Keys and closing

TEST_F(ManProJanela, TeclasPesquisaCancelaEFecha)
{
    // F4 searches, Esc with Cancel on cancels.
    Substitui(janela->edProdutoInicia, QStringLiteral("MANUT"));
    Tecla(janela->edProdutoInicia, Qt::Key_F4);
    ASSERT_TRUE(janela->EmEdicao()) << mensagens.join(" | ").toStdString();
    // The focus goes to the grid first, so Esc is shown to reach the window from there too and not
    // just from a filter edit.
    janela->GridProdutosGrade->setFocus();
    Tecla(janela->GridProdutosGrade, Qt::Key_Escape);
    EXPECT_FALSE(janela->EmEdicao());
    // Esc must have cancelled without closing: had the window gone, janela would be null and the
    // next lines would use it.
    ASSERT_TRUE(janela);
    // Enter in a filter moves on to the next control.
    janela->edProdutoInicia->setFocus();
    Tecla(janela->edProdutoInicia, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), janela->edProdutoInicia);
    // Esc with Cancel off closes the window.
    Tecla(janela->edProdutoInicia, Qt::Key_Escape);
    // The closed window is deleted by a deferred event, which is delivered here so that the
    // pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_FALSE(dm->db_ManPro->Connected());
}

TEST_F(ManProJanela, FecharDescartaAlteracoesSemPerguntar)
{
    Pesquisa();
    EXPECT_TRUE(dm->db_ManPro->Connected());
    // One entry: opening the window registered its access once, on the connection of the data
    // module and not on the general one.
    EXPECT_EQ(registradas, QList<TZConnection*>{dm->db_ManPro});
    // Grade and price rows are marked because these are sets that would make Cancel ask. That
    // closing asks nothing is then a real difference and not a lack of changes.
    janela->bt_MarcaTodos->click();
    janela->pc_Tabelas->setCurrentWidget(janela->tabPrecos);
    janela->bt_MarcaTodos->click();
    Limpa();
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());
    EXPECT_FALSE(dm->db_ManPro->Connected());
}

// ---------------------------------------------------------------------------------------
// Grids

TEST_F(ManProJanela, GradesTitulosColunasTravasEFormatos)
{
    // Switched on after SetUp has opened the window, so the grid columns must be settled at the
    // search and not on opening. Switched off further down, the column disappears with the next
    // search of the same window.
    PostoAtivo = true;
    Pesquisa();
    ASSERT_TRUE(janela->EmEdicao());
    // Titles from the configuration; the fuel code at position 45 with the fuel vertical on.
    const auto titulo = [](TZGrade* g, const char* campo) {
        // Selected holds one line of text per column, with the fields separated by tabs and the
        // field's name first. A column that is missing gives "(sem coluna)" instead of an empty
        // title, which could be mistaken for a real one.
        for (const QString& l : g->Selected())
            if (TZColunaGrade::DeLinha(l).campo == QLatin1String(campo))
                return TZColunaGrade::DeLinha(l).titulo;
        return QStringLiteral("(sem coluna)");
    };
    EXPECT_EQ(titulo(janela->GridProdutos, "CLASS1"), "Origem");
    EXPECT_EQ(titulo(janela->GridProdutos, "CLASS2"), "Linha");
    EXPECT_EQ(titulo(janela->GridProdutos, "DESCLA"), "Categoria de venda");
    EXPECT_EQ(titulo(janela->gd_Fornecedor, "CLASS4"), "Curva");
    // Counted from 0, so this is the 46th line. If the list were shorter, value(45) would give an
    // empty string and the check would simply fail.
    EXPECT_EQ(janela->GridProdutos->Selected().value(45).section(QLatin1Char('\t'), 0, 0), "CODANP");
    EXPECT_EQ(titulo(janela->GridProdutos, "CODANP"), "Código ANP");
    janela->bt_Cancelar->click();
    PostoAtivo = false;
    Pesquisa();
    EXPECT_EQ(titulo(janela->GridProdutos, "CODANP"), "(sem coluna)");

    // A column the set does not select is not shown (REFPRO in the product grid).
    EXPECT_FALSE(janela->GridProdutos->CamposMostrados().contains(QStringLiteral("REFPRO"), Qt::CaseInsensitive));
    EXPECT_TRUE(janela->GridProdutosGrade->CamposMostrados().contains(QStringLiteral("REFPRO"), Qt::CaseInsensitive));

    // Locks: the read-only columns of the grade set; the balance set's when its tab shows.
    TZQuery* gra = dm->qrDin_ProdutoGra;
    EXPECT_TRUE(gra->FieldByName(QStringLiteral("DESMAT")).ReadOnly);
    EXPECT_TRUE(gra->FieldByName(QStringLiteral("ORICUS")).ReadOnly);
    EXPECT_FALSE(gra->FieldByName(QStringLiteral("PRECOM")).ReadOnly);
    // The lock on the field has to reach the grid: the cell of a read-only field must not offer
    // editing.
    EXPECT_FALSE(Celula(janela->GridProdutosGrade, 0, QStringLiteral("DESMAT")).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(Celula(janela->GridProdutosGrade, 0, QStringLiteral("PRECOM")).flags() & Qt::ItemIsEditable);
    // The stock columns are locked when their tab is shown, so the tab is opened before the fields
    // are looked at.
    janela->pc_Tabelas->setCurrentWidget(janela->tabSaldo);
    EXPECT_TRUE(dm->qrDin_Saldo->FieldByName(QStringLiteral("CODFIL")).ReadOnly);
    EXPECT_FALSE(dm->qrDin_Saldo->FieldByName(QStringLiteral("QTDMIN")).ReadOnly);

    // Formats after the search; flags shown as check boxes, titles not the fields' names.
    EXPECT_EQ(Celula(janela->GridProdutosGrade, 0, QStringLiteral("PRECOM")).data().toString(), "0,2000");
    EXPECT_FALSE(gra->FieldByName(QStringLiteral("PRECOM")).DisplayFormat.isEmpty());
    EXPECT_FALSE(dm->qrDin_Precos->FieldByName(QStringLiteral("PRECOV")).DisplayFormat.isEmpty());
    EXPECT_FALSE(dm->qrDin_Impostos->FieldByName(QStringLiteral("MVAVEN")).DisplayFormat.isEmpty());
    EXPECT_TRUE(Celula(janela->GridProdutosGrade, 0, QStringLiteral("VIRTUAL")).data(Qt::CheckStateRole).isValid());
    // Each tab is shown once with time for its events, so that the check below looks at grids that
    // have been laid out.
    for (int i = 0; i < janela->pc_Tabelas->count(); ++i) {
        janela->pc_Tabelas->setCurrentIndex(i);
        Espera(10);
    }
    // Compared with an empty list instead of testing for emptiness, so that a failure prints what
    // was found.
    EXPECT_EQ(ZVGrades::GradesIlegiveis(janela), QStringList());

    // Colours: the warranty grey without a unit; the unit columns must be filled.
    janela->pc_Tabelas->setCurrentWidget(janela->tabGrade);
    // The fixture items have VALIDA 0 and TIPVAL '0', which counts as a warranty without a unit.
    EXPECT_EQ(Celula(janela->GridProdutosGrade, 0, QStringLiteral("VALIDA")).data(Qt::BackgroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(Celula(janela->GridProdutosGrade, 0, QStringLiteral("UNIDAD")).data(Qt::BackgroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::ToolTipBase));

    // The brand editor took the pen's brand from the product rows.
    EXPECT_EQ(janela->EditorGrade(QStringLiteral("DBMARCA"))->currentText(), "MARCA MANUT");

    // The grid editors offer their domains.
    const TZEditorColuna* depto = janela->GridProdutos->EditorColuna(QStringLiteral("DEPART"));
    ASSERT_NE(depto, nullptr);
    EXPECT_TRUE(depto->itens.contains(QStringLiteral("Alimentos")));
    // The units are kept by name: the editor stores "UN", the cells show what is stored.
    const TZEditorColuna* unidade = janela->GridProdutosGrade->EditorColuna(QStringLiteral("UNIFOR"));
    ASSERT_NE(unidade, nullptr);
    ASSERT_TRUE(unidade->itens.contains(QStringLiteral("UN")));
    // The lists itens and valores run in parallel: the position of the text shown gives the value
    // stored.
    EXPECT_EQ(unidade->valores.value(unidade->itens.indexOf(QStringLiteral("UN"))), "UN");
    // MT-CAN-B is the item with "PR"; the list is sorted because its place among the rows does not
    // matter here.
    EXPECT_EQ(Ordenada(Coluna(janela->GridProdutosGrade, "UNIDAD")), (QStringList{"PR", "UN", "UN", "UN"}));
    EXPECT_EQ(Coluna(janela->GridProdutosGrade, "UNIFOR"), (QStringList{"UN", "UN", "UN", "UN"}));

    // A look at the window, tab by tab.
    janela->resize(1400, 760);
    for (int i = 0; i < janela->pc_Tabelas->count(); ++i) {
        janela->pc_Tabelas->setCurrentIndex(i);
        // There are fewer filter tabs than grid tabs, so the index wraps round and the pictures
        // cover the filter tabs as well.
        janela->pc_Filtros->setCurrentIndex(i % janela->pc_Filtros->count());
        Espera(30);
        // The pictures are meant for the eye: nothing compares them, and the result of saving is
        // not checked.
        janela->grab().save(QStringLiteral("/tmp/manpro_%1.png").arg(janela->pc_Tabelas->currentWidget()->objectName()));
    }
    // The grade and product grids further right: costs, units, taxes.
    for (QWidget* aba : {janela->tabGrade, janela->tabProdutos})
        for (int parte = 1; parte <= 3; ++parte) {
            janela->pc_Tabelas->setCurrentWidget(aba);
            QScrollBar* barra = janela->GradeAtiva()->horizontalScrollBar();
            // The multiplication comes first, because parte / 3 in whole numbers would be 0 for
            // the first two parts. A maximum of 900 gives the positions 300, 600 and 900.
            barra->setValue(barra->maximum() * parte / 3);
            Espera(30);
            janela->grab().save(QStringLiteral("/tmp/manpro_%1_%2.png").arg(aba->objectName()).arg(parte));
        }
}

// ---------------------------------------------------------------------------------------
// The started program

class ManProNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    // This suite runs on the database of the started program, so the same rows are loaded there,
    // after the base has prepared it.
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        ExecutaComoSuperusuario(Banco(), QString::fromUtf8(kFixture));
    }
};

TEST_F(ManProNoPrograma, AbrePeloMenuEPesquisaNaConexaoPropria)
{
    // Collects the texts of message boxes, so that a failure to start or to open the window can
    // say why.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The data module is a start-up object, made before the login.
    ASSERT_NE(dmManPro, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Manutenção"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Lets the pending events run, so that the window is in place before it is looked for.
    Espera(50);
    // Held in a QPointer, so that the last checks can see the window destroyed.
    QPointer<TfrmManPro> j = qobject_cast<TfrmManPro*>(principal->LocalizaFormulario(QStringLiteral("frmManPro")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmManPro);
    EXPECT_EQ(j->windowTitle(), "Manutenção de Produtos");
    // In the program the window sits inside an MDI subwindow, whereas the tests above create it
    // without a parent.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_TRUE(dmManPro->db_ManPro->Connected());
    // The window must work on a connection of its own and not on the program's default one.
    EXPECT_NE(dmManPro->db_ManPro, ConexaoPadrao());
    Substitui(j->edProdutoInicia, QStringLiteral("MANUT"));
    j->bt_Pesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // The same four items as in the search by name above, now through the program's own data
    // module.
    EXPECT_EQ(dmManPro->qrDin_ProdutoGra->RecordCount(), 4);
    EXPECT_TRUE(j->EmEdicao());
    // The surrounding subwindow is closed, as the user would do it, and the window inside has to
    // go with it and release its connection.
    qobject_cast<QMdiSubWindow*>(j->parentWidget())->close();
    Espera(50);
    EXPECT_FALSE(j);
    EXPECT_FALSE(dmManPro->db_ManPro->Connected());
}

} // namespace
