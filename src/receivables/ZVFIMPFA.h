#pragma once
// TfrmImprimeFatura: the MDI window "Impressão de Fatura" (component name
// "frmImprimeFatura", permission 97 and the feature FNFTNOSNUM checked by the menu). For a
// billing date and an account type, and optionally bearer, customer, branch, categories and
// whether the customer has an e-mail, it prints the invoices of that day's billing run through
// the report window (graphic, or text mode to the text printer's port) or, with "E-Mail",
// queues them as e-mails with one picture per page (ZV_MAI, ZV_ANX).
//
// Keys: Enter moves to the next control; F8 prints, F11 e-mails; Esc runs "Desfaz" when it is
// enabled and otherwise closes the window. The port is kept in the local INI file, section
// "_frmInterfaceTKE" + the user's nickname, key "LPTTexto" (shared with the bank-slip reprint).
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TdmImprimeFatura;
class TFRMRELATORIOS;
class TRBPopupMenu;
struct TCriteriosImpFatura;

class TfrmImprimeFatura : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImprimeFatura(QWidget* pai = nullptr, TdmImprimeFatura* dm = nullptr);
    ~TfrmImprimeFatura() override;
    TdmImprimeFatura* Dm() const { return m_dm; }

    QDateEdit* DataDaFatura;
    QComboBox* luContaCorrente;
    QLineEdit* PrinterTextPort;
    QCheckBox *cbPortador, *cbCli, *chkFilial, *cbCateg[3];
    QComboBox *luPortador, *cbFilCli, *cbFilial, *luCateg[3], *cb_Email;
    QLineEdit* cbCliente;
    QToolButton* cbClienteBotao;
    QLabel* lbNomCli;
    QToolButton *btEmail, *btImprimir, *btDesfaz;
    TRBPopupMenu *RBPopupMenuImp, *RBPopupMenuMai;
    QAction *miTexto, *miGrafico, *miTextoPadrao, *miGraficoPadrao;
    QAction *miTextoMai, *miGraficoMai, *miTextoMaiPadrao, *miGraficoMaiPadrao;

    // "Imprimir" with an item of its menu (nullptr: the button itself); "E-Mail" the same.
    void btImprimirClick(QAction* item);
    void btEmailClick(QAction* item);
    void btDesfazClick();
    // Searches the invoices and shows them in the report window (behind both buttons).
    void ConsultaFaturas();
    TFRMRELATORIOS* CriaJanelaRelatorio(bool grafico);
    // "Enviar" of the report window in e-mail mode, and the queue it writes.
    void EnviaEmails();
    void GeraEmails();
    // Fills an empty page list from the invoice query.
    void MontaPaginasClientes(QStringList& paginas);
    void BuscaCliente(bool dialogo);
    bool ModoEmail() const { return m_modoEmail; }
    // The report window of the print under way (nullptr outside one).
    TFRMRELATORIOS* JanelaRelatorio() const { return m_janela; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaFatura();
    QWidget* MontaCliente();
    QWidget* MontaCategorias();
    QWidget* MontaBotoes();
    TRBPopupMenu* MontaMenu(const char* nome, const char* texto, const char* grafico, QAction*& miT, QAction*& miG,
                            QAction*& padraoT, QAction*& padraoG);
    void LigaEventos();
    void LigaFiltro(QCheckBox* caixa, QWidget* campo);
    void PreparaListas();
    void FiltroAlterado();
    TCriteriosImpFatura Criterios() const;
    QString ModeloEscolhido(QAction* item, bool grafico) const;
    void LePorta();
    void GravaPorta();
    void ExecutaRelatorio();
    TdmImprimeFatura* m_dm;
    bool m_modoEmail = false;
    bool m_mostrado = false;
    bool m_clienteAchado = false;
    bool m_buscandoCliente = false;
    bool m_imprimindo = false;
    QString m_modelo;
    TFRMRELATORIOS* m_janela = nullptr;
};

// The report window of an invoice run over `dm`'s query (also the bank-slip reprint's): graphic,
// or text to the port typed in `portaDigitada` with a check that the port can be written before
// printing. In e-mail mode only "Enviar" is enabled and it runs `enviar` (with `dono` as the
// connection's context); otherwise "Enviar" does nothing.
TFRMRELATORIOS* CriaRelatorioFatura(QWidget* dono, TdmImprimeFatura* dm, bool grafico, const QString& modelo,
                                    const QString& portaDigitada, bool email, const std::function<void()>& enviar);
// Keeps `criada` in `janela` while it runs modally, then deletes it and clears `janela`.
void ExecutaRelatorioFatura(TFRMRELATORIOS*& janela, TFRMRELATORIOS* criada);
// A template item listed under the submenu of `submenu`.
bool ItemDoSubmenu(QAction* item, QAction* submenu);
// Checks the kind of template `item` stands for (its "Padrão" item or one under its submenu):
// text or graphic; graphic when neither ends up checked.
void MarcaTipoModelo(QAction* item, QAction* texto, QAction* textoPadrao, QAction* grafico, QAction* graficoPadrao);
