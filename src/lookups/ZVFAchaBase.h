#pragma once
// TfrmAchaBase: the frame every search dialog of the program is built on (partner, product,
// grade item, order, purchase, lot, note...). It fixes how feature windows call a search and
// how the search behaves; each dialog adds its filters, its SQL and its texts.
//
// How a feature window calls a search
//   It never reads the dialog's controls. It calls a typed entry method on the dialog's
//   global instance and gets the key back in the variables it passed:
//       QString fil = "001", cod = PreencheEsquerda(typed, ' ', 6);
//       if (frmAchaPar->LocalizaParceiro(fil, cod)) { ... fil/cod hold an existing key ... }
//   - true: the variables hold the key of an existing record: the key passed (the direct
//     lookup found it and nothing was shown) or the key chosen in the dialog;
//   - false: the dialog was closed without OK; the variables are exactly as passed, even
//     when a row was current in the grid.
//   Keys travel in stored form (branch "001", codes right-aligned with blanks to 6). A dialog
//   never pads or trims a key: a key not in stored form is not found and the dialog opens.
//   Existe... methods run the direct lookup alone and never show the dialog; ObtemPK...
//   reads the chosen key as it stands; Seleciona... fills a list with the ticked rows.
//
// The flow of an entry (Localiza)
//   (a) the dialog sets its role and mode, then Localiza clears the chosen key and keeps
//       the requested key;
//   (b) ExisteChave, the direct lookup: true answers at once, nothing shown;
//   (c) ExibeDialogo: modal show (FormShow when shown, FormClose when closed);
//   (d) OK: the chosen key becomes the requested key, AoConfirmar runs (extra outputs), and
//       the key goes back to the caller; any other close answers false.
//   Nothing is reset between calls: filters, ticks, the last result and the chosen key stay.
//
// The search (btPesquisarClick, button "&Pesquisar", F4), in this order
//   VerificaFiltros  pre-checks; each failing one shows its own message and ends the search;
//   BuscaDemorada    true asks "Esta pesquisa fará uma busca demorada. Confirma mesmo
//                    assim?" (Yes/No, titled with the caption); No ends the search;
//   MontaSql         the statement, line by line with TSqlAdd on the result query: fixed
//                    select list, joins only when a filter needs them, " WHERE 1=1", one
//                    line per filled filter, ORDER BY;
//   ConfiguraColunas the grid's column list;
//   ExecutaPesquisa  grid disabled, query closed, hourglass, open, cursor back, chosen key
//                    cleared; an empty result closes the query and shows TextoVazio (error
//                    box "Erro"), the grid stays disabled; otherwise the grid is enabled,
//                    focused and its current row becomes the chosen key.
//   A database error while opening is not caught: it reaches the program's error handling
//   and the dialog stays open.
//
// The chosen key follows the grid (GradeAlterada, on row change, cell change and grid
// enter): nothing while the query is closed, cleared on an empty result, else the values of
// CamposChave in the current row. A row is followed once (the key taken, LinhaAlterada run):
// until the result's rows change or the chosen key is cleared or set, the grid entered, another
// cell of the row (unless SegueCadaCelula) or a second call does nothing, and while rows are
// listed with no current cell the key is only cleared (the dialogs' detail grids are read once per row, not again
// when the search gives the grid the focus and makes the first row current). OK (btOKClick,
// "O&K", F12, Enter or double-click in the grid) closes the dialog when the chosen key, its parts joined and trimmed, is not blank,
// otherwise shows TextoNenhumaEscolha and stays open. In ticking mode (Seleciona) OK fills
// the list from the ticked rows and closes.
//
// Keys: F4 search and F12 OK (when their buttons are enabled), Esc cancel, Enter in the
// grid OK, Enter in any other control (not a memo or a grid) moves to the next control.
// With RolagemLateral, Left and Right in the grid scroll it one column (past the frozen
// ones, when the grid has some); in ticking mode the grid shows CampoMarcacao as a check
// box, and Space or a click on the box toggles the row's tick.
//
// Remembered filters (CarregaIni when shown, SalvaIni when closed) for each container of
// GruposLembrados: local INI file, section "_" + form name + user nickname + container name
// with no separators; keys the names of the container's direct children: "True" for each
// ticked check box, "DD/MM/YYYY" for each date edit with a date (an empty date, 30/12/1899,
// is never written). Saving erases the section first; loading ticks boxes through their
// toggled handlers (so dependent controls follow) and leaves controls without a key alone.
//
// Tests and runs without a person: DefineRoteiroPesquisas sets a script that every modal
// show of a search dialog runs instead of waiting for a person. The dialog is shown (not
// modal), the script types into named controls, presses keys and buttons through the
// helpers below (Digita, Tecla, Clica, Marca, DefineData, EscolheItem, EscolheLinha); when
// the script returns with the dialog still open, the dialog is cancelled.
#include <QDialog>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QModelIndex;
class QSplitter;
class QToolButton;
class TZGrade;
class TZQuery;

class TfrmAchaBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAchaBase(QWidget* pai = nullptr);
    ~TfrmAchaBase() override;

    // Role texts.
    QString TextoNenhumaEscolha;  // OK without a chosen key
    QString TextoVazio;           // the search found nothing
    QString TextoSemCondicao;     // no filter given
    // Box of the no-choice text: 0 error titled "Erro" (default) or 1 warning titled "Aviso".
    int TipoNenhumaEscolha = 0;

    // Key columns of the result query, in key order (FILCLI, CODCLI).
    QStringList CamposChave;
    const QStringList& ChaveEscolhida() const { return m_chaveEscolhida; }
    const QStringList& ChaveRequerida() const { return m_chaveRequerida; }
    void DefineChaveEscolhida(const QStringList& chave)
    {
        m_chaveEscolhida = chave;
        m_linhaSeguida = -1;
    }
    void LimpaChaveEscolhida();
    // The chosen key's parts joined and trimmed are not blank.
    bool ValidaEscolha() const;

    // The result query the grid shows and the search fills.
    TZQuery* Consulta() const { return m_consulta; }
    TZGrade* Grade() const { return m_grade; }

    // The search and OK actions, and the grid handler. A dialog may give its own search or
    // OK action; the keys, buttons and grid call these.
    virtual void btPesquisarClick();
    virtual void btOKClick();
    void GradeAlterada();

    // Ticking mode (Seleciona): the tick column the grid shows as a check box, edited only
    // in memory; the list's entries are made from the ticked rows.
    static const QString CampoMarcacao;  // "VIRTUAL"
    bool MultiplaSelecao() const { return m_multipla; }
    // Toggles the tick of the grid's current row (Space in the grid).
    void AlternaMarcacao();

    // Remembered filters.
    void CarregaIni();
    void SalvaIni();
    QString SecaoIni(const QWidget* container) const;

    // Script helpers (see the header): the control is found by its object name; each raises
    // Exception when the name is unknown.
    QWidget* Controle(const QString& nome) const;
    // Focuses the edit, empties it and types the text key by key (its key filters apply).
    void Digita(const QString& controle, const QString& texto);
    // Presses a key on the named control (focusing it), or on the focused control.
    void Tecla(int tecla, const QString& controle = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Clica(const QString& botao);
    // Ticks or unticks a check box as a click does.
    void Marca(const QString& caixa, bool marcada = true);
    // A date edit's date; a null date empties it.
    void DefineData(const QString& controle, const QDate& data);
    void EscolheItem(const QString& combo, const QString& texto);
    // Makes a grid row (0-based) the current one, as a click on it does.
    void EscolheLinha(int linha);

    QToolButton* btPesquisar;
    QToolButton* btOK;

    // A date edit that may stay empty (shown blank, read as a null date).
    static QDateEdit* CriaData(QWidget* pai, const QString& nome);
    static QDate DataDe(const QDateEdit* data);
    static void DefineDataDe(QDateEdit* data, const QDate& valor);

protected:
    // Steps a dialog gives.
    virtual bool ExisteChave() = 0;
    virtual bool VerificaFiltros() { return true; }
    virtual bool BuscaDemorada() { return false; }
    virtual void MontaSql() = 0;
    virtual void ConfiguraColunas() {}
    // OK was pressed, before the chosen key goes back.
    virtual void AoConfirmar() {}
    // After the grid handler followed the current row (the query open).
    virtual void LinhaAlterada() {}
    // A grid whose cells are the choices (the grade reference's) is followed on each cell.
    virtual bool SegueCadaCelula() const { return false; }
    // Double-click on a grid row, and Enter in the grid: the OK action unless a dialog
    // says otherwise.
    virtual void GradeDuploClique() { btOKClick(); }
    // Ticking mode on or off for a dialog that runs its own multi-selection entry.
    void DefineMultiplaSelecao(bool multipla);
    virtual void FormShow();
    virtual void FormClose();

    // The entry flow (steps a to d of the header); the key in the caller's variables.
    bool Localiza(QStringList& chave);
    // Modal show, through the script when one is set; QDialog::Accepted on OK.
    int ExibeDialogo();
    // Ticking mode: shows the dialog and on OK fills the list (cleared first) with
    // entrada(row) for every ticked row, in grid order; any other close leaves it alone.
    bool Seleciona(QStringList& lista, const std::function<QString(TZQuery&)>& entrada);
    // Runs the search's statement (ExecutaPesquisa of the header).
    void ExecutaPesquisa();

    void DefineConsulta(TZQuery* consulta);
    // Containers whose children are remembered in the INI.
    QList<QWidget*> GruposLembrados;
    // The user nickname of the INI sections, taken when the dialog shows.
    QString Apelido;
    bool RolagemLateral = false;

    // The left filter panel (fixed width), the splitter and the toolbar.
    QWidget* pnFiltros;
    QSplitter* Splitter;
    QHBoxLayout* BarraBotoes;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void done(int r) override;

private:
    bool TeclaFormulario(QObject* objeto, int tecla, Qt::KeyboardModifiers mods);
    void InstalaTeclado();
    void AjustaMarcacao();
    void CliqueNaGrade(const QModelIndex& indice);
    // Left/Right with RolagemLateral: one column sideways (-1 left, 1 right).
    void RolaUmaColuna(int sentido);
    bool m_cliqueMarca = false;
    bool m_cliqueMarcaFixa = false;
    TZQuery* m_consulta = nullptr;
    TZGrade* m_grade;
    QStringList m_chaveEscolhida;
    // The grid row GradeAlterada followed last; -1 after the rows changed or the chosen key
    // was cleared or set.
    int m_linhaSeguida = -1;
    int m_colunaSeguida = -1;
    QStringList m_chaveRequerida;
    bool m_multipla = false;
    std::function<QString(TZQuery&)> m_entrada;
    QStringList m_marcados;
    bool m_fechando = false;
};

// The grid's model column showing a field, or -1 (the on-screen order and the hidden
// fields make it differ from the position in the list of shown fields).
int ColunaDoCampo(const TZGrade* grade, const QString& campo);

// The script every modal show of a search dialog runs instead of waiting for a person;
// an empty function restores the modal show.
using TRoteiroPesquisa = std::function<void(TfrmAchaBase&)>;
void DefineRoteiroPesquisas(TRoteiroPesquisa roteiro);
bool RoteiroPesquisasDefinido();
