#pragma once
// The supplier's name shown beside a typed supplier key in the authorisation and
// cancellation windows.
#include <QString>

class TZConnection;

// NOMCLI of TV_PVD for the branch and the code (filled on the left with blanks to 6); empty
// when the code is blank or not found.
QString NomeFornecedor(TZConnection* conexao, const QString& filial, const QString& codigo);
