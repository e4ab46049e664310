#pragma once
// TfrmRemTitulo, "Remessa de Cobrança Bancária": the CNAB 240 remittance file of one bank
// account and branch. The rules and the file live in TdmRemTitulo; the window chooses the
// branch, the agent and the path and shows the pending instructions.
#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmRemTitulo;

// The controls the remittance windows (CNAB 240 and BESC) share, filled in by
// MontaControlesRemessa.
struct TControlesRemessa {
    QComboBox*& cbFilial;
    QComboBox*& lcPortador;
    QLineEdit*& ComboDir;
    QToolButton*& sbDir;
    QToolButton*& sbExportar;
    QLabel*& rotulo;
    QProgressBar*& pbProgresso;
};
// Lays out branch, agent, path, "..." and "O&K" in rows 0 and 1, the label `nomeRotulo` (with
// `textoRotulo`) in row 2 and the progress bar in `linhaProgresso`, on a new grid of `janela`.
// An empty tip is not set.
QGridLayout* MontaControlesRemessa(QWidget* janela, const TControlesRemessa& c, const QString& dicaArquivo,
                                   const QString& dicaExportar, const QString& nomeRotulo, const QString& textoRotulo,
                                   int linhaProgresso);
// The branch list with the session's branch chosen.
void PreencheFiliaisRemessa(QComboBox* cbFilial);
// Shows a data module's progress (0 to 100) in `pb`.
std::function<void(int)> ProgressoRemessa(QProgressBar* pb);
// Lists the agents of the open `quPortador` (keyed by row), none chosen, without signals.
void PreenchePortadoresRemessa(QComboBox* lcPortador, TZQuery* quPortador);
// Moves `quPortador` to the chosen agent; false when none is chosen.
bool PosicionaPortadorRemessa(QComboBox* lcPortador, TZQuery* quPortador);
// Runs `exporta` (an abort is silent, an error shown), then resets the progress and enables
// `janela` again.
void ExportaRemessa(QWidget* janela, QProgressBar* pbProgresso, const std::function<void()>& exporta);

class TfrmRemTitulo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRemTitulo(QWidget* pai = nullptr, TdmRemTitulo* dm = nullptr);
    ~TfrmRemTitulo() override;

    QComboBox *cbFilial, *lcPortador;
    QLineEdit* ComboDir;
    QToolButton *sbExportar, *sbDir;
    QLabel* lbTitulos;
    TZGrade* gdTitulos;
    QProgressBar* pbProgresso;

    void lcPortadorChange();
    void sbExportarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaControles();
    void MontaGrade();
    void AtualizaRodape();
    QString SecaoIni() const;
    TdmRemTitulo* m_dm;
    bool m_exportando = false;
};
