#pragma once
// TfrmCambio ("Cadastro de Câmbio"): the value of each currency per day (ZV_CAM) in two views of
// the table. "Mensal": one currency, a month of day edits (29 to 31 as the month has them; all
// locked for the national currency, code 0); a typed day goes into the pending changes of the
// month, an emptied one drops its rate. "Diário": every currency of one day in a grid, after
// "&Pesquisar". "O&K" writes the view's pending changes in one transaction; "&Desfaz" drops them.
//
// Keys: Esc undoes (closes when "&Desfaz" is off), F12 saves, Enter moves to the next control;
// the full stop is refused (the decimal comma is typed).
#include <QDate>
#include <QVector>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TdmCambio;
class TZGrade;

class TfrmCambio : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCambio(QWidget* pai = nullptr);
    ~TfrmCambio() override;
    TdmCambio* Dm() const { return m_dm; }
    QDate DataMostrada() const { return m_data; }

    QTabWidget* pcCambio;
    QWidget *tsMensal, *tsDiario;
    QComboBox *cbMoeda, *cbMes;
    QSpinBox* seAno;
    QVector<QLineEdit*> meValor;  // meValor[0] is day 1
    QVector<QLabel*> lbDia;
    QDateEdit* dtdia;
    QWidget* UpDown1;
    QToolButton *btDiaAnterior, *btDiaSeguinte;
    QToolButton *BtnPesq, *bt_inc, *bt_del, *BtnDesfaz, *BtnOk;
    TZGrade* gd_diario;

    void CarregaMoedas();
    void CarregaMes();
    // One rate into the pending changes of the month: a text replaces or adds it, an empty one
    // drops it.
    void GravaCotacao(const QString& moeda, const QString& valor, const QDate& data);
    void cbMoedaCloseUp();
    void cbMesCloseUp();
    void seAnoChange();
    void meValorExit(QLineEdit* edit);
    void pcCambioChange();
    void dtdiaCloseUp();
    void BtnPesqClick();
    void bt_incClick();
    void bt_delClick();
    void BtnDesfazClick();
    // The save; false when the checks refused it or it failed (the changes stay pending).
    bool BtnOkClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaMensal();
    QWidget* MontaDiario();
    QWidget* MontaBotoes();
    void Conecta();
    QString MoedaEscolhida() const;
    bool DiarioAtivo() const;
    void HabilitaPesquisa(bool pesquisa);
    void cb_moeCloseUp();
    bool ConfereDia();
    void GravaEdicaoDoDia();

    TdmCambio* m_dm;
    QDate m_data;
};
