#pragma once
// TfrmDigitacaoAtacado: "Digitação Para Atacado". In wholesale typing mode the buyer types
// one code for a product and then the quantities of all its colours and sizes at once.
// DigitaGrade resolves the code (the supplier's own reference first, then grade reference,
// base reference, extra EAN and product code, never the configuration's auxiliary product)
// and answers:
//   nothing        no product matches, or the matrix was cancelled or left without quantity;
//   {""}           the code named one grade item: `codigo` now holds its reference REFPRO;
//   "REF;qtd;"...  one text per typed cell, colours by ORDDIV, sizes by ORDSUB, the quantity
//                  with the decimal comma.
// The matrix has one row per colour and one column "T_<size code>" per size; only the
// cells that exist as grade items are typed, an emptied cell counts 0.
#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class TVirtualTable;
class TZGrade;
class TZQuery;
class TZConnection;

class TdmDigitacaoAtacado : public QObject {
    Q_OBJECT
public:
    explicit TdmDigitacaoAtacado(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    TZQuery *qrDin_Busca, *qrTitulo, *qrDin_Consulta;
    TVirtualTable* qrDin_Grid;
    // The code's matches, in the order of the four sources.
    void Busca(const QString& codigo);
    // Sizes, matrix rows (0 where the colour and size exist, empty where not) and grade items.
    void MontaMatriz(const QString& filmat, const QString& codmat);

private:
    TZConnection* m_conexao;
};

class TfrmDigitacaoAtacado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDigitacaoAtacado(TdmDigitacaoAtacado* dm, QWidget* pai = nullptr);

    static std::optional<QStringList> DigitaGrade(QString& codigo, const QString& filfor, const QString& codfor,
                                                  const QString& tipfor, QWidget* pai = nullptr);

    QLabel *lbDESMAT, *lbESPMAT;
    TZGrade* grMatriz;
    QPushButton *btOk, *btCancelar;

    // Whether the cell of a colour row and a size column is a grade item.
    bool CelulaExiste(int linha, const QString& campo) const;
    // OK: the typed cells above 0 as entries; closes with OK when there is one.
    void OkClick();
    QStringList Resultado() const { return m_resultado; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AjustaCelula();
    TdmDigitacaoAtacado* m_dm;
    QStringList m_resultado;
};
