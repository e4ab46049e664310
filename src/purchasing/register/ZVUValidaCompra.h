#pragma once
// TValidacaoCompra: the checks a purchase of the register must pass before it is written,
// run over the register's datasets (TdmRegCompras) with the few window values they need
// (TContextoValidacao). Every failed rule appends one message to one of two lists and the
// walk goes on, so one OK shows every problem at once:
//
//   Erros            blocking messages;
//   Inconsistencias  messages a supervisor with permission 360 may accept.
//
// Each message is appended as the separator LF CR (codes 10, 13) followed by its text, the
// first one too. The steps, in the order the register runs them:
//
//     TValidacaoCompra v(*dm, contexto);
//     v.LeVariacaoCusto();        // ZV_CFG.VARCUS / VARIACAO_CUSTO (an invalid kind raises)
//     v.AjustaValorNota();        // the expected note total; VLRNOT of the placeholder supplier
//     if (!v.Desativada()) {
//         v.RegrasCabecalho();    // header rules
//         v.PassaLinhas();        // product and service rows (normalises them; working values)
//         if (!v.Totais())        // IPI, ST, retention, apportionments; false: a question said stop
//             return;
//         v.NotasReferenciadas();
//     }
//     v.ConsistenciaCustos();     // purchase against supplier cost update (pending authorisation)
//
// The row pass leaves what later steps use: SemProdutos / SemServicos (true only when no
// row of the set has a reference), the ST flags, the IPI sum, the tax-summary statement
// (one SELECT of literals per row, numbers and keys written by SqlLiteral) and the
// replacement-cost list. Nothing is written to the database; rows are changed in memory
// (posted, renumbered, empty amounts set to 0, the purchase key stamped on the
// apportionment and referenced-note rows).
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TdmRegCompras;
class TZConnection;
class TZQuery;

// The window's values the rules read.
struct TContextoValidacao {
    QString UFFilial;                 // the logged branch's state
    QString ModoCompra;               // "I" new, "E" stored
    bool CompraNova = false;
    bool CompraDeNFe = false;
    bool CreditaPISCOFINS = false;    // the branch is not in the Simples regime
    bool ComprasSemLote = false;      // system parameter COMPRAS_SEM_LOTE
    bool VendaVeiculoConsumidorFinal = false;
    bool NotaFatura = false;          // the document kind is "N.F. Fatura" (else "Nota Fiscal")
    // Whether the grids are enabled: cost centres, business units, accounting accounts,
    // instalments.
    bool GradeCustos = true, GradeUnidades = true, GradeContas = true, GradeParcelas = true;
    bool SemPedidoPermitido = false;  // permission 259
    double TotalParcelas = 0;
    QDate Hoje;                       // the database server's date
    // The NCM check of the items: empty when the code is valid (or empty), else why not.
    std::function<QString(const QString&)> ValidaNCM;
    // Renumbering of the items (product rows with a reference, then services).
    std::function<void()> RenumeraItens;
    // Every item column writable (false) or only the entry columns again (true).
    std::function<void(bool)> BloqueiaCamposItens;
    // The apportionment grid's field-change and footer handlers on or off (0 cost centres,
    // 1 business units, 2 accounting accounts).
    std::function<void(int, bool)> LigaEventosRateio;
    // Questions of the totals (the CST 90 case); unset: MostraMensagem.
    std::function<int(const QString& texto)> Pergunta;
};

class TValidacaoCompra {
public:
    TValidacaoCompra(TdmRegCompras& dm, const TContextoValidacao& contexto);

    static const QString Separador; // LF CR
    static const QString Placeholder; // the placeholder supplier "     0"
    static void Adiciona(QString& lista, const QString& mensagem);
    // Whether a row of the item set has a reference: "no products" ("no services") is no
    // row with one, for the checks and the save alike. Moves the set's current row.
    static bool TemItens(TZQuery* itens);

    // Number formats of the messages (Brazilian separators): thousands and 2 decimals; the
    // currency format ("R$ 1.234,56"); the general format (shortest, decimal comma).
    static QString Numero(double valor);
    static QString Moeda(double valor);
    static QString Geral(double valor);

    // The cost-variation setting of ZV_CFG (kind "C" when the table has no row); raises
    // EEnumeradorInvalido for another kind.
    void LeVariacaoCusto();
    // The expected note total (ValorNotaCalculado) from the header; the placeholder
    // supplier's empty VLRNOT becomes VLRTOT - VLRIPI.
    void AjustaValorNota();
    bool Desativada() const;

    void RegrasCabecalho();
    void PassaLinhas();
    bool Totais();
    void NotasReferenciadas();
    // Adds the pending authorisation text when the purchase and its supplier disagree on
    // updating costs; empty when they agree.
    QString ConsistenciaCustos();

    // Lists and working values.
    QString Erros, Inconsistencias;
    bool SemProdutos = true, SemServicos = true;
    bool ItemSubstituido = false, ItemRetencao = false, ItemSTDiferente = false, CST90 = false;
    double SomaIPI = 0;
    double ValorNotaCalculado = 0;
    QString ResumoTributario;
    QStringList CustosReposicao;
    bool VariacaoPorProduto = false; // kind "G"
    double VariacaoCusto = 0;

private:
    void RegraFrete();
    void RegrasFatura();
    void RegrasVencimentos();
    void RegraRateioDesativado(int grade);
    void RegrasProduto(TZQuery* q, const QString& n);
    void RegrasTributosProduto(TZQuery* q, const QString& n);
    void RegrasPISCOFINS(TZQuery* q, const QString& n, bool servico);
    void RegrasServico(TZQuery* q, const QString& n);
    void AdicionaResumo(TZQuery* q, bool servico);
    void CustoReposicao(TZQuery* q);
    void Rateio(int grade);
    QString CodigoCFOPCabecalho();
    bool FornecedorPlaceholder() const;
    void E(const QString& m) { Adiciona(Erros, m); }
    void I(const QString& m) { Adiciona(Inconsistencias, m); }

    TdmRegCompras& m_dm;
    TContextoValidacao m_ctx;
    TZConnection* m_conexao;
};

// The tax-summary query over a row source of the validation: the ICMS of the items summed
// by the unrounded rate and the CFOP code of TD_CFO (items whose CFOP is not there drop out).
QStringList SqlResumoTributario(const QString& origem);
