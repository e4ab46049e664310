// TfrmProduto: the grade pages "Informações Nutricionais-&1" (the nutrition facts of the
// current item: portion, recipe, figure file and the nutrition table) and "Índices Técnicos
// de Produção-&2" (the grade items, and how much of each, that go into one unit of an
// own-production item). Rows stay in the caches of qr_Nut and qr_Itp until OK; the save
// writes a nutrition row only when something was filled and an input only when complete.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVRtf.h"
#include "ZVUComposicaoProduto.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>

using namespace ZvfcdproComum;

namespace {
QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }
bool ItemInativo(TZQuery& g) { return g.Active() && !g.IsEmpty() && T(g, "GRAATI") == QLatin1String("F"); }
bool TemItem(TZQuery& g) { return g.Active() && !g.IsEmpty() && !Vazio(V(g, "CODCOR")) && !Vazio(V(g, "CODTAM")); }

// "Exclui" of an item's page: nothing for an inactive item, the message without a row, else
// the current row goes (a row being inserted is cancelled).
void ApagaLinhaItem(TZQuery& q, TZQuery& grade, const QString& semLinha)
{
    if (ItemInativo(grade) || !q.Active())
        return;
    if (q.IsEmpty()) {
        MostraMensagem(semLinha, QStringLiteral("Aviso"), 2);
        return;
    }
    q.Delete();
}

// Appends a row to an item's empty list that is not being edited.
void AcrescentaSeVazio(TZQuery& q, bool pode)
{
    if (!pode || !q.Active() || !q.IsEmpty() || EmEdicao(q))
        return;
    try {
        q.Append();
    } catch (const EAbort&) {
    }
}
} // namespace

void TfrmProduto::MontaPaginasNutricaoInsumos()
{
    TdmProduto& dm = *m_dm;
    const auto podeEditar = [this] { return !ItemInativo(*m_dm->Grade) && TemItem(*m_dm->Grade) && (m_podeAlterar || m_novo); };

    // Nutrition facts: the table in the grid, the recipe and the figure below it.
    QWidget* barra = BarraPagina(ts_Nut, "tbNut");
    btApagaNut = BotaoBarra(barra, "btApagaNut", QStringLiteral("Excluir Informações Nutricionais"), QStringLiteral("Exclui"));
    connect(btApagaNut, &QToolButton::clicked, this, [this] { ApagaNutricional(); });
    ColunasPagina(grNut, {{"REFPRO", 15, "Referência", true, ""},
                          {"TXTREC", 25, "Receita", true, ""},
                          {"PORCAO", 12, "Porção", false, ""},
                          {"VALCAL", 10, "Valor Calórico~(kcal)", false, ""},
                          {"PERCAL", 10, "% do Valor Calórico~(VD)", false, ""},
                          {"VALCAR", 10, "Qtd. de Carboidratos~(g)", false, ""},
                          {"PERCAR", 10, "% de Carboidratos~(VD)", false, ""},
                          {"VALPRO", 10, "Qtd. de Proteínas~(g)", false, ""},
                          {"PERPRO", 10, "% das Proteínas~(VD)", false, ""},
                          {"VALGOR", 10, "Qtd. de Gorduras Totais~(g)", false, ""},
                          {"PERGOR", 10, "% de Gorduras Totais~(VD)", false, ""},
                          {"VALSAT", 10, "Qtd. de Gorduras Saturadas~(g)", false, ""},
                          {"PERSAT", 10, "% de Gorduras Saturadas~(VD)", false, ""},
                          {"VALCOL", 10, "Qtd. de Colesterol~(mg)", false, ""},
                          {"PERCOL", 10, "% do Colesterol~(VD)", false, ""},
                          {"VALFIB", 10, "Qtd. de Fibra Alimentar~(g)", false, ""},
                          {"PERFIB", 10, "% de Fibra Alimentar~(VD)", false, ""},
                          {"VALCIO", 10, "Qtd. de Cálcio~(mg)", false, ""},
                          {"PERCIO", 10, "% de Cálcio~(VD)", false, ""},
                          {"VALFER", 10, "Qtd. de Ferro~(mg)", false, ""},
                          {"PERFER", 10, "% de Ferro~(VD)", false, ""},
                          {"VALSOD", 10, "Qtd. de Sódio~(mg)", false, ""},
                          {"PERSOD", 10, "% de Sódio~(VD)", false, ""},
                          {"FIGURA", 25, "Figura", false, ""}});
    grNut->AllowInsert = false;
    grNut->AllowDelete = true;
    // Entering the grid of an item without a row appends one.
    AoEntrar(grNut, [this, podeEditar] { AcrescentaSeVazio(*m_dm->qr_Nut, podeEditar()); });
    grNut->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZField* f = m_dm->qr_Nut->FindField(campo);
        if (campo.compare(QLatin1String("REFPRO"), Qt::CaseInsensitive) == 0 || ItemInativo(*m_dm->Grade) || (f && f->ReadOnly)
            || ColunaSomenteLeitura(*grNut, campo)) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        }
    };
    auto* detalhe = new QFormLayout;
    reReceit = new TZRichEdit(ts_Nut);
    reReceit->setObjectName(QStringLiteral("reReceit"));
    VinculaCampo(reReceit, dm.qr_Nut, QStringLiteral("RECEIT"));
    // The grid's "Receita" shows the recipe as plain text: it follows the recipe typed.
    connect(dm.qr_Nut, &TZQuery::ValorAlterado, this, [this](int, int coluna, const QVariant&) {
        TZQuery& nut = *m_dm->qr_Nut;
        if (nut.Fields(coluna).FieldName().compare(QLatin1String("RECEIT"), Qt::CaseInsensitive) != 0)
            return;
        if (TZField* texto = nut.FindField(QStringLiteral("TXTREC")))
            EscreveLivre(*texto, TextoParaEditor(T(nut, "RECEIT")));
    });
    detalhe->addRow(QStringLiteral("Receita:"), reReceit);
    comboFig = new QLineEdit(ts_Nut);
    comboFig->setObjectName(QStringLiteral("comboFig"));
    VinculaCampo(comboFig, dm.qr_Nut, QStringLiteral("FIGURA"));
    comboFigBotao = new QToolButton(ts_Nut);
    comboFigBotao->setObjectName(QStringLiteral("comboFigBotao"));
    comboFigBotao->setText(QStringLiteral("..."));
    connect(comboFigBotao, &QToolButton::clicked, this, [this] { EscolheFigura(); });
    auto* figura = new QHBoxLayout;
    figura->addWidget(comboFig);
    figura->addWidget(comboFigBotao);
    detalhe->addRow(QStringLiteral("Figura:"), figura);
    if (auto* pagina = qobject_cast<QBoxLayout*>(ts_Nut->layout()))
        pagina->addLayout(detalhe);

    // Production inputs.
    QWidget* barraItp = BarraPagina(ts_IndiceProducao, "tbItp");
    tb_IncluiItp = BotaoBarra(barraItp, "tb_IncluiItp", QStringLiteral("Incluir item no kit"), QStringLiteral("Inclui"));
    tb_ExcluiItp = BotaoBarra(barraItp, "tb_ExcluiItp", QStringLiteral("Excluir item no kit"), QStringLiteral("Exclui"));
    connect(tb_IncluiItp, &QToolButton::clicked, this, [this] { IncluiInsumo(); });
    connect(tb_ExcluiItp, &QToolButton::clicked, this, [this] { ExcluiInsumo(); });
    ColunasPagina(grItp, {{"REFPRO", 15, "Referência", false, ""},
                          {"DESMAT", 30, "Descrição", true, ""},
                          {"DESCOR", 12, "Divisão", true, ""},
                          {"DESTAM", 12, "Sub-Divisão", true, ""},
                          {"QTDINS", 12, "Qtde.", false, ""}});
    grItp->AllowInsert = false;
    grItp->AllowDelete = false;
    {
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) { BuscaInsumo(QString()); };
        grItp->DefineEditorColuna(QStringLiteral("REFPRO"), busca);
    }
    AoEntrar(grItp, [this, podeEditar] { AcrescentaSeVazio(*m_dm->qr_Itp, podeEditar()); });
    grItp->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        static const QStringList cinzas{"DESMAT", "DESCOR", "DESTAM"};
        TZField* f = m_dm->qr_Itp->FindField(campo);
        if (cinzas.contains(campo.toUpper()) || ItemInativo(*m_dm->Grade) || (f && f->ReadOnly))
            a.fundo = palette().color(QPalette::Button);
        else
            a.fundo = Qt::white;
        a.texto = Qt::black;
    };
    connect(grItp->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (anterior.isValid() && (atual.column() != anterior.column() || atual.row() != anterior.row())
                    && CampoDaColuna(grItp, anterior.column()) == QLatin1String("REFPRO"))
                    SaiReferenciaInsumo();
            });
}

void TfrmProduto::PreparaNutricional()
{
    TdmProduto& dm = *m_dm;
    TZQuery& nut = *dm.qr_Nut;
    TZQuery& g = *dm.Grade;
    if (!nut.Active() || !g.Active() || g.IsEmpty())
        return;
    // A row left as it came for another item goes (the save would skip it anyway).
    if (nut.State() == TZDataSetState::dsInsert && !nut.Modified())
        nut.Cancel();
    nut.CheckBrowseMode();
    FiltraItem(nut, V(g, "CODCOR"), V(g, "CODTAM"));
    const bool podeAlterar = m_podeAlterar || m_novo;
    if (TemItem(g) && podeAlterar) {
        if (!nut.IsEmpty() && !Vazio(V(nut, "CODCOR")) && !Vazio(V(nut, "CODTAM")))
            Edita(nut);
        else
            nut.Insert();
        if (!Vazio(V(g, "REFPRO")))
            EscreveLivre(nut.FieldByName(QStringLiteral("REFPRO")), V(g, "REFPRO"));
    }
    const bool liga = !ItemInativo(g) && podeAlterar;
    grNut->setEnabled(liga);
    btApagaNut->setEnabled(liga);
    reReceit->setEnabled(liga);
    comboFig->setEnabled(liga);
    comboFigBotao->setEnabled(liga);
}

void TfrmProduto::ApagaNutricional()
{
    ApagaLinhaItem(*m_dm->qr_Nut, *m_dm->Grade, QStringLiteral("Não há Informações Nutricionais para este item de grade."));
}

void TfrmProduto::EscolheFigura()
{
    TZQuery& nut = *m_dm->qr_Nut;
    if (!nut.Active() || nut.IsEmpty())
        return;
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo de Imagem"), comboFig->text(),
                                                         QStringLiteral("Todos (*.*);;*.bmp (*.bmp);;*.jpg (*.jpg)"));
    if (arquivo.isEmpty())
        return;
    comboFig->setText(arquivo);
    Edita(nut);
    nut.FieldByName(QStringLiteral("FIGURA")).SetAsString(arquivo);
}

void TfrmProduto::PreparaIndiceProducao()
{
    TdmProduto& dm = *m_dm;
    TZQuery& itp = *dm.qr_Itp;
    TZQuery& g = *dm.Grade;
    if (!itp.Active() || !g.Active() || g.IsEmpty())
        return;
    itp.CheckBrowseMode();
    FiltraItem(itp, V(g, "CODCOR"), V(g, "CODTAM"));
    const bool podeAlterar = m_podeAlterar || m_novo;
    if (TemItem(g) && podeAlterar) {
        if (!itp.IsEmpty() && !Vazio(V(itp, "CODCOR")) && !Vazio(V(itp, "CODTAM")))
            Edita(itp);
        else
            itp.Insert();
    }
    for (const char* c : {"DESMAT", "DESCOR", "DESTAM"})
        itp.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    const bool liga = !ItemInativo(g) && podeAlterar;
    grItp->setEnabled(liga);
    tb_IncluiItp->setEnabled(liga);
    tb_ExcluiItp->setEnabled(liga);
    grItp->ReadOnly = ItemInativo(g);
}

void TfrmProduto::IncluiInsumo()
{
    TZQuery& itp = *m_dm->qr_Itp;
    if (!itp.Active() || !TemItem(*m_dm->Grade))
        return;
    itp.CheckBrowseMode();
    itp.Append();
    grItp->setFocus();
    grItp->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmProduto::ExcluiInsumo()
{
    ApagaLinhaItem(*m_dm->qr_Itp, *m_dm->Grade, QStringLiteral("Não há Índices Técnicos de Produção para este item de grade."));
}

void TfrmProduto::SaiReferenciaInsumo()
{
    TZQuery& itp = *m_dm->qr_Itp;
    if (!itp.Active() || itp.IsEmpty())
        return;
    const QString referencia = T(itp, "REFPRO").trimmed();
    if (referencia.isEmpty() || !EmEdicao(itp))
        return;
    BuscaInsumo(referencia);
}

bool TfrmProduto::BuscaInsumo(const QString& referencia)
{
    TdmProduto& dm = *m_dm;
    TZQuery& itp = *dm.qr_Itp;
    if (!itp.Active())
        return false;
    QString ref = referencia.trimmed();
    QString filins, codins;
    int corins = 0, tamins = 0;
    if (!EscolheItemGrade(ref, filins, codins, corins, tamins))
        return false;
    TCongela congela(itp);
    congela.NaoVolta();
    if (itp.IsEmpty())
        itp.Append();
    Edita(itp);
    EscreveLivre(itp.FieldByName(QStringLiteral("REFPRO")), ref);
    EscreveLivre(itp.FieldByName(QStringLiteral("FILINS")), filins);
    EscreveLivre(itp.FieldByName(QStringLiteral("CODINS")), codins);
    EscreveLivre(itp.FieldByName(QStringLiteral("CORINS")), corins);
    EscreveLivre(itp.FieldByName(QStringLiteral("TAMINS")), tamins);
    EscreveLivre(itp.FieldByName(QStringLiteral("QTDINS")), 1);
    itp.Post();
    const TdmProduto::TItemProduto item = dm.LeItemProduto(filins, codins, corins, tamins);
    if (item.existe) {
        itp.Edit();
        EscreveLivre(itp.FieldByName(QStringLiteral("DESMAT")), item.valores.value(QStringLiteral("DESMAT")));
        EscreveLivre(itp.FieldByName(QStringLiteral("DESCOR")), item.valores.value(QStringLiteral("ITEDIV")));
        EscreveLivre(itp.FieldByName(QStringLiteral("DESTAM")), item.valores.value(QStringLiteral("ITESUB")));
        itp.Post();
    }
    return true;
}

QString TfrmProduto::ValidaIndicesProducao()
{
    TdmProduto& dm = *m_dm;
    TZQuery& itp = *dm.qr_Itp;
    TZQuery& g = *dm.Grade;
    if (!itp.Active())
        return QString();
    itp.CheckBrowseMode();
    QList<TIndiceProducao> linhas;
    QList<QVariantList> itens;
    {
        TCongela congela(itp);
        congela.NaoVolta();
        TSemFiltro todos({&itp});
        // The own item's reference: that of its grade item (hidden ones too).
        TSemFiltro grade({&g});
        for (itp.First(); !itp.Eof(); itp.Next()) {
            TIndiceProducao l;
            l.filmat = T(itp, "FILMAT");
            l.codmat = T(itp, "CODMAT");
            l.codcor = T(itp, "CODCOR").trimmed();
            l.codtam = T(itp, "CODTAM").trimmed();
            l.filins = T(itp, "FILINS");
            l.codins = T(itp, "CODINS");
            l.corins = T(itp, "CORINS").trimmed();
            l.tamins = T(itp, "TAMINS").trimmed();
            l.refInsumo = T(itp, "REFPRO");
            l.qtdins = V(itp, "QTDINS");
            const QVariantList chave{V(itp, "FILMAT"), V(itp, "CODMAT"), V(itp, "CODCOR"), V(itp, "CODTAM")};
            l.refProprio = g.Lookup(QStringList{"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, chave, QStringLiteral("REFPRO")).toString();
            linhas << l;
            itens << chave;
        }
    }
    itp.First();
    const TProblemasIndices p = ProblemasIndicesProducao(linhas);
    // The grade items stand on the item of the last problem.
    if (p.ultimaLinha >= 0)
        g.Locate(QStringList{"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, itens[p.ultimaLinha]);
    return p.texto;
}
