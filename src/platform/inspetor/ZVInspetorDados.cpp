#include "ZVInspetorDados.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {
enum Papel { PapelIdentificador = Qt::UserRole + 1, PapelTipo, PapelLista };
const char* const Inicial = "zvInspetorInicial";
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
} // namespace

// The number editor takes the forms of NumeroNaMascara; anything else is left as typed
// (intermediate) for the value check that follows the editor.
class TValidadorNumeroInspetor : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        return TInspetorDados::NumeroNaMascara(texto) ? Acceptable : Intermediate;
    }
};

// Editors of the value column, one by the item's kind. An untouched check box or date
// picker leaves an empty value empty.
class TDelegadoInspetor : public QStyledItemDelegate {
public:
    TDelegadoInspetor(TInspetorDados* inspetor) : QStyledItemDelegate(inspetor), m_inspetor(inspetor) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        QTreeWidgetItem* item = m_inspetor->itemFromIndex(indice);
        if (!item || indice.column() != 1)
            return nullptr;
        QWidget* editor = nullptr;
        switch (TInspetorDados::Tipo(item)) {
        case ieGrupo:
            return nullptr;
        case ieMarca: {
            auto* c = new QCheckBox(pai);
            c->setAutoFillBackground(true);
            editor = c;
            break;
        }
        case ieLista: {
            auto* c = new QComboBox(pai);
            c->addItem(QString());
            c->addItems(TInspetorDados::Lista(item));
            editor = c;
            break;
        }
        case ieData: {
            auto* d = new QDateEdit(pai);
            d->setCalendarPopup(true);
            d->setDisplayFormat(FormatoData);
            editor = d;
            break;
        }
        case ieNumero: {
            auto* e = new QLineEdit(pai);
            e->setValidator(new TValidadorNumeroInspetor(e));
            editor = e;
            break;
        }
        case ieTexto:
            editor = new QLineEdit(pai);
            break;
        }
        editor->setObjectName(QStringLiteral("edInspetor"));
        m_inspetor->m_editor = editor;
        m_inspetor->m_itemEditado = item;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& indice) const override
    {
        const QString texto = indice.data(Qt::DisplayRole).toString();
        if (auto* c = qobject_cast<QCheckBox*>(editor)) {
            c->setChecked(texto == QLatin1String("T"));
            c->setProperty(Inicial, c->isChecked());
        } else if (auto* l = qobject_cast<QComboBox*>(editor)) {
            const int i = l->findText(texto);
            l->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            const QDate data = QDate::fromString(texto, FormatoData);
            d->setDate(data.isValid() ? data : QDate::currentDate());
            d->setProperty(Inicial, d->date());
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(texto);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& indice) const override
    {
        QTreeWidgetItem* item = m_inspetor->itemFromIndex(indice);
        if (!item)
            return;
        const QString antes = TInspetorDados::Texto(item);
        QString texto = antes;
        if (auto* c = qobject_cast<QCheckBox*>(editor)) {
            if (c->isChecked() != c->property(Inicial).toBool() || !antes.isEmpty())
                texto = c->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
        } else if (auto* l = qobject_cast<QComboBox*>(editor)) {
            texto = l->currentText();
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            if (d->date() != d->property(Inicial).toDate() || !antes.isEmpty())
                texto = d->date().toString(FormatoData);
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            texto = e->text();
        }
        m_inspetor->DefineTexto(item, texto);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opcao, const QModelIndex&) const override
    {
        editor->setGeometry(opcao.rect);
    }

private:
    TInspetorDados* m_inspetor;
};

TInspetorDados::TInspetorDados(QWidget* pai) : QTreeWidget(pai)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    setItemDelegate(new TDelegadoInspetor(this));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    // A click anywhere on an item's row opens its value editor.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item == currentItem())
            EditaAtual();
    });
    connect(qApp, &QApplication::focusChanged, this, &TInspetorDados::FocoMudou);
}

QTreeWidgetItem* TInspetorDados::AdicionaItem(QTreeWidgetItem* pai, const QString& identificador,
                                              const QString& legenda, TTipoEditorInspetor tipo, const QStringList& lista)
{
    auto* item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(this);
    item->setText(0, legenda);
    item->setData(0, PapelIdentificador, identificador);
    item->setData(0, PapelTipo, int(tipo));
    item->setData(0, PapelLista, lista);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (tipo != ieGrupo)
        f |= Qt::ItemIsEditable;
    item->setFlags(f);
    return item;
}

QTreeWidgetItem* TInspetorDados::ItemPorIdentificador(const QString& identificador) const
{
    for (QTreeWidgetItemIterator it(const_cast<TInspetorDados*>(this)); *it; ++it)
        if (Identificador(*it) == identificador)
            return *it;
    return nullptr;
}

QString TInspetorDados::Identificador(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PapelIdentificador).toString() : QString();
}

TTipoEditorInspetor TInspetorDados::Tipo(const QTreeWidgetItem* item)
{
    return item ? TTipoEditorInspetor(item->data(0, PapelTipo).toInt()) : ieGrupo;
}

QStringList TInspetorDados::Lista(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PapelLista).toStringList() : QStringList();
}

QString TInspetorDados::Texto(const QTreeWidgetItem* item) { return item ? item->text(1) : QString(); }

void TInspetorDados::DefineTexto(QTreeWidgetItem* item, const QString& texto)
{
    if (item && item->text(1) != texto)
        item->setText(1, texto);
}

void TInspetorDados::Limpa()
{
    m_editor = nullptr;
    m_itemEditado = nullptr;
    clear();
}

void TInspetorDados::ExpandeTudo(bool expandir)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(expandir);
}

void TInspetorDados::EditaAtual()
{
    QTreeWidgetItem* item = currentItem();
    if (!item || Tipo(item) == ieGrupo || m_editor)
        return;
    edit(indexFromItem(item, 1));
}

// The editor hands its value over when it closes (Enter, Tab, a click elsewhere, another
// item made current).
void TInspetorDados::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica)
{
    QTreeWidget::closeEditor(editor, dica);
    if (editor != m_editor)
        return;
    m_editor = nullptr;
    QTreeWidgetItem* item = m_itemEditado;
    m_itemEditado = nullptr;
    if (!item)
        return;
    m_permanece = false;
    emit ValorConfirmado(item);
    if (dica == QAbstractItemDelegate::SubmitModelCache && currentItem() == item && !m_permanece)
        if (QTreeWidgetItem* proximo = itemBelow(item)) {
            setCurrentItem(proximo, 1);
            EditaAtual();
        }
}

void TInspetorDados::ConfirmaEdicao()
{
    if (QWidget* e = m_editor) {
        emit itemDelegate()->commitData(e);
        emit itemDelegate()->closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

bool TInspetorDados::NumeroNaMascara(const QString& texto)
{
    // Digits or groups of three after a first group; decimals after ","; an exponent.
    static const QRegularExpression mascara = [] {
        const QString corpo = QStringLiteral(R"((?:\d+|\d{1,3}(?:\.\d{3})+)(?:,\d*)?(?:[eE][+-]?\d{1,3})?)");
        return QRegularExpression(QStringLiteral("^(?:-?%1|\\(%1\\))$").arg(corpo));
    }();
    return mascara.match(texto.trimmed()).hasMatch();
}

void TInspetorDados::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_editor) {
        if (QTreeWidgetItem* atual = currentItem()) {
            if (QTreeWidgetItem* proximo = itemBelow(atual))
                setCurrentItem(proximo, 1);
            EditaAtual();
        }
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void TInspetorDados::FocoMudou(QWidget* antigo, QWidget* novo)
{
    const auto dentro = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    if (!dentro(antigo) || dentro(novo) || !novo)
        return;
    // A message box shown while a value is handled does not count as leaving.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (modal == novo || modal->isAncestorOf(novo)))
        return;
    if (m_editor)
        return;  // the editor closes first and reports its value
    emit Saida(currentItem());
}

// The application's focus signal is let go before the tree is taken apart: the widget's own
// destructor moves the focus, which would reach this object half destroyed.
TInspetorDados::~TInspetorDados() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }
