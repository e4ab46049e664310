/*
 * Turns one fixed-width line of a bank return into a map of named, typed values. The positions
 * live in tables, Le converts one table entry by its kind, and LeSegmentoT240 and LeSegmentoU240
 * walk the tables for a given bank. Nothing is kept between calls. The first field that fails to
 * convert throws ERetorno240, so the caller gets no partial map.
 */
#include "ZVCobreBem240.h"

#include <QDate>
#include <QDateTime>

namespace {

enum TTipoCampo { Numero, NumeroOuZero, Texto, Valor, Data, DataOpcional };

struct TCampo {
    const char* nome;
    int de, ate;
    TTipoCampo tipo;
};

// Leading spaces are dropped but a space after or between digits is refused, so "  12" reads as 12
// and "12  " raises. A line that ends before the field starts gives an empty text, which raises
// too.
qlonglong LeNumero(const QString& l, int de, int ate)
{
    const QString c = CampoRetorno240(l, de, ate);
    QString t = c;
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    bool ok = !t.isEmpty();
    // isDigit also accepts the digits of other scripts; the code limit keeps only 0 to 9.
    for (QChar ch : t)
        ok = ok && ch.isDigit() && ch.unicode() < 128;
    if (!ok)
        throw ERetorno240(QStringLiteral("'%1' não é um número válido (posições %2 a %3)").arg(c).arg(de).arg(ate));
    return t.toLongLong();
}

QVariant LeData(const QString& l, int de)
{
    // Runs first so that non-digits raise here with their positions; the toInt calls below then
    // work on checked text.
    if (LeNumero(l, de, de + 7) == 0)
        return QVariant();
    const QString c = CampoRetorno240(l, de, de + 7);
    const QDate d(c.mid(4, 4).toInt(), c.mid(2, 2).toInt(), c.mid(0, 2).toInt());
    if (!d.isValid())
        throw ERetorno240(QStringLiteral("'%1' não é uma data válida").arg(c));
    return QDateTime(d, QTime(0, 0));
}

void Le(const QString& l, const TCampo& c, QVariantMap& r)
{
    const QString nome = QString::fromLatin1(c.nome);
    switch (c.tipo) {
    case Numero: r[nome] = LeNumero(l, c.de, c.ate); break;
    case NumeroOuZero:
        r[nome] = CampoRetorno240(l, c.de, c.ate).trimmed().isEmpty() ? 0 : LeNumero(l, c.de, c.ate);
        break;
    case Texto: r[nome] = CampoRetorno240(l, c.de, c.ate).trimmed(); break;
    case Valor: r[nome] = double(LeNumero(l, c.de, c.ate)) / 100.0; break;
    // Eight positions are read from de; ate plays no part for a Data field.
    case Data: r[nome] = LeData(l, c.de); break;
    case DataOpcional:
        if (!CampoRetorno240(l, c.de, c.ate).trimmed().isEmpty())
            r[nome] = LeData(l, c.de);
        break;
    }
}

// Segment T, in reading order; the Itaú variant of a field follows the others' and a bank
// reads only the fields of its own kind (0 every bank, 1 all but Itaú, 2 Itaú only).
struct TCampoBanco {
    TCampo campo;
    int bancos;
};

// The bank groups 1 and 2 never overlap, so a name listed twice, such as CODAGE, is written once
// per line read. The order decides which bad field is reported first.
const TCampoBanco kSegmentoT[] = {
    {{"CODLOT", 4, 7, Numero}, 0},
    {{"SEQREG", 9, 13, Numero}, 0},
    {{"CODMOV", 16, 17, Numero}, 0},
    {{"CODAGE", 18, 22, Numero}, 1},
    {{"CODAGE", 19, 22, Numero}, 2},
    {{"DIGAGE", 23, 23, Numero}, 1},
    {{"COD_CC", 24, 35, Texto}, 1},
    {{"COD_CC", 31, 35, Texto}, 2},
    {{"DIG_CC", 36, 36, Numero}, 1},
    {{"DIGA_C", 37, 37, NumeroOuZero}, 0},
    {{"NOSNUM", 41, 49, Texto}, 2},
    {{"CARTEI", 38, 40, Numero}, 2},
    {{"NUMDOC", 59, 68, Texto}, 2},
    {{"NOSNUM", 38, 57, Texto}, 1},
    {{"CARTEI", 58, 58, Numero}, 1},
    {{"NUMDOC", 59, 73, Texto}, 1},
    {{"DATVEN", 74, 81, Data}, 0},
    {{"VLRTIT", 82, 96, Valor}, 0},
    {{"BCOCOB", 97, 99, Numero}, 1},
    {{"AGECOB", 100, 104, Numero}, 0},
};

const TCampoBanco kSegmentoTFim[] = {
    {{"CODMOE", 131, 132, Numero}, 1},
    {{"TIPDOC", 133, 133, Numero}, 0},
    {{"DOCCLI", 134, 148, Texto}, 0},
    {{"NOMCLI", 149, 188, Texto}, 0},
    {{"NUMCON", 189, 198, Texto}, 1},
    {{"VLRTAR", 199, 213, Valor}, 0},
};

const TCampo kSegmentoU[] = {
    {"ACRESC", 18, 32, Valor}, {"VLRDES", 33, 47, Valor}, {"VLRABT", 48, 62, Valor}, {"VLRIOF", 63, 77, Valor},
    {"VLRPAG", 78, 92, Valor}, {"VLRCRE", 93, 107, Valor}, {"VLRO_D", 108, 122, Valor}, {"VLRO_C", 123, 137, Valor},
    {"DATOCO", 138, 145, Data}, {"DATCRE", 146, 153, Data},
};

template <size_t N>
void LeDoBanco(const QString& l, const TCampoBanco (&campos)[N], bool itau, QVariantMap& r)
{
    for (const TCampoBanco& c : campos)
        if (c.bancos == 0 || (c.bancos == 2) == itau)
            Le(l, c.campo, r);
}

} // namespace

// mid counts from 0, hence de - 1: positions 9 to 13 become mid(8, 5).
QString CampoRetorno240(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

QVariantMap LeSegmentoT240(const QString& l, int banco)
{
    const bool itau = banco == 341;
    QVariantMap r;
    LeDoBanco(l, kSegmentoT, itau, r);
    const QString digacc = CampoRetorno240(l, 105, 105);
    // An empty text, from a line shorter than 105 characters, is neither blank nor X and so raises
    // in LeNumero.
    if (digacc != QLatin1String(" ") && digacc.compare(QLatin1String("X"), Qt::CaseInsensitive) != 0)
        r[QStringLiteral("DIGACC")] = LeNumero(l, 105, 105);
    r[QStringLiteral("IDEEMP")] = CampoRetorno240(l, 106, 130).trimmed();
    LeDoBanco(l, kSegmentoTFim, itau, r);
    // Left untrimmed, so blanks inside the field keep their places: eight characters for Itaú, ten
    // for the others.
    r[QStringLiteral("MOTOCO")] = itau ? CampoRetorno240(l, 214, 221) : CampoRetorno240(l, 214, 223);
    return r;
}

QVariantMap LeSegmentoU240(const QString& l, int banco)
{
    QVariantMap r;
    for (const TCampo& c : kSegmentoU)
        Le(l, c, r);
    const bool quatro = banco == 341 || banco == 1;
    Le(l, {"CODO_S", 154, quatro ? 157 : 154, Texto}, r);
    Le(l, {"DATO_S", 158, 165, DataOpcional}, r);
    Le(l, {"VLRO_S", 166, 180, Valor}, r);
    Le(l, {"COMO_S", 181, 210, Texto}, r);
    Le(l, {"BCOCOR", 211, 213, Numero}, r);
    Le(l, {"NUMCOR", 214, 233, Texto}, r);
    return r;
}
