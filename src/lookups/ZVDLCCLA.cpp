/*
 * Builds and runs the statements of the classification lookup. The shared module owns three
 * queries: the configured name and the key check are opened, read and closed within one call,
 * while the list query only receives its statement and is left closed for the caller to open.
 */
#include "ZVDLCCLA.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

Tdmlccla* dmlccla = nullptr;

Tdmlccla* CriaDmlccla()
{
    if (!dmlccla)
        dmlccla = new Tdmlccla();
    return dmlccla;
}

static TRegistraCriacaoInicial s_registro(322, "dmlccla", [](QObject*) -> QObject* { return CriaDmlccla(); });

namespace {
// Upper case of the letters a to z only, the rest as typed (untrimmed).
QString MaiusculasAZ(const QString& texto)
{
    // Each letter moves down 32 code points, 'a' (97) to 'A' (65); accented letters keep their
    // case, so "ação" becomes "AçãO".
    QString r = texto;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}
} // namespace

QString MontaSqlClassificacoes(const QString& descricao, const QString& codigoExterno)
{
    // The neutral 1 = 1 lets each later condition start with AND, whether or not the filters
    // before it are present.
    QStringList l{QStringLiteral("SELECT CLA.CODFIL, CLA.SEQUEN, CLA.DESCLA,"), QStringLiteral("CLA.CODEXT, CLA.SIGNAT"),
                  QStringLiteral("FROM ZV_CLA  CLA"), QStringLiteral("WHERE 1 = 1")};
    // Trimming only decides whether the filter counts. The pattern keeps typed blanks: " ab"
    // searches for '% AB%'.
    if (!descricao.trimmed().isEmpty())
        l << QStringLiteral("AND UPPER(CLA.DESCLA) LIKE %1").arg(QuotedStr(QLatin1Char('%') + MaiusculasAZ(descricao) + QLatin1Char('%')));
    if (!codigoExterno.trimmed().isEmpty())
        l << QStringLiteral("AND UPPER(CLA.CODEXT) LIKE %1")
                 .arg(QuotedStr(QLatin1Char('%') + MaiusculasAZ(codigoExterno) + QLatin1Char('%')));
    l << QStringLiteral("AND CLA.SIGNAT >= 0") << QStringLiteral("ORDER BY CLA.DESCLA");
    return l.join(QLatin1Char('\n'));
}

Tdmlccla::Tdmlccla(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmlccla"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        return q;
    };
    qr_cfg = nova("qr_cfg");
    qr_cfg->SQL().Add(QStringLiteral("SELECT NOME_CLASSIFICACAO"));
    qr_cfg->SQL().Add(QStringLiteral("FROM ZV_CFG"));
    qr_cla = nova("qr_cla");
    qr_uso = nova("qr_uso");
}

Tdmlccla::~Tdmlccla()
{
    if (dmlccla == this)
        dmlccla = nullptr;
}

bool Tdmlccla::ExisteClassificacao(QString& filial, QString& sequencia)
{
    qr_uso->Close();
    {
        TSqlAdd sql(qr_uso);
        sql.AdicionaLinha(QStringLiteral("SELECT CLA.CODFIL, CLA.SEQUEN"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_CLA CLA"));
        sql.AdicionaFormatoSql(QStringLiteral("WHERE CLA.CODFIL = '%s'"), true, {filial});
        sql.AdicionaFormatoSql(QStringLiteral("AND CLA.SEQUEN = '%s'"), true, {sequencia});
    }
    qr_uso->Open();
    const bool achou = !qr_uso->IsEmpty();
    // Both arguments are overwritten even when nothing is found, so a caller that still needs the
    // typed key must copy it first. The fields are read before Close, while the row is available.
    filial = achou ? qr_uso->FieldByName(QStringLiteral("CODFIL")).AsString() : QString();
    sequencia = achou ? qr_uso->FieldByName(QStringLiteral("SEQUEN")).AsString() : QString();
    qr_uso->Close();
    return achou;
}

QString Tdmlccla::NomeClassificacao()
{
    // Reopening on each call reads the name as it is now stored; an empty table gives an empty
    // text.
    qr_cfg->Close();
    qr_cfg->Open();
    const QString nome = qr_cfg->IsEmpty() ? QString() : qr_cfg->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
    qr_cfg->Close();
    return nome;
}

void Tdmlccla::Pesquisa(const QString& descricao, const QString& codigoExterno)
{
    qr_cla->Close();
    TSqlAdd sql(qr_cla);
    for (const QString& l : MontaSqlClassificacoes(descricao, codigoExterno).split(QLatin1Char('\n')))
        sql.AdicionaLinha(l);
}
