#include "ZVUImpostosProduto.h"

#include <QRegularExpression>

const QString MensagemExclusaoEstadual = QStringLiteral("Não é possível excluir esse registro.");
const QString MensagemRetemSubstituto =
    QStringLiteral("Retém - Produto Substituto é somente para produtos importados ou de fabricação própria");
const QString MensagemPercentualServico = QStringLiteral("Informe uma valor entre 0 e 100");
const QString MensagemTipoNaoReplicavel = QStringLiteral("Este tipo de dado não pode ser replicado");
const QString MensagemCodigoInvalido = QStringLiteral("Código Inválido");
const QString MensagemCodigoDesativado = QStringLiteral("Este código está desativado!");
const QString MensagemSemModeloNCM =
    QStringLiteral("Não existem um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados.");
const QString PerguntaCarregaModeloNCM =
    QStringLiteral("Existem um modelo padrão de impostos para esse NCM. Deseja carregar os impostos para o produto?");
const QString MensagemProdutorNaoInformado = QStringLiteral("Produtor não informado.");
const QString MensagemErroImpostos = QStringLiteral("Erro ao atualizar impostos.\n\r");

QStringList TitulosReducao(const QString& flgred, bool naLinha)
{
    const QString f = flgred.trimmed().toUpper();
    if (f == QLatin1String("C"))
        return naLinha ? QStringList{"Contribuinte", "Não Contribuinte", "Aplica Não Contribuinte"}
                       : QStringList{"% Redução Contribuinte", "% Redução Não Contribuinte", "Aplica Não Contribuinte"};
    if (f == QLatin1String("J"))
        return naLinha ? QStringList{"Pessoa Jurídica", "Pessoa Física", "Aplica Pessoa Física"}
                       : QStringList{"% Redução Pessoa Jurídica", "% Redução Pessoa Física", "Aplica Pessoa Física"};
    if (f == QLatin1String("R"))
        return naLinha ? QStringList{"Revendas", "Não Revendas", "Aplica Não Revendas"}
                       : QStringList{"% Redução Revendas", "% Redução Não Revendas", "Aplica Não Revendas"};
    if (f == QLatin1String("E"))
        return {"Pessoa Jurídica Exceto Revendas", "Pessoa Física e Revendas", "Aplica Não Revendas"};
    return {};
}

bool ColunaReplicavelEstadual(const QString& campo)
{
    static const QStringList colunas{"RESICM", "SUBTRI", "CALSUB", "FLGRED", "REDESP", "ICMSRE", "REDUC1",
                                     "REDUC2", "REDSIM", "MVAVEN", "MVAC04", "MVAC07", "MVAC12", "CODCFP",
                                     "REDUME", "INSAGR", "ICMISE", "REGESPIMP", "REDICM", "PERFCP"};
    return colunas.contains(campo.trimmed().toUpper());
}

QString LegendaReplicarEstadual(const QString& tituloColuna, bool marcados)
{
    return QStringLiteral("Replicar '") + QString(tituloColuna).replace(QLatin1Char('~'), QLatin1Char(' '))
        + (marcados ? QStringLiteral("' para marcados") : QStringLiteral("' para todos"));
}

double PercentualServico(const QVariant& valor, bool& fora)
{
    fora = false;
    const QString t = valor.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (valor.isNull() || t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || v < 0 || v > 100) {
        fora = true;
        return 0;
    }
    return v;
}

bool TamanhoNCMValido(const QString& ncm)
{
    const int n = ncm.trimmed().size();
    return n == 8 || n == 2;
}

bool CestServeNCM(const QString& ncmDoCest, const QString& ncmProduto)
{
    const QString c = ncmDoCest.trimmed(), p = ncmProduto.trimmed();
    return c == QLatin1String("*") || (!c.isEmpty() && !p.isEmpty() && p.startsWith(c));
}

std::optional<QString> CodigoServicoDoTexto(const QString& texto)
{
    if (texto.size() >= 6 && texto.at(5) == QLatin1Char('-'))
        return texto.left(4);
    if (texto.size() >= 5 && texto.at(4) == QLatin1Char('-'))
        return texto.left(3);
    if (texto.isEmpty())
        return QString();
    return std::nullopt;
}

TCopiaEstadualFornecedor CopiaEstadualFornecedor(const QVariant& subtri, const QVariant& calsub, const QVariant& redicm,
                                                 const QVariant& aliquota, const QVariant& icmsre, const QVariant& mvaven)
{
    TCopiaEstadualFornecedor c;
    c.icmtip = subtri;
    c.flgsub = calsub.toString().trimmed() == QLatin1String("R") ? QStringLiteral("T") : QStringLiteral("F");
    c.flgredIcmPSt = redicm;
    c.pericmIntOrig = aliquota;
    c.pericmIntDest = aliquota;
    c.redicm = icmsre;
    c.permva = mvaven;
    return c;
}

QVariant PercentualDeTexto(const QVariant& texto)
{
    static const QRegularExpression numero(QStringLiteral("-?\\d+(?:[.,]\\d+)?"));
    const QRegularExpressionMatch m = numero.match(texto.toString());
    if (!m.hasMatch())
        return QVariant();
    return m.captured(0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}
