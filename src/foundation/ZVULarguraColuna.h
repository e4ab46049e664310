#pragma once
// The most characters a text field takes as it is typed: the Size the program gave the field,
// else the width of its column as the server reported it when the dataset opened (VARCHAR(n),
// CHAR(n)); 0 for no limit.

class TZField;

int LarguraColuna(const TZField& f);
// The dataset's property that keeps its text columns' widths (name in upper case -> width).
inline constexpr const char* PropriedadeLarguras = "LargurasColunas";
