/*
 * Loads the bank accounts into a cached dataset, answers the duplicate and agreement checks, and
 * writes or deletes the current account inside a transaction. One column list in the constructor
 * feeds the SELECT, the UPDATE and the INSERT, which keeps the three in step. AbreContas has to
 * run before GravaConta, ExcluiConta and the check that leaves out the current row, since they
 * read the open qrContas. Both counts share qrDin_Verifica, which is rewritten for each check.
 */
#include "ZVDCTBAN.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmContasBancarias* dmContasBancarias = nullptr;

TdmContasBancarias* CriaDmContasBancarias()
{
    if (!dmContasBancarias)
        dmContasBancarias = new TdmContasBancarias();
    return dmContasBancarias;
}

static TRegistraCriacaoInicial s_registro(400, "dmContasBancarias",
                                          [](QObject*) -> QObject* { return CriaDmContasBancarias(); });

namespace {
TZQuery* Consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}

// The columns of ZV_CTB the register writes.
const char* const ColunasConta[] = {"FILCTA", "SEQCTA", "TIPCTA", "CODBCO", "NUMAGE", "DIGAGE", "CTACRR", "DIGCRR",
                                    "DIGA_C", "NOMAGE", "CHETRO", "TIPCTB", "CTACTB", "PRXTIT", "NUMINI", "NUMFIM",
                                    "NUMAGE_NOSNUM", "DIGAGE_NOSNUM", "DIAPRO", "PERPRO", "NUMPRO", "AVISTA", "APRAZO",
                                    "VLRCHE", "VLRLIM", "MAXCHE", "MINDIA", "MAXDIA", "IMPCAI"};

// The row as read: branch, number and type, and bank and change-cheque flag compared so that an
// empty one (rows of other tools) still finds its row.
const QString ChaveAntiga = QStringLiteral(
    " WHERE FILCTA = :OLD_FILCTA AND SEQCTA = :OLD_SEQCTA AND TIPCTA = :OLD_TIPCTA"
    "   AND COALESCE(CODBCO, ' ') = COALESCE(:OLD_CODBCO, ' ') AND COALESCE(CHETRO, ' ') = COALESCE(:OLD_CHETRO, ' ')");

// Runs a query whose row holds the count in QUANT and closes it again, so the next check can
// rewrite its text. An empty result counts as 0.
int Conta(TZQuery* q)
{
    q->Open();
    const int n = q->IsEmpty() ? 0 : int(q->FieldByName(QStringLiteral("QUANT")).AsInteger());
    q->Close();
    return n;
}

// Blank text becomes a null value, and in SQL a comparison with null matches no row.
// ContaConvenios therefore counts 0 when the bank, the agency or the account is blank.
QVariant Valor(const QString& texto) { return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto); }
} // namespace

TdmContasBancarias::TdmContasBancarias(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmContasBancarias"));
    // The four lists grow in one pass. NOMAGE, for example, gives CTB.NOMAGE for the SELECT,
    // NOMAGE = :NOMAGE for the UPDATE, and NOMAGE with :NOMAGE for the INSERT.
    QStringList colunas, atribuicoes, parametros, insere;
    for (const char* c : ColunasConta) {
        colunas << QStringLiteral("CTB.") + QLatin1String(c);
        atribuicoes << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
        // A new row leaves SEQCTA to the database.
        if (qstrcmp(c, "SEQCTA") != 0) {
            insere << QLatin1String(c);
            parametros << QStringLiteral(":") + QLatin1String(c);
        }
    }
    qrContas = Consulta(
        this, "qrContas",
        QStringLiteral("SELECT %1,\n"
                       "       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA,\n"
                       "       CASE WHEN CCB.CODBCO IS NULL OR TRIM(CCB.CODBCO) = '' THEN 'F' ELSE 'T' END AS VALIDA_LANCAMENTO,\n"
                       "       CTB.CODBCO AS OLD_CODBCO, CTB.NUMAGE AS OLD_NUMAGE, CTB.CTACRR AS OLD_CTACRR\n"
                       "  FROM ZV_CTB CTB\n"
                       " INNER JOIN ZV_CTA CTA ON CTA.CODFIL = CTB.FILCTA AND CTA.SEQUEN = CTB.SEQCTA AND CTA.TIPCTA = CTB.TIPCTA\n"
                       // One row per account however many portfolios its agreement has.
                       "  LEFT JOIN (SELECT DISTINCT CODBCO, NUMAGE, CTACRR FROM ZV_CTBXCCB) CCB\n"
                       "    ON CCB.CODBCO = CTB.CODBCO AND CCB.NUMAGE = CTB.NUMAGE AND CCB.CTACRR = CTB.CTACRR\n"
                       " ORDER BY CTB.NOMAGE, CTB.FILCTA, CTB.SEQCTA")
            .arg(colunas.join(QStringLiteral(", "))));
    qrContas->CachedUpdates = true;
    qrContas->KeyFields = QStringLiteral("FILCTA;SEQCTA;TIPCTA");
    // These five are computed or are second copies of a column, and updcontas writes none of them,
    // so they are locked each time the query opens.
    qrContas->AfterOpen = [](TZQuery& q) {
        for (const char* c : {"TITCTA", "VALIDA_LANCAMENTO", "OLD_CODBCO", "OLD_NUMAGE", "OLD_CTACRR"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    };
    updcontas = new TZELVARUpdateSQL(this);
    updcontas->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_CTB SET ") + atribuicoes.join(QStringLiteral(", ")), ChaveAntiga});
    updcontas->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_CTB (%1)").arg(insere.join(QStringLiteral(", "))),
                                 QStringLiteral(" VALUES (%1)").arg(parametros.join(QStringLiteral(", ")))});
    updcontas->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_CTB"), ChaveAntiga});
    qrContas->SetUpdateObject(updcontas);

    QRbco = Consulta(this, "QRbco", QStringLiteral("SELECT * FROM TD_BCO ORDER BY NBANCO"));
    qrDin_Verifica = Consulta(this, "qrDin_Verifica", QString());
}

TdmContasBancarias::~TdmContasBancarias()
{
    // The shared pointer is cleared just when it points at this object; the next call to
    // CriaDmContasBancarias then builds a new one.
    if (dmContasBancarias == this)
        dmContasBancarias = nullptr;
}

// Reads the list again from the database. An open edit and the cached changes are dropped first,
// so a caller who wants them has to write them before this call.
void TdmContasBancarias::AbreContas()
{
    if (qrContas->Active()) {
        if (qrContas->State() != TZDataSetState::dsBrowse)
            qrContas->Cancel();
        qrContas->CancelUpdates();
    }
    qrContas->Close();
    qrContas->Open();
}

void TdmContasBancarias::AbreBancos()
{
    QRbco->Close();
    QRbco->Open();
}

// With all four values blank this counts the whole table. excluiAtual has to be false for a row
// not yet stored: if the three old key values are null, the NOT condition is neither true nor
// false and SQL drops every row.
int TdmContasBancarias::ContaDuplicadas(const QString& codbco, const QString& numage, const QString& ctacrr,
                                        const QString& nomage, bool excluiAtual)
{
    TSqlAdd s(qrDin_Verifica);
    s.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS QUANT FROM ZV_CTB"));
    // This condition holds for every row and lets each later line begin with AND, whichever of
    // them are added.
    s.AdicionaLinha(QStringLiteral(" WHERE 1=1 "));
    const QList<std::pair<const char*, QString>> condicoes{
        {"CODBCO", codbco}, {"NUMAGE", numage}, {"CTACRR", ctacrr}, {"NOMAGE", nomage}};
    for (const auto& [coluna, valor] : condicoes)
        if (!valor.trimmed().isEmpty())
            s.AdicionaLinhaValor(QStringLiteral("   AND %1 = :%1").arg(QLatin1String(coluna)), QLatin1String(coluna), valor);
    // An account is no duplicate of itself (whatever it held when read).
    if (excluiAtual)
        s.AdicionaLinhaValores(QStringLiteral("   AND NOT (FILCTA = :PFILCTA AND SEQCTA = :PSEQCTA AND TIPCTA = :PTIPCTA)"),
                               {{QStringLiteral("PFILCTA"), qrContas->FieldByName(QStringLiteral("FILCTA")).OldValue()},
                                {QStringLiteral("PSEQCTA"), qrContas->FieldByName(QStringLiteral("SEQCTA")).OldValue()},
                                {QStringLiteral("PTIPCTA"), qrContas->FieldByName(QStringLiteral("TIPCTA")).OldValue()}});
    return Conta(qrDin_Verifica);
}

int TdmContasBancarias::ContaConvenios(const QString& codbco, const QString& numage, const QString& ctacrr)
{
    TSqlAdd s(qrDin_Verifica);
    s.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS QUANT FROM ZV_CTBXCCB"));
    s.AdicionaLinhaValor(QStringLiteral(" WHERE CODBCO = :CODBCO"), QStringLiteral("CODBCO"), Valor(codbco));
    s.AdicionaLinhaValor(QStringLiteral("   AND NUMAGE = :NUMAGE"), QStringLiteral("NUMAGE"), Valor(numage));
    s.AdicionaLinhaValor(QStringLiteral("   AND CTACRR = :CTACRR"), QStringLiteral("CTACRR"), Valor(ctacrr));
    return Conta(qrDin_Verifica);
}

void TdmContasBancarias::GravaConta()
{
    // The open edit is posted first, so the title and the key below come from the values that
    // ApplyUpdates will write.
    if (qrContas->State() != TZDataSetState::dsBrowse)
        qrContas->Post();
    const auto campo = [this](const char* c) { return qrContas->FieldByName(QString::fromLatin1(c)).Value(); };
    TTransacaoEscopo transacao(qrContas->Connection());
    // The account is titled after its agency (cut to the title's width). A new row has no
    // account yet: the database titles the one it gives it.
    TZQuery titulo(qrContas->Connection());
    TSqlAdd s(titulo);
    // The fixed prefix has 14 characters, so the first 46 characters of NOMAGE fit into the 60
    // kept and the rest is cut.
    s.AdicionaLinhaValor(QStringLiteral("UPDATE ZV_CTA SET TITCTA = :TITCTA"), QStringLiteral("TITCTA"),
                         QStringLiteral("CONTA BANCO - %1").arg(campo("NOMAGE").toString()).left(60));
    s.AdicionaLinhaValor(QStringLiteral(" WHERE CODFIL = :FILCTA"), QStringLiteral("FILCTA"), campo("FILCTA"));
    s.AdicionaLinhaValor(QStringLiteral("   AND SEQUEN = :SEQCTA"), QStringLiteral("SEQCTA"), campo("SEQCTA"));
    s.AdicionaLinhaValor(QStringLiteral("   AND TIPCTA = :TIPCTA"), QStringLiteral("TIPCTA"), campo("TIPCTA"));
    titulo.ExecSQL();
    qrContas->ApplyUpdates();
    // The cache is marked as written after the database has committed. If ApplyUpdates or Commit
    // raises, CommitUpdates is not reached and the row is still pending for another try.
    transacao.Commit();
    qrContas->CommitUpdates();
}

// If the write raises, the deletion stays in the cache until AbreContas or FechaTabelas cancels
// it.
void TdmContasBancarias::ExcluiConta()
{
    TTransacaoEscopo transacao(qrContas->Connection());
    qrContas->Delete();
    qrContas->ApplyUpdates();
    transacao.Commit();
    qrContas->CommitUpdates();
}

void TdmContasBancarias::FechaTabelas()
{
    // An open edit is cancelled before the cached changes, so closing writes nothing to the
    // database.
    for (TZQuery* q : {qrContas, QRbco}) {
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
        q->Close();
    }
}
