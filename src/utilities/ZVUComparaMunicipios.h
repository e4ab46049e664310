#pragma once
// The rules of the comparison of municipalities with the IBGE table, on values only.
//
//     NomeDivergente(70, "SANTA BARBARA DOESTE", "SANTA BARBARA D'OESTE")   listed or not
//     SugereMunicipio(nome, municipiosDoEstado)   "CODIBG|NAME" of the first IBGE municipality
//                                                 of the state at 80 % or more, or empty
//     SeparaSugestao("3545803|SANTA BARBARA", cod, nome)
#include <QList>
#include <QString>

// A municipality is listed when the percentage typed is at least its similarity x 100.
bool NomeDivergente(int percentual, const QString& nomeMunicipio, const QString& nomeIbge);

struct TMunicipioIbge {
    QString codibg;
    QString nommun;
};
// Empty when the name is blank or no IBGE municipality is similar enough; the first one in
// the order given wins (no best match is sought).
QString SugereMunicipio(const QString& nome, const QList<TMunicipioIbge>& municipios);
// The code before the first "|" and the name after it (at most 100 characters).
void SeparaSugestao(const QString& sugestao, QString& codigo, QString& nome);
// The percentage field left: above 100 or below 0 (or not a number) becomes "0".
QString AjustaPercentual(const QString& texto);

// The condition listing these codes, in blocks of at most 1,000 bound parameters joined by
// OR (Oracle refuses longer IN lists): "(MUN.CODIGO IN (:C0, :C1) OR MUN.CODIGO IN (...))".
// `nomes` gets the parameter names, in the order of `codigos`.
QString CondicaoCodigos(const QString& coluna, int quantidade, QStringList& nomes);
