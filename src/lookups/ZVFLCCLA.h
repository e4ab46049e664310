#pragma once
// "Localização de " + the configured name of the classification: checks a classification
// key (branch CODFIL, sequence SEQUEN right-aligned with blanks to 10) and, when it does not
// exist, lets the user find one by description or external code. The outcome is the pair
// left in the arguments: the key found or chosen, or two empty texts. Every close runs the
// OK action first (closing with nothing chosen shows "Nenhuma Classificação foi
// selecionada"); every OK and every close closes the list.
#include "ZVFAchaBase.h"

class QComboBox;
class QLineEdit;
class Tdmlccla;

class Tfrmlccla : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit Tfrmlccla(QWidget* pai = nullptr, Tdmlccla* dm = nullptr);
    ~Tfrmlccla() override;
    void LocalizaClassificacao(QString& filial, QString& sequencia);
    void btPesquisarClick() override;
    void btOKClick() override;

    Tdmlccla* dm;
    QLineEdit* ed_descla;
    QLineEdit* ed_codext;
    QComboBox* cb_codfil;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

extern Tfrmlccla* frmlccla;
Tfrmlccla* CriaFrmlccla();
