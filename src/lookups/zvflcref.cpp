/*
 * Turns a typed code into one grade reference and asks the user only when the search leaves a
 * choice open. Both entries try the supplier lookup first and then share Resolve, which loads the
 * grade datasets before it runs the dialog. FormShow builds the columns from those datasets, and
 * the cell handler moves the cursor of qrDin_Consulta to the item of the cell. Resolve reads the
 * reference from that cursor, so the datasets have to stay open until the entry returns.
 */
#include "zvflcref.h"

#include "ZVCGrade.h"
#include "ZVFLCPMR.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaRef* frmAchaRef = nullptr;

TfrmAchaRef* CriaFrmAchaRef()
{
    if (!frmAchaRef)
        frmAchaRef = new TfrmAchaRef(nullptr, CriaDmAchaRef());
    return frmAchaRef;
}

// Hands over a function, not a window: this object is initialised before main runs, when no
// QApplication exists to build a widget with.
static TRegistraCriacaoInicial s_registro(310, "frmAchaRef", [](QObject*) -> QObject* { return CriaFrmAchaRef(); });

namespace {
// The product shown in the grade grid and whether the current cell names an item.
QString s_filmat, s_codmat;
bool s_encontrado = false;

// Closes the four datasets however the entry ends.
struct TFechaDatasets {
    TdmAchaRef* dm;
    // Runs on exceptions too, and after the results were copied into the caller's variables.
    ~TFechaDatasets() { dm->FechaTodos(); }
};
} // namespace

bool TfrmAchaRef::Encontrado() { return s_encontrado; }
// The product stays as the last use of the grid left it: a code resolved without the grid does not
// change it.
QString TfrmAchaRef::FilialProduto() { return s_filmat; }
QString TfrmAchaRef::CodigoProduto() { return s_codmat; }

TfrmAchaRef::TfrmAchaRef(QWidget* pai, TdmAchaRef* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaRef())
{
    setObjectName(QStringLiteral("frmAchaRef"));
    setWindowTitle(QStringLiteral("Pesquisa Grades"));
    resize(640, 360);
    // A row stands for one CODCOR; the column adds the CODTAM that completes the key of an item.
    CamposChave = {QStringLiteral("CODCOR")};
    pnFiltros->hide();
    btPesquisar->hide();
    btPesquisar->setEnabled(false);
    btCancela = new QToolButton(this);
    btCancela->setObjectName(QStringLiteral("btCancela"));
    btCancela->setText(QStringLiteral("&Cancelar"));
    btCancela->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btCancela->setAutoRaise(true);
    BarraBotoes->insertWidget(BarraBotoes->count() - 1, btCancela);
    connect(btCancela, &QToolButton::clicked, this, [this] { btCancelaClick(); });

    // The product above the grid.
    auto* produto = new QWidget(this);
    auto* lp = new QGridLayout(produto);
    lp->setContentsMargins(0, 0, 0, 0);
    DBDESMAT = new QLineEdit(produto);
    DBDESMAT->setObjectName(QStringLiteral("DBDESMAT"));
    DBESPMAT = new QLineEdit(produto);
    DBESPMAT->setObjectName(QStringLiteral("DBESPMAT"));
    for (QLineEdit* e : {DBDESMAT, DBESPMAT}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    lp->addWidget(new QLabel(QStringLiteral("Descrição:"), produto), 0, 0);
    lp->addWidget(DBDESMAT, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Especificação:"), produto), 1, 0);
    lp->addWidget(DBESPMAT, 1, 1);
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->insertWidget(1, produto);

    TZGrade* g = Grade();
    g->setObjectName(QStringLiteral("gd_Referencia"));
    // Cells are chosen, not rows.
    g->RowSelect = false;
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    DefineConsulta(dm->qrDin_Grid);
    LimpaChaveEscolhida();
}

TfrmAchaRef::~TfrmAchaRef()
{
    if (frmAchaRef == this)
        frmAchaRef = nullptr;
}

// ------------------------------------------------------------------ entries

bool TfrmAchaRef::LocalizaReferencia(QString& codigo, const QString& filfor, const QString& codfor, const QString& tipfor)
{
    TFechaDatasets fecha{dm};
    if (CriaFrmBuscaProdRef()->LocalizaReferenciaFornecedor(codigo, filfor, codfor, tipfor))
        return true;
    // A local receives the answer, so a failed or cancelled Resolve does not overwrite codigo.
    QString referencia;
    if (!Resolve(codigo, false, false, referencia))
        return false;
    codigo = referencia;
    return true;
}

bool TfrmAchaRef::LocalizaReferencias(QStringList& lista, const QString& referencia, const QString& filfor,
                                      const QString& codfor, const QString& tipfor, bool excluiServicos,
                                      bool somenteServicos, bool selecaoUnica)
{
    TFechaDatasets fecha{dm};
    if (CriaFrmBuscaProdRef()->BuscaReferenciasFornecedor(lista, referencia, filfor, codfor, tipfor, excluiServicos,
                                                          somenteServicos, !selecaoUnica))
        return true;
    // Drops whatever the list holds after the supplier step: on this path it ends with one
    // reference, or empty when nothing is chosen.
    lista.clear();
    QString encontrada;
    if (!Resolve(referencia, excluiServicos, somenteServicos, encontrada))
        return false;
    lista << encontrada;
    return true;
}

bool TfrmAchaRef::Resolve(const QString& codigo, bool excluiServicos, bool somenteServicos, QString& referencia)
{
    dm->AbreBusca(codigo, excluiServicos, somenteServicos);
    TZQuery* busca = dm->qrDin_Busca;
    if (busca->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum produto foi encontrado com este código!"), QStringLiteral("Aviso"), 2);
        return false;
    }
    busca->First();
    // One row with a real reference is final. One row carrying MarcadorSemItem, or two rows with
    // real references, go on to the grid.
    if (busca->RecordCount() == 1 && busca->FieldByName(QStringLiteral("REFPRO")).AsString() != MarcadorSemItem) {
        referencia = busca->FieldByName(QStringLiteral("REFPRO")).AsString();
        return true;
    }
    // Several rows, or a product with more than one item: the first row's product.
    s_filmat = busca->FieldByName(QStringLiteral("FILMAT")).AsString();
    s_codmat = busca->FieldByName(QStringLiteral("CODMAT")).AsString();
    // Has to precede the dialog, whose FormShow reads these datasets for the titles and the
    // description.
    dm->AbreGrade(s_filmat, s_codmat);
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // The cursor stands on the chosen item, because btOKClick accepts only with a successful
    // Locate behind it.
    referencia = dm->qrDin_Consulta->FieldByName(QStringLiteral("REFPRO")).AsString();
    return true;
}

// ------------------------------------------------------------------ grade grid

void TfrmAchaRef::FormShow()
{
    TfrmAchaBase::FormShow();
    TZQuery* itens = dm->qrDin_Consulta;
    if (itens->Active())
        itens->First();
    DBDESMAT->setText(itens->Active() && !itens->IsEmpty() ? itens->FieldByName(QStringLiteral("DESMAT")).AsString() : QString());
    DBESPMAT->setText(itens->Active() && !itens->IsEmpty() ? itens->FieldByName(QStringLiteral("ESPMAT")).AsString() : QString());

    // The division item fixed on the left without a title, one column per subdivision item
    // titled with its name; CODCOR hidden.
    QStringList colunas{QStringLiteral("ITEDIV\t20\t\tT")};
    // A subdivision with CODTAM 3 and name M gives the field T_3 with the title M. Both texts go
    // through one arg call, so a %1 inside a name is not replaced again.
    TZQuery* titulos = dm->qrTitulo;
    if (titulos->Active())
        for (titulos->First(); !titulos->Eof(); titulos->Next())
            colunas << QStringLiteral("T_%1\t10\t%2\tT")
                           .arg(QString::number(titulos->FieldByName(QStringLiteral("CODTAM")).AsVariant().toLongLong()),
                                titulos->FieldByName(QStringLiteral("ITESUB")).AsString());
    TZGrade* g = Grade();
    g->SetSelected(colunas);
    g->SetColunasFixas(1);
    g->setEnabled(true);
    g->setFocus();
    // Each use starts on the first item column, the found flag and "O&K" following it.
    s_encontrado = false;
    btOK->setEnabled(true);
    if (g->model() && g->model()->rowCount() > 0) {
        int coluna = -1;
        for (const QString& campo : g->CamposMostrados())
            if (campo.startsWith(QStringLiteral("T_"), Qt::CaseInsensitive)) {
                coluna = ColunaDoCampo(g, campo);
                break;
            }
        if (coluna >= 0)
            g->setCurrentIndex(g->model()->index(0, coluna));
    }
    // Called by hand, since Qt signals no change when the cell was already the current one.
    gd_ReferenciaCellChanged();
}

void TfrmAchaRef::gd_ReferenciaCellChanged()
{
    TZQuery* itens = dm->qrDin_Consulta;
    if (!itens->Active()) {
        s_encontrado = false;
        return;
    }
    TZGrade* g = Grade();
    const QString campo = g->CampoSelecionado();
    // The division title is no item: the flag and the cursor keep the answer of the last item
    // cell.
    if (campo.isEmpty() || campo.compare(QStringLiteral("ITEDIV"), Qt::CaseInsensitive) == 0)
        return;
    bool numero = false;
    // Drops the T_ prefix: T_12 gives 12, and a name without a number after the prefix ends the
    // call.
    const qint64 codtam = campo.mid(2).toLongLong(&numero);
    if (!numero)
        return;
    TZQuery* grade = dm->qrDin_Grid;
    const int linha = g->currentIndex().row();
    if (!grade->Active() || linha < 0 || linha >= grade->RecordCount())
        return;
    const QVariant codcor = grade->ValorLinha(linha, grade->IndiceCampo(QStringLiteral("CODCOR")));
    // For the row with CODCOR 5 and the column T_12 this looks for the pair 5 and 12. Success also
    // moves the cursor Resolve reads from; a combination the product lacks disables OK.
    s_encontrado = itens->Locate({QStringLiteral("CODCOR"), QStringLiteral("CODTAM")}, {codcor, QVariant(codtam)});
    btOK->setEnabled(s_encontrado);
}

void TfrmAchaRef::btOKClick()
{
    // Looks the cell up again, so that the cursor matches it at the moment of accepting.
    gd_ReferenciaCellChanged();
    if (s_encontrado)
        accept();
}
