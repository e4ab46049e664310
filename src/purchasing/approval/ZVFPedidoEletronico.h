#pragma once
// TfrmPedidoEletronico: the MDI window "Pedidos Eletrônicos" (component name
// "frmPedidoEletronico", menu permission 317). A buyer lists the authorised orders of a
// supplier that takes electronic orders and of one ordering branch, marks orders, and
// " &Gerar " writes one file per marked order into the local folder and marks the order as
// sent; "Gerar e Enviar" also uploads the files to the supplier's FTP server, every step
// going to the tab "Log de Envio".
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QAction;
class TZGrade;
class TZFtpCliente;
class TdmPedidoEletronico;
struct TConfigPedidoEletronico;

class TfrmPedidoEletronico : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPedidoEletronico(QWidget* pai = nullptr, TdmPedidoEletronico* dm = nullptr);
    ~TfrmPedidoEletronico() override;
    TdmPedidoEletronico* Dm() const { return m_dm; }

    QComboBox *cb_Fornecedores, *cb_Filial;
    QLineEdit* path;
    QToolButton* bt_path;
    QCheckBox *ckbNaoEnviados, *ckbEnviados, *ckbPeriodo;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *sbPesquisar, *sbCancelar, *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_InvSelecao;
    QToolButton* sbRegerar;
    QMenu* pmGerar;
    QAction *mi_gerar, *mi_enviar;
    QTabWidget* pcPaginas;
    TZGrade* gd_Pedidos;
    QPlainTextEdit* mmLog;

    // The run in the mode last chosen ("Gerar" until "Gerar e Enviar" is chosen).
    void sbRegerarClick();
    void sbPesquisarClick();
    void sbCancelarClick();
    // Orders refused in the last run ("<branch>/<order>: <why>").
    QStringList Recusados() const { return m_recusados; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaTela();
    void cb_FornecedoresChange();
    void bt_pathClick();
    void Marca(int modo);  // 0 all, 1 none, 2 invert
    void Habilita(bool listando);
    void Gera(bool enviar);
    bool ChecaFornecedor(const TConfigPedidoEletronico& cfg, const QString& codfil);
    void Conecta(TZFtpCliente& ftp, const TConfigPedidoEletronico& cfg, bool& conectado);
    // One order: false stops the run.
    bool GeraPedido(const TConfigPedidoEletronico& cfg, TZFtpCliente* ftp);
    void Envia(TZFtpCliente& ftp, const TConfigPedidoEletronico& cfg, const QString& local, const QString& nome);
    void Finaliza(TZFtpCliente* ftp, bool parou, bool enviar);
    void Log(const QString& linha);
    QString Fornecedor(int parte) const;  // 0 FILCLI, 1 CODCLI
    TdmPedidoEletronico* m_dm;
    bool m_enviar = false;
    QStringList m_recusados;
};
