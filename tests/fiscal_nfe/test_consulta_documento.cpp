// The CPF/CNPJ query and the document validation before a new partner, driven through
// their controls against the middleware stand-in: the captcha shown, a query that fills the
// CPF and the CNPJ fields, the missing inputs in one box, a refused captcha, the branch
// without middleware; the validation rules by country and length, the look-up in the
// partners and their addresses (the number bound, never spliced), and the copies of a query.
#include "ZVDVLDOC.h"
#include "ZVFCTDOC.h"
#include "ZVFVLDOC.h"
#include "ZVTServidorMiddleware.h"
#include "ZVTesteNFe.h"
#include "ZVTesteSessaoNFe.h"
#include "ZVUConsultaCNPJ.h"
#include "ZVUConsultaCPF.h"
#include "ZVUDataSet.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <nlohmann/json.hpp>

namespace {
const QString CaptchaCPF = QStringLiteral("TMerkantoLocalAPI/ConsultaCPFCaptcha");
const QString CaptchaCNPJ = QStringLiteral("TMerkantoLocalAPI/ConsultaCNPJCaptcha");
const QString ConsultaCPF = QStringLiteral("TMerkantoLocalAPI/ConsultaCPF");
const QString ConsultaCNPJ = QStringLiteral("TMerkantoLocalAPI/ConsultaCNPJ");
// The validation accepts this number, so its check digits must be right: 529982247 weighted 10
// down to 2 sums to 295, and 2950 mod 11 gives the 2; the same step with weights 11 down to 2 sums
// to 347, and 3470 mod 11 gives the 5.
const QString Cpf = QStringLiteral("52998224725");
const QString CnpjParceiro = QStringLiteral("11444777000161");

// A captcha answer: a small Windows bitmap in Base64.
QByteArray RespostaCaptcha()
{
    // The picture only has to decode to something that is not null, which is what the dialog test
    // checks on the label.
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QByteArray bmp;
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    nlohmann::ordered_json c;
    // The image travels as text in the str member of the content, so the bitmap bytes are encoded
    // before they go into the JSON.
    c["str"] = bmp.toBase64().toStdString();
    return TServidorMiddleware::Resposta(false, "1", "", QByteArray::fromStdString(c.dump()));
}

// A key pressed on the control (with its text, as the keyboard gives it).
void Tecla(QWidget* w, int tecla, const QString& texto = QString(), Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QKeyEvent p(QEvent::KeyPress, tecla, mod, texto);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and its effect is visible as soon as Tecla returns.
    QApplication::sendEvent(w, &p);
    QKeyEvent r(QEvent::KeyRelease, tecla, mod, texto);
    QApplication::sendEvent(w, &r);
}

void Digita(QWidget* w, const QString& texto)
{
    // A digit or an unaccented letter gets its own key code, for example "7" gives Key_0 + 7 and
    // "x" gives Key_A + 23. Other characters, a space among them, go as Key_Minus, so for those
    // only the text says what was typed.
    for (QChar c : texto)
        Tecla(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : (c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Minus), QString(c));
}

// Query answers carry their data under livre inside the content; a captcha answer uses str
// instead.
QByteArray RespostaLivre(const nlohmann::ordered_json& livre)
{
    nlohmann::ordered_json c;
    c["livre"] = livre;
    return TServidorMiddleware::Resposta(false, "1", "", QByteArray::fromStdString(c.dump()));
}

// Dates are day-first text, as the query dialog shows them. Chave is included to tell a direct
// result, which has it, from a copy made through the JSON helpers, which loses it.
nlohmann::ordered_json PessoaCPF()
{
    return {{"Chave", "K1"},          {"DataNascimento", "15/03/1980"}, {"DigitoVerificador", "25"},
            {"Documento", "52998224725"}, {"DataInscricao", "02/01/1998"}, {"CodCtrlControle", "ABCD.1234"},
            {"Emissao", "10/12/2026"},   {"Situacao", "REGULAR"},       {"Nome", "MARIA DE SOUZA"}};
}

// CEP is a number here, not text, so it has no leading zero and the field is expected to show
// 1310100.
nlohmann::ordered_json EmpresaCNPJ()
{
    return {{"Chave", "K2"}, {"Situacao", "ATIVA"}, {"CNAE1", "47.51-2-01"}, {"CNAE2", "95.11-8-00"},
            {"NaturezaJuridica", "206-2 - Sociedade Empresária Limitada"}, {"Logradouro", "RUA DAS FLORES"},
            {"Bairro", "CENTRO"}, {"eMail", "contato@exemplo.com.br"}, {"DDD", "11"}, {"CEP", 1310100},
            {"Documento", "11444777000161"}, {"Numero", "100"}, {"DataAbertura", "05/06/2001"},
            {"RazaoSocial", "COMERCIO EXEMPLO LTDA"}, {"Cidade", "SAO PAULO"}, {"Telefone", "33334444"},
            {"SiglaUF", "SP"}, {"Comple", "SALA 2"}, {"NomeFantasia", "EXEMPLO"}};
}
} // namespace

class ConsultaDocumento : public NFeJanelaTeste {
protected:
    void SetUp() override
    {
        // The base class goes first because the connection used below comes from it.
        NFeJanelaTeste::SetUp();
        Conexao()->ExecSQL("UPDATE TD_FIL SET CGCFIL = '11.222.333/0001-81', IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = "
                           + QuotedStr(servidor.Porta()) + " WHERE CODFIL = '001'");
        servidor.EsperaMembros(CaptchaCPF, {"CNPJFilial", "ArquivoCompactado", "FormatoBitmap"});
        servidor.EsperaMembros(CaptchaCNPJ, {"CNPJFilial", "ArquivoCompactado", "FormatoBitmap"});
        servidor.EsperaMembros(ConsultaCPF, {"CNPJFilial", "CPF", "DataNascimento", "Captcha"});
        servidor.EsperaMembros(ConsultaCNPJ, {"CNPJFilial", "CNPJ", "Captcha"});
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test, while their lambdas capture its local
        // variables by reference. Left in place, they would refer to variables that no longer
        // exist.
        TfrmConsultaDocumento::AoMostrar = nullptr;
        TfrmValidaDocumento::AoMostrar = nullptr;
        EXPECT_TRUE(servidor.Falhas().isEmpty()) << servidor.Falhas().join('\n').toStdString();
        NFeJanelaTeste::TearDown();
    }
    TServidorMiddleware servidor;
};

TEST_F(ConsultaDocumento, CpfComCaptchaPreencheOsCamposEFicaComOResultado)
{
    servidor.Responde(CaptchaCPF, RespostaCaptcha());
    servidor.Responde(ConsultaCPF, RespostaLivre(PessoaCPF()));
    // It starts as true so that a hook that never ran also fails the check after the dialog.
    bool okHabilitadoAntes = true;
    // This runs inside Consulta, once the captcha has been fetched and the dialog is up.
    TfrmConsultaDocumento::AoMostrar = [&](TfrmConsultaDocumento& f) {
        EXPECT_FALSE(f.imgCaptcha->pixmap().isNull()) << "the captcha is shown";
        EXPECT_TRUE(f.bt_ConsultaDocumento->isEnabled());
        okHabilitadoAntes = f.bt_Ok->isEnabled();
        Digita(f.ed_Captcha, "x7k2p");
        // The click returns with the answer already in the fields, so the checks can follow
        // directly without waiting for events.
        f.bt_ConsultaDocumento->click();
        EXPECT_EQ(f.ed_CPFNome->text(), "MARIA DE SOUZA");
        EXPECT_EQ(f.ed_CPFDataInscricao->text(), "02/01/1998");
        EXPECT_EQ(f.ed_CPFDataEmissao->text(), "10/12/2026");
        EXPECT_EQ(f.ed_CPFSituacao->text(), "REGULAR");
        EXPECT_TRUE(f.ed_CPFNome->isReadOnly());
        f.bt_Ok->click();
    };
    SessaoMiddleware = 7;
    TfrmConsultaDocumento f;
    // The second argument picks the kind of document: "0" queries a CPF and "1", in the next test,
    // a CNPJ. A QDateTime built from a valid date and a null time starts at midnight, hence the
    // 00:00:00 in the request.
    ASSERT_TRUE(f.Consulta("001", "0", SessaoMiddleware, QDateTime(QDate(1980, 3, 15), QTime()), Cpf));
    EXPECT_FALSE(okHabilitadoAntes);
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join('\n').toStdString();
    // The results stay in the dialog object after it closes, so they are read while f is still in
    // scope.
    ASSERT_TRUE(f.ResultadoCPF);
    EXPECT_EQ(f.ResultadoCPF->Chave, "K1");
    EXPECT_EQ(f.ResultadoCPF->DataNascimento, QDateTime(QDate(1980, 3, 15), QTime(0, 0)));
    EXPECT_EQ(f.ResultadoCPF->CodCtrlControle, "ABCD.1234");

    const auto servicos = servidor.Servicos();
    ASSERT_EQ(servicos.size(), 2);
    // The query goes in the session the captcha was fetched in; the caller's is left alone.
    EXPECT_EQ(servicos[0].id, 42);
    EXPECT_EQ(servicos[1].id, 42);
    // The three requests are one for the session, one for the captcha and one for the query; a
    // second session would make four.
    EXPECT_EQ(servidor.Requisicoes.size(), 3) << "one session request, for the captcha";
    EXPECT_EQ(SessaoMiddleware, 7);
    const auto captcha = nlohmann::ordered_json::parse(servicos[0].dados.toStdString());
    // The stored 11.222.333/0001-81 goes out stripped to its digits.
    EXPECT_EQ(captcha["CNPJFilial"], "11222333000181");
    EXPECT_EQ(captcha["ArquivoCompactado"], false);
    EXPECT_EQ(captcha["FormatoBitmap"], true);
    const auto consulta = nlohmann::ordered_json::parse(servicos[1].dados.toStdString());
    EXPECT_EQ(consulta["CPF"], Cpf.toStdString());
    EXPECT_EQ(consulta["DataNascimento"], "15/03/1980 00:00:00");
    EXPECT_EQ(consulta["Captcha"], "x7k2p");
}

TEST_F(ConsultaDocumento, CnpjPreencheOsCampos)
{
    servidor.Responde(CaptchaCNPJ, RespostaCaptcha());
    servidor.Responde(ConsultaCNPJ, RespostaLivre(EmpresaCNPJ()));
    TfrmConsultaDocumento::AoMostrar = [&](TfrmConsultaDocumento& f) {
        f.ed_Captcha->setText("abc12");
        f.bt_ConsultaDocumento->click();
        const QList<QPair<QLineEdit*, const char*>> campos{
            {f.ed_CNPJRazaoSocial, "COMERCIO EXEMPLO LTDA"}, {f.ed_CNPJNomeFantasia, "EXEMPLO"},
            {f.ed_CNPJSituacao, "ATIVA"}, {f.ed_CNPJCNAEPrincipal, "47.51-2-01"}, {f.ed_CNPJCNAESecundario, "95.11-8-00"},
            {f.ed_CNPJNaturezaJuridica, "206-2 - Sociedade Empresária Limitada"}, {f.ed_CNPJLogradouro, "RUA DAS FLORES"},
            {f.ed_CNPJLogradouroNumero, "100"}, {f.ed_CNPJComplemento, "SALA 2"}, {f.ed_CNPJBairro, "CENTRO"},
            {f.ed_CNPJCidade, "SAO PAULO"}, {f.ed_CNPJUF, "SP"}, {f.ed_CNPJCEP, "1310100"}, {f.ed_CNPJTelefoneDDD, "11"},
            {f.ed_CNPJTelefone, "33334444"}, {f.ed_CNPJEMail, "contato@exemplo.com.br"}, {f.ed_CNPJDataAbertura, "05/06/2001"}};
        for (const auto& [campo, valor] : campos)
            EXPECT_EQ(campo->text(), QString::fromUtf8(valor));
        // F12 confirms like the Ok button: Consulta returns true although no button was clicked.
        Tecla(&f, Qt::Key_F12);
    };
    TfrmConsultaDocumento f;
    ASSERT_TRUE(f.Consulta("001", "1", 0, QDateTime(), CnpjParceiro));
    ASSERT_TRUE(f.ResultadoCNPJ);
    EXPECT_EQ(f.ResultadoCNPJ->CEP, 1310100);
    // Only the result of the kind asked for is filled, so callers can tell the kind by which
    // pointer is set.
    EXPECT_FALSE(f.ResultadoCPF);
    // Entry 0 is the captcha request and entry 1 the query.
    EXPECT_EQ(nlohmann::ordered_json::parse(servidor.Servicos()[1].dados.toStdString())["CNPJ"],
              CnpjParceiro.toStdString());
}

TEST_F(ConsultaDocumento, FaltasNumaCaixaECaptchaRecusadoDeixaOkDesabilitado)
{
    servidor.Responde(CaptchaCPF, RespostaCaptcha());
    servidor.Responde(ConsultaCPF, TServidorMiddleware::Resposta(true, "0", "Captcha inválido"));
    // Renaming the livre member leaves an answer that reports success but holds no data. The
    // replacement is case-sensitive, so the name "SEM LIVRE" is untouched.
    servidor.Responde(ConsultaCPF, RespostaLivre(nlohmann::ordered_json{{"Nome", "SEM LIVRE"}}).replace("livre", "outro"));
    TfrmConsultaDocumento::AoMostrar = [&](TfrmConsultaDocumento& f) {
        EXPECT_EQ(f.ed_DataNascimento->text().trimmed(), "") << "no birth date given";
        // Neither the captcha nor the birth date is filled in, and both complaints must arrive in
        // one message. No answer is taken from the queue, so the refusal is still there for the
        // next click.
        f.bt_ConsultaDocumento->click();
        f.ed_Captcha->setText("errado");
        f.ed_DataNascimento->setDate(QDate(1980, 3, 15));
        f.bt_ConsultaDocumento->click();
        // Ok stays disabled after a refusal and after an unreadable answer, so the dialog cannot
        // be confirmed without a result.
        EXPECT_FALSE(f.bt_Ok->isEnabled());
        // The same inputs are sent again; the difference lies only in the queued answer.
        f.bt_ConsultaDocumento->click();
        EXPECT_FALSE(f.bt_Ok->isEnabled());
        f.bt_Cancelar->click();
    };
    TfrmConsultaDocumento f;
    EXPECT_FALSE(f.Consulta("001", "0", 0, QDateTime(), Cpf));
    // One message for each click: missing inputs, refused captcha, unreadable answer.
    ASSERT_EQ(mensagens.size(), 3);
    EXPECT_EQ(mensagens[0].mensagem, "Captcha deve ser informado!\r\nData Nascimento deve ser informado!\r\n");
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_EQ(mensagens[0].tipo, 0);
    EXPECT_EQ(mensagens[1].mensagem, "Não foi possível realizar a consulta do documento!\r\nErro: Captcha inválido");
    EXPECT_EQ(mensagens[1].titulo, "Erro");
    EXPECT_EQ(mensagens[2].mensagem, "Não foi possível realizar a consulta do documento!\r\nErro: Erro na leitura do Retorno!");
    // One captcha and two queries were sent for three clicks.
    EXPECT_EQ(servidor.Servicos().size(), 3) << "the missing inputs sent nothing";
}

TEST_F(ConsultaDocumento, FilialSemMiddlewareRecusaAntesDeMostrar)
{
    bool mostrou = false;
    TfrmConsultaDocumento::AoMostrar = [&](TfrmConsultaDocumento& f) {
        mostrou = true;
        // Should the dialog be shown after all, it is closed at once, so the test fails on the
        // flag and does not sit waiting for a user.
        f.reject();
    };
    // Branch 002 exists without middleware settings, while 999 cannot be loaded at all. The first
    // character of the code selects which of the two messages is expected.
    for (const char* filial : {"002", "999"}) {
        TfrmConsultaDocumento f;
        const TFalha falha = Falha([&] { f.Consulta(filial, "0", 0, QDateTime(), Cpf); });
        EXPECT_EQ(falha.classe, "TZelvarException");
        EXPECT_EQ(falha.mensagem, QString::fromUtf8(*filial == '0'
                                                        ? "Não foram encontradas as configurações de IP e Porta do "
                                                          "Middleware da Filial. Informe em ZVConfig >> Outros >> "
                                                          "Filiais >> Middleware"
                                                        : "Não foi possível carregar configuração da Filial!"));
    }
    EXPECT_FALSE(mostrou);
    // The refusal comes before any network traffic, the session request included.
    EXPECT_TRUE(servidor.Requisicoes.isEmpty());
}

// ---------------------------------------------------------------- validation

class ValidaDocumento : public ConsultaDocumento {
protected:
    void SetUp() override
    {
        ConsultaDocumento::SetUp();
        // The numbers used below are taken off whatever partners and addresses hold them, so that
        // "nobody holds it" is true whatever data the tests start from.
        Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = NULL WHERE NUMDOC IN ('" + Cpf + "', '" + CnpjParceiro + "', '12345')");
        Conexao()->ExecSQL("UPDATE ZV_END SET NUMDOC = NULL WHERE NUMDOC IN ('" + Cpf + "', '" + CnpjParceiro + "', '12345')");
    }
    // The dialog shown, the script run inside it; the outcome of ValidaDocumento.
    struct TResultado {
        QString filial, codigo, numero;
    };
    // The script is stored in the static hook and runs while ValidaDocumento has the dialog open.
    // The dialog is destroyed before this returns, so a script must not hand out pointers to its
    // controls for later use.
    TResultado Valida(const std::function<void(TfrmValidaDocumento&)>& script)
    {
        TfrmValidaDocumento::AoMostrar = script;
        TfrmValidaDocumento f;
        TResultado r;
        // The question marks prove that the dialog writes both values even when no partner is
        // found: the caller must then see empty strings, not what it passed in.
        r.filial = r.codigo = QStringLiteral("?");
        f.ValidaDocumento(r.filial, r.codigo, r.numero);
        return r;
    }
    static void Pais(TfrmValidaDocumento& f, const QString& codigo)
    {
        // The item is found by the code in its data, not by the visible name. An unknown code
        // gives index -1, which leaves the box without a selection.
        f.cb_PaisOrigem->setCurrentIndex(f.cb_PaisOrigem->findData(codigo));
    }
};

TEST_F(ValidaDocumento, RegrasPorPaisETamanho)
{
    // Any country other than 1058 will do. The dialog starts on Brazil, so the tests call Pais
    // only for the foreign cases.
    const QString outroPais = Valor("SELECT MIN(CODPAI) FROM TD_PAI WHERE CODPAI <> '1058'").toString();
    ASSERT_FALSE(outroPais.isEmpty());
    // For Brazil the length selects the check: 11 digits as a CPF and 14 as a CNPJ, where a last
    // digit off by one is refused, as are 12 digits and an empty text. For another country there
    // are no check digits; four characters are refused, five and twenty accepted.
    const struct {
        bool brasil;
        const char* numero;
        bool aceito;
    } casos[] = {
        {true, "52998224725", true},     {true, "52998224724", false}, {true, "529982247250", false},
        {true, "11444777000161", true},  {true, "11444777000162", false}, {true, "", false},
        {false, "1234", false},          {false, "12345", true},      {false, "12345678901234567890", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // Messages pile up over the cases, and the size check below counts those of one case only.
        mensagens.clear();
        bool consultaHabilitada = false;
        const TResultado r = Valida([&](TfrmValidaDocumento& f) {
            if (!c.brasil)
                Pais(f, outroPais);
            // The online query covers Brazilian documents, so its button follows the chosen
            // country; it is read after Pais has had its effect.
            consultaHabilitada = f.bt_ConsultaDocumento->isEnabled();
            f.edNUMDOC->setText(QString::fromLatin1(c.numero));
            f.bt_Ok->click();
            // A refused number leaves the dialog open, and without this click the call would not
            // return. An accepted one has already closed it.
            if (f.isVisible())
                f.bt_Cancelar->click();
        });
        EXPECT_EQ(consultaHabilitada, c.brasil);
        if (c.aceito) {
            EXPECT_TRUE(mensagens.isEmpty());
            EXPECT_EQ(r.numero, QString::fromLatin1(c.numero));
            EXPECT_EQ(r.codigo, "") << "nobody holds it";
        } else {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens[0].mensagem, "Número de documento inválido.");
            EXPECT_EQ(mensagens[0].titulo, "ERRO!");
            // Cancelling returns an empty number, not the refused text.
            EXPECT_EQ(r.numero, "") << "cancelled after the refusal";
        }
    }
}

TEST_F(ValidaDocumento, ParceiroExistentePeloCadastroOuPeloEndereco)
{
    // The demo's first partner holds the CPF; the CNPJ is only on an address of another.
    const QString cli = Valor("SELECT FILCLI || '|' || CODCLI FROM ZV_CLI ORDER BY FILCLI, CODCLI LIMIT 1").toString();
    // Sorting the other way round picks an address from the far end of the list, away from the
    // partner that receives the CPF.
    const QString end = Valor("SELECT FILCLI || '|' || CODCLI || '|' || CODFIL || '|' || NUMEND FROM ZV_END "
                              "ORDER BY FILCLI DESC, CODCLI DESC LIMIT 1").toString();
    ASSERT_FALSE(cli.isEmpty());
    ASSERT_FALSE(end.isEmpty());
    const QStringList c = cli.split('|'), e = end.split('|');
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = '" + Cpf + "' WHERE FILCLI = " + QuotedStr(c[0]) + " AND CODCLI = " + QuotedStr(c[1]));
    // An address is identified by four columns; NUMEND is numeric and goes in without quotes.
    Conexao()->ExecSQL("UPDATE ZV_END SET NUMDOC = '" + CnpjParceiro + "' WHERE FILCLI = " + QuotedStr(e[0]) + " AND CODCLI = "
                       + QuotedStr(e[1]) + " AND CODFIL = " + QuotedStr(e[2]) + " AND NUMEND = " + e[3]);
    // The third number is on no partner and no address: it is accepted, and both codes come back
    // empty.
    const struct {
        QString numero;
        QString filial, codigo;
    } casos[] = {{Cpf, c[0], c[1]}, {CnpjParceiro, e[0], e[1]}, {QStringLiteral("98765432000198"), "", ""}};
    for (const auto& k : casos) {
        const TResultado r = Valida([&](TfrmValidaDocumento& f) {
            f.edNUMDOC->setText(k.numero);
            // Return in the number field confirms the dialog just as Ok does.
            Tecla(f.edNUMDOC, Qt::Key_Return);
        });
        EXPECT_EQ(r.numero, k.numero);
        EXPECT_EQ(r.filial, k.filial);
        EXPECT_EQ(r.codigo, k.codigo);
    }
    // Cancelled: an empty number.
    EXPECT_EQ(Valida([](TfrmValidaDocumento& f) { Tecla(&f, Qt::Key_Escape); }).numero, "");
}

TEST_F(ValidaDocumento, NumeroSoDigitosEColagemVaiComoValorNaoComoSql)
{
    const QString outroPais = Valor("SELECT MIN(CODPAI) FROM TD_PAI WHERE CODPAI <> '1058'").toString();
    QString digitado;
    const TResultado r = Valida([&](TfrmValidaDocumento& f) {
        // Typed keys are filtered one by one: the letter, the hyphen and the space are dropped,
        // and 1234 remains.
        Digita(f.edNUMDOC, "12a-3 4");
        digitado = f.edNUMDOC->text();
        // The pasted text has 12 characters and would fail the Brazilian rules. Under another
        // country only the length counts, so it gets as far as the look-up.
        Pais(f, outroPais);
        // Pasting replaces the whole text; the look-up binds it, so the quotes find nobody.
        QApplication::clipboard()->setText("1' OR '1'='1");
        // The key filter lets the paste shortcut through, so unlike typed text the clipboard
        // content may hold more than digits.
        Tecla(f.edNUMDOC, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
        f.bt_Ok->click();
    });
    EXPECT_EQ(digitado, "1234");
    // The text comes back unchanged, quotes included.
    EXPECT_EQ(r.numero, "1' OR '1'='1");
    EXPECT_EQ(r.codigo, "");
    EXPECT_EQ(r.filial, "");
}

TEST_F(ValidaDocumento, ConsultaDoDocumentoGuardaCopiasSemChave)
{
    servidor.Responde(CaptchaCNPJ, RespostaCaptcha());
    auto empresa = EmpresaCNPJ();
    empresa["Documento"] = "11444777000161";
    servidor.Responde(ConsultaCNPJ, RespostaLivre(empresa));
    // This hook serves the inner query dialog, which opens from within the script of the
    // validation dialog below; the two hooks are separate statics and can be set together.
    TfrmConsultaDocumento::AoMostrar = [](TfrmConsultaDocumento& f) {
        f.ed_Captcha->setText("abc12");
        f.bt_ConsultaDocumento->click();
        f.bt_Ok->click();
    };
    TfrmValidaDocumento* guardado = nullptr;
    const TResultado r = Valida([&](TfrmValidaDocumento& f) {
        // With no number the click only gives a message. The inner dialog does not open, so the
        // single captcha answer stays queued for the second click.
        f.bt_ConsultaDocumento->click();
        EXPECT_EQ(Textos(), QStringList({"Documento deve ser informado!"}));
        f.edNUMDOC->setText("11444777000161");
        f.bt_ConsultaDocumento->click();
        // A fatal assertion would only leave the lambda with the dialog still open. The failure is
        // recorded and the dialog rejected, so that Valida can return.
        if (!f.ResultadoCNPJ) {
            ADD_FAILURE() << "no copy of the query";
            f.reject();
            return;
        }
        EXPECT_EQ(f.ResultadoCNPJ->Chave, "") << "a copy made through the JSON helpers";
        EXPECT_EQ(f.ResultadoCNPJ->RazaoSocial, "COMERCIO EXEMPLO LTDA");
        EXPECT_EQ(f.ResultadoCNPJ->DataAbertura, QDateTime(QDate(2001, 6, 5), QTime(0, 0)));
        EXPECT_EQ(f.ResultadoCNPJ->CEP, 1310100);
        EXPECT_FALSE(f.ResultadoCPF);
        EXPECT_FALSE(f.PaisEstrangeiro());
        // The pointer only records that the script ran to its end. The dialog is gone when Valida
        // returns, so it may be tested but not dereferenced.
        guardado = &f;
        f.bt_Ok->click();
    });
    EXPECT_TRUE(guardado);
    EXPECT_EQ(r.numero, "11444777000161");
    // One captcha and one query: the copy in the validation dialog needs no further request.
    EXPECT_EQ(servidor.Servicos().size(), 2);
}

TEST(ConsultaDocumentoJSON, CopiaPeloParDeAjudantes)
{
    // The keys mix the usual spelling with a lower-case and an upper-case one, and Emissao is left
    // out to see what a missing date becomes.
    QJsonObject o;
    o["Chave"] = "K9";
    o["nome"] = "minúsculas";
    o["DATAINSCRICAO"] = "01/02/2003";
    o["Situacao"] = "SUSPENSA";
    const auto cpf = TConsultaCPFHelper::LeJSON(&o);
    ASSERT_TRUE(cpf);
    EXPECT_EQ(cpf->Chave, "K9");
    EXPECT_EQ(cpf->Nome, "minúsculas") << "names looked up in lower and upper case too";
    EXPECT_EQ(cpf->DataInscricao, QDateTime(QDate(2003, 2, 1), QTime(0, 0)));
    // A missing date gives an invalid QDateTime, not a default day.
    EXPECT_FALSE(cpf->Emissao.isValid());
    const auto json = TConsultaCPFHelper::GeraJSON(cpf.get());
    // Chave is read from JSON but not written, so a copy made by this pair of helpers lacks it.
    EXPECT_FALSE(json->contains("Chave"));
    EXPECT_EQ(json->value("DataInscricao").toString(), "01/02/2003");
    const auto copia = TConsultaCPFHelper::LeJSON(json.get());
    EXPECT_EQ(copia->Nome, cpf->Nome);
    EXPECT_EQ(copia->Situacao, "SUSPENSA");
    // The missing date must survive the round trip: writing it and reading it back still gives an
    // invalid date.
    EXPECT_FALSE(copia->Emissao.isValid());
    // A null input gives a null result in both directions, so an absent result can be copied
    // without a check beforehand.
    EXPECT_FALSE(TConsultaCPFHelper::LeJSON(nullptr));
    EXPECT_FALSE(TConsultaCNPJHelper::GeraJSON(nullptr));
}
