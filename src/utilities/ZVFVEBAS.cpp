/*
 * Shows the database's diagnostic rows in a grid and opens the full message of one row on demand.
 * The constructor does the reading: it calls VerificaProblemasNaBase and ties the grid to qr_Diag
 * only when there are rows, so the factory has to build the window before it can decide to discard
 * it. The registration at program start makes that factory reachable by name. From then on a
 * double click takes its text from the dataset's current row, not from the clicked cell.
 */
#include "ZVFVEBAS.h"

#include "ZVCGrade.h"
#include "ZVDVEBAS.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVURegistroJanelas.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(QDialog&, TZRichEdit&)> TfrmVeProblemasNaBase::AoMostrarDetalhe;

// Callers have to accept null. A window that is returned belongs to `pai` when one is given,
// otherwise to the caller.
QWidget* CriaFrmVeProblemasNaBase(QWidget* pai)
{
    auto* janela = new TfrmVeProblemasNaBase(pai);
    if (!janela->TemProblemas()) {
        delete janela;
        return nullptr;
    }
    return janela;
}

static TRegistraJanela s_registro("frmVeProblemasNaBase", [](QWidget* pai) { return CriaFrmVeProblemasNaBase(pai); });

namespace {
// The grid's columns: field, width in characters, title.
const char* const ColunasDiag[] = {
    "TIPDIA\t2\tTipo\tT", "TIPERR\t40\tErro\tT", "CODFIL\t3\tFilial\tT", "DATOPE\t18\tQuando\tT",
    "APEUSU\t10\tQuem\tT", "MSGERR\t10\tDetalhe\tT", "NUMECF\t3\tECF\tT",
};

// The rich-text editor window of a detail text: read only, printable, closed by Esc.
class TfrmDetalheDiag : public QDialog {
public:
    TfrmDetalheDiag(QWidget* pai, const QString& texto) : QDialog(pai)
    {
        setObjectName(QStringLiteral("frmDetalheDiag"));
        setWindowTitle(QStringLiteral("Detalhe"));
        resize(640, 420);
        auto* l = new QVBoxLayout(this);
        auto* barra = new QToolBar(this);
        QAction* imprimir = barra->addAction(QStringLiteral("&Imprimir"));
        imprimir->setObjectName(QStringLiteral("acImprimir"));
        l->addWidget(barra);
        meDetalhe = new TZRichEdit(this);
        meDetalhe->setObjectName(QStringLiteral("meDetalhe"));
        meDetalhe->CarregaTexto(texto);
        meDetalhe->DefineTravado(true);
        l->addWidget(meDetalhe);
        // The printer object lives only for this click; cancelling the print dialog leaves the
        // text unprinted.
        connect(imprimir, &QAction::triggered, this, [this] {
            QPrinter impressora;
            QPrintDialog dialogo(&impressora, this);
            if (dialogo.exec() == QDialog::Accepted)
                meDetalhe->print(&impressora);
        });
    }
    TZRichEdit* meDetalhe;
};
}  // namespace

TfrmVeProblemasNaBase::TfrmVeProblemasNaBase(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmVeProblemasNaBase"));
    setWindowTitle(QStringLiteral("Problemas na base de dados"));
    // Setting the flags explicitly keeps the minimize and close buttons and leaves out the
    // maximize one, in line with the fixed size set further down.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setFixedSize(32, 32);
    Label1 = new QLabel(QStringLiteral("A auditoria interna do sistema identificou que há operações inconsistentes. "
                                       "É necessário que as mesmas sejam verificadas e corrigidas se necessário. "
                                       "Enquanto estas inconsistências não forem resolvidas, os relatórios e consultas "
                                       "podem apresentar informações incompletas."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    topo->addWidget(Image1, 0, Qt::AlignTop);
    topo->addWidget(Label1, 1);
    l->addLayout(topo);

    gd_Diag = new TZGrade(this);
    gd_Diag->setObjectName(QStringLiteral("gd_Diag"));
    gd_Diag->setToolTip(QStringLiteral("Duplo click para ver mais exibir mais detalhes"));
    gd_Diag->ReadOnly = true;
    gd_Diag->Editing = false;
    gd_Diag->AllowInsert = false;
    gd_Diag->AllowDelete = false;
    gd_Diag->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l->addWidget(gd_Diag, 1);
    connect(gd_Diag, &QAbstractItemView::doubleClicked, this, [this] { gd_DiagDblClick(); });

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("tbBotoes"));
    btSair = new QToolButton(this);
    btSair->setObjectName(QStringLiteral("btSair"));
    btSair->setText(QStringLiteral("&Sair"));
    btSair->setToolTip(QStringLiteral("Abandonar"));
    btSair->setIcon(FiguraForms(71, 16));
    btSair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(btSair);
    l->addWidget(barra);
    connect(btSair, &QToolButton::clicked, this, [this] { btSairClick(); });
    setFixedSize(720, 420);

    // The view's rows stay open for the grid; with none the window is not shown.
    m_temProblemas = VerificaProblemasNaBase(true);
    // dmVeProblemasNaBase is used only after a true result. Without rows the grid stays without a
    // dataset, a state gd_DiagDblClick allows for.
    if (m_temProblemas) {
        gd_Diag->SetDataSet(dmVeProblemasNaBase->qr_Diag);
        QStringList colunas;
        // The name before the first tab ties a column to a field of qr_Diag, so a renamed view
        // column has to change in ColunasDiag, and MSGERR in gd_DiagDblClick as well.
        for (const char* c : ColunasDiag)
            colunas << QString::fromUtf8(c);
        gd_Diag->SetSelected(colunas);
    }
}

void TfrmVeProblemasNaBase::showEvent(QShowEvent* e)
{
    CarregaImagemForm(Image1, 97, 24);
    QDialog::showEvent(e);
}

void TfrmVeProblemasNaBase::keyPressEvent(QKeyEvent* e)
{
    // Esc is always consumed here. Passing it on while btSair is disabled would let QDialog reject
    // itself and close the window anyway.
    if (e->key() == Qt::Key_Escape) {
        if (btSair->isEnabled())
            close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmVeProblemasNaBase::btSairClick() { close(); }

void TfrmVeProblemasNaBase::gd_DiagDblClick()
{
    // Stays empty when the grid has no dataset, or a closed or empty one; the detail window then
    // opens blank.
    QString texto;
    TZQuery* q = gd_Diag->DataSet();
    if (q && q->Active() && !q->IsEmpty())
        texto = q->FieldByName(QStringLiteral("MSGERR")).AsString();
    // The detail window lives on the stack and is destroyed on return, so a function set in
    // AoMostrarDetalhe must not keep either reference.
    TfrmDetalheDiag detalhe(this, texto);
    if (AoMostrarDetalhe)
        AoMostrarDetalhe(detalhe, *detalhe.meDetalhe);
    else
        detalhe.exec();
}
