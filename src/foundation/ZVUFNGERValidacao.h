#pragma once
// Checks that registers and document entry need before they save: an EAN-8 or EAN-13 bar
// code's check digit (computed by the database), a state tax registration, and whether a
// purchase document is already in the database and of what kind.
#include <QString>
#include <cstdint>

bool ValidaEan(const QString& codigo);

// 0 valid, 1 invalid, other values bad parameters. The registration is checked by the
// program's own validator, unless an outside validation library is named: by
// DefineBibliotecaInscricaoEstadual, else by the key Biblioteca of the section
// [InscricaoEstadual] of the local INI file. That one is then loaded for each call.
uint8_t ValidaInscricaoEstadual(const QString& uf, const QString& inscricao, bool mostraResultado);
void DefineBibliotecaInscricaoEstadual(const QString& biblioteca);
// The same with the finer codes of the program's own validator (3 no registration, 4 other
// characters than the digits, 5 a digit count the state does not use, 6 an unknown state);
// an outside library answers with its own codes.
uint8_t ValidaInscricaoEstadualDetalhada(const QString& uf, const QString& inscricao);
// The outside library in use, empty for the program's own validator.
QString BibliotecaInscricaoEstadual();

bool LocalizaNotaCompra(const QString& filialFornecedor, const QString& fornecedor, const QString& serie,
                        const QString& subserie, const QString& codigoAvulso, QString& numero);
bool ObtemTipoDocumentoCompra(const QString& filialFornecedor, const QString& fornecedor, const QString& serie,
                              const QString& subserie, const QString& numero, QString& tipo);
