#pragma once
// TfrmFatura: the MDI window "Registro de Faturas" (component name "frmFatura", opened by
// the menu action acComFat for permission 110). Finance staff group documents already
// registered for one partner into one payable: purchase notes of a supplier ("Buscar por"
// "Fornecedor") or freight bills of a carrier ("Transportadora"). The key (partner, series,
// number) is typed or found with "&Busca"; a new number starts a new invoice, an existing
// one opens with its values read-only. Documents come through the invoice search in its
// multi-selection mode (the identification cell's button), converted into the invoice's
// currency at the operation date; "Parcelar" proposes the instalments; O&K (F12) checks
// everything (ZVUCDFAT.h) and saves in one transaction; "D&esativa" (F6) cancels a saved
// invoice, which releases its documents when saved.
//
// States: no invoice (key bar), new invoice (everything editable), existing invoice (only
// the fiscal fields, NF-e key, sector, interest, fine and notes), cancelled invoice (view
// only). HabilitaEdicao and ColoreCampos move between them.
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TAchaFat;
class TZGrade;
class TZRichEdit;
class TdmFatura;
struct TChaveFatura;

class TfrmFatura : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFatura(QWidget* pai = nullptr, TdmFatura* dm = nullptr);
    ~TfrmFatura() override;

    TdmFatura* Dm() const { return m_dm; }
    TAchaFat* ParametrosBusca() const { return m_parametros; }

    // Key bar and tool buttons.
    QComboBox* cmbBuscaPor;
    QLabel* lbParceiro;
    QComboBox* EditFilial;
    QLineEdit *DBCODFOR, *edNroSerie, *edNroNota;
    QToolButton* btCODFOR;
    QToolButton *btnFinanceiro, *btBusca, *btDesfaz, *BtDesativa, *btOK;
    // Header.
    QWidget* pnCabecalho;
    QLineEdit *DBNOMCLI, *DBULTNOM;
    QLabel *Imagem, *FlagCom;
    // Left pages.
    QTabWidget* PainelDados;
    QDateEdit* DBDATOPE;
    QComboBox* DBComboCODMOE;
    QLineEdit *DBVLRTOT, *DBOUTTAX, *DBVLRLIQ;
    QComboBox *DBUFNOTA, *DBCODCFO, *DBCODTRI, *DBCODFPS, *DBSITPIS, *DBSITCOF, *DBCODSET, *DBNATBCC;
    QLineEdit* DBCHAVEA;
    QGroupBox* gbNATBCC;
    // Right pages.
    QTabWidget* pcNegocios;
    QLineEdit *DBVLTXJU, *DBVLTXMU;
    QComboBox *DBINCOJU, *DBINTPJU, *DBMOEJUR, *DBINTPMU;
    TZGrade* GridParcelas;
    QToolButton *btInsereParcCompra, *btApagaParcCompra, *btCondCompra;
    TZGrade* GridItens = nullptr;
    QToolButton *btInsereItens, *btApagaItens;
    QWidget* tsObservacao;
    QGroupBox *gbObsFatura, *gbObsRegistro;
    TZRichEdit *DBOBSFAT, *DBOBSERV;

    Currency TotalCompras() const { return m_totalCompras; }
    Currency TotalParcelas() const { return m_totalParcelas; }

    // Operations.
    void cmbBuscaPorChange();
    void DBCODFORExit();
    void edNroNotaExit();
    void btBuscaClick();
    bool CarregaFatura();
    void HabilitaEdicao(bool aberta, bool editavel);
    void ColoreCampos(bool aberta, bool editavel);
    void btOKClick();
    bool GravaFatura();
    void PostaCampoAtual();
    void BtDesativaClick();
    void btDesfazClick();
    void btnFinanceiroClick();
    // Documents.
    void btInsereItensClick();
    void btApagaItensClick();
    void DBVIRTUALCustomDlg();
    void Recalcula();
    void CalcVlrLiqExit();
    // Instalments.
    void btCondCompraClick();
    void btInsereParcCompraClick();
    void btApagaParcCompraClick();
    void NumeraParcelas();
    bool VencimentosEmOrdem() const;
    void HabilitaNATBCC();
    void SelecionaSetorUnico();
    // The rich-text editor of a note (double click, Ctrl+Enter for the record notes).
    void EditaNota(TZRichEdit* nota);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    QWidget* MontaTotais();
    QWidget* MontaOutros();
    QWidget* MontaParcelas();
    QWidget* MontaDocumentos();
    QWidget* MontaObservacoes();
    void FormCreate();
    void FormShow();
    void Vincula();
    bool FormKeyDown(QKeyEvent* e);
    bool TemPendencias() const;
    bool PodeFechar();
    void LimpaCriterios();
    TChaveFatura ChaveCriterios() const;
    void NovaFatura(const TChaveFatura& chave, bool deCancelada);
    void MostraEstado();
    void AdicionaDocumentos();
    void GridItensUpdateFooter();
    void GridParcelasUpdateFooter();
    void DBDATOPEExit();
    void DBComboCODMOEExit();
    void PadroesPisCofins();
    void AjustaObservacoes();
    void TrataErroGravacao(const class Exception& e);

    TdmFatura* m_dm;
    TAchaFat* m_parametros;
    bool m_mostrada = false;
    bool m_vinculado = false;
    bool m_abrindo = false;
    bool m_eventosParcelas = true;
    bool m_recalculando = false;
    Currency m_totalCompras, m_totalParcelas, m_totalPago, m_totalDescontos, m_totalDiferencas;
    QDateTime m_dataOperacaoAnterior;
    QString m_moedaAnterior;
};

// The rich-text editor of the notes: the title and the text in, true with the edited text
// when confirmed. Until it is set, a modal dialog of the window; tests answer it here.
using TEditorNotasFatura = std::function<bool(const QString& titulo, QString& texto)>;
void DefineEditorNotasFatura(TEditorNotasFatura editor);
