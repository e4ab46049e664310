#pragma once
// TfreOrigemReservas: the documents that hold reservations of one grade item, embeddable in
// any window (the product history's "Origem das Reservas" page). One row per open quote item
// marked reserved (ZV_IOR.FLGEST 'R') and per sale item still holding a reserved quantity
// (ZV_IVE.LANEST 'R': pending less the part bound to a future delivery, above 0), both made
// after the configuration's IGNORA_RESERVA (01/01/1980 when empty); columns "Filial" (where
// the goods are held: FILRES, else the document's branch), "Reservado Desde", "Documento",
// "Tipo" ("Orçamento" or the sale's nature), "Quantidade" and "Cliente" (a person's first
// and last name, a company's name), by branch, date and document.
//
//     freOrigemReservas->ConsultaReservas(filmat, codmat, codcor, codtam);
//
// ConsultaReservas reports its own failure ("Não foi possível abrir a consulta. Erro: ...",
// logged) and ends with the silent abort (EAbort), which stops the host's action.
#include <QWidget>

class TZConnection;
class TZGrade;
class TZQuery;

class TfreOrigemReservas : public QWidget {
    Q_OBJECT
public:
    // No connection: the session's connection as it is when the query runs.
    explicit TfreOrigemReservas(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfreOrigemReservas() override;

    void ConsultaReservas(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam);

    TZQuery* qr_Consulta;
    TZGrade* gd_Dados;
};
