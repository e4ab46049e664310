/*
 * Drives the goods reception search: it reads period and supplier from the screen, checks them,
 * has the data module build the statement and hands the chosen key back to the caller.
 * VerificaFiltros stores the filter in m_filtro and MontaSql builds from that copy, so the check
 * has to run first. The supplier boxes have their own path through the dialog of CriaFrmAchaPar,
 * which ends in MostraNomeFornecedor. The period is shared with the session through
 * DataInicialPeriodo and DataFinalPeriodo, loaded in FormShow and written back in FormClose.
 */
#include "Zvflcrcp.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaRecProduto* frmAchaRecProduto = nullptr;

TfrmAchaRecProduto* CriaFrmAchaRecProduto()
{
    if (!frmAchaRecProduto)
        frmAchaRecProduto = new TfrmAchaRecProduto(nullptr, CriaDmAchaRecProduto());
    return frmAchaRecProduto;
}

// Only a callback is registered, because this object is built during static initialisation, before
// a QApplication exists to allow widgets. The callback goes through CriaFrmAchaRecProduto, so a
// dialog made earlier is reused.
static TRegistraCriacaoInicial s_registro(300, "frmAchaRecProduto",
                                          [](QObject*) -> QObject* { return CriaFrmAchaRecProduto(); });

namespace {
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// A blank code clears the choice, and so does a code missing from the list, since findData then
// returns -1.
void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}

// The control itself or the editor inside it (a date edit's line edit).
bool Dentro(QObject* objeto, const QWidget* controle)
{
    for (QObject* o = objeto; o; o = o->parent())
        if (o == controle)
            return true;
    return false;
}
} // namespace

TfrmAchaRecProduto::TfrmAchaRecProduto(QWidget* pai, TdmAchaRecProduto* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaRecProduto())
{
    setObjectName(QStringLiteral("frmAchaRecProduto"));
    setWindowTitle(QStringLiteral("Pesquisa recepcao de produtos"));
    resize(700, 460);
    // The order matters: ExisteChave and LocalizaRecepcao take the branch at position 0 and the
    // sequence at 1.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoVazio = QStringLiteral("Nenhuma recepcao satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum Recepcao foi selecionada");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->qrDin_Recepcao);
    LimpaChaveEscolhida();
}

TfrmAchaRecProduto::~TfrmAchaRecProduto()
{
    // Clears the global only if it points to this instance, so CriaFrmAchaRecProduto can build a
    // new dialog later and destroying a second instance leaves the shared one reachable.
    if (frmAchaRecProduto == this)
        frmAchaRecProduto = nullptr;
}

void TfrmAchaRecProduto::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* gPeriodo = new QGroupBox(QStringLiteral("Período"), pnFiltros);
    auto* lpe = new QGridLayout(gPeriodo);
    edInicial = CriaData(gPeriodo, QStringLiteral("edInicial"));
    edFinal = CriaData(gPeriodo, QStringLiteral("edFinal"));
    lpe->addWidget(new QLabel(QStringLiteral("Inicial"), gPeriodo), 0, 0);
    lpe->addWidget(edInicial, 0, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Final"), gPeriodo), 1, 0);
    lpe->addWidget(edFinal, 1, 1);
    lp->addWidget(gPeriodo);

    auto* gFor = new QGroupBox(QStringLiteral("Fornecedor"), pnFiltros);
    auto* lf = new QGridLayout(gFor);
    CheckBoxFor = new QCheckBox(QStringLiteral("Código"), gFor);
    CheckBoxFor->setObjectName(QStringLiteral("CheckBoxFor"));
    edForFil = new QComboBox(gFor);
    edForFil->setObjectName(QStringLiteral("edForFil"));
    ComboDlgFor = new QLineEdit(gFor);
    ComboDlgFor->setObjectName(QStringLiteral("ComboDlgFor"));
    ComboDlgFor->setMaxLength(6);
    btBuscaFor = new QToolButton(gFor);
    btBuscaFor->setObjectName(QStringLiteral("btBuscaFor"));
    btBuscaFor->setText(QStringLiteral("..."));
    DBNOMFOR = new QLineEdit(gFor);
    DBNOMFOR->setObjectName(QStringLiteral("DBNOMFOR"));
    DBNOMFOR->setReadOnly(true);
    DBNOMFOR->setFocusPolicy(Qt::NoFocus);
    lf->addWidget(CheckBoxFor, 0, 0, 1, 3);
    lf->addWidget(edForFil, 1, 0);
    lf->addWidget(ComboDlgFor, 1, 1);
    lf->addWidget(btBuscaFor, 1, 2);
    lf->addWidget(DBNOMFOR, 2, 0, 1, 3);
    lp->addWidget(gFor);
    lp->addStretch();

    // The tick only enables the two boxes.
    auto ajusta = [this](bool marcada) {
        edForFil->setEnabled(marcada);
        ComboDlgFor->setEnabled(marcada);
        btBuscaFor->setEnabled(marcada);
    };
    connect(CheckBoxFor, &QCheckBox::toggled, this, ajusta);
    // toggled fires on changes only and the box starts unticked, so the disabled starting state
    // has to be set by hand.
    ajusta(false);
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { SaiCodigoFornecedor(); });
    connect(btBuscaFor, &QToolButton::clicked, this, [this] { BuscaFornecedor(); });
}

// ------------------------------------------------------------------ supplier

void TfrmAchaRecProduto::MostraNomeFornecedor()
{
    const QString filial = Codigo(edForFil), codigo = ComboDlgFor->text();
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty()) {
        dm->Fornecedor->Close();
        DBNOMFOR->clear();
        return;
    }
    dm->AbreFornecedor(filial, codigo);
    DBNOMFOR->setText(dm->Fornecedor->IsEmpty() ? QString() : dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// The code is filled with spaces on the left to six characters, so 42 becomes four spaces and 42.
// LocalizaFornecedor may change the local copies, which go back into the controls only when it
// returns true. setText does not emit editingFinished, so writing the code back does not start
// this method again.
void TfrmAchaRecProduto::SaiCodigoFornecedor()
{
    if (ComboDlgFor->text().trimmed().isEmpty())
        return;
    QString filial = Codigo(edForFil);
    QString codigo = PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6);
    ComboDlgFor->setText(codigo);
    if (CriaFrmAchaPar()->LocalizaFornecedor(filial, codigo)) {
        EscolheCodigo(edForFil, filial);
        ComboDlgFor->setText(codigo);
        MostraNomeFornecedor();
    }
}

void TfrmAchaRecProduto::BuscaFornecedor()
{
    QString filial, codigo;
    if (CriaFrmAchaPar()->LocalizaFornecedor(filial, codigo)) {
        EscolheCodigo(edForFil, filial);
        ComboDlgFor->setText(codigo);
        MostraNomeFornecedor();
    }
}

// ------------------------------------------------------------------ entries

bool TfrmAchaRecProduto::ExisteChave()
{
    return dm->ExisteRecepcao(ChaveRequerida().value(0), ChaveRequerida().value(1));
}

bool TfrmAchaRecProduto::LocalizaRecepcao(QString& filial, QString& sequencia)
{
    // Both arguments go in as the starting key and are replaced only on success; on false they
    // keep their values.
    QStringList chave{filial, sequencia};
    if (!Localiza(chave))
        return false;
    filial = chave[0];
    sequencia = chave[1];
    return true;
}

bool TfrmAchaRecProduto::ObtemDadosRecepcao(const QString& filial, const QString& sequencia, QString& filFor,
                                            QString& codFor, QString& serie, QString& subserie, QString& numero)
{
    return dm->ObtemDados(filial, sequencia, filFor, codFor, serie, subserie, numero);
}

// ------------------------------------------------------------------ search

TFiltroRecepcao TfrmAchaRecProduto::Filtro() const
{
    TFiltroRecepcao f;
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    f.fornecedor = CheckBoxFor->isChecked();
    f.filFor = Codigo(edForFil);
    f.codFor = ComboDlgFor->text();
    return f;
}

bool TfrmAchaRecProduto::VerificaFiltros()
{
    // Kept for MontaSql, so the statement uses the values that were checked and not controls read
    // a second time.
    m_filtro = Filtro();
    const QString erro = VerificaPeriodoRecepcao(m_filtro.inicial, m_filtro.final, QDateTime::currentDateTime());
    if (erro.isEmpty())
        return true;
    MostraMensagem(erro, QStringLiteral("Erro"), 0);
    return false;
}

void TfrmAchaRecProduto::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaRecProduto::ConfiguraColunas()
{
    Grade()->SetSelected({QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("NOMCLI\t44\tFornecedor\tT"),
                          QStringLiteral("ULTNOM\t30\tNome Fantasia\tT"), QStringLiteral("NUMNOT\t8\tNº da Nota\tT")});
}

// ------------------------------------------------------------------ show, close and keys

void TfrmAchaRecProduto::FormShow()
{
    DefineDataDe(edInicial, DataInicialPeriodo.date());
    DefineDataDe(edFinal, DataFinalPeriodo.date());
    // The chosen code is saved before the list is filled anew and selected again afterwards. If it
    // is no longer listed the combo ends up empty, and MostraNomeFornecedor, called after that,
    // clears the name too.
    const QString escolhida = Codigo(edForFil);
    PreencheComboDominio(edForFil, 31);
    EscolheCodigo(edForFil, escolhida);
    MostraNomeFornecedor();
    CheckBoxFor->setFocus();
}

void TfrmAchaRecProduto::FormClose()
{
    // Only the day goes back to the session, the time of each end is kept: with a session end of
    // 31 January 23:59 and 15 February on screen, the new end is 15 February 23:59. An empty date
    // is invalid and leaves its end unchanged.
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    if (inicial.isValid())
        DataInicialPeriodo = QDateTime(inicial, DataInicialPeriodo.time());
    if (final.isValid())
        DataFinalPeriodo = QDateTime(final, DataFinalPeriodo.time());
    Consulta()->Close();
    dm->Fornecedor->Close();
}

bool TfrmAchaRecProduto::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Enter inside the grid is left to the base class, which gets the event from the return at
        // the end.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !Dentro(objeto, Grade())) {
            const bool caixa = Dentro(objeto, edForFil) || Dentro(objeto, ComboDlgFor);
            if (caixa || Dentro(objeto, edInicial) || Dentro(objeto, edFinal) || Dentro(objeto, CheckBoxFor)) {
                // The box never sees this Enter, because the event is swallowed here. Moving the
                // focus first makes an edited ComboDlgFor emit editingFinished, so its code is
                // completed and looked up before the OK action runs.
                if (caixa)
                    focusNextChild();
                if (btOK->isEnabled())
                    btOKClick();
                return true;
            }
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
