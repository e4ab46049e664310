#pragma once
// "Validação de Documento": before a new partner is registered, the user types its
// document number and country of origin; the dialog checks the number (CPF or CNPJ check
// digits for Brazil, 5 to 20 characters for another country), finds a partner that already
// holds it, and can fetch the registration data through "Consulta Documento".
//
//     QString filial, codigo, numero;
//     frm->ValidaDocumento(filial, codigo, numero);   // numero empty: cancelled
//     if (!codigo.isEmpty()) abreParceiro(filial, codigo); else novo(frm->ResultadoCPF...)
//
// It lives for the whole run (CriaFrmValidaDocumento) and keeps its last results, copies
// made through the JSON helpers, until the next query.
#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TConsultaCNPJ;
class TConsultaCPF;

class TfrmValidaDocumento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmValidaDocumento(QWidget* pai = nullptr);
    ~TfrmValidaDocumento() override;

    // On OK the existing partner's key (empty when none) and the typed number; on cancel
    // an empty number.
    void ValidaDocumento(QString& filial, QString& codigo, QString& numero);
    // True when the chosen country of origin is not Brazil ("1058").
    bool PaisEstrangeiro() const;

    QString Filial;
    QString Codigo;
    std::unique_ptr<TConsultaCNPJ> ResultadoCNPJ;
    std::unique_ptr<TConsultaCPF> ResultadoCPF;

    QLineEdit* edNUMDOC;
    QComboBox* cb_PaisOrigem;
    QPushButton* bt_ConsultaDocumento;
    QPushButton* bt_Ok;
    QPushButton* bt_Cancelar;

    void FormShow();
    void cb_PaisOrigemChange();
    // True when the number is valid for the chosen country.
    bool NumeroValido() const;
    void bt_OkClick();
    void bt_ConsultaDocumentoClick();

    // Seam for tests: runs once the dialog is shown (type and press, then return).
    static std::function<void(TfrmValidaDocumento&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern TfrmValidaDocumento* frmValidaDocumento;
TfrmValidaDocumento* CriaFrmValidaDocumento();
