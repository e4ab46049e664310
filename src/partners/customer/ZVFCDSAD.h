#pragma once
// TfrmServicosAdicionais "Cadastro de Serviços Adicionais": the additional services (an
// insurance, an extended warranty) offered with a grade item, per branch and type, priced by
// value or by a percentage of the sale price.
//
// Searching: the filter groups (each switched on by its check box), "&Novo" and
// "&Pesquisar". A search with rows, or Novo (an empty list with one new row), passes to
// editing: rows are added ("Novo Serviço Adicional"), their item chosen by reference (typed
// or searched), typed, activated and deactivated ("Ativar/Desativar Serviço Adicional"; no
// row is ever removed by a button), then "O&K" checks the rows (the first faulty one stops
// the save), refuses active duplicates of an item and type (within the grid and against the
// database, rows being deactivated left out) and writes everything in one transaction;
// "&Desfaz" drops the edits. A failed save keeps the edits.
// Keys: F12 OK, F4 Pesquisar, F10 Novo, Esc Desfaz (or closes), Enter next control.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmServicosAdicionais;
struct TFiltroServicosAdicionais;

class TfrmServicosAdicionais : public QWidget {
    Q_OBJECT
public:
    explicit TfrmServicosAdicionais(QWidget* pai = nullptr, TdmServicosAdicionais* dm = nullptr);
    ~TfrmServicosAdicionais() override;

    TdmServicosAdicionais* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    QGroupBox* gbFiltros;
    QCheckBox *ck_Atualizacao, *ck_Referencia, *ck_Filial, *ck_Tipo, *ck_Inclusao, *ck_Percentual, *ck_Preco;
    QDateEdit *dt_AtuDe, *dt_AtuAte, *dt_IncDe, *dt_IncAte;
    QLineEdit* ed_REFPRO;
    QToolButton* bt_REFPRO;
    QLabel *lb_DESMAT, *lb_ESPMAT;
    QComboBox *cb_Filial, *cb_Tipo, *cb_Ordem;
    QLineEdit *ed_PerDe, *ed_PerAte, *ed_PreDe, *ed_PreAte;
    QPushButton *bt_Novo, *btPesquisar, *bt_Desfaz, *bt_OK;
    TZGrade* gd_ServicosAdicionais;
    QToolButton *tb_Insere, *tb_Ativa, *tb_Exclui;

    void btPesquisarClick();
    void bt_NovoClick();
    void bt_OKClick();
    void bt_DesfazClick();
    void tb_InsereClick();
    void tb_AtivaClick();
    void ed_REFPROExit();
    void ed_REFPROCustomDlg();
    // The current row's item from a reference (typed; empty opens the search).
    void cb_refproExit(const QString& referencia);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    TZQuery& Dados() const;
    void Estado(bool editando);
    void ConfiguraDataSet();
    bool ConfereFiltros(TFiltroServicosAdicionais& f);
    bool Valida();
    TdmServicosAdicionais* m_dm;
    bool m_editando = false;
    bool m_escrevendo = false;
    bool m_duplicados = false;
    QList<QWidget*> m_grupos;
};
