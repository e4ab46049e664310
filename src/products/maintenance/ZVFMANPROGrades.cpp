// The eight grids of TfrmManPro: their columns and titles, check columns, in-cell editors
// and the domains behind them, the titles taken from the configuration, the columns locked
// for editing, the display formats set after a search and the colours of the grade and
// balance grids.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

#include <QComboBox>
#include <algorithm>
#include <tuple>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ManProTela;

namespace {

// One grid column as the builders write it: dataset field, width and title. The title is read as
// UTF-8 because it carries accents; the field name is read as Latin-1, so keep it plain ASCII.
struct TColunaManPro {
    const char* campo;
    int largura;
    const char* titulo;
};

// Turns each column into the line SetSelected takes: field, width, title and a closing F, parted
// by tabs. {"DESMAT", 30, "Descrição"} becomes DESMAT, 30, Descrição, F. The list order is kept,
// and a tab inside a title would shift the parts that follow it.
QStringList Colunas(std::initializer_list<TColunaManPro> colunas)
{
    QStringList r;
    for (const TColunaManPro& c : colunas)
        r << QString::fromLatin1(c.campo) + QLatin1Char('\t') + QString::number(c.largura) + QLatin1Char('\t')
                 + QString::fromUtf8(c.titulo) + QStringLiteral("\tF");
    return r;
}

// Written by hand in the same four-part form that Colunas produces, since ColunaANP adds it to
// lines already built.
const QString kColunaANP = QStringLiteral("CODANP\t15\tCódigo ANP\tF");
// A fixed place in the product grid's list, handed to AdicionaColunaGrade. It does not follow the
// columns by name, so adding or removing columns ahead of it in MontaGradeProdutos changes which
// neighbours CODANP gets.
constexpr int kPosicaoANP = 45;

// Creates a grid as a child of the given widget, names it and turns off inserting and deleting
// rows. The builders add columns, dataset and check columns afterwards.
TZGrade* NovaGrade(QWidget* aba, const char* nome)
{
    auto* g = Nomeia(new TZGrade(aba), nome);
    g->AllowInsert = false;
    g->AllowDelete = false;
    // A widget without a layout still gets the grid as its child, but nothing then sizes or places
    // it. MontaGradeFornecedor therefore gives its panel a layout before calling here.
    if (aba->layout())
        aba->layout()->addWidget(g);
    return g;
}

// Marks the named fields as check columns. The names repeat those in the grid's column list, so a
// field renamed there must be renamed here too.
void Marcas(TZGrade* g, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        g->DefineColunaMarca(QString::fromLatin1(c));
}

// A list editor with fixed entries: texts and the codes stored.
TZEditorColuna Lista(std::initializer_list<std::pair<const char*, const char*>> itens)
{
    // The two lists run in parallel: entry i of itens is shown and entry i of valores is its code.
    // {"Compras", "C"} shows Compras and stands for C, so both must grow together.
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (const auto& [texto, codigo] : itens) {
        e.itens << QString::fromUtf8(texto);
        e.valores << QString::fromLatin1(codigo);
    }
    return e;
}

// The grid editors that offer a domain's entries: the hidden combo, the grid and field, and
// the domain (-1: filled otherwise).
struct TEditorDominioManPro {
    // The object name given to the hidden combo by NovoEditor. EditorGrade finds the combo again
    // by this exact text, so it works as a key and must stay unique across the four tables.
    const char* combo;
    int dominio;
    const char* campo;
};

// The product grid's domain editors. The list is static, so its entries outlive the call and the
// reference stays valid. DBCODCES has -1 because FiltraCESTPorNCM loads its entries; DBESTCHE has
// a domain number, but PreencheEditoresGrade loads it separately with a filter.
const std::initializer_list<TEditorDominioManPro>& EditoresProduto()
{
    static const std::initializer_list<TEditorDominioManPro> e{
        {"DBFILMAT", 31, "FILMAT"},     {"DBDEPART", 4, "DEPART"},        {"DBETIQUE", 5, "ETIQUE"},
        {"DBCODCTR", 42, "CODCTR"},     {"DBCODLPC", 79, "CODLPC"},       {"DBCODNIV", 139, "CODNIV"},
        {"DBCODSAZ", 6, "CODSAZ"},      {"DBCODMON", 89, "CODMON"},       {"DBCLASS1", 0, "CLASS1"},
        {"DBCLASS2", 1, "CLASS2"},      {"DBCLASS3", 2, "CLASS3"},        {"DBCLASS4", 3, "CLASS4"},
        {"cbRESIPI", 9, "RESIPI"},      {"cbRESIRR", 11, "TMP_RESIRR"},   {"DBSITIPI", 92, "SITIPI"},
        {"DBSITPIS", 93, "SITPIS"},     {"DBSITCOF", 94, "SITCOF"},       {"db_CODENQ", 161, "CODENQ"},
        {"DBSITPISCOM", 117, "SITPISCOM"}, {"DBSITCOFCOM", 118, "SITCOFCOM"}, {"cbCODSRV", 96, "CODSRV"},
        {"DBCODFPS", 100, "CODFPS"},    {"DBORIPRO", 104, "ORIPRO"},      {"DBCODRGC", 128, "CODRGC"},
        {"DBCLSXYZ", 134, "CLSXYZ"},    {"DBCLSABC", 133, "CLSABC"},      {"DBCODIMG", 151, "CODIMG"},
        {"DBESTCHE", 153, "ESTCHE"},    {"DBCODCES", -1, "CODCES"}};
    return e;
}

// The state tax grid's domain editors. DBLUCSUB has -1, so the domain loop passes over it and
// LUCSUB is offered whatever that combo holds when AplicaEditoresLista runs.
const std::initializer_list<TEditorDominioManPro>& EditoresImpostos()
{
    static const std::initializer_list<TEditorDominioManPro> e{
        {"DBRESICM", 8, "RESICM"}, {"DBREDESP", 12, "REDESP"}, {"DBREDUME", 13, "REDUME"}, {"DBREDALI", 15, "REDALI"},
        {"DBREDUC1", 16, "REDUC1"}, {"DBREDUC2", 17, "REDUC2"}, {"DBCODCFP", 76, "CODCFP"}, {"DBLUCSUB", -1, "LUCSUB"}};
    return e;
}

// The grade item grid's domain editors. cb_Unifor has -1 because it is copied from cb_Unidad once
// the units are loaded, so that both columns offer the same entries.
const std::initializer_list<TEditorDominioManPro>& EditoresGradeItens()
{
    static const std::initializer_list<TEditorDominioManPro> e{
        {"cb_Unidad", 7, "UNIDAD"}, {"cb_Unifor", -1, "UNIFOR"}, {"DBFILRES", 31, "FILRES"}};
    return e;
}

// The supplier grid's class columns use domains 0 to 3, as the product grid's do, but through
// combos of their own, because combo names are look-up keys.
const std::initializer_list<TEditorDominioManPro>& EditoresFornecedor()
{
    static const std::initializer_list<TEditorDominioManPro> e{
        {"DBFORCLASS1", 0, "CLASS1"}, {"DBFORCLASS2", 1, "CLASS2"}, {"DBFORCLASS3", 2, "CLASS3"}, {"DBFORCLASS4", 3, "CLASS4"}};
    return e;
}

// Copies a combo's entries into a list editor, text and stored data side by side. The result is a
// snapshot: refilling the combo later does not reach the grid until DefineEditorColuna is called
// again. An entry without data gets an empty code.
TZEditorColuna ListaDoCombo(const QComboBox* c)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < c->count(); ++i) {
        e.itens << c->itemText(i);
        e.valores << c->itemData(i).toString();
    }
    return e;
}

// A look-up's rows as a list editor: the text shown and the value stored.
TZEditorColuna ListaDaConsulta(TZQuery* q, const char* texto, const char* valor)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    // A look-up that is not open gives an editor with no entries rather than an error, so the
    // look-ups must be open before this call for the column to offer anything.
    if (!q->Active())
        return e;
    // The field positions are found once, ahead of the loop. If either index is negative the loop
    // condition fails at once and the list stays empty, so a wrong field name shows up as a column
    // with no choices.
    const int it = q->IndiceCampo(QString::fromLatin1(texto)), iv = q->IndiceCampo(QString::fromLatin1(valor));
    for (int r = 0; it >= 0 && iv >= 0 && r < q->RecordCount(); ++r) {
        e.itens << q->ValorLinha(r, it).toString();
        e.valores << q->ValorLinha(r, iv).toString();
    }
    return e;
}

// The configured name of the classification: its first letter as it is, the rest in lower case.
QString TituloClassificacao(const QString& nome)
{
    // Blanks are cut first so that the first letter is a real one: " LINHA " gives "Linha", while
    // "linha" stays "linha". A blank name gives an empty result, which TitulosClasses takes as a
    // sign to keep the built-in title.
    const QString n = nome.trimmed();
    return n.isEmpty() ? n : n.left(1) + n.mid(1).toLower();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Grids

void TfrmManPro::MontaGrades()
{
    // The seven builders before MontaEditoresLista each create their own grids and do not depend
    // on one another, so their order among themselves is free.
    MontaGradeItens();
    MontaGradeProdutos();
    MontaGradeSaldo();
    MontaGradeFornecedor();
    MontaGradePrecos();
    MontaGradeImpostos();
    MontaGradeImpostosFornecedor();
    // Must come last: it defines editors on GridProdutosGrade, GridProdutos, GridIE, gd_Precos and
    // both supplier grids, whose pointers are set by the calls above.
    MontaEditoresLista();
}

// Builds the grade item grid. Its list editors come later from MontaEditoresLista and
// AplicaEditoresLista, which address columns by field name, so columns may be reordered here
// without touching them.
void TfrmManPro::MontaGradeItens()
{
    GridProdutosGrade = NovaGrade(tabGrade, "GridProdutosGrade");
    GridProdutosGrade->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"SIGNAT", 5, "Sit."}, {"REFBAS", 11, "Referência~Básica"},
        {"REFPRO", 14, "Referência~Produto"}, {"DESMAT", 30, "Descrição"}, {"ITEDIV", 10, "Divisão"},
        {"ITESUB", 11, "Subdivisão"}, {"ESPMAT", 25, "Especificação"}, {"MARCA", 20, "Marca"},
        {"PESLIQ", 10, "Peso~Líquido"}, {"PESBRU", 10, "Peso~Bruto"}, {"BALTAR", 10, "Tara para~Balança"},
        {"PROMOC", 12, "Promocional"}, {"MINQTD", 10, "Estoque~Mínimo"}, {"PTOQTD", 10, "Ponto~Pedido"},
        {"QTDREP", 11, "Quantidade~Reposição"}, {"QTDMUL", 11, "Quantidade~Múltipla"}, {"DESIDE", 10, "Desconto~Ideal (%)"},
        {"DESMAX", 11, "Desconto~Máximo (%)"}, {"LOCALI", 12, "Localização"}, {"PERLUC", 11, "% de Lucro"},
        {"PERCOM", 13, "Comissão (%)"}, {"TEMREP", 12, "Tempo Médio~Reposição"}, {"TIPVAL", 13, "Garantia~Expressa em:"},
        {"VALIDA", 9, "Garantia~Validade"}, {"VOLUNI", 7, "Volume~Único"}, {"FORLIN", 9, "Fora~de Linha"},
        {"PREPSI", 18, "Preço Psicológico"}, {"USABON", 11, "Usa bônus?"}, {"QTDBON", 17, "Quantidade bônus"},
        {"MARKUP", 10, "MarkUp"}, {"ORICUS", 18, "Origem dos Custos"}, {"DOCUME", 16, "Documento"},
        {"DATA", 11, "Data"}, {"PRECOM", 11, "Preço de~Compra"}, {"ICMCUS", 13, "% ICMS custo"},
        {"IPICUS", 12, "% IPI custo"}, {"OUTCUS", 10, "Outros"}, {"PERFRE", 8, "% Frete"},
        {"VLRFRE", 9, "Valor do~Frete"}, {"ALIFRE", 19, "% de ICMS do Frete"}, {"ICMTIP", 19, "Tipo de Tributação"},
        {"DACCUS", 16, "% de Desc/Acrés"}, {"AFICUS", 12, "% Acréscimo~Financeiro"}, {"CUSREP", 10, "Custo de~Reposição"},
        {"ULTBAS", 13, "% de Redução~Base ICMS"}, {"FORPRE", 14, "Formar Preço?"}, {"MVACOM", 12, "% MVA~para Compra"},
        {"PREFIS", 13, "Preço Fiscal"}, {"DESTAQ", 9, "Destaque"}, {"VOLUME", 10, "Volume~m3"},
        {"ALTURA", 7, "Altura~(cm)"}, {"LARGUR", 8, "Largura~(cm)"}, {"PROFUN", 13, "Profundidade~(cm)"},
        {"UNIDAD", 11, "Unidade~para Venda"}, {"UNIFOR", 12, "Unidade~para Compra"}, {"VALCON", 10, "Fator de~Conversão"},
        {"FILRES", 10, "Filial de~Reserva"}, {"PERTOLREP", 15, "Margem de ~ Tolerância (%)"},
        {"VLRTOLREP", 11, "Margem de ~ Tolerância"}, {"PERIND", 15, "% Comissão~ para Indicador"},
        {"ENVECO", 14, "Enviar para a~Loja Virtual?"}, {"IMGGRU", 20, "Caminho da Imagem~no PDV"},
        {"MAXPAR", 10, "Máximo de~parcelas"}, {"CUSFRE", 9, "Custo do~Frete"}}));
    GridProdutosGrade->SetDataSet(m_dm->qrDin_ProdutoGra);
    // These columns hold yes/no values and are edited as check marks, so they need no list editor.
    Marcas(GridProdutosGrade, {"VIRTUAL", "PREPSI", "FORLIN", "VOLUNI", "PROMOC", "ENVECO", "USABON", "FORPRE", "DESTAQ"});
    GridProdutosGrade->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    // The count goes by position: 2 stands for VIRTUAL and SIGNAT, which open the list above. A
    // column put ahead of them calls for another count.
    GridProdutosGrade->SetColunasFixas(2);
    // The handler ignores the grid it is given and captures this. PintaGradeItens reads
    // qrDin_ProdutoGra directly, so the grid must stay tied to that dataset and the dataset must
    // stand on the row being painted.
    GridProdutosGrade->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaGradeItens(campo, a); };
}

// Builds the product grid without CODANP, which ColunaANP puts in or takes out later. The class
// and classification titles given here are defaults that TitulosClasses may replace.
void TfrmManPro::MontaGradeProdutos()
{
    GridProdutos = NovaGrade(tabProdutos, "GridProdutos");
    GridProdutos->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"SIGNAT", 5, "Sit."}, {"FILMAT", 14, "Filial"}, {"CODMAT", 12, "Cód.Interno"},
        {"REFBAS", 11, "Referência~Básica"}, {"REFPRO", 14, "Referência~Produto"}, {"DESMAT", 30, "Descrição"},
        {"ITEDIV", 10, "Divisão"}, {"ITESUB", 11, "Subdivisão"}, {"ESPMAT", 25, "Especificação"}, {"DESECF", 20, "ECF"},
        {"DESWEB", 30, "Descrição na~Loja Virtual"}, {"DEPART", 16, "Departamento"}, {"TIPPRO", 10, "Tipo"},
        {"FLGSER", 10, "Tipo de~Serviço"}, {"SUGSER", 13, "Sugere~na montagem?"}, {"PERSER", 25, "% Sobre o Preço de Venda"},
        {"CLASS1", 14, "Classe 1"}, {"CLASS2", 14, "Classe 2"}, {"CLASS3", 14, "Classe 3"}, {"CLASS4", 14, "Classe 4"},
        {"DESCLA", 20, "Classificação"}, {"PRODUTOR", 25, "Produtor"}, {"DESMAR", 20, "Marca"}, {"BRINDE", 7, "Brinde"},
        {"ETIQUE", 12, "Etiqueta"}, {"CLSXYZ", 11, "Classe XYZ"}, {"CLSABC", 11, "Classe ABC"}, {"CODCTR", 15, "Unid. Negócios"},
        {"CONTRO", 19, "Controla Produtos?"}, {"CODLPC", 21, "Lista de Controlados"}, {"CODSAZ", 13, "Sazonalidade"},
        {"DATCAD", 11, "Criação"}, {"MONTAR", 9, "Montagem"}, {"CODMON", 19, "Padrão de Montagem"},
        {"TIPDOC", 18, "Tipo de Documento"}, {"ENTREG", 16, "Demanda Entrega"}, {"NUMEXT", 11, "Nº Externo"},
        {"DECIMA", 13, "Usa Decimais"}, {"BALSIM", 12, "Usa Balança"}, {"VALEST", 8, "Estoque"},
        {"TERASS", 20, "Termos Associados"}, {"RESIPI", 16, "Alíquota do IPI"}, {"COD_EX", 15, "Código de~Exceção do IPI"},
        {"SITIPI", 19, "Código de Situação~Tributária do IPI"}, {"SITPIS", 19, "Código de Situação~Tributária do PIS"},
        {"SITCOF", 21, "Código de Situação~Tributária do COFINS"},
        {"CODENQ", 24, "Código de Situação~Enquadramento Legal IPI"}, {"VLRPIS", 14, "Alíquota de~PIS por Valor"},
        {"VLRCOF", 17, "Alíquota de~COFINS por Valor"}, {"SITPISCOM", 30, "Código de Situação~Tributária do PIS para Compra"},
        {"SITCOFCOM", 33, "Código de Situação~Tributária do COFINS para Compra"}, {"TMP_RESIRR", 17, "Alíquota do IRRF"},
        {"SUBFED", 20, "Substituído Federal"}, {"ISEPIS", 18, "Isento Pis/Cofins"}, {"RETCOF", 22, "Retém Cofins/PIS/CSSL"},
        {"ARRTRU", 11, "Arrendonda~ou Trunca?"}, {"IIPTPR", 17, "Produção Própria~ou de Terceiro?"},
        {"IMPKIT", 17, "Imprime Itens de~Kit na NF/CF"}, {"CODSRV", 21, "Descrição do Serviço"}, {"CODFPS", 14, "Finalidade"},
        {"DESECO", 14, "% Desconto na~Loja Virtual"}, {"DESFRE", 19, "Desc/Acrésc. Frete ~ Orçamento (%)"},
        {"SUBFRE", 18, "Subsídio do Frete ~ Orçamento (%)"}, {"TIPMPB", 20, "Tipo para MP do Bem"},
        {"VENPIS", 11, "% de PIS~para Venda"}, {"VENCOF", 12, "% de COFINS~para Venda"},
        {"TITCTA_VENEST", 20, "Conta de Estoque ~ para Custo na Venda"},
        {"TITCTA_COMEST", 21, "Conta de Estoque ~ para Custo na Compra"}, {"ORIPRO", 14, "Origem do ~ Produto"},
        {"CODRGC", 16, "Regras para~Comercialização"}, {"OBSMPB", 20, "Observação para~MP do Bem"}, {"USALOT", 10, "Usa lote?"},
        {"CODNCM", 11, "Código NCM"}, {"CODCES", 16, "CEST"}, {"CODNIV", 17, "Nível do Serviço"},
        {"CODIMG", 17, "Grupo de Imagens"}, {"OBIMEI", 13, "Obriga IMEI?"}, {"CONFER", 19, "Conferir na venda?"},
        {"ESTCHE", 20, "Controle de Estoque~no PDV"}, {"VENPISIMP", 14, "% PIS~na Importação"},
        {"VENCOFIMP", 14, "% COFINS~na Importação"}, {"PER_II", 17, "% de Imposto~sobre Importação"},
        {"FOR060", 30, "Forçar substituído (60)~mesmo para empresa substituta"}}));
    GridProdutos->SetDataSet(m_dm->qrDin_Produto);
    // MONTAR and BRINDE look like yes/no fields but are left out of the check columns: each has
    // three values and gets a list editor in MontaEditoresLista.
    Marcas(GridProdutos, {"VIRTUAL", "SUGSER", "NUMEXT", "CONTRO", "ENTREG", "DECIMA", "BALSIM", "VALEST", "SUBFED", "ISEPIS",
                          "RETCOF", "IMPKIT", "USALOT", "OBIMEI", "CONFER", "FOR060"});
    GridProdutos->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    GridProdutos->SetColunasFixas(2);
}

// Builds the stock balance grid. Its rows are told apart by sub-stock as well as by branch:
// PintaSaldo reads CODMUL, which must be in the dataset although it is not a column here.
void TfrmManPro::MontaGradeSaldo()
{
    GridSaldo = NovaGrade(tabSaldo, "GridSaldo");
    GridSaldo->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"SIGNAT", 5, "Sit."}, {"CODFIL", 7, "Filial"}, {"REFBAS", 11, "Referência~Básica"},
        {"REFPRO", 14, "Referência~Produto"}, {"DESMAT", 30, "Descrição"}, {"ITEDIV", 10, "Divisão"},
        {"ITESUB", 11, "Subdivisão"}, {"ESPMAT", 25, "Especificação"}, {"INI_CM", 13, "Data Inicial~Custo Médio"},
        {"QTD_CM", 19, "Quantidade inicial~Custo Médio"}, {"VLR_CM", 21, "Valor Fiscal Inicial~Custo Médio"},
        {"VLRCMG", 24, "Valor Gerencial Inicial~Custo Médio"}, {"MOT_CM", 20, "Motivo para custo~médio inicial"},
        {"PTOPED", 9, "Ponto de~Pedido"}, {"QTDMIN", 11, "Quantidade~Mínima"}, {"QTDMAX", 10, "Estoque~Gôndola"},
        {"QTDREP", 11, "Quantidade~Reposição"}, {"LOCAL1", 14, "Localização 1"}, {"LOCAL2", 14, "Localização 2"},
        {"LOCAL3", 14, "Localização 3"}, {"DESMUL", 16, "Estoque"}, {"FORPRE", 14, "Formar preço?"},
        {"FAZCMP", 17, "Permite Fazer~Compra na Filial"}, {"FLGATI", 17, "Ativo na Filial?"}}));
    GridSaldo->SetDataSet(m_dm->qrDin_Saldo);
    Marcas(GridSaldo, {"VIRTUAL", "FORPRE", "FAZCMP", "FLGATI"});
    GridSaldo->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    // The opening date gets its date editor here, as it depends on no domain or look-up.
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridSaldo->DefineEditorColuna(QStringLiteral("INI_CM"), data);
    // One more than in the product grids, so that the branch, CODFIL, is counted in along with
    // VIRTUAL and SIGNAT.
    GridSaldo->SetColunasFixas(3);
    // As in the grade item grid, the handler works on its own dataset, qrDin_Saldo, and not on the
    // grid passed to it.
    GridSaldo->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaSaldo(campo, a); };
}

// The supplier links, with the grid of supplier references in a hidden panel below.
void TfrmManPro::MontaGradeFornecedor()
{
    gd_Fornecedor = NovaGrade(tabFornecedor, "gd_Fornecedor");
    gd_Fornecedor->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"REFBAS", 11, "Referência~Básica"}, {"REFPRO", 14, "Referência~Produto"},
        {"DESMAT", 30, "Descrição"}, {"ITEDIV", 10, "Divisão"}, {"ITESUB", 11, "Subdivisão"},
        {"ESPMAT", 25, "Especificação"}, {"NOMCLI", 25, "Fornecedor"}, {"ULTNOM", 20, "Nome Fantasia"},
        {"ORICUS", 18, "Origem dos Custos"}, {"DOCUME", 16, "Documento"}, {"DATA", 11, "Data"},
        {"PRECOM", 11, "Preço de~Compra"}, {"ICMCUS", 13, "% ICMS custo"}, {"IPICUS", 12, "% IPI custo"},
        {"OUTCUS", 10, "Outros"}, {"PERFRE", 8, "% Frete"}, {"VLRFRE", 9, "Valor do~Frete"},
        {"ALIFRE", 19, "% de ICMS do Frete"}, {"ICMTIP", 19, "Tipo de Tributação"}, {"DACCUS", 16, "% de Desc/Acrés"},
        {"AFICUS", 12, "% Acréscimo~Financeiro"}, {"ULTBAS", 13, "% de Redução~Base ICMS"}, {"FORPRE", 14, "Formar preço?"},
        {"MVACOM", 12, "% MVA~para Compra"}, {"PRESIM", 15, "Preço Simulado"},
        {"DACSIM", 20, "% de Desc/Acrés~para Preço Simulado"}, {"PRELIQ", 20, "Preço Líquido~para Preço Simulado"},
        {"FRESIM", 24, "Custo do Frete Unitário~para Preço Simulado"}, {"CLASS1", 14, "Classe 1"},
        {"CLASS2", 14, "Classe 2"}, {"CLASS3", 14, "Classe 3"}, {"CLASS4", 14, "Classe 4"},
        {"REFFOR", 14, "Referência~Fornecedor"}}));
    gd_Fornecedor->SetDataSet(m_dm->qrDin_Fornecedor);
    Marcas(gd_Fornecedor, {"VIRTUAL", "FORPRE"});
    // This grid has no SIGNAT column, so 3 stands for VIRTUAL, REFBAS and REFPRO.
    gd_Fornecedor->SetColunasFixas(3);
    pnRefFor = Nomeia(new QWidget(tabFornecedor), "pnRefFor");
    // Passing the panel to the constructor installs the layout on it, so NovaGrade finds it below
    // and places gd_RefFor inside.
    auto* l = new QVBoxLayout(pnRefFor);
    l->setContentsMargins(0, 0, 0, 0);
    gd_RefFor = NovaGrade(pnRefFor, "gd_RefFor");
    gd_RefFor->SetSelected(Colunas({{"REFFOR", 21, "Referência de Compra"}}));
    gd_RefFor->SetDataSet(m_dm->qrDin_RefFor);
    // An explicit hide keeps the panel out of sight when the tab itself is shown; it stays hidden
    // until something calls setVisible(true).
    pnRefFor->setVisible(false);
    // Uses the tab's layout without testing it, unlike NovaGrade, so tabFornecedor must have its
    // layout before the grids are built. Being added after gd_Fornecedor puts the panel behind it
    // in the layout.
    tabFornecedor->layout()->addWidget(pnRefFor);
}

// Builds the price grid. ORICUS is the one column that MontaEditoresLista gives a list editor.
void TfrmManPro::MontaGradePrecos()
{
    gd_Precos = NovaGrade(tabPrecos, "gd_Precos");
    gd_Precos->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"SIGNAT", 5, "Sit."}, {"REFBAS", 11, "Referência~Básica"},
        {"REFPRO", 14, "Referência~Produto"}, {"DESMAT", 30, "Descrição"}, {"ITEDIV", 10, "Divisão"},
        {"ITESUB", 11, "Subdivisão"}, {"ESPMAT", 25, "Especificação"}, {"CHVMAR", 20, "Marca"},
        {"VALIDA", 9, "Garantia~Validade"}, {"MARKUP", 10, "MarkUp"}, {"PRECOV", 11, "Preço de~Venda"},
        {"ORICUS", 18, "Origem dos Custos"}, {"DOCUME", 16, "Documento"}, {"DATA", 11, "Data"},
        {"DESPRE", 20, "Tabela de~Preços"}, {"MULTIP", 14, "Multiplicador"}, {"PERLUC", 8, "% Lucro"},
        {"DESIDE", 11, "% Desconto~Ideal"}}));
    gd_Precos->SetDataSet(m_dm->qrDin_Precos);
    Marcas(gd_Precos, {"VIRTUAL"});
    gd_Precos->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    gd_Precos->SetColunasFixas(2);
}

// Builds the state tax grid. It identifies a row by basic reference and state (NOMEST), with no
// product reference or situation column, so its leading columns differ from those of the product
// grids.
void TfrmManPro::MontaGradeImpostos()
{
    GridIE = NovaGrade(tabImpostosEst, "GridIE");
    GridIE->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"REFBAS", 11, "Referência~Básica"}, {"DESMAT", 30, "Descrição"},
        {"ESPMAT", 25, "Especificação"}, {"MVAVEN", 8, "% MVA"}, {"MVAC04", 11, "% MVA para~Compra 4%"},
        {"MVAC07", 11, "% MVA para~Compra 7%"}, {"MVAC12", 11, "% MVA para~Compra 12%"}, {"NOMEST", 12, "UF"},
        {"RESICM", 9, "Alíquota~do ICMS"}, {"REDESP", 10, "Alíquotas~(Esp.)"}, {"CALSUB", 20, "Produto Substituído"},
        {"FLGRED", 32, "Regras para Redução de Alíquota"}, {"REDUME", 11, "% Retenção~(M.E.)"},
        {"PERSRV", 17, "% Serviço Regime~Especial 80/20"}, {"INSAGR", 20, "Insumo Agropecuário~Deduzido"},
        {"REDALI", 16, "% de redução de~base de ICMS"}, {"REDUC1", 10, "Redução~(Est. 7%)"},
        {"REDUC2", 11, "Redução~(Est. 12%)"}, {"REDSIM", 20, "% Redução para Base ~ST Simples"},
        {"REDINT", 42, "% Redução de ICMS para~Operações Interestaduais com este Destino"},
        {"LUCSUB", 18, "Lucro Substituído"}, {"CODCFP", 17, "CFOP por Produto"}, {"SUBTRI", 21, "Situação Tributária:"},
        {"REGESPIMP", 16, "Regime Especial ~ p/ Importação"},
        {"REDICM", 22, "Reduz base de ~ ICMS no cálculo do ~ valor de ICMS próprio"},
        {"PERFCP", 18, "% Fundo de~Combate à Pobreza"}}));
    GridIE->SetDataSet(m_dm->qrDin_Impostos);
    // CALSUB is not a check column although it has two values: they are the codes R and D, offered
    // as a list.
    Marcas(GridIE, {"VIRTUAL", "INSAGR", "REGESPIMP", "REDICM"});
    GridIE->SetColunasFixas(2);
}

// Builds the supplier tax grid. ICMTIP gets fixed entries in MontaEditoresLista, while DESORI gets
// its entries from a look-up in AplicaEditoresConsulta.
void TfrmManPro::MontaGradeImpostosFornecedor()
{
    GridImpostosFornecedores = NovaGrade(tabImpostosFornecedor, "GridImpostosFornecedores");
    GridImpostosFornecedores->SetSelected(Colunas({
        {"VIRTUAL", 9, "Replicar"}, {"REFBAS", 11, "Referência~Básica"}, {"DESMAT", 30, "Descrição"},
        {"ESPMAT", 25, "Especificação"}, {"FILFOR", 7, "Filial"}, {"CODFOR", 7, "Código"},
        {"NOMCLI", 25, "Nome/Razão Social"}, {"ULTNOM", 19, "Sobrenome/Fantasia"}, {"UF_ORI", 13, "UF da Origem"},
        {"DESORI", 20, "Origem do Produto"}, {"ICMTIP", 19, "Tipo de Tributação"},
        {"PERICM_INT_ORIG", 14, "% ICMS~Inter. Origem"}, {"PERICM_INT_DEST", 13, "% ICMS~Inter. Dest."},
        {"PERICM_FOR_DEST", 15, "% ICMS~Op. Int. Dest."}, {"REDICM", 12, "% Red. ICMS"}, {"PERMVA", 8, "% MVA"},
        {"FLGSUB", 15, "Retém ICMS ST?"}, {"FLGRED_ICM_P_ST", 21, "Red BC ICMS Prop ST?"}, {"PERIPI", 9, "% de IPI"}}));
    GridImpostosFornecedores->SetDataSet(m_dm->qrDin_ImpostosFornecedor);
    Marcas(GridImpostosFornecedores, {"VIRTUAL", "FLGSUB", "FLGRED_ICM_P_ST"});
    GridImpostosFornecedores->SetColunasFixas(2);
}

// ---------------------------------------------------------------------------------------
// Editors

QComboBox* TfrmManPro::NovoEditor(const char* nome)
{
    // The combo becomes a child of m_editores, which owns it and is where EditorGrade searches.
    // That widget must therefore exist before MontaGrades runs.
    return Nomeia(new QComboBox(m_editores), nome);
}

QComboBox* TfrmManPro::EditorGrade(const QString& nome) const
{
    // Gives null for a name no combo was created with. The callers here use the result straight
    // away, so a name must be in one of the editor tables, and MontaEditoresLista must have run.
    return m_editores->findChild<QComboBox*>(nome);
}

// Editors with entries of their own, and the combos whose entries the domains fill when the
// window shows.
void TfrmManPro::MontaEditoresLista()
{
    // Walks pointers to the four static tables and makes one hidden combo per entry, still empty
    // at this point. The combos serve as stores of entries that AplicaEditoresLista later copies
    // into the grids.
    for (const auto* lista : {&EditoresProduto(), &EditoresImpostos(), &EditoresGradeItens(), &EditoresFornecedor()})
        for (const TEditorDominioManPro& e : *lista)
            NovoEditor(e.combo);
    // The look-up editors whose text the search sets from the product rows.
    for (const char* nome : {"DBMARCA", "DBVENEST", "DBCOMEST"})
        NovoEditor(nome)->setEditable(true);
    // Shared by the three grids with an ORICUS column, so a change here reaches the grade item,
    // supplier and price grids alike.
    const TZEditorColuna origem = Lista({{"Compras", "C"}, {"Manual", "M"}, {"Pedido", "P"}});
    const TZEditorColuna tributacao =
        Lista({{"Tributado", "0"}, {"Não Tributado", "1"}, {"Isento", "2"}, {"Substituído", "3"}, {"Isento no Estado", "4"}});
    // Has the same codes as the list above and differs just in the text for code 1, written with a
    // hyphen. A new taxation kind has to be added to both, and to the SUBTRI list further down.
    const TZEditorColuna tributacaoFornecedor =
        Lista({{"Tributado", "0"}, {"Não-Tributado", "1"}, {"Isento", "2"}, {"Substituído", "3"}, {"Isento no Estado", "4"}});
    const QString icmtip = QStringLiteral("ICMTIP"), oricus = QStringLiteral("ORICUS");
    GridProdutosGrade->DefineEditorColuna(icmtip, tributacao);
    GridProdutosGrade->DefineEditorColuna(oricus, origem);
    GridProdutosGrade->DefineEditorColuna(QStringLiteral("TIPVAL"),
                                          Lista({{"Não controla", "0"}, {"Dias", "1"}, {"Meses", "2"}, {"Anos", "3"}}));
    // A number editor has no entries, so just the kind is set.
    TZEditorColuna bonus;
    bonus.tipo = TZEditorColuna::ecNumero;
    GridProdutosGrade->DefineEditorColuna(QStringLiteral("QTDBON"), bonus);
    gd_Fornecedor->DefineEditorColuna(icmtip, tributacaoFornecedor);
    gd_Fornecedor->DefineEditorColuna(oricus, origem);
    gd_Precos->DefineEditorColuna(oricus, origem);
    GridImpostosFornecedores->DefineEditorColuna(icmtip, tributacao);
    // The product's own value lists, as the product register offers them.
    GridProdutos->DefineEditorColuna(QStringLiteral("TIPPRO"), Lista({{"Material", "0"}, {"Serviço", "1"}, {"Terceirizado", "2"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("FLGSER"),
                                     Lista({{"Normal", "N"}, {"Equipamento", "E"}, {"Cobertura", "B"}, {"Contrato", "C"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("BRINDE"),
                                     Lista({{"Não é brinde", "0"}, {"Pode ser brinde", "1"}, {"É um brinde", "2"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("MONTAR"),
                                     Lista({{"Sem Montagem", "F"}, {"Montagem na entrega", "T"}, {"Montagem Interna", "I"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("TIPDOC"),
                                     Lista({{"CF", "C"}, {"NF", "F"}, {"CF e NF", "A"}, {"Não Informado", "N"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("ARRTRU"), Lista({{"Trunca", "T"}, {"Arredonda", "A"}}));
    GridProdutos->DefineEditorColuna(QStringLiteral("IIPTPR"), Lista({{"Produção Própria", "P"}, {"Terceiro", "T"}}));
    // The MP do Bem kinds as the product register offers them.
    GridProdutos->DefineEditorColuna(QStringLiteral("TIPMPB"),
                                     Lista({{"", ""}, {"Conjunto CPU Teclado e Mouse", "C"}, {"Tablets", "T"}, {"Modem", "D"},
                                            {"CPU", "U"}, {"Notebooks", "N"}, {"Smartphones", "S"}, {"Roteadores", "R"},
                                            {"All in One", "A"}}));
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    GridProdutos->DefineEditorColuna(QStringLiteral("DATCAD"), data);
    // Uses the same codes 0 to 4 as the ICMTIP lists, but in a column and dataset of its own.
    GridIE->DefineEditorColuna(QStringLiteral("SUBTRI"), Lista({{"Tributado", "0"}, {"Não tributado", "1"}, {"Isento", "2"},
                                                                {"Substituído", "3"}, {"Isento no Estado", "4"}}));
    GridIE->DefineEditorColuna(QStringLiteral("CALSUB"),
                               Lista({{"Retém - Produto Substituto", "R"}, {"Destaca - Produto Substituído", "D"}}));
}

// The look-up editors (classification, producer, brand, accounts, fuel code, origin) offer
// the rows of their look-ups, which the search opens.
void TfrmManPro::AplicaEditoresConsulta()
{
    // Where the text and value fields are the same, as here, the cell stores the description
    // itself and not a code. Each call replaces the former list, so it has to be repeated after
    // the look-ups are reopened, or the grid keeps offering the old rows.
    GridProdutos->DefineEditorColuna(QStringLiteral("DESCLA"), ListaDaConsulta(m_dm->Qr_Classi, "DESCLA", "DESCLA"));
    GridProdutos->DefineEditorColuna(QStringLiteral("PRODUTOR"), ListaDaConsulta(m_dm->qr_Produtor, "PRODUTOR", "PRODUTOR"));
    GridProdutos->DefineEditorColuna(QStringLiteral("DESMAR"), ListaDaConsulta(m_dm->qr_MarcaProdutor, "DESMAR", "DESMAR"));
    GridProdutos->DefineEditorColuna(QStringLiteral("TITCTA_VENEST"), ListaDaConsulta(m_dm->qr_CTA_VENEST, "TITCTA", "TITCTA"));
    GridProdutos->DefineEditorColuna(QStringLiteral("TITCTA_COMEST"), ListaDaConsulta(m_dm->qr_CTA_COMEST, "TITCTA", "TITCTA"));
    // The exception among these look-ups: the name is shown and the code is stored. The editor is
    // defined whether or not ColunaANP has put the column in the grid.
    GridProdutos->DefineEditorColuna(QStringLiteral("CODANP"), ListaDaConsulta(m_dm->qr_ANP, "NOME_ANP", "CODANP"));
    GridImpostosFornecedores->DefineEditorColuna(QStringLiteral("DESORI"), ListaDaConsulta(m_dm->qrOrigem, "DESORI", "DESORI"));
}

// The domain editors filled when the window shows.
void TfrmManPro::PreencheEditoresGrade()
{
    // Loads each combo that has a domain number. Entries with -1 are filled by other means, and
    // DBESTCHE is left for the filtered load below. QLatin1String makes the test compare the text
    // of the names, not their pointers.
    for (const auto* lista : {&EditoresProduto(), &EditoresImpostos(), &EditoresGradeItens(), &EditoresFornecedor()})
        for (const TEditorDominioManPro& e : *lista)
            if (e.dominio >= 0 && QLatin1String(e.combo) != QLatin1String("DBESTCHE"))
                PreencheComboDominio(EditorGrade(QString::fromLatin1(e.combo)), e.dominio);
    // Domain 153 is narrowed to one field of one file: the condition reads CODARQ = 'PRO' AND
    // NOMCPO = 'ESTCHE'. Loading it in the loop above would offer the entries without this
    // condition.
    PreencheComboDominioFiltro(EditorGrade(QStringLiteral("DBESTCHE")), 153,
                               QStringLiteral("CODARQ = ") + QuotedStr(QStringLiteral("PRO")) + QStringLiteral(" AND NOMCPO = ")
                                   + QuotedStr(QStringLiteral("ESTCHE")));
    // A grade item keeps its units by name ("UN"), not by the code of the units' table.
    QComboBox* unidade = EditorGrade(QStringLiteral("cb_Unidad"));
    // Replaces the code stored with each unit by its bare name. "UN --> Desativado" keeps that
    // text on display but stores "UN", so a disabled unit still matches the rows that use it.
    for (int i = 0; i < unidade->count(); ++i)
        unidade->setItemData(i, unidade->itemText(i).remove(QStringLiteral(" --> Desativado")).trimmed());
    QComboBox* unifor = EditorGrade(QStringLiteral("cb_Unifor"));
    // Cleared first so that showing the window again does not double the entries.
    unifor->clear();
    // Runs after the loop above on purpose: it copies the stored names and not the table codes, so
    // UNIDAD and UNIFOR keep their units in the same form.
    for (int i = 0; i < unidade->count(); ++i)
        unifor->addItem(unidade->itemText(i), unidade->itemData(i));
}

// Each grid column with a domain editor offers its combo's entries.
void TfrmManPro::AplicaEditoresLista()
{
    // Pairs each grid with its editor table. The combos must be filled before this runs, because
    // ListaDoCombo copies their entries as they are at that moment; after PreencheEditoresGrade
    // loads them anew, this has to run again.
    const QList<QPair<TZGrade*, const std::initializer_list<TEditorDominioManPro>*>> grades{
        {GridProdutos, &EditoresProduto()},
        {GridIE, &EditoresImpostos()},
        {GridProdutosGrade, &EditoresGradeItens()},
        {gd_Fornecedor, &EditoresFornecedor()}};
    // CODCES goes through here as well and takes whatever DBCODCES then holds, so a list narrowed
    // by FiltraCESTPorNCM stays narrowed.
    for (const auto& [grade, lista] : grades)
        for (const TEditorDominioManPro& e : *lista)
            grade->DefineEditorColuna(QString::fromLatin1(e.campo), ListaDoCombo(EditorGrade(QString::fromLatin1(e.combo))));
}

// The CEST editor: the codes allowed for an NCM (those for any NCM and those for a prefix of
// it), or the whole list again for none.
void TfrmManPro::FiltraCESTPorNCM(const QString& ncm)
{
    QComboBox* cest = EditorGrade(QStringLiteral("DBCODCES"));
    if (!ncm.trimmed().isEmpty()) {
        // Remembers that the combo holds a partial list, so that a later call with a blank NCM
        // knows it has to load the whole domain again.
        m_cestFiltrado = true;
        // The comparison runs from the given NCM to the stored prefix: NCM 84713012 matches a
        // stored 8471, since it is LIKE '8471%', but not a stored 8472. The asterisk marks codes
        // valid for any NCM. The NCM goes in as a parameter, not as part of the text.
        PreencheComboDominioFiltro(cest, 164, QStringLiteral("CXN.CODNCM = '*' OR :NCM LIKE CXN.CODNCM||'%'"),
                                   {{QStringLiteral("NCM"), ncm.trimmed()}});
        // Opens CODCES for editing when there is at least one code to choose. With no match the
        // field keeps the lock it had. A later TravaColunas on the product set decides the lock
        // anew and can undo this.
        if (cest->count() > 0)
            if (TZField* f = m_dm->qrDin_Produto->FindField(QStringLiteral("CODCES")))
                f->ReadOnly = false;
    } else {
        // Reloads just when a filter had narrowed the list; otherwise the combo is left as it is,
        // which spares a query on repeated calls with a blank NCM.
        if (m_cestFiltrado)
            PreencheComboDominio(cest, 164);
        m_cestFiltrado = false;
    }
    // Needed on both paths, because the grid holds a copy of the entries and would otherwise go on
    // offering the previous list.
    GridProdutos->DefineEditorColuna(QStringLiteral("CODCES"), ListaDoCombo(cest));
}

// ---------------------------------------------------------------------------------------
// Titles, locks, formats

// The class columns take the configured class names; the product grid's classification
// column the configured name of the classification.
void TfrmManPro::TitulosClasses(TZGrade* grade, bool classificacao)
{
    // Works on a copy of the column lines, including any the grid gained or lost since it was
    // built, and hands them back in one SetSelected at the end.
    QStringList linhas = grade->Selected();
    for (QString& linha : linhas) {
        // The line is split into its parts, the title alone is changed, and Linha() joins them
        // again, so field, width and position survive.
        TZColunaGrade c = TZColunaGrade::DeLinha(linha);
        // Tries CLASS1 to CLASS4 against the column. A class without a configured name keeps the
        // title it has, such as "Classe 2".
        for (int n = 1; n <= 4; ++n)
            if (MesmoCampo(c.campo, QStringLiteral("CLASS%1").arg(n)) && !m_dm->NomeClasse(n).isEmpty())
                c.titulo = m_dm->NomeClasse(n);
        // The configuration has to be open before its field is read. While it is closed, or when
        // the name is blank, the column keeps its present title.
        if (classificacao && MesmoCampo(c.campo, QStringLiteral("DESCLA")) && m_dm->CFG->Active()) {
            const QString nome = TituloClassificacao(m_dm->CFG->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString());
            if (!nome.isEmpty())
                c.titulo = nome;
        }
        linha = c.Linha();
    }
    grade->SetSelected(linhas);
}

// The fuel code column only where the fuel-station vertical is on.
void TfrmManPro::ColunaANP()
{
    // Starts from the grid's present columns, so titles already set by TitulosClasses are kept.
    QStringList linhas = GridProdutos->Selected();
    // Both helpers edit the list in place and report whether they changed it. When they did not,
    // the grid's columns are not set again, so the call can be repeated.
    const bool mudou = PostoAtivo ? AdicionaColunaGrade(linhas, QStringLiteral("CODANP"), kColunaANP, kPosicaoANP)
                                  : RemoveColunaGrade(linhas, QStringLiteral("CODANP"));
    if (mudou)
        GridProdutos->SetSelected(linhas);
}

// The listed columns of a set are locked, every other one open.
void TfrmManPro::TravaColunas(TConjuntoManPro conjunto, const QStringList& colunas)
{
    // A closed set is left alone, so locks have to be set after the set is opened.
    TZQuery* q = m_dm->Conjunto(conjunto);
    if (!q->Active())
        return;
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& f = q->Fields(i);
        // Assigns the flag to each field of the set and does not just add locks: a column locked
        // earlier and missing from the list becomes editable, and an empty list opens them all.
        // Names are compared through MesmoCampo.
        f.ReadOnly = std::any_of(colunas.begin(), colunas.end(), [&f](const QString& c) { return MesmoCampo(c, f.FieldName()); });
    }
}

// Applies the read-only columns that the data module names to four of the sets. The balance,
// supplier and price sets are not touched here, so their locks have to come from other calls to
// TravaColunas.
void TfrmManPro::TravaSomenteLeitura()
{
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Impostos,
                              TConjuntoManPro::ImpostosFornecedor})
        TravaColunas(c, TdmManPro::ColunasSomenteLeitura(c));
}

namespace {
// Sets digits and decimals on the numeric fields of an open set; {"PESLIQ", 14, 4} asks for 14
// digits with 4 decimals. A field the set does not have is skipped, so a list may name columns
// that are not in every result.
void Formata(TZQuery* q, std::initializer_list<std::tuple<const char*, int, int>> campos)
{
    if (!q->Active())
        return;
    for (const auto& [campo, digitos, decimais] : campos)
        if (TZField* f = q->FindField(QString::fromLatin1(campo)))
            ConfiguraCampoNumerico(f, digitos, decimais, false, 0);
}
} // namespace

// Formats the five result sets that are not tax sets, skipping those that are closed. It works on
// the fields of the open sets, so it belongs after the search has opened them.
void TfrmManPro::FormatosResultados()
{
    Formata(m_dm->qrDin_ProdutoGra,
            {{"PESLIQ", 14, 4}, {"PESBRU", 14, 4}, {"BALTAR", 7, 4}, {"MINQTD", 12, 2}, {"PTOQTD", 14, 4}, {"QTDREP", 12, 2},
             {"DESIDE", 12, 2}, {"DESMAX", 12, 2}, {"QTDMUL", 7, 2}, {"PERLUC", 12, 2}, {"PERCOM", 12, 2}, {"TEMREP", 5, 0},
             {"PRECOM", 12, 4}, {"VALIDA", 4, 0}, {"MARKUP", 12, 2}, {"PERFRE", 5, 2}, {"ALIFRE", 5, 2}, {"VLRFRE", 12, 2},
             {"IPICUS", 5, 2}, {"ICMCUS", 5, 2}, {"OUTCUS", 12, 2}, {"DACCUS", 5, 2}, {"AFICUS", 5, 2}, {"VOLUME", 15, 5},
             {"CUSREP", 12, 2}, {"ULTBAS", 5, 2}, {"MVACOM", 14, 4}, {"PREFIS", 12, 2}, {"QTDBON", 12, 2},
             {"PERTOLREP", 5, 2}, {"VLRTOLREP", 12, 2}, {"PERIND", 5, 2}, {"MAXPAR", 3, 0}, {"CUSFRE", 14, 4},
             {"ALTURA", 10, 2}, {"LARGUR", 10, 2}, {"PROFUN", 10, 2}, {"VALCON", 14, 4}});
    Formata(m_dm->qrDin_Produto, {{"PERSER", 12, 2}, {"DESECO", 5, 2}, {"VENPIS", 5, 2}, {"VENCOF", 5, 2}, {"VLRPIS", 16, 2},
                                  {"VLRCOF", 16, 2}, {"VENPISIMP", 6, 4}, {"VENCOFIMP", 6, 4}, {"PER_II", 5, 2}});
    Formata(m_dm->qrDin_Saldo, {{"VLR_CM", 14, 2}, {"QTD_CM", 14, 2}, {"VLRCMG", 14, 2}, {"QTDREP", 12, 2}, {"PTOPED", 12, 2},
                                {"QTDMIN", 12, 2}, {"QTDMAX", 12, 2}});
    // Precision belongs to the set and not to the field name: PRECOM has 2 decimals here and 4 in
    // the grade item set, so a change in one list does not carry over to the other.
    Formata(m_dm->qrDin_Fornecedor,
            {{"PRECOM", 12, 2}, {"PERICM", 5, 2}, {"PERIPI", 5, 2}, {"PERFRE", 5, 2}, {"ALIFRE", 5, 2}, {"VLRFRE", 12, 2},
             {"IPICUS", 5, 2}, {"ICMCUS", 5, 2}, {"OUTCUS", 12, 2}, {"DACCUS", 5, 2}, {"AFICUS", 5, 2}, {"ULTBAS", 5, 2},
             {"MVACOM", 14, 4}, {"PRESIM", 12, 2}, {"DACSIM", 5, 2}, {"PRELIQ", 12, 2}, {"FRESIM", 12, 2}});
    // MULTIP and DESIDE take 4 decimals here, while DESIDE has 2 in the grade item set.
    Formata(m_dm->qrDin_Precos, {{"MARKUP", 12, 2}, {"PRECOV", 12, 2}, {"MULTIP", 6, 4}, {"PERLUC", 5, 2}, {"DESIDE", 6, 4}});
}

// The tax sets' formats, each only when the set holds rows.
void TfrmManPro::FormatosImpostos()
{
    // Formata checks just that a set is open; the test for rows is added here, so an open but
    // empty tax set keeps the formats it had.
    TZQuery* iuf = m_dm->qrDin_Impostos;
    if (iuf->Active() && !iuf->IsEmpty())
        Formata(iuf, {{"PERSRV", 12, 2}, {"LUCSUB", 12, 2}, {"MVAVEN", 12, 2}, {"MVAC04", 12, 2}, {"MVAC07", 12, 2},
                      {"MVAC12", 12, 2}, {"REDSIM", 6, 4}, {"REDINT", 5, 2}, {"PERFCP", 5, 2}});
    TZQuery* ifo = m_dm->qrDin_ImpostosFornecedor;
    if (ifo->Active() && !ifo->IsEmpty())
        Formata(ifo, {{"PERIPI", 5, 2}, {"PERICM_INT_ORIG", 5, 2}, {"PERICM_INT_DEST", 5, 2}, {"PERICM_FOR_DEST", 5, 2},
                      {"REDICM", 5, 2}, {"PERMVA", 5, 2}});
}

// ---------------------------------------------------------------------------------------
// Colours

// Locked columns grey; the warranty length open only with a warranty unit; the unit and
// conversion columns must be filled.
void TfrmManPro::PintaGradeItens(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qrDin_ProdutoGra;
    const TZField* f = q->FindField(campo);
    // Grey comes first as the general rule. The cases below run after it and overwrite it, so
    // their order matters.
    if (f && f->ReadOnly)
        a.fundo = CorDesabilitada();
    // The field name is put in upper case because the comparisons below are exact.
    const QString c = campo.toUpper();
    if (c == QLatin1String("VALIDA")) {
        const QString tipval = q->FieldByName(QStringLiteral("TIPVAL")).AsString().trimmed();
        // TIPVAL "1" (Dias) gives the window colour; "0" (Não controla) or blank gives the
        // disabled one. This replaces the colour set for a locked column and changes just the
        // look, not whether the cell can be edited.
        a.fundo = (tipval != QLatin1String("0") && !tipval.isEmpty()) ? CorJanela() : CorDesabilitada();
        a.texto = Qt::black;
    } else if (c == QLatin1String("VALCON") || c == QLatin1String("UNIDAD") || c == QLatin1String("UNIFOR")) {
        // Also replaces the grey of a locked column, so these three keep the same colour whether
        // or not they can be edited.
        a.fundo = CorInfo();
        a.texto = Qt::black;
    }
}

// The opening average-cost cells belong to sub-stock 0 only; locked columns grey.
void TfrmManPro::PintaSaldo(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qrDin_Saldo;
    // Static, so the list is built on the first call and not again for each cell painted.
    static const QStringList custo{QStringLiteral("INI_CM"), QStringLiteral("VLR_CM"), QStringLiteral("QTD_CM"),
                                   QStringLiteral("VLRCMG"), QStringLiteral("MOT_CM")};
    // Judged by the current row: with CODMUL 2 the five cost cells turn grey, while with 0 they go
    // on to the lock test below like other columns. CODMUL is read just for these columns.
    if (custo.contains(campo.toUpper()) && q->FieldByName(QStringLiteral("CODMUL")).AsInteger() != 0) {
        a.fundo = CorDesabilitada();
        a.texto = Qt::black;
        // The cell is already greyed, so the lock test is not needed.
        return;
    }
    // Reached by the other columns and by the cost columns of sub-stock 0. A name the set does not
    // know gives null and keeps the default colours.
    const TZField* f = q->FindField(campo);
    if (f && f->ReadOnly)
        a.fundo = CorDesabilitada();
}
