#pragma once
// TfrmChequesPagos "Impressão de Documentos": prints the payment documents found, lets the
// operator mark those that came out right, renumber the marked cheques and confirm (one print
// more for each marked document, the typed numbers saved). Data in TdmChequesPagos
// (ZVDPGTCH.h); the cheque's print columns in ZVUPGTCH.h; the report holder in ZVRPGTCH.h.
//
// States: Idle (search panel writable), Found (list open, only the payee writable), Printed
// (marks and numbers writable, "&Renumera" and "O&K"), Renumbered ("P&endentes" too).
// Other windows open it by name, preset the controls and call btOKClick (the search), which
// runs only when "Cidade" is filled.
//
// The first number of a renumbering is asked by TfrmNumDoc; tests answer it through
// DefineRespostaNumDoc.
#include <QDate>
#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TRBPopupMenu;
class TdmChequesPagos;
class TZGrade;
struct TFiltroChequesPagos;

// "Documento": the first number of a renumbering; -1 when cancelled.
class TfrmNumDoc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNumDoc(QWidget* pai = nullptr);
    QLineEdit* edNumero;
    qint64 Resultado = -1;
    void btOKClick();
    // Shows the dialog (or asks the seam); the number or -1.
    static qint64 Pergunta(QWidget* pai);
};
void DefineRespostaNumDoc(std::function<qint64()> resposta);

// What another window (the loose cheques, the change-cheque generation) presets before the
// search: the account as "branch (3) + sequence (10)", the document kind's code, the payment
// days (both empty: the pickers left empty) and "Documentos não impressos".
struct TPesquisaChequesPagos {
    QString conta;
    QString tipo;
    QDate de, ate;
    bool naoImpressos = false;
};

class TfrmChequesPagos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmChequesPagos(QWidget* pai = nullptr, TdmChequesPagos* dm = nullptr);
    ~TfrmChequesPagos() override;

    TdmChequesPagos* dm;
    QTabWidget* pcCriterios;
    // "Geral"
    QCheckBox *ckusu, *ckdtpgt, *ckdoc;
    QComboBox *lcusu, *cbFilial, *lcConta, *cbTipoConta, *DBORDENAR;
    QDateEdit *dtde, *dtate;
    QGroupBox* gbinf;
    QLineEdit *edCidade, *edNominal, *edDe, *edAte;
    // "+ Filtros"
    QLineEdit *edNroSerie, *edSubSer, *edNroNota, *edNroDoc, *ed_NumPar, *ed_SubPar, *ed_NomIni, *ed_NomCon;
    // "Impressão"
    QLineEdit *PrinterTextPort, *LExpandido, *DExpandido, *LOitavos, *LSextos;
    QPushButton *btOK, *btNaoImpressos, *btCancelar, *btRenumera, *btConfirmar;
    // "&Imprime": a click prints in the current mode; its arrow opens the print menu.
    QToolButton* btImprime;
    TRBPopupMenu* PopupMenuPrincipal;
    QAction *impGra, *impTex; // "Gráfico" > "Padrão", "Texto" > "Padrão"
    QToolButton *bt_Inverter, *sbTudo, *sbNada, *sbMarca, *btZoom, *sbDesmarca, *sbAjuda;
    TZGrade* gdCheques;
    TZGrade* gdDocumentos;
    // The detail panel "Parceiro" ("Ativa detalhes na Grade").
    QTreeWidget* lvParceiro;
    // False: text printer (as created).
    bool ImprimeGrafico = false;
    // The output of the text mode (tests point it to a file; empty: the typed port).
    QString SaidaTextoTeste;

    void btOKClick();             // the search
    void btImprimeClick();
    void btRenumeraClick();
    void btConfirmarClick();
    void btCancelarClick();
    void btNaoImpressosClick();
    void MarcaTodos(bool marca);
    // The rows selected in the grid (a block) marked or unmarked.
    void MarcaBloco(bool marca);
    void InverteMarcas();
    void impGraClick();
    void impTexClick();
    void btZoomClick();
    // The entry point of other windows: presets the controls as TPesquisaChequesPagos says
    // (branch: the current one; user: the logged-in one, ticked) and searches when "Cidade"
    // is filled; otherwise the window stays with the conditions filled in.
    void PreparaPesquisa(const TPesquisaChequesPagos& p);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* MontaGeral();
    QWidget* MontaFiltros();
    QWidget* MontaImpressao();
    QWidget* MontaBotoes();
    void MontaGrades();
    void LeConfiguracoes();
    void GravaConfiguracoes();
    void FormShow();
    QString ValidaPesquisa(TFiltroChequesPagos& f);
    void LeCodigosImpressora(TFiltroChequesPagos& f, QString& erro);
    void EstadoOcioso();
    void EstadoEncontrado();
    void EstadoImpresso();
    void Editavel(bool marcasENumeros);
    void Imprime();
    void MontaMenuImpressao();
    void TipoContaMudou();
    void ColoreCriterios();
    void AtualizaDetalhes();
    void HabilitaMarcacao(bool habilita);
    bool FormKeyDown(QKeyEvent* e);
    bool m_mostrado = false;
    bool m_editavel = false;
};
