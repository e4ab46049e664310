// TfrmProduto: the pages "&Fornecedores" and "Dados para &Compra" of the grade. The buyer
// links suppliers to the current item with the parameters of the purchase cost, copies a
// supplier to the other items, types the supplier's own reference per supplier and keeps
// the cascade of the supplier's discounts. Everything stays in the caches of PxF,
// RefCompra and Descontos until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVFLCPAR.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

namespace {

QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }

// The key columns a supplier row gets back when a change of supplier is refused.
constexpr const char* kChaveFornecedor[] = {"FILMAT", "CODMAT", "FILFOR", "CODFOR"};

bool ItemInativo(TZQuery& g) { return g.Active() && !g.IsEmpty() && T(g, "GRAATI") == QLatin1String("F"); }

// The value of a visible row (0-based) of a dataset, without moving.
QString NaLinha(TZQuery& q, int linha, const char* c) { return q.ValorLinha(linha, q.IndiceCampo(QString::fromLatin1(c))).toString(); }

// The columns of a grid: field, width, title, read-only.
void Colunas(TZGrade* g, const QList<std::tuple<const char*, int, const char*, bool>>& colunas)
{
    QStringList linhas;
    for (const auto& [campo, largura, titulo, leitura] : colunas) {
        TZColunaGrade c;
        c.campo = QString::fromLatin1(campo);
        c.largura = largura;
        c.titulo = QString::fromUtf8(titulo);
        c.somenteLeitura = leitura;
        linhas << c.Linha();
    }
    g->SetSelected(linhas);
}

TZEditorColuna Lista(const QStringList& itens, const QStringList& valores)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    e.valores = valores;
    return e;
}

} // namespace

void TfrmProduto::MontaPaginasFornecedores()
{
    TdmProduto& dm = *m_dm;
    // The suppliers' tool bar.
    QWidget* barra = BarraPagina(tsFornecedores, "tbPxF");
    btInsereFor = BotaoBarra(barra, "btInsereFor", QStringLiteral("Incluir fornecedor"));
    btApagaFor = BotaoBarra(barra, "btApagaFor", QStringLiteral("Excluir fornecedor"));
    btCopiaFornecedor = BotaoBarra(barra, "btCopiaFornecedor", QStringLiteral("Replica fornecedor para demais ítens"));
    btReplicaRepase = BotaoBarra(barra, "btReplicaRepase", QStringLiteral("Replica coluna Repasse para demais ítens"));
    connect(btInsereFor, &QToolButton::clicked, this, [this] { InsereFornecedor(); });
    connect(btApagaFor, &QToolButton::clicked, this, [this] { ApagaFornecedor(); });
    connect(btCopiaFornecedor, &QToolButton::clicked, this, [this] { CopiaFornecedor(); });
    connect(btReplicaRepase, &QToolButton::clicked, this, [this] { ReplicaRepasse(); });

    Colunas(grFornecedores, {{"FILFOR", 5, "Filial", false},
                             {"CODFOR", 8, "Código", false},
                             {"NOMCLI", 25, "Razão Social", true},
                             {"ULTNOM", 20, "Nome Fantasia", true},
                             {"ORDPED", 6, "Ordem", false},
                             {"REPASE", 6, "Repasse ICMS", false},
                             {"PERICM", 8, "% ICMS Última~Compra", true},
                             {"PERIPI", 8, "% IPI Última~Compra", true},
                             {"ORICUS", 8, "Origem ~dos Custos", true},
                             {"DATA", 14, "Data", true},
                             {"PRECOM", 10, "Preço ~de Compra", false},
                             {"ICMCUS", 8, "% ICMS custo", false},
                             {"IPICUS", 8, "% IPI custo", false},
                             {"OUTCUS", 8, "Outros Custos", false},
                             {"PERFRE", 8, "% Frete", false},
                             {"VLRFRE", 8, "Valor~do Frete", false},
                             {"ALIFRE", 8, "% ICMS do Frete", false},
                             {"ICMTIP", 10, "Tipo de Tributação", false},
                             {"DACCUS", 8, "% de Desc/Acrés", false},
                             {"ULTBAS", 8, "% de Redução~Base ICMS", true},
                             {"AFICUS", 8, "% Acréscimo~Financeiro", false},
                             {"MVACOM", 8, "% MVA~para compra", false},
                             {"PRESIM", 10, "Preço Simulado", false},
                             {"DACSIM", 8, "% de Desconto/Acréscimo~para Preço Simulado", false},
                             {"PRELIQ", 10, "Preço Líquido", false},
                             {"FRESIM", 10, "Custo do Frete Unitário~para Preço Simulado", false}});
    grFornecedores->DefineColunaMarca(QStringLiteral("REPASE"));
    grFornecedores->DefineEditorColuna(
        QStringLiteral("ICMTIP"),
        Lista({"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"}, {"0", "1", "2", "3", "4"}));
    grFornecedores->DefineEditorColuna(QStringLiteral("ORICUS"), Lista({"Compras", "Manual", "Pedido"}, {"C", "M", "P"}));
    {
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) { SelecionaFornecedor(QString(), QString(), QString()); };
        grFornecedores->DefineEditorColuna(QStringLiteral("CODFOR"), busca);
    }
    grFornecedores->AllowDelete = false;
    grFornecedores->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        static const QStringList cinzas{"ORICUS", "DATA", "PERICM", "PERIPI"};
        TZField* f = m_dm->PxF->FindField(campo);
        if (cinzas.contains(campo.toUpper())) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        } else if (f && f->ReadOnly) {
            a.fundo = palette().color(QPalette::Button);
        }
    };
    connect(grFornecedores->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && (atual.column() != anterior.column() || atual.row() != anterior.row())
                    && CampoDaColuna(grFornecedores, anterior.column()) == QLatin1String("CODFOR"))
                    SaiCodigoFornecedor();
            });
    auto anterior = dm.PxF->AfterOpen;
    dm.PxF->AfterOpen = [this, anterior](TZQuery& q) {
        if (anterior)
            anterior(q);
        for (int i = 0; i < q.FieldCount(); ++i)
            q.Fields(i).OnChange = [this](TZField& f) { CampoFornecedorAlterado(f); };
    };
    if (dm.PxF->Active())
        dm.PxF->AfterOpen(*dm.PxF);
    auto antesEdicao = dm.PxF->BeforeEdit;
    dm.PxF->BeforeEdit = [this, antesEdicao](TZQuery& q) {
        if (antesEdicao)
            antesEdicao(q);
        m_fornecedorAntesEdicao.clear();
        for (const char* c : kChaveFornecedor)
            m_fornecedorAntesEdicao << T(q, c);
    };
    dm.PxF->OnNewRecord = [](TZQuery& q) {
        for (const auto& [campo, valor] : {std::pair<const char*, const char*>{"REPASE", "F"}, {"ORICUS", "M"}}) {
            TZField& f = q.FieldByName(QString::fromLatin1(campo));
            const bool leitura = f.ReadOnly;
            f.ReadOnly = false;
            f.SetValue(QString::fromLatin1(valor));
            f.ReadOnly = leitura;
        }
    };

    // The purchase references and, beside them, the discounts of the selected one.
    Colunas(grRefCompra, {{"FILFOR", 5, "Filial", true},
                          {"SEQUEN", 8, "Sequenciador", true},
                          {"CODFOR", 8, "Código", true},
                          {"NOMCLI", 25, "Razão Social", true},
                          {"REFFOR", 15, "Referência", false},
                          {"PERICM", 8, "ICMS %", false},
                          {"PERIPI", 8, "IPI %", false}});
    grRefCompra->AllowInsert = false;
    grRefCompra->AllowDelete = false;
    gdDescon = new TZGrade(tsRefCompra);
    gdDescon->setObjectName(QStringLiteral("gdDescon"));
    gdDescon->SetDataSet(dm.Descontos);
    tsRefCompra->layout()->addWidget(gdDescon);
    Colunas(gdDescon, {{"NUMDES", 4, "N.", true}, {"DESCON", 8, "% de Desconto", false}, {"TIPDES", 20, "Descrição", false}});
    {
        QStringList itens, valores;
        TZQuery tipos(dm.Conexao());
        tipos.SQL().Add(QStringLiteral("SELECT CODTAB, TIPDES FROM TD_DES ORDER BY TIPDES"));
        tipos.Open();
        for (tipos.First(); !tipos.Eof(); tipos.Next()) {
            itens << T(tipos, "TIPDES");
            valores << T(tipos, "CODTAB");
        }
        gdDescon->DefineEditorColuna(QStringLiteral("TIPDES"), Lista(itens, valores));
    }
    {
        TZEditorColuna desconto;
        desconto.tipo = TZEditorColuna::ecNumero;
        desconto.decimais = 0;
        gdDescon->DefineEditorColuna(QStringLiteral("DESCON"), desconto);
    }
    // Fields are made again at every open.
    auto abreDescontos = dm.Descontos->AfterOpen;
    dm.Descontos->AfterOpen = [abreDescontos](TZQuery& q) {
        if (abreDescontos)
            abreDescontos(q);
        if (TZField* f = q.FindField(QStringLiteral("DESCON")))
            f->OnChange = [](TZField& c) {
                const QVariant limitado = LimitaDesconto(c.Value());
                if (limitado.toString() != c.Value().toString())
                    c.SetValue(limitado);
            };
    };
    if (dm.Descontos->Active())
        dm.Descontos->AfterOpen(*dm.Descontos);
    gdDescon->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (ItemInativo(*m_dm->Grade) || campo.compare(QLatin1String("NUMDES"), Qt::CaseInsensitive) == 0) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        }
    };
    connect(grRefCompra->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && (atual.column() != anterior.column() || atual.row() != anterior.row())
                    && CampoDaColuna(grRefCompra, anterior.column()) == QLatin1String("REFFOR"))
                    SaiReferenciaFornecedor();
            });
    connect(dm.RefCompra, &TZQuery::CursorMovido, this, [this](int) {
        if (!m_dm->RefCompra->ControlsDisabled())
            LinhaReferenciaMudou();
    });
}

void TfrmProduto::CampoFornecedorAlterado(TZField& f)
{
    if (!m_regrasFornecedor)
        return;
    TZQuery& q = *m_dm->PxF;
    TSemRegras sem(m_regrasFornecedor);
    const QString campo = f.FieldName().toUpper();
    const auto moeda = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsCurrency(); };
    const auto poe = [&q](const char* c, Currency v) { EscreveLivre(q.FieldByName(QString::fromLatin1(c)), v.ParaVariant()); };
    if (campo == QLatin1String("VLRFRE")) {
        // With no purchase price the percentage stays as it is.
        if (const auto p = PercentualFrete(moeda("VLRFRE"), moeda("PRECOM")))
            poe("PERFRE", *p);
    } else if (campo == QLatin1String("PERFRE") || campo == QLatin1String("PRECOM")) {
        poe("VLRFRE", ValorFrete(moeda("PRECOM"), moeda("PERFRE")));
    } else if (campo == QLatin1String("PRESIM") || campo == QLatin1String("DACSIM")) {
        poe("PRELIQ", PrecoLiquido(moeda("PRESIM"), moeda("DACSIM")));
    } else if (campo == QLatin1String("PRELIQ")) {
        // At -100 % the simulated price stays as it is.
        if (const auto p = PrecoSimulado(moeda("PRELIQ"), moeda("DACSIM")))
            poe("PRESIM", *p);
    } else if (campo == QLatin1String("ICMCUS") && f.AsCurrency() > Currency(100)) {
        MostraMensagem(MensagemIcmsAcima100, QStringLiteral("Aviso"), 1);
        const QVariant antes = f.OldValue();
        EscreveLivre(f, antes.isNull() ? QVariant(0) : antes);
    }
    static const QStringList custos{"PRECOM", "ICMCUS", "IPICUS", "OUTCUS", "VLRFRE", "PERFRE", "ALIFRE", "ICMTIP",
                                    "DACCUS", "AFICUS", "MVACOM", "PRESIM", "PRELIQ", "DACSIM", "FRESIM"};
    if (custos.contains(campo)) {
        EscreveLivre(q.FieldByName(QStringLiteral("ORICUS")), QStringLiteral("M"));
        EscreveLivre(q.FieldByName(QStringLiteral("DATA")), ObtemDataHoraServidor());
    }
}

void TfrmProduto::PreparaPaginaFornecedores()
{
    TdmProduto& dm = *m_dm;
    if (!dm.PxF->Active() || !dm.Grade->Active() || dm.Grade->IsEmpty())
        return;
    dm.PxF->CheckBrowseMode();
    FiltraItem(*dm.PxF, V(*dm.Grade, "CODCOR"), V(*dm.Grade, "CODTAM"));
}

void TfrmProduto::InsereFornecedor()
{
    TZQuery& q = *m_dm->PxF;
    if (!q.Active())
        return;
    q.CheckBrowseMode();
    q.Append();
    grFornecedores->setFocus();
    grFornecedores->VaiParaCampo(QStringLiteral("FILFOR"));
}

void TfrmProduto::SaiCodigoFornecedor()
{
    TZQuery& q = *m_dm->PxF;
    if (!q.Active() || !EmEdicao(q) || Vazio(V(q, "CODFOR")))
        return;
    const QString tipo = T(q, "TIPFOR").trimmed();
    SelecionaFornecedor(T(q, "FILFOR"), PreencheEsquerda(T(q, "CODFOR").trimmed(), QLatin1Char(' '), 6),
                        tipo.isEmpty() ? QStringLiteral("F") : tipo);
}

void TfrmProduto::SelecionaFornecedor(const QString& filial, const QString& codigo, const QString& tipo)
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.PxF;
    TZQuery& g = *dm.Grade;
    if (!q.Active() || g.IsEmpty())
        return;
    QString filfor = filial, codfor = codigo, tipfor = tipo;
    // 1. The typed key as it is, or the search.
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty() || tipfor.trimmed().isEmpty()) {
        bool aceito = false;
        {
            TfrmAchaPar busca(this);
            aceito = busca.LocalizaProvedor(filfor, codfor, tipfor);
        }
        if (!aceito) {
            if (EmEdicao(q))
                q.Cancel();
            return;
        }
    }
    // 2. The names: blank when no partner has the key.
    const auto [nomcli, ultnom] = dm.NomesProvedor(filfor, codfor, tipfor);
    TSemRegras sem(m_regrasFornecedor);
    Bloqueia(false, 0);
    const auto fim = [this] { Bloqueia(true, 0); };
    try {
        if (!EmEdicao(q))
            q.Edit();
        const bool inserindo = q.State() == TZDataSetState::dsInsert;
        // 3. A new row takes the item and the supplier.
        if (inserindo) {
            for (const char* c : {"FILMAT", "CODMAT"})
                q.FieldByName(QString::fromLatin1(c)).SetValue(V(*dm.Produto, c));
            for (const char* c : {"CODCOR", "CODTAM"})
                q.FieldByName(QString::fromLatin1(c)).SetValue(V(g, c));
            q.FieldByName(QStringLiteral("FILFOR")).SetAsString(filfor);
            q.FieldByName(QStringLiteral("CODFOR")).SetAsString(codfor);
        }
        // What the edited row held: as stored, or, for a row added in this editing, as it was
        // before this edit.
        const bool linhaNova = q.UpdateStatus() == TZUpdateStatus::usInserted;
        const auto antes = [&](int i) -> QVariant {
            if (linhaNova)
                return i < m_fornecedorAntesEdicao.size() && !m_fornecedorAntesEdicao[i].isEmpty()
                           ? QVariant(m_fornecedorAntesEdicao[i])
                           : QVariant();
            return q.FieldByName(QString::fromLatin1(kChaveFornecedor[i])).OldValue();
        };
        const auto restaura = [&] {
            for (int i = 0; i < 4; ++i)
                q.FieldByName(QString::fromLatin1(kChaveFornecedor[i])).SetValue(antes(i));
        };
        // 4. One supplier per company name on an item.
        bool repetido = false;
        for (int i = 0; i < q.RecordCount(); ++i)
            if (i != q.LinhaAtual() && NaLinha(q, i, "NOMCLI") == nomcli)
                repetido = true;
        if (repetido) {
            if (inserindo || T(q, "NOMCLI").isEmpty()) {
                if (inserindo)
                    q.Cancel();
                else
                    q.Delete();
            } else {
                restaura();
            }
            fim();
            MostraMensagem(MensagemFornecedorRepetido, QStringLiteral("Aviso"), 2);
            return;
        }
        // 6. A supplier whose references carry codes is not changed.
        if (!inserindo) {
            const QString antigoFil = antes(2).toString();
            const QString antigoCod = antes(3).toString();
            TZQuery& ref = *dm.RefCompra;
            bool comReferencia = false;
            if (ref.Active() && (antigoFil != filfor || antigoCod != codfor)) {
                TSemFiltro todas({&ref});
                for (int i = 0; i < ref.RecordCount(); ++i)
                    if (NaLinha(ref, i, "FILFOR") == antigoFil && NaLinha(ref, i, "CODFOR") == antigoCod
                        && !NaLinha(ref, i, "REFFOR").trimmed().isEmpty())
                        comReferencia = true;
            }
            if (comReferencia) {
                restaura();
                fim();
                MostraMensagem(MensagemFornecedorComReferencias, QStringLiteral("Atenção"), 2);
                return;
            }
        }
        // 7. The supplier and its names into the row.
        for (const char* c : {"FILMAT", "CODMAT"})
            q.FieldByName(QString::fromLatin1(c)).SetValue(V(*dm.Produto, c));
        q.FieldByName(QStringLiteral("FILFOR")).SetAsString(filfor);
        q.FieldByName(QStringLiteral("CODFOR")).SetAsString(codfor);
        q.FieldByName(QStringLiteral("TIPFOR")).SetAsString(tipfor);
        q.FieldByName(QStringLiteral("NOMCLI")).SetValue(nomcli.isEmpty() ? QVariant() : QVariant(nomcli));
        q.FieldByName(QStringLiteral("ULTNOM")).SetValue(ultnom.isEmpty() ? QVariant() : QVariant(ultnom));
        q.Post();
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TfrmProduto::ApagaFornecedor()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.PxF;
    if (!q.Active())
        return;
    q.CheckBrowseMode();
    if (q.IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nenhum fornecedor a ser excluído."), QStringLiteral("Aviso"), 2);
        return;
    }
    const QString filfor = T(q, "FILFOR"), codfor = T(q, "CODFOR");
    TZQuery& ref = *dm.RefCompra;
    TZQuery& des = *dm.Descontos;
    const auto doFornecedor = [&](TZQuery& d) { return T(d, "FILFOR") == filfor && T(d, "CODFOR") == codfor; };
    int referencias = 0, descontos = 0;
    {
        TSemFiltro todos({&ref, &des});
        for (ref.First(); ref.Active() && !ref.Eof(); ref.Next())
            if (doFornecedor(ref) && !T(ref, "REFFOR").trimmed().isEmpty())
                ++referencias;
        for (des.First(); des.Active() && !des.Eof(); des.Next())
            if (doFornecedor(des))
                ++descontos;
    }
    const QString pergunta = PerguntaExclusaoFornecedor(referencias, descontos);
    if (!pergunta.isEmpty() && MostraMensagem(pergunta, QStringLiteral("Atenção"), 3) != idYes)
        return;
    {
        ref.DisableControls();
        des.DisableControls();
        {
            TSemFiltro todos({&ref, &des});
            for (TZQuery* d : {&ref, &des}) {
                d->First();
                while (d->Active() && !d->Eof()) {
                    if (doFornecedor(*d))
                        d->Delete();
                    else
                        d->Next();
                }
            }
        }
        ref.First();
        des.First();
        des.EnableControls();
        ref.EnableControls();
    }
    q.Delete();
}

void TfrmProduto::CopiaFornecedor()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.PxF;
    TZQuery& g = *dm.Grade;
    if (!q.Active() || q.IsEmpty())
        return;
    q.CheckBrowseMode();
    g.CheckBrowseMode();
    if (MostraMensagem(QStringLiteral("Replicar fornecedor ") + T(q, "NOMCLI") + QStringLiteral(" para demais itens ?"),
                       QStringLiteral("Replicação"), 3)
        != idYes)
        return;
    const QVariant filmat = V(q, "FILMAT"), codmat = V(q, "CODMAT"), tipfor = V(q, "TIPFOR"), repase = V(q, "REPASE");
    const QString filfor = T(q, "FILFOR"), codfor = T(q, "CODFOR");
    const auto [nomcli, ultnom] = dm.NomesProvedor(filfor, codfor, tipfor.toString());
    TSemRegras sem(m_regrasFornecedor);
    Bloqueia(false, 0);
    g.DisableControls();
    q.DisableControls();
    const TZBookmark marca = g.GetBookmark();
    try {
        TSemFiltro todos({&q, &g});
        for (g.First(); !g.Eof(); g.Next()) {
            const QString cor = T(g, "CODCOR").trimmed(), tam = T(g, "CODTAM").trimmed();
            if (cor.isEmpty() || tam.isEmpty())
                continue;
            bool tem = false;
            for (int i = 0; i < q.RecordCount() && !tem; ++i)
                tem = NaLinha(q, i, "FILFOR") == filfor && NaLinha(q, i, "CODFOR") == codfor
                    && NaLinha(q, i, "CODCOR").trimmed() == cor && NaLinha(q, i, "CODTAM").trimmed() == tam;
            if (tem)
                continue;
            q.Append();
            for (const char* c : {"PRECOM", "ICMCUS", "IPICUS", "OUTCUS", "PERFRE", "VLRFRE", "ALIFRE", "DACCUS", "AFICUS", "ORICUS"})
                q.FieldByName(QString::fromLatin1(c)).Clear();
            q.FieldByName(QStringLiteral("FILMAT")).SetValue(filmat);
            q.FieldByName(QStringLiteral("CODMAT")).SetValue(codmat);
            q.FieldByName(QStringLiteral("CODCOR")).SetValue(V(g, "CODCOR"));
            q.FieldByName(QStringLiteral("CODTAM")).SetValue(V(g, "CODTAM"));
            q.FieldByName(QStringLiteral("FILFOR")).SetAsString(filfor);
            q.FieldByName(QStringLiteral("CODFOR")).SetAsString(codfor);
            q.FieldByName(QStringLiteral("TIPFOR")).SetValue(tipfor);
            q.FieldByName(QStringLiteral("REPASE")).SetValue(repase);
            q.FieldByName(QStringLiteral("NOMCLI")).SetValue(nomcli.isEmpty() ? QVariant() : QVariant(nomcli));
            q.FieldByName(QStringLiteral("ULTNOM")).SetValue(ultnom.isEmpty() ? QVariant() : QVariant(ultnom));
            q.Post();
        }
    } catch (...) {
        Bloqueia(true, 0);
        g.GotoBookmark(marca);
        q.EnableControls();
        g.EnableControls();
        throw;
    }
    Bloqueia(true, 0);
    g.GotoBookmark(marca);
    q.EnableControls();
    g.EnableControls();
    PreparaPaginaFornecedores();
}

void TfrmProduto::ReplicaRepasse()
{
    TZQuery& q = *m_dm->PxF;
    if (!q.Active() || q.IsEmpty())
        return;
    q.CheckBrowseMode();
    if (MostraMensagem(QStringLiteral("Replicar Repasse ICMS do fornecedor ") + T(q, "NOMCLI") + QStringLiteral(" para demais itens ?"),
                       QStringLiteral("Replicação"), 3)
        != idYes)
        return;
    const QString filfor = T(q, "FILFOR"), codfor = T(q, "CODFOR");
    const QVariant repase = V(q, "REPASE");
    TSemRegras sem(m_regrasFornecedor);
    q.DisableControls();
    const TZBookmark marca = q.GetBookmark();
    {
        TSemFiltro todos({&q});
        for (q.First(); !q.Eof(); q.Next())
            if (T(q, "FILFOR") == filfor && T(q, "CODFOR") == codfor && V(q, "REPASE") != repase) {
                q.Edit();
                EscreveLivre(q.FieldByName(QStringLiteral("REPASE")), repase);
                q.Post();
            }
    }
    if (q.BookmarkValid(marca))
        q.GotoBookmark(marca);
    q.EnableControls();
}

void TfrmProduto::PreparaPaginaDadosCompra()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.PxF;
    TZQuery& ref = *dm.RefCompra;
    TZQuery& g = *dm.Grade;
    PreparaPaginaFornecedores();
    if (!ref.Active() || !q.Active() || g.IsEmpty())
        return;
    ref.CheckBrowseMode();
    FiltraItem(ref, V(g, "CODCOR"), V(g, "CODTAM"));
    // A reference row for every supplier of the item that has none.
    Bloqueia(false, 3);
    ref.DisableControls();
    q.DisableControls();
    const TZBookmark marca = q.GetBookmark();
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            bool tem = false;
            for (int i = 0; i < ref.RecordCount() && !tem; ++i)
                tem = NaLinha(ref, i, "FILFOR") == T(q, "FILFOR") && NaLinha(ref, i, "CODFOR") == T(q, "CODFOR");
            if (tem)
                continue;
            ref.Append();
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "TIPFOR", "NOMCLI", "PERIPI", "PERICM"})
                ref.FieldByName(QString::fromLatin1(c)).SetValue(V(q, c));
            ref.FieldByName(QStringLiteral("ORGIPI")).SetValue(V(q, "PERIPI"));
            ref.FieldByName(QStringLiteral("ORGICM")).SetValue(V(q, "PERICM"));
            ref.Post();
        }
    } catch (...) {
        Bloqueia(true, 3);
        q.GotoBookmark(marca);
        q.EnableControls();
        ref.EnableControls();
        throw;
    }
    Bloqueia(true, 3);
    q.GotoBookmark(marca);
    q.EnableControls();
    ref.EnableControls();
    ref.First();
    LinhaReferenciaMudou();
}

void TfrmProduto::LinhaReferenciaMudou()
{
    TdmProduto& dm = *m_dm;
    TZQuery& ref = *dm.RefCompra;
    const bool inativo = ItemInativo(*dm.Grade);
    grRefCompra->ReadOnly = inativo;
    if (gdDescon)
        gdDescon->ReadOnly = inativo;
    if (!ref.Active() || !dm.Descontos->Active())
        return;
    if (ref.IsEmpty()) {
        dm.FiltraDescontos(QVariant(), QVariant(), QString(), QString());
        return;
    }
    if (Vazio(V(ref, "CODTAM")))
        return;
    dm.FiltraDescontos(V(ref, "CODCOR"), V(ref, "CODTAM"), T(ref, "FILFOR"), T(ref, "CODFOR"));
}

void TfrmProduto::SaiReferenciaFornecedor()
{
    TZQuery& ref = *m_dm->RefCompra;
    if (!ref.Active() || !EmEdicao(ref))
        return;
    const QString texto = T(ref, "REFFOR").trimmed();
    Bloqueia(false, 3);
    const auto fim = [this] { Bloqueia(true, 3); };
    try {
        if (texto.isEmpty()) {
            ref.FieldByName(QStringLiteral("VIRTUAL")).Clear();
            fim();
            return;
        }
        const QVariant cor = V(ref, "CODCOR"), tam = V(ref, "CODTAM");
        const QString filfor = T(ref, "FILFOR"), codfor = T(ref, "CODFOR");
        ref.Post();
        const int atual = ref.LinhaAtual();
        bool repetida = false;
        {
            TSemFiltro todas({&ref});
            const int propria = [&] {
                for (int i = 0; i < ref.RecordCount(); ++i)
                    if (NaLinha(ref, i, "CODCOR").trimmed() == cor.toString().trimmed()
                        && NaLinha(ref, i, "CODTAM").trimmed() == tam.toString().trimmed() && NaLinha(ref, i, "FILFOR") == filfor
                        && NaLinha(ref, i, "CODFOR") == codfor)
                        return i;
                return atual;
            }();
            for (int i = 0; i < ref.RecordCount(); ++i)
                if (i != propria && NaLinha(ref, i, "FILFOR") == filfor && NaLinha(ref, i, "CODFOR") == codfor
                    && NaLinha(ref, i, "VIRTUAL").trimmed() == texto)
                    repetida = true;
        }
        ref.Locate(QStringList{"CODCOR", "CODTAM", "FILFOR", "CODFOR"}, QVariantList{cor, tam, filfor, codfor});
        ref.Edit();
        if (repetida)
            ref.FieldByName(QStringLiteral("REFFOR")).Clear();
        else
            ref.FieldByName(QStringLiteral("VIRTUAL")).SetAsString(texto);
        ref.Post();
        fim();
        if (repetida)
            MostraMensagem(MensagemReferenciaFornecedorRepetida, QStringLiteral("Aviso"), 2);
    } catch (...) {
        fim();
        throw;
    }
}
