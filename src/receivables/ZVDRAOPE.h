#pragma once
// TdmRastreioOperacoes: the data of the dialog "Estorno de Parcelas - Documentos Envolvidos"
// (TfrmRastreioOperacoes). Created once at start-up (global dmRastreioOperacoes, reached
// through CriaDmRastreioOperacoes()); its datasets run on the session's central connection.
//
//   qr_Vendas      the received instalments (FLGEST 'P') of the given keys, read-only.
//   qr_Documentos  the received cheques (still 'A', 'S' or 'V') and card operations tied to
//                  those instalments by the point-of-sale transaction that received them;
//                  CANCEL ('T'/'F', all 'F' at first) is the only editable column and lives
//                  in memory. For the cards window: the given card operations, all marked.
//   qr_Operacoes   in memory: the operations one run of the reversal recorded (TV_OPE of
//                  the run's transaction), with OPERAC, the text of each, and ECONTA 'T' for
//                  an entry on a financial account.
//
// The reversal runs EstornaParcela per instalment, then CancelaTEF / CancelaCheque per marked
// document, all under one transaction number drawn from PROXIMOCODIGO('ZV_OPE', branch). The
// keys come from the database; they reach the SQL text through QuotedStr.
#include "ZVUCurrency.h"
#include "ZVURastreio.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;
class TVirtualTable;

// The totals of the account entries of a run: credits (VLROPE >= 0), debits (negative) and
// their signed sum.
struct TTotaisRastreio {
    Currency credito, debito, total;
};

// The statements, as the dialog runs them (keys quoted; an empty key list gives the
// statement with an empty IN list, which the database rejects).
QStringList MontaSqlVendasRastreio(const QList<TNota>& notas, bool porParcela);
QStringList MontaSqlDocumentosRastreio(const QList<TNota>& parcelas);
QStringList MontaSqlCartoesRastreio(const QList<TRegistro>& registros);
QStringList MontaSqlOperacoesRastreio(const QString& filial, qint64 transacao);
QString ComandoEstornaParcela(const QString& filial, qint64 transacao, const TNota& n, bool argumento);
QString ComandoCancelaTEF(const QString& filial, qint64 transacao, const QString& filtef, const QString& seqtef);
QString ComandoCancelaCheque(const QString& filial, qint64 transacao, const QString& filchr, const QString& seqchr);
// The totals' edits completed on exit: no comma gets ",00", a final comma "00", a comma
// second to last "0".
QString CompletaVirgulaRastreio(const QString& texto);
// Thousands grouping and two decimals ("1.234,50").
QString FormataTotalRastreio(Currency valor);

class TdmRastreioOperacoes : public QObject {
    Q_OBJECT
public:
    explicit TdmRastreioOperacoes(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRastreioOperacoes() override;
    TZConnection* Conexao() const;
    void DefineConexao(TZConnection* conexao) { m_conexao = conexao; }

    TZQuery* qr_Vendas;
    TZQuery* qr_Documentos;
    TVirtualTable* qr_Operacoes;

    // Opens qr_Vendas for the keys; the number of received instalments.
    int AbreVendas(const QList<TNota>& notas, bool porParcela);
    // Opens qr_Documentos from the rows of qr_Vendas (all unmarked); the number of documents.
    int AbreDocumentos();
    // Opens qr_Documentos on the given card operations, all marked.
    int AbreCartoes(const QList<TRegistro>& registros);
    // Sets CANCEL on every document: 1 marks, 0 clears, -1 flips; the current row is kept.
    void MarcaDocumentos(int modo);
    // A new transaction number of the branch.
    qint64 SorteiaTransacao(const QString& filial);
    // The routines of one run, in order: EstornaParcela per row of qr_Vendas (when
    // `estornaParcela`), then CancelaTEF / CancelaCheque per marked document.
    void ExecutaRotinas(const QString& filial, qint64 transacao, bool estornaParcela, bool argumento);
    // Fills qr_Operacoes with the operations of the transaction.
    void ListaOperacoes(const QString& filial, qint64 transacao);
    TTotaisRastreio Totais() const;
    // Closes the three datasets.
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmRastreioOperacoes* dmRastreioOperacoes;
TdmRastreioOperacoes* CriaDmRastreioOperacoes();
