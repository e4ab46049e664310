#pragma once
// TfrmRecProduto: the MDI window "Recepção de Produtos" (opened as "frmRecProduto" by the
// menu action acComRec, permission 239). At the dock the receiver types the supplier, series,
// subseries and number of a note; the window loads that note's receipt or starts a new one
// (LeRecepcao) and enters the editing state. Items are typed by search code (resolved with
// the receipt's supplier by the reference search, then taken through the grade search:
// InformaItem), picked in the grade search, or brought in from the supplier's orders
// (TfrmBuscaPedidos, "Pedidos") with quantity 0. A new reference typed on an item is applied
// to the grade item by the save, which keeps the old one as an extra bar code.
//
// O&K (F12) and its menu ("Salva"; "Salva e Imprime" > "Padrão" or a Recepcao template)
// check the new references, a blocked receipt's quantities and run GravaRecepcao: the save's
// checks, then one transaction (TdmRecProduto::Grava), then the printed list while printing
// is on. A failed save says why and keeps the receipt and its items as typed. The block
// button (F6) blocks a receipt whose items all have a quantity ("Encerra") or, with a
// supervisor's permission 47, unblocks it ("Libera"); each change is stored by the next save.
// "Exclui" deletes the receipt, "Desfaz" (Esc) abandons the changes, closing asks to save.
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TRBPopupMenu;
class TSequence;
class TZGrade;
class TZQuery;
class TZRichEdit;
class TdmRecProduto;
struct TZAparenciaCelula;

class TfrmRecProduto : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRecProduto(QWidget* pai = nullptr, TdmRecProduto* dm = nullptr);
    ~TfrmRecProduto() override;

    TdmRecProduto* Dm() const { return m_dm; }

    // Tool bar and the OK button's menu (pmImprime: "Salva", and "Salva e Imprime" whose
    // submenu mnSalvaImprime holds "Padrão" and the Recepcao templates).
    QToolButton *btnBusca, *btnPedidos, *BtnDesfaz, *BtnExcluir, *BtnEncerra, *OkBtn, *btZoom;
    TRBPopupMenu* pmImprime;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *MenuPadrao;
    QMenu* mnSalvaImprime;
    // The note's key.
    QComboBox* cbFilFor;
    QLineEdit *ComboDlgFor, *edNroSerie, *edSubserie, *edNroNota;
    QToolButton* btFornecedor;
    // The supplier's names, volumes and remarks.
    QWidget* pnFornecedor;
    QLabel *lbNomeFornecedor, *lbFantasia;
    QLineEdit* edNumVol;
    TZRichEdit* edObserv;
    // Pictures of a new and of a blocked receipt.
    QLabel *imgNova, *imgEncerrada;
    // Items.
    TZGrade* DBGridItens;
    QToolButton *btIncluiItem, *btExcluiItem;
    // The detail panel.
    QWidget* pnDetalhe;
    QLabel *lbDescricao, *lbEspecificacao, *lbUnidade, *lbTituloDivisao, *lbDivisao, *lbTituloSubdivisao, *lbSubdivisao;

    bool Editando() const { return m_editando; }
    bool ImprimeAposGravar() const { return m_imprime; }

    void LeRecepcao();
    bool GravaRecepcao();
    bool InformaItem(const QString& referencia, const QString& codigoBusca);
    void HabilitaEdicao(bool editando);
    void MarcaCamposChave(bool editando);
    void ConfiguraCamposItem(bool protege);
    void NumeraItem();
    void RenumeraItens();
    bool LocalizaFornecedor(const QString& filial, const QString& codigo);
    bool ValidaNovaReferencia(const QString& novaReferencia);

    // Commands.
    void btnBuscaClick();
    void btnPedidosClick();
    void BtnDesfazClick();
    void BtnExcluirClick();
    void BtnEncerraClick();
    void OkBtnClick();
    void MenuItemSalvaClick();
    void MenuPadraoClick();
    void btIncluiItemClick();
    void btExcluiItemClick();
    void btZoomClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void MontaTela();
    void LigaEventos();
    void FormCreate();
    void FormShow();
    void edNroSerieExit();
    void edSubserieExit();
    void edNroNotaExit();
    void ComboDlgForExit();
    void ComboDlgForCustomDlg();
    void DBCODBUSExit();
    void DBCODBUSCustomDlg();
    void DBQTDITEExit();
    void DBGridItensChanged();
    void DBGridItensExit();
    void ColoreCelula(const QString& campo, TZAparenciaCelula& a);
    void MostraBloqueio();
    void MostraDetalhe();
    void VoltaEscolha();
    void Imprime();
    void TrataErroGravacao(TZQuery& q, const class Exception& e);
    bool Bloqueada() const;
    bool HaAlteracoes() const;
    void EscreveItem(const QString& campo, const QVariant& valor);
    QString Filial() const;
    QString CampoDaColunaItens(int coluna) const;
    void EscolheFilial(const QString& codigo);

    TdmRecProduto* m_dm;
    TSequence* m_sequencia;
    bool m_editando = false;
    bool m_imprime = true;
    bool m_detalhe = false;
    bool m_mostrada = false;
    bool m_resolvendo = false;
    bool m_erroTratado = false;
    TZQuery* m_dataSetFalhou = nullptr;
    QString m_modelo;
    QString m_codbusAnterior;
};
