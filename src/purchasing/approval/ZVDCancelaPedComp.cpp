/*
 * Lists open purchase order items and saves cancelled quantities for the ones the user marks. Abre
 * builds the SELECT and loads the rows unmarked; a filter on CANCELA can narrow the view, and a
 * check before the post refuses a quantity below zero or above the item's own. Grava goes through
 * the modified rows, writes the marked ones whose quantity differs, and remembers their orders to
 * give them status 'Y' afterwards. The rows in memory count as saved once the database commit has
 * gone through.
 */
#include "ZVDCancelaPedComp.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREncomendas.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QMetaType>
#include <QStringList>
#include <cfenv>
#include <cmath>

QString MontaSqlCancelaPedComp(const TFiltroCancelaPedComp& f)
{
    QStringList s;
    // ZV_DIV and ZV_SUB are reduced to one name per code by MIN and GROUP BY, so a code that
    // occurs several times there cannot repeat an item in the list. Where no name is found,
    // COALESCE shows the code held in ZV_GRA.
    s << QStringLiteral("SELECT CLI.NOMCLI, CLI.ULTNOM, PED.CODFIL, PED.NUMPED, PED.DATPED, PED.PEDFOR,")
      << QStringLiteral("       IPE.NUMITE, IPE.ORDITE, IPE.SEQUEN, IPE.QTDPED, IPE.VALCON, IPE.QTDITE, IPE.QTDENT,")
      << QStringLiteral("       IPE.QTDCAN, IPE.QTDCAN AS OLD_QTDCAN, IPE.VLRUNI, IPE.VLRITE,")
      << QStringLiteral("       GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, COALESCE(DIV.NOMEXT, GRA.ITEDIV) AS ITEDIV, COALESCE(SUB.NOMEXT, GRA.ITESUB) AS ITESUB,")
      << QStringLiteral("       IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.FLGEST")
      << QStringLiteral("  FROM ZV_IPE IPE")
      << QStringLiteral("  JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED")
      << QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PED.FILFOR AND CLI.CODCLI = PED.CODFOR")
      << QStringLiteral("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT")
      << QStringLiteral("  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT")
      << QStringLiteral("        AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM")
      << QStringLiteral("  LEFT JOIN (SELECT CODITE, MIN(NOMEXT) AS NOMEXT FROM ZV_DIV GROUP BY CODITE) DIV")
      << QStringLiteral("         ON DIV.CODITE = CAST(IPE.CODCOR AS VARCHAR(10))")
      << QStringLiteral("  LEFT JOIN (SELECT CODITE, MIN(NOMEXT) AS NOMEXT FROM ZV_SUB GROUP BY CODITE) SUB")
      << QStringLiteral("         ON SUB.CODITE = CAST(IPE.CODTAM AS VARCHAR(10))")
      << QStringLiteral(" WHERE IPE.FLGEST = 'A' AND PED.EXPORT = 'F'");
    // Criteria with a blank code are ignored, and typed codes are padded on the left: 6 places for
    // the supplier, 8 for the order, 5 for the product. Order 4567 is searched with four blanks
    // before it.
    if (f.parceiro && !f.filfor.trimmed().isEmpty() && !f.codfor.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.FILFOR = ") + QuotedStr(f.filfor)
          << QStringLiteral("   AND PED.CODFOR = ") + QuotedStr(PreencheEsquerda(f.codfor.trimmed(), QLatin1Char(' '), 6));
    if (f.filial && !f.codfil.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.CODFIL = ") + QuotedStr(f.codfil);
    if (f.pedido && !f.numped.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.NUMPED = ") + QuotedStr(PreencheEsquerda(f.numped.trimmed(), QLatin1Char(' '), 8));
    if (f.pedidoFornecedor && !f.pedfor.trimmed().isEmpty())
        s << QStringLiteral("   AND PED.PEDFOR = ") + QuotedStr(f.pedfor.trimmed());
    if (f.produto && !f.filmat.trimmed().isEmpty() && !f.codmat.trimmed().isEmpty())
        s << QStringLiteral("   AND IPE.FILMAT = ") + QuotedStr(f.filmat)
          << QStringLiteral("   AND IPE.CODMAT = ") + QuotedStr(PreencheEsquerda(f.codmat.trimmed(), QLatin1Char(' '), 5));
    if (f.periodo)
        s << QStringLiteral("   AND ") + MontaPeriodoSql(QStringLiteral("PED.DATPED"), f.inicio, f.fim);
    switch (f.ordenacao) {
    case 1:
        s << QStringLiteral(" ORDER BY PED.DATPED, PED.CODFIL, PED.NUMPED, IPE.ORDITE, IPE.NUMITE");
        break;
    case 2:
        s << QStringLiteral(" ORDER BY CLI.ULTNOM, PED.CODFIL, PED.NUMPED, IPE.ORDITE, IPE.NUMITE");
        break;
    case 3:
        s << QStringLiteral(" ORDER BY CLI.NOMCLI, PED.CODFIL, PED.NUMPED, IPE.ORDITE, IPE.NUMITE");
        break;
    default:
        s << QStringLiteral(" ORDER BY PED.CODFIL, PED.NUMPED, IPE.ORDITE, IPE.NUMITE");
    }
    return s.join(QStringLiteral("\r\n"));
}

// nearbyint follows the current rounding mode, so the mode is set to nearest for the call and the
// caller's is put back afterwards. For example, 2.5 gives 2 and 3.5 gives 4.
double ArredondaQuantidadeCancelada(double valor)
{
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(valor);
    std::fesetround(modo);
    return r;
}

TdmCancelaPedComp::TdmCancelaPedComp(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmCancelaPedComp"));
    qrDin_Produto = new TZQuery(m_conexao, this);
    qrDin_Produto->Name = QStringLiteral("qrDin_Produto");
    qrDin_Produto->CachedUpdates = true;
    qrDin_Produto->KeyFields = QStringLiteral("CODFIL;NUMPED;NUMITE");
    qrDin_Produto->AdicionaCampoMemoria(QStringLiteral("CANCELA"), QMetaType::QString, QStringLiteral("F"), 1);
    m_upd = new TZELVARUpdateSQL(this);
    m_upd->ModifySQL().Add(QStringLiteral("UPDATE ZV_IPE SET QTDCAN = :QTDCAN"));
    m_upd->ModifySQL().Add(QStringLiteral(" WHERE SEQUEN = :OLD_SEQUEN AND CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED"));
    m_upd->ModifySQL().Add(QStringLiteral("   AND NUMITE = :OLD_NUMITE"));
    qrDin_Produto->SetUpdateObject(m_upd);
    qrDin_Produto->OnFilterRecord = [this](TZQuery& q) {
        return !m_somenteMarcados || q.FieldByName(QStringLiteral("CANCELA")).AsString() == QLatin1String("T");
    };
    // Every typed quantity is checked as the row is posted.
    qrDin_Produto->BeforePost = [](TZQuery& q) {
        // Both quantities are rounded before the comparison. With QTDITE 10, a typed 10 is
        // accepted and cancels the whole item, while 12 or -1 is refused.
        TZField& can = q.FieldByName(QStringLiteral("QTDCAN"));
        const double qtdcan = ArredondaQuantidadeCancelada(can.AsFloat());
        const double qtdite = ArredondaQuantidadeCancelada(q.FieldByName(QStringLiteral("QTDITE")).AsFloat());
        QString erro;
        if (qtdcan > qtdite)
            erro = QString::fromUtf8("Quantidade Cancelada não pode ser superior à Quantidade Pedida.");
        else if (qtdcan < 0)
            erro = QString::fromUtf8("Quantidade Cancelada não pode ser negativa.");
        if (erro.isEmpty())
            return;
        MostraMensagem(erro, QStringLiteral("ERRO"), 0);
        const bool somenteLeitura = can.ReadOnly;
        // The field may be locked at this moment, so the lock is lifted to store the zero and then
        // set back as found.
        can.ReadOnly = false;
        can.SetAsFloat(0);
        can.ReadOnly = somenteLeitura;
        throw EAbort(erro);
    };
}

TdmCancelaPedComp::~TdmCancelaPedComp() = default;

void TdmCancelaPedComp::Abre(const TFiltroCancelaPedComp& filtro)
{
    TZQuery* q = qrDin_Produto;
    q->Close();
    // New rows come with CANCELA 'F', so a filter for marked rows left on from the previous search
    // would show an empty list.
    m_somenteMarcados = false;
    q->SetFiltered(false);
    q->SQL().SetText(MontaSqlCancelaPedComp(filtro));
    q->Open();
    for (const QString& c : q->FieldNames())
        q->FieldByName(c).ReadOnly = c.toUpper() != QLatin1String("QTDCAN") && c.toUpper() != QLatin1String("CANCELA");
    // Takes back the permission the loop just gave: after opening, the mark can be changed, but
    // the quantity stays locked until ReadOnly is cleared on this field.
    q->FieldByName(QStringLiteral("QTDCAN")).ReadOnly = true;
    for (const char* c : {"VLRITE", "VLRUNI", "QTDPED", "QTDITE", "QTDCAN", "QTDENT"})
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            ConfiguraCampoNumerico(f, 12, 2, true, 2);
    if (TZField* f = q->FindField(QStringLiteral("VALCON")))
        ConfiguraCampoNumerico(f, 14, 4, true, 4);
}

// A blank code returns at once without a query; otherwise the code is padded to 5 places, so 42 is
// searched with three blanks before it.
QString TdmCancelaPedComp::DescricaoProduto(const QString& filial, const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return QString();
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DESMAT FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filial);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 5));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESMAT")).AsString();
}

// The flag is set first because the filter handler reads it; on an open list Refiltra then tests
// the rows again.
void TdmCancelaPedComp::SomenteMarcados(bool somente)
{
    m_somenteMarcados = somente;
    if (!qrDin_Produto->Active())
        return;
    qrDin_Produto->SetFiltered(somente);
    qrDin_Produto->Refiltra();
}

// Covers posted changes and the row still being edited.
bool TdmCancelaPedComp::Alterado() const
{
    return qrDin_Produto->Active() && (qrDin_Produto->UpdatesPending() || qrDin_Produto->State() != TZDataSetState::dsBrowse);
}

// There is no catch here: an exception leaves before Commit and CommitUpdates, and the caller gets
// the error.
void TdmCancelaPedComp::Grava()
{
    TZQuery* q = qrDin_Produto;
    TTransacaoEscopo t(*m_conexao);
    QStringList pedidos;
    {
        TTiposRegistro so(*q, rtModified);
        q->PercorreRegistros([&](TZUpdateStatus) {
            if (q->FieldByName(QStringLiteral("CANCELA")).AsString() != QLatin1String("T"))
                return;
            const TZField& can = q->FieldByName(QStringLiteral("QTDCAN"));
            // Both values are brought to the same currency form before they are compared. A marked
            // row with an unchanged quantity is left out, so it does not put its order on the list
            // either.
            if (CurrencyDeVariant(can.Value()) == CurrencyDeVariant(can.OldValue()))
                return;
            q->AplicaRegistroPercorrido(ukModify);
            // Branch and number form one key, parted by a tab so that section can split them
            // again. An order with three cancelled items is entered once and updated once.
            const QString chave = q->FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('\t')
                + q->FieldByName(QStringLiteral("NUMPED")).AsString();
            if (!pedidos.contains(chave))
                pedidos << chave;
        });
    }
    AtualizaEncomendasPedido(QStringLiteral("frmCancelaPedComp"), *q, QString());
    for (const QString& chave : pedidos) {
        TZQuery u(m_conexao);
        u.SQL().Add(QStringLiteral("UPDATE ZV_PED SET FLGEST = 'Y' WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"));
        u.ParamByName(QStringLiteral("CODFIL")).SetAsString(chave.section(QLatin1Char('\t'), 0, 0));
        u.ParamByName(QStringLiteral("NUMPED")).SetAsString(
            PreencheEsquerda(chave.section(QLatin1Char('\t'), 1).trimmed(), QLatin1Char(' '), 8));
        u.ExecSQL();
    }
    t.Commit();
    // Comes after the commit so that a failure leaves the rows pending for another attempt.
    q->CommitUpdates();
}
