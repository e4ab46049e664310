#pragma once
// The twin lookups of the partner register's pharmacy data: "Pesquisa Doenças" (Tfrmlccid,
// diseases of TV_CID by their CID code) and "Pesquisa Remédios" (Tfrmlcdro, medicines of
// TV_DRO by number). They hand their result over through the unit's globals, not through
// arguments:
//
//     if (frmlccid->ValidaCid(codigo))        // typed code: no window
//         row.DESCID = DescricaoCid;
//     if (frmlccid->Exibe() == QDialog::Accepted)   // the dialog, modal
//         row.CODCID = CodigoCid, row.DESCID = DescricaoCid;
//
// The globals change only on a successful validation or an OK choice. OK with no result
// closes the dialog as cancelled. A validation replaces and closes the query, so the next
// showing starts with an empty grid.
#include "ZVFAchaBase.h"

class QLineEdit;
class TZQuery;
class Tdmlccid;
class Tdmlcdro;

extern QString CodigoCid;
extern QString DescricaoCid;
extern int CodigoDroga;
extern QString DescricaoDroga;

// What the two dialogs share: two description filters, the search and the choice.
class TfrmLcDescricao : public TfrmAchaBase {
    Q_OBJECT
public:
    // The modal show; QDialog::Accepted when a row was chosen.
    int Exibe() { return ExibeDialogo(); }
    void btPesquisarClick() override;
    void btOKClick() override;

    QLineEdit* edInicia;
    QLineEdit* edContem;

protected:
    TfrmLcDescricao(QWidget* pai, TZQuery* consulta, const QString& tituloGrupo);
    bool ExisteChave() override { return false; }
    void GradeDuploClique() override;
    void FormShow() override;
    void FormClose() override {}
    // Enter in the grid is the OK action (closing as cancelled while there is no result).
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The current row into the globals.
    virtual void GuardaEscolha() = 0;
    // Both filters empty: trimmed (diseases) or as typed (medicines).
    virtual bool SemCondicao() const = 0;
    TZQuery* m_consulta;
};

class Tfrmlccid : public TfrmLcDescricao {
    Q_OBJECT
public:
    explicit Tfrmlccid(QWidget* pai = nullptr, Tdmlccid* dm = nullptr);
    ~Tfrmlccid() override;
    // The code as given; true when it exists (the globals then hold its row).
    bool ValidaCid(const QString& codigo);
    Tdmlccid* dm;

protected:
    void MontaSql() override;
    void GuardaEscolha() override;
    bool SemCondicao() const override;
};

class Tfrmlcdro : public TfrmLcDescricao {
    Q_OBJECT
public:
    explicit Tfrmlcdro(QWidget* pai = nullptr, Tdmlcdro* dm = nullptr);
    ~Tfrmlcdro() override;
    // The code as given; true when it exists (the globals then hold its row). A code that is
    // not a whole number does not exist.
    bool ValidaDroga(const QString& codigo);
    Tdmlcdro* dm;

protected:
    void MontaSql() override;
    void GuardaEscolha() override;
    bool SemCondicao() const override;
};

extern Tfrmlccid* frmlccid;
extern Tfrmlcdro* frmlcdro;
Tfrmlccid* CriaFrmlccid();
Tfrmlcdro* CriaFrmlcdro();
