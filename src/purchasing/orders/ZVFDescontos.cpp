/*
 * Edits the discount chain of the current order item and turns it into the item's discount value
 * on confirmation. The grid works directly on the data module's quDescon, so adding and deleting
 * act on that shared dataset as the user goes. OkClick then walks the lines twice, first to gather
 * the percentages and then to renumber. The result goes into Item, which the caller puts in edit
 * state before it opens the dialog. OkClick sets m_saindo just before accept, and closeEvent lets
 * the dialog go on that flag alone.
 */
#include "ZVFDescontos.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPedCompra.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUPedCompra.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDescontos::TFrmDescontos(TdmPedCompra* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmDescontos"));
    setWindowTitle(QStringLiteral("Descontos"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    grDescontos = new TZGrade(this);
    grDescontos->setObjectName(QStringLiteral("grDescontos"));
    grDescontos->SetSelected({QStringLiteral("NUMDES\t4\tNº\tT"), QStringLiteral("DESCON\t10\t% de Desconto\tF"),
                              QStringLiteral("TIPDES\t30\tDescrição\tF")});
    // The discount types of domain list 51.
    QComboBox tipos;
    // This combo is not shown: it serves to read the domain list, whose texts and stored values
    // are copied index by index into the column's editor.
    PreencheComboDominio(&tipos, 51);
    TZEditorColuna editor;
    editor.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < tipos.count(); ++i) {
        editor.itens << tipos.itemText(i);
        editor.valores << tipos.itemData(i).toString();
    }
    grDescontos->DefineEditorColuna(QStringLiteral("TIPDES"), editor);
    grDescontos->SetDataSet(m_dm->quDescon);
    if (TZField* f = m_dm->quDescon->FindField(QStringLiteral("DESCON")))
        ConfiguraCampoNumerico(f, 7, 2, false, 0);
    raiz->addWidget(grDescontos);
    auto* barra = new QHBoxLayout;
    btInclui = new QPushButton(QStringLiteral("Inclui"), this);
    btExclui = new QPushButton(QStringLiteral("Exclui"), this);
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setToolTip(QStringLiteral("Calcular descontos"));
    // Push buttons inside a QDialog are auto-default, so without these two lines Enter could press
    // O&K while the user is still working in the grid.
    btOk->setDefault(false);
    btOk->setAutoDefault(false);
    for (QPushButton* b : {btInclui, btExclui, btOk})
        barra->addWidget(b);
    raiz->addLayout(barra);
    connect(btInclui, &QPushButton::clicked, this, [this] { IncluiClick(); });
    connect(btExclui, &QPushButton::clicked, this, [this] { ExcluiClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

namespace {
// A new line the user never typed into is not a line: it is dropped instead of posted.
void DescartaLinhaNaoDigitada(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsInsert && !q->Modified())
        q->Cancel();
}
} // namespace

// CheckBrowseMode posts the pending line first. When that ends in EAbort the append is skipped and
// the user stays on the line still to be finished.
void TFrmDescontos::IncluiClick()
{
    TZQuery* q = m_dm->quDescon;
    DescartaLinhaNaoDigitada(q);
    try {
        q->CheckBrowseMode();
        q->Append();
    } catch (const EAbort&) {
    }
}

// A line not yet posted is cancelled, not deleted, so the posted lines stay untouched. On an empty
// chain the command does nothing.
void TFrmDescontos::ExcluiClick()
{
    TZQuery* q = m_dm->quDescon;
    if (q->State() == TZDataSetState::dsInsert) {
        q->Cancel();
        return;
    }
    if (!q->IsEmpty())
        q->Delete();
}

bool TFrmDescontos::OkClick()
{
    TZQuery* q = m_dm->quDescon;
    TZQuery* item = m_dm->Item;
    const QString descon = QStringLiteral("DESCON");
    const double vlrbru = item->FieldByName(QStringLiteral("VLRBRU")).AsFloat();
    DescartaLinhaNaoDigitada(q);
    // A typed line that is still being inserted may not count as a record yet, so the insert state
    // is tested too. Otherwise a first line would be taken for an empty chain and VLRDES set to 0.
    if (q->IsEmpty() && q->State() != TZDataSetState::dsInsert) {
        item->FieldByName(QStringLiteral("VLRDES")).SetAsFloat(0);
    } else {
        try {
            q->CheckBrowseMode();
        } catch (const EAbort&) {
            return false;
        }
        QList<double> percentuais;
        for (q->First(); !q->Eof(); q->Next())
            percentuais << q->FieldByName(descon).AsFloat();
        item->FieldByName(QStringLiteral("VLRDES")).SetAsFloat(DescontoProgressivo(vlrbru, percentuais));
        // The lines renumbered in their order, with the item's key. The filter follows
        // CODFIL and SEQIPE, which are the item's already.
        const QString codfil = item->FieldByName(QStringLiteral("CODFIL")).AsString();
        const QString seqipe = item->FieldByName(QStringLiteral("SEQUEN")).AsString();
        int numero = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            ++numero;
            // Lines already in order are left without Edit and Post. With lines numbered 1, 2, 4
            // and the right key, the third alone is edited and becomes 3.
            if (q->FieldByName(QStringLiteral("NUMDES")).AsInteger() == numero
                && q->FieldByName(QStringLiteral("CODFIL")).AsString() == codfil
                && q->FieldByName(QStringLiteral("SEQIPE")).AsString() == seqipe)
                continue;
            q->Edit();
            q->FieldByName(QStringLiteral("NUMDES")).SetAsInteger(numero);
            q->FieldByName(QStringLiteral("CODFIL")).SetAsString(codfil);
            q->FieldByName(QStringLiteral("SEQIPE")).SetAsString(seqipe);
            q->Post();
        }
    }
    if (item->State() == TZDataSetState::dsEdit || item->State() == TZDataSetState::dsInsert)
        item->FieldByName(QStringLiteral("TRODES")).SetAsString(QStringLiteral("T"));
    // The flag must be up before accept, so that a close event caused by it is not refused by
    // closeEvent.
    m_saindo = true;
    accept();
    return true;
}

void TFrmDescontos::closeEvent(QCloseEvent* e)
{
    if (m_saindo)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void TFrmDescontos::keyPressEvent(QKeyEvent* e)
{
    // Esc does not close the dialog: O&K is the only way out.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
