/*
 * Works out group numbers and sibling orders by asking the database at the moment of the call;
 * nothing is kept between calls. The two order functions choose the statement and leave its
 * running to ProximaOrdem, while NumeroNovoGrupo draws from a sequence until a number is free.
 */
#include "ZVUPlanoContas.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"

namespace ZVPlanoContas {
namespace {
// The highest order plus 1 of the rows the query selects (1 when there are none). The group's
// number is right-aligned to 10 as the keys store it, whatever the width the caller gives.
int ProximaOrdem(TZConnection* conexao, const QString& sql, const QString& fil, const QString& seq)
{
    TZQuery q(conexao);
    q.SQL().Add(sql);
    // The top-level statement has no parameters, so an empty branch means there is nothing to
    // bind.
    if (!fil.trimmed().isEmpty()) {
        q.ParamByName(QStringLiteral("FIL")).SetAsString(fil.trimmed());
        q.ParamByName(QStringLiteral("SEQ")).SetAsString(PreencheEsquerda(seq, QLatin1Char(' '), 10));
    }
    q.Open();
    const QVariant v = q.Fields(0).Value();
    // MAX without GROUP BY gives one row even for no siblings, with null in it. Gaps are not
    // filled: orders 1, 2 and 5 give 6.
    return v.isNull() ? 1 : v.toInt();
}
} // namespace

QString NumeroNovoGrupo(TZConnection* conexao, const QString& filial)
{
    TZQuery usado(conexao);
    usado.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM ZV_ECT WHERE CODFIL = :FIL AND SEQUEN = :SEQ"));
    // Each turn draws a new sequence value, so a number found in use is skipped for good.
    for (;;) {
        const QString numero = PreencheEsquerda(
            conexao->ExecSQLScalar(MontaSqlSequencia(QStringLiteral("SQECT"))).toString().trimmed(), QLatin1Char(' '), 10);
        usado.Close();
        usado.ParamByName(QStringLiteral("FIL")).SetAsString(filial.trimmed());
        usado.ParamByName(QStringLiteral("SEQ")).SetAsString(numero);
        usado.Open();
        if (usado.Fields(0).Value().toInt() == 0)
            return numero;
    }
}

int OrdemNovoGrupo(TZConnection* conexao, const QString& filPai, const QString& seqPai)
{
    // The top level needs its own statement, since "= NULL" matches no row in SQL.
    if (filPai.trimmed().isEmpty() || seqPai.trimmed().isEmpty())
        return ProximaOrdem(conexao,
                            QStringLiteral("SELECT MAX(COALESCE(ORDECT, 0)) + 1 FROM ZV_ECT WHERE FILECT IS NULL AND SEQECT IS NULL"),
                            QString(), QString());
    return ProximaOrdem(conexao,
                        QStringLiteral("SELECT MAX(COALESCE(ORDECT, 0)) + 1 FROM ZV_ECT WHERE FILECT = :FIL AND SEQECT = :SEQ"),
                        filPai, seqPai);
}

int OrdemNovaConta(TZConnection* conexao, const QString& filGrupo, const QString& seqGrupo, int jaColocadas)
{
    // With 4 as the highest stored order and 2 accounts waiting, the result is 5 + 2 = 7.
    return ProximaOrdem(conexao,
                        QStringLiteral("SELECT MAX(COALESCE(ORDCTA, 0)) + 1 FROM ZV_CTA WHERE FILECT = :FIL AND SEQECT = :SEQ"),
                        filGrupo, seqGrupo)
           + jaColocadas;
}
} // namespace ZVPlanoContas
