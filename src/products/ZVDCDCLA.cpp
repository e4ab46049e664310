/*
 * Reads and edits the rows of ZV_CLA through a cached query and its update statements, and
 * supplies the lookups that go with it: the display name held in ZV_CFG and the branch list from
 * TD_FIL. The search rebuilds its SELECT on each call from the filter it is given. One shared
 * instance is created on first request and kept in a global pointer, which the destructor clears.
 */
#include "ZVDCDCLA.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

Tdmcdcla* dmcdcla = nullptr;

Tdmcdcla* CriaDmcdcla()
{
    if (!dmcdcla)
        dmcdcla = new Tdmcdcla();
    return dmcdcla;
}

static TRegistraCriacaoInicial s_registro(302, "dmcdcla", [](QObject*) -> QObject* { return CriaDmcdcla(); });

Tdmcdcla::Tdmcdcla(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmcdcla"));
    qr_cla = new TZQuery(m_conexao, this);
    qr_cla->Name = QStringLiteral("qr_cla");
    // Edits wait in memory until they are applied, and up_cla then supplies the statement for each
    // changed row.
    qr_cla->CachedUpdates = true;
    qr_cla->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_cla = new TZELVARUpdateSQL(this);
    up_cla->ModifySQL().Add(QStringLiteral("UPDATE ZV_CLA SET CODFIL = :CODFIL, DESCLA = :DESCLA, CODEXT = :CODEXT, SIGNAT = :SIGNAT"));
    // CODFIL is itself editable, so the row is found by its old key values; the new CODFIL would
    // miss it.
    up_cla->ModifySQL().Add(QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    up_cla->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_CLA (CODFIL, DESCLA, CODEXT, SIGNAT)"));
    up_cla->InsertSQL().Add(QStringLiteral("VALUES (:CODFIL, :DESCLA, :CODEXT, :SIGNAT)"));
    up_cla->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_CLA WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    qr_cla->SetUpdateObject(up_cla);

    qr_cfg = new TZQuery(m_conexao, this);
    qr_cfg->Name = QStringLiteral("qr_cfg");
    qr_cfg->SQL().Add(QStringLiteral("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO FROM ZV_CFG"));
}

Tdmcdcla::~Tdmcdcla()
{
    // An instance built apart from the shared one leaves the global pointer alone when it dies.
    if (dmcdcla == this)
        dmcdcla = nullptr;
}

void Tdmcdcla::Pesquisa(const TFiltroClassificacao& filtro)
{
    TZQuery& q = *qr_cla;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT CLA.CODFIL, CLA.SEQUEN, CLA.DESCLA, CLA.CODEXT, CLA.SIGNAT"));
    q.SQL().Add(QStringLiteral("  FROM ZV_CLA CLA"));
    // An always-true condition lets each optional filter below start with AND.
    q.SQL().Add(QStringLiteral(" WHERE 1 = 1"));
    // The typed texts are patterns bound as values, never part of the statement.
    const QString descricao = filtro.descricao.trimmed();
    const QString externo = filtro.codigoExterno.trimmed();
    if (!descricao.isEmpty())
        q.SQL().Add(QStringLiteral("   AND UPPER(CLA.DESCLA) LIKE :DESCLA"));
    if (!externo.isEmpty())
        q.SQL().Add(QStringLiteral("   AND UPPER(CLA.CODEXT) LIKE :CODEXT"));
    // Any value other than 1 or 2 adds no condition; a null SIGNAT passes neither comparison, so
    // such rows show only then.
    if (filtro.situacao == 1)
        q.SQL().Add(QStringLiteral("   AND CLA.SIGNAT >= 0"));
    else if (filtro.situacao == 2)
        q.SQL().Add(QStringLiteral("   AND CLA.SIGNAT <  0"));
    q.SQL().Add(QStringLiteral(" ORDER BY CLA.DESCLA"));
    // Repeats the test that added the clause, since the parameter exists only with it. Typing
    // "abc" binds %ABC%, which matches anywhere in the upper-cased column.
    if (!descricao.isEmpty())
        q.ParamByName(QStringLiteral("DESCLA")).SetAsString(QLatin1Char('%') + filtro.descricao.toUpper() + QLatin1Char('%'));
    if (!externo.isEmpty())
        q.ParamByName(QStringLiteral("CODEXT")).SetAsString(QLatin1Char('%') + filtro.codigoExterno.toUpper() + QLatin1Char('%'));
    q.Open();
}

QString Tdmcdcla::NomeClassificacao()
{
    // Reopening makes each call read the table afresh; with no row the result is an empty string.
    qr_cfg->Close();
    qr_cfg->Open();
    return qr_cfg->IsEmpty() ? QString() : qr_cfg->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
}

// Appends to both lists without clearing them, one entry each per branch, so equal positions match
// if they start at equal length.
void Tdmcdcla::Filiais(QStringList& textos, QStringList& codigos)
{
    TZQuery filiais(m_conexao);
    filiais.SQL().Add(QStringLiteral("SELECT CODFIL, NOMFIL, FILATI FROM TD_FIL ORDER BY CODFIL"));
    filiais.Open();
    for (filiais.First(); !filiais.Eof(); filiais.Next()) {
        QString texto = filiais.FieldByName(QStringLiteral("CODFIL")).AsString() + QStringLiteral(" (")
            + filiais.FieldByName(QStringLiteral("NOMFIL")).AsString() + QLatin1Char(')');
        // Inactive branches stay in the list, marked: code 3, name Centro gives "3 (Centro) -->
        // Desativado".
        if (filiais.FieldByName(QStringLiteral("FILATI")).AsString() == QLatin1String("F"))
            texto += QStringLiteral(" --> Desativado");
        textos << texto;
        codigos << filiais.FieldByName(QStringLiteral("CODFIL")).AsString();
    }
}
