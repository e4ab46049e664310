/*
 * Data access for a tree of nodes (TD_DET), the attributes attached to them (TD_CRT) and the list
 * options of those attributes (TD_LCR). Attributes and options are edited through two datasets
 * with cached updates, whereas changes to nodes go straight to the database through Executa.
 * Counting methods tell how many recorded values depend on an attribute or a set of nodes, in a
 * table chosen by the use. No method here applies the cached updates or controls a transaction. In
 * calls, parent 0 stands for the root level, which the table stores as NULL.
 */
#include "ZVDCARACT.h"

#include "ZVUCaracterizacao.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TdmCaracterizacao* dmCaracterizacao = nullptr;

// Returns the shared instance, creating it on first use. The destructor resets the pointer, so a
// call after destruction builds a new one.
TdmCaracterizacao* CriaDmCaracterizacao()
{
    if (!dmCaracterizacao)
        dmCaracterizacao = new TdmCaracterizacao();
    return dmCaracterizacao;
}

// Runs during static initialisation and only registers the function. The function ignores the
// object it is given and goes through the factory, so an instance that already exists is reused.
static TRegistraCriacaoInicial s_registro(400, "dmCaracterizacao", [](QObject*) -> QObject* { return CriaDmCaracterizacao(); });

namespace {
// The nodes' codes for an IN condition: one parameter each (:NO0, :NO1, ...), their
// values added to `valores` in the same order.
QString Lista(const QList<qint64>& nos, QVariantList& valores)
{
    QStringList l;
    for (qint64 n : nos) {
        // The number is the list size before the append, so nodes 15 and 27 give ":NO0,:NO1" with
        // the values 15 and 27.
        l << QStringLiteral(":NO") + QString::number(l.size());
        valores << n;
    }
    // "IN ()" is not valid SQL. "IN (NULL)" is, and it matches no row, so an empty list selects or
    // deletes nothing.
    return l.isEmpty() ? QStringLiteral("NULL") : l.join(QLatin1Char(','));
}
} // namespace

TdmCaracterizacao::TdmCaracterizacao(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmCaracterizacao"));
    qr_Caract = new TZQuery(m_conexao, this);
    qr_Caract->Name = QStringLiteral("qr_Caract");
    qr_Caract->SQL().Add(QStringLiteral("SELECT CODTAB, CODDET, USODET, TIPCRT, DESCRT, MINCRT, MAXCRT, DECCRT, NN_CRT, ORDCRT"));
    qr_Caract->SQL().Add(QStringLiteral("  FROM TD_CRT WHERE USODET = :USODET ORDER BY CODTAB"));
    qr_Caract->CachedUpdates = true;
    qr_Caract->DefineTabelaAtualizacao(QStringLiteral("TD_CRT"), {QStringLiteral("CODTAB")});

    qr_Lcr = new TZQuery(m_conexao, this);
    qr_Lcr->Name = QStringLiteral("qr_Lcr");
    // OLD_DESLES is a second copy of the option text, which still holds the text as read after
    // DESLES is edited. It is an alias and not a table column, so it is left out of the columns
    // given to UpdateLcr.
    qr_Lcr->SQL().Add(QStringLiteral("SELECT CODTAB, ORDLIS, CODCRT, DESLES, DESLES AS OLD_DESLES FROM TD_LCR ORDER BY CODTAB"));
    qr_Lcr->CachedUpdates = true;
    qr_Lcr->KeyFields = QStringLiteral("CODTAB");
    UpdateLcr = new TZELVARUpdateSQL(this);
    UpdateLcr->GeraComandos(QStringLiteral("TD_LCR"), {QStringLiteral("CODTAB")},
                            {QStringLiteral("CODTAB"), QStringLiteral("ORDLIS"), QStringLiteral("CODCRT"), QStringLiteral("DESLES")});
    qr_Lcr->SetUpdateObject(UpdateLcr);

    qr_Seq = new TZQuery(m_conexao, this);
    qr_Seq->Name = QStringLiteral("qr_Seq");
    qr_Seq->SQL().Add(QStringLiteral("SELECT TRIM(TO_CHAR(PROXIMOCODIGO(:TABELA,:FILIAL))) AS SEQUEN FROM DUAL"));
    qr_Busca = new TZQuery(m_conexao, this);
    qr_Busca->Name = QStringLiteral("qr_Busca");
    qr_UsoGeral = new TZQuery(m_conexao, this);
    qr_UsoGeral->Name = QStringLiteral("qr_UsoGeral");
}

TdmCaracterizacao::~TdmCaracterizacao()
{
    // Only the shared instance clears the pointer; destroying another module built directly leaves
    // it alone.
    if (dmCaracterizacao == this)
        dmCaracterizacao = nullptr;
}

// Falls back to the default connection when none was given to the constructor.
TZConnection* TdmCaracterizacao::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Loads the attributes of one use. The options are not filtered by use: all of TD_LCR is read
// again each time.
void TdmCaracterizacao::AbreEspecificacoes(const QString& uso)
{
    qr_Caract->Close();
    qr_Caract->ParamByName(QStringLiteral("USODET")).SetAsString(uso);
    qr_Caract->Open();
    qr_Lcr->Close();
    qr_Lcr->Open();
}

// Asks the database function for the next code of a table and branch. The answer is read as text,
// and toLongLong gives 0 for empty or non-numeric text, so 0 means that no code was obtained.
qint64 TdmCaracterizacao::Sequencia(const QString& tabela, const QString& filial)
{
    qr_Seq->Close();
    qr_Seq->ParamByName(QStringLiteral("TABELA")).SetAsString(tabela);
    qr_Seq->ParamByName(QStringLiteral("FILIAL")).SetAsString(filial);
    qr_Seq->Open();
    const qint64 codigo = qr_Seq->FieldByName(QStringLiteral("SEQUEN")).AsString().toLongLong();
    qr_Seq->Close();
    return codigo;
}

// Reads one level of the tree, in display order. The query is local, so a caller can call this
// again for each child while walking down without disturbing a result in use.
QList<TNoCaracterizacao> TdmCaracterizacao::Filhos(const QString& uso, qint64 pai)
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT CODTAB, USODET, DESDET, PAIDET FROM TD_DET WHERE USODET = :USODET"));
    // The root level needs IS NULL, since a comparison with "= NULL" is never true in SQL.
    if (pai == 0) {
        q.SQL().Add(QStringLiteral("   AND PAIDET IS NULL"));
    } else {
        q.SQL().Add(QStringLiteral("   AND PAIDET = :PAIDET"));
        q.ParamByName(QStringLiteral("PAIDET")).SetValue(pai);
    }
    q.SQL().Add(QStringLiteral(" ORDER BY ORDDET, DESDET"));
    q.ParamByName(QStringLiteral("USODET")).SetAsString(uso);
    q.Open();
    QList<TNoCaracterizacao> r;
    for (q.First(); !q.Eof(); q.Next())
        r << TNoCaracterizacao{q.FieldByName(QStringLiteral("CODTAB")).AsInteger(),
                               q.FieldByName(QStringLiteral("DESDET")).AsString()};
    return r;
}

// Counts the values recorded for one attribute, or only those equal to `texto` when it is given.
// An empty `texto` means no text filter, so it cannot be used to count blank values. A use without
// a values table gives 0.
int TdmCaracterizacao::ValoresDoAtributo(const QString& uso, qint64 codcrt, const QString& texto)
{
    const QString tabela = TabelaValoresCaracterizacao(uso);
    if (tabela.isEmpty())
        return 0;
    qr_Busca->Close();
    qr_Busca->SQL().Clear();
    qr_Busca->SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD FROM ") + tabela + QStringLiteral(" WHERE CODCRT = :CODCRT"));
    if (!texto.isEmpty()) {
        qr_Busca->SQL().Add(QStringLiteral("   AND DESCRT = :DESCRT"));
        qr_Busca->ParamByName(QStringLiteral("DESCRT")).SetAsString(texto);
    }
    qr_Busca->ParamByName(QStringLiteral("CODCRT")).SetValue(codcrt);
    qr_Busca->Open();
    const int n = int(qr_Busca->FieldByName(QStringLiteral("QTD")).AsInteger());
    qr_Busca->Close();
    return n;
}

// Counts the values of all attributes belonging to the given nodes. Only the listed nodes are
// considered, so to cover a whole branch the caller must include its descendants.
int TdmCaracterizacao::ValoresDosNos(const QString& uso, const QList<qint64>& nos)
{
    const QString tabela = TabelaValoresCaracterizacao(uso);
    if (tabela.isEmpty() || nos.isEmpty())
        return 0;
    qr_Busca->Close();
    qr_Busca->SQL().Clear();
    qr_Busca->SQL().Add(QStringLiteral("SELECT COUNT(*) AS QTD FROM ") + tabela);
    QVariantList valores;
    qr_Busca->SQL().Add(QStringLiteral(" WHERE CODCRT IN (SELECT CODTAB FROM TD_CRT WHERE CODDET IN (")
                        + Lista(nos, valores) + QStringLiteral("))"));
    // The names follow the numbering made by Lista; the colon belongs only to the SQL text.
    for (int i = 0; i < valores.size(); ++i)
        qr_Busca->ParamByName(QStringLiteral("NO") + QString::number(i)).SetValue(valores[i]);
    qr_Busca->Open();
    const int n = int(qr_Busca->FieldByName(QStringLiteral("QTD")).AsInteger());
    qr_Busca->Close();
    return n;
}

// Binds values by position, in the order ParamNames gives them, so each caller lists its values in
// the order in which the parameters appear in the statement. In RenomeiaNo that is DESDET, ORDDET,
// CODTAB, ANTIGA, hence nova, ordem, codigo, antiga. If the counts differ, the loop stops at the
// shorter one.
int TdmCaracterizacao::Executa(const QString& sql, const QVariantList& valores)
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().SetText(sql);
    const QStringList nomes = qr_UsoGeral->ParamNames();
    for (int i = 0; i < nomes.size() && i < valores.size(); ++i)
        qr_UsoGeral->ParamByName(nomes[i]).SetValue(valores[i]);
    return qr_UsoGeral->ExecSQL();
}

// Parent 0 is stored as NULL, which is what Filhos looks for at the root level.
int TdmCaracterizacao::InsereNo(qint64 codigo, const QString& uso, const QString& descricao, qint64 pai, int ordem)
{
    return Executa(QStringLiteral(" INSERT INTO TD_DET (CODTAB,USODET,DESDET,PAIDET,ORDDET)"
                                  " VALUES (:CODTAB, :USODET, :DESDET, :PAIDET, :ORDDET)"),
                   {codigo, uso, descricao, pai == 0 ? QVariant() : QVariant(pai), ordem});
}

// The old description is part of the condition, so if the node was renamed in the meantime the
// statement changes no row and the other text is kept.
int TdmCaracterizacao::RenomeiaNo(qint64 codigo, const QString& antiga, const QString& nova, int ordem)
{
    return Executa(QStringLiteral("UPDATE TD_DET SET DESDET = :DESDET, ORDDET = :ORDDET"
                                  " WHERE CODTAB = :CODTAB AND DESDET = :ANTIGA"),
                   {nova, ordem, codigo, antiga});
}

// Moves the node only if it is still under `paiAntigo`. An old parent of 0 needs its own statement
// because NULL has to be tested with IS NULL. The new parent must not lie within the node's own
// branch, or that branch would be cut off from the root.
int TdmCaracterizacao::MoveNo(qint64 codigo, qint64 paiAntigo, qint64 paiNovo)
{
    if (paiAntigo == 0)
        return Executa(QStringLiteral("UPDATE TD_DET SET PAIDET = :PAIDET WHERE CODTAB = :CODTAB AND PAIDET IS NULL"),
                       {paiNovo == 0 ? QVariant() : QVariant(paiNovo), codigo});
    return Executa(QStringLiteral("UPDATE TD_DET SET PAIDET = :PAIDET WHERE CODTAB = :CODTAB AND PAIDET = :ANTIGO"),
                   {paiNovo == 0 ? QVariant() : QVariant(paiNovo), codigo, paiAntigo});
}

int TdmCaracterizacao::OrdenaNo(qint64 codigo, int ordem)
{
    return Executa(QStringLiteral("UPDATE TD_DET SET ORDDET = :ORDDET WHERE CODTAB = :CODTAB"), {ordem, codigo});
}

// Deletes from the bottom up. The options are found through TD_CRT, so they must go while the
// attributes still exist, and the nodes go last. Descendants are not looked up, so the list must
// contain them. Recorded values are not touched; ValoresDosNos can count them beforehand.
void TdmCaracterizacao::ExcluiNos(const QList<qint64>& nos)
{
    QVariantList valores;
    const QString lista = Lista(nos, valores);
    Executa(QStringLiteral("DELETE FROM TD_LCR WHERE CODCRT IN (SELECT CODTAB FROM TD_CRT WHERE CODDET IN (") + lista
                + QStringLiteral("))"),
            valores);
    Executa(QStringLiteral("DELETE FROM TD_CRT WHERE CODDET IN (") + lista + QStringLiteral(")"), valores);
    Executa(QStringLiteral("DELETE FROM TD_DET WHERE CODTAB IN (") + lista + QStringLiteral(")"), valores);
}

// qr_Busca is absent because the counting methods close it themselves after reading.
void TdmCaracterizacao::FechaTabelas()
{
    for (TZQuery* q : {qr_Caract, qr_Seq, qr_Lcr, qr_UsoGeral})
        q->Close();
}
