/*
 * Holds the bank accounts, their portfolios and their collection agreements in three queries,
 * keeps agreement edits in memory and writes them back together. The constructor only prepares the
 * queries and the update statements; AbreContas opens the accounts, and AbreConvenios then binds
 * the current account's key to the agreements query. ValidaConvenios is a separate step to run
 * before GravaConvenios, which completes and applies the rows without checking them. The row on
 * which qr_Contas stands is shared state: opening the agreements and completing new rows both read
 * it, so it must stay on the same account between the two.
 */
#include "ZVDCFGCB.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmConfigCobreBem* dmConfigCobreBem = nullptr;

TdmConfigCobreBem* CriaDmConfigCobreBem()
{
    // The first call creates the object with no owner and no connection of its own; later calls
    // return that same object. Building one directly through the constructor does not set the
    // global pointer.
    if (!dmConfigCobreBem)
        dmConfigCobreBem = new TdmConfigCobreBem();
    return dmConfigCobreBem;
}

// Going through CriaDmConfigCobreBem means the registry and any other caller get the same object,
// whichever asks first.
static TRegistraCriacaoInicial s_registro(300, "dmConfigCobreBem", [](QObject*) -> QObject* { return CriaDmConfigCobreBem(); });

namespace {

// The agreement columns the window writes (SEQUEN is given by the database).
const QStringList kColunasConvenio = {
    QStringLiteral("CODFIL"), QStringLiteral("CODBCO"), QStringLiteral("NUMAGE"), QStringLiteral("CTACRR"),
    QStringLiteral("CODCCB"), QStringLiteral("CODCNV"), QStringLiteral("CODCED"), QStringLiteral("CODTRA"),
    QStringLiteral("CODMOD"), QStringLiteral("CODGER"), QStringLiteral("RECSAC"), QStringLiteral("LAYPAD"),
    QStringLiteral("LAYBOL"), QStringLiteral("LAYREM"), QStringLiteral("SEQREM")};

// Null and blank text count as empty, but "0" does not, so a number that may not be zero needs its
// own test.
bool Vazio(const TZField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

} // namespace

TdmConfigCobreBem::TdmConfigCobreBem(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmConfigCobreBem"));
    const auto consulta = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        return q;
    };
    // The bank accounts: the one place this window reads ZV_CTA (and its ZV_CTB row).
    qr_Contas = consulta("qr_Contas");
    // The inner join leaves out an account that has no matching ZV_CTB row.
    qr_Contas->SQL().Assign({QStringLiteral("SELECT CTB.*, CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"),
                             QStringLiteral("  FROM ZV_CTA CTA"),
                             QStringLiteral(" INNER JOIN ZV_CTB CTB ON CTA.CODFIL = CTB.FILCTA AND CTA.SEQUEN = CTB.SEQCTA"),
                             QStringLiteral("   AND CTA.TIPCTA = CTB.TIPCTA"),
                             QStringLiteral(" ORDER BY CTB.NOMAGE, CTA.CODFIL, CTA.SEQUEN")});

    qr_Carteira = consulta("qr_Carteira");
    qr_Carteira->SQL().Assign({QStringLiteral("SELECT CODBCO, CODCCB, DESCCB FROM ZV_CCB WHERE CODBCO=:CODBCO ORDER BY DESCCB")});
    qr_Carteira->SetMasterSource(qr_Contas, QStringLiteral("CODBCO"));

    qr_ContaXCarteira = consulta("qr_ContaXCarteira");
    // The filter has no branch, so the agreements of every branch for this bank, agency and
    // account are listed. The inner join hides an agreement whose portfolio is not in ZV_CCB.
    qr_ContaXCarteira->SQL().Assign(
        {QStringLiteral("SELECT CXC.CODFIL, CXC.SEQUEN, CXC.CODBCO, CXC.NUMAGE, CXC.CTACRR, CXC.CODCCB, CCB.DESCCB,"),
         QStringLiteral("       CXC.CODCNV, CXC.CODCED, CXC.CODTRA, CXC.CODMOD, CXC.CODGER, CXC.RECSAC, CXC.LAYPAD,"),
         QStringLiteral("       CXC.LAYBOL, CXC.LAYREM, CXC.SEQREM, CXC.ATU_EM, CXC.DATINC"),
         QStringLiteral("  FROM ZV_CTBXCCB CXC"),
         QStringLiteral(" INNER JOIN ZV_CCB CCB ON CCB.CODBCO = CXC.CODBCO AND CCB.CODCCB = CXC.CODCCB"),
         QStringLiteral(" WHERE CXC.CODBCO = :CODBCO AND CXC.NUMAGE = :NUMAGE AND CXC.CTACRR = :CTACRR"),
         QStringLiteral(" ORDER BY CXC.CODFIL, CXC.SEQUEN")});
    qr_ContaXCarteira->CachedUpdates = true;
    up_ContaXCarteira = new TZELVARUpdateSQL(this);
    QStringList sets, params;
    // Builds "CODFIL = :CODFIL" for the update and ":CODFIL" for the insert from one list, which
    // keeps column and value order equal in both statements.
    for (const QString& c : kColunasConvenio) {
        sets << c + QStringLiteral(" = :") + c;
        params << QStringLiteral(":") + c;
    }
    // The OLD_ parameters carry the values as read, so the row is still found when one of these
    // columns was changed. DESCCB is not written because it belongs to ZV_CCB.
    up_ContaXCarteira->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_CTBXCCB SET ") + sets.join(QStringLiteral(", ")),
                                         QStringLiteral("       , ATU_EM = :ATU_EM, DATINC = :DATINC"),
                                         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"),
                                         QStringLiteral("   AND CTACRR = :OLD_CTACRR")});
    up_ContaXCarteira->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_CTBXCCB (") + kColunasConvenio.join(QStringLiteral(", ")),
                                         QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QStringLiteral(")")});
    qr_ContaXCarteira->SetUpdateObject(up_ContaXCarteira);
    qr_ContaXCarteira->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    // Rows are never deleted here.
    qr_ContaXCarteira->BeforeDelete = [](TZQuery&) { throw EAbort(QString()); };
}

TdmConfigCobreBem::~TdmConfigCobreBem() = default;

TZConnection* TdmConfigCobreBem::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmConfigCobreBem::AbreContas()
{
    // The details close before their master and the agreements stay closed, so AbreConvenios has
    // to follow once an account is current.
    qr_ContaXCarteira->Close();
    qr_Carteira->Close();
    qr_Contas->Close();
    qr_Contas->Open();
    qr_Carteira->Open();
}

void TdmConfigCobreBem::AbreConvenios()
{
    qr_Carteira->Close();
    qr_Carteira->ParamByName(QStringLiteral("CODBCO")).SetValue(qr_Contas->FieldByName(QStringLiteral("CODBCO")).AsString());
    qr_Carteira->Open();
    qr_ContaXCarteira->Close();
    for (const char* c : {"CODBCO", "NUMAGE", "CTACRR"})
        qr_ContaXCarteira->ParamByName(QString::fromLatin1(c)).SetValue(qr_Contas->FieldByName(QString::fromLatin1(c)).AsString());
    qr_ContaXCarteira->Open();
}

bool TdmConfigCobreBem::TemCarteiraDescrita() const
{
    // Reads the rows by index and leaves the cursor of qr_Carteira where it is, unlike
    // CarteiraDaDescricao. With no rows the answer is false.
    const int coluna = qr_Carteira->IndiceCampo(QStringLiteral("DESCCB"));
    for (int i = 0; i < qr_Carteira->RecordCount(); ++i)
        if (!qr_Carteira->ValorLinha(i, coluna).toString().trimmed().isEmpty())
            return true;
    return false;
}

void TdmConfigCobreBem::FechaTudo()
{
    qr_ContaXCarteira->Close();
    qr_Carteira->Close();
    qr_Contas->Close();
}

bool TdmConfigCobreBem::TemAlteracoes() const
{
    // A row still in edit or insert is not yet among the pending updates, so its state is tested
    // as well.
    return qr_ContaXCarteira->Active()
        && (qr_ContaXCarteira->UpdatesPending() || qr_ContaXCarteira->State() != TZDataSetState::dsBrowse);
}

QString TdmConfigCobreBem::ValidaConvenios()
{
    TZQuery* q = qr_ContaXCarteira;
    q->CheckBrowseMode();
    for (q->First(); !q->Eof(); q->Next()) {
        if (Vazio(q->FieldByName(QStringLiteral("DESCCB"))))
            return QStringLiteral("\"Carteira\" é um campo obrigatório");
        if (Vazio(q->FieldByName(QStringLiteral("LAYPAD"))))
            return QStringLiteral("\"Layout Boleto CobreBem\" é um campo obrigatório");
        const TZField& seqrem = q->FieldByName(QStringLiteral("SEQREM"));
        // Zero is a valid sequence here, while null, blank or -1 fails; LAYREM below also refuses
        // zero.
        if (Vazio(seqrem) || seqrem.AsFloat() < 0)
            return QStringLiteral("\"Sequencia Remessa\" é um campo obrigatório");
        const TZField& layrem = q->FieldByName(QStringLiteral("LAYREM"));
        if (Vazio(layrem) || layrem.AsFloat() == 0)
            return QStringLiteral("\"Layout Padrão CNAB\" é um campo obrigatório");
        if (Vazio(q->FieldByName(QStringLiteral("LAYBOL"))))
            return QStringLiteral("\"Layout Boleto Middleware\" é um campo obrigatório");
    }
    return QString();
}

QVariant TdmConfigCobreBem::CarteiraDaDescricao(const QString& descricao)
{
    // The null value returned for an unknown description leaves CODCCB null when GravaConvenios
    // stores it in the row.
    if (descricao.trimmed().isEmpty() || !qr_Carteira->Locate(QStringLiteral("DESCCB"), descricao))
        return QVariant();
    return qr_Carteira->FieldByName(QStringLiteral("CODCCB")).Value();
}

void TdmConfigCobreBem::GravaConvenios()
{
    TZQuery* q = qr_ContaXCarteira;
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            // An empty CODFIL marks a new row, since this loop is where the branch is filled in.
            // If applying fails later, the completed rows are passed over on the next save and
            // keep the account values they already have.
            if (!Vazio(q->FieldByName(QStringLiteral("CODFIL"))))
                continue;
            q->Edit();
            q->FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
            q->FieldByName(QStringLiteral("CODBCO")).SetAsString(qr_Contas->FieldByName(QStringLiteral("CODBCO")).AsString());
            q->FieldByName(QStringLiteral("NUMAGE")).SetAsString(qr_Contas->FieldByName(QStringLiteral("NUMAGE")).AsString());
            q->FieldByName(QStringLiteral("CTACRR")).SetAsString(qr_Contas->FieldByName(QStringLiteral("CTACRR")).AsString());
            // Each new row keeps the portfolio chosen in its own cell.
            if (q->FieldByName(QStringLiteral("CODCCB")).IsNull())
                q->FieldByName(QStringLiteral("CODCCB")).SetValue(CarteiraDaDescricao(q->FieldByName(QStringLiteral("DESCCB")).AsString()));
            q->Post();
        }
        // The loop above changed only the cache. CommitUpdates comes after the database commit, so
        // a failed write does not mark the cached rows as saved.
        TTransacaoEscopo t(Conexao());
        q->ApplyUpdates();
        t.Commit();
        q->CommitUpdates();
    } catch (...) {
        // Controls are enabled again on both ways out, because each DisableControls needs its
        // matching call.
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}
