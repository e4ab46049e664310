#pragma once
// "Localizar Municípios": finds a municipality of ZV_MUN by name, postal code or state and
// answers its code. Simpler than the other searches: there is no direct lookup and nothing
// is remembered; the dialog is always shown and answers "0" when nothing was chosen.
//
//     QString codigo;
//     frmLocalizaMunicipios->LocalizarMunicipios(codigo);   // "0" or the chosen CODIGO
//
// Enter anywhere (a filter field, the grid) is OK; Esc closes with "0". Messages are plain
// boxes. The filters and the last result stay in the form between calls.
#include "ZVFAchaBase.h"

class QLineEdit;
class TdmLocalizaMunicipios;

class TfrmLocalizaMunicipios : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmLocalizaMunicipios(QWidget* pai = nullptr, TdmLocalizaMunicipios* dm = nullptr);
    ~TfrmLocalizaMunicipios() override;

    void LocalizarMunicipios(QString& codigo);
    void btPesquisarClick() override;
    void btOKClick() override;

    TdmLocalizaMunicipios* dm;
    QLineEdit *edCEP, *edUF, *EdNome, *EdContem;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString m_resultado = QStringLiteral("0");
    bool m_confirmado = false;
};

extern TfrmLocalizaMunicipios* frmLocalizaMunicipios;
TfrmLocalizaMunicipios* CriaFrmLocalizaMunicipios();
