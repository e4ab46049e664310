#pragma once
// TfrmInventario: the MDI window "Inventários" (component name "frmInventario", menu
// Produtos > Inventário > Apuração, permission 171). A stock keeper finds an inventory count
// by branch and sequence (or "&Busca", F4), edits its title and the last count of its items,
// adds items by reference (grade search, duplicate, open-inventory, packaging and kit
// checks, then the row filled from the balances), imports counts from collector files,
// exports the collectors' reference file, saves (O&K, F12, optionally printing the count or
// the conference sheet) and applies the count to stock.
//
// States: browse (key fields enabled) and edit (an inventory loaded into TdmInventario's
// cached datasets). A closed inventory and an inventory of another branch load read-only.
// Dialogs a test cannot drive through a person (file choosers, the new-inventory dialog of
// the pricing subsystem) go through the replaceable functions below.
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolButton;
class TRBPopupMenu;
class TZGrade;
class TZQuery;
class TdmInventario;
class Exception;

class TfrmInventario : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInventario(QWidget* pai = nullptr, TdmInventario* dm = nullptr);
    ~TfrmInventario() override;

    TdmInventario* Dm() const { return m_dm; }

    // Seams: the file to import (open dialog) and the file to export to (save dialog); an
    // empty answer cancels. NovoInventario opens the new-inventory dialog and answers the
    // sequence it generated (empty when none).
    static std::function<QString(QWidget*)> EscolheArquivoColetor;
    static std::function<QString(QWidget*)> EscolheArquivoExportacao;
    static std::function<QString(QWidget*)> NovoInventario;

    // Key bar and toolbar.
    QComboBox* cbFilial;
    QLineEdit* edSequen;
    QToolButton *btBusca, *btNovo, *btFiltra, *btDesfaz, *btCancela, *btExporta, *btImporta, *btOk;
    TRBPopupMenu* mnOk;
    QAction *Salva, *MenuItemSalvaImprimeContagem, *MenuItemSalvaImprimeConferencia, *PadraoContagem,
        *PadraoConferencia, *AplicaDataAtual, *AplicaDataInventario;
    // "Inventário".
    QGroupBox* gbInventario;
    QLineEdit* edTitulo;
    QLabel *lbCriador, *lbDatCri, *lbEncerrador, *lbDatEnc;
    QComboBox *cbSituacao, *cbOrdem, *cbSubEstoque;
    // "Itens de Inventário".
    QGroupBox* gbItens;
    TZGrade* Grade;
    QToolButton *btInclui, *btRemove, *btDetalhe;
    QGroupBox* pnDetalhes;
    QTableWidget* gdDetalhes;

    bool Editando() const { return m_editando; }
    int ModoImpressao() const { return m_modoImpressao; }

    // Operations (the buttons, keys and menu entries run these).
    void CarregaInventario(const QString& filial, const QString& sequencia);
    bool GravaInventario();
    void btBuscaClick();
    void btNovoClick();
    void btFiltraClick();
    void btDesfazClick();
    void btCancelaClick();
    void btOkClick();
    void btIncluiClick();
    void btRemoveClick();
    void btDetalheClick();
    void btColetorClick();
    void btExportaClick();
    void ConfirmaAplicacao(int modoData);
    bool AplicaInventario(int modoData);
    int ProximoItem() const;
    void IncluiProduto(const QString& referencia);
    QString ObtemSqlExportacao();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void VinculaEventos();
    void MostraCabecalho();
    void AtualizaEstado();
    void ProtegeCampos(bool protege);
    void AplicaFiltro();
    void AplicaDetalhe();
    void AtualizaDetalhes();
    void ColoreCelula(const QString& campo, struct TZAparenciaCelula& a);
    void CelulaAlterada(const QString& campo);
    void UltimaContagemAlterada();
    void ReferenciaDigitada();
    void RemoveLinhaEntrada();
    bool PreencheItem(const QString& referencia, const QString& filmat, const QString& codmat, int codcor,
                      int codtam);
    bool VerificaProdutoAberto(const QString& filmat, const QString& codmat, int codcor, int codtam);
    bool Duplicado(const QString& referencia, const QString& filmat, const QString& codmat, int codcor, int codtam);
    void EscolheModo(int modo, QAction* item);
    void Imprime();
    void ImportaColetor();
    void Recarrega();
    void SaiDoControle();
    bool VerificaGravacao();
    bool Alterado() const;
    void VoltaEdicao();
    void TrataErroBanco(const Exception& e);
    QString FilialChave() const;

    TdmInventario* m_dm;
    bool m_editando = false;
    bool m_somenteLeitura = false;
    bool m_buscando = false;
    bool m_carregando = false;
    int m_modoImpressao = 0;
    int m_itemReservado = 0;
    // The highest item number of the list, hidden rows included (taken at load, raised as
    // numbers are given out).
    int m_maiorItem = 0;
    // The list was loaded without the inactive products (new-inventory dialog on screen).
    bool m_semDesativados = false;
    QString m_modelo;
    QString m_sequencia;
    QString m_entradaRelatorio;
};
