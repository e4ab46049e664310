#pragma once
// State tax registration (inscrição estadual) check of the 27 Brazilian states, with the
// entry point and result codes of the validation library the tax authorities distribute:
// 0 valid, 1 invalid, 2 bad parameters (no registration, or a state that is not one of the 27).
// Dots, dashes and slashes in the registration are left aside, as the published rules
// count only the digits; any other character than the digits (and the leading P of a
// São Paulo rural producer) makes it invalid.

enum : int { ieValida = 0, ieInvalida = 1, ieParametrosInvalidos = 2 };

extern "C" int ConsisteInscricaoEstadual(const char* inscricao, const char* uf);

// The same check with the finer codes of the program's own validator, for messages that say
// what is wrong: 0 valid, 1 invalid (check digits), 3 no registration, 4 characters other
// than the digits, 5 a number of digits the state does not use, 6 a state that is not one of
// the 27. ConsisteInscricaoEstadual keeps its three codes.
enum : int { ieSemNumero = 3, ieCaracteresInvalidos = 4, ieDigitosInvalidos = 5, ieUfDesconhecida = 6 };
extern "C" int ConsisteInscricaoEstadualDetalhe(const char* inscricao, const char* uf);
