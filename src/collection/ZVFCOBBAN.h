#pragma once
// TfrmCobBan, "Importar Cobrança Bancária": reads a bank's CNAB 240 return file into the
// return tables (TdmCobBan); shown modally by the title maintenance window.
#include <QDialog>

class QLineEdit;
class QProgressBar;
class QToolButton;
class TdmCobBan;
class TZConnection;

class TfrmCobBan : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCobBan(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    TdmCobBan* Dm() const { return m_dm; }

    QLineEdit* ComboArq;
    QToolButton *sbArquivo, *buLer;
    QProgressBar* pbProgresso;

    void buLerClick();
    // Leaving the path: OK only for a file that exists.
    void ComboArqExit();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
public slots:
    void done(int resultado) override;

private:
    QString SecaoIni() const;
    TdmCobBan* m_dm;
    bool m_lendo = false;
};
