#pragma once
// "Pesquisa Grades": turns the code typed on an item line of an order or a goods receipt
// into a grade reference (REFPRO of ZV_GRA). Built on the search-dialog frame
// (ZVFAchaBase.h) for its keys and its script seam, without filters or search button.
// A code is resolved in this order:
//   1. the supplier's own reference (TFrmBuscaProdRef, ZVFLCPMR.h); an answer there ends
//      the call, a cancelled choice goes on;
//   2. one statement that looks for the code as grade reference, basic reference, extra
//      bar code and product code at once (TdmAchaRef, Zvdlcref.h);
//   3. nothing found: "Nenhum produto foi encontrado com este código!" and false;
//   4. one row naming one grade item: that item, without a dialog;
//   5. otherwise the first row's product is shown in the grade grid (divisions down,
//      subdivisions across); OK takes the item of the current cell, and is disabled on a
//      cell that names no item.
// LocalizaReferencia writes the reference back into the code; LocalizaReferencias adds it
// to the caller's list (the supplier step may add several) and may leave services out or
// take only services. The four datasets are closed before an entry returns.
#include "ZVFAchaBase.h"

#include "Zvdlcref.h"

class QLineEdit;

class TfrmAchaRef : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaRef(QWidget* pai = nullptr, TdmAchaRef* dm = nullptr);
    ~TfrmAchaRef() override;

    bool LocalizaReferencia(QString& codigo, const QString& filfor, const QString& codfor, const QString& tipfor);
    bool LocalizaReferencias(QStringList& lista, const QString& referencia, const QString& filfor, const QString& codfor,
                             const QString& tipfor, bool excluiServicos, bool somenteServicos, bool selecaoUnica);

    // The current cell of the grade grid names an existing grade item.
    static bool Encontrado();
    // The branch and code of the product in the grade grid.
    static QString FilialProduto();
    static QString CodigoProduto();

    void btOKClick() override;
    void btCancelaClick() { reject(); }
    void gd_ReferenciaCellChanged();

    TdmAchaRef* dm;
    QLineEdit* DBDESMAT;
    QLineEdit* DBESPMAT;
    QToolButton* btCancela;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void FormShow() override;
    void LinhaAlterada() override { gd_ReferenciaCellChanged(); }
    bool SegueCadaCelula() const override { return true; }

private:
    // Steps 2 to 5 of the resolution; the grade reference in `referencia`.
    bool Resolve(const QString& codigo, bool excluiServicos, bool somenteServicos, QString& referencia);
};

extern TfrmAchaRef* frmAchaRef;
TfrmAchaRef* CriaFrmAchaRef();
