#pragma once
// TfrmCadEquip "Equipamentos": the customers' equipment as a tree (one top node per address
// of the customer, below it the equipment placed there, below each equipment what it
// contains), with the details of the selected equipment (type, serial number, dates,
// producer and brand, location, observations), the contracts that use it and its change
// log; for an address node, the address and the list of its equipment.
//
// "Novo" adds an equipment under the selected node; dragging a node onto another moves the
// equipment (and everything it contains, at any depth) to that address or into that
// equipment, after a question; F6 activates or deactivates. Nothing is written before
// "O&K" (F12), which normalises and checks every equipment of the customer and writes them
// in one transaction; a failed write keeps the edits.
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class TNodePlCts;
class TTreePlCts;
class TZGrade;
class TzvSplitter;
class TZQuery;
class TdmCadEquip;

class TfrmCadEquip : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCadEquip(QWidget* pai = nullptr, TdmCadEquip* dm = nullptr);
    ~TfrmCadEquip() override;

    TdmCadEquip* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    bool NovoPendente() const { return m_novoPendente; }

    // Picture numbers of a tree node (shared type picture list), read with data(0, role).
    static constexpr int PapelFigura = Qt::UserRole + 1;
    static constexpr int PapelFiguraSelecionada = Qt::UserRole + 2;

    QComboBox* cbFilCli;
    QLineEdit *cdCodCli, *edNomCli;
    QToolButton* btCodCli;
    QPushButton *btBusca, *btDesfaz, *btOk;
    QWidget* pnInferior;
    QGroupBox* gbEquipamentos;
    TTreePlCts* tvEquip = nullptr;
    // Collapses the tree (its button) and brings it back.
    TzvSplitter* spArvore;
    QToolButton *btNovoEqp, *btDesativaEqp;
    QTabWidget* pcDetalhes;
    QLineEdit *dbDESEQP, *dbNUMSER, *dbLOCALI, *dbCODMAR, *edNomeProdutor;
    // The type list: a tree of the types with their pictures, every node collapsed when it
    // drops down; a blank text left clears the type.
    QComboBox *ComboImg, *dbFILMAR, *cbMarca;
    QDateEdit *dbDATAQU, *dbDATLIM;
    QToolButton* btCODMAR;
    QTextEdit* dbOBSERV;
    TZGrade *gdContratos, *gdLog;
    QTextEdit* mmLog;
    QGroupBox *gbEndereco, *gbGeral;
    QLabel* lbEndereco;
    QListWidget* lbGeral;

    void CarregaCliente(const QString& filcli, const QString& codcli);
    void cdCodCliExit();
    void btBuscaClick();
    void btOkClick();
    void btDesfazClick();
    void btNovoEqpClick();
    void btDesativaEqpClick();
    void DefineMarca(const QString& filial, const QString& codigo, bool busca);
    void ComboImgCloseUp();
    void ComboImgExit();
    // The node dropped on: moves the selected node there (with the question).
    void tvEquipDragDrop(QTreeWidgetItem* destino);
    TNodePlCts* NoSelecionado() const;
    TNodePlCts* NoDoEquipamento(const QString& codfil, const QString& sequen) const;
    void LimpaTela();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    TZQuery& Equip() const;
    // The screen: the customer line, the lower panel with its details, the bound fields
    // and the control events.
    void MontaTopo(QVBoxLayout* principal);
    void MontaPainelInferior(QVBoxLayout* principal);
    void MontaDetalhesEquipamento(QVBoxLayout* direita);
    void VinculaCamposEquipamento();
    void LigaEventos();
    void CriaArvore();
    void MontaArvore();
    void MontaRamo(QTreeWidgetItem* pai, const QString& chavePai, const QString& filend, const QString& numend);
    void MontaTiposEquipamento();
    // Shows the type of the current equipment in the type list (none when blank).
    void MostraTipo(const QString& chave);
    void DefineFigura(QTreeWidgetItem* no, int figura, int selecionada);
    void MostraArvore();
    void tvEquipChange(QTreeWidgetItem* atual, QTreeWidgetItem* anterior);
    void MostraResumoEndereco(TNodePlCts* no);
    void FiltraEquipamento(const QString& codfil, const QString& sequen);
    void AtualizaBotaoAtivacao();
    void HabilitaEdicao(bool editar);
    void MostraAbas(bool abas);
    bool DestinoDentroDaOrigem(QTreeWidgetItem* origem, QTreeWidgetItem* destino) const;
    void AtualizaEnderecoDescendentes(TNodePlCts* no, const QString& filend, const QString& numend);
    bool TemAlteracoes();
    void AposMoverEquipamento();

    TdmCadEquip* m_dm;
    QString m_filcli, m_codcli;
    QString m_filtroFil, m_filtroSeq;
    bool m_filtrado = false;
    bool m_editando = false;
    bool m_novoPendente = false;
    bool m_montando = false;
    TNodePlCts* m_noNovo = nullptr;
    // The producer the current row showed last (branch|code).
    QString m_produtorLinha;
};
