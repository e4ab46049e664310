#pragma once
// The checks a product goes through before it is written (GravaProduto of the product
// window). They collect instead of stopping: every failed check adds a line to the errors
// list, every missing desirable field a line to the desirable list, each line preceded by
// a line feed then a carriage return. The first problem names the page (and control) the
// window brings to the front; a few checks move the page even when the list is not empty.
// While checking, the rows are completed (defaults, locations without their mask, grade
// items' flags); these changes stay pending even when the save is refused.
//
//     TValidacaoProduto v;
//     TContextoValidacaoProduto ctx{...};            // what the window knows
//     if (ValidaProduto(*dmProduto, ctx, v) == TFimValidacao::Continua && v.Erros().isEmpty())
//         ...                                       // ask v.PerguntaDesejaveis(), then write
//
// The value rules (IPI rate against its tax situation, legal framework, percentages,
// markup, the balance subdivision of every division) are plain functions below.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TdmProduto;

// Pages of the product window a problem brings to the front.
enum class TPaginaProduto {
    Nenhuma,
    Produto,
    Caracteristicas,
    Complementos,
    Federais,
    Estaduais,
    ImpFornecedores,
    Personalizado,
    SugVen,
    Observacao,
    Grade,
    Itens,
    Kit,
    Fornecedores,
    RefVenda,
    TabelaPreco,
    GradeTP,
    IndiceProducao,
    SugVenGrade,
};

// The separator that precedes every line of the lists: line feed, then carriage return.
extern const QString SeparadorValidacao;

class TValidacaoProduto {
public:
    // Adds an error; the page and control are taken when this is the first problem, or
    // always when `sempre`.
    void Erro(const QString& mensagem, TPaginaProduto pagina = TPaginaProduto::Nenhuma,
              const QString& controle = QString(), bool sempre = false);
    // Moves the page without a message (the "always" moves and the first problem's ones).
    void MovePagina(TPaginaProduto pagina, const QString& controle, bool sempre);
    void Desejavel(const QString& mensagem) { m_desejaveis += SeparadorValidacao + mensagem; }
    void Fornecedor(const QString& mensagem) { m_fornecedores += SeparadorValidacao + mensagem; }
    // Level "T": "Preencha <label> do Produto." to the errors; "D": "O campo <label> não foi
    // preenchido." to the desirable fields; anything else: nothing.
    void ExigeCampo(const QString& nivel, const QString& rotulo);
    // The same for a grade item (neither text ends with a period).
    void ExigeCampoItem(const QString& nivel, const QString& rotulo, const QString& item);
    // The supplier-tax block goes at the end of the errors after one more separator.
    void JuntaFornecedores();

    const QString& Erros() const { return m_erros; }
    const QString& Desejaveis() const { return m_desejaveis; }
    const QString& ErrosFornecedores() const { return m_fornecedores; }
    // The text of the final box: the errors without the leading separator.
    QString TextoErros() const { return m_erros.mid(2); }
    // The question about the desirable fields.
    QString PerguntaDesejaveis() const;
    // Declining that question.
    void RecusaDesejaveis() { m_erros += QStringLiteral("   Preencher campo desejável."); }

    TPaginaProduto Pagina() const { return m_pagina; }
    QString Controle() const { return m_controle; }
    bool PaginaMovida() const { return m_movida; }

private:
    QString m_erros, m_desejaveis, m_fornecedores;
    TPaginaProduto m_pagina = TPaginaProduto::Nenhuma;
    QString m_controle;
    bool m_movida = false;
};

// What the checks need of the window and the session.
struct TContextoValidacaoProduto {
    // The server is Oracle (the observation's 4000-character limit applies only there).
    bool oracle = false;
    // ZV_CFG.PATIPOREF read by the window (2 or 3: grade items may go without reference).
    int tipoReferencia = 0;
    // ZV_CFG.MASK_LOCALI: stock locations are stored without its literal characters.
    QString mascaraLocalizacao;
    // States of the company's own branches.
    QStringList ufsFiliais;
    // The chosen grade has a balance subdivision: its code and name.
    bool gradeComSaldo = false;
    QVariant codigoSaldo;
    QString nomeSaldo;
    // The caption of the classification group (the configured classification name).
    QString rotuloClassificacao = QStringLiteral("Classificação");
    // The text the window's IPI tax situation combo shows for a situation (unset: the code).
    std::function<QString(const QVariant& sitipi)> textoSituacaoIPI;
    // Brings a page (and control) of the window to the front at once (the characterisation
    // check shows its box over the page it names).
    std::function<void(TPaginaProduto pagina, const QString& controle)> mostraPagina;
    // The characterisation frames, when loaded: their missing mandatory attributes.
    std::function<QString()> caracterizacaoProduto;
    std::function<QString()> caracterizacaoGrade;
    // The question of a stored product without grade items; anything but Yes ends quietly.
    std::function<int(const QString& mensagem, const QString& titulo)> pergunta;
    // Warning boxes shown during the run (the lots of a product).
    std::function<void(const QString& mensagem, const QString& titulo)> aviso;
    // The product header is being inserted (a new product).
    bool novo = false;
    // The problems of the production inputs (blocks each beginning with "\r\n"; empty when
    // none) and the suggestion grid narrowed again to what the window shows (unset: none).
    std::function<QString()> indicesProducao;
    std::function<void()> carregaSugestoes;
};

enum class TFimValidacao {
    Continua,   // the lists decide: errors stop the save, desirable fields are asked
    Cancelado,  // the user declined the question of a product without items: no message
    Abortado,   // missing characterisation attributes were shown alone: stop silently
};

// Runs the checks of a product held in the data module, in their order.
TFimValidacao ValidaProduto(TdmProduto& dm, const TContextoValidacaoProduto& ctx, TValidacaoProduto& v);

// ---- value rules

// IPI rate against the IPI tax situation: situations 1 to 5 must have rate 0, situation 0
// a rate above 0. Empty when they agree.
QString ChecaAliquotaIPI(const QString& situacao, const QString& textoSituacao, double aliquota);
// The legal framework code of the IPI against exemption (2, 52: 301-399), immunity (4, 54:
// 1-99) and suspension (5, 55: 101-199). Empty when they agree or the code is empty.
QString ChecaEnquadramentoIPI(const QString& codenq, const QString& sitipi);
// A percentage of the checks that run only when filled: strictly between 0 and 100.
bool PercentualValido(double valor);
// A markup: from 0 to 99.
bool MarkupValido(double valor);
// True when some division lacks the balance subdivision. `chaves` are the item keys
// (division then subdivision, each left-padded with blanks to 5).
bool FaltaSubdivisaoSaldo(QStringList chaves, const QString& codigoSaldo);
// A grade item's label in the sale-reference messages: "REF - [1-2]", "Sem Ref." when blank.
QString RotuloItemGrade(const QString& refpro, const QString& codcor, const QString& codtam);
