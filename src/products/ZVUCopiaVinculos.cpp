/*
 * Reads from the database catalogue which tables and columns point at a product table, and fills
 * SQL templates with the values for a copy. The link reader sets its own SQL on the query it is
 * given, while the column reader needs PreparaConsultaColunas to have run on its query first.
 * Template filling is pure text work: MarcadorCopia builds the keys of the map that
 * PreencheModeloCopia looks up.
 */
#include "ZVUCopiaVinculos.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUVerificaBanco.h"

QList<TVinculoCopia> LeVinculosCopia(TZQuery& q, const QString& tabela)
{
    q.Close();
    q.SQL().SetText(MontaSqlChavesEstrangeiras());
    q.ParamByName(QStringLiteral("TABLE_NAME")).SetAsString(tabela.toUpper());
    q.Open();
    QList<TVinculoCopia> lista;
    QString restricao, tabelaAtual;
    for (q.First(); !q.Eof(); q.Next()) {
        // A constraint's name is unique only within its table: either one changing starts
        // the next link.
        const QString nome = q.FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString();
        const QString referente = q.FieldByName(QStringLiteral("TABLE_NAME")).AsString().trimmed();
        // The catalogue gives one row per key column, so rows of one constraint must arrive
        // together to end up in one record. The isEmpty test guarantees that lista.last() below
        // has a record to return.
        if (lista.isEmpty() || nome != restricao || referente != tabelaAtual) {
            lista << TVinculoCopia{AjustaNomeBanco(referente), {}, {}, {}, {}};
            restricao = nome;
            tabelaAtual = referente;
        }
        TVinculoCopia& v = lista.last();
        // The referenced column picks the field and the referencing column is what gets stored,
        // since the two may have different names. Other referenced columns are ignored.
        const QString pk = q.FieldByName(QStringLiteral("PKCOLUMN_NAME")).AsString().trimmed().toUpper();
        const QString coluna = AjustaNomeBanco(q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString().trimmed());
        if (pk == QLatin1String("FILMAT"))
            v.filmat = coluna;
        else if (pk == QLatin1String("CODMAT"))
            v.codmat = coluna;
        else if (pk == QLatin1String("CODCOR"))
            v.codcor = coluna;
        else if (pk == QLatin1String("CODTAM"))
            v.codtam = coluna;
    }
    q.Close();
    return lista;
}

void PreparaConsultaColunas(TZQuery& q)
{
    q.Name = QStringLiteral("qr_Colunas");
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT CAST(SUBSTR(COLUMN_NAME,1,30) AS CHAR(30)) AS COLUNA FROM ALL_TAB_COLUMNS"));
    q.SQL().Add(QStringLiteral(" WHERE TABLE_NAME = CAPSLOCK(:TABELA) AND OWNER = QUALDONO()"));
    q.SQL().Add(QStringLiteral(" ORDER BY COLUMN_NAME"));
}

QStringList LeColunasCopia(TZQuery& q, const QString& tabela, const QString& excluidas)
{
    QStringList fora;
    for (const QString& c : excluidas.split(QLatin1Char(','), Qt::SkipEmptyParts))
        fora << c.trimmed().toUpper();
    // Closed before the parameter changes, so that Open runs the query again for the new table;
    // the SQL itself is reused.
    q.Close();
    q.ParamByName(QStringLiteral("TABELA")).SetAsString(tabela);
    q.Open();
    QStringList colunas;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString c = q.FieldByName(QStringLiteral("COLUNA")).AsString().trimmed();
        if (!fora.contains(c.toUpper()))
            colunas << AjustaNomeBanco(c);
    }
    q.Close();
    return colunas;
}

// Only `nome` is adjusted, so `tabela` must already be in the database's letter case, as
// LeVinculosCopia returns it.
bool MesmaTabela(const QString& tabela, const QString& nome) { return tabela == AjustaNomeBanco(nome); }

QString MarcadorCopia(const QString& tipo, const QString& coluna)
{
    return QStringLiteral("':") + tipo + QLatin1Char('_') + coluna + QLatin1Char('\'');
}

// The marker's own quotes are replaced too, so the value must bring any quotes it needs:
// (':NEW_CODMAT') with the value 'A1' becomes ('A1'), and with null becomes (null).
QString PreencheModeloCopia(const QString& modelo, const QMap<QString, QString>& valores)
{
    // One pass over the text: a value that holds a marker's text is never replaced again.
    QString sql;
    int i = 0;
    while (i < modelo.size()) {
        bool trocou = false;
        if (modelo.at(i) == QLatin1Char('\'') && i + 1 < modelo.size() && modelo.at(i + 1) == QLatin1Char(':')) {
            const int fim = modelo.indexOf(QLatin1Char('\''), i + 1);
            if (fim > i) {
                const QString marcador = modelo.mid(i, fim - i + 1);
                const auto v = valores.constFind(marcador);
                if (v != valores.constEnd()) {
                    sql += *v;
                    i = fim + 1;
                    trocou = true;
                }
            }
        }
        // An unknown or unclosed marker is copied as it stands, one character at a time, and the
        // scan goes on from the next character.
        if (!trocou)
            sql += modelo.at(i++);
    }
    return sql;
}
