#pragma once
// The numbering and ordering of the chart of accounts: the number of a new group and the
// place a new group or account takes among its siblings.
#include <QString>

class TZConnection;

namespace ZVPlanoContas {
// Number of a new group of the branch: the next value of SQECT not yet used by a group of that
// branch (other tools write numbers of their own), right-aligned to 10 characters.
QString NumeroNovoGrupo(TZConnection* conexao, const QString& filial);
// Order of a new group under the group (filPai, seqPai); an empty parent means the top level.
int OrdemNovoGrupo(TZConnection* conexao, const QString& filPai, const QString& seqPai);
// Order of an account placed in the group (fil, seq) when `jaColocadas` other accounts were
// placed there before their rows were written: the highest order plus 1, plus those.
int OrdemNovaConta(TZConnection* conexao, const QString& filGrupo, const QString& seqGrupo, int jaColocadas = 0);
} // namespace ZVPlanoContas
