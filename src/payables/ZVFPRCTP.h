#pragma once
// TfrmProgramacao: the MDI window "Programação de Pagamentos" (component name
// "frmProgramacao", permission 36 checked by the menu). Finance finds open and programmed
// installments and decides for each its situation, planned payment date, amount, the
// balance that stays open with its next due date, and the document number; OK writes every
// row (TdmProgramacao). The shared filter panel and grid are TfrmBasePagar's.
//
// TfrmAutorizacao (ZVFAUCTP.h) is this window with the authorised situation.
// No row is ever deleted here (the grid offers no deletion).
#include "ZVFBasePagar.h"

class QComboBox;
class QToolButton;
class TdmProgramacao;

class TfrmProgramacao : public TfrmBasePagar {
    Q_OBJECT
public:
    explicit TfrmProgramacao(QWidget* pai = nullptr, TdmProgramacao* dm = nullptr);
    ~TfrmProgramacao() override;
    TdmProgramacao* Dm() const { return m_dm; }

    QToolButton *btDesfazer = nullptr, *bt_MarcTodos = nullptr, *bt_DesTodos = nullptr;
    QComboBox* DBFLGESTTODOS = nullptr;
    QToolButton* sbAplica = nullptr;

    void btDesfazerClick();
    void sbAplicaClick();
    void AtualizaRodapes() override;

protected:
    TfrmProgramacao(QWidget* pai, TdmProgramacao* dm, const QString& nome, const QString& titulo);
    TZQuery* Itens() const override;
    void MontaGrade() override;
    QStringList ColunasEditaveis() const override;
    QVector<TSituacaoPagar> Situacoes() const override;
    QStringList Ordenacoes() const override;
    void MontaBarraExtras(QVBoxLayout* barra) override;
    void MontaAbaixoGrade(QVBoxLayout* area) override;
    bool AbreParceiro(const QString& filcli, const QString& codcli, QString& nome) override;
    QString ValidaPesquisa(const TCriteriosParcelas& c) const override;
    bool PerguntaPesquisaLonga(const TCriteriosParcelas& c) const override;
    int ExecutaPesquisa(const TCriteriosParcelas& c) override;
    void AposPesquisa() override;
    bool Grava() override;
    bool ConfirmaCancelamento() override;
    void FechaDados() override;
    void HabilitaTrabalho(bool trabalho) override;
    void CoresCelula(const QString& campo, TZAparenciaCelula& aparencia) override;
    void LinhaMudou() override;
    void closeEvent(QCloseEvent* e) override;

    bool Autorizacao() const;
    void Inicia();
    void AtualizaEdicao();
    void AplicaRegra(int coluna);
    void ExecutaEmLote(void (TdmProgramacao::*acao)());
    TdmProgramacao* m_dm;
    bool m_aplicando = false;
};
