#pragma once
// The rules of the received-cheques window ("Cheques Recebidos", TfrmDepChe) that need no
// window and no database: the actions and what they write, the editable columns, the search's
// checks and statements, the pre-discount split and the two bank files' lines.
//
//     MontaAcoesCheque("D");   // M, A, V, C, R: keep, undo, return, clear, redeem
//     TPreDescontoCheques p = CalculaPreDescontoCheques({100, 250, 250}, 2, 6);
//     // p.liquido 582, p.valores 97 / 242.5 / 242.5
//
// Every typed criterion of the search reaches the statement as a bound parameter; dates,
// bearer codes and deposit counts are written by code.
#include "ZVUCurrency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One action of the batch: its code (after the tab in the action list) and caption.
struct TAcaoCheque {
    QChar codigo;
    QString texto;
};

// The twelve actions in the order the action list shows them when all are offered.
const QList<TAcaoCheque>& AcoesCheque();
QString TextoAcaoCheque(QChar codigo);
// The actions a situation offers: keep and undo first, redeem last, the others by situation;
// "T" (every situation) and unknown codes offer only the three fixed ones.
QList<TAcaoCheque> MontaAcoesCheque(const QString& situacao);

// Cheque types of the search ("Tipo de Cheque").
enum TTipoChequePesquisa : int { tcTodos = 0, tcAVista = 1, tcAPrazo = 2 };

// FLGEST a marked cheque takes from the action; `situacao` is the cheque's present one (kept
// by "Manter Situação"); `tipo` the search's cheque type (file and transfer actions).
QString SituacaoPorAcaoCheque(QChar acao, const QString& situacao, int tipo);

// Editable columns of the grid (beside the always editable ones).
bool VencimentoEditavelCheque(const QString& situacao);
bool PagamentoEditavelCheque(QChar acao);
bool ValorFinalEditavelCheque(QChar acao);
bool FornecedorEditavelCheque(QChar acao);
bool PortadorEditavelCheque(QChar acao);
// The columns every marked row may change.
const QStringList& ColunasSempreEditaveisCheque();

// The CASE that turns FLGEST into its grid (singular) or totals (plural) text.
QString CaseSituacaoCheque(bool plural);

// What the selection panel holds when "&Pesquisar" runs (texts as typed, boxes as ticked).
struct TCriteriosCheque {
    QString situacao = QStringLiteral("A"); // A ... R, or T for every one; empty: none chosen
    QString acao = QStringLiteral("M");     // empty: none chosen
    int ordenacao = 0;                       // 0 "Data x Documento", 1 "Documento", -1 none
    int tipoCheque = tcTodos;
    bool parceiro = false;
    QString filcli, codcli;
    bool documentoParceiro = false;
    QString documento;
    QString docFilial, docEcf, docSerie, docNota;
    QString banco, agencia, conta, cheque;
    QString filialOrigem, ecfOrigem;
    bool usuario = false;
    QString apelido, filusu, codusu; // filusu/codusu read from ZV_USU for the nickname
    bool deposito = false;
    int numeroDepositos = 0;
    bool portador = false;
    QString codigoPortador; // empty: none chosen
    bool placa = false;
    QString textoPlaca;
    // Date boxes: ticked, and the picker's date (invalid when the picker is empty).
    bool vencDesde = false, vencAte = false, descDesde = false, descAte = false;
    bool recDesde = false, recAte = false, vendaDesde = false, vendaAte = false;
    QDate dVencDesde, dVencAte, dDescDesde, dDescAte, dRecDesde, dRecAte, dVendaDesde, dVendaAte;
    bool valor = false;
    QString valorInicial, valorFinal;
    bool fornecedor = false;
    QString filfor, codfor;
    bool somenteComFornecedor = false;
    bool bradesco = false;
    QString agenciaFilial;
};

// The refusal of the search (steps 1 to 7, the collected texts in one box), or empty.
// `trava` tells whether it was a single refusal (true) or the collected box (false).
QString VerificaCriteriosCheque(const TCriteriosCheque& c);
// True when the long-search question must be asked.
bool PesquisaChequeDemorada(const TCriteriosCheque& c);
// "10" -> "10,00", "25,5" -> "25,50", "7," -> "7,00": the decimals of a value box on exit.
QString CompletaDecimaisCheque(const QString& texto);

// The cheque query and the totals query; the values by name in `parametros`.
QStringList MontaSqlCheques(const TCriteriosCheque& c, QVariantMap& parametros);
QStringList MontaSqlTotaisCheques(const TCriteriosCheque& c, QVariantMap& parametros);

// Only the digits of a CMC7 reading.
QString DigitosCmc7(const QString& texto);

// The pre-discount of the marked cheques: each cheque's received value (VLRFIN), in grid
// order, and the net of the operation. The first cheque takes what rounding left over.
struct TPreDescontoCheques {
    Currency total, desconto, liquido;
    QList<Currency> valores;
};
// The cheques' values must sum to more than zero.
TPreDescontoCheques CalculaPreDescontoCheques(const QList<Currency>& valores, Currency percentual, Currency taxa);
// The pre-discount's typed percentage (0 to 100) and service fee (0 to 9999999.99), empty
// meaning zero; a text that is no number, or out of range, gives the refusal text.
QString LePreDescontoCheques(const QString& percentual, const QString& taxa, Currency& p, Currency& t);
// The whole part plus the cents rounded half to even.
Currency ArredondaCentavosCheque(Currency v);

// The counters of a deposit file while its lines are read in order: Preenche counts the
// line and replaces its three placeholders.
class TContadorArquivoDeposito {
public:
    QString Preenche(int tipreg, Currency valor, const QString& linha);
    int Detalhes() const { return m_detalhes; }
    int Lote() const { return m_lote; }
    Currency TotalLote() const { return m_total; }

private:
    int m_detalhes = 0;
    int m_lote = 0;
    Currency m_total;
};

// A value in cents, exact (fraction of a cent dropped).
qint64 CentavosCheque(Currency v);
// The Bradesco list: header with the branch agency and the total in cents, one line per
// cheque with its CMC7 and value in cents; inputs longer than their width grow the line.
QString CabecalhoBradesco(const QString& agenciaFilial, qint64 totalCentavos);
QString LinhaBradesco(const QString& cmc7, qint64 centavos);
