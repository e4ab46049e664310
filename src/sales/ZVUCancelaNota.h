#pragma once
// The rules of the note cancellation (TFrmcannot, "Cancelamento de Notas") that take values
// and give values: the key fields the opening needs, the channel that cancels an NF-e, the
// legal deadline, the refusals that may turn into a reversal note and the NF-e situation the
// cancelled note keeps.
#include "ZVUEnumeradores.h"

#include <QDateTime>
#include <QString>

// The missing key fields, each message followed by LF CR ("Selecione uma filial!",
// "Selecione uma série!", "Informe o número do ECF!", "Preencha corretamente o número da
// nota!"); empty when all are filled.
QString CamposFaltantesCancelamento(const QString& filial, const QString& serie, const QString& ecf,
                                    const QString& numero);

// How an issued note is cancelled at the tax authority: not at all (printed notes and the
// other models), through the branch's exchange folder (model 55 with the issuing program's
// messaging) or through the branch middleware (model 65, or model 55 with the middleware).
enum class TCanalCancelamentoNFe { Nenhum, Arquivo, Middleware };
TCanalCancelamentoNFe CanalCancelamentoNFe(TEnumModeloDocumento modelo, TEnumMensageriaDFe mensageria);

// True when the note, issued at `emissao`, is older than `horas` hours at `agora` (the
// server's time).
bool PrazoCancelamentoVencido(const QDateTime& agora, const QDateTime& emissao, int horas);

// The authority's refusal of a cancellation past its deadline ("501" or "220" in the text).
bool RecusaPorPrazo(const QString& mensagem);

// The states where a note past the deadline may be cancelled by a reversal note printed
// later at the point of sale: AM, CE, RJ, RR, RS, SC and PR.
bool UFPermiteEstorno(const QString& uf);

// FLGNFE after the NF-e step, for models 65 and 55 (`atual` for the other models): "3" by
// the exchange folder or for a reversal note; by the middleware "6" for return code "1",
// "0" for "3", "4" for "4" and "3" for any other.
QString SituacaoNFeCancelada(TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal, bool estorno,
                             TEnumCodigoRetorno retorno, const QString& atual);
