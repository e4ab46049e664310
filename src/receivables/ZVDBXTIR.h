#pragma once
// TdmRecebeTitulos: the data of "Baixa de Títulos a Receber" (TfrmRecebeTitulos). Created
// once at start-up (global dmRecebeTitulos, reached through CriaDmRecebeTitulos()); a
// window given no module uses that one. Datasets take the session's central connection when
// they open.
//
//   qrDin_Contas     the open title instalments found (MontaSqlRecebeTitulos), cached; the
//                    mark VIRTUAL ("Pagar") is an in-memory field. Nothing of the cache is
//                    applied: "O&K" writes each marked row once through UpdateContas.
//   UpdateContas     the statement that writes a received instalment by its key (and only
//                    while it is still open, so two workstations never receive it twice).
//   Parceiro         the partner's name by FILFOR and CODFOR.
//   TipContas        the accounts offered (numerary accounts in use), with TITCTA.
//   qrVerificaBaixa  the rule of the current branch for receiving another branch's titles.
//
// The rules of an edited row (AplicaEdicao) and the checks of a receipt (MensagensBaixa) are
// plain functions over values; every typed criterion reaches the search as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

class TZConnection;
class TZQuery;

struct TCriteriosRecebeTitulos {
    bool parceiro = false;          // "Código" of the partner group checked
    QString filPar, codPar;         // partner branch and code (code padded to 6)
    QString codfil;                 // "Filial" of the document
    QString codser, subser, numnot, numpar; // as typed (padded here to 2, 3, 9 and 2)
    bool desde = false, ate = false;        // "Vencimento desde" / "Vencimento até" checked
    QDate vencimentoDesde, vencimentoAte;
    QDate recebimento;              // "Pagamento em"
    int ordenacao = 0;              // 0 Data x Documento, 1 Nome Fantasia x Docto., 2 Razão Social x Docto., 3 Documento
};

QStringList ItensOrdenacaoRecebeTitulos();
// The search statement with "*DATCAL*" already replaced by the receipt date; `parametros`
// receives the typed values by name.
QStringList MontaSqlRecebeTitulos(const TCriteriosRecebeTitulos& c, QVariantMap& parametros);

// VLRDES as written: Format("%7.4f") of the amount received plus the balance in the base
// currency minus the corrected value.
QString DiferencaRecebimento(Currency recebido, double saldoConvertido, Currency corrigido);

// The receipt rule between branches (AUTBAI): 1 warns, 2 forbids, other values allow.
enum class TRegraFilial { Permite, Avisa, Proibe };
TRegraFilial RegraBaixaFilial(const QVariant& autbai);

// A marked row as the receipt checks it.
struct TLinhaBaixaTitulo {
    QString NUMPAR, SUBPAR, ULTNOM, NUMNOT;
    bool parcial = false;
    bool temProximo = false;  // DATPRX filled
    bool temConta = false;    // SEQCTA filled
    bool temPagamento = false; // DATPGT filled
};
// The messages of the checks, each followed by CR LF (empty: the receipt may be written).
QString MensagensBaixa(const QVector<TLinhaBaixaTitulo>& marcadas);

// What one edit of a row asks of the user and of the row (the rules of the grid's cells).
enum class TCampoTitulo { VLRPGT, VLRDIF, PARCIAL, DATPRX };
struct TValoresLinhaTitulo {
    Currency VLRPGT, OLDPGT, VLRDIF, VLRCOR;
    bool parcial = false;
    QDateTime DATVEN, DATPRX;
    QString VLRDES;
};
struct TResultadoEdicaoTitulo {
    QString aviso;          // a warning to show ("Aviso"); empty: none
    Currency variacaoRecebido; // change of the received total
};
// Applies the rules of an edit of `campo` to the row's values; `converte` turns the balance
// into the base currency (ConverteMoeda of the row's currency at the receipt date).
TResultadoEdicaoTitulo AplicaEdicaoTitulo(TValoresLinhaTitulo& v, TCampoTitulo campo,
                                           const std::function<double(Currency)>& converte);

class TdmRecebeTitulos : public QObject {
    Q_OBJECT
public:
    explicit TdmRecebeTitulos(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRecebeTitulos() override;
    TZConnection* Conexao() const;

    TZQuery* qrDin_Contas;
    TZQuery* UpdateContas;
    TZQuery* Parceiro;
    TZQuery* TipContas;
    TZQuery* qrVerificaBaixa;

    bool AbreParceiro(const QString& filfor, const QString& codfor);
    void AbreContas();
    // Closes, builds and opens the result; an empty one is closed again. The row count.
    int Pesquisa(const TCriteriosRecebeTitulos& c);
    // Each row proposes its corrected value at the receipt date (PreparaBaixa).
    void PreparaBaixa(const QDate& recebimento);
    void FechaPesquisa();
    // AUTBAI of the current branch for a title of `filialTitulo`.
    QVariant AutorizacaoBaixa(const QString& filialAtual, const QString& filialTitulo);
    bool LinhaMarcada(int linha) const;
    bool LinhaAtualMarcada() const;
    void DefineMarca(int linha, bool marcada);
    Currency SomaMarcadas(const QString& campo) const;
    int QuantidadeMarcadas() const;
    // The current row's edit rules after `campo` changed (called by the fields' handlers).
    QString AplicaEdicao(TCampoTitulo campo);
    // The chosen account (TITCTA) copied to FILCTA, SEQCTA and TIPCTA.
    void AplicaConta();
    QVector<TLinhaBaixaTitulo> LinhasMarcadas() const;
    // Writes every marked row once, in one transaction (opened unless one is open). Raises
    // Exception when a row is no longer open or the database refuses.
    void GravaRecebimentos(const QString& filusu, const QString& codusu, const QDateTime& agora);
    // True while rules set fields (the handlers ignore the echo).
    bool Aplicando() const { return m_aplicando; }

private:
    TZConnection* m_conexao;
    bool m_aplicando = false;
    QHash<int, QVariant> m_saldosAceitos; // per row: the balance last accepted by the edit rules
};

extern TdmRecebeTitulos* dmRecebeTitulos;
TdmRecebeTitulos* CriaDmRecebeTitulos();
