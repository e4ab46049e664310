#pragma once
// TfrmRemAGL, "Remessa BESC (AGL)": the BESC remittance file of one agent and branch; the
// rules and the file live in TdmRemAGL.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class TdmRemAGL;

class TfrmRemAGL : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRemAGL(QWidget* pai = nullptr, TdmRemAGL* dm = nullptr);
    ~TfrmRemAGL() override;
    TdmRemAGL* Dm() const { return m_dm; }

    QComboBox *cbFilial, *lcPortador;
    QLineEdit* ComboDir;
    QToolButton *sbExportar, *sbDir;
    QLabel* LabelArquivo;
    QProgressBar* pbProgresso;

    void lcPortadorChange();
    void ComboDirCustomDlg();
    void sbExportarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString SecaoIni() const;
    TdmRemAGL* m_dm;
    bool m_exportando = false;
};
