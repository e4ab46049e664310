// TfrmProduto: the page "Esto&que" of the grade: one row per branch and sub-stock of the
// current item, with the balance the database keeps and the parameters the buyer sets per
// branch. Every visit gives each branch without a row of the item a row of the main stock;
// the rows stay in the cache until OK. Below the grid, a sub-stock's rows of every item.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVUDataSet.h"
#include "ZvfcdproComum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

void TfrmProduto::MontaPaginaEstoque()
{
    TdmProduto& dm = *m_dm;
    QStringList linhas;
    for (const auto& [campo, largura, titulo] : {std::tuple<const char*, int, const char*>{"NOMFIL", 18, "Filial"},
                                                 {"QTDEST", 8, "Qtdade~estoque"},
                                                 {"RESERV", 8, "Qtdade~reservada"},
                                                 {"PTOPED", 8, "Ponto de~pedido"},
                                                 {"QTDMIN", 8, "Qtdade~mínima"},
                                                 {"QTDMAX", 8, "Estoque~Gôndola"},
                                                 {"QTDREP", 8, "Quantidade~Reposição"},
                                                 {"DESMUL", 12, "Estoque"},
                                                 {"LOCAL1", 12, "Localização 1"},
                                                 {"LOCAL2", 12, "Localização 2"},
                                                 {"LOCAL3", 12, "Localização 3"},
                                                 {"MOVEST", 6, "Movimenta~Estoque"},
                                                 {"FAZCMP", 6, "Permite Fazer~Compra na Filial"},
                                                 {"FLGATI", 6, "Ativo na Filial?"}}) {
        TZColunaGrade c;
        c.campo = QString::fromLatin1(campo);
        c.largura = largura;
        c.titulo = QString::fromUtf8(titulo);
        static const QStringList leitura{"NOMFIL", "QTDEST", "RESERV", "DESMUL"};
        c.somenteLeitura = leitura.contains(c.campo);
        linhas << c.Linha();
    }
    grEstoque->SetSelected(linhas);
    for (const char* c : {"MOVEST", "FAZCMP", "FLGATI"})
        grEstoque->DefineColunaMarca(QString::fromLatin1(c));
    grEstoque->AllowInsert = false;
    grEstoque->AllowDelete = false;

    QWidget* barra = BarraPagina(tsEstoque, "pnMultiploEstoque", false);
    cbMultiploEstoque = new QComboBox(barra);
    cbMultiploEstoque->setObjectName(QStringLiteral("cbMultiploEstoque"));
    cbMultiploEstoqueFiltra = new QCheckBox(QStringLiteral("Filtrar estoque"), barra);
    cbMultiploEstoqueFiltra->setObjectName(QStringLiteral("cbMultiploEstoqueFiltra"));
    static_cast<QHBoxLayout*>(barra->layout())->insertWidget(0, cbMultiploEstoque);
    static_cast<QHBoxLayout*>(barra->layout())->insertWidget(1, cbMultiploEstoqueFiltra);
    TZQuery mul(dm.Conexao());
    mul.SQL().Add(QStringLiteral("SELECT CODTAB, DESMUL FROM TD_MUL ORDER BY DESMUL"));
    mul.Open();
    for (mul.First(); !mul.Eof(); mul.Next())
        cbMultiploEstoque->addItem(mul.FieldByName(QStringLiteral("DESMUL")).AsString(), mul.FieldByName(QStringLiteral("CODTAB")).AsString());
    cbMultiploEstoque->setCurrentIndex(-1);
    connect(cbMultiploEstoque, &QComboBox::activated, this, [this](int) { FiltraMultiploEstoque(); });
    connect(cbMultiploEstoqueFiltra, &QCheckBox::clicked, this, [this](bool) { FiltraMultiploEstoque(); });
    // The cost variations page beside it: the item's movements with the purchase's values.
    ColunasPagina(grCusto, {{"DATMOV", 10, "Data", true, ""},
                            {"CODFIL", 5, "Filial", true, ""},
                            {"CODCOR", 8, "Divisão", true, ""},
                            {"CODTAM", 8, "Subdivisão", true, ""},
                            {"CODMUL", 6, "Estoque", true, ""},
                            {"PRECOM", 10, "Preço de~Compra", true, ""},
                            {"CUSFRE", 10, "Custo do~Frete", true, ""},
                            {"CUSREP", 12, "Custo de~Reposição", true, ""},
                            {"FILFOR", 5, "Filial~Fornecedor", true, ""},
                            {"CODFOR", 7, "Fornecedor", true, ""}});
}

void TfrmProduto::CarregaEstoqueFiliais()
{
    TdmProduto& dm = *m_dm;
    TZQuery& est = *dm.qr_Estoque;
    TZQuery& g = *dm.Grade;
    if (!est.Active() || !g.Active() || g.IsEmpty())
        return;
    // 1. The branches, an inactive one marked.
    QList<QPair<QString, QString>> filiais;
    {
        TZQuery fil(dm.Conexao());
        fil.SQL().Add(QStringLiteral("SELECT CODFIL, NOMFIL, FILATI FROM TD_FIL ORDER BY CODFIL"));
        fil.Open();
        for (fil.First(); !fil.Eof(); fil.Next()) {
            const QString codfil = fil.FieldByName(QStringLiteral("CODFIL")).AsString();
            QString texto = codfil + QStringLiteral(" (") + fil.FieldByName(QStringLiteral("NOMFIL")).AsString() + QStringLiteral(")");
            if (fil.FieldByName(QStringLiteral("FILATI")).AsString() == QLatin1String("F"))
                texto += QStringLiteral(" --> Desativado");
            filiais << qMakePair(codfil, texto);
        }
    }
    // 2. The item's rows.
    est.CheckBrowseMode();
    const QVariant codcor = g.FieldByName(QStringLiteral("CODCOR")).Value();
    const QVariant codtam = g.FieldByName(QStringLiteral("CODTAM")).Value();
    if (Vazio(codcor) || Vazio(codtam))
        return;
    FiltraItem(est, codcor, codtam);
    // 3.-4. A main-stock row for each branch without one; it carries the flags the database
    // gives a new item's rows, so the save's modify statement keeps them.
    est.DisableControls();
    Bloqueia(false, 5);
    try {
        const int cFil = est.IndiceCampo(QStringLiteral("CODFIL"));
        for (const auto& [codfil, texto] : filiais) {
            bool tem = false;
            for (int i = 0; i < est.RecordCount() && !tem; ++i)
                tem = est.ValorLinha(i, cFil).toString() == codfil;
            if (tem)
                continue;
            est.Append();
            const auto poe = [&est](const char* c, const QVariant& v) { est.FieldByName(QString::fromLatin1(c)).SetValue(v); };
            poe("CODFIL", codfil);
            poe("NOMFIL", texto);
            poe("FILMAT", dm.Produto->FieldByName(QStringLiteral("FILMAT")).Value());
            poe("CODMAT", dm.Produto->FieldByName(QStringLiteral("CODMAT")).Value());
            poe("CODCOR", codcor);
            poe("CODTAM", codtam);
            poe("CODMUL", 0);
            poe("FAZCMP", QStringLiteral("T"));
            poe("FLGATI", QStringLiteral("T"));
            poe("MOVEST", QStringLiteral("T"));
            poe("OLDMOVEST", QStringLiteral("T"));
            est.Post();
        }
    } catch (...) {
        Bloqueia(true, 5);
        est.EnableControls();
        throw;
    }
    // 5.
    Bloqueia(true, 5);
    est.EnableControls();
    est.First();
}

void TfrmProduto::FiltraMultiploEstoque()
{
    TZQuery& est = *m_dm->qr_Estoque;
    if (!est.Active())
        return;
    est.CheckBrowseMode();
    const QString codmul = cbMultiploEstoque->currentIndex() >= 0 ? cbMultiploEstoque->currentData().toString() : QString();
    if (!codmul.isEmpty() && cbMultiploEstoqueFiltra->isChecked()) {
        est.OnFilterRecord = [codmul](TZQuery& q) { return q.FieldByName(QStringLiteral("CODMUL")).AsString().trimmed() == codmul; };
        est.SetFiltered(true);
        est.Refiltra();
    } else {
        est.OnFilterRecord = nullptr;
        est.SetFiltered(false);
    }
}
