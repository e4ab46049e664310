/*
 * Records the date on which a customer promises to pay an instalment and ties that instalment to a
 * collection call. AbreDocumento loads the sale's open instalments and fills a TParcelaPromessa
 * with the identification, the customer and the due date; GravaPromessa takes that structure and
 * writes the date. Inside one transaction it picks one of three cases: the instalment is already
 * linked to an open call, the customer has some other open call, or a new call must be made. The
 * structure has to be filled first, because the statements of the save filter by its
 * identification and customer.
 */
#include "ZVDDATPRO.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

TdmDataPromessa* dmDataPromessa = nullptr;

// Makes the module on the first call and gives the same one back afterwards. It is built without
// owner or connection, so Conexao() falls back to ConexaoPadrao() each time it is asked.
TdmDataPromessa* CriaDmDataPromessa()
{
    if (!dmDataPromessa)
        dmDataPromessa = new TdmDataPromessa();
    return dmDataPromessa;
}

// Nothing refers to s_registro by name; it exists for its constructor, which runs during static
// initialisation. The lambda ignores the QObject it receives, so that object does not become the
// owner of the module.
static TRegistraCriacaoInicial s_registro(300, "dmDataPromessa", [](QObject*) -> QObject* { return CriaDmDataPromessa(); });

namespace {
// The messages hold accented letters (Parcela não encontrada), so the literals are decoded as
// UTF-8.
QString S(const char* t) { return QString::fromUtf8(t); }

// The open collection calls of the customer, as every statement below names them.
const char* const ChamadosAbertos = "   AND SUP.SITUAC IN ('A','N')\n   AND SUP.PERFIL IN ('C')";

// The sale's instalment by branch, identification and instalment; the sale's sequence is
// bound too, so that sales without a printed number never stand in for one another.
const char* const FiltroParcela = " WHERE VEN.CODFIL = :CODFIL\n"
                                  "   AND VEN.SEQUEN = :SEQUEN\n"
                                  "   AND NVL(TRIM(VEN.CODSER),'')||'/'||NVL(TRIM(VEN.NUMECF),'')||'-'||NVL(TRIM(VEN.NUMNOT),'') = :IDENTIFICACAO\n"
                                  "   AND REC.NUMPAR = :NUMPAR\n"
                                  "   AND REC.SUBPAR = :SUBPAR";

// Binds the five parameters of FiltroParcela, so it fits only statements that contain that filter.
// An empty identificacao, left when the sale was not found, matches nothing, because the SQL side
// has at least "/-" in it.
void ParametrosParcela(TZQuery& q, const TParcelaPromessa& p)
{
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(p.codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(p.sequen);
    q.ParamByName(QStringLiteral("IDENTIFICACAO")).SetAsString(p.identificacao);
    q.ParamByName(QStringLiteral("NUMPAR")).SetAsString(p.numpar.left(2));
    q.ParamByName(QStringLiteral("SUBPAR")).SetAsString(p.subpar.left(2));
}

// For statements that name both :FILCLI and :CODCLI. The values come from the sale through
// LeIdentificacao and are empty if it found no sale.
void ParametrosCliente(TZQuery& q, const TParcelaPromessa& p)
{
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(p.filcli);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(p.codcli);
}
} // namespace

// Today itself is accepted: with hoje on 10 May, 10 May passes and 9 May does not. A null or
// impossible date is refused by isValid before the comparison.
bool DataPromessaValida(const QDate& data, const QDate& hoje) { return data.isValid() && data >= hoje; }

// Must give the same text as the expression in FiltroParcela, since the two are compared for
// equality: same order, same separators, each part trimmed. For example "1 ", "" and "4521" give
// "1/-4521", and three blank parts give "/-".
QString IdentificacaoDocumento(const QString& codser, const QString& numecf, const QString& numnot)
{
    return codser.trimmed() + QLatin1Char('/') + numecf.trimmed() + QLatin1Char('-') + numnot.trimmed();
}

// Cuts to two characters before trimming, the same cut that the query parameters get; "1 " and "0
// " give "1/0".
QString TextoParcela(const QString& numpar, const QString& subpar)
{
    return numpar.left(2).trimmed() + QLatin1Char('/') + subpar.left(2).trimmed();
}

TdmDataPromessa::TdmDataPromessa(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmDataPromessa"));
    qrDocumento = new TZQuery(m_conexao, this);
    qrDocumento->Name = QStringLiteral("qrDocumento");
    // Lists only the instalments still open (FLGEST 'A' with no PAGAME), so a settled one is
    // absent and the Locate in AbreDocumento fails for it. SETAR is a constant 'T' and DATPRO
    // starts at the current day; neither is read from the tables.
    qrDocumento->SQL().Assign({
        QStringLiteral("SELECT 'T' AS SETAR, VEN.CODFIL, VEN.SEQUEN, VEN.NUMNOT, VEN.NUMECF, VEN.CODSER,"),
        QStringLiteral("       REC.NUMPAR, REC.SUBPAR, REC.DATVEN, REC.FLGEST, TRUNC(AGORA()) AS DATPRO, REC.VLRPAR"),
        QStringLiteral("  FROM ZV_VEN VEN, ZV_REC REC"),
        QStringLiteral(" WHERE VEN.CODFIL = REC.CODFIL"),
        QStringLiteral("   AND VEN.SEQUEN = REC.SEQUEN"),
        QStringLiteral("   AND REC.FLGEST = 'A'"),
        QStringLiteral("   AND REC.PAGAME IS NULL"),
        QStringLiteral("   AND VEN.CODFIL = :PCODFIL"),
        QStringLiteral("   AND VEN.SEQUEN = :PSEQUEN"),
        QStringLiteral(" ORDER BY REC.NUMPAR, REC.SUBPAR"),
    });
}

TdmDataPromessa::~TdmDataPromessa()
{
    // Clears the global only when it points at this very instance, so destroying a separately
    // built module leaves the shared one reachable.
    if (dmDataPromessa == this)
        dmDataPromessa = nullptr;
}

// Resolved at each call and not stored, so a module built before the default connection exists can
// still use it later.
TZConnection* TdmDataPromessa::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmDataPromessa::FechaTudo() { qrDocumento->Close(); }

// ------------------------------------------------------------------ showing

void TdmDataPromessa::LeIdentificacao(const QString& codfil, const QString& sequen, TParcelaPromessa& p)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT CODSER, NUMECF, NUMNOT, FILCLI, CODCLI FROM ZV_VEN"),
                    QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    q.Open();
    // When the sale does not exist, p keeps the empty identification and customer that
    // AbreDocumento has just put there.
    if (q.IsEmpty())
        return;
    p.identificacao = IdentificacaoDocumento(q.FieldByName(QStringLiteral("CODSER")).AsString(),
                                             q.FieldByName(QStringLiteral("NUMECF")).AsString(),
                                             q.FieldByName(QStringLiteral("NUMNOT")).AsString());
    p.filcli = q.FieldByName(QStringLiteral("FILCLI")).AsString();
    p.codcli = q.FieldByName(QStringLiteral("CODCLI")).AsString();
}

bool TdmDataPromessa::AbreDocumento(const QString& codfil, const QString& sequen, const QString& numpar,
                                    const QString& subpar, TParcelaPromessa& p)
{
    // The whole structure is replaced, so nothing of a previously opened instalment survives an
    // early return or a failed Locate. The initialiser is positional: a change in the field order
    // of TParcelaPromessa must be repeated here.
    p = TParcelaPromessa{codfil, sequen, numpar.left(2), subpar.left(2), QString(), QDateTime(), QString(), QString()};
    LeIdentificacao(codfil, sequen, p);
    // The query may still be open from the previous document; it is closed so that Open runs it
    // again with the new keys.
    qrDocumento->Close();
    qrDocumento->ParamByName(QStringLiteral("PCODFIL")).SetAsString(codfil);
    qrDocumento->ParamByName(QStringLiteral("PSEQUEN")).SetAsString(sequen);
    qrDocumento->Open();
    ConfiguraCampoNumerico(&qrDocumento->FieldByName(QStringLiteral("VLRPAR")), 12, 2, false, 2);
    // Searches with the two-character values held in p, not with the raw arguments. On failure
    // datven stays invalid, and Inserircobranca then takes the due date from the database. The
    // dataset remains open either way.
    const bool achou = qrDocumento->Locate({QStringLiteral("NUMPAR"), QStringLiteral("SUBPAR")}, {p.numpar, p.subpar});
    if (achou)
        p.datven = qrDocumento->FieldByName(QStringLiteral("DATVEN")).AsDateTime();
    return achou;
}

// ------------------------------------------------------------------ recording

TResultadoPromessa TdmDataPromessa::GravaPromessa(const TParcelaPromessa& p, const QDate& data, const QDate& hoje,
                                                  const QString& filial)
{
    // Reset before any check, so that a refused date or a paid instalment does not leave the case
    // of an earlier save behind.
    m_caso = TCasoPromessa::Nenhum;
    if (!DataPromessaValida(data, hoje))
        return TResultadoPromessa::DataInvalida;
    // Opened after the date check, so an invalid date touches no data. Everything from the paid
    // check to the last insert runs inside it, and an exception from any step skips the Commit.
    TTransacaoEscopo t(*Conexao());
    bool vinculada = false;
    if (ParcelaPaga(p, vinculada)) {
        t.Rollback();
        return TResultadoPromessa::ParcelaPaga;
    }
    // The link in ZV_COB already exists, so no row is inserted there. The new date goes to all the
    // customer's open collection calls, not just to the one linked to this instalment.
    if (vinculada) {
        AlteraTodosChamados(p, data);
        m_caso = TCasoPromessa::ChamadoVinculado;
    } else if (const QString chave = UltimoChamadoAberto(p); !chave.isEmpty()) {
        // The key is CODFIL followed by SEQUEN, with the branch taken as exactly three characters:
        // "0010000000123" splits into "001" and "0000000123". A branch stored with another width
        // would shift both parts.
        AlteraChamado(chave.left(3), chave.mid(3, 10), data);
        Inserircobranca(p, filial);
        m_caso = TCasoPromessa::UltimoChamado;
    } else {
        // The call must be inserted before the link, because Inserircobranca looks the call up
        // again through UltimoChamadoAberto. The customer had no open call until now, so the one
        // found is the new one.
        InserirChamado(p, data, filial);
        Inserircobranca(p, filial);
        m_caso = TCasoPromessa::NovoChamado;
    }
    t.Commit();
    return TResultadoPromessa::Gravada;
}

// The instalment's own state decides whether it is paid (also when no call chases it); the
// open collection call already linked to it decides the first case.
bool TdmDataPromessa::ParcelaPaga(const TParcelaPromessa& p, bool& vinculada)
{
    // Reads the instalment by its own key, without joins, so the answer does not depend on a call,
    // a customer or a configuration row.
    TZQuery rec(Conexao());
    rec.SQL().Assign({QStringLiteral("SELECT REC.FLGEST FROM ZV_REC REC"),
                      QStringLiteral(" WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN"),
                      QStringLiteral("   AND REC.NUMPAR = :NUMPAR AND REC.SUBPAR = :SUBPAR")});
    rec.ParamByName(QStringLiteral("CODFIL")).SetAsString(p.codfil);
    rec.ParamByName(QStringLiteral("SEQUEN")).SetAsString(p.sequen);
    rec.ParamByName(QStringLiteral("NUMPAR")).SetAsString(p.numpar.left(2));
    rec.ParamByName(QStringLiteral("SUBPAR")).SetAsString(p.subpar.left(2));
    rec.Open();
    // Returns with vinculada still as the caller set it, since a paid instalment ends the save
    // before the links matter. An instalment that is not found goes on to the second query.
    if (!rec.IsEmpty() && rec.FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("P"))
        return true;

    TZQuery q(Conexao());
    // ZV_CFG has no join condition and ZV_END is a left join, so a customer with three addresses
    // yields three rows per linked call. That does no harm here, where only the presence of a row
    // and the instalment's FLGEST are used.
    q.SQL().Assign({
        QStringLiteral("SELECT CFG.COB_FIL_GERENTE, CFG.COB_COD_GERENTE, CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI AS NOME,"),
        QStringLiteral("       ENDE.CODFIL AS FILEND, ENDE.NUMEND, REC.DATVEN, REC.CODFIL, REC.SEQUEN, REC.NUMPAR,"),
        QStringLiteral("       REC.SUBPAR, REC.FLGEST"),
        QStringLiteral("  FROM ZV_CFG CFG, ZV_VEN VEN"),
        QStringLiteral("  JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
        QStringLiteral("  JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"),
        QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"),
        QStringLiteral("  JOIN ZV_COB COB ON REC.SEQUEN = COB.SEQREC AND REC.CODFIL = COB.FILREC AND REC.NUMPAR = COB.NUMPAR AND REC.SUBPAR = COB.SUBPAR"),
        QStringLiteral("  JOIN ZV_SUP SUP ON SUP.CODFIL = COB.FILSUP AND SUP.SEQUEN = COB.SEQSUP"),
        QString::fromLatin1(FiltroParcela),
        QStringLiteral("   AND SUP.PERFIL = 'C'"),
        QStringLiteral("   AND SUP.SITUAC IN ('A','N')"),
    });
    ParametrosParcela(q, p);
    q.Open();
    vinculada = !q.IsEmpty();
    return vinculada && q.FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("P");
}

// The customer's open collection call with the highest branch-and-sequence key; empty when
// it has none. The date update and the link of the second case both name this call.
QString TdmDataPromessa::UltimoChamadoAberto(const TParcelaPromessa& p)
{
    TZQuery q(Conexao());
    // MAX compares text, so the branch weighs more than the sequence: any call of branch "002"
    // beats all those of "001". Without GROUP BY the query gives one row even when no call
    // matches, with a null in it, which is why callers test the text for emptiness.
    q.SQL().Assign({QStringLiteral("SELECT MAX(SUP.CODFIL||SUP.SEQUEN) AS CHVSUP"), QStringLiteral("  FROM ZV_SUP SUP"),
                    QStringLiteral(" WHERE SUP.FILCLI = :FILCLI"), QStringLiteral("   AND SUP.CODCLI = :CODCLI"),
                    QString::fromLatin1(ChamadosAbertos)});
    ParametrosCliente(q, p);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CHVSUP")).AsString();
}

void TdmDataPromessa::AlteraChamado(const QString& codfil, const QString& sequen, const QDate& data)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral(" update ZV_SUP set     "), QStringLiteral(" DATPRO  =  :DATPRO"),
                    QStringLiteral(" where  CODFIL = :CODFIL"), QStringLiteral("    AND SEQUEN = :SEQUEN")});
    q.ParamByName(QStringLiteral("DATPRO")).SetAsDate(data);
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    q.ExecSQL();
}

// Open calls are those with SITUAC 'A' or 'N' and PERFIL 'C'. With none the loop does nothing.
void TdmDataPromessa::AlteraTodosChamados(const TParcelaPromessa& p, const QDate& data)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT SUP.CODFIL,SUP.SEQUEN"), QStringLiteral("  FROM ZV_SUP SUP"),
                    QStringLiteral(" WHERE SUP.FILCLI = :FILCLI"), QStringLiteral("   AND SUP.CODCLI = :CODCLI"),
                    QString::fromLatin1(ChamadosAbertos)});
    ParametrosCliente(q, p);
    q.Open();
    // Each update runs in a query of its own, so the cursor being read is not disturbed. It
    // changes only DATPRO, which the selection does not look at.
    for (q.First(); !q.Eof(); q.Next())
        AlteraChamado(q.FieldByName(QStringLiteral("CODFIL")).AsString(), q.FieldByName(QStringLiteral("SEQUEN")).AsString(), data);
}

void TdmDataPromessa::InserirChamado(const TParcelaPromessa& p, const QDate& data, const QString& filial)
{
    // The description data: the collection manager, the customer's name and the sale's billing
    // address, or else the customer's first address.
    TZQuery d(Conexao());
    // NOME becomes the text of the call: NOMCLI 'Ana' with ULTNOM 'Lima' and FLGTIP 0 gives
    // 'Cobranca de Ana Lima'; otherwise ULTNOM is left out. The billing address counts only when
    // both FILCOB and ENDCOB are filled, so half an address is never mixed with the other source.
    // ORDER BY matters because only the first row is read.
    d.SQL().Assign({
        QStringLiteral("SELECT CFG.COB_FIL_GERENTE, CFG.COB_COD_GERENTE,"),
        QStringLiteral("       'Cobranca de '||CLI.NOMCLI||NVL(CASE WHEN CLI.FLGTIP = 0 AND CLI.ULTNOM IS NOT NULL THEN ' '||CLI.ULTNOM END, '') AS NOME,"),
        QStringLiteral("       CASE WHEN VEN.FILCOB IS NOT NULL AND VEN.ENDCOB IS NOT NULL THEN VEN.FILCOB ELSE ENDE.CODFIL END AS FILEND,"),
        QStringLiteral("       CASE WHEN VEN.FILCOB IS NOT NULL AND VEN.ENDCOB IS NOT NULL THEN VEN.ENDCOB ELSE ENDE.NUMEND END AS NUMEND"),
        QStringLiteral("  FROM ZV_CFG CFG, ZV_VEN VEN"),
        QStringLiteral("  JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
        QStringLiteral("  JOIN ZV_CLI CLI ON CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"),
        QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"),
        QString::fromLatin1(FiltroParcela),
        QStringLiteral(" ORDER BY ENDE.CODFIL, ENDE.NUMEND"),
    });
    ParametrosParcela(d, p);
    ParametrosCliente(d, p);
    d.Open();
    // No row means that the sale, the instalment or the customer did not match, or that ZV_CFG is
    // empty. The exception leaves GravaPromessa before its Commit.
    if (d.IsEmpty())
        throw Exception(S("Parcela não encontrada para o cliente."));

    TZQuery q(Conexao());
    // SITUAC 'N' and PERFIL 'C' are what make UltimoChamadoAberto find this call straight
    // afterwards; changing either would make Inserircobranca fail. SEQUEN is not supplied here, so
    // the key is learnt only through that lookup.
    q.SQL().Assign({
        QStringLiteral(" INSERT INTO ZV_SUP (FILCLI, CODCLI, CODFIL, DATREG, MODULO, VERSAO, SITUAC, FILRES, CODRES, FLGCOB,"),
        QStringLiteral("                     CODPRI, TIPSUP, TIPCWS, CODFUN, PERFIL, DESSUP, FILEND, NUMEND, DATPRO) "),
        QStringLiteral(" VALUES (:FILCLI, :CODCLI, :CODFIL, AGORA(), 0, '-X-', 'N', :FILRES, :CODRES, 'S',"),
        QStringLiteral("         1, 0, 'A', 0, 'C', :DESSUP, :FILEND, :NUMEND, :DATPRO)"),
    });
    ParametrosCliente(q, p);
    // The call belongs to the branch given by the caller, which may differ from the sale's branch
    // in p.codfil.
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("FILRES")).SetAsString(d.FieldByName(QStringLiteral("COB_FIL_GERENTE")).AsString());
    q.ParamByName(QStringLiteral("CODRES")).SetAsString(d.FieldByName(QStringLiteral("COB_COD_GERENTE")).AsString());
    q.ParamByName(QStringLiteral("DESSUP")).SetAsString(d.FieldByName(QStringLiteral("NOME")).AsString());
    q.ParamByName(QStringLiteral("FILEND")).SetAsString(d.FieldByName(QStringLiteral("FILEND")).AsString());
    // Passed on as the raw value, without going through text. A customer without any address still
    // gives a row, by the left join, and NUMEND is then null.
    q.ParamByName(QStringLiteral("NUMEND")).SetValue(d.FieldByName(QStringLiteral("NUMEND")).Value());
    q.ParamByName(QStringLiteral("DATPRO")).SetAsDate(data);
    q.ExecSQL();
}

// Links the instalment to the customer's highest open call. It finds that call itself, so in the
// second case it gets the same one whose date was just changed: the update touches neither the key
// nor the columns of the filter.
void TdmDataPromessa::Inserircobranca(const TParcelaPromessa& p, const QString& filial)
{
    const QString chvsup = UltimoChamadoAberto(p);
    if (chvsup.isEmpty())
        throw Exception(S("Nenhum chamado de cobrança aberto para o cliente."));

    TZQuery r(Conexao());
    // Insists on FLGEST 'A', a stricter test than the "not paid" one in ParcelaPaga, so any other
    // state ends in the exception below. Nothing is linked then, and the call written or changed
    // just before is not committed.
    r.SQL().Assign({
        QStringLiteral("SELECT REC.CODFIL, REC.SEQUEN, REC.DATVEN, REC.NUMPAR, REC.SUBPAR, REC.FLGEST"),
        QStringLiteral("  FROM ZV_VEN VEN"),
        QStringLiteral("  JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
        QString::fromLatin1(FiltroParcela),
        QStringLiteral("   AND REC.FLGEST = 'A'"),
        QStringLiteral(" GROUP BY REC.CODFIL, REC.SEQUEN, REC.DATVEN, REC.NUMPAR, REC.SUBPAR, REC.FLGEST"),
    });
    ParametrosParcela(r, p);
    r.Open();
    if (r.IsEmpty())
        throw Exception(S("A parcela não está em aberto."));

    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("INSERT INTO ZV_COB (FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, CODFIL, DATVEN, FILSUP, SEQSUP)"),
                    QStringLiteral(" VALUES (:FILCLI, :CODCLI, :FILREC, :SEQREC, :NUMPAR, :SUBPAR, :CODFIL, :DATVEN, :FILSUP, :SEQSUP)")});
    ParametrosCliente(q, p);
    // FILREC and SEQREC identify the sale's instalment, FILSUP and SEQSUP the call, while CODFIL
    // is the branch recording the link. The instalment's key is taken from the row read back, not
    // from the cut values in p.
    q.ParamByName(QStringLiteral("FILREC")).SetAsString(r.FieldByName(QStringLiteral("CODFIL")).AsString());
    q.ParamByName(QStringLiteral("SEQREC")).SetAsString(r.FieldByName(QStringLiteral("SEQUEN")).AsString());
    q.ParamByName(QStringLiteral("NUMPAR")).SetAsString(r.FieldByName(QStringLiteral("NUMPAR")).AsString());
    q.ParamByName(QStringLiteral("SUBPAR")).SetAsString(r.FieldByName(QStringLiteral("SUBPAR")).AsString());
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    // Prefers the due date AbreDocumento found; if Locate failed there, datven is invalid and the
    // date of the row just read is used.
    q.ParamByName(QStringLiteral("DATVEN")).SetAsDateTime(p.datven.isValid() ? p.datven
                                                                              : r.FieldByName(QStringLiteral("DATVEN")).AsDateTime());
    // The same split as in GravaPromessa: three characters of branch, then up to ten of sequence.
    q.ParamByName(QStringLiteral("FILSUP")).SetAsString(chvsup.left(3));
    q.ParamByName(QStringLiteral("SEQSUP")).SetAsString(chvsup.mid(3, 10));
    q.ExecSQL();
}
