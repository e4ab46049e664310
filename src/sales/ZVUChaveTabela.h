#pragma once
// ObtemChaveTabela: the key of a register row found by the text the user chose in a list
// (a nature by its NATURE, a user by its APEUSU). The table and column names come from code
// and are written as the database kind wants them (AjustaNomeBanco); the chosen text reaches
// the statement as a bound parameter. When the look-up fails the user is told "Não foi
// possível obter a chave primária da tabela." (error box) and the key comes back empty; a
// text that matches no row also gives an empty key, silently.
#include <QString>

class TZConnection;

QString ObtemChaveTabela(const QString& tabela, const QString& colunaChave, const QString& colunaTexto,
                         const QString& texto, TZConnection* conexao = nullptr);
