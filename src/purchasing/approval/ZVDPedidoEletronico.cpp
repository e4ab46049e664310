/*
 * Supplies the data for sending purchase orders electronically and records that an order was sent.
 * AbrePedidos lists a supplier's orders of one branch in status '2', together with the database
 * view and the file name that belong to each. LinhasPedido reads the order's text lines from such
 * a view, while LeConfiguracao and ItensSemReferencia give the settings and the items lacking a
 * supplier reference. MarcaEnviado finally stores date and file name, which moves the order from
 * the unsent to the sent ones in the next search.
 */
#include "ZVDPedidoEletronico.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QMetaType>
#include <QRegularExpression>

TdmPedidoEletronico::TdmPedidoEletronico(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmPedidoEletronico"));
    qrFornecedores = new TZQuery(m_conexao, this);
    qrFornecedores->Name = QStringLiteral("qrFornecedores");
    // COALESCE keeps a supplier without ULTNOM from losing its whole name, as joining text with
    // NULL gives NULL in PostgreSQL. The sort by column 3 uses this combined name.
    qrFornecedores->SQL().Add(QStringLiteral("SELECT FILCLI, CODCLI, TRIM(NOMCLI || ' ' || COALESCE(ULTNOM, '')) AS NOMCLI"));
    qrFornecedores->SQL().Add(QStringLiteral("  FROM ZV_CLI WHERE PEDELE = 'T'"));
    qrFornecedores->SQL().Add(QStringLiteral(" ORDER BY 3, FILCLI, CODCLI"));
    qrDin_Pedidos = new TZQuery(m_conexao, this);
    qrDin_Pedidos->Name = QStringLiteral("qrDin_Pedidos");
    // Marks and typed file names stay in memory; the generation writes what it needs.
    qrDin_Pedidos->CachedUpdates = true;
    // STATUS exists in memory alone and starts as 'F', so a fresh search has no order marked.
    qrDin_Pedidos->AdicionaCampoMemoria(QStringLiteral("STATUS"), QMetaType::QString, QStringLiteral("F"), 1);
    qrDin_Pedidos->KeyFields = QStringLiteral("CODFIL;NUMPED");
}

TdmPedidoEletronico::~TdmPedidoEletronico() = default;

void TdmPedidoEletronico::AbreFornecedores()
{
    // Closing first makes Open read the suppliers again.
    qrFornecedores->Close();
    qrFornecedores->Open();
}

void TdmPedidoEletronico::AbrePedidos(const QString& filfor, const QString& codfor, const QString& codfil, bool naoEnviados,
                                      bool enviados, const QDate& inicio, const QDate& fim)
{
    TZQuery* q = qrDin_Pedidos;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT PED.CODFIL, PED.NUMPED, PED.DATPED, PED.DATENV, PED.FILFOR, PED.CODFOR,"));
    q->SQL().Add(QStringLiteral("       TRIM(DEFINE_VIEW(PED.FILFOR, PED.CODFOR, 0, PED.CODFIL, PED.NUMPED)) AS VIEWS,"));
    // A non-blank name saved in ZV_PED wins over the one DEFINE_VIEW suggests; NULLIF turns a
    // blank into NULL so that COALESCE goes on to the suggestion. NOMARQ_GRAVADO carries the saved
    // name apart, NULL when there is none, because NOMARQ alone does not show which source it came
    // from.
    q->SQL().Add(QStringLiteral("       COALESCE(NULLIF(TRIM(PED.NOMARQ), ''), TRIM(DEFINE_VIEW(PED.FILFOR, PED.CODFOR, 1, PED.CODFIL, PED.NUMPED))) AS NOMARQ,"));
    q->SQL().Add(QStringLiteral("       NULLIF(TRIM(PED.NOMARQ), '') AS NOMARQ_GRAVADO"));
    q->SQL().Add(QStringLiteral("  FROM ZV_PED PED"));
    q->SQL().Add(QStringLiteral(" WHERE PED.FILFOR = :FILFOR AND PED.CODFOR = :CODFOR"));
    q->SQL().Add(QStringLiteral("   AND PED.FLGEST = '2' AND PED.CODFIL = :CODFIL"));
    const QString periodo = enviados ? MontaPeriodoDatas(QStringLiteral("PED.DATENV"), inicio, fim) : QString();
    // The parentheses are needed: AND binds tighter than OR, and without them sent orders of other
    // suppliers and branches in the period would be listed too. Unsent orders have no DATENV, so
    // the period cannot apply to them.
    if (naoEnviados && enviados)
        q->SQL().Add(QStringLiteral("   AND (PED.DATENV IS NULL OR ") + periodo + QLatin1Char(')'));
    else if (naoEnviados)
        q->SQL().Add(QStringLiteral("   AND PED.DATENV IS NULL"));
    else
        q->SQL().Add(QStringLiteral("   AND ") + periodo);
    q->SQL().Add(QStringLiteral(" ORDER BY PED.CODFIL, PED.NUMPED"));
    q->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q->Open();
    q->FieldByName(QStringLiteral("NOMARQ_GRAVADO")).Visible = false;
    for (const QString& c : q->FieldNames())
        q->FieldByName(c).ReadOnly = c.toUpper() != QLatin1String("STATUS") && c.toUpper() != QLatin1String("NOMARQ");
}

// Collects the settings from three separate reads: the general configuration, the row for supplier
// and branch, and the supplier itself. A read that finds nothing raises no error and leaves its
// members as they were created, so the caller has to look at the result.
TConfigPedidoEletronico TdmPedidoEletronico::LeConfiguracao(const QString& filfor, const QString& codfor, const QString& codfil)
{
    TConfigPedidoEletronico r;
    TZQuery cfg(m_conexao);
    cfg.SQL().Add(QStringLiteral("SELECT FIL_BASF, COD_BASF, FILCOB, FILENT, FIL_CMDFTP, COD_CMDFTP FROM ZV_CFG"));
    cfg.Open();
    if (!cfg.IsEmpty()) {
        r.filBasf = cfg.FieldByName(QStringLiteral("FIL_BASF")).AsString();
        r.codBasf = cfg.FieldByName(QStringLiteral("COD_BASF")).AsString();
        r.filCob = cfg.FieldByName(QStringLiteral("FILCOB")).AsString().trimmed();
        r.filEnt = cfg.FieldByName(QStringLiteral("FILENT")).AsString().trimmed();
        r.filCmd = cfg.FieldByName(QStringLiteral("FIL_CMDFTP")).AsString();
        r.codCmd = cfg.FieldByName(QStringLiteral("COD_CMDFTP")).AsString();
    }
    TZQuery cxf(m_conexao);
    cxf.SQL().Add(QStringLiteral("SELECT MEUCOD, ENDFTP, USUFTP, SENFTP, MASPED FROM ZV_CLIXFIL"));
    cxf.SQL().Add(QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND CODFIL = :CODFIL"));
    cxf.ParamByName(QStringLiteral("FILCLI")).SetAsString(filfor);
    cxf.ParamByName(QStringLiteral("CODCLI")).SetAsString(codfor);
    cxf.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    cxf.Open();
    if (!cxf.IsEmpty()) {
        // Tells a missing supplier and branch row from one that exists with blank fields; the
        // strings alone could look the same.
        r.temFornecedorFilial = true;
        r.meuCod = cxf.FieldByName(QStringLiteral("MEUCOD")).AsString().trimmed();
        r.endFtp = cxf.FieldByName(QStringLiteral("ENDFTP")).AsString().trimmed();
        r.usuFtp = cxf.FieldByName(QStringLiteral("USUFTP")).AsString().trimmed();
        // Taken as stored, without trimming, since blanks can be part of the value.
        r.senFtp = cxf.FieldByName(QStringLiteral("SENFTP")).AsString();
        r.masPed = cxf.FieldByName(QStringLiteral("MASPED")).AsString().trimmed();
    }
    TZQuery cli(m_conexao);
    cli.SQL().Add(QStringLiteral("SELECT USAREF, TRIM(NOMCLI || ' ' || COALESCE(ULTNOM, '')) AS NOME FROM ZV_CLI"));
    cli.SQL().Add(QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    cli.ParamByName(QStringLiteral("FILCLI")).SetAsString(filfor);
    cli.ParamByName(QStringLiteral("CODCLI")).SetAsString(codfor);
    cli.Open();
    if (!cli.IsEmpty()) {
        r.usaRef = cli.FieldByName(QStringLiteral("USAREF")).AsString() == QLatin1String("T");
        r.nomeFornecedor = cli.FieldByName(QStringLiteral("NOME")).AsString();
    }
    return r;
}

QStringList TdmPedidoEletronico::LinhasPedido(const QString& visao, const QString& codfil, const QString& numped,
                                              const QString& filfor, const QString& codfor)
{
    // The view's name comes from the database (DEFINE_VIEW); it is used only as a plain name.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // A view name cannot be passed as a query parameter and has to go into the SQL text, so it
    // must be one plain identifier. PEDIDO_1 passes; an empty name, PEDIDO.1 or 1PEDIDO raises
    // before a query is made.
    if (!identificador.match(visao).hasMatch())
        throw TZelvarException(QStringLiteral("Visão de linhas do pedido inválida: %1").arg(visao));
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT LINHA FROM ") + visao);
    q.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND FILFOR = :FILFOR AND CODFOR = :CODFOR"));
    // Every view is read in the order of its lines: the header (item 0), then the items.
    q.SQL().Add(QStringLiteral(" ORDER BY CODFIL, NUMPED, NUMITE"));
    // The codes are used as given, without padding, so the caller must pass them in their stored
    // form.
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    q.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q.Open();
    QStringList r;
    // An order without lines gives an empty list, not an error.
    for (q.First(); !q.Eof(); q.Next())
        r << q.FieldByName(QStringLiteral("LINHA")).AsString();
    return r;
}

// Finds items for which this supplier has no row in ZV_REF. The four item codes are compared
// together, so a reference for another CODCOR of the same product does not count.
QStringList TdmPedidoEletronico::ItensSemReferencia(const QString& codfil, const QString& numped, const QString& filfor,
                                                    const QString& codfor)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT GRA.REFPRO, PRO.DESMAT FROM ZV_IPE IPE"));
    q.SQL().Add(QStringLiteral("  JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT"));
    q.SQL().Add(QStringLiteral("                 AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM"));
    q.SQL().Add(QStringLiteral("  JOIN ZV_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT"));
    q.SQL().Add(QStringLiteral(" WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED"));
    q.SQL().Add(QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZV_REF REF WHERE REF.FILMAT = IPE.FILMAT AND REF.CODMAT = IPE.CODMAT"));
    q.SQL().Add(QStringLiteral("                      AND REF.CODCOR = IPE.CODCOR AND REF.CODTAM = IPE.CODTAM"));
    q.SQL().Add(QStringLiteral("                      AND REF.FILFOR = :FILFOR AND REF.CODFOR = :CODFOR)"));
    q.SQL().Add(QStringLiteral(" ORDER BY IPE.NUMITE"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    q.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q.Open();
    QStringList r;
    // An item with REFPRO 123 and DESMAT Camisa gives the text "123 - Camisa".
    for (q.First(); !q.Eof(); q.Next())
        r << q.FieldByName(QStringLiteral("REFPRO")).AsString().trimmed() + QStringLiteral(" - ")
                + q.FieldByName(QStringLiteral("DESMAT")).AsString().trimmed();
    return r;
}

// Updates the order, runs the caller's step, then commits. If that step throws, the commit is not
// reached, so the order is not recorded as sent when the work tied to it failed.
void TdmPedidoEletronico::MarcaEnviado(const QString& codfil, const QString& numped, const QString& filfor,
                                       const QString& codfor, const QString& nome, const std::function<void()>& antesDoCommit)
{
    TTransacaoEscopo t(*m_conexao);
    TZQuery q(m_conexao);
    // A filled DATENV takes the order out of the unsent ones, and a non-blank NOMARQ becomes the
    // name AbrePedidos shows from then on.
    q.SQL().Add(QStringLiteral("UPDATE ZV_PED SET DATENV = AGORA(), NOMARQ = :NOMARQ"));
    q.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND FILFOR = :FILFOR AND CODFOR = :CODFOR"));
    q.ParamByName(QStringLiteral("NOMARQ")).SetAsString(nome);
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    q.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q.ExecSQL();
    // The key must hit exactly one row. With none, the exception comes before the callback, so the
    // caller's step does not run for an order that is gone.
    if (q.RowsAffected() != 1)
        throw TZelvarException(QStringLiteral("Pedido não encontrado para marcar o envio (excluído ou alterado por outro usuário)."));
    if (antesDoCommit)
        antesDoCommit();
    t.Commit();
}
