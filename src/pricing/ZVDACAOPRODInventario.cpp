// The product-action module's mode 1: the statements of a new inventory count.
#include "ZVDACAOPROD.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

// A list entry's code as the numeric column takes it.
QVariant CodigoNumerico(const QVariant& v) { return v.toString().trimmed().toLongLong(); }

// Producer, department and classes over the product's columns (`prefixo` "PRO." in the
// items' statement, none over TV_SLE).
void AdicionaFiltrosProduto(TSqlAdd& sql, const TFiltroAcaoProd& f, const TFiltrosAplicados& a, const QString& prefixo)
{
    // The prefix goes before the column but not into the parameter: "PRO." gives "AND PRO.FILMAR =
    // :FILMAR", an empty prefix "AND FILMAR = :FILMAR". With a single product chosen
    // FiltrosAplicaveis has switched these flags off, and nothing is added.
    if (a.produtor) {
        sql.AdicionaLinhaValor(QStringLiteral("AND %1FILMAR = :FILMAR").arg(prefixo), QStringLiteral("FILMAR"), f.filialProdutor);
        sql.AdicionaLinhaValor(QStringLiteral("AND %1CODMAR = :CODMAR").arg(prefixo), QStringLiteral("CODMAR"),
                               PreencheEsquerda(f.codigoProdutor, QLatin1Char(' '), 6));
    }
    if (a.departamento)
        sql.AdicionaLinhaValor(QStringLiteral("AND %1DEPART = :DEPART").arg(prefixo), QStringLiteral("DEPART"),
                               CodigoNumerico(f.departamento));
    for (int i = 0; i < 4; ++i)
        if (a.classes[i]) {
            const QString p = QStringLiteral("CLASS%1").arg(i + 1);
            // Both texts go into a single arg call: %1 is the prefix and %2 the name, used twice,
            // so the second class gives "AND PRO.CLASS2 = :CLASS2".
            sql.AdicionaLinhaValor(QStringLiteral("AND %1%2 = :%2").arg(prefixo, p), p, CodigoNumerico(f.classes[i]));
        }
}

// The supplier's products: `chave` is the product key of the outer statement.
void AdicionaFiltroFornecedor(TSqlAdd& sql, const TFiltroAcaoProd& f, const QString& chave, const QString& chaveProduto)
{
    // The two key expressions must join the same columns in the same way. Inside the sub-select
    // PRO is a new alias that hides the PRO of the items' statement, so chaveProduto refers to the
    // supplier's product and not to the outer row.
    sql.AdicionaLinha(QStringLiteral("AND %1 IN").arg(chave));
    sql.AdicionaLinha(QStringLiteral("(SELECT %1").arg(chaveProduto));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PRO PRO"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_PXF PXF ON PXF.FILMAT = PRO.FILMAT AND PXF.CODMAT = PRO.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    sql.AdicionaLinhaValor(QStringLiteral("AND PXF.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), f.filialFornecedor);
    sql.AdicionaLinhaValor(QStringLiteral("AND PXF.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), f.codigoFornecedor);
    sql.AdicionaLinha(QStringLiteral(")"));
}

// Call it after TemSubEstoque has said yes: a null value would turn into 0 and be taken for a
// sub-stock code.
QVariant SubEstoque(const TInventarioNovo& inv) { return CodigoNumerico(inv.subEstoque); }
bool TemSubEstoque(const TInventarioNovo& inv)
{
    // An invalid, null or blank value means every sub-stock; a code of 0 counts as a choice.
    return inv.subEstoque.isValid() && !inv.subEstoque.isNull() && !inv.subEstoque.toString().trimmed().isEmpty();
}

// The balance rows of the branch that pass the filters, summed per grade item.
void MontaSqlSaldosInventario(TSqlAdd& sql, const TFiltroAcaoProd& f, const TInventarioNovo& inv)
{
    const TFiltrosAplicados a = FiltrosAplicaveis(f);
    // An item held in two sub-stocks with 3 and 4 pieces becomes one row with 7. SUM skips nulls
    // by itself; the COALESCE matters when all the reserves of an item are null, giving 0 instead
    // of null.
    sql.AdicionaLinha(QStringLiteral("SELECT SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM, SUM(SLE.QTDEST) AS QTDEST, "
                                     "SUM(COALESCE(SLE.RESERV,0)) AS RESERV"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_SAL SLE  INNER JOIN ZV_PRO PRO ON SLE.FILMAT = PRO.FILMAT AND SLE.CODMAT = PRO.CODMAT"));
    // Outer joins: a size without a subdivision item is counted, not left out unseen.
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_SUB SUB ON SUB.CODITE = CAST(SLE.CODTAM AS VARCHAR(10))"));
    sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB"));
    // Joined just for a brand filter: as an inner join it would otherwise drop the products that
    // have no matching brand row.
    sql.AdicionaLinhaSe(QStringLiteral("INNER JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR  "
                                       "AND MAR.ITEMAR = PRO.ITEMAR"),
                        a.marcaInicia || a.marcaContem);
    // Supplies GRAATI for the test of inactive items below. A balance row without its grade item
    // is left out by this join, whatever the filters.
    sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_GRA GRA ON GRA.FILMAT = SLE.FILMAT AND GRA.CODMAT = SLE.CODMAT "
                                     "AND GRA.CODCOR = SLE.CODCOR AND GRA.CODTAM = SLE.CODTAM"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE SLE.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), inv.filial);
    // Packaging control: a subdivision item whose balance is kept under another size.
    sql.AdicionaLinha(QStringLiteral("AND COALESCE(DSUB.CODSAL,SLE.CODTAM) = SLE.CODTAM"));
    // Without a sub-stock the condition is skipped and the sums run over all sub-stocks of the
    // branch.
    if (TemSubEstoque(inv))
        sql.AdicionaLinhaValor(QStringLiteral("AND SLE.CODMUL = :CODMUL "), QStringLiteral("CODMUL"), SubEstoque(inv));
    if (a.marcaInicia)
        sql.AdicionaLinhaValor(QStringLiteral("AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"), f.marcaInicia + QLatin1Char('%'));
    if (a.marcaContem)
        sql.AdicionaLinhaValor(QStringLiteral("AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
                               QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
    // Kits.
    sql.AdicionaLinha(QStringLiteral("AND COALESCE(PRO.NUMITE,0) = 0"));
    // The limit has to stand before GROUP BY, where it counts balance rows not yet summed. With a
    // quantity of 5, an item present in two sub-stocks can use up two of the five and leave four
    // items. An empty limit adds no line.
    if (inv.quantidade > 0) {
        QString limite;
        MontaLimiteLinhas(inv.quantidade, 'O', limite);
        sql.AdicionaLinhaSe(limite, !limite.isEmpty());
    }
    // The sample stands in for the conditions of the else branch; those written above hold in both
    // cases. inv.amostra must already be filled, since a bare AND would break the statement, and
    // it names the alias SLE of this SELECT.
    if (inv.auditoria) {
        sql.AdicionaLinha(QStringLiteral("AND ") + inv.amostra);
    } else {
        if (a.produto) {
            sql.AdicionaLinhaValor(QStringLiteral("AND SLE.FILMAT = :FILMAT"), QStringLiteral("FILMAT"), f.filialProduto);
            sql.AdicionaLinhaValor(QStringLiteral("AND SLE.CODMAT = :CODMAT"), QStringLiteral("CODMAT"), f.codigoProduto);
        }
        AdicionaFiltrosProduto(sql, f, a, QStringLiteral("PRO."));
        // A null GRAATI or SIGNAT fails these comparisons too, so such items are counted only when
        // inactive products are asked for.
        if (!f.desativados) {
            sql.AdicionaLinha(QStringLiteral("AND GRA.GRAATI = 'T'"));
            sql.AdicionaLinha(QStringLiteral("AND PRO.SIGNAT >= 0"));
        }
        // The COALESCE on both sides keeps a key with a null half comparable; on databases where
        // joining with null gives null it would match nothing.
        if (a.fornecedor)
            AdicionaFiltroFornecedor(sql, f, QStringLiteral("COALESCE(SLE.FILMAT,'')||COALESCE(SLE.CODMAT,'')"),
                                     QStringLiteral("COALESCE(PRO.FILMAT,'')||COALESCE(PRO.CODMAT,'')"));
    }
    // The grouping columns are exactly those selected without SUM; a column added to the SELECT
    // must be added here as well.
    sql.AdicionaLinha(QStringLiteral("GROUP BY SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM "));
    // The items numbered in the products' order.
    sql.AdicionaLinha(QStringLiteral("ORDER BY SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.CODTAM"));
}

} // namespace

// ------------------------------------------------------------------------------ rules

QString ProblemasInventarioNovo(const QString& titulo, const QVariant& subEstoque, bool todosSubEstoques)
{
    QStringList problemas;
    if (titulo.trimmed().isEmpty())
        problemas << QStringLiteral("Título do Inventário não informado!");
    // The same test as TemSubEstoque, on a bare value. The two must agree, or a page accepted here
    // could be stored with another meaning of "no sub-stock". Without a choice the user must have
    // asked for all sub-stocks explicitly.
    const bool semSubEstoque = !subEstoque.isValid() || subEstoque.isNull() || subEstoque.toString().trimmed().isEmpty();
    if (semSubEstoque && !todosSubEstoques)
        problemas << QStringLiteral("Você deve escolher um substoque para realizar o inventário!");
    return problemas.join(QStringLiteral("\r\n"));
}

void MontaSqlItensInventario(TSqlAdd& sql, const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum)
{
    sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_IIN (NUMITE, FILMAT,CODMAT, CODCOR, CODTAM, QTDEST, RESERV, CODFIL, SEQUEN)"));
    // The number is taken outside the sub-select, after grouping and sorting, so it counts grade
    // items in product order and not balance rows. CODFIL is also a parameter of the inner
    // statement; both places bind inv.filial and must go on doing so, because they share the name.
    sql.AdicionaLinhaValores(QStringLiteral("SELECT %1 AS NUMITE, TAB.FILMAT, TAB.CODMAT, TAB.CODCOR, TAB.CODTAM, TAB.QTDEST, "
                                            "TAB.RESERV, CAST(:CODFIL AS VARCHAR(3)), CAST(:SEQUEN AS VARCHAR(10))")
                                 .arg(MontaExpressaoRownum(sequenciaRownum)),
                             {{QStringLiteral("CODFIL"), inv.filial}, {QStringLiteral("SEQUEN"), inv.numero}});
    sql.AdicionaLinha(QStringLiteral("FROM ( "));
    MontaSqlSaldosInventario(sql, f, inv);
    sql.AdicionaLinha(QStringLiteral(") TAB    "));
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1 "));
    // The counterpart of the limit inside the sub-select. Here the rows are already summed, so a
    // quantity of 5 means five grade items.
    if (inv.quantidade > 0) {
        QString limite;
        MontaLimiteLinhas(inv.quantidade, 'P', limite);
        sql.AdicionaLinhaSe(limite, !limite.isEmpty());
    }
}

void MontaSqlCandidatosAuditoria(TSqlAdd& sql, const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum)
{
    const TFiltrosAplicados a = FiltrosAplicaveis(f);
    // SEQROWNUM is an extra column that CandidatosAuditoria does not read; it takes SEQUEN alone.
    sql.AdicionaLinha(QStringLiteral("SELECT %1 as SEQROWNUM, SEQUEN  ").arg(MontaExpressaoRownum(sequenciaRownum)));
    sql.AdicionaLinha(QStringLiteral("FROM TV_SLE"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE CODFIL = :CODFIL "), QStringLiteral("CODFIL"), inv.filial);
    if (TemSubEstoque(inv))
        sql.AdicionaLinhaValor(QStringLiteral("AND CODMUL = :CODMUL"), QStringLiteral("CODMUL"), SubEstoque(inv));
    if (a.produto) {
        sql.AdicionaLinhaValor(QStringLiteral("AND FILMAT = :FILMAT"), QStringLiteral("FILMAT"), f.filialProduto);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODMAT = :CODMAT"), QStringLiteral("CODMAT"), f.codigoProduto);
    }
    AdicionaFiltrosProduto(sql, f, a, QString());
    // Inactive products have to be left out at this point: once the sample is drawn, the items'
    // statement does not test SIGNAT again.
    sql.AdicionaLinhaSe(QStringLiteral("AND SIGNAT >= 0"), !f.desativados);
    if (a.fornecedor)
        AdicionaFiltroFornecedor(sql, f, QStringLiteral("FILMAT||CODMAT"), QStringLiteral("PRO.FILMAT||PRO.CODMAT"));
}

QStringList SorteiaAmostra(QStringList candidatos, int quantidade, quint32 semente)
{
    // Distinct, non-empty: an empty or repeated value could never complete the sample.
    QStringList validos;
    // The set finds the repeats and the list keeps the order of arrival, which a QSet does not
    // preserve.
    QSet<QString> vistos;
    for (const QString& c : candidatos)
        if (!c.trimmed().isEmpty() && !vistos.contains(c)) {
            vistos.insert(c);
            validos << c;
        }
    // Besides returning everything when the sample would take it all, this keeps the loop below
    // from running past the list. A quantity of 0 or less with candidates present goes on and
    // gives an empty sample.
    if (quantidade >= validos.size())
        return validos;
    // Drawn without replacement: every value left has the same chance at each draw.
    QRandomGenerator gerador(semente);
    // Positions are shuffled instead of the values, so that the candidates' order can be restored
    // afterwards.
    QList<int> indices(validos.size());
    std::iota(indices.begin(), indices.end(), 0);
    QList<int> escolhidos;
    for (int i = 0; i < quantidade; ++i) {
        // Picks among the positions not yet drawn. With 5 candidates and i = 1, bounded(4) gives 0
        // to 3 and j is 1 to 4. The swap moves the drawn position to the front: if the first draw
        // was 3, the list becomes 3,1,2,0,4 and later draws choose from 1,2,0,4.
        const int j = i + int(gerador.bounded(quint32(indices.size() - i)));
        std::swap(indices[i], indices[j]);
        escolhidos << indices[i];
    }
    std::sort(escolhidos.begin(), escolhidos.end());
    QStringList r;
    for (int i : escolhidos)
        r << validos[i];
    return r;
}

QString CondicaoAmostraAuditoria(const QStringList& sequencias)
{
    // IN with an empty list is not valid SQL, and leaving the condition out would count the whole
    // branch.
    if (sequencias.isEmpty())
        return QStringLiteral("1 = 0 ");
    constexpr int kLimiteLista = 1000;
    QStringList listas;
    // 2500 values give lists of 1000, 1000 and 500; mid stops at the end of the list by itself.
    for (int i = 0; i < sequencias.size(); i += kLimiteLista) {
        QStringList valores;
        for (const QString& s : sequencias.mid(i, kLimiteLista))
            valores << QuotedStr(s);
        listas << QStringLiteral("SLE.SEQUEN IN(") + valores.join(QLatin1Char(',')) + QStringLiteral(") ");
    }
    if (listas.size() == 1)
        return listas.first();
    // The caller puts AND in front, and AND binds tighter than OR. Without the parentheses the
    // branch and the other conditions would restrict just the first list, and the remaining lists
    // would bring in rows from outside them.
    return QLatin1Char('(') + listas.join(QStringLiteral("OR ")) + QStringLiteral(") ");
}

QString CondicaoInventarioAberto(const TInventarioNovo& inv)
{
    // The values are written as quoted literals because the result is a piece of text with no
    // query to bind to. Passing both in one arg call keeps a "%2" inside the first value from
    // being replaced.
    QString c = QStringLiteral("IIN.CODFIL = %1 AND IIN.SEQUEN = %2").arg(QuotedStr(inv.filial), QuotedStr(inv.numero));
    if (TemSubEstoque(inv))
        c += QStringLiteral(" AND aINV.CODMUL = %1").arg(QuotedStr(SubEstoque(inv).toString()));
    return c;
}

// ------------------------------------------------------------------------------ module

QString TdmAcaoProd::ProximoNumeroInventario()
{
    // The number is read before the query is closed for its next use. "57" comes back with eight
    // blanks before it, the form that the header, the items and the count must all use to find
    // each other.
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    sql.AdicionaLinha(MontaSqlSequencia(QStringLiteral("SqInv")));
    qrDin_Produto->Open();
    const QString numero = qrDin_Produto->FieldByName(QStringLiteral("SEQUEN")).AsString();
    qrDin_Produto->Close();
    return PreencheEsquerda(numero, QLatin1Char(' '), 10);
}

void TdmAcaoProd::InsereCabecalhoInventario(const TInventarioNovo& inv)
{
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    sql.AdicionaLinha(QStringLiteral("INSERT INTO ZV_INV (CODFIL, SEQUEN, TITINV, FILCRI, CODCRI, FLGEST, CODMUL)"));
    // Without a sub-stock an explicit null is bound; SubEstoque alone would store 0. inv.numero
    // must already hold the value from ProximoNumeroInventario.
    sql.AdicionaLinhaValores(QStringLiteral("VALUES (:CODFIL, :SEQUEN, :TITINV, :FILCRI, :CODCRI, 'A', :CODMUL)"),
                             {{QStringLiteral("CODFIL"), inv.filial},
                              {QStringLiteral("SEQUEN"), inv.numero},
                              {QStringLiteral("TITINV"), inv.titulo},
                              {QStringLiteral("FILCRI"), inv.filialUsuario},
                              {QStringLiteral("CODCRI"), inv.codigoUsuario},
                              {QStringLiteral("CODMUL"), TemSubEstoque(inv) ? SubEstoque(inv) : QVariant()}});
    qrDin_Produto->ExecSQL();
}

void TdmAcaoProd::InsereItensInventario(const TFiltroAcaoProd& f, const TInventarioNovo& inv, int sequenciaRownum)
{
    // Opens no transaction of its own, unlike ProgramaReajuste: the header and the items belong to
    // the caller's, so that they are kept or undone together.
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    MontaSqlItensInventario(sql, f, inv, sequenciaRownum);
    qrDin_Produto->ExecSQL();
}

int TdmAcaoProd::ContaItensInventario(const TInventarioNovo& inv)
{
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS CONT"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_IIN"));
    sql.AdicionaLinhaValores(QStringLiteral("WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
                             {{QStringLiteral("CODFIL"), inv.filial}, {QStringLiteral("SEQUEN"), inv.numero}});
    qrDin_Produto->Open();
    // COUNT returns one row even when the inventory has no items, so the field can be read without
    // testing for an empty result.
    const int n = int(qrDin_Produto->FieldByName(QStringLiteral("CONT")).AsInteger());
    qrDin_Produto->Close();
    return n;
}

QStringList TdmAcaoProd::CandidatosAuditoria(const TFiltroAcaoProd& f, const TInventarioNovo& inv)
{
    TZConnection* conexao = qrDin_UsoGeral->Connection();
    // The row-number sequence is created on the connection that the query uses, and before the
    // statement that names it. It is removed only after the rows are read and the query is closed,
    // as the statement may draw from it while rows are being fetched.
    const int sequencia = CriaSequenciaRownumUni(conexao);
    qrDin_UsoGeral->Close();
    TSqlAdd sql(qrDin_UsoGeral);
    MontaSqlCandidatosAuditoria(sql, f, inv, sequencia);
    qrDin_UsoGeral->Open();
    QStringList r;
    for (qrDin_UsoGeral->First(); !qrDin_UsoGeral->Eof(); qrDin_UsoGeral->Next())
        r << qrDin_UsoGeral->FieldByName(QStringLiteral("SEQUEN")).AsString();
    qrDin_UsoGeral->Close();
    ApagaSequenciaRownumUni(sequencia, conexao);
    // The draw depends on the seed only, not on the order the server returns the rows in.
    std::sort(r.begin(), r.end());
    return r;
}
