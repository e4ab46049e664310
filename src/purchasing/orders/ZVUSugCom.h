#pragma once
// The purchase suggestion's rules that take values and return values: the search
// parameters (TParametrosSugestao), the ten-level statement written from them
// (MontaSqlSugestao), the monthly-average expression of its outer level
// (MontaExpressaoMedia) and the checks of the filter panel in their fixed order
// (ValidaFiltrosSugestao). The window fills the parameters, the data module opens the
// statement; the tests run both on their own.
//
// Statement outline (each level selects the one below it and adds columns):
//   T_1  ZV_SAL x TV_IPR_FAST per branch and grade item (filters, depot, prices, units)
//   T_2  PONTODEPEDIDO text          T_3  its parts as dates and numbers
//   T_4  per branch (or all branches together) with pending special orders and sales since
//   T_5  CalculaPontodePedido text   T_6  its nine numbers
//   T_7  the need (SUGESTAOCOMPRA), pending orders, ANO_MES of the tracking signal
//   T_8  the figures shown, VENDA01..13 and PERI01..13
//   REF  the need capped by the depot's balance; outer level: averages, filters, order.
// Values typed by the user reach the statement in two ways only: the name and brand
// patterns as bound parameters (:NOME_INICIA, :NOME_CONTEM, :MARCA_INICIA,
// :MARCA_CONTEM), every other text between quotes through the one quoting routine.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TSqlAdd;

// Kinds of suggestion (window modes) and their letters "C", "R", "D".
enum : int { skCompra = 0, skReposicao = 1, skDistribuicao = 2 };
QString LetraTipoSugestao(int tipo);

// Comparison types, 0 to 6, and their names as the list shows them.
enum : int { tcEstoqueMaximo = 6 };
QString NomeComparacao(int tipo);

struct TParametrosSugestao {
    int Tipo = skCompra;
    QString LetraTipo = QStringLiteral("C");
    int TipoComparacao = 0;
    double MesesExibidos = -1;      // -1 when the turnover group is off
    QDate PeriodoInicio;            // null: none
    QDate PeriodoFim;               // the server's date when empty
    bool FilialEscolhida = false;
    QString Filial;
    QString FilialExcluida;         // replenishment: the caller's supplying branch
    bool TodasFiliais = false;      // one row per grade item
    bool TransferenciasComoVendas = false;
    QString TransferenciasNaSugestao = QStringLiteral("F");
    bool SomenteDiasSemPromocao = false;
    bool ExibeGiro = false;
    QDate ManterEstoqueAte;         // null for comparison 6
    double Crescimento = 0;         // percent
    bool VariosEstoques = false;
    QString ListaEstoques;          // '1','3'
    bool VendidoDesde = false;
    QString Desde;                  // "DD/MM/YYYY HH:MM:SS"
    QString Agora;                  // same format
    QString EscopoPendente = QStringLiteral("T");
    QString FilPre1, CodPre1, FilPre2, CodPre2;
    bool FiltraFornecedor = false;
    QString FilFor, CodFor;
    bool FiltraOrdemFornecedor = false;
    QString OrdemDe, OrdemAte;
    bool NomeInicia = false;
    QString PadraoNomeInicia;       // typed text + "%"
    bool NomeContem = false;
    QString PadraoNomeContem;       // "%" + typed text + "%"
    bool FiltraProdutor = false;
    QString FilMar, CodMar;
    bool FiltraDepartamento = false;
    QString Departamento;
    bool FiltraClasse[4] = {false, false, false, false};
    QString Classe[4];
    bool FiltraClassificacao = false;
    QString FilCla, SeqCla;
    bool SomenteAtivos = true;
    bool SomenteEmLinha = true;
    bool JanelaVendas = false;
    QString VendasDe, VendasAte;    // "DD/MM/YYYY HH:MM:SS"
    bool MarcaInicia = false;
    QString PadraoMarcaInicia;
    bool MarcaContem = false;
    QString PadraoMarcaContem;
    bool IgnoraPedidosAbertos = false;
    QString TipoSaldo = QStringLiteral("QS"); // "AM", "PP" or "QS"
    int Ordenacao = 0;              // 0 to 7
    bool ExigeSaldoDeposito = false;
    bool ExigeNecessidade = false;
    QString Apelido;
    bool NecessidadeSemFilial = false; // the per-branch printout only
    QString GiroEstoque;            // ZV_CFG.GIRO_ESTOQUE
    QString TipoDiaPontoPedido;     // ZV_CFG.TIPDIA_VDU_PP
    bool FiltraAbc = false;
    QString Abc;
    bool FiltraXyz = false;
    QString Xyz;
    bool ConsideraEstoqueMinimo = false; // distribution only
};

// The MEDVEN expression of the outer level for the months shown.
QString MontaExpressaoMedia(double meses);

// The growth factor growth / 100 + 1 as written into the statement ("1.1", "1").
QString FatorCrescimento(double crescimento);

// Writes the statement into the builder, replacing its query's SQL. comparaTipo: the
// database lists the feature "SUGCOMPARA" (SUGESTAOCOMPRA then takes the kind letter as
// its last argument); comecarMesAtual: "Começar pelo mês atual". The patterns are bound
// as parameters of the builder's query.
void MontaSqlSugestao(TSqlAdd& sql, const TParametrosSugestao& p, bool comparaTipo, bool comecarMesAtual);

// The filter panel as the checks read it (the values the controls hold).
struct TFiltrosSugestao {
    int Modo = skCompra;
    int TipoComparacao = -1;     // -1: nothing chosen
    bool ExibeGiro = false;
    double Meses = -1;
    QDate ManterEstoqueAte;
    QString Crescimento;          // as typed
    int TipoSaldo = -1;           // list index: 0 AM, 1 PP, 2 QS
    QDate VendasDe, VendasAte;
    QString HoraVendasDe, HoraVendasAte; // "HH:MM"
    QDate PeriodoInicio, PeriodoFim;
    bool Filial = false;
    QString CodigoFilial;
    bool Produtor = false;
    QString FilMar, CodMar;
    bool Fornecedor = false;
    QString FilFor, CodFor;
    bool Classificacao = false;
    QString FilCla, SeqCla;
    QDate Desde;
    QString HoraDesde;
    bool OrdemFornecedor = false;
    QString OrdemDe, OrdemAte;
    QString Preco1, Preco2;       // the descriptions chosen
};

// The outcome of the checks: an empty message when they pass, otherwise the warning, the
// page of the faulty control (0 Sugestão, 1 Produtos, 2 Outros Filtros) and the
// control's object name. On success the sales-window and sold-since moments are given
// as "DD/MM/YYYY HH:MM:SS" texts.
struct TVerificacaoSugestao {
    QString Mensagem;
    int Pagina = 0;
    QString Controle;
    bool JanelaVendas = false;
    QString VendasDe, VendasAte, Desde, Agora;
    double Crescimento = 0;
};
TVerificacaoSugestao ValidaFiltrosSugestao(const TFiltrosSugestao& f, const QDateTime& agora);

// "HH:MM" typed into a time mask: a valid time once ":00" is appended.
bool HoraValida(const QString& hora, QTime* resultado = nullptr);
// A growth text as typed ("10", "2,5"): valid when it is a number (',' the decimal mark).
bool CrescimentoValido(const QString& texto, double* valor = nullptr);

// The months written for the TOTVEN and MEDVEN titles: "##" and " meses" above 1, else " mês".
QString TextoMeses(double meses);
