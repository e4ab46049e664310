#pragma once
// TdmProducaoPropria: the data of the own production window (TfrmProducaoPropria). Created
// once at start-up (global dmProducaoPropria, reached through CriaDmProducaoPropria(), which
// makes it when start-up has not); every dataset runs on the session's main connection,
// taken when a query opens.
//
//   qr_Ppr          the list of productions to post: ZV_PPR's columns with the item's REFPRO,
//                   DESMAT, ESPMAT, NOMDIV, NOMSUB and the tick VIRTUAL (in memory), read with
//                   "WHERE 1=0": it always starts empty and never shows stored productions.
//                   Cached; its update object up_Ppr only inserts into ZV_PPR.
//   qr_BuscaRef     every column of TV_IPR for one grade-item key.
//   qr_Insumos      the inputs (ZV_ITP) of a produced item that have a stock row (ZV_SAL) in
//                   the branch and sub-stock asked, with that stock and the input's REFPRO,
//                   NOMPRO, TIPPRO; an input without such a row is not listed.
//   qr_Cfg          TIPLAN_PPR, TIPLAN_INS of the configuration.
//   qr_DlanPpr,     the launch type (TD_LAN) of the product entry and of the input exits.
//   qr_DlanIns
//   qrDin_ImpProducao  the report of a posting, built by AbreImpressao.
//
// A posting, as the window runs it:
//   1. the window posts the row being edited and tests the list is not empty and both
//      sub-stocks are chosen;
//   2. LeTiposLancamento + VerificaTiposLancamento, and VerificaLinhas (the first row that
//      fails, with its message and column);
//   3. GravaProducoes writes every production in one transaction: its number, its ZV_PPR
//      row, the exit of each input (ZV_LAN, valued by the input launch type) and the entry of
//      the product valued at the inputs' total. Any test that fails or any error rolls all of
//      it back and comes back as the message to show.
// Values reach every statement as bound parameters.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// ------------------------------------------------------------------ rules

// The name of a value kind (LANVLR) in messages: "R" "Custo de Reposição", "M" "Custo
// Médio", "C" "Preço de Compra", "V" "Preço de Venda", any other "Valor".
QString DescricaoValor(const QString& tipo);

// A launch type as qr_DlanPpr / qr_DlanIns read it (all empty when the code names none).
struct TTipoLancamentoPpr {
    QString deslan, lanvlr, lanati, movleg, sinlan, fillan;
};
// The configuration's launch types of own production and what TD_LAN holds of them.
struct TTiposProducao {
    QString tiplanPpr, tiplanIns;  // ZV_CFG.TIPLAN_PPR, TIPLAN_INS as text (empty when unset)
    TTipoLancamentoPpr ppr, ins;
};
// The first failure of the launch-type configuration for a posting in `filial`, in the
// order the window tests it (the message as shown, LF CR inside); empty when it is sound.
QString VerificaTiposLancamento(const TTiposProducao& tipos, const QString& filial);

// One row of the list as the row tests read it.
struct TLinhaProducao {
    QString refpro, filmat;
    QVariant qtdprd;
    QDateTime datini, datfim;
};
// A row test that failed: the message and the column (field name) the grid goes to.
struct TFalhaLinhaProducao {
    QString mensagem, campo;
    bool Falhou() const { return !mensagem.isEmpty(); }
};
// The row tests, in their order, against the time of the posting. A quantity not above 0 is
// refused like an empty one: it would post an empty or reversed production.
TFalhaLinhaProducao VerificaLinhaProducao(const TLinhaProducao& linha, const QDateTime& agora);

// The quantity of an input a production takes (QTDPRD x QTDINS), and whether the stock
// covers it; the stock is compared with the need at the 4 decimals an entry keeps.
double QuantidadeNecessaria(double qtdprd, double qtdins);
bool EstoqueSuficiente(double qtdest, double necessaria);

// The messages of an input that stops a posting (LF CR inside).
QString MensagemEstoqueInsuficiente(const QString& refProduto, const QString& refInsumo, const QString& nomInsumo);
QString MensagemInsumoSemValor(const QString& refProduto, const QString& lanvlr, const QString& refInsumo,
                               const QString& nomInsumo);

// ------------------------------------------------------------------ data module

// What a posting needs besides the rows: the two sub-stocks, the server's time read once,
// the launch types (codes and the inputs' value kind).
struct TParametrosProducao {
    int codmulOri = 0;   // inputs' sub-stock
    int codmulDes = 0;   // products' sub-stock
    QDateTime agora;
    QString tiplanPpr, tiplanIns, lanvlrIns;
};

// The outcome of GravaProducoes: posted, or the message to show (title, MostraMensagem
// kind); `numeros` holds the numbers given to the productions of this posting.
struct TResultadoProducao {
    bool gravado = false;
    QString mensagem;
    QString titulo;
    int tipo = 1;
    QStringList numeros;
};

class TdmProducaoPropria : public QObject {
    Q_OBJECT
public:
    explicit TdmProducaoPropria(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmProducaoPropria() override;

    TZConnection* Conexao() const;

    TZQuery* qr_Ppr;
    TZELVARUpdateSQL* up_Ppr;
    TZQuery *qr_BuscaRef, *qr_Insumos, *qr_Cfg, *qr_DlanPpr, *qr_DlanIns, *qrDin_ImpProducao;

    // qr_Ppr closed (pending rows dropped) and opened empty; QTDPRD shown with 12 digits and
    // 4 decimals, the dates as days, the item's names read-only.
    void AbreProducao();
    // qr_PprNewRecord: VIRTUAL 'F', the current branch, both dates the server's day.
    void NovaProducao(TZQuery& q);
    // True when the list has rows not yet posted, or a row in edit or insert.
    bool AlteracoesPendentes() const;
    // The row's grade item and names: REFPRO, the key, QTDPRD 1 (posted), then DESMAT,
    // ESPMAT, NOMDIV, NOMSUB from qr_BuscaRef (posted again).
    void PreencheProduto(const QString& refpro, const QString& filmat, const QString& codmat, int codcor, int codtam);

    // qr_Cfg, qr_DlanPpr and qr_DlanIns read again.
    TTiposProducao LeTiposLancamento();
    // The row tests over the list from the first row: the first failure with its row (1-based
    // among the rows) in `linha`; no failure when every row passes.
    TFalhaLinhaProducao VerificaLinhas(const QDateTime& agora, int& linha);

    // ---- the posting (ZVDPROPRGrava.cpp)
    TResultadoProducao GravaProducoes(const TParametrosProducao& p);
    // qr_Insumos of a produced item, stock in the branch and sub-stock.
    void AbreInsumos(const QString& codfil, const QString& filmat, const QString& codmat, int codcor, int codtam, int codmul);
    // The next production number of the branch (PROXIMOCODIGO of ZV_PPR), as text.
    QString ObtemSequenciaProducao(const QString& codfil);
    // The unit value of an input by the value kind (ValoresProduto) in the branch.
    double ObtemValorInsumo(const QString& lanvlr, const QString& filins, const QString& codins, int corins, int tamins,
                            const QString& codfil);
    // One stock entry of a production, with these 19 columns in this order (the key is the
    // database's).
    void InsereLancamentoProducao(const QString& codfil, const QString& filmat, const QString& codmat, int codcor,
                                  int codtam, const QDateTime& datmov, const QDateTime& atuEm, double qtdmov,
                                  double vlrmov, const QString& filusu, const QString& codusu, const QString& tipmov,
                                  const QString& sitmov, const QString& docume, const QString& tiplan,
                                  const QString& observ, int codmul, const QString& filppr, const QString& seqppr);

    // ---- the report
    // qrDin_ImpProducao over the productions of `numeros` in the branch: one row per input
    // exit, quantity and value shown positive.
    void AbreImpressao(const QString& codfil, const QStringList& numeros);

private:
    void CriaProducao();
    void CriaConsultas();
    // One production inside the posting's transaction; the message of a test that failed.
    QString GravaLinha(const TParametrosProducao& p, QStringList& numeros);
    TZConnection* m_conexao;
};

extern TdmProducaoPropria* dmProducaoPropria;
TdmProducaoPropria* CriaDmProducaoPropria();
