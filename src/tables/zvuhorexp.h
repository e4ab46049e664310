#pragma once
// The week of a branch's office hours as slots of L minutes (TfrmHorasExpediente): row r
// (1-based) covers the minutes L*(r-1) to L*r, columns 1 to 7 are Sunday to Saturday. The
// day has Trunc(1440 / L) slot rows, plus one ending at 24:00 when L does not divide it.
// Stored periods (ZV_EXP: weekday, first and last minute) mark the slots they touch, a
// period ending inside a slot marking that slot; each run of marked slots of a day gives one
// period back, its end capped at 1439 (a period until midnight).
#include <QString>
#include <QVector>

struct TPeriodoExpediente {
    int diaSemana = 0; // 0 Sunday .. 6 Saturday
    int horaInicio = 0;
    int horaFim = 0;
    bool operator==(const TPeriodoExpediente& o) const
    {
        return diaSemana == o.diaSemana && horaInicio == o.horaInicio && horaFim == o.horaFim;
    }
};

class TQuadroExpediente {
public:
    // minutos: the slot length (5 to 480).
    explicit TQuadroExpediente(int minutos = 30);
    int Intervalo() const { return m_intervalo; }
    int Linhas() const { return m_linhas; }
    // "8:00 - 8:30"; the extra row ends at "24:00".
    QString Rotulo(int linha) const;
    bool Marcado(int linha, int coluna) const;
    void Marca(int linha, int coluna, bool marca);
    void MarcaTodos(bool marca);
    int ContaMarcados() const;
    // Marks the slots of stored periods (the marks already made stay).
    void CarregaPeriodos(const QVector<TPeriodoExpediente>& periodos);
    // One period per run of marked slots, Sunday to Saturday, top to bottom.
    QVector<TPeriodoExpediente> Periodos() const;

private:
    int m_intervalo;
    int m_linhas;
    QVector<bool> m_marcas; // (linha - 1) * 7 + (coluna - 1)
};

// The headers of the grid's columns: "Inicio - Final", " Dom" ... " Sáb".
QStringList CabecalhosExpediente();
// True when a stored period starts and ends on slot borders of length L (1439 counting as
// 1440): what the coherence query of the window asks the database.
bool PeriodoCoerente(int horaInicio, int horaFim, int minutos);
