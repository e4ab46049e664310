#pragma once
// TfrmReplicaGrade "Replicar Grade": copies grade items of the product being edited to
// other products of the same grade. The product register's copy command saves the product
// and calls ReplicaItensGrade with the items ticked in its grid. The user filters the
// products of the grade (filtering state), marks those that shall receive the items and
// chooses what happens to sale prices and replacement costs (choosing state), and
// confirms: the copy is refused when a marked product already has one of the items'
// division and subdivision pairs, and is otherwise done in one transaction
// (TdmReplicaGrade). The price option is remembered in the local INI file.
//
// Keys: F4 searches, F12 confirms, Esc cancels the choice (or closes while filtering).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TZGrade;
class TdmReplicaGrade;
struct TItemReplica;

class TfrmReplicaGrade : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReplicaGrade(QWidget* pai = nullptr, TdmReplicaGrade* dm = nullptr);
    ~TfrmReplicaGrade() override;

    TdmReplicaGrade* Dm() const { return m_dm; }
    // Shows the dialog modally for the grade and the source items ("FILMAT;CODMAT;CODCOR;CODTAM;");
    // true when the copy was done.
    bool ReplicaItensGrade(const QVariant& codgra, const QStringList& itens);
    // Keeps the entry data and prepares the dialog (what ReplicaItensGrade does before showing it).
    void Prepara(const QVariant& codgra, const QStringList& itens);
    bool Escolhendo() const { return m_escolhendo; }
    // The local INI file that keeps the price option (ObtemArquivoIni when empty).
    QString ArquivoIni;

    QTabWidget* pc_Filtros;
    QCheckBox* ckREFBAS;
    QLineEdit *edREFBAS, *edProdutoInicia, *edProdutoCom, *edMarIni, *edMarCon;
    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    QCheckBox *CheckBoxMarca, *ck_cla, *CheckBoxDepto;
    QComboBox *edMarcaFil, *cb_filcla, *ComboDepto;
    QLineEdit *ComboDlgMarca, *cb_seqcla;
    QCheckBox* CheckBoxClasse[4];
    QComboBox* ComboClasse[4];
    QPushButton* btnPesquisa;
    TZGrade* gd_Pro;
    QToolButton *bt_Inverter, *bt_MarcaTodos, *bt_Desmarca;
    QComboBox* cb_Preco;
    QPushButton *btnCancelar, *btnOK;

    void Pesquisa();
    void Ok();
    void Cancela();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void Estado(bool escolhendo);
    void Marca(int modo);
    void PreparaFiltros();
    TdmReplicaGrade* m_dm;
    QVariant m_codgra;
    QList<TItemReplica>* m_origens;
    QString m_nomesClasse[4];
    bool m_escolhendo = false;
};

extern TfrmReplicaGrade* frmReplicaGrade;
TfrmReplicaGrade* CriaFrmReplicaGrade();
