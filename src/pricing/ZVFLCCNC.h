#pragma once
// TfrmLctoConc: the window "Lançamentos de Preços da Concorrência" (component name
// frmLctoConc, menu Produtos > Concorrência). The user picks a competitor and a price list
// ("Procura"), optionally ticks "Copiar para:" with another competitor and list so that the
// items surveyed for the first pair are carried over to the second, and searches (F4): the
// grid then shows the grade items surveyed for the pair, new ones are added by reference
// ("Inclui"), the prices collected on the day "Coleta:" are typed and "&Gravar" (F12) stores
// them: the current price of a changed row becomes the previous one.
//
// Two modes: search (the conditions open) and editing (the grid and its buttons); the search
// enters editing, "&Gravar" and "&Cancelar" (Esc) go back. The copy is committed as soon as
// the search runs, whatever happens to the editing after it.
//
// A row read from the database keeps its grade item (its reference is not edited: a row
// stands for its competitor price); a row added here takes a reference, checked on leaving
// the cell: a reference already in the grid, an unknown one or one outside the list removes
// the row with its message. A new row counts as collected once its price is typed, whatever
// the value.
#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TZGrade;
class TdmLctoConc;
struct TEscolhaConcorrencia;
struct TZAparenciaCelula;

class TfrmLctoConc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLctoConc(QWidget* pai = nullptr, TdmLctoConc* dm = nullptr);
    ~TfrmLctoConc() override;
    static TfrmLctoConc* Cria(QWidget* pai = nullptr, TdmLctoConc* dm = nullptr);
    TdmLctoConc* Dm() const { return m_dm; }

    // "Condições de Busca".
    QWidget* pnCondicoes;
    QGroupBox *gbProcura, *gbAcao;
    QComboBox *Edconc1, *LookupComboTab1, *Edconc2, *LookupComboTab2;
    QCheckBox* ChkCopia;
    QPushButton* btPesquisar;
    // The grid and its actions.
    TZGrade* grdItens;
    QToolButton *btInclui, *btApaga, *btZoom;
    QTreeWidget* pnlZoom;
    QDateEdit* DtColeta;
    QPushButton *SpeCancela, *SpeGrava;

    void btPesquisarClick();
    void btIncluiClick();
    void btApagaClick();
    void btZoomClick();
    // False when nothing was stored (an incomplete row, a database error).
    bool SpeGravaClick();
    void SpeCancelaClick();
    bool EmEdicao() const { return m_edicao; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CriaCondicoes(QWidget* pai);
    void CriaGrade(QWidget* pai);
    void CriaRodape(QWidget* pai);
    void LigaEventos();
    void FormShow();
    TEscolhaConcorrencia Escolha(const QComboBox* concorrente, const QComboBox* tabela) const;
    void AtualizaPesquisar();
    void ChkCopiaClick();
    bool SaiDestino(QComboBox* combo);
    bool ConfereBusca();
    void EstadoPesquisa();
    void EstadoEdicao();
    // The reference entry.
    void EdrefproCustomDlg();
    void EdrefproExit();
    void RemoveLinha();
    void AjustaReferencia();
    void CelulaAlterada(int campo);
    void EntregaCelula();
    void MostraDetalhe(bool mostra);
    void AtualizaDetalhe();
    void PintaCelula(const QString& campo, TZAparenciaCelula& aparencia) const;
    QDate DataColeta();

    TdmLctoConc* m_dm;
    bool m_mostrado = false;
    bool m_edicao = false;
    bool m_detalhe = false;
    bool m_saindoReferencia = false;
};
