// "Reimpressão de Boletos" driven offscreen over a small fixture of open sales (two partners
// with a slip e-mail address, one without, one sale of another branch): the search's checks in
// order, the our-number prefix and the e-mail choice, the marks with the other-branch rule and
// the footers, the slips printed in text mode to the port file and graphically to PDF (the bar
// codes read back with zbarimg), the e-mail queue of two partners with its stored page files,
// its cancelled subject and its rollback, the invoice printing still printing its own invoices
// after a slip run, and the window opened from the started program's menu.
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDIMPBO.h"
#include "ZVDIMPFA.h"
#include "ZVFIMPBO.h"
#include "ZVFIMPFA.h"
#include "ZVFPRINC.h"
#include "ZVFRELAT.h"
#include "ZVRIMPFA.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"
#include "zvfreeml.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace ZVControles;

namespace {

QTemporaryDir& PastaSuite()
{
    static QTemporaryDir d;
    return d;
}

class ReimpressaoBoletos : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // The page files, imprime.txt and the local INI of this suite in a folder of its own.
        qputenv("TMPDIR", PastaSuite().path().toUtf8());
        ZVDatabaseTest::SetUpTestSuite();
        // Sale 911001 of partner 9011 (slip contact's e-mail): two instalments with Bradesco
        // titles and two billed entries; sale 911002 of 9012 (a person, e-mail in the credit
        // record): one instalment with an Itaú title; sale 911003 of 9013 (no e-mail): one
        // instalment of a bearer without titles; sale 911004 of 9011 on branch 002.
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU,"
            " VLRLIQ, VLRNOT, FILPGT, CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP) VALUES"
            " ('001', '    911001', '001', '  9011', CURRENT_DATE - 3 + TIME '10:00', '001', '2', '911001', 'A', '001', '  1',"
            "  1000.00, 1000.00, '001', '895', '001', 1, 'F', '1'),"
            " ('001', '    911002', '001', '  9012', CURRENT_DATE - 3 + TIME '11:00', '001', '2', '911002', 'A', '001', '  1',"
            "  300.00, 300.00, '001', '896', '001', 1, 'F', '1'),"
            " ('001', '    911003', '001', '  9013', CURRENT_DATE - 3 + TIME '12:00', '001', '2', '911003', 'A', '001', '  1',"
            "  150.00, 150.00, '001', '895', '001', 1, 'F', '1'),"
            " ('002', '    911004', '001', '  9011', CURRENT_DATE - 3 + TIME '13:00', '001', '2', '911004', 'A', '001', '  1',"
            "  80.00, 80.00, '001', '895', '001', 1, 'F', '1');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT) VALUES"
            " ('001', '    911001', ' 1', ' 0', CURRENT_DATE + 10, 600.00, 'A', 2, 1, 0, 0),"
            " ('001', '    911001', ' 2', ' 0', CURRENT_DATE + 40, 400.00, 'A', 2, 1, 0, 0),"
            " ('001', '    911002', ' 1', ' 0', CURRENT_DATE + 20, 300.00, 'A', 2, 1, 0, 0),"
            " ('001', '    911003', ' 1', ' 0', CURRENT_DATE + 20, 150.00, 'A', 3, 1, 0, 0),"
            " ('002', '    911004', ' 1', ' 0', CURRENT_DATE + 20, 80.00, 'A', 3, 1, 0, 0);"
            "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO,"
            " NUMAGE, CTACRR, CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE) VALUES"
            " ('001', '    911001', '001', '    911001', ' 1', ' 0', 2, '00091100101', CURRENT_DATE + 10, 600.00, 'A', '237',"
            "  '1234', '0012345', 1, 2, 1, 0.20, 1, 5, 'F'),"
            " ('001', '    911002', '001', '    911001', ' 2', ' 0', 2, '00091100102', CURRENT_DATE + 40, 400.00, 'A', '237',"
            "  '1234', '0012345', 1, 2, 1, 0.15, 0, NULL, 'F'),"
            " ('001', '    911003', '001', '    911002', ' 1', ' 0', 2, '91100301', CURRENT_DATE + 20, 300.00, 'A', '341',"
            "  '0057', '12345', 1, 2, 0, NULL, 0, NULL, 'F');"
            "INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT,"
            " ATULIM, NUMDOC, COMPLE, PLACAS, NUMECF, FILUSU, CODUSU) VALUES"
            " ('001', '    911011', '001', '  9011', 1, -700.00, 100.000, CURRENT_DATE - 20 + TIME '08:00', 'A', '001',"
            "  '    911001', 'T', 'T', 'CUPOM 91101', 'DIESEL S10', 'NVE1A11', '001', '001', '  1'),"
            " ('001', '    911012', '001', '  9011', 1, -300.00, 50.000, CURRENT_DATE - 10 + TIME '08:00', 'A', '001',"
            "  '    911001', 'T', 'T', 'CUPOM 91102', 'DIESEL S10', 'NVE1A11', '001', '001', '  1');"
            "UPDATE TD_CCC SET ASSCCC = 'Boleto de ''sua'' fatura', TXTCCC = 'Segue o boleto.' WHERE CODTAB = 1;"));
    }
    void SetUp() override
    {
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = 'gerente@tarvix.com.br' WHERE FILUSU = '001' AND CODUSU = '  1'");
        Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = " + SqlLiteral(Publica()));
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            return respostas.isEmpty() ? (m.tipo >= 3 ? int(idYes) : int(idOK)) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // Failed writes reach the code (no database-error dialog of a started program).
        DefineTratamentoErroAtualizacaoPadrao(nullptr);
        fatura = new TdmImprimeFatura(nullptr, Conexao());
        dmImprimeFatura = fatura;
        dm = new TdmContasAReceberBoleto(nullptr, Conexao());
        janela = new TfrmImprimeBoletos(nullptr, dm);
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        Ativa(janela);
    }
    void TearDown() override
    {
        delete janela;
        delete dm;
        delete fatura;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static QString Publica()
    {
        const QString p = PastaSuite().path() + QStringLiteral("/publica");
        QDir().mkpath(p);
        return p;
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    // The partner typed and left (the search dialog finds it at once).
    void Parceiro(const QString& codigo)
    {
        janela->CheckBoxPar->click();
        Escolhe(janela->edParFil, janela->edParFil->findData(QStringLiteral("001")));
        DigitaESai(janela->ComboDlgPar, codigo);
    }
    // The result's rows as "sequence/instalment" in order.
    QStringList Linhas() const
    {
        QStringList r;
        TZQuery* q = dm->qrDin_Contas;
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed() + "/"
                     + q->ValorLinha(i, q->IndiceCampo("NUMPAR")).toString().trimmed();
        return r;
    }
    void Marca(int linha) { ClicaCelula(janela->grdItens, Celula(janela->grdItens, linha, "VIRTUAL")); }

    QStringList mensagens;
    QList<int> respostas;
    TdmImprimeFatura* fatura = nullptr;
    TdmContasAReceberBoleto* dm = nullptr;
    TfrmImprimeBoletos* janela = nullptr;
};

// Runs the action; once the report window shows, `naJanela` runs on it and the window closes.
void NoRelatorio(const std::function<void()>& acao, const std::function<void(TFRMRELATORIOS*)>& naJanela)
{
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible()) {
                vigia.stop();
                naJanela(r);
                if (r->isVisible())
                    r->reject();
            }
    });
    vigia.start();
    acao();
    vigia.stop();
}

// Answers the subject dialog once it shows: the subject and body typed, then O&K (or Cancelar).
void NoDialogoAssunto(const QString& assunto, const QString& corpo, bool confirma, QStringList* vistos = nullptr)
{
    auto* vigia = new QTimer;
    vigia->setInterval(20);
    QObject::connect(vigia, &QTimer::timeout, [=] {
        auto* d = qobject_cast<TfrmRelacaoEmails*>(QApplication::activeModalWidget());
        if (!d)
            return;
        vigia->stop();
        vigia->deleteLater();
        if (vistos)
            *vistos << d->windowTitle() << d->edAssunto->text() << d->meCorpo->toPlainText();
        d->edAssunto->setText(assunto);
        d->meCorpo->setPlainText(corpo);
        (confirma ? d->bt_Ok : d->bt_Cancelar)->click();
        if (d->isVisible())
            d->reject();
    });
    vigia->start();
}

} // namespace

TEST_F(ReimpressaoBoletos, CondicoesDaPesquisaEmOrdem)
{
    EXPECT_FALSE(janela->btCancelar->isEnabled());
    EXPECT_FALSE(janela->grdItens->isEnabled());
    QStringList rotulos;
    for (const QLabel* l : janela->findChildren<QLabel*>())
        rotulos << l->text();
    EXPECT_TRUE(rotulos.contains("(Digite também os zeros a esquerda)")) << rotulos.join(" | ").toStdString();
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Informação: Preencha pelo menos uma das condições para efetuar a pesquisa.");
    // A date range alone asks first; No leaves the window as it was.
    mensagens.clear();
    TzvItemFiltroData* desde = janela->FiltroData->Inferior(0);
    desde->SetChecked(true);
    desde->DefineData(QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0)));
    respostas = {idNo};
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?");
    EXPECT_FALSE(janela->EmResultado());
    // The partner box ticked without a code gives no partner: the question is asked all the same.
    mensagens.clear();
    janela->CheckBoxPar->click();
    respostas = {idNo};
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?");
    janela->CheckBoxPar->click();
    // With a note number it is not asked; the sales of the range are found.
    mensagens.clear();
    DigitaESai(janela->edNUMNOT, "911001");
    EXPECT_EQ(janela->edNUMNOT->text(), "911001");
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "");
    EXPECT_EQ(Linhas(), (QStringList{"911001/1", "911001/2"}));
    EXPECT_FALSE(janela->pnCondicoes->isEnabled());
    EXPECT_TRUE(janela->btEmail->isEnabled());
    // Esc back to the conditions, a second Esc closes the window.
    Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->EmResultado());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // No date of payment, then nothing found.
    janela->DtPgto->setDate(janela->DtPgto->minimumDate());
    janela->btPesquisar->click();
    EXPECT_TRUE(Mensagens().contains("Erro: Data de pagamento é necessária para efetuar as baixas!")) << Mensagens().toStdString();
    janela->DtPgto->setDate(QDate::currentDate());
    mensagens.clear();
    DigitaESai(janela->edNUMNOT, "999999");
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Erro: Nenhuma conta satisfaz a condição");
    EXPECT_FALSE(janela->btCancelar->isEnabled());
    // With no result on screen Esc closes the window.
    Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(ReimpressaoBoletos, NossoNumeroEEscolhaDeEmail)
{
    // The our-number prefix: only instalments whose live title's number begins with it.
    janela->CheckNosNum->click();
    DigitaESai(janela->ednosnum, "000911");
    respostas = {idYes};
    janela->btPesquisar->click();
    EXPECT_EQ(Linhas(), (QStringList{"911001/1", "911001/2"})) << Mensagens().toStdString();
    janela->btCancelarClick();
    // A prefix with a wildcard typed is taken as typed, bound: nothing matches "%".
    DigitaESai(janela->ednosnum, "' OR '1'='1");
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim? | "
                           "Erro: Nenhuma conta satisfaz a condição");
    janela->CheckNosNum->click();
    // Partners without a slip e-mail address: only 9013 here, and E-mail stays off.
    DigitaESai(janela->edNUMNOT, "911003");
    Escolhe(janela->cb_Email, 1);
    // F4 searches with the focus in a combo box too.
    janela->cb_Email->setFocus();
    Tecla(janela->cb_Email, Qt::Key_F4);
    EXPECT_EQ(Linhas(), QStringList{"911003/1"});
    EXPECT_FALSE(janela->btEmail->isEnabled());
    EXPECT_TRUE(janela->btImprimir->isEnabled());
    janela->btCancelarClick();
    DigitaESai(janela->edNUMNOT, "911002");
    janela->btPesquisar->click();
    EXPECT_FALSE(janela->EmResultado()) << "9012 has an e-mail in its credit record";
    Escolhe(janela->cb_Email, 0);
    janela->btPesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"911002/1"});
}

TEST_F(ReimpressaoBoletos, MarcasRegraDeFilialERodapes)
{
    Parceiro("9011");
    ASSERT_EQ(janela->DBNOMCLI->text(), "DISTRIBUIDORA NOVA ERA");
    janela->btPesquisar->click();
    ASSERT_EQ(Linhas(), (QStringList{"911001/1", "911004/1", "911001/2"})) << Mensagens().toStdString();
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "0,00");
    // A corrected value of zero (no exchange rate) reads "<Sem Câmbio>".
    const TZField& corrigido = dm->qrDin_Contas->FieldByName("VLRCOR");
    EXPECT_EQ(TextoExibicaoCampo(corrigido, QVariant(0.0)), "<Sem Câmbio>");
    EXPECT_EQ(TextoExibicaoCampo(corrigido, QVariant(1234.5)), "1.234,50");
    Marca(0);
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "600,00");
    EXPECT_EQ(janela->TextoRodape("VLRLIQ"), "1.000,00");
    // Branch 001 refuses another company's instalments: the row stays unmarked.
    Conexao()->ExecSQL("UPDATE TD_FIL SET BAIFIL = 2, BAIOUT = 2 WHERE CODFIL = '001'");
    mensagens.clear();
    Marca(1);
    EXPECT_EQ(Mensagens(), "Aviso: Esta filial não tem permissão para receber parcelas de uma outra Filial/Empresa!");
    EXPECT_EQ(dm->qrDin_Contas->ValorLinha(1, dm->qrDin_Contas->IndiceCampo("VIRTUAL")).toString(), "F");
    // Marcar todos marks the allowed rows and warns once.
    mensagens.clear();
    janela->btMarRec->click();
    EXPECT_EQ(Mensagens(), "Aviso: Esta filial não tem permissão para receber parcela(s) de outra(s) Filial(is)/Empresa(s)!");
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "1.000,00");
    // Allowed with a warning: Inverter unmarks the two and marks the other branch's row.
    Conexao()->ExecSQL("UPDATE TD_FIL SET BAIFIL = 1, BAIOUT = 1 WHERE CODFIL = '001'");
    mensagens.clear();
    janela->btInvRec->click();
    EXPECT_EQ(Mensagens(), "Aviso: Você está recebendo parcela(s) de outra(s) Filial(is)/Empresa(s)!");
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "80,00");
    janela->btDesRec->click();
    for (const char* c : {"VLRPAR", "VLRCOR", "VLRLIQ"})
        EXPECT_EQ(janela->TextoRodape(c), "0,00") << c;
    Conexao()->ExecSQL("UPDATE TD_FIL SET BAIFIL = NULL, BAIOUT = NULL WHERE CODFIL = '001'");
    // Nothing marked: nothing to print.
    mensagens.clear();
    janela->btImprimirClick(nullptr);
    EXPECT_EQ(Mensagens(), "Aviso: Selecione uma ou mais contas para imprimir!");
}

TEST_F(ReimpressaoBoletos, BoletosEmTextoNaPortaEEmPdfComCodigoDeBarras)
{
    DigitaESai(janela->edNUMNOT, "911001");
    janela->btPesquisar->click();
    janela->btMarRec->click();
    // Text mode with a blank port is refused before any query runs.
    janela->miTexto->setChecked(true);
    janela->PrinterTextPort->clear();
    mensagens.clear();
    janela->btImprimirClick(nullptr);
    EXPECT_EQ(Mensagens(), "Aviso: Informe uma porta para a impressora (Texto).");
    EXPECT_TRUE(fatura->qrConsulta->SQL().Text().trimmed().isEmpty() || !fatura->qrConsulta->Active());
    // To a port file.
    const QString porta = PastaSuite().path() + "/porta.txt";
    QFile::remove(porta);
    janela->PrinterTextPort->setText(porta);
    NoRelatorio([&] { janela->btImprimirClick(janela->miTextoPadrao); },
                [](TFRMRELATORIOS* r) { r->SpdBtnImprimir->click(); });
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Mensagens().toStdString();
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains("DISTRIBUIDORA NOVA ERA")) << texto.left(400).toStdString();
    EXPECT_TRUE(texto.contains("CUPOM 91101"));
    EXPECT_TRUE(fatura->qrConsulta->SQL().Text().trimmed().isEmpty()) << "the slip query is emptied";
    // Graphic, to PDF: one page per instalment, each with its title's bar code.
    janela->miGrafico->setChecked(true);
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + "/boletos.pdf";
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprimirClick(janela->miGraficoPadrao); }, o), 2) << Mensagens().toStdString();
    const QString pdf = TextoPdf(o.pdf);
    EXPECT_TRUE(pdf.contains("09/00091100101-")) << pdf.left(600).toStdString();
    EXPECT_TRUE(pdf.contains("Tipo de C/C:"));
    if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "zbarimg or pdftoppm is not installed";
    QProcess p;
    const QString base = PastaSuite().path() + "/boleto";
    p.start("pdftoppm", {"-png", "-r", "300", o.pdf, base});
    p.waitForFinished(60000);
    for (int i = 1; i <= 2; ++i) {
        QString png = QStringLiteral("%1-%2.png").arg(base).arg(i);
        if (!QFile::exists(png))
            png = QStringLiteral("%1-%2.png").arg(base).arg(i, 2, 10, QLatin1Char('0'));
        // With ZV_GUARDA_FIGURAS set, a copy of each page is kept there for the eye.
        if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
            QFile::copy(png, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/" + QFileInfo(png).fileName());
        QProcess z;
        z.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Si25.enable", png});
        z.waitForFinished(60000);
        const QString lido = QString::fromLatin1(z.readAllStandardOutput()).trimmed();
        EXPECT_EQ(lido, Valor(QStringLiteral("SELECT CalcCodBarrasBoleto('001', '    91100%1', 1)").arg(i))) << png.toStdString();
    }
}

TEST_F(ReimpressaoBoletos, FilaDeEmailsDeDoisParceiros)
{
    Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = NULL WHERE FILUSU = '001' AND CODUSU = '  1'");
    janela->CheckNosNum->click();
    DigitaESai(janela->ednosnum, "0009110");
    respostas = {idYes};
    janela->btPesquisar->click();
    janela->btMarRec->click();
    // A user without an e-mail queues nothing.
    mensagens.clear();
    janela->btEmailClick(nullptr);
    EXPECT_EQ(Mensagens(), "Erro: E-mail do usuário não Informado, informe o e-mail no cadastro do usuário.\n");
    Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = 'gerente@tarvix.com.br' WHERE FILUSU = '001' AND CODUSU = '  1'");
    // Two instalments of 9011 and, found again with the Itaú one, 9012's.
    janela->btCancelarClick();
    janela->CheckNosNum->click();
    janela->FiltroData->Inferior(1)->SetChecked(true);
    janela->FiltroData->Inferior(1)->DefineData(QDateTime(QDate::currentDate(), QTime(0, 0)));
    Escolhe(janela->edCODFIL, janela->edCODFIL->findData(QStringLiteral("001")));
    DigitaESai(janela->edCODSER, "2");
    janela->btPesquisar->click();
    ASSERT_EQ(Linhas(), (QStringList{"911001/1", "911002/1", "911001/2"})) << Mensagens().toStdString();
    janela->btMarRec->click();
    const QString antes = Valor("SELECT COUNT(*) FROM ZV_MAI");
    // Cancelling the subject dialog writes nothing and keeps the result and the marks.
    mensagens.clear();
    QStringList vistos;
    NoDialogoAssunto("x", "y", false, &vistos);
    NoRelatorio([&] { janela->btEmailClick(nullptr); }, [](TFRMRELATORIOS* r) { r->SpdBtnEnviar->click(); });
    EXPECT_EQ(vistos, (QStringList{"Configuração de e-mails para envio", "Boleto de 'sua' fatura", "Segue o boleto."}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI"), antes);
    EXPECT_TRUE(janela->EmResultado());
    EXPECT_EQ(janela->TextoRodape("VLRPAR"), "1.300,00");
    // An error on an attachment rolls the whole sending back.
    Conexao()->ExecSQL("ALTER TABLE ZV_ANX ADD CONSTRAINT CK_ANX_TESTE CHECK (NOMANX <> 'Fatura 1 de 2.PDF')");
    NoDialogoAssunto("Boletos", "Seguem os boletos.", true);
    NoRelatorio([&] { janela->btEmailClick(nullptr); }, [](TFRMRELATORIOS* r) { r->SpdBtnEnviar->click(); });
    Conexao()->ExecSQL("ALTER TABLE ZV_ANX DROP CONSTRAINT CK_ANX_TESTE");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI"), antes) << Mensagens().toStdString();
    EXPECT_TRUE(Mensagens().contains("ck_anx_teste", Qt::CaseInsensitive)) << Mensagens().toStdString();
    // The sending: one e-mail per partner, one attachment per page.
    mensagens.clear();
    NoDialogoAssunto("Boletos", "Seguem os boletos.", true);
    NoRelatorio([&] { janela->btEmailClick(nullptr); }, [](TFRMRELATORIOS* r) { r->SpdBtnEnviar->click(); });
    EXPECT_EQ(Mensagens(), "Aviso: E-mail(s) enviado(s) com sucesso!");
    EXPECT_FALSE(janela->EmResultado());
    TZQuery q(Conexao());
    q.SQL().Assign({"SELECT MAI.FILCLI || '/' || TRIM(MAI.CODCLI) || ' ' || MAI.MAI_TO || ' ' || MAI.MAI_FR || ' ' ||"
                    " MAI.ASSUNT || ' ' || MAI.MAIENV || MAI.EXCLUI || MAI.TIPMSG || ' ' || ANX.NOMANX, ANX.ANEXO"
                    " FROM ZV_MAI MAI JOIN ZV_ANX ANX ON ANX.SEQMAI = MAI.SEQUEN"
                    " WHERE MAI.FILCLI = '001' AND MAI.CODCLI IN ('  9011', '  9012') ORDER BY ANX.NOMANX"});
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << q.Fields(0).AsString();
        EXPECT_TRUE(QFile::exists(q.Fields(1).AsString())) << q.Fields(1).AsString().toStdString();
        EXPECT_TRUE(q.Fields(1).AsString().startsWith(Publica() + "/Emails/")) << q.Fields(1).AsString().toStdString();
    }
    EXPECT_EQ(linhas, (QStringList{
                          "001/9011 financeiro@novaera.com.br gerente@tarvix.com.br Boletos FFT Fatura 1 de 2.PDF",
                          "001/9011 financeiro@novaera.com.br gerente@tarvix.com.br Boletos FFT Fatura 2 de 2.PDF",
                          "001/9012 carlos.nunes@exemplo.com.br gerente@tarvix.com.br Boletos FFT Fatura 3 de 3.PDF",
                      }));
}

TEST_F(ReimpressaoBoletos, FaturaImprimeDepoisDosBoletos)
{
    DigitaESai(janela->edNUMNOT, "911002");
    janela->btPesquisar->click();
    janela->btMarRec->click();
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + "/um_boleto.pdf";
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprimirClick(nullptr); }, o), 1) << Mensagens().toStdString();
    // The invoice window, in turn, prints today's demo invoices of its own.
    auto* faturas = new TfrmImprimeFatura(nullptr, fatura);
    faturas->setAttribute(Qt::WA_DeleteOnClose, false);
    faturas->show();
    const auto apaga = qScopeGuard([faturas] { delete faturas; });
    Escolhe(faturas->luContaCorrente, faturas->luContaCorrente->findData(QStringLiteral("1")));
    TImpressaoTeste f;
    f.pdf = PastaSuite().path() + "/faturas.pdf";
    mensagens.clear();
    EXPECT_GT(ImprimeRelatorioDaAcao([&] { faturas->btImprimir->click(); }, f), 0) << Mensagens().toStdString();
    EXPECT_TRUE(TextoPdf(f.pdf).contains("CUPOM 9111"));
    EXPECT_TRUE(fatura->qrConsulta->SQL().Text().contains(":FILTROS"));
}

TEST_F(ReimpressaoBoletos, AssuntoETextoRecusamVazios)
{
    // O&K refuses an empty subject, then an empty body; the edited texts come back.
    QStringList passos;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TfrmRelacaoEmails*>(QApplication::activeModalWidget());
        if (!d)
            return;
        vigia.stop();
        passos << QString::number(d->height()) << QString::number(d->dgRelEmail->isVisible());
        d->edAssunto->clear();
        d->bt_Ok->click();
        d->edAssunto->setText("Novo assunto");
        d->meCorpo->clear();
        d->bt_Ok->click();
        d->meCorpo->setPlainText("Novo texto");
        d->bt_Ok->click();
    });
    vigia.start();
    QString assunto = "Proposto", texto = "Texto proposto";
    EXPECT_TRUE(janela->ConfirmaAssuntoTexto(assunto, texto));
    EXPECT_EQ(passos, (QStringList{"266", "0"}));
    EXPECT_EQ(Mensagens(), "Aviso: Preencha o Assunto! | Aviso: Preencha o Corpo do E-mail!");
    EXPECT_EQ(assunto, "Novo assunto");
    EXPECT_EQ(texto, "Novo texto");
}

TEST_F(ReimpressaoBoletos, PortaDoUsuarioGuardadaAoFechar)
{
    EXPECT_EQ(janela->PrinterTextPort->text(), "LPT1");
    janela->PrinterTextPort->setText("LPT2");
    janela->close();
    delete janela;
    janela = new TfrmImprimeBoletos(nullptr, dm);
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(janela->PrinterTextPort->text(), "LPT2");
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmInterfaceTKE" + ApelidoUsuario, "LPTTexto", ""), "LPT2")
        << "shared with the invoice printing";
    // Another user gets the default.
    ApelidoUsuario = "OUTRO";
    delete janela;
    janela = new TfrmImprimeBoletos(nullptr, dm);
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(janela->PrinterTextPort->text(), "LPT1");
}

TEST_F(ReimpressaoBoletos, FilaEmJpegUmEmailPorClienteComPaginasSeparadas)
{
    // 9011's slips on pages 1, 2 and 4 (its sale 911004 on branch 002 comes after 9012's 911002).
    Conexao()->ExecSQL("UPDATE TD_FIL SET BAIFIL = NULL, BAIOUT = NULL WHERE CODFIL = '001'");
    janela->FiltroData->Inferior(0)->SetChecked(true);
    janela->FiltroData->Inferior(0)->DefineData(QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0)));
    DigitaESai(janela->edCODSER, "2");
    Escolhe(janela->DBComboOrd, 3);
    // The account-text warnings come before the user's missing e-mail, which stops the run.
    Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = NULL WHERE FILUSU = '001' AND CODUSU = '  1'");
    Conexao()->ExecSQL("UPDATE TD_CCC SET TXTCCC = NULL WHERE CODTAB = 1");
    const auto pesquisa = [this] {
        janela->btPesquisar->click();
        janela->btMarRec->click();
    };
    pesquisa();
    ASSERT_EQ(Linhas(), (QStringList{"911001/1", "911001/2", "911002/1", "911004/1"})) << Mensagens().toStdString();
    dm->qrDin_Contas->First();
    const QString conta = dm->qrDin_Contas->FieldByName("DESCCC").AsString();
    ASSERT_FALSE(conta.isEmpty());
    mensagens.clear();
    janela->btEmailClick(janela->miGraficoMaiPadrao);
    EXPECT_EQ(Mensagens(), "Aviso: Preencha um texto na conta \"" + conta
                               + "\".\nCadastre um texto no Zelvar Config em Parceiro/Conta Corrente.\n | "
                                 "Erro: E-mail do usuário não Informado, informe o e-mail no cadastro do usuário.\n");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI"), "0");
    Conexao()->ExecSQL("UPDATE ZV_USU SET E_MAIL = 'gerente@tarvix.com.br' WHERE FILUSU = '001' AND CODUSU = '  1'");
    Conexao()->ExecSQL("UPDATE TD_CCC SET TXTCCC = 'Segue o boleto.' WHERE CODTAB = 1");
    janela->btCancelarClick();
    pesquisa();
    ASSERT_EQ(Linhas().size(), 4);
    // "Gráfico" under E-mail: JPEG pages, attachments ending in ".JPG".
    mensagens.clear();
    NoDialogoAssunto("Boletos", "Seguem os boletos.", true);
    NoRelatorio([&] { janela->btEmailClick(janela->miGraficoMaiPadrao); }, [](TFRMRELATORIOS* r) { r->SpdBtnEnviar->click(); });
    EXPECT_EQ(Mensagens(), "Aviso: E-mail(s) enviado(s) com sucesso!");
    EXPECT_FALSE(janela->ModoPdf());
    TZQuery q(Conexao());
    q.SQL().Assign({"SELECT TRIM(MAI.CODCLI) || ' ' || ANX.NOMANX, ANX.ANEXO FROM ZV_MAI MAI"
                    " JOIN ZV_ANX ANX ON ANX.SEQMAI = MAI.SEQUEN ORDER BY MAI.CODCLI, ANX.NOMANX"});
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << q.Fields(0).AsString();
        EXPECT_TRUE(QFile::exists(q.Fields(1).AsString())) << q.Fields(1).AsString().toStdString();
    }
    EXPECT_EQ(linhas, (QStringList{"9011 Fatura 1 de 4.JPG", "9011 Fatura 2 de 4.JPG", "9011 Fatura 4 de 4.JPG",
                                   "9012 Fatura 3 de 3.JPG"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || COUNT(DISTINCT CODCLI) FROM ZV_MAI"), "2/2");
    EXPECT_TRUE(QDir(ObtemPastaTemporaria()).entryList({"IMG????.jpg"}, QDir::Files).isEmpty()) << "page files removed";
}

TEST_F(ReimpressaoBoletos, ListaDePaginasFeitaAquiRecusaPaginasQueNaoConferem)
{
    // Without the report's page list (a template without the customer's name) the list is one
    // page per slip: 911001/1 for 9011 and 911002/1 for 9012.
    DigitaESai(janela->edCODSER, "2");
    Escolhe(janela->edCODFIL, janela->edCODFIL->findData(QStringLiteral("001")));
    janela->CheckNosNum->click();
    DigitaESai(janela->ednosnum, "0009110");
    janela->btPesquisar->click();
    ASSERT_EQ(Linhas(), (QStringList{"911001/1", "911001/2"})) << Mensagens().toStdString();
    TSqlAdd sql(fatura->qrConsulta, true);
    for (const QString& l : SqlBoletos(FiltroSelecaoBoletos({{"001", "    911001", " 1", " 0"}, {"001", "    911002", " 1", " 0"}})))
        sql.AdicionaLinha(l);
    sql.AplicaSql();
    fatura->qrConsulta->Open();
    ASSERT_EQ(frmRelatorioFatura, nullptr);
    QDir pasta(ObtemPastaTemporaria());
    for (const QString& velho : pasta.entryList({"IMG????.*"}, QDir::Files))
        pasta.remove(velho);
    const auto pagina = [&](int n) {
        QFile f(pasta.filePath(QStringLiteral("IMG%1.jpg").arg(n, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    };
    // Three pages written for two slips: nothing is queued.
    for (int n = 1; n <= 3; ++n)
        pagina(n);
    mensagens.clear();
    NoDialogoAssunto("Boletos", "Seguem os boletos.", true);
    EXPECT_FALSE(janela->GravaFilaEmails());
    EXPECT_EQ(Mensagens(), ": As páginas gravadas (3) não correspondem aos boletos (2). Nenhum e-mail foi colocado na fila.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MAI"), "0");
    // One page per slip: each customer's page goes to its own e-mail.
    pasta.remove("IMG0003.jpg");
    NoDialogoAssunto("Boletos", "Seguem os boletos.", true);
    EXPECT_TRUE(janela->GravaFilaEmails()) << Mensagens().toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(TRIM(MAI.CODCLI) || ' ' || MAI.MAI_TO || ' ' || ANX.NOMANX, ' | ' ORDER BY ANX.NOMANX)"
                    " FROM ZV_MAI MAI JOIN ZV_ANX ANX ON ANX.SEQMAI = MAI.SEQUEN"),
              "9011 financeiro@novaera.com.br Fatura 1 de 1.JPG | 9012 carlos.nunes@exemplo.com.br Fatura 2 de 2.JPG");
    fatura->qrConsulta->Close();
}

TEST_F(ReimpressaoBoletos, ModeloEscolhidoLembradoAoReabrir)
{
    // A template of the report folder's FATURA/GRAFICO: the invoice form's own layout saved.
    const QString relatorios = PastaSuite().path() + "/relatorios";
    QDir().mkpath(relatorios + "/FATURA/GRAFICO");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(relatorios));
    {
        TfrmRelatorioFatura forma(fatura);
        forma.rpFatura->TemplateFileName = relatorios + "/FATURA/GRAFICO/BOLETO.R80";
        forma.rpFatura->SaveToFile();
    }
    const auto pesquisa = [this] {
        DigitaESai(janela->edNUMNOT, "911002");
        janela->btPesquisar->click();
        janela->btMarRec->click();
    };
    const auto item = [this](const QString& texto) -> QAction* {
        janela->RBPopupMenuImp->AtualizaItens();
        for (QAction* a : janela->miGrafico->menu()->actions())
            if (a->text() == texto)
                return a;
        return nullptr;
    };
    pesquisa();
    QAction* boleto = item("BOLETO");
    ASSERT_NE(boleto, nullptr);
    TImpressaoTeste o;
    o.pdf = PastaSuite().path() + "/modelo.pdf";
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { boleto->trigger(); }, o), 1) << Mensagens().toStdString();
    EXPECT_TRUE(janela->ModeloUsado().endsWith("/FATURA/GRAFICO/BOLETO.R80")) << janela->ModeloUsado().toStdString();
    // Reopened: the button prints with the template last chosen, also after the menu was opened
    // and dismissed.
    janela->close();
    delete janela;
    janela = new TfrmImprimeBoletos(nullptr, dm);
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    Ativa(janela);
    EXPECT_TRUE(janela->miGrafico->isChecked());
    pesquisa();
    ASSERT_NE(item("BOLETO"), nullptr);
    EXPECT_EQ(ImprimeRelatorioDaAcao(
                  [&] {
                      janela->btImprimir->click();
                      QApplication::processEvents();
                  },
                  o),
              1)
        << Mensagens().toStdString();
    EXPECT_TRUE(janela->ModeloUsado().endsWith("/FATURA/GRAFICO/BOLETO.R80")) << janela->ModeloUsado().toStdString();
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprimir->click(); }, o), 1);
    EXPECT_TRUE(janela->ModeloUsado().endsWith("/FATURA/GRAFICO/BOLETO.R80")) << "later clicks too";
    // "Padrão" prints the form's own layout.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprimirClick(janela->miGraficoPadrao); }, o), 1);
    EXPECT_EQ(janela->ModeloUsado(), "");
}
