#include "ZVCVinculo.h"

#include "ZVUDataSet.h"
#include "ZVULarguraColuna.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZVRtf.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TZVinculoCampo::TZVinculoCampo(QWidget* controle, TZQuery* dataSet, const QString& campo)
    : QObject(controle)
    , m_controle(controle)
    , m_ds(dataSet)
    , m_campo(campo)
{
    auto mostra = [this] { Mostra(); };
    connect(dataSet, &TZQuery::CursorMovido, this, mostra);
    connect(dataSet, &TZQuery::LinhasRecarregadas, this, mostra);
    connect(dataSet, &TZQuery::Aberto, this, mostra);
    connect(dataSet, &TZQuery::Fechado, this, mostra);
    connect(dataSet, &TZQuery::EstadoAlterado, this, mostra);
    connect(dataSet, &TZQuery::LinhaAlterada, this, [this](int linha) {
        if (m_ds && linha == m_ds->LinhaAtual())
            Mostra();
    });
    controle->installEventFilter(this);
    if (auto* c = qobject_cast<QComboBox*>(controle))
        connect(c, &QComboBox::activated, this, [this] { Grava(); });
    else if (auto* k = qobject_cast<QCheckBox*>(controle))
        connect(k, &QCheckBox::clicked, this, [this] { Grava(); });
    else if (auto* e = qobject_cast<QLineEdit*>(controle))
        connect(e, &QLineEdit::returnPressed, this, [this] { Grava(); });
    Mostra();
}

TZField* TZVinculoCampo::Campo() const { return m_ds && m_ds->Active() ? m_ds->FindField(m_campo) : nullptr; }

void TZVinculoCampo::DefineValoresCombo(const QStringList& itens, const QStringList& valores)
{
    m_itens = itens;
    m_valores = valores;
    if (auto* c = qobject_cast<QComboBox*>(m_controle.data())) {
        m_mostrando = true;
        c->clear();
        c->addItems(itens);
        // Each item carries its stored value, so code that looks an item up by its code
        // (findData, currentData) finds the bound list's entries.
        for (int i = 0; i < itens.size() && i < valores.size(); ++i)
            c->setItemData(i, valores.at(i));
        m_mostrando = false;
    }
    Mostra();
}

void TZVinculoCampo::DefineValoresMarca(const QString& marcado, const QString& desmarcado)
{
    m_marcado = marcado;
    m_desmarcado = desmarcado;
    Mostra();
}

void TZVinculoCampo::Mostra()
{
    QWidget* w = m_controle;
    if (!w || m_mostrando || (m_ds && m_ds->ControlsDisabled()))
        return;
    m_mostrando = true;
    TZField* f = Campo();
    const bool temLinha = f && m_ds->RecNo() > 0;
    const QVariant v = temLinha ? f->Value() : QVariant();
    // A window may lock a control whatever its field allows (the dynamic property
    // "TravaSomenteLeitura"): showing the field again must not make it typeable.
    const bool somenteLeitura = !f || f->ReadOnly || f->FieldKind == TZFieldKind::fkCalculated
        || f->FieldKind == TZFieldKind::fkLookup || w->property("TravaSomenteLeitura").toBool();
    // A combo or check box whose window's rules decide when it can be used (the property
    // "HabilitacaoDaJanela"): showing the field leaves its enabled state alone.
    const bool deJanela = w->property("HabilitacaoDaJanela").toBool();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const bool digitando = e->hasFocus() && e->isModified();
        // A text field with an edit mask is typed through it.
        if (f && !digitando)
            AplicaMascaraEdicao(*e, *f);
        // While typing, the value stays as the user left it.
        if (!digitando) {
            e->setText(!temLinha ? QString() : (e->hasFocus() ? f->EditText() : f->DisplayText()));
            e->setModified(false);
        }
        e->setReadOnly(somenteLeitura);
        // The numeric key filter (LimitaDigitacaoNumerica) reads the field's format here.
        e->setProperty("DisplayFormat", f && f->Numerico() ? f->DisplayFormat : QString());
        if (f && LarguraColuna(*f) > 0 && f->DataType() == QMetaType::QString && e->inputMask().isEmpty())
            e->setMaxLength(LarguraColuna(*f));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const QString s = v.toString();
        int k = (m_valores.isEmpty() ? m_itens : m_valores).indexOf(s);
        if (k < 0 && m_itens.isEmpty())
            k = c->findText(s);
        c->setCurrentIndex(temLinha ? k : -1);
        if (!deJanela)
            c->setEnabled(!somenteLeitura);
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
        k->setChecked(temLinha && v.toString() == m_marcado);
        if (!deJanela)
            k->setEnabled(!somenteLeitura);
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        const QDate data = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        d->setDate(data.isValid() ? data : d->minimumDate());
        d->setReadOnly(somenteLeitura);
    } else if (auto* r = qobject_cast<TZRichEdit*>(w)) {
        // A note: RTF or plain text shown as plain text; written back as RTF. While it has
        // the focus, only a text the user changed (and did not write yet) stays: an
        // unchanged one follows the row, so leaving it writes nothing into another row.
        if (!r->hasFocus() || !r->Alterado() || r->toPlainText() == TextoParaEditor(v.toString()))
            r->CarregaTexto(v.toString());
        r->DefineSomenteLeituraCampo(somenteLeitura);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (!p->hasFocus())
            p->setPlainText(v.toString());
        p->setReadOnly(somenteLeitura);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (!t->hasFocus())
            t->setPlainText(v.toString());
        t->setReadOnly(somenteLeitura);
    }
    m_mostrando = false;
}

QString TZVinculoCampo::ValorControle() const
{
    QWidget* w = m_controle;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return TextoDigitado(*e);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = c->currentIndex();
        if (i < 0)
            return QString();
        return m_valores.isEmpty() ? c->currentText() : m_valores.value(i);
    }
    if (auto* k = qobject_cast<QCheckBox*>(w))
        return k->isChecked() ? m_marcado : m_desmarcado;
    if (auto* d = qobject_cast<QDateEdit*>(w))
        return d->date() == d->minimumDate() ? QString() : d->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (auto* r = qobject_cast<TZRichEdit*>(w))
        return r->Rtf();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    return QString();
}

bool TZVinculoCampo::Grava()
{
    TZField* f = Campo();
    if (!f || m_mostrando || f->ReadOnly || f->FieldKind != TZFieldKind::fkData)
        return false;
    const QString novo = ValorControle();
    if (m_ds->RecNo() > 0 && novo == f->EditText())
        return true;
    // A list showing no entry holds a value that is not among its entries (a person cannot
    // choose "no entry"): passing the focus through it leaves the value as it is.
    if (auto* c = qobject_cast<QComboBox*>(m_controle.data()); c && c->currentIndex() < 0 && m_ds->RecNo() > 0)
        return true;
    // A masked text shows the mask's literals that the value may not hold: only what was
    // typed is written.
    if (auto* e = qobject_cast<QLineEdit*>(m_controle.data()); e && !e->inputMask().isEmpty() && !e->isModified())
        return true;
    try {
        if (m_ds->State() == TZDataSetState::dsBrowse)
            m_ds->Edit();
        f->SetEditText(novo);
        if (auto* e = qobject_cast<QLineEdit*>(m_controle.data()))
            e->setModified(false);
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso"), 1);
    }
    if (auto* e = qobject_cast<QLineEdit*>(m_controle.data()))
        e->setModified(false);
    Mostra();
    return false;
}

bool TZVinculoCampo::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == m_controle) {
        if (ev->type() == QEvent::FocusOut) {
            Grava();
            Mostra();
        } else if (ev->type() == QEvent::FocusIn) {
            Mostra();
        }
    }
    return QObject::eventFilter(alvo, ev);
}

TZVinculoCampo* VinculaCampo(QWidget* controle, TZQuery* dataSet, const QString& campo)
{
    return new TZVinculoCampo(controle, dataSet, campo);
}

void GravaEdicaoPendente(QWidget* janela)
{
    if (!janela)
        return;
    // A grid's open cell editor is the visible child of its viewport.
    for (QAbstractItemView* v : janela->findChildren<QAbstractItemView*>()) {
        for (QWidget* editor : v->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) {
                QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
                QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
            }
    }
    if (QWidget* f = janela->focusWidget())
        if (auto* v = f->findChild<TZVinculoCampo*>(QString(), Qt::FindDirectChildrenOnly))
            v->Grava();
}
