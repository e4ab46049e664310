/*
 * Turns a JSON tree into compact bytes by walking it recursively. EscreveJSON starts an empty
 * buffer and Escreve appends each value to it, calling itself for members and elements,
 * EscreveTexto for keys and strings, and Inteiro or Geral for numbers. No blanks or line breaks
 * are put between the parts. A change in any of these helpers changes the text that gets signed.
 */
#include "ZVUEscritorJSON.h"

#include <QString>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

void EscreveTexto(QByteArray& saida, const std::string& texto)
{
    saida += '"';
    // Goes byte by byte as unsigned char. The bytes of a multi-byte UTF-8 character are 0x80 or
    // above and are copied unchanged; as signed values they would be negative and fall into the
    // control character branch.
    for (unsigned char c : texto) {
        switch (c) {
        case '\b': saida += "\\b"; break;
        case '\t': saida += "\\t"; break;
        case '\n': saida += "\\n"; break;
        case '\f': saida += "\\f"; break;
        case '\r': saida += "\\r"; break;
        case '"': saida += "\\\""; break;
        case '/': saida += "\\/"; break;
        case '\\': saida += "\\\\"; break;
        default:
            if (c < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04X", c);
                saida += u;
            } else {
                saida += char(c);
            }
        }
    }
    saida += '"';
}

// General notation with 15 significant digits, as "1.5", "1E20", "1.23456789012346E18".
QByteArray Geral(double v)
{
    // Qt writes a sign and at least two digits in the exponent, which the steps below shorten:
    // "1E+20" becomes "1E20" and "1E-07" becomes "1E-7". A number without an exponent, such as
    // 2.5, is returned as it is.
    QByteArray t = QByteArray::number(v, 'g', 15).toUpper();
    const int e = t.indexOf('E');
    if (e >= 0) {
        QByteArray expoente = t.mid(e + 1);
        const bool negativo = expoente.startsWith('-');
        if (expoente.startsWith('+') || negativo)
            expoente.remove(0, 1);
        // Stops at one digit so that the exponent is never left empty.
        while (expoente.size() > 1 && expoente.startsWith('0'))
            expoente.remove(0, 1);
        t = t.left(e + 1) + (negativo ? "-" : "") + expoente;
    }
    return t;
}

// The minus sign does not count as a digit, so -999999999999999 is still written whole. From 16
// digits on the value goes through double and loses precision: 1234567890123456 becomes
// 1.23456789012346E15.
template <typename I> QByteArray Inteiro(I v)
{
    const QByteArray t = QByteArray::number(v);
    const int digitos = t.size() - (t.startsWith('-') ? 1 : 0);
    return digitos <= 15 ? t : Geral(double(v));
}

void Escreve(QByteArray& saida, const nlohmann::ordered_json& v)
{
    switch (v.type()) {
    case nlohmann::ordered_json::value_t::object: {
        saida += '{';
        bool primeiro = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!primeiro)
                saida += ',';
            primeiro = false;
            EscreveTexto(saida, it.key());
            saida += ':';
            Escreve(saida, it.value());
        }
        saida += '}';
        break;
    }
    case nlohmann::ordered_json::value_t::array: {
        saida += '[';
        bool primeiro = true;
        for (const auto& item : v) {
            if (!primeiro)
                saida += ',';
            primeiro = false;
            Escreve(saida, item);
        }
        saida += ']';
        break;
    }
    case nlohmann::ordered_json::value_t::string:
        EscreveTexto(saida, v.get_ref<const std::string&>());
        break;
    case nlohmann::ordered_json::value_t::boolean:
        saida += v.get<bool>() ? "true" : "false";
        break;
    case nlohmann::ordered_json::value_t::number_integer:
        saida += Inteiro(v.get<std::int64_t>());
        break;
    case nlohmann::ordered_json::value_t::number_unsigned:
        saida += Inteiro(v.get<std::uint64_t>());
        break;
    case nlohmann::ordered_json::value_t::number_float:
        saida += Geral(v.get<double>());
        break;
    // Covers null and also the kinds without a case above, such as binary values.
    default:
        saida += "null";
    }
}

} // namespace

QByteArray EscreveJSON(const nlohmann::ordered_json& valor)
{
    QByteArray saida;
    Escreve(saida, valor);
    return saida;
}
