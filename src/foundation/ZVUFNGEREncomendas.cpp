#include "ZVUFNGEREncomendas.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"

#include <QSet>
#include <QStringList>

namespace {

double Arredonda4(double v)
{
    return ArredondaValor(v, 4);
}

QString Campo(TZQuery& q, const char* nome)
{
    return q.FieldByName(QString::fromLatin1(nome)).AsString();
}

double Real(TZQuery& q, const char* nome)
{
    return q.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

bool ItemAlterado(const QString& tela, TZQuery& itens)
{
    if (tela.compare(QLatin1String("frmCancelaPedComp"), Qt::CaseInsensitive) == 0)
        return itens.FieldByName(QStringLiteral("CANCELA")).AsBoolean()
            && Arredonda4(Real(itens, "QTDCAN")) != Arredonda4(Real(itens, "OLD_QTDCAN"))
            && Arredonda4(Real(itens, "QTDCAN")) != Arredonda4(Real(itens, "QTDITE"));
    if (tela.compare(QLatin1String("frmAutPed"), Qt::CaseInsensitive) == 0)
        return true;
    if (Campo(itens, "FLGEST") == QLatin1String("C"))
        return false;
    if (Campo(itens, "FLGEST") != Campo(itens, "OLD_FLGEST"))
        return true;
    return Arredonda4(Real(itens, "QTDITE")) != Arredonda4(Real(itens, "OLD_QTDITE"));
}

void LiberaVinculos(TZConnection* db, TZQuery& itens)
{
    QStringList l;
    l << QStringLiteral("UPDATE ZV_IVEXIPE") << QStringLiteral("   SET FILIPE = NULL,") << QStringLiteral("       NUMIPE = NULL,")
      << QStringLiteral("       ITEIPE = NULL,") << QStringLiteral("       FLGEST = 'A'")
      << QStringLiteral(" WHERE FILIPE = ") + QuotedStr(Campo(itens, "CODFIL"))
      << QStringLiteral("   AND NUMIPE = ") + QuotedStr(Campo(itens, "NUMPED"))
      << QStringLiteral("   AND ITEIPE = ") + QuotedStr(Campo(itens, "NUMITE"))
      << QStringLiteral("   AND FLGEST NOT IN ('R','C')");
    db->ExecSQL(l.join(QStringLiteral("\r\n")));
}

void VinculaPendentes(TZConnection* db, TZQuery& itens)
{
    const QString filial = QuotedStr(Campo(itens, "CODFIL"));
    const QString filMat = QuotedStr(Campo(itens, "FILMAT"));
    const QString codMat = QuotedStr(Campo(itens, "CODMAT"));
    const QString cor = LiteralNumerico(Campo(itens, "CODCOR"));
    const QString tamanho = LiteralNumerico(Campo(itens, "CODTAM"));

    TZQuery pend(db);
    pend.ParamCheck = false;
    TZStrings& s = pend.SQL();
    s.Add(QStringLiteral("SELECT ENC.CODFIL, ENC.SEQUEN, ENC.FILIVE, ENC.SEQIVE, ENC.NUMIVE, ENC.QTDENC, "));
    s.Add(QStringLiteral("COALESCE((SELECT SUM(INT.QTDENC)"));
    s.Add(QStringLiteral("FROM ZV_IVExIPE INT"));
    s.Add(QStringLiteral("WHERE INT.CODFIL = ") + filial);
    s.Add(QStringLiteral("AND INT.FILMAT = ") + filMat);
    s.Add(QStringLiteral("AND INT.CODMAT = ") + codMat);
    s.Add(QStringLiteral("AND INT.CODCOR = ") + cor);
    s.Add(QStringLiteral("AND INT.CODTAM = ") + tamanho);
    s.Add(QStringLiteral("AND INT.FLGEST = 'A'),0) AS TOTENC,"));
    s.Add(QStringLiteral("ENC.FILPED, ENC.TIPPED, ENC.NUMPED, ENC.NUMITE,"));
    s.Add(QStringLiteral("IOR.VLRCUS / IOR.QTDITE AS IOR_VLRCUS_UNIT,"));
    s.Add(QStringLiteral("IOR.QTDITE AS IOR_QTDITE,"));
    s.Add(QStringLiteral("IOR.VLRPGT / IOR.QTDITE AS IOR_VLRPGT_UNIT,"));
    s.Add(QStringLiteral("IOR.QTDENT AS IOR_QTDENT,"));
    s.Add(QStringLiteral("ENC.DATOPE"));
    s.Add(QStringLiteral("  FROM ZV_IVEXIPE ENC LEFT JOIN ZV_IOR IOR ON IOR.CODFIL = ENC.FILPED"));
    s.Add(QStringLiteral("   AND IOR.TIPPED = ENC.TIPPED AND IOR.NUMPED = ENC.NUMPED AND IOR.NUMITE = ENC.NUMITE"));
    s.Add(QStringLiteral(" WHERE ENC.CODFIL = ") + filial);
    s.Add(QStringLiteral("   AND ENC.FILMAT = ") + filMat);
    s.Add(QStringLiteral("   AND ENC.CODMAT = ") + codMat);
    s.Add(QStringLiteral("   AND ENC.CODCOR = ") + cor);
    s.Add(QStringLiteral("   AND ENC.CODTAM = ") + tamanho);
    s.Add(QStringLiteral("   AND ENC.FLGEST = 'A'"));
    s.Add(QStringLiteral(" ORDER BY ENC.FILPED, ENC.TIPPED, ENC.NUMPED, ENC.NUMITE,"));
    s.Add(QStringLiteral("ENC.FILIVE, ENC.SEQIVE, ENC.NUMIVE, ENC.QTDENC"));
    pend.Open();
    if (pend.IsEmpty())
        return;

    double aberto = Arredonda4(Real(itens, "QTDITE") - Real(itens, "QTDCAN"));
    double total = Arredonda4(Real(pend, "TOTENC"));
    const QString vinculo = QStringLiteral("UPDATE ZV_IVEXIPE SET FILIPE = ") + filial + QStringLiteral(", NUMIPE = ")
        + QuotedStr(Campo(itens, "NUMPED")) + QStringLiteral(", ITEIPE = ") + LiteralNumerico(Campo(itens, "NUMITE"))
        + QStringLiteral("    , ");
    for (pend.First(); !pend.Eof() && aberto > 0 && total > 0; pend.Next()) {
        const QString chave = QStringLiteral(" WHERE CODFIL = ") + QuotedStr(Campo(pend, "CODFIL"))
            + QStringLiteral("\r\n   AND SEQUEN = ") + QuotedStr(Campo(pend, "SEQUEN"));
        const double quantidade = Arredonda4(Real(pend, "QTDENC"));
        if (quantidade > aberto) {
            // The row takes what is open; the rest waits as a new pending row.
            db->ExecSQL(vinculo + QStringLiteral("FLGEST = 'E' , QTDENC = ") + TextoReal(aberto)
                        + QStringLiteral("      \r\n") + chave);
            const bool temVenda = !Campo(pend, "FILIVE").isEmpty();
            const bool temPedido = !Campo(pend, "FILPED").isEmpty();
            const QString datope = pend.FieldByName(QStringLiteral("DATOPE")).IsNull()
                ? QStringLiteral("NULL")
                : QStringLiteral("TO_DATE(%1,'DD/MM/YYYY')")
                      .arg(QuotedStr(pend.FieldByName(QStringLiteral("DATOPE")).AsDate().toString(QStringLiteral("dd/MM/yyyy"))));
            QStringList valores;
            valores << filial;
            if (temVenda)
                valores << QuotedStr(Campo(pend, "FILIVE")) << QuotedStr(Campo(pend, "SEQIVE")) << QuotedStr(Campo(pend, "NUMIVE"));
            else
                valores << QStringLiteral("null") << QStringLiteral("null") << QStringLiteral("null");
            valores << QStringLiteral("'A'") << TextoReal(Arredonda4(quantidade - aberto)) << filMat << codMat << cor
                    << tamanho << QStringLiteral("AGORA()") << QStringLiteral("AGORA()") << datope;
            if (temPedido)
                valores << QuotedStr(Campo(pend, "FILPED")) << QuotedStr(Campo(pend, "TIPPED"))
                        << QuotedStr(Campo(pend, "NUMPED")) << QuotedStr(Campo(pend, "NUMITE"));
            else
                valores << QStringLiteral("null") << QStringLiteral("null") << QStringLiteral("null") << QStringLiteral("null");
            db->ExecSQL(QStringLiteral("INSERT INTO ZV_IVExIPE (CODFIL,FILIVE,SEQIVE,NUMIVE,FLGEST,QTDENC,FILMAT,CODMAT,"
                                       "CODCOR,CODTAM,ATU_EM,DATINC,DATOPE,FILPED,TIPPED,NUMPED,NUMITE)\r\nVALUES (")
                        + valores.join(QLatin1Char(',')) + QLatin1Char(')'));
            if (temPedido) {
                const QString argumentos = filial + QLatin1Char(',') + QuotedStr(Campo(pend, "FILPED")) + QLatin1Char(',')
                    + QuotedStr(Campo(pend, "TIPPED")) + QLatin1Char(',') + QuotedStr(Campo(pend, "NUMPED"))
                    + QLatin1Char(',') + LiteralNumerico(Campo(pend, "NUMITE"));
                db->ExecSQL(MontaExecucaoProcedure(QStringLiteral("PROCESSA_ENCOMENDA"), argumentos));
            }
            total = Arredonda4(total - aberto);
            aberto = 0;
        } else {
            db->ExecSQL(vinculo + QStringLiteral("FLGEST = 'E'   \r\n") + chave);
            aberto = Arredonda4(aberto - quantidade);
            total = Arredonda4(total - quantidade);
        }
    }
}

// The special-order rows an order's items can touch, read once for the whole order: the items
// linked to it, and the grade items (with the branch) that have pending rows or rows linked to
// it (a linked row freed by one item becomes pending for the items that follow). An item that
// is in neither has nothing to free and nothing to link, and costs no statement.
struct TEncomendasAlcance {
    QSet<QString> itensVinculados;
    QSet<QString> gradesPendentes;

    static QString Numero(const QString& v) { return QString::number(v.trimmed().toDouble(), 'f', 4); }
    static QString Grade(const QString& fil, const QString& filmat, const QString& codmat, const QString& cor, const QString& tam)
    {
        return fil.trimmed() + QLatin1Char('|') + filmat.trimmed() + QLatin1Char('|') + codmat.trimmed() + QLatin1Char('|')
            + Numero(cor) + QLatin1Char('|') + Numero(tam);
    }
    static QString Item(const QString& fil, const QString& ped, const QString& ite)
    {
        return fil.trimmed() + QLatin1Char('|') + ped.trimmed() + QLatin1Char('|') + Numero(ite);
    }

    // Empty when the items do not all belong to one order (then every item is looked at).
    bool Le(TZConnection* db, TZQuery& itens)
    {
        QString codfil, numped;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (codfil.isNull()) {
                codfil = Campo(itens, "CODFIL");
                numped = Campo(itens, "NUMPED");
            } else if (Campo(itens, "CODFIL") != codfil || Campo(itens, "NUMPED") != numped) {
                return false;
            }
        }
        if (codfil.isNull())
            return false;
        TZQuery q(db);
        q.SQL().Assign({QStringLiteral("SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILIPE, NUMIPE, ITEIPE, FLGEST"),
                        QStringLiteral("  FROM ZV_IVEXIPE"),
                        QStringLiteral(" WHERE (CODFIL = :CODFIL AND FLGEST = 'A')"),
                        QStringLiteral("    OR (FILIPE = :FILIPE AND NUMIPE = :NUMIPE)")});
        q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
        q.ParamByName(QStringLiteral("FILIPE")).SetAsString(codfil);
        q.ParamByName(QStringLiteral("NUMIPE")).SetAsString(numped);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            gradesPendentes.insert(Grade(Campo(q, "CODFIL"), Campo(q, "FILMAT"), Campo(q, "CODMAT"), Campo(q, "CODCOR"), Campo(q, "CODTAM")));
            if (!Campo(q, "FILIPE").isEmpty())
                itensVinculados.insert(Item(Campo(q, "FILIPE"), Campo(q, "NUMIPE"), Campo(q, "ITEIPE")));
        }
        return true;
    }

    bool Toca(TZQuery& itens) const
    {
        return itensVinculados.contains(Item(Campo(itens, "CODFIL"), Campo(itens, "NUMPED"), Campo(itens, "NUMITE")))
            || gradesPendentes.contains(Grade(Campo(itens, "CODFIL"), Campo(itens, "FILMAT"), Campo(itens, "CODMAT"),
                                              Campo(itens, "CODCOR"), Campo(itens, "CODTAM")));
    }
};

} // namespace

void AtualizaEncomendasPedido(const QString& tela, TZQuery& itens, const QString& novoStatus)
{
    TZConnection* db = ConexaoPadrao();
    TEncomendasAlcance alcance;
    const bool lido = alcance.Le(db, itens);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (!ItemAlterado(tela, itens))
            continue;
        if (lido && !alcance.Toca(itens))
            continue;
        LiberaVinculos(db, itens);
        if (novoStatus == QLatin1String("2") || novoStatus.isEmpty())
            VinculaPendentes(db, itens);
    }
    itens.First();
}
