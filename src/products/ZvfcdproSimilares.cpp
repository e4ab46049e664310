// TfrmProduto: the page "Si&milares" of the grade. The current item names other grade
// items as similar (substitutes offered when it is missing), each chosen by its reference,
// typed or through the grade search. Nothing is refused: an item may be similar to itself
// and a pair may be named twice. The rows stay in the cache of Similares until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVUDataSet.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QToolButton>

using namespace ZvfcdproComum;

namespace {
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }
bool ItemInativo(TZQuery& g)
{
    return g.Active() && !g.IsEmpty() && g.FieldByName(QStringLiteral("GRAATI")).AsString() == QLatin1String("F");
}
} // namespace

void TfrmProduto::MontaPaginaSimilares()
{
    // The vertical navigator beside the grid.
    nvSimilares = new QWidget(tsSimilares);
    nvSimilares->setObjectName(QStringLiteral("nvSimilares"));
    auto* botoes = new QVBoxLayout(nvSimilares);
    botoes->setContentsMargins(0, 0, 0, 0);
    const auto botao = [&](const char* nome, const QString& dica, const QString& texto) {
        return BotaoNavegador(nvSimilares, botoes, nome, dica, texto);
    };
    btInsereSimilar = botao("btInsereSimilar", QStringLiteral("Insere novo registro"), QStringLiteral("+"));
    btApagaSimilar = botao("btApagaSimilar", QStringLiteral("Exclui registro corrente"), QStringLiteral("-"));
    btGravaSimilar = botao("btGravaSimilar", QStringLiteral("Marcar o corrente registro"), QStringLiteral("✓"));
    btCancelaSimilar = botao("btCancelaSimilar", QStringLiteral("Cancelar alterações feitas no registro corrente"), QStringLiteral("✗"));
    botoes->addStretch();
    if (auto* pagina = qobject_cast<QBoxLayout*>(tsSimilares->layout())) {
        pagina->removeWidget(grSimilares);
        auto* linha = new QHBoxLayout;
        linha->addWidget(nvSimilares);
        linha->addWidget(grSimilares);
        pagina->addLayout(linha);
    }
    TZQuery& sim = *m_dm->Similares;
    connect(btInsereSimilar, &QToolButton::clicked, this, [this, &sim] {
        TZQuery& g = *m_dm->Grade;
        if (!sim.Active() || !g.Active() || g.IsEmpty() || Vazio(V(g, "CODCOR")) || Vazio(V(g, "CODTAM")))
            return;
        sim.CheckBrowseMode();
        sim.Append();
        grSimilares->setFocus();
        grSimilares->VaiParaCampo(QStringLiteral("SIMREFPRO"));
    });
    connect(btApagaSimilar, &QToolButton::clicked, this, [&sim] {
        if (!sim.Active() || sim.IsEmpty())
            return;
        if (sim.State() == TZDataSetState::dsInsert)
            sim.Cancel();
        else
            sim.Delete();
    });
    connect(btGravaSimilar, &QToolButton::clicked, this, [&sim] {
        if (sim.Active())
            sim.CheckBrowseMode();
    });
    connect(btCancelaSimilar, &QToolButton::clicked, this, [&sim] {
        if (sim.Active() && EmEdicao(sim))
            sim.Cancel();
    });

    ColunasPagina(grSimilares, {{"SIMREFPRO", 15, "Referência", false, ""},
                                {"SIMDESMAT", 30, "Descrição", true, ""},
                                {"SIMESPMAT", 20, "Especificação", true, ""},
                                {"SIMITEDIV", 12, "Divisão", true, ""},
                                {"SIMITESUB", 12, "SubDivisão", true, ""},
                                {"SIMUNIDAD", 6, "Unidade de Venda", true, ""},
                                {"SIMPRECOV", 10, "Preço de Varejo", true, ""}});
    grSimilares->AllowInsert = false;
    grSimilares->AllowDelete = false;
    {
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) { EscolheItemSimilar(QString()); };
        grSimilares->DefineEditorColuna(QStringLiteral("SIMREFPRO"), busca);
    }
    connect(grSimilares->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && (atual.column() != anterior.column() || atual.row() != anterior.row())
                    && CampoDaColuna(grSimilares, anterior.column()) == QLatin1String("SIMREFPRO"))
                    SaiReferenciaSimilar();
            });
}

void TfrmProduto::FiltraSimilares()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!dm.Similares->Active() || !g.Active() || g.IsEmpty())
        return;
    FiltraItem(*dm.Similares, V(g, "CODCOR"), V(g, "CODTAM"));
    const bool inativo = ItemInativo(g);
    grSimilares->ReadOnly = inativo;
    nvSimilares->setEnabled(!inativo && (m_podeAlterar || m_novo));
    grSimilares->AtualizaCores();
}

void TfrmProduto::SaiReferenciaSimilar()
{
    TZQuery& sim = *m_dm->Similares;
    if (!sim.Active() || sim.IsEmpty() || !EmEdicao(sim))
        return;
    const QString referencia = sim.FieldByName(QStringLiteral("SIMREFPRO")).AsString().trimmed();
    if (!referencia.isEmpty())
        EscolheItemSimilar(referencia);
}

void TfrmProduto::EscolheItemSimilar(const QString& referencia)
{
    TdmProduto& dm = *m_dm;
    TZQuery& sim = *dm.Similares;
    if (!sim.Active())
        return;
    QString ref = referencia.trimmed();
    QString filsim, codsim;
    int corsim = 0, tamsim = 0;
    if (!EscolheItemGrade(ref, filsim, codsim, corsim, tamsim)) {
        // Nothing chosen: the row as it was before the typed reference.
        if (sim.State() == TZDataSetState::dsEdit)
            sim.Cancel();
        else if (sim.State() == TZDataSetState::dsInsert)
            EscreveLivre(sim.FieldByName(QStringLiteral("SIMREFPRO")), QVariant());
        return;
    }
    Edita(sim);
    EscreveLivre(sim.FieldByName(QStringLiteral("FILSIM")), filsim);
    EscreveLivre(sim.FieldByName(QStringLiteral("CODSIM")), codsim);
    EscreveLivre(sim.FieldByName(QStringLiteral("CORSIM")), corsim);
    EscreveLivre(sim.FieldByName(QStringLiteral("TAMSIM")), tamsim);
    sim.Post();
    const TdmProduto::TItemProduto item = dm.LeItemProduto(filsim, codsim, corsim, tamsim);
    if (!item.existe)
        return;
    sim.Edit();
    for (const char* c : {"ESPMAT", "DESMAT", "ITEDIV", "ITESUB", "REFPRO", "UNIDAD", "PRECOV"})
        EscreveLivre(sim.FieldByName(QStringLiteral("SIM") + QString::fromLatin1(c)), item.valores.value(QString::fromLatin1(c)));
    sim.Post();
}
