/*
 * Shared helpers for windows that register purchase documents: they build, fill and colour
 * controls, keep the documents grid to searching, handle instalments and compose the SQL text for
 * cached updates. For instalments, ParcelaDocumento replaces the rows with the dialog's
 * suggestions, a callback numbers them, and GravaParcelasNovas stamps the document key on them and
 * applies them. The statements for that last step come from DefineGravacaoParcelas. Routines that
 * move through or refill the instalments switch off the caller's eventos flag and put its former
 * value back, so the caller's handlers can tell these changes from typing.
 */
#include "ZVUCDComum.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVUConcorrencia.h"
#include "ZVDDOMIN.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVRtf.h"
#include "ZVUCDFRE.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

namespace ZVRegistro {

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }

// The editors of the documents grid: read-only as they are polished, typing dropped.
class TFiltroSoBusca : public QObject {
public:
    // The grid owns the filter, so m_grade stays valid for as long as the filter exists.
    explicit TFiltroSoBusca(TZGrade* grade) : QObject(grade), m_grade(grade) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // Cell editors are children of the viewport, which receives this event once such a child
        // has been polished. An editor may be a line edit or only contain one; findChildren leaves
        // out the widget itself, so it is added separately.
        if (evento->type() == QEvent::ChildPolished && objeto == m_grade->viewport()) {
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(evento)->child())) {
                QList<QLineEdit*> linhas = w->findChildren<QLineEdit*>();
                if (auto* ed = qobject_cast<QLineEdit*>(w))
                    linhas << ed;
                for (QLineEdit* ed : linhas) {
                    ed->setReadOnly(true);
                    ed->installEventFilter(this);
                }
            }
            // The viewport must still handle the event itself.
            return false;
        }
        if (evento->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(objeto) &&
            m_grade->isAncestorOf(static_cast<QWidget*>(objeto))) {
            const QString texto = static_cast<QKeyEvent*>(evento)->text();
            // Only printable text is dropped. Arrows and function keys carry no text, and Enter or
            // Ctrl+C give control characters, so moving, confirming and copying still work.
            if (!texto.isEmpty() && texto.at(0).isPrint())
                return true;
        }
        return false;
    }

private:
    TZGrade* m_grade;
};

// F4 on a combo of the key bar: the window's search, while its button is enabled.
class TFiltroF4Busca : public QObject {
public:
    // The filter belongs to dono and keeps its own copy of the action.
    TFiltroF4Busca(QObject* dono, QToolButton* busca, std::function<void()> acao) : QObject(dono), m_busca(busca), m_acao(std::move(acao)) {}

protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Combinations such as Alt+F4 pass through. While the button is disabled F4 also passes,
        // and the combo then opens its list as usual.
        if (k->key() != Qt::Key_F4 || k->modifiers() != Qt::NoModifier || !m_busca->isEnabled())
            return false;
        m_acao();
        // Consumes the key, so the combo does not open its list on top of the search.
        return true;
    }

private:
    QToolButton* m_busca;
    std::function<void()> m_acao;
};
} // namespace

const QColor CorInfo(255, 255, 225);

// ---- controls

void Tag(QWidget* w, int tag) { w->setProperty("Tag", tag); }

QLineEdit* Edicao(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Replaces the list and leaves nothing selected, with signals blocked so that change handlers do
// not run. Texts and codes pair up by position: with three texts and two codes, the third item
// gets an empty code.
void Itens(QComboBox* c, const QStringList& textos, const QStringList& valores)
{
    const QSignalBlocker b(c);
    c->clear();
    for (int i = 0; i < textos.size(); ++i)
        c->addItem(textos[i], valores.value(i));
    c->setCurrentIndex(-1);
}

void PreencheDominio(QComboBox* c, int indice)
{
    const QSignalBlocker b(c);
    PreencheComboDominio(c, indice);
    c->setCurrentIndex(-1);
}

// The combo must be filled beforehand, by Itens or PreencheDominio for example, because its
// present items become the list of values for the binding. They are copied out first, as binding
// rebuilds the list.
void VinculaCombo(QComboBox* c, TZQuery* q, const QString& campo)
{
    QStringList textos, valores;
    for (int i = 0; i < c->count(); ++i) {
        textos << c->itemText(i);
        valores << c->itemData(i).toString();
    }
    VinculaCampo(c, q, campo)->DefineValoresCombo(textos, valores);
    // The binding fills the list again with its texts only: each item keeps its code, which
    // the defaults look up.
    for (int i = 0; i < valores.size() && i < c->count(); ++i)
        c->setItemData(i, valores[i]);
}

// Reads from the query's current row to its end and leaves it there, so the query must stand on
// its first row when this is called. A closed query gives an empty list. Each item shows code and
// description but carries CODTAB as its data.
void PreencheCfops(QComboBox* c, TZQuery* cfops)
{
    const QSignalBlocker b(c);
    c->clear();
    for (TZQuery* q = cfops; q->Active() && !q->Eof(); q->Next())
        c->addItem(q->FieldByName(N("CODCFO")).AsString() + N(" - ") + q->FieldByName(N("DESCFO")).AsString(),
                   q->FieldByName(N("CODTAB")).AsString());
    c->setCurrentIndex(-1);
}

void SerieEmMaiusculas(QLineEdit* e)
{
    // textEdited fires for typing but not for setText, so the correction does not call itself
    // again. setText moves the cursor to the end, which is why the position is saved and put back.
    // Trimming waits until editing finishes.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        }
    });
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(e->text().trimmed()); });
}

// The colour comes from the application palette, not from the widget, so earlier colouring has no
// effect on the result. Passing Base therefore restores the normal background.
void Cor(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(papel));
    w->setPalette(p);
}

void CorInformacao(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, CorInfo);
    w->setPalette(p);
}

// Walks all descendants, not just direct children, and changes the background alone; whether a
// field can be edited is not touched here.
void ColoreCamposSomenteLeitura(QWidget* container, bool somenteLeitura)
{
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (w->property("Tag").toInt() >= 1)
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
            qobject_cast<TZRichEdit*>(w) || qobject_cast<TZGrade*>(w))
            Cor(w, somenteLeitura ? QPalette::Window : QPalette::Base);
    }
}

// Records the state as a property on line and date edits and does not call setReadOnly. Combos,
// rich text and grids are left out, although ColoreCamposSomenteLeitura colours them.
void TravaSomenteLeitura(QWidget* container, bool somenteLeitura)
{
    for (QWidget* w : container->findChildren<QWidget*>())
        if (w->property("Tag").toInt() < 1 && (qobject_cast<QLineEdit*>(w) || qobject_cast<QDateEdit*>(w)))
            w->setProperty("TravaSomenteLeitura", somenteLeitura);
}

void F4BuscaNosCombos(std::initializer_list<QComboBox*> combos, QToolButton* busca, const std::function<void()>& acao)
{
    // Each combo gets a filter of its own, owned by the combo and destroyed with it.
    for (QComboBox* c : combos)
        c->installEventFilter(new TFiltroF4Busca(c, busca, acao));
}

// Throws when the document's supplier, series, subseries and number are already recorded, naming
// the type found; an empty type means the key is free. A field absent from the query is passed as
// an empty string.
void RecusaNotaGravadaPorOutro(TZConnection& conexao, TZQuery& documento)
{
    const auto valor = [&](const char* n) {
        const TZField* f = documento.FindField(QString::fromLatin1(n));
        return f ? f->AsString() : QString();
    };
    const QString tipo = DocumentoCompraGravado(conexao, valor("FILFOR"), valor("CODFOR"), valor("CODSER"), valor("SUBSER"),
                                                valor("NUMNOT"));
    if (!tipo.isEmpty())
        throw Exception(QStringLiteral("Este documento já existe como ") + tipo);
}

// Runs an action at the edge of the interface. EAbort ends it silently and has its own handler
// ahead of Exception, whose message is shown. Exceptions of other types pass through to the
// caller.
void Protegido(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

bool Editando(const TZQuery* q)
{
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}

// Returns the new controls through the reference parameters. The group boxes already belong to
// pagina, but the returned layout has no parent, so the caller must add it to one.
QHBoxLayout* MontaJurosMulta(QWidget* pagina, QLineEdit*& vltxju, QComboBox*& incoju, QComboBox*& intpju, QComboBox*& moejur,
                             QComboBox*& intpmu, QLineEdit*& vltxmu)
{
    auto* linha = new QHBoxLayout;
    auto* gj = new QGroupBox(N("Juros"), pagina);
    auto* fj = new QFormLayout(gj);
    vltxju = Edicao(gj, "DBVLTXJU");
    incoju = Combo(gj, "DBINCOJU");
    intpju = Combo(gj, "DBINTPJU");
    moejur = Combo(gj, "DBMOEJUR");
    fj->addRow(N("Valor"), vltxju);
    fj->addRow(N("Correção Cambial"), incoju);
    fj->addRow(N("Tipo"), intpju);
    fj->addRow(N("Moeda"), moejur);
    auto* gm = new QGroupBox(N("Multa"), pagina);
    auto* fm = new QFormLayout(gm);
    intpmu = Combo(gm, "DBINTPMU");
    vltxmu = Edicao(gm, "DBVLTXMU");
    fm->addRow(N("Tipo"), intpmu);
    fm->addRow(N("Valor"), vltxmu);
    linha->addWidget(gj);
    linha->addWidget(gm);
    return linha;
}

// ---- the documents grid

void DocumentosSoPelaBusca(TZGrade* grade) { grade->viewport()->installEventFilter(new TFiltroSoBusca(grade)); }

void FiguraSituacaoDocumentos(TZGrade* grade)
{
    // "E" gives figure 50 and "C" gives 9; everything else, a null value included, gives 24.
    grade->DefineColunaFigura(N("FLGEST"), [](const QVariant& v) {
        const QString s = v.toString();
        return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : 24;
    });
}

// Closes the open cell editor without asking the delegate to commit, so the typed text is dropped.
// If the current cell has no widget, it climbs from the focused widget to the direct child of the
// viewport; a focus outside the grid ends at null and nothing happens.
void FechaEditorSemTexto(TZGrade* grade)
{
    QWidget* editor = grade->indexWidget(grade->currentIndex());
    if (!editor) {
        editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != grade->viewport())
            editor = editor->parentWidget();
    }
    if (editor)
        emit grade->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- instalments

TTotaisParcelas NumeraParcelasDocumento(TZQuery* pag, bool renumera, bool& eventos)
{
    TTotaisParcelas t;
    if (!pag->Active())
        return t;
    const bool antes = eventos;
    eventos = false;
    if (Editando(pag))
        pag->Post();
    const TZBookmark marca = pag->GetBookmark();
    pag->DisableControls();
    // Runs on every exit, exceptions included. The row is restored before the controls are
    // enabled, so they refresh on the user's row, and eventos gets its former value back, not
    // simply true.
    const auto volta = qScopeGuard([&] {
        pag->GotoBookmark(marca);
        pag->EnableControls();
        eventos = antes;
    });
    auto soma = [pag](const char* campo, Currency& total) {
        // These columns are optional: one that the query lacks adds nothing to its total.
        if (TZField* f = pag->FindField(N(campo)))
            total += f->AsCurrency();
    };
    int n = 0;
    for (pag->First(); !pag->Eof(); pag->Next()) {
        const QString numero = NumeroParcelaFrete(++n);
        // Rows that already have the right number are not edited, so they do not become pending
        // changes. The SUBPAR value includes a leading space, which the comparison needs.
        if (renumera && (pag->FieldByName(N("NUMPAR")).AsString() != numero || pag->FieldByName(N("SUBPAR")).AsString() != QLatin1String(" 0"))) {
            pag->Edit();
            pag->FieldByName(N("NUMPAR")).SetAsString(numero);
            pag->FieldByName(N("SUBPAR")).SetAsString(N(" 0"));
            pag->Post();
        }
        t.parcelas += pag->FieldByName(N("VLRPAR")).AsCurrency();
        soma("VLRPGT", t.pago);
        soma("VLRDES", t.descontos);
        soma("VLRDIF", t.diferencas);
    }
    return t;
}

bool VencimentosEmOrdemParcelas(const TZQuery* pag)
{
    QVector<QDate> datas;
    if (pag->Active())
        for (int l = 0; l < pag->RecordCount(); ++l) {
            // Reads by row index, so the query's current row does not move. The value may arrive
            // as a date or as a date with time; both are reduced to the date.
            const QVariant v = pag->ValorLinha(l, pag->IndiceCampo(N("DATVEN")));
            datas << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
        }
    return VencimentosEmOrdemFrete(datas);
}

// Returns true when a row was removed. A row still being inserted is only cancelled, since it was
// never posted; this is also why an empty query is accepted in that state.
bool ExcluiParcelaDocumento(TZQuery* pag, bool editaAntes)
{
    if (!pag->Active() || (pag->IsEmpty() && pag->State() != TZDataSetState::dsInsert))
        return false;
    if (pag->State() == TZDataSetState::dsInsert) {
        pag->Cancel();
        return true;
    }
    if (editaAntes && pag->State() == TZDataSetState::dsBrowse)
        pag->Edit();
    pag->Delete();
    return true;
}

// Replaces all instalments with those the dialog suggests. Everything that can refuse the list
// comes before the first change, so cancelling, an unreadable entry or too many entries leave the
// present rows alone. The reabre callback must leave pag open, as rows are appended right after
// it.
void ParcelaDocumento(TZQuery* doc, TZQuery* pag, TZGrade* grade, bool& eventos,
                      const std::function<void(const QString& codfil, const QString& sequen)>& reabre,
                      const std::function<void()>& numera)
{
    if (!doc->Active())
        return;
    // 1. The dialog decides number, interval and remainder.
    const std::optional<QStringList> lista =
        TfrmParcela::GeraParcelas(0, 0, 0, doc->FieldByName(N("VLRLIQ")).AsCurrency(),
                                  doc->FieldByName(N("DATCMP")).AsDateTime().date());
    if (!lista)
        return;
    // Every entry is read first: one that cannot be read leaves the instalments as they were.
    QList<QPair<QDate, Currency>> lidas;
    for (const QString& entrada : *lista) {
        QDate vencimento;
        Currency valor;
        if (!LeEntradaParcela(entrada, vencimento, valor)) {
            MostraMensagem(N("Parcela sugerida inválida: \"%1\". Nenhuma parcela foi incluída.").arg(entrada), QStringLiteral("Erro"), 0);
            return;
        }
        lidas.append({vencimento, valor});
    }
    if (lidas.size() > MaximoParcelasFrete) {
        MostraMensagem(TextoMaximoParcelasFrete() + N(" Nenhuma parcela foi incluída."), QStringLiteral("Erro"), 0);
        return;
    }
    // 2. What was typed is replaced.
    if (pag->Active()) {
        // The row being edited is cancelled first, and then the cached changes of the other rows
        // are thrown away.
        if (pag->State() != TZDataSetState::dsBrowse)
            pag->Cancel();
        pag->CancelUpdates();
    }
    reabre(doc->FieldByName(N("CODFIL")).AsString(), doc->FieldByName(N("SEQUEN")).AsString());
    // 3.
    {
        const bool antes = eventos;
        // Keeps the caller's handlers from reacting to each appended row. The guard ends with this
        // block, so events and controls are back on before numera runs.
        eventos = false;
        pag->DisableControls();
        const auto volta = qScopeGuard([&] {
            pag->EnableControls();
            eventos = antes;
        });
        for (const auto& [vencimento, valor] : lidas) {
            // The new rows hold only due date and amount; numera supplies the numbers, and
            // GravaParcelasNovas the document key.
            pag->Append();
            pag->FieldByName(N("DATVEN")).SetAsDateTime(vencimento.startOfDay());
            pag->FieldByName(N("VLRPAR")).SetValue(valor.ParaVariant());
            pag->Post();
        }
    }
    // 4.
    numera();
    pag->First();
    grade->VaiParaCampo(N("VLRPAR"));
    grade->setFocus();
}

void ExibeLancamentosDocumento(TZQuery* doc)
{
    if (!doc->Active() || doc->IsEmpty())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("COM"), doc->FieldByName(N("CODFIL")).AsString(),
                                                    doc->FieldByName(N("SEQUEN")).AsString(), QString(), QString());
}

void TrataErroGravacaoDocumento(TZQuery& doc, const Exception& e)
{
    // A registered handler takes precedence and the plain message is the fallback. An EAbort from
    // the handler ends the treatment quietly, while its other exceptions propagate.
    if (const TTratamentoErroAtualizacao& trata = TratamentoErroAtualizacaoPadrao()) {
        try {
            trata(doc, e);
        } catch (const EAbort&) {
        }
    } else {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

// ---- data modules

QStringList ListaColunas(const char* colunas)
{
    QStringList l;
    for (const QString& c : QString::fromLatin1(colunas).split(QLatin1Char(','), Qt::SkipEmptyParts))
        l << c.trimmed();
    return l;
}

// Returns the statement line by line, each column matched with a parameter of the same name:
// CODFIL and SEQUEN give "(CODFIL, SEQUEN)" and "(:CODFIL, :SEQUEN)".
QStringList SqlInsercao(const QString& tabela, const QStringList& colunas)
{
    QStringList params;
    for (const QString& c : colunas)
        params << QLatin1Char(':') + c;
    return {QStringLiteral("INSERT INTO %1").arg(tabela), QStringLiteral("  (%1)").arg(colunas.join(QStringLiteral(", "))),
            QStringLiteral("VALUES"), QStringLiteral("  (%1)").arg(params.join(QStringLiteral(", ")))};
}

// The prefix selects which key value finds the row. With "OLD_", NUMPAR gives "NUMPAR =
// :OLD_NUMPAR", so a row whose key changed is still found by its former value; an empty prefix
// searches by the current one. At least one key is required, or the WHERE clause has no condition.
QStringList SqlAlteracao(const QString& tabela, const QStringList& colunas, const QStringList& chaves, const QString& prefixo)
{
    QStringList sets, cond;
    for (const QString& c : colunas)
        sets << QStringLiteral("%1 = :%1").arg(c);
    for (const QString& c : chaves)
        cond << QStringLiteral("%1 = :%2%1").arg(c, prefixo);
    return {QStringLiteral("UPDATE %1 SET").arg(tabela), QStringLiteral("  ") + sets.join(QStringLiteral(", ")),
            QStringLiteral("WHERE ") + cond.join(QStringLiteral(" AND "))};
}

QStringList SqlExclusao(const QString& tabela, const QStringList& chaves)
{
    QStringList cond;
    for (const QString& c : chaves)
        cond << QStringLiteral("%1 = :OLD_%1").arg(c);
    return {QStringLiteral("DELETE FROM %1").arg(tabela), QStringLiteral("WHERE ") + cond.join(QStringLiteral(" AND "))};
}

// Closes the query before setting its parameters, so the rows reflect the new values. Parameters
// not listed keep what they had.
void ReabreConsulta(TZQuery* q, std::initializer_list<std::pair<const char*, QString>> parametros)
{
    q->Close();
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(N(nome)).SetAsString(valor);
    q->Open();
}

TZELVARUpdateSQL* DefineVinculoDocumentos(TZQuery* item, const char* colunasVinculo)
{
    auto* up = new TZELVARUpdateSQL(item->parent());
    item->SetUpdateObject(up);
    // Insert and modify share one UPDATE: a row added to this list links a document that already
    // exists in ZV_COM and does not create one. The key has no OLD_ prefix, so the row's current
    // CODFIL and SEQUEN decide which document is updated.
    const QStringList vinculo = SqlAlteracao(N("ZV_COM"), ListaColunas(colunasVinculo), {N("CODFIL"), N("SEQUEN")}, QString());
    up->ModifySQL().Assign(vinculo);
    up->InsertSQL().Assign(vinculo);
    item->KeyFields = N("CODFIL;SEQUEN");
    item->AdicionaCampoMemoria(N("VLRCOR"), QMetaType::Double);
    return up;
}

// With cache set, posted changes stay in the query until ApplyUpdates and can be dropped with
// CancelUpdates.
TZQuery* CriaConsultaModulo(TZConnection* conexao, QObject* dono, const char* nome, bool cache)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    q->CachedUpdates = cache;
    return q;
}

// Works on the fields of an open query, so it has to be called after opening. The VIRTUAL column
// stays writable even under protection, and passing false makes all fields writable again.
void ProtegeCamposDocumentos(TZQuery* item, bool protege)
{
    if (!item->Active())
        return;
    const QString virtual_ = AjustaNomeBanco(N("VIRTUAL"));
    for (int i = 0; i < item->FieldCount(); ++i)
        item->Fields(i).ReadOnly = protege && item->Fields(i).FieldName().compare(virtual_, Qt::CaseInsensitive) != 0;
}

void DefineGravacaoParcelas(TZELVARUpdateSQL* up)
{
    const QStringList colunas =
        ListaColunas("CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, DATVEN, CODAUT, CODPRO, CODUSU, FILAUT, FILDOP, FILPRO, FILUSU, SEQDOP,"
                     "ATU_EM, DATPGT, DATPRX, CODBCO, SIGNAT, VLRDES, VLRDIF, VLRPAR, VLRPGT, DUMMY, CONPGT, DOCPGT");
    // These columns are also in the SET list, because renumbering changes NUMPAR. The update
    // writes the new number and finds the row by the old one.
    const QStringList chave = ListaColunas("CODFIL, SEQUEN, NUMPAR, SUBPAR");
    up->InsertSQL().Assign(SqlInsercao(N("ZV_PAG"), colunas));
    up->ModifySQL().Assign(SqlAlteracao(N("ZV_PAG"), colunas, chave, N("OLD_")));
    up->DeleteSQL().Assign(SqlExclusao(N("ZV_PAG"), chave));
}

// Gives each instalment the saved document's key, status "A", time and user, and then sends them
// to the database. The document's CODFIL and SEQUEN must therefore be final before this call.
void GravaParcelasNovas(TZQuery* pag, const QString& codfil, const QString& sequen, const QDateTime& agora,
                        const QString& filialUsuario, const QString& codigoUsuario)
{
    pag->CheckBrowseMode();
    pag->DisableControls();
    {
        // The inner block turns the controls back on before ApplyUpdates, even when a Post throws.
        const auto volta = qScopeGuard([pag] { pag->EnableControls(); });
        for (pag->First(); !pag->Eof(); pag->Next()) {
            pag->Edit();
            pag->FieldByName(N("CODFIL")).SetAsString(codfil);
            pag->FieldByName(N("SEQUEN")).SetAsString(sequen);
            pag->FieldByName(N("FLGEST")).SetAsString(N("A"));
            pag->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
            pag->FieldByName(N("FILUSU")).SetAsString(filialUsuario);
            pag->FieldByName(N("CODUSU")).SetAsString(codigoUsuario);
            AtualizaSignat(true, pag->FieldByName(N("SIGNAT")));
            pag->Post();
        }
    }
    pag->ApplyUpdates();
}

} // namespace ZVRegistro
