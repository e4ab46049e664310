// The free-title register as finance staff use it: a new title typed with suggested
// instalments and saved, reopened, an instalment added and one removed, the value changed and
// saved again; the main instalment following its balance; what an existing title still
// allows; the messages of O&K; the repetition; a failed save that keeps the user's data; the
// print; and the window opened from the started program's menu.
#include "ZVFPRINC.h"
#include "ZVRCDTIR.h"
#include "ZVRtf.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestePrograma.h"
#include "ZVTesteTitulos.h"
#include "ZVUAchaFat.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUFormat.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace ZVControles;

namespace {
// Tail shared by the queries on one title: the caller puts "SELECT column" in front and fills %1
// with SEQUEN. The key is compared with its leading spaces, ten characters as in "    904001", so
// a trimmed key finds no row. Fill %1 here with its own arg() before joining, because a prefix may
// have a %1 of its own.
const QString Titulo = QStringLiteral(" FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '%1'");

// The partner lives in three places: the boxes on screen, the validity flag and the search
// criteria. They must be emptied together, so one leftover makes this false. The code box is
// trimmed because partner codes are padded with spaces.
bool ParceiroVazio(TfrmTituloAReceber* j)
{
    return j->DBCODFOR->text().trimmed().isEmpty() && j->DBNOMFOR->text().isEmpty() && j->DBULTFOR->text().isEmpty()
        && !j->ParceiroValido() && j->Criterios()->FilFor.isEmpty() && j->Criterios()->CodFor.isEmpty()
        && j->Criterios()->NomCli.isEmpty();
}
} // namespace

// The code is judged when the box is left. A space inside it gives one warning, an empty code
// gives none, and in both cases the title's dataset stays closed.
TEST_F(JanelaTituloAReceber, CodigoComEspacoOuAcentoRecusadoEVazioNaoFazNada)
{
    Abre();
    // Idle state: the code can be typed while the panel with the title's data stays locked until a
    // title opens.
    EXPECT_FALSE(janela->pnGeral->isEnabled());
    EXPECT_TRUE(janela->edCODAVU->isEnabled());
    DigitaCodigo("AB C");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Só é permitido inserir letras, números e os caracteres (-), (_) e (/) sem espaços!"});
    EXPECT_FALSE(dm->qrDin_Fatura->Active());
    // The fixture appends to this list, so it is emptied before a step that expects silence.
    mensagens.clear();
    DigitaESai(janela->edCODAVU, "");
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(dm->qrDin_Fatura->Active());
}

// One title goes through insert, save, reopen, edit and a second save. The SEQUEN read after the
// first save feeds the later queries, and the ASSERTs stop the test where going on would only give
// misleading failures.
TEST_F(JanelaTituloAReceber, NovoTituloGravadoReabertoAlteradoEGravadoDeNovo)
{
    Abre();
    DigitaCodigo("NOVO-01");
    TZQuery* t = dm->qrDin_Fatura;
    ASSERT_TRUE(t->Active() && t->State() == TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    // Modo is 2 for a title being inserted and 3 for one read from the database; the other tests
    // use it to confirm which of the two paths DigitaCodigo took.
    EXPECT_EQ(janela->Modo(), 2);
    EXPECT_EQ(janela->edNroNota->text().trimmed(), "9046") << "the series' counter stood at 9045";
    EXPECT_EQ(t->FieldByName("DBDATHOR").AsDateTime().date(), hoje);
    // The expected count is read from the table, so adding a plan to the demo does not break the
    // check.
    EXPECT_EQ(janela->lc_PlanoPgto->count(), Valor("SELECT COUNT(*) FROM ZV_PLA WHERE APLICA = 3").toInt())
        << "only the plans of free titles";
    EXPECT_GE(janela->lc_PlanoPgto->findText("TITAVU"), 0);
    EXPECT_TRUE(janela->btParcelar->isEnabled());
    EXPECT_FALSE(janela->edCODAVU->isEnabled());
    EXPECT_TRUE(janela->btOK->isEnabled());

    // The typed code is unpadded; leaving the box looks the partner up, and the saved row holds it
    // as "     7" with branch 001.
    DigitaESai(janela->DBCODFOR, "7");
    EXPECT_TRUE(janela->ParceiroValido());
    EXPECT_EQ(janela->DBNOMFOR->text(), "JOAO");
    EscolheTexto(janela->LookupContas, "2.1 - RECEITAS DIVERSAS");
    EscolheTexto(janela->DBComboCentroCusto, "Loja");
    EscolheTexto(janela->DBPortador, "Carteira");
    EscolheTexto(janela->lc_PlanoPgto, "TITAVU");
    DigitaESai(janela->edFatura, "300");
    // One signed box serves for discount and surcharge. With -20 the net value is 300 - 20 = 280,
    // and the save puts -20.00 in DESCON and leaves OUTTAX at 0.00.
    DigitaESai(janela->edDescAcres, "-20");
    QApplication::processEvents();
    EXPECT_EQ(t->FieldByName("VLRLIQ").AsCurrency(), Currency(280));
    EXPECT_EQ(janela->edValorLiq->text(), "280,00");

    // Each line is "due date;value". It must be set before the click, since the fixture reads it
    // while the dialog is being answered. The two lines of 140,00 add up to the net 280,00, not to
    // the gross 300,00.
    parcelamento = QStringList{Data(30) + ";140,00", Data(60) + ";140,00"};
    janela->btParcelar->click();
    // Checked with ASSERT because the next lines index presets[0]. The dialog must be offered the
    // net value and start from the database's date.
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0].Total, Currency(280));
    EXPECT_EQ(presets[0].Primeira, hoje);
    EXPECT_EQ(dm->PagVenda->RecordCount(), 2);
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "280,00");

    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Gravado());
    EXPECT_TRUE(janela->edCODAVU->isEnabled()) << "back to idle";
    // The key is given by the program, so the row is found by series and code. The size check also
    // stops the test when no row exists, because the query then gives an empty string.
    const QString seq = Texto("SELECT SEQUEN FROM ZV_VEN WHERE CODSER = 'TA' AND CODAVU = 'NOVO-01'");
    ASSERT_EQ(seq.size(), 10);
    // Values are compared as text exactly as stored: codes keep their leading spaces ("  9046" is
    // six characters) and amounts have a point and two decimals.
    const std::pair<const char*, const char*> gravados[] = {
        {"NUMNOT", "  9046"}, {"FILCLI", "001"}, {"CODCLI", "     7"}, {"TIPNOT", "F"}, {"TITAVU", "T"}, {"NUMECF", "000"},
        {"FLGEST", "A"}, {"VLRNOT", "300.00"}, {"DESCON", "-20.00"}, {"OUTTAX", "0.00"}, {"VLRLIQ", "280.00"},
        {"CODNAT", "904"}, {"FINANC", "T"}, {"TRIBUT", "F"}, {"FILPRE", "001"}, {"CODPRE", "1"}, {"DUMMY", "I"},
        {"FILCTA", "001"}, {"SEQCTA", "      9041"}, {"TIPCTA", "G"}, {"CODCTR", "1"}, {"FILPGT", "001"}, {"CODPGT", "904"},
        {"FILVEN", "001"}, {"CODVEN", "  1"}, {"FILUSU", "001"}, {"CODUSU", "  1"}, {"UFLOJA", "T"}, {"AVISTA", "F"}};
    // One query per column, so a mismatch names the column that is wrong instead of failing on a
    // whole row.
    for (const auto& [coluna, valor] : gravados)
        EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(%1 AS VARCHAR)").arg(coluna) + Titulo.arg(seq)), valor) << coluna;
    EXPECT_EQ(Texto("SELECT TO_CHAR(DATHOR, 'DD/MM/YYYY HH24:MI:SS')" + Titulo.arg(seq)), Data(0) + " 00:00:00")
        << "the date box's date, not the time the title was opened";
    EXPECT_EQ(Parcelas(seq), "1-0=140.00A;2-0=140.00A");
    // A new row's marker is what AtualizaSignat makes of 0.
    EXPECT_EQ(Texto(QStringLiteral("SELECT STRING_AGG(DISTINCT SIGNAT || DUMMY || PORTAD || CODMOE, ',') FROM ZV_REC"
                                   " WHERE SEQUEN = '%1'").arg(seq)),
              "3S10");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE SEQORI = '%1'").arg(seq)).toInt(), 0)
        << "a new title writes no log";

    // Reopened: an instalment added, one removed, the gross value raised.
    DigitaCodigo("NOVO-01");
    // The same code now finds the stored row, so the title opens for editing instead of drawing
    // another number.
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    EXPECT_EQ(t->FieldByName("SEQUEN").AsString(), seq);
    EXPECT_TRUE(janela->btInclui->isEnabled()) << "every instalment open";
    EXPECT_TRUE(janela->edFatura->isEnabled());
    EXPECT_FALSE(janela->edDescAcres->isEnabled());
    EXPECT_TRUE(janela->DBDATHOR->isReadOnly() || !janela->DBDATHOR->isEnabled());
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "280,00");
    // The discount box is locked but its -20 still counts: 380 - 20 = 360.
    DigitaESai(janela->edFatura, "380");
    QApplication::processEvents();
    EXPECT_EQ(t->FieldByName("VLRLIQ").AsCurrency(), Currency(360));
    janela->btInclui->click();
    // Grid rows count from 0, so row 2 is the third instalment, the one btInclui has just added.
    DigitaCelula(2, "DATVEN", Data(90));
    DigitaCelula(2, "VLRPAR_PAGO", "220,00");
    // 140 + 140 + 220 = 500, for the moment more than the net value of 360. The removal below
    // brings the two back into agreement before the save.
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "500,00");
    // SetRecNo counts from 1, unlike the grid rows, so this selects the second instalment of
    // 140,00. Removing it leaves 500 - 140 = 360.
    dm->PagVenda->SetRecNo(2);
    janela->btExclui->click();
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "360,00");
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Numbers are not closed up after a removal: instalment 3 stays 3 and the gap at 2 remains.
    EXPECT_EQ(Parcelas(seq), "1-0=140.00A;3-0=220.00A") << "added once, removed once";
    EXPECT_EQ(Texto("SELECT CAST(VLRLIQ AS VARCHAR)" + Titulo.arg(seq)), "360.00");
    // Saving an existing title logs the instalments it still has. "REC10N" reads as origin REC,
    // instalment 1, sub-instalment 0 and state N; the removed instalment 2 leaves no row.
    EXPECT_EQ(Texto(QStringLiteral("SELECT STRING_AGG(ORIGEM || TRIM(PARORI) || TRIM(SUBORI) || FLGEST, ',' ORDER BY PARORI)"
                                   " FROM TL_FIN WHERE FILORI = '001' AND SEQORI = '%1'").arg(seq)),
              "REC10N,REC30N");
    // The save must also leave the instalment dataset with no pending changes, or a later save
    // could apply them again.
    EXPECT_FALSE(dm->PagVenda->UpdatesPending());
}

// The grid and the table hold different amounts for a part-received instalment. The grid shows the
// 70,00 received on 1-0, while the table keeps its full value, which must equal the received part
// plus the balance 1-1.
TEST_F(JanelaTituloAReceber, SaldoAlteradoLevaAParcelaPrincipal)
{
    Abre();
    DigitaCodigo("SUBPAR-01");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btInclui->isEnabled()) << "an instalment is received";
    EXPECT_TRUE(janela->edFatura->isEnabled()) << "the balance is open";
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "100,00") << "70,00 received and 30,00 open";
    DigitaESai(janela->edFatura, "110");
    // Row 1 is the balance 1-1. Raising it from 30,00 to 40,00 makes the footer 70 + 40 = 110,
    // matching the new gross value.
    DigitaCelula(1, "VLRPAR_PAGO", "40,00");
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "110,00");
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Nobody typed into 1-0, yet its stored value goes from 100 to 110 because its balance grew by
    // 10. Its state stays P.
    EXPECT_EQ(Parcelas("    904005"), "1-0=110.00P;1-1=40.00A");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TL_FIN WHERE SEQORI = '    904005'").toInt(), 2) << "one row per instalment, received or not";
}

// What may be edited depends on the instalments. With one received, none can be added, but the
// gross value stays open while another is unpaid; a renegotiated or cancelled title allows
// neither.
TEST_F(JanelaTituloAReceber, TituloExistenteConformeSuasParcelas)
{
    // inclui is the expected state of both btInclui and btParcelar, valorBruto that of the gross
    // value box, and valores the grid's amounts in row order joined by '|'.
    struct Caso {
        const char* codigo;
        bool inclui, valorBruto;
        const char* valores;
    };
    const Caso casos[] = {{"ALUGUEL-01", true, true, "150,00|150,00"},
                          {"ALUGUEL-02", false, true, "100,00|100,00"},
                          {"RENEG-01", false, false, "120,00"},
                          {"CANCEL-01", false, false, "80,00"}};
    // One window serves the whole table of cases, so each pass must end with btDesfaz back in
    // idle, or the next code could not be typed.
    Abre();
    for (const Caso& c : casos) {
        mensagens.clear();
        DigitaCodigo(c.codigo);
        ASSERT_EQ(janela->Modo(), 3) << c.codigo << mensagens.join('|').toStdString();
        EXPECT_EQ(janela->btInclui->isEnabled(), c.inclui) << c.codigo;
        EXPECT_EQ(janela->btParcelar->isEnabled(), c.inclui) << c.codigo;
        EXPECT_EQ(janela->edFatura->isEnabled(), c.valorBruto) << c.codigo;
        EXPECT_TRUE(janela->btRepetir->isEnabled()) << c.codigo;
        QStringList valores;
        TZQuery* p = dm->PagVenda;
        // Rows are read by index, in the order the dataset holds them, and formatted as on screen
        // to compare with the text in the table.
        for (int l = 0; l < p->RecordCount(); ++l)
            valores << FormatFloat("#,##0.00", p->ValorLinha(l, p->IndiceCampo("VLRPAR_PAGO")).toDouble());
        EXPECT_EQ(valores.join('|'), c.valores) << c.codigo;
        EXPECT_EQ(janela->DBNOMFOR->text(), "JOAO") << c.codigo;
        EXPECT_TRUE(mensagens.isEmpty()) << c.codigo << mensagens.join('|').toStdString();
        janela->btDesfaz->click();
        EXPECT_TRUE(janela->edCODAVU->isEnabled()) << c.codigo;
    }
}

// Validation has two stages: a missing partner stops it at once with its own message, and only
// with a valid partner are the remaining faults gathered, one per line, into a single warning.
TEST_F(JanelaTituloAReceber, OKMostraTodasAsMensagensDeUmaVez)
{
    Abre();
    DigitaCodigo("FALTA-01");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Preencha corretamente o campo Parceiro."}) << "the partner is checked first";
    mensagens.clear();
    DigitaESai(janela->DBCODFOR, "7");
    // With this bearer and no expected account, the title does not say where the money will be
    // received, which is what brings the second line of the warning below.
    EscolheTexto(janela->DBPortador, "NAO USA");
    EXPECT_EQ(janela->lc_ContaPrevista->currentIndex(), -1);
    janela->btOK->click();
    // A size of 1 is the point of the test: six missing items, but one box to answer.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], "Aviso: Informe a Conta!\nInforme a Conta Prevista para Recebimento!\nInforme a Unidade de Negócio!\n"
                            "Informe o Plano de Pagamento\nO valor bruto precisa ser informado!\n"
                            "Informe as condições de pagamento da fatura!");
    EXPECT_TRUE(janela->btOK->isEnabled()) << "still in edit";

    // The expected account and the bearer clear each other.
    mensagens.clear();
    EscolheTexto(janela->lc_ContaPrevista, "1.1.2 - CAIXA TITULOS");
    EXPECT_EQ(janela->DBPortador->currentText(), "NAO USA") << "the bearer of code 0";
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("PORTAD").AsString(), "0");
    // The key joins branch, ten-character account sequence and account type: "001" + "      9042"
    // + "N".
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("CHAVE_PAG").AsString(), "001      9042N");
    // Without lines the fixture answers the instalment dialog with Cancel.
    parcelamento.reset();
    janela->btParcelar->click();
    EXPECT_EQ(dm->PagVenda->RecordCount(), 0) << "a cancelled dialog leaves the instalments";
    // The title has been in insert state all along, but nothing reaches the table before a save
    // that passes validation.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_VEN WHERE CODAVU = 'FALTA-01'").toInt(), 0);
}

// A save writes the title, its instalments and the log as one unit. The log insert is made to
// fail, and the test checks that the database kept the old values while the window kept the new
// ones.
TEST_F(JanelaTituloAReceber, FalhaNaGravacaoMantemOsDadosEmEdicao)
{
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3);
    // Saving an existing title writes log rows with origin REC, so this constraint makes that step
    // fail. PostgreSQL checks the rows already there when a constraint is added, so the log must
    // hold no REC row at this point.
    Sql("ALTER TABLE TL_FIN ADD CONSTRAINT CK_TL_FIN_TESTE CHECK (ORIGEM <> 'REC')");
    // The gross value and the second instalment are raised together, 150 + 170 = 320, so
    // validation passes and the failure comes from the database.
    DigitaESai(janela->edFatura, "320");
    DigitaCelula(1, "VLRPAR_PAGO", "170,00");
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: ")) << mensagens[0].toStdString();
    EXPECT_EQ(Parcelas("    904001"), "1-0=150.00A;2-0=150.00A") << "nothing written";
    EXPECT_EQ(Texto("SELECT CAST(VLRNOT AS VARCHAR)" + Titulo.arg("    904001")), "300.00");
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("VLRNOT").AsCurrency(), Currency(320)) << "the user's data kept";

    mensagens.clear();
    Sql("ALTER TABLE TL_FIN DROP CONSTRAINT CK_TL_FIN_TESTE");
    // Nothing is typed again: the second attempt must write the same edits, which shows that the
    // failed one did not mark them as applied.
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Parcelas("    904001"), "1-0=150.00A;2-0=170.00A");
    EXPECT_EQ(Texto("SELECT CAST(VLRLIQ AS VARCHAR)" + Titulo.arg("    904001")), "320.00");
}

// A document number is spent when the title is started, not when it is saved. From a counter at
// 9045, the abandoned title takes 9046 and the next one gets 9047.
TEST_F(JanelaTituloAReceber, NumeroDeTituloAbandonadoFicaUsado)
{
    Abre();
    DigitaCodigo("ABANDONO-01");
    EXPECT_EQ(janela->edNroNota->text().trimmed(), "9046");
    resposta = idYes;
    janela->btDesfaz->click();
    DigitaCodigo("ABANDONO-02");
    EXPECT_EQ(janela->edNroNota->text().trimmed(), "9047");
}

// Scheduling links the two records both ways: the title keeps the branch and key of the
// appointment, and the appointment keeps the origin, branch and key of the title.
TEST_F(JanelaTituloAReceber, RepetirAgendaOTituloEAtualizaOBotao)
{
    QVector<TPedidoAgendamento> pedidos;
    // Returning true stands for a confirmed dialog, and the request is kept so its contents can be
    // checked. TearDown removes this answer.
    DefineRespostaAgendamento([&](const TPedidoAgendamento& p) {
        pedidos << p;
        return true;
    });
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btRepetir->isChecked());
    EXPECT_EQ(janela->btRepetir->toolTip(), "Cadastrar compromisso!");
    janela->btRepetir->click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].doTituloAReceber);
    EXPECT_TRUE(pedidos[0].tituloReceber);
    EXPECT_EQ(pedidos[0].sequen, "    904001");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Compromisso agendado com sucesso!"});
    const QString agenda = Texto("SELECT SEQAGC" + Titulo.arg("    904001"));
    EXPECT_FALSE(agenda.trimmed().isEmpty());
    EXPECT_EQ(Texto("SELECT FILAGC" + Titulo.arg("    904001")), "001");
    // Origin, branch and title key are joined without separators, so the spaces in "REC001
    // 904001" are the key's own padding.
    EXPECT_EQ(Texto(QStringLiteral("SELECT ORIGEM || FILORI || SEQORI FROM ZV_AGC WHERE SEQUEN = '%1'").arg(agenda)), "REC001    904001");
    EXPECT_TRUE(janela->btRepetir->isChecked());
    EXPECT_EQ(janela->btRepetir->toolTip(), "Compromisso cadastrado!");
    // Once scheduled, the button shows the state but can no longer be pressed, so the same title
    // is not scheduled twice.
    EXPECT_FALSE(janela->btRepetir->isEnabled());

    // The fixture stands in for the viewer and records the origin, branch and key it was called
    // with.
    janela->btnFinanceiro->click();
    EXPECT_EQ(financeiro, QStringList{"REC/001/    904001"});
}

TEST_F(JanelaTituloAReceber, SalvaEImprimeMostraOTituloEmPdf)
{
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3);
    // The folder and the PDF vanish when this object goes out of scope, so the text has to be read
    // within the test.
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("titulo.pdf");
    QString relatorio;
    o.relatorio = &relatorio;
    // The action is triggered inside the call, so the printing it starts uses the options in o:
    // the PDF goes to the given path and the report's name is written to the local string.
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { janela->Padrao->trigger(); }, o), 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(relatorio, "rpTituloAReceber");
    EXPECT_TRUE(janela->Gravado());
    EXPECT_TRUE(janela->SalvaEImprime->isChecked());
    const QString texto = TextoPdf(o.pdf);
    // The demo's due dates are relative to the day it is created: ALUGUEL-01 falls due 10 and 40
    // days from today, hence Data() and not fixed dates.
    for (const QString& esperado : {QString("ALUGUEL-01"), QString("FATURA"), QString("EMISSOR"), QString("JOAO"),
                                    QString("DESTINATÁRIO / REMETENTE"), QString("Vencimento"), Data(10), Data(40), QString("150,00")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TL_FIN WHERE SEQORI = '    904001'").toInt(), 2) << "saved before printing";

    // Templates find the instalments one per row too.
    TfrmReportTituloAReceber formulario(dm.get());
    TRBDataPipeline* pagVenda = formulario.rpTituloAReceber->Pipeline("plPagVenda");
    ASSERT_NE(pagVenda, nullptr);
    QStringList parcelas;
    // The pipeline is walked as a report template would walk it, to show one record per instalment
    // in number order.
    for (pagVenda->First(); !pagVenda->Eof(); pagVenda->Next())
        parcelas << pagVenda->Valor("NUMPAR").toString().trimmed() + "-" + pagVenda->Valor("SUBPAR").toString().trimmed();
    EXPECT_EQ(parcelas, (QStringList{"1-0", "2-0"}));
    EXPECT_NE(formulario.rpTituloAReceber->Pipeline("plParcelas"), nullptr);
}

// Closing with changes asks first. Cancel must leave the window alive and visible; Yes must save
// and then close.
TEST_F(JanelaTituloAReceber, FecharComAlteracoesPerguntaEGrava)
{
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3);
    // Gross value and instalments have to agree for the later save to pass: 160 + 150 = 310.
    DigitaESai(janela->edFatura, "310");
    DigitaCelula(0, "VLRPAR_PAGO", "160,00");
    resposta = idCancel;
    janela->close();
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(janela->isVisible()) << "Cancel keeps it open";
    EXPECT_EQ(mensagens.last(), "Aviso: Foram alterados dados da fatura. Deseja gravar as alterações antes de sair da tela?");
    resposta = idYes;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Parcelas("    904001"), "1-0=160.00A;2-0=150.00A");
}

namespace {
// Based on the started-program fixture, not on JanelaTituloAReceber, so that fixture's message
// answers and own data module do not apply here; message boxes are collected in caixas.
class TituloAReceberNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(TituloAReceberNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmTituloAReceber, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Títulos > Registro"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmTituloAReceber*>(principal->LocalizaFormulario(QStringLiteral("frmTituloAReceber")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window must work on the data module made at start-up and not create another.
    EXPECT_EQ(j->Dm(), dmTituloAReceber);
    EXPECT_EQ(j->windowTitle(), "Registro de Títulos a Receber");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The list is filtered by kind of series: "TA" is offered and "1" is not.
    EXPECT_GE(j->cmbNroSerie->findData("TA"), 0) << "series of free titles";
    EXPECT_EQ(j->cmbNroSerie->findData("1"), -1);

    // Activating its frame again hides the new/existing picture.
    auto* moldura = qobject_cast<QMdiSubWindow*>(j->parentWidget());
    ASSERT_NE(moldura, nullptr);
    // No title is open here, so the picture is shown by hand to give the activation something to
    // hide.
    j->Imagem->setVisible(true);
    // A second frame is needed because making the active frame active again changes nothing.
    // Activating the other one must not hide the picture; returning to this one must.
    QMdiSubWindow* outra = moldura->mdiArea()->addSubWindow(new QWidget);
    outra->show();
    moldura->mdiArea()->setActiveSubWindow(outra);
    EXPECT_TRUE(j->Imagem->isVisible());
    moldura->mdiArea()->setActiveSubWindow(moldura);
    EXPECT_FALSE(j->Imagem->isVisible());
    delete outra;
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}

// Starting a title depends on drawing its number. If that fails, the window has to stay idle with
// the code box open, not enter a half-started insert.
TEST_F(JanelaTituloAReceber, SemNumeroDoDocumentoNenhumTituloComeca)
{
    Abre();
    // A number drawn in its own transaction cannot be drawn inside another one.
    Conexao()->StartTransaction();
    DigitaCodigo("SEMNUMERO-01");
    // Ends the transaction before the checks, so the connection is free again for whatever
    // follows.
    Conexao()->Rollback();
    EXPECT_FALSE(dm->qrDin_Fatura->Active()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->edCODAVU->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled());
}

TEST_F(JanelaTituloAReceber, ObservacaoNoEditorComCtrlEnterSoEmTituloNovo)
{
    int chamadas = 0;
    // Takes the place of the editor: the text is changed through the reference, and true accepts
    // it. The counter shows whether the editor was opened at all.
    DefineEditorObservacaoTitulo([&](QString& texto) {
        ++chamadas;
        texto = "Aluguel de maio";
        return true;
    });
    Abre();
    DigitaCodigo("OBS-01");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    janela->DBOBSERV->setFocus();
    Tecla(janela->DBOBSERV, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(dm->qrDin_Fatura->FieldByName("OBSERV").AsString().contains("Aluguel de maio"));
    janela->btDesfaz->click();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3);
    // Same key, same box, but Modo is 3, so the count must stay at 1.
    Tecla(janela->DBOBSERV, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(chamadas, 1) << "an existing title keeps its observation";
    // The fixture's TearDown does not clear this hook, and the lambda refers to locals of this
    // test, so it is removed here.
    DefineEditorObservacaoTitulo(nullptr);
}

// Covers the expected account down to the instalment rows, then the state left behind for the next
// title, which must not inherit the partner just saved.
TEST_F(JanelaTituloAReceber, ContaPrevistaGravadaNasParcelasEProximoTituloSemParceiro)
{
    Abre();
    DigitaCodigo("PREVISTA-01");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    DigitaESai(janela->DBCODFOR, "7");
    EscolheTexto(janela->LookupContas, "2.1 - RECEITAS DIVERSAS");
    EscolheTexto(janela->DBComboCentroCusto, "Loja");
    EscolheTexto(janela->lc_PlanoPgto, "TITAVU");
    EscolheTexto(janela->lc_ContaPrevista, "1.2.4 - BANCO TITULOS");
    EXPECT_EQ(janela->DBPortador->currentText(), "NAO USA");
    DigitaESai(janela->edFatura, "200");
    parcelamento = QStringList{Data(30) + ";100,00", Data(60) + ";100,00"};
    janela->btParcelar->click();
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Texto("SELECT SEQUEN FROM ZV_VEN WHERE CODSER = 'TA' AND CODAVU = 'PREVISTA-01'");
    // Both open instalments take the title's choice: branch 001, account 9043, type N and bearer
    // 0.
    EXPECT_EQ(ContasDasParcelas(seq), "1A=001/      9043/N/0;2A=001/      9043/N/0");

    EXPECT_TRUE(ParceiroVazio(janela)) << "saved: the partner boxes emptied";
    DigitaCodigo("PREVISTA-02");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    EXPECT_TRUE(dm->qrDin_Fatura->FieldByName("CODCLI").AsString().trimmed().isEmpty());
    // The empty boxes could hide a partner still held underneath; the refusal shows that
    // validation sees none either.
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Preencha corretamente o campo Parceiro."});
}

// Two ways in which instalments must survive untouched: a cancelled instalment dialog, and a save
// that passes over an instalment already received.
TEST_F(JanelaTituloAReceber, ParcelarCanceladoEParcelaRecebidaMantemSuasContas)
{
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    parcelamento.reset();
    janela->btParcelar->click();
    EXPECT_EQ(presets.size(), 1);
    EXPECT_EQ(dm->PagVenda->RecordCount(), 2) << "a cancelled dialog leaves the instalments";
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR_PAGO"), "300,00");
    janela->btDesfaz->click();

    // A save recalculates the instalments: the received one keeps the account and bearer it
    // was received with, the open one takes the title's.
    mensagens.clear();
    DigitaCodigo("ALUGUEL-02");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    // Nothing was edited, but OK still runs the full save and so the recalculation being tested.
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // The received instalment keeps account 9042 and bearer 0; the open one has no account and the
    // title's bearer 1.
    EXPECT_EQ(ContasDasParcelas("    904002"), "1P=001/      9042/N/0;2A=///1");
}

// The same question is answered both ways on one edit: No must leave the data, buttons and partner
// as they were, and Yes must close the dataset and empty the partner.
TEST_F(JanelaTituloAReceber, DesfazComNaoMantemAEdicaoEComSimLimpaOParceiro)
{
    Abre();
    DigitaCodigo("ALUGUEL-01");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    DigitaESai(janela->edFatura, "320");
    resposta = idNo;
    janela->btDesfaz->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Foram alterados dados da fatura. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->btOK->isEnabled()) << "No keeps the title in edit";
    EXPECT_FALSE(janela->edCODAVU->isEnabled());
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("VLRNOT").AsCurrency(), Currency(320));
    EXPECT_EQ(janela->DBNOMFOR->text(), "JOAO");

    resposta = idYes;
    janela->btDesfaz->click();
    EXPECT_TRUE(janela->edCODAVU->isEnabled());
    EXPECT_FALSE(dm->qrDin_Fatura->Active());
    EXPECT_TRUE(ParceiroVazio(janela));
    // The typed 320 was only in the dataset, so the table still has 300.00.
    EXPECT_EQ(Texto("SELECT CAST(VLRNOT AS VARCHAR)" + Titulo.arg("    904001")), "300.00");
}

// AbreTitulo takes the series, code, document number and partner from the caller, in place of the
// typing DigitaCodigo does. The title must be ready when the call returns, as no events are
// processed in between.
TEST_F(JanelaTituloAReceber, AbreTituloDeOutraJanela)
{
    Abre();
    janela->AbreTitulo("TA", "ALUGUEL-02", "  9042", "001", "001", "     7");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_EQ(janela->Modo(), 3);
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("SEQUEN").AsString(), "    904002");
    EXPECT_EQ(janela->cmbNroSerie->currentData().toString(), "TA");
    // The series is set by code and not picked by a user, so both the list and the search criteria
    // have to be checked for it.
    EXPECT_EQ(janela->Criterios()->CodSer, "TA");
    EXPECT_EQ(janela->edCODAVU->text(), "ALUGUEL-02");
    EXPECT_EQ(janela->edNroNota->text().trimmed(), "9042");
    EXPECT_EQ(janela->DBNOMFOR->text(), "JOAO");
    EXPECT_EQ(dm->PagVenda->RecordCount(), 2);
    EXPECT_FALSE(janela->btInclui->isEnabled()) << "an instalment is received";
    EXPECT_TRUE(janela->btRepetir->isEnabled());
}

// Keys are sent to child controls, but the window has to act on them first: F4 on a list would
// otherwise drop it down, and Esc would stay with the control.
TEST_F(JanelaTituloAReceber, TeclasDaJanelaAntesDosControles)
{
    int buscas = 0;
    // Counts the searches and accepts nothing, so each one ends as cancelled.
    DefineRoteiroPesquisas([&](TfrmAchaBase&) { ++buscas; });
    Abre();
    Escolhe(janela->cmbNroSerie, janela->cmbNroSerie->findData("TA"));
    Tecla(janela->cmbNroSerie, Qt::Key_F4);
    EXPECT_EQ(buscas, 1) << "F4 in the series list runs Busca";
    EXPECT_TRUE(janela->btBusca->isEnabled()) << "the search cancelled";

    DigitaCodigo("TECLAS-01");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    janela->edFatura->setFocus();
    // The missing partner's warning is the proof that F12 reached the save; the title is left in
    // edit for the Esc that follows.
    Tecla(janela->edFatura, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Preencha corretamente o campo Parceiro."}) << "F12 saves";
    mensagens.clear();
    Tecla(janela->edFatura, Qt::Key_Escape);
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Foram alterados dados da fatura. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->edCODAVU->isEnabled()) << "Esc undoes";
    Tecla(janela->cmbNroSerie, Qt::Key_Escape);
    // close() only asks for deletion later. Sending the deferred deletes carries it out now, so
    // the QPointer becomes null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "Esc with nothing to undo closes the window";
    // Puts back a script that does nothing, so nothing counts into the local variable any more.
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
}

TEST_F(JanelaTituloAReceber, FiguraDoTituloNovoSomeAoAtivarAJanela)
{
    Abre();
    DigitaCodigo("FIGURA-01");
    ASSERT_EQ(janela->Modo(), 2) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Imagem->isVisible()) << "a new title";
    // Another top-level window takes the activation away, so that activating janela is a real
    // change and triggers its handler.
    QWidget outra;
    Ativa(&outra);
    Ativa(janela);
    EXPECT_FALSE(janela->Imagem->isVisible());
}

// No scheduling answer is set here, so the real modal dialog opens, first cancelled and then
// confirmed on the same title.
TEST_F(JanelaTituloAReceber, RepetirSemRoteiroConfirmaNoDialogo)
{
    Abre();
    DigitaCodigo("ALUGUEL-02");
    ASSERT_EQ(janela->Modo(), 3) << mensagens.join('|').toStdString();
    QString texto;
    // Must be called before the click that opens the dialog. The click does not return while the
    // dialog is open, and the zero timer fires inside the dialog's own event loop, where it finds
    // the active dialog and presses the button. botao is copied because responde has already
    // returned by then.
    const auto responde = [&texto](QDialogButtonBox::StandardButton botao) {
        QTimer::singleShot(0, [&texto, botao] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), "frmAgendarCompromisso");
            texto = d->findChild<QLabel*>("lbTitulo")->text();
            d->findChild<QDialogButtonBox*>()->button(botao)->click();
        });
    };
    responde(QDialogButtonBox::Cancel);
    janela->btRepetir->click();
    EXPECT_TRUE(texto.contains("904002")) << texto.toStdString();
    EXPECT_TRUE(Texto("SELECT SEQAGC" + Titulo.arg("    904002")).trimmed().isEmpty()) << "cancelled: nothing written";
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();

    // Cancelling wrote nothing and left the button usable, so the same title can be scheduled on
    // the second try.
    responde(QDialogButtonBox::Ok);
    janela->btRepetir->click();
    EXPECT_FALSE(Texto("SELECT SEQAGC" + Titulo.arg("    904002")).trimmed().isEmpty());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Compromisso agendado com sucesso!"});
    EXPECT_TRUE(janela->btRepetir->isChecked());
}
