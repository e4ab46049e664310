/*
 * Builds the order search, holds its rows in memory while statuses and remarks are edited, and
 * writes the changes back in one transaction. AbrePedidos turns the criteria into SQL and loads
 * the list; the item query then follows the current order through its master link. FiltraComprador
 * sets the buyer that the list's filter reads, and a later search keeps it. Grava compares present
 * values with those read from the database, stamps the approver, hands changed orders to the
 * special-order update and then writes the rows.
 */
#include "ZVDAutPed.h"

#include "ZVUDataSet.h"
#include "ZVUDataHora.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREncomendas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QMetaType>
#include <QStringList>

// Starts from fixed joins and a fixed WHERE, so that optional criteria can be appended as further
// AND lines. A partner or order criterion that is switched on but has a blank field is ignored
// rather than searched as an empty code.
QString MontaSqlAutPed(const TFiltroAutPed& f)
{
    QStringList s;
    // Supplier code zero, stored as five blanks and a 0, marks a replenishment order ('R'). The
    // left joins keep an order in the list when its supplier, buyer or currency row is missing.
    // DISTINCT folds equal rows of TV_PVD, which would otherwise repeat the order.
    s << QStringLiteral("SELECT PVD.NOMCLI, PVD.ULTNOM, PED.CODFIL, PED.NUMPED, PED.FLGEST, PED.FILAPR, PED.CODAPR,")
      << QStringLiteral("       PED.DATPED, PED.VLRLIQ, PED.VLRTOT, PED.CODMOE, MOE.DESMOE, PED.OBSERV, PED.FILUSU, PED.CODUSU,")
      << QStringLiteral("       USU.APEUSU, PED.PEDFOR,")
      << QStringLiteral("       CASE WHEN PED.CODFOR = '     0' THEN 'R' ELSE 'P' END AS TIPPED,")
      << QStringLiteral("       CASE WHEN PED.CODFOR = '     0' THEN 'Reposição' ELSE 'Pedido' END AS DESPED")
      << QStringLiteral("  FROM ZV_PED PED")
      << QStringLiteral("  LEFT JOIN (SELECT DISTINCT FILCLI, CODCLI, TIPPAR, NOMCLI, ULTNOM FROM TV_PVD) PVD")
      << QStringLiteral("         ON PVD.FILCLI = PED.FILFOR AND PVD.CODCLI = PED.CODFOR AND PVD.TIPPAR = PED.TIPFOR")
      << QStringLiteral("  LEFT JOIN ZV_USU USU ON USU.FILUSU = PED.FILUSU AND USU.CODUSU = PED.CODUSU")
      << QStringLiteral("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = PED.CODMOE")
      << QStringLiteral(" WHERE PED.FLGEST <> 'E' AND PED.EXPORT = 'F'");
    // The switches become one IN list: aberto and reprovado without autorizado give IN ('A','0').
    QStringList situacoes;
    if (f.aberto)
        situacoes << QStringLiteral("'A'");
    if (f.autorizado)
        situacoes << QStringLiteral("'2'");
    if (f.reprovado)
        situacoes << QStringLiteral("'0'");
    s << QStringLiteral("   AND PED.FLGEST IN (") + situacoes.join(QLatin1Char(',')) + QLatin1Char(')');
    // Codes are compared in their left-padded form: supplier 123 is searched with three blanks
    // before it to fill 6 places. The branch is quoted as it comes.
    if (f.parceiro && !f.filfor.trimmed().isEmpty() && !f.codfor.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.FILFOR = ") + QuotedStr(f.filfor)
          << QStringLiteral("   AND PED.CODFOR = ") + QuotedStr(PreencheEsquerda(f.codfor.trimmed(), QLatin1Char(' '), 6));
    if (f.pedido && !f.codfil.trimmed().isEmpty() && !f.numped.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.CODFIL = ") + QuotedStr(f.codfil)
          << QStringLiteral("   AND PED.NUMPED = ") + QuotedStr(PreencheEsquerda(f.numped.trimmed(), QLatin1Char(' '), 8));
    if (f.pedidoFornecedor && !f.pedfor.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.PEDFOR = ") + QuotedStr(f.pedfor.trimmed());
    if (f.periodo)
        s << QStringLiteral("   AND ") + MontaPeriodoDatas(QStringLiteral("PED.DATPED"), f.inicio, f.fim);
    if (f.tipo && f.tipoPedido == QLatin1String("R"))
        s << QStringLiteral("   AND PED.CODFOR = '     0'");
    else if (f.tipo && f.tipoPedido == QLatin1String("P"))
        s << QStringLiteral("   AND PED.CODFOR <> '     0'");
    switch (f.ordenacao) {
    case 1:
        s << QStringLiteral(" ORDER BY PVD.ULTNOM, PED.NUMPED, PED.CODFIL");
        break;
    case 2:
        s << QStringLiteral(" ORDER BY PVD.NOMCLI, PED.NUMPED, PED.CODFIL");
        break;
    case 3:
        s << QStringLiteral(" ORDER BY PED.NUMPED, PED.CODFIL");
        break;
    default:
        s << QStringLiteral(" ORDER BY PED.DATPED, PED.NUMPED, PED.CODFIL");
    }
    return s.join(QStringLiteral("\r\n"));
}

TdmAutPed::TdmAutPed(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmAutPed"));
    qrDin_Pedido = new TZQuery(m_conexao, this);
    qrDin_Pedido->Name = QStringLiteral("qrDin_Pedido");
    qrDin_Pedido->CachedUpdates = true;
    qrDin_Pedido->KeyFields = QStringLiteral("CODFIL;NUMPED");
    qrDin_Pedido->AdicionaCampoMemoria(QStringLiteral("OLDFLGEST"), QMetaType::QString, QVariant(), 1);
    m_upd = new TZELVARUpdateSQL(this);
    m_upd->ModifySQL().Add(QStringLiteral("UPDATE ZV_PED SET FLGEST = :FLGEST, FILAPR = :FILAPR, CODAPR = :CODAPR, OBSERV = :OBSERV"));
    m_upd->ModifySQL().Add(QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED"));
    qrDin_Pedido->SetUpdateObject(m_upd);
    // Reads the buyer members when a row is tested, so changing them has no effect on rows already
    // filtered until Refiltra runs. Branch and code must both match; an empty branch lets the row
    // pass.
    qrDin_Pedido->OnFilterRecord = [this](TZQuery& q) {
        return m_filusu.isEmpty()
            || (q.FieldByName(QStringLiteral("FILUSU")).AsString() == m_filusu
                && q.FieldByName(QStringLiteral("CODUSU")).AsString() == m_codusu);
    };

    LocalizaItens = new TZQuery(m_conexao, this);
    LocalizaItens->Name = QStringLiteral("LocalizaItens");
    LocalizaItens->SQL().Add(QStringLiteral("SELECT IPE.ORDITE, IPE.QTDPED, IPE.VALCON, IPE.QTDITE, IPE.QTDCAN, IPE.VLRITE,"));
    LocalizaItens->SQL().Add(QStringLiteral("       IPR.REFPRO AS CODBUS, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,"));
    LocalizaItens->SQL().Add(QStringLiteral("       IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM,"));
    LocalizaItens->SQL().Add(QStringLiteral("       IPE.VLRUNI, IPE.FLGEST"));
    LocalizaItens->SQL().Add(QStringLiteral("  FROM ZV_IPE IPE"));
    LocalizaItens->SQL().Add(QStringLiteral("  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT"));
    LocalizaItens->SQL().Add(QStringLiteral("        AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM"));
    LocalizaItens->SQL().Add(QStringLiteral(" WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED"));
    LocalizaItens->SQL().Add(QStringLiteral(" ORDER BY IPE.ORDITE, IPE.NUMITE"));

    VerbasMensais = new TZQuery(m_conexao, this);
    VerbasMensais->Name = QStringLiteral("VerbasMensais");
    VerbasMensais->SQL().Add(QStringLiteral("SELECT ' ' AS FIXO,"));
    // Status 'E' counts as authorised here although the order list leaves it out: a buyer with
    // 1000 in '2', 500 in 'E' and 200 in '0' gets 1500 authorised and 200 rejected. A missing
    // value counts as zero.
    VerbasMensais->SQL().Add(QStringLiteral("       SUM(CASE WHEN PED.FLGEST IN ('2', 'E') THEN COALESCE(PED.VLRLIQ, 0) ELSE 0 END) AS AUTORIZADOFIXO,"));
    VerbasMensais->SQL().Add(QStringLiteral("       SUM(CASE WHEN PED.FLGEST = '0' THEN COALESCE(PED.VLRLIQ, 0) ELSE 0 END) AS REPROVADOFIXO,"));
    VerbasMensais->SQL().Add(QStringLiteral("       PED.FILUSU, PED.CODUSU, MAX(USU.APEUSU) AS APEUSU, MAX(COALESCE(USU.LIMCOM, 0)) AS LIMCOM,"));
    VerbasMensais->SQL().Add(QStringLiteral("       :PMESANO AS MESANO"));
    VerbasMensais->SQL().Add(QStringLiteral("  FROM ZV_PED PED"));
    VerbasMensais->SQL().Add(QStringLiteral("  JOIN ZV_USU USU ON USU.FILUSU = PED.FILUSU AND USU.CODUSU = PED.CODUSU"));
    // TO_CHAR gives the month with two digits, so March 2024 matches '03/2024' and not '3/2024'.
    VerbasMensais->SQL().Add(QStringLiteral(" WHERE TO_CHAR(PED.DATPED, 'MM/YYYY') = :PMESANO"));
    VerbasMensais->SQL().Add(QStringLiteral(" GROUP BY PED.FILUSU, PED.CODUSU"));
    // Column 6 is the aggregated APEUSU; inserting a column before it in the SELECT would change
    // the sort.
    VerbasMensais->SQL().Add(QStringLiteral(" ORDER BY 6, PED.FILUSU, PED.CODUSU"));
    for (const char* c : {"AUTORIZADO", "REPROVADO", "AUTORIZAR", "REPROVAR", "DISPONIVEL"})
        VerbasMensais->AdicionaCampoMemoria(QString::fromLatin1(c), QMetaType::Double, 0.0);

    qrUsuarios = new TZQuery(m_conexao, this);
    qrUsuarios->Name = QStringLiteral("qrUsuarios");
    qrUsuarios->SQL().Add(QStringLiteral("SELECT FILUSU, CODUSU, APEUSU, NOMUSU FROM ZV_USU ORDER BY APEUSU, FILUSU, CODUSU"));
}

TdmAutPed::~TdmAutPed() = default;

void TdmAutPed::AbrePedidos(const TFiltroAutPed& filtro)
{
    TZQuery* q = qrDin_Pedido;
    // The item query is detached and closed first so that it does not follow the list during the
    // reload; it is linked again once the list stands on its first row.
    q->SetMasterSource(nullptr, QString());
    LocalizaItens->SetMasterSource(nullptr, QString());
    LocalizaItens->Close();
    q->Close();
    q->SQL().SetText(MontaSqlAutPed(filtro));
    q->Open();
    // Positions are looked up after Open, when the columns of the new SELECT are known. OLDFLGEST
    // is not in the SELECT and has to be filled from FLGEST row by row.
    const int old = q->IndiceCampo(QStringLiteral("OLDFLGEST"));
    const int flg = q->IndiceCampo(QStringLiteral("FLGEST"));
    for (int i = 0; i < q->RecordCount(); ++i)
        q->DefineValorMemoria(i, old, q->ValorLinha(i, flg));
    // Field names come as the server gives them (lower case on PostgreSQL).
    const QStringList editaveis = {QStringLiteral("FLGEST"), QStringLiteral("OBSERV"), QStringLiteral("FILAPR"),
                                   QStringLiteral("CODAPR"), QStringLiteral("OLDFLGEST")};
    // FILAPR and CODAPR stay writable because Grava sets them through these fields.
    for (const QString& c : q->FieldNames())
        q->FieldByName(c).ReadOnly = !editaveis.contains(c.toUpper());
    for (const char* c : {"VLRLIQ", "VLRTOT"})
        q->FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("#,##0.00");
    q->SetFiltered(!m_filusu.isEmpty());
    q->First();
    LocalizaItens->SetMasterSource(q, QStringLiteral("CODFIL;NUMPED"));
    LocalizaItens->Open();
    FormataCamposDicionario(LocalizaItens, QStringLiteral("IPE"), QStringLiteral("NOMUSU"));
}

void TdmAutPed::AbreVerbas(const QString& mesAno)
{
    VerbasMensais->Close();
    VerbasMensais->ParamByName(QStringLiteral("PMESANO")).SetAsString(mesAno);
    VerbasMensais->Open();
    m_mesVerbas = mesAno;
}

// The buyer is stored even while the list is closed, and AbrePedidos then applies it. On an open
// list, replacing one buyer by another leaves the filter switched on as before, so Refiltra is
// needed to test the rows again.
void TdmAutPed::FiltraComprador(const QString& filusu, const QString& codusu)
{
    m_filusu = filusu;
    m_codusu = codusu;
    if (qrDin_Pedido->Active()) {
        qrDin_Pedido->SetFiltered(!filusu.isEmpty());
        qrDin_Pedido->Refiltra();
    }
}

// An edit that is still open counts as a change too, not just the posted ones.
bool TdmAutPed::Alterado() const
{
    return qrDin_Pedido->Active() && (qrDin_Pedido->UpdatesPending() || qrDin_Pedido->State() != TZDataSetState::dsBrowse);
}

bool TdmAutPed::Grava(const QString& filialAprovador, const QString& codigoAprovador)
{
    TZQuery* q = qrDin_Pedido;
    try {
        q->CheckBrowseMode();
    } catch (const std::exception&) {
        // The value being typed that cannot be taken is left out.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
    }
    const bool filtrado = q->Filtered();
    // Rows hidden by the buyer filter may hold changes as well, so the row numbers used below must
    // cover the full list.
    q->SetFiltered(false);
    const int flg = q->IndiceCampo(QStringLiteral("FLGEST"));
    // Compares with the value the database gave, not with OLDFLGEST. An order moved from 'A' to
    // '2' and back to 'A' is thus unchanged and gets no approver.
    const auto mudouStatus = [&](int i) { return q->ValorLinha(i, flg).toString() != q->ValorAntigoLinha(i, flg).toString(); };
    bool autorizou = false;
    TTransacaoEscopo t(*m_conexao);
    try {
        // Approver of the orders whose status changed.
        QVector<int> mudaram;
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (!mudouStatus(i))
                continue;
            mudaram << i;
            // SetRecNo counts from 1 while ValorLinha counts from 0. Edit and FieldByName act on
            // the current record, hence the move.
            q->SetRecNo(i + 1);
            if (q->FieldByName(QStringLiteral("FILAPR")).AsString() != filialAprovador
                || q->FieldByName(QStringLiteral("CODAPR")).AsString() != codigoAprovador) {
                q->Edit();
                q->FieldByName(QStringLiteral("FILAPR")).SetAsString(filialAprovador);
                q->FieldByName(QStringLiteral("CODAPR")).SetAsString(codigoAprovador);
                q->Post();
            }
            autorizou = autorizou || q->ValorLinha(i, flg).toString() == QLatin1String("2");
        }
        // Customers' special orders follow the authorisation.
        if (!mudaram.isEmpty() && ConsultaPendenciaAutorizacao()) {
            // Items are read per changed order, as LocalizaItens follows just the current one. The
            // new status is passed along because ZV_PED still has the old one at this point.
            for (int i : mudaram) {
                TZQuery itens(m_conexao);
                itens.SQL().Add(QStringLiteral("SELECT CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, QTDCAN, FLGEST"));
                itens.SQL().Add(QStringLiteral("  FROM ZV_IPE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED ORDER BY NUMITE"));
                itens.ParamByName(QStringLiteral("CODFIL")).SetValue(q->ValorLinha(i, q->IndiceCampo(QStringLiteral("CODFIL"))));
                itens.ParamByName(QStringLiteral("NUMPED")).SetValue(q->ValorLinha(i, q->IndiceCampo(QStringLiteral("NUMPED"))));
                itens.Open();
                AtualizaEncomendasPedido(QStringLiteral("frmAutPed"), itens, q->ValorLinha(i, flg).toString());
            }
        }
        // Status, approver and remarks of the rows that really changed.
        {
            TTiposRegistro so(*q, rtModified);
            q->PercorreRegistros([&](TZUpdateStatus) {
                const TZField& status = q->FieldByName(QStringLiteral("FLGEST"));
                const TZField& observacao = q->FieldByName(QStringLiteral("OBSERV"));
                // A modified row whose status and remarks ended at their old values is skipped, so
                // an edit that was undone causes no UPDATE.
                if (status.Value().toString() != status.OldValue().toString()
                    || observacao.Value().toString() != observacao.OldValue().toString())
                    q->AplicaRegistroPercorrido(ukModify);
            });
        }
        t.Commit();
    } catch (...) {
        t.Rollback();
        q->SetFiltered(filtrado);
        throw;
    }
    // Must follow the commit: the rows stop being pending here, and after a failed commit there
    // would be nothing left to save again.
    q->CommitUpdates();
    q->SetFiltered(filtrado);
    return autorizou;
}
