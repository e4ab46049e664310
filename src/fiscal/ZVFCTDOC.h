#pragma once
// "Consulta Documento": fetches a person's (CPF, with birth date) or a company's (CNPJ)
// registration data from the federal revenue through the branch middleware, which demands
// a captcha. Created for one query by its caller and freed by it:
//
//     TfrmConsultaDocumento f;
//     if (f.Consulta(FilialAtual, "0", SessaoMiddleware, nascimento, cpf))
//         usa(f.ResultadoCPF.get());                     // or f.ResultadoCNPJ
//
// Consulta reads the branch's middleware, loads a captcha (its errors reach the caller)
// and shows the dialog modally. The dialog keeps its own copy of the session identifier:
// the captcha belongs to the session opened for it, and the caller's variable is never
// written back.
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TConsultaCNPJ;
class TConsultaCPF;

class TfrmConsultaDocumento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaDocumento(QWidget* pai = nullptr);
    ~TfrmConsultaDocumento() override;

    // Person type "0" a natural person (CPF), anything else a company (CNPJ). Birth date
    // invalid for none. True when the user confirmed a successful query with OK.
    bool Consulta(const QString& filial, const QString& tipoPessoa, qint64 sessao, const QDateTime& nascimento,
                  const QString& documento);

    QString Filial;
    QString IP;
    QString Porta;
    QString CNPJFilial;
    bool PessoaFisica = false;
    qint64 Sessao = 0;
    std::unique_ptr<TConsultaCNPJ> ResultadoCNPJ;
    std::unique_ptr<TConsultaCPF> ResultadoCPF;

    // Inputs (pgEntrada: page 0 CPF, page 1 CNPJ) and results (pgResultado, the same).
    QStackedWidget* pgEntrada;
    QStackedWidget* pgResultado;
    QLineEdit* ed_CPF;
    QDateEdit* ed_DataNascimento;
    QLineEdit* ed_CNPJ;
    QLabel* imgCaptcha;
    QPushButton* lb_AtualizaCaptcha;
    QLineEdit* ed_Captcha;
    QPushButton* bt_ConsultaDocumento;
    QLineEdit* ed_CPFNome;
    QLineEdit* ed_CPFDataInscricao;
    QLineEdit* ed_CPFDataEmissao;
    QLineEdit* ed_CPFSituacao;
    QLineEdit* ed_CNPJSituacao;
    QLineEdit* ed_CNPJCNAESecundario;
    QLineEdit* ed_CNPJCNAEPrincipal;
    QLineEdit* ed_CNPJNaturezaJuridica;
    QLineEdit* ed_CNPJLogradouro;
    QLineEdit* ed_CNPJBairro;
    QLineEdit* ed_CNPJEMail;
    QLineEdit* ed_CNPJTelefoneDDD;
    QLineEdit* ed_CNPJCEP;
    QLineEdit* ed_CNPJLogradouroNumero;
    QLineEdit* ed_CNPJDataAbertura;
    QLineEdit* ed_CNPJRazaoSocial;
    QLineEdit* ed_CNPJCidade;
    QLineEdit* ed_CNPJTelefone;
    QLineEdit* ed_CNPJUF;
    QLineEdit* ed_CNPJComplemento;
    QLineEdit* ed_CNPJNomeFantasia;
    QPushButton* bt_Ok;
    QPushButton* bt_Cancelar;

    // Raises TZelvarException when the branch has no row or no middleware address.
    void LeConfiguracaoFilial(const QString& filial);
    // Loads a new captcha in a new session (errors raise).
    void AtualizaCaptcha();
    void bt_ConsultaDocumentoClick();
    void ConsultaDocumento();
    void MostraCPF();
    void MostraCNPJ();

    // Seam for tests: runs once the dialog is shown (type and press, then return).
    static std::function<void(TfrmConsultaDocumento&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString UrlBase() const;
};

// The dialogs' message for a failed query.
extern const QString MensagemFalhaConsultaDocumento; // "Não foi possível realizar a consulta do documento!\r\nErro: "
