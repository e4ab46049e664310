/*
 * Collects the filter of an inventory movement report, checks it and previews the result. Leaving
 * the reference field or pressing its button looks a product up into the module's qrProduto, and
 * that open data set, not the typed text, later decides which grade item is printed. A print
 * request copies the widgets into a TFiltroMovInven, opens the items and then the movements in the
 * data module, and hands the module to the report. The data stays open while the preview runs and
 * is closed afterwards. m_modelo carries the chosen template from the menu to the preview, and
 * m_lida remembers the last reference found.
 */
#include "ZVFMOVINV.h"

#include "RBPOPMEN.h"
#include "ZVDDOMIN.h"
#include "ZVDMOVINV.h"
#include "ZVFLCGRA.h"
#include "ZVFRELAT.h"
#include "ZVRMOVINV.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Runs during static initialisation and ties the window name to a factory. Windows made this way
// pass no data module, so the constructor creates one.
static TRegistraJanela s_registro("frmMovInven", [](QWidget* pai) -> QWidget* { return new TfrmMovInven(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// Stands for "no date", since QDateEdit cannot be empty. It is the editors' minimum and starting
// value, and Data() turns it back into a null QDate.
const QDate kDataVazia(1899, 12, 30);
// Used both to fill the print menu's list and to resolve the report path in Imprime, so the two
// uses have to keep the same key.
const QString kEntrada = QStringLiteral("<< RAIZ >>=MOVINV");

QDateEdit* NovaData(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(kDataVazia);
    // Qt shows this text in place of the minimum date. It has to be a space because an empty text
    // turns the feature off, and the field would then read 30/12/1899.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kDataVazia);
    PermiteDataEmBranco(d);
    return d;
}
QDate Data(const QDateEdit* d) { return d->date() == kDataVazia ? QDate() : d->date(); }
// Empty when nothing is selected, which is how the print checks recognise a missing choice. The
// code comes from the item's data, not from its visible text.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString().trimmed(); }
// Drops the mark of a deactivated entry, so "Centro --> Desativado" goes into the filter as
// "Centro".
QString Texto(const QComboBox* c)
{
    return c->currentIndex() < 0 ? QString() : QString(c->currentText()).remove(QStringLiteral(" --> Desativado"));
}
} // namespace

// A module passed in must outlive the window, because the destructor still closes its data sets.
TfrmMovInven::TfrmMovInven(QWidget* pai, TdmMovInven* dm) : QWidget(pai), m_dm(dm ? dm : new TdmMovInven(this))
{
    setObjectName(QStringLiteral("frmMovInven"));
    setWindowTitle(S("Movimento de Inventário"));
    // Closing destroys the window, so it has to be created with new, and its filters are not kept
    // for the next opening.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btImprimir = new QToolButton(this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btImprimir->setText(QStringLiteral("&Imprimir"));
    btImprimir->setToolTip(QStringLiteral("Imprime a movimentação. Via teclado use F6"));
    pmImprime = new TRBPopupMenu(this);
    pmImprime->setObjectName(QStringLiteral("pmImprime"));
    pmImprime->RBIniVar = QStringLiteral("IMPRIME");
    pmImprime->RBList = {kEntrada};
    Padrao = pmImprime->addAction(S("Padrão"));
    Padrao->setObjectName(QStringLiteral("Padrao"));
    btImprimir->setMenu(pmImprime);
    // The button face prints at once and the arrow beside it opens the menu, so each has its own
    // path to btImprimirClick.
    btImprimir->setPopupMode(QToolButton::MenuButtonPopup);
    barra->addWidget(btImprimir);
    barra->addStretch();
    raiz->addLayout(barra);

    auto* gbPeriodo = new QGroupBox(S("Período"), this);
    auto* lp = new QHBoxLayout(gbPeriodo);
    edDatIni = NovaData(gbPeriodo, "edDatIni");
    edDatFim = NovaData(gbPeriodo, "edDatFim");
    lp->addWidget(new QLabel(QStringLiteral("De"), gbPeriodo));
    lp->addWidget(edDatIni);
    lp->addWidget(new QLabel(S("Até"), gbPeriodo));
    lp->addWidget(edDatFim);
    raiz->addWidget(gbPeriodo);

    auto* gbFilial = new QGroupBox(QStringLiteral("Filial"), this);
    auto* lf = new QHBoxLayout(gbFilial);
    cbFilial = new QComboBox(gbFilial);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    lf->addWidget(new QLabel(QStringLiteral("Filial"), gbFilial));
    lf->addWidget(cbFilial, 1);
    raiz->addWidget(gbFilial);

    auto* gbProduto = new QGroupBox(QStringLiteral("Produto"), this);
    auto* g = new QGridLayout(gbProduto);
    // The tag groups the controls that one check box switches: 1 for the product, 2 for the
    // department, 3 to 6 for the classes (3 + i). The check boxes carry no tag themselves.
    auto linhaTag = [](QWidget* w, int tag) { w->setProperty("Tag", tag); };
    chProduto = new QCheckBox(QStringLiteral("Produto"), gbProduto);
    chProduto->setObjectName(QStringLiteral("chProduto"));
    edReferencia = new QLineEdit(gbProduto);
    edReferencia->setObjectName(QStringLiteral("edReferencia"));
    btReferencia = new QToolButton(gbProduto);
    btReferencia->setObjectName(QStringLiteral("btReferencia"));
    btReferencia->setText(QStringLiteral("..."));
    lbNomePro = new QLabel(gbProduto);
    lbNomePro->setObjectName(QStringLiteral("lbNomePro"));
    linhaTag(edReferencia, 1);
    linhaTag(btReferencia, 1);
    g->addWidget(chProduto, 0, 0);
    g->addWidget(edReferencia, 0, 1);
    g->addWidget(btReferencia, 0, 2);
    g->addWidget(lbNomePro, 0, 3);
    chDepartamento = new QCheckBox(QStringLiteral("Departamento"), gbProduto);
    chDepartamento->setObjectName(QStringLiteral("chDepartamento"));
    cbDepartamento = new QComboBox(gbProduto);
    cbDepartamento->setObjectName(QStringLiteral("cbDepartamento"));
    linhaTag(cbDepartamento, 2);
    g->addWidget(chDepartamento, 1, 0);
    g->addWidget(cbDepartamento, 1, 1, 1, 3);
    for (int i = 0; i < 4; ++i) {
        chClasse[i] = new QCheckBox(gbProduto);
        chClasse[i]->setObjectName(QStringLiteral("chClasse%1").arg(i + 1));
        lbClasse[i] = new QLabel(gbProduto);
        lbClasse[i]->setObjectName(QStringLiteral("lbClasse%1").arg(i + 1));
        cbClasse[i] = new QComboBox(gbProduto);
        cbClasse[i]->setObjectName(QStringLiteral("cbClasse%1").arg(i + 1));
        linhaTag(cbClasse[i], 3 + i);
        g->addWidget(chClasse[i], 2 + i, 0);
        g->addWidget(lbClasse[i], 2 + i, 1);
        g->addWidget(cbClasse[i], 2 + i, 2, 1, 2);
    }
    raiz->addWidget(gbProduto);
    raiz->addStretch();

    // These numbers must match the tags set above, or a box would switch another row's controls.
    const std::pair<QCheckBox*, int> caixas[] = {{chProduto, 1}, {chDepartamento, 2}, {chClasse[0], 3},
                                                 {chClasse[1], 4}, {chClasse[2], 5}, {chClasse[3], 6}};
    for (const auto& [caixa, tag] : caixas) {
        connect(caixa, &QCheckBox::toggled, this, [gbProduto, tag = tag](bool marcado) { HabilitaControlesTag(gbProduto, tag, marcado); });
        // toggled is emitted on a change of state, so the initial disabled state of an unticked
        // row has to be set by hand.
        HabilitaControlesTag(gbProduto, tag, false);
    }
    connect(btImprimir, &QToolButton::clicked, this, &TfrmMovInven::btImprimirClick);
    connect(Padrao, &QAction::triggered, this, [this] {
        m_modelo.clear();
        btImprimirClick();
    });
    // The template holds for one print. btImprimirClick reads it before returning, and clearing it
    // afterwards makes the next plain click print without a template.
    pmImprime->OnRBEventItem = [this](QAction*) {
        m_modelo = pmImprime->CaminhoEscolhido();
        btImprimirClick();
        m_modelo.clear();
    };
    connect(btReferencia, &QToolButton::clicked, this, &TfrmMovInven::ReferenciaBotao);
    connect(edReferencia, &QLineEdit::editingFinished, this, &TfrmMovInven::ReferenciaExit);
}

TfrmMovInven::~TfrmMovInven()
{
    // The destructor body runs before Qt deletes the child objects, so a module owned by the
    // window can still be used here.
    m_dm->Fecha();
    m_dm->qrProduto->Close();
}

void TfrmMovInven::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events can come again, for example after the window was hidden. Refilling the lists
    // then would wipe the user's choices.
    if (m_mostrada)
        return;
    m_mostrada = true;
    PreencheComboDominio(cbFilial, 31);
    PreencheComboDominio(cbDepartamento, 4);
    const QStringList titulos = m_dm->TitulosClasses();
    for (int i = 0; i < 4; ++i) {
        PreencheComboDominio(cbClasse[i], i);
        // With no entry selected Codigo returns an empty string, so a ticked class is refused
        // until the user picks one.
        cbClasse[i]->setCurrentIndex(-1);
        // value(i) gives an empty title when the list has fewer than four entries, where indexing
        // would go out of range.
        lbClasse[i]->setText(titulos.value(i));
    }
    cbFilial->setCurrentIndex(-1);
    cbDepartamento->setCurrentIndex(-1);
    pmImprime->Loaded();
}

// Ticking the box is not enough: the lookup must also have left qrProduto open with a row.
bool TfrmMovInven::ProdutoEscolhido() const
{
    return chProduto->isChecked() && m_dm->qrProduto->Active() && !m_dm->qrProduto->IsEmpty();
}

// Searches with a working copy of the reference, which then goes to the field, to m_lida and to
// the product query. When the search returns false nothing is touched here, so after the button
// the earlier product stays in place.
void TfrmMovInven::LocalizaProduto(const QString& referencia)
{
    QString ref = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref))
        return;
    edReferencia->setText(ref);
    m_lida = ref;
    if (m_dm->LocalizaProduto(ref))
        lbNomePro->setText(m_dm->qrProduto->FieldByName(QStringLiteral("NOMPRO")).AsString());
    else
        lbNomePro->clear();
}

void TfrmMovInven::ReferenciaExit()
{
    const QString texto = edReferencia->text().trimmed();
    if (texto.isEmpty()) {
        m_dm->qrProduto->Close();
        lbNomePro->clear();
        m_lida.clear();
        return;
    }
    // Leaving the field unchanged must not start the search again. The Active test matters after a
    // failed search: m_lida still holds the older reference while the query is closed, so typing
    // that reference again has to look it up.
    if (texto == m_lida && m_dm->qrProduto->Active())
        return;
    // Closed before the search, so that a search without a result cannot leave the previous
    // product to be printed under the new text.
    m_dm->qrProduto->Close();
    lbNomePro->clear();
    LocalizaProduto(texto);
}

// The empty reference starts the search without a typed value.
void TfrmMovInven::ReferenciaBotao() { LocalizaProduto(QString()); }

void TfrmMovInven::btImprimirClick()
{
    // F6 and a click on the tool button leave the focus in the field, so editingFinished may not
    // have fired yet. The typed reference is looked up now, before the checks rely on it.
    if (edReferencia->hasFocus())
        ReferenciaExit();
    const QString aviso = QStringLiteral("Aviso");
    auto recusa = [&](const QString& texto, QWidget* foco) {
        MostraMensagem(texto, aviso, 1);
        foco->setFocus();
    };
    const QDate inicio = Data(edDatIni), fim = Data(edDatFim);
    if (!inicio.isValid() || !fim.isValid()) {
        // With both dates missing the focus goes to the first one; the final date gets it when it
        // alone is missing.
        recusa(QStringLiteral("Data inicial e data final devem ser informadas"), inicio.isValid() ? edDatFim : edDatIni);
        return;
    }
    // Equal dates pass, which allows a period of a single day.
    if (inicio > fim) {
        recusa(QStringLiteral("Data inicial deve ser menor ou igual a data final"), edDatIni);
        return;
    }
    if (Codigo(cbFilial).isEmpty()) {
        recusa(QStringLiteral("Informe a filial"), cbFilial);
        return;
    }
    // Tests just the text. A reference that was typed but not found gets past this point and is
    // stopped while the filter is filled.
    if (chProduto->isChecked() && edReferencia->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("Informe os dados do produto"), edReferencia);
        return;
    }
    if (chDepartamento->isChecked() && Codigo(cbDepartamento).isEmpty()) {
        recusa(QStringLiteral("Informe o departamento"), cbDepartamento);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (chClasse[i]->isChecked() && Codigo(cbClasse[i]).isEmpty()) {
            recusa(QStringLiteral("Informe ") + lbClasse[i]->text(), cbClasse[i]);
            return;
        }
    // A department or class does not spare the user this question; any answer other than yes ends
    // the run.
    if (!chProduto->isChecked()
        && MostraMensagem(S("A não seleção de um produto pode gerar uma consulta demorada. Deseja continuar?"), aviso, 3) != idYes)
        return;

    TFiltroMovInven f;
    f.inicio = inicio;
    f.fim = fim;
    f.filial = Codigo(cbFilial);
    f.textoFilial = Texto(cbFilial);
    f.umProduto = ProdutoEscolhido();
    if (f.umProduto) {
        TZQuery& p = *m_dm->qrProduto;
        f.filmat = p.FieldByName(QStringLiteral("FILMAT")).AsString();
        f.codmat = p.FieldByName(QStringLiteral("CODMAT")).AsString();
        f.codcor = static_cast<int>(p.FieldByName(QStringLiteral("CODCOR")).AsInteger());
        f.codtam = static_cast<int>(p.FieldByName(QStringLiteral("CODTAM")).AsInteger());
    } else if (chProduto->isChecked()) {
        // A reference typed but not found: nothing of it can move.
        MostraMensagem(S("A consulta não retornou nenhum resultado"), aviso, 2);
        return;
    }
    if (chDepartamento->isChecked()) {
        f.departamento = Codigo(cbDepartamento);
        f.textoDepartamento = Texto(cbDepartamento);
    }
    // The titles of all four classes go to the filter, while codes and texts are set for the
    // ticked ones and otherwise keep their initial state.
    for (int i = 0; i < 4; ++i) {
        f.titulosClasses[i] = lbClasse[i]->text();
        if (chClasse[i]->isChecked()) {
            f.classes[i] = Codigo(cbClasse[i]);
            f.textosClasses[i] = Texto(cbClasse[i]);
        }
    }
    // The movements are opened once the items have returned something. Both an empty result and an
    // exception from either call close the module before the message is shown.
    try {
        if (!m_dm->AbreItens(f)) {
            m_dm->Fecha();
            MostraMensagem(S("A consulta não retornou nenhum resultado"), aviso, 2);
            return;
        }
        m_dm->AbreMovimentos(f);
    } catch (const Exception& e) {
        m_dm->Fecha();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The report works on the module's data, so Fecha has to wait until the preview has returned.
    Imprime();
    m_dm->Fecha();
}

void TfrmMovInven::Imprime()
{
    // The window is not painted while the preview is open; painting resumes when the preview
    // closes, however it closes.
    setUpdatesEnabled(false);
    // The guard also covers the early return below and an exception, either of which would
    // otherwise leave the window frozen.
    const auto retoma = qScopeGuard([this] { setUpdatesEnabled(true); });
    QWidget* formulario = nullptr;
    TdmMovInven* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmRelMovInv(dm); }, formulario, QStringLiteral("rpMovInv"),
        QStringLiteral("rdMovInv"), ObtemCaminhoRelatorio(kEntrada, m_modelo), QString(), QString(), QString(), QString(),
        QString(), QString(), false, true, QString());
    if (!janela)
        return;
    janela->exec();
    // exec blocks until the preview is closed, so the deletion comes after its last use. Painting
    // resumes after this, when the guard leaves scope.
    delete janela;
}

void TfrmMovInven::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        // Going through the button gives F6 the same path as the mouse, and does nothing while the
        // button is disabled.
        btImprimir->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Closing also schedules the deletion of the window, so the handler returns without
        // further work.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
