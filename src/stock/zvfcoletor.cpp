/*
 * Builds two modal dialogs that work on datasets owned by the TdmInventario passed in, which must
 * therefore outlive them. The first opens the collector list in its constructor and leaves the
 * chosen layout as the dataset's current row. The second opens the readings only while it is being
 * shown, and its result tells the caller whether the user confirmed them.
 */
#include "zvfcoletor.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZvdInven.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Hands the new buttons back through the reference parameters and wires them to accept and reject,
// so the result of exec() is all the callers need to test.
void Botoes(QDialog* d, QVBoxLayout* raiz, QPushButton*& ok, QPushButton*& cancela, const QString& textoCancela)
{
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    cancela = new QPushButton(textoCancela, d);
    cancela->setObjectName(QStringLiteral("btCancela"));
    ok = new QPushButton(QStringLiteral("O&K"), d);
    ok->setObjectName(QStringLiteral("btOk"));
    linha->addWidget(cancela);
    linha->addWidget(ok);
    raiz->addLayout(linha);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancela, &QPushButton::clicked, d, &QDialog::reject);
}
} // namespace

TfrmEscolheColetor::TfrmEscolheColetor(TdmInventario* dm, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmEscolheColetor"));
    setWindowTitle(QStringLiteral("Primeiro escolha um tipo de coletor"));
    auto* raiz = new QVBoxLayout(this);
    Grade = new TZGrade(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->ReadOnly = true;
    Grade->RowSelect = true;
    Grade->SetSelected({QStringLiteral("NOMCOL\t30\tColetores\tT")});
    dm->AbreColetores();
    Grade->SetDataSet(dm->Coletores);
    raiz->addWidget(Grade);
    Botoes(this, raiz, btOk, btCancela, QStringLiteral("&Cancelar"));
    connect(Grade, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

// OK or a double click on an empty list counts as a cancel, because there would be no current row
// to read the layout from.
bool TfrmEscolheColetor::Escolhe() { return exec() == QDialog::Accepted && !Grade->DataSet()->IsEmpty(); }

TfrmColetor::TfrmColetor(TdmInventario* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("frmColetor"));
    setWindowTitle(QStringLiteral("Dados do Coletor"));
    auto* raiz = new QVBoxLayout(this);
    Grade = new TZGrade(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->ReadOnly = true;
    Grade->SetSelected({QStringLiteral("CODFIL\t5\tFilial\tT"), QStringLiteral("REFPRO\t20\tReferência\tT"),
                        QStringLiteral("ACHOU\t9\tEncontrado\tT"), QStringLiteral("NOMPRO\t54\tProduto\tT"),
                        QStringLiteral("CONULT\t10\tContagem\tT")});
    // The colour is taken from the current record of Leituras, not from the callback's arguments,
    // so it depends on the grid having moved the dataset to the row being painted.
    Grade->OnCalcCellColors = [dm](TZGrade&, const QString&, TZAparenciaCelula& a) {
        if (dm->Leituras->FieldByName(QStringLiteral("ACHOU")).AsString() == QLatin1String("F")) {
            a.fundo = Qt::red;
            a.texto = Qt::white;
        } else {
            a.fundo = QColor(213, 235, 236);
            a.texto = Qt::black;
        }
    };
    raiz->addWidget(Grade);
    Botoes(this, raiz, btOk, btCancela, QStringLiteral("&Cancelar"));
    resize(900, 450);
}

TfrmColetor::~TfrmColetor() = default;

bool TfrmColetor::MostraDados()
{
    m_dm->AbreLeituras();
    Grade->SetDataSet(m_dm->Leituras);
    Grade->DefineColunaMarca(QStringLiteral("ACHOU"));
    const bool ok = exec() == QDialog::Accepted;
    // The grid lets go of the dataset before it is closed, so it is not left showing closed data;
    // each call opens the readings afresh.
    Grade->SetDataSet(nullptr);
    m_dm->Leituras->Close();
    return ok;
}

void TfrmColetor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        accept();
        return;
    }
    // Other keys must still reach QDialog, which is what makes Esc reject the dialog.
    QDialog::keyPressEvent(e);
}
