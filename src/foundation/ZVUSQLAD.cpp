#include "ZVUSQLAD.h"
#include "ZVUDataSet.h"
#include "ZVUFormat.h"

TSqlAdd::TSqlAdd(TZQuery* query, bool buffered)
    : m_query(query)
    , m_buffered(buffered)
{
    if (m_query)
        m_query->SQL().Clear();
}

TSqlAdd TSqlAdd::CreateUniQuery(TZQuery* query, bool buffered) { return TSqlAdd(query, buffered); }
TSqlAdd TSqlAdd::CreateSDQuery(TZQuery* query) { return TSqlAdd(query, false); }
TSqlAdd TSqlAdd::CreateQuery(TZQuery* query) { return TSqlAdd(query, false); }

void TSqlAdd::AdicionaLinha(const QString& linha)
{
    if (m_buffered)
        m_buffer << linha;
    else if (m_query)
        m_query->SQL().Add(linha);
}

void TSqlAdd::AdicionaLinhaSe(const QString& linha, bool condicao)
{
    if (condicao)
        AdicionaLinha(linha);
}

void TSqlAdd::AdicionaFormato(const QString& formato, bool condicao, const QVariantList& argumentos)
{
    if (condicao)
        AdicionaLinha(Format(formato, argumentos));
}

void TSqlAdd::AdicionaFormatoSql(const QString& formato, bool condicao, const QVariantList& argumentos)
{
    if (!condicao)
        return;
    QVariantList seguros;
    for (const QVariant& a : argumentos) {
        if (a.typeId() == QMetaType::QString) {
            seguros << TextoEntreAspas(a.toString());
        } else {
            seguros << a;
        }
    }
    AdicionaLinha(Format(formato, seguros));
}

void TSqlAdd::AdicionaParametro(const QString& parametro, const QVariant& valor)
{
    if (m_query)
        m_query->ParamByName(parametro).SetValue(valor);
}

void TSqlAdd::AdicionaLinhaValor(const QString& linha, const QString& parametro, const QVariant& valor)
{
    AdicionaLinha(linha);
    AdicionaParametro(parametro, valor);
}

void TSqlAdd::AdicionaLinhaValores(const QString& linha, std::initializer_list<std::pair<QString, QVariant>> valores)
{
    AdicionaLinha(linha);
    for (const auto& [nome, valor] : valores)
        AdicionaParametro(nome, valor);
}

void TSqlAdd::AplicaSql()
{
    if (m_buffered && m_query)
        m_query->SQL().Assign(m_buffer);
}

// ---------------------------------------------------------------- Variant table

int AdicionaLinhaMatriz(QVariant& tabela, const QVariantList& valores)
{
    QVariantList linhas = tabela.isValid() ? tabela.toList() : QVariantList();
    linhas.append(QVariant(valores));
    tabela = linhas;
    return linhas.size() - 1;
}

int LocalizaLinhaMatriz(const QVariant& tabela, const QVariant& valor, int coluna)
{
    if (!tabela.isValid() || tabela.typeId() != QMetaType::QVariantList)
        return -1;
    const QVariantList linhas = tabela.toList();
    for (int i = 0; i < linhas.size(); ++i) {
        if (linhas[i].typeId() != QMetaType::QVariantList)
            return -1;
        const QVariantList linha = linhas[i].toList();
        if (coluna < 0 || coluna >= linha.size())
            return -1;
        const QVariant& v = linha[coluna];
        if (valor.typeId() == QMetaType::QString) {
            if (v.toString().toUpper() == valor.toString().toUpper())
                return i;
        } else if (v == valor) {
            return i;
        }
    }
    return -1;
}

void SeparaTextoMatriz(const QString& texto, QChar separador, QVariant& tabela)
{
    tabela = QVariant();
    if (texto.isEmpty())
        return;
    QStringList pedacos = texto.split(separador);
    if (texto.endsWith(separador))
        pedacos.removeLast();
    for (QString p : pedacos) {
        int k = 0;
        while (k < p.size() && p[k] == QLatin1Char(' '))
            ++k;
        AdicionaLinhaMatriz(tabela, {p.mid(k)});
    }
}
