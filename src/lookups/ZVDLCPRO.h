#pragma once
// The data module of the product search (TfrmAchaPro) and the rules its search follows.
//
// qrDin_Produto is the result query, rebuilt on every search and also the query of the
// direct lookup; VIRTUAL is the tick column, edited in memory only (nothing is written).
// CFG gives the captions of the four class filters, Marca the name of the chosen producer,
// Fornecedor the name and trade name of the chosen supplier.
//
// The auxiliary product named by ZV_CFG (FILMAT_AUX, '000' when empty, and CODMAT_AUX) is
// never found, neither by the direct lookup nor by a search. Every text typed by a person
// reaches the statement as a bound value, byte for byte (LIKE patterns keep their "%").
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a product search as the dialog holds them.
struct TFiltroProduto {
    bool refBasica = false;  // tick "Código" of the basic reference
    QString refBas;          // as typed ("%" for a partial reference)
    QString nomeInicia, nomeContem, espInicia, espContem, marcaInicia, marcaContem;
    int situacao = 0;  // 0 "Todos", 1 "Ativos ", 2 "Desativados"
    std::array<bool, 4> classeMarcada{};
    std::array<QVariant, 4> classe;         // code of the chosen item; null when none
    std::array<QString, 4> legendaClasse;   // captions from ZV_CFG
    bool departamentoMarcado = false;
    QVariant departamento;
    bool produtor = false;
    QString filProdutor, codProdutor;
    bool classificacao = false;
    QString filClassificacao, seqClassificacao;
    bool controlado = false;
    QVariant lpc;
    bool estoquePositivo = false;
    bool refGrade = false;
    QString refPro;
    bool refVenda = false;
    QString codEan;
    QString palavras;
    bool ignoraGrafia = true;
    QString divisao, subdivisao;
    bool fornecedor = false;
    QString filFornecedor, codFornecedor;
    // Entry flags and the session's branch.
    bool excluiServicos = false;
    bool somenteServicos = false;
    QString filialAtual;
    // "de Grade" or "de Venda" ticked: only the situation, "Estoque Positivo" and the
    // entry flags apply besides the reference.
    bool ModoReferencia() const { return refGrade || refVenda; }
};

// A pre-check's answer: empty text when the search may go on; the page ("Geral",
// "Outros Filtros", "Contendo Grade Com") and the control to focus.
struct TVerificacaoProduto {
    QString mensagem;
    QString pagina;
    QString foco;
    bool Ok() const { return mensagem.isEmpty(); }
};

TVerificacaoProduto VerificaFiltrosProduto(const TFiltroProduto& f);
// True when the user must confirm a slow search.
bool BuscaDemoradaProduto(const TFiltroProduto& f);
// The search statement; oracle chooses the table-function form of the words filter.
void MontaSqlProdutos(TSqlAdd& sql, const TFiltroProduto& f, bool oracle = false);

class TdmAchaPro : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPro(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaPro() override;

    TZQuery* qrDin_Produto;
    TZQuery* CFG;
    TZQuery* Marca;
    TZQuery* Fornecedor;
    TZQuery* qr_SaldoEstoque;  // filled by the stock-balance routine

    // The direct lookup on qrDin_Produto (closed afterwards): false when a part is blank.
    bool ExisteProduto(const QString& filial, const QString& codigo);
    // Opens CFG, Marca and Fornecedor; false when any of them fails.
    bool AbreFiltros();
    void AbreMarca(const QString& filial, const QString& codigo);
    void AbreFornecedor(const QString& filial, const QString& codigo);
    void MontaPesquisa(const TFiltroProduto& f);
    // A grade reference of the product (the first row the server gives); empty when none.
    QString ReferenciaProduto(const QString& filial, const QString& codigo);
    // The configured name of the classification ("Classe" when none).
    QString NomeClassificacao();
    QString DescricaoClassificacao(const QString& filial, const QString& sequencia);
    // The nickname of the user whose settings this user inherits; empty on any failure.
    QString ApelidoModelo(const QString& apelido, const QString& filial, const QString& codigo);
};

extern TdmAchaPro* dmAchaPro;
TdmAchaPro* CriaDmAchaPro();
