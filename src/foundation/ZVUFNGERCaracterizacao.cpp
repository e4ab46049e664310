#include "ZVUFNGERCaracterizacao.h"

#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"

#include <QMap>

namespace {

QMap<QString, QStringList>& Listas()
{
    static QMap<QString, QStringList> listas;
    return listas;
}

QString Valor(const QStringList& valores, int i)
{
    return i < valores.size() ? valores[i] : QString();
}

// An alias between double quotes, inner double quotes doubled.
QString Apelido(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

void MontaComFallback(const QString& uso, const QString& tabela, int tamanho, const QStringList& valores,
                      const QStringList& colunas, const QString& fallback, QString& sql)
{
    sql.clear();
    if (!valores.join(QString()).trimmed().isEmpty())
        MontaSqlCaracterizacao(uso, tabela, tamanho, sql, valores, colunas);
    if (sql.isEmpty())
        sql = fallback;
}

} // namespace

std::unique_ptr<QStringList> CarregaListaCaracterizacoes(const QString& uso)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(Format(QStringLiteral("SELECT LPAD(TO_CHAR(CODTAB),%s,'0') AS CODCRT, DESCRT "), {5}));
    q.SQL().Add(QStringLiteral("  FROM TD_CRT"));
    q.SQL().Add(QStringLiteral(" WHERE USODET = :USODET "));
    q.SQL().Add(QStringLiteral(" ORDER BY ORDCRT"));
    q.ParamByName(QStringLiteral("USODET")).SetValue(uso);
    q.Open();
    if (q.IsEmpty())
        return nullptr;
    auto lista = std::make_unique<QStringList>();
    for (q.First(); !q.Eof(); q.Next()) {
        QString descricao = q.FieldByName(QStringLiteral("DESCRT")).AsString();
        descricao.remove(QLatin1Char(';'));
        lista->append(q.FieldByName(QStringLiteral("CODCRT")).AsString() + QLatin1Char(';') + descricao
                      + QLatin1Char(';'));
    }
    return lista;
}

const QStringList* GerenciaCaracterizacoes(const QString& uso, const QString& modo)
{
    static const QStringList vazia;
    if (modo == QLatin1String("S")) {
        Listas().clear();
        for (const QString& u : {QStringLiteral("P"), QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("E")}) {
            if (auto lista = CarregaListaCaracterizacoes(u))
                Listas().insert(u, *lista);
        }
        return nullptr;
    }
    if (modo == QLatin1String("F")) {
        Listas().clear();
        return nullptr;
    }
    if (modo == QLatin1String("G")) {
        if (uso != QLatin1String("C") && uso != QLatin1String("E") && uso != QLatin1String("G")
            && uso != QLatin1String("P"))
            return &vazia;
        auto it = Listas().constFind(uso);
        return it == Listas().constEnd() ? nullptr : &it.value();
    }
    return nullptr;
}

void CarregaCaracterizacoes()
{
    GerenciaCaracterizacoes(QString(), QStringLiteral("S"));
}

void LiberaCaracterizacoes()
{
    GerenciaCaracterizacoes(QString(), QStringLiteral("F"));
}

void MontaSqlCaracterizacaoProduto(const QStringList& valores, QString& sql)
{
    MontaComFallback(QStringLiteral("P"), QStringLiteral("ZV_CRTXPRO"), 2, valores,
                     {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QString(), QString()},
                     QStringLiteral("SELECT FILMAT, CODMAT FROM ZV_CRTXPRO WHERE 1=0"), sql);
}

void MontaSqlCaracterizacaoGrade(const QStringList& valores, QString& sql)
{
    MontaComFallback(QStringLiteral("G"), QStringLiteral("ZV_CRTXGRA"), 2, valores,
                     {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"),
                      QStringLiteral("CODTAM")},
                     QStringLiteral("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ZV_CRTXGRA  WHERE 1=0"), sql);
}

void MontaSqlCaracterizacaoCliente(const QStringList& valores, QString& sql)
{
    MontaComFallback(QStringLiteral("C"), QStringLiteral("ZV_CRTXCLI"), 2, valores,
                     {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QString(), QString()},
                     QStringLiteral("SELECT FILCLI, CODCLI FROM ZV_CRTXCLI  WHERE 1=0"), sql);
}

void MontaSqlCaracterizacaoEndereco(const QStringList& valores, QString& sql)
{
    MontaComFallback(QStringLiteral("E"), QStringLiteral("ZV_CRTXEND"), 4, valores,
                     {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("FILEND"),
                      QStringLiteral("NUMEND")},
                     QStringLiteral("SELECT FILCLI, CODCLI, FILEND, NUMEND FROM ZV_CRTXEND WHERE 1=0"), sql);
}

void MontaSqlCaracterizacao(const QString& uso, const QString& tabela, int tamanhoChave, QString& sql,
                            const QStringList& valores, const QStringList& colunas)
{
    sql.clear();
    const QStringList* lista = GerenciaCaracterizacoes(uso, QStringLiteral("G"));
    if (lista == nullptr || lista->isEmpty())
        return;

    QStringList nomes;   // the named key columns, in order
    for (int i = 0; i < 4; ++i)
        if (!Valor(colunas, i).isEmpty())
            nomes << colunas[i];

    QString chave;
    const int tamanho = qBound(1, tamanhoChave, 4);
    for (int i = 0; i < tamanho; ++i)
        chave += Valor(valores, i);

    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT TO_CHAR(%1) AS CHAVE,  ").arg(QuotedStr(chave.trimmed())));
    for (int i = 0; i < 4; ++i)
        if (!Valor(colunas, i).isEmpty())
            q.SQL().Add(QStringLiteral("       TO_CHAR(%1) AS %2,     ").arg(QuotedStr(Valor(valores, i)), colunas[i]));
    q.SQL().Add(QStringLiteral("       LPAD(TO_CHAR(DCRT.CODTAB),5,'0') AS CODCRT,"));
    q.SQL().Add(QStringLiteral("       DCRT.DESCRT AS DESCRT,"));
    q.SQL().Add(QStringLiteral("       CXT.DESCRT AS VLRCRT"));
    q.SQL().Add(QStringLiteral("  FROM TD_CRT DCRT LEFT JOIN %1 CXT ON DCRT.CODTAB = CXT.CODCRT ").arg(tabela));
    q.SQL().Add(QStringLiteral("AND DCRT.USODET = CXT.USODET"));
    for (int i = 0; i < 4; ++i) {
        if (Valor(colunas, i).isEmpty())
            continue;
        if (i < 3)
            q.SQL().Add(QStringLiteral("AND CXT.%1=%2").arg(colunas[i], QuotedStr(Valor(valores, i))));
        else
            // A document without an address has no number: it matches no value.
            q.SQL().Add(QStringLiteral("AND CXT.%1=%2").arg(colunas[i], Valor(valores, i).trimmed().isEmpty()
                                                                            ? QStringLiteral("NULL")
                                                                            : LiteralNumerico(Valor(valores, i))));
    }
    q.SQL().Add(QStringLiteral(" WHERE DCRT.USODET = %1    ").arg(QuotedStr(uso)));
    q.SQL().Add(QStringLiteral(" ORDER BY"));
    for (const QString& c : nomes)
        q.SQL().Add(QStringLiteral("CXT.%1,").arg(c));
    q.SQL().Add(QStringLiteral("DCRT.ORDCRT"));
    q.ParamCheck = false;
    q.Open();
    if (q.IsEmpty())
        return;

    // One SELECT ... FROM DUAL per key: the key columns, then every declared
    // characterisation of the cached list in its order, aliased by its description.
    struct Declarada {
        QString codigo;
        QString descricao;
    };
    QList<Declarada> declaradas;
    for (const QString& linha : *lista) {
        const QStringList partes = linha.split(QLatin1Char(';'));
        declaradas.append({partes.value(0), partes.value(1)});
    }
    auto montaLinha = [&](const QMap<QString, QString>& chaves, const QMap<QString, QString>& valoresCrt) {
        QStringList campos;
        for (const QString& c : nomes)
            campos << QuotedStr(chaves.value(c)) + QStringLiteral(" AS ") + Apelido(c);
        QString texto = QStringLiteral("SELECT ") + campos.join(QLatin1Char(','));
        for (const Declarada& d : declaradas) {
            auto it = valoresCrt.constFind(d.codigo);
            texto += QStringLiteral(", ") + (it == valoresCrt.constEnd() ? QStringLiteral("null") : QuotedStr(it.value()))
                + QStringLiteral(" AS ") + Apelido(d.descricao);
        }
        return texto + QStringLiteral(" FROM DUAL");
    };

    QStringList selecoes;
    QString ultimaChave = QStringLiteral("###");
    QMap<QString, QString> chaves;
    QMap<QString, QString> valoresCrt;
    bool temLinha = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString chaveLinha = q.FieldByName(QStringLiteral("CHAVE")).AsString();
        if (chaveLinha != ultimaChave) {
            ultimaChave = chaveLinha;
            if (temLinha)
                selecoes << montaLinha(chaves, valoresCrt);
            chaves.clear();
            valoresCrt.clear();
            for (const QString& c : nomes)
                chaves.insert(c, q.FieldByName(c).AsString());
            temLinha = true;
        }
        valoresCrt.insert(q.FieldByName(QStringLiteral("CODCRT")).AsString(),
                          q.FieldByName(QStringLiteral("VLRCRT")).AsString());
    }
    selecoes << montaLinha(chaves, valoresCrt);
    sql = selecoes.join(QStringLiteral(" UNION ALL "));
    sql.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
