#pragma once
// TfreSaldoNatureza: the quantities of one grade item bound to future deliveries, per branch
// and sale nature, embeddable in any window (the product history's "Por Natureza" page, the
// stock balance's "Pendente por Natureza"). Above, "Em trânsito:" (the item's goods on their
// way between branches, SALDOEMTRANSITO over every branch and stock kind); below, one row per
// branch and nature (natures with a delivery nature NATFUD) with one column T_<kind> per
// active stock kind (a kind -1 gives T__1), titled with the kind's description, holding
// SALDOVINCULOFUTURO for that branch, nature and kind. Rows without any quantity above 0
// are left out; an item without active stock kinds shows no row.
//
//     freSaldoNatureza->ConsultaSaldos(referencia);
//
// The host closes qr_ConsultaFinal, qr_Item and qr_PrimeiraDimensao when it resets; a new
// ConsultaSaldos reads everything again. Errors of the queries reach the caller.
#include <QHash>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class TZConnection;
class TZVinculoCampo;
class TZGrade;
class TZQuery;

class TfreSaldoNatureza : public QWidget {
    Q_OBJECT
public:
    // No connection: the session's connection as it is when the queries run.
    explicit TfreSaldoNatureza(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfreSaldoNatureza() override;

    void ConsultaSaldos(const QString& referencia);
    // Titles of the grid: "Filial", "Natureza" and the description of each kind's column.
    void AjustaTitulos();

    TZQuery* qr_Item;
    TZQuery* qr_PrimeiraDimensao;
    TZQuery* qr_ConsultaFinal;
    QLineEdit* edTransito;
    TZGrade* gd_Saldos;

private:
    // The columns T_<kind> of the last query, in order, and their kinds' descriptions.
    QStringList m_colunas;
    QHash<QString, QString> m_titulos;
    TZVinculoCampo* m_transito;
};
