#pragma once
// TfrmVendasSobEncomenda: the MDI window "Vendas sob encomenda" (component name
// "frmVendasSobEncomenda", permission 278 checked by the menu). Staff find the goods sold on
// order (sale and DAV items waiting for a supplier) by many filters in four tabs, see for
// each link its sale or DAV, product and purchase-order item with what is still free of it,
// lower quantities, link or unlink purchase-order items ("Pedidos em aberto", permission 366)
// and save it all with "O&K".
//
// Two states: filters (tabs enabled, only "&Pesquisar") and edit (filters greyed, grid open
// on QTDENC and PEDIDO, "O&K" and "&Cancelar"). Keys: F4 searches, F12 saves, Esc cancels
// the edit or, without one, closes the window; Enter moves to the next control outside the
// grid.
//
// The filters and the search live in ZVFLCENC.cpp; the editing of quantities and links and
// the save in ZVFLCENCEdicao.cpp.
#include "ZVDLCENC.h"
#include "ZVUCurrency.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZField;
struct TZBookmark;
class TZGrade;

class TfrmVendasSobEncomenda : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVendasSobEncomenda(QWidget* pai = nullptr, TdmVendasSobEncomenda* dm = nullptr);
    ~TfrmVendasSobEncomenda() override;
    TdmVendasSobEncomenda* Dm() const { return m_dm; }

    QTabWidget* pcFiltros;
    QWidget *tsGeral, *tsVendas, *tsDav, *tsPedido;
    // "&Geral"
    QCheckBox* ckSituacao;
    QComboBox* cbSituacao;
    QCheckBox* ckPeriodoEnc;
    QDateEdit *dtEncDe, *dtEncAte;
    QCheckBox* ckReferencia;
    QLineEdit* edReferencia;
    QToolButton* btReferencia;
    QLineEdit *edDesmat, *edEspmat;
    QCheckBox* ckParceiro;
    QComboBox* cbFilCli;
    QLineEdit* edCodCli;
    QToolButton* btParceiro;
    QLineEdit* edNomCli;
    QCheckBox* ckVendedor;
    QComboBox *cbFilVen, *cbVendedor;
    QCheckBox* ckValor;
    QLineEdit *edValor1, *edValor2;
    QComboBox* cbOrdenacao;
    // "&Vendas"
    QCheckBox* ckPeriodoVenda;
    QDateEdit *dtVendaDe, *dtVendaAte;
    QCheckBox* ckDocumento;
    QComboBox* cbDocFilial;
    QLineEdit *edDocSerie, *edDocEcf, *edDocNumero;
    QCheckBox* ckNatureza;
    QComboBox* cbNatureza;
    // "&DAV"
    QCheckBox* ckDav;
    QComboBox* cbDavFilial;
    QLineEdit* edDavNumero;
    QToolButton* btDav;
    QCheckBox* ckPeriodoDav;
    QDateEdit *dtDavDe, *dtDavAte;
    QCheckBox* ckSituacaoDav;
    QComboBox* cbSituacaoDav;
    // "P&edido"
    QCheckBox* ckFornecedor;
    QComboBox* cbFilFor;
    QLineEdit* edCodFor;
    QToolButton* btFornecedor;
    QLineEdit *edNomFor, *edUltFor;
    QCheckBox* ckPedFor;
    QLineEdit* edPedFor;
    QCheckBox *ckItemEntregue, *ckItemCancelado, *ckItemAberto;
    QCheckBox* ckPeriodoPedido;
    QDateEdit *dtPedidoDe, *dtPedidoAte;

    QPushButton *btPesquisar, *btCancelar, *btOK;
    TZGrade* gdEncomendas;

    // ---- filters and search (ZVFLCENC.cpp)
    void SelecionaCliente(bool dialogo);
    void SelecionaFornecedor(bool dialogo);
    void BuscaReferencia();
    void SaiReferencia();
    void BuscaDav();
    void btPesquisarClick();
    void btCancelarClick();
    // The filters as the controls hold them (the seller's and the nature's keys looked up).
    TCriteriosEncomenda Criterios(bool buscaChaves) const;
    // Back to the filter state (result and open-order lists closed, edits dropped).
    void EstadoFiltros();

    // ---- editing and saving (ZVFLCENCEdicao.cpp)
    // The picker of the PEDIDO cell (its button and a double-click).
    void cd_PedidosCustomDlg();
    // "O&K": true when saved.
    bool btOKClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaGeral();
    QWidget* MontaVendas();
    QWidget* MontaDav();
    QWidget* MontaPedido();
    QWidget* MontaBotoes();
    void MontaGrade();
    void LigaEventos();
    void LigaCampos();
    void PreencheListas();
    void HabilitaFiltros(bool habilita);
    bool ValidaFiltros();
    bool ConfereCombinacao(const TCriteriosEncomenda& c);
    bool AlgumFiltroMarcado() const;
    void EstadoEdicao();
    // ---- editing (ZVFLCENCEdicao.cpp)
    void PreparaCampos();
    void LinhaMudou();
    bool LinhaBloqueada() const;
    void QuantidadeAlterada(TZField& f);
    void PedidoAlterado(TZField& f);
    void TrataPedidoDigitado(const TZBookmark& marca);
    // Applies the link the PEDIDO cell now shows (see ZVFLCENCEdicao.cpp).
    void AplicaVinculo(bool confereLivre);
    void AtualizaLivres(const QString& novo, const QString& antigo, const QStringList& vinculoNovo,
                        const QStringList& vinculoAntigo, Currency livreNovo, Currency livreAntigo);
    QStringList VinculoLinha() const;
    QPointer<TdmVendasSobEncomenda> m_dm;
    QStringList m_naturezas;
    bool m_mostrado = false;
    bool m_aplicando = false;
};
