#include "ZVUProduto.h"

#include "ZVUFNGER.h"

const QString MensagemCodigoInexistente = QStringLiteral("Código de produto inexistente, verifique.");

QString CodigoProdutoArmazenado(const QString& digitado)
{
    const QString t = digitado.trimmed();
    return t.isEmpty() ? t : PreencheEsquerda(t, QLatin1Char(' '), TamanhoCodigoProduto);
}

QString SequenciaClassificacaoArmazenada(const QString& digitada)
{
    return PreencheEsquerda(digitada.trimmed(), QLatin1Char(' '), 10);
}

QString CodigoProdutorArmazenado(const QString& digitado)
{
    return PreencheEsquerda(digitado.trimmed(), QLatin1Char(' '), 6);
}

bool EhProdutoAuxiliar(const QString& filial, const QString& codigo, const QString& filialAux,
                       const QString& codigoAux)
{
    return !codigo.trimmed().isEmpty() && filial == filialAux && codigo.trimmed() == codigoAux.trimmed();
}

QString MensagemProdutoAuxiliar()
{
    return QStringLiteral("O \"Produto Auxiliar de uso interno\" não pode ser alterado.");
}

QString GuardaItemGrade(bool gradeVazia, const QVariant& codcor, const QVariant& codtam)
{
    if (gradeVazia)
        return QStringLiteral("É necessário pelo menos um item de grade cadastrado !");
    if (codcor.isNull() || !codcor.isValid())
        return QStringLiteral("Informe a divisão do item de grade atual !");
    if (codtam.isNull() || !codtam.isValid())
        return QStringLiteral("Informe a sub-divisão do item de grade atual !");
    return QString();
}

QString ErrosDesconto(const QVariant& descon, const QVariant& tipdes)
{
    QString erros;
    if (descon.isNull() || descon.toString().trimmed().isEmpty())
        erros += QStringLiteral("Informe o desconto!\r");
    if (tipdes.isNull() || tipdes.toString().isEmpty())
        erros += QStringLiteral("Informe o tipo de desconto!\r");
    return erros;
}

QString LegendaMargem(int codmar, const QVariant& margem)
{
    // The margin as a number: 30.00 read from the database shows as 30.
    bool ok = false;
    const double valor = margem.toDouble(&ok);
    return QStringLiteral("Margem %1: %2%")
        .arg(codmar + 1, 2, 10, QLatin1Char('0'))
        .arg(ok ? QString::number(valor, 'g', 15) : margem.toString());
}

QString DicaDesativacao(bool desativado)
{
    return QStringLiteral("%1 o registro. Via teclado use F6")
        .arg(desativado ? QStringLiteral("Ativa") : QStringLiteral("Desativa"));
}

QString PrefixoProdutoReferencia(const QString& descricao, const QString& filmat, const QString& codmat)
{
    return QStringLiteral("O Produto \"%1\" [%2 - %3]").arg(descricao, filmat, codmat);
}

QString MensagemReferenciaGradeUsada(const QString& produto, const QString& refbas)
{
    return produto + QStringLiteral(" já utiliza a referência de grade [ ") + refbas + QStringLiteral(" ] como ")
        + QStringLiteral("referência básica.") + QStringLiteral("\n\r") + QStringLiteral("Utilize outra referência de grade.");
}

QString MensagemReferenciaBasicaUsada(const QString& produto, const QString& refbas)
{
    return produto + QStringLiteral(" já utiliza a referência básica ") + refbas + QStringLiteral("\n\r")
        + QStringLiteral("Utilize outra referencia básica.");
}

QString MensagemReferenciaProdutoUsada(const QString& produto, const QString& refpro)
{
    return produto + QStringLiteral(" já utiliza a referência do produto [ ") + refpro + QStringLiteral(" ] .")
        + QStringLiteral("\n\r") + QStringLiteral("Utilize outra referencia básica.");
}
