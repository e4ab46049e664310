#pragma once
// TfrmEstorno "Estorno de Contas Pagas": the payment documents of the paid instalments
// found, each with the choice of a cancelling situation of its kind ("Não Estornar" when the
// kind has none); below, the instalments the current document paid. OK writes the chosen
// situations (ZV_DOP only) in one transaction, after checking every chosen document's payment
// date against the branch's financial window. Built on TfrmBasePagar: its grid grdItens holds
// the documents here, the instalments grid grdParcelas sits below it. Data in TdmEstorno.
#include "ZVFBasePagar.h"

class QDateEdit;
class TdmEstorno;
struct TFiltroEstorno;

class TfrmEstorno : public TfrmBasePagar {
    Q_OBJECT
public:
    explicit TfrmEstorno(QWidget* pai = nullptr, TdmEstorno* dm = nullptr);
    ~TfrmEstorno() override;

    QCheckBox* CheckBoxPer = nullptr;
    QDateEdit *DtInicial = nullptr, *DtFinal = nullptr;
    QCheckBox* ckPgto = nullptr;
    QComboBox* edPgtFil = nullptr;
    QComboBox* EditTipoDocumento = nullptr;
    QLineEdit* NumeroDocumento = nullptr;
    QCheckBox* chkTipConta = nullptr;
    QComboBox* lookupContas = nullptr;
    TZGrade* grdParcelas = nullptr;
    // "Financeiro" of the instalments: the entries of the current instalment.
    QToolButton* btFinanceiroParcelas = nullptr;
    TdmEstorno* Dm() const { return m_dm; }

protected:
    TZQuery* Itens() const override;
    void MontaGrade() override;
    QStringList ColunasEditaveis() const override;
    QStringList Ordenacoes() const override;
    void MontaCriteriosExtras(QGridLayout* rodape, int& linha) override;
    void MontaAbaixoGrade(QVBoxLayout* area) override;
    bool AbreParceiro(const QString& filcli, const QString& codcli, QString& nome) override;
    QString ValidaPesquisa(const TCriteriosParcelas& c) const override;
    QString TituloRecusaPesquisa(int& tipo) const override;
    QString TextoNadaEncontrado() const override;
    TZQuery* ItensZoom() const override;
    QString PerguntaFechamento() const override;
    void HabilitaTrabalho(bool trabalho) override;
    void AoFechar() override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

public:
    // The footer of "Valor~Pago": the total the current document paid.
    void AtualizaRodapes() override;

protected:
    bool PerguntaPesquisaLonga(const TCriteriosParcelas& c) const override;
    QString OrigemFinanceiro() const override;
    int ExecutaPesquisa(const TCriteriosParcelas& c) override;
    bool Grava() override;
    bool ConfirmaCancelamento() override;
    void FechaDados() override;
    void LinhaMudou() override;

private:
    TFiltroEstorno Filtro(const TCriteriosParcelas& c) const;
    void OfereceSituacoes();
    void SincronizaFiltros(bool trabalho);
    TdmEstorno* m_dm;
    bool m_aplicando = false;
    bool m_preparada = false;
    mutable QString m_tituloRecusa;
};
