#include "ZVUUpSQL.h"

TZELVARUpdateSQL::TZELVARUpdateSQL(QObject* owner)
    : QObject(owner)
{
    for (int k = 0; k < 3; ++k) {
        m_sql[k].OnChange = [this, k] {
            if (m_queries[k]) {
                m_queries[k]->ClearParams();
                m_queries[k]->SQL().Assign(m_sql[k].Lines());
            }
        };
    }
}

TZELVARUpdateSQL::~TZELVARUpdateSQL()
{
    if (m_dataSet && m_dataSet->UpdateObject() == this)
        m_dataSet->SetUpdateObject(nullptr);
}

void TZELVARUpdateSQL::SetDataSet(TZQuery* ds)
{
    m_dataSet = ds;
    if (ds && ds->UpdateObject() != this)
        ds->SetUpdateObject(this);
}

TZStrings& TZELVARUpdateSQL::SQL(int kind) { return m_sql[(kind & 0x7F) % 3]; }

TZQuery& TZELVARUpdateSQL::Query(int kind)
{
    const int k = (kind & 0x7F) % 3;
    TZConnection* con = m_dataSet && m_dataSet->Connection() ? m_dataSet->Connection() : DatabaseName;
    if (!m_queries[k]) {
        m_queries[k] = std::make_unique<TZQuery>(con);
        m_queries[k]->SQL().Assign(m_sql[k].Lines());
    } else if (con && m_queries[k]->Connection() != con) {
        m_queries[k]->SetConnection(con);
    }
    return *m_queries[k];
}

void TZELVARUpdateSQL::PreencheParametros(int kind, bool postgreSQL)
{
    if (!m_dataSet)
        return;
    TZQuery& q = Query(kind);
    for (const QString& nome : q.ParamNames()) {
        const bool antigo = nome.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString campo = antigo ? nome.mid(4) : nome;
        const int i = m_dataSet->IndiceCampo(campo);
        if (i < 0)
            continue;
        // The current value of a field starts as the value read, so a field that was
        // never assigned gives its old value.
        const QVariant v = antigo ? m_dataSet->ValorAntigo(i) : m_dataSet->ValorAtual(i);
        q.ParamByName(nome).SetValue(v);
    }
}

void TZELVARUpdateSQL::ExecutaSql(int kind)
{
    // Inside a batch of writes (ApplyUpdates opens one) the statement is queued and its one
    // row checked when the batch is sent.
    Query(kind).ExecSQLLote(1);
}

void TZELVARUpdateSQL::Apply(int kind)
{
    if ((kind & 0x7F) % 3 == ukModify && ConfereAlteracoes && ModificacaoConferivel()) {
        AplicaModificacaoConferida();
        return;
    }
    TZConnection* con = m_dataSet && m_dataSet->Connection() ? m_dataSet->Connection() : DatabaseName;
    const bool pg = con && con->Provider() == TZProvider::PostgreSQL;
    PreencheParametros(kind, pg);
    ExecutaSql(kind);
}

QString TZELVARUpdateSQL::MensagemRegistroAlterado(const QString& tabela)
{
    return QStringLiteral("Outro usuário alterou este registro (%1) depois que ele foi aberto: nada foi gravado. "
                          "Suas alterações continuam na tela; carregue o registro de novo para ver o que foi gravado.")
        .arg(tabela);
}

bool TZELVARUpdateSQL::ModificacaoConferivel()
{
    return m_dataSet && !m_tabela.isEmpty() && ModifySQL().Lines() == m_modificaGerada;
}

// The row's own modify: the changed columns written, the key and the changed columns' read
// values (null or not) in the condition; exactly one row must match.
void TZELVARUpdateSQL::AplicaModificacaoConferida()
{
    const QStringList escritas = m_dataSet->ColunasAlteracao;
    QStringList sets, onde;
    for (const QString& c : m_chaves)
        onde << QStringLiteral("%1 = :OLD_%1").arg(c);
    for (const QString& c : m_colunas) {
        if (!escritas.isEmpty() && !escritas.contains(c, Qt::CaseInsensitive))
            continue;
        const int i = m_dataSet->IndiceCampo(c);
        if (i < 0 || !m_dataSet->CampoModificado(i))
            continue;
        sets << QStringLiteral("%1 = :%1").arg(c);
        const int tipo = m_dataSet->Fields(i).DataType();
        if (tipo == QMetaType::QDateTime || tipo == QMetaType::QDate || tipo == QMetaType::QTime
            || ColunasSemConferencia.contains(c, Qt::CaseInsensitive))
            continue;
        // An empty text reaches SQL as NULL: a stored '' is the same empty value.
        if (tipo == QMetaType::QString)
            onde << QStringLiteral("(COALESCE(%1, '') = COALESCE(:OLD_%1, '') OR (%1 IS NULL AND :OLD_%1 IS NULL))").arg(c);
        else
            onde << QStringLiteral("(%1 = :OLD_%1 OR (%1 IS NULL AND :OLD_%1 IS NULL))").arg(c);
    }
    // Nothing of the row changed: nothing to write.
    if (sets.isEmpty())
        return;
    TZConnection* con = m_dataSet->Connection() ? m_dataSet->Connection() : DatabaseName;
    if (!m_modificaConferida)
        m_modificaConferida = std::make_unique<TZQuery>(con);
    else if (m_modificaConferida->Connection() != con)
        m_modificaConferida->SetConnection(con);
    TZQuery& q = *m_modificaConferida;
    q.Close();
    q.ClearParams();
    q.SQL().Assign({QStringLiteral("UPDATE %1 SET").arg(m_tabela), QStringLiteral("  ") + sets.join(QStringLiteral(", ")),
                    QStringLiteral("WHERE ") + onde.join(QStringLiteral(" AND "))});
    for (const QString& nome : q.ParamNames()) {
        const bool antigo = nome.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const int i = m_dataSet->IndiceCampo(antigo ? nome.mid(4) : nome);
        if (i >= 0)
            q.ParamByName(nome).SetValue(antigo ? m_dataSet->ValorAntigo(i) : m_dataSet->ValorAtual(i));
    }
    q.ExecSQLLote(1, MensagemRegistroAlterado(m_tabela));
}

void TZELVARUpdateSQL::GeraComandos(const QString& tabela, const QStringList& chaves, const QStringList& colunas)
{
    m_tabela = tabela;
    m_chaves = chaves;
    m_colunas = colunas;
    QStringList condicao;
    for (const QString& c : chaves)
        condicao << QStringLiteral("%1 = :OLD_%1").arg(c);
    // The modify writes only the columns its dataset names, when it names any.
    const QStringList escritas = m_dataSet ? m_dataSet->ColunasAlteracao : QStringList();
    QStringList sets, params;
    for (const QString& c : colunas) {
        if (escritas.isEmpty() || escritas.contains(c, Qt::CaseInsensitive))
            sets << QStringLiteral("%1 = :%1").arg(c);
        params << QLatin1Char(':') + c;
    }
    if (sets.isEmpty())
        ModifySQL().Clear();
    else
        ModifySQL().Assign({QStringLiteral("UPDATE %1 SET").arg(tabela), QStringLiteral("  ") + sets.join(QStringLiteral(", ")),
                            QStringLiteral("WHERE ") + condicao.join(QStringLiteral(" AND "))});
    InsertSQL().Assign({QStringLiteral("INSERT INTO %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", "))),
                        QStringLiteral("VALUES (%1)").arg(params.join(QStringLiteral(", ")))});
    DeleteSQL().Assign({QStringLiteral("DELETE FROM %1").arg(tabela), QStringLiteral("WHERE ") + condicao.join(QStringLiteral(" AND "))});
    m_modificaGerada = ModifySQL().Lines();
}

QString TANSI::TextoCarregado(bool donoEhDataModule, const QString& nomeDono) const
{
    QString t = QStringLiteral("Atenção:\r\n  * ")
        + QStringLiteral("Esse %1, %2, trabalha com SQL ANSI.")
              .arg(donoEhDataModule ? QStringLiteral("data module") : QStringLiteral("form"), nomeDono);
    if (ConnectBy)
        t += QStringLiteral("\r\n  * CONNECT BY localizado.");
    if (RowNum)
        t += QStringLiteral("\r\n  * ROWNUM localizado.");
    if (UpdateFrom)
        t += QStringLiteral("\r\n  * UPDATE FROM localizado.");
    return t;
}

QString TANSI::TextoConsultas(const QStringList& consultasSemCache)
{
    if (consultasSemCache.isEmpty())
        return QString();
    QString t = QStringLiteral("Atenção:");
    for (const QString& q : consultasSemCache)
        t += QStringLiteral("\r\n  * O dataset, %1, tem RequestLive mas não tem CachedUpdates!").arg(q);
    return t;
}
