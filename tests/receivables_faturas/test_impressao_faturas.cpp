// "Impressão de Fatura": the rules as tables (the checks collected in one box, the filter
// text with its quoting, the text printer's port, the e-mail plan from the page list); the
// bank-slip routines of the database (bar code, typeable line, our-number); the window driven
// offscreen over the demo invoices of today: a three-instalment invoice printed as three PDF
// pages whose bar codes read back (zbarimg) equal CODBAR, the holder group left out where
// ABATER_DESCONTO_NF asks it, text mode to the port file (and a port that cannot be written),
// the e-mail queue with its packed pictures and its rollback, the port kept across closing
// and reopening; and the window opened from the started program's menu.
#include "RBPOPMEN.h"
#include "ZVDIMPFA.h"
#include "ZVDIMPFARegras.h"
#include "ZVFIMPFA.h"
#include "ZVFPRINC.h"
#include "ZVFRELAT.h"
#include "ZVRIMPFA.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "uCompact.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace ZVControles;

// GoogleTest picks this up by argument-dependent lookup, so a failed comparison shows the text
// itself. The quotes matter here because many expected values start or end with blanks.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// ------------------------------------------------------------------ rules

TEST(RegrasImpressaoFatura, VerificacoesJuntasNumaCaixa)
{
    const QDate hoje(2026, 5, 10);
    // Gives criteria that pass every check in print mode, so a case changes just what it wants
    // refused. The server's date is a field of the criteria, which makes the table independent of
    // the day the test runs.
    const auto base = [&] {
        TCriteriosImpFatura c;
        c.data = hoje;
        c.hojeServidor = hoje;
        c.tipo = "1";
        c.porta = "LPT1";
        return c;
    };
    struct Caso {
        const char* nome;
        std::function<void(TCriteriosImpFatura&)> muda;
        // An empty text means the criteria are accepted. Otherwise each problem adds one line with
        // its own line break, including the last.
        QString esperado;
    } casos[] = {
        {"tudo certo, hoje", [](TCriteriosImpFatura&) {}, ""},
        {"amanhã", [](TCriteriosImpFatura& c) { c.data = c.data.addDays(1); }, " A data da fatura deve ser menor ou igual a de hoje !\n"},
        {"sem tipo e sem porta",
         [](TCriteriosImpFatura& c) {
             c.tipo.clear();
             // A port made of blanks counts as missing, just like an empty one.
             c.porta = "  ";
         },
         "Informe uma conta corrente\nInforme uma porta para a impressora matricial (Texto)\n"},
        {"filtros marcados sem valor",
         [](TCriteriosImpFatura& c) {
             c.cliente = c.portador = c.filial = true;
             // Categories are indexed from zero, so this is the second one. The message names it
             // by the label given in rotuloCategoria, not by its number.
             c.categoria[1] = true;
             c.rotuloCategoria[1] = "Região";
         },
         "Informe um cliente ou desabilite a opção.\nInforme um portador ou desabilite a opção.\n"
         "Informe a filial ou desabilite a opção.\nInforme a categoria Região ou desabilite a opção.\n"},
        {"e-mail sem e-mail do usuário, assunto e texto", [](TCriteriosImpFatura& c) { c.modoEmail = true; },
         "E-mail do usuário não Informado, informe o e-mail no cadastro do usuário.\n"
         "Assunto deve estar preenchido. Cadastre um assunto utilizando o Zelvar Config na palheta \"Conta-Corrente\"\n"
         "Texto do e-mail deve estar preenchido. Cadastre um texto utilizando o Zelvar Config na palheta \"Conta-Corrente\"\n"},
        {"e-mail completo",
         [](TCriteriosImpFatura& c) {
             c.modoEmail = true;
             c.emailUsuario = "eu@x.com";
             c.assunto = "A";
             c.texto = "T";
         },
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCriteriosImpFatura k = base();
        c.muda(k);
        EXPECT_EQ(VerificaImpressaoFatura(k), c.esperado);
    }
}

TEST(RegrasImpressaoFatura, FiltroPortaEPlanoDosEmails)
{
    TCriteriosImpFatura c;
    // Criteria with nothing marked add no condition at all. The e-mail choice left at its default
    // adds none either.
    EXPECT_EQ(FiltroFaturas(c), "");
    c.cliente = c.portador = c.filial = true;
    c.filcli = "001";
    // Text codes are quoted, with each inner quote doubled, so the whole input stays one literal.
    c.codcli = "0' OR '1'='1";
    // The bearer is compared as a number. A text that is not one becomes 0 instead of being copied
    // into the condition.
    c.codPortador = "2; DROP TABLE ZV_MAI";
    c.codfil = "002";
    // Index 2 stands for column CATEG3: the column number is the index plus one.
    c.categoria[2] = true;
    c.codCategoria[2] = "7";
    // The values follow the combo's positions: 0 keeps customers with an e-mail, 1 those without,
    // and 2, used further down, both.
    c.email = 0;
    EXPECT_EQ(FiltroFaturas(c), "AND CLI.FILCLI = '001' AND CLI.CODCLI = '0'' OR ''1''=''1' AND REC.PORTAD = 0  AND CCC.CODFIL = '002' "
                                "AND CLI.CATEG3 = 7 AND ((CON.E_MAIL IS NOT NULL AND CLI.CONBOL IS NOT NULL) OR "
                                "(CLI.CONBOL IS NULL AND SPC.E_MAIL IS NOT NULL))");
    TCriteriosImpFatura s;
    s.email = 1;
    EXPECT_EQ(FiltroFaturas(s), "AND ((CON.E_MAIL IS     NULL AND CLI.CONBOL IS     NULL) OR (CLI.CONBOL IS NULL AND SPC.E_MAIL IS     NULL))");

    // LPTn maps to /dev/lp(n-1), so LPT1 is lp0 and LPT3 is lp2, in either letter case and with or
    // without the colon. "LPT" without a number and real paths are kept, apart from blanks around
    // them.
    const std::pair<const char*, const char*> portas[] = {
        {"LPT1", "/dev/lp0"}, {"lpt3:", "/dev/lp2"}, {" /tmp/porta.txt ", "/tmp/porta.txt"}, {"LPT", "LPT"}, {"/dev/usb/lp0", "/dev/usb/lp0"}};
    for (const auto& [porta, arquivo] : portas)
        EXPECT_EQ(PortaImpressoraTexto(porta), arquivo) << porta;

    // Two customers, the first with two pages and the second with one.
    const QVector<TAnexoFatura> plano = PlanoAnexosFatura({"001:  9011-1", "001:  9011-2", "001:  9012-3"}, ".JPG");
    ASSERT_EQ(plano.size(), 3);
    const struct {
        int posicao;
        const char* cliente;
        bool novo;
        // The second number is the customer's last page in the whole report, not a count of the
        // customer's pages. The only page of 9012 is page 3 of the report, hence "Fatura 3 de 3".
        const char* nome;
    } esperado[] = {{3, "  9012", true, "Fatura 3 de 3.JPG"}, {2, "  9011", true, "Fatura 2 de 2.JPG"}, {1, "  9011", false, "Fatura 1 de 2.JPG"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plano[i].posicao, esperado[i].posicao);
        EXPECT_EQ(plano[i].entrada.codcli, esperado[i].cliente);
        EXPECT_EQ(plano[i].novoEmail, esperado[i].novo);
        EXPECT_EQ(plano[i].nome, esperado[i].nome);
    }
    // The page number is padded to four digits and the extension is appended as given.
    EXPECT_EQ(NomeImagemPagina(3, ".jpg"), "IMG0003.jpg");
    // A customer whose invoices fill pages 3 to 5: Fatura 5 de 5, 4 de 5, 3 de 5.
    const QVector<TAnexoFatura> outro = PlanoAnexosFatura({"001:1-1", "001:1-2", "002:9-3", "002:9-4", "002:9-5"}, ".JPG");
    EXPECT_EQ(outro[0].nome, "Fatura 5 de 5.JPG");
    EXPECT_EQ(outro[2].nome, "Fatura 3 de 5.JPG");
    EXPECT_EQ(outro[3].nome, "Fatura 2 de 2.JPG");
    // No page recorded: each customer once, in order of appearance.
    EXPECT_EQ(PaginasPorCliente({{"001", "  2"}, {"001", "  2"}, {"001", "  1"}, {"001", "  2"}}),
              (QStringList{"001:  2-1", "001:  1-2"}));
}

// ------------------------------------------------------------------ database and window

namespace {

// The digits of a bar code's general check digit (modulo 11, weights 2 to 9 from the right,
// 1 for 0, 10 and 11) and of a typeable line's fields (modulo 10, weights 2 and 1).
int Modulo11Geral(const QString& semDv)
{
    // The number must come without its check digit. For "12" the sum is 2*2 + 1*3 = 7, which gives
    // digit 4.
    int soma = 0, peso = 2;
    for (int i = semDv.size() - 1; i >= 0; --i) {
        soma += semDv[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // The remainder runs from 0 to 10, so the difference runs from 11 down to 1. Remainders 0 and
    // 1 give 11 and 10, which do not fit one digit and become 1.
    const int dv = 11 - soma % 11;
    return dv == 0 || dv > 9 ? 1 : dv;
}

// A product above 9 counts as the sum of its digits. For 001905009, from the right, 9*2 = 18
// counts 9, then 5, 9 and 1*2 = 2 follow: 25 in all, so the digit is 5. The last remainder turns a
// result of 10 into 0.
int Modulo10(const QString& n)
{
    int soma = 0, peso = 2;
    for (int i = n.size() - 1; i >= 0; --i) {
        const int p = n[i].digitValue() * peso;
        soma += p / 10 + p % 10;
        // Switches the weight between 2 and 1.
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

QTemporaryDir& PastaSuite()
{
    // Static, so all tests of the suite share one folder, made at the first call and removed with
    // its contents when the process ends. A reference is returned because QTemporaryDir cannot be
    // copied.
    static QTemporaryDir d;
    return d;
}

// Fixture for the tests that need the database and the window. Before each test it resets the
// session, the user's e-mail and the settings that tests change, then shows a new window over its
// own data module. Message boxes are answered and collected in `mensagens`, so a test can check
// what the user would have read and no box waits for a click.
class ImpressaoFatura : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The pictures, imprime.txt and the local INI of this suite in a folder of its own.
        qputenv("TMPDIR", PastaSuite().path().toUtf8());
        // Runs after TMPDIR is set, so that whatever the base class does already finds the
        // temporary folder of this suite.
        ZVDatabaseTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // Resets the session first. The values below would be lost if this came after them.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        // The code is stored with leading blanks, and this text has to match the CODUSU in the
        // update below.
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // E-mail mode is refused when the user has no address, and one of the tests clears it, so
        // it is set again each time.
        Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = 'gerente@tarvix.com.br' WHERE FILUSU = '001' AND CODUSU = '  1'");
        // Brings back the two settings that tests change: the discount rule and the public folder
        // where the packed pictures go.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET ABATER_DESCONTO_NF = 'F', PATH_ARQUIVOS = " + SqlLiteral(Publica()));
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            return int(idOK);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = new TdmImprimeFatura(nullptr, Conexao());
        janela = new TfrmImprimeFatura(nullptr, dm);
        // One test closes the window, and TearDown still deletes it. Deleting itself on close
        // would leave this pointer dangling.
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->show();
    }
    void TearDown() override
    {
        // The window goes first because it works on the data module. The message handler is
        // dropped after both, since it captures this fixture and must not outlive it.
        delete janela;
        delete dm;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }

    static QString Publica()
    {
        // The folder is created on demand. mkpath also succeeds when it exists already, so
        // repeated calls are harmless.
        const QString p = PastaSuite().path() + QStringLiteral("/publica");
        QDir().mkpath(p);
        return p;
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // The type "TipoConta 1" and, when given, the customer typed and left.
    void Filtra(const QString& cliente = QString())
    {
        Escolhe(janela->luContaCorrente, janela->luContaCorrente->findData(QStringLiteral("1")));
        // Without a customer the filter keeps the type alone, and the invoices of all customers
        // come out.
        if (!cliente.isEmpty()) {
            // The box is ticked before the branch and the customer are filled in, in the order a
            // user would follow.
            janela->cbCli->click();
            Escolhe(janela->cbFilCli, janela->cbFilCli->findData(QStringLiteral("001")));
            DigitaESai(janela->cbCliente, cliente);
        }
    }

    // The pages of a PDF as pictures at 300 dpi.
    static QStringList PaginasPng(const QString& pdf)
    {
        // Drops ".pdf". The pictures are written next to the PDF under the same base name.
        const QString base = pdf.chopped(4);
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"), pdf, base});
        p.waitForFinished(60000);
        QStringList r;
        // pdftoppm pads page numbers to the width of the page count: page 1 is "-1" in a short PDF
        // and "-01" in one of ten pages or more. Both names are tried, in page order.
        for (int i = 1; i <= 20; ++i)
            for (const QString& nome : {QStringLiteral("%1-%2.png").arg(base).arg(i), QStringLiteral("%1-%2.png").arg(base).arg(i, 2, 10, QLatin1Char('0'))})
                if (QFile::exists(nome))
                    r << nome;
        // With ZV_GUARDA_FIGURAS set, a copy of each page is kept there for the eye.
        if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
            for (const QString& png : r)
                QFile::copy(png, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/" + QFileInfo(png).fileName());
        return r;
    }
    // The Interleaved 2 of 5 symbols zbarimg reads in a picture.
    static QStringList LeBarras(const QString& figura)
    {
        QProcess p;
        // The options apply in order: first every symbology is switched off, then Interleaved 2 of
        // 5 alone is switched on. Other symbols on the page therefore cannot add lines to the
        // result.
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                            QStringLiteral("-Si25.enable"), figura});
        p.waitForFinished(60000);
        // In raw mode each symbol is one line. Skipping empty parts drops the piece after the last
        // line break, so a page with one bar code gives a list of one.
        return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }
    QStringList mensagens;
    TdmImprimeFatura* dm = nullptr;
    TfrmImprimeFatura* janela = nullptr;
};

// Runs the action, and once the report window shows clicks its "Enviar". With `impressoes`
// it first presses F8 there, counting the print dialogs that would open.
void EnviaDaAcao(const std::function<void()>& acao, bool* enviarSo = nullptr, int* impressoes = nullptr)
{
    // The hook counts the dialogs and answers false, so no real print dialog opens during the
    // test.
    if (impressoes)
        TRBReport::DefineDialogoImpressao([impressoes](QPrinter&) {
            ++*impressoes;
            return false;
        });
    // The hook holds a pointer to the caller's counter, so it is removed on every way out of this
    // function.
    const auto semDialogo = qScopeGuard([] { TRBReport::DefineDialogoImpressao(nullptr); });
    // The action does not return while the report window is running its own event loop. A timer
    // fires inside that loop and can work the window from there.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible()) {
                // Stopped before any click, since the calls below may process events and let the
                // timer enter here again.
                vigia.stop();
                // Read before the click, while the window is still in its initial state: true only
                // if "Enviar" is enabled and both printing and saving are disabled.
                if (enviarSo)
                    *enviarSo = r->SpdBtnEnviar->isEnabled() && !r->SpdBtnImprimir->isEnabled() && !r->SpdBtnSalvar->isEnabled();
                if (impressoes)
                    Tecla(r, Qt::Key_F8);
                r->SpdBtnEnviar->click();
                // If "Enviar" left the window open it is closed here. Otherwise the action would
                // never return and the test would hang.
                if (r->isVisible())
                    r->reject();
            }
    });
    vigia.start();
    acao();
    // Still needed when no report window appeared, as when the checks refuse the action.
    vigia.stop();
}

} // namespace

TEST_F(ImpressaoFatura, RotinasDoBoleto)
{
    // Every demo title: 44 digits whose check digit, due factor and value hold, and the
    // typeable line made of them; the published example of the slip layout.
    const QString sql = "SELECT TIT.SEQUEN, TIT.CODBCO, CalcCodBarrasBoleto(TIT.CODFIL, TIT.SEQUEN, 1),"
                        " CalcCodBarrasBoleto(TIT.CODFIL, TIT.SEQUEN, 0), TO_CHAR(TIT.DATVEN, 'YYYY-MM-DD'), TIT.VLRTIT"
                        " FROM ZV_TIT TIT WHERE TIT.SEQUEN LIKE '    9011%' ORDER BY 1";
    TZQuery q(Conexao());
    q.SQL().Assign({sql});
    q.Open();
    // Also guards the loop: with no rows it would pass without having checked anything.
    ASSERT_EQ(q.RecordCount(), 6);
    for (q.First(); !q.Eof(); q.Next()) {
        const QString barras = q.Fields(2).AsString(), linha = q.Fields(3).AsString();
        SCOPED_TRACE(barras.toStdString());
        ASSERT_EQ(barras.size(), 44);
        // Positions in the 44 digits, counted from 0: bank 0-2, currency 3, check digit 4, due
        // factor 5-8, value 9-18 and the free field 19-43.
        EXPECT_EQ(barras.left(3), q.Fields(1).AsString());
        EXPECT_EQ(barras.mid(3, 1), "9");
        // The check digit covers the other 43 digits, so it is taken out and the two sides are
        // joined before the calculation.
        EXPECT_EQ(barras.mid(4, 1).toInt(), Modulo11Geral(barras.left(4) + barras.mid(5)));
        const int fator = QDate(1997, 10, 7).daysTo(QDate::fromString(q.Fields(4).AsString(), "yyyy-MM-dd"));
        // The factor counts days from 07/10/1997 and has four digits. After 9999 it starts again
        // at 1000, not at 0: 22/02/2025 is day 10000 and gives 1000, and 10/05/2026 is day 10442
        // and gives 1442.
        EXPECT_EQ(barras.mid(5, 4).toInt(), fator > 9999 ? (fator - 1000) % 9000 + 1000 : fator);
        // The value is held in cents over ten digits. Rounding is needed because the column is
        // read as a float, and cutting it off could lose a cent.
        EXPECT_EQ(barras.mid(9, 10).toLongLong(), qRound64(q.Fields(5).AsFloat() * 100));
        // The typeable line reorders the bar code. Its first field joins bank and currency to the
        // first five digits of the free field, and the other two take ten digits each from what is
        // left.
        const QString c1 = barras.left(4) + barras.mid(19, 5), c2 = barras.mid(24, 10), c3 = barras.mid(34, 10);
        // Each field is split by a dot after five digits and closed by its own modulo 10 digit.
        // The general check digit follows alone, then factor and value together. Successive calls
        // of arg fill the lowest markers left, so their order must match the layout.
        EXPECT_EQ(linha, QStringLiteral("%1.%2%3 %4.%5%6 %7.%8%9 %10 %11")
                             .arg(c1.left(5), c1.mid(5)).arg(Modulo10(c1)).arg(c2.left(5), c2.mid(5)).arg(Modulo10(c2))
                             .arg(c3.left(5), c3.mid(5)).arg(Modulo10(c3)).arg(barras.mid(4, 1), barras.mid(5, 14)));
    }
    // Here the first field is 0019 plus 05009, whose digit is 5, which gives 00190.50095. The line
    // ends in check digit 3, factor 3737 and value 0000000100.
    EXPECT_EQ(Valor("SELECT ZV_BOL_LINHA_DIGITAVEL('00193373700000001000500940144816060680935031')").toString(),
              "00190.50095 40144.816069 06809.350314 3 37370000000100");
    // Two factors side by side, both 1000: the first day after the restart and 03/07/2000, the day
    // that had 1000 the first time.
    EXPECT_EQ(Valor("SELECT ZV_BOL_FATOR_VENCIMENTO(TIMESTAMP '2025-02-22') || ZV_BOL_FATOR_VENCIMENTO(TIMESTAMP '2000-07-03')").toString(),
              "10001000");
    // Bradesco's our-number digit (portfolio 19, number 2 gives 8) and Itaú's layout.
    EXPECT_EQ(Valor("SELECT FormataNossoNumero('00000000002', '19', 'BRADESCO', '237')").toString(), "19/00000000002-8");
    // The free field and our-number of each layout, worked by hand from the banks' rules.
    const struct {
        const char* sql;
        const char* esperado;
    } bancos[] = {
        // HSBC CNR: assignor 3518987, number 123, due 14/03/2008 (day 074 of 2008), product 2.
        {"ZV_BOL_CAMPO_LIVRE('399', '1234', '5678', '', '0000000000123', '3518987', TIMESTAMP '2008-03-14')",
         "3518987000000000012307482"},
        // First digit 6 (modulo 11 of the number), kind 4, second digit 6 (modulo 11 of
        // 12364 + 3518987 + 140308); without a due date kind 5 and digit 0.
        {"FormataNossoNumero('0000000000123', NULL, NULL, '399', '3518987', TIMESTAMP '2008-03-14')", "0000000000123646"},
        {"FormataNossoNumero('0000000000123', NULL, NULL, '399')", "0000000000123650"},
        // Caixa: agreement 005507 digit 7; the 24 digits' own digit 0; our-number 14 + 15 digits - 7.
        {"ZV_BOL_CAMPO_LIVRE('104', '1', '1', '', '000000000000019', '005507')", "0055077000100040000000190"},
        {"FormataNossoNumero('000000000000019', NULL, NULL, '104')", "14000000000000019-7"},
    };
    for (const auto& b : bancos)
        EXPECT_EQ(Valor(QStringLiteral("SELECT ") + QString::fromLatin1(b.sql)).toString(), QString::fromLatin1(b.esperado)) << b.sql;
    // An unknown title gives an empty text, not a database error.
    EXPECT_EQ(Valor("SELECT CalcCodBarrasBoleto('001', 'NAO EXISTE', 1)").toString(), "");
    EXPECT_TRUE(Valor("SELECT MensagensTitulo('001', '    901101')").toString().contains("Protestar após 5 dias corridos"));
}

TEST_F(ImpressaoFatura, TresParcelasTresPaginasComCodigoDeBarras)
{
    Filtra(QStringLiteral("9011"));
    // Finding the customer must raise no message, or the print below would fail for another
    // reason.
    ASSERT_TRUE(Mensagens().isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(janela->lbNomCli->text(), "DISTRIBUIDORA NOVA ERA");
    EXPECT_TRUE(janela->btDesfaz->isEnabled());
    QVector<TRBPagina> paginas;
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + QStringLiteral("/fatura.pdf");
    o.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->ObtemRelatorio())
                paginas = r->ObtemRelatorio()->Paginas();
    };
    // The result is the number of pages: one for each instalment of the invoice.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o), 3) << Mensagens().toStdString();
    // Printing replaces the marker :FILTROS by the filter in force. The marker has to be back
    // afterwards, or the next print would keep this filter.
    EXPECT_TRUE(dm->qrConsulta->SQL().Text().contains(":FILTROS")) << "the query's own text is back";
    EXPECT_FALSE(dm->qrConsulta->Active());

    const QString texto = TextoPdf(o.pdf);
    for (const char* esperado : {"DISTRIBUIDORA", "NOVA ERA FILIAL SUL", "CUPOM 9111", "CUPOM 9113", "Recibo do Cliente",
                                 "Corte aqui", "Ficha de Compensação", "09/00000901101-6", "Tipo de C/C:TipoConta 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains("CUPOM 9114")) << "suspended after billing";
    EXPECT_FALSE(texto.contains("FATURA 901101")) << "the invoice's own entry";
    // Three pages with one mention each make three, so the entries are repeated for every
    // instalment.
    EXPECT_EQ(texto.count("CUPOM 9111"), 3) << "every page lists all billed entries";

    // Skipping ends the test and marks it as skipped, so this stands after the checks that need
    // only the PDF text.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    const QStringList png = PaginasPng(o.pdf);
    ASSERT_EQ(png.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The instalments are titles 901101 to 901103, with four blanks in front to fill the ten
        // characters of the key. The database routine supplies the digits that the printed symbol
        // must hold.
        const QString esperado = Valor(QStringLiteral("SELECT CalcCodBarrasBoleto('001', '    90110%1', 1)").arg(i + 1)).toString();
        EXPECT_EQ(LeBarras(png[i]), QStringList{esperado}) << png[i].toStdString();
    }
}

// A template saved in FATURA\GRAFICO is listed under "Gráfico" when the window shows again and
// prints the invoices in its layout.
TEST_F(ImpressaoFatura, ModeloSalvoNoMenu)
{
    QTemporaryDir relatorios;
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(relatorios.path()));
    TRBModelo modelo = ModeloFatura();
    // Puts a text into the layout that the standard one lacks, so the PDF shows which template was
    // used.
    MarcaModelo(modelo, QStringLiteral("MODELO DA LOJA"));
    QDir().mkpath(relatorios.filePath("FATURA/GRAFICO"));
    modelo.Salva(relatorios.filePath("FATURA/GRAFICO/LOJA.RTM"));
    // The template list is read when the window shows, and the file was saved after SetUp had
    // shown it.
    janela->hide();
    janela->show();
    TRBMenuItem* item = nullptr;
    // The item carries the file's name without its extension, and is searched among the other
    // actions of the menu.
    for (QAction* a : janela->miGrafico->menu()->actions())
        if (auto* t = qobject_cast<TRBMenuItem*>(a); t && t->text() == "LOJA")
            item = t;
    ASSERT_NE(item, nullptr);
    Filtra(QStringLiteral("9012"));
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + QStringLiteral("/modelo.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { item->trigger(); }, o), 1) << Mensagens().toStdString();
    const QString texto = TextoPdf(o.pdf);
    EXPECT_TRUE(texto.contains("MODELO DA LOJA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CARLOS"));
    // SetUp does not reset this column, and the folder it points to is deleted at the end of this
    // test.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = NULL");
}

TEST_F(ImpressaoFatura, TitularSoComGlobalQuandoAbateDesconto)
{
    const auto cabecalhos = [&](const QString& abater) {
        Conexao()->ExecSQL("UPDATE ZV_CFG SET ABATER_DESCONTO_NF = " + SqlLiteral(abater));
        // Stays at -1 if no report opens, so a refused print cannot be taken for a page without
        // these labels.
        int n = -1;
        TImpressaoTeste o;
        o.pdf = PastaSuite().path() + QStringLiteral("/titular.pdf");
        o.aberto = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->ObtemRelatorio()) {
                    n = 0;
                    // Counts one header label and one footer label for each holder on the first
                    // page. Two holders give 4 and one gives 2.
                    for (const TRBItem& it : r->ObtemRelatorio()->Paginas().first().itens)
                        n += it.texto == QStringLiteral("Nome Fat. C/C:") || it.texto == QStringLiteral("Desc./Acrés. na Fatura:");
                }
        };
        ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o);
        return n;
    };
    Filtra(QStringLiteral("9011"));
    // Both prints come from the same window and filter. Only the setting changes between them, so
    // it has to be read at each print and not once when the window is made.
    EXPECT_EQ(cabecalhos("F"), 4) << "both holders with header and footer";
    EXPECT_EQ(cabecalhos("T"), 2) << "only the GLOBAL 'G' holder";
}

TEST_F(ImpressaoFatura, RecusasEConsultaVazia)
{
    // Nothing chosen, a blank port, a date after today: one box titled "Erro", nothing printed.
    janela->PrinterTextPort->clear();
    janela->DataDaFatura->setDate(QDate::currentDate().addDays(1));
    // One flag serves all the attempts of this test, as none of them may open a report.
    bool abriu = false;
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + QStringLiteral("/nada.pdf");
    o.aberto = [&] { abriu = true; };
    ImprimeRelatorioDaAcao([&] { Tecla(janela, Qt::Key_F8); }, o);
    EXPECT_FALSE(abriu);
    ASSERT_EQ(mensagens.size(), 1);
    // The three problems come in the order of the checks, date, account and port, whatever the
    // order in which they were caused.
    EXPECT_EQ(mensagens[0], "Erro:  A data da fatura deve ser menor ou igual a de hoje !\nInforme uma conta corrente\n"
                            "Informe uma porta para a impressora matricial (Texto)\n");
    // Type 2 has no invoice today.
    mensagens.clear();
    janela->DataDaFatura->setDate(QDate::currentDate());
    janela->PrinterTextPort->setText("LPT1");
    // All the checks pass now, so the message below comes from the search finding nothing. It is a
    // warning, not an error.
    Escolhe(janela->luContaCorrente, janela->luContaCorrente->findData(QStringLiteral("2")));
    ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(Mensagens(), "Aviso: Não foi encontrada nenhuma fatura.");
    // "Desfaz" (Esc) clears the filters and disables itself and "E-Mail".
    Escolhe(janela->cb_Email, 0);
    // Choosing an e-mail filter is what enables the button. Clearing it with Esc disables it
    // again.
    EXPECT_TRUE(janela->btEmail->isEnabled());
    Tecla(janela, Qt::Key_Escape);
    EXPECT_EQ(janela->luContaCorrente->currentIndex(), -1);
    EXPECT_EQ(janela->cb_Email->currentIndex(), -1);
    EXPECT_FALSE(janela->btEmail->isEnabled());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
    // Esc clears the filters here and must not close the window.
    EXPECT_TRUE(janela->isVisible());

    // The customer found, then another branch chosen: it has to be found again.
    Filtra(QStringLiteral("9011"));
    ASSERT_EQ(janela->lbNomCli->text(), "DISTRIBUIDORA NOVA ERA");
    const int outra = janela->cbFilCli->findData(QStringLiteral("002"));
    ASSERT_GE(outra, 0);
    Escolhe(janela->cbFilCli, outra);
    // The code belonged to the former branch, so the customer found there no longer counts. The
    // box stays ticked, which makes the next print ask for a customer.
    EXPECT_TRUE(janela->lbNomCli->text().isEmpty());
    mensagens.clear();
    ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Erro: Informe um cliente ou desabilite a opção.\n"));
}

// Each filter of the window against today's demo invoices (901101 of 9011, whose slip
// contact has an e-mail; 901102 of 9012, with an e-mail only in the credit record; 901103 of
// 9013, without any; all on bearer 2, entries of branch 001).
TEST_F(ImpressaoFatura, FiltrosEscolhemAsFaturas)
{
    TZConnection* c = Conexao();
    c->StartTransaction();
    // Undoes the change of the demo customer however the test ends, so the others find the
    // original categories. The check avoids a rollback when the transaction is already over.
    const auto desfaz = qScopeGuard([c] {
        if (c->InTransaction())
            c->Rollback();
    });
    // Category 1 is 2 and category 3 is 1. Asking for 2 in both finds nothing, which shows that
    // the conditions are joined by AND.
    c->ExecSQL("UPDATE ZV_CLI SET CATEG1 = 2, CATEG3 = 1 WHERE FILCLI = '001' AND CODCLI = '  9013'");
    const struct {
        const char* nome;
        std::function<void(TCriteriosImpFatura&)> ajusta;
        QStringList faturas;
    } casos[] = {
        {"sem filtro", [](TCriteriosImpFatura&) {}, {"901101", "901102", "901103"}},
        {"cliente", [](TCriteriosImpFatura& f) { f.cliente = true; f.filcli = "001"; f.codcli = "  9012"; }, {"901102"}},
        {"portador 2", [](TCriteriosImpFatura& f) { f.portador = true; f.codPortador = "2"; }, {"901101", "901102", "901103"}},
        {"portador 1", [](TCriteriosImpFatura& f) { f.portador = true; f.codPortador = "1"; }, {}},
        {"filial 001", [](TCriteriosImpFatura& f) { f.filial = true; f.codfil = "001"; }, {"901101", "901102", "901103"}},
        {"filial 002", [](TCriteriosImpFatura& f) { f.filial = true; f.codfil = "002"; }, {}},
        {"categoria 1", [](TCriteriosImpFatura& f) { f.categoria[0] = true; f.codCategoria[0] = "2"; }, {"901103"}},
        {"categorias 1 e 3", [](TCriteriosImpFatura& f) {
             f.categoria[0] = f.categoria[2] = true;
             f.codCategoria[0] = "2";
             f.codCategoria[2] = "2";
         }, {}},
        {"com e-mail", [](TCriteriosImpFatura& f) { f.email = 0; }, {"901101", "901102"}},
        // The filter as the window writes it: a customer without a slip contact counts as
        // "without" although its credit record has an e-mail.
        {"sem e-mail", [](TCriteriosImpFatura& f) { f.email = 1; }, {"901102", "901103"}},
        {"ambos", [](TCriteriosImpFatura& f) { f.email = 2; }, {"901101", "901102", "901103"}},
    };
    for (const auto& caso : casos) {
        TCriteriosImpFatura f;
        caso.ajusta(f);
        // Goes straight to the data module with the text of the filter. The window's own checks
        // are not involved, so the criteria may be incomplete.
        dm->AbreConsulta(QDate::currentDate().toString("dd/MM/yyyy"), 1, FiltroFaturas(f));
        QStringList faturas;
        for (dm->qrConsulta->First(); !dm->qrConsulta->Eof(); dm->qrConsulta->Next())
            if (!faturas.contains(dm->qrConsulta->FieldByName("NUMNOT").AsString().trimmed()))
                faturas << dm->qrConsulta->FieldByName("NUMNOT").AsString().trimmed();
        // The test is about which invoices are found, so the order of the query is taken out of
        // the comparison.
        faturas.sort();
        EXPECT_EQ(faturas, caso.faturas) << caso.nome;
        // Puts the query's own text back, so the next case starts from the marker and not from
        // this filter.
        dm->RestauraConsulta();
    }
}

TEST_F(ImpressaoFatura, ModoTextoNaPortaEPortaGuardada)
{
    const QString porta = PastaSuite().path() + QStringLiteral("/porta.prn");
    // Removes what an earlier run may have left, so the text read below comes from this print.
    QFile::remove(porta);
    Filtra(QStringLiteral("9011"));
    janela->PrinterTextPort->setText(porta);
    TImpressaoTeste o;
    // Tells the helper that this run prints in text mode, to the port, where a plain file stands
    // in for the printer device.
    o.texto = true;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->miTextoPadrao->trigger(); }, o), 3) << Mensagens().toStdString();
    // Printing from an item of the text menu also switches the window to text mode.
    EXPECT_TRUE(janela->miTexto->isChecked());
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Mensagens().toStdString();
    const QString impresso = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(impresso.contains("Recibo do Cliente"));
    EXPECT_TRUE(impresso.contains("DISTRIBUIDORA NOVA ERA"));
    // The last page ends with a form feed, so the printer ejects it, and then a line break.
    EXPECT_TRUE(impresso.endsWith("\f\r\n"));
    // The title's messages, one a line, the next right below the first; no line break
    // inside a printed line.
    const QStringList linhas = impresso.split(QStringLiteral("\r\n"));
    int juros = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        // After splitting at CR LF no single CR or LF may be left. One would move the print
        // position and shift the rest of the form.
        EXPECT_FALSE(linhas[i].contains(QLatin1Char('\r')) || linhas[i].contains(QLatin1Char('\n'))) << i;
        // Keeps the first occurrence only, as the text may be repeated on the pages that follow.
        if (juros < 0 && linhas[i].contains(QString::fromUtf8("Após o vencimento cobrar")))
            juros = i;
    }
    ASSERT_GE(juros, 0) << impresso.toStdString();
    EXPECT_TRUE(linhas.value(juros + 1).contains(QString::fromUtf8("Protestar após 5 dias corridos"))) << impresso.toStdString();
    // The printed text is also left in imprime.txt in the temporary folder.
    EXPECT_TRUE(QFile::exists(ObtemPastaTemporaria() + "imprime.txt"));

    // A port that cannot be written ends in a clear error.
    mensagens.clear();
    // The folder does not exist, so the file cannot be created and the print has to fail.
    janela->PrinterTextPort->setText(PastaSuite().path() + QStringLiteral("/sem/pasta/lp"));
    ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Erro: Não foi possível imprimir na porta "))) << mensagens[0].toStdString();

    // Closing writes the port under "_frmInterfaceTKE" + nickname; a new window reads it back.
    janela->PrinterTextPort->setText(QStringLiteral("LPT2"));
    // Plants a value in the section named after the window, to show that closing removes that
    // section while the port is kept in the other.
    TIniFile(ObtemArquivoIni()).WriteString("_frmImprimeFaturaGERENTE", "X", "1");
    janela->close();
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString("_frmInterfaceTKEGERENTE", "LPTTexto", ""), "LPT2");
    EXPECT_FALSE(ini.SectionExists("_frmImprimeFaturaGERENTE"));
    // Shares the data module with the closed window. As a local object it is destroyed before
    // TearDown deletes the module.
    TfrmImprimeFatura outra(nullptr, dm);
    EXPECT_EQ(outra.PrinterTextPort->text(), "LPT2");
}

TEST_F(ImpressaoFatura, EmailsNaFilaComPaginasEmpacotadas)
{
    // Empties both tables, attachments first since they refer to the e-mails, so the exact counts
    // below hold.
    Conexao()->ExecSQL("DELETE FROM ZV_ANX");
    Conexao()->ExecSQL("DELETE FROM ZV_MAI");
    Filtra();
    Escolhe(janela->cb_Email, 0);
    ASSERT_TRUE(janela->btEmail->isEnabled());
    bool enviarSo = false;
    int impressoes = 0;
    EnviaDaAcao([&] { Tecla(janela, Qt::Key_F11); }, &enviarSo, &impressoes);
    EXPECT_TRUE(enviarSo) << "in the report window only Enviar";
    EXPECT_EQ(impressoes, 0) << "F8 prints nothing in e-mail mode";
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().toStdString();

    // Pages 1-3 are 9011's three instalments, page 4 is 9012's: 9012 is queued first.
    TZQuery mai(Conexao());
    // SEQUEN is a text column, so it is cast to sort by number. That gives the order in which the
    // e-mails were queued.
    mai.SQL().Assign({"SELECT SEQUEN, FILCLI, CODCLI, MAI_TO, MAI_FR, ASSUNT, TEXTOS, EXCLUI, MAIENV, TIPMSG, FILUSU, CODUSU, CODFIL"
                      " FROM ZV_MAI ORDER BY CAST(SEQUEN AS INTEGER)"});
    mai.Open();
    // Three customers have invoices today, but 9013 has no address and is left out by the filter.
    ASSERT_EQ(mai.RecordCount(), 2);
    EXPECT_EQ(mai.FieldByName("CODCLI").AsString(), "  9012");
    EXPECT_EQ(mai.FieldByName("MAI_TO").AsString(), "carlos.nunes@exemplo.com.br");
    EXPECT_EQ(mai.FieldByName("MAI_FR").AsString(), "gerente@tarvix.com.br");
    EXPECT_EQ(mai.FieldByName("ASSUNT").AsString(), "Fatura de conta corrente [ Fatura: 901102 ] ");
    EXPECT_EQ(mai.FieldByName("TEXTOS").AsString(), "Segue a fatura da sua conta corrente.");
    // The three flags are joined so that one comparison covers them: EXCLUI and MAIENV are F, and
    // TIPMSG is T.
    EXPECT_EQ(mai.FieldByName("EXCLUI").AsString() + mai.FieldByName("MAIENV").AsString() + mai.FieldByName("TIPMSG").AsString(), "FFT");
    EXPECT_EQ(mai.FieldByName("SEQUEN").AsString().size(), 10);
    mai.Next();
    EXPECT_EQ(mai.FieldByName("CODCLI").AsString(), "  9011");
    // The slip contact's address is used here. The other customer has none, so its e-mail went to
    // the address in the credit record.
    EXPECT_EQ(mai.FieldByName("MAI_TO").AsString(), "financeiro@novaera.com.br");

    TZQuery anx(Conexao());
    anx.SQL().Assign({"SELECT ANX.NOMANX, ANX.ANEXO, MAI.CODCLI FROM ZV_ANX ANX JOIN ZV_MAI MAI ON MAI.CODFIL = ANX.CODFIL"
                      " AND MAI.SEQUEN = ANX.SEQMAI ORDER BY CAST(ANX.SEQUEN AS INTEGER)"});
    anx.Open();
    // One page for 9012 and three for 9011.
    ASSERT_EQ(anx.RecordCount(), 4);
    const char* nomes[] = {"Fatura 4 de 4.JPG", "Fatura 3 de 3.JPG", "Fatura 2 de 3.JPG", "Fatura 1 de 3.JPG"};
    // The picture's number is the page in the whole report, and the pages are queued from the last
    // to the first.
    const char* figuras[] = {"IMG0004.jpg", "IMG0003.jpg", "IMG0002.jpg", "IMG0001.jpg"};
    const QString dia = QDate::currentDate().toString("yyyy/MM/dd");
    for (int i = 0; i < 4; ++i, anx.Next()) {
        SCOPED_TRACE(nomes[i]);
        EXPECT_EQ(anx.FieldByName("NOMANX").AsString(), nomes[i]);
        const QString pacote = anx.FieldByName("ANEXO").AsString();
        EXPECT_TRUE(pacote.startsWith(Publica() + "/Emails/" + dia + "/")) << pacote.toStdString();
        EXPECT_TRUE(pacote.endsWith(QString::fromLatin1(figuras[i]) + ".cpt")) << pacote.toStdString();
        QTemporaryDir fora;
        TCompactFile c;
        // Unpacks into a folder of its own for each attachment, so the files counted next come
        // from this bundle alone.
        ASSERT_TRUE(c.Descompacta(pacote, fora.path()));
        // The bundle holds the one picture (under the store's working name).
        const QStringList dentro = QDir(fora.path()).entryList(QDir::Files);
        ASSERT_EQ(dentro.size(), 1);
        const QImage pagina(fora.filePath(dentro[0]));
        ASSERT_FALSE(pagina.isNull()) << dentro[0].toStdString();
        // The height divided by the width is 297/210, about 1.414. The tolerance allows for
        // rounding to whole pixels.
        EXPECT_NEAR(double(pagina.height()) / pagina.width(), 297.0 / 210.0, 0.01) << "an A4 page";
        EXPECT_FALSE(QFile::exists(ObtemPastaTemporaria() + figuras[i])) << "the temporary picture is gone";
        if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
            // Attachment i holds page 4 - i, and page n shows title 90110n. A page attached under
            // the wrong name would carry another title's bar code.
            const QString codigo = Valor(QStringLiteral("SELECT CalcCodBarrasBoleto('001', '    90110%1', 1)").arg(4 - i)).toString();
            EXPECT_EQ(LeBarras(fora.filePath(dentro[0])), QStringList{codigo}) << "the page of its own slip";
        }
    }
}

TEST_F(ImpressaoFatura, FalhaNaFilaDesfazTudo)
{
    // Without a public folder the first picture cannot be stored: no row stays.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = NULL");
    // The counts are compared with those taken beforehand because other tests may have left rows.
    // What matters is that none is added.
    const int emails = Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), anexos = Valor("SELECT COUNT(*) FROM ZV_ANX").toInt();
    Filtra();
    Escolhe(janela->cb_Email, 0);
    EnviaDaAcao([&] { janela->btEmail->click(); });
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    // The message has to name the setting that is missing, so the user knows what to configure.
    EXPECT_TRUE(mensagens[0].contains("PATH_ARQUIVOS")) << mensagens[0].toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI").toInt(), emails);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ANX").toInt(), anexos);
    // Without the user's e-mail the checks refuse before any search.
    mensagens.clear();
    // Clears the address of every user. SetUp writes the session user's again before the next
    // test.
    Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = NULL");
    EnviaDaAcao([&] { janela->btEmail->click(); });
    EXPECT_EQ(Mensagens(), QString::fromUtf8("Erro: E-mail do usuário não Informado, informe o e-mail no cadastro do usuário.\n"));
}

namespace {
// Adds nothing to its base: it only gives these tests a suite name apart from the tests that make
// the window directly.
class ImpressaoFaturaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

// "A Receber > Conta Corrente > Impressão" opens the window (the feature FNFTNOSNUM is there).
TEST_F(ImpressaoFaturaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    // The message boxes shown by the program are collected in `caixas`, for the failure text or
    // for checking.
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmImprimeFatura, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Impressão"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Lets pending events run before the window is looked up.
    ZVPrograma::Espera(50);
    auto* f = qobject_cast<TfrmImprimeFatura*>(principal->LocalizaFormulario(QStringLiteral("frmImprimeFatura")));
    ASSERT_NE(f, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(f->Dm(), dmImprimeFatura);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Impressão de Fatura"));
    // The window must sit inside the main window's MDI area, not float as a window of its own.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(f->parentWidget()), nullptr);
    EXPECT_GE(f->luContaCorrente->count(), 2);
    EXPECT_EQ(f->DataDaFatura->date(), QDate::currentDate());
    // The template menus: "Texto" and "Gráfico" (checked) of the folders FATURA\TEXTO and
    // FATURA\GRAFICO, the choice remembered under "FATURA".
    QStringList imp = f->RBPopupMenuImp->RBList, mai = f->RBPopupMenuMai->RBList;
    // Only the contents matter, so both lists are sorted before they are compared.
    imp.sort();
    mai.sort();
    EXPECT_EQ(imp, (QStringList{"Grafico=FATURA\\GRAFICO", "Texto=FATURA\\TEXTO"}));
    EXPECT_EQ(mai, (QStringList{"GraficoMai=FATURA\\GRAFICO", "TextoMai=FATURA\\TEXTO"}));
    EXPECT_EQ(f->RBPopupMenuImp->RBIniVar, "FATURA");
    EXPECT_TRUE(f->miGrafico->isChecked());
    EXPECT_TRUE(f->miGraficoMai->isChecked());
    // No e-mail filter is chosen when the window opens, so there is nothing to send yet.
    EXPECT_FALSE(f->btEmail->isEnabled());
}

// Without the feature FNFTNOSNUM the menu warns and opens nothing.
TEST_F(ImpressaoFaturaNoPrograma, SemFuncionalidadeRecusa)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // Removed after the program has started, so the menu item is there and the refusal has to come
    // when it is chosen.
    ConexaoPadrao()->ExecSQL("DELETE FROM ZV_FUN WHERE NOMFUN = 'FNFTNOSNUM'");
    // Inserts the feature again even if an assertion ends the test early, since the test above
    // needs it to open the window.
    const auto volta = qScopeGuard([] { ConexaoPadrao()->ExecSQL("INSERT INTO ZV_FUN (NOMFUN) VALUES ('FNFTNOSNUM')"); });
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Impressão"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    EXPECT_EQ(principal->LocalizaFormulario(QStringLiteral("frmImprimeFatura")), nullptr);
    // Comparing the whole list also proves that this is the only box shown since the program
    // started.
    EXPECT_EQ(caixas, QStringList{QString::fromUtf8("Funcionalidade Formata Nosso Número \"FNFTNOSNUM\" não disponibilizada.")});
}
