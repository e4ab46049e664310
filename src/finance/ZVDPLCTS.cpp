/*
 * Reads and changes the chart of accounts: groups in ZV_ECT, accounts in ZV_CTA and the accounts'
 * branch settings in ZV_CTAXFIL. Group changes go straight to the table, each in a transaction
 * scope, while edits of accounts and settings wait in the cached queries qr_Ctas and qr_CTAXFIL. A
 * group or account is found by branch and sequence number, which the methods pass through Num
 * before comparing. FiltraConfiguracoes stores the account whose settings show, and the filter of
 * qr_CTAXFIL reads it for each row; OrdemContas changes only the SQL text, so AbreContas has to
 * follow it.
 */
#include "ZVDPLCTS.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUPlanoContas.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmPlanoCtas* dmPlanoCtas = nullptr;

TdmPlanoCtas* CriaDmPlanoCtas()
{
    // Creates the module on the first call and returns the same one afterwards; once it is
    // destroyed, the next call makes a new one.
    if (!dmPlanoCtas)
        dmPlanoCtas = new TdmPlanoCtas();
    return dmPlanoCtas;
}

// The owner offered by the registry is ignored, so the module has no parent object and lives until
// it is deleted explicitly.
static TRegistraCriacaoInicial s_registro(300, "dmPlanoCtas", [](QObject*) -> QObject* { return CriaDmPlanoCtas(); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// Sequence numbers are compared as text of ten characters filled with blanks on the left: "42"
// becomes eight blanks and "42". A blank input would become ten blanks rather than an empty text,
// so callers test for blank before calling.
QString Num(const QString& seq) { return PreencheEsquerda(seq.trimmed(), QLatin1Char(' '), 10); }

TZQuery* Nova(QObject* dono, const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().Assign(sql);
    return q;
}

// A statement with its parameters; the rows it changed.
int Executa(const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    // The query names no connection and so uses the main one, the same on which the callers open
    // their TTransacaoEscopo; that is what places the statement inside their transaction. A
    // QVariant without a value is bound as NULL.
    TZQuery q;
    q.SQL().Add(sql);
    for (const auto& p : params)
        q.ParamByName(p.first).SetValue(p.second);
    return q.ExecSQL();
}

// Only a wholly blank text turns into NULL; other text keeps its outer blanks.
QVariant Nulo(const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v); }
} // namespace

TdmPlanoCtas::TdmPlanoCtas(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPlanoCtas"));
    // TITCTA here is composed, not the stored column: code "1.2" and title "Caixa" give TITCTA
    // "1.2 - Caixa" and NROCTA "1.2 - ". The left join keeps accounts that have no corresponding
    // account. The ORDER BY must stay the last line of the list, because OrdemContas replaces that
    // line.
    qr_Ctas = Nova(this, "qr_Ctas",
                   {S("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, CTA.FILECT, CTA.SEQECT, CTA.ULTDOC, CTA.CODEXT, CTA.PREFIX,"),
                    S("       CTA.USOCTA, CTA.NIVCRI, CTA.APLNUM, CTA.DATREA, CTA.DATARE, CTA.ATUREA, CTA.ATUARE, CTA.SALREA,"),
                    S("       CTA.SALARE, CTA.FILNUM, CTA.ORDCTA, CTA.FILVIN, CTA.SEQVIN, CTA.TIPVIN,"),
                    S("       CAST(SUBSTR(CODIGO_CONTA(CTA.CODFIL, CTA.SEQUEN, 'X')||' - '||CTA.TITCTA, 1, 254) AS VARCHAR(254)) AS TITCTA,"),
                    S("       CAST(CODIGO_CONTA(CTA.CODFIL, CTA.SEQUEN, 'X')||' - ' AS VARCHAR(60)) AS NROCTA,"),
                    S("       CTA.ORDCTA AS OLDORDCTA,"),
                    S("       CAST(COD_TITCTA(VIN.CODFIL, VIN.SEQUEN) AS VARCHAR(255)) AS TITVIN"),
                    S("  FROM ZV_CTA CTA"),
                    S("  LEFT JOIN ZV_CTA VIN ON VIN.CODFIL = CTA.FILVIN AND VIN.SEQUEN = CTA.SEQVIN AND VIN.TIPCTA = CTA.TIPVIN"),
                    S(" ORDER BY CTA.ORDCTA, CODIGO_CONTA(CTA.CODFIL, CTA.SEQUEN, 'X')")});
    qr_Ctas->CachedUpdates = true;
    qr_Ctas->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdateCtas = new TZELVARUpdateSQL(this);
    UpdateCtas->setObjectName(QStringLiteral("UpdateCtas"));
    // One list feeds both statements, so an added column reaches the update and the insert
    // together. The separator must stay a comma and one blank, as the split below depends on it.
    // CODFIL is left out, so an edit never moves an account to another branch.
    const QString colunas = QStringLiteral("TITCTA, PREFIX, ULTDOC, FILECT, SEQECT, TIPCTA, CODEXT, NIVCRI, APLNUM, FILNUM, "
                                           "USOCTA, ORDCTA, FILVIN, SEQVIN, TIPVIN");
    QStringList sets, valores;
    for (const QString& c : colunas.split(QStringLiteral(", "))) {
        // arg replaces both markers, so PREFIX gives "PREFIX = :PREFIX" for the update and
        // ":PREFIX" for the insert's values.
        sets << QStringLiteral("%1 = :%1").arg(c);
        valores << QLatin1Char(':') + c;
    }
    // The row is found by the values it had when read. The :TITCTA bound here must be the bare
    // title, or the code prefix of the select would be stored with it.
    UpdateCtas->ModifySQL().Assign({QStringLiteral("UPDATE ZV_CTA SET ") + sets.join(QStringLiteral(", ")),
                                    QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    UpdateCtas->InsertSQL().Assign({QStringLiteral("INSERT INTO ZV_CTA (CODFIL, %1)").arg(colunas),
                                    QStringLiteral(" VALUES (:CODFIL, %1)").arg(valores.join(QStringLiteral(", ")))});
    UpdateCtas->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_CTA WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qr_Ctas->SetUpdateObject(UpdateCtas);

    qr_CTAXFIL = Nova(this, "qr_CTAXFIL",
                      {S("SELECT FILCTA, SEQCTA, TIPCTA, CODFIL, PERIOD, VLRPRE, DATA_INICIAL, SALDO_INICIAL_A, SALDO_INICIAL_R, CODEXT"),
                       S("  FROM ZV_CTAXFIL ORDER BY CODFIL, FILCTA, SEQCTA, TIPCTA")});
    qr_CTAXFIL->CachedUpdates = true;
    // The key is the account's three columns plus the branch, so the rows of one account are told
    // apart by CODFIL.
    qr_CTAXFIL->DefineTabelaAtualizacao(QStringLiteral("ZV_CTAXFIL"),
                                        {QStringLiteral("FILCTA"), QStringLiteral("SEQCTA"), QStringLiteral("TIPCTA"),
                                         QStringLiteral("CODFIL")});
    up_CTAXFIL = qr_CTAXFIL->UpdateObject();
    // The lambda reads the members at the moment a row is tested, so a change of account needs
    // only a new filter pass. An empty m_seqCfg rejects every row.
    qr_CTAXFIL->OnFilterRecord = [this](TZQuery& q) {
        return !m_seqCfg.isEmpty() && q.FieldByName(QStringLiteral("FILCTA")).AsString() == m_filCfg
               && q.FieldByName(QStringLiteral("SEQCTA")).AsString() == m_seqCfg
               && q.FieldByName(QStringLiteral("TIPCTA")).AsString() == m_tipCfg;
    };

    qr_Inter = Nova(this, "qr_Inter",
                    {S("SELECT CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA, CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA"),
                     S("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'N' AND CTA.USOCTA IN ('+', '-') ORDER BY 1")});
    qr_Contrapartida = Nova(this, "qr_Contrapartida",
                            {S("SELECT CTA.TITCTA, CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA FROM ZV_CTA CTA ORDER BY CTA.ORDCTA, CTA.TITCTA")});
    // Created without SQL; Pesquisa writes its text at each search.
    qr_DinCtas = Nova(this, "qr_DinCtas", {});
    // Accounts without an order count as 0, so a group holding only such accounts yields 1. A
    // group with no accounts yields NULL, which NovaOrdemConta handles.
    qrNovaOrdemCTA = Nova(this, "qrNovaOrdemCTA",
                          {S("SELECT MAX(COALESCE(ORDCTA, 0)) + 1 AS ORDCTA FROM ZV_CTA WHERE FILECT = :PFILECT AND SEQECT = :PSEQECT")});
    qrNovaOrdemECT = Nova(this, "qrNovaOrdemECT",
                          {S("SELECT MAX(COALESCE(ORDECT, 0)) + 1 AS ORDECT FROM ZV_ECT WHERE FILECT = :PFILECT AND SEQECT = :PSEQECT")});
    qrCodigoConta = Nova(this, "qrCodigoConta",
                         {S("SELECT CAST(CODIGO_CONTA(:PCODFIL, :PSEQUEN, 'E')||' - ' AS VARCHAR(60)) AS NROCTA FROM DUAL")});
}

TdmPlanoCtas::~TdmPlanoCtas()
{
    // The constructor is public, so another instance may exist; only the one behind the global
    // pointer clears it.
    if (dmPlanoCtas == this)
        dmPlanoCtas = nullptr;
}

// ------------------------------------------------------------------ tree

QList<TGrupoPlano> TdmPlanoCtas::Grupos(const QString& filPai, const QString& seqPai)
{
    TZQuery q;
    q.SQL().Add(S("SELECT CODFIL, SEQUEN, ORDECT, CAST(CODIGO_CONTA(CODFIL, SEQUEN, 'E')||' - '||TITECT AS VARCHAR(255)) AS TITECT, USOCTA"));
    q.SQL().Add(S("  FROM ZV_ECT"));
    // Top-level groups have NULL in both parent columns, and "= :FILECT" would never match NULL,
    // hence the separate condition without parameters.
    if (seqPai.trimmed().isEmpty())
        q.SQL().Add(S("  WHERE FILECT IS NULL AND SEQECT IS NULL "));
    else {
        q.SQL().Add(S("  WHERE FILECT = :FILECT AND SEQECT = :SEQECT "));
        q.ParamByName(QStringLiteral("FILECT")).SetAsString(filPai);
        q.ParamByName(QStringLiteral("SEQECT")).SetAsString(Num(seqPai));
    }
    q.SQL().Add(S("  ORDER BY ORDECT, TITECT"));
    q.Open();
    QList<TGrupoPlano> r;
    for (; !q.Eof(); q.Next()) {
        TGrupoPlano g;
        g.codfil = q.FieldByName(QStringLiteral("CODFIL")).AsString();
        g.sequen = q.FieldByName(QStringLiteral("SEQUEN")).AsString();
        g.ordect = q.FieldByName(QStringLiteral("ORDECT")).AsInteger();
        g.titulo = q.FieldByName(QStringLiteral("TITECT")).AsString();
        g.usocta = q.FieldByName(QStringLiteral("USOCTA")).AsString();
        r << g;
    }
    return r;
}

QString TdmPlanoCtas::PrefixoGrupo(const QString& codfil, const QString& sequen)
{
    // The query is shared between calls, so it is closed before the new values are bound, and the
    // text is copied out before it closes again.
    qrCodigoConta->Close();
    qrCodigoConta->ParamByName(QStringLiteral("PCODFIL")).SetAsString(codfil);
    qrCodigoConta->ParamByName(QStringLiteral("PSEQUEN")).SetAsString(Num(sequen));
    qrCodigoConta->Open();
    const QString r = qrCodigoConta->FieldByName(QStringLiteral("NROCTA")).AsString();
    qrCodigoConta->Close();
    return r;
}

QString TdmPlanoCtas::TituloGrupo(const QString& codfil, const QString& sequen)
{
    TZQuery q;
    q.SQL().Add(S("SELECT CAST(CODIGO_CONTA(CODFIL, SEQUEN, 'E')||' - '||TITECT AS VARCHAR(255)) AS TITECT FROM ZV_ECT"
                  " WHERE SEQUEN = :SEQUEN AND CODFIL = :CODFIL"));
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(Num(sequen));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.Open();
    // An unknown group gives an empty caption instead of an error.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void TdmPlanoCtas::InsereGrupo(const QString& filPai, const QString& seqPai, const QString& titulo, QString& sequen,
                               int& ordem)
{
    TZConnection* con = ConexaoPadrao();
    // The number, the order and the insert share one transaction. Both output arguments are filled
    // before the insert runs, so after an exception the caller must not use them.
    TTransacaoEscopo t(con);
    sequen = ZVPlanoContas::NumeroNovoGrupo(con, FilialAtual);
    const bool topo = seqPai.trimmed().isEmpty();
    ordem = ZVPlanoContas::OrdemNovoGrupo(con, topo ? QString() : filPai, topo ? QString() : seqPai);
    // The group belongs to FilialAtual, the same branch its number was drawn for, even when the
    // parent is of another branch. At the top both parent columns become NULL, the form Grupos
    // looks for.
    Executa(S(" INSERT INTO ZV_ECT (CODFIL,SEQUEN,TITECT,FILECT,SEQECT,ORDECT) VALUES (:CODFIL, :SEQUEN, :TITECT, :FILECT, :SEQECT, :ORDECT)"),
            {{QStringLiteral("CODFIL"), FilialAtual}, {QStringLiteral("SEQUEN"), sequen}, {QStringLiteral("TITECT"), titulo},
             {QStringLiteral("FILECT"), topo ? QVariant() : QVariant(filPai)},
             {QStringLiteral("SEQECT"), topo ? QVariant() : QVariant(Num(seqPai))}, {QStringLiteral("ORDECT"), ordem}});
    t.Commit();
}

bool TdmPlanoCtas::RenomeiaGrupo(const QString& codfil, const QString& sequen, const QString& novo, const QString& antigo)
{
    TTransacaoEscopo t(ConexaoPadrao());
    // The old title in the condition guards against overwriting a rename made meanwhile by someone
    // else: if the stored title is no longer antigo, no row matches. A blank new title is stored
    // as NULL.
    const int n = Executa(S(" UPDATE ZV_ECT SET TITECT = :NOVO WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND TITECT = :ANTIGO"),
                          {{QStringLiteral("NOVO"), Nulo(novo)}, {QStringLiteral("CODFIL"), codfil},
                           {QStringLiteral("SEQUEN"), Num(sequen)}, {QStringLiteral("ANTIGO"), antigo}});
    // Leaves without Commit, as no row was changed.
    if (n == 0)
        return false;
    t.Commit();
    return true;
}

void TdmPlanoCtas::ExcluiGrupo(const QString& codfil, const QString& sequen)
{
    TTransacaoEscopo t(ConexaoPadrao());
    Executa(S(" DELETE FROM ZV_ECT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
            {{QStringLiteral("CODFIL"), codfil}, {QStringLiteral("SEQUEN"), Num(sequen)}});
    t.Commit();
}

bool TdmPlanoCtas::MoveGrupo(const QString& codfil, const QString& sequen, const QString& filAntigo,
                             const QString& seqAntigo, const QString& filDestino, const QString& seqDestino)
{
    TZConnection* con = ConexaoPadrao();
    TTransacaoEscopo t(con);
    const bool topo = seqDestino.trimmed().isEmpty();
    // The order is taken among the target's children before the group is moved there, so the group
    // goes to the end of its new siblings.
    const int ordem = ZVPlanoContas::OrdemNovoGrupo(con, topo ? QString() : filDestino, topo ? QString() : seqDestino);
    QString sql = S("UPDATE ZV_ECT SET FILECT = :FILDES, SEQECT = :SEQDES, ORDECT = :ORDECT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    QList<QPair<QString, QVariant>> p{{QStringLiteral("FILDES"), topo ? QVariant() : QVariant(filDestino)},
                                      {QStringLiteral("SEQDES"), topo ? QVariant() : QVariant(Num(seqDestino))},
                                      {QStringLiteral("ORDECT"), ordem},
                                      {QStringLiteral("CODFIL"), codfil},
                                      {QStringLiteral("SEQUEN"), Num(sequen)}};
    // A former parent at the top level is stored as NULL, which an equality cannot match, so a
    // blank seqAntigo adds no condition on the parent.
    if (!seqAntigo.trimmed().isEmpty()) {
        sql += S("   AND FILECT = :FILANT    AND SEQECT = :SEQANT ");
        p << qMakePair(QStringLiteral("FILANT"), QVariant(filAntigo)) << qMakePair(QStringLiteral("SEQANT"), QVariant(Num(seqAntigo)));
    }
    // The count is kept for the result: 0 tells the caller that the group was not found under the
    // parent it had on screen.
    const int n = Executa(sql, p);
    t.Commit();
    return n > 0;
}

int TdmPlanoCtas::ContaOrdemOuTipo(const QString& codfil, const QString& sequen, int ordem, const QString& tipo)
{
    // The siblings share the parent (COALESCE(CHVPAI,'A'): the top level is one set of
    // siblings); the group itself is left out of both counts.
    TZQuery q;
    q.SQL().Add(S("SELECT COUNT(*) AS EXISTE FROM ZV_ECT"));
    // COALESCE is needed on both sides because top-level groups have a NULL CHVPAI, and NULL never
    // equals NULL. If the group itself does not exist, the inner select gives NULL and the count
    // is 0.
    q.SQL().Add(S(" WHERE COALESCE(CHVPAI, 'A') = (SELECT COALESCE(CHVPAI, 'A') FROM ZV_ECT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN)"));
    q.SQL().Add(S("   AND NOT (CODFIL = :CODFIL2 AND SEQUEN = :SEQUEN2) "));
    // A sibling that matches both order and kind counts once: with order 3 and kind '+', siblings
    // (3, '+'), (3, '-') and (5, '+') give 3. Without a kind the text has no :USOCTA, so that
    // parameter is bound only under the same test below.
    q.SQL().Add(tipo.isEmpty() ? S("   AND ORDECT = :ORDECT") : S("   AND (ORDECT = :ORDECT OR USOCTA = :USOCTA)"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(Num(sequen));
    q.ParamByName(QStringLiteral("CODFIL2")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQUEN2")).SetAsString(Num(sequen));
    q.ParamByName(QStringLiteral("ORDECT")).SetAsInteger(ordem);
    if (!tipo.isEmpty())
        q.ParamByName(QStringLiteral("USOCTA")).SetAsString(tipo);
    q.Open();
    return q.Fields(0).AsInteger();
}

void TdmPlanoCtas::GravaOrdemTipo(const QString& codfil, const QString& sequen, int ordem, const QString& tipo)
{
    TTransacaoEscopo t(ConexaoPadrao());
    // Both columns are written every time, so a blank tipo clears USOCTA; to change the order
    // alone, pass the kind the group already has.
    Executa(S("UPDATE ZV_ECT SET ORDECT = :ORDECT, USOCTA = :USOCTA WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
            {{QStringLiteral("ORDECT"), ordem}, {QStringLiteral("USOCTA"), Nulo(tipo)},
             {QStringLiteral("CODFIL"), codfil}, {QStringLiteral("SEQUEN"), Num(sequen)}});
    t.Commit();
}

// ------------------------------------------------------------------ accounts

void TdmPlanoCtas::AbreContas()
{
    qr_Ctas->Close();
    qr_Ctas->Open();
}

void TdmPlanoCtas::OrdemContas(QChar direcao)
{
    // Works on a copy of the lines and exchanges the last one, which holds the ORDER BY. 'C' and
    // 'D' sort by code alone and so drop ORDCTA from the ordering.
    QStringList sql = qr_Ctas->SQL().Lines();
    if (direcao == QLatin1Char('C') || direcao == QLatin1Char('D'))
        sql.last() = S(" ORDER BY CODIGO_CONTA(CTA.CODFIL, CTA.SEQUEN, 'X')") + (direcao == QLatin1Char('D') ? S(" DESC") : QString());
    else
        sql.last() = S(" ORDER BY CTA.ORDCTA, CODIGO_CONTA(CTA.CODFIL, CTA.SEQUEN, 'X')");
    // The SQL is assigned only when it differs, so asking for the current order again leaves the
    // query untouched.
    if (sql != qr_Ctas->SQL().Lines())
        qr_Ctas->SQL().Assign(sql);
}

int TdmPlanoCtas::NovaOrdemConta(const QString& filect, const QString& seqect)
{
    qrNovaOrdemCTA->Close();
    qrNovaOrdemCTA->ParamByName(QStringLiteral("PFILECT")).SetAsString(filect);
    qrNovaOrdemCTA->ParamByName(QStringLiteral("PSEQECT")).SetAsString(Num(seqect));
    qrNovaOrdemCTA->Open();
    const QVariant v = qrNovaOrdemCTA->Fields(0).Value();
    qrNovaOrdemCTA->Close();
    // The maximum over no rows is NULL, and NULL plus 1 stays NULL, so the first account of a
    // group gets 1. Gaps are not filled: orders 1, 2 and 5 give 6.
    return v.isNull() ? 1 : v.toInt();
}

bool TdmPlanoCtas::ContaDoSistema(const QString& codfil, const QString& sequen, const QString& tipcta)
{
    // An account that has no number yet cannot be referenced in TD_CTA, so the query is spared.
    if (sequen.trimmed().isEmpty())
        return false;
    TZQuery q;
    q.SQL().Add(S("SELECT 1 AS EXISTE FROM TD_CTA WHERE FILCTA = :FILCTA AND SEQCTA = :SEQCTA AND TIPCTA = :TIPCTA"));
    q.ParamByName(QStringLiteral("FILCTA")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQCTA")).SetAsString(Num(sequen));
    q.ParamByName(QStringLiteral("TIPCTA")).SetAsString(tipcta);
    q.Open();
    return !q.IsEmpty();
}

QString TdmPlanoCtas::ContaQueCorresponde(const QString& codfil, const QString& sequen, const QString& tipcta)
{
    TZQuery q;
    // Looks the link up backwards: FILVIN, SEQVIN and TIPVIN of the other account hold the key of
    // this one. When several accounts point here, the title is that of whichever row comes first,
    // as no order is asked for.
    q.SQL().Add(S("SELECT TITCTA FROM ZV_CTA WHERE FILVIN = :FILVIN AND SEQVIN = :SEQVIN AND TIPVIN = :TIPVIN"));
    q.ParamByName(QStringLiteral("FILVIN")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("SEQVIN")).SetAsString(Num(sequen));
    q.ParamByName(QStringLiteral("TIPVIN")).SetAsString(tipcta);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void TdmPlanoCtas::ExcluiConta(const QString& codfil, const QString& sequen)
{
    TTransacaoEscopo t(ConexaoPadrao());
    // Deletes directly in the table, outside the cached updates of qr_Ctas, so an open qr_Ctas is
    // not changed by this method.
    Executa(S(" DELETE FROM ZV_CTA WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"),
            {{QStringLiteral("CODFIL"), codfil}, {QStringLiteral("SEQUEN"), Num(sequen)}});
    t.Commit();
}

void TdmPlanoCtas::AlinhaResumoFinanceiro(const QString& codfil, const QString& sequen, const QString& tipcta,
                                          const QString& filnum)
{
    // Opens no transaction of its own, so both updates stand or fall with the caller's save. The
    // same parameters serve both statements, the first for the account's FILCTA side and the
    // second for its FILCRT side.
    const QList<QPair<QString, QVariant>> p{{QStringLiteral("FILNUM"), filnum},
                                            {QStringLiteral("FIL"), codfil},
                                            {QStringLiteral("SEQ"), Num(sequen)},
                                            {QStringLiteral("TIP"), tipcta}};
    // Rows that already hold the branch are skipped. The IS NULL test is needed because "<>"
    // against NULL is not true and would leave the unfilled rows out.
    Executa(S("UPDATE TR_FIN    SET FILORI =  :FILNUM WHERE FILCTA = :FIL AND SEQCTA = :SEQ AND TIPCTA = :TIP"
              "   AND (FILORI <> :FILNUM OR FILORI IS NULL)"),
            p);
    Executa(S("UPDATE TR_FIN    SET FILDES =  :FILNUM WHERE FILCRT = :FIL AND SEQCRT = :SEQ AND TIPCRT = :TIP"
              "   AND (FILDES <> :FILNUM OR FILDES IS NULL)"),
            p);
}

void TdmPlanoCtas::FiltraConfiguracoes(const QString& codfil, const QString& sequen, const QString& tipcta)
{
    m_filCfg = codfil;
    // A blank number is kept empty instead of padded, since the row filter takes an empty m_seqCfg
    // to mean that nothing is shown.
    m_seqCfg = sequen.trimmed().isEmpty() ? QString() : Num(sequen);
    m_tipCfg = tipcta;
    // With the query closed the account is only remembered; AbreConfiguracoes applies it when it
    // turns the filter on.
    if (!qr_CTAXFIL->Active())
        return;
    // An active filter is run again over the rows, since the members it reads have just changed.
    if (qr_CTAXFIL->Filtered())
        qr_CTAXFIL->Refiltra();
    else
        qr_CTAXFIL->SetFiltered(true);
}

void TdmPlanoCtas::AbreConfiguracoes()
{
    qr_CTAXFIL->Close();
    qr_CTAXFIL->Open();
    // The filter goes on right after opening, so the rows of other accounts are hidden even if
    // FiltraConfiguracoes was not called since.
    qr_CTAXFIL->SetFiltered(true);
    for (const char* c : {"VLRPRE", "SALDO_INICIAL_A", "SALDO_INICIAL_R"})
        ConfiguraCampoNumerico(&qr_CTAXFIL->FieldByName(QString::fromLatin1(c)), 12, 2, false, 2);
}

// ------------------------------------------------------------------ search

void TdmPlanoCtas::Pesquisa(const TFiltroContas& f)
{
    // The same query serves each search, so the text and the parameters of the previous one are
    // cleared; otherwise its conditions would add to the new ones.
    qr_DinCtas->Close();
    qr_DinCtas->SQL().Clear();
    qr_DinCtas->ClearParams();
    qr_DinCtas->SQL().Add(S("SELECT CODFIL, TIPCTA, cast(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) as varchar(255)) AS TITCTA, ULTDOC, SEQUEN, SEQECT, FILECT "));
    qr_DinCtas->SQL().Add(S("  FROM ZV_CTA CTA"));
    // An always true condition lets each filter below start with AND, whichever comes first; with
    // no filter set, every account is returned.
    qr_DinCtas->SQL().Add(S(" WHERE 1=1 "));
    QList<QPair<QString, QString>> p;
    if (!f.iniciaCom.isEmpty()) {
        qr_DinCtas->SQL().Add(S("   AND UPPER(CTA.TITCTA) LIKE :INICIO"));
        // Both sides of the comparison are in capitals: "ban" becomes "BAN%" here and "%BAN%" in
        // the filter on contained text.
        p << qMakePair(QStringLiteral("INICIO"), f.iniciaCom.toUpper() + QLatin1Char('%'));
    }
    if (!f.contem.isEmpty()) {
        qr_DinCtas->SQL().Add(S("   AND UPPER(CTA.TITCTA) LIKE :CONTEM"));
        p << qMakePair(QStringLiteral("CONTEM"), QLatin1Char('%') + f.contem.toUpper() + QLatin1Char('%'));
    }
    // The first member is a column name from this fixed list and doubles as the parameter name;
    // the text coming from the window is only ever bound as a value.
    const QList<QPair<const char*, QString>> iguais{
        {"TIPCTA", f.tipcta}, {"APLNUM", f.aplnum}, {"USOCTA", f.usocta}, {"NIVCRI", f.nivcri}};
    for (const auto& i : iguais)
        if (!i.second.isEmpty()) {
            const QString c = QString::fromLatin1(i.first);
            qr_DinCtas->SQL().Add(QStringLiteral("   AND CTA.%1 = :%1").arg(c));
            p << qMakePair(c, i.second);
        }
    // The external code counts only when codigoExterno is on, even if codext is filled. The stored
    // code is trimmed before comparing but f.codext is not, so it should arrive without outer
    // blanks.
    if (f.codigoExterno && !f.codext.isEmpty()) {
        qr_DinCtas->SQL().Add(S("   AND trim(CTA.CODEXT) = :CODEXT "));
        p << qMakePair(QStringLiteral("CODEXT"), f.codext);
    }
    // The values are bound once the text is complete; p holds one entry for each placeholder added
    // above, so no name is bound that the SQL lacks.
    for (const auto& i : p)
        qr_DinCtas->ParamByName(i.first).SetAsString(i.second);
    qr_DinCtas->Open();
}
