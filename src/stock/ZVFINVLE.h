#pragma once
// TfrmInventarioLegal: the MDI window "Inventário Legal" (opened as "frmInventarioLegal" by
// the menu action acInvLeg, permission 172). The user gives the date and the branch, may
// keep only products with a cost above zero and chooses the average cost with or without
// recoverable taxes; "&Imprimir" (F8) brings the branch's average costs up to date and
// previews the legal inventory book (built-in layout, "Padrão", or an INVLEGAL template of
// the button's menu). Esc closes the window.
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TRBPopupMenu;
class TdmInventarioLegal;

class TfrmInventarioLegal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInventarioLegal(QWidget* pai = nullptr, TdmInventarioLegal* dm = nullptr);
    ~TfrmInventarioLegal() override;

    TdmInventarioLegal* Dm() const { return m_dm; }
    QDateEdit* edData;
    QComboBox* cbFilial;
    QCheckBox* chCusto;
    QRadioButton *rbSim, *rbNao;
    QPlainTextEdit* mmAviso;
    QToolButton* btImprime;
    TRBPopupMenu* pmImprime;
    QAction* Padrao;

    // The note's lines, as shown.
    static QStringList LinhasAviso();
    void btImprimeClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Imprime();
    TdmInventarioLegal* m_dm;
    bool m_mostrada = false;
    QString m_modelo;
};
