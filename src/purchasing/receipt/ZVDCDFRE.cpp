/*
 * Holds the datasets of the freight bill (a row of ZV_COM, read through TV_CMP), of the purchases
 * linked to it by FILFRE and SEQFRE, of its instalments and of its two sets of centre rows, and
 * writes them together. A bill is opened by key or by sequence, edited in the caches, and saved by
 * GravaNovo or GravaExistente in one transaction. The save also spreads the freight over the
 * purchases' items with SQL that finds them through the stored links, so the links must be in the
 * database first. Many methods share the query m_temp, so each must finish reading it before
 * calling another.
 */
#include "ZVDCDFRE.h"

#include "ZVUCDComum.h"
#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QScopeGuard>

TdmFrete* dmFrete = nullptr;

// Creates the module at the first call and hands out the same instance afterwards. The destructor
// sets dmFrete back to null, so a call after destruction builds a new module instead of returning
// a dead pointer.
TdmFrete* CriaDmFrete()
{
    if (!dmFrete)
        dmFrete = new TdmFrete();
    return dmFrete;
}

using namespace ZVRegistro;

// The start-up registration goes through CriaDmFrete, so code that asked for the module earlier
// and the registration end up with one instance.
static TRegistraCriacaoInicial s_registro(460, "dmFrete", [](QObject*) -> QObject* { return CriaDmFrete(); });

namespace {
QString N(const char* nome) { return QString::fromLatin1(nome); }

// The columns the window writes, in the insert's order (SEQUEN is given by the database).
QStringList ColunasInsercao()
{
    // The modify statement is built from this list too, less CODFIL and ATU_EM, so a column added
    // here is normally written both on insert and on change. TITCTA and FATNUMNOT, which the
    // selection takes from joined tables, must stay out.
    return ListaColunas("CODFIL, FILFOR, CODFOR, CODSER, NUMNOT, DATOPE, FLGEST, ATU_EM, DATCMP, QTDTOT, VLRTOT, NOTESP,"
                 "OUTTAX, DESCON, VLRLIQ, FILUSU, CODUSU, CODMOE, OBSERV, VLTXJU, INCOJU, INTPJU, MOEJUR, VLTXMU, INTPMU,"
                 "CONPGT, CODCFO, ESPDOC, SIGNAT, SEQFAT, FILFRE, SEQFRE, TIPNOT, TIPPAR, SEQCAN, SUBSER, CODSET, SUBSTT,"
                 "FILCTA, SEQCTA, TIPCTA, OBSFAT, ICMFRE, TIPTRP, FILEND, NUMEND, UFNOTA, BASFRE, PERFRE, OUTICM, ISEICM,"
                 "RATEIO_FRETE, TIPFRE, CODTRI, NATFRE, CODFPS, SITPIS, SITCOF, CHAVEA, NATBCC");
}

// ---- the apportionment's SQL
//
// F, the bill, is found by its key as shown (parameters :FILFOR, :CODFOR, :CODSER, :SUBSER,
// :NUMNOT); its purchases P are the rows whose FILFRE and SEQFRE are the bill's; the items
// I are the items of P that are not services (TIPPRO '1').
QString ChaveF(const QString& a, const TChaveFrete& chave)
{
    // Only the alias goes into the text; the key's values stay parameters, so one statement can
    // hold this condition several times under different aliases (PF, FF, AF) and still take one
    // value for each name.
    QString s = QStringLiteral("%1.FILFOR = :FILFOR AND %1.CODFOR = :CODFOR AND %1.CODSER = :CODSER AND %1.NUMNOT = :NUMNOT AND ")
                    .arg(a);
    // An empty subseries is matched as the bill was opened: NULL or blanks alike.
    s += chave.subser.trimmed().isEmpty() ? QStringLiteral("ISNULL(LTRIM(RTRIM(%1.SUBSER))) = 'T'").arg(a)
                                          : QStringLiteral("%1.SUBSER = :SUBSER").arg(a);
    return s;
}

// The purchases of F, as a list of keys for "(CODFIL, SEQUEN) IN (...)".
QString ComprasF(const TChaveFrete& chave)
{
    // The fragment has no closing parenthesis; the caller adds it. A bill without linked purchases
    // gives an empty list, and the updates built on it then touch no row.
    return QStringLiteral("SELECT PC.CODFIL, PC.SEQUEN FROM TV_CMP PC JOIN TV_CMP PF ON PC.FILFRE = PF.CODFIL AND "
                          "PC.SEQFRE = PF.SEQUEN WHERE ") +
           ChaveF(QStringLiteral("PF"), chave);
}

// One value of F: the document of that key that carries purchases (a cancelled bill of the
// same key carries none).
QString ValorF(const QString& coluna, const TChaveFrete& chave)
{
    // Used as a single value inside arithmetic, so it must find at most one row. As it asks for
    // linked purchases, it gives NULL until the links have been written, which is why
    // VinculaCompras comes before RateioFretes in the save.
    return QStringLiteral("(SELECT FF.%1 FROM TV_CMP FF WHERE ").arg(coluna) + ChaveF(QStringLiteral("FF"), chave) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM ZV_COM FX WHERE FX.FILFRE = FF.CODFIL AND FX.SEQFRE = FF.SEQUEN))");
}

// Sums over the purchases of F.
QString SomaCompras(const QString& expressao, const TChaveFrete& chave)
{
    return QStringLiteral("(SELECT SUM(%1) FROM TV_CMP SC WHERE (SC.CODFIL, SC.SEQUEN) IN (").arg(expressao) +
           ComprasF(chave) + QStringLiteral("))");
}

// T1, T2 and T3 are the divisors of the value apportionment, and each must go with its own
// numerator: T1 with ValorItem(true), T2 with ValorItem(false), T3 with the gross unit value of
// the grade's ICMS. For one purchase with VLRTOT 1000, VLRLIQ 1100, SUBSTT 50 and no services they
// are 1050, 1100 and 1000.
QString T1(const TChaveFrete& c) { return SomaCompras(QStringLiteral("SC.VLRLIQ - COALESCE(SC.SUBSTT, 0) - COALESCE(SC.VLRSRV, 0)"), c); }
QString T2(const TChaveFrete& c) { return SomaCompras(QStringLiteral("SC.VLRLIQ - COALESCE(SC.VLRSRV, 0)"), c); }
QString T3(const TChaveFrete& c) { return SomaCompras(QStringLiteral("SC.VLRTOT - COALESCE(SC.VLRSRV, 0)"), c); }

// W: the gross weight of all the items of F's purchases that have a grade row.
QString W(const TChaveFrete& chave)
{
    // The divisor of the apportionment by weight. Two items of 10 units at 1.5 and 5 units at 2
    // give 15 + 10 = 25.
    return QStringLiteral("(SELECT SUM(WG.PESBRU * WI.QTDMOV) FROM ZV_ICO WI JOIN ZV_GRA WG ON WG.FILMAT = WI.FILMAT AND "
                          "WG.CODMAT = WI.CODMAT AND WG.CODCOR = WI.CODCOR AND WG.CODTAM = WI.CODTAM "
                          "WHERE COALESCE(WI.TIPPRO, '0') <> '1' AND (WI.CODFIL, WI.SEQUEN) IN (") +
           ComprasF(chave) + QStringLiteral("))");
}

// The item's share of its purchase's value: with ST (the purchase's substitution taken off)
// or without.
QString ValorItem(bool comST)
{
    // The item's value with IPI is scaled by the purchase's net value over its total, which
    // spreads discounts and expenses over the items. With VLRMOV 200, VLRIPI 20, VLRTOT 1000,
    // VLRLIQ 1100, SUBSTT 50 and no services: 220 * 1100 / 1000 = 242, or 220 * 1050 / 1000 = 231
    // with the substitution taken off. The enclosing statement must name the item table ICO.
    return QStringLiteral("(SELECT (ICO.VLRMOV + COALESCE(ICO.VLRIPI, 0)) * (VC.VLRLIQ%1 - COALESCE(VC.VLRSRV, 0)) / "
                          "(VC.VLRTOT - COALESCE(VC.VLRSRV, 0)) FROM ZV_COM VC WHERE VC.CODFIL = ICO.CODFIL AND VC.SEQUEN = ICO.SEQUEN)")
        .arg(comST ? QStringLiteral(" - COALESCE(VC.SUBSTT, 0)") : QString());
}

QString PesoItem()
{
    // The weight of one unit. Callers multiply it by QTDMOV when they need the whole item's weight
    // and leave it alone when they want a cost per unit.
    return QStringLiteral("(SELECT PG.PESBRU FROM ZV_GRA PG WHERE PG.FILMAT = ICO.FILMAT AND PG.CODMAT = ICO.CODMAT AND "
                          "PG.CODCOR = ICO.CODCOR AND PG.CODTAM = ICO.CODTAM)");
}

QString ItensF(const TChaveFrete& chave)
{
    // The tail of the item updates, which must give the table the alias ICO. An item whose TIPPRO
    // is NULL counts as '0' and so takes its part of the freight.
    return QStringLiteral("WHERE COALESCE(ICO.TIPPRO, '0') <> '1' AND (ICO.CODFIL, ICO.SEQUEN) IN (") + ComprasF(chave) +
           QStringLiteral(")");
}

void ParametrosChave(TSqlAdd& sql, const TChaveFrete& chave)
{
    sql.AdicionaParametro(N("FILFOR"), chave.filfor);
    sql.AdicionaParametro(N("CODFOR"), chave.codfor);
    sql.AdicionaParametro(N("CODSER"), chave.codser);
    sql.AdicionaParametro(N("NUMNOT"), chave.numnot);
    // The same test as in ChaveF, which writes :SUBSER only for a filled subseries. The two must
    // change together, or the text and its parameters no longer match.
    if (!chave.subser.trimmed().isEmpty())
        sql.AdicionaParametro(N("SUBSER"), chave.subser);
}

// Binds the bill's key and nothing else, so a statement with another parameter has to be put
// together by its caller, as the ST_FRE update in RateioFretes is.
int Executa(TZQuery& q, const QString& texto, const TChaveFrete& chave)
{
    TSqlAdd sql(q);
    sql.AdicionaLinha(texto);
    ParametrosChave(sql, chave);
    return q.ExecSQL();
}
} // namespace

// Brings typed values to the form the key comparisons use, as these are plain equalities. A
// supplier 42 becomes 42 with four blanks before it, a subseries 1 gets two, and a number 000123
// loses its zeros and is padded with six blanks to nine characters. Empty parts stay empty instead
// of becoming blanks, and so does a number of which nothing is left without its zeros.
TChaveFrete TChaveFrete::Normaliza(const QString& filfor, const QString& codfor, const QString& codser,
                                   const QString& subser, const QString& numnot)
{
    TChaveFrete c;
    c.filfor = filfor.trimmed();
    c.codfor = codfor.trimmed().isEmpty() ? QString() : PreencheEsquerda(codfor.trimmed(), QLatin1Char(' '), 6);
    c.codser = codser.trimmed().toUpper();
    c.subser = subser.trimmed().isEmpty() ? QString() : PreencheEsquerda(subser.trimmed(), QLatin1Char(' '), 3);
    const QString numero = RemoveZerosEsquerda(numnot.trimmed());
    c.numnot = numero.isEmpty() ? QString() : PreencheEsquerda(numero, QLatin1Char(' '), 9);
    return c;
}

bool TChaveFrete::Completa() const
{
    // The subseries is left out on purpose: a bill may have none, and the searches then match NULL
    // or blanks.
    return !filfor.isEmpty() && !codfor.trimmed().isEmpty() && !codser.isEmpty() && !numnot.trimmed().isEmpty();
}

// Defines the datasets and their write statements and opens none of them. A null geral means the
// default connection. The queries and update objects are created with this module as owner and go
// with it.
TdmFrete::TdmFrete(QObject* owner, TZConnection* geral) : QObject(owner), m_conexao(geral ? geral : ConexaoPadrao())
{
    setObjectName(N("dmFrete"));
    m_temp = new TZQuery(m_conexao, this);

    // It gets no selection here, since AbreDocumento and AbreDocumentoPorSequencia build one at
    // each opening. The write statements do not depend on how the bill was found, so they are
    // fixed once.
    qrDin_Compra = Cria("qrDin_Compra", true);
    UpdateCompra = new TZELVARUpdateSQL(this);
    qrDin_Compra->SetUpdateObject(UpdateCompra);
    UpdateCompra->InsertSQL().Assign(SqlInsercao(N("ZV_COM"), ColunasInsercao()));
    // CODFIL is half of the row's key and is not changed on a saved bill. With ATU_EM also
    // removed, a value put in that field of an existing bill is not written by this statement. The
    // row is found by the OLD_ values of CODFIL and SEQUEN.
    QStringList alteraveis = ColunasInsercao();
    alteraveis.removeAll(N("CODFIL"));
    alteraveis.removeAll(N("ATU_EM"));
    UpdateCompra->ModifySQL().Assign(SqlAlteracao(N("ZV_COM"), alteraveis, {N("CODFIL"), N("SEQUEN")}, N("OLD_")));
    UpdateCompra->DeleteSQL().Assign(SqlExclusao(N("ZV_COM"), {N("CODFIL"), N("SEQUEN")}));

    Item = Cria("Item", true);
    Item->SQL().Add(N("SELECT COM.CODFIL, COM.SEQUEN, COM.FLGEST, COM.FILFOR, COM.CODFOR, COM.CODSER, COM.SUBSER, COM.NUMNOT,"));
    Item->SQL().Add(N("       COM.FILFRE, COM.SEQFRE, COM.DATCMP, COM.ATU_EM, COM.SIGNAT, COM.CODMOE, COM.FILUSU, COM.CODUSU,"));
    Item->SQL().Add(N("       CAST(COM.FILFOR || ' ' || COM.CODFOR AS VARCHAR(12)) AS CODIGO,"));
    // VIRTUAL is the document number as one text: series U, no subseries and number 123 give
    // U/123, and subseries 1 gives U-1/123, with whatever padding blanks the columns hold.
    Item->SQL().Add(N("       CAST(COM.CODSER || CASE WHEN ISNULL(LTRIM(RTRIM(COM.SUBSER))) = 'T' THEN '' ELSE '-' || COM.SUBSER END"));
    Item->SQL().Add(N("            || '/' || COM.NUMNOT AS VARCHAR(20)) AS VIRTUAL,"));
    Item->SQL().Add(N("       MOE.DESMOE, COM.VLRLIQ, FORN.NOMCLI, FORN.ULTNOM,"));
    Item->SQL().Add(N("       CAST(PESO_RATEIO(COM.CODFIL, COM.SEQUEN) AS VARCHAR(1)) AS TEM_PESO"));
    Item->SQL().Add(N("  FROM TV_CMP COM"));
    Item->SQL().Add(N("  LEFT JOIN TV_FOR FORN ON COM.FILFOR = FORN.FILPAR AND COM.CODFOR = FORN.CODPAR"));
    Item->SQL().Add(N("  LEFT JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB"));
    Item->SQL().Add(N(" WHERE COM.SEQFRE = :SEQFRE AND COM.FILFRE = :FILFRE"));
    Item->SQL().Add(N(" ORDER BY COM.CODFIL, COM.SEQUEN"));
    // The link only: for a listed purchase (read or appended) the same statement, by the
    // purchase's key, which the window never changes; VLRCOR is the purchase's net value in
    // the freight's currency.
    UpdateItem = DefineVinculoDocumentos(Item, "ATU_EM, SIGNAT, FILFRE, SEQFRE");

    // One purchase read by its own key. FILFRE and SEQFRE come along, so the caller can see
    // whether it already belongs to a freight before adding it to Item.
    Detalhe = Cria("Detalhe");
    Detalhe->SQL().Add(N("SELECT COM.FLGEST, COM.DATCMP, COM.CODMOE, COM.FILFRE, COM.SEQFRE, MOE.DESMOE, COM.VLRLIQ,"));
    Detalhe->SQL().Add(N("       FORN.NOMCLI, FORN.ULTNOM, CAST(PESO_RATEIO(COM.CODFIL, COM.SEQUEN) AS VARCHAR(1)) AS TEM_PESO"));
    Detalhe->SQL().Add(N("  FROM TV_COM COM"));
    Detalhe->SQL().Add(N("  LEFT JOIN TV_FOR FORN ON COM.FILFOR = FORN.FILPAR AND COM.CODFOR = FORN.CODPAR"));
    Detalhe->SQL().Add(N("  LEFT JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB"));
    Detalhe->SQL().Add(N(" WHERE COM.SEQUEN = :SEQUEN AND COM.CODFIL = :CODFIL"));

    PagCompra = Cria("PagCompra", true);
    // Instalments with FLGEST 'C' are left out, and by the rules of SQL comparison so are those
    // whose FLGEST is NULL. TemParcelas has no such condition.
    PagCompra->SQL().Add(N("SELECT * FROM TV_PGT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FLGEST <> 'C' ORDER BY NUMPAR, SUBPAR"));
    UpdatePagCompra = new TZELVARUpdateSQL(this);
    PagCompra->SetUpdateObject(UpdatePagCompra);
    DefineGravacaoParcelas(UpdatePagCompra);

    // Each centre table gets two queries: one opened empty for editing (CODFIL IS NULL finds no
    // saved row) and one that reads the rows of a saved bill. There is an insert and a delete
    // statement but no modify statement, because a save replaces the stored rows: the old ones are
    // deleted and the edited set is inserted. VIRTUAL is a calculated column and is left out of
    // both statements.
    auto centros = [this](const char* nome, const char* tabela, const char* codigo, bool salvos) {
        TZQuery* q = Cria(nome, true);
        q->SQL().Add(QStringLiteral("SELECT CUS.*, CAST(0.00 AS NUMERIC(15,2)) AS VIRTUAL FROM %1 CUS").arg(N(tabela)));
        q->SQL().Add(salvos ? N(" WHERE CUS.CODFIL = :CODFIL AND CUS.SEQUEN = :SEQUEN") : N(" WHERE CUS.CODFIL IS NULL"));
        auto* up = new TZELVARUpdateSQL(this);
        q->SetUpdateObject(up);
        up->InsertSQL().Assign(SqlInsercao(N(tabela), {N("CODFIL"), N("SEQUEN"), N(codigo), N("VLRRAT"), N("TIPNOT")}));
        up->DeleteSQL().Assign(SqlExclusao(N(tabela), {N("CODFIL"), N("SEQUEN"), N(codigo)}));
        return q;
    };
    qrDin_CentroDeCusto = centros("qrDin_CentroDeCusto", "ZV_CUS", "CODCUS", false);
    qrDin_TabTemp = centros("qrDin_TabTemp", "ZV_CUS", "CODCUS", true);
    qrDin_CTR = centros("qrDin_CTR", "ZV_CTR", "CODCTR", false);
    qrDin_TabTemp2 = centros("qrDin_TabTemp2", "ZV_CTR", "CODCTR", true);

    CTA = Cria("CTA");
    CTA->SQL().Add(N("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"));
    // ORDER BY 4 means TITCTA by its position, so a column added before it changes the order of
    // the list.
    CTA->SQL().Add(N("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'G' AND CTA.USOCTA = 'O' ORDER BY 4"));

    // The inner join gives no row when the configured account does not exist, so readers must
    // expect an empty result as well as a missing setting.
    qrCFG = Cria("qrCFG");
    qrCFG->SQL().Add(N("SELECT CFG.FILCTA AS FILCTA_FRE_MER, CFG.SEQCTA AS SEQCTA_FRE_MER, CFG.TIPCTA AS TIPCTA_FRE_MER,"));
    qrCFG->SQL().Add(N("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"));
    qrCFG->SQL().Add(N("  FROM TD_CTA CFG JOIN ZV_CTA CTA ON CTA.CODFIL = CFG.FILCTA AND CTA.SEQUEN = CFG.SEQCTA"));
    qrCFG->SQL().Add(N(" WHERE CFG.CFGCOL = 'TIPCTA_FRE_MER'"));

    qrRateio = Cria("qrRateio");
    qrRateio->SQL().Add(N("SELECT DCUS.CODCUS, DCUS.RATEIO FROM ZV_CTAXDCUS DCUS"));
    qrRateio->SQL().Add(N("  JOIN ZV_CTA CTA ON CTA.CODFIL = DCUS.FILCTA AND CTA.SEQUEN = DCUS.SEQCTA AND CTA.TIPCTA = DCUS.TIPCTA"));
    qrRateio->SQL().Add(N(" WHERE DCUS.FILCTA = :CODFIL AND DCUS.SEQCTA = :SEQUEN ORDER BY DCUS.CODCUS"));
    // Has the same join and condition as qrRateio, so TOTAL is the sum of just the rows listed
    // there. Change the two together.
    qrTotal = Cria("qrTotal");
    qrTotal->SQL().Add(N("SELECT SUM(DCUS.RATEIO) AS TOTAL FROM ZV_CTAXDCUS DCUS"));
    qrTotal->SQL().Add(N("  JOIN ZV_CTA CTA ON CTA.CODFIL = DCUS.FILCTA AND CTA.SEQUEN = DCUS.SEQCTA AND CTA.TIPCTA = DCUS.TIPCTA"));
    qrTotal->SQL().Add(N(" WHERE DCUS.FILCTA = :CODFIL AND DCUS.SEQCTA = :SEQUEN"));

    Transportadora = Cria("Transportadora");
    Transportadora->SQL().Add(N("SELECT NOMCLI, ULTNOM, FILPAR, CODPAR FROM TV_TRA WHERE FILPAR = :PFILFOR AND CODPAR = :PCODFOR"));

    qr_End = Cria("qr_End");
    qr_End->SQL().Add(N("SELECT ENDR.CODFIL, ENDR.NUMEND, ENDR.NOMCID, ENDR.SIGEST,"));
    qr_End->SQL().Add(N("       CAST(COALESCE(ENDR.NOMCID, '') || '/' || COALESCE(TEN.DESEND, '') || '/' || COALESCE(ENDR.CODFIL, '') || '/' ||"));
    qr_End->SQL().Add(N("            COALESCE(ENDR.NUMDOC, '') || '/' || COALESCE(ENDR.SIGEST, '') AS VARCHAR(255)) AS ENDERECO"));
    qr_End->SQL().Add(N("  FROM ZV_END ENDR LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDR.TIPEND"));
    qr_End->SQL().Add(N(" WHERE ENDR.FILCLI = :FILCLI AND ENDR.CODCLI = :CODCLI ORDER BY ENDR.CODFIL, ENDR.NUMEND"));

    qrCFOP = Cria("qrCFOP");
    qrCFOP->SQL().Add(N("SELECT CFO.CODTAB, CFO.CODCFO, CFO.DESCFO, CFOPGeradorCredito(CFO.CODCFO) AS GERACREDITO"));
    qrCFOP->SQL().Add(N("  FROM TD_CFO CFO WHERE CFO.CFOATI = 'T' ORDER BY CFO.CODTAB"));
}

TdmFrete::~TdmFrete()
{
    // Another instance may exist with its own connection; destroying that one must leave the
    // shared pointer alone.
    if (dmFrete == this)
        dmFrete = nullptr;
}

TZQuery* TdmFrete::Cria(const char* nome, bool cache) { return CriaConsultaModulo(m_conexao, this, nome, cache); }

// Writes a field the window keeps read-only and then puts its flag back as it was. A field missing
// from the selection is skipped without an error. The dataset must already be in edit or insert;
// GravaNovo sees to that before setting SEQUEN.
void TdmFrete::DefineForcado(TZQuery& q, const QString& campo, const QVariant& valor)
{
    TZField* f = q.FindField(campo);
    if (!f)
        return;
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    f->SetValue(valor);
    f->ReadOnly = ro;
}

void TdmFrete::ProtegeCamposCompra(bool protege) { ProtegeCamposDocumentos(Item, protege); }

// ---- opening

void TdmFrete::MontaSelecaoDocumento(TSqlAdd& sql)
{
    // Writes everything up to the WHERE, which the callers add. The account is an inner join, so a
    // document without a matching account is not returned; the invoice is a left join, so a bill
    // not yet invoiced still comes, with FATNUMNOT NULL.
    sql.AdicionaLinha(N("SELECT COM.*, "));
    sql.AdicionaLinha(N("       cast(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) as varchar(255)) as TITCTA,"));
    sql.AdicionaLinha(N("       FAT.NUMNOT AS FATNUMNOT"));
    sql.AdicionaLinha(N("  FROM TV_CMP COM"));
    sql.AdicionaLinha(N(" INNER JOIN ZV_CTA CTA ON CTA.CODFIL = COM.FILCTA AND CTA.SEQUEN = COM.SEQCTA AND CTA.TIPCTA = COM.TIPCTA"));
    sql.AdicionaLinha(N("  LEFT JOIN TV_CMP FAT ON COM.CODFIL = FAT.CODFIL AND COM.SEQFAT = FAT.SEQUEN"));
}

void TdmFrete::PreparaDocumento()
{
    // Called after each opening, as the selection is built anew and its fields have to be set up
    // again. Columns not found are skipped.
    for (const char* c : {"VLRTOT", "OUTTAX", "DESCON", "VLRLIQ", "BASFRE", "ICMFRE", "OUTICM", "ISEICM", "VLTXJU", "VLTXMU"})
        if (TZField* f = qrDin_Compra->FindField(N(c)))
            ConfiguraCampoNumerico(f, 12, 2, qstrcmp(c, "DESCON") == 0, 2);
    if (TZField* f = qrDin_Compra->FindField(N("PERFRE")))
        ConfiguraCampoNumerico(f, 4, 2, false, 2);
    // The net value is not typed by the user; code that has to set it must lift the flag first, as
    // DefineForcado does.
    if (TZField* f = qrDin_Compra->FindField(N("VLRLIQ")))
        f->ReadOnly = true;
}

// The key must come from Normaliza, because its parts are compared as they are. Only carrier
// documents (TIPPAR 'T') are read. SEQCAN is not tested, so a cancelled bill of the same key is
// returned as well and the caller may get more than one row.
void TdmFrete::AbreDocumento(const TChaveFrete& chave)
{
    qrDin_Compra->Close();
    TSqlAdd sql(qrDin_Compra);
    MontaSelecaoDocumento(sql);
    sql.AdicionaLinhaValor(N(" WHERE COM.FILFOR = :FILFOR"), N("FILFOR"), chave.filfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODFOR = :CODFOR"), N("CODFOR"), chave.codfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODSER = :CODSER"), N("CODSER"), chave.codser);
    sql.AdicionaLinhaValor(N("   AND COM.NUMNOT = :NUMNOT"), N("NUMNOT"), chave.numnot);
    sql.AdicionaLinha(N("   AND COM.TIPPAR = 'T'"));
    if (chave.subser.trimmed().isEmpty())
        sql.AdicionaLinha(N("   AND ISNULL(LTRIM(RTRIM(COM.SUBSER))) = 'T' "));
    else
        sql.AdicionaLinhaValor(N("   AND COM.SUBSER = :SUBSER"), N("SUBSER"), chave.subser);
    qrDin_Compra->Open();
    PreparaDocumento();
}

// Branch and sequence identify the row by themselves, so neither the kind of partner nor the
// subseries is tested here.
void TdmFrete::AbreDocumentoPorSequencia(const QString& codfil, const QString& sequen)
{
    qrDin_Compra->Close();
    TSqlAdd sql(qrDin_Compra);
    MontaSelecaoDocumento(sql);
    sql.AdicionaLinhaValor(N(" WHERE COM.CODFIL = :CODFIL"), N("CODFIL"), codfil);
    sql.AdicionaLinhaValor(N("   AND COM.SEQUEN = :SEQUEN"), N("SEQUEN"), sequen);
    qrDin_Compra->Open();
    PreparaDocumento();
}

void TdmFrete::AbreTransportadora(const QString& filfor, const QString& codfor)
{
    Transportadora->Close();
    Transportadora->ParamByName(N("PFILFOR")).SetAsString(filfor);
    Transportadora->ParamByName(N("PCODFOR")).SetAsString(codfor);
    Transportadora->Open();
}

void TdmFrete::AbreItens(const QString& filfre, const QString& seqfre)
{
    ReabreConsulta(Item, {{"FILFRE", filfre}, {"SEQFRE", seqfre}});
    // No test for a missing field here: VLRLIQ is in the selection and VLRCOR is the memory column
    // set up along with UpdateItem in the constructor, so Item has both.
    for (const char* c : {"VLRCOR", "VLRLIQ"})
        ConfiguraCampoNumerico(Item->FindField(N(c)), 12, 2, false, 2);
}

void TdmFrete::AbreDetalhe(const QString& codfil, const QString& sequen)
{
    ReabreConsulta(Detalhe, {{"CODFIL", codfil}, {"SEQUEN", sequen}});
}

void TdmFrete::AbrePagCompra(const QString& codfil, const QString& sequen)
{
    ReabreConsulta(PagCompra, {{"CODFIL", codfil}, {"SEQUEN", sequen}});
    if (TZField* f = PagCompra->FindField(N("VLRPAR")))
        ConfiguraCampoNumerico(f, 12, 2, false, 2);
}

// Value and percentage shown with twelve digits and two decimals.
void TdmFrete::FormataCentros(TZQuery* q)
{
    for (const char* c : {"VLRRAT", "VIRTUAL"})
        if (TZField* f = q->FindField(N(c)))
            ConfiguraCampoNumerico(f, 12, 2, false, 2);
}

// Empties only the edited set. The stored rows waiting for deletion in qrDin_TabTemp stay pending,
// so saving a loaded bill after this leaves it without cost centres. An edit in progress is
// cancelled first, so that closing does not meet a half-typed row.
void TdmFrete::EsvaziaCentroCustos()
{
    if (qrDin_CentroDeCusto->Active() && qrDin_CentroDeCusto->State() != TZDataSetState::dsBrowse)
        qrDin_CentroDeCusto->Cancel();
    qrDin_CentroDeCusto->Close();
    qrDin_CentroDeCusto->Open();
    FormataCentros(qrDin_CentroDeCusto);
}

// The start for a bill with nothing stored: qrDin_TabTemp is closed too, and as GravaCentros
// applies only active queries, no deletion is sent. This is the difference from
// EsvaziaCentroCustos.
void TdmFrete::AbreCentroCustos()
{
    qrDin_TabTemp->Close();
    qrDin_CentroDeCusto->Close();
    qrDin_CentroDeCusto->Open();
    FormataCentros(qrDin_CentroDeCusto);
}

// The same as AbreCentroCustos for the ZV_CTR pair.
void TdmFrete::AbreCentroDeReceitas()
{
    qrDin_TabTemp2->Close();
    qrDin_CTR->Close();
    qrDin_CTR->Open();
    FormataCentros(qrDin_CTR);
}

namespace {
// Copies the stored rows into the edited set as new rows, then deletes the stored ones in the
// cache, so the database does not change until GravaCentros applies both. Stored rows of 60.00 and
// 40.00 give two pending inserts, two pending deletions and a returned total of 100.00.
Currency CarregaCentros(TZQuery* salvos, TZQuery* editados, const QString& codigo, const QString& codfil,
                        const QString& sequen)
{
    salvos->Close();
    salvos->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    salvos->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    salvos->Open();
    editados->Close();
    editados->Open();
    Currency total;
    editados->DisableControls();
    for (salvos->First(); !salvos->Eof(); salvos->Next()) {
        editados->Append();
        for (const QString& c : {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"), codigo, QStringLiteral("VLRRAT")})
            editados->FieldByName(c).SetValue(salvos->FieldByName(c).Value());
        editados->Post();
        total += salvos->FieldByName(QStringLiteral("VLRRAT")).AsCurrency();
    }
    editados->First();
    editados->EnableControls();
    // Runs only after the copy, which reads these rows. Each deletion takes a row out of the
    // cached view, so the loop ends when none is left.
    while (!salvos->IsEmpty()) {
        salvos->First();
        salvos->Delete();
    }
    return total;
}
} // namespace

Currency TdmFrete::CarregaCentroCustos(const QString& codfil, const QString& sequen)
{
    return CarregaCentros(qrDin_TabTemp, qrDin_CentroDeCusto, N("CODCUS"), codfil, sequen);
}

Currency TdmFrete::CarregaCentroReceitas(const QString& codfil, const QString& sequen)
{
    return CarregaCentros(qrDin_TabTemp2, qrDin_CTR, N("CODCTR"), codfil, sequen);
}

void TdmFrete::AbreRateio(const QString& filcta, const QVariant& seqcta)
{
    // Both are opened for the same account, so the percentages and their total belong together. An
    // account without an apportionment gives no rows in qrRateio and a NULL TOTAL.
    for (TZQuery* q : {qrRateio, qrTotal}) {
        q->Close();
        q->ParamByName(N("CODFIL")).SetAsString(filcta);
        q->ParamByName(N("SEQUEN")).SetValue(seqcta);
        q->Open();
    }
}

void TdmFrete::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qr_End->Close();
    qr_End->ParamByName(N("FILCLI")).SetAsString(filcli);
    qr_End->ParamByName(N("CODCLI")).SetAsString(codcli);
    qr_End->Open();
}

void TdmFrete::AbreConfiguracao()
{
    qrCFG->Close();
    qrCFG->Open();
}

bool TdmFrete::PermiteParceiro(const QString& filpar, const QString& codpar)
{
    TSqlAdd sql(m_temp);
    sql.AdicionaLinha(N("SELECT VePagtoFuncionario(CAST(:FILPAR AS VARCHAR), CAST(:CODPAR AS VARCHAR)) AS OK FROM DUAL"));
    sql.AdicionaParametro(N("FILPAR"), filpar);
    sql.AdicionaParametro(N("CODPAR"), codpar);
    m_temp->Open();
    // Only a 0 from VePagtoFuncionario refuses the partner; an answer without rows permits.
    const bool ok = m_temp->IsEmpty() || m_temp->FieldByName(N("OK")).AsInteger() != 0;
    m_temp->Close();
    return ok;
}

bool TdmFrete::TemProdutos(const QString& codfil, const QString& sequen)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    // Gives one row or none, so the answer is simply whether the result is empty, and the items
    // need not be counted.
    sql.AdicionaLinha(N("SELECT 1 AS OK FROM DUAL"));
    sql.AdicionaLinha(N("WHERE EXISTS( SELECT CODFIL, SEQUEN FROM ZV_ICO"));
    sql.AdicionaLinhaValor(N(" WHERE CODFIL = :CODFIL"), N("CODFIL"), codfil);
    sql.AdicionaLinhaValor(N("   AND SEQUEN = :SEQUEN"), N("SEQUEN"), sequen);
    // An item without a kind is goods, as the apportionment counts it.
    sql.AdicionaLinha(N("   AND COALESCE(TIPPRO, '0') <> '1')"));
    q.Open();
    return !q.IsEmpty();
}

// Counts instalments in whatever state, those with FLGEST 'C' included, so it can be true while
// PagCompra shows none.
bool TdmFrete::TemParcelas(const QString& codfil, const QString& sequen)
{
    TSqlAdd sql(m_temp);
    sql.AdicionaLinha(N("SELECT COUNT(*) AS OCORRENCIAS"));
    sql.AdicionaLinha(N("  FROM TV_PGT"));
    sql.AdicionaLinhaValor(N(" WHERE CODFIL = :CODFIL"), N("CODFIL"), codfil);
    sql.AdicionaLinhaValor(N("   AND SEQUEN = :SEQUEN"), N("SEQUEN"), sequen);
    m_temp->Open();
    const bool tem = m_temp->FieldByName(N("OCORRENCIAS")).AsInteger() > 0;
    m_temp->Close();
    return tem;
}

// Only 'T' turns the calculation on; a missing configuration row counts as off.
bool TdmFrete::UsaSTNoFrete()
{
    TSqlAdd sql(m_temp);
    sql.AdicionaLinha(N("SELECT ST_NO_FRETE FROM ZV_CFG "));
    m_temp->Open();
    const bool usa = !m_temp->IsEmpty() && m_temp->FieldByName(N("ST_NO_FRETE")).AsString() == QLatin1String("T");
    m_temp->Close();
    return usa;
}

// Gives the configured method, empty when there is no configuration row. RateioFretes does not
// read it: the method to use reaches it as an argument.
QString TdmFrete::LeTipoRateio()
{
    TSqlAdd sql(m_temp);
    sql.AdicionaLinha(N("SELECT RATEIO_FRETE FROM ZV_CFG "));
    m_temp->Open();
    const QString tipo = m_temp->IsEmpty() ? QString() : m_temp->FieldByName(N("RATEIO_FRETE")).AsString().trimmed();
    m_temp->Close();
    return tipo;
}

// ---- the apportionment

QString TdmFrete::RateioFretes(const TChaveFrete& chave, bool pesoPermitido, const QString& metodo)
{
    // Weight is used only when it is asked for with 'P' and allowed; everything else goes by
    // value. By weight an item's share is quantity times unit weight over W: 10 units at 1.5 out
    // of 25 take 60 of a freight of 100. By value it is ValorItem over T1 or T2. The strings
    // prepared here are pieces of SQL; nothing has run yet.
    const bool peso = metodo == QLatin1String("P") && pesoPermitido;
    const QString fv = ValorF(N("VLRLIQ"), chave);
    const QString ficm = ValorF(N("ICMFRE"), chave);
    const QString vst = ValorItem(true), v = ValorItem(false), pes = PesoItem();
    const QString t1 = T1(chave), t2 = T2(chave), w = W(chave);
    const QString itens = ItensF(chave);

    // With the setting off, steps 1 and 2 are skipped and the items keep the BSTFRE and ST_FRE
    // they have. The later steps still read those values, taking NULL as 0.
    if (UsaSTNoFrete()) {
        // 1. The ICMS-substitution base of the item's share of the freight.
        const QString parte = peso ? QStringLiteral("ICO.QTDMOV * %1 / %2").arg(pes, w) : QStringLiteral("%1 / %2").arg(vst, t1);
        // Only items with RETSUB 'T' or ICMTIP '3' get a base; the others are set to 0, which also
        // clears an earlier run. A freight of 100 and an item share of 231 / 1050 give 22; with
        // MVACOM 40 the base is 22 * 1.4 = 30.80.
        Executa(*m_temp,
                QStringLiteral("UPDATE ZV_ICO ICO SET BSTFRE = CASE WHEN ICO.RETSUB = 'T' OR ICO.ICMTIP = '3' "
                               "THEN ROUND(%1 * %2, 4) * (1 + COALESCE(ICO.MVACOM, 0) / 100) ELSE 0 END ")
                        .arg(fv, parte) + itens,
                chave);

        // 2. The ICMS substitution due on that share, less the item's share of the freight's
        // ICMS (by weight the share of the item's whole weight: quantity times unit weight).
        TSqlAdd uf(m_temp);
        // The state is that of the current branch (FilialAtual), one for all the purchases of the
        // bill. When the branch is not found the state goes on empty.
        uf.AdicionaLinhaValor(N("SELECT UFLOJA FROM TD_FIL WHERE CODFIL = :CODFIL "), N("CODFIL"), FilialAtual);
        m_temp->Open();
        const QString estado = m_temp->IsEmpty() ? QString() : m_temp->FieldByName(N("UFLOJA")).AsString();
        m_temp->Close();
        const QString icmsItem = peso ? QStringLiteral("ROUND(%1 * ICO.QTDMOV * %2 / %3, 4)").arg(ficm, pes, w)
                                      : QStringLiteral("ROUND(%1 * %2 / %3, 4)").arg(ficm, vst, t1);
        TSqlAdd sql(m_temp);
        // Goes on from the base of step 1, so the order matters. With BSTFRE 30.80, a rate of 18
        // and a freight ICMS of 12 shared by 231 / 1050 (2.64): 5.544 - 2.64 = 2.904. No base, or
        // a rate of 0 or less, gives 0.
        sql.AdicionaLinha(QStringLiteral("UPDATE ZV_ICO ICO SET ST_FRE = CASE WHEN COALESCE(ICO.BSTFRE, 0) <= 0 OR "
                                         "ValorICMSVenda(ICO.FILMAT, ICO.CODMAT, CAST(:UF AS VARCHAR)) <= 0 THEN 0 "
                                         "ELSE ICO.BSTFRE * ValorICMSVenda(ICO.FILMAT, ICO.CODMAT, CAST(:UF AS VARCHAR)) / 100 - %1 END ")
                              .arg(icmsItem) +
                          itens);
        ParametrosChave(sql, chave);
        sql.AdicionaParametro(N("UF"), estado);
        m_temp->ExecSQL();
    }

    // 3. The freight cost per unit, gross and net of the freight's taxes.
    const QString rIcms = QStringLiteral("CASE WHEN COALESCE(ICO.ST_FRE, 0) > 0 THEN 0 ELSE %1 / 100 END").arg(ValorF(N("PERFRE"), chave));
    // The rate is 0 when the product has SUBFED or ISEPIS 'T' or when its purchase's branch has a
    // REGTRI other than 'N'. A product or branch that is not found gives NULL, which the COALESCE
    // in liquido turns into 0.
    auto rFederal = [](const char* coluna) {
        return QStringLiteral("(SELECT CASE WHEN RP.SUBFED = 'T' OR COALESCE(RF.REGTRI, ' ') <> 'N' OR RP.ISEPIS = 'T' THEN 0 "
                              "ELSE COALESCE(RF.%1, 0) / 100 END FROM ZV_PRO RP, TD_FIL RF WHERE RP.FILMAT = ICO.FILMAT "
                              "AND RP.CODMAT = ICO.CODMAT AND RF.CODFIL = ICO.CODFIL)")
            .arg(QString::fromLatin1(coluna));
    };
    // Each rate is taken on the whole freight, not on what the one before left. A freight of 100
    // with rates of 12, 1.65 and 7.6 percent gives 100 - 12 - 1.65 - 7.6 = 78.75.
    const QString liquido = QStringLiteral("(%1 - %1 * %2 - %1 * COALESCE(%3, 0) - %1 * COALESCE(%4, 0))")
                                .arg(fv, rIcms, rFederal("COMPIS"), rFederal("COMCOF"));
    // The result is a cost per unit. The weight form already is one, as PESBRU is the weight of a
    // unit; the value form shares by the whole item and must be divided by QTDMOV. For 10 units
    // with share 242 / 1100 of a freight of 100 and ST_FRE 2.904: 22 / 10 + 0.2904 = 2.4904. The
    // substitution is added to both the gross and the net cost.
    auto custo = [&](const QString& valor) {
        return peso ? QStringLiteral("ROUND(%1 * %2 / %3 + COALESCE(ICO.ST_FRE, 0) / ICO.QTDMOV, 4)").arg(valor, pes, w)
                    : QStringLiteral("ROUND(%1 * %2 / %3 / ICO.QTDMOV + COALESCE(ICO.ST_FRE, 0) / ICO.QTDMOV, 4)").arg(valor, v, t2);
    };
    Executa(*m_temp, QStringLiteral("UPDATE ZV_ICO ICO SET CUSFRE = %1, FREFIS = %2 ").arg(custo(fv), custo(liquido)) + itens, chave);

    // 4. The sums of the purchases.
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_COM COM SET "
                           "BSTFRE = (SELECT COALESCE(SUM(ICO.BSTFRE), 0) FROM ZV_ICO ICO WHERE ICO.CODFIL = COM.CODFIL "
                           "AND ICO.SEQUEN = COM.SEQUEN AND COALESCE(ICO.TIPPRO, '0') <> '1'), "
                           "ST_FRE = (SELECT COALESCE(SUM(ICO.ST_FRE), 0) FROM ZV_ICO ICO WHERE ICO.CODFIL = COM.CODFIL "
                           "AND ICO.SEQUEN = COM.SEQUEN AND COALESCE(ICO.TIPPRO, '0') <> '1') "
                           "WHERE (COM.CODFIL, COM.SEQUEN) IN (") +
                ComprasF(chave) + QStringLiteral(")"),
            chave);

    // 5. The grade items.
    const QString daGrade = QStringLiteral("ICO.FILMAT = GRA.FILMAT AND ICO.CODMAT = GRA.CODMAT AND ICO.CODCOR = GRA.CODCOR "
                                           "AND ICO.CODTAM = GRA.CODTAM AND COALESCE(ICO.TIPPRO, '0') <> '1' AND "
                                           "(ICO.CODFIL, ICO.SEQUEN) IN (") +
                            ComprasF(chave) + QStringLiteral(")");
    // The freight's ICMS for one unit. By value, the unit value with the IPI percentage is divided
    // by T3, the gross total: VLRMOV 200, IPIITE 10 and 10 units give 22, and 12 * 22 / 1000 =
    // 0.264. MAX picks one value when a grade item comes in more than one purchase or line.
    const QString icmGrade =
        peso ? QStringLiteral("ROUND(%1 * COALESCE(GRA.PESBRU, 0) / %2, 4)").arg(ficm, w)
             : QStringLiteral("(SELECT MAX(ROUND(%1 * (ICO.VLRMOV * (COALESCE(ICO.IPIITE, 0) / 100 + 1) / ICO.QTDMOV) / %2, 4)) "
                              "FROM ZV_ICO ICO WHERE %3)")
                   .arg(ficm, T3(chave), daGrade);
    // Leaves out documents with FLGEST 'D', so that a cancelled bill of the same key does not give
    // the subquery a second row.
    QString alifre = QStringLiteral("(SELECT AF.PERFRE FROM TV_CMP AF WHERE ") + ChaveF(QStringLiteral("AF"), chave) +
                     QStringLiteral(" AND AF.FLGEST <> 'D')");
    // Unlike the grade condition this one also ties CODFIL: the grade row is common to the
    // branches, while the balance belongs to one. CODMUL is not tied, so the balances that differ
    // only in it receive the same cost.
    const QString doSaldo = QStringLiteral("ICO.CODFIL = SAL.CODFIL AND ICO.FILMAT = SAL.FILMAT AND ICO.CODMAT = SAL.CODMAT AND "
                                           "ICO.CODCOR = SAL.CODCOR AND ICO.CODTAM = SAL.CODTAM AND COALESCE(ICO.TIPPRO, '0') <> '1' "
                                           "AND (ICO.CODFIL, ICO.SEQUEN) IN (") +
                            ComprasF(chave) + QStringLiteral(")");
    // Purchases and orders of other users lock grade items and balances in key order: these
    // are locked in the same order before the updates below, which would take them in
    // whatever order the plan gives.
    Executa(*m_temp,
            QStringLiteral("SELECT 1 FROM ZV_GRA GRA WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO WHERE %1) "
                           "ORDER BY GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM %2")
                .arg(daGrade, ClausulaTravaAtualizacao(*m_temp->Connection())),
            chave);
    // The rows found are not read; the statement runs only for its locks, which last until the
    // transaction of the save ends. Its condition must stay the same as that of the ZV_SAL update,
    // or rows would be updated without having been locked in order.
    Executa(*m_temp,
            QStringLiteral("SELECT 1 FROM ZV_SAL SAL WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO WHERE %1) "
                           "ORDER BY SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODMUL %2")
                .arg(doSaldo, ClausulaTravaAtualizacao(*m_temp->Connection())),
            chave);
    // The EXISTS keeps the update to grade items present in these purchases. Without it every
    // other row of ZV_GRA would get a NULL cost from the empty subquery.
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_GRA GRA SET CUSFRE = (SELECT MAX(ICO.CUSFRE) FROM ZV_ICO ICO WHERE %1), "
                           "ICMFRE = %2, ALIFRE = %3 WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO WHERE %1)")
                .arg(daGrade, icmGrade, alifre),
            chave);

    // 6. The stock rows of the purchases' branches.
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_SAL SAL SET FRECMP = (SELECT MAX(ICO.CUSFRE) FROM ZV_ICO ICO WHERE %1) "
                           "WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO WHERE %1)")
                .arg(doSaldo),
            chave);

    // 7. The ICMS-substitution total of the purchases.
    TSqlAdd total(m_temp);
    // Sums the ST_FRE of the purchases as step 4 has just written it, so this has to come last.
    total.AdicionaLinha(QStringLiteral("SELECT SUM(ST_FRE) AS ST_FRE FROM ZV_COM WHERE (CODFIL, SEQUEN) IN (") + ComprasF(chave) +
                        QStringLiteral(")"));
    ParametrosChave(total, chave);
    m_temp->Open();
    QString mensagem;
    if (!m_temp->IsEmpty()) {
        const Currency soma = m_temp->FieldByName(N("ST_FRE")).AsCurrency();
        // A total that rounds to zero in whole units gives no message. The text itself shows the
        // unrounded sum with a decimal comma, and an empty result tells the caller there is
        // nothing to show.
        if (ArredondaValor(soma, 0) != Currency(0))
            mensagem = QStringLiteral("Total de Substituição calculada nas compras foi de: R$") +
                       soma.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(','));
    }
    m_temp->Close();
    return mensagem;
}

// Finds the purchases through their stored links, so it must run before DesvinculaCompras. The
// amounts are set to 0, not taken back to what they were before the freight. The items of kind '1'
// are zeroed too, while grade and balance rows are reached only through the other items.
void TdmFrete::LimpaRateioFrete(const TChaveFrete& chave)
{
    const QString compras = ComprasF(chave);
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_ICO SET BSTFRE = 0, ST_FRE = 0, CUSFRE = 0, FREFIS = 0 WHERE (CODFIL, SEQUEN) IN (") +
                compras + QStringLiteral(")"),
            chave);
    Executa(*m_temp, QStringLiteral("UPDATE ZV_COM SET BSTFRE = 0, ST_FRE = 0 WHERE (CODFIL, SEQUEN) IN (") + compras + QStringLiteral(")"),
            chave);
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_GRA GRA SET CUSFRE = 0, ICMFRE = 0, ALIFRE = 0 WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO "
                           "WHERE ICO.FILMAT = GRA.FILMAT AND ICO.CODMAT = GRA.CODMAT AND ICO.CODCOR = GRA.CODCOR AND "
                           "ICO.CODTAM = GRA.CODTAM AND COALESCE(ICO.TIPPRO, '0') <> '1' AND (ICO.CODFIL, ICO.SEQUEN) IN (") +
                compras + QStringLiteral("))"),
            chave);
    Executa(*m_temp,
            QStringLiteral("UPDATE ZV_SAL SAL SET FRECMP = 0 WHERE EXISTS (SELECT 1 FROM ZV_ICO ICO WHERE ICO.CODFIL = SAL.CODFIL "
                           "AND ICO.FILMAT = SAL.FILMAT AND ICO.CODMAT = SAL.CODMAT AND ICO.CODCOR = SAL.CODCOR AND "
                           "ICO.CODTAM = SAL.CODTAM AND COALESCE(ICO.TIPPRO, '0') <> '1' AND (ICO.CODFIL, ICO.SEQUEN) IN (") +
                compras + QStringLiteral("))"),
            chave);
}

// ---- the save

QString TdmFrete::LeSequenciaGravada(const TChaveFrete& chave)
{
    // Runs in the transaction of the save, after the insert has been applied, to learn the
    // sequence the database gave. SEQCAN IS NULL keeps out cancelled bills of the same key.
    // Anything but exactly one row raises an exception, and GravaNovo then rolls everything back.
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinha(N("SELECT COM.SEQUEN FROM TV_CMP COM"));
    sql.AdicionaLinhaValor(N(" WHERE COM.FILFOR = :FILFOR"), N("FILFOR"), chave.filfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODFOR = :CODFOR"), N("CODFOR"), chave.codfor);
    sql.AdicionaLinhaValor(N("   AND COM.CODSER = :CODSER"), N("CODSER"), chave.codser);
    sql.AdicionaLinhaValor(N("   AND COM.NUMNOT = :NUMNOT"), N("NUMNOT"), chave.numnot);
    sql.AdicionaLinha(N("   AND COM.TIPPAR = 'T'"));
    if (chave.subser.trimmed().isEmpty())
        sql.AdicionaLinha(N("   AND ISNULL(LTRIM(RTRIM(COM.SUBSER))) = 'T'"));
    else
        sql.AdicionaLinhaValor(N("   AND COM.SUBSER = :SUBSER"), N("SUBSER"), chave.subser);
    sql.AdicionaLinha(N("   AND COM.SEQCAN IS NULL"));
    q.Open();
    if (q.RecordCount() != 1)
        throw Exception(QStringLiteral("O frete gravado não foi encontrado pela sua chave (%1 registros).").arg(q.RecordCount()));
    return q.FieldByName(N("SEQUEN")).AsString();
}

void TdmFrete::GravaCentros(const QString& codfil, const QString& sequen, const QString& tipnot)
{
    // The edited rows receive the bill's key only now, since a new bill has no sequence before its
    // insert. The order of the writes below matters: the deletion goes by branch, sequence and
    // centre code, so run after the inserts it would remove the new rows of the same centres.
    // Closed queries are skipped.
    for (TZQuery* q : {qrDin_CentroDeCusto, qrDin_CTR}) {
        if (!q->Active())
            continue;
        q->CheckBrowseMode();
        q->DisableControls();
        const int atual = q->RecNo();
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(N("CODFIL")).SetAsString(codfil);
            q->FieldByName(N("SEQUEN")).SetAsString(sequen);
            q->FieldByName(N("TIPNOT")).SetAsString(tipnot);
            q->Post();
        }
        // The cursor goes back to the row the user was on; an empty set has no row to return to.
        if (atual > 0)
            q->SetRecNo(atual);
        q->EnableControls();
    }
    // The saved rows go first (deleted in memory when the bill opened), then the edited set.
    for (TZQuery* q : {qrDin_TabTemp, qrDin_CentroDeCusto, qrDin_TabTemp2, qrDin_CTR})
        if (q->Active())
            q->ApplyUpdates();
}

void TdmFrete::VinculaCompras(const QString& codfil, const QString& sequen)
{
    // Writes the links to the database before RateioFretes, whose statements find the purchases
    // only through them. The fields are opened for the loop and protected again afterwards. The
    // server's time is read once, so all the purchases carry the same ATU_EM.
    ProtegeCamposCompra(false);
    Item->CheckBrowseMode();
    Item->DisableControls();
    const QDateTime agora = ObtemDataHoraServidor();
    for (Item->First(); !Item->Eof(); Item->Next()) {
        Item->Edit();
        Item->FieldByName(N("SEQFRE")).SetAsString(sequen);
        Item->FieldByName(N("FILFRE")).SetAsString(codfil);
        Item->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        AtualizaSignat(true, Item->FieldByName(N("SIGNAT")));
        Item->Post();
    }
    Item->EnableControls();
    ProtegeCamposCompra(true);
    Item->ApplyUpdates();
}

void TdmFrete::RetiraFreteMov(const QString& codfil, const QString& sequen)
{
    // The procedure's arguments travel as text, so each is quoted before they are joined with a
    // comma.
    m_conexao->ExecSQL(MontaExecucaoProcedure(N("RETIRA_FRETE_MOV"), QuotedStr(codfil) + QLatin1Char(',') + QuotedStr(sequen)));
}

void TdmFrete::DesvinculaCompras()
{
    ProtegeCamposCompra(false);
    Item->CheckBrowseMode();
    Item->DisableControls();
    // A refused procedure must not leave the purchases grid frozen nor their fields open.
    const auto volta = qScopeGuard([this] {
        Item->EnableControls();
        ProtegeCamposCompra(true);
    });
    const QDateTime agora = ObtemDataHoraServidor();
    for (Item->First(); !Item->Eof(); Item->Next()) {
        // Called for each purchase while its stored link still stands: the links are cleared only
        // in the cache here and reach the database with the ApplyUpdates after the loop.
        RetiraFreteMov(Item->FieldByName(N("CODFIL")).AsString(), Item->FieldByName(N("SEQUEN")).AsString());
        Item->Edit();
        Item->FieldByName(N("FILFRE")).Clear();
        Item->FieldByName(N("SEQFRE")).Clear();
        Item->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        AtualizaSignat(true, Item->FieldByName(N("SIGNAT")));
        Item->Post();
    }
    Item->ApplyUpdates();
}

// An empty result means the branch has no profile, and LeSTFrete then answers false.
QString TdmFrete::CodStfFilial(const QString& codfil)
{
    TSqlAdd sql(m_temp);
    sql.AdicionaLinhaValor(N("SELECT CODSTF FROM TD_FIL where CODFIL = :CODFIL"), N("CODFIL"), codfil);
    m_temp->Open();
    const QString codstf = m_temp->IsEmpty() ? QString() : m_temp->FieldByName(N("CODSTF")).AsString().trimmed();
    m_temp->Close();
    return codstf;
}

void TdmFrete::AplicaApos()
{
    // Sends nothing to the database: it only forgets the pending changes. It must therefore follow
    // the commit, since before it a failure would leave nothing to apply again.
    for (TZQuery* q : {qrDin_Compra, Item, PagCompra, qrDin_CentroDeCusto, qrDin_TabTemp, qrDin_CTR, qrDin_TabTemp2})
        if (q->Active())
            q->CommitUpdates();
}

TResultadoGravacaoFrete TdmFrete::GravaNovo(const TOpcoesGravacaoFrete& o)
{
    TResultadoGravacaoFrete r;
    TZQuery& doc = *qrDin_Compra;
    // All the writes below belong to this transaction, from the bill's insert to the
    // apportionment, so a bill does not stay stored without its links or costs.
    TTransacaoEscopo t(*m_conexao);
    try {
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        doc.FieldByName(N("CODFPS")).SetAsString(N("09"));
        doc.FieldByName(N("ATU_EM")).SetAsDateTime(ObtemDataHoraServidor());
        doc.FieldByName(N("FILUSU")).SetAsString(o.filialUsuario);
        doc.FieldByName(N("CODUSU")).SetAsString(o.codigoUsuario);
        // The flag conhecimento sets NOTESP, TIPNOT and FLGEST together: T, N and Q, or F, A and
        // A. Only the second set gets its instalments here, and its FLGEST 'A' is what
        // GravaExistente asks for before apportioning again.
        doc.FieldByName(N("NOTESP")).SetAsString(o.conhecimento ? N("T") : N("F"));
        doc.FieldByName(N("TIPNOT")).SetAsString(o.conhecimento ? N("N") : N("A"));
        doc.FieldByName(N("FLGEST")).SetAsString(o.conhecimento ? N("Q") : N("A"));
        AtualizaSignat(true, doc.FieldByName(N("SIGNAT")));
        doc.Post();
        RecusaNotaGravadaPorOutro(*m_conexao, doc);
        doc.ApplyUpdates();

        const QString codfil = doc.FieldByName(N("CODFIL")).AsString();
        // Looks the row up by o.chave, not by the fields of the document, so the key in the
        // options must be the one just typed and normalized. Otherwise nothing is found and the
        // save fails.
        const QString sequen = LeSequenciaGravada(o.chave);
        const QString tipnot = doc.FieldByName(N("TIPNOT")).AsString();

        GravaCentros(codfil, sequen, tipnot);

        if (!o.conhecimento && PagCompra->Active())
            GravaParcelasNovas(PagCompra, codfil, sequen, ObtemDataHoraServidor(), o.filialUsuario, o.codigoUsuario);

        VinculaCompras(codfil, sequen);
        r.codstf = CodStfFilial(codfil);
        r.mensagem = RateioFretes(o.chave, o.pesoPermitido, o.metodo);
        t.Commit();
        // The bill now has its sequence; the caches are applied.
        doc.Edit();
        // The sequence is put into the cached row only. AplicaApos follows at once and marks the
        // edit as applied, so it is not sent as a change. SEQUEN needs DefineForcado because it
        // may be read-only.
        DefineForcado(doc, N("SEQUEN"), sequen);
        doc.Post();
        AplicaApos();
        r.sequen = sequen;
    } catch (...) {
        t.Rollback();
        // Back to the new bill as typed: it is inserted again by the next attempt.
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        throw;
    }
    return r;
}

TResultadoGravacaoFrete TdmFrete::GravaExistente(const TOpcoesGravacaoFrete& o)
{
    TResultadoGravacaoFrete r;
    TZQuery& doc = *qrDin_Compra;
    TTransacaoEscopo t(*m_conexao);
    // Declared outside the try so that the catch knows whether purchases may have been unlinked in
    // the cache.
    bool cancelado = false;
    try {
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        doc.FieldByName(N("CODFPS")).SetAsString(N("09"));
        const QString codfil = doc.FieldByName(N("CODFIL")).AsString();
        const QString sequen = doc.FieldByName(N("SEQUEN")).AsString();
        cancelado = doc.FieldByName(N("FLGEST")).AsString() == QLatin1String("D");
        // The costs are cleared while the links are still stored. DesvinculaCompras removes them
        // further down, and after that the purchases could no longer be found from the bill.
        if (cancelado)
            LimpaRateioFrete(o.chave);
        GravaCentros(codfil, sequen, doc.FieldByName(N("TIPNOT")).AsString());
        if (cancelado)
            DesvinculaCompras();
        AtualizaSignat(true, doc.FieldByName(N("SIGNAT")));
        doc.Post();
        doc.ApplyUpdates();
        // The apportionment reads the freight's value, ICMS and percentage from the database, so
        // it comes after ApplyUpdates. It runs again only for bills with FLGEST 'A'; for others
        // the message stays empty.
        if (!cancelado && doc.FieldByName(N("FLGEST")).AsString() == QLatin1String("A"))
            r.mensagem = RateioFretes(o.chave, o.pesoPermitido, o.metodo);
        t.Commit();
        AplicaApos();
        r.sequen = sequen;
    } catch (...) {
        t.Rollback();
        // The purchases unlinked in the cache go back as stored (a saved bill's purchases are never
        // edited by the user): a retry steps them once, a reactivation keeps them linked.
        if (cancelado)
            Item->CancelUpdates();
        if (doc.State() == TZDataSetState::dsBrowse)
            doc.Edit();
        throw;
    }
    return r;
}

bool TdmFrete::LeSTFrete(const QString& codstf, const QString& codfil, const QString& sequen, TPerfilSTFrete& p,
                         Currency& total)
{
    // Returns before total is set, so the caller may use total only with a filled codstf. In the
    // other false result, a sum of zero or less, total holds the sum but p is left untouched.
    if (codstf.isEmpty())
        return false;
    TZQuery stf(m_conexao);
    TSqlAdd sql(stf);
    sql.AdicionaLinhaValor(N("SELECT * FROM TD_STF WHERE CODTAB = :CODTAB"), N("CODTAB"), codstf);
    stf.Open();
    TZQuery soma(m_conexao);
    TSqlAdd s(soma);
    s.AdicionaLinha(N("SELECT SUM(ST_FRE) AS ST_FRE FROM TV_CMP"));
    s.AdicionaLinhaValor(N(" WHERE FILFRE = :FILFRE"), N("FILFRE"), codfil);
    s.AdicionaLinhaValor(N("   AND SEQFRE = :SEQFRE"), N("SEQFRE"), sequen);
    soma.Open();
    // The sum goes by the bill's branch and sequence, not its document key, and reads what step 4
    // of RateioFretes stored.
    total = soma.IsEmpty() ? Currency() : soma.FieldByName(N("ST_FRE")).AsCurrency();
    if (total <= Currency(0))
        return false;
    // When the profile row does not exist the texts come back empty and the values as empty
    // variants, and the method still answers true. The numeric columns stay variants so that a
    // NULL can be told from 0.
    auto texto = [&](const char* c) { return stf.IsEmpty() ? QString() : stf.FieldByName(N(c)).AsString(); };
    auto valor = [&](const char* c) { return stf.IsEmpty() ? QVariant() : stf.FieldByName(N(c)).Value(); };
    p.filfor = texto("STF_FILFOR");
    p.codfor = texto("STF_CODFOR");
    p.codfps = texto("STF_CODFPS");
    p.tipcta = texto("STF_TIPCTA");
    p.filcta = texto("STF_FILCTA");
    p.coddar = texto("STF_CODDAR");
    p.subser = texto("STF_SUBSER");
    p.codser = texto("STF_CODSER");
    p.codcfo = valor("STF_CODCFO");
    p.codcus = valor("STF_CODCUS");
    p.codctr = valor("STF_CODCTR");
    p.codset = valor("STF_CODSET");
    p.diaven = valor("STF_DIAVEN");
    p.seqcta = valor("STF_SEQCTA");
    return true;
}
