/*
 * Searches and saves the conditions of ZV_PREXDIF together with their FILAPL rows in ZV_IPREXDIF,
 * and answers one-off lookups of users, customers and items. Pesquisa loads both tables with the
 * same filter, built by Condicoes, so the detail rows match the conditions found. Edits stay in
 * the two caches until Grava writes them in one transaction. The lookups share the single query
 * UsoGeral, so each one closes it, replaces its text, copies the values out and closes it again.
 */
#include "ZVDPREDIF.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmPreDif* dmPreDif = nullptr;

TdmPreDif* CriaDmPreDif()
{
    if (!dmPreDif)
        dmPreDif = new TdmPreDif();
    return dmPreDif;
}

static TRegistraCriacaoInicial s_registro(301, "dmPreDif", [](QObject*) -> QObject* { return CriaDmPreDif(); });

namespace {
// The one list behind the UPDATE, the INSERT and the SELECT, so a column added here reaches all
// three. The key and the registration columns stay out because the statements treat them
// differently.
const QStringList ColunasCondicao{"FILCLI", "CODCLI", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "VLRDES", "QTDMIN",
                                  "DATINI", "DATFIM", "PERIOD", "DIAACP", "FILACP", "CODACP", "DATULT", "FILATU",
                                  "CODATU", "SIGNAT"};
// Left joins, so a condition without a matching customer, item or user still comes up, with those
// names null. ZV_USU is joined under three aliases because a condition refers to three users.
const QString Juncoes = QStringLiteral(
    "  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PDIF.FILCLI AND CLI.CODCLI = PDIF.CODCLI\n"
    "  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = PDIF.FILMAT AND GRA.CODMAT = PDIF.CODMAT AND GRA.CODCOR = PDIF.CODCOR\n"
    "                      AND GRA.CODTAM = PDIF.CODTAM\n"
    "  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT\n"
    "  LEFT JOIN ZV_USU UREG ON UREG.FILUSU = PDIF.FILREG AND UREG.CODUSU = PDIF.CODREG\n"
    "  LEFT JOIN ZV_USU UACP ON UACP.FILUSU = PDIF.FILACP AND UACP.CODUSU = PDIF.CODACP\n"
    "  LEFT JOIN ZV_USU UATU ON UATU.FILUSU = PDIF.FILATU AND UATU.CODUSU = PDIF.CODATU");
} // namespace

TdmPreDif::TdmPreDif(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmPreDif"));
    qr_predif = new TZQuery(m_conexao, this);
    qr_predif->Name = QStringLiteral("qr_predif");
    qr_predif->CachedUpdates = true;
    qr_predif->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_predif = new TZELVARUpdateSQL(this);
    up_predif->setObjectName(QStringLiteral("up_predif"));
    QStringList sets;
    for (const QString& c : ColunasCondicao)
        sets << c + QStringLiteral(" = :") + c;
    // FILREG and CODREG are not set, so the registering user stays as inserted, while ATU_EM takes
    // the database time at each change. The key is not set either, so a change cannot move a
    // condition to another CODFIL or SEQUEN.
    up_predif->ModifySQL().Assign({QStringLiteral("UPDATE ZV_PREXDIF SET DATREG = :DATREG, ATU_EM = AGORA(),"),
                                   QStringLiteral("       ") + sets.join(QStringLiteral(", ")),
                                   QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
    // SEQUEN comes from the row, so it has to be filled before saving; ProximaSequencia supplies
    // such a number. DATREG takes the database time, whatever the row holds.
    up_predif->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_PREXDIF (CODFIL, SEQUEN, FILREG, CODREG, DATREG, ATU_EM, ") + ColunasCondicao.join(QStringLiteral(", "))
             + QLatin1Char(')'),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILREG, :CODREG, AGORA(), AGORA(), :") + ColunasCondicao.join(QStringLiteral(", :"))
             + QLatin1Char(')')});
    up_predif->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_PREXDIF WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qr_predif->SetUpdateObject(up_predif);
    qr_predif->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    qr_ipredif = new TZQuery(m_conexao, this);
    qr_ipredif->Name = QStringLiteral("qr_ipredif");
    qr_ipredif->CachedUpdates = true;
    qr_ipredif->KeyFields = QStringLiteral("CODFIL;SEQUEN;FILAPL");
    up_ipredif = new TZELVARUpdateSQL(this);
    up_ipredif->setObjectName(QStringLiteral("up_ipredif"));
    // FILAPL is part of the key, so the row is found by its old value while the new one is
    // written: changing 01 to 02 sets FILAPL to 02 where FILAPL is 01.
    up_ipredif->ModifySQL().Assign({QStringLiteral("UPDATE ZV_IPREXDIF SET FILAPL = :FILAPL"),
                                    QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND FILAPL = :OLD_FILAPL")});
    up_ipredif->InsertSQL().Assign({QStringLiteral("INSERT INTO ZV_IPREXDIF (CODFIL, SEQUEN, FILAPL) VALUES (:CODFIL, :SEQUEN, :FILAPL)")});
    up_ipredif->DeleteSQL().Assign(
        {QStringLiteral("DELETE FROM ZV_IPREXDIF WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND FILAPL = :OLD_FILAPL")});
    qr_ipredif->SetUpdateObject(up_ipredif);
    qr_ipredif->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    UsoGeral = new TZQuery(m_conexao, this);
    UsoGeral->Name = QStringLiteral("UsoGeral");
}

TdmPreDif::~TdmPreDif()
{
    if (dmPreDif == this)
        dmPreDif = nullptr;
}

// Writes the WHERE shared by both queries of Pesquisa. It names only the alias PDIF, which each
// query has to provide. A filter that is off adds nothing, and 1=1 lets each line that is added
// start with AND.
void TdmPreDif::Condicoes(TSqlAdd& sql, const TFiltroPreDif& f)
{
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    if (f.produto)
        sql.AdicionaLinhaValores(QStringLiteral("   AND PDIF.FILMAT = :P_FILMAT AND PDIF.CODMAT = :P_CODMAT"),
                                 {{QStringLiteral("P_FILMAT"), f.filmat}, {QStringLiteral("P_CODMAT"), f.codmat}});
    if (f.cliente)
        sql.AdicionaLinhaValores(QStringLiteral("   AND PDIF.FILCLI = :P_FILCLI AND PDIF.CODCLI = :P_CODCLI"),
                                 {{QStringLiteral("P_FILCLI"), f.filcli}, {QStringLiteral("P_CODCLI"), f.codcli}});
    // Both ends belong to the range. The marker %1 is replaced in all its places, so VLRDES gives
    // PDIF.VLRDES BETWEEN :VLRDES_DE AND :VLRDES_ATE, and parameter names differ from column to
    // column.
    const auto entre = [&sql](bool liga, const char* coluna, const QVariant& de, const QVariant& ate) {
        if (!liga)
            return;
        const QString c = QString::fromLatin1(coluna);
        sql.AdicionaLinhaValores(QStringLiteral("   AND PDIF.%1 BETWEEN :%1_DE AND :%1_ATE").arg(c),
                                 {{c + QStringLiteral("_DE"), de}, {c + QStringLiteral("_ATE"), ate}});
    };
    entre(f.desconto, "VLRDES", f.descontoDe, f.descontoAte);
    entre(f.quantidade, "QTDMIN", f.quantidadeDe, f.quantidadeAte);
    // Tests that two periods overlap, not that one contains the other: a search from day 10 to day
    // 20 finds a condition valid from day 1 to day 12, as 1 <= 20 and 12 >= 10, but not one that
    // ended on day 9.
    if (f.vigencia)
        sql.AdicionaLinhaValores(QStringLiteral("   AND PDIF.DATINI <= :VIG_ATE AND PDIF.DATFIM >= :VIG_DE"),
                                 {{QStringLiteral("VIG_DE"), f.vigenciaDe}, {QStringLiteral("VIG_ATE"), f.vigenciaAte}});
    entre(f.periodo, "PERIOD", f.periodoDe, f.periodoAte);
    // 1 keeps SIGNAT of zero or more and 2 keeps the negative ones; another value of situacao adds
    // no condition.
    sql.AdicionaLinhaSe(QStringLiteral("   AND PDIF.SIGNAT >= 0  "), f.situacao == 1);
    sql.AdicionaLinhaSe(QStringLiteral("   AND PDIF.SIGNAT  < 0  "), f.situacao == 2);
    if (f.usuarioAlteracao)
        sql.AdicionaLinhaValor(QStringLiteral("   AND PDIF.CODATU = :U_ATU"), QStringLiteral("U_ATU"), f.codigoAlteracao);
    if (f.usuarioRegistro)
        sql.AdicionaLinhaValor(QStringLiteral("   AND PDIF.CODREG = :U_REG"), QStringLiteral("U_REG"), f.codigoRegistro);
    if (f.usuarioAcompanhamento)
        sql.AdicionaLinhaValor(QStringLiteral("   AND PDIF.CODACP = :U_ACP"), QStringLiteral("U_ACP"), f.codigoAcompanhamento);
    entre(f.diasAcompanhamento, "DIAACP", f.diasDe, f.diasAte);
    // Like entre, but the column loses its time of day. Without TRUNC, a change on day 15 at 14:30
    // would lie after an end date of day 15 at midnight and be missed.
    const auto dia = [&sql](bool liga, const char* coluna, const QDate& de, const QDate& ate) {
        if (!liga)
            return;
        const QString c = QString::fromLatin1(coluna);
        sql.AdicionaLinhaValores(QStringLiteral("   AND TRUNC(PDIF.%1) BETWEEN :%1_DE AND :%1_ATE").arg(c),
                                 {{c + QStringLiteral("_DE"), de}, {c + QStringLiteral("_ATE"), ate}});
    };
    dia(f.dataAlteracao, "ATU_EM", f.alteracaoDe, f.alteracaoAte);
    dia(f.dataRegistro, "DATREG", f.registroDe, f.registroAte);
    dia(f.ultimoAcompanhamento, "DATULT", f.ultimoDe, f.ultimoAte);
}

void TdmPreDif::Pesquisa(const TFiltroPreDif& f)
{
    // Changes not yet saved are discarded. Both queries are closed before either is rebuilt, so
    // details of the old search do not stay beside conditions of the new one.
    for (TZQuery* q : {qr_ipredif, qr_predif}) {
        if (q->Active())
            q->CancelUpdates();
        q->Close();
    }
    {
        TSqlAdd sql(qr_predif);
        sql.AdicionaLinha(QStringLiteral("SELECT PDIF.CODFIL, PDIF.SEQUEN, PDIF.FILREG, PDIF.CODREG, PDIF.DATREG, PDIF.ATU_EM,"));
        sql.AdicionaLinha(QStringLiteral("       PDIF.") + ColunasCondicao.join(QStringLiteral(", PDIF.")) + QLatin1Char(','));
        sql.AdicionaLinha(QStringLiteral("       CLI.NOMCLI, GRA.REFPRO, PRO.DESMAT, UREG.APEUSU AS APEREG, UACP.APEUSU AS APEACP,"));
        // EXPAND is a blank constant for the rows in memory; none of the update statements writes
        // it.
        sql.AdicionaLinha(QStringLiteral("       UATU.APEUSU AS APEATU, CAST(' ' AS VARCHAR(1)) AS EXPAND"));
        sql.AdicionaLinha(QStringLiteral("  FROM ZV_PREXDIF PDIF"));
        sql.AdicionaLinha(Juncoes);
        Condicoes(sql, f);
        sql.AdicionaLinha(QStringLiteral(" ORDER BY PDIF.CODFIL, PDIF.SEQUEN"));
    }
    {
        TSqlAdd sql(qr_ipredif);
        sql.AdicionaLinha(QStringLiteral("SELECT IPDIF.CODFIL, IPDIF.SEQUEN, IPDIF.FILAPL"));
        sql.AdicionaLinha(QStringLiteral("  FROM ZV_IPREXDIF IPDIF"));
        // Brings in PDIF, which Juncoes and Condicoes refer to; without it the same filter could
        // not be applied to the details.
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PREXDIF PDIF ON PDIF.CODFIL = IPDIF.CODFIL AND PDIF.SEQUEN = IPDIF.SEQUEN"));
        sql.AdicionaLinha(Juncoes);
        Condicoes(sql, f);
        sql.AdicionaLinha(QStringLiteral(" ORDER BY IPDIF.CODFIL, IPDIF.SEQUEN, IPDIF.FILAPL"));
    }
    qr_predif->Open();
    qr_ipredif->Open();
}

// Asks the database function PROXIMOCODIGO for the next code for this CODFIL. A SELECT from DUAL
// gives one row, so the result is read without a test for empty.
qint64 TdmPreDif::ProximaSequencia(const QString& codfil)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT PROXIMOCODIGO('ZV_PREXDIF', CAST(:CODFIL AS VARCHAR)) AS CODIGO FROM DUAL"),
                           QStringLiteral("CODFIL"), codfil);
    UsoGeral->Open();
    const qint64 n = UsoGeral->Fields(0).AsInteger();
    UsoGeral->Close();
    return n;
}

QString TdmPreDif::ApelidoUsuario(const QString& filusu, const QString& codusu)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT APEUSU FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"),
                             {{QStringLiteral("FILUSU"), filusu}, {QStringLiteral("CODUSU"), codusu}});
    UsoGeral->Open();
    const QString a = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return a;
}

// When several users share the APEUSU, the ORDER BY fixes which one is taken: the first by FILUSU,
// then by CODUSU. The outputs keep their old values when none is found.
bool TdmPreDif::UsuarioDoApelido(const QString& apelido, QString& filusu, QString& codusu)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT FILUSU, CODUSU FROM ZV_USU WHERE APEUSU = :APEUSU ORDER BY FILUSU, CODUSU"),
                           QStringLiteral("APEUSU"), apelido);
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    if (achou) {
        filusu = UsoGeral->Fields(0).AsString();
        codusu = UsoGeral->Fields(1).AsString();
    }
    UsoGeral->Close();
    return achou;
}

// An unknown customer and one with a blank NOMCLI give the same empty text.
QString TdmPreDif::NomeCliente(const QString& filcli, const QString& codcli)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    UsoGeral->Open();
    const QString n = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return n;
}

QString TdmPreDif::DescricaoProduto(const QString& filmat, const QString& codmat)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT DESMAT FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"),
                             {{QStringLiteral("FILMAT"), filmat}, {QStringLiteral("CODMAT"), codmat}});
    UsoGeral->Open();
    const QString n = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return n;
}

// Inner join: an item whose product is not in ZV_PRO counts as not found, and the outputs are then
// left untouched. Fields are read by position, so the SELECT list and the reads must keep the same
// order.
bool TdmPreDif::LeItem(const QString& refpro, QString& filmat, QString& codmat, int& codcor, int& codtam, QString& desmat)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, PRO.DESMAT"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE GRA.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), refpro);
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    if (achou) {
        filmat = UsoGeral->Fields(0).AsString();
        codmat = UsoGeral->Fields(1).AsString();
        codcor = static_cast<int>(UsoGeral->Fields(2).AsInteger());
        codtam = static_cast<int>(UsoGeral->Fields(3).AsInteger());
        desmat = UsoGeral->Fields(4).AsString();
    }
    UsoGeral->Close();
    return achou;
}

// The order of the three passes matters: deleted details go before their condition, and new
// details come after it. A new condition with 2 FILAPL rows gives one INSERT into ZV_PREXDIF, then
// two into ZV_IPREXDIF.
void TdmPreDif::Grava()
{
    TZQuery& c = *qr_predif;
    TZQuery& f = *qr_ipredif;
    // A row still being edited has to be settled before the caches are walked.
    c.CheckBrowseMode();
    f.CheckBrowseMode();
    {
        TTransacaoEscopo transacao(m_conexao);
        {
            TTiposRegistro so(f, rtDeleted);
            f.PercorreRegistros([&](TZUpdateStatus) { f.AplicaRegistroPercorrido(ukDelete); });
        }
        {
            TTiposRegistro so(c, rtDeleted | rtInserted | rtModified);
            c.PercorreRegistros([&](TZUpdateStatus s) {
                c.AplicaRegistroPercorrido(s == TZUpdateStatus::usDeleted    ? ukDelete
                                           : s == TZUpdateStatus::usInserted ? ukInsert
                                                                             : ukModify);
            });
        }
        {
            TTiposRegistro so(f, rtInserted | rtModified);
            f.PercorreRegistros([&](TZUpdateStatus s) { f.AplicaRegistroPercorrido(s == TZUpdateStatus::usInserted ? ukInsert : ukModify); });
        }
        transacao.Commit();
    }
    // The caches forget their changes only after the commit. If a statement or the commit throws,
    // these calls are not reached and the changes stay pending for another try.
    c.CommitUpdates();
    f.CommitUpdates();
}
