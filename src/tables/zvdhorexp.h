#pragma once
// TdmHorasExpediente: the data of the office hours (TfrmHorasExpediente), created at start-up.
//
//     qrExpediente  the periods of one branch (ZV_EXP, parameter FILIAL) by weekday and start;
//                   cached, written through upExpediente (insert leaves SEQUEN to the database)
//     qrCoerencia   for every stored period of the branch, how far its start and end lie from
//                   the slot borders of a length
//     qrDiasUteis   the database's refresh of the branch's working days
//     vtHoras       the week shown in the grid: HORARIO (the slot's label) and D1 to D7
//                   (Sunday to Saturday), "M" for a marked slot
#include "zvuhorexp.h"

#include <QObject>
#include <QVector>

class TVirtualTable;
class TZELVARUpdateSQL;
class TZQuery;

class TdmHorasExpediente : public QObject {
    Q_OBJECT
public:
    explicit TdmHorasExpediente(QObject* owner = nullptr);
    ~TdmHorasExpediente() override;

    TZQuery *qrExpediente, *qrCoerencia, *qrDiasUteis;
    TZELVARUpdateSQL* upExpediente;
    TVirtualTable* vtHoras;

    // False when a stored period of the branch does not start or end on a slot border.
    bool DivisaoCoerente(const QString& filial, int minutos);
    // The stored periods of the branch (qrExpediente is left open on them).
    QVector<TPeriodoExpediente> LePeriodos(const QString& filial);
    // Replaces every period of the branch with those given and refreshes its working days,
    // in one transaction. On failure it is rolled back, the cached changes are dropped and
    // the error raised.
    void GravaExpediente(const QString& filial, const QVector<TPeriodoExpediente>& periodos);
    // InsereDiasUteisFilial for the branch (bound); its answer is not read.
    void AtualizaDiasUteis(const QString& filial);
    // The grid's table filled from the week.
    void MostraQuadro(const TQuadroExpediente& quadro);
    void Fecha();
};

extern TdmHorasExpediente* dmHorasExpediente;
TdmHorasExpediente* CriaDmHorasExpediente();
