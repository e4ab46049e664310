/*
 * Decides whether a Brazilian state registration number is valid for a given state by recomputing
 * its check digits. ConsisteInscricaoEstadual upper-cases the state, strips the separators and
 * hands the text to Valida, which picks the state's function; that function tests the length,
 * takes weighted sums of the digits and compares the results with the check digits written.
 * ConsisteInscricaoEstadualDetalhe runs the same check and adds a reason for a refusal. The length
 * tests must come before the sums, which index the digits without bounds checks.
 */
#include "ZVInscricaoEstadual.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Digitos = std::vector<int>;

// An empty text counts as not digits. This matters for MT, where ValidaMT would pad an empty text
// to eleven zeros and accept it.
bool SoDigitos(const std::string& texto)
{
    if (texto.empty())
        return false;
    for (char c : texto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects digits only, since another character would give a number outside 0 to 9; Valida or
// ValidaSP has called SoDigitos before.
Digitos ParaDigitos(const std::string& texto)
{
    Digitos d;
    d.reserve(texto.size());
    for (char c : texto)
        d.push_back(c - '0');
    return d;
}

// Sum of the first weights.size() digits times the weights.
int SomaPonderada(const Digitos& d, std::initializer_list<int> pesos, size_t inicio = 0)
{
    int soma = 0;
    size_t i = inicio;
    // Callers must have at least inicio plus pesos.size() digits in d.
    for (int p : pesos)
        soma += d[i++] * p;
    return soma;
}

// Weights n, n-1, ..., 2 over the first n-1 digits from `inicio`.
int SomaDecrescente(const Digitos& d, int pesoInicial, size_t inicio = 0)
{
    int soma = 0;
    size_t i = inicio;
    for (int p = pesoInicial; p >= 2; --p)
        soma += d[i++] * p;
    return soma;
}

// The usual modulo-11 digit: remainders 0 and 1 give 0.
int Modulo11(int soma)
{
    int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool PrefixoEm(const std::string& ie, std::initializer_list<const char*> prefixos)
{
    for (const char* p : prefixos)
        if (ie.compare(0, std::strlen(p), p) == 0)
            return true;
    return false;
}

bool ValidaAC(const std::string& ie)
{
    if (ie.size() != 13 || !PrefixoEm(ie, {"01"}))
        return false;
    Digitos d = ParaDigitos(ie);
    int d1 = Modulo11(SomaPonderada(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The second sum also takes in the first check digit as written in d[11], not d1; a wrong one
    // is refused by the d1 comparison anyway.
    int d2 = Modulo11(SomaPonderada(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d[11] == d1 && d[12] == d2;
}

bool ValidaAL(const std::string& ie)
{
    if (ie.size() != 9 || !PrefixoEm(ie, {"24"}) || std::strchr("03578", ie[2]) == nullptr)
        return false;
    Digitos d = ParaDigitos(ie);
    // Multiplying by 10 before the remainder is the same as taking 11 minus the remainder: a sum
    // of 20 gives 200 % 11 = 2, as does 11 - 9. A remainder of 1 gives 10, which becomes 0.
    int digito = (SomaDecrescente(d, 9) * 10) % 11;
    if (digito == 10)
        digito = 0;
    return d[8] == digito;
}

// Two ranges of the eight-digit base add p to the sum and choose the digit dd used when the result
// is 11; outside them both stay 0. Base 03012345 sums to 74, plus 5 is 79, remainder 2, so the
// check digit is 9.
bool ValidaAP(const std::string& ie)
{
    if (ie.size() != 9 || !PrefixoEm(ie, {"03"}))
        return false;
    Digitos d = ParaDigitos(ie);
    long numero = std::stol(ie.substr(0, 8));
    int p = 0, dd = 0;
    if (numero >= 3000001 && numero <= 3017000) {
        p = 5;
        dd = 0;
    } else if (numero >= 3017001 && numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int digito = 11 - (p + SomaDecrescente(d, 9)) % 11;
    if (digito == 10)
        digito = 0;
    else if (digito == 11)
        digito = dd;
    return d[8] == digito;
}

bool ValidaAM(const std::string& ie)
{
    if (ie.size() != 9)
        return false;
    Digitos d = ParaDigitos(ie);
    int soma = SomaDecrescente(d, 9);
    // Differs from plain Modulo11 only for a sum of 0, where 11 matches no digit, so nine zeros
    // are refused.
    int digito = soma < 11 ? 11 - soma : Modulo11(soma);
    return d[8] == digito;
}

// The last two digits are the check digits and the rest is the base. For 12345663 the reference
// digit 1 selects modulo 10; the base sums to 77, so the second check digit is 3, then 98 + 3 * 2
// = 104 gives 6 as the first.
bool ValidaBA(const std::string& ie)
{
    if (ie.size() != 8 && ie.size() != 9)
        return false;
    Digitos d = ParaDigitos(ie);
    const size_t base = ie.size() - 2;     // digits before the two check digits
    const int referencia = ie.size() == 8 ? d[0] : d[1];
    const bool modulo10 = referencia != 6 && referencia != 7 && referencia != 9;
    auto digito = [modulo10](int soma) {
        if (modulo10) {
            int resto = soma % 10;
            return resto == 0 ? 0 : 10 - resto;
        }
        return Modulo11(soma);
    };
    // The second check digit comes first, over the base alone; the first one then
    // over the base followed by the second.
    int soma2 = 0;
    for (size_t i = 0; i < base; ++i)
        soma2 += d[i] * static_cast<int>(base + 1 - i);
    int d2 = digito(soma2);
    int soma1 = 0;
    for (size_t i = 0; i < base; ++i)
        soma1 += d[i] * static_cast<int>(base + 2 - i);
    // The weights above stop at 3, leaving 2 for the second check digit.
    soma1 += d2 * 2;
    int d1 = digito(soma1);
    return d[base] == d1 && d[base + 1] == d2;
}

// 9 digits, weights 9..2, 11 - remainder with 10 and 11 as 0 (CE, PB, PI, SE).
bool ValidaNoveDigitos(const std::string& ie)
{
    if (ie.size() != 9)
        return false;
    Digitos d = ParaDigitos(ie);
    int digito = 11 - SomaDecrescente(d, 9) % 11;
    if (digito >= 10)
        digito = 0;
    return d[8] == digito;
}

bool ValidaDF(const std::string& ie)
{
    if (ie.size() != 13 || !PrefixoEm(ie, {"07", "08"}))
        return false;
    Digitos d = ParaDigitos(ie);
    int d1 = Modulo11(SomaPonderada(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    int d2 = Modulo11(SomaPonderada(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d[11] == d1 && d[12] == d2;
}

// An empty prefix list accepts any beginning, as ES and SC use it.
bool ValidaModulo11Nove(const std::string& ie, std::initializer_list<const char*> prefixos)
{
    if (ie.size() != 9 || (prefixos.size() > 0 && !PrefixoEm(ie, prefixos)))
        return false;
    Digitos d = ParaDigitos(ie);
    return d[8] == Modulo11(SomaDecrescente(d, 9));
}

bool ValidaGO(const std::string& ie)
{
    if (ie.size() != 9 || !PrefixoEm(ie, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return false;
    Digitos d = ParaDigitos(ie);
    const std::string base = ie.substr(0, 8);
    // This base sums to 111, remainder 1, and lies outside the range below, so the general rule
    // would accept only 0.
    if (base == "11094402")
        return d[8] == 0 || d[8] == 1;
    int resto = SomaDecrescente(d, 9) % 11;
    int digito;
    if (resto == 0)
        digito = 0;
    else if (resto == 1) {
        long numero = std::stol(base);
        // A remainder of 1 would give 10, which is no single digit; the range of the base decides
        // between 1 and 0.
        digito = (numero >= 10103105 && numero <= 10119997) ? 1 : 0;
    } else
        digito = 11 - resto;
    return d[8] == digito;
}

// Taken by value because the text is padded in place. Leading zeros add nothing to the sum and
// line the digits up with the weights: 130000019 becomes 00130000019, whose sum of 35 leaves 2 and
// gives 9.
bool ValidaMT(std::string ie)
{
    // Must come before the padding, where 11 - ie.size() would wrap around for a longer text.
    if (ie.size() > 11)
        return false;
    ie.insert(0, 11 - ie.size(), '0');
    Digitos d = ParaDigitos(ie);
    return d[10] == Modulo11(SomaPonderada(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ValidaMS(const std::string& ie)
{
    if (ie.size() != 9 || !PrefixoEm(ie, {"28", "50"}))
        return false;
    Digitos d = ParaDigitos(ie);
    int resto = SomaDecrescente(d, 9) % 11;
    int digito = resto == 0 ? 0 : 11 - resto;
    if (digito > 9)
        digito = 0;
    return d[8] == digito;
}

bool ValidaMG(const std::string& ie)
{
    if (ie.size() != 13)
        return false;
    Digitos d = ParaDigitos(ie);
    // First digit: a zero goes in after the municipality code; weights 1 and 2 alternate
    // and the digits of the products are added up.
    Digitos ampliado(d.begin(), d.begin() + 3);
    ampliado.push_back(0);
    ampliado.insert(ampliado.end(), d.begin() + 3, d.begin() + 11);
    int soma = 0;
    for (size_t i = 0; i < ampliado.size(); ++i) {
        int produto = ampliado[i] * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    // The outer % 10 turns 10 into 0 when the sum is a multiple of 10; a sum of 32 gives 8.
    int d1 = (10 - soma % 10) % 10;
    int d2 = Modulo11(SomaPonderada(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d[11] == d1 && d[12] == d2;
}

bool ValidaPR(const std::string& ie)
{
    if (ie.size() != 10)
        return false;
    Digitos d = ParaDigitos(ie);
    int d1 = Modulo11(SomaPonderada(d, {3, 2, 7, 6, 5, 4, 3, 2}));
    int d2 = Modulo11(SomaPonderada(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return d[8] == d1 && d[9] == d2;
}

bool ValidaPE(const std::string& ie)
{
    Digitos d = ParaDigitos(ie);
    if (ie.size() == 9) {
        int d1 = Modulo11(SomaDecrescente(d, 8));
        int d2 = Modulo11(SomaDecrescente(d, 9));
        return d[7] == d1 && d[8] == d2;
    }
    if (ie.size() == 14) {
        // The former 14-digit registration.
        int digito = 11 - SomaPonderada(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // Unlike Modulo11, a remainder of 0 gives 11 and then 1, while a remainder of 1 gives 10
        // and then 0.
        if (digito > 9)
            digito -= 10;
        return d[13] == digito;
    }
    return false;
}

bool ValidaRJ(const std::string& ie)
{
    if (ie.size() != 8)
        return false;
    Digitos d = ParaDigitos(ie);
    return d[7] == Modulo11(SomaPonderada(d, {2, 7, 6, 5, 4, 3, 2}));
}

bool ValidaRN(const std::string& ie)
{
    if ((ie.size() != 9 && ie.size() != 10) || !PrefixoEm(ie, {"20"}))
        return false;
    Digitos d = ParaDigitos(ie);
    const int n = static_cast<int>(ie.size());
    // Starting the weights at the length makes one formula serve both sizes: nine digits use 9 to
    // 2, ten use 10 to 2.
    int digito = (SomaDecrescente(d, n) * 10) % 11;
    if (digito == 10)
        digito = 0;
    return d[n - 1] == digito;
}

bool ValidaRS(const std::string& ie)
{
    if (ie.size() != 10)
        return false;
    Digitos d = ParaDigitos(ie);
    int digito = 11 - SomaPonderada(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    if (digito >= 10)
        digito = 0;
    return d[9] == digito;
}

bool ValidaRO(const std::string& ie)
{
    Digitos d = ParaDigitos(ie);
    int soma;
    if (ie.size() == 14)
        soma = SomaPonderada(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    else if (ie.size() == 9)
        soma = SomaPonderada(d, {6, 5, 4, 3, 2}, 3);   // the former registration: municipality left out
    else
        return false;
    int digito = 11 - soma % 11;
    if (digito >= 10)
        digito -= 10;
    return d.back() == digito;
}

bool ValidaRR(const std::string& ie)
{
    if (ie.size() != 9 || !PrefixoEm(ie, {"24"}))
        return false;
    Digitos d = ParaDigitos(ie);
    // Weights rise here and the remainder itself is the digit, so it lies between 0 and 8 and a
    // final 9 is refused.
    return d[8] == SomaPonderada(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool ValidaSP(const std::string& ie)
{
    if (ie.size() == 13 && ie[0] == 'P') {
        // Rural producer: P, eight digits, the check digit, three digits.
        const std::string numeros = ie.substr(1);
        if (!SoDigitos(numeros))
            return false;
        Digitos d = ParaDigitos(numeros);
        // A remainder of 10 becomes 0 through % 10. The three digits after the check digit enter
        // no sum.
        return d[8] == SomaPonderada(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    }
    if (ie.size() != 12 || !SoDigitos(ie))
        return false;
    Digitos d = ParaDigitos(ie);
    // d[8] checks the eight digits before it; d[11] checks the eleven before it, d[8] included. A
    // first sum of 164 leaves 10 and gives 0.
    int d1 = SomaPonderada(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    int d2 = SomaPonderada(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return d[8] == d1 && d[11] == d2;
}

bool ValidaTO(const std::string& ie)
{
    Digitos d = ParaDigitos(ie);
    if (ie.size() == 9)
        return d[8] == Modulo11(SomaDecrescente(d, 9));
    if (ie.size() == 11) {
        // The former registration: digits 3 and 4 (kind of company, 01 02 03 or 99) stay out of the sum.
        const std::string tipo = ie.substr(2, 2);
        if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99")
            return false;
        Digitos base{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
        return d[10] == Modulo11(SomaDecrescente(base, 9));
    }
    return false;
}

bool Valida(const std::string& uf, const std::string& ie)
{
    // SP comes before the digit test because a rural producer's registration begins with a letter.
    if (uf == "SP")
        return ValidaSP(ie);
    if (!SoDigitos(ie))
        return false;
    if (uf == "AC") return ValidaAC(ie);
    if (uf == "AL") return ValidaAL(ie);
    if (uf == "AP") return ValidaAP(ie);
    if (uf == "AM") return ValidaAM(ie);
    if (uf == "BA") return ValidaBA(ie);
    if (uf == "CE" || uf == "PB" || uf == "PI" || uf == "SE") return ValidaNoveDigitos(ie);
    if (uf == "DF") return ValidaDF(ie);
    if (uf == "ES") return ValidaModulo11Nove(ie, {});
    if (uf == "GO") return ValidaGO(ie);
    if (uf == "MA") return ValidaModulo11Nove(ie, {"12"});
    if (uf == "MT") return ValidaMT(ie);
    if (uf == "MS") return ValidaMS(ie);
    if (uf == "MG") return ValidaMG(ie);
    if (uf == "PA") return ValidaModulo11Nove(ie, {"15", "75", "76", "77", "78", "79"});
    if (uf == "PR") return ValidaPR(ie);
    if (uf == "PE") return ValidaPE(ie);
    if (uf == "RJ") return ValidaRJ(ie);
    if (uf == "RN") return ValidaRN(ie);
    if (uf == "RS") return ValidaRS(ie);
    if (uf == "RO") return ValidaRO(ie);
    if (uf == "RR") return ValidaRR(ie);
    if (uf == "SC") return ValidaModulo11Nove(ie, {});
    if (uf == "TO") return ValidaTO(ie);
    return false;
}

// A new state needs an entry here, a branch in Valida and its lengths in QuantidadeDigitosValida.
const char* const Estados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

} // namespace

extern "C" int ConsisteInscricaoEstadual(const char* inscricao, const char* uf)
{
    if (inscricao == nullptr || uf == nullptr)
        return ieParametrosInvalidos;
    std::string estado(uf);
    for (char& c : estado)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool conhecido = false;
    for (const char* e : Estados)
        conhecido = conhecido || estado == e;
    std::string ie(inscricao);
    // Tested before the separators go: a text of separators alone passes here, becomes empty and
    // ends as ieInvalida.
    if (!conhecido || ie.empty())
        return ieParametrosInvalidos;
    // The published rules count only the digits (and the P of a rural producer): the
    // separators a registration is written with are left aside.
    ie.erase(std::remove_if(ie.begin(), ie.end(), [](char c) { return c == '.' || c == '-' || c == '/'; }), ie.end());
    return Valida(estado, ie) ? ieValida : ieInvalida;
}

namespace {
// Digit counts of each state's registrations (the São Paulo rural producer's P apart).
bool QuantidadeDigitosValida(const std::string& uf, std::size_t n)
{
    static const std::map<std::string, std::vector<std::size_t>> tamanhos{
        {"AC", {13}}, {"AL", {9}},     {"AP", {9}},      {"AM", {9}},     {"BA", {8, 9}},  {"CE", {9}},
        {"DF", {13}}, {"ES", {9}},     {"GO", {9}},      {"MA", {9}},     {"MT", {9, 10, 11}}, {"MS", {9}},
        {"MG", {13}}, {"PA", {9}},     {"PB", {9}},      {"PR", {10}},    {"PE", {9, 14}}, {"PI", {9}},
        {"RJ", {8}},  {"RN", {9, 10}}, {"RS", {10}},     {"RO", {9, 14}}, {"RR", {9}},     {"SC", {9}},
        {"SP", {12}}, {"SE", {9}},     {"TO", {9, 11}}};
    const auto i = tamanhos.find(uf);
    return i != tamanhos.end() && std::find(i->second.begin(), i->second.end(), n) != i->second.end();
}
} // namespace

// The first cause that applies is returned: no number, unknown state, bad characters, then wrong
// length, and ieInvalida when none of these explains the refusal. For RJ, seven digits give
// ieDigitosInvalidos, and eight with a wrong check digit give ieInvalida.
extern "C" int ConsisteInscricaoEstadualDetalhe(const char* inscricao, const char* uf)
{
    if (inscricao == nullptr || std::string(inscricao).find_first_not_of(' ') == std::string::npos)
        return ieSemNumero;
    std::string estado(uf ? uf : "");
    for (char& c : estado)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool conhecido = false;
    for (const char* e : Estados)
        conhecido = conhecido || estado == e;
    if (!conhecido)
        return ieUfDesconhecida;
    std::string ie(inscricao);
    ie.erase(std::remove_if(ie.begin(), ie.end(), [](char c) { return c == '.' || c == '-' || c == '/'; }), ie.end());
    std::size_t digitos = 0;
    for (std::size_t i = 0; i < ie.size(); ++i) {
        // Position 0 is that of the cleaned text. The letter is not counted, so a P with twelve
        // digits matches the twelve listed for SP.
        const bool rural = i == 0 && estado == "SP" && (ie[i] == 'P' || ie[i] == 'p');
        if (std::isdigit(static_cast<unsigned char>(ie[i])))
            ++digitos;
        else if (!rural)
            return ieCaracteresInvalidos;
    }
    // Receives the text as given, since that function strips the separators itself. An accepted
    // number returns before its length is looked up.
    const int basico = ConsisteInscricaoEstadual(inscricao, uf);
    if (basico == ieValida)
        return ieValida;
    if (!QuantidadeDigitosValida(estado, digitos))
        return ieDigitosInvalidos;
    return ieInvalida;
}
