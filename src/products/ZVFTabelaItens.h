#pragma once
// TfrmTabDiv "Tabela de Divisões" and TfrmTabSub "Tabela de SubDivisões": the MDI windows
// that keep the items of the grade's divisions (ZV_DIV: colours...) and subdivisions
// (ZV_SUB: sizes...). Both are TfrmTabelaItens over their data module.
//
// Idle: the division (subdivision) combo and "&Pesquisar" on, the rest off. "&Pesquisar"
// reads the chosen one's items into the grid (a first new row when it has none) and
// switches to editing: add and delete rows (an item some grade item uses cannot be
// deleted), filter the rows by "Contém:", reorder, then " &OK" checks and writes every
// change in one transaction, or "&Cancelar" drops them. A failed write keeps the edits in
// the grid for another try. Divisions are reordered by the database (ORDENADIVISAO, pending
// changes dropped after a question); subdivisions in memory, by description or by factor.
//
// Keys: F4 searches, F12 saves, Esc cancels (or closes while idle), Enter moves on.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmTabelaItens;
class TdmTabDiv;
class TdmTabSub;

class TfrmTabelaItens : public QWidget {
    Q_OBJECT
public:
    TfrmTabelaItens(QWidget* pai, TdmTabelaItens* dm);
    ~TfrmTabelaItens() override;

    TdmTabelaItens* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    // True with changes not yet written or a row being edited (appended, even untouched).
    bool Pendente() const;

    QComboBox* cmbGrupo;
    QPushButton* btnPesquisa;
    TZGrade* Grade;
    QToolButton *btnIncluiItem, *btnExcluiItem;
    QLineEdit* edContem;
    QToolButton* btnFiltro;
    QPushButton *btnCancela, *btnOK;

    void Pesquisa();
    void IncluiItem();
    void ExcluiItem();
    void Filtra();
    void Ok();
    void Cancela();

protected:
    struct Textos {
        QString semGrupo, emUso, abandono, tituloAbandono, fechar;
    };
    void Monta(const QString& titulo, const QString& grupo, const QStringList& colunas, const Textos& textos);
    // The buttons of the editing state that differ between the windows.
    virtual QList<QWidget*> BotoesEdicao() const = 0;
    void Habilita(bool editando);
    TZQuery& Itens() const;
    QVariant GrupoEscolhido() const;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    QWidget* m_barra = nullptr;

private:
    bool DadosConsistentes();
    void AbreLista();
    TdmTabelaItens* m_dm;
    Textos m_textos;
    bool m_editando = false;
    qint64 m_ultimoCodigo = 0;
};

class TfrmTabDiv : public TfrmTabelaItens {
    Q_OBJECT
public:
    explicit TfrmTabDiv(QWidget* pai = nullptr, TdmTabDiv* dm = nullptr);
    QToolButton* btnOrdena = nullptr;
    void Ordena();

protected:
    QList<QWidget*> BotoesEdicao() const override;

private:
    TdmTabDiv* m_div;
};

class TfrmTabSub : public TfrmTabelaItens {
    Q_OBJECT
public:
    explicit TfrmTabSub(QWidget* pai = nullptr, TdmTabSub* dm = nullptr);
    QToolButton *btnOrdenaDescricao = nullptr, *btnOrdenaFator = nullptr;
    // Renumbers ORDSUB in memory by the text of a column (NOMITE or FATCON).
    void OrdenaPor(const QString& campo);

protected:
    QList<QWidget*> BotoesEdicao() const override;
};
