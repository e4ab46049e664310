#pragma once
// TfrmAjuste: the MDI window "Ajuste de Contas a Pagar" (component name "frmAjuste",
// permission 50 checked by the menu). Open installments found by supplier, document and due
// period get a new due date, value or bank authentication text; OK cancels each changed
// marked row and creates its next sub-installment (TdmAjuste). The shared filter panel and
// grid are TfrmBasePagar's; the situation rows give way to "Período de Vencimento:".
#include "ZVFBasePagar.h"

class QCheckBox;
class QDateEdit;
class QToolButton;
class TdmAjuste;

class TfrmAjuste : public TfrmBasePagar {
    Q_OBJECT
public:
    explicit TfrmAjuste(QWidget* pai = nullptr, TdmAjuste* dm = nullptr);
    ~TfrmAjuste() override;
    TdmAjuste* Dm() const { return m_dm; }

    QCheckBox* CheckBoxPer = nullptr;
    QDateEdit *DtInicial = nullptr, *DtFinal = nullptr;
    QToolButton *btSubDividir = nullptr, *bt_Inverter = nullptr, *bt_MarcaTodos = nullptr, *bt_DesmarcaTodos = nullptr;

    void btSubDividirClick();
    void AtualizaRodapes() override;

protected:
    TZQuery* Itens() const override;
    void MontaGrade() override;
    QStringList ColunasEditaveis() const override;
    QVector<TSituacaoPagar> Situacoes() const override { return {}; }
    QStringList Ordenacoes() const override;
    void MontaCriteriosExtras(QGridLayout* rodape, int& linha) override;
    void MontaBarraExtras(QVBoxLayout* barra) override;
    bool AbreParceiro(const QString& filcli, const QString& codcli, QString& nome) override;
    QString ValidaPesquisa(const TCriteriosParcelas& c) const override;
    int ExecutaPesquisa(const TCriteriosParcelas& c) override;
    void AposPesquisa() override;
    bool Grava() override;
    bool ConfirmaCancelamento() override;
    void FechaDados() override;
    void HabilitaTrabalho(bool trabalho) override;
    void CoresCelula(const QString& campo, TZAparenciaCelula& aparencia) override;
    void LinhaMudou() override;
    void AoFechar() override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct TCriteriosAjuste Criterios(const TCriteriosParcelas& c) const;
    void AtualizaEdicao();
    void AplicaRegra(int linha, int coluna, const QVariant& anterior);
    void RegraDigitada(const QString& campo);
    QString OrigemFinanceiro() const override;
    void ExecutaEmLote(void (TdmAjuste::*acao)());
    TdmAjuste* m_dm;
    bool m_aplicando = false;
};
