#pragma once
// TfrmMRDC: the MDI window of the daily cash summary map (component name "frmMRDC", menu
// Tesouraria > Caixa > "Mapa Resumo Diário"). Branch and day load (or start, in the cache)
// the map record; the number and the observation are typed; "&Imprimir" (F8) saves the record
// and prints rp_MRDC (TfrmRMRDC). Data in dmMRDC.
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZRichEdit;
class TdmMRDC;
class TRBPopupMenu;

class TfrmMRDC : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMRDC(QWidget* pai = nullptr, TdmMRDC* dm = nullptr);
    ~TfrmMRDC() override;
    TdmMRDC* Dm() const { return m_dm; }

    QComboBox* cb_filial;
    QDateEdit* cb_data;
    QLineEdit* ed_numero;
    // The observation, stored as the other notes of the program (RTF).
    TZRichEdit* re_observ;
    QPushButton* bt_Imprimir;
    QToolButton* bt_Modelos;
    TRBPopupMenu* RBPopupMenu;
    QAction* miPadrao;

    void cb_dataExit();
    void bt_ImprimirClick(const QString& modelo = QString());

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TdmMRDC* m_dm;
    bool m_mostrado = false;
};

extern TfrmMRDC* frmMRDC;
