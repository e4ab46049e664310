#pragma once
// TfrmCobreBem ("frmCobreBem"): "Cobrança Bancária", escritural collection through the
// bank-collection component, over TdmCobreBem. Opened modally by the title window's CNAB
// button in the mode of its item (ModoCobreBem: 0 remittance, 1 slips, 2 return file, 3 all).
//
// The user picks a branch and a holder (which sets the component up for the holder's
// agreement), lists the titles with pending instructions ("Pesquisar"), optionally narrows them
// to some movement codes ("Filtrado" and the code tree), and has the component write the
// remittance file ("Remessa"), print the slips ("Boletos"), or, on the page "Retorno", read a
// bank's return file ("Ler arquivo") and store it ("Aplicar"). While the component writes or
// reads a file the window takes no input.
#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TZGrade;
class TdmCobreBem;
struct TNoRemessaCobreBem;

class TfrmCobreBem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCobreBem(QWidget* pai = nullptr, TdmCobreBem* dm = nullptr);
    ~TfrmCobreBem() override;
    TdmCobreBem* Dm() const { return m_dm; }

    QComboBox *cbFilial, *lcPortador, *cbTipRemessa;
    QPushButton *tbPesquisa, *sbExportar, *tbGeraBoletos, *btAvisoSEQREM, *btnAvisoLOGOBOLETO, *btConfigura, *buLer, *tbAplica,
        *btComboDir, *btComboArq;
    QGroupBox* gbCodigos;
    QTreeWidget* TreeView;
    QLineEdit *ComboDir, *ComboArq;
    // Account fields (read-only).
    QLineEdit *dbCODBCO, *edCgcFil, *edLogoBoleto, *dbSEQREM, *edAgencia, *edConta, *edCedente, *edInicioNossoNumero,
        *edFimNossoNumero, *edProximoNossoNumero;
    QLabel *lbNomeCedente, *lbCnpjCedente, *lbNomeBanco, *lbCarteira;
    QTabWidget* pcPaginas;
    QWidget *tsRemessa, *tsRetorno;
    TZGrade *gdTitulos, *gdRetorno;
    QTextEdit* reMotivo;

    // The handlers, as a person triggers them.
    void lcPortadorCloseUp();
    void tbPesquisaClick();
    void cbTipRemessaChange();
    void TreeViewCheck();
    void sbExportarClick();
    void tbGeraBoletosClick();
    void ComboArqExit();
    void buLerClick();
    void tbAplicaClick();
    void LimpaTela();
    // The tree's nodes as the rules read them.
    QList<TNoRemessaCobreBem> NosRemessa() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaPaginaRemessa();
    QWidget* MontaPaginaRetorno();
    void MontaGrades();
    void AplicaModo();
    void MostraConta();
    void CarregaCodigosRemessa(const QString& banco);
    void LimpaFiltroRemessa();
    QString SecaoIni() const;
    // Runs a step with the window's controls disabled; a failure is shown as the program's
    // handler shows it.
    void SemEntrada(const std::function<void()>& passo);
    void Bloqueia(bool bloqueia);

    TdmCobreBem* m_dm;
    QWidget* m_corpo = nullptr;
    bool m_mostrada = false;
    bool m_preenchendoArvore = false;
    int m_bloqueios = 0;
};
