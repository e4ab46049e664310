/*
 * Keeps one apportionment data module for cost centres and another for business units, both run by
 * the same code in TdmRateioConta. A constant TDefinicaoRateioConta supplies the table, column and
 * key names from which the constructor builds the list query and the update statements, and from
 * which Abre builds the row query. Abre has to come first: it opens the rows that Grava writes and
 * the list that CodigoDoNome searches. The two globals hold the shared instances, made on first
 * request and cleared by the destructors.
 */
#include "ZVDRATEI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmRateioPlanoContas* dmRateioPlanoContas = nullptr;
TdmRateioCtaxDctr* dmRateioCtaxDctr = nullptr;

TdmRateioPlanoContas* CriaDmRateioPlanoContas()
{
    // Made on the first call and then shared. It is created without an owner, so it lives until
    // someone deletes it.
    if (!dmRateioPlanoContas)
        dmRateioPlanoContas = new TdmRateioPlanoContas();
    return dmRateioPlanoContas;
}

TdmRateioCtaxDctr* CriaDmRateioCtaxDctr()
{
    if (!dmRateioCtaxDctr)
        dmRateioCtaxDctr = new TdmRateioCtaxDctr();
    return dmRateioCtaxDctr;
}

// Both factories ignore the object passed to them and return the shared instance, so a module
// already made by a direct Cria call is not made twice.
static TRegistraCriacaoInicial s_dmCus(300, "dmRateioPlanoContas", [](QObject*) -> QObject* { return CriaDmRateioPlanoContas(); });
static TRegistraCriacaoInicial s_dmCtr(300, "dmRateioCtaxDctr", [](QObject*) -> QObject* { return CriaDmRateioCtaxDctr(); });

namespace {
// The three closing flags are, in order, codigoTexto, listaOrdenada and chaveComTipo. The fields
// are positional, so a change of order in the struct must be repeated in both definitions.
const TDefinicaoRateioConta kCentros{"dmRateioPlanoContas", "ZV_CTAXDCUS", "CXD", "TD_CUS", "CODCUS", "CENCUS", true, false, false};
const TDefinicaoRateioConta kUnidades{"dmRateioCtaxDctr", "ZV_CTAXDCTR", "CXR", "TD_CTR", "CODCTR", "DESCTR", false, true, true};
QString L(const char* t) { return QString::fromLatin1(t); }
} // namespace

// Builds whatever depends only on the definition. The row query gets its text in Abre, because its
// conditions depend on the values given.
TdmRateioConta::TdmRateioConta(const TDefinicaoRateioConta& d, QObject* owner) : QObject(owner), m_def(d)
{
    setObjectName(L(d.nomeDm));
    qrRateio = new TZQuery(nullptr, this);
    qrRateio->Name = QStringLiteral("qrRateio");
    qrRateio->CachedUpdates = true;
    qrLista = new TZQuery(nullptr, this);
    qrLista->Name = d.codigoTexto ? QStringLiteral("qrCENCUS") : QStringLiteral("qrCTR");
    qrLista->SQL().Add(QStringLiteral("SELECT * FROM %1%2").arg(L(d.referencia), d.listaOrdenada ? QStringLiteral(" ORDER BY DESCTR") : QString()));
    updRateio = new TZELVARUpdateSQL(this);
    updRateio->setObjectName(QStringLiteral("updRateio"));
    const QString tab = L(d.tabela), cod = L(d.codigo);
    // The OLD_ parameters stand for the values as read, so a row whose code was changed in the
    // cache is still found by its former key.
    const QString chave = QStringLiteral(" WHERE FILCTA = :OLD_FILCTA AND SEQCTA = :OLD_SEQCTA%1 AND %2 = :OLD_%2")
                              .arg(d.chaveComTipo ? QStringLiteral(" AND TIPCTA = :OLD_TIPCTA") : QString(), cod);
    // TIPCTA is set only where it is not part of the key. For cost centres the text becomes UPDATE
    // ZV_CTAXDCUS SET CODCUS = :CODCUS, TIPCTA = :TIPCTA, RATEIO = :RATEIO; for business units
    // TIPCTA appears in the WHERE instead.
    updRateio->ModifySQL().Assign({QStringLiteral("UPDATE %1 SET %2 = :%2, %3RATEIO = :RATEIO").arg(tab, cod, d.chaveComTipo ? QString() : QStringLiteral("TIPCTA = :TIPCTA, ")), chave});
    updRateio->InsertSQL().Assign({QStringLiteral("INSERT INTO %1 (FILCTA, SEQCTA, TIPCTA, %2, RATEIO)").arg(tab, cod),
                                   QStringLiteral(" VALUES (:FILCTA, :SEQCTA, :TIPCTA, :%1, :RATEIO)").arg(cod)});
    updRateio->DeleteSQL().Assign({QStringLiteral("DELETE FROM %1").arg(tab), chave});
    qrRateio->SetUpdateObject(updRateio);
}

TdmRateioConta::~TdmRateioConta() = default;

// Reloads the names and rebuilds the row query from nothing, so conditions of an earlier account
// do not remain. A blank value adds no condition; with all three blank the rows of all accounts
// are read.
void TdmRateioConta::Abre(const QString& codfil, const QString& sequen, const QString& tipcta)
{
    const QString a = L(m_def.alias), cod = L(m_def.codigo), nome = L(m_def.nome);
    qrLista->Close();
    qrLista->Open();
    qrRateio->Close();
    qrRateio->SQL().Clear();
    qrRateio->ClearParams();
    // The code of a cost centre is text, the reference's a number: compared as text.
    const QString ligacao = m_def.codigoTexto ? QStringLiteral("%1.%2 = CAST(REF.CODTAB AS VARCHAR(10))").arg(a, cod)
                                              : QStringLiteral("%1.%2 = REF.CODTAB").arg(a, cod);
    // The inner join leaves out rows whose code is missing from the reference table.
    qrRateio->SQL().Add(QStringLiteral("SELECT %1.*, REF.*, REF.%2 AS OLD_%2 FROM %3 %1 INNER JOIN %4 REF ON %5")
                            .arg(a, nome, L(m_def.tabela), L(m_def.referencia), ligacao));
    // The first condition used takes WHERE and the later ones AND, whichever values are blank.
    // With "001", "7001" and an empty type, the text ends in FILCTA = :FILCTA AND SEQCTA =
    // :SEQCTA, the sequence being bound as 7001 padded on the left to 10 characters.
    QString ligador = QStringLiteral(" WHERE ");
    const QList<QPair<QString, QString>> filtros{{QStringLiteral("FILCTA"), codfil},
                                                 {QStringLiteral("SEQCTA"), sequen.trimmed().isEmpty() ? QString() : PreencheEsquerda(sequen.trimmed(), QLatin1Char(' '), 10)},
                                                 {QStringLiteral("TIPCTA"), tipcta}};
    for (const auto& f : filtros)
        if (!f.second.isEmpty()) {
            qrRateio->SQL().Add(QStringLiteral("%1%2.%3 = :%3").arg(ligador, a, f.first));
            qrRateio->ParamByName(f.first).SetAsString(f.second);
            ligador = QStringLiteral("   AND ");
        }
    qrRateio->Open();
    ConfiguraCampoNumerico(&qrRateio->FieldByName(QStringLiteral("RATEIO")), 5, 2, true, 2);
}

// Searches the list opened by Abre and leaves its cursor on the row found. For cost centres the
// numeric CODTAB is returned as text, 12 as "12", to suit CODCUS.
QVariant TdmRateioConta::CodigoDoNome(const QString& nome)
{
    if (!qrLista->Locate(L(m_def.nome), nome))
        return QVariant();
    const QVariant v = qrLista->FieldByName(QStringLiteral("CODTAB")).Value();
    return m_def.codigoTexto ? QVariant(v.toString()) : v;
}

void TdmRateioConta::Grava()
{
    TTransacaoEscopo t(ConexaoPadrao());
    // The cache is marked as written only after the database commit. If a statement or the commit
    // raises, CommitUpdates is not reached and the edits are still pending.
    qrRateio->ApplyUpdates();
    t.Commit();
    qrRateio->CommitUpdates();
}

TdmRateioPlanoContas::TdmRateioPlanoContas(QObject* owner) : TdmRateioConta(kCentros, owner) {}
TdmRateioPlanoContas::~TdmRateioPlanoContas()
{
    // Only the shared instance clears the global; deleting a module created separately leaves the
    // shared one in place.
    if (dmRateioPlanoContas == this)
        dmRateioPlanoContas = nullptr;
}

TdmRateioCtaxDctr::TdmRateioCtaxDctr(QObject* owner) : TdmRateioConta(kUnidades, owner) {}
TdmRateioCtaxDctr::~TdmRateioCtaxDctr()
{
    if (dmRateioCtaxDctr == this)
        dmRateioCtaxDctr = nullptr;
}
