#pragma once
// TdmDepChe: the data of the window "Cheques Recebidos" (TfrmDepChe). Created once at
// start-up (global dmDepChe, reached through CriaDmDepChe()); every dataset runs on the
// session's central connection, taken when a query opens.
//
//   DinCheque     the cheques found (MontaSqlCheques), cached updates; UpdateCheque writes a
//                 changed marked row by the key as loaded, and only while its situation is
//                 still the one loaded (a cheque changed meanwhile fails the batch).
//   DinTotais     sums by situation (opened only with its tab); DinDetalhe the instalments the
//                 current cheque paid; LogChr its change log; qr_Ope its point-of-sale
//                 operations.
//   Parceiro, Fornecedor, qrBusca   names; Usuario, qrATV   the user by nickname and the
//                 session user's fixed branch; qrCHR, qrPortad   the bearers.
//   quContasBanc  the bank account behind a bearer; DinRegistro the deposit file's lines.
//   qr_ccc        writes the current-account entries of supplier transfers and redemptions.
//
// The grid's rules live here so that they hold however the rows are changed: only marked
// rows change (an edit of an unmarked row is refused silently), marking adds the row's values
// to TotalCheques and TotalEfetivo, unmarking takes them off and puts the row back as loaded,
// a new received value sets the difference.
//
// A confirmation runs in two calls: PreparaConfirmacao checks and edits every marked row
// (a refusal text stops it, nothing saved) and GravaConfirmacao writes the marked changed
// cheques and the prepared entries in one transaction. The files come after the commit:
// GeraArquivoDeposito writes under a temporary name and gives the file its name only after
// its database part (ZV_DEP row, stamps on the cheques) committed; a failure leaves neither.
#include "ZVDCHCTRRegras.h"
#include "ZVUCurrency.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZField;
class TZQuery;

// The batch being confirmed: the action, the searched situation and cheque type.
struct TConfirmacaoCheques {
    QChar acao = QLatin1Char('M');
    QString situacao;
    int tipoCheque = tcTodos;
};

// What the file action needs after the commit: the marked cheques' CODFIL + SEQUEN quoted
// and joined, the destination bearer.
struct TLoteArquivoCheques {
    QString lista;
    QString tipcob, portad;
    int quantidade = 0;
};

// One prepared current-account entry of a transfer (T) or a redemption (R).
struct TLancamentoCCCheque {
    QString filcli, codcli, numdoc, comple, filchr, seqchr;
    QVariant tipccc, pordori;
    Currency valor;
    QString status;
};

// The bank account behind a bearer (zeros when it has none).
struct TContaBancariaCheque {
    QString codbco, numage, ctacrr;
    int maxche = 0;
    Currency vlrche;
};

class TdmDepChe : public QObject {
    Q_OBJECT
public:
    explicit TdmDepChe(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmDepChe() override;
    TZConnection* Conexao() const;

    TZQuery *DinCheque, *DinTotais, *DinDetalhe, *LogChr, *qr_Ope;
    TZQuery *Parceiro, *Fornecedor, *qrBusca, *Usuario, *qrATV, *qrCHR, *qrPortad;
    TZQuery *quContasBanc, *DinRegistro, *qr_ccc, *qrGeral;
    TZELVARUpdateSQL* UpdateCheque;

    // Running values of the grid.
    Currency TotalCheques, TotalEfetivo, ValorEfetivoAnterior;
    bool PreDescontoCalculado = false;
    // The action and situation of the search shown (the column rules follow them).
    QChar Acao = QLatin1Char('M');
    QString Situacao;
    int TipoCheque = tcTodos;
    // The entries the last confirmation prepared (emptied when a confirmation starts).
    QList<TLancamentoCCCheque> Lancamentos;
    // The progress of the deposit file, 0 to 100.
    std::function<void(int)> AoProgredir;

    // The branch the session user is fixed to (ZV_USU.FILATV), or empty.
    QString FilialFixaUsuario();
    // CODUSU and FILUSU of a nickname (empty when none).
    bool LeUsuario(const QString& apelido, QString& filusu, QString& codusu);
    // Closes everything and opens the cheques for the criteria; the rows found.
    int Pesquisa(const TCriteriosCheque& c);
    void AbreTotais();
    // The log and operations of the current cheque; the instalments when asked.
    void AbreDetalhesCheque();
    void AbreParcelas(bool vazio = false);
    void FechaPesquisa();
    bool AlteracoesPendentes() const;

    // The editable columns for the action and situation (after a search and a confirmation).
    void AjustaColunasEditaveis();
    bool Marcada() const;
    void Marca(bool marcada);
    void MarcaTodos();
    void DesmarcaTodos();
    void InverteSelecao();
    // Marks the first row whose CMC7 equals the digits (case ignored); false when none.
    bool LocalizaCmc7(const QString& digitos);
    // The client of the current row (posted).
    void TrocaCliente(const QString& filcli, const QString& codcli);
    // The supplier of the current row (posted); empty key clears it.
    void TrocaFornecedor(const QString& filfor, const QString& seqfor);
    void ConfereFornecedorDigitado(TZField& f);
    // Copies the current row's value of a column (TIPCCC or PAGAME) to every marked row;
    // a refusal text, or empty.
    QString Replica(const QString& campo);
    QString ReplicaPortador();
    void ReplicaFornecedor();
    // The current row's bearer from the bearer list by its description.
    void TrocaPortador(const QString& descob);

    // The pre-discount over the marked rows with the current row's bearer; a refusal or empty.
    QString CalculaPreDesconto(Currency percentual, Currency taxa);

    QString PreparaConfirmacao(const TConfirmacaoCheques& c, TLoteArquivoCheques& lote);
    void GravaConfirmacao();

    TContaBancariaCheque LeContaBancaria(const QString& portad, const QString& tipcob);
    // Writes the deposit file; false when the file exists and the user keeps it.
    bool GeraArquivoDeposito(const QString& arquivo, const QString& lista, const QString& tipcob,
                             const QString& portad, int tipoCheque);
    void GeraArquivoBradesco(const QString& arquivo, const QString& agenciaFilial);
    qint64 TotalChequesMarcados();

private:
    void LigaRegras();
    void Marcou(TZField& f);
    void Restaura();
    void AplicaPortador(const QString& descob);
    void LancaContaCorrente(QChar tipo);
    QString PreparaLinha(const TConfirmacaoCheques& c, TLoteArquivoCheques& lote, TContaBancariaCheque& conta,
                         bool primeira);
    void GravaLancamentos();
    TZConnection* m_conexao;
    bool m_interno = false;
};

extern TdmDepChe* dmDepChe;
TdmDepChe* CriaDmDepChe();
