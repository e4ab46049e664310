#pragma once
// TfreLotes: the lots of one grade item, embeddable in any dialog (the grade-item search
// shows it under its result; the grade-reference search too). Above, the item's active
// lots with their supplier ("&1 - Lote"); below, the balances of the current lot per branch
// and sub-stock ("&2 - Saldo do Lote"), following the lot row.
//
//     freLotes1->MostraLotes(filmat, codmat, codcor, codtam);
//
// "Desconsiderar lotes com saldo zerado ou negativo" (ticked at start) hides, in memory and
// at once, the lots whose balances add up to zero or less. MostraLotes reports its own
// failure ("Não foi possível abrir a consulta. Erro: ...") and ends with the silent abort
// (EAbort); a failure of the balance query reaches the caller.
#include <QWidget>

class QCheckBox;
class TZConnection;
class TZGrade;
class TZQuery;

class TfreLotes : public QWidget {
    Q_OBJECT
public:
    explicit TfreLotes(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfreLotes() override;

    void MostraLotes(const QString& filmat, const QString& codmat, const QString& codcor, const QString& codtam);
    // The balances of the current lot (run by every row change of the lots).
    void MostraSaldoLote();
    void GridLotesRowChanged() { MostraSaldoLote(); }
    void ck_SomenteSaldoPositivoClick();

    TZQuery* qr_Lote;
    TZQuery* qr_SaldoLote;
    QCheckBox* ck_SomenteSaldoPositivo;
    TZGrade* GridLotes;
    TZGrade* GridSaldo;

private:
    bool m_carregando = false;
};
