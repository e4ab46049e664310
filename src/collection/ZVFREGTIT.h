#pragma once
// TfrmRegerarTitulo, "Regerar Remessa de Cobrança Bancária": finds logged remittance files and
// writes them again into a chosen folder (TdmRegerarTitulo); changes nothing in the database.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TZGrade;
class TdmRegerarTitulo;

class TfrmRegerarTitulo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegerarTitulo(QWidget* pai = nullptr, TdmRegerarTitulo* dm = nullptr);
    TdmRegerarTitulo* Dm() const { return m_dm; }

    QCheckBox *ckbPeriodo, *ckbUsuario, *ckbFilial, *ckbUnico;
    QDateEdit *edInicial, *edFinal;
    QComboBox *cmbUsu, *edFiltroFilial, *edFilial;
    QLineEdit *edSequen, *edArquivo, *edDir;
    QToolButton *sbPesquisar, *sbCancelar, *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_InvSelecao, *sbRegerar;
    TZGrade* GridItens;

    void sbPesquisarClick();
    void sbRegerarClick();
    void sbCancelarClick();
    void edSequenExit();
    void edDirExit();
    void Marca(int modo); // 0 all, 1 none, 2 invert
    // The option check boxes: enable their controls (window colour) or disable them
    // (button-face colour); "Código" switches between the filters and the single file.
    void AtualizaOpcoes();

protected:
    void showEvent(QShowEvent* e) override;
    // Every way out (the close box, Esc, accept/reject) ends here: the result is closed and
    // the period goes back to the session's period dates.
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaControles();
    void PreencheUsuarios();
    void HabilitaResultado(bool sim);
    TdmRegerarTitulo* m_dm;
};
