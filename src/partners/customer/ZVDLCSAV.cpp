/*
 * Searches the additional services sold, shows the change log of one of them and looks up a
 * partner's name. MontaPesquisa builds one statement that unites budget items, sale items and
 * outside receipts under the same columns, then filters and sorts the union. The log works
 * differently: AbreLog loads it whole, and FiltraLog stores the key of the current service and
 * narrows the loaded rows in memory. The members m_filsav and m_seqsav link FiltraLog to the
 * filter handler.
 */
#include "ZVDLCSAV.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmConsultaServicosAdicionais* dmConsultaServicosAdicionais = nullptr;

TdmConsultaServicosAdicionais* CriaDmConsultaServicosAdicionais()
{
    if (!dmConsultaServicosAdicionais)
        dmConsultaServicosAdicionais = new TdmConsultaServicosAdicionais();
    return dmConsultaServicosAdicionais;
}

static TRegistraCriacaoInicial s_registro(301, "dmConsultaServicosAdicionais",
                                          [](QObject*) -> QObject* { return CriaDmConsultaServicosAdicionais(); });

// The default connection is looked up once, here, and kept; a default that changes later is not
// picked up.
TdmConsultaServicosAdicionais::TdmConsultaServicosAdicionais(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmConsultaServicosAdicionais"));
    qrDin_ConsultaSAV = new TZQuery(m_conexao, this);
    qrDin_ConsultaSAV->Name = QStringLiteral("qrDin_ConsultaSAV");
    qr_LogSAV = new TZQuery(m_conexao, this);
    qr_LogSAV->Name = QStringLiteral("qr_LogSAV");
    qr_LogSAV->SQL().Assign({QStringLiteral("SELECT LSAV.FILSAV, LSAV.SEQSAV, LSAV.DATOPE, USU.NOMUSU, LSAV.MSGLOG"),
                             QStringLiteral("  FROM TL_SAV LSAV"),
                             QStringLiteral("  LEFT JOIN ZV_USU USU ON USU.FILUSU = LSAV.FILUSU AND USU.CODUSU = LSAV.CODUSU"),
                             QStringLiteral(" ORDER BY LSAV.DATOPE DESC")});
    // The handler reads the members when it runs, so a new key takes effect only once the filter
    // is run again. Both parts are compared as text: after FiltraLog("01", "123") only rows with
    // FILSAV 01 and SEQSAV 123 pass.
    qr_LogSAV->OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(QStringLiteral("FILSAV")).AsString() == m_filsav
            && q.FieldByName(QStringLiteral("SEQSAV")).AsString() == m_seqsav;
    };
    qr_Cliente = new TZQuery(m_conexao, this);
    qr_Cliente->Name = QStringLiteral("qr_Cliente");
    qr_Cliente->SQL().Assign({QStringLiteral("SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ZV_CLI"),
                              QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
}

TdmConsultaServicosAdicionais::~TdmConsultaServicosAdicionais()
{
    if (dmConsultaServicosAdicionais == this)
        dmConsultaServicosAdicionais = nullptr;
}

// Optional conditions sit at two levels: those on the document go inside the branch of its origin,
// where its table is joined, and those common to the three origins go after the union.
void TdmConsultaServicosAdicionais::MontaPesquisa(const TFiltroServicosVendidos& f)
{
    TZQuery* q = qrDin_ConsultaSAV;
    q->Close();
    TSqlAdd sql(q);
    // Appended to all three branches. UNION ALL matches columns by position, so this list and the
    // five columns before it must keep the same order in each branch; the outer SELECT knows them
    // by the names given in the first one.
    const QString colunas = QStringLiteral(
        "       SAV.CODFIL, SAV.SEQUEN, SAV.DATINC, SAV.ATU_EM, SAV.FLGEST, SAV.VALSAD, SAV.NUMSER, SAV.NUMSEQ, SAV.OBSERV,"
        " SAV.CODSAD, SAV.VLRCAN, SAV.DATCAN, SAV.CDIMEI");
    // Adds the line and its parameter together or neither, so the two cannot get out of step.
    const auto valor = [&sql](bool usa, const char* linha, const char* parametro, const QVariant& v) {
        if (usa)
            sql.AdicionaLinhaValor(QString::fromLatin1(linha), QString::fromLatin1(parametro), v);
    };
    // The document text "A/B-C": a missing part leaves its place empty, the rest still shows.
    const auto chave = [](std::initializer_list<const char*> partes) {
        // One separator per position, so a key has at most three parts. Values 01, 1234 and 2 give
        // 01/1234-2; with the middle one null the text is 01/-2.
        const char* separadores[] = {"", " || '/' || ", " || '-' || "};
        QString t;
        int i = 0;
        for (const char* p : partes)
            t += QString::fromLatin1(separadores[i++]) + QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(20)), '')").arg(QLatin1String(p));
        return t;
    };
    sql.AdicionaLinha(QStringLiteral("SELECT SAV.CODFIL, SAV.SEQUEN, SAV.VIRTUAL, SAV.ORIGEM, SAV.CHAVE,"));
    sql.AdicionaLinha(QStringLiteral("       CAST(DescricaoDominio('SAV', 'FLGEST', SAV.FLGEST) AS VARCHAR(100)) AS SITUACAO,"));
    sql.AdicionaLinha(QStringLiteral("       CAST(TSAD.DESSAD AS VARCHAR(40)) AS DESSAD, CLI.NOMCLI, SAV.VALSAD, SAV.DATINC,"));
    sql.AdicionaLinha(QStringLiteral("       SAV.NUMSER, SAV.NUMSEQ, SAV.DATCAN, SAV.VLRCAN, SAV.CDIMEI,"));
    // RTF notes become plain text on one line: each CR and each LF turns into a space before the
    // cut at 254 characters.
    sql.AdicionaLinha(QStringLiteral("       CAST(SUBSTR(REPLACE(REPLACE(RTF2TXT(SAV.OBSERV), CHR(13), ' '), CHR(10), ' '), 1, 254)"));
    sql.AdicionaLinha(QStringLiteral("            AS VARCHAR(254)) AS OBSERV,"));
    sql.AdicionaLinha(QStringLiteral("       SAV.ATU_EM, SAV.CODSAD, SAV.FLGEST, SAV.FILCLI, SAV.CODCLI"));
    sql.AdicionaLinha(QStringLiteral("  FROM ("));
    // Budget items.
    sql.AdicionaLinha(QStringLiteral("SELECT CAST('O' AS CHAR(1)) AS VIRTUAL, CAST('Orçamento' AS VARCHAR(25)) AS ORIGEM,"));
    sql.AdicionaLinha(QStringLiteral("       CAST(") + chave({"SAV.FILPED", "SAV.NUMPED", "SAV.NUMITE"}) + QStringLiteral(" AS VARCHAR(20)) AS CHAVE,"));
    sql.AdicionaLinha(QStringLiteral("       ORC.FILCLI, ORC.CODCLI,") + colunas);
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAV SAV INNER JOIN ZV_ORC ORC ON ORC.CODFIL = SAV.FILPED AND ORC.TIPPED = SAV.TIPPED"));
    sql.AdicionaLinha(QStringLiteral("                                     AND ORC.NUMPED = SAV.NUMPED"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    valor(f.dav && !f.filped.isEmpty(), "           AND ORC.CODFIL = :DAV_CODFIL", "DAV_CODFIL", f.filped);
    valor(f.dav && !f.numped.isEmpty(), "           AND ORC.NUMPED = :DAV_NUMPED", "DAV_NUMPED", f.numped);
    // Sale items.
    sql.AdicionaLinha(QStringLiteral(" UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("SELECT CAST('V' AS CHAR(1)), CAST('Venda' AS VARCHAR(25)),"));
    sql.AdicionaLinha(QStringLiteral("       CAST(") + chave({"VEN.CODFIL", "VEN.NUMNOT", "SAV.NUMIVE"}) + QStringLiteral(" AS VARCHAR(20)),"));
    sql.AdicionaLinha(QStringLiteral("       VEN.FILCLI, VEN.CODCLI,") + colunas);
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAV SAV INNER JOIN ZV_VEN VEN ON VEN.CODFIL = SAV.FILVEN AND VEN.SEQUEN = SAV.SEQVEN"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    valor(f.venda && !f.filven.isEmpty(), "           AND VEN.CODFIL = :VEN_CODFIL", "VEN_CODFIL", f.filven);
    valor(f.venda && !f.serie.isEmpty(), "           AND VEN.CODSER = :VEN_CODSER", "VEN_CODSER", f.serie);
    valor(f.venda && !f.ecf.isEmpty(), "           AND VEN.NUMECF = :VEN_NUMECF", "VEN_NUMECF", f.ecf);
    valor(f.venda && !f.numnot.isEmpty(), "           AND VEN.NUMNOT = :VEN_NUMNOT", "VEN_NUMNOT", f.numnot);
    // Outside receipts: no customer.
    sql.AdicionaLinha(QStringLiteral(" UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("SELECT CAST('R' AS CHAR(1)), CAST('Recebimento de Terceiros' AS VARCHAR(25)),"));
    sql.AdicionaLinha(QStringLiteral("       CAST(") + chave({"RTT.CODFIL", "RTT.CODAVU"}) + QStringLiteral(" AS VARCHAR(20)),"));
    // Typed nulls hold the places of FILCLI and CODCLI in the union. Null equals nothing, so a
    // partner filter removes these rows; without that filter, the LEFT JOIN to ZV_CLI is what
    // keeps them.
    sql.AdicionaLinha(QStringLiteral("       CAST(NULL AS VARCHAR(3)), CAST(NULL AS VARCHAR(10)),") + colunas);
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAV SAV INNER JOIN ZV_RTT RTT ON RTT.CODFIL = SAV.FILRTT AND RTT.SEQUEN = SAV.SEQRTT"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    valor(f.avulso, "           AND RTT.CODAVU = :RTT_CODAVU", "RTT_CODAVU", f.codavu);
    sql.AdicionaLinha(QStringLiteral("       ) SAV"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN TD_SAD TSAD ON TSAD.CODTAB = SAV.CODSAD"));
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = SAV.FILCLI AND CLI.CODCLI = SAV.CODCLI"));
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    if (f.parceiro)
        sql.AdicionaLinhaValores(QStringLiteral("   AND SAV.FILCLI = :FILCLI AND SAV.CODCLI = :CODCLI"),
                                 {{QStringLiteral("FILCLI"), f.filcli}, {QStringLiteral("CODCLI"), f.codcli}});
    if (f.inclusao)
        sql.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoSql(QStringLiteral("SAV.DATINC"), f.inclusaoDe, f.inclusaoAte));
    valor(f.tipo, "   AND SAV.CODSAD = :CODSAD", "CODSAD", f.codsad);
    valor(f.serieProduto, "   AND SAV.NUMSER = :NUMSER", "NUMSER", f.numser);
    valor(f.contrato, "   AND SAV.NUMSEQ = :NUMSEQ", "NUMSEQ", f.numseq);
    // Either end may be null, which opens the range on that side: from 10 with no upper end gives
    // only VALSAD >= 10.
    valor(f.valor && !f.valorDe.isNull(), "   AND SAV.VALSAD >= :VALOR_DE", "VALOR_DE", f.valorDe);
    valor(f.valor && !f.valorAte.isNull(), "   AND SAV.VALSAD <= :VALOR_ATE", "VALOR_ATE", f.valorAte);
    // A service has one origin: a filter of one origin keeps that origin only.
    sql.AdicionaLinhaSe(QStringLiteral(" AND SAV.VIRTUAL = 'V'"),
                        f.venda && !(f.filven + f.serie + f.numnot + f.ecf).trimmed().isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral(" AND SAV.VIRTUAL = 'O'"), f.dav && !(f.filped + f.numped).trimmed().isEmpty());
    sql.AdicionaLinhaSe(QStringLiteral(" AND SAV.VIRTUAL = 'R'"), f.avulso);
    static const char* const ordens[] = {" ORDER BY SAV.DATINC DESC", " ORDER BY SAV.ATU_EM DESC",
                                         " ORDER BY SAV.CODFIL, SAV.CODSAD, SAV.DATINC DESC",
                                         " ORDER BY SAV.CODFIL, SAV.CODSAD, SAV.ATU_EM DESC"};
    // An order outside 0 to 3 is brought to the nearest end: -1 sorts as 0, and 7 sorts as 3.
    sql.AdicionaLinha(QString::fromLatin1(ordens[qBound(0, f.ordem, 3)]));
    q->Open();
}

// The filter is on before the rows arrive. The key in force is the last one given to FiltraLog, so
// a new search needs a new call to it.
void TdmConsultaServicosAdicionais::AbreLog()
{
    qr_LogSAV->Close();
    qr_LogSAV->SetFiltered(true);
    qr_LogSAV->Open();
}

void TdmConsultaServicosAdicionais::FiltraLog(const QString& codfil, const QString& sequen)
{
    m_filsav = codfil;
    m_seqsav = sequen;
    // While the log is closed the key is only stored, and the next AbreLog filters by it.
    if (qr_LogSAV->Active())
        qr_LogSAV->Refiltra();
}

bool TdmConsultaServicosAdicionais::LeCliente(const QString& filcli, const QString& codcli, QString& nome)
{
    qr_Cliente->Close();
    qr_Cliente->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qr_Cliente->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qr_Cliente->Open();
    const bool achou = !qr_Cliente->IsEmpty();
    // The trim removes the space left over when NOMCLI or ULTNOM is empty. With no such partner,
    // nome is overwritten with an empty text.
    nome = achou ? (qr_Cliente->FieldByName(QStringLiteral("NOMCLI")).AsString() + QLatin1Char(' ')
                    + qr_Cliente->FieldByName(QStringLiteral("ULTNOM")).AsString())
                       .trimmed()
                 : QString();
    return achou;
}
