#pragma once
// "Aplicando Script" (instance frmResultado, made at start-up and kept for the run): applies a
// list of SQL statements one after the other on the session's connection and reports each in
// its text area. No feature of the program fills the list or shows the window; a caller would
// fill Instrucoes() and show it, and "O&K" (or F12) runs them.
//
// A statement is the trimmed lines from the current one up to the first line holding a ";"
// (that line's last ";" removed), its lines joined by a blank; lines after the last ";" are a
// last statement; an empty statement runs nothing and counts as done. With "Parar na falha" the run stops silently at the first failing statement.
// There is no transaction: what ran before a failure stays.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTextEdit;
class TZQuery;

class TfrmResultado : public QWidget {
    Q_OBJECT
public:
    explicit TfrmResultado(QWidget* pai = nullptr);

    // The statement list, filled by the caller before the window is shown.
    QStringList& Instrucoes() { return m_instrucoes; }

    QTextEdit* RichEditResultado;
    QCheckBox* ckPararNaFalha;
    QPushButton* sbAplica;

    void sbAplicaClick();
    void AplicaScript();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Adiciona(const QString& texto);
    QStringList m_instrucoes;
    TZQuery* UsoGeral;
};

extern TfrmResultado* frmResultado;
