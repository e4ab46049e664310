#pragma once
// "Pesquisa de Produtos Similares": the grade items registered as similar to one grade
// item, one of which the user picks. It follows the search-dialog contract (ZVFAchaBase.h)
// with no filters and no direct lookup: the dialog always shows, also with an empty list.
//
//     QString similar;
//     if (FrmAchaSimilar->LocalizaSimilar(referencia, similar)) { ... similar's REFPRO ... }
#include "ZVFAchaBase.h"

class TdmAchaSimilar;

class TFrmAchaSimilar : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TFrmAchaSimilar(QWidget* pai = nullptr, TdmAchaSimilar* dm = nullptr);
    ~TFrmAchaSimilar() override;
    bool LocalizaSimilar(const QString& referencia, QString& similar);
    TdmAchaSimilar* dm;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void FormShow() override;
    void FormClose() override;
};

extern TFrmAchaSimilar* FrmAchaSimilar;
TFrmAchaSimilar* CriaFrmAchaSimilar();
