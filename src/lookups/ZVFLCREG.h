#pragma once
// Three searches kept ready for the partner-relations windows: "Pesquisa Registro" (a
// partner's registration or serial number, ZV_REG), "Pesquisa Questionário" (ZV_QUE) and
// "Pesquisa perguntas" (ZV_PER). They have no entry method: a caller shows one modally and,
// when it answers QDialog::Accepted, reads the chosen key from it:
//
//     if (frmAchaQue->Exibe() == QDialog::Accepted)
//         fil = frmAchaQue->ChaveEscolhida()[0], cod = frmAchaQue->ChaveEscolhida()[1];
//
// Keys: CODFIL and SEQUEN of the registration; FILQUE and CODQUE; FILPER and CODPER. The
// questionnaire and question searches start each use without a result.
#include "ZVFAchaBase.h"

class QAbstractItemDelegate;
class QDateEdit;
class QLineEdit;
class TdmAchaRegistro;
class TdmAchaQue;
class TdmAchaPergunta;

class TfrmAchaRegistro : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaRegistro(QWidget* pai = nullptr, TdmAchaRegistro* dm = nullptr);
    ~TfrmAchaRegistro() override;
    int Exibe() { return ExibeDialogo(); }

    TdmAchaRegistro* dm;
    QLineEdit *edNomeInicia, *edNomeContem, *edSobreInicia, *edSobreContem, *edDocPar;

protected:
    bool ExisteChave() override { return false; }
    bool VerificaFiltros() override;
    bool BuscaDemorada() override;
    void MontaSql() override;
    void FormShow() override;
};

class TfrmAchaQue : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaQue(QWidget* pai = nullptr, TdmAchaQue* dm = nullptr);
    ~TfrmAchaQue() override;
    int Exibe() { return ExibeDialogo(); }
    void btOKClick() override;

    TdmAchaQue* dm;
    QDateEdit *DtInicio, *Dtfim;
    QLineEdit *Eddescricao, *EddescricaoCom;

protected:
    bool ExisteChave() override { return false; }
    bool VerificaFiltros() override;
    void MontaSql() override;
    void FormShow() override;
    void FormClose() override;
};

class TfrmAchaPergunta : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaPergunta(QWidget* pai = nullptr, TdmAchaPergunta* dm = nullptr);
    ~TfrmAchaPergunta() override;
    int Exibe() { return ExibeDialogo(); }
    void btPesquisarClick() override;

    TdmAchaPergunta* dm;
    QLineEdit *edTitInicia, *edTitContem, *edPerInicia, *edPerContem, *edComInicia, *edComContem;

protected:
    bool ExisteChave() override { return false; }
    bool VerificaFiltros() override;
    void MontaSql() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Shows the rich-text columns of the result as their text.
    QAbstractItemDelegate* m_textoRico = nullptr;
};

extern TfrmAchaRegistro* frmAchaRegistro;
extern TfrmAchaQue* frmAchaQue;
extern TfrmAchaPergunta* frmAchaPergunta;
TfrmAchaRegistro* CriaFrmAchaRegistro();
TfrmAchaQue* CriaFrmAchaQue();
TfrmAchaPergunta* CriaFrmAchaPergunta();
