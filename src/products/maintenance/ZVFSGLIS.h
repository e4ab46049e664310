#pragma once
// TfrmSgLis: "Sugestões de Lista de Presentes" (component name "frmSgLis", menu Produtos >
// Sugestões de Lista de Presentes, permission 388), the register of ready-made gift lists: a
// description and the grade items of the list, each once, numbered within the list. Data in
// TdmSgLis (ZVDSGLIS.h); the search is TfrmAchaSli (ZVFACHASLI.h).
//
// Two modes. Key entry: branch and number (right-aligned to 10) are typed and the list is
// opened when the number is left (a stored one at once, otherwise through the search),
// "&Busca" (F4) searches, "&Novo" (F10) makes a new list with the next number of the code
// table. Editing: the description and the items (typed by reference in the grid, or found
// with the grade search of the reference's button; "Inclui" and "Exclui"); "D&esativa" /
// "&Ativa" (F6) switches the list off or on; "O&K" (F12) writes header and items in one
// transaction; "&Desfaz" (Esc) abandons the changes after a question.
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmSgLis;

class TfrmSgLis : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSgLis(QWidget* pai = nullptr, TdmSgLis* dm = nullptr);
    ~TfrmSgLis() override;
    TdmSgLis* Dm() const { return m_dm; }

    // Key fields.
    QComboBox* cbFilial;
    QLineEdit* EdCodSeq;
    // Tool bar.
    QPushButton *btnBusca, *BtnNovo, *BtnDesfaz, *BtnDesativa, *OkBtn;
    // The list.
    QGroupBox* gb_Lista;
    QLineEdit* DBDESLPR;
    TZGrade* DBGridItens;
    QToolButton *bt_IncluiItem, *bt_ExcluiItem;

    bool Editando() const { return m_editando; }

    // Handlers and operations, named as the window's events and methods.
    void HabilitaEdicao(bool editar);
    void CarregaLista(const QString& filial, const QString& numero, bool novo);
    void btnBuscaClick();
    void EdCodSeqExit();
    void BtnNovoClick();
    void BtnDesativaClick();
    // True when the list was written.
    bool OkBtnClick();
    void BtnDesfazClick();
    void bt_IncluiItemClick();
    void bt_ExcluiItemClick();
    void DBREFPROExit();
    void DBREFPROCustomDlg();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void MontaTela();
    QWidget* MontaChave();
    QWidget* MontaBarra();
    QWidget* MontaLista();
    void ConfiguraGrade();
    void LigaEventos();
    void FormCreate();
    bool FormKeyDown(int tecla);
    bool FormKeyPress(QObject* alvo, QKeyEvent* e);
    // DBGridItensEnter: false when the grid is refused.
    bool DBGridItensEnter();
    void AtualizaBotaoAtivacao();
    void EntraReferencia(const QString& referencia);
    void RetiraFoco();

    TdmSgLis* m_dm;
    bool m_editando = false;
    bool m_mostrado = false;
    bool m_buscando = false;
    int m_gatilhosEdicao = 0;
};
