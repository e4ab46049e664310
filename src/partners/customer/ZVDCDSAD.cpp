/*
 * Searches and edits the additional-service rows of ZV_SAD. MontaPesquisa writes the SQL of the
 * main query from a filter and loads the result into a cached set; the caller edits that set, and
 * Grava sends the pending deletions, then the insertions and changes, in one transaction. The
 * lookups (LeProduto, DescricaoTipo, LeItem, ExisteOutroAtivo) work on queries of their own, so
 * they leave the main set and its pending edits alone, and they close their query before
 * returning. They read the database, and so do not see edits still waiting in the cache.
 */
#include "ZVDCDSAD.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmServicosAdicionais* dmServicosAdicionais = nullptr;

// Builds the shared module on first use, without an owner; after it is destroyed the next call
// builds another.
TdmServicosAdicionais* CriaDmServicosAdicionais()
{
    if (!dmServicosAdicionais)
        dmServicosAdicionais = new TdmServicosAdicionais();
    return dmServicosAdicionais;
}

static TRegistraCriacaoInicial s_registro(301, "dmServicosAdicionais",
                                          [](QObject*) -> QObject* { return CriaDmServicosAdicionais(); });

// Without a connection given, the default one is taken now and kept for the module's life, so a
// default set later is not picked up.
TdmServicosAdicionais::TdmServicosAdicionais(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmServicosAdicionais"));
    // Gives each query the module as parent, so they go away with it.
    const auto nova = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->SQL().Assign(sql);
        return q;
    };
    // Left without SQL: MontaPesquisa must run before this query can be opened.
    qrDin_ServicosAdicionais = nova("qrDin_ServicosAdicionais", {});
    qrDin_ServicosAdicionais->CachedUpdates = true;
    qrDin_ServicosAdicionais->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_ServicosAdicionais = new TZELVARUpdateSQL(this);
    up_ServicosAdicionais->setObjectName(QStringLiteral("up_ServicosAdicionais"));
    // SEQUEN is not sent, so numbering a new row is left to the database. DATINC and ATU_EM are
    // not written by this command or the next either; the search only shows them.
    up_ServicosAdicionais->InsertSQL().Assign(
        {QStringLiteral("INSERT INTO ZV_SAD (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODSAD, VALSAD, PERSAD, CODSEG, SIGNAT)"),
         QStringLiteral("VALUES (:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODSAD, :VALSAD, :PERSAD, :CODSEG, :SIGNAT)")});
    // The row is found by the key it had when read, and neither CODFIL nor SEQUEN is in the SET
    // list, so this command never moves a row to another key.
    up_ServicosAdicionais->ModifySQL().Assign(
        {QStringLiteral("UPDATE ZV_SAD SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"),
         QStringLiteral("       CODSAD = :CODSAD, VALSAD = :VALSAD, PERSAD = :PERSAD, CODSEG = :CODSEG, SIGNAT = :SIGNAT"),
         QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    up_ServicosAdicionais->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_SAD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrDin_ServicosAdicionais->SetUpdateObject(up_ServicosAdicionais);
    // A failed save is told by the window.
    qrDin_ServicosAdicionais->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    qr_Produto = nova("qr_Produto", {QStringLiteral("SELECT DESMAT, ESPMAT FROM TV_IPR WHERE REFPRO = :REFPRO")});
    qr_Dsad = nova("qr_Dsad", {QStringLiteral("SELECT DESSAD FROM TD_SAD WHERE CODTAB = :CODTAB")});
    qr_Pesquisa = nova("qr_Pesquisa", {});
    UsoGeral = nova("UsoGeral", {});
}

TdmServicosAdicionais::~TdmServicosAdicionais()
{
    // Only the shared instance clears the pointer; one built with its own owner leaves it as it
    // is.
    if (dmServicosAdicionais == this)
        dmServicosAdicionais = nullptr;
}

// With vazia true the query opens with its columns but no rows, which gives an empty set ready for
// insertions. Either way the previous result and its unsaved changes are discarded first.
void TdmServicosAdicionais::MontaPesquisa(const TFiltroServicosAdicionais& f, bool vazia)
{
    TZQuery* q = qrDin_ServicosAdicionais;
    if (q->Active())
        q->CancelUpdates();
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT SAD.CODFIL, SAD.SEQUEN, SAD.FILMAT, SAD.CODMAT, SAD.CODCOR,"));
    sql.AdicionaLinha(QStringLiteral("       SAD.CODTAM, SAD.CODSAD, SAD.VALSAD, SAD.PERSAD, SAD.CODSEG, SAD.SIGNAT,"));
    // The timestamps come as text of 19 characters, such as '31/12/2024 08:05:00', which fits the
    // cast to 20.
    sql.AdicionaLinha(QStringLiteral("       CAST(TO_CHAR(SAD.DATINC, 'DD/MM/YYYY HH24:MI:SS') AS VARCHAR(20)) AS DATINC,"));
    sql.AdicionaLinha(QStringLiteral("       CAST(TO_CHAR(SAD.ATU_EM, 'DD/MM/YYYY HH24:MI:SS') AS VARCHAR(20)) AS ATU_EM,"));
    sql.AdicionaLinha(QStringLiteral("       IPR.REFPRO, IPR.ITEDIV, IPR.ITESUB, IPR.DESMAT, IPR.ESPMAT"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAD SAD"));
    // The left join keeps a service whose item is not in the view, with empty descriptions. A
    // filter on the reference still drops such a row, since its REFPRO is null.
    sql.AdicionaLinha(QStringLiteral("  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = SAD.FILMAT AND IPR.CODMAT = SAD.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("                           AND IPR.CODCOR = SAD.CODCOR AND IPR.CODTAM = SAD.CODTAM"));
    if (vazia) {
        sql.AdicionaLinha(QStringLiteral(" WHERE 1=0 "));
    } else {
        // An always-true condition lets each filter below start with AND, whichever of them are
        // on.
        sql.AdicionaLinha(QStringLiteral(" WHERE 1=1 "));
        // Periods enter the SQL as ready text from MontaPeriodoSql, while the other filter values
        // are bound as parameters.
        if (f.atualizacao)
            sql.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoSql(QStringLiteral("SAD.ATU_EM"), f.atualizacaoDe, f.atualizacaoAte));
        if (f.referencia)
            sql.AdicionaLinhaValor(QStringLiteral("   AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.refpro);
        if (f.filial)
            sql.AdicionaLinhaValor(QStringLiteral("   AND SAD.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), f.codfil);
        if (f.tipo)
            sql.AdicionaLinhaValor(QStringLiteral("   AND SAD.CODSAD = :CODSAD"), QStringLiteral("CODSAD"), f.codsad);
        if (f.inclusao)
            sql.AdicionaLinha(QStringLiteral("   AND ") + MontaPeriodoSql(QStringLiteral("SAD.DATINC"), f.inclusaoDe, f.inclusaoAte));
        // Adds a range filter whose ends are independent: a null end leaves that side open, and
        // two nulls add nothing. With PERSAD from 5 and no upper end the line is "AND SAD.PERSAD
        // >= :PERSAD_DE". The column name goes straight into the SQL, so it must be a constant
        // from this code.
        const auto faixa = [&sql](bool liga, const char* coluna, const QVariant& de, const QVariant& ate) {
            if (!liga)
                return;
            const QString c = QString::fromLatin1(coluna);
            if (!de.isNull())
                sql.AdicionaLinhaValor(QStringLiteral("   AND SAD.%1 >= :%1_DE").arg(c), c + QStringLiteral("_DE"), de);
            if (!ate.isNull())
                sql.AdicionaLinhaValor(QStringLiteral("   AND SAD.%1 <= :%1_ATE").arg(c), c + QStringLiteral("_ATE"), ate);
        };
        faixa(f.percentual, "PERSAD", f.percentualDe, f.percentualAte);
        faixa(f.preco, "VALSAD", f.precoDe, f.precoAte);
    }
    // The SAD. prefix makes the sort use the real timestamps and not the text columns of the same
    // name; as text, '31/12/2024' would count as later than '02/01/2025'.
    static const char* const ordens[] = {" ORDER BY SAD.DATINC DESC", " ORDER BY SAD.ATU_EM DESC",
                                         " ORDER BY SAD.CODFIL, SAD.CODSAD, SAD.DATINC DESC",
                                         " ORDER BY SAD.CODFIL, SAD.CODSAD, SAD.ATU_EM DESC"};
    // An order outside the table is pulled to the nearest entry: -1 gives the first, 7 the last.
    sql.AdicionaLinha(QString::fromLatin1(ordens[qBound(0, f.ordem, 3)]));
    q->Open();
}

// Both texts are overwritten even when nothing is found, in which case they come back empty.
bool TdmServicosAdicionais::LeProduto(const QString& refpro, QString& desmat, QString& espmat)
{
    qr_Produto->Close();
    qr_Produto->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    qr_Produto->Open();
    const bool achou = !qr_Produto->IsEmpty();
    desmat = achou ? qr_Produto->FieldByName(QStringLiteral("DESMAT")).AsString() : QString();
    espmat = achou ? qr_Produto->FieldByName(QStringLiteral("ESPMAT")).AsString() : QString();
    qr_Produto->Close();
    return achou;
}

QString TdmServicosAdicionais::DescricaoTipo(const QVariant& codsad)
{
    qr_Dsad->Close();
    qr_Dsad->ParamByName(QStringLiteral("CODTAB")).SetValue(codsad);
    qr_Dsad->Open();
    // An unknown code and a blank description both give an empty text, so the caller cannot tell
    // them apart.
    const QString d = qr_Dsad->IsEmpty() ? QString() : qr_Dsad->Fields(0).AsString();
    qr_Dsad->Close();
    return d;
}

// When the reference is not found the item keeps what it held before, so the caller must look at
// the result before using it. If several rows match, the first is taken.
bool TdmServicosAdicionais::LeItem(const QString& refpro, TItemServico& item)
{
    UsoGeral->Close();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,"));
    sql.AdicionaLinha(QStringLiteral("       IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB"));
    // The item is the grade's; the view only adds its descriptions (an item it lacks keeps them empty).
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_GRA GRA LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = GRA.FILMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND IPR.CODMAT = GRA.CODMAT AND IPR.CODCOR = GRA.CODCOR AND IPR.CODTAM = GRA.CODTAM"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE GRA.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), refpro);
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    if (achou) {
        // Reads from the current row, so it may be used only until the Close below.
        const auto t = [this](const char* c) { return UsoGeral->FieldByName(QString::fromLatin1(c)).AsString(); };
        item.filmat = t("FILMAT");
        item.codmat = t("CODMAT");
        item.codcor = static_cast<int>(UsoGeral->FieldByName(QStringLiteral("CODCOR")).AsInteger());
        item.codtam = static_cast<int>(UsoGeral->FieldByName(QStringLiteral("CODTAM")).AsInteger());
        item.desmat = t("DESMAT");
        item.espmat = t("ESPMAT");
        item.itediv = t("ITEDIV");
        item.itesub = t("ITESUB");
    }
    UsoGeral->Close();
    return achou;
}

// Looks for a stored row of the same item and service type with SIGNAT of 0 or more, other than
// the row given by codfil and sequen. Each entry of desativados holds a branch and a sequence
// number, in that order, and names a further row to ignore, which lets the caller leave out rows
// the database still has as active.
bool TdmServicosAdicionais::ExisteOutroAtivo(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                             const QVariant& codtam, const QVariant& codsad, const QString& codfil,
                                             const QString& sequen, const QList<QStringList>& desativados)
{
    qr_Pesquisa->Close();
    TSqlAdd sql(qr_Pesquisa);
    sql.AdicionaLinha(QStringLiteral("SELECT GRA.REFPRO, SAD.CODSAD"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_SAD SAD INNER JOIN ZV_GRA GRA ON GRA.FILMAT = SAD.FILMAT AND GRA.CODMAT = SAD.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("   AND GRA.CODCOR = SAD.CODCOR AND GRA.CODTAM = SAD.CODTAM"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE SAD.FILMAT = :FILMAT AND SAD.CODMAT = :CODMAT"),
                             {{QStringLiteral("FILMAT"), filmat}, {QStringLiteral("CODMAT"), codmat}});
    sql.AdicionaLinhaValores(QStringLiteral("   AND SAD.CODCOR = :CODCOR AND SAD.CODTAM = :CODTAM AND SAD.CODSAD = :CODSAD"),
                             {{QStringLiteral("CODCOR"), codcor}, {QStringLiteral("CODTAM"), codtam}, {QStringLiteral("CODSAD"), codsad}});
    sql.AdicionaLinha(QStringLiteral("   AND SAD.SIGNAT >= 0"));
    // The pair differs when either part differs: for branch 1, number 5, only that row is skipped,
    // while (1, 6) and (2, 5) still count. The number is padded to 10 because it is compared as
    // right-aligned text; a bare "5" would not match its own row.
    sql.AdicionaLinhaValores(QStringLiteral("   AND (SAD.CODFIL, SAD.SEQUEN) <> (CAST(:PCODFIL AS VARCHAR), CAST(:PSEQUEN AS VARCHAR))"),
                             {{QStringLiteral("PCODFIL"), codfil}, {QStringLiteral("PSEQUEN"), PreencheEsquerda(sequen, QLatin1Char(' '), 10)}});
    if (!desativados.isEmpty()) {
        QString clausula = QStringLiteral("   AND NOT (");
        for (int i = 0; i < desativados.size(); ++i) {
            // Two entries give "(... :DFIL0 ... :DSEQ0) OR (... :DFIL1 ... :DSEQ1)", so each pair
            // has its own parameter names.
            clausula += QStringLiteral("%1(SAD.CODFIL = :DFIL%2 AND SAD.SEQUEN = :DSEQ%2)").arg(i ? QStringLiteral(" OR ") : QString()).arg(i);
        }
        sql.AdicionaLinha(clausula + QLatin1Char(')'));
        // The same index must be used here as in the clause above. A missing element of an entry
        // reads as empty text through value().
        for (int i = 0; i < desativados.size(); ++i) {
            sql.AdicionaParametro(QStringLiteral("DFIL%1").arg(i), desativados[i].value(0));
            sql.AdicionaParametro(QStringLiteral("DSEQ%1").arg(i), PreencheEsquerda(desativados[i].value(1), QLatin1Char(' '), 10));
        }
    }
    qr_Pesquisa->Open();
    const bool existe = !qr_Pesquisa->IsEmpty();
    qr_Pesquisa->Close();
    return existe;
}

void TdmServicosAdicionais::Grava()
{
    TZQuery& q = *qrDin_ServicosAdicionais;
    // Settles an edit still open on the current row before the cache is walked.
    q.CheckBrowseMode();
    {
        // The block ends the transaction's scope before the cache is touched. An exception inside
        // it skips both Commit and CommitUpdates, so the edits stay pending.
        TTransacaoEscopo transacao(m_conexao);
        {
            // Narrows the walk to deleted rows, for this block only. They go first so that a row
            // replaced by a new one for the same item and type is gone before the insertion.
            TTiposRegistro so(q, rtDeleted);
            q.PercorreRegistros([&](TZUpdateStatus) { q.AplicaRegistroPercorrido(ukDelete); });
        }
        {
            // The second walk covers new and changed rows, and the status of each picks the INSERT
            // or the UPDATE command.
            TTiposRegistro so(q, rtInserted | rtModified);
            q.PercorreRegistros([&](TZUpdateStatus s) {
                q.AplicaRegistroPercorrido(s == TZUpdateStatus::usInserted ? ukInsert : ukModify);
            });
        }
        transacao.Commit();
    }
    // Reached only once the database has committed; from here the cached rows count as saved.
    q.CommitUpdates();
}
