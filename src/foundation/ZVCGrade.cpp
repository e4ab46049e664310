#include "ZVCGrade.h"
#include "ZVUMascaraCampo.h"
#include "ZVUDataSet.h"
#include "ZVULarguraColuna.h"
#include "ZVUDataSetModel.h"
#include "ZVUIniLocal.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include "ZVUCurrency.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringConverter>
#include <QTextStream>
#include <algorithm>
#include <QDateTime>

// ---------------------------------------------------------------- column lines

TZColunaGrade TZColunaGrade::DeLinha(const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char('\t'));
    TZColunaGrade c;
    c.campo = p.value(0).trimmed();
    bool ok = false;
    const int l = p.value(1).trimmed().toInt(&ok);
    c.largura = ok && l > 0 ? l : 10;
    c.titulo = p.value(2);
    c.somenteLeitura = p.value(3).trimmed().toUpper() == QLatin1String("T");
    c.grupo = p.value(4);
    return c;
}

QString TZColunaGrade::Linha() const
{
    QString s = campo + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo + QLatin1Char('\t')
        + (somenteLeitura ? QLatin1Char('T') : QLatin1Char('F'));
    if (!grupo.isEmpty())
        s += QLatin1Char('\t') + grupo;
    return s;
}

// ---------------------------------------------------------------- model

namespace {
constexpr int PapelGrupo = Qt::UserRole + 1;

// The dataset model with the grid's column titles ("~" breaks a title into lines; the
// group name is given apart, for the header to span it), its colours, tick columns and
// pick-list texts.
class ModeloGrade : public TZDataSetModel {
public:
    ModeloGrade(TZQuery* ds, TZGrade* grade)
        : TZDataSetModel(ds, grade)
        , m_grade(grade)
    {
        auto invalida = [this] { m_cacheValido = false; };
        connect(ds, &TZQuery::LinhaAlterada, this, invalida);
        connect(ds, &TZQuery::LinhasRecarregadas, this, invalida);
        connect(ds, &TZQuery::LinhaInserida, this, invalida);
        connect(ds, &TZQuery::LinhaRemovida, this, invalida);
        connect(ds, &TZQuery::Aberto, this, invalida);
    }
    void InvalidaCores() { m_cacheValido = false; }
    // Between the start and the end of a reset, and the cell's column before it.
    bool reiniciando = false;
    int colunaAntes = -1;

    const TZColunaGrade* Coluna(int secao) const
    {
        const int campo = CampoDaColuna(secao);
        if (campo < 0)
            return nullptr;
        const QString nome = DataSet()->Fields(campo).FieldName();
        for (const TZColunaGrade& c : m_grade->Colunas())
            if (c.campo.compare(nome, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    const TZEditorColuna* Editor(int secao) const
    {
        const int campo = CampoDaColuna(secao);
        return campo < 0 ? nullptr : m_grade->EditorColuna(DataSet()->Fields(campo).FieldName());
    }

    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && (papel == Qt::DisplayRole || papel == PapelGrupo)) {
            const TZColunaGrade* c = Coluna(secao);
            if (papel == PapelGrupo)
                return c ? c->grupo : QString();
            if (c)
                return QString(c->titulo).replace(QLatin1Char('~'), QLatin1Char('\n'));
            const int campo = CampoDaColuna(secao);
            if (campo >= 0)
                return QString(DataSet()->Fields(campo).DisplayLabel).replace(QLatin1Char('~'), QLatin1Char('\n'));
        }
        return TZDataSetModel::headerData(secao, o, papel);
    }
    // A column the list marks read-only, or a grid that does not edit, is not editable;
    // a tick column is checked instead of typed (one over an in-memory field also when the
    // grid does not edit).
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = TZDataSetModel::flags(i);
        const TZColunaGrade* c = Coluna(i.column());
        if (c && c->somenteLeitura)
            f &= ~Qt::ItemIsEditable;
        const TZEditorColuna* e = Editor(i.column());
        if (e && e->tipo == TZEditorColuna::ecFigura)
            f &= ~Qt::ItemIsEditable;
        if (e && e->tipo == TZEditorColuna::ecMarca) {
            const int campo = CampoDaColuna(i.column());
            const bool memoria = campo >= 0 && DataSet()->Fields(campo).FieldKind == TZFieldKind::fkMemoria;
            f &= ~Qt::ItemIsEditable;
            if (memoria || (Editavel && !(c && c->somenteLeitura) && !DataSet()->Fields(campo).ReadOnly))
                f |= Qt::ItemIsUserCheckable;
        }
        return f;
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (!i.isValid())
            return QVariant();
        const int campo = CampoDaColuna(i.column());
        if (campo < 0)
            return QVariant();
        TZQuery* q = DataSet();
        const TZEditorColuna* e = Editor(i.column());
        switch (papel) {
        case Qt::TextAlignmentRole:
            if (q->Fields(campo).Numerico())
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::CheckStateRole:
            if (e && e->tipo == TZEditorColuna::ecMarca)
                return q->ValorLinha(i.row(), campo).toString() == e->marcado ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::DecorationRole: {
            const int n = Figura(i.row(), i.column());
            return n >= 0 ? QVariant(FiguraForms(n, 16)) : QVariant();
        }
        case Qt::DisplayRole:
            if (e && e->tipo == TZEditorColuna::ecFigura && e->textoSemFigura && Figura(i.row(), i.column()) < 0)
                return TZDataSetModel::data(i, papel);
            if (e && (e->tipo == TZEditorColuna::ecMarca || e->tipo == TZEditorColuna::ecFigura))
                return QVariant();
            if (e && e->tipo == TZEditorColuna::ecLista && !e->valores.isEmpty()) {
                const int k = e->valores.indexOf(q->ValorLinha(i.row(), campo).toString());
                if (k >= 0)
                    return e->itens.value(k);
            }
            return TZDataSetModel::data(i, papel);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            if (!m_grade->OnCalcCellColors)
                return QVariant();
            const TZAparenciaCelula& a = Aparencia(i.row(), campo);
            if (papel == Qt::BackgroundRole) {
                if (a.pincel.style() != Qt::NoBrush)
                    return QVariant(a.pincel);
                return a.fundo.isValid() ? QVariant(a.fundo) : QVariant();
            }
            if (papel == Qt::ForegroundRole)
                return a.texto.isValid() ? QVariant(a.texto) : QVariant();
            return a.fonteDefinida ? QVariant(a.fonte) : QVariant();
        }
        default:
            return TZDataSetModel::data(i, papel);
        }
    }
    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override
    {
        if (papel == Qt::CheckStateRole && i.isValid()) {
            const TZEditorColuna* e = Editor(i.column());
            const int campo = CampoDaColuna(i.column());
            if (!e || e->tipo != TZEditorColuna::ecMarca || campo < 0)
                return false;
            const int estado = valor.metaType() == QMetaType::fromType<Qt::CheckState>() ? int(valor.value<Qt::CheckState>()) : valor.toInt();
            const bool marca = estado == Qt::Checked;
            return DefineValorCelula(i.row(), campo, marca ? e->marcado : e->desmarcado);
        }
        return TZDataSetModel::setData(i, valor, papel);
    }

    // The picture number of a cell of a picture column; -1 for none.
    int Figura(int linha, int secao) const
    {
        const TZEditorColuna* e = Editor(secao);
        const int campo = CampoDaColuna(secao);
        if (!e || e->tipo != TZEditorColuna::ecFigura || campo < 0)
            return -1;
        if (e->figuraLinha)
            return e->figuraLinha(linha);
        if (!e->figura)
            return -1;
        return e->figura(DataSet()->ValorLinha(linha, campo));
    }

private:
    // The callback runs once per cell drawn (the view asks several roles in a row).
    const TZAparenciaCelula& Aparencia(int linha, int campo) const
    {
        if (m_cacheValido && m_cacheLinha == linha && m_cacheCampo == campo)
            return m_cache;
        m_cache = TZAparenciaCelula();
        TZQuery* q = DataSet();
        try {
            TZQuery::LeituraLinha leitura(*q, linha);
            m_grade->OnCalcCellColors(*m_grade, q->Fields(campo).FieldName(), m_cache);
        } catch (const Exception&) {
            m_cache = TZAparenciaCelula();
        }
        m_cacheLinha = linha;
        m_cacheCampo = campo;
        m_cacheValido = true;
        return m_cache;
    }
    TZGrade* m_grade;
    mutable TZAparenciaCelula m_cache;
    mutable int m_cacheLinha = -1;
    mutable int m_cacheCampo = -1;
    mutable bool m_cacheValido = false;
};

// The header: a column of a group gets the group's name above its title, drawn once across
// the adjacent columns of the same group.
class CabecalhoGrade : public QHeaderView {
public:
    explicit CabecalhoGrade(QWidget* pai)
        : QHeaderView(Qt::Horizontal, pai)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    bool grupos = false;

private:
    mutable QHash<QString, QSize> m_tamanhos;

protected:
    int Faixa() const { return fontMetrics().height() + 4; }
    QString Grupo(int logica) const { return model() ? model()->headerData(logica, Qt::Horizontal, PapelGrupo).toString() : QString(); }
    QSize sectionSizeFromContents(int logica) const override
    {
        QSize s = TamanhoTitulo(logica);
        if (grupos)
            s.setHeight(s.height() + Faixa());
        return s;
    }
    // Every reset of the rows measures every title again (the text laid out in its font): a
    // title's size is kept by what it depends on, until the header's font or style changes.
    QSize TamanhoTitulo(int logica) const
    {
        const QAbstractItemModel* m = model();
        if (!m || m->headerData(logica, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logica);
        const QVariant fonte = m->headerData(logica, orientation(), Qt::FontRole);
        const bool seta = isSortIndicatorShown() && sortIndicatorSection() == logica;
        const QString chave = m->headerData(logica, orientation(), Qt::DisplayRole).toString() + QChar(1)
                              + (fonte.isValid() ? fonte.value<QFont>().key() : QString()) + (seta ? u'1' : u'0');
        if (const auto feito = m_tamanhos.constFind(chave); feito != m_tamanhos.cend())
            return *feito;
        if (m_tamanhos.size() > 2000)
            m_tamanhos.clear();
        return m_tamanhos[chave] = QHeaderView::sectionSizeFromContents(logica);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_tamanhos.clear();
        QHeaderView::changeEvent(e);
    }
    void paintSection(QPainter* p, const QRect& r, int logica) const override
    {
        const QString g = grupos ? Grupo(logica) : QString();
        if (g.isEmpty()) {
            QHeaderView::paintSection(p, r, logica);
            return;
        }
        const int faixa = Faixa();
        p->save();
        QHeaderView::paintSection(p, r.adjusted(0, faixa, 0, 0), logica);
        p->restore();
        // The run of visible adjacent columns with the same group.
        const int v = visualIndex(logica);
        int ini = v, fim = v;
        for (int k = v - 1; k >= 0; --k) {
            const int l = logicalIndex(k);
            if (isSectionHidden(l))
                continue;
            if (Grupo(l) != g)
                break;
            ini = k;
        }
        for (int k = v + 1; k < count(); ++k) {
            const int l = logicalIndex(k);
            if (isSectionHidden(l))
                continue;
            if (Grupo(l) != g)
                break;
            fim = k;
        }
        const int x0 = sectionViewportPosition(logicalIndex(ini));
        const int x1 = sectionViewportPosition(logicalIndex(fim)) + sectionSize(logicalIndex(fim));
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(x0, r.top(), x1 - x0, faixa);
        opt.text = g;
        opt.textAlignment = Qt::AlignCenter;
        opt.section = logica;
        opt.position = QStyleOptionHeader::Middle;
        p->save();
        p->setClipRect(QRect(r.left(), r.top(), r.width(), faixa));
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        p->restore();
    }
};

// Decimals a number typed in a column keeps: those of its number editor, none in a field of
// whole numbers, else the four of the dataset's amounts.
int EscalaColuna(const TZField& f, const TZEditorColuna* e)
{
    if (e && e->tipo == TZEditorColuna::ecNumero)
        return qBound(0, e->decimais, 4);
    switch (f.DataType()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return 0;
    default:
        return 4;
    }
}

// A typed number with more decimals than the column keeps, rounded to them (a half to the
// even digit, as the dataset reads every typed amount): "1,23456" to 4 places is "1,2346",
// "2,5" to none is "2". The text is read as the dataset reads it ("," the decimals, "."
// the thousands; a lone "." not followed by three digits the decimals). Anything else is
// returned as typed, for the field to refuse.
QString ArredondaDigitado(const QString& digitado, int casas)
{
    QString t = digitado.trimmed();
    t.remove(QLatin1Char(' '));
    QString sinal;
    if (t.startsWith(QLatin1Char('-'))) {
        sinal = QStringLiteral("-");
        t.remove(0, 1);
    }
    const int ponto = t.indexOf(QLatin1Char('.'));
    const bool milhar = t.contains(QLatin1Char(',')) || t.count(QLatin1Char('.')) > 1
        || (ponto >= 0 && t.size() - ponto - 1 == 3);
    if (milhar)
        t.remove(QLatin1Char('.'));
    const int separador = t.indexOf(milhar ? QLatin1Char(',') : QLatin1Char('.'));
    if (separador < 0)
        return digitado;
    const QString inteiro = t.left(separador), fracao = t.mid(separador + 1);
    const auto soDigitos = [](const QString& x) {
        return std::all_of(x.begin(), x.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    if (fracao.size() <= casas || !soDigitos(inteiro) || !soDigitos(fracao))
        return digitado;
    QString mantidos = (inteiro.isEmpty() ? QStringLiteral("0") : inteiro) + fracao.left(casas);
    const QChar seguinte = fracao.at(casas);
    const bool restoNaoNulo = std::any_of(fracao.begin() + casas + 1, fracao.end(), [](QChar c) { return c != QLatin1Char('0'); });
    const bool ultimoImpar = (mantidos.back().unicode() - '0') % 2 != 0;
    if (seguinte > QLatin1Char('5') || (seguinte == QLatin1Char('5') && (restoNaoNulo || ultimoImpar))) {
        int k = mantidos.size() - 1;
        while (k >= 0 && mantidos.at(k) == QLatin1Char('9'))
            mantidos[k--] = QLatin1Char('0');
        if (k < 0)
            mantidos.prepend(QLatin1Char('1'));
        else
            mantidos[k] = QChar(mantidos.at(k).unicode() + 1);
    }
    const QString parteInteira = mantidos.left(mantidos.size() - casas);
    return sinal + parteInteira + (casas > 0 ? QStringLiteral(",") + mantidos.right(casas) : QString());
}

// The in-cell editors of the columns.
class DelegadoGrade : public QStyledItemDelegate {
public:
    DelegadoGrade(TZGrade* grade, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_grade(grade)
    {
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override
    {
        const ModeloGrade* m = static_cast<const ModeloGrade*>(i.model());
        const TZEditorColuna* e = m->Editor(i.column());
        const int campo = m->CampoDaColuna(i.column());
        if (campo < 0)
            return nullptr;
        TZField& f = m->DataSet()->Fields(campo);
        const TZEditorColuna::Tipo tipo = e ? e->tipo : TZEditorColuna::ecTexto;
        switch (tipo) {
        case TZEditorColuna::ecMarca:
        case TZEditorColuna::ecFigura:
            return nullptr;
        case TZEditorColuna::ecLista: {
            auto* c = new QComboBox(pai);
            c->addItems(e->itens);
            return c;
        }
        case TZEditorColuna::ecLookup: {
            auto* c = new QComboBox(pai);
            if (e->lookup && e->lookup->Active()) {
                const int ic = e->lookup->IndiceCampo(e->campoCodigo), id = e->lookup->IndiceCampo(e->campoDescricao);
                for (int r = 0; ic >= 0 && r < e->lookup->RecordCount(); ++r) {
                    const QVariant codigo = e->lookup->ValorLinha(r, ic);
                    c->addItem(codigo.toString() + QStringLiteral(" - ") + e->lookup->ValorLinha(r, id).toString(), codigo);
                }
            }
            return c;
        }
        case TZEditorColuna::ecData: {
            auto* d = new QDateEdit(pai);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setCalendarPopup(true);
            return d;
        }
        case TZEditorColuna::ecReticencias: {
            auto* w = new QWidget(pai);
            auto* lay = new QHBoxLayout(w);
            lay->setContentsMargins(0, 0, 0, 0);
            lay->setSpacing(0);
            auto* ed = new QLineEdit(w);
            ed->setObjectName(QStringLiteral("texto"));
            ed->setFrame(false);
            auto* b = new QToolButton(w);
            b->setObjectName(QStringLiteral("botao"));
            b->setText(QStringLiteral("..."));
            lay->addWidget(ed);
            lay->addWidget(b);
            w->setFocusProxy(ed);
            TZGrade* g = m_grade;
            const int linha = i.row();
            QObject::connect(b, &QToolButton::clicked, w, [g, e, ed, linha, campo] {
                TZQuery* q = g->DataSet();
                try {
                    if (q->RecNo() != linha + 1)
                        q->SetRecNo(linha + 1);
                    q->Edit();
                    if (e->aoClicar)
                        e->aoClicar(*g);
                    ed->setText(q->Fields(campo).EditText());
                } catch (const EAbort&) {
                } catch (const Exception& x) {
                    MostraMensagem(x.Message(), QStringLiteral("Aviso"), 1);
                }
            });
            return w;
        }
        default: {
            auto* ed = new QLineEdit(pai);
            ed->setFrame(false);
            if (LarguraColuna(f) > 0 && f.DataType() == QMetaType::QString)
                ed->setMaxLength(LarguraColuna(f));
            if (e && e->tamanhoMaximo > 0)
                ed->setMaxLength(e->tamanhoMaximo);
            if (!f.Numerico())
                AplicaMascaraEdicao(*ed, f);
            if (tipo == TZEditorColuna::ecNumero || f.Numerico()) {
                // Any number of decimals may be typed; leaving the cell rounds them to the
                // column's (setModelData).
                ed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]*)?")), ed));
                ed->setAlignment(Qt::AlignRight);
            }
            return ed;
        }
        }
    }
    // A picture cell: the cell cleared (selection and focus as usual), then the picture
    // stretched over it; one without a picture that shows its value is drawn as text.
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override
    {
        const auto* m = static_cast<const ModeloGrade*>(i.model());
        const TZEditorColuna* e = m->Editor(i.column());
        if (!e || e->tipo != TZEditorColuna::ecFigura || (e->textoSemFigura && m->Figura(i.row(), i.column()) < 0)) {
            QStyledItemDelegate::paint(p, opcao, i);
            return;
        }
        QStyleOptionViewItem o(opcao);
        initStyleOption(&o, i);
        o.text.clear();
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* w = opcao.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        const QIcon icone = i.data(Qt::DecorationRole).value<QIcon>();
        if (!icone.isNull())
            p->drawPixmap(opcao.rect.adjusted(1, 1, -1, -1), icone.pixmap(16, 16));
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        const ModeloGrade* m = static_cast<const ModeloGrade*>(i.model());
        const int campo = m->CampoDaColuna(i.column());
        const QVariant bruto = m->DataSet()->ValorLinha(i.row(), campo);
        const TZEditorColuna* e = m->Editor(i.column());
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            if (e && e->tipo == TZEditorColuna::ecLookup) {
                int k = -1;
                for (int n = 0; n < c->count() && k < 0; ++n)
                    if (c->itemData(n).toString() == bruto.toString())
                        k = n;
                c->setCurrentIndex(k);
            } else if (e) {
                const QStringList& lista = e->valores.isEmpty() ? e->itens : e->valores;
                c->setCurrentIndex(lista.indexOf(bruto.toString()));
            }
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            const QDate data = bruto.typeId() == QMetaType::QDateTime ? bruto.toDateTime().date() : bruto.toDate();
            d->setDate(data.isValid() ? data : QDate::currentDate());
        } else if (auto* ed = editor->findChild<QLineEdit*>(QStringLiteral("texto"))) {
            ed->setText(i.data(Qt::EditRole).toString());
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            l->setText(i.data(Qt::EditRole).toString());
        }
    }
    // While a value goes in, a rule's message box takes the focus for a moment: that is not
    // the user leaving the cell. The editor stays until the key that committed it closes it,
    // and the window gives it the focus back when the box closes.
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (m_gravando > 0 && (ev->type() == QEvent::FocusOut || ev->type() == QEvent::Hide))
            return false;
        return QStyledItemDelegate::eventFilter(o, ev);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& i) const override
    {
        ++m_gravando;
        const auto fim = qScopeGuard([this] { --m_gravando; });
        GravaEditor(editor, modelo, i);
    }

private:
    void GravaEditor(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& i) const
    {
        const ModeloGrade* m = static_cast<const ModeloGrade*>(i.model());
        const TZEditorColuna* e = m->Editor(i.column());
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            if (c->currentIndex() < 0 || !e)
                return;
            if (e->tipo == TZEditorColuna::ecLookup)
                modelo->setData(i, c->currentData(), Qt::EditRole);
            else
                modelo->setData(i, e->valores.isEmpty() ? e->itens.value(c->currentIndex()) : e->valores.value(c->currentIndex()),
                                Qt::EditRole);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            modelo->setData(i, d->date(), Qt::EditRole);
        } else if (auto* ed = editor->findChild<QLineEdit*>(QStringLiteral("texto"))) {
            if (ed->text() != i.data(Qt::EditRole).toString())
                modelo->setData(i, ed->text(), Qt::EditRole);
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            // An unchanged text does not put the row in edit; a masked one shows literals
            // the value may not hold, so only a typed one is written.
            if (!l->inputMask().isEmpty()) {
                if (l->isModified())
                    modelo->setData(i, TextoDigitado(*l), Qt::EditRole);
                return;
            }
            QString texto = l->text();
            const int campo = m->CampoDaColuna(i.column());
            if (campo >= 0) {
                const TZField& f = m->DataSet()->Fields(campo);
                if ((e && e->tipo == TZEditorColuna::ecNumero) || f.Numerico())
                    texto = ArredondaDigitado(texto, EscalaColuna(f, e));
            }
            if (texto != i.data(Qt::EditRole).toString())
                modelo->setData(i, texto, Qt::EditRole);
        }
    }

    TZGrade* m_grade;
    mutable int m_gravando = 0;
};
} // namespace

// The footer line under the rows: one cell per column, aligned with the columns.
class TZRodapeGrade : public QWidget {
public:
    explicit TZRodapeGrade(TZGrade* grade)
        : QWidget(grade)
        , m_grade(grade)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
    int Altura() const { return fontMetrics().height() + 8; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        TZGrade* g = m_grade;
        if (!g->Modelo())
            return;
        QHeaderView* h = g->horizontalHeader();
        TZQuery* q = g->DataSet();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        int xFixo = 0;
        auto celula = [&](int s, int x) {
            const int w = h->sectionSize(s);
            const QRect r(x, 1, w, height() - 1);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            const int campo = g->Modelo()->CampoDaColuna(s);
            if (campo < 0 || !q)
                return;
            const QString t = g->TextoRodape(q->Fields(campo).FieldName());
            if (t.isEmpty())
                return;
            p.setPen(palette().color(QPalette::ButtonText));
            const bool numero = q->Fields(campo).Numerico();
            p.drawText(r.adjusted(3, 0, -4, 0), (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t);
        };
        QVector<int> fixas;
        for (int v = 0, n = 0; v < h->count() && n < g->ColunasFixas(); ++v) {
            const int s = h->logicalIndex(v);
            if (!h->isSectionHidden(s)) {
                fixas << s;
                ++n;
            }
        }
        for (int v = 0; v < h->count(); ++v) {
            const int s = h->logicalIndex(v);
            if (!h->isSectionHidden(s) && !fixas.contains(s))
                celula(s, h->sectionViewportPosition(s));
        }
        for (int s : fixas) {
            celula(s, xFixo);
            xFixo += h->sectionSize(s);
        }
    }

private:
    TZGrade* m_grade;
};

// ---------------------------------------------------------------- grid

TZGrade::TZGrade(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new CabecalhoGrade(this));
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setItemDelegate(new DelegadoGrade(this, this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_rodape = new TZRodapeGrade(this);
    m_rodape->hide();
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TZGrade::SecaoMovida);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TZGrade::SecaoRedimensionada);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_rodape, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_rodape, qOverload<>(&QWidget::update));
}

TZGrade::~TZGrade() = default;

int TZGrade::Tag() const { return TagControle(this); }
void TZGrade::SetTag(int tag) { setProperty("Tag", tag); }

TZQuery* TZGrade::DataSet() const { return m_modelo ? m_modelo->DataSet() : nullptr; }

void TZGrade::SetDataSet(TZQuery* ds)
{
    if (m_modelo && m_modelo->DataSet() == ds)
        return;
    QAbstractItemModel* antigo = m_modelo;
    if (m_modelo && m_modelo->DataSet())
        disconnect(m_modelo->DataSet(), nullptr, this, nullptr);
    m_modelo = nullptr;
    ModeloGrade* modelo = nullptr;
    if (ds) {
        m_modelo = modelo = new ModeloGrade(ds, this);
        connect(ds, &TZQuery::CursorMovido, this, [this](int linha) {
            const QModelIndex atual = currentIndex();
            if (m_modelo && atual.row() != linha)
                setCurrentIndex(m_modelo->index(linha, qMax(0, atual.column())));
        });
        // Footers: an edited value adjusts the sums; other changes recompute them once.
        connect(ds, &TZQuery::ValorAlterado, this, [this](int linha, int coluna, const QVariant& anterior) {
            TZQuery* q = DataSet();
            if (!m_rodapeSujo && q) {
                const QString nome = q->Fields(coluna).FieldName();
                for (Rodape& r : m_rodapes)
                    if (r.tipo == rfSoma && r.campo.compare(nome, Qt::CaseInsensitive) == 0) {
                        try {
                            r.soma += (CurrencyDeVariant(q->ValorLinha(linha, coluna)) - CurrencyDeVariant(anterior)).Bruto();
                        } catch (const Exception&) {
                            m_rodapeSujo = true;
                        }
                    }
            }
            m_rodape->update();
        });
        for (auto sinal : {&TZQuery::LinhasRecarregadas, &TZQuery::Aberto, &TZQuery::Fechado})
            connect(ds, sinal, this, &TZGrade::RodapeSujo);
        connect(ds, &TZQuery::LinhaInserida, this, &TZGrade::RodapeSujo);
        connect(ds, &TZQuery::LinhaRemovida, this, &TZGrade::RodapeSujo);
        // After a full reload (filter, refresh, EnableControls) the grid follows the cursor.
        // After a full reload (filter, refresh, EnableControls) the grid follows the cursor,
        // in the column it was in.
        connect(ds, &TZQuery::LinhasRecarregadas, this, [this, modelo] {
            TZQuery* q = DataSet();
            const int coluna = modelo->colunaAntes >= 0 ? modelo->colunaAntes : currentIndex().column();
            if (m_modelo && q && q->Active() && q->LinhaAtual() >= 0)
                setCurrentIndex(m_modelo->index(q->LinhaAtual(), qMax(0, coluna)));
        });
    }
    setModel(m_modelo);
    if (m_visaoFixa) {
        m_visaoFixa->setModel(m_modelo);
        m_visaoFixa->setSelectionModel(selectionModel());
    }
    // After the view's own handlers, which put the header's sections back in order.
    if (m_modelo)
        connect(m_modelo, &QAbstractItemModel::modelReset, this, &TZGrade::AtualizaColunas);
    // A reset closes an open cell editor; one that held the focus passes it on as Tab does, and
    // the view, with no current cell yet, takes the first row's. No one moved: the dataset keeps
    // its row (a row being typed is neither posted nor left) and the grid follows it afterwards.
    if (modelo) {
        connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this, modelo] {
            modelo->reiniciando = true;
            modelo->colunaAntes = currentIndex().column();
        });
        connect(modelo, &QAbstractItemModel::modelReset, this, [modelo] { modelo->reiniciando = false; });
    }
    if (m_modelo)
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, modelo](const QModelIndex& atual) {
            TZQuery* q = DataSet();
            if (!q || !q->Active() || !atual.isValid() || q->RecNo() == atual.row() + 1 || modelo->reiniciando)
                return;
            try {
                q->SetRecNo(atual.row() + 1);
            } catch (const Exception& e) {
                // The row could not be left (a required field, a refused value): back to it.
                MostraErro(e);
                const int coluna = atual.column();
                QTimer::singleShot(0, this, [this, coluna] {
                    TZQuery* d = DataSet();
                    if (m_modelo && d && d->Active() && d->LinhaAtual() >= 0)
                        setCurrentIndex(m_modelo->index(d->LinhaAtual(), coluna));
                });
            }
        });
    delete antigo;
    RodapeSujo();
    AtualizaColunas();
}

QStringList TZGrade::Selected() const
{
    QStringList r;
    for (const TZColunaGrade& c : m_colunas)
        r << c.Linha();
    return r;
}

void TZGrade::SetSelected(const QStringList& linhas)
{
    m_colunas.clear();
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty())
            m_colunas << TZColunaGrade::DeLinha(l);
    Reaplica();
}

int TZGrade::IndiceColuna(const QString& campo) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].campo.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
// Width of a field without a display width: its caption or its longest value among the
// first rows, within limits.
int LarguraPadrao(TZQuery& q, int campo)
{
    int w = 0;
    for (const QString& parte : q.Fields(campo).DisplayLabel.split(QLatin1Char('~')))
        w = qMax(w, int(parte.size()));
    for (int r = 0; r < qMin(q.RecordCount(), 50); ++r) {
        QVariant v = q.ValorLinha(r, campo);
        int n = v.toString().size();
        if (v.typeId() == QMetaType::QDateTime)
            n = v.toDateTime().time() == QTime(0, 0) ? 10 : 19;
        w = qMax(w, n);
    }
    return qBound(4, w + 1, 40);
}
} // namespace

void TZGrade::AtualizaColunas()
{
    TZQuery* q = DataSet();
    // A list made for other fields (the query now reads another table) starts again.
    if (q && q->Active() && !m_colunas.isEmpty()
        && std::none_of(m_colunas.begin(), m_colunas.end(), [q](const TZColunaGrade& c) { return q->FindField(c.campo); }))
        m_colunas.clear();
    if (q && q->Active() && m_colunas.isEmpty()) {
        for (int i = 0; i < q->FieldCount(); ++i) {
            const TZField& f = q->Fields(i);
            if (!f.Visible)
                continue;
            TZColunaGrade c;
            c.campo = f.FieldName();
            c.titulo = f.DisplayLabel;
            c.largura = f.DisplayWidth > 0 ? f.DisplayWidth : LarguraPadrao(*q, i);
            c.somenteLeitura = f.ReadOnly;
            m_colunas << c;
        }
    }
    // The model shows the visible fields; a change of Visible needs a new reading.
    if (m_modelo && q && q->Active()) {
        int visiveis = 0;
        for (int i = 0; i < q->FieldCount(); ++i)
            visiveis += q->Fields(i).Visible ? 1 : 0;
        bool igual = visiveis == m_modelo->columnCount();
        for (int c = 0; igual && c < m_modelo->columnCount(); ++c)
            igual = q->Fields(m_modelo->CampoDaColuna(c)).Visible;
        if (!igual) {
            m_modelo->Recarrega(); // comes back here through modelReset
            return;
        }
    }
    Reaplica();
}

void TZGrade::Reaplica()
{
    setSelectionBehavior(RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (!m_modelo)
        return;
    m_modelo->Editavel = Editing && !ReadOnly && !RowSelect;
    TZQuery* q = DataSet();
    QHeaderView* h = horizontalHeader();
    m_aplicando = true;
    const int n = m_modelo->columnCount();
    for (int s = 0; s < n; ++s) {
        const int campo = m_modelo->CampoDaColuna(s);
        const int i = campo < 0 ? -1 : IndiceColuna(q->Fields(campo).FieldName());
        h->setSectionHidden(s, i < 0);
        if (i >= 0)
            h->resizeSection(s, PixelsDeCaracteres(m_colunas[i].largura));
    }
    // The columns put in the list's order; the view lays itself out once after the moves
    // (each move's signal would lay it out again).
    int posicao = 0;
    bool moveu = false;
    {
        const QSignalBlocker semSinais(h);
        for (const TZColunaGrade& c : m_colunas) {
            for (int s = 0; s < n; ++s) {
                const int campo = m_modelo->CampoDaColuna(s);
                if (campo >= 0 && q->Fields(campo).FieldName().compare(c.campo, Qt::CaseInsensitive) == 0) {
                    const int v = h->visualIndex(s);
                    if (v != posicao) {
                        h->moveSection(v, posicao);
                        moveu = true;
                    }
                    ++posicao;
                    break;
                }
            }
        }
    }
    if (moveu) {
        updateGeometries();
        viewport()->update();
        if (m_rodape)
            m_rodape->update();
    }
    m_aplicando = false;
    AjustaCabecalho();
    AjustaFixa();
    h->viewport()->update();
}

QStringList TZGrade::CamposMostrados() const
{
    QStringList r;
    if (!m_modelo)
        return r;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (h->isSectionHidden(s))
            continue;
        const int campo = m_modelo->CampoDaColuna(s);
        if (campo >= 0)
            r << DataSet()->Fields(campo).FieldName();
    }
    return r;
}

void TZGrade::SecaoMovida(int, int, int)
{
    if (m_aplicando)
        return;
    // The shown columns take the new order; the others keep their places in the list.
    const QStringList ordem = CamposMostrados();
    QVector<TZColunaGrade> nova = m_colunas;
    int k = 0;
    for (int i = 0; i < nova.size(); ++i)
        if (ordem.contains(m_colunas[i].campo, Qt::CaseInsensitive)) {
            const int j = IndiceColuna(ordem[k++]);
            nova[i] = m_colunas[j];
        }
    m_colunas = nova;
    if (OnColumnMoved)
        OnColumnMoved(*this);
}

void TZGrade::SecaoRedimensionada(int logica, int, int nova)
{
    if (m_aplicando || !m_modelo)
        return;
    const int campo = m_modelo->CampoDaColuna(logica);
    if (campo < 0)
        return;
    const int i = IndiceColuna(DataSet()->Fields(campo).FieldName());
    if (i < 0)
        return;
    m_colunas[i].largura = CaracteresDePixels(nova);
    if (OnColWidthChanged)
        OnColWidthChanged(*this);
}

void TZGrade::MoveColuna(int de, int para) { horizontalHeader()->moveSection(de, para); }

int TZGrade::LarguraColuna(const QString& campo) const
{
    const int i = IndiceColuna(campo);
    return i < 0 ? 0 : m_colunas[i].largura;
}

void TZGrade::DefineLarguraColuna(const QString& campo, int caracteres)
{
    if (!m_modelo)
        return;
    for (int s = 0; s < m_modelo->columnCount(); ++s) {
        const int c = m_modelo->CampoDaColuna(s);
        if (c >= 0 && DataSet()->Fields(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            horizontalHeader()->resizeSection(s, PixelsDeCaracteres(caracteres));
    }
}

QString TZGrade::CampoSelecionado() const
{
    const QModelIndex i = currentIndex();
    if (!m_modelo || !i.isValid())
        return QString();
    const int c = m_modelo->CampoDaColuna(i.column());
    return c < 0 ? QString() : DataSet()->Fields(c).FieldName();
}

int TZGrade::PixelsDeCaracteres(int caracteres) const { return caracteres * (fontMetrics().averageCharWidth() + 1) + 8; }

int TZGrade::CaracteresDePixels(int pixels) const
{
    const int cw = fontMetrics().averageCharWidth() + 1;
    return qMax(1, (pixels - 8 + cw / 2) / cw);
}


// ---------------------------------------------------------------- footers

void TZGrade::DefineRodape(const QString& campo, TZTipoRodape tipo, const QString& texto)
{
    for (int i = 0; i < m_rodapes.size(); ++i)
        if (m_rodapes[i].campo.compare(campo, Qt::CaseInsensitive) == 0) {
            m_rodapes.removeAt(i);
            break;
        }
    if (tipo != rfNenhum) {
        Rodape r;
        r.campo = campo;
        r.tipo = tipo;
        r.texto = texto;
        m_rodapes << r;
    }
    m_rodapeSujo = true;
    updateGeometries();
    m_rodape->update();
}

bool TZGrade::TemRodape() const { return !m_rodapes.isEmpty(); }

void TZGrade::RodapeSujo()
{
    m_rodapeSujo = true;
    if (m_rodape)
        m_rodape->update();
}

void TZGrade::RecalculaRodapes() const
{
    m_rodapeSujo = false;
    TZQuery* q = DataSet();
    for (Rodape& r : m_rodapes) {
        r.soma = 0;
        r.contagem = q && q->Active() ? q->RecordCount() : 0;
        if (r.tipo != rfSoma || !q || !q->Active())
            continue;
        const int c = q->IndiceCampo(r.campo);
        if (c < 0)
            continue;
        Currency soma;
        for (int l = 0; l < q->RecordCount(); ++l)
            soma += CurrencyDeVariant(q->ValorLinha(l, c));
        r.soma = soma.Bruto();
    }
}

Currency TZGrade::SomaRodape(const QString& campo) const
{
    if (m_rodapeSujo)
        RecalculaRodapes();
    for (const Rodape& r : m_rodapes)
        if (r.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return Currency::DoBruto(r.soma);
    TZQuery* q = DataSet();
    Currency soma;
    const int c = q && q->Active() ? q->IndiceCampo(campo) : -1;
    for (int l = 0; c >= 0 && l < q->RecordCount(); ++l)
        soma += CurrencyDeVariant(q->ValorLinha(l, c));
    return soma;
}

QString TZGrade::TextoRodape(const QString& campo) const
{
    for (const Rodape& r : m_rodapes) {
        if (r.campo.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        if (r.tipo == rfTexto)
            return r.texto;
        if (m_rodapeSujo)
            RecalculaRodapes();
        TZQuery* q = DataSet();
        if (!q || !q->Active())
            return QString();
        if (r.tipo == rfContagem)
            return QString::number(q->RecordCount());
        TZField* f = q->FindField(campo);
        const QVariant soma = Currency::DoBruto(r.soma).ParaVariant();
        return f ? TextoExibicaoCampo(*f, soma) : Currency::DoBruto(r.soma).ParaTexto();
    }
    return QString();
}

void TZGrade::AtualizaCores()
{
    if (auto* m = dynamic_cast<ModeloGrade*>(m_modelo))
        m->InvalidaCores();
    viewport()->update();
    if (m_visaoFixa)
        m_visaoFixa->viewport()->update();
}

// ---------------------------------------------------------------- editors and tick columns

void TZGrade::DefineEditorColuna(const QString& campo, const TZEditorColuna& editor)
{
    for (auto& e : m_editores)
        if (e.first.compare(campo, Qt::CaseInsensitive) == 0) {
            e.second = editor;
            viewport()->update();
            return;
        }
    m_editores.append({campo, editor});
    viewport()->update();
}

const TZEditorColuna* TZGrade::EditorColuna(const QString& campo) const
{
    for (const auto& e : m_editores)
        if (e.first.compare(campo, Qt::CaseInsensitive) == 0)
            return &e.second;
    return nullptr;
}

void TZGrade::DefineColunaMarca(const QString& campo, const QString& marcado, const QString& desmarcado)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecMarca;
    e.marcado = marcado;
    e.desmarcado = desmarcado;
    DefineEditorColuna(campo, e);
}

void TZGrade::DefineColunaFigura(const QString& campo, const std::function<int(const QVariant&)>& figura)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecFigura;
    e.figura = figura;
    DefineEditorColuna(campo, e);
}

void TZGrade::DefineColunaFiguraLinha(const QString& campo, const std::function<int(int)>& figura)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecFigura;
    e.figuraLinha = figura;
    DefineEditorColuna(campo, e);
}

void TZGrade::DefineColunaSituacao(const QString& campo)
{
    DefineColunaFigura(campo, [](const QVariant& v) {
        bool negativo = false;
        try {
            negativo = CurrencyDeVariant(v) < Currency();
        } catch (const Exception&) {
        }
        return negativo ? 9 : 50;
    });
}

int TZGrade::FiguraCelula(int linha, const QString& campo) const
{
    const auto* m = dynamic_cast<const ModeloGrade*>(m_modelo);
    if (!m)
        return -1;
    for (int s = 0; s < m->columnCount(); ++s) {
        const int c = m->CampoDaColuna(s);
        if (c >= 0 && DataSet()->Fields(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return m->Figura(linha, s);
    }
    return -1;
}

// ---------------------------------------------------------------- frozen columns

void TZGrade::SetColunasFixas(int n)
{
    m_fixas = qMax(0, n);
    if (m_fixas > 0 && !m_visaoFixa) {
        m_visaoFixa = new QTableView(this);
        m_visaoFixa->setObjectName(QStringLiteral("visaoFixa"));
        m_visaoFixa->setHorizontalHeader(new CabecalhoGrade(m_visaoFixa));
        m_visaoFixa->setFocusPolicy(Qt::NoFocus);
        m_visaoFixa->verticalHeader()->hide();
        m_visaoFixa->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_visaoFixa->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_visaoFixa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_visaoFixa->setVerticalScrollMode(verticalScrollMode());
        m_visaoFixa->setAlternatingRowColors(alternatingRowColors());
        m_visaoFixa->setItemDelegate(new DelegadoGrade(this, m_visaoFixa));
        m_visaoFixa->setEditTriggers(editTriggers());
        m_visaoFixa->setSelectionBehavior(selectionBehavior());
        m_visaoFixa->setSelectionMode(selectionMode());
        m_visaoFixa->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        m_visaoFixa->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        viewport()->stackUnder(m_visaoFixa);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_visaoFixa->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(m_visaoFixa->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { AjustaFixa(); });
        connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { AjustaFixa(); });
        if (m_modelo) {
            m_visaoFixa->setModel(m_modelo);
            m_visaoFixa->setSelectionModel(selectionModel());
        }
    }
    if (m_visaoFixa)
        m_visaoFixa->setVisible(m_fixas > 0);
    AjustaFixa();
}

void TZGrade::AjustaFixa()
{
    if (!m_visaoFixa || m_fixas <= 0 || !m_modelo || m_visaoFixa->model() != m_modelo)
        return;
    QHeaderView* h = horizontalHeader();
    QHeaderView* hf = m_visaoFixa->horizontalHeader();
    static_cast<CabecalhoGrade*>(hf)->grupos = static_cast<CabecalhoGrade*>(h)->grupos;
    QVector<int> fixas;
    int largura = 0;
    for (int v = 0; v < h->count() && fixas.size() < m_fixas; ++v) {
        const int s = h->logicalIndex(v);
        if (h->isSectionHidden(s))
            continue;
        fixas << s;
        largura += h->sectionSize(s);
    }
    for (int s = 0; s < hf->count(); ++s) {
        const bool mostra = fixas.contains(s);
        hf->setSectionHidden(s, !mostra);
        if (mostra)
            hf->resizeSection(s, h->sectionSize(s));
    }
    for (int i = 0; i < fixas.size(); ++i)
        if (hf->visualIndex(fixas[i]) != i)
            hf->moveSection(hf->visualIndex(fixas[i]), i);
    hf->setFixedHeight(h->height());
    const QRect vp = viewport()->geometry();
    m_visaoFixa->setGeometry(vp.left(), frameWidth(), largura + m_visaoFixa->frameWidth() * 2,
                             vp.height() + h->height());
    m_visaoFixa->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

QModelIndex TZGrade::moveCursor(CursorAction acao, Qt::KeyboardModifiers mods)
{
    const QModelIndex atual = QTableView::moveCursor(acao, mods);
    if (m_visaoFixa && m_fixas > 0 && acao == MoveLeft && atual.isValid()) {
        int largura = 0;
        QHeaderView* h = horizontalHeader();
        for (int v = 0, n = 0; v < h->count() && n < m_fixas; ++v)
            if (!h->isSectionHidden(h->logicalIndex(v))) {
                largura += h->sectionSize(h->logicalIndex(v));
                ++n;
            }
        const int x = visualRect(atual).topLeft().x();
        if (x < largura && h->visualIndex(atual.column()) >= m_fixas)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - largura);
    }
    return atual;
}

void TZGrade::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx && m_rodape)
        m_rodape->update();
}

void TZGrade::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_rodape)
        return;
    const int altura = TemRodape() ? m_rodape->Altura() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != altura)
        setViewportMargins(m.left(), m.top(), m.right(), altura);
    const QRect vp = viewport()->geometry();
    if (altura > 0) {
        m_rodape->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), altura);
        m_rodape->show();
        m_rodape->raise();
        m_rodape->update();
    } else {
        m_rodape->hide();
    }
    AjustaFixa();
}

void TZGrade::AjustaCabecalho()
{
    bool grupos = false;
    for (const TZColunaGrade& c : m_colunas)
        grupos = grupos || !c.grupo.isEmpty();
    auto* h = static_cast<CabecalhoGrade*>(horizontalHeader());
    if (h->grupos != grupos) {
        h->grupos = grupos;
        h->resizeSections(QHeaderView::Interactive);
        h->updateGeometry();
        updateGeometries();
    }
    h->viewport()->update();
}

// ---------------------------------------------------------------- data-entry keys

void TZGrade::MostraErro(const std::exception& e) const
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    const auto* x = dynamic_cast<const Exception*>(&e);
    MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Aviso"), 1);
}

bool TZGrade::ColunaEditavel(int logica) const
{
    if (!m_modelo || horizontalHeader()->isSectionHidden(logica))
        return false;
    const QModelIndex i = m_modelo->index(qMax(0, currentIndex().row()), logica);
    const Qt::ItemFlags f = m_modelo->flags(i);
    return (f & Qt::ItemIsEditable) || (f & Qt::ItemIsUserCheckable);
}

void TZGrade::AcrescentaLinha()
{
    TZQuery* q = DataSet();
    if (!q || !AllowInsert || ReadOnly)
        return;
    // A new row left blank is not followed by another.
    if (q->State() == TZDataSetState::dsInsert && !q->Modified())
        return;
    q->Append();
    QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (ColunaEditavel(h->logicalIndex(v))) {
            setCurrentIndex(m_modelo->index(q->LinhaAtual(), h->logicalIndex(v)));
            return;
        }
}

void TZGrade::ProximaColunaEditavel()
{
    TZQuery* q = DataSet();
    if (!m_modelo || !q || !q->Active())
        return;
    const QModelIndex atual = currentIndex();
    QHeaderView* h = horizontalHeader();
    const int v0 = atual.isValid() ? h->visualIndex(atual.column()) : -1;
    for (int v = v0 + 1; v < h->count(); ++v)
        if (ColunaEditavel(h->logicalIndex(v))) {
            setCurrentIndex(m_modelo->index(qMax(0, atual.row()), h->logicalIndex(v)));
            return;
        }
    // Past the last editable column: the first one of the next row, or a new row.
    const int proxima = atual.row() + 1;
    if (proxima < m_modelo->rowCount()) {
        for (int v = 0; v < h->count(); ++v)
            if (ColunaEditavel(h->logicalIndex(v))) {
                setCurrentIndex(m_modelo->index(proxima, h->logicalIndex(v)));
                return;
            }
        return;
    }
    if (AllowInsert)
        AcrescentaLinha();
    else
        q->CheckBrowseMode();
}

void TZGrade::ConfirmaExclusao()
{
    TZQuery* q = DataSet();
    if (!q || !q->Active() || q->IsEmpty() || !AllowDelete || ReadOnly)
        return;
    const bool confirma = OnConfirmaExclusao
        ? OnConfirmaExclusao(*this)
        : MostraMensagem(QStringLiteral("Confirma a exclusão do registro?"), QStringLiteral("Confirmação"), 3) == idYes;
    if (confirma)
        q->Delete();
}

void TZGrade::keyPressEvent(QKeyEvent* ev)
{
    TZQuery* q = DataSet();
    const bool ativo = m_modelo && q && q->Active();
    const bool edita = ativo && m_modelo->Editavel;
    try {
        if (ativo && ev->key() == Qt::Key_Escape) {
            if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert) {
                q->Cancel();
                ev->accept();
            } else {
                ev->ignore();   // the window's Esc
            }
            return;
        }
        if (edita && state() != QAbstractItemView::EditingState) {
            const bool ctrl = ev->modifiers() & Qt::ControlModifier;
            switch (ev->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                ProximaColunaEditavel();
                ev->accept();
                return;
            case Qt::Key_Down:
                if (q->RecNo() >= q->RecordCount() && AllowInsert && !ReadOnly) {
                    AcrescentaLinha();
                    ev->accept();
                    return;
                }
                break;
            case Qt::Key_Up:
                if (q->State() == TZDataSetState::dsInsert && !q->Modified()) {
                    q->Cancel();
                    ev->accept();
                    return;
                }
                break;
            case Qt::Key_Insert:
                if (AllowInsert && !ReadOnly) {
                    q->Insert();
                    ev->accept();
                    return;
                }
                break;
            case Qt::Key_Delete:
                if (ctrl) {
                    ConfirmaExclusao();
                    ev->accept();
                    return;
                }
                break;
            default:
                break;
            }
        }
    } catch (const Exception& e) {
        MostraErro(e);
        ev->accept();
        return;
    }
    QTableView::keyPressEvent(ev);
}

void TZGrade::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in a cell editor: the value is in, and the cursor goes to the next column.
    const bool avanca = hint == QAbstractItemDelegate::SubmitModelCache;
    QTableView::closeEditor(editor, avanca ? QAbstractItemDelegate::NoHint : hint);
    if (!avanca)
        return;
    try {
        ProximaColunaEditavel();
    } catch (const Exception& e) {
        MostraErro(e);
    }
}

void TZGrade::VaiParaCampo(const QString& campo)
{
    if (!m_modelo)
        return;
    for (int s = 0; s < m_modelo->columnCount(); ++s) {
        const int c = m_modelo->CampoDaColuna(s);
        if (c >= 0 && DataSet()->Fields(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(m_modelo->index(qMax(0, currentIndex().row()), s));
            return;
        }
    }
}

// ---------------------------------------------------------------- INI layout

// Section content: Colunas=n, then 1..n = FIELD|width. Written through the program's INI
// file class, which keeps the order and the other lines of the shared file.
void TZGrade::SaveToIniFile()
{
    if (IniAttributes.FileName.isEmpty() || IniAttributes.SectionName.isEmpty())
        return;
    try {
        TIniFile ini(IniAttributes.FileName);
        const QString& secao = IniAttributes.SectionName;
        ini.EraseSection(secao);
        ini.WriteInteger(secao, QStringLiteral("Colunas"), m_colunas.size());
        for (int i = 0; i < m_colunas.size(); ++i)
            ini.WriteString(secao, QString::number(i + 1), m_colunas[i].campo + QLatin1Char('|') + QString::number(m_colunas[i].largura));
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Não foi possível gravar a configuração da grade em \"%1\".").arg(IniAttributes.FileName));
    }
}

void TZGrade::LoadFromIniFile()
{
    if (IniAttributes.FileName.isEmpty() || IniAttributes.SectionName.isEmpty())
        return;
    TIniFile ini(IniAttributes.FileName);
    const QString& secao = IniAttributes.SectionName;
    bool ok = false;
    const int n = ini.ReadString(secao, QStringLiteral("Colunas"), QString()).trimmed().toInt(&ok);
    if (!ok || n <= 0 || n > 1000)
        return;
    QVector<TZColunaGrade> nova;
    for (int i = 1; i <= n; ++i) {
        const QStringList p = ini.ReadString(secao, QString::number(i), QString()).split(QLatin1Char('|'));
        if (p.size() != 2)
            continue;
        bool okLargura = false;
        const int largura = p[1].trimmed().toInt(&okLargura);
        const int j = IndiceColuna(p[0].trimmed());
        if (!okLargura || largura <= 0 || largura > 1000 || j < 0)
            continue;
        bool repetida = false;
        for (const TZColunaGrade& c : nova)
            repetida = repetida || c.campo.compare(m_colunas[j].campo, Qt::CaseInsensitive) == 0;
        if (repetida)
            continue;
        TZColunaGrade c = m_colunas[j];
        c.largura = largura;
        nova << c;
    }
    if (nova.isEmpty())
        return;
    // Columns the stored layout does not know stay, after the stored ones.
    for (const TZColunaGrade& c : m_colunas) {
        bool tem = false;
        for (const TZColunaGrade& d : nova)
            tem = tem || d.campo.compare(c.campo, Qt::CaseInsensitive) == 0;
        if (!tem)
            nova << c;
    }
    m_colunas = nova;
    Reaplica();
}

// ---------------------------------------------------------------- indicator button

void TZGrade::SetIndicatorButton(QAbstractButton* botao)
{
    m_botao = botao;
    if (botao) {
        botao->setParent(this);
        // The corner holds the button whole.
        verticalHeader()->setMinimumWidth(botao->width());
        horizontalHeader()->setMinimumHeight(botao->height());
        botao->move(frameWidth(), frameWidth());
        botao->show();
        botao->raise();
    }
}

void TZGrade::resizeEvent(QResizeEvent* ev)
{
    QTableView::resizeEvent(ev);
    if (m_botao)
        m_botao->raise();
}

// ---------------------------------------------------------------- export

namespace {
struct Tabela {
    QStringList titulos;
    QVector<bool> numerica;
    QVector<int> larguras;
    QVector<QStringList> linhas;
};

bool ValorNumerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

QString Html(QString s) { return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<BR>")); }

QString Sylk(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.replace(QLatin1Char('"'), QStringLiteral("\"\"")).replace(QLatin1Char(';'), QStringLiteral(";;"));
}
} // namespace

void TZGrade::Exporta()
{
    TZQuery* q = DataSet();
    if (!q || !q->Active() || !m_modelo)
        throw Exception(QStringLiteral("A grade não tem dados para exportar."));
    const int opcoes = ExportOptions.Options;
    const bool numeros = (opcoes & esoShowRecNo) != 0;

    // The columns as shown: visible ones in screen order.
    Tabela t;
    QVector<int> campos;
    for (const QString& nome : CamposMostrados()) {
        const int i = q->IndiceCampo(nome);
        const int c = IndiceColuna(nome);
        campos << i;
        t.titulos << (c >= 0 ? QString(m_colunas[c].titulo).replace(QLatin1Char('~'), QLatin1Char(' ')) : q->Fields(i).DisplayLabel);
        t.larguras << (c >= 0 ? m_colunas[c].largura : 10);
        t.numerica << (q->Fields(i).DataType() == QMetaType::Double || q->Fields(i).DataType() == QMetaType::Int
                       || q->Fields(i).DataType() == QMetaType::LongLong);
    }
    // The footers as shown, when asked for and when the grid has any.
    QStringList rodape;
    const bool comRodape = (opcoes & esoShowFooter) && TemRodape();
    if (comRodape)
        for (int k = 0; k < campos.size(); ++k)
            rodape << TextoRodape(q->Fields(campos[k]).FieldName());
    QVector<QVector<QVariant>> brutos;
    for (int r = 0; r < q->RecordCount(); ++r) {
        QStringList linha;
        QVector<QVariant> bruto;
        for (int k = 0; k < campos.size(); ++k) {
            int coluna = -1;
            for (int s = 0; s < m_modelo->columnCount(); ++s)
                if (m_modelo->CampoDaColuna(s) == campos[k])
                    coluna = s;
            const TZEditorColuna* e = EditorColuna(q->Fields(campos[k]).FieldName());
            // A picture column writes its value.
            if (e && e->tipo == TZEditorColuna::ecFigura)
                linha << TextoExibicaoCampo(q->Fields(campos[k]), q->ValorLinha(r, campos[k]));
            else
                linha << m_modelo->data(m_modelo->index(r, coluna), Qt::DisplayRole).toString();
            bruto << q->ValorLinha(r, campos[k]);
        }
        t.linhas << linha;
        brutos << bruto;
    }

    QSaveFile arquivo(ExportOptions.FileName);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(ExportOptions.FileName, arquivo.errorString()));
    QTextStream out(&arquivo);
    const QString fim = QStringLiteral("\r\n");
    const QString titulo = ExportOptions.Title.isEmpty() ? window()->windowTitle() : ExportOptions.Title;

    if (ExportOptions.ExportType == etHtml) {
        out.setEncoding(QStringConverter::Utf8);
        out << "<HTML>" << fim << "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"
            << "<TITLE>" << Html(titulo) << "</TITLE></HEAD>" << fim << "<BODY>" << fim;
        if ((opcoes & esoShowTitle) && !titulo.isEmpty())
            out << "<H3>" << Html(titulo) << "</H3>" << fim;
        out << "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=2>" << fim;
        if (opcoes & esoShowHeader) {
            out << "<TR BGCOLOR=\"#C0C0C0\">";
            if (numeros)
                out << "<TH></TH>";
            for (const QString& s : t.titulos)
                out << "<TH>" << Html(s) << "</TH>";
            out << "</TR>" << fim;
        }
        for (int r = 0; r < t.linhas.size(); ++r) {
            const bool alterna = (opcoes & esoShowAlternating) && r % 2 == 1;
            out << (alterna ? "<TR BGCOLOR=\"#F0F0F0\">" : "<TR>");
            if (numeros)
                out << "<TD>" << r + 1 << "</TD>";
            for (int k = 0; k < t.linhas[r].size(); ++k)
                out << (t.numerica[k] ? "<TD ALIGN=RIGHT>" : "<TD>") << Html(t.linhas[r][k]) << "</TD>";
            out << "</TR>" << fim;
        }
        if (comRodape) {
            out << "<TR BGCOLOR=\"#C0C0C0\">";
            if (numeros)
                out << "<TD></TD>";
            for (int k = 0; k < rodape.size(); ++k)
                out << (t.numerica[k] ? "<TD ALIGN=RIGHT>" : "<TD>") << Html(rodape[k]) << "</TD>";
            out << "</TR>" << fim;
        }
        out << "</TABLE>" << fim << "</BODY>" << fim << "</HTML>" << fim;
    } else if (ExportOptions.ExportType == etSylk) {
        // SYLK has no encoding mark; spreadsheets read it in the Windows code page.
        out.setEncoding(QStringConverter::Latin1);
        out << "ID;PWXL;N;E" << fim;
        const int desloc = numeros ? 1 : 0;
        if (opcoes & esoBestColFit) {
            for (int k = 0; k < t.titulos.size(); ++k) {
                int w = qMax(t.larguras[k], int(t.titulos[k].size()));
                for (const QStringList& l : t.linhas)
                    w = qMax(w, int(l[k].size()));
                out << "F;W" << k + 1 + desloc << ' ' << k + 1 + desloc << ' ' << qMin(w + 1, 255) << fim;
            }
        }
        int y = 0;
        if (opcoes & esoShowHeader) {
            ++y;
            for (int k = 0; k < t.titulos.size(); ++k)
                out << "C;Y" << y << ";X" << k + 1 + desloc << ";K\"" << Sylk(t.titulos[k]) << '"' << fim;
        }
        for (int r = 0; r < t.linhas.size(); ++r) {
            ++y;
            if (numeros)
                out << "C;Y" << y << ";X1;K" << r + 1 << fim;
            for (int k = 0; k < t.linhas[r].size(); ++k) {
                const QVariant& v = brutos[r][k];
                if (v.isNull() || !v.isValid() || t.linhas[r][k].isEmpty())
                    continue;
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                out << "C;Y" << y << ";X" << k + 1 + desloc << ";K";
                if ((ValorNumerico(v) || t.numerica[k]) && ok)
                    out << QString::number(d, 'g', 15);
                else
                    out << '"' << Sylk(t.linhas[r][k]) << '"';
                out << fim;
            }
        }
        if (comRodape) {
            ++y;
            for (int k = 0; k < rodape.size(); ++k)
                if (!rodape[k].isEmpty())
                    out << "C;Y" << y << ";X" << k + 1 + desloc << ";K\"" << Sylk(rodape[k]) << '"' << fim;
        }
        out << "E" << fim;
    } else {
        out.setEncoding(QStringConverter::Utf8);
        const QString& sep = ExportOptions.Delimiter;
        const bool aspas = (opcoes & esoDblQuoteFields) != 0;
        QVector<int> w;
        for (int k = 0; k < t.titulos.size(); ++k) {
            int m = (opcoes & esoShowHeader) ? int(t.titulos[k].size()) : 0;
            for (const QStringList& l : t.linhas)
                m = qMax(m, int(l[k].size()));
            if (comRodape)
                m = qMax(m, int(rodape[k].size()));
            w << m + (aspas ? 2 : 0);
        }
        auto linha = [&](const QStringList& valores, bool cabecalho) {
            QString s;
            for (int k = 0; k < valores.size(); ++k) {
                QString v = valores[k];
                if (aspas)
                    v = QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
                if (sep.isEmpty()) {
                    // Columns of fixed width, one blank apart; numbers to the right.
                    v = !cabecalho && t.numerica[k] ? v.rightJustified(w[k]) : v.leftJustified(w[k]);
                    if (k > 0)
                        s += QLatin1Char(' ');
                } else if (k > 0) {
                    s += sep;
                }
                s += v;
            }
            if (sep.isEmpty())
                while (s.endsWith(QLatin1Char(' ')))
                    s.chop(1);
            out << s << fim;
        };
        if ((opcoes & esoShowTitle) && !titulo.isEmpty())
            out << titulo << fim;
        if (opcoes & esoShowHeader)
            linha(t.titulos, true);
        for (const QStringList& l : t.linhas)
            linha(l, false);
        if (comRodape)
            linha(rodape, false);
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !arquivo.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(ExportOptions.FileName, arquivo.errorString()));
}
