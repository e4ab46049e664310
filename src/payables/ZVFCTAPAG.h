#pragma once
// TfrmContasAPagar: the MDI window "Pagamento de Contas" (component name "frmContasAPagar",
// permission 49 checked by the menu). The clerk finds open, scheduled and authorised
// installments, marks the ones to pay ("Pagar"), types what is paid of each and sees the
// suppliers' current-account balances. The rules live in TdmContasAPagar; this window maps
// its controls onto them.
//
// Two states: search (filter panel, "&Pesquisar" F4) and working (grid, OK F12, "&Cancelar"
// Esc). Esc in the search state closes the window.
#include "ZVFBasePagar.h"

class QDateEdit;
class QTimer;
class QToolButton;
class TdmContasAPagar;
class TfrmRATCCC;
class QComboBox;
struct TCriteriosPagamento;

class TfrmContasAPagar : public TfrmBasePagar {
    Q_OBJECT
public:
    explicit TfrmContasAPagar(QWidget* pai = nullptr, TdmContasAPagar* dm = nullptr);
    ~TfrmContasAPagar() override;
    TdmContasAPagar* Dm() const { return m_dm; }

    QDateEdit* DtPgto = nullptr;
    QToolButton *btFiltro = nullptr, *btFiltraSel = nullptr, *btFiltraDoc = nullptr, *btProcessa = nullptr,
                *btGerar = nullptr, *bt_Inverter = nullptr, *bt_MarcaTodos = nullptr, *bt_DesmarcaTodos = nullptr;
    TZGrade* grdSaldoCC = nullptr;
    QTimer* LocateTimer = nullptr;
    // Payment documents: their grid, its toolbar, the supplier bank-account lookup and the
    // current-account discount of the current document.
    TZGrade* grdDocs = nullptr;
    QToolButton *btFiltraPar = nullptr, *btReplicar = nullptr, *cb_desccc = nullptr;
    QComboBox* cd_cbp = nullptr;
    TfrmRATCCC* Rateio() const { return m_rateio; }

    // "Gera documento" and "Gera documento para cada item selecionado."
    void btProcessaClick();
    void btGerarClick();
    // The current-account discount of the current document.
    void cb_descccClick();
    void btReplicarClick();
    // The checks of OK, then the writing; true when the payment was written.
    bool GravaPagamento();

    void AtualizaRodapes() override;
    void ReiniciaTela() override;

protected:
    TZQuery* Itens() const override;
    void MontaGrade() override;
    QStringList ColunasEditaveis() const override;
    void MontaCriteriosExtras(QGridLayout* rodape, int& linha) override;
    void MontaBarraExtras(QVBoxLayout* barra) override;
    void MontaAbaixoGrade(QVBoxLayout* area) override;
    bool AbreParceiro(const QString& filcli, const QString& codcli, QString& nome) override;
    QString ValidaPesquisa(const TCriteriosParcelas& c) const override;
    int ExecutaPesquisa(const TCriteriosParcelas& c) override;
    void AposPesquisa() override;
    bool Grava() override;
    bool ConfirmaCancelamento() override;
    void FechaDados() override;
    void HabilitaTrabalho(bool trabalho) override;
    void CoresCelula(const QString& campo, TZAparenciaCelula& a) override;
    void LinhaMudou() override;
    void AoFechar() override;

private:
    void LigaBotoes();
    void LigaGrade();
    TCriteriosPagamento CriteriosPagamento(const TCriteriosParcelas& c) const;
    void AlternaFiltro(QToolButton* botao);
    void FiltraDocumentoDaParcela();
    void AtualizaBotoesPendentes();
    void AtualizaEdicao();
    void AplicaRegra(int linha, int coluna, const QVariant& anterior);
    void RegraDigitada(const QString& campo);
    void ExecutaEmLote(void (TdmContasAPagar::*acao)());
    void MontaDocumentos(QVBoxLayout* l);
    void LigaDocumentos();
    void RegraDocumento(const QString& campo);
    void AtualizaContaBancaria();
    void AtualizaListasDocumentos();
    void AoTeclar() override;
    TdmContasAPagar* m_dm;
    TfrmRATCCC* m_rateio = nullptr;
    bool m_regrasDocumento = false;
    bool m_aplicando = false;
};
