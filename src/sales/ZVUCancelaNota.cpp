/*
 * Decides the steps of a note cancellation from plain values, with no database access or stored
 * state. The model and messaging give the channel, and that channel, with the reversal flag and
 * the return code, then gives the situation the note keeps. The deadline, refusal and state checks
 * are independent tests.
 */
#include "ZVUCancelaNota.h"

#include <QStringList>

QString CamposFaltantesCancelamento(const QString& filial, const QString& serie, const QString& ecf,
                                    const QString& numero)
{
    const QString fim = QStringLiteral("\n\r");
    QString r;
    if (filial.trimmed().isEmpty())
        r += QStringLiteral("Selecione uma filial!") + fim;
    if (serie.trimmed().isEmpty())
        r += QStringLiteral("Selecione uma série!") + fim;
    if (ecf.trimmed().isEmpty())
        r += QStringLiteral("Informe o número do ECF!") + fim;
    if (numero.trimmed().isEmpty())
        r += QStringLiteral("Preencha corretamente o número da nota!") + fim;
    return r;
}

TCanalCancelamentoNFe CanalCancelamentoNFe(TEnumModeloDocumento modelo, TEnumMensageriaDFe mensageria)
{
    if (modelo == TEnumModeloDocumento::md65)
        return TCanalCancelamentoNFe::Middleware;
    // Model 55 is the only one that looks at the messaging: a non-zero value selects the exchange
    // folder, zero the middleware.
    if (modelo == TEnumModeloDocumento::md55)
        return mensageria ? TCanalCancelamentoNFe::Arquivo : TCanalCancelamentoNFe::Middleware;
    return TCanalCancelamentoNFe::Nenhum;
}

bool PrazoCancelamentoVencido(const QDateTime& agora, const QDateTime& emissao, int horas)
{
    // The comparison is strict: with 24 hours, a note issued at 10:00 is still in time at 10:00
    // the next day and late just after. The qint64 cast keeps the product of hours and seconds
    // from overflowing an int.
    return agora.addSecs(-qint64(horas) * 3600) > emissao;
}

bool RecusaPorPrazo(const QString& mensagem)
{
    return mensagem.contains(QLatin1String("501")) || mensagem.contains(QLatin1String("220"));
}

bool UFPermiteEstorno(const QString& uf)
{
    static const QStringList ufs{QStringLiteral("AM"), QStringLiteral("CE"), QStringLiteral("RJ"), QStringLiteral("RR"),
                                 QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("PR")};
    // The match is exact, so the state has to come in capitals and without spaces.
    return ufs.contains(uf);
}

QString SituacaoNFeCancelada(TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal, bool estorno,
                             TEnumCodigoRetorno retorno, const QString& atual)
{
    if (modelo != TEnumModeloDocumento::md65 && modelo != TEnumModeloDocumento::md55)
        return atual;
    // The return code counts only here; a reversal note skips the switch and ends at 3 whatever
    // the code.
    if (canal == TCanalCancelamentoNFe::Middleware && !estorno) {
        switch (retorno) {
        case TEnumCodigoRetorno::cr1: return TEnum::CodificaStatusNFe(6);
        case TEnumCodigoRetorno::cr3: return TEnum::CodificaStatusNFe(0);
        case TEnumCodigoRetorno::cr4: return TEnum::CodificaStatusNFe(4);
        default: break;
        }
    }
    return TEnum::CodificaStatusNFe(3);
}
