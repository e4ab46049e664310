#pragma once
// Payment, title and purchase helpers: the SIGNAT change marker, next sub-instalment and
// purchase-order item numbers, the payment value and currency conversion computed by the
// database, two configuration reads and the title-processing run.
#include "ZVUCurrency.h"

#include <QString>
#include <QVariant>

class TZConnection;

class QDateTime;
class TZField;

// SIGNAT: Null or 0 becomes 2; with step the magnitude advances 2..98 keeping the sign,
// without step the sign flips (deactivates or reactivates the row).
int AtualizaSignat(bool passo, const QVariant& valor);
void AtualizaSignat(bool passo, TZField& campo);

// Next SUBPAR of an instalment, right-aligned to 2 (" 0" when it has none).
void ProximaSubparcela(const QString& filial, const QString& sequencia, const QString& parcela, QString& resultado);
int ProximoItemPedido(const QString& filial, const QString& pedido);
int ProximaOrdemItemPedido(const QString& filial, const QString& pedido);

double CalculaValorPagamento(const QString& moeda, const QString& incidenciaJuros, const QString& periodoJuros,
                             double valor, const QDateTime& vencimento, double taxaJuros, double taxaMulta,
                             const QString& periodoMulta, const QDateTime& pagamento, bool flag);
double ConverteMoeda(const QString& moedaOrigem, const QString& moedaDestino, const QDateTime& data, double valor);
// The same conversion in exact money: the value reaches the server as its decimal text and the
// answer is read back as Currency. Zero, or the same currency on both sides, is answered
// without asking the server. The connection given, or the session's.
Currency ConverteMoeda(const QString& moedaOrigem, const QString& moedaDestino, const QDateTime& data, Currency valor,
                       TZConnection* conexao = nullptr);

bool ConsultaPendenciaAutorizacao();
bool VerificaDigitacaoAtacado(const QString& filial);
// Runs PROCESSATITULOS() in a transaction; a failure is logged, shown and raised again.
void ProcessaTitulos();

// A real as the run-time library writes it at its shortest, with a decimal point.
QString TextoReal(double valor);
// A value that the shared SQL writes bare where a number goes (colours, sizes, stock kinds,
// item numbers): the number itself, or, when it is no plain number, a quoted literal, so
// that no value can change the statement.
QString LiteralNumerico(const QString& valor);
