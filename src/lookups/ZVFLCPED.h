#pragma once
// "Pesquisa pedidos de compra" / "Pesquisa pedidos de reposição": finds purchase orders
// (ZV_PED, key CODFIL + NUMPED) for the purchase-order window, and lets the purchase
// register pick open items of one supplier's authorised orders. Follows the search-dialog
// contract of TfrmAchaBase (ZVFAchaBase.h) with these entries:
//   LocalizaPedido(fil, num, reposicao): a typed key that exists is accepted at once (any
//     kind of order); otherwise the dialog runs (replenishment orders only when reposicao,
//     purchase orders otherwise) and OK writes the chosen order back.
//   SelecionaPedidosFornecedor(filfor, codfor, referencias, itensMarcaveis): ticking mode,
//     locked to the supplier and to authorised orders holding any of the grade references;
//     a second grid lists the open items of the ticked orders. OK answers the ticked orders
//     as "CODFIL;NUMPED" entries in the order they were ticked (a new search starts a fresh
//     selection), and leaves dmAchaPed->qr_DetPedido open on their items, with their ticks
//     (VIRTUAL), for the caller; null when the supplier is unknown or the dialog is cancelled.
// The date checks end the search with an error box and the silent abort; the period travels
// through the session's default dates.
#include "ZVFAchaBase.h"

#include "ZVDLCPED.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmAchaPed : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaPed(QWidget* pai = nullptr, TdmAchaPed* dm = nullptr);
    ~TfrmAchaPed() override;

    bool LocalizaPedido(QString& filial, QString& numero, bool reposicao);
    std::unique_ptr<QStringList> SelecionaPedidosFornecedor(const QString& filfor, const QString& codfor,
                                                            const QStringList& referencias, bool itensMarcaveis);

    // Replenishment mode, kept from the last LocalizaPedido until SelecionaPedidosFornecedor.
    static bool Reposicao;
    const QStringList& Selecao() const { return m_selecao; }
    TFiltroPedido Filtro() const;

    void btPesquisarClick() override;
    void btOKClick() override;
    void bt_MarcaClick() { MarcaPedidos(1); }
    void bt_DesmarcaClick() { MarcaPedidos(0); }
    void bt_InverteClick() { MarcaPedidos(2); }
    void bt_MarcaDetClick() { MarcaItens(1); }
    void bt_DesmarcaDetClick() { MarcaItens(0); }
    void bt_InverteDetClick() { MarcaItens(2); }
    void ComboDlgForExit();
    void ComboDlgForCustomDlg();
    void edRefProExit();
    void edRefProCustomDlg();

    TdmAchaPed* dm;
    QGroupBox* gbFornecedor;
    QLabel* lbFornecedor;
    QCheckBox* CheckBoxFor;
    QComboBox* edForFil;
    QLineEdit* ComboDlgFor;
    QToolButton* btFor;
    QLabel *DBNOMFOR, *DBULTNOM;
    QWidget* pnNomes;
    QCheckBox* ckPEDFOR;
    QLineEdit* edPEDFOR;
    QCheckBox *ckEntregue, *ckAberto, *ckCancelado, *ckAutorizado, *ckReprovado;
    QDateEdit *edInicial, *edFinal;
    QCheckBox* cbProduto;
    QLineEdit* edRefPro;
    QToolButton* btRefPro;
    QLabel *lbDesmat, *lbEspmat;
    QToolButton *bt_Marca, *bt_Desmarca, *bt_Inverte, *bt_MarcaDet, *bt_DesmarcaDet, *bt_InverteDet;
    QWidget* pnDetalhes;
    TZGrade* gd_Detalhes;

protected:
    bool ExisteChave() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void FormShow() override;
    void FormClose() override;
    void LinhaAlterada() override;
    void GradeDuploClique() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void Pesquisa();
    void MarcaPedidos(int modo);
    void MarcaItens(int modo);
    void AtualizaItens();
    void MostraFornecedor();
    void RestauraFiltros();
    void MostraReferencia();
    QString ChaveLinha() const;
    QStringList m_selecao;
    QString m_referencias;
    bool m_marcacao = false;
    bool m_itensMarcaveis = false;
    bool m_emLote = false;
    TFiltroPedido m_filtro;
};

extern TfrmAchaPed* frmAchaPed;
TfrmAchaPed* CriaFrmAchaPed();
