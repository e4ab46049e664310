// Replicating in TfrmManPro: the selected cell's value copied over the rows of the active tab
// (all or the marked ones), each column with its own meaning (look-up keys, pairs, simulated
// prices, the CEST of the same NCM); the replicate menu following the selected column; the
// percentage adjustment of the grade rows' replacement cost; and "Salvar e Formar Preço por
// Simulação". Values are written by code, so the grids' typing rules do not run meanwhile.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFFMCPR.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUManProGrava.h"
#include "ZVUManProRegras.h"
#include "ZVUMensagem.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace ManProTela;

namespace {

bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

QString Texto(TZQuery* q, const char* campo)
{
    const TZField* f = q->FindField(QLatin1String(campo));
    return f ? f->AsString().trimmed() : QString();
}

// Sets a field by code when the set has it (a text of nothing clears it).
void Poe(TZQuery* q, const char* campo, const QVariant& valor)
{
    if (TZField* f = q->FindField(QLatin1String(campo)))
        f->SetValue(Vazio(valor) && valor.typeId() == QMetaType::QString ? QVariant() : valor);
}

void Limpa(TZQuery* q, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        Poe(q, c, QVariant());
}

// The display of a set frozen on a remembered row; back to it, and drawn again, when done.
class TCaminhadaManPro {
public:
    explicit TCaminhadaManPro(TZQuery* q) : m_q(q)
    {
        m_q->CheckBrowseMode();
        m_marca = m_q->GetBookmark();
        m_q->DisableControls();
    }
    ~TCaminhadaManPro()
    {
        if (m_q->Active())
            m_q->GotoBookmark(m_marca);
        m_q->EnableControls();
    }
    TCaminhadaManPro(const TCaminhadaManPro&) = delete;
    TCaminhadaManPro& operator=(const TCaminhadaManPro&) = delete;

private:
    TZQuery* m_q;
    TZBookmark m_marca;
};

// What a replicate copies and what it keeps from the source row (step 2 of the walk).
struct TOrigemReplicaManPro {
    QString campo;         // upper case
    QVariant valor;
    bool temValor = false;
    QVariant filial, codigo, tipo;   // producer, class or account key
    QVariant itemMarca;              // the brand item of the source producer
    QString ncm;                     // CEST: the source row's NCM
};

const char* const kCustoInicial[] = {"INI_CM", "QTD_CM", "VLR_CM", "VLRCMG", "MOT_CM"};

bool CustoInicial(const QString& campo)
{
    for (const char* c : kCustoInicial)
        if (campo == QLatin1String(c))
            return true;
    return false;
}

// The keys a look-up column stands for, read from the source row and the look-ups.
void PreparaOrigem(TdmManPro* dm, TZQuery* q, TOrigemReplicaManPro& o)
{
    const QString& n = o.campo;
    if (n == QLatin1String("DESMAR") && o.temValor) {
        dm->qr_MarcaProdutor->SetFiltered(false);
        o.filial = q->FieldByName(QStringLiteral("FILMAR")).Value();
        o.codigo = q->FieldByName(QStringLiteral("CODMAR")).Value();
        o.itemMarca = q->FieldByName(QStringLiteral("ITEMAR")).Value();
    } else if ((n == QLatin1String("TITCTA_VENEST") || n == QLatin1String("TITCTA_COMEST")) && o.temValor) {
        const QString sufixo = n.mid(6);
        o.filial = q->FieldByName(QStringLiteral("FILCTA") + sufixo).Value();
        o.codigo = q->FieldByName(QStringLiteral("SEQCTA") + sufixo).Value();
        o.tipo = q->FieldByName(QStringLiteral("TIPCTA") + sufixo).Value();
    } else if (n == QLatin1String("PRODUTOR")) {
        // The producer of the first row that shows this name.
        const QStringList campo{QStringLiteral("PRODUTOR")};
        o.filial = q->Lookup(campo, {o.valor}, QStringLiteral("FILMAR"));
        o.codigo = q->Lookup(campo, {o.valor}, QStringLiteral("CODMAR"));
    } else if (n == QLatin1String("DESCLA") && dm->Qr_Classi->Active()) {
        const QStringList campo{QStringLiteral("DESCLA")};
        o.filial = dm->Qr_Classi->Lookup(campo, {o.valor}, QStringLiteral("CODFIL"));
        o.codigo = dm->Qr_Classi->Lookup(campo, {o.valor}, QStringLiteral("SEQUEN"));
    } else if (n == QLatin1String("CODCES")) {
        o.ncm = Texto(q, "CODNCM");
    }
}

// A new producer takes the brand away unless it is the brand's own (the brand belongs to the
// producer the row was loaded or last set with).
void TrocaProdutor(TZQuery* q)
{
    const bool item = !Texto(q, "ITEMAR").isEmpty();
    if ((item && Texto(q, "FILMAR") != Texto(q, "OLD_FILMAR")) || Texto(q, "CODMAR") != Texto(q, "OLD_CODMAR")) {
        Limpa(q, {"ITEMAR", "DESMAR"});
        Poe(q, "OLD_FILMAR", q->FieldByName(QStringLiteral("FILMAR")).Value());
        Poe(q, "OLD_CODMAR", q->FieldByName(QStringLiteral("CODMAR")).Value());
    }
}

void AplicaConta(TZQuery* q, const TOrigemReplicaManPro& o)
{
    const QString sufixo = o.campo.mid(6);
    const QByteArray nomes[] = {(QStringLiteral("FILCTA") + sufixo).toLatin1(), (QStringLiteral("SEQCTA") + sufixo).toLatin1(),
                                (QStringLiteral("TIPCTA") + sufixo).toLatin1(), o.campo.toLatin1()};
    const char *fil = nomes[0].constData(), *seq = nomes[1].constData(), *tip = nomes[2].constData(), *titulo = nomes[3].constData();
    if (!o.temValor) {
        Limpa(q, {fil, seq, tip, titulo});
        return;
    }
    if (Texto(q, fil) != o.filial.toString().trimmed() || Texto(q, seq) != o.codigo.toString().trimmed()
        || Texto(q, tip) != o.tipo.toString().trimmed()) {
        Poe(q, fil, o.filial);
        Poe(q, seq, o.codigo);
        Poe(q, tip, o.tipo);
        Poe(q, titulo, o.valor);
    }
}

// The simulated price pair of a supplier row after one of its three columns was copied.
void AplicaPrecoSimulado(TZQuery* q, const QString& n)
{
    const QVariant presim = q->FieldByName(QStringLiteral("PRESIM")).Value();
    const double dacsim = q->FieldByName(QStringLiteral("DACSIM")).AsFloat();
    if (n == QLatin1String("PRELIQ")) {
        const QVariant preliq = q->FieldByName(QStringLiteral("PRELIQ")).Value();
        if (Vazio(preliq)) {
            Poe(q, "PRESIM", QVariant());
        } else if (const auto p = ManProRegras::PrecoSimulado(CurrencyDeVariant(preliq).ParaReal(), dacsim)) {
            Poe(q, "PRESIM", *p);
        }
        return;
    }
    Poe(q, "PRELIQ", Vazio(presim) ? QVariant() : QVariant(ManProRegras::PrecoLiquido(CurrencyDeVariant(presim).ParaReal(), dacsim)));
}

// The column's own meaning on one row (step 5), after the value itself was set.
void AplicaSemantica(TZQuery* q, const TOrigemReplicaManPro& o)
{
    const QString& n = o.campo;
    if (n == QLatin1String("DESCLA")) {
        Poe(q, "FILCLA", o.temValor ? o.filial : QVariant());
        Poe(q, "SEQCLA", o.temValor ? o.codigo : QVariant());
    } else if (n == QLatin1String("PRODUTOR")) {
        if (o.temValor) {
            Poe(q, "FILMAR", o.filial);
            Poe(q, "CODMAR", o.codigo);
            TrocaProdutor(q);
        } else {
            Limpa(q, {"FILMAR", "CODMAR", "ITEMAR", "DESMAR"});
        }
    } else if (n == QLatin1String("DESMAR")) {
        if (!o.temValor) {
            Limpa(q, {"ITEMAR", "DESMAR"});
        } else if (Texto(q, "FILMAR") == o.filial.toString().trimmed() && Texto(q, "CODMAR") == o.codigo.toString().trimmed()) {
            Poe(q, "DESMAR", o.valor);
            Poe(q, "ITEMAR", o.itemMarca);
        }
    } else if (n == QLatin1String("TITCTA_VENEST") || n == QLatin1String("TITCTA_COMEST")) {
        AplicaConta(q, o);
    } else if (n == QLatin1String("SITPIS") || n == QLatin1String("SITCOF")) {
        Poe(q, "SITPIS", o.valor);
        Poe(q, "SITCOF", o.valor);
    } else if (n == QLatin1String("SITPISCOM") || n == QLatin1String("SITCOFCOM")) {
        Poe(q, "SITPISCOM", o.valor);
        Poe(q, "SITCOFCOM", o.valor);
    } else if (n == QLatin1String("PRESIM") || n == QLatin1String("DACSIM") || n == QLatin1String("PRELIQ")) {
        AplicaPrecoSimulado(q, n);
    } else if (n == QLatin1String("CODCES")) {
        if (Texto(q, "CODNCM") == o.ncm)
            Poe(q, "CODCES", o.temValor ? o.valor : QVariant());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void TfrmManPro::LigaReplica()
{
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { ReplicaremTodos1Click(bt_Replicar); });
    connect(ReplicaremTodos1, &QAction::triggered, this, [this] { ReplicaremTodos1Click(ReplicaremTodos1); });
    connect(Replicarparamarcados1, &QAction::triggered, this, [this] { ReplicaremTodos1Click(Replicarparamarcados1); });
    connect(ReplicarAjCustodeReposioparatodos1, &QAction::triggered, this,
            [this] { ReplicarAjCustodeReposioparatodos1Click(ReplicarAjCustodeReposioparatodos1); });
    connect(ReplicarAjCustodeReposioparamarcados1, &QAction::triggered, this,
            [this] { ReplicarAjCustodeReposioparatodos1Click(ReplicarAjCustodeReposioparamarcados1); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    connect(SalvareFormarPrecoSim, &QAction::triggered, this, [this] { SalvareFormarPrecoSimClick(); });
    connect(pc_Tabelas, &QTabWidget::currentChanged, this, [this] { pm_ReplicarPopup(); });
}

// The current cell of a result grid moved. The locks depend on the row (warranty unit,
// product type, NCM, model product, state, stock kind), so they are set for the new cell
// first; the replicate menu then reads them, on a row change as well as on a column entry.
void TfrmManPro::CelulaEntrou(TZGrade* grade, const QModelIndex& atual, const QModelIndex& anterior)
{
    CelulaAtualMudou(grade, atual);
    if (atual.column() != anterior.column() && (grade == GridProdutosGrade || grade == GridProdutos || grade == GridIE))
        HabilitaAjusteReposicao();
    pm_ReplicarPopup();
}

void TfrmManPro::pm_ReplicarPopup()
{
    // Nothing to replicate outside editing, nor where products may not be changed (the panel
    // stays locked).
    if (!m_edicao || !m_podeAlterar)
        return;
    TZGrade* g = GradeAtiva();
    TZQuery* q = ConjuntoAtivo();
    if (!g || !q || !q->Active())
        return;
    const QString campo = g->CampoSelecionado();
    const TZField* f = campo.isEmpty() ? nullptr : q->FindField(campo);
    if (!f)
        return;
    QString titulo = f->FieldName();
    for (const TZColunaGrade& c : g->Colunas())
        if (MesmoCampo(c.campo, campo)) {
            if (c.somenteLeitura) {
                bt_Replicar->setEnabled(false);
                return;
            }
            titulo = c.titulo;
        }
    if (f->ReadOnly) {
        bt_Replicar->setEnabled(false);
        return;
    }
    bt_Replicar->setEnabled(true);
    const QStringList legendas = LegendasReplicaManPro(titulo, g == GridProdutos && MesmoCampo(campo, QStringLiteral("CODCES")));
    ReplicaremTodos1->setText(legendas[0]);
    Replicarparamarcados1->setText(legendas[1]);
}

// ---------------------------------------------------------------------------------------
// Replicate

void TfrmManPro::ReplicaremTodos1Click(QObject* sender)
{
    // 1. A typed value reaches its field first.
    SaiDoControle();
    TZGrade* g = GradeAtiva();
    TZQuery* q = ConjuntoAtivo();
    if (!g || !q || !q->Active() || q->IsEmpty())
        return;
    TZField* f = q->FindField(g->CampoSelecionado());
    if (!f)
        return;
    const bool marcados = sender == Replicarparamarcados1;
    TOrigemReplicaManPro o;
    o.campo = f->FieldName().toUpper();
    o.valor = f->Value();
    o.temValor = !Vazio(o.valor);
    // 2. What look-up columns stand for; 3. read-only columns and kinds of value not copied.
    PreparaOrigem(m_dm, q, o);
    if (f->ReadOnly)
        return;
    if (TipoReplicaManPro(f->DataType()) == TTipoReplicaManPro::Outro) {
        MostraMensagem(S(kMensagemTipoNaoReplicavel), kAviso, 1);
        return;
    }
    const bool custoInicial = q == m_dm->qrDin_Saldo && CustoInicial(o.campo);
    const bool abaImposto = q == m_dm->qrDin_Impostos || q == m_dm->qrDin_ImpostosFornecedor;
    const bool proprio = o.campo == QLatin1String("DESMAR") || o.campo == QLatin1String("CODCES");
    // 4 and 5. Every row (or every marked one) from the first, the display frozen.
    {
        TCaminhadaManPro caminhada(q);
        for (q->First(); !q->Eof(); q->Next()) {
            if (marcados && Texto(q, "VIRTUAL") != QLatin1String("T"))
                continue;
            if (custoInicial && q->FieldByName(QStringLiteral("CODMUL")).AsInteger() != 0)
                continue;
            // An NCM's model product keeps its taxes.
            if (!proprio && abaImposto && Texto(q, "PRODUTO_MODELO") == QLatin1String("T"))
                continue;
            q->Edit();
            if (!proprio)
                f->SetValue(o.valor);
            if (o.campo == QLatin1String("TIPPRO")) {
                LimpaServicoMaterial();
                DefineFinalidadeServico();
            }
            AplicaSemantica(q, o);
            q->Post();
        }
    }
    // 6.
    g->viewport()->update();
    if (g->isEnabled() && g->isVisible())
        g->setFocus();
}

// ---------------------------------------------------------------------------------------
// The replacement-cost adjustment

void TfrmManPro::ReplicarAjCustodeReposioparatodos1Click(QObject* sender)
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    if (!q->Active())
        return;
    const int percentual = se_PercAjuste->value();
    const bool marcados = sender == ReplicarAjCustodeReposioparamarcados1;
    {
        TCaminhadaManPro caminhada(q);
        for (q->First(); !q->Eof(); q->Next()) {
            TZField& custo = q->FieldByName(QStringLiteral("CUSREP"));
            if ((marcados && Texto(q, "VIRTUAL") != QLatin1String("T")) || custo.IsNull())
                continue;
            q->Edit();
            custo.SetAsFloat(CustoReposicaoAjustadoManPro(custo.AsFloat(), percentual));
            q->Post();
        }
    }
    GridProdutosGrade->viewport()->update();
    if (GridProdutosGrade->isEnabled() && GridProdutosGrade->isVisible())
        GridProdutosGrade->setFocus();
    se_PercAjuste->setValue(0);
}

// ---------------------------------------------------------------------------------------
// Save and form prices by simulation

void TfrmManPro::SalvareFormarPrecoSimClick()
{
    // 1. The simulated price formation must be on (the warning says where to switch it on).
    if (!VerificaFormacaoPrecoSimulado())
        return;
    // 2. The references of the supplier rows marked "Formar preço?", each with its simulated price.
    SaiDoControle();
    TZQuery* f = m_dm->qrDin_Fornecedor;
    QStringList referencias;
    if (f->Active()) {
        f->CheckBrowseMode();
        f->DisableControls();
        bool semPreco = false;
        for (f->First(); !f->Eof(); f->Next()) {
            if (Texto(f, "FORPRE") != QLatin1String("T"))
                continue;
            if (f->FieldByName(QStringLiteral("PRESIM")).AsCurrency() <= Currency()) {
                semPreco = true;
                break;
            }
            referencias << f->FieldByName(QStringLiteral("REFPRO")).AsString();
        }
        // 3. Back to the first row, unless a row is to be shown.
        if (!semPreco)
            f->First();
        f->EnableControls();
        if (semPreco) {
            MostraMensagem(S("É necessário que todos os itens tenham \"Preço Simulado\" maior que zero."), kAviso, 1);
            LevaAoCampo(tabFornecedor, gd_Fornecedor, QStringLiteral("PRESIM"));
            return;
        }
    }
    if (referencias.join(QString()).trimmed().isEmpty()) {
        MostraMensagem(S("Não foi selecionado nenhum filtro para formação de preço de venda."), kAviso, 1);
        return;
    }
    // 4. The save; 5. the price formation on those references (each quoted by its entry).
    if (!GravaAlteracoes(SalvareFormarPrecoSim))
        return;
    AbreFormacaoPrecoReferencias(referencias);
}
