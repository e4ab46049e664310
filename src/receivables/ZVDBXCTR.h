#pragma once
// TdmContasAReceber: the data of the window "Recebimento de Contas" (TfrmContasAReceber).
// Created once at start-up (global dmContasAReceber, reached through CriaDmContasAReceber(),
// which makes it when start-up has not); a window given no module uses that one. Every
// dataset runs on the session's central connection, taken when a query opens.
//
//   qrDin_Contas    the open instalments found by the search (MontaSqlContas), cached
//                   updates; the mark VIRTUAL ('T'/'F') is an in-memory field; the working
//                   values of TValoresParcelaRecebida come with each row; TIPCOB is replaced
//                   when a bearer changes. UpdateContas writes a received row (FLGEST 'P'
//                   and the rest) by its key.
//   SubParcela      opened empty; each balance posted is appended to it and inserted by
//                   UpdateSubParcela, whose SUBPAR is computed by the insert itself.
//   qrTipContas     the accounts a free-title instalment may be received into.
//   qrVerificaBaixa the rule of the current branch for receiving another branch's rows
//                   (AUTBAI: 1 warn, 2 refuse, other nothing).
//   Parceiro, qrIndicador  the names (NOMCLI, ULTNOM) of the partner and of the indicator.
//
// Every value typed by the user reaches the search statement as a bound parameter.
#include "ZVUCurrency.h"
#include "ZVUCalcRecebimento.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TLinhaBaixaRecebimento;

// The criteria of one search, as the window's controls hold them (texts as shown).
struct TCriteriosRecebimento {
    bool parceiro = false;      // "Código" of the partner group checked
    QString filPar, codPar;     // partner branch and code (code as shown, 6 wide)
    QString codfil;             // "Filial" of the document
    QString codser;             // "Série" as typed
    QString numecf;             // "ECF" as shown
    QString numnot;             // "Número" as typed (trimmed and padded to 6 here)
    QString numpar;             // "Parcela" as typed (trimmed and padded to 2 here)
    bool portador = false;      // "Portador" checked
    QString codPortador;        // the bearer's code (TD_COB.CODTAB) chosen
    bool nossoNumero = false;   // "Nosso Número" checked
    QString nosnum;             // our number as typed
    bool indicador = false;     // "Código" of the indicator group checked
    QString filInd, codInd;     // indicator branch and code
    QStringList condicoesData;  // TzvFiltroData::MontaCondicoes of the "Situação" filter
    QDate dataPagamento;        // "Recebimento em"
    int ordenacao = 0;          // 0 Data x Documento, 1 Nome Fantasia x Docto., 2 Razão Social x Docto., 3 Documento
    QString filialAtual;        // the session's current branch
    // A date bound checked and holding a date (TzvFiltroData); set by the window.
    bool temDataFiltro = false;
};

// The items of "Ordenação", in order.
QStringList ItensOrdenacaoRecebimento();

// True when the criteria hold at least one condition: the partner (checked, branch and code
// filled), a date bound, the bearer (checked and chosen), our number (checked and typed), a
// non-blank document field, or the indicator (checked, branch and code filled).
bool TemCondicaoRecebimento(const TCriteriosRecebimento& c);
// True when the search may be long: partner unchecked, every document field blank and
// indicator unchecked.
bool PesquisaRecebimentoDemorada(const TCriteriosRecebimento& c);

// The search statement of qrDin_Contas for the criteria, with named parameters for every
// typed value; `parametros` receives their values by name.
QStringList MontaSqlContas(const TCriteriosRecebimento& c, QVariantMap& parametros);

class TdmContasAReceber : public QObject {
    Q_OBJECT
public:
    explicit TdmContasAReceber(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmContasAReceber() override;

    // The connection the datasets run on (the session's central one when none was given).
    TZConnection* Conexao() const;

    TZQuery* qrDin_Contas;
    TZELVARUpdateSQL* UpdateContas;
    TZQuery* SubParcela;
    TZELVARUpdateSQL* UpdateSubParcela;
    TZQuery* qrTipContas;
    TZQuery* qrVerificaBaixa;
    TZQuery* Parceiro;
    TZQuery* qrIndicador;

    // ---- search (ZVDBXCTR.cpp)
    // The user's fixed branch (ZV_USU.FILATV), trimmed; empty when none.
    QString FilialFixaUsuario(const QString& filusu, const QString& codusu);
    // Opens Parceiro / qrIndicador on a partner key; false when no such partner.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    bool AbreIndicador(const QString& filcli, const QString& codcli);
    // Closes qrDin_Contas, builds and opens the statement (the caller ran ProcessaTitulos),
    // opens qrTipContas; with rows, opens SubParcela when closed and sets the display
    // formats; without rows closes both again. Returns the row count.
    int Pesquisa(const TCriteriosRecebimento& c);
    // Closes the result, SubParcela and qrTipContas (pending changes dropped).
    void FechaPesquisa();

    // ---- marking (ZVDBXCTR.cpp)
    // AUTBAI of the current branch for a row of branch `filialLinha` (1 warn, 2 refuse,
    // anything else nothing).
    int AutorizacaoBaixaFilial(const QString& filialAtual, const QString& filialLinha);
    // The current row is marked.
    bool LinhaMarcada() const;
    // Sets the mark of the current row (no message; the window checks the branch first).
    void DefineMarca(bool marcada);
    // The working values of the current row, and writing them back (the row goes into edit).
    TValoresParcelaRecebida ValoresLinha() const;
    void GravaValoresLinha(const TValoresParcelaRecebida& v);
    // Applies the rules of an edit of `campo` to the current row (its new value already
    // set): reads the values, recomputes and writes the others back. A refusal raises.
    void AplicaRegrasLinha(TCampoRecebimento campo);
    // Sums of a column over the marked rows (the footers).
    Currency SomaMarcadas(const QString& campo) const;
    int QuantidadeMarcadas() const;

    // ---- posting (ZVDBXCTRBaixa.cpp; see that file)
    // The statements of UpdateContas (a received row) and UpdateSubParcela (a balance);
    // called once by the constructor.
    void MontaComandosBaixa();
    // TD_COB.TIPCOB of a bearer code into `tipcob`; false when there is no such bearer.
    bool ObtemTipoCobranca(const QVariant& portador, QString& tipcob);
    // PORTAD or PORSAL of the current row changed: the row's TIPCOB follows the bearer and,
    // on a free title, a bearer other than 0 takes the account away.
    void AplicaPortador(const QString& campo);
    // TITCTA of the current row changed: the chosen account's key into FILCTA, SEQCTA and
    // TIPCTA and PORTAD 0 (an emptied TITCTA clears the key).
    void AplicaConta();
    // The current row as the posting checks it.
    TLinhaBaixaRecebimento LinhaBaixaAtual() const;
    // Posts every marked row in one transaction; raises on failure, rolled back whole.
    void GravaRecebimentos(const QString& filusu, const QString& codusu);

private:
    void CriaContas();
    void CriaSubParcela();
    void CriaConsultas();
    void FormataContas();
    TZConnection* m_conexao;
    bool m_aplicandoRegras = false;
};

extern TdmContasAReceber* dmContasAReceber;
TdmContasAReceber* CriaDmContasAReceber();
