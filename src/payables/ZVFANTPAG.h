#pragma once
// TfrmAntecipacoes "Antecipações": an advance paid to a partner, recorded as one entry of the
// partner's current account with the value negative, "ANTECIPACAO", the chosen account type
// and bearer and a free remark (TdmAntecipacoes, ZVDANTPAG.h). "O&K" (F12) saves, "&Desfaz"
// clears; Esc clears a window whose fields pass the checks and closes any other. Every save,
// successful or not, ends with the fields cleared, except a refused one.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TdmAntecipacoes;
struct TAntecipacao;

class TfrmAntecipacoes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAntecipacoes(QWidget* pai = nullptr, TdmAntecipacoes* dm = nullptr);
    ~TfrmAntecipacoes() override;

    TdmAntecipacoes* dm;
    QComboBox* edParceiroFilial;
    QLineEdit* edParceiroCodigo;
    QToolButton* edParceiroCodigoBotao;
    QLineEdit* edNomCli;
    QComboBox* cbTipoCC;
    QComboBox* cbPortador;
    QLineEdit* edValor;
    QPlainTextEdit* mmObservacao;
    QPushButton* btDesfaz;
    QPushButton* btOk;

    void edParceiroCodigoCustomDlg();
    void btDesfazClick();
    // The save; true when the entry was written.
    bool btOkClick();
    QString ValidaDados() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void edParceiroCodigoExit();
    void BuscaParceiro(const QString& filial, const QString& codigo);
    TAntecipacao Dados() const;
    bool m_mostrado = false;
    bool m_parceiroEncontrado = false;
};
