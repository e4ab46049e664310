#pragma once
// TdmInventarioLegal: the data of the legal inventory book (TfrmInventarioLegal).
//   qrFilial  the branch row of TD_FIL with the state registration (INSEST) of the branch's
//             own partner record (code "     0"), the book's date (DATA) and the CNPJ
//             written 00.000.000/0000-00 (CNPJ, calculated);
//   qrTotal   TOTAL: the grade items with a ZV_IUF row for the branch's state and special
//             regime;
//   qrLivro   the book's rows: one per such grade item, item types '07' and '08' left out,
//             ordered by NOMPRO, with CUSTOMEDIO's quantity (truncated to 3 decimals), total
//             (2) and unit cost (4) of the chosen kind. The branch and the date are bound.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

// The CNPJ digits written 00.000.000/0000-00 (other texts as they are).
QString FormataCnpj(const QString& cnpj);

class TdmInventarioLegal : public QObject {
    Q_OBJECT
public:
    explicit TdmInventarioLegal(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmInventarioLegal() override;

    TZQuery *qrFilial, *qrTotal, *qrLivro;

    // Opens the three queries for the branch and date; comImpostos: the costs with
    // recoverable taxes (kinds 4 and 5), else without (2 and 3); somenteComCusto keeps the
    // rows whose quantity, unit and total cost are all above 0.
    void Abre(const QString& filial, const QDate& data, bool comImpostos, bool somenteComCusto);
    void Fecha();

private:
    TZConnection* m_conexao;
};
