#pragma once
// Record copy statements of the product duplication and the grade replication: an
// INSERT ... SELECT template per table with ':NEW_column' and ':OLD_column' placeholders
// that the caller fills, and the tables that must never be copied.
#include <QList>
#include <QString>
#include <QStringList>

// columnLists: one list per table, the table's name first, then its columns in order. A
// column is written as a marker when its whole name is one of the changed or key columns.
void MontaSqlCopiaRegistros(const QString& tabela, const QStringList& alteradas, const QStringList& chaves,
                            const QList<QStringList>& listasColunas, bool clausulaEspecial, QString& sql);
// False when the table is in the exclusion list of the mode ("PRO", or any other for
// the grade replication), compared in the database's letter case.
bool VerificaTabelaCopiavel(const QString& modo, const QString& tabela);
