#pragma once
// Rules of the customer tools that need no window and no database: the follow-up rule and
// the row checks of the special prices, the row checks and key texts of the additional
// services, and the week grid of the delivery windows turned into stored windows.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>

// ---- special prices (ZV_PREXDIF)

// The follow-up days (DIAACP) against the consumption period (PERIOD): both zero pass; a
// positive value with the other not positive fails; two positive values pass when the
// larger is a whole multiple of the smaller.
bool MultiploAcompanhamentoValido(int diaacp, int period);

// One condition as the checks see it (null values as invalid variants / empty flags).
struct TCondicaoPreco {
    QDate datini, datfim;
    bool cliente = false, produto = false, qtdmin = false, apeacp = false;
    QVariant period, diaacp;
    // Inserted since the search.
    bool nova = false;
};
// True when the row may stay while another is added: dates, customer, product, minimum
// quantity, follow-up user, both day counts filled, the dates in order and the multiple rule.
bool CondicaoPrecoCompleta(const TCondicaoPreco& c);
// The save's lines for one row, each followed by a carriage return, in the order of the
// save.
QString ErrosCondicaoPreco(const TCondicaoPreco& c);
// The start-date line (with its carriage return) of a new row starting before `hoje`; the
// save adds these after every row's own lines.
QString ErroInicioVigencia(const TCondicaoPreco& c, const QDate& hoje);

// ---- additional services (ZV_SAD)

struct TServicoOferecido {
    QVariant codsad, filmat, valsad, persad;
    QString codseg;
};
// The first-pass message of a row ("" when it passes), in the order of the save.
QString ErroServicoOferecido(const TServicoOferecido& s);
// "CODFIL;" + SEQUEN right-aligned with blanks to 10 + ";": a row being deactivated.
QString ChaveServicoDesativado(const QString& codfil, const QString& sequen);
// The item and type of an active row: FILMAT, CODMAT, CODCOR, CODTAM and CODSAD joined.
QString ChaveItemServico(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam,
                         const QString& codsad);
// "- Produto: <reference> / Serviço: <type description>".
QString LinhaServicoDuplicado(const QString& refpro, const QString& dessad);

// ---- delivery windows (ZV_HRE)

struct TJanelaEntrega {
    int diasem = 0; // 0 Sunday .. 6 Saturday
    int horini = 0; // minutes after midnight
    int horfim = 0; // exclusive; 1440 for a run that reaches midnight
    bool operator==(const TJanelaEntrega& o) const = default;
};
// The week grid: marks[weekday][slot], slot 0 the quarter hour from 0:00.
using TMarcasSemana = std::array<std::array<bool, 96>, 7>;
// Each weekday's marks turned into maximal runs, weekday by weekday, top down.
QList<TJanelaEntrega> JanelasDasMarcas(const TMarcasSemana& marcas);
// A stored window falls on quarter hours: HORINI and HORFIM multiples of 15 (a HORFIM of
// 1439 read as the end of the day).
bool JanelaNosQuartos(int horini, int horfim);
