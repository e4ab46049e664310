/*
 * Builds the lot search statement and holds the fixed lookups that go with it: a lot by its full
 * key, the lots of an item by number, a lot's stock, a supplier, a grade item and its reference.
 * MontaSqlLotes writes the search from the filter, and MontaPesquisa puts it in qrDin_Lote, which
 * stays closed until the caller opens it. The fixed queries get their text once in the
 * constructor; their methods close, bind and reopen them, so a result lasts until the next call of
 * the same method. ReferenciaItem is the exception, as it closes its query again and returns plain
 * text.
 */
#include "ZVDLCLOT.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmAchaLot* dmAchaLot = nullptr;

TdmAchaLot* CriaDmAchaLot()
{
    // The destructor resets the pointer, so a call after the module is destroyed builds a new one.
    if (!dmAchaLot)
        dmAchaLot = new TdmAchaLot();
    return dmAchaLot;
}

static TRegistraCriacaoInicial s_registro(300, "dmAchaLot", [](QObject*) -> QObject* { return CriaDmAchaLot(); });

namespace {
// The balance item of the grade item whose reference (or key) the condition names:
// "FROM ... WHERE <condicao>" lines with the aliases IPR (the item) and IPR2 (its balance item).
QStringList ItemSaldo()
{
    // CODSAL of the item's CODSUB row decides whose balance counts. With CODTAM 42 and a null
    // CODSAL the item is its own balance item; with CODSAL 1 it is the item of the same FILMAT,
    // CODMAT and CODCOR whose CODTAM is 1. The joins are inner, so an item without a matching
    // TD_SUB row, or whose balance item does not exist, gives no row.
    return {QStringLiteral("FROM TV_IPR IPR INNER JOIN TD_SUB DSUB ON IPR.CODSUB = DSUB.CODTAB"),
            QStringLiteral("INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPR.FILMAT"),
            QStringLiteral("AND IPR2.CODMAT = IPR.CODMAT"),
            QStringLiteral("AND IPR2.CODCOR = IPR.CODCOR"),
            QStringLiteral("AND IPR2.CODTAM = CASE WHEN DSUB.CODSAL IS NULL THEN IPR.CODTAM ELSE DSUB.CODSAL END")};
}
} // namespace

// ------------------------------------------------------------------ rules

QStringList ItensOrdemLote()
{
    // The position of each text is the index OrdemLote receives, so both must change together.
    return {QStringLiteral("Fornecedor, Referência de Grade e Número do Lote"),
            QStringLiteral("Referência de Grade, Fornecedor"), QStringLiteral("Fornecedor, Número de Lote")};
}

// Index 0 and unknown indexes take the default order. The columns used here must also be in the
// select list of MontaSqlLotes, since a SELECT DISTINCT can only be sorted by what it selects.
QString OrdemLote(int indice)
{
    switch (indice) {
    case 1:
        return QStringLiteral("IPR.REFPRO, LOT.FILFOR, LOT.CODFOR");
    case 2:
        return QStringLiteral("LOT.FILFOR, LOT.CODFOR, LOT.NUMLOT");
    default:
        return QStringLiteral("LOT.FILFOR, LOT.CODFOR, IPR.REFPRO, LOT.NUMLOT");
    }
}

// Looks at the values alone and ignores the ticks. Texts joined before trimming count as blank
// only when all their parts are blank, and a single valid date is enough to make the filter
// non-empty.
bool FiltroLoteVazio(const TFiltroLote& f)
{
    return f.referencia.trimmed().isEmpty() && (f.filFor + f.codFor).trimmed().isEmpty()
           && (f.serie + f.numero + f.subserie).trimmed().isEmpty() && f.numLot.trimmed().isEmpty()
           && !f.inicial.isValid() && !f.final.isValid();
}

void MontaSqlLotes(TSqlAdd& sql, const TFiltroLote& f)
{
    // The purchase joins are there for the purchase filter, and are outer joins so that lots
    // without a purchase stay in the list. A lot found on three ZV_ICO rows comes out of them
    // three times; no ICO or COM column is selected, so the copies are equal and DISTINCT leaves
    // one.
    for (const char* l :
         {"SELECT TAB.*", "FROM", "(", "SELECT DISTINCT IPR.REFPRO,", "IPR.DESMAT,", "IPR.ESPMAT,", "IPR.NOMDIV,",
          "IPR.NOMSUB,", "LOT.CODFIL,", "LOT.SEQUEN,", "LOT.FILFOR,", "LOT.CODFOR,", "LOT.NUMLOT,", "LOT.DATVAL,",
          "LOT.TONALI,", "LOT.TAMANH,", "LOT.FLGPON,", "LOT.PERABA,", "VFOR.NOMCLI AS NOMFOR,", "VFOR.ULTNOM AS ULTNOMFOR,",
          "LOT.LOTATI", "FROM ZV_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT", "AND IPR.CODMAT = LOT.CODMAT",
          "AND IPR.CODCOR = LOT.CODCOR", "AND IPR.CODTAM = LOT.CODTAM", "INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR",
          "AND VFOR.CODCLI = LOT.CODFOR", "LEFT JOIN ZV_ICO ICO  ON  ICO.FILLOT = LOT.CODFIL",
          "AND  ICO.SEQLOT = LOT.SEQUEN", "LEFT JOIN ZV_COM COM  ON  COM.CODFIL = ICO.CODFIL",
          "AND  COM.SEQUEN = ICO.SEQUEN", "WHERE 1=1"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    if (f.produto && !f.referencia.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia);
    // The supplier key has two parts; with either one blank the filter is skipped rather than
    // applied by half.
    if (f.fornecedor && !f.filFor.trimmed().isEmpty() && !f.codFor.trimmed().isEmpty()) {
        sql.AdicionaLinhaValor(QStringLiteral("AND LOT.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), f.filFor);
        sql.AdicionaLinhaValor(QStringLiteral("AND LOT.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), f.codFor);
    }
    if (f.lote && !f.numLot.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND LOT.NUMLOT = :NUMLOT"), QStringLiteral("NUMLOT"), f.numLot);
    // Each part filters on its own, so a note number alone is enough. Any of these conditions also
    // removes lots without a purchase, because their COM columns are null.
    if (f.compra) {
        if (!f.serie.trimmed().isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND COM.CODSER = :CODSER"), QStringLiteral("CODSER"), f.serie);
        if (!f.subserie.trimmed().isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND COM.SUBSER = :SUBSER"), QStringLiteral("SUBSER"), f.subserie);
        if (!f.numero.trimmed().isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND COM.NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), f.numero);
    }
    if (f.validade && f.inicial.isValid() && f.final.isValid())
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("LOT.DATVAL"), f.inicial, f.final));
    // The sum runs over the lot's TV_SLT rows: 5 and -5 give 0 and the lot is left out. COALESCE
    // turns the null sum of a lot without rows into 0, which is left out too.
    if (f.somenteSaldoPositivo)
        for (const char* l : {"AND (SELECT COALESCE(SUM(SLT.QTDEST),0)", "FROM TV_SLT SLT", "WHERE SLT.FILLOT = LOT.CODFIL",
                              "AND SLT.SEQLOT = LOT.SEQUEN", ") > 0"})
            sql.AdicionaLinha(QString::fromLatin1(l));
    if (!f.lotesInativos)
        sql.AdicionaLinha(QStringLiteral("AND LOT.LOTATI = 'T'"));
    // The order must stay inside the parentheses, where the aliases IPR and LOT exist; outside
    // them only TAB is known.
    sql.AdicionaLinha(QStringLiteral("ORDER BY ") + OrdemLote(f.ordem));
    sql.AdicionaLinha(QStringLiteral(") TAB"));
}

// ------------------------------------------------------------------ data module

TdmAchaLot::TdmAchaLot(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaLot"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome, std::initializer_list<QString> linhas) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        for (const QString& l : linhas)
            q->SQL().Add(l);
        return q;
    };
    // Until the first search the query has the columns of ZV_LOT and, through the false condition,
    // no rows.
    qrDin_Lote = nova("qrDin_Lote", {QStringLiteral("SELECT * FROM ZV_LOT"), QStringLiteral("WHERE 1=0")});
    // Changes to the result rows are held in memory and not sent to the database as they are
    // posted.
    qrDin_Lote->CachedUpdates = true;
    qr_Fornecedor = nova("qr_Fornecedor", {QStringLiteral("SELECT NOMCLI, ULTNOM FROM ZV_CLI"),
                                           QStringLiteral("WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    // The reference is matched on IPR but the columns come from IPR2, so the REFPRO returned can
    // differ from the one asked for when the item's balance is kept under another CODTAM.
    qr_Grade = nova("qr_Grade", {QStringLiteral("SELECT IPR2.REFPRO, IPR2.FILMAT, IPR2.CODMAT, IPR2.CODCOR, IPR2.CODTAM,"),
                                 QStringLiteral("IPR2.NOMDIV, IPR2.NOMSUB, IPR2.DESMAT, IPR2.ESPMAT")});
    for (const QString& l : ItemSaldo())
        qr_Grade->SQL().Add(l);
    qr_Grade->SQL().Add(QStringLiteral("WHERE IPR.REFPRO = :REFPRO"));
    // Does not test LOTATI, so inactive lots are found as well, unlike in qr_BuscasNumLot.
    qrBuscas = nova("qrBuscas", {QStringLiteral("SELECT LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, IPR.REFPRO, LOT.NUMLOT"),
                                 QStringLiteral("FROM ZV_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT"),
                                 QStringLiteral("AND IPR.CODMAT = LOT.CODMAT"), QStringLiteral("AND IPR.CODCOR = LOT.CODCOR"),
                                 QStringLiteral("AND IPR.CODTAM = LOT.CODTAM"), QStringLiteral(" WHERE LOT.CODFIL = :CODFIL"),
                                 QStringLiteral("AND LOT.FILFOR = :FILFOR"), QStringLiteral("AND LOT.CODFOR = :CODFOR"),
                                 QStringLiteral("AND IPR.REFPRO = :REFPRO"), QStringLiteral("AND LOT.NUMLOT = :NUMLOT")});
    // The text stops inside an open subselect, which the loop below completes; the lines only make
    // a valid statement together and in this order.
    qr_BuscasNumLot = nova(
        "qr_BuscasNumLot",
        {QStringLiteral("SELECT LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, IPR.REFPRO, LOT.NUMLOT, LOT.PERABA,"),
         QStringLiteral("VFOR.NOMCLI, VFOR.ULTNOM, LOT.FLGPON"),
         QStringLiteral("FROM ZV_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT"),
         QStringLiteral("AND IPR.CODMAT = LOT.CODMAT"), QStringLiteral("AND IPR.CODCOR = LOT.CODCOR"),
         QStringLiteral("AND IPR.CODTAM = LOT.CODTAM"), QStringLiteral("INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR"),
         QStringLiteral("AND VFOR.CODCLI = LOT.CODFOR"), QStringLiteral("WHERE IPR.REFPRO = ("),
         QStringLiteral("SELECT IPR2.REFPRO")});
    // The same balance item rule as ItemSaldo, written out again with the alias IPRI because IPR
    // already names the outer query's item. A change to the rule has to be made in both places.
    for (const char* l : {"FROM TV_IPR IPRI INNER JOIN TD_SUB DSUB ON IPRI.CODSUB = DSUB.CODTAB",
                          "INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPRI.FILMAT", "AND IPR2.CODMAT = IPRI.CODMAT",
                          "AND IPR2.CODCOR = IPRI.CODCOR",
                          "AND IPR2.CODTAM = CASE WHEN DSUB.CODSAL IS NULL THEN IPRI.CODTAM ELSE DSUB.CODSAL END",
                          "WHERE IPRI.FILMAT = :FILMAT", "AND IPRI.CODMAT = :CODMAT", "AND IPRI.CODCOR = :CODCOR",
                          "AND IPRI.CODTAM = :CODTAM)", "AND LOT.NUMLOT = :NUMLOT", "and LOT.LOTATI = 'T'"})
        qr_BuscasNumLot->SQL().Add(QString::fromLatin1(l));
    // The parameter CODFIL is the lot's branch, compared with FILLOT, while the selected
    // SLT.CODFIL is the branch of the balance row. Negative balances are shown; rows with zero
    // stock are hidden even when RESERV is not zero.
    qr_SaldoLote = nova("qr_SaldoLote", {QStringLiteral("SELECT SLT.CODFIL, SLT.QTDEST, SLT.RESERV, MUL.DESMUL"),
                                         QStringLiteral("FROM TV_SLT SLT INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL"),
                                         QStringLiteral("WHERE SLT.FILLOT = :CODFIL"), QStringLiteral("AND SLT.SEQLOT = :SEQUEN"),
                                         QStringLiteral("AND SLT.QTDEST <> 0"),
                                         QStringLiteral("ORDER BY SLT.CODFIL, SLT.SEQUEN")});
    qr_Referencia = nova("qr_Referencia", {QStringLiteral("SELECT IPR.REFPRO"), QStringLiteral("FROM TV_IPR IPR"),
                                           QStringLiteral(" WHERE IPR.FILMAT = :FILMAT"),
                                           QStringLiteral("AND IPR.CODMAT = :CODMAT"),
                                           QStringLiteral("AND IPR.CODCOR = :CODCOR"),
                                           QStringLiteral("AND IPR.CODTAM = :CODTAM")});
}

TdmAchaLot::~TdmAchaLot()
{
    if (dmAchaLot == this)
        dmAchaLot = nullptr;
}

// All five values must match. The query stays open afterwards, so the caller can read the lot's
// SEQUEN from it.
bool TdmAchaLot::BuscaLote(const QString& codfil, const QString& filfor, const QString& codfor, const QString& refpro,
                           const QString& numlot)
{
    qrBuscas->Close();
    qrBuscas->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qrBuscas->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    qrBuscas->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    qrBuscas->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    qrBuscas->ParamByName(QStringLiteral("NUMLOT")).SetAsString(numlot);
    qrBuscas->Open();
    return !qrBuscas->IsEmpty();
}

void TdmAchaLot::AbreLotesItem(const QString& filmat, const QString& codmat, const QString& codcor,
                               const QString& codtam, const QString& numlot)
{
    qr_BuscasNumLot->Close();
    qr_BuscasNumLot->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    qr_BuscasNumLot->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    // The two codes arrive as text but are bound as numbers: " 12 " becomes 12, and a blank or
    // non-numeric text becomes 0 instead of failing.
    qr_BuscasNumLot->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor.trimmed().toLongLong());
    qr_BuscasNumLot->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam.trimmed().toLongLong());
    qr_BuscasNumLot->ParamByName(QStringLiteral("NUMLOT")).SetAsString(numlot);
    qr_BuscasNumLot->Open();
}

// Takes the lot's own key, CODFIL and SEQUEN of ZV_LOT, and can list balances of several branches.
void TdmAchaLot::AbreSaldo(const QString& codfil, const QString& sequen)
{
    qr_SaldoLote->Close();
    qr_SaldoLote->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qr_SaldoLote->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    qr_SaldoLote->Open();
}

void TdmAchaLot::AbreFornecedor(const QString& filcli, const QString& codcli)
{
    qr_Fornecedor->Close();
    qr_Fornecedor->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qr_Fornecedor->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qr_Fornecedor->Open();
}

// False when the reference is unknown and also when its balance item cannot be reached through the
// joins of ItemSaldo. On true the balance item's row is open in qr_Grade.
bool TdmAchaLot::AbreGrade(const QString& refpro)
{
    qr_Grade->Close();
    qr_Grade->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    qr_Grade->Open();
    return !qr_Grade->IsEmpty();
}

QString TdmAchaLot::ReferenciaItem(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    qr_Referencia->Close();
    qr_Referencia->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    qr_Referencia->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    qr_Referencia->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    qr_Referencia->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    qr_Referencia->Open();
    // Read before the query is closed below; an unknown key gives an empty text.
    const QString r = qr_Referencia->IsEmpty() ? QString() : qr_Referencia->FieldByName(QStringLiteral("REFPRO")).AsString();
    qr_Referencia->Close();
    return r;
}

void TdmAchaLot::MontaPesquisa(const TFiltroLote& f)
{
    // Closed before its statement is rewritten; the rows of the previous search are gone from here
    // on, even if the caller never opens the new one.
    qrDin_Lote->Close();
    TSqlAdd sql(qrDin_Lote);
    MontaSqlLotes(sql, f);
}
