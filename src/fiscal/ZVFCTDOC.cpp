/*
 * Looks up a CPF or CNPJ through the branch's middleware, with a captcha the user has to solve,
 * and shows the registration data found. Consulta is the entry: it reads the branch's connection
 * data, selects the pages for the kind of person, fetches the first captcha and only then runs the
 * dialog. The captcha and the query that answers it share one middleware session, so a query
 * always follows a captcha loaded earlier. The reply is parsed into ResultadoCPF or ResultadoCNPJ,
 * from which the read-only fields are filled, and OK is enabled only after a query succeeds.
 */
#include "ZVFCTDOC.h"

#include "ZVUAPIResult.h"
#include "ZVUClientWS.h"
#include "ZVUConsultaCNPJ.h"
#include "ZVUConsultaCPF.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUJSONUtil.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

// Put before errors caught inside the dialog, from a captcha refresh or a query. What Consulta
// throws before the dialog opens goes to its caller without this prefix.
const QString MensagemFalhaConsultaDocumento = QStringLiteral("Não foi possível realizar a consulta do documento!\r\nErro: ");
std::function<void(TfrmConsultaDocumento&)> TfrmConsultaDocumento::AoMostrar;

namespace {
// Stands for "no date given": it is the minimum of the birth date editor, and every check for a
// missing date compares against it.
const QDate DataVazia(1899, 12, 30);

// Adds one labelled read-only row to a result form; the parent widget owns the field.
QLineEdit* Campo(QWidget* pai, QFormLayout* l, const QString& rotulo)
{
    auto* e = new QLineEdit(pai);
    e->setReadOnly(true);
    l->addRow(rotulo, e);
    return e;
}

// An invalid date gives an empty field.
QString Data(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Strings for the request bodies pass through here. toStdString yields UTF-8, the encoding
// nlohmann::json expects in its strings.
std::string Texto(const QString& t) { return TJSONUtil::FiltraCaracteres(t).toStdString(); }
} // namespace

// Input and result are two stacks with the same page order, CPF at 0 and CNPJ at 1; Consulta
// selects pages by those numbers, so the addWidget calls of both stacks must keep that order.
TfrmConsultaDocumento::TfrmConsultaDocumento(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmConsultaDocumento"));
    setWindowTitle(QStringLiteral("Consulta Documento"));
    auto* l = new QVBoxLayout(this);

    pgEntrada = new QStackedWidget(this);
    auto* pCpf = new QWidget(pgEntrada);
    auto* lCpf = new QFormLayout(pCpf);
    ed_CPF = new QLineEdit(pCpf);
    ed_DataNascimento = new QDateEdit(pCpf);
    ed_DataNascimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ed_DataNascimento->setCalendarPopup(true);
    // A date editor always holds some date. Blank is imitated by letting the minimum be DataVazia
    // and showing a single space in its place; an empty special text would turn the feature off
    // and show 30/12/1899.
    ed_DataNascimento->setMinimumDate(DataVazia);
    ed_DataNascimento->setSpecialValueText(QStringLiteral(" "));
    ed_DataNascimento->setDate(DataVazia);
    PermiteDataEmBranco(ed_DataNascimento);
    lCpf->addRow(QStringLiteral("CPF:"), ed_CPF);
    lCpf->addRow(QStringLiteral("Data Nascimento:"), ed_DataNascimento);
    auto* pCnpj = new QWidget(pgEntrada);
    auto* lCnpj = new QFormLayout(pCnpj);
    ed_CNPJ = new QLineEdit(pCnpj);
    lCnpj->addRow(QStringLiteral("CNPJ:"), ed_CNPJ);
    pgEntrada->addWidget(pCpf);
    pgEntrada->addWidget(pCnpj);
    l->addWidget(pgEntrada);

    imgCaptcha = new QLabel(this);
    imgCaptcha->setFixedSize(240, 80);
    imgCaptcha->setAlignment(Qt::AlignCenter);
    l->addWidget(imgCaptcha, 0, Qt::AlignHCenter);
    auto* lc = new QHBoxLayout();
    ed_Captcha = new QLineEdit(this);
    lb_AtualizaCaptcha = new QPushButton(QStringLiteral("Atualiza Captcha"), this);
    lb_AtualizaCaptcha->setFlat(true);
    lb_AtualizaCaptcha->setCursor(Qt::PointingHandCursor);
    bt_ConsultaDocumento = new QPushButton(QStringLiteral("Con&sulta"), this);
    // Enabled by AtualizaCaptcha once an image has been loaded, since a query without a captcha
    // cannot be answered.
    bt_ConsultaDocumento->setEnabled(false);
    lc->addWidget(new QLabel(QStringLiteral("Captcha:"), this));
    lc->addWidget(ed_Captcha);
    lc->addWidget(lb_AtualizaCaptcha);
    lc->addWidget(bt_ConsultaDocumento);
    l->addLayout(lc);

    pgResultado = new QStackedWidget(this);
    auto* rCpf = new QWidget(pgResultado);
    auto* lrCpf = new QFormLayout(rCpf);
    ed_CPFNome = Campo(rCpf, lrCpf, QStringLiteral("Nome:"));
    ed_CPFDataInscricao = Campo(rCpf, lrCpf, QStringLiteral("Data Inscrição:"));
    ed_CPFDataEmissao = Campo(rCpf, lrCpf, QStringLiteral("Data Emissão:"));
    ed_CPFSituacao = Campo(rCpf, lrCpf, QStringLiteral("Situação:"));
    auto* rCnpj = new QWidget(pgResultado);
    auto* lrCnpj = new QFormLayout(rCnpj);
    ed_CNPJRazaoSocial = Campo(rCnpj, lrCnpj, QStringLiteral("Razão Social:"));
    ed_CNPJNomeFantasia = Campo(rCnpj, lrCnpj, QStringLiteral("Nome Fantasia:"));
    ed_CNPJDataAbertura = Campo(rCnpj, lrCnpj, QStringLiteral("Data Abertura:"));
    ed_CNPJSituacao = Campo(rCnpj, lrCnpj, QStringLiteral("Situação:"));
    ed_CNPJNaturezaJuridica = Campo(rCnpj, lrCnpj, QStringLiteral("Natureza Jurídica:"));
    ed_CNPJCNAEPrincipal = Campo(rCnpj, lrCnpj, QStringLiteral("CNAE Principal:"));
    ed_CNPJCNAESecundario = Campo(rCnpj, lrCnpj, QStringLiteral("CNAE Secundário:"));
    ed_CNPJLogradouro = Campo(rCnpj, lrCnpj, QStringLiteral("Logradouro:"));
    ed_CNPJLogradouroNumero = Campo(rCnpj, lrCnpj, QStringLiteral("Número:"));
    ed_CNPJComplemento = Campo(rCnpj, lrCnpj, QStringLiteral("Complemento:"));
    ed_CNPJBairro = Campo(rCnpj, lrCnpj, QStringLiteral("Bairro:"));
    ed_CNPJCidade = Campo(rCnpj, lrCnpj, QStringLiteral("Cidade:"));
    ed_CNPJUF = Campo(rCnpj, lrCnpj, QStringLiteral("UF:"));
    ed_CNPJCEP = Campo(rCnpj, lrCnpj, QStringLiteral("CEP:"));
    ed_CNPJTelefoneDDD = Campo(rCnpj, lrCnpj, QStringLiteral("DDD:"));
    ed_CNPJTelefone = Campo(rCnpj, lrCnpj, QStringLiteral("Telefone:"));
    ed_CNPJEMail = Campo(rCnpj, lrCnpj, QStringLiteral("E-mail:"));
    pgResultado->addWidget(rCpf);
    pgResultado->addWidget(rCnpj);
    l->addWidget(pgResultado);

    auto* lb = new QHBoxLayout();
    lb->addStretch();
    bt_Ok = new QPushButton(QStringLiteral("O&K"), this);
    // Stays off until a query has succeeded; F12 checks the same state.
    bt_Ok->setEnabled(false);
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    // Enter is used to move between the fields, so no button may react to it as the dialog's
    // default.
    for (QPushButton* b : {bt_Ok, bt_Cancelar, bt_ConsultaDocumento, lb_AtualizaCaptcha})
        b->setAutoDefault(false);
    lb->addWidget(bt_Ok);
    lb->addWidget(bt_Cancelar);
    l->addLayout(lb);

    connect(bt_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bt_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bt_ConsultaDocumento, &QPushButton::clicked, this, [this] { bt_ConsultaDocumentoClick(); });
    // AtualizaCaptcha reports failure by throwing, and an exception must not leave a slot into
    // Qt's event loop. After a failed refresh the previous image and the typed answer are still
    // there, as both change only once the new image has been read.
    connect(lb_AtualizaCaptcha, &QPushButton::clicked, this, [this] {
        try {
            AtualizaCaptcha();
        } catch (const std::exception& e) {
            MostraMensagem(MensagemFalhaConsultaDocumento + MensagemExcecao(e), QStringLiteral("Erro"), 0);
        }
    });
    // The casts give the list a single element type, which the loop needs. Only these four inputs
    // get the Enter handling of eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(ed_CPF), static_cast<QWidget*>(ed_DataNascimento),
                       static_cast<QWidget*>(ed_CNPJ), static_cast<QWidget*>(ed_Captcha)})
        w->installEventFilter(this);
}

TfrmConsultaDocumento::~TfrmConsultaDocumento() = default;

// Composed anew on each call from IP and Porta, so LeConfiguracaoFilial must have filled them
// first.
QString TfrmConsultaDocumento::UrlBase() const { return TClientWS::MontaURLBase(IP, Porta); }

// Fills IP, Porta and CNPJFilial for the requests that follow and throws if the branch has no row
// or lacks address or port. The CNPJ is reduced to digits: "00.000.000/0001-00" becomes
// "00000000000100".
void TfrmConsultaDocumento::LeConfiguracaoFilial(const QString& filial)
{
    TZQuery q(ConexaoPadrao());
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT DFIL.IP_MIDDLE, "));
    sql.AdicionaLinha(QStringLiteral("       DFIL.PORTA_MIDDLE, "));
    sql.AdicionaLinha(QStringLiteral("       DFIL.CGCFIL "));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL DFIL "));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE DFIL.CODFIL = :CODFIL"), QStringLiteral("CODFIL"), filial);
    q.Open();
    if (q.IsEmpty())
        throw TZelvarException(QStringLiteral("Não foi possível carregar configuração da Filial!"));
    IP = q.FieldByName(QStringLiteral("IP_MIDDLE")).AsString().trimmed();
    Porta = q.FieldByName(QStringLiteral("PORTA_MIDDLE")).AsString().trimmed();
    // The branch's CNPJ by its digits, however the register wrote it.
    CNPJFilial = q.FieldByName(QStringLiteral("CGCFIL")).AsString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    q.Close();
    // Values holding only blanks count as missing too, because both were trimmed above.
    if (IP.isEmpty() || Porta.isEmpty())
        throw TZelvarException(QStringLiteral("Não foram encontradas as configurações de IP e Porta do Middleware da "
                                              "Filial. Informe em ZVConfig >> Outros >> Filiais >> Middleware"));
}

// Returns true only when the user confirms with OK; the data is then in ResultadoCPF or
// ResultadoCNPJ. Errors from the configuration or the first captcha are thrown to the caller
// before the dialog appears.
bool TfrmConsultaDocumento::Consulta(const QString& filial, const QString& tipoPessoa, qint64 sessao,
                                     const QDateTime& nascimento, const QString& documento)
{
    LeConfiguracaoFilial(filial);
    Filial = filial;
    Sessao = sessao;
    // "0" selects the CPF lookup; every other value is treated as a CNPJ. This must be set before
    // AtualizaCaptcha, which chooses its service by it.
    PessoaFisica = tipoPessoa == QLatin1String("0");
    if (PessoaFisica) {
        pgEntrada->setCurrentIndex(0);
        pgResultado->setCurrentIndex(0);
        ed_CPF->setText(documento);
        // A missing birth date, or one not after DataVazia, leaves the editor as it is, blank in a
        // new dialog, and the user has to type it.
        if (nascimento.isValid() && nascimento.date() > DataVazia)
            ed_DataNascimento->setDate(nascimento.date());
        resize(width(), 420);
    } else {
        pgEntrada->setCurrentIndex(1);
        pgResultado->setCurrentIndex(1);
        ed_CNPJ->setText(documento);
        resize(width(), 610);
    }
    AtualizaCaptcha();
    return exec() == QDialog::Accepted;
}

// Asks for a new captcha and throws on any failure. The field and button states change only at the
// end, after the image has been decoded.
void TfrmConsultaDocumento::AtualizaCaptcha()
{
    nlohmann::ordered_json dados = nlohmann::ordered_json::object();
    dados["CNPJFilial"] = Texto(CNPJFilial);
    dados["ArquivoCompactado"] = false;
    dados["FormatoBitmap"] = true;
    const QString caminho = PessoaFisica ? QStringLiteral("TMerkantoLocalAPI/ConsultaCPFCaptcha")
                                         : QStringLiteral("TMerkantoLocalAPI/ConsultaCNPJCaptcha");
    // The true asks for a new session, the one the later query must continue.
    const std::unique_ptr<TAPIResult> r = TClientWS::Executa(UrlBase(), caminho, true, dados, Sessao);
    if (r->Controle()->Erro)
        throw TZelvarException(r->Controle()->Mensagem);
    // The image travels as base64 text and is read as BMP, matching FormatoBitmap in the request.
    // Empty or damaged data gives a null image, which is refused below.
    const QImage imagem = QImage::fromData(QByteArray::fromBase64(r->Conteudo()->Texto.toLatin1()), "BMP");
    if (imagem.isNull())
        throw TZelvarException(QStringLiteral("A imagem do captcha não pôde ser lida."));
    // Fits the image into the fixed 240 by 80 label without distortion: 120 by 50 becomes 192 by
    // 80, limited by the height.
    imgCaptcha->setPixmap(QPixmap::fromImage(imagem.scaled(imgCaptcha->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // An answer typed for the previous image is worthless for the new one.
    ed_Captcha->clear();
    bt_ConsultaDocumento->setEnabled(true);
}

void TfrmConsultaDocumento::bt_ConsultaDocumentoClick()
{
    // Switched off first, so that after a failed query OK cannot confirm the data of an earlier
    // one.
    bt_Ok->setEnabled(false);
    // All missing inputs are collected and reported in one message: with captcha and birth date
    // blank, the user sees both lines at once.
    QString faltam;
    if (ed_Captcha->text().trimmed().isEmpty())
        faltam += QStringLiteral("Captcha deve ser informado!\r\n");
    if (PessoaFisica) {
        if (ed_CPF->text().trimmed().isEmpty())
            faltam += QStringLiteral("CPF deve ser informado!\r\n");
        if (ed_DataNascimento->date() <= DataVazia)
            faltam += QStringLiteral("Data Nascimento deve ser informado!\r\n");
    } else if (ed_CNPJ->text().trimmed().isEmpty()) {
        faltam += QStringLiteral("CNPJ deve ser informado!\r\n");
    }
    if (!faltam.isEmpty()) {
        MostraMensagem(faltam, QStringLiteral("Aviso"), 0);
        return;
    }
    try {
        ConsultaDocumento();
        if (PessoaFisica)
            MostraCPF();
        else
            MostraCNPJ();
        // Reached only if the query and the filling of the fields raised nothing. After an error
        // the captcha is not renewed here; the user does that with its button.
        bt_Ok->setEnabled(true);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemFalhaConsultaDocumento + MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
}

// Sends the document with the typed captcha and leaves the parsed answer in the result member of
// the current mode; the member of the other mode is not touched. Any error is thrown to
// bt_ConsultaDocumentoClick, which shows it.
void TfrmConsultaDocumento::ConsultaDocumento()
{
    nlohmann::ordered_json dados = nlohmann::ordered_json::object();
    dados["CNPJFilial"] = Texto(CNPJFilial);
    QString caminho;
    if (PessoaFisica) {
        caminho = QStringLiteral("TMerkantoLocalAPI/ConsultaCPF");
        dados["CPF"] = Texto(ed_CPF->text());
        // The service is sent a date with time, always midnight: 5 March 1980 goes as "05/03/1980
        // 00:00:00".
        dados["DataNascimento"] =
            Texto(QDateTime(ed_DataNascimento->date(), QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    } else {
        caminho = QStringLiteral("TMerkantoLocalAPI/ConsultaCNPJ");
        dados["CNPJ"] = Texto(ed_CNPJ->text());
    }
    dados["Captcha"] = Texto(ed_Captcha->text());
    QString resposta;
    // No new session: the captcha belongs to the session opened for it.
    TClientWS::ExecutaServico(UrlBase(), caminho, resposta, false, dados, Sessao);
    // This pass is used for the error status; the raw reply is parsed a second time below to reach
    // the registration data itself.
    const std::unique_ptr<TAPIResult> r = TClientWS::TrataRetorno(resposta, true);
    if (r->Controle()->Erro)
        throw TZelvarException(r->Controle()->Mensagem);
    const QJsonObject documento = QJsonDocument::fromJson(resposta.toUtf8()).object();
    // The data sits nested as result, conteudo, livre. The first two reads are not checked one by
    // one; only a failure to read livre ends the query with an error.
    QJsonObject resultado = documento;
    TJSONUtil::LeObjeto(&documento, QStringLiteral("result"), resultado);
    QJsonObject conteudo, livre;
    TJSONUtil::LeObjeto(&resultado, QStringLiteral("conteudo"), conteudo);
    if (!TJSONUtil::LeObjeto(&conteudo, QStringLiteral("livre"), livre))
        throw TZelvarException(QStringLiteral("Erro na leitura do Retorno!"));
    if (PessoaFisica)
        ResultadoCPF = TConsultaCPFHelper::LeJSON(&livre);
    else
        ResultadoCNPJ = TConsultaCNPJHelper::LeJSON(&livre);
}

// With no parsed result the fields are emptied, so nothing from an earlier query stays on screen.
void TfrmConsultaDocumento::MostraCPF()
{
    const TConsultaCPF* c = ResultadoCPF.get();
    ed_CPFNome->setText(c ? c->Nome : QString());
    ed_CPFDataInscricao->setText(c ? Data(c->DataInscricao) : QString());
    ed_CPFDataEmissao->setText(c ? Data(c->Emissao) : QString());
    ed_CPFSituacao->setText(c ? c->Situacao : QString());
}

void TfrmConsultaDocumento::MostraCNPJ()
{
    const TConsultaCNPJ* c = ResultadoCNPJ.get();
    // Takes a pointer to a QString member, so one line per field is enough and the null check
    // lives in one place. CEP, a number, and DataAbertura, a date, do not fit it and are converted
    // separately at the end.
    const auto t = [c](QLineEdit* e, const QString TConsultaCNPJ::*campo) { e->setText(c ? c->*campo : QString()); };
    t(ed_CNPJSituacao, &TConsultaCNPJ::Situacao);
    t(ed_CNPJCNAESecundario, &TConsultaCNPJ::CNAE2);
    t(ed_CNPJCNAEPrincipal, &TConsultaCNPJ::CNAE1);
    t(ed_CNPJNaturezaJuridica, &TConsultaCNPJ::NaturezaJuridica);
    t(ed_CNPJLogradouro, &TConsultaCNPJ::Logradouro);
    t(ed_CNPJBairro, &TConsultaCNPJ::Bairro);
    t(ed_CNPJEMail, &TConsultaCNPJ::eMail);
    t(ed_CNPJTelefoneDDD, &TConsultaCNPJ::DDD);
    t(ed_CNPJLogradouroNumero, &TConsultaCNPJ::Numero);
    t(ed_CNPJRazaoSocial, &TConsultaCNPJ::RazaoSocial);
    t(ed_CNPJCidade, &TConsultaCNPJ::Cidade);
    t(ed_CNPJTelefone, &TConsultaCNPJ::Telefone);
    t(ed_CNPJUF, &TConsultaCNPJ::SiglaUF);
    t(ed_CNPJComplemento, &TConsultaCNPJ::Comple);
    t(ed_CNPJNomeFantasia, &TConsultaCNPJ::NomeFantasia);
    ed_CNPJCEP->setText(c ? QString::number(c->CEP) : QString());
    ed_CNPJDataAbertura->setText(c ? Data(c->DataAbertura) : QString());
}

void TfrmConsultaDocumento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer runs the hook from the event loop after this event, and having the dialog as
    // context drops the call if the dialog is destroyed first.
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] { AoMostrar(*this); });
}

// Returning true consumes the key, so neither the field nor the dialog sees the Enter. The main
// key and the keypad one arrive as different codes, hence both tests.
bool TfrmConsultaDocumento::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next control.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// F12 confirms a finished query and does not start one; while OK is off the key is swallowed
// without effect.
void TfrmConsultaDocumento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (bt_Ok->isEnabled())
            accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
