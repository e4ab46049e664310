// TfrmPromocoes: editing the rows of the working set (the grid's editors, the toolbar,
// replicate, field changes).
//
// What a person types in the grid reaches these handlers through the grid's cell-change
// signal (GridPromocoesFieldChanged); code that fills rows writes the fields directly and sets
// nothing off. The search buttons of the reference, base-reference and lot editors run
// BotaoEditor; Enter on an empty reference or base reference, and Ctrl+F4 anywhere in the
// window, are caught by a key filter on the window and on the grid's line editors.
#include "ZvfPromo.h"

#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVFLCLOT.h"
#include "ZVFLCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZvdPromo.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>
#include <functional>

// What a row filled by base reference hands on to the rows of the other grade items.
struct TValoresMantidosPromo {
    QVariantMap valores;
    // The row's price table, when it names one: its key and what the row shows of it.
    bool tabela = false;
    QString tprfil;
    QVariant tprcod, despre, virpre;
};

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

// Writes a column of the current row even while the window keeps it read-only.
void EscreveCampo(TZQuery* q, const QString& nome, const QVariant& valor)
{
    TZField& campo = q->FieldByName(nome);
    const bool somenteLeitura = campo.ReadOnly;
    campo.ReadOnly = false;
    const auto volta = qScopeGuard([&campo, somenteLeitura] { campo.ReadOnly = somenteLeitura; });
    campo.SetValue(valor);
}

void EscreveCampo(TZQuery* q, const char* nome, const QVariant& valor) { EscreveCampo(q, QString::fromLatin1(nome), valor); }

QString Texto(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }

bool Vazio(TZQuery* q, const char* nome)
{
    const TZField& f = q->FieldByName(QString::fromLatin1(nome));
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// 'F' (and 'N' for a reference the view does not know) is an item sold without lots.
bool UsaLote(const QString& usalot) { return usalot != QLatin1String("F") && usalot != QLatin1String("N"); }

// The current row ready for writing: a first row on an empty set.
void EditaLinha(TZQuery* q)
{
    if (q->IsEmpty())
        q->Append();
    else
        q->Edit();
}

void RecalculaDesconto(TZQuery* q)
{
    EscreveCampo(q, "PERCDE", PercentualDescontoPromocao(q->FieldByName(QStringLiteral("PRECOV")).AsFloat(),
                                                  q->FieldByName(QStringLiteral("PRECOP")).AsFloat()));
}

void RecalculaPreco(TZQuery* q)
{
    EscreveCampo(q, "PRECOP", PrecoPromocaoPorDesconto(q->FieldByName(QStringLiteral("PRECOV")).AsFloat(),
                                                q->FieldByName(QStringLiteral("PERCDE")).AsFloat()));
}

const QStringList& CamposReplicaveis()
{
    static const QStringList c{"PRECOP", "QTDCPM", "QTDMIN", "DESPRE", "APEPGT", "DATINI", "DATVAL", "FILPRO", "PERCDE"};
    return c;
}

bool TipoReplicavel(const TZField& f)
{
    const int t = f.DataType();
    return t == QMetaType::QString || t == QMetaType::Bool || t == QMetaType::QTime || f.Numerico() || f.EhData();
}

// The window's key filter (see the file comment).
class TFiltroTeclasPromo : public QObject {
public:
    TFiltroTeclasPromo(QObject* dono, std::function<bool(QObject*, QEvent*)> filtro) : QObject(dono), m_filtro(std::move(filtro)) {}
    bool eventFilter(QObject* objeto, QEvent* evento) override { return m_filtro(objeto, evento); }

private:
    std::function<bool(QObject*, QEvent*)> m_filtro;
};
} // namespace

// ------------------------------------------------------------------ wiring

void TfrmPromocoes::ConectaEdicao()
{
    connect(btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(btExclui, &QToolButton::clicked, this, [this] { btExcluiClick(); });
    connect(btExcluiSelecionados, &QToolButton::clicked, this, [this] { btExcluiSelecionadosClick(); });
    connect(btMarcaTodas, &QToolButton::clicked, this, [this] { MarcaLinhas(1); });
    connect(btDesmarcaTodas, &QToolButton::clicked, this, [this] { MarcaLinhas(-1); });
    connect(btInverte, &QToolButton::clicked, this, [this] { MarcaLinhas(0); });
    connect(btReplicar, &QToolButton::clicked, this, [this] { Replica(false); });
    if (QMenu* menu = btReplicar->menu()) {
        if (auto* a = menu->findChild<QAction*>(QStringLiteral("miReplicarTodos")))
            connect(a, &QAction::triggered, this, [this] { Replica(true); });
        if (auto* a = menu->findChild<QAction*>(QStringLiteral("miReplicarMarcados")))
            connect(a, &QAction::triggered, this, [this] { Replica(false); });
    }
    connect(GridPromocoes->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        GridPromocoesFieldChanged(m_dm->quPromocoes->Fields(campo).FieldName().toUpper());
    });
    connect(GridPromocoes->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaReplicar(); });
    m_filtroEdicao = new TFiltroTeclasPromo(this, [this](QObject* o, QEvent* e) { return TeclaEdicao(o, e); });
    installEventFilter(m_filtroEdicao);
    // The line editors of the grid's cells get the key filter as they take the focus (also
    // while the window's children go, hence the guarded pointers).
    const QPointer<TZGrade> grade = GridPromocoes;
    const QPointer<QObject> filtro = m_filtroEdicao;
    connect(qApp, &QApplication::focusChanged, this, [grade, filtro](QWidget*, QWidget* agora) {
        auto* ed = qobject_cast<QLineEdit*>(agora);
        if (!ed || !grade || !filtro || !grade->viewport()->isAncestorOf(ed) || ed->property("zvTeclasPromo").toBool())
            return;
        ed->installEventFilter(filtro);
        ed->setProperty("zvTeclasPromo", true);
    });
}

// Ctrl+F4 on the window (taken before the window's own shortcuts); Enter on an empty reference
// or base reference editor. Every key that reaches the window refreshes the replicate button.
bool TfrmPromocoes::TeclaEdicao(QObject* objeto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride)
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (objeto == this) {
        TZQuery* q = m_dm->quPromocoes;
        const TZField* codmat = q->Active() ? q->FindField(QStringLiteral("CODMAT")) : nullptr;
        const bool selecao = k->key() == Qt::Key_F4 && k->modifiers() == Qt::ControlModifier && !m_pesquisa && codmat
                             && !codmat->ReadOnly;
        if (tipo == QEvent::ShortcutOverride) {
            if (selecao)
                k->accept();
            return selecao;
        }
        QMetaObject::invokeMethod(this, [this] { AtualizaReplicar(); }, Qt::QueuedConnection);
        if (selecao)
            SelecionaReferencias();
        return selecao;
    }
    auto* ed = qobject_cast<QLineEdit*>(objeto);
    if (tipo != QEvent::KeyPress || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || !ed
        || !ed->text().trimmed().isEmpty())
        return false;
    const QString campo = GridPromocoes->CampoSelecionado().toUpper();
    if (campo != QLatin1String("REFPRO") && campo != QLatin1String("REFBAS"))
        return false;
    const QPersistentModelIndex celula = GridPromocoes->currentIndex();
    EditaLinha(m_dm->quPromocoes);
    if (campo == QLatin1String("REFPRO"))
        SelecionaReferencias();
    else
        ConfirmaProduto(QString());
    FechaEditor(celula);
    return true;
}

// Closes the cell's editor, when it is still open, without taking its text in (the rows
// already hold what was chosen). Rows added or removed meanwhile have closed it already.
void TfrmPromocoes::FechaEditor(const QPersistentModelIndex& celula)
{
    if (!celula.isValid())
        return;
    if (QWidget* editor = GridPromocoes->indexWidget(celula))
        emit GridPromocoes->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmPromocoes::BotaoEditor(const QString& campo)
{
    const QPersistentModelIndex celula = GridPromocoes->currentIndex();
    if (campo == QLatin1String("REFPRO"))
        SelecionaReferencias();
    else if (campo == QLatin1String("REFBAS"))
        ConfirmaProduto(QString());
    else if (campo == QLatin1String("NUMLOT"))
        LocalizaLote(QString());
    FechaEditor(celula);
}

// ------------------------------------------------------------------ toolbar

void TfrmPromocoes::btIncluiClick()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    q->Append();
    MarcaColunasSomenteLeitura();
    DesligaDetalhe();
    GridPromocoes->setFocus();
}

// A stored promotion is never deleted here: both its dates become 01/01/1900, which hides it
// and keeps it for the save. A row made in this window is simply dropped.
void TfrmPromocoes::btExcluiClick()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active() || q->IsEmpty())
        return;
    if (q->State() != TZDataSetState::dsInsert && Texto(q, "NOVO") != QLatin1String("T")) {
        q->Edit();
        const QDateTime removida(DataPromocaoRemovida(), QTime(0, 0));
        EscreveCampo(q, "DATINI", removida);
        EscreveCampo(q, "DATVAL", removida);
        q->Post();
    } else {
        q->Delete();
    }
    if (!q->IsEmpty())
        Renumera();
    MostraDetalhe();
}

void TfrmPromocoes::btExcluiSelecionadosClick()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    q->DisableControls();
    {
        const auto volta = qScopeGuard([q] { q->EnableControls(); });
        const QDateTime removida(DataPromocaoRemovida(), QTime(0, 0));
        for (int i = 0; i < q->RecordCount();) {
            q->SetRecNo(i + 1);
            if (Texto(q, "VIRTUAL") != QLatin1String("T")) {
                ++i;
                continue;
            }
            const int antes = q->RecordCount();
            if (Texto(q, "NOVO") == QLatin1String("T")) {
                q->Delete();
            } else {
                q->Edit();
                EscreveCampo(q, "DATINI", removida);
                EscreveCampo(q, "DATVAL", removida);
                q->Post();
            }
            // A row still seen (no removal filter) is passed.
            if (q->RecordCount() == antes)
                ++i;
        }
    }
    if (!q->IsEmpty())
        Renumera();
    MostraDetalhe();
}

void TfrmPromocoes::MarcaLinhas(int modo)
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    const auto volta = qScopeGuard([q] { q->EnableControls(); });
    for (q->First(); !q->Eof(); q->Next()) {
        const bool marcada = Texto(q, "VIRTUAL") == QLatin1String("T");
        const bool nova = modo == 0 ? !marcada : modo > 0;
        q->Edit();
        q->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(nova ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    if (!marca.Vazio())
        q->GotoBookmark(marca);
}

// ------------------------------------------------------------------ the grade item

bool TfrmPromocoes::Confirma(const QString& referencia)
{
    QString ref = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref))
        return false;
    TZQuery* q = m_dm->quPromocoes;
    EditaLinha(q);
    const bool suspensa = m_suspendeReferencia;
    m_suspendeReferencia = true;
    const auto volta = qScopeGuard([this, suspensa] { m_suspendeReferencia = suspensa; });
    QVariantMap item;
    if (m_dm->ExisteProduto(ref, &item)) {
        EscreveCampo(q, "REFPRO", ref);
        for (const char* c : {"REFBAS", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "ITEDIV", "ITESUB", "DESMAT", "ESPMAT", "USALOT"})
            EscreveCampo(q, c, item.value(QString::fromLatin1(c)));
        EscreveCampo(q, "OLDREF", item.value(QStringLiteral("REFBAS")));
        const QVariant precov = item.value(QStringLiteral("PRECOV"));
        EscreveCampo(q, "PRECOV", precov.isNull() ? QVariant(0) : precov);
        // The lot belonged to the previous item.
        LimpaLote();
        q->FieldByName(QStringLiteral("NUMLOT")).ReadOnly = !UsaLote(item.value(QStringLiteral("USALOT")).toString());
    } else {
        for (const char* c : {"FILMAT", "CODMAT", "ITEDIV", "ITESUB", "ESPMAT", "DESMAT", "PRECOV"})
            EscreveCampo(q, c, QVariant());
        EscreveCampo(q, "USALOT", QStringLiteral("N"));
        LimpaLote();
        q->FieldByName(QStringLiteral("NUMLOT")).ReadOnly = true;
        MostraMensagem(S("Produto inválido!"), kAviso, 1);
        EscreveCampo(q, "REFPRO", QVariant());
    }
    RecalculaDesconto(q);
    return true;
}

// Leaving the reference editor with a new text: the grade search resolves it (and opens when
// it is empty or unknown); the row's price row is checked against the new item.
void TfrmPromocoes::SaiReferencia()
{
    if (m_suspendeReferencia)
        return;
    TZQuery* q = m_dm->quPromocoes;
    const QString texto = Texto(q, "REFPRO").trimmed();
    if (texto.isEmpty()) {
        Confirma(QString());
    } else {
        QString ref = texto;
        if (CriaFrmAchaGra()->LocalizaGrade(ref)) {
            Confirma(ref);
        } else {
            for (const char* c : {"FILMAT", "CODMAT", "ITEDIV", "ITESUB", "ESPMAT", "DESMAT"})
                EscreveCampo(q, c, QVariant());
        }
    }
    if (q->State() != TZDataSetState::dsBrowse && !Vazio(q, "FILPRE") && !Vazio(q, "REFPRO"))
        m_dm->ValidaTabelaPreco();
}

void TfrmPromocoes::SelecionaReferencias()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    const bool suspensa = m_suspendeReferencia;
    m_suspendeReferencia = true;
    const auto volta = qScopeGuard([this, suspensa] { m_suspendeReferencia = suspensa; });
    QStringList referencias;
    if (!CriaFrmAchaGra()->SelecionaGrades(referencias) || referencias.isEmpty()) {
        MostraMensagem(S("Nenhum Produto foi selecionado!"), kAviso, 2);
        q->Cancel();
        return;
    }
    EditaLinha(q);
    const QVariant precop = q->FieldByName(QStringLiteral("PRECOP")).Value();
    q->DisableControls();
    {
        const auto habilita = qScopeGuard([q] { q->EnableControls(); });
        for (int i = 0; i < referencias.size(); ++i) {
            if (i > 0)
                q->Append();
            Confirma(referencias[i]);
            EscreveCampo(q, "PRECOP", precop);
            RecalculaDesconto(q);
            q->Post();
        }
        Renumera();
    }
    MarcaColunasSomenteLeitura();
}

// ------------------------------------------------------------------ base reference

void TfrmPromocoes::ConfirmaProduto(const QString& referenciaBase)
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    const QString refbas = referenciaBase.trimmed();
    EditaLinha(q);
    if (!refbas.isEmpty() && refbas == Texto(q, "OLDREF").trimmed())
        return;
    const bool suspensa = m_suspendeReferencia;
    m_suspendeReferencia = true;
    const auto volta = qScopeGuard([this, suspensa] {
        m_suspendeReferencia = suspensa;
        m_dm->qrPro->Close();
        m_dm->qrRef->Close();
    });
    bool achou = false;
    if (!refbas.isEmpty()) {
        TZQuery* pro = m_dm->qrPro;
        pro->Close();
        pro->ParamByName(QStringLiteral("REFBAS")).SetAsString(refbas);
        pro->Open();
        achou = !pro->IsEmpty();
        if (achou) {
            const QVariant precop = q->FieldByName(QStringLiteral("PRECOP")).Value();
            Confirma(pro->FieldByName(QStringLiteral("REFPRO")).AsString());
            EscreveCampo(q, "PRECOP", precop);
        }
    }
    // What the other grade items' rows take from this one, read once for every product chosen.
    TValoresMantidosPromo mantidos;
    for (const char* c : {"PRECOP", "QTDCPM", "QTDMIN", "DATINI", "DATVAL", "FILPGT", "CODPGT", "APEPGT", "FILPRO",
                          "PLANO_ATIVO", "VIRPLA"})
        mantidos.valores.insert(QString::fromLatin1(c), q->FieldByName(QString::fromLatin1(c)).Value());
    mantidos.tabela = !Vazio(q, "DESPRE") && !q->FieldByName(QStringLiteral("TPRCOD")).IsNull();
    mantidos.tprfil = Texto(q, "TPRFIL");
    mantidos.tprcod = q->FieldByName(QStringLiteral("TPRCOD")).Value();
    mantidos.despre = q->FieldByName(QStringLiteral("DESPRE")).Value();
    mantidos.virpre = q->FieldByName(QStringLiteral("VIRPRE")).Value();
    q->DisableControls();
    const auto habilita = qScopeGuard([q] { q->EnableControls(); });
    if (achou) {
        EspalhaReferencias(refbas, mantidos, false);
    } else {
        QStringList bases;
        if (CriaFrmAchaPro()->SelecionaProdutos(bases) && !bases.isEmpty()) {
            bool primeira = true;
            for (const QString& base : bases)
                if (EspalhaReferencias(base, mantidos, !primeira))
                    primeira = false;
        } else {
            // Nothing chosen: the row keeps its item, and its base reference with it.
            EditaLinha(q);
            EscreveCampo(q, "REFBAS", q->FieldByName(QStringLiteral("OLDREF")).Value());
        }
    }
    Renumera();
}

// One row per grade item of a base reference, in reference order: the current row first
// (or a new one), a new row for each further item; each gets the kept values and its own
// price row in the kept table. False when the base reference has no grade item.
bool TfrmPromocoes::EspalhaReferencias(const QString& referenciaBase, const TValoresMantidosPromo& mantidos, bool novaLinha)
{
    TZQuery* r = m_dm->qrRef;
    r->Close();
    r->ParamByName(QStringLiteral("REFBAS")).SetAsString(referenciaBase);
    r->Open();
    QStringList referencias;
    for (r->First(); !r->Eof(); r->Next())
        referencias << r->FieldByName(QStringLiteral("REFPRO")).AsString();
    r->Close();
    TZQuery* q = m_dm->quPromocoes;
    for (int i = 0; i < referencias.size(); ++i) {
        if (i > 0 || novaLinha)
            q->Append();
        else
            EditaLinha(q);
        Confirma(referencias[i]);
        for (auto v = mantidos.valores.cbegin(); v != mantidos.valores.cend(); ++v)
            EscreveCampo(q, v.key(), v.value());
        if (mantidos.tabela) {
            m_dm->PreencheTabelaPreco(mantidos.tprfil, mantidos.tprcod);
            EscreveCampo(q, "DESPRE", mantidos.despre);
            EscreveCampo(q, "VIRPRE", mantidos.virpre);
        }
        RecalculaDesconto(q);
        q->Post();
    }
    return !referencias.isEmpty();
}

// ------------------------------------------------------------------ table, plan, lot

// The table chosen in the table editor: whether it is one of the deactivated ones, and the
// item's price row in it ("<<TODOS>>" has none: the save expands the row).
void TfrmPromocoes::SaiTabela()
{
    TZQuery* q = m_dm->quPromocoes;
    TZQuery* t = m_dm->quTabelaPreco;
    if (!t->Active() || t->IsEmpty())
        return;
    EditaLinha(q);
    const QVariant despre = q->FieldByName(QStringLiteral("DESPRE")).Value();
    if (despre.toString().trimmed().isEmpty()) {
        for (const char* c : {"TPRFIL", "TPRCOD", "FILPRE", "SEQPRE"})
            EscreveCampo(q, c, QVariant());
        EscreveCampo(q, "VIRPRE", QStringLiteral("F"));
        return;
    }
    if (!t->Locate(QStringLiteral("DESPRE"), despre))
        return;
    EscreveCampo(q, "VIRPRE", t->FieldByName(QStringLiteral("VIRTUAL")).Value());
    m_dm->PreencheTabelaPreco(t->FieldByName(QStringLiteral("CODFIL")).AsString(), t->FieldByName(QStringLiteral("CODPRE")).Value());
    RecalculaDesconto(q);
}

// The plan chosen in the plan editor; none chosen leaves a promotion valid with any plan.
void TfrmPromocoes::SaiPlano()
{
    TZQuery* q = m_dm->quPromocoes;
    TZQuery* p = m_dm->quPlanoPgto;
    EditaLinha(q);
    const QVariant apepgt = q->FieldByName(QStringLiteral("APEPGT")).Value();
    if (apepgt.toString().trimmed().isEmpty() || !p->Active() || p->IsEmpty()) {
        EscreveCampo(q, "FILPGT", QVariant());
        EscreveCampo(q, "CODPGT", QVariant());
        EscreveCampo(q, "PLANO_ATIVO", QStringLiteral("T"));
        EscreveCampo(q, "VIRPLA", QStringLiteral("F"));
        return;
    }
    if (!p->Locate(QStringLiteral("APEPGT"), apepgt))
        return;
    EscreveCampo(q, "VIRPLA", p->FieldByName(QStringLiteral("VIRTUAL")).Value());
    EscreveCampo(q, "FILPGT", p->FieldByName(QStringLiteral("FILPGT")).Value());
    EscreveCampo(q, "CODPGT", p->FieldByName(QStringLiteral("CODPGT")).Value());
    EscreveCampo(q, "PLANO_ATIVO", p->FieldByName(QStringLiteral("ATIVO")).Value());
}

void TfrmPromocoes::LimpaLote()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool suspensos = m_suspendeCampos;
    m_suspendeCampos = true;
    const auto volta = qScopeGuard([this, suspensos] { m_suspendeCampos = suspensos; });
    EditaLinha(q);
    for (const char* c : {"FILLOT", "SEQLOT", "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "NUMLOT"})
        EscreveCampo(q, c, QVariant());
    for (const char* c : {"LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM"})
        q->FieldByName(QString::fromLatin1(c)).ReadOnly = true;
}

// The lot number typed in the grid: erased, the lot goes; otherwise the lot search.
void TfrmPromocoes::SaiLote()
{
    TZQuery* q = m_dm->quPromocoes;
    const QString numero = Texto(q, "NUMLOT").trimmed();
    if (numero.isEmpty() && (!Vazio(q, "FILLOT") || !Vazio(q, "SEQLOT")))
        LimpaLote();
    else
        LocalizaLote(numero);
}

void TfrmPromocoes::LocalizaLote(const QString& numero)
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return;
    EditaLinha(q);
    // A row without an item has no lot to look for.
    if (Vazio(q, "FILMAT") || Vazio(q, "CODMAT")) {
        LimpaLote();
        return;
    }
    QString codfil, sequen, filfor, codfor, nomcli, ultnom;
    QString filmat = Texto(q, "FILMAT"), codmat = Texto(q, "CODMAT"), codcor = Texto(q, "CODCOR"), codtam = Texto(q, "CODTAM");
    QString numlot = numero;
    if (!CriaFrmAchaLot()->LocalizaLoteItem(codfil, sequen, filfor, codfor, nomcli, ultnom, filmat, codmat, numlot, codcor,
                                            codtam, true)) {
        LimpaLote();
        return;
    }
    const bool suspensos = m_suspendeCampos;
    m_suspendeCampos = true;
    const auto volta = qScopeGuard([this, suspensos] { m_suspendeCampos = suspensos; });
    const std::pair<const char*, QString> lote[] = {{"FILLOT", codfil},     {"SEQLOT", sequen},     {"LOT_FILFOR", filfor},
                                                    {"LOT_CODFOR", codfor}, {"LOT_NOMFOR", nomcli}, {"LOT_ULTNOM", ultnom},
                                                    {"NUMLOT", numlot}};
    for (const auto& [campo, valor] : lote)
        EscreveCampo(q, campo, valor);
    for (const char* c : {"LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM"})
        q->FieldByName(QString::fromLatin1(c)).ReadOnly = true;
}

// ------------------------------------------------------------------ field changes

void TfrmPromocoes::GridPromocoesFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->quPromocoes;
    if (m_suspendeCampos || !q->Active())
        return;
    // Changes of the current row redraw that row alone; what fills several rows holds the
    // grid itself while it works.
    if (campo == QLatin1String("REFPRO"))
        SaiReferencia();
    else if (campo == QLatin1String("REFBAS"))
        ConfirmaProduto(Texto(q, "REFBAS").trimmed());
    else if (campo == QLatin1String("PRECOP"))
        RecalculaDesconto(q);
    else if (campo == QLatin1String("PERCDE"))
        RecalculaPreco(q);
    else if (campo == QLatin1String("NUMLOT"))
        SaiLote();
    else if (campo == QLatin1String("DESPRE"))
        SaiTabela();
    else if (campo == QLatin1String("APEPGT"))
        SaiPlano();
    // The last day decides the row's colour.
    else if (campo == QLatin1String("DATVAL"))
        GridPromocoes->AtualizaCores();
}

// ------------------------------------------------------------------ replicate

void TfrmPromocoes::AtualizaReplicar()
{
    TZQuery* q = m_dm->quPromocoes;
    const QString campo = GridPromocoes->CampoSelecionado().toUpper();
    const TZField* f = q->Active() ? q->FindField(campo) : nullptr;
    const bool pode = !m_pesquisa && f && !f->ReadOnly && CamposReplicaveis().contains(campo);
    btReplicar->setEnabled(pode);
    QString titulo;
    for (const TZColunaGrade& c : GridPromocoes->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            titulo = c.titulo;
    titulo.replace(QLatin1Char('~'), QLatin1Char(' '));
    QMenu* menu = btReplicar->menu();
    if (!menu)
        return;
    const auto texto = [&](const char* nome, const QString& destino) {
        if (auto* a = menu->findChild<QAction*>(QString::fromLatin1(nome)))
            a->setText(pode ? S("Replicar '") + titulo + S("' para ") + destino : S("Replicar para ") + destino);
    };
    texto("miReplicarTodos", QStringLiteral("todos"));
    texto("miReplicarMarcados", QStringLiteral("marcados"));
}

void TfrmPromocoes::Replica(bool todos)
{
    TZQuery* q = m_dm->quPromocoes;
    const QString campo = GridPromocoes->CampoSelecionado().toUpper();
    if (!btReplicar->isEnabled() || !q->Active() || q->IsEmpty() || !CamposReplicaveis().contains(campo))
        return;
    q->CheckBrowseMode();
    TZField& f = q->FieldByName(campo);
    if (!TipoReplicavel(f)) {
        MostraMensagem(S("Este tipo de dado não pode ser replicado!"), kAviso, 1);
        return;
    }
    const QVariant valor = f.Value();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    {
        const auto habilita = qScopeGuard([q] { q->EnableControls(); });
        for (q->First(); !q->Eof(); q->Next()) {
            if (!todos && Texto(q, "VIRTUAL") != QLatin1String("T"))
                continue;
            q->Edit();
            f.SetValue(valor);
            AposReplicar(campo);
            q->Post();
        }
        if (!marca.Vazio())
            q->GotoBookmark(marca);
    }
    GridPromocoes->viewport()->update();
    GridPromocoes->setFocus();
}

// What a replicated value sets off in each row, as if it had been chosen there.
void TfrmPromocoes::AposReplicar(const QString& campo)
{
    TZQuery* q = m_dm->quPromocoes;
    if (campo == QLatin1String("DESPRE"))
        SaiTabela();
    else if (campo == QLatin1String("APEPGT"))
        SaiPlano();
    else if (campo == QLatin1String("PRECOP"))
        RecalculaDesconto(q);
    else if (campo == QLatin1String("PERCDE"))
        RecalculaPreco(q);
}
