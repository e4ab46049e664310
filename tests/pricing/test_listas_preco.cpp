// "Listas de Preços" driven offscreen as a person keeps the price lists, over a pen TLP01 with
// three grade items: TLP-1 priced 10 in the retail (default) table and 8 in the wholesale
// table, TLP-2 priced 4 in retail only and TLP-3 priced 6 in wholesale only; and the list
// 9701 "TLP VAREJO" (categories 2/-/-, destination branch 002, business unit 2, multiplier 1,5)
// where TLP-2 already has a price 7 with its own multiplier 2. A new list is refused for each
// failed check and then created; a list is changed through its boxes, deactivated and
// reactivated; the association and the multiplier statements are checked in ZV_PRE; a failed
// save keeps everything on screen; the close question; the window opened from the menu of the
// started program.
#include "ZVDTBPRC.h"
#include "ZVFPRINC.h"
#include "ZVFTBPRC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <memory>

// Has to be in the global namespace, where QString is, for GoogleTest to find it. Being inline,
// the same definition can appear in several test sources that are linked into one program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// Decodes the literals as UTF-8, so that accented captions and messages compare equal to the
// window's texts.
QString S(const char* t) { return QString::fromUtf8(t); }

// Each check has its own text with the line break in front, in the order LF CR. The window joins
// the texts of the failed checks into one box, so the expected message is a plain concatenation
// such as kNome + kEstado.
const QString kNome = S("\n\rO campo Nome deve ser preenchido!");
const QString kFinalidade = S("\n\rO campo Finalidade deve ser selecionado!");
const QString kMultiplicador = S("\n\rO campo Multiplicador deve ser preenchido!");
const QString kVigencia = S("\n\rInformar o período de vigência!");
const QString kOrdemDatas = S("\n\rA data de início da vigência deve ser menor que a data final!");
const QString kEstado = S("\n\rInforme o estado!");
const QString kFilial = S("\n\rInforme a filial!");
const QString kCategorias = S("\n\rJá existe uma lista de preços com os mesmas categorias para esta filial");
const QString kUnidade = S("\n\rInforme outra Unidade de Negócio para esta lista de preço!");
const QString kAssocia = S("O processo para associar todos os produtos a tabela pode levar muito tempo. Tem certeza que deseja continuar?");
const QString kMultiplica = S("O processo para aplicar multiplicadores nos produtos pode levar muito tempo. Tem certeza que deseja continuar?");

// Drives the real window by keys and clicks, and then reads the result from the database. The
// boxes are not shown to anyone: they are recorded in mensagens and answered from respostas, which
// a test fills before the step that asks. SetUp brings the lists back to the same state, so the
// tests do not depend on their order.
class ListasPreco : public ZVDatabaseTest {
public:
    // Inserted once for the suite. These prices belong to tables 1 and 2, below the codes from
    // 9700 up that SetUp deletes, so they outlast each test and serve as base prices for the
    // association.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        Executa("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, SIGNAT) VALUES ('001', 'TLP01', 'TLP CANETA', 'TLP CANETA', 1);"
                "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES "
                "('001', 'TLP01', 0, 0, 'TLP-1', '001', 1, 'AZ', 'U'), ('001', 'TLP01', 1, 0, 'TLP-2', '001', 1, 'VM', 'U'),"
                "('001', 'TLP01', 2, 0, 'TLP-3', '001', 1, 'PT', 'U');"
                "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES "
                "('001', 'TLP01', 0, 0, '001', 1, 10), ('001', 'TLP01', 1, 0, '001', 1, 4),"
                "('001', 'TLP01', 0, 0, '001', 2, 8), ('001', 'TLP01', 2, 0, '001', 2, 6);");
    }

protected:
    void SetUp() override
    {
        // The constraint goes first because the refused-save test adds it and leaves it behind.
        // Deleting the TPR counter together with the lists makes the next new code 9702 again,
        // which the tests rely on. TOTQTD is left null so that opening the list can show what
        // becomes of a value other than T.
        Executa("ALTER TABLE ZV_TPR DROP CONSTRAINT IF EXISTS CK_ZV_TPR_TESTE;"
                "DELETE FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE >= 9700;"
                "DELETE FROM ZV_TPR WHERE CODFIL = '001' AND CODPRE >= 9700;"
                "DELETE FROM ZV_COD WHERE CODTAB = 'TPR';"
                "UPDATE ZV_CFG SET FILPRE_ATC = '001', CODPRE_ATC = 2;"
                "INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT, VAREJO, DATMIN, DATMAX, MULTIP, CATEG1, FILDES, CODCTR, "
                "TOTQTD) VALUES ('001', 9701, 'TLP VAREJO', 2, 0, '2025-01-01', '2025-12-31', 1.5, 2, '002', 2, NULL);");
        PrecoProprio();
        FilialAtual = QStringLiteral("001");
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            // Types below 3 only inform and get OK, without using up an answer. The others are
            // questions: each takes the next answer in the queue, and No once the queue is empty,
            // so a question that a test did not foresee never starts a price operation.
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // The window gets a bare pointer to the data module, so the module is made before it and
        // has to outlive it; TearDown keeps the opposite order.
        dm = std::make_unique<TdmTblPrc>();
        janela = TfrmTblPrc::Cria(nullptr, dm.get());
        ASSERT_TRUE(janela);
        Ativa(janela);
    }
    void TearDown() override
    {
        if (janela) {
            // A test may end with unsaved changes, and No to the close question lets the window go
            // without saving them. This also replaces any answers that were left in the queue.
            respostas = {idNo};
            janela->close();
        }
        // A closed window is deleted by a deferred event, which is not delivered by itself here as
        // no event loop is running. Forcing it now destroys the window before the data module that
        // it uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        // The callback holds this test object, so it has to be removed before the object is gone.
        DefineRespostaMensagens(nullptr);
    }
    // Prepares data as superuser with the schema path put in front, apart from the window's own
    // connection. Several statements can go in one call, separated by semicolons.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The list 9701's own price of TLP-2 (7, multiplier 2) and nothing else.
    static void PrecoProprio()
    {
        // Deleting first makes this repeatable: the multiplier test calls it before each case to
        // undo the rows and multipliers of the case before.
        Executa("DELETE FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = 9701;"
                "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, MULTIP) VALUES "
                "('001', 'TLP01', 1, 0, '001', 9701, 7, 2);");
    }
    // A column of the list's row: "-" for null.
    static QString Coluna(int codigo, const QString& coluna)
    {
        // The column can be any SQL expression, as in the tests that join several columns with a
        // slash. In PostgreSQL one null part makes the whole joined text null, and the result is
        // then a single "-"; callers that expect nulls wrap those parts in COALESCE.
        const QVariant v = Valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM ZV_TPR WHERE CODFIL = '001' AND CODPRE = %2")
                                     .arg(coluna)
                                     .arg(codigo));
        return v.isNull() ? QStringLiteral("-") : v.toString();
    }
    // A column of the list's price rows of TLP-1, TLP-2 and TLP-3 ("-" for null or no row).
    static QString Precos(int codigo, const QString& coluna = QStringLiteral("PRECOV"))
    {
        // Zeros are trimmed before the point, so 15.0000 becomes "15." and then 15, while 10.0000
        // stays 10 and 0.0000 becomes 0. The left join keeps grade items that have no row in the
        // list. A null price and a missing row both read "-", which is why the association test
        // counts the rows as well.
        return Valor(QStringLiteral("SELECT STRING_AGG(COALESCE(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM "
                                    "CAST(PRE.%1 AS VARCHAR(20)))), '-'), ' ' ORDER BY GRA.CODCOR) FROM ZV_GRA GRA "
                                    "LEFT JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND "
                                    "PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM AND PRE.FILPRE = '001' AND "
                                    "PRE.CODPRE = %2 WHERE GRA.CODMAT = 'TLP01'")
                         .arg(coluna)
                         .arg(codigo))
            .toString();
    }
    static int LinhasDaLista(int codigo)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = %1").arg(codigo)).toInt();
    }
    // Counts the whole grade, not just the three pens, because the association reaches every
    // product in the database.
    static int ItensDeGrade() { return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_GRA")).toInt(); }
    // SetUp leaves 9701 as the highest code, so anything above it was created by the running test.
    static int ListasNovas() { return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_TPR WHERE CODPRE > 9701")).toInt(); }

    // The list chosen in the chooser's drop-down, as a mouse or Enter picks it there.
    void EscolheLista(const QString& nome)
    {
        // Setting the index in code would change the combo box without the activated signal that
        // Qt sends for a user's choice. The popup is therefore opened, the row made current in its
        // view and Return pressed there.
        QComboBox* c = janela->lcpreco;
        const int i = c->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        c->showPopup();
        QApplication::processEvents();
        c->view()->setCurrentIndex(c->model()->index(i, 0));
        Tecla(c->view(), Qt::Key_Return);
    }
    void EscolheCodigo(QComboBox* c, const QString& codigo)
    {
        // Looks for the stored code, not the caption. A missing code gives -1 and a fatal failure,
        // but that leaves only this helper: the calling test carries on.
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << codigo.toStdString();
        Escolhe(c, i);
    }
    // Sends the key to the widget that has the focus, as a keyboard would, so the shortcuts are
    // tested from inside the fields too. With no focus anywhere it goes to the window itself.
    void Aperta(int tecla) { ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), tecla); }
    // A whole new list but for what the case leaves out.
    void Preenche(const QString& nome, const QString& finalidade, const QString& multiplicador, const QString& inicio,
                  const QString& fim)
    {
        // Here a null name means leave the field alone, while an empty one would still be typed.
        // The other arguments are skipped when they are empty.
        if (!nome.isNull())
            DigitaESai(janela->DBDESPRE, nome);
        if (!finalidade.isEmpty())
            EscolheCodigo(janela->cbVAREJO, finalidade);
        if (!multiplicador.isEmpty())
            DigitaESai(janela->edMULTIP, multiplicador);
        // Dates are typed as day, month and year without separators: 01032025 is 1 March 2025.
        if (!inicio.isEmpty())
            DigitaData(janela->edDATMIN, inicio);
        if (!fim.isEmpty())
            DigitaData(janela->edDATMAX, fim);
    }
    void Marca(QCheckBox* c, bool marcada)
    {
        // Uses click instead of setChecked because only a click sends the clicked signal. The test
        // beforehand keeps a box that is already right from being toggled the wrong way.
        if (c->isChecked() != marcada)
            c->click();
    }
    QStringList Caixas() const
    {
        QStringList r;
        for (const TMensagemMostrada& m : mensagens)
            r << m.titulo + QStringLiteral(": ") + m.mensagem;
        return r;
    }
    static QColor Cor(QWidget* w) { return w->palette().color(QPalette::Base); }
    static QColor Papel(QPalette::ColorRole p) { return QApplication::palette().color(p); }

    QList<TMensagemMostrada> mensagens;
    // Answers for the coming questions, used from the front. What a step does not use stays here
    // for the next one unless the test clears or replaces it.
    QList<int> respostas;
    std::unique_ptr<TdmTblPrc> dm;
    // The window deletes itself after closing, and QPointer then turns null. The tests use this to
    // prove that it is gone, and TearDown to see whether there is still something to close.
    QPointer<TfrmTblPrc> janela;
};

// ---------------------------------------------------------------------------------------
// Rules without a window

TEST(ListasPrecoRegras, MensagensNaOrdemComQuebraLfCr)
{
    struct Caso {
        const char* nome;
        TListaPrecosDigitada lista;
        QString esperado;
    };
    const QDate d1(2025, 3, 1), d2(2025, 3, 31);
    TListaPrecosDigitada completa{QStringLiteral("LISTA"), true, QStringLiteral("1,5"), true, true, d1, d2};
    // Copies the complete list and lets the case spoil the copy, so that a message can come only
    // from what the case changed.
    const auto com = [&](const std::function<void(TListaPrecosDigitada&)>& muda) {
        TListaPrecosDigitada l = completa;
        muda(l);
        return l;
    };
    // Messages add up in a fixed order, except the one about the order of the dates, which appears
    // only when nothing else failed: with a blank name as well, only kNome is expected. The first
    // and last day may be the same, a name or multiplier of blanks counts as empty, and one
    // missing date is enough for kVigencia.
    const Caso casos[] = {
        {"vazia", TListaPrecosDigitada{}, kNome + kFinalidade + kMultiplicador + kVigencia},
        {"completa", completa, QString()},
        {"mesmo dia", com([&](auto& l) { l.fim = l.inicio; }), QString()},
        {"fim antes do inicio", com([&](auto& l) { l.fim = d1.addDays(-1); }), kOrdemDatas},
        {"fim antes e nome em branco", com([&](auto& l) { l.fim = d1.addDays(-1); l.nome = QStringLiteral("   "); }), kNome},
        {"multiplicador em branco", com([](auto& l) { l.multiplicador = QStringLiteral(" "); }), kMultiplicador},
        {"so a data final", com([](auto& l) { l.temInicio = false; }), kVigencia},
        {"estado sem valor", com([](auto& l) { l.porEstado = true; }), kEstado},
        {"filial sem valor e sem nome", com([](auto& l) { l.porFilial = true; l.nome.clear(); }), kNome + kFilial},
        {"caixas com valores", com([](auto& l) { l.porEstado = l.temEstado = l.porFilial = l.temFilial = true; }), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MensagensListaPrecos(c.lista), c.esperado) << c.nome;
}

TEST(ListasPrecoRegras, ChaveDasCategoriasEFilial)
{
    // The key joins three categories and the branch, with # for each part that is missing.
    // Category 2, no second one, category 12 and branch 002 give 2#12002; the branch keeps its
    // leading zeros.
    EXPECT_EQ(ChaveCategoriasListaPrecos(QVariant(), QVariant(), QVariant(), QVariant()), QStringLiteral("####"));
    EXPECT_EQ(ChaveCategoriasListaPrecos(QStringLiteral("2"), QVariant(), 12, QStringLiteral("002")), QStringLiteral("2#12002"));
    // A category read as 1.0000 gives the same key part as a plain 1, and an empty text counts as
    // missing just like a null.
    EXPECT_EQ(ChaveCategoriasListaPrecos(QStringLiteral("1.0000"), QStringLiteral(""), QVariant(), QVariant()), QStringLiteral("1###"));
}

// The statements keep the list's key and multiplier as parameters: nothing typed is spliced in.
TEST(ListasPrecoRegras, ComandosEmLoteComParametros)
{
    // Covers one text of each kind. The second argument of TextoAssociacao is the purpose code,
    // the same one that the purpose box holds: 0 for Varejo and 1 for Atacado.
    for (const QString& t : {TdmTblPrc::TextoAssociacao(TGeracaoPrecos::Zerados, 0),
                             TdmTblPrc::TextoAssociacao(TGeracaoPrecos::PelaTabelaPadrao, 1),
                             TdmTblPrc::TextoMultiplicador(TOperacaoMultiplicador::Todos)}) {
        EXPECT_TRUE(t.contains(QStringLiteral(":FILPRE")) && t.contains(QStringLiteral(":CODPRE"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("'001'"))) << t.toStdString();
    }
    // The purpose picks the source of the base prices: TV_VAR for retail, the table set in the
    // configuration for wholesale. Zero prices need no base at all, so that text must not refer to
    // the alias VAR.
    EXPECT_TRUE(TdmTblPrc::TextoAssociacao(TGeracaoPrecos::PelaTabelaPadrao, 0).contains(QStringLiteral("TV_VAR")));
    EXPECT_TRUE(TdmTblPrc::TextoAssociacao(TGeracaoPrecos::PelaTabelaPadrao, 1).contains(QStringLiteral("FILPRE_ATC")));
    EXPECT_FALSE(TdmTblPrc::TextoAssociacao(TGeracaoPrecos::Zerados, 1).contains(QStringLiteral("VAR.")));
}

// ---------------------------------------------------------------------------------------
// The window

TEST_F(ListasPreco, AbreEmConsultaComAsListasEAsCores)
{
    EXPECT_EQ(janela->windowTitle(), S("Listas de Preços"));
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->lcpreco->isEnabled());
    EXPECT_TRUE(janela->BtnNovo->isEnabled());
    // With no list chosen there is nothing to save, undo or deactivate, so these stay disabled
    // until editing starts.
    for (QWidget* w : std::initializer_list<QWidget*>{janela->BtnDesfaz, janela->BtnDesativa, janela->BtnOk, janela->rgGerPre,
                                                      janela->rgMultiplicador, janela->DBDESPRE, janela->cbVAREJO})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The palette's Button colour marks a field that cannot be edited at the moment; the test that
    // changes a list checks the colours used while editing.
    EXPECT_EQ(Cor(janela->DBDESPRE), Papel(QPalette::Button));
    EXPECT_EQ(Cor(janela->edPERLUC), Papel(QPalette::Button));
    EXPECT_GE(janela->lcpreco->findText(QStringLiteral("TLP VAREJO")), 0);
    EXPECT_EQ(janela->lcpreco->model()->columnCount(), 3);
    // The purposes of the database, code 2 last.
    QStringList finalidades;
    for (int i = 0; i < janela->cbVAREJO->count(); ++i)
        finalidades << janela->cbVAREJO->itemText(i) + QLatin1Char('=') + janela->cbVAREJO->itemData(i).toString();
    EXPECT_EQ(finalidades, (QStringList{"Varejo=0", "Atacado=1", "Revenda=3", "Qualquer=2"}));
    // The categories are captioned as the configuration names them.
    EXPECT_EQ(janela->chCateg1->text(), QStringLiteral("Segmento"));

    // The button beside the exclusive branch explains the field in a box of type 2. That type only
    // informs, so it gets OK and needs no queued answer.
    janela->sb_Fil_ck->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, S("Informação"));
    EXPECT_EQ(mensagens[0].tipo, 2);
    EXPECT_EQ(mensagens[0].mensagem,
              S("Garante que a tabela de preço não possa ser utilizada por Checkouts de outras filiais.\r\nEssa tabela de "
                "preço poderá ser utilizada em DAVs/Pré-vendas de qualquer filial, mas a fatura (resgate) ficará restrito à "
                "exclusiva."));
}

// A new list refused for each failed check (nothing written, the window still editing), then
// saved with the next code "TPR" of the branch.
TEST_F(ListasPreco, NovaListaRecusadaPorCadaFalhaEDepoisGravada)
{
    // preenche fills in the window for one failure, starting from an empty new list. Cases that
    // need a single mistake call valida first and then spoil one thing.
    struct Caso {
        const char* nome;
        std::function<void()> preenche;
        QString esperado;
    };
    // The name has blanks around it and small letters on purpose; the saved list below must read
    // TLP NOVA. The decimal comma in 1,5 is likewise stored as 1.5000.
    const auto valida = [this] { Preenche(" tlp nova ", "0", "1,5", "01032025", "31032025"); };
    const Caso casos[] = {
        {"nada preenchido", [] {}, kNome + kFinalidade + kMultiplicador + kVigencia},
        {"fim antes do inicio", [&] { valida(); DigitaData(janela->edDATMAX, "28022025"); }, kOrdemDatas},
        {"fim antes do inicio sem nome",
         [&] { Preenche(QString(), "0", "1", "01032025", "28022025"); }, kNome},
        {"por estado sem estado", [&] { valida(); Marca(janela->chuf, true); }, kEstado},
        {"por filial sem filial",
         [&] { valida(); Marca(janela->chCateg1, true); EscolheCodigo(janela->cbCATEG1, "3"); Marca(janela->chfilial, true); },
         kFilial},
        {"mesmas categorias e filial de outra lista",
         [&] {
             // SetUp gave 9701 category 2 and branch 002, so this list would have the same key,
             // 2##002. The accepted list further down has the same category but no branch, and its
             // key differs.
             valida();
             Marca(janela->chCateg1, true);
             EscolheCodigo(janela->cbCATEG1, "2");
             Marca(janela->chfilial, true);
             EscolheCodigo(janela->cbFILDES, "002");
         },
         kCategorias},
        {"unidade de negocio de outra lista", [&] { valida(); EscolheCodigo(janela->cbCODCTR, "2"); }, kUnidade},
        {"sem nome e por estado sem estado",
         [&] { Preenche(QString(), "1", "1", "01032025", "31032025"); Marca(janela->chuf, true); }, kNome + kEstado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // F10 starts a new list and F12 saves it. The boxes are cleared in between, so that the
        // single box expected afterwards comes from the save.
        Aperta(Qt::Key_F10);
        ASSERT_TRUE(janela->Editando());
        mensagens.clear();
        c.preenche();
        Aperta(Qt::Key_F12);
        ASSERT_EQ(mensagens.size(), 1) << Caixas().join('|').toStdString();
        EXPECT_EQ(mensagens[0].titulo, QStringLiteral("Erro"));
        EXPECT_EQ(mensagens[0].tipo, 0);
        EXPECT_EQ(mensagens[0].mensagem, c.esperado);
        EXPECT_TRUE(janela->Editando());
        EXPECT_EQ(ListasNovas(), 0);
        // Abandoning typed values asks for confirmation. The queue is cleared after the click, so
        // that an answer nobody asked for does not reach a later question.
        respostas = {idYes};
        janela->BtnDesfaz->click();
        respostas.clear();
        ASSERT_FALSE(janela->Editando());
    }

    // Complete: the same categories as 9701 without "Por Filial" are accepted.
    Aperta(Qt::Key_F10);
    mensagens.clear();
    valida();
    Marca(janela->chCateg1, true);
    EscolheCodigo(janela->cbCATEG1, "2");
    Marca(janela->chPlanos, true);
    EscolheCodigo(janela->lcPlanos, "001002");
    DigitaESai(janela->edPERLUC, "12,5");
    EscolheCodigo(janela->cbFIL_CK, "002");
    janela->cb_TOTQTD->click();
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Caixas().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(ListasNovas(), 1);
    // A new list starts with SIGNAT 2, and the box clicked above is stored as T.
    EXPECT_EQ(Coluna(9702, "DESPRE || '/' || SIGNAT || '/' || VAREJO || '/' || MULTIP || '/' || TOTQTD"),
              QStringLiteral("TLP NOVA/2/0/1.5000/T"));
    EXPECT_EQ(Coluna(9702, "TO_CHAR(DATMIN, 'DD/MM/YYYY') || '-' || TO_CHAR(DATMAX, 'DD/MM/YYYY')"),
              QStringLiteral("01/03/2025-31/03/2025"));
    // The payment plan is one choice on screen but two columns in the row: code 001002 is split
    // into FILPGT 001 and CODPGT 002.
    EXPECT_EQ(Coluna(9702, "CATEG1 || '/' || FILPGT || CODPGT || '/' || PERLUC || '/' || FIL_CK"), QStringLiteral("2/001002/12.50/002"));
    for (const char* nulo : {"CATEG2", "ESTADO", "FILDES", "CODCTR"})
        EXPECT_EQ(Coluna(9702, nulo), QStringLiteral("-")) << nulo;
    EXPECT_NE(Coluna(9702, "ATU_EM"), QStringLiteral("-"));
    // The counter keeps the last code handed out for the branch. With its row deleted in SetUp,
    // the save had to continue from the highest list, 9701, and write the counter again.
    EXPECT_EQ(Valor("SELECT ULTCOD FROM ZV_COD WHERE CODTAB = 'TPR' AND FILCOD = '001'").toInt(), 9702);
    EXPECT_GE(janela->lcpreco->findText(QStringLiteral("TLP NOVA")), 0);
}

// Choosing a list ticks the boxes of its values; "Por estado" and "Por Filial" exclude each
// other; an unticked box writes Null; the plan is copied into the row; the list's own unit
// does not refuse it; SIGNAT advances.
TEST_F(ListasPreco, ListaAlteradaPelasCaixas)
{
    EscolheLista(QStringLiteral("TLP VAREJO"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->lcpreco->isEnabled());
    EXPECT_TRUE(janela->chfilial->isChecked());
    EXPECT_TRUE(janela->chCateg1->isChecked());
    EXPECT_FALSE(janela->chuf->isChecked());
    EXPECT_FALSE(janela->chPlanos->isChecked());
    EXPECT_TRUE(janela->cbFILDES->isEnabled());
    EXPECT_FALSE(janela->cbESTADO->isEnabled());
    // Three palette colours tell the fields apart while editing: ToolTipBase for those that must
    // be filled in, Base for optional ones that are open, Button for those that are closed.
    EXPECT_EQ(Cor(janela->DBDESPRE), Papel(QPalette::ToolTipBase));
    EXPECT_EQ(Cor(janela->edDATMIN), Papel(QPalette::ToolTipBase));
    EXPECT_EQ(Cor(janela->edPERLUC), Papel(QPalette::Base));
    EXPECT_EQ(Cor(janela->cbFILDES), Papel(QPalette::Base));
    EXPECT_EQ(Cor(janela->cbESTADO), Papel(QPalette::Button));
    EXPECT_EQ(janela->cbFILDES->currentData().toString(), QStringLiteral("002"));
    // TOTQTD other than 'T' becomes 'F'.
    EXPECT_FALSE(janela->cb_TOTQTD->isChecked());

    // One tick does several things: it unticks the branch box, empties and closes the branch
    // choice, and opens the choice of state. The emptied choice, index -1, is what ends up as null
    // in FILDES.
    Marca(janela->chuf, true);
    EXPECT_FALSE(janela->chfilial->isChecked());
    EXPECT_FALSE(janela->cbFILDES->isEnabled());
    EXPECT_EQ(janela->cbFILDES->currentIndex(), -1);
    EXPECT_EQ(Cor(janela->cbFILDES), Papel(QPalette::Button));
    EXPECT_TRUE(janela->cbESTADO->isEnabled());
    EscolheCodigo(janela->cbESTADO, "SP");
    Marca(janela->chCateg1, false);
    EXPECT_EQ(janela->cbCATEG1->currentIndex(), -1);
    Marca(janela->chPlanos, true);
    EscolheCodigo(janela->lcPlanos, "001002");
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Caixas().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Coluna(9701, "COALESCE(ESTADO, '-') || '/' || COALESCE(FILDES, '-') || '/' || COALESCE(CAST(CATEG1 AS VARCHAR(5)), '-')"),
              QStringLiteral("SP/-/-"));
    // CODCTR is still 2, so the check for a repeated unit leaves out the list being saved. SIGNAT
    // went from 2 to 3 with this one save.
    EXPECT_EQ(Coluna(9701, "FILPGT || CODPGT || '/' || CODCTR || '/' || SIGNAT || '/' || TOTQTD"), QStringLiteral("001002/2/3/F"));

    // The plan unticked again: both its columns Null.
    EscolheLista(QStringLiteral("TLP VAREJO"));
    EXPECT_TRUE(janela->chPlanos->isChecked());
    EXPECT_EQ(janela->lcPlanos->currentData().toString(), QStringLiteral("001002"));
    Marca(janela->chPlanos, false);
    EXPECT_EQ(janela->lcPlanos->currentIndex(), -1);
    Aperta(Qt::Key_F12);
    EXPECT_EQ(Coluna(9701, "COALESCE(FILPGT, '-') || COALESCE(CODPGT, '-')"), QStringLiteral("--"));

    // Another unit is refused when another list holds it (the demo's Centro list holds 1).
    EscolheLista(QStringLiteral("TLP VAREJO"));
    EscolheCodigo(janela->cbCODCTR, "1");
    Aperta(Qt::Key_F12);
    // The boxes are not cleared in this test, so a count of 1 also shows that the two saves before
    // it raised no message.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, kUnidade);
}

TEST_F(ListasPreco, DesativaEReativaComAsTeclas)
{
    EscolheLista(QStringLiteral("TLP VAREJO"));
    EXPECT_FALSE(janela->sbDesativado->isVisible());
    EXPECT_EQ(janela->BtnDesativa->text(), QStringLiteral("&Desativa"));
    // F6 changes the state on screen and the caption of the button; the database changes only with
    // F12.
    Aperta(Qt::Key_F6);
    EXPECT_TRUE(janela->sbDesativado->isVisible());
    EXPECT_EQ(janela->sbDesativado->toolTip(), S("Registro desativado."));
    EXPECT_EQ(janela->BtnDesativa->text(), QStringLiteral("&Ativa"));
    EXPECT_EQ(janela->BtnDesativa->toolTip(), S("Ativa o registro. Via teclado use F6"));
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Caixas().join('|').toStdString();
    // The sign of SIGNAT carries the state and its size counts the saves: 2 advanced to 3, and the
    // minus marks the list as inactive.
    EXPECT_EQ(Coluna(9701, "SIGNAT"), QStringLiteral("-3"));

    EscolheLista(QStringLiteral("TLP VAREJO"));
    EXPECT_TRUE(janela->sbDesativado->isVisible());
    Aperta(Qt::Key_F6);
    EXPECT_FALSE(janela->sbDesativado->isVisible());
    EXPECT_EQ(janela->BtnDesativa->toolTip(), S("Desativa o registro. Via teclado use F6"));
    // Esc with changes asks; No keeps editing, Yes abandons them.
    respostas = {idNo};
    Aperta(Qt::Key_Escape);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, S("Dados alterados. Deseja abandonar alterações?"));
    EXPECT_EQ(mensagens[0].titulo, S("Abandono de Alteração"));
    EXPECT_EQ(mensagens[0].tipo, 3);
    EXPECT_TRUE(janela->Editando());
    respostas = {idYes};
    Aperta(Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());
    // F6 had made the list active again on screen, but the change was abandoned, so the stored
    // value is still the one from the save before.
    EXPECT_EQ(Coluna(9701, "SIGNAT"), QStringLiteral("-3"));

    // A new list deactivated before its first save is stored deactivated.
    Aperta(Qt::Key_F10);
    Preenche("tlp inativa", "0", "1", "01032025", "31032025");
    Aperta(Qt::Key_F6);
    mensagens.clear();
    Aperta(Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Caixas().join('|').toStdString();
    // The same rule for a new list: the usual first value 2, stored as negative.
    EXPECT_EQ(Coluna(9702, "SIGNAT"), QStringLiteral("-2"));

    // Esc without changes leaves editing at once; in browse mode it closes the window.
    Aperta(Qt::Key_F10);
    Aperta(Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(mensagens.isEmpty());
    // The same key has two meanings: the Esc above left editing, and this one, with nothing being
    // edited, closes the window. The deferred deletion has to be delivered before the pointer can
    // turn null.
    Aperta(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
}

// "Associar todos os produtos": every grade item without a row in the list gets one, at 0 or
// at the base price times the list's multiplier (typed with a decimal comma); the base is the
// retail prices (TV_VAR) or, for a wholesale list, the configured wholesale table and else the
// default table; an item without a base price gets a Null price.
TEST_F(ListasPreco, AssociacaoDosItensNaNovaLista)
{
    struct Caso {
        const char* nome;
        const char* finalidade;
        const char* multiplicador;
        int item;
        bool atacadoConfigurado;
        const char* esperado;  // TLP-1 TLP-2 TLP-3
    };
    // Retail has 10 and 4, so times 1.5 gives 15 and 6, and TLP-3 has no retail price. Wholesale
    // has 8 and 6 for the first and third items, which gives 12 and 9. Without a configured
    // wholesale table, the default one is used: 10 and 4 times 2 are 20 and 8.
    const Caso casos[] = {
        {"zerados", "0", "2", 0, true, "0 0 0"},
        {"varejo", "0", "1,5", 1, true, "15 6 -"},
        {"qualquer finalidade pelo varejo", "2", "2", 1, true, "20 8 -"},
        {"atacado pela tabela configurada", "1", "1,5", 1, true, "12 - 9"},
        {"atacado sem tabela configurada", "1", "2", 1, false, "20 8 -"},
    };
    int codigo = 9701;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(c.atacadoConfigurado ? "UPDATE ZV_CFG SET FILPRE_ATC = '001', CODPRE_ATC = 2"
                                     : "UPDATE ZV_CFG SET FILPRE_ATC = NULL, CODPRE_ATC = NULL");
        Aperta(Qt::Key_F10);
        // Every case saves one more list, so the raised number is both part of the name and the
        // code that the save will assign; the checks below find the rows by it.
        Preenche(QStringLiteral("tlp %1").arg(++codigo), c.finalidade, c.multiplicador, "01032025", "31032025");
        janela->grupoGerPre->button(c.item)->click();
        mensagens.clear();
        respostas = {idYes};
        Aperta(Qt::Key_F12);
        EXPECT_EQ(Caixas(), (QStringList{QStringLiteral("Aviso: ") + kAssocia, QStringLiteral("Aviso: Finalizado com sucesso!")}));
        EXPECT_EQ(mensagens.value(1).tipo, 1);
        EXPECT_EQ(Precos(codigo), QString::fromLatin1(c.esperado));
        // An item without a base price still gets a row, only with a null price, so the count has
        // to match the whole grade.
        EXPECT_EQ(LinhasDaLista(codigo), ItensDeGrade());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = %1 AND "
                                       "(FLGEST <> 'T' OR CODMOE <> 0 OR SEQUEN IS NULL)")
                            .arg(codigo))
                      .toInt(),
                  0);
        EXPECT_FALSE(janela->Editando());
    }
}

// The multiplier statements on the list's rows; the association never touches a row the list
// already has (TLP-2 at 7 with multiplier 2).
TEST_F(ListasPreco, MultiplicadorNasLinhasDaLista)
{
    struct Caso {
        int item;
        const char* esperado;  // MULTIP of TLP-1 TLP-2 TLP-3
    };
    // Item 0 writes the list's 1.5 on all rows, item 1 leaves alone the row that has its own
    // multiplier 2, and item 2 clears them all.
    const Caso casos[] = {{0, "1.5 1.5 1.5"}, {1, "1.5 2 1.5"}, {2, "- - -"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        PrecoProprio();
        EscolheLista(QStringLiteral("TLP VAREJO"));
        // The list starts with a row for TLP-2 only. The association runs first and adds the other
        // two at price 0, so the multiplier then has three rows to work on.
        janela->grupoGerPre->button(0)->click();
        janela->grupoMultiplicador->button(c.item)->click();
        mensagens.clear();
        // One answer for each operation, in the order asked: association, then multiplier. Each
        // one reports its end before the next question comes.
        respostas = {idYes, idYes};
        Aperta(Qt::Key_F12);
        EXPECT_EQ(Caixas(), (QStringList{QStringLiteral("Aviso: ") + kAssocia, QStringLiteral("Aviso: Finalizado com sucesso!"),
                                         QStringLiteral("Aviso: ") + kMultiplica, QStringLiteral("Aviso: Finalizado com sucesso!")}));
        EXPECT_EQ(Precos(9701), QStringLiteral("0 7 0"));
        EXPECT_EQ(Precos(9701, QStringLiteral("MULTIP")), QString::fromLatin1(c.esperado));
    }
}

// Any answer but Yes skips the operation and clears its option group; the list stays saved.
TEST_F(ListasPreco, RespostaDiferenteDeSimNaoMexeNosPrecos)
{
    for (const int resposta : {int(idNo), int(idCancel)}) {
        SCOPED_TRACE(resposta);
        EscolheLista(QStringLiteral("TLP VAREJO"));
        // Read again on each pass, because the first pass has already saved the list once. The
        // save comes before the questions, so SIGNAT goes up by 1 even though both operations are
        // refused.
        const QString sinal = Coluna(9701, "SIGNAT");
        janela->grupoGerPre->button(1)->click();
        janela->grupoMultiplicador->button(0)->click();
        mensagens.clear();
        respostas = {resposta, resposta};
        Aperta(Qt::Key_F12);
        EXPECT_EQ(Caixas(), (QStringList{QStringLiteral("Aviso: ") + kAssocia, QStringLiteral("Aviso: ") + kMultiplica}));
        // An index of -1 means that no option is marked, so the refused operation would not be
        // offered again by the next save.
        EXPECT_EQ(janela->ItemGerPre(), -1);
        EXPECT_EQ(janela->ItemMultiplicador(), -1);
        EXPECT_EQ(Precos(9701), QStringLiteral("- 7 -"));
        EXPECT_EQ(Precos(9701, QStringLiteral("MULTIP")), QStringLiteral("- 2 -"));
        EXPECT_EQ(Coluna(9701, "SIGNAT").toInt(), sinal.toInt() + 1);
    }
}

// A save the database refuses is rolled back whole (the new code too) and stops there: the
// window keeps editing with the user's values and no operation runs; the next OK saves.
TEST_F(ListasPreco, GravacaoRecusadaMantemAEdicao)
{
    // Makes the server refuse one particular name. The window stores names in capitals, so typing
    // falha is enough to break the rule.
    Executa("ALTER TABLE ZV_TPR ADD CONSTRAINT CK_ZV_TPR_TESTE CHECK (DESPRE <> 'FALHA')");
    Aperta(Qt::Key_F10);
    Preenche("falha", "0", "1", "01032025", "31032025");
    janela->grupoGerPre->button(0)->click();
    // This Yes is not used by the failing save, whose error box only gets OK. It stays in the
    // queue and answers the association question of the second F12 below, which is why only
    // mensagens is cleared in between.
    respostas = {idYes};
    Aperta(Qt::Key_F12);
    ASSERT_EQ(mensagens.size(), 1) << Caixas().join('|').toStdString();
    EXPECT_EQ(mensagens[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(mensagens[0].mensagem.contains(QStringLiteral("ck_zv_tpr_teste"), Qt::CaseInsensitive))
        << mensagens[0].mensagem.toStdString();
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->ItemGerPre(), 0);
    EXPECT_EQ(ListasNovas(), 0);
    // The code is taken from the counter in the same transaction as the list. After the rollback
    // the counter has no row again, and the retry gets 9702 without a gap.
    EXPECT_TRUE(Valor("SELECT ULTCOD FROM ZV_COD WHERE CODTAB = 'TPR'").isNull());
    EXPECT_EQ(LinhasDaLista(9702), 0);

    DigitaESai(janela->DBDESPRE, "tlp certa");
    mensagens.clear();
    Aperta(Qt::Key_F12);
    EXPECT_EQ(Caixas(), (QStringList{QStringLiteral("Aviso: ") + kAssocia, QStringLiteral("Aviso: Finalizado com sucesso!")}));
    EXPECT_EQ(Coluna(9702, "DESPRE || '/' || SIGNAT"), QStringLiteral("TLP CERTA/2"));
    EXPECT_EQ(LinhasDaLista(9702), ItensDeGrade());

    // An existing list: SIGNAT advances once for the save that happened.
    EscolheLista(QStringLiteral("TLP VAREJO"));
    DigitaESai(janela->DBDESPRE, "falha");
    mensagens.clear();
    Aperta(Qt::Key_F12);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(janela->Editando());
    DigitaESai(janela->DBDESPRE, "tlp varejo");
    Aperta(Qt::Key_F12);
    EXPECT_FALSE(janela->Editando());
    // The value goes from 2 to 3, not 4: the refused attempt must not leave its own increase in
    // the row being edited.
    EXPECT_EQ(Coluna(9701, "SIGNAT"), QStringLiteral("3"));
}

TEST_F(ListasPreco, FecharComAlteracoesPergunta)
{
    EscolheLista(QStringLiteral("TLP VAREJO"));
    DigitaESai(janela->DBDESPRE, "tlp mudada");
    // Cancel is neither saving nor discarding: the window stays open with the edit as it was.
    respostas = {idCancel};
    janela->close();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, S("Dados alterados. Salvar alterações antes de fechar?"));
    EXPECT_EQ(mensagens[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(mensagens[0].tipo, 4);
    EXPECT_TRUE(janela->isVisible());

    // Yes with a save that fails: the box says why and the window stays with the values.
    DigitaData(janela->edDATMAX, "01012024");
    mensagens.clear();
    respostas = {idYes};
    janela->close();
    ASSERT_EQ(mensagens.size(), 2) << Caixas().join('|').toStdString();
    EXPECT_EQ(mensagens[1].mensagem, kOrdemDatas);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->DBDESPRE->text(), QStringLiteral("tlp mudada"));

    // No: closed, nothing saved.
    respostas = {idNo};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // The old name and SIGNAT 2 show that none of the three attempts to close wrote anything.
    EXPECT_EQ(Coluna(9701, "DESPRE || '/' || SIGNAT"), QStringLiteral("TLP VAREJO/2"));
}

// ---------------------------------------------------------------------------------------
// The started program

using ZVPrograma::Espera;

// Starts the whole program instead of building one window, so it uses none of the lists that
// ListasPreco prepares and works with the demo data.
class ListasPrecoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(ListasPrecoNoPrograma, AbrePeloMenuTabelasEGravaNaSessao)
{
    QStringList caixas;
    // Each question is answered Yes, and the boxes are collected as title and message, the same
    // form that Caixas gives. Without a started program nothing below makes sense, so a failure
    // ends the test.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes, ZVPrograma::TTextoCaixa::TituloEMensagem));
    // The data module is a start-up object, made before the login.
    ASSERT_NE(dmTblPrc, nullptr);

    QAction* item = principal->ItemMenu(S("Tabelas > Lista de Preços"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    // Held in a QPointer, so that the last check can see that the window was really deleted after
    // its frame closed.
    QPointer<TfrmTblPrc> j = qobject_cast<TfrmTblPrc*>(principal->LocalizaFormulario(QStringLiteral("frmTblPrc")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window has to use the global module and not one of its own, since that module carries
    // the connection of the session.
    EXPECT_EQ(j->Dm(), dmTblPrc);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The demo's lists through the session's connection; a new list saved with the session's
    // branch and zero prices for every grade item.
    EXPECT_GE(j->lcpreco->findText(QStringLiteral("Tabela atacado")), 0);
    j->BtnNovo->click();
    DigitaESai(j->DBDESPRE, QStringLiteral("Lista do menu"));
    Escolhe(j->cbVAREJO, j->cbVAREJO->findData(QStringLiteral("1")));
    DigitaESai(j->edMULTIP, QStringLiteral("1"));
    DigitaData(j->edDATMIN, QStringLiteral("01012025"));
    DigitaData(j->edDATMAX, QStringLiteral("31122025"));
    j->grupoGerPre->button(0)->click();
    j->BtnOk->click();
    EXPECT_EQ(caixas, (QStringList{QStringLiteral("Aviso: ") + kAssocia, QStringLiteral("Aviso: Finalizado com sucesso!")}));
    // The results are read through the module's own connection, the one the window saved with.
    TZConnection* con = dmTblPrc->tbpreco->Connection();
    EXPECT_EQ(con->ExecSQLScalar(QStringLiteral("SELECT CODFIL || '/' || VAREJO FROM ZV_TPR WHERE DESPRE = 'LISTA DO MENU'")).toString(),
              QStringLiteral("001/1"));
    // The new code is not known here, so the rows are found through the name of the list, which
    // was stored in capitals.
    EXPECT_EQ(con->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ZV_PRE PRE INNER JOIN ZV_TPR TPR ON TPR.CODFIL = PRE.FILPRE "
                                                "AND TPR.CODPRE = PRE.CODPRE WHERE TPR.DESPRE = 'LISTA DO MENU'"))
                  .toInt(),
              con->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ZV_GRA")).toInt());
    // The window sits in an MDI frame, and closing the frame closes both. The short wait lets the
    // deferred deletion run.
    qobject_cast<QMdiSubWindow*>(j->parentWidget())->close();
    Espera(50);
    EXPECT_FALSE(j);
}

} // namespace
