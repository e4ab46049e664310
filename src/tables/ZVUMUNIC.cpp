/*
 * Aligns municipality codes and checks municipality and street fields, returning the messages as
 * text. The municipality check collects its failures, while the street check stops at its first
 * one.
 */
#include "ZVUMUNIC.h"

#include "ZVUFNGER.h"

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

QString CodigoMunicipio(const QString& digitado)
{
    // The padding is with spaces, not zeros, so a code must pass through here before it is
    // compared with a stored key.
    return PreencheEsquerda(digitado.trimmed(), QLatin1Char(' '), kLarguraCodigoMunicipio);
}

bool CepInteiro(const QString& texto, qint64& valor)
{
    // Empty text fails the conversion too, so a blank CEP is not read as zero.
    bool ok = false;
    valor = texto.trimmed().toLongLong(&ok);
    return ok;
}

bool CepIncompleto(const QString& cepini, const QString& codcep)
{
    return cepini.trimmed().isEmpty() || codcep.trimmed().isEmpty();
}

QString VerificaCamposMunicipio(const TMunicipioDigitado& m, QString* erroConversao)
{
    QString r;
    if (m.sigest.trimmed().isEmpty())
        r += S("Informe uma Unidade da Federação.\r");
    if (m.nomcid.trimmed().isEmpty())
        r += S("Informe o nome do Município.\r");
    qint64 fim = 0, inicio = 0;
    // Both bounds must convert before they can be compared. The final CEP is tried first, so it is
    // the one named when both are bad; messages already collected are still returned, so the
    // caller has to look at erroConversao as well.
    for (const QString& cep : {m.codcep, m.cepini}) {
        qint64 v = 0;
        if (!CepInteiro(cep, v)) {
            if (erroConversao)
                *erroConversao = S("'%1' não é um valor inteiro válido.").arg(cep.trimmed());
            return r;
        }
    }
    CepInteiro(m.codcep, fim);
    CepInteiro(m.cepini, inicio);
    // Equal bounds pass, which allows a municipality with a single CEP.
    if (fim < inicio)
        r += S("CEP inicial maior que CEP final.\r");
    if (m.codibg.trimmed().isEmpty())
        r += S("Informe um Município na Tabela do IBGE válido.\r");
    return r;
}

QString MensagemConflitoFaixa(const QString& cepini, const QString& codcep, const QString& nomcid, const QString& sigest,
                              const QString& codigo)
{
    return S("Estes valores estão dentro da faixa de ") + cepini + S(" a ") + codcep + QLatin1Char('\r')
           + S("cadastrados para a cidade de ") + nomcid.trimmed() + QLatin1Char('-') + sigest + S(" [ ") + codigo
           + S(" ]") + QLatin1Char('\r') + S("Deseja gravar as alterações ?");
}

QString VerificaLogradouro(const TLogradouroDigitado& l)
{
    if (l.tiplog.trimmed().isEmpty())
        return S("O Tipo do logradouro precisa ser preenchido");
    if (l.nomlog.trimmed().isEmpty())
        return S("A Descrição do logradouro precisa ser preenchida");
    if (l.codcep.trimmed().isEmpty())
        return S("O CEP do logradouro precisa ser preenchido");
    // Tested after the empty check, so a blank CEP gets its own message.
    if (l.codcep.trimmed().size() != 8)
        return S("O CEP do logradouro precisa ter oito dígitos");
    return QString();
}
