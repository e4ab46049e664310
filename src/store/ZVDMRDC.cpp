/*
 * Keeps the daily map record of a branch and gathers the figures for its printed report.
 * CarregaMapa finds the record or starts one in the cache, and GravaMapa sends it to the server.
 * For the report, PreparaAliquotas must run before AbreRelatorio, since the latter binds the slots
 * in Aliquotas to the rate columns of both the lines and the totals. Fecha discards whatever was
 * not written.
 */
#include "ZVDMRDC.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVRtf.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QDateTime>

TdmMRDC* dmMRDC = nullptr;

TdmMRDC* CriaDmMRDC()
{
    if (!dmMRDC)
        dmMRDC = new TdmMRDC(nullptr);
    return dmMRDC;
}

static TRegistraCriacaoInicial s_criacao(0, "dmMRDC", [](QObject* dono) -> QObject* {
    // The owner counts only if this creates the instance; one made earlier by CriaDmMRDC is
    // returned as it is.
    if (!dmMRDC)
        dmMRDC = new TdmMRDC(dono);
    return dmMRDC;
});

namespace {
// The query becomes a child of dono, which deletes it, so callers keep a plain pointer.
TZQuery* Consulta(const char* nome, TZConnection* c, QObject* dono)
{
    auto* q = new TZQuery(c, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->Name = q->objectName();
    return q;
}

// Midnight matches TRUNC(DATOPE) in the movement queries. QryMapa compares DATOPE directly, which
// works for the records CarregaMapa creates because they are stored with this same value.
QDateTime Dia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// QryLinhas runs this statement and QryTotais wraps it as a subquery, so both see the same rows.
// The ORDER BY is left out and added only for QryLinhas.
QStringList SqlLinhas()
{
    // VLRICM takes the base of each row that is neither ISS, cancellation nor discount, and adds
    // VLRTOT for the untaxed codes, which carry their amount there. A rate row with base 100 and
    // tax 17 adds 100 and an exempt row with base 0 and total 30 adds 30, giving 130.
    QStringList l{QStringLiteral("SELECT TOT.NUMSER, TOT.CNT_RZ,"),
                  QStringLiteral("       SUM(CASE WHEN TOT.TIPTOT <> 'S' AND TOT.TOTALI NOT IN ('CANC', 'DESC')"),
                  QStringLiteral("                THEN COALESCE(TOT.VLRBAS, 0) + CASE WHEN TOT.TOTALI IN ('SUBS', 'ISEN', 'NAOT', 'I_NT')"),
                  QStringLiteral("                                                    THEN COALESCE(TOT.VLRTOT, 0) ELSE 0 END"),
                  QStringLiteral("                ELSE 0 END) AS VLRICM,")};
    // The test on TIPTOT keeps an ISS totaliser with the same rate code out of the column. A slot
    // holding LIXO equals no rate code, so its column sums to zero.
    for (int i = 1; i <= 7; ++i)
        l << QStringLiteral("       SUM(CASE WHEN TOT.TIPTOT = 'M' AND TOT.TOTALI = :ALIQ_%1 THEN TOT.VLRBAS ELSE 0 END) AS ALIQ_%1,").arg(i);
    // These columns add up VLRTOT, while the rate columns above add up VLRBAS. VLR_GT and CNTOPE
    // belong to the whole reduction and repeat on its rows, so they are taken with MIN; a sum
    // would multiply them by the number of totalisers.
    l << QStringLiteral("       SUM(CASE WHEN TOT.TOTALI = 'ISEN' THEN TOT.VLRTOT ELSE 0 END) AS INSENT,")
      << QStringLiteral("       SUM(CASE WHEN TOT.TOTALI IN ('NAOT', 'I_NT') THEN TOT.VLRTOT ELSE 0 END) AS NAOTRI,")
      << QStringLiteral("       SUM(CASE WHEN TOT.TOTALI = 'SUBS' THEN TOT.VLRTOT ELSE 0 END) AS SUBSTI,")
      << QStringLiteral("       SUM(CASE WHEN TOT.TIPTOT = 'S' THEN TOT.VLRTOT ELSE 0 END) AS VLRISS,")
      << QStringLiteral("       SUM(CASE WHEN TOT.TOTALI = 'CANC' THEN TOT.VLRTOT ELSE 0 END) AS CANCEL,")
      << QStringLiteral("       SUM(CASE WHEN TOT.TOTALI = 'DESC' THEN TOT.VLRTOT ELSE 0 END) AS DESCON,")
      << QStringLiteral("       MIN(TOT.VLR_GT) AS VLR_GT, MIN(TOT.CNTOPE) AS CNTOPE")
      << QStringLiteral("  FROM TR_ECF ECF")
      << QStringLiteral("  JOIN ZV_ECF TOT ON TOT.CODFIL = ECF.CODFIL AND TOT.NUMECF = ECF.NUMECF")
      << QStringLiteral("                 AND TOT.DATOPE = ECF.DATOPE AND TOT.CNT_RO = ECF.CNT_RO")
      << QStringLiteral(" WHERE ECF.CODFIL = :FILIAL") << QStringLiteral("   AND TRUNC(ECF.DATOPE) = :DATA")
      << QStringLiteral(" GROUP BY TOT.NUMSER, TOT.CNT_RZ");
    return l;
}

// Each name must be a column alias of SqlLinhas. DESCON has to stay last, because the constructor
// leaves out the comma after that name.
const char* const Somas[] = {"VLRICM", "ALIQ_1", "ALIQ_2", "ALIQ_3", "ALIQ_4", "ALIQ_5", "ALIQ_6", "ALIQ_7",
                             "INSENT", "NAOTRI", "SUBSTI", "VLRISS", "CANCEL", "DESCON"};
} // namespace

QString CabecalhoAliquota(const QString& slot)
{
    // LIXO is tested first, as its first two letters would otherwise be printed as a rate.
    return slot == QLatin1String("LIXO") ? QStringLiteral("%") : slot.left(2) + QStringLiteral("%");
}

TdmMRDC::TdmMRDC(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmMRDC"));
    QryMapa = Consulta("QryMapa", m_conexao, this);
    QryMapa->CachedUpdates = true;
    QryMapa->SQL().Assign({QStringLiteral("SELECT CODFIL, DATOPE, FILUSU, CODUSU, NUMERO, OBSERV FROM ZV_MRD"),
                           QStringLiteral(" WHERE CODFIL   = :FILIAL AND"), QStringLiteral("       DATOPE = :DATA")});
    // Branch and day are the key for writing, the same pair by which CarregaMapa looks the record
    // up.
    QryMapa->DefineTabelaAtualizacao(QStringLiteral("ZV_MRD"), {QStringLiteral("CODFIL"), QStringLiteral("DATOPE")});
    // OBSERV holds the editor's RTF; the report prints its text (TXTOBS), paragraphs kept.
    QryMapa->AdicionaCampoCalculado(QStringLiteral("TXTOBS"), QMetaType::QString, 4000);
    QryMapa->OnCalcFields = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("TXTOBS")).SetAsString(TextoParaEditor(q.FieldByName(QStringLiteral("OBSERV")).AsString()).trimmed());
    };
    QryFilial = Consulta("QryFilial", m_conexao, this);
    // The partner's conditions stand in the ON clause and not in WHERE, so a branch without such a
    // partner or address still gives a row, with those columns null. The partner code is compared
    // with its leading spaces, which must be kept.
    QryFilial->SQL().Assign(
        {QStringLiteral("SELECT FIL.CODFIL, FIL.NOMFIL, FIL.UFLOJA, FIL.RAZSOC, FIL.CGCFIL, FIL.ENDERE, FIL.COMPLE,"),
         QStringLiteral("       EN.BAIRRO, EN.NUMERO, EN.INSEST, DEND.DESEND, MUN.NOMCID"),
         QStringLiteral("  FROM TD_FIL FIL"),
         QStringLiteral("  LEFT OUTER JOIN ZV_CLI CLI ON CLI.CODCLI = '     0' AND CLI.FLGTIP = 5 AND CLI.FILCLI = FIL.CODFIL"),
         QStringLiteral("  LEFT OUTER JOIN ZV_END EN ON EN.FILCLI = CLI.FILCLI AND EN.CODCLI = CLI.CODCLI"),
         QStringLiteral("  LEFT OUTER JOIN TD_END DEND ON DEND.CODTAB = EN.TIPEND"),
         QStringLiteral("  LEFT OUTER JOIN ZV_MUN MUN ON MUN.CODIGO = FIL.CODCID"), QStringLiteral(" WHERE FIL.CODFIL = :FILIAL")});
    QryLinhas = Consulta("QryLinhas", m_conexao, this);
    QryLinhas->SQL().Assign(SqlLinhas() << QStringLiteral(" ORDER BY TOT.NUMSER, TOT.CNT_RZ"));
    QryTotais = Consulta("QryTotais", m_conexao, this);
    QStringList totais{QStringLiteral("SELECT")};
    // Each name becomes a line such as SUM(L.ALIQ_1) AS T_ALIQ_1 with a comma after it, except the
    // last. Having no GROUP BY, the statement returns one row even for a day without lines, its
    // sums then null.
    for (const char* c : Somas)
        totais << QStringLiteral("       SUM(L.%1) AS T_%1%2").arg(QString::fromLatin1(c), QString::fromLatin1(c) == QLatin1String("DESCON") ? QString() : QStringLiteral(","));
    totais << QStringLiteral("  FROM (") << SqlLinhas() << QStringLiteral(") L");
    QryTotais->SQL().Assign(totais);
    QryUsuario = Consulta("QryUsuario", m_conexao, this);
    QryUsuario->SQL().Assign({QStringLiteral("SELECT NOMUSU, FUNCAO FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU")});
    // Starting with seven LIXO slots gives every rate parameter a value even if PreparaAliquotas
    // has not run.
    Aliquotas = QStringList(7, QStringLiteral("LIXO"));
}

TdmMRDC::~TdmMRDC()
{
    if (dmMRDC == this)
        dmMRDC = nullptr;
}

void TdmMRDC::CarregaMapa(const QString& filial, const QDate& data)
{
    QryMapa->Close();
    QryMapa->ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
    QryMapa->ParamByName(QStringLiteral("DATA")).SetAsDateTime(Dia(data));
    QryMapa->Open();
    // An existing record is kept as stored, with the user who was saved in it.
    if (!QryMapa->IsEmpty())
        return;
    // Post puts the new record only in the cache. It reaches the server through GravaMapa, and
    // Fecha drops it if that never ran.
    QryMapa->Append();
    QryMapa->FieldByName(QStringLiteral("CODFIL")).SetAsString(filial);
    QryMapa->FieldByName(QStringLiteral("DATOPE")).SetAsDateTime(Dia(data));
    QryMapa->FieldByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    QryMapa->FieldByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    QryMapa->Post();
}

bool TdmMRDC::MapaCarregado(const QString& filial, const QDate& data) const
{
    // The order of the tests matters: the fields are read only once the query is known to be open
    // and to have a row.
    return QryMapa->Active() && !QryMapa->IsEmpty() && QryMapa->FieldByName(QStringLiteral("CODFIL")).AsString() == filial &&
           QryMapa->FieldByName(QStringLiteral("DATOPE")).AsDate() == data;
}

bool TdmMRDC::ExisteMovimento(const QString& filial, const QDate& data)
{
    TZQuery q(m_conexao);
    // TRUNC drops the time of day, so movement recorded at any hour of the date counts.
    q.SQL().Assign({QStringLiteral("select *"), QStringLiteral("from tr_ecf"), QStringLiteral("where codfil = :FILIAL"),
                    QStringLiteral("and TRUNC(datope) = :DATA")});
    q.ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(Dia(data));
    q.Open();
    return !q.IsEmpty();
}

void TdmMRDC::GravaMapa()
{
    QryMapa->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // A pending edit is posted first so that it is part of what is applied. CommitUpdates comes
    // after the commit, so if the write throws, the changes are still pending in the cache.
    QryMapa->CheckBrowseMode();
    TTransacaoEscopo transacao(QryMapa->Connection());
    QryMapa->ApplyUpdates();
    transacao.Commit();
    QryMapa->CommitUpdates();
}

bool TdmMRDC::PreparaAliquotas(const QString& filial, const QDate& data)
{
    TZQuery q(m_conexao);
    // A rate whose rows all have zero tax gets no slot, though its base still enters VLRICM.
    q.SQL().Assign({QStringLiteral("select distinct ecf.totali"), QStringLiteral("from ZV_ECF ecf"),
                    QStringLiteral("where ecf.tiptot = 'M'"), QStringLiteral("and COALESCE(ecf.vlrtot,0) <> 0"),
                    QStringLiteral("and ecf.codfil = :FILIAL"), QStringLiteral("and TRUNC(ecf.datope) = :DATA")});
    q.ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(Dia(data));
    q.Open();
    // The limit is tested before Aliquotas is touched, so a refusal leaves the earlier slots in
    // place.
    if (q.RecordCount() > 7)
        return false;
    QStringList vagas;
    for (q.First(); !q.Eof(); q.Next())
        vagas << q.Fields(0).AsString();
    // Two rates found, 1200 and 1800, are followed by five LIXO slots. The query sets no order, so
    // column headings must be read from this same list to match the amounts.
    while (vagas.size() < 7)
        vagas << QStringLiteral("LIXO");
    Aliquotas = vagas;
    return true;
}

void TdmMRDC::AbreRelatorio(const QString& filial, const QDate& data)
{
    for (TZQuery* q : {QryFilial, QryLinhas, QryTotais, QryUsuario})
        q->Close();
    QryFilial->ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
    for (TZQuery* q : {QryLinhas, QryTotais}) {
        q->ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
        q->ParamByName(QStringLiteral("DATA")).SetAsDateTime(Dia(data));
        // Slots count from 0 and parameters from 1: Aliquotas[0] goes to ALIQ_1 and Aliquotas[6]
        // to ALIQ_7. Lines and totals get the same values, or the sums would not match the
        // columns.
        for (int i = 0; i < 7; ++i)
            q->ParamByName(QStringLiteral("ALIQ_%1").arg(i + 1)).SetAsString(Aliquotas.value(i));
    }
    // The report names the user logged in now, who may differ from the one stored in the map
    // record.
    QryUsuario->ParamByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    QryUsuario->ParamByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    for (TZQuery* q : {QryFilial, QryLinhas, QryUsuario, QryTotais})
        q->Open();
}

void TdmMRDC::Fecha()
{
    // The cached changes are cancelled while the query is still open, including a record
    // CarregaMapa added and nobody saved.
    if (QryMapa->Active())
        QryMapa->CancelUpdates();
    for (TZQuery* q : {QryMapa, QryFilial, QryLinhas, QryTotais, QryUsuario})
        q->Close();
}
