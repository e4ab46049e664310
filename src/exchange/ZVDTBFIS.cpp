/*
 * Serves the mapping rows of ZV_FIS through one shared module and holds the rules applied to them.
 * CriaDmTabFis hands out the module; MarcaSeries changes rows in its cache, and GravaSeries sends
 * the cache to the database in one transaction. The checks over TLinhaSerie work on plain copies
 * of the rows and touch no query. The two functions that write to the database turn a standard
 * exception into false and a text for the caller to show.
 */
#include "ZVDTBFIS.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

TdmTabFis* dmTabFis = nullptr;

TdmTabFis* CriaDmTabFis()
{
    if (!dmTabFis)
        dmTabFis = new TdmTabFis();
    return dmTabFis;
}

// Start-up goes through CriaDmTabFis too, so a caller that asked earlier and this registration
// share one instance.
static TRegistraCriacaoInicial s_registro(900, "dmTabFis", [](QObject*) -> QObject* { return CriaDmTabFis(); });

TdmTabFis::TdmTabFis(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmTabFis"));
    qrExpFis = new TZQuery(nullptr, this);
    qrExpFis->Name = QStringLiteral("qrExpFis");
    qrExpFis->SQL().Add(QStringLiteral("SELECT *"));
    qrExpFis->SQL().Add(QStringLiteral("  FROM ZV_FIS"));
    // Padding makes ' 2' and '10' equally long, so 2 comes before 10 where the collation ranks a
    // space below digits. Codes over two characters sort by their first two.
    qrExpFis->SQL().Add(QStringLiteral("  ORDER BY lpad(trim(CODSER),2,' '), ORIGEM "));
    qrExpFis->CachedUpdates = true;
    updExpFis = new TZELVARUpdateSQL(this);
    // The row is found by its old key. A null sub-series and one of blanks both become a single
    // value on each side, '' on PostgreSQL and 'xxxx' on Oracle, where '' is null; a plain "="
    // would never match a null.
    updExpFis->ModifySQL().Assign({
        QStringLiteral("update ZV_FIS"), QStringLiteral("set"), QStringLiteral("  MODNOT = :MODNOT,"),
        QStringLiteral("  SEREXP = :SEREXP,"), QStringLiteral("  SUBEXP = :SUBEXP,"), QStringLiteral("  EXPORT = :EXPORT,"),
        QStringLiteral("  SERATI = :SERATI"), QStringLiteral("where"), QStringLiteral("  ORIGEM = :OLD_ORIGEM and"),
        QStringLiteral("  CODSER = :OLD_CODSER and"),
        QStringLiteral("  COALESCE(RTRIM(COALESCE(SUBSER,' ')),'xxxx') = COALESCE(RTRIM(COALESCE(CAST(:OLD_SUBSER AS VARCHAR(3)),' ')),'xxxx')"),
    });
    qrExpFis->SetUpdateObject(updExpFis);
    qrModelos = new TZQuery(nullptr, this);
    qrModelos->Name = QStringLiteral("qrModelos");
    qrModelos->SQL().Add(QStringLiteral("SELECT CODMNF, DESMNF FROM TD_MNF ORDER BY CODMNF"));
}

TdmTabFis::~TdmTabFis()
{
    // Without this reset CriaDmTabFis would hand out a freed module.
    if (dmTabFis == this)
        dmTabFis = nullptr;
}

bool AtualizaSeriesNovas(QString& erro)
{
    TZConnection* c = ConexaoPadrao();
    try {
        TTransacaoEscopo t(c);
        c->ExecSQL(MontaExecucaoProcedure(QStringLiteral("INSERE_ZV_FIS"), QString()));
        t.Commit();
        return true;
    } catch (const std::exception& e) {
        erro = MensagemExcecao(e);
        return false;
    }
}

QString NomeOrigemSerie(const QString& origem)
{
    if (origem == QLatin1String("V"))
        return QStringLiteral("Vendas");
    if (origem == QLatin1String("C"))
        return QStringLiteral("Compras");
    if (origem == QLatin1String("F"))
        return QStringLiteral("Fretes");
    return origem;
}

bool ModeloFreteExportavel(const QString& modelo)
{
    static const QStringList modelos = {QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("8B"), QStringLiteral("09"),
                                        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("26"), QStringLiteral("27"),
                                        QStringLiteral("57")};
    // The comparison is case-sensitive after trimming: " 8B " passes, "8b" does not.
    return modelos.contains(modelo.trimmed());
}

QString SeriesSemModelo(const QList<TLinhaSerie>& linhas)
{
    QString r;
    for (const TLinhaSerie& l : linhas)
        if (l.ativa == QLatin1String("T") && l.modnot.trimmed().isEmpty())
            r += QStringLiteral("Obrigatório preencher o Modelo da Nota para a série: ") + l.codser + QStringLiteral(", Origem: ")
                + NomeOrigemSerie(l.origem) + QStringLiteral("\r\n");
    return r;
}

QString FretesForaDoSped(const QList<TLinhaSerie>& linhas)
{
    QString r;
    // A blank model counts as not carried. Origin F, code 1, model 55, export T gives "(1)".
    for (const TLinhaSerie& l : linhas)
        if (l.origem == QLatin1String("F") && l.exporta == QLatin1String("T") && !ModeloFreteExportavel(l.modnot))
            r += QStringLiteral("(") + l.codser + QStringLiteral(")");
    return r;
}

void MarcaSeries(TZQuery* q, const QString& codser, bool marca)
{
    const TZBookmark atual = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        // An empty code selects all rows.
        if (!codser.isEmpty() && q->FieldByName(QStringLiteral("CODSER")).AsString().trimmed() != codser.trimmed())
            continue;
        q->Edit();
        q->FieldByName(QStringLiteral("EXPORT")).SetAsString(marca ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    if (q->BookmarkValid(atual))
        q->GotoBookmark(atual);
    q->EnableControls();
}

bool GravaSeries(QString& erro)
{
    TZQuery* q = CriaDmTabFis()->qrExpFis;
    try {
        TTransacaoEscopo t(q->Connection());
        q->ApplyUpdates();
        t.Commit();
        // The cache is cleared only after the commit, so a failure before it leaves the edits
        // pending.
        q->CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        erro = MensagemExcecao(e);
        return false;
    }
}
