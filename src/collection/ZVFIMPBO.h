#pragma once
// TfrmImprimeBoletos ("frmImprimeBoletos"): "Reimpressão de Boletos". Finds open sales
// instalments (by document, partner, dates, bearer or our-number prefix, with or without a
// slip e-mail address), corrected to "Recebimento em", lets the user mark the ones whose bank
// slip is wanted again and prints them through the report window (graphic, or text to the
// text-printer port) or saves their pages as JPEG or PDF and queues one e-mail per partner with
// the pages attached (ZV_MAI, ZV_ANX; the program sends nothing). No receivable row is written.
//
// Two states: Conditions (the conditions panel, only Pesquisar) and Result (the grid, the mark
// buttons, Financeiro, Imprimir, Cancelar and, for partners with an e-mail, E-mail). Keys: F4
// searches, Esc cancels the result or closes the window, Enter moves to the next control.
// The text-printer port is the user's "LPTTexto" under "_frmInterfaceTKE" + nickname, shared
// with the invoice printing.
//
// The search and marks live in ZVFIMPBO.cpp; the slips and the e-mail queue in
// ZVFIMPBOBoletos.cpp.
#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFRMRELATORIOS;
class TRBPopupMenu;
class TZGrade;
class TdmContasAReceberBoleto;
class TzvFiltroData;
struct TCriteriosBoleto;

class TfrmImprimeBoletos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImprimeBoletos(QWidget* pai = nullptr, TdmContasAReceberBoleto* dm = nullptr);
    ~TfrmImprimeBoletos() override;
    TdmContasAReceberBoleto* Dm() const { return m_dm; }

    // ---- "Condições de Busca"
    QWidget* pnCondicoes;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edNUMECF, *edNUMPAR, *edNUMNOT;
    QCheckBox* CheckBoxPar;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit *DBNOMCLI, *DBULTNOM;
    TzvFiltroData* FiltroData;
    QCheckBox *CheckPortador, *CheckNosNum;
    QComboBox* ComboPortador;
    QLineEdit* ednosnum;
    QDateEdit* DtPgto;
    QComboBox *DBComboOrd, *cb_Email;
    QLineEdit* PrinterTextPort;
    QPushButton *btPesquisar, *btCancelar;
    // ---- result
    TZGrade* grdItens;
    QToolButton *btInvRec, *btMarRec, *btDesRec, *btnFinanceiro, *btEmail, *btImprimir;
    TRBPopupMenu *RBPopupMenuImp, *RBPopupMenuMai;
    QAction *miTexto, *miGrafico, *miTextoPadrao, *miGraficoPadrao;
    QAction *miTextoMai, *miGraficoMai, *miPdfMai, *miTextoMaiPadrao, *miGraficoMaiPadrao, *miPdfMaiPadrao;

    // ---- search and marks (ZVFIMPBO.cpp)
    void BuscaParceiro(bool dialogo);
    void btPesquisarClick();
    void btCancelarClick();
    // The "Imprimir" check box of the current row changed by the user (checks the branch).
    void MarcaLinhaAtual(bool marcar);
    void btInvRecClick();
    void btMarRecClick();
    void btDesRecClick();
    void btnFinanceiroClick();
    // The footers of Restante, Corrigido and Valor Líquido ("" without one).
    QString TextoRodape(const QString& campo) const { return m_rodapes.value(campo.toUpper()); }
    bool EmResultado() const;

    // ---- slips and e-mail (ZVFIMPBOBoletos.cpp)
    // "Imprimir" and "E-mail" with an item of their menus (nullptr: the button itself).
    void btImprimirClick(QAction* item);
    void btEmailClick(QAction* item);
    void GeraBoletos();
    TFRMRELATORIOS* CriaRelatorioBoletos(bool grafico);
    void EnviaBoletosClick();
    bool GravaFilaEmails();
    bool ConfirmaAssuntoTexto(QString& assunto, QString& texto);
    void MontaListaPaginas(QStringList& paginas);
    bool ModoEmail() const { return m_email; }
    bool ModoPdf() const { return m_pdf; }
    // The template file of the last run ("" for the report form's own layout).
    QString ModeloUsado() const { return m_modelo; }
    // The report window of the run under way (nullptr outside one).
    TFRMRELATORIOS* JanelaRelatorio() const { return m_janela; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // F4 from a combo box (which would open its list) and the window's activation.
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaDocumento();
    QWidget* MontaParceiro();
    QWidget* MontaSituacao();
    QWidget* MontaRodapeCondicoes();
    QWidget* MontaResultado();
    QWidget* MontaBotoesBoleto(QWidget* pai);
    TRBPopupMenu* MontaMenu(const char* nome, bool email);
    void MontaGrade();
    void LigaEventos();
    void HabilitaCor(bool liga);
    // On activation, the partner's names follow its key.
    void AtualizaNomesParceiro();
    TCriteriosBoleto Criterios() const;
    void ExecutaSomatorioGrid();
    // The branch rule for a row of `filial`: 0 allowed, 1 allowed with a warning, 2 refused.
    int RegraFilial(const QString& filial, QHash<QString, int>& cache);
    void MarcacaoEmMassa(bool inverte);
    QString ModeloEscolhido(QAction* item, bool grafico) const;

    TdmContasAReceberBoleto* m_dm;
    QHash<QString, QString> m_rodapes;
    bool m_mostrado = false;
    bool m_marcando = false;
    bool m_email = false;
    bool m_pdf = false;
    bool m_executando = false;
    QString m_filialFixa;
    QString m_modelo;
    TFRMRELATORIOS* m_janela = nullptr;
};
