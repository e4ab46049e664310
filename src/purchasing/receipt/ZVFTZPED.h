#pragma once
// TfrmBuscaPedidos: "Pesquisa de Pedidos", the modal window the goods receipt opens with
// "Pedidos". It lists the items of the receipt supplier's purchase orders, of the orders typed
// in its list (branch and number) or of all of them ("Todos os Pedidos"), only of authorised
// orders or of the open ones too ("Somente Autorizados"), and "Confirma" adds every listed
// item to the receipt with quantity 0 (TfrmRecProduto::InformaItem). Nothing is written to the
// orders. The window is created once and kept for the program's run; the "Somente
// Autorizados" choice is kept in the local INI file, section "_frmBuscaPedidos" + the user's
// nickname, key "Autorizados" ("T"/"F").
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;
class TZGrade;
class TdmRecProduto;
class TfrmRecProduto;

class TfrmBuscaPedidos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaPedidos(QWidget* pai = nullptr);
    ~TfrmBuscaPedidos() override;

    // Keeps the supplier and the receipt and shows the window modally.
    void AbreForm(const QString& codigoFornecedor, const QString& filialFornecedor, TfrmRecProduto* recepcao);
    // Reads (ler) or writes the "Autorizados" value.
    void ConfiguracaoAutorizados(bool ler, QString& valor);

    QCheckBox *CheckBoxTodos, *cbAutoriza;
    TZGrade* grdPedidos;
    QLabel* lbMensagem;
    QToolButton *sbtnPesquisa, *sbtnCancela, *sbtnConfirma;

    void CheckBoxTodosClick();
    void cbAutorizaClick();
    void sbtnPesquisaClick();
    void sbtnCancelaClick();
    void sbtnConfirmaClick();

    // Runs each time the window shows itself modally (tests answer the window through it).
    static void DefineRoteiro(std::function<void(TfrmBuscaPedidos&)> roteiro);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void FormClose();
    TdmRecProduto* dm() const;
    QString m_filfor, m_codfor, m_autorizados;
    QPointer<TfrmRecProduto> m_recepcao;
};

extern TfrmBuscaPedidos* frmBuscaPedidos;
TfrmBuscaPedidos* CriaFrmBuscaPedidos();
