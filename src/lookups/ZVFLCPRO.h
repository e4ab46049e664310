#pragma once
// "Pesquisa produtos": finds products (ZV_PRO, key FILMAT + CODMAT) for the product register,
// purchases, labels, pricing and the other windows; follows the search-dialog contract of
// TfrmAchaBase (ZVFAchaBase.h).
//   LocalizaProduto(fil, cod, excluiServicos, somenteServicos): a typed key that exists is
//     accepted at once (the type flags are not applied to it); otherwise the filters are
//     prepared ("Não foi possível preparar os filtros." and the silent abort when they
//     cannot be) and the dialog runs; OK writes the chosen key back. The flags stay for the
//     next searches, also for SelecionaProdutos.
//   ExisteProduto(fil, cod): the direct lookup alone.
//   SelecionaProdutos(lista): ticking mode; OK fills the list with the basic reference
//     (REFBAS) of every ticked row in grid order, duplicates kept.
// "Mostra Saldo de Estoque." shows, under the grid, the stock per active branch and sub-stock
// of a grade reference of the current product, following the row.
// "de Grade" and "de Venda" (reference mode) exclude each other and hide the other filters;
// only the situation, "Estoque Positivo" and the type flags still apply then.
// The filter contents stay from one call to the next; only the grid layout is remembered,
// per user (or the user's template user) and mode.
#include "ZVFAchaBase.h"

#include "ZVDLCPRO.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSplitter;
class TGradeSaldo;
class QTabWidget;

class TfrmAchaPro : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaPro(QWidget* pai = nullptr, TdmAchaPro* dm = nullptr);
    ~TfrmAchaPro() override;

    bool LocalizaProduto(QString& filial, QString& codigo, bool excluiServicos = false, bool somenteServicos = false);
    bool ExisteProduto(const QString& filial, const QString& codigo);
    bool SelecionaProdutos(QStringList& lista);

    // The filters as the controls hold them.
    TFiltroProduto Filtro() const;
    bool ExcluiServicos() const { return m_excluiServicos; }
    bool SomenteServicos() const { return m_somenteServicos; }
    // The grid layout section for a nickname in the current mode.
    QString SecaoLayout(const QString& apelido) const;

    void btPesquisarClick() override;
    void bt_MarcaTodosClick() { MarcaLinhas(1); }
    void bt_DesmarcaTodosClick() { MarcaLinhas(0); }
    void bt_InvSelecaoClick() { MarcaLinhas(2); }
    void btOKClick() override;
    // Shows or hides the stock balance of the current product.
    void bt_MostraSaldoClick();

    TdmAchaPro* dm;
    QTabWidget* pcFiltros;
    QWidget *tsGeral, *tsOutros, *tsGrade;
    QGroupBox *gbRefBas, *gbNome, *gbEspec, *gbMarca, *rgSituacao, *gbOutros, *gbFornecedor, *gbGrade, *gbPalavras;
    QCheckBox* ckREFBAS;
    QLineEdit* edREFBAS;
    QLineEdit *edNomeInicia, *edNomeContem, *edEspInicia, *edEspContem, *edMarcaInicia, *edMarcaContem;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    std::array<QCheckBox*, 4> ckClass;
    std::array<QComboBox*, 4> cbClass;
    QCheckBox* ckDepart;
    QComboBox* cbDepart;
    QCheckBox* CheckBoxMarca;
    QComboBox* edMarcaFil;
    QLineEdit* ComboDlgMarca;
    QLabel* DBNOMMAR;
    QCheckBox* ck_cla;
    QComboBox* cb_filcla;
    QLineEdit* cb_seqcla;
    QLabel* lbDescla;
    QCheckBox* ck_lpc;
    QComboBox* cb_lpc;
    QCheckBox* ckEstoquePositivo;
    QCheckBox* CheckBoxRef;
    QLineEdit* edRefPro;
    QCheckBox* ckREFEAN;
    QLineEdit* edRefEan;
    QLineEdit* edPalavras;
    QCheckBox* ckGrafia;
    QLineEdit *edDivisao, *edSubdivisao;
    QCheckBox* ckFornecedor;
    QComboBox* cbFilFor;
    QLineEdit* edCodFor;
    QLabel *DBNOMCLI, *DBULTNOM;
    QToolButton *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_InvSelecao, *bt_MostraSaldo;
    // The stock balance under the grid.
    QSplitter* sp_Saldo;
    QWidget* pn_Saldo;
    TGradeSaldo* gd_Saldo;

    // Leaving the code fields (and the search buttons, with empty keys).
    void ComboDlgMarcaExit();
    void ComboDlgMarcaCustomDlg();
    void edCodForExit();
    void edCodForCustomDlg();
    void cb_seqclaExit();
    void cb_seqclaCustomDlg();

protected:
    bool ExisteChave() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void FormShow() override;
    void FormClose() override;
    void GradeDuploClique() override;
    void LinhaAlterada() override;

private:
    void MontaTela();
    void MontaAbaGeral();
    void MontaAbaOutros();
    void MontaAbaGrade();
    void MontaBotoesMarcacao();
    void MontaPainelSaldo();
    void LigaTiques();
    void ModoReferencia();
    void MarcaLinhas(int modo);
    void MostraSaldo();
    void BuscaProdutor(const QString& filial, const QString& codigo);
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void BuscaClassificacao(const QString& filial, const QString& sequencia);
    bool m_excluiServicos = false;
    bool m_somenteServicos = false;
    // Search buttons of the producer, class and supplier codes.
    QToolButton* btMarca = nullptr;
    QToolButton* btCla = nullptr;
    QToolButton* btFor = nullptr;
    TFiltroProduto m_filtro;
    // OK in ticking mode took the chosen key (no result): the caller's list stays.
    bool m_okSemResultado = false;
};

extern TfrmAchaPro* frmAchaPro;
TfrmAchaPro* CriaFrmAchaPro();
