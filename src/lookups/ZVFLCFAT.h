#pragma once
// "Pesquisa títulos a Pagar": finds purchase documents that stand as payables (TV_PESFAT)
// on the search-dialog frame of TfrmAchaBase (ZVFAchaBase.h). It is driven by a criteria
// object (TAchaFat, ZVUAchaFat.h) that the caller clears, fills, passes and reads back:
//   PesquisaFatura  searches at once; one document (Situacao not 0) answers silently, the
//                   dialog shows for several, for a cancelled one (the cancelled-document
//                   treatment: OK keeps it, "Novo" asks for a new one) or when Situacao was 0;
//   AbrePesquisa    always shows the dialog, on the session's purchase period.
// The state of the search and the chosen document come back in the object.
//
// Multi-selection: while the supplier-invoice register exists (DefineRegistroFaturas) and
// the context is "COM", the grid shows a tick column and OK appends every ticked purchase
// to the register's purchase list instead of filling the object (a cancelled first row
// makes the tick column read-only: only a single cancelled purchase reaches the list).
#include "ZVFAchaBase.h"

#include "ZVDLCFAT.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TAchaFat;

// The supplier-invoice register as this search sees it: its flag for choosing several
// purchases and its purchase list (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT,
// TIPNOT, FLGEST; reopened empty, then appended to). The register sets it while its window
// exists and clears it when the window goes.
struct TRegistroFaturas {
    bool IncluindoDocumentos = false;
    TZQuery* qrListaCompras = nullptr;
};
void DefineRegistroFaturas(TRegistroFaturas* registro);
TRegistroFaturas* RegistroFaturas();

class TfrmAchaFat : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaFat(QWidget* pai = nullptr, TdmAchaFat* dm = nullptr);
    ~TfrmAchaFat() override;

    bool PesquisaFatura(TAchaFat* param);
    void AbrePesquisa(TAchaFat* param);
    void PreencheClasseTAchaFat();

    // Multi-selection; setting it sets the register's flag as well.
    bool MultiplaSelecao() const { return TfrmAchaBase::MultiplaSelecao(); }
    void DefineMultiplaSelecaoFatura(bool multipla);
    TAchaFat* Param() const { return m_param; }
    // The modal result of the last show (QDialog::Accepted on OK or Novo).
    bool ConfirmouOK() const { return m_ok; }

    void btPesquisarClick() override;
    void btOKClick() override;
    void btNovoClick();

    TdmAchaFat* dm;
    QWidget* pnFiltrosFatura;
    QLabel* lbAviso;
    QCheckBox* CheckBoxFor;
    QComboBox* edFilFor;
    QLineEdit* ComboDlgFor;
    QToolButton* btBuscaFor;
    QLineEdit* DBNOMFOR;
    QCheckBox *CheckBoxEnt, *CheckBoxAbe, *CheckBoxCan;
    QCheckBox* chkCompra;
    QDateEdit *edInicial, *edFinal;
    QCheckBox* chkVencimento;
    QDateEdit *edIniVEN, *edFinVEN;
    QLineEdit* EdCodAvu;
    QCheckBox* ck_Pagamento;
    QDateEdit *dt_PagamentoInicial, *dt_PagamentoFinal;
    QToolButton* btNovo;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void LinhaAlterada() override;
    void GradeDuploClique() override { btOKClick(); }
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void AjustaFornecedor();
    void SaiCodigoFornecedor();
    void BuscaFornecedor();
    void MostraPainel(bool mostra);
    // The result is open and holds rows.
    bool TemResultado() const;
    // "Novo" is enabled exactly while the current row is a cancelled document.
    void AtualizaNovo();
    void AplicaColunas();
    TFiltroFatura FiltroDialogo() const;
    TAchaFat* m_param = nullptr;
    QString m_origem;
    QStringList m_colunas;
    bool m_ok = false;
    bool m_mostrar = false;
};

extern TfrmAchaFat* frmAchaFat;
TfrmAchaFat* CriaFrmAchaFat();
