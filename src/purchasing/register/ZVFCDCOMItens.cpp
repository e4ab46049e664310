// The products grid of the purchase register: its columns, in-cell editors, locks and
// colours; the reference entry (typed code, the editor's button, the wholesale matrix);
// the filling of an item row from a grade reference; the NCM, CFOP and NATBCC look-ups.
#include "ZVFCDCOM.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFDigitacaoAtacado.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPRO.h"
#include "ZVFPedCompra.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUZelvarException.h"
#include "zvflcref.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <optional>

namespace {
// Field names, SQL and the short codes passed here are plain ASCII, so Latin-1 is enough. Texts
// with accents must go through QString::fromUtf8 or QStringLiteral instead, as the column titles
// and the messages do, or their accents would come out wrong.
QString N(const char* nome) { return QString::fromLatin1(nome); }
QString Aviso() { return QStringLiteral("Aviso"); }
// Without permission 35 gd_ProdutosChanged leaves the row's locks as they are,
// gd_ProdutosCalcCellColors paints every cell in the button colour, and the CFOP and NATBCC
// handlers return at once. The result is asked for again at each call, so nothing has to be
// refreshed here.
bool P35() { return TemPermissao(35); }
// Permission 259 is tested by the add button, by the editor's button and by a typed reference; a
// refusal shows MsgSemPermissao. In DBREFPROExit a purchase with CompraDeNFe set passes without
// it.
bool P259() { return TemPermissao(259); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }
// Callers pass an empty QVariant when the field is to be left without a value, which is not the
// same as writing 0 or an empty string: later steps test IsNull on fields such as ICMVEN, RED_ST
// and CODCFO to decide whether they may fill them.
void Forca(TZQuery* q, const char* campo, const QVariant& valor) { TdmRegCompras::DefineForcado(*q, N(campo), valor); }
bool EditandoOuInserindo(TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}
// Moves a browsed row to edit and leaves a row already in edit or insert as it is, so it can be
// called before each write without losing an append. On an empty dataset it does nothing, which is
// why some callers test EditandoOuInserindo afterwards.
void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}
// A column the query does not have counts as read-only, so a caller that returns on true is also
// protected from reading or writing a missing field.
bool SomenteLeituraCampo(TZQuery* q, const char* campo)
{
    const TZField* f = q->FindField(N(campo));
    return !f || f->ReadOnly;
}
// A column missing from the query is skipped without an error, so the same list of locks can run
// over datasets that differ in their columns.
void DefineLeituraCampo(TZQuery* q, const char* campo, bool v)
{
    if (TZField* f = q->FindField(N(campo)))
        f->ReadOnly = v;
}
// PIS/COFINS value columns follow their CST: read-only when empty, from 70 to 75 and for 98.
bool CSTSemCredito(const QString& cst)
{
    const QString t = cst.trimmed();
    if (t.isEmpty())
        return true;
    // A code that is not a number converts to 0 and so falls outside both ranges. Traced: 73 and
    // 98 give true, 50 and 99 give false; a blank code has already answered true above.
    const int n = t.toInt();
    return (n >= 70 && n <= 75) || n == 98;
}
// The opposite question to CSTSemCredito, but not its exact negation: 49 or 99 is false in both.
// Traced: 56 is true, 57 is false, 60 is true, and blank or non-numeric text is false.
// NATBCCPermitido is the method that depends on it.
bool CSTComCredito(const QString& cst)
{
    const QString t = cst.trimmed();
    if (t.isEmpty())
        return false;
    const int n = t.toInt();
    return (n >= 50 && n <= 56) || (n >= 60 && n <= 66);
}
// Keeps the products grid's field-changed event detached for a scope (nested scopes too),
// attached again on the way out, also after a failure.
struct CampoAlteradoDesligado {
    // A reference to the form's counter, not a flag of its own. With two guards alive the counter
    // is 2; the inner one leaving brings it to 1, and gd_ProdutosFieldChanged still ignores
    // changes until it is back to 0.
    int& n;
    explicit CampoAlteradoDesligado(int& contador) : n(contador) { ++n; }
    ~CampoAlteradoDesligado() { --n; }
};
// Keeps a query's controls disabled for a scope, enabled again on the way out.
struct ControlesDesabilitados {
    // The query must outlive the guard, since the destructor calls EnableControls on it. The
    // destructor also runs on an early return or an exception, so a method may leave at whatever
    // point without leaving the grid frozen.
    TZQuery* q;
    explicit ControlesDesabilitados(TZQuery* d) : q(d) { q->DisableControls(); }
    ~ControlesDesabilitados() { q->EnableControls(); }
};

// The columns of the products grid: field, width, title ("~" breaks it), group caption.
struct ColunaItem {
    const char* campo;
    int largura;
    const char* titulo;
    // Null for a column that stands outside a group. Columns sharing a caption are kept next to
    // each other in the table below; a column placed between them would split the group.
    const char* grupo;
};
const char* const GrpBruto = "Valor Bruto";
const char* const GrpDescBruto = "Desc/Acres sobre Bruto";
const char* const GrpItem = "Valor Item";
const char* const GrpDescItem = "Desc/Acres sobre Item";
const char* const GrpLiquido = "Valor Líquido";
const char* const GrpFornecedor = "Impostos na Visão do Fornecedor";
const char* const GrpRetidos = "Impostos Retidos na Fonte";
const char* const GrpEmpresa = "Impostos na Visão da Empresa";
const char* const GrpRepasse = "Repasse";
const char* const GrpFCP = "Fundo de Combate à Pobreza (FCP)";
// The order here is the order given to the grid. The first four entries (VIRTUAL, NUMITE, SITMOV,
// REFPRO) are the ones SetColunasFixas(4) holds fixed, so inserting or moving a column near the
// top changes which ones stay in place.
const ColunaItem ColunasProdutos[] = {
    {"VIRTUAL", 4, "Replicar", nullptr},
    {"NUMITE", 4, "Item", nullptr},
    {"SITMOV", 3, "Sit.", nullptr},
    {"REFPRO", 16, "Referência", nullptr},
    {"DESMAT", 30, "Descrição", nullptr},
    {"ESPMAT", 20, "Especificação", nullptr},
    {"CMEDVEN", 6, "Unid.~Venda", nullptr},
    {"CMEDCOM", 6, "Unid.~Compra", nullptr},
    {"NOMDIV", 10, "Divisão", nullptr},
    {"NOMITDIV", 10, "Item~Divisão", nullptr},
    {"NOMSUB", 10, "Subdivisão", nullptr},
    {"NOMITSUB", 10, "Item~Subdivisão", nullptr},
    {"VALCON", 9, " Fator de~ Conversão ", nullptr},
    {"QTDMOV", 11, " Quantidade~ Movimentada ", nullptr},
    {"SALDO", 10, "Quantidade~a Receber", nullptr},
    {"QTDCOM", 10, "Quantidade~Comprada", nullptr},
    {"VLRBRU_UNI", 12, "Unitário", GrpBruto},
    {"VLRBRU_TOT", 12, "Total", GrpBruto},
    {"VLRDES", 12, "Valor", GrpDescBruto},
    {"PERDES_BRU", 10, "%", GrpDescBruto},
    {"VLRITE_UNI", 12, "Unitário", GrpItem},
    {"VLRITE", 12, "Total", GrpItem},
    {"VLRDES_TOT", 12, "Valor", GrpDescItem},
    {"PERDES_TOT", 10, "%", GrpDescItem},
    {"ICO_OUTTAX", 10, "Valor~Outras Taxas", nullptr},
    {"VLRUNI", 12, "Unitário", GrpLiquido},
    {"VLRMOV", 12, "Total", GrpLiquido},
    {"DESCFO", 25, "CFOP", nullptr},
    {"DESORI", 20, "Origem", nullptr},
    {"DESDOM", 15, "Tipo de Tributação", nullptr},
    {"NUMLOT", 12, "Lote", nullptr},
    {"CODCST", 6, "CST/CSOSN", GrpFornecedor},
    {"BASICM", 12, "Base ICMS", GrpFornecedor},
    {"REDITE", 8, "% Redução", GrpFornecedor},
    {"ICMITE", 6, "% ICMS", GrpFornecedor},
    {"VLRICM", 12, "Valor ICMS", GrpFornecedor},
    {"OUTICM", 12, "Outras", GrpFornecedor},
    {"ISEICM", 12, "Isentas", GrpFornecedor},
    {"MVACOM", 8, "% MVA", GrpFornecedor},
    {"BASSUB", 12, "Base ST", GrpFornecedor},
    {"VLR_ST", 12, "Valor ST", GrpFornecedor},
    {"ICMVEN", 7, "% ICMS~Venda", GrpFornecedor},
    {"RED_ST", 8, "% Redução~ST", GrpFornecedor},
    {"PERCRESN", 12, "Alíquota crédito~ICMS Simples", GrpFornecedor},
    {"VLRCRESN", 12, "Valor crédito~ICMS Simples", GrpFornecedor},
    {"RETSUB", 8, "Retém ST~na Fonte", GrpRetidos},
    {"ICO_BASRET", 12, "Base Retida", GrpRetidos},
    {"ICO_VLRRET", 12, "Valor Retido", GrpRetidos},
    {"CODCSTDIF", 6, "CST/CSOSN", GrpEmpresa},
    {"MVACOMDIF", 8, "% MVA", GrpEmpresa},
    {"REDITEDIF", 8, "% Redução", GrpEmpresa},
    {"VLR_STDIF", 12, "Valor ST", GrpEmpresa},
    {"BASSUBDIF", 12, "Base ST", GrpEmpresa},
    {"BASICMDIF", 12, "Base ICMS", GrpEmpresa},
    {"ISEICMDIF", 12, "Isentas", GrpEmpresa},
    {"OUTICMDIF", 12, "Outras", GrpEmpresa},
    {"ICMITEDIF", 6, "% ICMS", GrpEmpresa},
    {"VLRICMDIF", 12, "Valor ICMS", GrpEmpresa},
    {"ICMVENDIF", 7, "% ICMS~Venda", GrpEmpresa},
    {"RED_STDIF", 8, "% Redução~ST", GrpEmpresa},
    {"SITIPI", 20, "CST IPI", nullptr},
    {"IPIITE", 6, "% IPI", nullptr},
    {"VLRIPI_ITEM", 12, "Valor IPI", nullptr},
    {"SITPIS", 20, "CST PIS", nullptr},
    {"BASPIS", 12, "Base PIS", nullptr},
    {"PERPIS", 12, "Percentual~PIS", nullptr},
    {"VLRPIS", 12, "Valor PIS", nullptr},
    {"SITCOF", 20, "CST COFINS", nullptr},
    {"BASCOF", 12, "Base COFINS", nullptr},
    {"PERCOF", 12, "Percentual~COFINS", nullptr},
    {"VLRCOF", 12, "Valor COFINS", nullptr},
    {"NATBCC", 20, "Base de Cálculo de~Crédito de PIS/Cofins", nullptr},
    {"REPASE", 7, "Repasse", GrpRepasse},
    {"PRECOM", 12, "Preço~de Compra", nullptr},
    {"ULTVLR", 14, "Preço Última Compra~nesta Filial", nullptr},
    {"CODBUS", 15, "Código~Digitado", nullptr},
    {"PAUTAF", 10, "Pauta~Fiscal", nullptr},
    {"MARCA", 15, "Marca", nullptr},
    {"CODNCM", 10, "NCM", nullptr},
    {"BASICMAGR", 12, "Base ICMS~Agregado", nullptr},
    {"ALIICMAGR", 7, "% ICMS~Agregado", nullptr},
    {"VLRICMAGR", 12, "Valor ICMS~Agregado", nullptr},
    {"PERDIF", 7, "%~Diferimento", nullptr},
    {"VLRDIF", 12, "Valor~Diferido", nullptr},
    {"OLDCODFIL", 5, "Filial~Pedido", nullptr},
    {"DESMOEPED", 10, "Moeda~Pedido", nullptr},
    {"OLDNUMPED", 9, "Pedido", nullptr},
    {"OLDORDITE", 5, "Item~Pedido", nullptr},
    {"QTDPED", 10, "Quantidade~no Pedido", nullptr},
    {"VLRPED", 12, "Valor~no Pedido", nullptr},
    {"CODFCI", 20, "Código FCI", nullptr},
    {"BASFCP", 12, "Base", GrpFCP},
    {"PERFCP", 7, "%", GrpFCP},
    {"VLRFCP", 12, "Valor", GrpFCP},
    {"BASFCP_ST", 12, "Base ST", GrpFCP},
    {"PERFCP_ST", 7, "% ST", GrpFCP},
    {"VLRFCP_ST", 12, "Valor ST", GrpFCP},
    {"BASFCP_RET", 12, "Base Retido", GrpFCP},
    {"PERFCP_RET", 7, "% Retido", GrpFCP},
    {"VLRFCP_RET", 12, "Valor Retido", GrpFCP},
};
// Adding or removing an entry stops the build until this number is changed too. It checks the
// count alone: a misspelt field name or a changed order passes unnoticed.
static_assert(sizeof(ColunasProdutos) / sizeof(ColunasProdutos[0]) == 100, "the products grid shows 100 columns");

const char* const MsgSemPermissao =
    "Usuário não tem permissão para registrar um item de compra que não esteja vinculado a um pedido.";
const char* const MsgNenhumProduto = "Nenhum Produto foi selecionado.";
const char* const MsgNaoCompravel = "Esse Produto não pode ser comprado nessa Filial.";
const char* const MsgCFOPDesativado = "Um Código Fiscal de Operação (CFOP) desativado não pode ser utilizado";

// The combo's entries as a list editor of the grid (texts and the codes stored).
TZEditorColuna ListaDoCombo(const QComboBox* c)
{
    // The entries are copied as they stand now, with itens and valores filled in step so that
    // position i of one belongs to position i of the other. A combo filled later does not reach
    // the grid until its column's editor is defined again.
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < c->count(); ++i) {
        e.itens << c->itemText(i);
        // An entry without data of its own stores its text. For cb_SITIPI the text "02 - Entrada
        // isenta" carries the data "02", so the cell shows a choice by its text and stores "02".
        e.valores << (c->itemData(i).isValid() ? c->itemData(i).toString() : c->itemText(i));
    }
    return e;
}

// Selects the first entry whose data equals the code, both trimmed, with the combo's signals
// blocked so that the selection itself does not start a handler. A code not in the list ends with
// index -1, which clears an older selection rather than leaving it to be taken for the new one.
void PoeNoCodigo(QComboBox* c, const QString& codigo)
{
    const QSignalBlocker b(c);
    int k = -1;
    for (int i = 0; i < c->count() && k < 0; ++i)
        if (c->itemData(i).toString().trimmed() == codigo.trimmed())
            k = i;
    c->setCurrentIndex(k);
}
// The grade item's product-supplier row (ZV_PXF) with the columns asked for.
void AbreProdutoFornecedor(TZQuery& q, const char* colunas, const QVariantList& grade, const QVariant& filfor,
                           const QVariant& codfor)
{
    // The column list is pasted into the statement, so colunas must be a literal from the code, as
    // "ICMTIP" and "ULTBAS, REPASE" are. The key values are bound as parameters instead.
    q.SQL().Assign({QStringLiteral("SELECT %1 FROM ZV_PXF").arg(N(colunas)),
                    N(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                    N("   AND FILFOR = :FILFOR AND CODFOR = :CODFOR")});
    const char* const chave[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};
    // The values in grade are taken by position and must come in the order FILMAT, CODMAT, CODCOR,
    // CODTAM. A shorter list would bind empty values for the rest, and the query would then find
    // no row rather than fail here.
    for (int i = 0; i < 4; ++i)
        q.ParamByName(N(chave[i])).SetValue(grade.value(i));
    q.ParamByName(N("FILFOR")).SetValue(filfor);
    q.ParamByName(N("CODFOR")).SetValue(codfor);
    q.Open();
}
} // namespace


// ---------------------------------------------------------------- the grid

void TfrmRegCompras::ConfiguraGradeProdutos()
{
    // The tab's own commands and the detail panel.
    auto* barra = qobject_cast<QHBoxLayout*>(FichaProdutos->layout()->itemAt(0)->layout());
    btZoom = new QToolButton(FichaProdutos);
    btZoom->setObjectName(N("btZoom"));
    btZoom->setText(QStringLiteral("Detalhes"));
    btZoom->setCheckable(true);
    btZoom->setToolTip(QStringLiteral("Ativa exibição detalhada"));
    btHistorico = new QToolButton(FichaProdutos);
    btHistorico->setObjectName(N("btHistorico"));
    btHistorico->setText(QStringLiteral("Histórico"));
    btHistorico->setToolTip(QStringLiteral("Histórico do produto"));
    // Inserting at count() - 1 keeps the last item of the bar last. With three items, btZoom goes
    // to index 2; the bar then has four, and btHistorico goes to index 3, right after it. Without
    // a horizontal layout there, the buttons exist but are not placed.
    if (barra) {
        barra->insertWidget(barra->count() - 1, btZoom);
        barra->insertWidget(barra->count() - 1, btHistorico);
    }
    btIncluiItem->setToolTip(QStringLiteral("Incluir item"));
    btExcluiItem->setToolTip(QStringLiteral("Excluir item"));
    pnlZoom = new QWidget(FichaProdutos);
    pnlZoom->setObjectName(N("pnlZoom"));
    auto* lz = new QVBoxLayout(pnlZoom);
    lz->setContentsMargins(0, 0, 0, 0);
    lvProduto = new QTreeWidget(pnlZoom);
    lvProduto->setObjectName(N("lvProduto"));
    lvProduto->setRootIsDecorated(false);
    lvProduto->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"), QStringLiteral("Unid."),
                                QStringLiteral("Divisão"), QStringLiteral("Subdivisão")});
    lvProduto->setMaximumHeight(70);
    lz->addWidget(lvProduto);
    FichaProdutos->layout()->addWidget(pnlZoom);
    pnlZoom->setVisible(false);
    // This combo and dbPERDES_BRU below are created hidden and still have to exist:
    // gd_ProdutosChanged enables or disables the combo by the row's CST, and
    // gd_ProdutosBeforePaint hides the edit without testing either pointer.
    DBICMTIP = new QComboBox(FichaProdutos);
    DBICMTIP->setObjectName(N("DBICMTIP"));
    DBICMTIP->setProperty("Tag", 1);
    DBICMTIP->setVisible(false);
    dbPERDES_BRU = new QLineEdit(FichaProdutos);
    dbPERDES_BRU->setObjectName(N("dbPERDES_BRU"));
    dbPERDES_BRU->setProperty("Tag", 1);
    dbPERDES_BRU->setVisible(false);
    {
        // Clearing and filling a combo changes its current index, so its signals are held back
        // until the list is complete.
        const QSignalBlocker b(cb_SITIPI);
        cb_SITIPI->clear();
        const char* const ipi[] = {"00 - Entrada com recuperação de crédito", "01 - Entrada tributada com alíquota zero",
                                   "02 - Entrada isenta", "03 - Entrada não-tributada", "04 - Entrada imune",
                                   "05 - Entrada com suspensão"};
        for (const char* t : ipi)
            cb_SITIPI->addItem(QString::fromUtf8(t), QString::fromUtf8(t).left(2));
        // A QComboBox selects the first entry added to an empty list. Without this line the combo
        // would stand on "00" although nobody chose it.
        cb_SITIPI->setCurrentIndex(-1);
    }

    // Columns.
    QStringList colunas;
    // Builds one tab-separated text per column: field, width, title, the mark F and, when there is
    // one, the group. Apart from what AjustaNomeBanco does to the name, the VLRBRU_UNI entry
    // becomes VLRBRU_UNI, 12, Unitário, F, Valor Bruto; a column without a group ends at the F.
    for (const ColunaItem& c : ColunasProdutos)
        colunas << QStringLiteral("%1\t%2\t%3\tF%4")
                       .arg(AjustaNomeBanco(N(c.campo)))
                       .arg(c.largura)
                       .arg(QString::fromUtf8(c.titulo))
                       .arg(c.grupo ? QStringLiteral("\t") + QString::fromUtf8(c.grupo) : QString());
    gd_Produtos->setToolTip(QStringLiteral("Tabela com os Produtos desta Compra"));
    gd_Produtos->SetSelected(colunas);
    gd_Produtos->SetColunasFixas(4);
    gd_Produtos->setWordWrap(true);
    gd_Produtos->ColumnResize = true;
    gd_Produtos->DefineColunaFigura(N("SITMOV"), [](const QVariant& v) { return FiguraSituacaoItem(v.toString()); });
    gd_Produtos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gd_ProdutosCalcCellColors(campo, a);
    };

    // In-cell editors. The lists of domains are filled when the window is shown.
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) { DBREFPROCustomDlg(); };
    gd_Produtos->DefineEditorColuna(N("REFPRO"), referencia);
    // The CFOP cell lists the codes of qrCFOPItens left by its filter and stores the chosen
    // row's key (CODTAB: a code may have several rows); the list is rebuilt on entering it.
    ListaCFOPItens();
    TZEditorColuna descontos;
    descontos.tipo = TZEditorColuna::ecReticencias;
    descontos.aoClicar = [this](TZGrade&) { dbPERDES_BRUCustomDlg(); };
    gd_Produtos->DefineEditorColuna(N("PERDES_BRU"), descontos);
    TZEditorColuna percentual;
    percentual.tipo = TZEditorColuna::ecNumero;
    percentual.decimais = 4;
    gd_Produtos->DefineEditorColuna(N("PERDES_TOT"), percentual);
    // These look-ups put the code in the cell, even where the column shows a description. DESDOM,
    // for example, first receives a CODCHR value, and gd_ProdutosFieldChanged then looks that code
    // up and writes the description in its place. CODCST and CODCSTDIF share the same list, qrCST.
    for (const auto& [campo, lista, codigo, descricao] :
         {std::tuple{"DESORI", m_dm->qrOrigem, "CODINT", "DESORI"}, std::tuple{"CODCST", m_dm->qrCST, "CODCST", "DESCST"},
          std::tuple{"CODCSTDIF", m_dm->qrCST, "CODCST", "DESCST"}, std::tuple{"DESDOM", m_dm->qrDominio, "CODCHR", "DESDOM"}}) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLookup;
        e.lookup = lista;
        e.campoCodigo = N(codigo);
        e.campoDescricao = N(descricao);
        gd_Produtos->DefineEditorColuna(N(campo), e);
    }
    // SITIPI can be defined at this point because its combo was filled a few steps above. SITPIS,
    // SITCOF and NATBCC depend on combos filled later and get their lists in ConfiguraListasItens.
    gd_Produtos->DefineEditorColuna(N("SITIPI"), ListaDoCombo(cb_SITIPI));
    TZEditorColuna ncm;
    ncm.tipo = TZEditorColuna::ecReticencias;
    ncm.aoClicar = [this](TZGrade&) { DBCODNCMCustomDlg(); };
    gd_Produtos->DefineEditorColuna(N("CODNCM"), ncm);

    // Events: entering and leaving cells, the rules of the typed cells, the grid left.
    connect(gd_Produtos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                TZDataSetModel* m = gd_Produtos->Modelo();
                TZQuery* q = m_dm->qr_Produto;
                const auto campoDe = [m, q](const QModelIndex& i) {
                    // A view column is turned into a field through the model, not by its position,
                    // since gd_ProdutosBeforePaint may have removed columns. An invalid index or a
                    // missing model gives -1, and the name comes out empty and matches no rule.
                    const int c = i.isValid() && m ? m->CampoDaColuna(i.column()) : -1;
                    return c >= 0 ? q->Fields(c).FieldName().toUpper() : QString();
                };
                const QString antes = campoDe(anterior), agora = campoDe(atual);
                if (anterior.isValid() && atual != anterior && antes == QLatin1String("REFPRO") && m_refproSaidaLigada) {
                    // Left for another row: the grid already moved the dataset (posting the row
                    // left); a reference typed there and not resolved is resolved on its row.
                    const int linha = anterior.row();
                    // REFPRO differing from OLDREFPRO is the sign of a reference typed and not yet
                    // resolved: IncluiItem writes the same value to both once the row is filled.
                    const int col = q->IndiceCampo(N("REFPRO")), colOld = q->IndiceCampo(N("OLDREFPRO"));
                    // View rows count from 0 and RecNo from 1, so row 4 of the view is record 5.
                    // When the dataset still stands on the row left, DBREFPROExit can run
                    // directly; otherwise it has to be moved back to that row first.
                    if (linha == q->RecNo() - 1)
                        DBREFPROExit();
                    else if (linha >= 0 && linha < q->RecordCount()
                             && q->ValorLinha(linha, col).toString() != q->ValorLinha(linha, colOld).toString()) {
                        q->SetRecNo(linha + 1);
                        DBREFPROExit();
                    }
                }
                // A cell of the same row is entered here; another row's once the grid has
                // moved the dataset to it (below).
                if (anterior.isValid() && atual.isValid() && atual.row() == anterior.row())
                    EntraCelulaProdutos(agora);
            });
    connect(gd_Produtos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        // The entry rules read the dataset's current record, so they run here when the dataset
        // already stands on the new row (RecNo 1 for view row 0). Otherwise the lists and locks
        // would be worked out from another row's values.
        TZDataSetModel* m = gd_Produtos->Modelo();
        TZQuery* q = m_dm->qr_Produto;
        if (!atual.isValid() || !m || !q->Active() || q->RecNo() != atual.row() + 1)
            return;
        const int c = m->CampoDaColuna(atual.column());
        EntraCelulaProdutos(c >= 0 ? q->Fields(c).FieldName().toUpper() : QString());
    });
    connect(gd_Produtos->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) { gd_ProdutosFieldChanged(campo); });
    // The signal covers the whole application, so the lambda narrows it down: focus must go from
    // the grid, or an editor inside it, to another widget of this same window. Focus lost to
    // another program (agora is null) or to a dialog is not leaving the grid, so a search dialog
    // opened from a cell does not start the exit rules.
    m_conexaoFoco = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        const auto naGrade = [this](QWidget* w) { return w && (w == gd_Produtos || gd_Produtos->isAncestorOf(w)); };
        if (naGrade(antes) && !naGrade(agora) && agora && window()->isAncestorOf(agora) && isVisible())
            gd_ProdutosExit();
    });
    connect(btIncluiItem, &QToolButton::clicked, this, [this] { btIncluiItemDeCompraClick(); });
    connect(btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemDeCompraClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btHistorico, &QToolButton::clicked, this, [this] { btHistoricoClick(); });
    // Runs last because it takes columns out of the selection set above; called before
    // SetSelected, it would have its work overwritten by the full list.
    gd_ProdutosBeforePaint();
}

// A cell of the products grid entered (its field's name), the dataset on its row.
void TfrmRegCompras::EntraCelulaProdutos(const QString& campo)
{
    // The cell's own preparation comes first and gd_ProdutosChanged last, so that the panel and
    // the locks reflect what the preparation changed, such as a NATBCC cleared by AjustaNATBCC. An
    // empty name goes straight to the refresh.
    if (campo == QLatin1String("REFPRO"))
        DBREFPROEnter();
    else if (campo == QLatin1String("DESCFO"))
        dbCFOPgridDropDown();
    else if (campo == QLatin1String("NATBCC"))
        db_NATBCCDropDown();
    gd_ProdutosChanged();
}

// A cell of the products grid was changed: the rule of its column runs (nothing while the
// event is detached by CampoAlteradoDesligado).
void TfrmRegCompras::gd_ProdutosFieldChanged(int campo)
{
    if (m_campoAlteradoDesligado > 0)
        return;
    TZQuery* q = m_dm->qr_Produto;
    const QString nome = q->Fields(campo).FieldName().toUpper();
    const QString valor = q->Fields(campo).AsString();
    // A rule that throws is reported here and does not leave the slot, so the refresh at the end
    // still runs and the locks match whatever the rule managed to write.
    try {
        // The in-cell lists first (their close-ups write the code behind the text chosen),
        // then the rule pass of the column.
        if (nome == QLatin1String("DESCFO"))
            dbCFOPgridCloseUp(false);
        else if (nome == QLatin1String("CODNCM"))
            DBCODNCMExit();
        else if (nome == QLatin1String("CODCST")) {
            // The cell already holds the chosen code. The combo is put on the same code before its
            // close-up is called; since PoeNoCodigo blocks signals, moving the combo does not
            // itself start a second pass. DESORI, SITPIS and SITCOF follow the same two steps.
            PoeNoCodigo(dbCSTgrid, valor);
            dbCSTgridCloseUp();
        } else if (nome == QLatin1String("DESORI")) {
            PoeNoCodigo(dbORIgrid, valor);
            dbORIgridCloseUp();
        } else if (nome == QLatin1String("DESDOM")) {
            TZQuery* d = m_dm->qrDominio;
            // At this moment DESDOM holds the code the look-up stored, not the description. The
            // code goes to ICMTIP and the text replaces it in DESDOM; gd_ProdutosChanged later
            // compares that text with "Tributado", so skipping the swap would lock RETSUB. A code
            // not found leaves both fields alone.
            if (d->Active() && d->Locate(N("CODCHR"), valor)) {
                Forca(q, "ICMTIP", F(d, "CODCHR").Value());
                Forca(q, "DESDOM", F(d, "DESDOM").Value());
                DBICMTIPCloseUp();
            }
        } else if (nome == QLatin1String("SITPIS")) {
            PoeNoCodigo(cb_SITPIS, valor);
            cb_SITPISCloseUp();
        } else if (nome == QLatin1String("SITCOF")) {
            PoeNoCodigo(cb_SITCOF, valor);
            cb_SITCOFCloseUp();
        }
        // A typed reference is resolved when its cell is left (DBREFPROExit), which fills the
        // row and keeps the list of references: the text typed may be a bar code or a base
        // reference, not yet a reference of the purchase.
        if (nome != QLatin1String("REFPRO")) {
            RegrasCampo().CampoAlterado(nome);
            DevolveEstadoItem();
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    // For REFPRO the refresh is left to the end of IncluiItem, when the row has the product's
    // data; until then its locks would be worked out from the previous contents.
    if (nome != QLatin1String("REFPRO"))
        gd_ProdutosChanged();
}

// The CFOP cell's list: "code - description - status" of the rows qrCFOPItens shows, the
// row's key stored.
void TfrmRegCompras::ListaCFOPItens()
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    TZQuery* lista = m_dm->qrCFOPItens;
    // With the list closed the column still gets an editor, with no entries. The editor holds a
    // copy of the rows the filter shows now, so whoever changes the filter of qrCFOPItens must
    // call this again, as dbCFOPgridDropDown does.
    if (lista->Active()) {
        const int codigo = lista->IndiceCampo(N("CODCFO")), descricao = lista->IndiceCampo(N("DESCFO")),
                  status = lista->IndiceCampo(N("STATUS")), chave = lista->IndiceCampo(N("CODTAB"));
        // Rows are read by number through ValorLinha, without First or Next, so the list's current
        // record stays where dbCFOPgridDropDown placed it.
        for (int r = 0; r < lista->RecordCount(); ++r) {
            e.itens << lista->ValorLinha(r, codigo).toString().trimmed() + QStringLiteral(" - ")
                           + lista->ValorLinha(r, descricao).toString().trimmed() + QStringLiteral(" - ")
                           + lista->ValorLinha(r, status).toString().trimmed();
            e.valores << lista->ValorLinha(r, chave).toString();
        }
    }
    gd_Produtos->DefineEditorColuna(N("DESCFO"), e);
}

// The lists of the PIS, COFINS and NATBCC cells, from their domain combos (filled at show).
void TfrmRegCompras::ConfiguraListasItens()
{
    // Must run after the three combos have been filled, because ListaDoCombo copies their entries.
    // If the combos are loaded again, this has to be repeated or the cells keep offering the old
    // lists.
    gd_Produtos->DefineEditorColuna(N("SITPIS"), ListaDoCombo(cb_SITPIS));
    gd_Produtos->DefineEditorColuna(N("SITCOF"), ListaDoCombo(cb_SITCOF));
    gd_Produtos->DefineEditorColuna(N("NATBCC"), ListaDoCombo(db_NATBCC));
}

// Gives the number of the figure to draw: 50 for E, 9 for C and 24 for whatever else comes, a
// blank situation included. The code is trimmed first, so one padded with spaces by the database
// still matches.
int TfrmRegCompras::FiguraSituacaoItem(const QString& sitmov)
{
    const QString s = sitmov.trimmed();
    return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : 24;
}

void TfrmRegCompras::gd_ProdutosBeforePaint()
{
    // When MostraRepasse is set the five columns below stay. Nothing here puts them back once
    // removed, so turning the option on later needs the complete list given to SetSelected again.
    if (MostraRepasse)
        return;
    dbPERDES_BRU->setVisible(false);
    QStringList colunas = gd_Produtos->Selected();
    bool mudou = false;
    // The |= evaluates its right side each time, so the five columns are tried one after another.
    // Written with a short-circuit ||, the loop would stop removing after the first success.
    // SetSelected is then called when something was really taken out, and a repeated call changes
    // nothing.
    for (const char* c : {"VLRBRU_UNI", "VLRBRU_TOT", "VLRDES", "PERDES_BRU", "REPASE"})
        mudou |= RemoveColunaGrade(colunas, AjustaNomeBanco(N(c)));
    if (mudou)
        gd_Produtos->SetSelected(colunas);
}

void TfrmRegCompras::gd_ProdutosChanged()
{
    // Refreshes what depends on the current row. The read-only marks belong to the dataset's
    // fields and not to a row, so those left by the previous row would apply to the new one; this
    // has to run after moving to another row and after a change to a code that the locks test.
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active())
        return;
    // 1. The detail panel.
    if (pnlZoom && pnlZoom->isVisible()) {
        // The panel is filled while visible, which is why btZoomClick calls this method again
        // after showing it. The headers of columns 3 and 4 are taken from the row, because the
        // names of the division and subdivision come with the product.
        lvProduto->clear();
        if (!q->IsEmpty()) {
            lvProduto->headerItem()->setText(3, Txt(q, "NOMDIV"));
            lvProduto->headerItem()->setText(4, Txt(q, "NOMSUB"));
            auto* item = new QTreeWidgetItem(lvProduto);
            item->setText(0, Txt(q, "DESMAT"));
            item->setText(1, Txt(q, "ESPMAT"));
            item->setText(2, Txt(q, "CMEDCOM"));
            item->setText(3, Txt(q, "NOMITDIV"));
            item->setText(4, Txt(q, "NOMITSUB"));
        }
    }
    // 2. The locks of the current row.
    if (!P35() || q->IsEmpty())
        return;
    const QString cst = Txt(q, "CODCST").trimmed();
    DefineLeituraCampo(q, "DESDOM", cst != QLatin1String("90"));
    DBICMTIP->setEnabled(cst == QLatin1String("90"));
    // isHidden tells whether the button itself was hidden; isVisible would also be false while its
    // parent is not on screen and would give another answer. With the button available REDITE is
    // locked whatever the CST; otherwise CST 60 alone locks it.
    if (!bt_EditarNFE->isHidden())
        DefineLeituraCampo(q, "REDITE", true);
    else
        DefineLeituraCampo(q, "REDITE", cst == QLatin1String("60"));
    DefineLeituraCampo(q, "REDITEDIF", Txt(q, "CODCSTDIF").trimmed() == QLatin1String("60"));
    // The comparison is with the exact description, not with the code in ICMTIP, so the texts
    // written to DESDOM by this form must keep the spelling "Tributado".
    DefineLeituraCampo(q, "RETSUB", Txt(q, "DESDOM") != QLatin1String("Tributado"));
    if (Txt(q, "USALOT") != QLatin1String("F") && ModoCompra == QLatin1String("I"))
        DefineLeituraCampo(q, "NUMLOT", Txt(q, "LOTONL") == QLatin1String("T"));
    else
        DefineLeituraCampo(q, "NUMLOT", true);
    // The outcome is the same as that of CSTSemCredito: blank is locked, 50 is open, 73 is locked,
    // 98 is locked and 99 is open. That function colours the percentage and value cells, so a new
    // range has to go into both places or their colour and lock would disagree.
    for (const auto& [cstCampo, campos] : {std::pair{"SITCOF", std::array{"BASCOF", "PERCOF", "VLRCOF"}},
                                           std::pair{"SITPIS", std::array{"BASPIS", "PERPIS", "VLRPIS"}}}) {
        const QString t = Txt(q, cstCampo).trimmed();
        bool ro;
        if (t.isEmpty())
            ro = true;
        else if (t.toInt() < 70)
            ro = false;
        else if (t.toInt() <= 75)
            ro = true;
        else
            ro = t.toInt() == 98;
        for (const char* c : campos)
            DefineLeituraCampo(q, c, ro);
    }
    const QString ori = Txt(q, "CODORI").trimmed();
    // CODFCI can be typed for the origins 3, 5 and 8; for another origin, or none, it is locked.
    // The colour rule for the same column tests the same three codes.
    DefineLeituraCampo(q, "CODFCI", !(ori == QLatin1String("3") || ori == QLatin1String("5") || ori == QLatin1String("8")));
    // The colour rules read the locks just set, so the grid is asked to work its colours out again
    // after the last of them.
    gd_Produtos->AtualizaCores();
}

bool TfrmRegCompras::NATBCCPermitido(TZQuery* q)
{
    // Tells whether the item may have a NATBCC. Traced: CFOCOD 1102 with SITPIS 50, SITCOF 70 and
    // CFOP_GERACREDITO T gives true, as one of the two codes with credit is enough. The same item
    // with CFOCOD 5102 gives false, since the code must begin with 1, 2 or 3.
    const QString c = Txt(q, "CFOCOD").trimmed();
    const QString p = Txt(q, "SITPIS").trimmed(), s = Txt(q, "SITCOF").trimmed();
    if (c.isEmpty() || (p.isEmpty() && s.isEmpty()))
        return false;
    if (!(c.startsWith(QLatin1Char('1')) || c.startsWith(QLatin1Char('2')) || c.startsWith(QLatin1Char('3'))))
        return false;
    if (!CSTComCredito(p) && !CSTComCredito(s))
        return false;
    return Txt(q, "CFOP_GERACREDITO").trimmed() == QLatin1String("T");
}

void TfrmRegCompras::gd_ProdutosCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    // The numbered rules run from top to bottom and a later one paints over an earlier one. In a
    // new purchase a read-only VLRITE first gets the button colour and then the tooltip colour of
    // rule 2, so the order of the blocks is part of the result.
    TZQuery* q = m_dm->qr_Produto;
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor janela = QApplication::palette().color(QPalette::Base);
    const QString c = campo.toUpper();
    const TZField* f = q->FindField(campo);
    // 1.
    if (f && f->ReadOnly && q->IndiceCampo(campo) >= gd_Produtos->ColunasFixas())
        a.fundo = face;
    // Without permission 35 the remaining rules are skipped, so no cell gets a colour that invites
    // typing.
    if (!P35()) {
        a.fundo = face;
        return;
    }
    // The text is set to black together with the background because some of the backgrounds are
    // fixed white; a light text colour coming from the palette would be hard to read on them.
    const auto pinta = [&a](const QColor& cor) {
        a.fundo = cor;
        a.texto = Qt::black;
    };
    const auto em = [&c](std::initializer_list<const char*> l) {
        for (const char* n : l)
            if (c == QLatin1String(n))
                return true;
        return false;
    };
    const bool ro = f && f->ReadOnly;
    // 2-3.
    if (CompraNova && em({"REFPRO", "QTDCOM", "VALCON", "VLRITE"}))
        pinta(info);
    if (em({"SITPIS", "SITCOF", "DESCFO", "DESORI"}))
        pinta(info);
    // 4.
    if (c == QLatin1String("CODCST"))
        pinta(ro ? face : info);
    // 5.
    if (c == QLatin1String("NUMLOT"))
        pinta(Txt(q, "USALOT") != QLatin1String("F") && ModoCompra == QLatin1String("I") && Txt(q, "LOTONL") != QLatin1String("T")
                  ? info
                  : face);
    // 6.
    if (em({"CODCSTDIF", "ICMTIP"}))
        pinta(info);
    // 7.
    if (!CompraNova && c == QLatin1String("VLRUNI") && ro)
        pinta(face);
    const QString cst = Txt(q, "CODCST").trimmed();
    // 8-11.
    if (c == QLatin1String("DESDOM"))
        pinta(cst == QLatin1String("90") ? QColor(Qt::white) : face);
    if (c == QLatin1String("RETSUB"))
        pinta(Txt(q, "DESDOM") == QLatin1String("Tributado") ? QColor(Qt::white) : face);
    if (c == QLatin1String("REDITE"))
        pinta(!bt_EditarNFE->isHidden() || cst == QLatin1String("60") ? face : janela);
    if (c == QLatin1String("REDITEDIF"))
        pinta(Txt(q, "CODCSTDIF").trimmed() == QLatin1String("60") ? face : janela);
    // 12-13.
    if (em({"BASPIS", "BASCOF"}))
        pinta(face);
    if (em({"VLRPIS", "PERPIS"}))
        pinta(CSTSemCredito(Txt(q, "SITPIS")) ? face : QColor(Qt::white));
    if (em({"VLRCOF", "PERCOF"}))
        pinta(CSTSemCredito(Txt(q, "SITCOF")) ? face : QColor(Qt::white));
    // 14-15.
    if (c == QLatin1String("NATBCC"))
        pinta(NATBCCPermitido(q) ? info : face);
    if (c == QLatin1String("CODFCI")) {
        const QString o = Txt(q, "CODORI").trimmed();
        pinta(o == QLatin1String("3") || o == QLatin1String("5") || o == QLatin1String("8") ? info : face);
    }
}

void TfrmRegCompras::gd_ProdutosExit()
{
    // The typed reference is resolved before the totals are updated, because resolving it can
    // fill, add or delete rows whose values belong in the sum.
    ConfirmaReferenciaDigitada();
    AtualizaTotaisCompra();
}

void TfrmRegCompras::btZoomClick()
{
    TZQuery* q = m_dm->qr_Produto;
    {
        // The inner block ends before the panel is filled, so the dataset's controls are enabled
        // again by the time gd_ProdutosChanged reads the row. The button is checkable and flips by
        // itself on a click; setChecked makes it follow the panel's real state.
        ControlesDesabilitados c(q);
        const bool mostra = !pnlZoom->isVisible();
        pnlZoom->setVisible(mostra);
        btZoom->setToolTip(mostra ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
        btZoom->setChecked(mostra);
    }
    if (pnlZoom->isVisible())
        gd_ProdutosChanged();
}

void TfrmRegCompras::btHistoricoClick()
{
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    // The reference is read once and the same text serves both calls. It stays set while the
    // history is shown and is then replaced by an empty one, so that it does not stay behind after
    // the history has been shown.
    const QString referencia = Txt(q, "REFPRO");
    DefineReferenciaHistorico(referencia);
    MostraHistoricoProduto(referencia);
    DefineReferenciaHistorico(QString());
}


// ---------------------------------------------------------------- reference entry

// Posts the row being filled and keeps the cursor on it (moving to the last row, as posting
// by a move would, made a refusal that follows remove another row).
void TfrmRegCompras::PostaLinhaItem(TZQuery* q)
{
    if (EditandoOuInserindo(q))
        q->Post();
}

// The answer is no when ZV_SAL has a row for this grade item, branch and CODMUL with FAZCMP equal
// to F. No row at all, or a blank FAZCMP, means it can be bought. The callers here pass
// FilialAtual and 0, after the row has been filled with its key.
bool TfrmRegCompras::ProdutoCompravelNaFilial(const QString& filmat, const QString& codmat, int codcor, int codtam,
                                              const QString& codfil, int codmul)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT FAZCMP FROM ZV_SAL"),
                    N(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                    N("   AND CODFIL = :CODFIL AND CODMUL = :CODMUL")});
    q.ParamByName(N("FILMAT")).SetAsString(filmat);
    q.ParamByName(N("CODMAT")).SetAsString(codmat);
    q.ParamByName(N("CODCOR")).SetValue(codcor);
    q.ParamByName(N("CODTAM")).SetValue(codtam);
    q.ParamByName(N("CODFIL")).SetAsString(codfil);
    q.ParamByName(N("CODMUL")).SetValue(codmul);
    q.Open();
    return q.IsEmpty() || Txt(&q, "FAZCMP") != QLatin1String("F");
}

// CODMAT is padded on the left with spaces to five positions before it is compared: "123" becomes
// two spaces followed by 123. The join with ZV_GRA may return several rows of one product, with
// the same REFBAS, so reading the first is enough. A product not found empties refbas.
void TfrmRegCompras::ObtemReferenciaBase(const QString& filmat, const QString& codmat, QString& refbas)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT PRO.REFBAS FROM ZV_PRO PRO"),
                    N(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"),
                    N(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT")});
    q.ParamByName(N("FILMAT")).SetAsString(filmat.trimmed());
    q.ParamByName(N("CODMAT")).SetAsString(PreencheEsquerda(codmat.trimmed(), QLatin1Char(' '), 5));
    q.Open();
    refbas = q.IsEmpty() ? QString() : Txt(&q, "REFBAS");
}

// With produto true the reference must not be a service, with false it must be one; TIPPRO 1 is
// what marks a service. A reference not found answers true, because the text may be a bar code or
// a base reference that the later search still has to resolve.
bool TfrmRegCompras::ConfereTipoReferencia(const QString& referencia, bool produto)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT PRO.TIPPRO FROM ZV_PRO PRO"),
                    N(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"),
                    N(" WHERE GRA.REFPRO = :REFPRO")});
    q.ParamByName(N("REFPRO")).SetAsString(referencia);
    q.Open();
    if (q.IsEmpty())
        return true;
    const bool servico = Txt(&q, "TIPPRO").trimmed() == QLatin1String("1");
    return produto ? !servico : servico;
}

// Compares the four key columns of the reference's grade row with the auxiliary product kept in
// ZV_CFG. A text that is not a grade reference joins with nothing, counts 0 and gives false, so
// DBREFPROExit goes on with its search.
bool TfrmRegCompras::ReferenciaProdutoAuxiliar(const QString& referencia)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT COUNT(*) AS QTD FROM ZV_GRA GRA"),
                    N(" INNER JOIN ZV_CFG CFG ON GRA.FILMAT = CFG.FILMAT_AUX AND GRA.CODMAT = CFG.CODMAT_AUX"),
                    N("                      AND GRA.CODCOR = CFG.CODCOR_AUX AND GRA.CODTAM = CFG.CODTAM_AUX"),
                    N(" WHERE GRA.REFPRO = :REFPRO")});
    q.ParamByName(N("REFPRO")).SetAsString(referencia);
    q.Open();
    return F(&q, "QTD").AsInteger() == 1;
}

bool TfrmRegCompras::ConfirmaItemRepetido(TZQuery* q)
{
    if (CompraDeNFe)
        return true;
    const QString ref = Txt(q, "REFPRO");
    // Counting stops at two, since one occurrence is the row itself and a second is enough to ask.
    // Purchases with CompraDeNFe set have already returned true without the question.
    int n = 0;
    {
        // Counted over the rows seen (the row being typed holds its typed reference).
        const int col = q->IndiceCampo(N("REFPRO"));
        const int atual = q->RecNo() - 1;
        for (int r = 0; r < q->RecordCount() && n < 2; ++r) {
            // For the current row the typed text is used and not the value stored in the row list,
            // which may still be the one from before the edit.
            const QString v = r == atual ? ref : q->ValorLinha(r, col).toString();
            if (v == ref)
                ++n;
        }
        // A row being inserted may not be among the stored rows yet. With three stored rows, one
        // of them A10, and A10 typed in a fourth, the loop finds one and this adds the second, so
        // the question is asked.
        if (q->State() == TZDataSetState::dsInsert && atual >= q->RecordCount())
            ++n;
    }
    if (n < 2)
        return true;
    if (MostraMensagem(QStringLiteral("Este item já foi informado ") + ref + QStringLiteral(". Deseja Repeti-lo? "),
                       QStringLiteral("Confirmação"), 3)
        == idNo) {
        q->Delete();
        return false;
    }
    return true;
}

void TfrmRegCompras::AplicaTipoICMSFornecedor()
{
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active() || q->IsEmpty() || SomenteLeituraCampo(q, "ISEICM"))
        return;
    const QString old = Txt(q, "OLDREFPRO");
    if (old.isEmpty() || old == Txt(q, "REFPRO"))
        return;
    ControlesDesabilitados c(q);
    TZQuery pxf(m_dm->Conexao());
    AbreProdutoFornecedor(pxf, "ICMTIP",
                          {F(q, "FILMAT").Value(), F(q, "CODMAT").Value(), F(q, "CODCOR").Value(), F(q, "CODTAM").Value()},
                          F(m_dm->qrDin_Compra, "FILFOR").Value(), F(m_dm->qrDin_Compra, "CODFOR").Value());
    const QString tipo = pxf.IsEmpty() ? QString() : Txt(&pxf, "ICMTIP").trimmed();
    EmEdicao(q);
    Forca(q, "ICMTIP", tipo.isEmpty() ? QVariant() : QVariant(tipo));
    // The position in the array is the code: "3" takes tipos[3], "Substituído". An empty code
    // clears DESDOM, and one outside 0 to 4 leaves the text as it was. Changing the order of the
    // texts would attach them to the wrong codes.
    static const char* const tipos[] = {"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"};
    if (tipo.isEmpty())
        Forca(q, "DESDOM", QVariant());
    else if (tipo.size() == 1 && tipo[0] >= QLatin1Char('0') && tipo[0] <= QLatin1Char('4'))
        Forca(q, "DESDOM", QString::fromUtf8(tipos[tipo[0].unicode() - '0']));
}

// True does not mean that a row was filled: when the search finds nothing the row is left as it
// was and the answer is still true. False comes from IncluiItem failing, and callers stop their
// loop on it. The search object goes out of scope before IncluiItem creates another of its kind.
bool TfrmRegCompras::LocalizaGradeItem(const QString& referencia, const QString& codigoBusca, bool servico)
{
    QString ref = referencia;
    bool achou = false;
    {
        TfrmAchaGra grade(this);
        achou = grade.LocalizaGrade(ref);
    }
    if (!achou)
        return true;
    return IncluiItem(ref, codigoBusca, servico);
}

void TfrmRegCompras::ExcluiItem(TZQuery* q)
{
    if (!q->Active() || q->IsEmpty() || SomenteLeituraCampo(q, "REFPRO"))
        return;
    // 1.
    const qint64 numite = F(q, "NUMITE").AsInteger();
    q->Delete();
    // 2.
    TZQuery* lotes = m_dm->qrItemxLote;
    if (lotes->Active()) {
        // The item's lots are isolated with a filter and deleted until none is left; deleting
        // moves the next one into place, so no Next is needed. This comes before RenumeraLinhas,
        // while the lots can still be matched to the number the row had.
        lotes->SetFiltered(false);
        lotes->OnFilterRecord = [numite](TZQuery& l) { return l.FieldByName(N("ITEICO")).AsInteger() == numite; };
        lotes->SetFiltered(true);
        try {
            while (!lotes->IsEmpty())
                lotes->Delete();
        } catch (...) {
            // The filter is taken off on failure as well. Left on, it would go on hiding the lots
            // of the other items from whatever reads the dataset next.
            lotes->SetFiltered(false);
            lotes->OnFilterRecord = nullptr;
            throw;
        }
        lotes->SetFiltered(false);
        lotes->OnFilterRecord = nullptr;
    }
    // 3.
    if (ReferenciasInformadas && q == m_dm->qr_Produto) {
        // The list is rebuilt from the remaining rows and not just reduced by one entry, since the
        // same reference may have been accepted on a second row and must then stay known. The
        // bookmark brings the cursor back, if its row still exists.
        ReferenciasInformadas->clear();
        ControlesDesabilitados c(q);
        const TZBookmark marca = q->GetBookmark();
        for (q->First(); !q->Eof(); q->Next())
            if (!Txt(q, "REFPRO").trimmed().isEmpty())
                *ReferenciasInformadas << Txt(q, "REFPRO");
        if (q->BookmarkValid(marca))
            q->GotoBookmark(marca);
    }
    // 4-5.
    BloqueiaCamposItens(false);
    // The numbers are redone after the row and its lots are gone, and the totals come last so that
    // the deleted values no longer count.
    RenumeraLinhas(1);
    SomaTotaisItens();
}

void TfrmRegCompras::btIncluiItemDeCompraClick()
{
    if (CompraDeNFe) {
        MostraMensagem(QStringLiteral("Não é possível realizar a inclusão de novos itens em Notas Fiscais Eletrônicas."), Aviso(), 1);
        return;
    }
    if (!P259()) {
        MostraMensagem(QString::fromUtf8(MsgSemPermissao), Aviso(), 1);
        return;
    }
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active())
        return;
    // A row still without a reference is used up before another is added, so repeated clicks do
    // not pile up blank rows.
    if (!q->IsEmpty() && F(q, "REFPRO").IsNull())
        return;
    // The grid takes the focus before the append, and the cursor goes to REFPRO after it, so the
    // user can type at once. The reference is resolved when that cell is left.
    gd_Produtos->setFocus();
    q->Append();
    gd_Produtos->VaiParaCampo(N("REFPRO"));
}

void TfrmRegCompras::btExcluiItemDeCompraClick() { ExcluiItem(m_dm->qr_Produto); }

// Arms the resolution done when the cell is left. DBREFPROCustomDlg disarms it, as a row filled by
// the editor's button needs no second search on the way out; entering the cell again arms it once
// more. A locked column leaves the mark as it was.
void TfrmRegCompras::DBREFPROEnter()
{
    if (!SomenteLeituraCampo(m_dm->qr_Produto, "REFPRO"))
        m_refproSaidaLigada = true;
}

void TfrmRegCompras::ConfirmaReferenciaDigitada()
{
    TZQuery* q = m_dm->qr_Produto;
    if (m_resolvendoReferencia || m_fechado || !q->Active())
        return;
    // The open cell editor gives its text first, as leaving the cell does.
    const QModelIndex i = gd_Produtos->currentIndex();
    // Text still in an open cell editor has not reached the dataset, and comparing REFPRO before
    // committing it would miss what was just typed. In Qt indexWidget also returns the editor open
    // on the cell, so commitData can be sent for it.
    if (i.isValid())
        if (QWidget* editor = gd_Produtos->indexWidget(i))
            emit gd_Produtos->itemDelegate()->commitData(editor);
    if (!EditandoOuInserindo(q) || SomenteLeituraCampo(q, "REFPRO"))
        return;
    // Equal values mean that the row was resolved already or not touched, and the search is not
    // repeated. Different values go through DBREFPROExit, the same path as leaving the cell.
    const QString ref = Txt(q, "REFPRO"), old = Txt(q, "OLDREFPRO");
    if (ref != old)
        DBREFPROExit();
}

// Turns what was typed in REFPRO into one or more filled rows. The checks come first (permission,
// auxiliary product, service, unchanged text, repetition), then the search, by the wholesale
// matrix or by the reference list; an empty text opens the grade selection instead. The early
// returns differ on purpose: some delete the row, one restores the old reference, and others leave
// it alone.
void TfrmRegCompras::DBREFPROExit()
{
    TZQuery* q = m_dm->qr_Produto;
    if (m_resolvendoReferencia || m_fechado || !q->Active() || SomenteLeituraCampo(q, "REFPRO") || Gravando)
        return;
    if (q->IsEmpty() && q->State() != TZDataSetState::dsInsert)
        return;
    // The dialogs, cursor moves and posts below can fire the same focus and selection signals that
    // lead here. The mark makes such a second entry return at once, and the local struct clears it
    // whichever return or exception ends the method.
    m_resolvendoReferencia = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_resolvendoReferencia};
    TZQuery* cab = m_dm->qrDin_Compra;
    const QString filfor = Txt(cab, "FILFOR"), codfor = Txt(cab, "CODFOR"), tippar = Txt(cab, "TIPPAR");
    // 1. Only a reference typed (or a row being added) is refused: crossing the cell of a
    // row already filled leaves the row alone.
    const bool digitada = q->State() == TZDataSetState::dsInsert || Txt(q, "REFPRO").isEmpty()
        || Txt(q, "REFPRO") != Txt(q, "OLDREFPRO");
    if (!P259() && !CompraDeNFe && digitada) {
        MostraMensagem(QString::fromUtf8(MsgSemPermissao), Aviso(), 1);
        EmEdicao(q);
        Forca(q, "REFPRO", QVariant());
        q->Delete();
        return;
    }
    // 2.
    if (ReferenciaProdutoAuxiliar(Txt(q, "REFPRO"))) {
        MostraMensagem(QStringLiteral("A refência informada é do \"Produto Auxiliar de Uso interno\". Este produto não pode ser alterado."),
                       Aviso(), 2);
        Forca(q, "REFPRO", QVariant());
        q->Delete();
        return;
    }
    // 3.
    if (!ConfereTipoReferencia(Txt(q, "REFPRO"), true)) {
        MostraMensagem(QStringLiteral("Não é permitido a inclusão de serviços na guia de Produtos"), Aviso(), 2);
        // The old reference is put back with the event detached, so that restoring it is not
        // handled as a new change to the cell. When there was none, the cell goes back to null.
        const CampoAlteradoDesligado desligado(m_campoAlteradoDesligado);
        EmEdicao(q);
        const QVariant old = F(q, "OLDREFPRO").Value();
        Forca(q, "REFPRO", Txt(q, "OLDREFPRO").isEmpty() ? QVariant() : old);
        return;
    }
    // 4.
    const QString ref = Txt(q, "REFPRO");
    // A resolved reference left unchanged ends here, so merely crossing the cell costs no search.
    // An empty one goes on, because it is what opens the grade selection at step 6.
    if (ref == Txt(q, "OLDREFPRO") && !ref.isEmpty())
        return;
    EmEdicao(q);
    // Recorded before the search so that the same text is not taken for new again if the cell is
    // left a second time. IncluiItem writes both fields again with the reference actually found.
    Forca(q, "OLDREFPRO", F(q, "REFPRO").Value());
    if (!ConfirmaItemRepetido(q))
        return;
    QString t = ref.trimmed();
    bool remove = false;
    if (!t.isEmpty()) {
        // Starts as true: a text that no search recognises makes the row go at step 7. The
        // branches that find something turn it off.
        remove = true;
        if (DigitacaoAtacado) {
            QString codigo = t;
            const std::optional<QStringList> lista = TfrmDigitacaoAtacado::DigitaGrade(codigo, filfor, codfor, tippar, this);
            if (lista) {
                // Three answers are possible. No list keeps the mark and the row goes; a list
                // whose first entry is empty means codigo itself must be searched as a grade
                // reference; otherwise the entries are reference and quantity pairs for
                // IncluiAtacado.
                remove = false;
                if (!lista->isEmpty() && lista->first().isEmpty()) {
                    if (!LocalizaGradeItem(codigo, t, false))
                        return;
                } else if (!IncluiAtacado(*lista, t, false)) {
                    return;
                }
            }
        } else {
            QStringList lista;
            bool achou = false;
            {
                TfrmAchaRef refs(this);
                achou = refs.LocalizaReferencias(lista, t, filfor, codfor, tippar, true, false, CompraDeNFe);
            }
            if (achou) {
                remove = false;
                if (lista.isEmpty()) {
                    MostraMensagem(QString::fromUtf8(MsgNenhumProduto), Aviso(), 2);
                    if (EditandoOuInserindo(q))
                        q->Cancel();
                    remove = true;
                } else {
                    // The first reference fills the row where the text was typed, and the
                    // following ones post the previous row and append their own. A failure inside
                    // LocalizaGradeItem ends the whole loop, leaving the rows already filled.
                    for (int k = 0; k < lista.size(); ++k) {
                        const QString r = lista[k];
                        if (k == 0)
                            EmEdicao(q);
                        else {
                            if (EditandoOuInserindo(q))
                                q->Post();
                            q->Append();
                        }
                        if (!LocalizaGradeItem(r, t, false))
                            return;
                        if (ReferenciasInformadas && !ReferenciasInformadas->contains(r))
                            *ReferenciasInformadas << r;
                        // The check comes after the row is filled because the key it needs
                        // (FILMAT, CODMAT, CODCOR, CODTAM) is read from the row and not from the
                        // reference.
                        if (!ProdutoCompravelNaFilial(Txt(q, "FILMAT"), Txt(q, "CODMAT"), int(F(q, "CODCOR").AsInteger()),
                                                      int(F(q, "CODTAM").AsInteger()), FilialAtual, 0)) {
                            MostraMensagem(QString::fromUtf8(MsgNaoCompravel), Aviso(), 2);
                            if (ReferenciasInformadas)
                                ReferenciasInformadas->removeAll(r);
                            // The refused reference's own row goes, and only it.
                            EmEdicao(q);
                            ExcluiItem(q);
                        }
                    }
                    AplicaTipoICMSFornecedor();
                }
            }
        }
    } else {
        // 6.
        QStringList lista;
        {
            TfrmAchaGra grade(this);
            grade.SelecionaGrades(lista);
        }
        // Blank entries go first, so that a selection made of nothing else counts as empty and is
        // answered with the message.
        lista.removeAll(QString());
        if (lista.isEmpty()) {
            MostraMensagem(QString::fromUtf8(MsgNenhumProduto), Aviso(), 2);
            EmEdicao(q);
            ExcluiItem(q);
            return;
        }
        IncluiSelecionadas(lista, false);
        return;
    }
    // 7.
    if (remove) {
        EmEdicao(q);
        if (EditandoOuInserindo(q))
            ExcluiItem(q);
    }
}

// Adds the references chosen in the grade selection, one row for each. botao tells who asked and
// changes what a refused repetition does: from the editor's button it ends the selection with
// false, from the cell it skips that reference and goes on. Rows added before a stop remain.
bool TfrmRegCompras::IncluiSelecionadas(const QStringList& lista, bool botao)
{
    TZQuery* q = m_dm->qr_Produto;
    bool primeira = true;
    for (const QString& r : lista) {
        if (r.trimmed().isEmpty())
            continue;
        // A blank current row is reused for the first reference, so selecting from a new row
        // leaves no empty line behind. The current row is otherwise posted, if it was being
        // edited, and a new one is appended.
        if (primeira && Txt(q, "REFPRO").trimmed().isEmpty() && (EditandoOuInserindo(q) || !q->IsEmpty()))
            EmEdicao(q);
        else {
            if (EditandoOuInserindo(q))
                q->Post();
            q->Append();
        }
        primeira = false;
        if (ReferenciasInformadas && ReferenciasInformadas->contains(r) && !CompraDeNFe) {
            if (MostraMensagem(QStringLiteral("Este Produto já foi informado ") + r + QStringLiteral(". Deseja repeti-lo? "),
                               QStringLiteral("Confirmação"), 3)
                == idNo) {
                ExcluiItem(q);
                if (botao)
                    return false;
                continue;
            }
        }
        // A kit header (or another failure) ends the selection there.
        if (!IncluiItem(r, QString(), false))
            return false;
        // Posted before the branch check, with the cursor kept on the row, so that a refusal
        // deletes this row and not a neighbour.
        PostaLinhaItem(q);
        if (ProdutoCompravelNaFilial(Txt(q, "FILMAT"), Txt(q, "CODMAT"), int(F(q, "CODCOR").AsInteger()),
                                     int(F(q, "CODTAM").AsInteger()), FilialAtual, 0)) {
            if (ReferenciasInformadas && !ReferenciasInformadas->contains(r))
                *ReferenciasInformadas << r;
        } else {
            MostraMensagem(botao ? QStringLiteral("Esse Produto não pode ser comprado nessa Filial!") : QString::fromUtf8(MsgNaoCompravel),
                           Aviso(), 2);
            EmEdicao(q);
            ExcluiItem(q);
        }
    }
    return true;
}

// Each entry has the form reference;quantity, as "A10;2,5". reusaSeVazia says when the current row
// may take the first entry: with true it must be blank (the editor's button), with false it must
// still hold the typed code (the cell left). Without this distinction the typed code would remain
// as a row of its own.
bool TfrmRegCompras::IncluiAtacado(const QStringList& lista, const QString& codigo, bool reusaSeVazia)
{
    TZQuery* q = m_dm->qr_Produto;
    bool primeira = true;
    for (const QString& entrada : lista) {
        const QString r = entrada.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString qtd = entrada.section(QLatin1Char(';'), 1, 1).trimmed();
        if (r.isEmpty())
            continue;
        const QString atual = Txt(q, "REFPRO").trimmed();
        if (primeira && (reusaSeVazia ? atual.isEmpty() : atual == codigo.trimmed()) && (EditandoOuInserindo(q) || !q->IsEmpty()))
            EmEdicao(q);
        else {
            if (EditandoOuInserindo(q))
                q->Post();
            q->Append();
        }
        primeira = false;
        if (!IncluiItem(r, QString(), false))
            return false;
        if (Txt(q, "REFPRO").isEmpty())
            continue;
        if (!ReferenciasInformadas || !ReferenciasInformadas->contains(r)) {
            EmEdicao(q);
            // The matrix gives the quantity with the decimal comma.
            bool ok = false;
            const double quantidade = QString(qtd).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            F(q, "QTDCOM").SetValue(ok ? QVariant(quantidade) : QVariant());
            PostaLinhaItem(q);
            if (ProdutoCompravelNaFilial(Txt(q, "FILMAT"), Txt(q, "CODMAT"), int(F(q, "CODCOR").AsInteger()),
                                         int(F(q, "CODTAM").AsInteger()), FilialAtual, 0)) {
                if (ReferenciasInformadas)
                    *ReferenciasInformadas << r;
            } else {
                MostraMensagem(QString::fromUtf8(MsgNaoCompravel), Aviso(), 2);
                EmEdicao(q);
                ExcluiItem(q);
            }
        } else if (!CompraDeNFe
                   && MostraMensagem(QStringLiteral("Este Produto já foi informado ") + r + QStringLiteral(". Deseja repeti-lo? "),
                                     QStringLiteral("Confirmação"), 3)
                          == idNo) {
            ExcluiItem(q);
        }
    }
    return true;
}

// The editor's button adds rows without a typed text. In normal entry it goes from the grade
// selection to IncluiSelecionadas; in wholesale entry it goes from the chosen product to its base
// reference, then to the matrix and IncluiAtacado.
void TfrmRegCompras::DBREFPROCustomDlg()
{
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active() || SomenteLeituraCampo(q, "REFPRO"))
        return;
    if (!P259()) {
        MostraMensagem(QString::fromUtf8(MsgSemPermissao), Aviso(), 1);
        if (EditandoOuInserindo(q))
            Forca(q, "REFPRO", QVariant());
        return;
    }
    // Both marks are needed: the first keeps the later exit from the cell from resolving it again,
    // the second blocks DBREFPROExit and ConfirmaReferenciaDigitada while the dialogs are open and
    // rows are being moved.
    m_refproSaidaLigada = false;
    m_resolvendoReferencia = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_resolvendoReferencia};
    TZQuery* cab = m_dm->qrDin_Compra;
    const QString filfor = Txt(cab, "FILFOR"), codfor = Txt(cab, "CODFOR"), tippar = Txt(cab, "TIPPAR");
    if (!DigitacaoAtacado) {
        QStringList lista;
        {
            TfrmAchaGra grade(this);
            grade.SelecionaGrades(lista);
        }
        lista.removeAll(QString());
        if (lista.isEmpty()) {
            MostraMensagem(QString::fromUtf8(MsgNenhumProduto), Aviso(), 2);
            if (EditandoOuInserindo(q))
                q->Cancel();
            return;
        }
        if (!IncluiSelecionadas(lista, true))
            return;
        AplicaTipoICMSFornecedor();
        return;
    }
    QString filmat, codmat;
    bool achou = false;
    {
        TfrmAchaPro produtos(this);
        achou = produtos.LocalizaProduto(filmat, codmat, true, false);
    }
    if (!achou) {
        MostraMensagem(QString::fromUtf8(MsgNenhumProduto), Aviso(), 2);
        if (EditandoOuInserindo(q))
            q->Cancel();
        return;
    }
    QString codigo;
    ObtemReferenciaBase(filmat, codmat, codigo);
    const std::optional<QStringList> lista = TfrmDigitacaoAtacado::DigitaGrade(codigo, filfor, codfor, tippar, this);
    if (!lista)
        return;
    // An empty first entry asks for a search by the base reference instead of the matrix, the same
    // convention as in DBREFPROExit. REFPRO is read back afterwards because LocalizaGradeItem also
    // answers true when nothing was found.
    if (!lista->isEmpty() && lista->first().isEmpty()) {
        EmEdicao(q);
        if (!LocalizaGradeItem(codigo, QString(), false))
            return;
        const QString r = Txt(q, "REFPRO");
        if (r.isEmpty())
            return;
        if (ReferenciasInformadas && !ReferenciasInformadas->contains(r))
            *ReferenciasInformadas << r;
        else if (!CompraDeNFe
                 && MostraMensagem(QStringLiteral("Este Produto já foi informado ") + r + QStringLiteral(". Deseja repeti-lo? "),
                                   QStringLiteral("Confirmação"), 3)
                        == idNo)
            ExcluiItem(q);
        return;
    }
    IncluiAtacado(*lista, QString(), true);
}

// ---------------------------------------------------------------- filling an item

bool TfrmRegCompras::ProdutoCabecalhoKit(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    // One row in ZV_KIT under the full grade key is enough to make the item a kit header. Colour
    // and size are part of the test, so another grade item of the same product may still be
    // accepted.
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT COUNT(*) AS QTD FROM ZV_KIT KIT"),
                    N(" WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT AND KIT.CODCOR = :CODCOR AND KIT.CODTAM = :CODTAM")});
    q.ParamByName(N("FILMAT")).SetAsString(filmat);
    q.ParamByName(N("CODMAT")).SetAsString(codmat);
    q.ParamByName(N("CODCOR")).SetValue(codcor);
    q.ParamByName(N("CODTAM")).SetValue(codtam);
    q.Open();
    return F(&q, "QTD").AsInteger() > 0;
}

// Gives an empty text both for a product not found and for one without a code; CopiaDetalheItem
// turns that into null on the item.
QString TfrmRegCompras::ObtemNCMProduto(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT CODNCM FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT")});
    q.ParamByName(N("FILMAT")).SetAsString(filmat);
    q.ParamByName(N("CODMAT")).SetAsString(codmat);
    q.Open();
    return q.IsEmpty() ? QString() : Txt(&q, "CODNCM");
}

// What the steps of IncluiItem share: the item's dataset, the product's detail and the grade key.
struct TfrmRegCompras::TInclusaoItem {
    TZQuery* q = nullptr;
    // Null until CopiaDetalheItem opens the product's detail and stores it here.
    // AplicaImpostosItem reads it without a test, so the two steps must run in that order.
    TZQuery* d = nullptr;
    bool s = false;
    // The grade key that ObtemChaveGrade gives for the reference. The later steps use this copy as
    // parameters and do not read the key back from the row.
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
};

// Fills the current row from the grade reference r; c is the text the user typed, when there was
// one, and s selects the services dataset. Failures caught here are shown and answered with false,
// with locks and controls restored. On success the row is not posted by the method itself; callers
// that need it posted do so, as IncluiSelecionadas does.
bool TfrmRegCompras::IncluiItem(const QString& r, const QString& c, bool s)
{
    TZQuery* q = s ? m_dm->qr_Servicos : m_dm->qr_Produto;
    TZGrade* g = s ? gd_Servicos : gd_Produtos;
    // Tells the handlers whether DisableControls was reached. A kit header throws before that
    // point, and enabling controls that were not disabled would break the pairing.
    bool desabilitou = false;
    try {
        // 1.
        TInclusaoItem it;
        it.q = q;
        it.s = s;
        QString& filmat = it.filmat;
        QString& codmat = it.codmat;
        int& codcor = it.codcor;
        int& codtam = it.codtam;
        {
            TfrmAchaGra grade(this);
            grade.ObtemChaveGrade(r, filmat, codmat, codcor, codtam);
        }
        // 2.
        if (!s && ProdutoCabecalhoKit(filmat, codmat, codcor, codtam)) {
            MostraMensagem(QStringLiteral("Não é possível inserir produtos que sejam headers de Kits"), Aviso(), 1);
            q->Delete();
            throw EAbort(QStringLiteral("Operação interrompida."));
        }
        // 3.
        q->DisableControls();
        desabilitou = true;
        // The columns are unlocked while the program fills them and locked again at step 19 or in
        // a handler. The locks of the individual row come after that, from gd_ProdutosChanged.
        BloqueiaCamposItens(false);
        // 4.
        if (!F(q, "NUMITE").IsNull())
            EmEdicao(q);
        else if (!s) {
            if (q->State() == TZDataSetState::dsBrowse)
                q->Edit();
            // The next item number: the items already numbered plus this one.
            qint64 maior = 0;
            const int col = q->IndiceCampo(N("NUMITE"));
            for (int k = 0; k < q->RecordCount(); ++k)
                maior = std::max<qint64>(maior, q->ValorLinha(k, col).toLongLong());
            // Starts from the highest number found and not from the count of rows: with items 1, 2
            // and 4 it is 4. Counting would give 3 and the next number could repeat an existing
            // one.
            SequenciaItem = int(maior);
            RenumeraLinha(1);
        }
        // 5.
        Forca(q, "CODBUS", c.isEmpty() ? r : c);
        Forca(q, "REFPRO", r);
        // Equal to REFPRO from here on, which marks the row as resolved for DBREFPROExit and
        // ConfirmaReferenciaDigitada.
        Forca(q, "OLDREFPRO", r);
        Forca(q, "FILMAT", filmat.isEmpty() ? QVariant() : QVariant(filmat));
        Forca(q, "CODMAT", codmat.isEmpty() ? QVariant() : QVariant(codmat));
        Forca(q, "CODCOR", codcor);
        Forca(q, "CODTAM", codtam);
        CopiaDetalheItem(it); // 6. - 12.
        AplicaImpostosItem(it); // 13. - 18.
    } catch (const EAbort& e) {
        // A failure (here or in a step) restores the locks and the controls too.
        if (desabilitou) {
            BloqueiaCamposItens(true);
            q->EnableControls();
        }
        // An EAbort without a text ends quietly; the other two handlers show a message whatever it
        // contains.
        if (!e.Message().isEmpty())
            MostraMensagem(e.Message(), QString(), 0);
        return false;
    } catch (const Exception& e) {
        if (desabilitou) {
            BloqueiaCamposItens(true);
            q->EnableControls();
        }
        MostraMensagem(e.Message(), QString(), 0);
        return false;
    } catch (const std::exception& e) {
        if (desabilitou) {
            BloqueiaCamposItens(true);
            q->EnableControls();
        }
        MostraMensagem(QString::fromLocal8Bit(e.what()), QString(), 0);
        return false;
    }
    // The unit values follow what the product brought (its conversion factor moves the
    // quantity moved), as when a quantity or a value is typed.
    if (!s)
        CalculaValoresUnitarios(q);
    // 19.
    BloqueiaCamposItens(true);
    q->EnableControls();
    // 20.
    if (s)
        g->viewport()->update();
    else
        gd_ProdutosChanged();
    return true;
}

// 6. - 12. The product's detail into the item.
void TfrmRegCompras::CopiaDetalheItem(TInclusaoItem& it)
{
    TZQuery* q = it.q;
    const bool s = it.s;
    const QString& filmat = it.filmat;
    const QString& codmat = it.codmat;
    const int codcor = it.codcor;
    const int codtam = it.codtam;
    // 6. The data module's detail follows the current product row (its keys replace the
    // parameters when it opens): a service reads its own product through a query of its own.
    TZQuery* d = it.d = s ? m_dm->qrDetalheServico : m_dm->Detalhe;
    d->Close();
    d->ParamByName(N("FILMAT")).SetAsString(filmat);
    d->ParamByName(N("CODMAT")).SetAsString(codmat);
    d->ParamByName(N("CODCOR")).SetValue(codcor);
    d->ParamByName(N("CODTAM")).SetValue(codtam);
    d->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    TZQuery* forn = m_dm->Fornecedor;
    // The supplier's key comes from the supplier record when it is open and has the column,
    // otherwise from the purchase itself. FILPAR and CODPAR are tested one by one, as each has its
    // own fallback.
    const bool temFornecedor = forn->Active() && !forn->IsEmpty();
    d->ParamByName(N("FILFOR")).SetValue(temFornecedor && forn->FindField(N("FILPAR")) ? F(forn, "FILPAR").Value()
                                                                                       : F(m_dm->qrDin_Compra, "FILFOR").Value());
    d->ParamByName(N("CODFOR")).SetValue(temFornecedor && forn->FindField(N("CODPAR")) ? F(forn, "CODPAR").Value()
                                                                                       : F(m_dm->qrDin_Compra, "CODFOR").Value());
    d->Open();
    // A column missing from the detail, or an empty detail, writes null and does not skip the
    // field. When a row's reference is replaced, this keeps the old product's description or
    // factor from staying under the new one.
    const auto copia = [q, d](const char* destino, const char* origem) {
        const TZField* f = d->FindField(N(origem));
        Forca(q, destino, f && !d->IsEmpty() ? f->Value() : QVariant());
    };
    for (const char* campo : {"DESMAT", "ESPMAT", "TIPPRO", "DECIMA", "NOMDIV", "NOMSUB", "VALCON", "UNIVEN", "UNICOM",
                              "PRECOM", "ULTVLR"})
        copia(campo, campo);
    copia("NOMITDIV", "ITEDIV");
    copia("NOMITSUB", "ITESUB");
    // The unit's description is preferred, and the unit's own field serves when the detail query
    // does not bring the description column.
    copia("CMEDVEN", d->FindField(N("DESVEN")) ? "DESVEN" : "UNIVEN");
    copia("CMEDCOM", d->FindField(N("DESCOM")) ? "DESCOM" : "UNICOM");
    // The quantity moved is the conversion factor times the quantity bought: a factor of 12 and 3
    // bought give 36. With one of them missing the result is null, so an unknown quantity is not
    // shown as 0.
    if (F(q, "VALCON").IsNull() || F(q, "QTDCOM").IsNull())
        Forca(q, "QTDMOV", QVariant());
    else
        Forca(q, "QTDMOV", F(q, "VALCON").AsFloat() * F(q, "QTDCOM").AsFloat());
    copia("MARCA", "MARCA");
    // 7.
    const QString ncm = ObtemNCMProduto(filmat, codmat);
    Forca(q, "CODNCM", ncm.isEmpty() ? QVariant() : QVariant(ncm));
    Forca(q, "OLD_CODNCM", ncm.isEmpty() ? QVariant() : QVariant(ncm));
    // 8.
    if (!s)
        copia("EXISTE_PXF", "EXISTE_PXF");
    // 9.
    for (const char* campo : {"ICO_BASRET", "ICO_VLRRET", "ICO_OUTTAX"})
        Forca(q, campo, 0);
    // 10.
    if (!s) {
        DefineLeituraCampo(q, "USALOT", false);
        copia("USALOT", "USALOT");
        // A first lock by USALOT and the purchase mode. LOTONL is copied afterwards, and the final
        // state, which also depends on it, is set by gd_ProdutosChanged at the end of IncluiItem.
        DefineLeituraCampo(q, "NUMLOT", !(Txt(q, "USALOT") != QLatin1String("F") && ModoCompra == QLatin1String("I")));
        copia("LOTONL", "LOTONL");
    }
    // 11.
    const QString sitpis = d->IsEmpty() ? QString() : Txt(d, "SITPISCOM").trimmed();
    const QString sitcof = d->IsEmpty() ? QString() : Txt(d, "SITCOFCOM").trimmed();
    if (!sitpis.isEmpty())
        Forca(q, "SITPIS", sitpis);
    if (!sitcof.isEmpty())
        Forca(q, "SITCOF", sitcof);
    copia("SIGNAT", "SIGNAT");
    // 12.
    if (LucroPresumido && sitpis.isEmpty() && sitcof.isEmpty()) {
        for (const char* campo : {"BASPIS", "BASCOF", "PERPIS", "PERCOF", "VLRCOF", "VLRPIS"})
            Forca(q, campo, 0);
        Forca(q, "SITPIS", N("98"));
        Forca(q, "SITCOF", N("98"));
        DefineLeituraCampo(q, "NATBCC", false);
        Forca(q, "NATBCC", QVariant());
        DefineLeituraCampo(q, "NATBCC", true);
    }
}

// 13. - 18. Taxes, CFOP, weight and the supplier's product.
void TfrmRegCompras::AplicaImpostosItem(const TInclusaoItem& it)
{
    TZQuery* q = it.q;
    TZQuery* d = it.d;
    const bool s = it.s;
    const QString& filmat = it.filmat;
    const QString& codmat = it.codmat;
    const int codcor = it.codcor;
    const int codtam = it.codtam;
    const auto copia = [q, d](const char* destino, const char* origem) {
        const TZField* f = d->FindField(N(origem));
        Forca(q, destino, f && !d->IsEmpty() ? f->Value() : QVariant());
    };
    TRegrasItemCompra& regras = RegrasItem();
    // 13.
    if (!s && !CompraDeNFe) {
        // With CompraDeNFe set, the ST base and value, the ICMS reduction and the IPI of the row
        // are not recalculated when a product is filled in; the conditions further down skip the
        // same purchases.
        regras.DefineBaseST(q, true, 0);
        regras.DefineValorST(q, true, 0);
    }
    // 14.
    if (!s) {
        TZQuery* imp = m_dm->qr_Impostos;
        imp->Close();
        imp->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
        imp->ParamByName(N("FILMAT")).SetAsString(filmat);
        imp->ParamByName(N("CODMAT")).SetAsString(codmat);
        // Without a state on the purchase the parameter is null; with one, the value bound is the
        // branch's state, UFFilial, and not the state of the purchase.
        const bool comUF = !Txt(m_dm->qrDin_Compra, "UFNOTA").trimmed().isEmpty();
        imp->ParamByName(N("ESTADO")).SetValue(comUF ? QVariant(UFFilial) : QVariant());
        try {
            imp->Open();
            // No tax row means both rates become 0. With a row, a rate already present on the item
            // is kept and a null one is filled, so calling this again does not overwrite what is
            // there.
            if (imp->IsEmpty()) {
                regras.DefineAliquotaICMSVenda(q, true, 0);
                regras.DefineReducaoST(q, true, 0);
            } else {
                if (F(q, "ICMVEN").IsNull())
                    regras.DefineAliquotaICMSVenda(q, true, TaxaTabela(imp, "RESICM"));
                if (F(q, "RED_ST").IsNull())
                    regras.DefineReducaoST(q, true, TaxaTabela(imp, "ICMSRE"));
            }
        } catch (...) {
            // Closed before the exception goes on to IncluiItem, whose handlers restore the locks
            // and show the message.
            imp->Close();
            throw;
        }
        imp->Close();
    }
    // 15.
    TZQuery* cfop = m_dm->qrCFOP;
    // An item without a CFOP inherits the purchase's. Mind the names: CODCFO on the purchase and
    // on the item holds the key CODTAB, while CODCFO in the CFOP list is the fiscal code itself
    // and goes to the item's CFOCOD, whose first digit NATBCCPermitido tests.
    if (!F(m_dm->qrDin_Compra, "CODCFO").IsNull() && F(q, "CODCFO").IsNull() && cfop->Active()
        && cfop->Locate(N("CODTAB"), F(m_dm->qrDin_Compra, "CODCFO").Value())) {
        Forca(q, "CODCFO", F(cfop, "CODTAB").Value());
        Forca(q, "DESCFO", F(cfop, "DESCFO").Value());
        Forca(q, "CFOCOD", F(cfop, "CODCFO").Value());
        Forca(q, "CFOP_GERACREDITO", F(cfop, "GERACREDITO").Value());
    }
    // 16.
    copia("PESBRU", "PESBRU");
    // 17.
    if (!s) {
        TZQuery pxf(m_dm->Conexao());
        AbreProdutoFornecedor(pxf, "ULTBAS, REPASE", {filmat, codmat, codcor, codtam}, F(m_dm->qrDin_Compra, "FILFOR").Value(),
                              F(m_dm->qrDin_Compra, "CODFOR").Value());
        // The reduction is 0 when SIMPLE is T on the open qrCliente row or when the supplier has
        // no ZV_PXF row for the item; otherwise it is ULTBAS rounded to four decimals.
        const bool simples = m_dm->qrCliente->Active() && !m_dm->qrCliente->IsEmpty()
            && Txt(m_dm->qrCliente, "SIMPLE") == QLatin1String("T");
        if (!CompraDeNFe)
            regras.DefineReducaoICMS(q, true, simples || pxf.IsEmpty() ? 0 : ArredondaValor(F(&pxf, "ULTBAS").AsFloat(), 4));
        const QString repase = pxf.IsEmpty() ? QString() : Txt(&pxf, "REPASE");
        // REPASE_PXF keeps what the supplier's product says, null included. REPASE, written when
        // the column is shown, is always T or F, so a missing value becomes F.
        Forca(q, "REPASE_PXF", repase.isEmpty() ? QVariant() : QVariant(repase));
        if (MostraRepasse) {
            EmEdicao(q);
            Forca(q, "REPASE", repase.trimmed() == QLatin1String("T") ? N("T") : N("F"));
        }
        if (!CompraDeNFe) {
            regras.CalculaIPIItem(N("VLRIPI_ITEM"));
            // Must follow DefineReducaoICMS above, because the reduction is applied to the ICMS
            // base after the item has received its new percentage.
            regras.AplicaReducaoBaseICMS(q);
        }
    }
    // 18.
    const QString sittri = d->IsEmpty() ? QString() : Txt(d, "IMU_SITTRI");
    Forca(q, "SITTRI", sittri.isEmpty() ? QVariant() : QVariant(sittri));
    if (sittri == QLatin1String("I"))
        for (const char* campo : {"BASISS", "PERISS", "VLRISS"})
            Forca(q, campo, 0);
}

// ---------------------------------------------------------------- NCM, CFOP and NATBCC

QString TfrmRegCompras::ValidaNCM(const QString& codigo)
{
    // Returns the message to show, and an empty text means accepted. A blank code is accepted,
    // since the item may have none; a filled one needs 8 or 2 characters, counted without the
    // spaces around it, so a six-digit code is refused before the database is read.
    const QString t = codigo.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.size() != 8 && t.size() != 2)
        return QStringLiteral("Código Inválido.");
    // The code as typed is compared (bound, not pasted into the statement).
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT CODNCM, NOMNCM, FLGATI FROM ZV_NCM WHERE CODNCM = :CODNCM")});
    q.ParamByName(N("CODNCM")).SetAsString(codigo);
    q.Open();
    if (q.IsEmpty())
        return QStringLiteral("Código Inválido");
    // Just the value F refuses the code; a blank FLGATI counts as active.
    if (Txt(&q, "FLGATI") == QLatin1String("F"))
        return QStringLiteral("Este código está desativado.");
    return QString();
}

void TfrmRegCompras::DBCODNCMCustomDlg()
{
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active() || q->IsEmpty() || SomenteLeituraCampo(q, "CODNCM"))
        return;
    QString escolhido;
    LocalizaNCM(Txt(q, "CODNCM"), this, escolhido);
    EmEdicao(q);
    // The cell changes when the choice has 8 or 2 characters, the lengths ValidaNCM accepts. An
    // empty choice leaves the code that was there.
    const QString t = escolhido.trimmed();
    if (t.size() == 8 || t.size() == 2)
        F(q, "CODNCM").SetAsString(escolhido);
}

void TfrmRegCompras::DBCODNCMExit()
{
    TZQuery* q = m_dm->qr_Produto;
    if (!q->Active() || q->IsEmpty() || SomenteLeituraCampo(q, "CODNCM"))
        return;
    const QString msg = ValidaNCM(Txt(q, "CODNCM"));
    if (msg.isEmpty())
        return;
    MostraMensagem(msg, Aviso(), 1);
    EmEdicao(q);
    // Clearing the cell cannot lead to a loop of messages: should the change bring this method to
    // run again, ValidaNCM accepts the empty code and it returns before the message.
    F(q, "CODNCM").Clear();
}

void TfrmRegCompras::AplicaFiltroCFOP(TZQuery* q, QString& filtro, const QString& texto)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString ufNota = c->Active() && !c->IsEmpty() ? Txt(c, "UFNOTA").trimmed() : QString();
    const QString t = texto.trimmed();
    const QChar f = t.isEmpty() ? QChar() : t[0];
    QString novo;
    // Corrects a filter that does not suit the states. With different states, an empty text or one
    // beginning with 1 turns the list to codes beginning with 2; with equal states, empty or 2
    // turns it to 1. Traced: same state and "2102" gives 1, while "1102" changes nothing. A
    // purchase without a state counts as different from a filled UFFilial.
    if (UFFilial.trimmed() != ufNota && (f == QLatin1Char('1') || t.isEmpty()))
        novo = QStringLiteral("INICIAL_CFOP = '2'");
    else if (UFFilial.trimmed() == ufNota && (f == QLatin1Char('2') || t.isEmpty()))
        novo = QStringLiteral("INICIAL_CFOP = '1'");
    if (novo.isEmpty())
        return;
    // Takes what stands between the quotes: INICIAL_CFOP = '2' gives 2. The lambda keeps its own
    // copy, since it is called long after this method has ended.
    const QString inicial = novo.section(QLatin1Char('\''), 1, 1);
    q->SetFiltered(false);
    filtro = novo;
    q->OnFilterRecord = [inicial](TZQuery& l) { return l.FieldByName(N("INICIAL_CFOP")).AsString().trimmed() == inicial; };
    q->SetFiltered(true);
}

void TfrmRegCompras::DBNATUREDropDown()
{
    TZQuery* cfop = m_dm->qrCFOP;
    if (!cfop->Active())
        return;
    AplicaFiltroCFOP(cfop, FiltroCFOP, DBNATURE->currentText());
    // The list shows the rows the filter keeps, on the purchase's CFOP when among them.
    const QSignalBlocker b(DBNATURE);
    // One entry is added per visible row in the dataset's order, so entry i is record i + 1. The
    // selection at the end relies on this when it uses RecNo() - 1; skipping or sorting entries
    // here would select the wrong one.
    DBNATURE->clear();
    for (cfop->First(); !cfop->Eof(); cfop->Next())
        DBNATURE->addItem(Txt(cfop, "CODCFO").trimmed() + QStringLiteral(" - ") + Txt(cfop, "DESCFO").trimmed()
                          + QStringLiteral(" - ") + Txt(cfop, "STATUS").trimmed());
    TZQuery* c = m_dm->qrDin_Compra;
    const bool temCompra = c->Active() && !c->IsEmpty() && !F(c, "CODCFO").IsNull();
    DBNATURE->setCurrentIndex(temCompra && cfop->Locate(N("CODTAB"), F(c, "CODCFO").Value()) ? cfop->RecNo() - 1 : -1);
}

void TfrmRegCompras::DBNATURECloseUp()
{
    if (!CompraNova)
        return;
    TZQuery* cfop = m_dm->qrCFOP;
    TZQuery* c = m_dm->qrDin_Compra;
    if (!cfop->Active() || cfop->IsEmpty() || !c->Active() || c->IsEmpty())
        return;
    // Written when the key really differs, so closing the list on the same CFOP does not put the
    // purchase in edit.
    if (F(c, "CODCFO").Value() != F(cfop, "CODTAB").Value()) {
        EmEdicao(c);
        F(c, "CODCFO").SetValue(F(cfop, "CODTAB").Value());
    }
    // The deactivated code is tested after it was written, and the field is then cleared. The
    // earlier CFOP is therefore not restored, and the user has to choose again.
    if (Txt(cfop, "CFOATI") == QLatin1String("F")) {
        MostraMensagem(QString::fromUtf8(MsgCFOPDesativado), Aviso(), 1);
        EmEdicao(c);
        F(c, "CODCFO").Clear();
    }
}

void TfrmRegCompras::dbCFOPgridDropDown()
{
    TZQuery* lista = m_dm->qrCFOPItens;
    TZQuery* q = m_dm->qr_Produto;
    if (!lista->Active() || !q->Active())
        return;
    const QString texto = q->IsEmpty() ? QString() : Txt(q, "DESCFO");
    // The list stands on the item's CFOP.
    if (!q->IsEmpty() && !F(q, "CODCFO").IsNull())
        lista->Locate(N("CODTAB"), F(q, "CODCFO").Value());
    // The first digit comes from the row the list stands on, the item's own CFOP when it was
    // located. For an item without a description an empty text is passed, which lets
    // AplicaFiltroCFOP choose by the states alone.
    const QString inicial = lista->IsEmpty() ? QString() : Txt(lista, "INICIAL_CFOP");
    AplicaFiltroCFOP(lista, FiltroCFOPItens, texto.trimmed().isEmpty() ? QString() : inicial);
    ListaCFOPItens();
}

void TfrmRegCompras::dbCFOPgridCloseUp(bool servicos)
{
    if (!P35())
        return;
    TZQuery* q = servicos ? m_dm->qr_Servicos : m_dm->qr_Produto;
    TZQuery* lista = m_dm->qrCFOPItens;
    if (!q->Active() || q->IsEmpty())
        return;
    // The cell's list gave the chosen row's key; the list stands on it.
    const QString chave = Txt(q, "DESCFO").trimmed();
    if (chave.isEmpty())
        return;
    if (!lista->Active() || !lista->Locate(N("CODTAB"), chave)) {
        // The row is no longer in the list: the item keeps its CFOP, shown as before.
        EmEdicao(q);
        Forca(q, "DESCFO", DescricaoCFOPItem(F(q, "CODCFO").Value()));
        return;
    }
    EmEdicao(q);
    ControlesDesabilitados c(q);
    if (Txt(lista, "CFOATI") != QLatin1String("F")) {
        Forca(q, "CODCFO", F(lista, "CODTAB").Value());
        Forca(q, "DESCFO", F(lista, "DESCFO").Value());
        Forca(q, "CFOCOD", F(lista, "CODCFO").Value());
        Forca(q, "CFOP_GERACREDITO", Txt(lista, "GERACREDITO").trimmed());
        // Called after CFOCOD and CFOP_GERACREDITO have been written, since both decide whether
        // the item may keep its NATBCC.
        AjustaNATBCC(q);
    } else {
        MostraMensagem(QString::fromUtf8(MsgCFOPDesativado), Aviso(), 1);
        // The three fields are emptied together, so that no code or description remains without
        // its key.
        for (const char* campo : {"CODCFO", "CFOCOD", "DESCFO"})
            Forca(q, campo, QVariant());
    }
}

// The description the items' CFOP list gives the key (null when it has none), read past
// the list's filter.
QVariant TfrmRegCompras::DescricaoCFOPItem(const QVariant& chave)
{
    TZQuery* lista = m_dm->qrCFOPItens;
    if (chave.isNull() || !chave.isValid() || !lista->Active())
        return QVariant();
    // The visible rows are tried first, which avoids touching the filter in the usual case. A
    // valid answer, or a list without a filter, ends the search; a row hidden by the filter needs
    // the second look-up.
    const QVariant descricao = lista->Lookup({N("CODTAB")}, {chave}, N("DESCFO"));
    if (descricao.isValid() || !lista->Filtered())
        return descricao;
    // The filter goes off and on again with the controls disabled, so that nothing bound to the
    // list is redrawn in between. It is restored on failure too, as the CFOP cell's list is built
    // from the filtered rows.
    const ControlesDesabilitados c(lista);
    lista->SetFiltered(false);
    QVariant semFiltro;
    try {
        semFiltro = lista->Lookup({N("CODTAB")}, {chave}, N("DESCFO"));
    } catch (...) {
        lista->SetFiltered(true);
        throw;
    }
    lista->SetFiltered(true);
    return semFiltro;
}

void TfrmRegCompras::AjustaNATBCC(TZQuery* q)
{
    if (!q->Active() || q->IsEmpty() || Txt(q, "REFPRO").isEmpty())
        return;
    // Emptying NATBCC is a consequence of another change and not something typed, so the column's
    // event is detached while it happens. Without this the rules of the changed cell would run
    // inside those of the CFOP.
    const CampoAlteradoDesligado desligado(m_campoAlteradoDesligado);
    if (NATBCCPermitido(q)) {
        DefineLeituraCampo(q, "NATBCC", false);
        return;
    }
    EmEdicao(q);
    // Unlocked for the clearing and locked again afterwards, in this order, because the column may
    // be read-only from an earlier row. When NATBCCPermitido is true the column has already been
    // left open, with its value untouched.
    DefineLeituraCampo(q, "NATBCC", false);
    // Only a nature to take away changes the item (a purchase shown is not changed by it).
    if (!F(q, "NATBCC").IsNull())
        F(q, "NATBCC").Clear();
    DefineLeituraCampo(q, "NATBCC", true);
}

void TfrmRegCompras::db_NATBCCDropDown()
{
    if (P35())
        AjustaNATBCC(m_dm->qr_Produto);
}
