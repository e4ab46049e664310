#include "ZVCRecordView.h"
#include "ZVUDataSet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- panel

TZRecordViewPanel::TZRecordViewPanel(QWidget* parent)
    : QWidget(parent)
    , m_grade(new QGridLayout(this))
{
    m_grade->setContentsMargins(4, 4, 4, 4);
}

TZQuery* TZRecordViewPanel::DataSet() const { return m_ds; }

void TZRecordViewPanel::SetDataSet(TZQuery* ds)
{
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &TZQuery::CursorMovido, this, &TZRecordViewPanel::Refresh);
        connect(ds, &TZQuery::LinhaAlterada, this, &TZRecordViewPanel::Refresh);
        connect(ds, &TZQuery::LinhaInserida, this, &TZRecordViewPanel::Refresh);
        connect(ds, &TZQuery::LinhaRemovida, this, &TZRecordViewPanel::Refresh);
        connect(ds, &TZQuery::LinhasRecarregadas, this, &TZRecordViewPanel::Refresh);
        connect(ds, &TZQuery::Aberto, this, &TZRecordViewPanel::Rebuild);
        connect(ds, &TZQuery::Fechado, this, &TZRecordViewPanel::Rebuild);
    }
    Rebuild();
}

void TZRecordViewPanel::Rebuild()
{
    for (const Linha& l : m_linhas)
        delete l.editor;
    while (QLayoutItem* item = m_grade->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_linhas.clear();
    if (!m_ds || !m_ds->Active())
        return;

    QVector<Linha> linhas;
    if (Selected.isEmpty()) {
        for (int i = 0; i < m_ds->FieldCount(); ++i) {
            Linha l;
            l.campo = m_ds->Fields(i).FieldName();
            l.largura = m_ds->Fields(i).DisplayWidth;
            l.legenda = m_ds->Fields(i).DisplayLabel;
            l.somenteLeitura = m_ds->Fields(i).ReadOnly;
            linhas << l;
        }
    } else {
        for (const QString& s : Selected) {
            const QStringList p = s.split(QLatin1Char('\t'));
            TZField* f = m_ds->FindField(p.value(0));
            if (!f)
                continue;
            Linha l;
            l.campo = f->FieldName();
            l.largura = p.value(1).toInt();
            l.legenda = p.size() > 2 ? p[2] : f->DisplayLabel;
            l.somenteLeitura = p.value(3).trimmed().toUpper() == QLatin1String("T") || f->ReadOnly;
            linhas << l;
        }
    }
    for (const QString& s : ControlType) {
        const QStringList p = s.split(QLatin1Char(';'));
        if (p.size() < 2 || p[1].compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) != 0)
            continue;
        for (Linha& l : linhas)
            if (l.campo.compare(p[0], Qt::CaseInsensitive) == 0) {
                l.valorMarcado = p.value(2, QStringLiteral("T"));
                l.valorDesmarcado = p.value(3, QStringLiteral("F"));
            }
    }

    const int cw = fontMetrics().averageCharWidth();
    int maior = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        Linha& l = linhas[i];
        auto* rotulo = new QLabel(QString(l.legenda).replace(QLatin1Char('~'), QLatin1Char(' ')), this);
        if (!l.valorMarcado.isEmpty()) {
            auto* ck = new QCheckBox(this);
            ck->setEnabled(!l.somenteLeitura);
            connect(ck, &QCheckBox::toggled, this, [this, i] { if (!m_preenchendo) Grava(m_linhas[i]); });
            l.editor = ck;
        } else {
            auto* ed = new QLineEdit(this);
            ed->setReadOnly(l.somenteLeitura);
            if (l.largura > 0)
                ed->setMinimumWidth(qMin(l.largura, 60) * cw + 8);
            connect(ed, &QLineEdit::textEdited, this, [this, i] { Grava(m_linhas[i]); });
            l.editor = ed;
        }
        l.editor->setObjectName(QStringLiteral("ed") + l.campo);
        rotulo->setBuddy(l.editor);
        maior = qMax(maior, l.editor->sizeHint().width());
        if (Style == Horizontal) {
            m_grade->addWidget(rotulo, 0, i);
            m_grade->addWidget(l.editor, 1, i);
        } else {
            m_grade->addWidget(rotulo, i, 0);
            m_grade->addWidget(l.editor, i, 1);
        }
    }
    if (ConsistentEditWidth)
        for (Linha& l : linhas)
            l.editor->setMinimumWidth(maior);
    m_linhas = linhas;
    Refresh();
}

void TZRecordViewPanel::Refresh()
{
    if (!m_ds || !m_ds->Active())
        return;
    m_preenchendo = true;
    for (const Linha& l : m_linhas) {
        TZField* f = m_ds->FindField(l.campo);
        if (!f)
            continue;
        const QString valor = m_ds->IsEmpty() && m_ds->State() != TZDataSetState::dsInsert ? QString() : f->AsString();
        if (auto* ck = qobject_cast<QCheckBox*>(l.editor))
            ck->setChecked(valor == l.valorMarcado);
        else if (auto* ed = qobject_cast<QLineEdit*>(l.editor)) {
            if (ed->text() != valor)
                ed->setText(valor);
        }
    }
    m_preenchendo = false;
}

void TZRecordViewPanel::Grava(const Linha& l)
{
    if (!m_ds || !m_ds->Active() || l.somenteLeitura)
        return;
    TZField* f = m_ds->FindField(l.campo);
    if (!f)
        return;
    auto* ck = qobject_cast<QCheckBox*>(l.editor);
    auto* ed = qobject_cast<QLineEdit*>(l.editor);
    // Starting the row shows it again: what was just typed or ticked must survive that.
    const QString digitado = ed ? ed->text() : QString();
    const bool marcado = ck && ck->isChecked();
    if (m_ds->State() == TZDataSetState::dsBrowse) {
        if (m_ds->IsEmpty())
            m_ds->Append();
        else
            m_ds->Edit();
    }
    if (ed && ed->text() != digitado) {
        const QSignalBlocker bloqueio(ed);
        ed->setText(digitado);
    }
    if (ck && ck->isChecked() != marcado) {
        const QSignalBlocker bloqueio(ck);
        ck->setChecked(marcado);
    }
    if (ck)
        f->SetValue(ck->isChecked() ? l.valorMarcado : l.valorDesmarcado);
    else if (ed)
        f->SetValue(ed->text());
}

QStringList TZRecordViewPanel::CamposMostrados() const
{
    QStringList r;
    for (const Linha& l : m_linhas)
        r << l.campo;
    return r;
}

QWidget* TZRecordViewPanel::Editor(const QString& campo) const
{
    for (const Linha& l : m_linhas)
        if (l.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return l.editor;
    return nullptr;
}

QString TZRecordViewPanel::Legenda(const QString& campo) const
{
    for (const Linha& l : m_linhas)
        if (l.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return l.legenda;
    return QString();
}

// ---------------------------------------------------------------- navigator

namespace {
struct DefBotao {
    TZBotaoNavegador botao;
    const char* texto;
    const char* dica;
    const char* nome;
};
const DefBotao kBotoes[] = {
    {nbFirst, "|<", "Primeiro", "nbFirst"},          {nbPriorPage, "<<", "Volta 10 itens", "nbPriorPage"},
    {nbPrior, "<", "Anterior", "nbPrior"},           {nbNext, ">", "Próximo", "nbNext"},
    {nbNextPage, ">>", "Avança 10 itens", "nbNextPage"}, {nbLast, ">|", "Último", "nbLast"},
    {nbInsert, "+", "Inserir", "nbInsert"},          {nbDelete, "-", "Excluir", "nbDelete"},
    {nbPost, "\u2713", "Gravar", "nbPost"},          {nbCancel, "x", "Cancelar", "nbCancel"},
    {nbSaveBookmark, "M", "Marcar registro", "nbSaveBookmark"},
    {nbRestoreBookmark, "R", "Voltar ao registro marcado", "nbRestoreBookmark"},
};
} // namespace

TZNavegador::TZNavegador(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (const DefBotao& d : kBotoes) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(d.nome));
        b->setText(QString::fromUtf8(d.texto));
        b->setToolTip(QString::fromUtf8(d.dica));
        b->setVisible(false);
        const TZBotaoNavegador qual = d.botao;
        connect(b, &QToolButton::clicked, this, [this, qual] { Clica(qual); });
        lay->addWidget(b);
    }
    lay->addStretch();
}

TZQuery* TZNavegador::DataSet() const { return m_ds; }
void TZNavegador::SetDataSet(TZQuery* ds) { m_ds = ds; }

void TZNavegador::SetVisibleButtons(int botoes)
{
    m_visiveis = botoes;
    for (const DefBotao& d : kBotoes)
        Botao(d.botao)->setVisible((botoes & d.botao) != 0);
}

QToolButton* TZNavegador::Botao(TZBotaoNavegador b) const
{
    for (const DefBotao& d : kBotoes)
        if (d.botao == b)
            return findChild<QToolButton*>(QLatin1String(d.nome));
    return nullptr;
}

void TZNavegador::Clica(TZBotaoNavegador b)
{
    if (!m_ds || !m_ds->Active())
        return;
    switch (b) {
    case nbFirst: m_ds->First(); break;
    case nbPrior: m_ds->Prior(); break;
    case nbNext: m_ds->Next(); break;
    case nbLast: m_ds->Last(); break;
    case nbPriorPage: m_ds->MoveBy(-PageSize); break;
    case nbNextPage: m_ds->MoveBy(PageSize); break;
    case nbInsert: m_ds->Insert(); break;
    case nbDelete: if (!m_ds->IsEmpty()) m_ds->Delete(); break;
    case nbPost: m_ds->CheckBrowseMode(); break;
    case nbCancel: m_ds->Cancel(); break;
    case nbSaveBookmark: m_marcador = m_ds->RecNo(); break;
    case nbRestoreBookmark: if (m_marcador > 0) m_ds->SetRecNo(m_marcador); break;
    }
}

// ---------------------------------------------------------------- dialog

TZRecordViewDialog::TZRecordViewDialog(QWidget* parent)
    : QDialog(parent)
    , m_painel(new TZRecordViewPanel(this))
    , m_nav(new TZNavegador(this))
    , m_botoes(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_nav);
    lay->addWidget(m_painel, 1);
    lay->addWidget(m_botoes);
    connect(m_botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_painel->installEventFilter(this);
}

void TZRecordViewDialog::SetDataSet(TZQuery* ds)
{
    m_nav->SetDataSet(ds);
    m_painel->SetDataSet(ds);
    for (QWidget* w : m_painel->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TZRecordViewDialog::eventFilter(QObject* obj, QEvent* ev)
{
    if (EnterMovesToNextField && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && obj != this) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void TZRecordViewDialog::accept()
{
    if (DataSet() && DataSet()->Active())
        DataSet()->CheckBrowseMode();
    QDialog::accept();
}

void TZRecordViewDialog::reject()
{
    if (DataSet() && DataSet()->Active() && DataSet()->State() != TZDataSetState::dsBrowse)
        DataSet()->Cancel();
    QDialog::reject();
}
