#pragma once
// A product's own CFOP endings by nature type: for each of the nature types 1, 2, 3, 4, 8
// and 9, for internal and interstate operations, the three middle characters of the CFOP
// for final consumers and for contributors. An empty ending leaves the computed CFOP.
#include <QString>

class TImpostosNaturezaProduto {
public:
    // Empty for a nature type outside the table.
    QString Terminacao(int tipoNatureza, bool interna, bool consumidorFinal) const;
    // Ignored for a nature type outside the table.
    void DefineTerminacao(int tipoNatureza, bool interna, bool consumidorFinal, const QString& terminacao);
    static bool TipoNaTabela(int tipoNatureza) { return Indice(tipoNatureza) >= 0; }

private:
    static int Indice(int tipoNatureza);
    QString FTerminacoes[6][2][2]; // [type][interstate][contributor]
};
