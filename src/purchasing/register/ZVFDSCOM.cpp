/*
 * Edits the chain of discounts of one purchase item and turns it into a single percentage over the
 * gross value. The grid works on qrDin_DescXGrade, a working list; the item in qr_Produto and its
 * stored lines in quDescon are written only by sbOkClick, so Esc leaves both as they were. The
 * dialog closes through OK or Esc alone, and m_saindo is the flag that tells closeEvent so. The
 * resulting percentage is also left as text in TextoPercentual.
 */
#include "ZVFDSCOM.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVURegrasItemCompra.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Names also pass through AjustaNomeBanco here, so every field lookup and column definition in
// this unit should use N to stay consistent.
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }

QToolButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

TFRMDescCompra::TFRMDescCompra(TdmRegCompras* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("FRMDescCompra"));
    setWindowTitle(QStringLiteral("Descontos"));
    // The close entry of the system menu is greyed: only O&K and Esc leave.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    auto* l = new QVBoxLayout(this);
    GridDescon = new TZGrade(this);
    GridDescon->setObjectName(QStringLiteral("GridDescon"));
    l->addWidget(GridDescon);
    cbTipoDescon = new QComboBox(this);
    cbTipoDescon->setObjectName(QStringLiteral("cbTipoDescon"));
    // Never shown: it only loads the domain list, which is then copied into the grid's column
    // editor below.
    cbTipoDescon->setVisible(false);
    auto* b = new QHBoxLayout;
    btInclui = Botao(this, QStringLiteral("Inclui"), "btInclui", QStringLiteral("Incluir desconto"));
    btApaga = Botao(this, QStringLiteral("Exclui"), "btApaga", QStringLiteral("Excluir desconto"));
    sbOk = Botao(this, QStringLiteral("   O&K   "), "sbOk", QStringLiteral("Calcular descontos"));
    b->addWidget(btInclui);
    b->addWidget(btApaga);
    b->addStretch();
    b->addWidget(sbOk);
    l->addLayout(b);
    resize(420, 260);

    // Creation: NUMDES read-only, the discount types from domain list 51.
    TZQuery* w = m_dm->qrDin_DescXGrade;
    if (TZField* f = w->FindField(N("NUMDES")))
        f->ReadOnly = true;
    PreencheComboDominio(cbTipoDescon, 51);
    GridDescon->SetSelected({N("NUMDES") + QStringLiteral("\t3\tNº\tT"), N("DESCON") + QStringLiteral("\t10\t% de Desconto\tF"),
                             N("TIPDES") + QStringLiteral("\t34\tDescrição\tF")});
    TZEditorColuna tipos;
    tipos.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < cbTipoDescon->count(); ++i) {
        tipos.itens << cbTipoDescon->itemText(i);
        // The value stored is the entry's data; an entry without data stores its own text.
        tipos.valores << (cbTipoDescon->itemData(i).isValid() ? cbTipoDescon->itemData(i).toString() : cbTipoDescon->itemText(i));
    }
    GridDescon->DefineEditorColuna(N("TIPDES"), tipos);
    TZEditorColuna percentual;
    percentual.tipo = TZEditorColuna::ecNumero;
    GridDescon->DefineEditorColuna(N("DESCON"), percentual);
    GridDescon->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo.compare(QLatin1String("NUMDES"), Qt::CaseInsensitive) == 0)
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    GridDescon->SetDataSet(w);
    connect(btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(btApaga, &QToolButton::clicked, this, [this] { btApagaClick(); });
    connect(sbOk, &QToolButton::clicked, this, [this] { sbOkClick(); });
}

void TFRMDescCompra::showEvent(QShowEvent* e)
{
    ConfiguraCampoNumerico(m_dm->qrDin_DescXGrade->FindField(N("DESCON")), 12, 2, false, 2);
    QDialog::showEvent(e);
}

void TFRMDescCompra::btIncluiClick()
{
    TZQuery* w = m_dm->qrDin_DescXGrade;
    if (!GridDescon->isEnabled() || !w->Active())
        return;
    // Posted first so that RecordCount includes the pending line: with two posted lines and a
    // third being typed, the new one gets number 4.
    if (w->State() != TZDataSetState::dsBrowse)
        w->Post();
    const int n = w->RecordCount() + 1;
    w->Append();
    TZField& numdes = w->FieldByName(N("NUMDES"));
    // The constructor made NUMDES read-only against typing, so the lock is lifted just for this
    // write. The number is provisional: sbOkClick numbers the lines again from 1.
    numdes.ReadOnly = false;
    numdes.SetValue(n);
    numdes.ReadOnly = true;
    GridDescon->setFocus();
    GridDescon->VaiParaCampo(N("DESCON"));
}

void TFRMDescCompra::btApagaClick()
{
    TZQuery* w = m_dm->qrDin_DescXGrade;
    // A line just being inserted can be dropped even when the dataset still counts as empty.
    if (!GridDescon->isEnabled() || !w->Active() || (w->IsEmpty() && w->State() != TZDataSetState::dsInsert))
        return;
    if (w->State() == TZDataSetState::dsInsert)
        w->Cancel();
    else
        w->Delete();
}

// Replaces the item's stored discounts with the lines of the grid and recomputes the percentage.
// The item is put in edit but not posted here, so that remains to be done after the dialog. With
// the grid disabled OK does nothing, and Esc is the way out.
void TFRMDescCompra::sbOkClick()
{
    if (!GridDescon->isEnabled())
        return;
    TZQuery *w = m_dm->qrDin_DescXGrade, *item = m_dm->qr_Produto, *linhas = m_dm->quDescon;
    item->DisableControls();
    struct Fim {
        TZQuery* q;
        ~Fim() { q->EnableControls(); }
    } fim{item};
    if (w->State() != TZDataSetState::dsBrowse)
        w->Post();
    if (item->State() == TZDataSetState::dsBrowse)
        item->Edit();
    const QVariant numite = item->FieldByName(N("NUMITE")).Value();
    // All old lines go before the new ones are written; appending over them would leave both sets
    // on the item.
    TRegrasCampoItem::ApagaDescontosItem(linhas, numite);
    // Writes a field even if it is read-only and then puts its previous state back.
    const auto poe = [item](const char* campo, const QVariant& v) {
        TZField& f = item->FieldByName(N(campo));
        const bool ro = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(v);
        f.ReadOnly = ro;
    };
    if (w->IsEmpty()) {
        // No discount left: the gross percentage goes too, or the gross values recomputed
        // from it after the dialog would bring the removed discount back.
        poe("VLRDES", 0.0);
        poe("PERDES_BRU", 0.0);
        TextoPercentual = QStringLiteral("0,00");
    }
    else {
        const double bruto = item->FieldByName(N("VLRBRU_TOT")).AsFloat();
        // Each discount applies to what the previous one left, and a discount is a negative
        // DESCON. With 200 gross, -10 and then -5 give 180 and 171, not the 170 of a plain sum.
        double v = bruto;
        int n = 0;
        for (w->First(); !w->Eof(); w->Next()) {
            linhas->Append();
            linhas->FieldByName(N("FILICO")).SetValue(item->FieldByName(N("CODFIL")).Value());
            linhas->FieldByName(N("SEQICO")).SetValue(item->FieldByName(N("SEQUEN")).Value());
            linhas->FieldByName(N("NUMICO")).SetValue(numite);
            linhas->FieldByName(N("NUMDES")).SetValue(++n);
            linhas->FieldByName(N("DESCON")).SetValue(w->FieldByName(N("DESCON")).Value());
            linhas->FieldByName(N("TIPDES")).SetValue(w->FieldByName(N("TIPDES")).Value());
            linhas->Post();
            const double d = w->FieldByName(N("DESCON")).AsFloat();
            v = v + d * v / 100;
        }
        // Guards the division below. With a gross value of zero or less, PERDES_BRU and
        // TextoPercentual keep what they had, though the discount lines are still written.
        if (ArredondaValor(bruto, 4) > 0) {
            // For 171 out of 200 this is (100 - 85.5) * -1 = -14.5, keeping the sign used in
            // DESCON. When nothing is discounted the product is negative zero, and the p == 0
            // tests replace it with a plain 0 so that no minus sign can show in the text.
            const double p = ArredondaValor((100 - v * 100 / bruto) * -1, 2);
            poe("PERDES_BRU", p == 0 ? 0.0 : p);
            TextoPercentual = FormatFloat(QStringLiteral("#,##0.00"), p == 0 ? 0.0 : p);
        }
    }
    // Must be set before leaving, or closeEvent would refuse the close.
    m_saindo = true;
    accept();
}

void TFRMDescCompra::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        TZQuery* w = m_dm->qrDin_DescXGrade;
        // Drops only the line being typed; lines already posted to the working list stay there.
        if (w->State() == TZDataSetState::dsInsert || w->State() == TZDataSetState::dsEdit)
            w->Cancel();
        m_saindo = true;
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFRMDescCompra::closeEvent(QCloseEvent* e)
{
    // Stops other ways of closing the window, such as Alt+F4, which would skip the handling in
    // sbOkClick and in the Esc key.
    if (!m_saindo) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
