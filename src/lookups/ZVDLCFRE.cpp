/*
 * Writes and runs the queries behind a search for freight documents. A filter structure passes
 * through small rule functions into MontaSqlFretes, and TdmAchaFre::MontaPesquisa puts the
 * resulting statement on qrDin_Frete for the caller to open. The same query also serves the key
 * check and the read of a single document, so each of these replaces the result of the one before.
 * Purchases and carrier names have fixed statements that are reopened with new parameters.
 */
#include "ZVDLCFRE.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QStringList>

// Holds the instance made by CriaDmAchaFre; constructing a TdmAchaFre directly does not set it.
TdmAchaFre* dmAchaFre = nullptr;

TdmAchaFre* CriaDmAchaFre()
{
    if (!dmAchaFre)
        dmAchaFre = new TdmAchaFre();
    return dmAchaFre;
}

// Only hands over the factory during static initialisation. The QObject passed to the lambda is
// ignored, so the module has no parent.
static TRegistraCriacaoInicial s_registro(300, "dmAchaFre", [](QObject*) -> QObject* { return CriaDmAchaFre(); });

// ------------------------------------------------------------------ rules

QString ListaSituacoesFrete(const TFiltroFrete& f)
{
    // With no box ticked the text is empty and MontaSqlFretes leaves the status condition out, so
    // that search finds every status, just as one for all of them would not be narrowed to a
    // subset.
    QStringList l;
    if (f.quitada)
        l << QStringLiteral("'Q'");
    if (f.aberta)
        l << QStringLiteral("'A'");
    if (f.devolvida)
        l << QStringLiteral("'D'");
    return l.join(QLatin1Char(','));
}

// A carrier is identified by branch and code together, so a ticked box with only one of them
// filled does not filter.
bool FiltroTransportadoraAtivo(const TFiltroFrete& f)
{
    return f.transportadora && !f.filFor.trimmed().isEmpty() && !f.codFor.trimmed().isEmpty();
}

// Returns the first message that applies. An invalid date means an empty field and is not checked,
// and a period that starts and ends on the same day is accepted. Today's date comes in as a
// parameter, so the result depends on the arguments alone.
QString VerificaPeriodoFrete(const QDate& inicial, const QDate& final, const QDate& hoje)
{
    if (final.isValid() && final > hoje)
        return QStringLiteral("Data final não pode ser maior que a de hoje");
    if (inicial.isValid() && final.isValid() && inicial > final)
        return QStringLiteral("Data inicial não pode ser maior que a data final");
    return QString();
}

// The filter texts are bound as they stand, with no padding, so they must already have the form
// the columns hold. The inner join leaves out a freight document whose carrier is not in TV_TRA.
void MontaSqlFretes(TSqlAdd& sql, const TFiltroFrete& f)
{
    sql.AdicionaLinha(QStringLiteral("SELECT FRE.FLGEST,FRE.CODFIL,FRE.SEQUEN,"));
    sql.AdicionaLinha(QStringLiteral("FRE.CODSER,FRE.SUBSER,FRE.NUMNOT,"));
    sql.AdicionaLinha(QStringLiteral("FRE.DATOPE,TRA.NOMCLI,TRA.ULTNOM,FRE.FILFOR,FRE.CODFOR"));
    sql.AdicionaLinha(
        QStringLiteral("FROM TV_FRE FRE INNER JOIN TV_TRA TRA ON FRE.FILFOR = TRA.FILCLI AND FRE.CODFOR = TRA.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("WHERE 1=1"));
    if (FiltroTransportadoraAtivo(f)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND FRE.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), f.filFor);
        sql.AdicionaLinhaValor(QStringLiteral("AND FRE.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), f.codFor);
    }
    const QString situacoes = ListaSituacoesFrete(f);
    // With quitada and devolvida ticked this reads IN ('Q','D'). The list can go into the text
    // itself because it is made only of the fixed codes above.
    sql.AdicionaFormato(QStringLiteral("AND FRE.FLGEST IN (%s)"), !situacoes.isEmpty(), {situacoes});
    // A series given by the caller finds its freight document whatever its date.
    const bool periodo = f.serie.trimmed().isEmpty() && f.inicial.isValid() && f.final.isValid();
    // A period with only one valid end does not limit the search.
    if (periodo)
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoDatas(QStringLiteral("FRE.DATOPE"), f.inicial, f.final));
    if (!f.serie.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND FRE.CODSER = :CODSER"), QStringLiteral("CODSER"), f.serie);
    // Subseries and number do not depend on the series: given without one, they are combined with
    // the period.
    if (!f.subserie.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND FRE.SUBSER = :SUBSER"), QStringLiteral("SUBSER"), f.subserie);
    if (!f.numero.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND FRE.NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), f.numero);
    sql.AdicionaLinha(QStringLiteral("ORDER BY FRE.FILFOR,FRE.CODFOR,FRE.CODSER,"));
    sql.AdicionaLinha(QStringLiteral("FRE.SUBSER,FRE.NUMNOT"));
}

// ------------------------------------------------------------------ data module

TdmAchaFre::TdmAchaFre(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaFre"));
    // Without a connection of its own the module works on the default one.
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    // Has no SQL yet; each method that uses it writes its own statement. The same goes for
    // qrDin_BuscaCompra.
    qrDin_Frete = nova("qrDin_Frete");
    Compra = nova("Compra");
    // Lists the purchases that point to one freight document. The parameters carry the names of
    // the freight's key columns, while the purchase holds that key in SEQFRE and FILFRE.
    Compra->SQL().Add(QStringLiteral("SELECT COM.FLGEST,COM.CODFIL,COM.CODSER,COM.SUBSER,COM.NUMNOT,COM.DATCMP,"));
    Compra->SQL().Add(QStringLiteral("FORN.NOMCLI,FORN.ULTNOM"));
    Compra->SQL().Add(
        QStringLiteral("FROM TV_COM COM INNER JOIN TV_FOR FORN ON COM.FILFOR = FORN.FILCLI AND COM.CODFOR = FORN.CODCLI"));
    Compra->SQL().Add(QStringLiteral("WHERE COM.SEQFRE = :SEQUEN"));
    Compra->SQL().Add(QStringLiteral("AND COM.FILFRE = :CODFIL"));
    Compra->SQL().Add(QStringLiteral("ORDER BY COM.FILFOR,COM.CODFOR,COM.CODSER,COM.SUBSER,COM.NUMNOT"));
    Transportadora = nova("Transportadora");
    Transportadora->SQL().Add(QStringLiteral("SELECT NOMCLI,ULTNOM"));
    Transportadora->SQL().Add(QStringLiteral("FROM TV_TRA"));
    Transportadora->SQL().Add(QStringLiteral("WHERE FILCLI = :FILFOR"));
    Transportadora->SQL().Add(QStringLiteral("AND CODCLI = :CODFOR"));
    qrDin_BuscaCompra = nova("qrDin_BuscaCompra");
}

// The comparison keeps the shared pointer intact when some other instance is destroyed.
TdmAchaFre::~TdmAchaFre()
{
    if (dmAchaFre == this)
        dmAchaFre = nullptr;
}

// Only a key with both parts blank is refused at once; with one part filled the query still runs.
// On success qrDin_Frete stays open on the row found, with just CODFIL and SEQUEN as columns.
bool TdmAchaFre::ExisteFrete(const QString& filial, const QString& sequencia)
{
    if ((filial + sequencia).trimmed().isEmpty())
        return false;
    qrDin_Frete->Close();
    TSqlAdd sql(qrDin_Frete);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL,SEQUEN"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_FRE"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    qrDin_Frete->Open();
    // Not found: nothing is left open for the grid.
    if (qrDin_Frete->IsEmpty()) {
        qrDin_Frete->Close();
        return false;
    }
    return true;
}

// Stricter than ExisteFrete: either part being blank ends it without a query. The five output
// texts are written only when the document is found. Because it works on qrDin_Frete, a search
// result open there is lost and has to be built again.
bool TdmAchaFre::ObtemDados(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                            QString& serie, QString& subserie, QString& numero)
{
    if (filial.trimmed().isEmpty() || sequencia.trimmed().isEmpty())
        return false;
    qrDin_Frete->Close();
    TSqlAdd sql(qrDin_Frete);
    sql.AdicionaLinha(QStringLiteral("SELECT FILFOR,CODFOR,CODSER,SUBSER,NUMNOT"));
    sql.AdicionaLinha(QStringLiteral("FROM TV_FRE"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND SEQUEN = :SEQUEN"), QStringLiteral("SEQUEN"), sequencia);
    qrDin_Frete->Open();
    const bool achou = !qrDin_Frete->IsEmpty();
    if (achou) {
        filFor = qrDin_Frete->FieldByName(QStringLiteral("FILFOR")).AsString();
        codFor = qrDin_Frete->FieldByName(QStringLiteral("CODFOR")).AsString();
        serie = qrDin_Frete->FieldByName(QStringLiteral("CODSER")).AsString();
        subserie = qrDin_Frete->FieldByName(QStringLiteral("SUBSER")).AsString();
        numero = qrDin_Frete->FieldByName(QStringLiteral("NUMNOT")).AsString();
    }
    // The values are already copied into the caller's strings, so the query can be closed before
    // returning.
    qrDin_Frete->Close();
    return achou;
}

// Only writes the statement; opening qrDin_Frete is left to the caller. The dates are not checked
// here, so VerificaPeriodoFrete has to be asked beforehand.
void TdmAchaFre::MontaPesquisa(const TFiltroFrete& f)
{
    qrDin_Frete->Close();
    TSqlAdd sql(qrDin_Frete);
    MontaSqlFretes(sql, f);
}

// Closing first makes the next Open run again with the new key. The query stays open for the
// caller to read.
void TdmAchaFre::AbreCompras(const QString& filial, const QString& sequencia)
{
    Compra->Close();
    Compra->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    Compra->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    Compra->Open();
}

// Only the code is padded here: "42" becomes four blanks and "42". The branch must already have
// its stored form.
void TdmAchaFre::AbreTransportadora(const QString& filial, const QString& codigo)
{
    Transportadora->Close();
    Transportadora->ParamByName(QStringLiteral("FILFOR")).SetAsString(filial);
    Transportadora->ParamByName(QStringLiteral("CODFOR")).SetAsString(PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6));
    Transportadora->Open();
}

// The subseries is a variant so that "none" can be told from a value. In SQL a null column never
// equals a parameter, so "none" needs a condition of its own. That condition trims the column, so
// a stored subseries of blanks counts as none too.
bool TdmAchaFre::DocumentoExiste(const QString& filFor, const QString& codFor, const QString& serie,
                                 const QVariant& subserie, const QString& numero)
{
    qrDin_BuscaCompra->Close();
    TSqlAdd sql(qrDin_BuscaCompra);
    sql.AdicionaLinha(QStringLiteral("SELECT * FROM TV_CMP"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE FILFOR = :FILFOR"), QStringLiteral("FILFOR"), filFor);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODFOR = :CODFOR"), QStringLiteral("CODFOR"), codFor);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODSER = :CODSER"), QStringLiteral("CODSER"), serie);
    sql.AdicionaLinhaValor(QStringLiteral("AND NUMNOT = :NUMNOT"), QStringLiteral("NUMNOT"), numero);
    // A subseries of blanks is none, as Oracle stores it.
    if (subserie.isNull() || subserie.toString().trimmed().isEmpty())
        sql.AdicionaLinha(QStringLiteral("AND ISNULL(LTRIM(RTRIM(SUBSER))) = 'T'"));
    else
        sql.AdicionaLinhaValor(QStringLiteral("AND SUBSER = :SUBSER"), QStringLiteral("SUBSER"), subserie.toString());
    // A cancelled purchase does not count, so its number is reported as not existing.
    sql.AdicionaLinha(QStringLiteral("AND SEQCAN IS NULL"));
    qrDin_BuscaCompra->Open();
    const bool existe = !qrDin_BuscaCompra->IsEmpty();
    qrDin_BuscaCompra->Close();
    return existe;
}
