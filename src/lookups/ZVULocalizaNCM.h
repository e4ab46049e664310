#pragma once
// The NCM search of the configuration tables, as the registers call it:
//
//     QString ncm;
//     if (LocalizaNCM(typed, this, ncm)) ...     // the chosen code
//
// An 8-character code is cut to its first four characters; a code of one or two characters
// opens the search by genre (the chapters), a longer one or none the complete search. True
// with the chosen code when the user confirms; false with an empty code otherwise.
//
// The search window belongs to the NCM register; it installs itself with DefinePesquisaNCM
// and every caller reaches it through LocalizaNCM. While none is installed nothing is
// chosen (tests install a scripted answer).
#include <QString>
#include <functional>

class QWidget;

enum class TModoPesquisaNCM { Genero, Completo };

struct TPedidoPesquisaNCM {
    QString codigo;
    TModoPesquisaNCM modo = TModoPesquisaNCM::Completo;
    QWidget* chamador = nullptr;
};

// The search: true with the chosen code in `escolhido`.
using TPesquisaNCM = std::function<bool(const TPedidoPesquisaNCM& pedido, QString& escolhido)>;
void DefinePesquisaNCM(TPesquisaNCM pesquisa);

// The request a typed code makes (code cut, mode).
TPedidoPesquisaNCM PedidoPesquisaNCM(const QString& digitado, QWidget* chamador);
bool LocalizaNCM(const QString& digitado, QWidget* chamador, QString& escolhido);
