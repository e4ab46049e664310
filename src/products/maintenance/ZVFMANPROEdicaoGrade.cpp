// Editing in TfrmManPro: how the grids are wired to the rules, and the rules of the grade,
// supplier, price and balance grids (values that follow a typed value, the cost that becomes
// a manual one, range checks, the reference check, permission 380, which cells may be typed
// and their colours, the "Formar preço?" commands).
//
// A rule hangs on the grid model's CelulaAlterada: it runs for what a person typed and takes
// its own writes, and those of replicate and the save, for no typing. Which columns may be
// typed follows the current cell (each grid's current-cell change): the locks are the
// fields' own, set from the row the cell is on. Moves of the focus that a rule asks for are
// made once the value that set it off is in (a cell editor is still closing then).
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUManProRegras.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

using namespace ManProTela;
using ManProRegras::TComandoMarcaManPro;

namespace {

constexpr int kPermissaoTolerancia = 380;

TZField& Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }

} // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void TfrmManPro::LigaEdicao()
{
    using Regra = void (TfrmManPro::*)(const QString&);
    const QList<QPair<TZGrade*, Regra>> regras{{GridProdutosGrade, &TfrmManPro::GridProdutosGradeFieldChanged},
                                               {gd_Fornecedor, &TfrmManPro::gd_FornecedorFieldChanged},
                                               {gd_Precos, &TfrmManPro::gd_PrecosFieldChanged},
                                               {GridProdutos, &TfrmManPro::GridProdutosFieldChanged},
                                               {GridIE, &TfrmManPro::GridIEFieldChanged},
                                               {GridImpostosFornecedores, &TfrmManPro::GridImpostosFornecedoresFieldChanged}};
    for (const auto& [grade, regra] : regras) {
        TZGrade* g = grade;
        const Regra r = regra;
        connect(g->Modelo(), &TZDataSetModel::CelulaAlterada, this,
                [this, g, r](int campo) { (this->*r)(g->DataSet()->Fields(campo).FieldName().toUpper()); });
    }
    for (TZGrade* g : {GridProdutosGrade, GridProdutos, GridSaldo, gd_Fornecedor, gd_Precos, GridIE, GridImpostosFornecedores})
        connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, g](const QModelIndex& atual, const QModelIndex& anterior) { CelulaEntrou(g, atual, anterior); });
    connect(MarcartodosFormarpreco1, &QAction::triggered, this, [this] { MarcartodosFormarpreco1Click(); });
    connect(DesmarcartodosFormarpreco1, &QAction::triggered, this, [this] { DesmarcartodosFormarpreco1Click(); });
    connect(InverteraselecaodeFormarpreco1, &QAction::triggered, this, [this] { InverteraselecaodeFormarpreco1Click(); });
    GridProdutos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaProduto(campo, a); };
    gd_Fornecedor->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaFornecedor(campo, a); };
    gd_Precos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaPrecos(campo, a); };
    GridIE->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaImpostos(campo, a); };
    GridImpostosFornecedores->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        PintaImpostosFornecedor(campo, a);
    };
    // The NCM search button of the product grid: the code chosen goes into the row and is
    // followed as a typed one (the CEST, the check).
    TZEditorColuna ncm;
    ncm.tipo = TZEditorColuna::ecReticencias;
    ncm.aoClicar = [this](TZGrade&) {
        TZQuery* q = m_dm->qrDin_Produto;
        if (Campo(q, "PRODUTO_MODELO").AsString() == QLatin1String("T"))
            return;
        const QString antes = Campo(q, "CODNCM").AsString();
        PesquisaNCM(antes, nullptr);
        if (Campo(q, "CODNCM").AsString() != antes)
            GridProdutosFieldChanged(QStringLiteral("CODNCM"));
    };
    GridProdutos->DefineEditorColuna(QStringLiteral("CODNCM"), ncm);
    // The MP do Bem note is written in an editor of its own.
    TZEditorColuna observacao;
    observacao.tipo = TZEditorColuna::ecReticencias;
    observacao.aoClicar = [this](TZGrade&) { EditaObservacaoMPBem(); };
    GridProdutos->DefineEditorColuna(QStringLiteral("OBSMPB"), observacao);
}

// After a search: the look-up editors offer an empty entry (it clears the key), the price
// columns take their locks, and the current row of the grade grid its own.
void TfrmManPro::PreparaEdicao()
{
    const auto comVazio = [](TZGrade* g, const char* campo) {
        const TZEditorColuna* atual = g->EditorColuna(QString::fromLatin1(campo));
        if (!atual || atual->tipo != TZEditorColuna::ecLista || atual->itens.value(0, QStringLiteral("x")).isEmpty())
            return;
        TZEditorColuna e = *atual;
        e.itens.prepend(QString());
        if (!e.valores.isEmpty())
            e.valores.prepend(QString());
        g->DefineEditorColuna(QString::fromLatin1(campo), e);
    };
    for (const char* campo : {"DESCLA", "PRODUTOR", "DESMAR", "TITCTA_VENEST", "TITCTA_COMEST", "TMP_RESIRR"})
        comVazio(GridProdutos, campo);
    comVazio(GridProdutosGrade, "FILRES");
    TZQuery* produto = m_dm->qrDin_Produto;
    // Typed in the cell or in its editor, the MP do Bem note keeps to what the column holds.
    if (TZField* obs = produto->FindField(QStringLiteral("OBSMPB")))
        obs->Size = ManProRegras::kTamanhoObservacaoMPBem;
    m_linhaNcm = -1;
    UltimoNCM = produto->Active() && !produto->IsEmpty() ? Campo(produto, "CODNCM").AsString().trimmed() : QString();
    m_cestDoNcm = false;
    if (m_dm->qrDin_Precos->Active())
        EditavelPrecos();
    AplicaEditabilidadeAtual();
}

void TfrmManPro::AplicaEditabilidadeAtual()
{
    TZGrade* g = GradeAtiva();
    TZQuery* q = g ? g->DataSet() : nullptr;
    if (!q || !q->Active() || q->IsEmpty())
        return;
    QModelIndex atual = g->currentIndex();
    if (!atual.isValid() || atual.row() != q->LinhaAtual())
        atual = g->Modelo()->index(qMax(0, q->LinhaAtual()), qMax(0, atual.column()));
    CelulaAtualMudou(g, atual);
}

// The current cell of a grid moved: the locks of the row it is on, and what entering a
// column prepares (the product grid's brand and CEST lists).
void TfrmManPro::CelulaAtualMudou(TZGrade* grade, const QModelIndex& atual)
{
    TZQuery* q = grade->DataSet();
    if (!q || !q->Active() || !atual.isValid() || atual.row() >= q->RecordCount())
        return;
    const int campo = grade->Modelo()->CampoDaColuna(atual.column());
    const QString coluna = campo >= 0 ? q->Fields(campo).FieldName().toUpper() : QString();
    try {
        const TZQuery::LeituraLinha linha(*q, atual.row());
        if (grade == GridProdutosGrade) {
            EditavelGradeItens();
        } else if (grade == GridSaldo) {
            EditavelSaldo();
        } else if (grade == gd_Precos) {
            EditavelPrecos();
        } else if (grade == GridProdutos) {
            if (atual.row() != m_linhaNcm) {
                m_linhaNcm = atual.row();
                UltimoNCM = Campo(q, "CODNCM").AsString().trimmed();
            }
            EditavelProduto(coluna);
        } else if (grade == GridIE) {
            EditavelImpostos();
        } else if (grade == GridImpostosFornecedores) {
            EditavelImpostosFornecedor();
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), kAviso, 1);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), kAviso, 1);
    }
    grade->viewport()->update();
}

// A focus move asked by a rule, made once the typed value is in.
void TfrmManPro::VaiParaCelula(TZGrade* grade, const QString& campo)
{
    QTimer::singleShot(0, grade, [grade, campo] {
        if (!campo.isEmpty())
            grade->VaiParaCampo(campo);
        if (grade->isEnabled() && grade->isVisible())
            grade->setFocus();
    });
}

// ---------------------------------------------------------------------------------------
// Grade items

void TfrmManPro::GridProdutosGradeFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    if (!q->Active() || q->IsEmpty())
        return;
    // 1 to 5: freight and volume.
    bool recusado = false;
    if (campo == QLatin1String("VLRFRE"))
        recusado = !TrocaFrete(q, true);
    if (campo == QLatin1String("ALTURA") || campo == QLatin1String("LARGUR") || campo == QLatin1String("PROFUN")) {
        const auto volume = ManProRegras::Volume(Campo(q, "ALTURA").AsFloat(), Campo(q, "LARGUR").AsFloat(), Campo(q, "PROFUN").AsFloat());
        if (volume) {
            EditaLinha(q);
            Campo(q, "VOLUME").SetAsFloat(*volume);
        }
    }
    if (campo == QLatin1String("VOLUME") && Campo(q, "VOLUME").IsNull())
        Campo(q, "VOLUME").SetAsFloat(0);
    if (campo == QLatin1String("PERFRE") || campo == QLatin1String("PRECOM"))
        TrocaFrete(q, false);
    // 6 to 9.
    if (campo == QLatin1String("PREFIS") && (Campo(q, "PREFIS").IsNull() || Campo(q, "PREFIS").AsFloat() < 0))
        Campo(q, "PREFIS").SetAsFloat(0);
    if (ManProRegras::AlteraCustoGrade(campo) && !recusado)
        CustoManual(q, true);
    if (campo == QLatin1String("MARKUP") && !Campo(q, "MARKUP").IsNull() && !ManProRegras::MarkupAceito(Campo(q, "MARKUP").AsFloat())) {
        MostraMensagem(S("O Mark-Up deve estar entre 0% e 99%."), kAviso, 1);
        Campo(q, "MARKUP").SetValue(Campo(q, "OLD_MARKUP").Value());
    }
    if (campo == QLatin1String("REFPRO"))
        ReferenciaDigitada();
    if (campo == QLatin1String("FILRES"))
        ReservaApagada();
    // 10: a warranty unit that controls nothing leaves no warranty length.
    TZField& valida = Campo(q, "VALIDA");
    if (LinhaEmEdicao(q) && !ManProRegras::GarantiaControlada(Campo(q, "TIPVAL").AsString()) && !valida.ReadOnly
        && !valida.IsNull())
        valida.Clear();
    // 11 and 12.
    if ((campo == QLatin1String("PERTOLREP") || campo == QLatin1String("VLRTOLREP")) && !TemPermissao(kPermissaoTolerancia))
        ToleranciaSemPermissao();
    else if (campo == QLatin1String("QTDMUL") && Campo(q, "QTDMUL").AsFloat() < 0)
        Campo(q, "QTDMUL").SetAsFloat(std::fabs(Campo(q, "QTDMUL").AsFloat()));
    // 13.
    VaiParaCelula(GridProdutosGrade, QString());
}

// PERFRE from a typed freight value (porValor), or the freight value from the purchase price
// and its percentage. A freight value cannot be kept without a purchase price: the row keeps
// its percentage and shows its value again (false).
bool TfrmManPro::TrocaFrete(TZQuery* q, bool porValor)
{
    const double precom = Campo(q, "PRECOM").AsFloat();
    EditaLinha(q);
    if (porValor) {
        const auto percentual = ManProRegras::PercentualFrete(Campo(q, "VLRFRE").AsFloat(), precom);
        if (percentual) {
            Campo(q, "PERFRE").SetAsFloat(*percentual);
            return true;
        }
    }
    Campo(q, "VLRFRE").SetAsFloat(ManProRegras::ValorFrete(precom, Campo(q, "PERFRE").AsFloat()));
    return !porValor;
}

// The cost of the row becomes a manual one, dated now; a grade row also loses its order link.
void TfrmManPro::CustoManual(TZQuery* q, bool linkPedido)
{
    const TLiberaCamposManPro livres(q, {"ORICUS", "DOCUME", "DATA"});
    EditaLinha(q);
    Campo(q, "ORICUS").SetAsString(QStringLiteral("M"));
    Campo(q, "DOCUME").SetAsString(QStringLiteral("manual"));
    Campo(q, "DATA").SetAsDateTime(QDateTime::currentDateTime());
    if (linkPedido)
        for (const char* nome : {"FILPED", "NUMPED", "ITEPED"})
            Campo(q, nome).Clear();
}

// A typed grade reference: a word about a code that is not an EAN, then no reference that
// another grade item uses (as its reference or as an EAN code).
void TfrmManPro::ReferenciaDigitada()
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    const QString referencia = Campo(q, "REFPRO").AsString();
    if (!ValidaEan(referencia))
        MostraMensagem(S("Referência informada não é um código EAN válido."), kAviso, 2);
    const QVariantList item{Campo(q, "FILMAT").Value(), Campo(q, "CODMAT").Value(), Campo(q, "CODCOR").Value(),
                            Campo(q, "CODTAM").Value()};
    if (!VerificaReferenciaUnica(referencia, item))
        Campo(q, "REFPRO").Clear();
}

// Tolerances are for users with permission 380: without it the row's changes not yet posted go.
void TfrmManPro::ToleranciaSemPermissao()
{
    MostraMensagem(S("Usuário sem permissão 380"), kAviso, 1);
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    if (LinhaEmEdicao(q))
        q->Cancel();
}

// The reserve branch taken away: the row is posted without it.
void TfrmManPro::ReservaApagada()
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    TZField& filres = Campo(q, "FILRES");
    if (!filres.AsString().trimmed().isEmpty())
        return;
    EditaLinha(q);
    if (!filres.IsNull())
        filres.Clear();
    q->Post();
}

void TfrmManPro::EditavelGradeItens()
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    Campo(q, "VALIDA").ReadOnly = !ManProRegras::GarantiaControlada(Campo(q, "TIPVAL").AsString());
}

// ---------------------------------------------------------------------------------------
// Supplier links

void TfrmManPro::gd_FornecedorFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_Fornecedor;
    if (!q->Active() || q->IsEmpty())
        return;
    bool recusado = false;
    if (campo == QLatin1String("VLRFRE"))
        recusado = !TrocaFrete(q, true);
    if (campo == QLatin1String("PERFRE") || campo == QLatin1String("PRECOM"))
        TrocaFrete(q, false);
    if ((campo == QLatin1String("DACSIM") || campo == QLatin1String("PRESIM") || campo == QLatin1String("PRELIQ"))
        && !PrecoSimuladoFornecedor(campo))
        recusado = true;
    if (ManProRegras::AlteraCustoFornecedor(campo) && !recusado)
        CustoManual(q, false);
}

// The net price from the simulated price and its discount, or the simulated price from a typed
// net price. A net price cannot be kept with a discount of 100 %: the row keeps its simulated
// price and shows its net price again (false).
bool TfrmManPro::PrecoSimuladoFornecedor(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_Fornecedor;
    const double dacsim = Campo(q, "DACSIM").AsFloat();
    EditaLinha(q);
    if (campo == QLatin1String("PRELIQ")) {
        const auto presim = ManProRegras::PrecoSimulado(Campo(q, "PRELIQ").AsFloat(), dacsim);
        if (presim) {
            Campo(q, "PRESIM").SetAsFloat(*presim);
            return true;
        }
    }
    TZField& preliq = Campo(q, "PRELIQ");
    if (Campo(q, "PRESIM").IsNull())
        preliq.Clear();
    else
        preliq.SetAsFloat(ManProRegras::PrecoLiquido(Campo(q, "PRESIM").AsFloat(), dacsim));
    return campo != QLatin1String("PRELIQ");
}

void TfrmManPro::MarcartodosFormarpreco1Click() { MarcaFormarPreco(int(TComandoMarcaManPro::Marca)); }
void TfrmManPro::DesmarcartodosFormarpreco1Click() { MarcaFormarPreco(int(TComandoMarcaManPro::Desmarca)); }
void TfrmManPro::InverteraselecaodeFormarpreco1Click() { MarcaFormarPreco(int(TComandoMarcaManPro::Inverte)); }

void TfrmManPro::MarcaFormarPreco(int comando)
{
    if (pc_Tabelas->currentWidget() != tabFornecedor)
        return;
    MarcaCampo(m_dm->qrDin_Fornecedor, QStringLiteral("FORPRE"), comando);
}

// ---------------------------------------------------------------------------------------
// Prices and balances

void TfrmManPro::gd_PrecosFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_Precos;
    if (campo != QLatin1String("MARKUP") || !q->Active() || Campo(q, "MARKUP").IsNull()
        || ManProRegras::MarkupAceito(Campo(q, "MARKUP").AsFloat()))
        return;
    MostraMensagem(S("O Mark-Up deve estar entre 0% e 99%."), kAviso, 1);
    Campo(q, "MARKUP").SetValue(Campo(q, "OLD_MARKUP").Value());
}

void TfrmManPro::EditavelPrecos()
{
    TZQuery* q = m_dm->qrDin_Precos;
    for (const char* nome : {"PRECOV", "MARKUP", "MULTIP", "PERLUC", "DESIDE"})
        if (TZField* f = q->FindField(QString::fromLatin1(nome)))
            f->ReadOnly = false;
    for (const char* nome : {"SIGNAT", "REFBAS", "REFPRO", "DESMAT", "ITEDIV", "ITESUB", "ESPMAT", "VALIDA", "ORICUS", "DOCUME",
                             "DESPRE", "MARCA", "DATA"})
        if (TZField* f = q->FindField(QString::fromLatin1(nome)))
            f->ReadOnly = true;
}

// The opening average cost is kept on sub-stock 0 only.
void TfrmManPro::EditavelSaldo()
{
    TZQuery* q = m_dm->qrDin_Saldo;
    const bool outroEstoque = Campo(q, "CODMUL").AsInteger() != 0;
    for (const char* nome : {"INI_CM", "QTD_CM", "VLR_CM", "VLRCMG", "MOT_CM"})
        Campo(q, nome).ReadOnly = outroEstoque;
}

// ---------------------------------------------------------------------------------------
// Colours

// Read-only cells and the mark column grey, the others open; black letters.
void TfrmManPro::PintaBase(TZQuery* q, const QString& campo, TZAparenciaCelula& a)
{
    const TZField* f = q->FindField(campo);
    a.fundo = (f && f->ReadOnly) || MesmoCampo(campo, QStringLiteral("VIRTUAL")) ? CorDesabilitada() : CorJanela();
    a.texto = Qt::black;
}

void TfrmManPro::PintaFornecedor(const QString& campo, TZAparenciaCelula& a)
{
    const TZField* f = m_dm->qrDin_Fornecedor->FindField(campo);
    if (f && f->ReadOnly)
        a.fundo = CorDesabilitada();
}

void TfrmManPro::PintaPrecos(const QString& campo, TZAparenciaCelula& a)
{
    static const QStringList abertas{QStringLiteral("MARKUP"), QStringLiteral("PRECOV"), QStringLiteral("MULTIP"),
                                     QStringLiteral("PERLUC"), QStringLiteral("DESIDE")};
    const TZField* f = m_dm->qrDin_Precos->FindField(campo);
    a.fundo = abertas.contains(campo.toUpper()) && !(f && f->ReadOnly) ? CorJanela() : CorDesabilitada();
    a.texto = Qt::black;
}
