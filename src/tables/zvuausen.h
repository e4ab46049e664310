#pragma once
// The rules of the absences (TfrmAusencias): the duration typed as hours and minutes, and
// the checks of the rows before a save, collected in one text.
#include <QDate>
#include <QString>
#include <QVector>

// The typed duration normalised ("2" -> "2:00", ":5" -> "0:50") and its minutes; ok false
// when the text holds something that is not a number.
struct TDuracaoAusencia {
    QString texto;
    int minutos = 0;
    bool ok = false;
};
TDuracaoAusencia NormalizaDuracaoAusencia(const QString& digitado);
// What the grid's duration cell accepts while typing: up to three digits, then optionally a
// colon and up to two digits.
QString PadraoDuracaoAusencia();

struct TLinhaAusencia {
    QString apelido;
    QString horas; // the duration as shown (H:MM)
    QString motivo;
    QDate data;
    QString filUsu, codUsu;
    bool alteradaNaSessao = false; // changed or inserted since the list was read
};

// The error text of the checks (empty: the rows may be saved). Every message is preceded by
// a line feed and a carriage return. podeTodos: the user holds permission 125.
QString ConfereAusencias(const QVector<TLinhaAusencia>& linhas, bool podeTodos, const QString& filUsuario,
                         const QString& codUsuario);
