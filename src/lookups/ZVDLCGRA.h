#pragma once
// The data module of the grade-item search (TfrmAchaGra) and the rules its SQL follows.
//
// qrDin_Grade is the result (rebuilt on every search; cached, its tick column VIRTUAL is
// edited in memory only and nothing is ever written); qrBuscas runs the direct lookups
// (ExisteGrade, ObtemChaveGrade); CFG is the configuration row (class names and lengths,
// PREZER); Marca and Fornecedor read the producer's and the supplier's names;
// qr_SaldoEstoque holds the stock of the current row; qrVarPreco is the one-row holder of
// the price range the two price edits are bound to.
//
// Every text typed by a person reaches the SQL through the one quoting routine (quotes
// doubled); a "%" typed keeps its wildcard meaning where the line uses LIKE.
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a grade search as the dialog holds them.
struct TFiltroGrade {
    // "&Busca:": the four reference ticks (at most one ticked) and their texts.
    bool ref = false, refBas = false, refEan = false, refFor = false;
    QString referencia, refBasica, refVenda, refFornecedor;
    bool ativos = true;  // "Desconsidera produtos desativados"
    QString palavras;    // associated words
    bool grafia = true;  // "Ignora grafia"
    QString nomeInicia, nomeContem, espInicia, espContem, marcaInicia, marcaContem, divisao, subdivisao;
    bool fornecedor = false;
    QString filFor, codFor;  // supplier branch and code (code right-aligned to 6)
    bool produtor = false;
    QString filMar, codMar;
    bool classificacao = false;
    QString filCla, seqCla;  // sequence right-aligned to 10
    // Codes of the chosen combo items (null when none is chosen) and the combos' texts.
    bool depto = false;
    QVariant departamento;
    QString textoDepartamento;
    std::array<bool, 4> classeMarcada{};
    std::array<QVariant, 4> classe;
    std::array<QString, 4> textoClasse;
    bool lpc = false;
    QVariant codigoLpc;
    bool proprioTerceiro = false;
    QString origem;  // "P" or "T"; empty when no item is chosen
    bool preco = false;
    QString precoDe, precoAte;  // the edits' texts
    double valor1 = 0, valor2 = 0;
    // Set by the entry.
    QString servico;  // "E", "B" or empty
    bool excluiServicos = false, somenteServicos = false;
    int ordem = 0;       // index of "Ordenar por:"
    int tipoBanco = 1;   // 1 PostgreSQL, 0 Oracle
};

// A check's answer: empty message when the search may go on. `aborta` ends the action with
// the silent abort (after the message), `pagina` is the page to show, `foco` the control
// to focus, `fechaResultado` closes a result that has rows.
struct TVerificacaoGrade {
    QString mensagem, titulo;
    int tipo = 0;
    QString pagina, foco;
    bool aborta = false;
    bool fechaResultado = false;
    bool Ok() const { return mensagem.isEmpty(); }
};

// Reference mode: "Referência Grade" or "Referência Venda" ticked.
bool ModoReferencia(const TFiltroGrade& f);
// No tick, key, combo or department of the panel filters a search.
bool SemFiltroPainel(const TFiltroGrade& f);
// No text filter (the ten texts joined) and no price range.
bool SemFiltroTexto(const TFiltroGrade& f);
// The checks of the search in their order (the slow-search question aside).
TVerificacaoGrade VerificaFiltrosGrade(const TFiltroGrade& f);
// The texts whose "Inicia com" is one or two characters long with no panel filter ask the
// slow-search question: 0 none, 1 the name, 2 the long description, 3 both.
int BuscasDemoradasGrade(const TFiltroGrade& f);
// ORDER BY of a sort order (0..4); the first for an unknown index.
QString OrdemGrade(int indice);
QStringList OrdensGrade();
// The search statement, line by line.
void MontaSqlGrades(TSqlAdd& sql, const TFiltroGrade& f);

class TdmAchaGra : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaGra(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaGra() override;

    TZQuery* qrDin_Grade;
    TZQuery* qrBuscas;
    TZQuery* CFG;
    TZQuery* Marca;
    TZQuery* Fornecedor;
    TZQuery* qr_SaldoEstoque;
    TZQuery* qrVarPreco;

    // The direct lookup (see the dialog); false without a query for a blank reference.
    bool ExisteGrade(const QString& referencia, const QString& tipoServico, bool buscaReferencias);
    // The four-part key of a grade reference; false (outputs untouched) when not found.
    bool ObtemChaveGrade(const QString& referencia, QString& filmat, QString& codmat, int& codcor, int& codtam);
    void MontaPesquisa(const TFiltroGrade& f);
    // Reopens CFG.
    void AbreCfg();
    // The nickname of the user's settings model; empty when none or on any failure.
    QString ObtemUsuarioModelo(const QString& apelido, const QString& filial, const QString& codigo);
    // The configured name of the classification, "Initcap" as the tick shows it.
    QString NomeClassificacao();
    // The description of a classification; empty when not found.
    QString DescricaoClassificacao(const QString& filial, const QString& sequencia);
    void AbreMarca(const QString& filial, const QString& codigo);
    void AbreFornecedor(const QString& filial, const QString& codigo);
};

extern TdmAchaGra* dmAchaGra;
TdmAchaGra* CriaDmAchaGra();
