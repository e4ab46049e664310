#pragma once
// The duplicate check of the rules of products unavailable for sale: a rule is its four
// class codes (empty for an open class); two rules with the same four codes are the same
// rule, wherever each was made.
#include <QString>
#include <QVector>
#include <array>

struct TRegraIndisp {
    std::array<QString, 4> codigos;
    std::array<QString, 4> nomes;
};

// "" when no rule repeats an earlier one; otherwise "As seguintes regras estão
// duplicadas:\r\n" and, for every repetition, its four class names ("Vazio" for an open
// class) joined by "  |  ", each line ended by "\r\n".
QString RegrasDuplicadas(const QVector<TRegraIndisp>& regras);
