#pragma once
// TdmAusencias: the data of the absences (TfrmAusencias), created at start-up.
//
//     quDin_Ausencia  the absences found by the search (ZV_AUS with the user's nickname APEUSU
//                     and the duration as H:MM, QTDHORVIR); cached, written through
//                     UpdateSQLAusencia (eight columns; modify and delete by the old CODFIL
//                     and SEQUEN; the insert leaves SEQUEN to the database)
//     quUsuario       the users by nickname (the user pick list)
#include <QDate>
#include <QObject>

class TZELVARUpdateSQL;
class TZQuery;

class TdmAusencias : public QObject {
    Q_OBJECT
public:
    explicit TdmAusencias(QObject* owner = nullptr);
    ~TdmAusencias() override;

    TZQuery *quDin_Ausencia, *quUsuario;
    TZELVARUpdateSQL* UpdateSQLAusencia;

    void AbreUsuarios();
    // The list rebuilt and opened: of one user (when filUsu is given) and between two dates
    // (when both are valid; the first at 00:00:00, the last at 23:59:59); every value bound.
    void Pesquisa(const QString& filUsu, const QString& codUsu, const QDate& inicio, const QDate& fim);
    // Pending deletes, changes, inserts, or a row being edited.
    bool Alterado() const;
    // The pending changes in one transaction (the caller's when one is open): first every
    // deleted row, then the changed and inserted rows in list order. On failure the
    // transaction is rolled back, the error raised and the changes stay pending.
    void Grava();
    void FechaLista();
};

extern TdmAusencias* dmAusencias;
TdmAusencias* CriaDmAusencias();
