#pragma once
// "Manutenção de Scripts" (frmManScripts, menu Utilitários, permission 118): finds the
// point-of-sale transactions that the database failed to process (ZV_LCF, data module
// TdmManutencaoScripts), shows their scripts and the log of the scripts' changes, and applies
// the chosen action to the ticked rows: "Verificar" (118) only lists, "Cancelar" (119) cancels
// open rows, "Programar" (120) schedules open rows (or reopens scheduled ones); with
// permission 121 the scripts may be edited under "Programar". Every apply then runs every
// listed scheduled row through the script runner (ZVUMANUT) and ends in search mode.
//
// The window alternates between search mode (the search panel and "&Pesquisar") and list
// mode (the list, its side buttons, "&Desfaz" and "&Aplicar"). Keys: F4 search, F12 apply,
// Esc undo (or close), Enter moves to the next search field.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TdmManutencaoScripts;
enum class TAcaoScript;

class TfrmManScripts : public QWidget {
    Q_OBJECT
public:
    explicit TfrmManScripts(QWidget* pai = nullptr);
    ~TfrmManScripts() override;
    TdmManutencaoScripts* Dm() const { return m_dm; }

    QWidget* pnPesquisa;
    QLineEdit *edFilial, *edSerie, *edECF, *edDocumento, *edVLROPE;
    QCheckBox *chdatas, *chbTipOpe;
    QDateEdit *dtInicial, *dtFinal;
    QComboBox *CBoPE, *cbOrdem, *cbAcao;
    QPushButton* btOK;
    QWidget* pnLista;
    TZGrade* gridLCF;
    QToolButton *btInverter, *sbTudo, *sbNada, *bt_ajuda;
    QTabWidget* pcScript;
    QPlainTextEdit* DBScript;
    TZGrade* gridLog;
    QPushButton *btDesfaz, *btAplica;

    void btOKClick();
    void btAplicaClick();
    void btDesfazClick();
    void btInverterClick();
    void sbTudoClick();
    void sbNadaClick();
    void bt_ajudaClick();
    void AlternaModoPesquisa(bool pesquisa);
    bool TemPermissaoAcao();
    // True when the scripts of the list may be edited (Programar with permission 121).
    bool PodeEditarScripts() const { return m_editaScripts; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void MontaPesquisa();
    void MontaLista();
    void MontaGrades();
    void chdatasClick();
    void chbTipOpeClick();
    void edVLROPEExit();
    void gridLCFRowChanged();
    void MostraScriptAtual();
    void DBScriptChange();
    void MarcaTodos(const QString& valor);
    TAcaoScript AcaoEscolhida() const;
    TdmManutencaoScripts* m_dm;
    bool m_editaScripts = false;
    bool m_carregandoScript = false;
    bool m_aplicando = false;
    bool m_pesquisando = false;
    bool m_primeiraVez = true;
};

QWidget* CriaFrmManScripts(QWidget* pai);
