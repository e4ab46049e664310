#pragma once
// What the product duplication and the grade replication share: the links that point at
// the products (ZV_PRO) or at their grade items (ZV_GRA), read from the database's foreign
// keys; the columns of a table, read from the catalogue; and the filling of the copy
// templates of MontaSqlCopiaRegistros, every value written as a quoted literal.
//
// Names are kept in the letter case of the database kind (AjustaNomeBanco).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

// One foreign key: the referencing table and its columns that match the product branch,
// code, division item and subdivision item (empty when the key has no such column).
struct TVinculoCopia {
    QString tabela, filmat, codmat, codcor, codtam;
};

// The foreign keys that reference the primary key of `tabela` (ZV_PRO or ZV_GRA), one
// record per constraint, in the catalogue's order (table, constraint).
QList<TVinculoCopia> LeVinculosCopia(TZQuery& vinculos, const QString& tabela);
// The query of LeColunasCopia: the columns (COLUNA) of the table :TABELA of the owner.
void PreparaConsultaColunas(TZQuery& colunas);
// The columns of a table (ALL_TAB_COLUMNS of the schema owner), by name, without those
// named in `excluidas` (comma-separated names, compared whole).
QStringList LeColunasCopia(TZQuery& colunas, const QString& tabela, const QString& excluidas);
// The table name compared with a fixed name in the database's letter case.
bool MesmaTabela(const QString& tabela, const QString& nome);

// Replaces each quoted marker "':NEW_COL'" / "':OLD_COL'" of a template by its value,
// already written as SQL (QuotedStr, a number, null or a subquery).
QString PreencheModeloCopia(const QString& modelo, const QMap<QString, QString>& valores);
// The quoted marker of a column: "':NEW_" + column + "'".
QString MarcadorCopia(const QString& tipo, const QString& coluna);
