#include "ZVDGeraDistribuicaoEstoque.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TDMGeraDistribuicaoEstoque* DMGeraDistribuicaoEstoque = nullptr;

TDMGeraDistribuicaoEstoque* CriaDMGeraDistribuicaoEstoque()
{
    if (!DMGeraDistribuicaoEstoque)
        DMGeraDistribuicaoEstoque = new TDMGeraDistribuicaoEstoque();
    return DMGeraDistribuicaoEstoque;
}

namespace {
// "a/b/c": a separator only before a piece that is present, that is holding more than blanks
// (on PostgreSQL an empty text is not NULL).
const char* const kEndere =
    "       TRIM(BOTH '/' FROM NVL(TRIM(ENDE.NOMCID), '')"
    " || CASE WHEN NULLIF(TRIM(TEN.DESEND), '') IS NULL THEN '' ELSE '/' || TRIM(TEN.DESEND) END"
    " || CASE WHEN NULLIF(TRIM(ENDE.CODFIL), '') IS NULL THEN '' ELSE '/' || ENDE.CODFIL END"
    " || CASE WHEN NULLIF(TRIM(ENDE.NUMDOC), '') IS NULL THEN '' ELSE '/' || ENDE.NUMDOC END"
    " || CASE WHEN NULLIF(TRIM(ENDE.SIGEST), '') IS NULL THEN '' ELSE '/' || ENDE.SIGEST END) AS ENDERE";

TZQuery* Nova(QObject* dono, TZConnection* conexao, const char* nome, const QStringList& sql, bool cache)
{
    auto* q = new TZQuery(conexao, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->Name = QString::fromLatin1(nome);
    q->SQL().Assign(sql);
    q->CachedUpdates = cache;
    // The save reports its own failure.
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    return q;
}

TZELVARUpdateSQL* Atualizacao(QObject* dono, TZQuery* ds, const QStringList& modifica, const QStringList& insere,
                              const QStringList& apaga)
{
    auto* u = new TZELVARUpdateSQL(dono);
    u->SetSQL(ukModify, modifica);
    u->SetSQL(ukInsert, insere);
    u->SetSQL(ukDelete, apaga);
    if (ds)
        ds->SetUpdateObject(u);
    return u;
}

void Reabre(TZQuery* q, const QString& codfil, const QString& sequen)
{
    q->Close();
    q->ParamByName(QStringLiteral("PCODFIL")).SetValue(codfil.isEmpty() ? QVariant() : QVariant(codfil));
    q->ParamByName(QStringLiteral("PSEQUEN")).SetValue(sequen.isEmpty() ? QVariant() : QVariant(sequen));
    q->Open();
}
} // namespace

TDMGeraDistribuicaoEstoque::TDMGeraDistribuicaoEstoque(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("DMGeraDistribuicaoEstoque"));
    const QString endere = QString::fromLatin1(kEndere);
    qrDistribuicao = Nova(this, m_conexao, "qrDistribuicao",
                          {QStringLiteral("SELECT DIS.CODFIL, DIS.SEQUEN, DIS.DATOPE, DIS.FILFOR, DIS.CODFOR, DIS.FILEND,"),
                           QStringLiteral("       DIS.NUMEND, DIS.FILUSU, DIS.CODUSU, CLI.NOMCLI, CLI.ULTNOM,"), endere,
                           QStringLiteral("  FROM ZV_DIS DIS"),
                           QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = DIS.FILFOR AND CLI.CODCLI = DIS.CODFOR"),
                           QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = DIS.FILFOR AND ENDE.CODCLI = DIS.CODFOR"),
                           QStringLiteral("                      AND ENDE.CODFIL = DIS.FILEND AND ENDE.NUMEND = DIS.NUMEND"),
                           QStringLiteral("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                           QStringLiteral(" WHERE DIS.CODFIL = :PCODFIL AND DIS.SEQUEN = :PSEQUEN")},
                          true);
    UpdateDistribuicao = Atualizacao(
        this, qrDistribuicao,
        {QStringLiteral("UPDATE ZV_DIS SET FILFOR = :FILFOR, CODFOR = :CODFOR, FILEND = :FILEND, NUMEND = :NUMEND"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")},
        {QStringLiteral("INSERT INTO ZV_DIS (CODFIL, SEQUEN, DATOPE, FILFOR, CODFOR, FILEND, NUMEND, FILUSU, CODUSU)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :DATOPE, :FILFOR, :CODFOR, :FILEND, :NUMEND, :FILUSU, :CODUSU)")},
        {QStringLiteral("DELETE FROM ZV_DIS WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});

    qrProdutos = Nova(this, m_conexao, "qrProdutos",
                      {QStringLiteral("SELECT DISTINCT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB, IPR.ITEDIV,"),
                       QStringLiteral("       IPR.ITESUB, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DECIMA,"),
                       QStringLiteral("       CAST(0 AS NUMERIC(15,4)) AS QTDEST, CAST(0 AS NUMERIC(15,4)) AS NECESS,"),
                       QStringLiteral("       CAST(0 AS NUMERIC(15,4)) AS MEDVEN"),
                       QStringLiteral("  FROM ZV_EDI EDI"),
                       QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = EDI.FILMAT AND IPR.CODMAT = EDI.CODMAT"),
                       QStringLiteral("                     AND IPR.CODCOR = EDI.CODCOR AND IPR.CODTAM = EDI.CODTAM"),
                       QStringLiteral(" WHERE EDI.CODFIL = :PCODFIL AND EDI.SEQUEN = :PSEQUEN"),
                       QStringLiteral(" ORDER BY IPR.DESMAT, IPR.ESPMAT")},
                      true);
    // The list of products is never written.
    UpdateProdutos = Atualizacao(this, qrProdutos, {}, {}, {});

    qrSaldos = Nova(this, m_conexao, "qrSaldos",
                    {QStringLiteral("SELECT EDI.CODFIL, EDI.SEQUEN, EDI.NUMITE, EDI.FILMAT, EDI.CODMAT, EDI.CODCOR, EDI.CODTAM,"),
                     QStringLiteral("       EDI.FILEST, EDI.QTDEST, EDI.NECESS, EDI.QTDMIN, EDI.QTDMAX, EDI.VENPER,"),
                     QStringLiteral("       IPR.REFPRO, IPR.VALCON, IPR.UNIDAD, IPR.UNIFOR, IPR.DECIMA, EDI.FILEST AS FILNEC,"),
                     QStringLiteral("       CAST('000' AS VARCHAR(3)) AS CODDEP, CAST(0 AS NUMERIC(15,4)) AS MEDVEN"),
                     QStringLiteral("  FROM ZV_EDI EDI"),
                     QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = EDI.FILMAT AND IPR.CODMAT = EDI.CODMAT"),
                     QStringLiteral("                     AND IPR.CODCOR = EDI.CODCOR AND IPR.CODTAM = EDI.CODTAM"),
                     QStringLiteral(" WHERE EDI.CODFIL = :PCODFIL AND EDI.SEQUEN = :PSEQUEN"),
                     QStringLiteral(" ORDER BY EDI.FILEST, EDI.NUMITE")},
                    true);
    UpdateSaldos = Atualizacao(
        this, qrSaldos,
        {QStringLiteral("UPDATE ZV_EDI SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"),
         QStringLiteral("       FILEST = :FILEST, QTDEST = :QTDEST, NECESS = :NECESS, QTDMIN = :QTDMIN, QTDMAX = :QTDMAX,"),
         QStringLiteral("       VENPER = :VENPER"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE")},
        {QStringLiteral("INSERT INTO ZV_EDI (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FILEST, QTDEST,"),
         QStringLiteral("                    NECESS, QTDMIN, QTDMAX, VENPER)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILEST, :QTDEST,"),
         QStringLiteral("        :NECESS, :QTDMIN, :QTDMAX, :VENPER)")},
        {QStringLiteral("DELETE FROM ZV_EDI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE")});

    qrDistribuicao_produto = Nova(
        this, m_conexao, "qrDistribuicao_produto",
        {QStringLiteral("SELECT IDI.CODFIL, IDI.SEQUEN, IDI.NUMITE, IDI.FLGEST, IDI.FILMAT, IDI.CODMAT, IDI.CODCOR,"),
         QStringLiteral("       IDI.CODTAM, IDI.FILORI, IDI.FILDES, IDI.QTDMOV, IDI.FILUSU, IDI.CODUSU, IDI.FILPED,"),
         QStringLiteral("       IDI.NUMPED, IDI.ITEPED, IPR.REFPRO, IPR.DECIMA, CAST(0 AS NUMERIC(15,4)) AS MEDVEN"),
         QStringLiteral("  FROM ZV_IDI IDI"),
         QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = IDI.FILMAT AND IPR.CODMAT = IDI.CODMAT"),
         QStringLiteral("                     AND IPR.CODCOR = IDI.CODCOR AND IPR.CODTAM = IDI.CODTAM"),
         QStringLiteral(" WHERE IDI.CODFIL = :PCODFIL AND IDI.SEQUEN = :PSEQUEN"),
         QStringLiteral(" ORDER BY IDI.FILORI, IDI.FILDES, IDI.NUMITE")},
        true);
    UpdateDistribuicaoProduto = Atualizacao(
        this, qrDistribuicao_produto,
        {QStringLiteral("UPDATE ZV_IDI SET FILORI = :FILORI, FILDES = :FILDES, QTDMOV = :QTDMOV"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE")},
        {QStringLiteral("INSERT INTO ZV_IDI (CODFIL, SEQUEN, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, FILORI,"),
         QStringLiteral("                    FILDES, QTDMOV)"),
         QStringLiteral("VALUES (:CODFIL, :SEQUEN, :NUMITE, :FLGEST, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILORI,"),
         QStringLiteral("        :FILDES, :QTDMOV)")},
        {QStringLiteral("DELETE FROM ZV_IDI WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE")});

    qrCliente = Nova(this, m_conexao, "qrCliente",
                     {QStringLiteral("SELECT FORN.FILCLI, FORN.CODCLI, FORN.NOMCLI, FORN.ULTNOM"),
                      QStringLiteral("  FROM TV_FOR FORN INNER JOIN TD_FIL FIL ON FIL.CODFIL = FORN.FILCLI"),
                      QStringLiteral(" WHERE FORN.FILCLI = :PFILCLI AND FORN.CODCLI = :PCODCLI")},
                     false);
    qrEnd = Nova(this, m_conexao, "qrEnd",
                 {QStringLiteral("SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.CODFIL, ENDE.NUMEND, ENDE.NOMCID,"),
                  QStringLiteral("       CAST(SUBSTR(NVL(TRIM(ENDE.NOMCID), '') || '/' || NVL(TRIM(TEN.DESEND), '') || '/' ||"),
                  QStringLiteral("                   NVL(ENDE.CODFIL, '') || '/' || NVL(ENDE.NUMDOC, '') || '/' ||"),
                  QStringLiteral("                   NVL(ENDE.SIGEST, ''), 1, 254) AS VARCHAR(254)) AS ENDERECO"),
                  QStringLiteral("  FROM ZV_END ENDE LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                  QStringLiteral(" WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI"),
                  QStringLiteral(" ORDER BY ENDE.CODFIL, ENDE.NUMEND")},
                 false);
    qrCFG = Nova(this, m_conexao, "qrCFG", {QStringLiteral("SELECT DISPOR FROM ZV_CFG")}, false);
}

TDMGeraDistribuicaoEstoque::~TDMGeraDistribuicaoEstoque()
{
    if (DMGeraDistribuicaoEstoque == this)
        DMGeraDistribuicaoEstoque = nullptr;
}

void TDMGeraDistribuicaoEstoque::Reinicia()
{
    for (TZQuery* q : {qrDistribuicao_produto, qrProdutos, qrSaldos}) {
        q->SetFiltered(false);
        Reabre(q, QString(), QString());
    }
}

bool TDMGeraDistribuicaoEstoque::AbreDistribuicao(const QString& codfil, const QString& sequen)
{
    Reabre(qrDistribuicao, codfil, sequen);
    if (qrDistribuicao->IsEmpty()) {
        qrDistribuicao->Close();
        return false;
    }
    return true;
}

void TDMGeraDistribuicaoEstoque::AbreDetalhes(const QString& codfil, const QString& sequen)
{
    for (TZQuery* q : {qrDistribuicao_produto, qrProdutos, qrSaldos}) {
        q->SetFiltered(false);
        Reabre(q, codfil, sequen);
    }
}

bool TDMGeraDistribuicaoEstoque::AbreCliente(const QString& filcli, const QString& codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(QStringLiteral("PFILCLI")).SetValue(filcli);
    qrCliente->ParamByName(QStringLiteral("PCODCLI")).SetValue(codcli);
    qrCliente->Open();
    return !qrCliente->IsEmpty();
}

void TDMGeraDistribuicaoEstoque::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qrEnd->Close();
    qrEnd->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrEnd->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qrEnd->Open();
}

QString TDMGeraDistribuicaoEstoque::Dispor()
{
    if (!qrCFG->Active())
        qrCFG->Open();
    return qrCFG->IsEmpty() ? QStringLiteral("F") : qrCFG->FieldByName(QStringLiteral("DISPOR")).AsString();
}

QString TDMGeraDistribuicaoEstoque::NovaSequencia()
{
    TZQuery q(m_conexao);
    q.SQL().Add(MontaSqlSequencia(QStringLiteral("SQDIS")));
    q.Open();
    return PreencheEsquerda(q.FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed(), QLatin1Char(' '), 10);
}

int TDMGeraDistribuicaoEstoque::ProximoItem(const QString& codfil, const QString& sequen)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT MAX(NUMITE) AS NUMITE FROM ZV_IDI WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    q.Open();
    return int(q.FieldByName(QStringLiteral("NUMITE")).AsInteger()) + 1;
}

void TDMGeraDistribuicaoEstoque::Grava()
{
    TTransacaoEscopo t(m_conexao);
    for (TZQuery* q : {qrDistribuicao, qrSaldos, qrDistribuicao_produto})
        if (q->Active())
            q->ApplyUpdates();
    t.Commit();
    for (TZQuery* q : {qrDistribuicao, qrSaldos, qrDistribuicao_produto})
        if (q->Active())
            q->CommitUpdates();
}

void TDMGeraDistribuicaoEstoque::FechaTudo()
{
    for (TZQuery* q : {qrDistribuicao_produto, qrSaldos, qrProdutos, qrEnd, qrDistribuicao, qrCliente}) {
        q->SetFiltered(false);
        q->Close();
    }
}
