#pragma once
// The grade search as feature windows call it: find a grade item by a key (a reference),
// with the goods or the services filter of the caller, and get the chosen reference back.
//
//     QString chave = referenciaDigitada;
//     TFiltroBuscaGrade filtro;
//     filtro.Servicos = ehServico;
//     filtro.Produtos = !ehServico;
//     if (LocalizaGrade(chave, filtro)) { ... chave holds the chosen reference ... }
//     CancelaBuscaGrade();                     // the caller closes the search in every case
//
// True: `chave` holds the reference of an existing grade item (the key passed when it
// already named one, or the row chosen). False: the search was cancelled and `chave` is as
// passed. The grade search dialog registers itself here (DefineBuscaGrade) when it is part
// of the program; tests and runs without a person register a script the same way. With
// nothing registered the search answers false at once (as a cancel).
#include <QString>
#include <functional>

struct TFiltroBuscaGrade {
    bool Servicos = false; // only services (TIPPRO "1")
    bool Produtos = false; // only goods
};

using TBuscaGrade = std::function<bool(QString& chave, const TFiltroBuscaGrade& filtro)>;

bool LocalizaGrade(QString& chave, const TFiltroBuscaGrade& filtro);
// Closes the search (its results and filters are dropped); nothing without one.
void CancelaBuscaGrade();
// Registers the search (null: none); `cancela` runs on CancelaBuscaGrade.
void DefineBuscaGrade(TBuscaGrade busca, std::function<void()> cancela = nullptr);
