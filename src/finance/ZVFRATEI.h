#pragma once
// The default apportionment dialogs of a managerial account, opened by the chart-of-accounts
// manager for its current account:
//   TfrmRateioPlanoContas  "Rateio de Plano de Contas"        cost centres
//   TfrmRateioCtaxDctr     "Rateio para unidade de negócios"  business units
// Both are a TfrmRateioConta over their data module (TdmRateioConta): the account's rows with a
// name chosen from the list and a percentage, "Inclui"/"Exclui" in the cache, "O&K" (F12) checks
// the rows (duplicate, empty name, empty percentage; the sum is free) and writes them in one
// transaction, "&Desfaz" (Esc) reloads them after a question; closing with changes asks to save.
#include <QDialog>
#include <QString>

class QToolButton;
class TZGrade;
class TdmRateioConta;

class TfrmRateioConta : public QDialog {
    Q_OBJECT
public:
    // The texts that tell the two dialogs apart.
    struct TTextos {
        const char* titulo;
        const char* nomeForm;
        const char* colunaNome;
        const char* duplicado;
        int tipoDuplicado;  // 1 warning, 2 information
        const char* nomeInvalido;
        bool rodapeComDecimais;
    };
    TfrmRateioConta(QWidget* pai, TdmRateioConta* dm, const TTextos& textos, const QString& codfil, const QString& sequen,
                    const QString& tipcta);
    ~TfrmRateioConta() override;
    TdmRateioConta* Dm() const { return m_dm; }

    TZGrade* grid;
    QToolButton *btAdiciona, *btExclui, *btDesfaz, *btOK;

    void btAdicionaClick();
    void btExcluiClick();
    // False when a check refused the rows or the save failed (the dialog stays open).
    bool btOKClick();
    void btDesfazClick();
    // The footer as shown.
    QString Rodape() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void gridFieldChanged(int linha, int coluna, const QVariant& anterior);
    void gridUpdateFooter();
    bool Alterado() const;
    TdmRateioConta* m_dm;
    TTextos m_textos;
    QString m_codfil, m_sequen, m_tipcta;
    bool m_mudando = false;
    bool m_gravou = false;
};

class TfrmRateioPlanoContas : public TfrmRateioConta {
    Q_OBJECT
public:
    TfrmRateioPlanoContas(QWidget* pai, const QString& codfil, const QString& sequen, const QString& tipcta);
};

class TfrmRateioCtaxDctr : public TfrmRateioConta {
    Q_OBJECT
public:
    TfrmRateioCtaxDctr(QWidget* pai, const QString& codfil, const QString& sequen, const QString& tipcta);
};
