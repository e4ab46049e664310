// The mailing ("Mala Direta"): the statement's rules without a database, the selection on
// the demo partners 601 to 606 criterion by criterion, and the window driven offscreen: the
// checks, the marks, labels to PDF (turned into a picture) and to a text printer, letters and
// their registration in ZV_COR (and its rollback).
#include "ZVCGrade.h"
#include "ZVDETIQT.h"
#include "ZVFETIQT.h"
#include "ZVFRELAT.h"
#include "ZVRDispositivos.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTesteControles.h"
#include "ZVTesteFerramentas.h"
#include "ZVUFNGER.h"
#include "ZVUMalaDiretaRegras.h"
#include "ZVURegistroJanelas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

// ---------------------------------------------------------------- rules

TEST(MalaDiretaRegras, DiaMesEIdadeSoComoNumerosNaFaixa)
{
    // The three flags are the results expected for day, month and age. "0" and "32" fail as a day
    // and as a month but pass as ages; the age limit is 150, so "151" fails. "31" is a day and no
    // month. An empty text, a sign, a letter or a quote makes all three fail.
    struct Caso {
        const char* texto;
        bool dia, mes, idade;
    } casos[] = {{"1", true, true, true},    {"31", true, false, true}, {"12", true, true, true},  {"0", false, false, true},
                 {"32", false, false, true}, {"", false, false, false}, {"1a", false, false, false}, {"-1", false, false, false},
                 {"150", false, false, true}, {"151", false, false, false}, {"1'", false, false, false}};
    for (const Caso& c : casos) {
        EXPECT_EQ(DiaValidoMala(c.texto), c.dia) << c.texto;
        EXPECT_EQ(MesValidoMala(c.texto), c.mes) << c.texto;
        EXPECT_EQ(IdadeValidaMala(c.texto), c.idade) << c.texto;
    }
}

// Builds the statement twice, ungrouped and grouped, from criteria whose texts carry quotes and
// SQL. Pieces of those texts are then looked for in the statement, where they must be absent, and
// the partner code must turn up whole among the parameters.
TEST(MalaDiretaRegras, TextosDigitadosVaoComoParametrosEPapeisNaOrdem)
{
    TCriteriosMalaDireta c;
    c.parceiro = true;
    c.filParceiro = QStringLiteral("001");
    c.codParceiro = QStringLiteral("1' OR '1'='1");
    c.vinculado = true;
    c.filVinculo = QStringLiteral("001");
    c.codVinculo = QStringLiteral("7'--");
    c.cidade = true;
    c.codCidade = QStringLiteral("X' OR 1=1 --");
    c.aniversario = c.nascimento = c.idade = true;
    c.diaInicio = QStringLiteral("1");
    c.mesInicio = QStringLiteral("3");
    c.diaFim = QStringLiteral("31");
    c.mesFim = QStringLiteral("12");
    c.idadeDe = QStringLiteral("18");
    c.idadeAte = QStringLiteral("65");
    // The letters are given as F, C, M and come out as IN ('M','C','F') in the statement. The role
    // list is written into the text and not bound, so its order is part of what the check
    // compares.
    c.papeis = QStringLiteral("FCM");
    for (bool agrupado : {false, true}) {
        c.agrupado = agrupado;
        // The second argument is a list of column names in mixed case. "timefu" must come out as
        // PCL.TIMEFU, while FILCLI must not be added as PCL.FILCLI.
        const TSqlHistorico s = MontaSqlMalaDireta(c, {QStringLiteral("FILCLI"), QStringLiteral("codcli"), QStringLiteral("timefu")});
        const QString texto = s.Texto();
        for (const char* digitado : {"OR '1'='1", "7'--", "X' OR"})
            EXPECT_FALSE(texto.contains(QLatin1String(digitado))) << digitado;
        EXPECT_TRUE(texto.contains(QStringLiteral("REL.TIPPAR IN ('M','C','F')")));
        EXPECT_TRUE(texto.contains(QStringLiteral("PCL.TIMEFU,")));
        EXPECT_FALSE(texto.contains(QStringLiteral("PCL.FILCLI,")));
        // The map lets each parameter be looked up by name, whatever its position in the list. If
        // a name occurs twice, the later value replaces the earlier one.
        QMap<QString, QVariant> p;
        for (const auto& par : s.parametros)
            p.insert(par.first, par.second);
        EXPECT_EQ(p.value("CODPAR").toString(), QStringLiteral("1' OR '1'='1"));
        // Day "1" and month "3" become 01/03/2000: both are padded to two digits and the year is
        // fixed at 2000, a leap year, so that 29/02 can be a bound too.
        EXPECT_EQ(p.value("NASINI").toString(), QStringLiteral("01/03/2000"));
        EXPECT_EQ(p.value("NASFIM").toString(), QStringLiteral("31/12/2000"));
        EXPECT_EQ(p.value("IDADE_DE").toInt(), 18);
        // The flag is itself the expected value: the Min() around the extra column must be there
        // when grouping and absent when not.
        EXPECT_EQ(texto.contains(QStringLiteral("Min(TIMEFU) as TIMEFU")), agrupado);
    }
    // "Cliente Comum" drops the role condition even with letters collected.
    c.clienteComum = true;
    EXPECT_FALSE(MontaSqlMalaDireta(c, {}).Texto().contains(QStringLiteral("REL.TIPPAR IN")));
}

// Pins the built-in label layout number by number. Changing a position in ModeloEtiquetasPadrao
// means changing the table below and the positions worked out in the next test.
TEST(MalaDiretaRegras, EtiquetaPadraoEmMilimetrosComoATabela)
{
    const TRBModelo m = ModeloEtiquetasPadrao();
    EXPECT_EQ(m.largura, 210);
    EXPECT_EQ(m.altura, 297);
    for (double margem : {m.esquerda, m.direita, m.superior, m.inferior})
        EXPECT_DOUBLE_EQ(margem, 6.35);
    // The second column starts where the first one ends: 6.35 + 98.65 = 105.0, against the 105.001
    // stored.
    EXPECT_EQ(m.colunas, (QVector<double>{6.35, 105.001}));
    EXPECT_DOUBLE_EQ(m.larguraColuna, 98.65);
    ASSERT_EQ(m.bandas.size(), 1);
    const TRBBanda& d = m.bandas[0];
    EXPECT_EQ(d.tipo, TRBTipoBanda::Detalhe);
    // This height sets how many labels fit. Between the margins there are 297 - 2 * 6.35 = 284.3
    // mm; twelve labels take 279.396 mm and a thirteenth would need 302.679 mm.
    EXPECT_DOUBLE_EQ(d.altura, 23.283);
    struct Elemento {
        const char* conteudo;
        double y, x, largura;
    } esperados[] = {{"NOME", 2.117, 4.763, 86.254},    {"ENDERE", 5.821, 4.763, 64.294},   {"Nº", 5.821, 71.702, 3.704},
                     {"NUMERO", 5.821, 77.258, 14.023}, {"Bairro:", 9.525, 4.763, 10.583}, {"BAIRRO", 9.525, 17.992, 38.365},
                     {"COMPLE", 9.525, 58.208, 33.073}, {"CEP:", 13.229, 4.763, 8.202},     {"CODCEP", 13.229, 14.023, 17.198},
                     {"NOMCID", 13.229, 33.602, 49.213}, {"SIGEST", 13.229, 84.667, 6.615}};
    // The loop below indexes the expected table by the position of the band's element, so a
    // different count has to stop the test here, before it reads past the table's end.
    ASSERT_EQ(d.elementos.size(), int(std::size(esperados)));
    for (int i = 0; i < d.elementos.size(); ++i) {
        const TRBElemento& e = d.elementos[i];
        // One table serves fields and captions: a field element is compared by its field name, any
        // other by its fixed text. "CEP:" is thus a caption and CODCEP the field beside it.
        const QString conteudo = e.tipo == TRBTipoElemento::Campo ? e.campo : e.texto;
        EXPECT_EQ(conteudo, QString::fromUtf8(esperados[i].conteudo));
        EXPECT_DOUBLE_EQ(e.y, esperados[i].y) << esperados[i].conteudo;
        EXPECT_DOUBLE_EQ(e.x, esperados[i].x) << esperados[i].conteudo;
        EXPECT_DOUBLE_EQ(e.largura, esperados[i].largura) << esperados[i].conteudo;
        // The lines of a label start 3.704 mm apart (2.117, 5.821, 9.525, 13.229), less than this
        // height, so neighbouring lines overlap by 0.265 mm. The text output has to keep them
        // apart all the same, which the next test checks.
        EXPECT_DOUBLE_EQ(e.altura, 3.969);
    }
    EXPECT_EQ(d.elementos[2].alinhamento, 2) << "the caption Nº is right-aligned";
    // The layout survives our template format.
    const TRBModelo lido = TRBModelo::DeJson(m.ParaJson());
    // The column positions are compared with plain equality, so the numbers must come back from
    // the JSON exactly and not merely close.
    EXPECT_EQ(lido.colunas, m.colunas);
    EXPECT_DOUBLE_EQ(lido.larguraColuna, 98.65);
}

TEST(MalaDiretaRegras, EtiquetasEnchemAPrimeiraColunaDepoisASegunda)
{
    // The report is given the address of this local. Declared before the report, it is destroyed
    // after it, so the pointer stays valid while the pages are built and read.
    TRBMemPipeline linhas({"NOME", "ENDERE", "NUMERO", "BAIRRO", "COMPLE", "CODCEP", "NOMCID", "SIGEST"});
    // Thirty rows are enough to pass one page: two columns of twelve fill the first page with 24
    // and the other six go to the second.
    for (int i = 1; i <= 30; ++i)
        linhas.AdicionaLinha({QStringLiteral("PARCEIRO %1").arg(i), "RUA", "1", "CENTRO", "", "01000-000", "SAO PAULO", "SP"});
    TRBReport r;
    r.Modelo = ModeloEtiquetasPadrao();
    r.DefinePipeline(QString(), &linhas);
    const QVector<TRBPagina>& paginas = r.Paginas();
    ASSERT_EQ(paginas.size(), 2) << "24 labels a page";
    QMap<QString, QPointF> onde;
    for (const TRBItem& it : paginas[0].itens)
        if (it.texto.startsWith("PARCEIRO "))
            onde.insert(it.texto, it.r.topLeft());
    ASSERT_EQ(onde.size(), 24);
    // Positions on the page are the column's left edge plus the element's own offset, and the top
    // margin plus the band's offset. The first name falls at x = 11.113 and y = 8.467, the twelfth
    // at y = 264.58, and the thirteenth at x = 109.764 back at the first one's height.
    EXPECT_NEAR(onde["PARCEIRO 1"].x(), 6.35 + 4.763, 1e-6);
    EXPECT_NEAR(onde["PARCEIRO 1"].y(), 6.35 + 2.117, 1e-6);
    EXPECT_NEAR(onde["PARCEIRO 12"].y(), 6.35 + 11 * 23.283 + 2.117, 1e-6) << "12 labels down the first column";
    EXPECT_NEAR(onde["PARCEIRO 13"].x(), 105.001 + 4.763, 1e-6) << "then the second column from the top";
    EXPECT_NEAR(onde["PARCEIRO 13"].y(), onde["PARCEIRO 1"].y(), 1e-6);
    // The text printer keeps the four lines of a label apart (closer than its line height).
    const QStringList texto = LinhasTexto(paginas[0]);
    EXPECT_TRUE(texto.value(1).contains("PARCEIRO 1 ")) << texto.join("\n").toStdString();
    EXPECT_TRUE(texto.value(2).contains("RUA"));
    EXPECT_TRUE(texto.value(4).contains("CEP 01000")) << texto.join("\n").toStdString();
}

// ---------------------------------------------------------------- selection on the database

namespace {
// Gives each test its own data module on the suite's connection, without a window. The window's
// fixture below derives from it and shares this dm with the window.
class MalaDireta : public FerramentasParceiro {
protected:
    void SetUp() override
    {
        FerramentasParceiro::SetUp();
        dm = std::make_unique<TdmImprimeEtiquetas>(nullptr, Conexao());
    }
    // The selected rows of the partners 601 to 606 as "code:address number".
    QStringList Selecao(const TCriteriosMalaDireta& c)
    {
        // Opens the selection in qrDinEtiqueta and leaves it open, so a test can go on reading the
        // query after the call. Opening again with other criteria replaces the rows.
        dm->AbreSelecao(c);
        QStringList r;
        TZQuery* q = dm->qrDinEtiqueta;
        for (int i = 0; i < q->RecordCount(); ++i) {
            const QString cod = q->ValorLinha(i, q->IndiceCampo("CODCLI")).toString().trimmed();
            const QVariant numend = q->ValorLinha(i, q->IndiceCampo("NUMEND"));
            // The suite's database holds other partners as well, hence the filter on the code. A
            // partner without an address comes with a null NUMEND and is written "605:", which
            // keeps it apart from an address number 0.
            if (cod.startsWith("60"))
                r << cod + ":" + (numend.isNull() ? QString() : numend.toString());
        }
        // Sorted as text, like the expected lists, so these tests say nothing about the order in
        // which the query returns its rows.
        r.sort();
        return r;
    }
    std::unique_ptr<TdmImprimeEtiquetas> dm;
};

// The code goes in as it would be typed, "601", although the rows hold it padded to six places as
// "   601". The city code in the cases below is, by contrast, passed already padded.
TCriteriosMalaDireta Parceiro(const char* codigo)
{
    TCriteriosMalaDireta c;
    c.parceiro = true;
    c.filParceiro = QStringLiteral("001");
    c.codParceiro = QString::fromLatin1(codigo);
    return c;
}

// Sets both the birthday criterion and its date part; the age case below sets idade in place of
// nascimento. The bounds are day and month texts, with or without a leading zero, as in "3" and
// "08".
TCriteriosMalaDireta Aniversario(TAniversarioMala quem, const char* dIni, const char* mIni, const char* dFim, const char* mFim)
{
    TCriteriosMalaDireta c;
    c.aniversario = c.nascimento = true;
    c.quem = quem;
    c.diaInicio = dIni;
    c.mesInicio = mIni;
    c.diaFim = dFim;
    c.mesFim = mFim;
    return c;
}
} // namespace

TEST_F(MalaDireta, CadaCriterioSelecionaOsParceirosEEnderecosCertos)
{
    const QDate hoje = QDate::currentDate();
    // ANA's age is worked out from 15/03/1990 so that the case holds in any year. On 14/03/2026 it
    // gives 2026 - 1990 - 1 = 35, and from the next day on 36.
    const int idadeAna = hoje.year() - 1990 - (hoje < QDate(hoje.year(), 3, 15) ? 1 : 0);
    // Each case carries a function that builds fresh criteria, so nothing set for one case leaks
    // into another. The name is what a failure prints.
    struct Caso {
        const char* nome;
        std::function<TCriteriosMalaDireta()> criterios;
        QStringList esperado;
    } casos[] = {
        {"partner without any address", [] { return Parceiro("605"); }, {"605:"}},
        {"every address of a partner", [] { return Parceiro("601"); }, {"601:1", "601:2"}},
        {"billing address only", [] { auto c = Parceiro("601"); c.soCobranca = true; return c; }, {"601:1"}},
        {"grouped: two addresses stay two rows", [] { auto c = Parceiro("601"); c.agrupado = true; return c; }, {"601:1", "601:2"}},
        {"partner's birthday in March", [] { return Aniversario(TAniversarioMala::SoParceiro, "1", "3", "31", "3"); }, {"601:1", "601:2"}},
        {"billing contact's birthday", [] { return Aniversario(TAniversarioMala::SoContato, "20", "8", "20", "8"); }, {"601:1", "601:2"}},
        {"partner or contact", [] { return Aniversario(TAniversarioMala::ParceiroOuCliente, "20", "08", "1", "12"); },
         {"601:1", "601:2", "602:1"}},
        {"start after end selects nobody", [] { return Aniversario(TAniversarioMala::ParceiroOuCliente, "15", "12", "15", "1"); }, {}},
        {"age in whole years",
         [idadeAna] {
             TCriteriosMalaDireta c;
             c.aniversario = c.idade = true;
             c.quem = TAniversarioMala::ParceiroOuCliente;
             // Both bounds are the same number, so ANA is found only if the two ends of the range
             // are included.
             c.idadeDe = c.idadeAte = QString::number(idadeAna);
             return c;
         },
         {"601:1", "601:2"}},
        {"carriers", [] { TCriteriosMalaDireta c; c.papeis = "T"; return c; }, {"605:"}},
        {"suppliers", [] { TCriteriosMalaDireta c; c.papeis = "F"; return c; }, {"603:1", "604:1"}},
        {"common customers ignore the roles",
         [] { TCriteriosMalaDireta c; c.papeis = "F"; c.clienteComum = true; return c; },
         {"601:1", "601:2", "602:1", "606:1"}},
        {"region", [] { TCriteriosMalaDireta c; c.regiao = true; c.codRegiao = 2; return c; }, {"602:1"}},
        {"city", [] { TCriteriosMalaDireta c; c.cidade = true; c.codCidade = "     3"; return c; }, {"601:2"}},
        {"companies", [] { TCriteriosMalaDireta c; c.pessoa = true; c.tipoPessoa = 1; return c; }, {"603:1", "604:1", "606:1"}},
        {"system users", [] { TCriteriosMalaDireta c; c.usuario = true; return c; }, {}},
        {"registration branch", [] { TCriteriosMalaDireta c; c.filialCadastro = true; c.codFilialCadastro = "002"; return c; }, {}},
        {"open instalments in March",
         [] { TCriteriosMalaDireta c; c.periodo = true; c.periodoDe = QDate(2026, 3, 1); c.periodoAte = QDate(2026, 3, 31); return c; },
         {"601:1", "601:2", "602:1"}},
        {"sale of the day, delivery address",
         [] {
             TCriteriosMalaDireta c;
             c.dataFatura = true;
             c.dataFat = QDate(2026, 2, 10);
             // ANA has two addresses and the partner criterion alone lists both. Asking for the
             // sale's delivery address must narrow them to number 2.
             c.enderecoFatura = TEnderecoFatura::Entrega;
             return c;
         },
         {"601:2"}},
        {"current-account type billed by a sale", [] { TCriteriosMalaDireta c; c.tipoCC = true; c.codTipoCC = 2; return c; }, {"603:1", "604:1"}},
        {"register updated in May",
         [] { TCriteriosMalaDireta c; c.atualizacao = true; c.atualizacaoDe = QDate(2026, 5, 1); c.atualizacaoAte = QDate(2026, 5, 31); return c; },
         {"603:1", "604:1"}},
    };
    for (const Caso& c : casos) {
        QStringList esperado = c.esperado;
        esperado.sort();
        // Comparing the joined lists prints both selections whole when they differ, and EXPECT
        // lets the remaining cases run.
        EXPECT_EQ(Selecao(c.criterios()).join(' ').toStdString(), esperado.join(' ').toStdString()) << c.nome;
    }
}

TEST_F(MalaDireta, ColunasDividasEChequesDevolvidosDaSelecao)
{
    // Called for its effect of opening the query; the returned list is not needed. The two rows
    // that follow are ANA's two addresses.
    Selecao(Parceiro("601"));
    TZQuery* q = dm->qrDinEtiqueta;
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ANA QUINTELA");
    EXPECT_EQ(q->FieldByName("NASCIM").AsString(), "15/03");
    EXPECT_EQ(q->FieldByName("CONTAT").AsString(), "MARCOS QUINTELA") << "the billing contact";
    EXPECT_EQ(q->FieldByName("E_MAIL").AsString(), "ana@exemplo.com.br");
    EXPECT_EQ(q->FieldByName("DESOCU").AsString(), "Professor(a)");
    EXPECT_EQ(q->FieldByName("TIMEFU").AsString(), "PALMEIRAS") << "an installation column of TP_CLI";
    EXPECT_EQ(q->FieldByName("VIRTUAL").AsString(), "T");
    EXPECT_TRUE(q->FieldByName("ENDERE").ReadOnly);
    // The expected debt is read straight from the view: positive, already due, and without the
    // returned cheques, which are counted apart in CHEDEV_TOT.
    const Currency divida = CurrencyDeVariant(Valor(
        "SELECT SUM(DIVIDA) FROM TV_CLI_DIV WHERE FILCLI = '001' AND CODCLI = '   601' AND DIVIDA > 0 "
        "AND VENCIMENTO < AGORA() AND DESDIV <> 'Cheque Devolvido'"));
    // Without this the next comparison could pass with zero on both sides.
    EXPECT_GT(divida, Currency(0));
    EXPECT_EQ(q->FieldByName("DIVIDA_FATABE").AsCurrency(), divida);
    EXPECT_EQ(q->FieldByName("CHEDEV_TOT").AsCurrency(), Currency(210));
    // The details repeat the selection's partners.
    EXPECT_EQ(Coluna(dm->qrFatAberto, "CODCLI"), QStringList({"601", "601", "601"}));
    Currency soma;
    for (int i = 0; i < dm->qrFatAberto->RecordCount(); ++i)
        soma += CurrencyDeVariant(dm->qrFatAberto->ValorLinha(i, dm->qrFatAberto->IndiceCampo("DIVIDA")));
    // The three detail rows add up to the same amount that a single selection row shows, so the
    // second address of the partner does not double the debt.
    EXPECT_EQ(soma, divida);
    EXPECT_EQ(Coluna(dm->qrCheques, "CHEQUE"), QStringList({"001.1234.56789-0.000101"}));
    EXPECT_EQ(Coluna(dm->qrCheques, "FLGEST"), QStringList({"Devolvido"}));

    // Marks stay in memory: inverting twice gives the marks back, nothing is written.
    dm->Marca(0);
    // The edit acts on the current row, so the cursor goes to the first one. After Marca(0) and
    // this edit the marks are T, F.
    q->First();
    q->Edit();
    q->FieldByName("VIRTUAL").SetAsString("T");
    q->Post();
    // The first inversion turns T, F into F, T and the second turns it back, which the list below
    // confirms.
    dm->Marca(2);
    dm->Marca(2);
    EXPECT_EQ(Coluna(q, "VIRTUAL"), QStringList({"T", "F"}));
    // With the filter on, RecordCount counts the marked rows alone, here one of two. It is lifted
    // again so that the query is left with all its rows.
    dm->FiltraMarcados(true);
    EXPECT_EQ(q->RecordCount(), 1);
    dm->FiltraMarcados(false);
}

// 31 passes as a day and 2 as a month, since each field is checked on its own. The impossible pair
// 31/02 therefore comes to light when the database turns it into a date, and the exception must
// leave the query closed.
TEST_F(MalaDireta, DiaQueOMesNaoTemFalhaNoBancoENadaFicaAberto)
{
    const TCriteriosMalaDireta c = Aniversario(TAniversarioMala::SoParceiro, "31", "2", "31", "3");
    EXPECT_THROW(dm->AbreSelecao(c), Exception);
    EXPECT_FALSE(dm->qrDinEtiqueta->Active());
    // 29/02 is a day of 2000.
    EXPECT_NO_THROW(dm->AbreSelecao(Aniversario(TAniversarioMala::SoParceiro, "29", "2", "29", "2")));
}

// ---------------------------------------------------------------- the window

namespace {
class JanelaMalaDireta : public MalaDireta {
protected:
    void SetUp() override
    {
        MalaDireta::SetUp();
        // Set before every test because the letters' test points RBPATH at its temporary folder,
        // which would leave later tests without the report files.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(QStringLiteral(ZV_RELATORIOS_MALA)));
        janela = new TfrmImprimeEtiquetas(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    // The window works on dm, so it is closed and deleted here, before the fixture's members are
    // destroyed. The base TearDown comes last, so the scripted answers are still installed if
    // closing shows a box. A window already gone leaves the QPointer null, and deleting null does
    // nothing.
    void TearDown() override
    {
        if (janela)
            janela->close();
        delete janela.data();
        MalaDireta::TearDown();
    }
    // The print mark of the partner's rows toggled by a click on their "Imprimir" cell.
    void ClicaMarca(const char* codcli)
    {
        // Every row of the partner gets one click, so a partner with two addresses has two marks
        // toggled. The query's row number is also used as the grid's row number.
        TZQuery* q = dm->qrDinEtiqueta;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("CODCLI")).toString().trimmed() == QLatin1String(codcli))
                ZVControles::ClicaCelula(janela->grdEtiquetas, ZVControles::Celula(janela->grdEtiquetas, i, "VIRTUAL"));
    }
    // A class of the fidelity tree clicked.
    void ClicaClasse(int linha)
    {
        QTreeWidget* t = janela->cbFide;
        // The click goes through the model's index because a class is chosen by clicking it;
        // making a row current does not choose it. Rows count from 0.
        ZVControles::ClicaCelula(t, t->model()->index(linha, 0));
    }
    void Pesquisa() { janela->btPesquisar->click(); }
    void Marca(QCheckBox* c, bool marcado = true)
    {
        // click() toggles, so it is used when the state differs from the one wanted. Unlike
        // setChecked() it also sends the clicked signal, as a user would, and it does nothing on a
        // disabled box.
        if (c->isChecked() != marcado)
            c->click();
    }
    // Runs the action; when the report window opens, writes its pages to the PDF (graphic),
    // or presses its print button (text mode), and closes it. Returns the pages written.
    int Relatorio(const std::function<void()>& acao, const QString& pdf, bool texto = false)
    {
        TImpressaoTeste o;
        o.pdf = pdf;
        o.texto = texto;
        return ImprimeRelatorioDaAcao(acao, o);
    }
    // The leading :: is needed: this member hides the free function of the same name, and without
    // it the call would go to itself.
    static QString TextoPdf(const QString& pdf) { return ::TextoPdf(pdf); }
    // The first page as a picture, for the eye and for the check that it holds print.
    static QImage Figura(const QString& pdf) { return PrimeiraPaginaPdf(pdf); }
    int ContaCorrespondencias() { return Valor("SELECT COUNT(*) FROM ZV_COR").toInt(); }

    QPointer<TfrmImprimeEtiquetas> janela;
    // A folder of its own for each test, removed with its files when the fixture is destroyed.
    QTemporaryDir pasta;
};
} // namespace

TEST_F(JanelaMalaDireta, AbrePeloNomeEComecaNosCriterios)
{
    ASSERT_TRUE(JanelaRegistrada("frmImprimeEtiquetas"));
    // The factory is called without a parent, so the pointer owns the window and has to destroy
    // it. It is released before the test goes on with the fixture's own window.
    std::unique_ptr<QWidget> pelaFabrica(FabricaJanela("frmImprimeEtiquetas")(nullptr));
    EXPECT_EQ(pelaFabrica->windowTitle(), "Mala Direta");
    pelaFabrica.reset();
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{janela->btDesfaz, janela->btImprime, janela->btCorrespondencia,
                                                      janela->bt_InvImprimir, janela->cbFormato})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(janela->cbEndereco->currentText(), QString::fromUtf8("Cobrança"));
    EXPECT_TRUE(janela->rbAmbos->isChecked());
    EXPECT_EQ(janela->cbFide->topLevelItemCount(), 3) << "the active fidelity classes";
    EXPECT_FALSE(janela->cbFide->topLevelItem(0)->icon(0).isNull()) << "a missing picture file gives the shared picture";
    // The tree taking the focus (Tab, Enter) makes its first row current: that chooses no class.
    const int antes = TfrmImprimeEtiquetas::CodigoFidelidade();
    Marca(janela->ckFidelizacao);
    janela->cbFide->setFocus(Qt::TabFocusReason);
    // Lets the pending events run, so that the focus change has been handled before its effect is
    // checked.
    QApplication::processEvents();
    ASSERT_TRUE(janela->cbFide->hasFocus());
    EXPECT_EQ(TfrmImprimeEtiquetas::CodigoFidelidade(), antes);
    // The class clicked stays for the process and is shown chosen when the window opens again.
    ClicaClasse(2);
    EXPECT_EQ(janela->cbFide->topLevelItem(2)->text(0), "Prata");
    EXPECT_EQ(TfrmImprimeEtiquetas::CodigoFidelidade(), 2);
    janela->close();
    // A second window is opened on the same dm. Deleting the first clears the QPointer, and the
    // new one stored in it is the one TearDown will destroy.
    delete janela.data();
    janela = new TfrmImprimeEtiquetas(nullptr, dm.get());
    ZVControles::Ativa(janela);
    EXPECT_EQ(TfrmImprimeEtiquetas::CodigoFidelidade(), 2);
    ASSERT_EQ(janela->cbFide->selectedItems().size(), 1);
    EXPECT_EQ(janela->cbFide->selectedItems()[0]->text(0), "Prata");
    Marca(janela->ckFidelizacao);
    janela->cbFide->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(TfrmImprimeEtiquetas::CodigoFidelidade(), 2) << "ticked without choosing again";
    Pesquisa();
    EXPECT_EQ(Coluna(dm->qrDinEtiqueta, "NOME"), QStringList({"ANA QUINTELA", "ANA QUINTELA"})) << "ANA is Prata";
}

TEST_F(JanelaMalaDireta, RegrasDeHabilitacaoDosCriterios)
{
    // One box of each kind is ticked beforehand, so that the click on "Parceiro" shows which ones
    // it clears and which it leaves.
    Marca(janela->ckPessoa);
    Marca(janela->ckCateg[1]);
    Marca(janela->ckPapel[0]);
    Marca(janela->ckCobranca);
    EXPECT_TRUE(janela->cbPessoa->isEnabled());
    // "Parceiro" unticks the listed boxes, not the roles nor the address flags.
    janela->cbParceiro->click();
    EXPECT_TRUE(janela->cbCodigo->isEnabled());
    EXPECT_FALSE(janela->ckPessoa->isChecked());
    EXPECT_FALSE(janela->cbPessoa->isEnabled());
    EXPECT_FALSE(janela->ckCateg[1]->isChecked());
    EXPECT_TRUE(janela->ckPapel[0]->isChecked());
    EXPECT_TRUE(janela->ckCobranca->isChecked());
    // "Cliente Comum" unticks and locks the roles and "Usuário".
    Marca(janela->ckUsuario);
    janela->cbCli->click();
    EXPECT_FALSE(janela->ckPapel[0]->isChecked());
    // This role was not ticked, so what it shows is the lock itself; the click that unticks
    // "Cliente Comum" must release it again.
    EXPECT_FALSE(janela->ckPapel[9]->isEnabled());
    EXPECT_FALSE(janela->ckUsuario->isChecked());
    janela->cbCli->click();
    EXPECT_TRUE(janela->ckPapel[9]->isEnabled());
    // Day and month fields follow "Aniversário:" and "Nascimento:" together.
    EXPECT_FALSE(janela->ckDatNas->isEnabled());
    Marca(janela->ckAniversario);
    EXPECT_TRUE(janela->ckDatNas->isEnabled());
    EXPECT_FALSE(janela->edDiaIni->isEnabled());
    Marca(janela->ckDatNas);
    EXPECT_TRUE(janela->edDiaIni->isEnabled());
    EXPECT_FALSE(janela->edIdadeDe->isEnabled());
    janela->ckAniversario->click();
    EXPECT_FALSE(janela->edDiaIni->isEnabled()) << "Nascimento: stays ticked, its fields follow Aniversário:";
    // Unticking the period empties its dates.
    Marca(janela->ckPeriodo);
    janela->edPerDe->setDate(QDate(2026, 1, 1));
    janela->ckPeriodo->click();
    // A QDateEdit cannot hold "no date", so the window uses the date of DataVazia() as its empty
    // value.
    EXPECT_EQ(janela->edPerDe->date(), TfrmImprimeEtiquetas::DataVazia());
}

TEST_F(JanelaMalaDireta, VerificacoesDaPesquisaNaOrdem)
{
    // The steps build on each other: each one changes what the step before left, just enough to
    // pass the earlier check and meet the next. Their order is therefore part of the test.
    struct Passo {
        std::function<void()> prepara;
        const char* mensagem;
        QWidget* aba;
    };
    // Taken from the clock, so that the date lies in the future on whatever day the test runs.
    const QDate amanha = QDate::currentDate().addDays(1);
    Passo passos[] = {
        {[&] { Marca(janela->ckPeriodo); }, "Informe a data inicial ou final!", janela->ts4},
        {[&] { janela->edPerAte->setDate(amanha); }, "Data final não pode ser maior que a de hoje!", janela->ts4},
        {[&] { janela->edPerAte->setDate(QDate(2026, 3, 1)); janela->edPerDe->setDate(QDate(2026, 3, 31)); },
         "Data inicial não pode ser maior que a data final!", janela->ts4},
        {[&] { Marca(janela->ckPeriodo, false); Marca(janela->ckAniversario); }, "Favor selecionar Data de nascimento e/ou Idade", janela->ts1},
        {[&] { Marca(janela->ckDatNas); janela->edDiaIni->setText("0"); janela->edMesIni->setText("3");
               janela->edDiaFim->setText("31"); janela->edMesFim->setText("3"); },
         "Entre com valores de 1 a 31 para dias, e de 1 a 12 para meses", janela->ts1},
        {[&] { janela->edDiaIni->setText("1'"); }, "Entre com valores de 1 a 31 para dias, e de 1 a 12 para meses", janela->ts1},
        {[&] { Marca(janela->ckAniversario, false); Marca(janela->ckPessoa); }, "Informe a Pessoa.", janela->ts1},
        {[&] { janela->cbPessoa->setCurrentIndex(0); Marca(janela->ckDataFatura); }, "Informe uma Data de Fatura.", janela->ts4},
        {[&] { Marca(janela->ckDataFatura, false); Marca(janela->ckTipoCC); }, "Informe um tipo de CC.", janela->ts4},
    };
    for (const Passo& p : passos) {
        mensagens.clear();
        // Starts each step from the same tab, so that the tab checked after the search was brought
        // up by that search and not left over from the previous step.
        janela->PageControl->setCurrentIndex(1);
        p.prepara();
        Pesquisa();
        // A failure ends the test here, since the remaining steps would start from a state they
        // were not written for. The size also shows that the checks stop at the first error and do
        // not pile up boxes.
        ASSERT_EQ(mensagens.size(), 1) << p.mensagem;
        EXPECT_EQ(mensagens[0], QString::fromUtf8(p.mensagem));
        EXPECT_EQ(titulos[0], "Aviso");
        EXPECT_EQ(janela->PageControl->currentWidget(), p.aba) << p.mensagem;
        EXPECT_FALSE(dm->qrDinEtiqueta->Active());
    }
    // Nothing found: the message and back to the criteria.
    Marca(janela->ckTipoCC, false);
    Marca(janela->ckPessoa, false);
    janela->cbParceiro->click();
    ZVControles::Digita(janela->cbCodigo, "601");
    EXPECT_EQ(janela->cbCodigo->text(), "   601");
    EXPECT_EQ(janela->edNomePar->text(), "ANA");
    // Finding nothing needs a valid criterion that matches no row; a code that no partner has
    // provides it. Typing 601 first shows the name being filled and then emptied.
    ZVControles::Digita(janela->cbCodigo, "999999");
    EXPECT_EQ(janela->edNomePar->text(), "") << "a code that does not exist leaves the name empty";
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(mensagens.value(0), "Nenhum dado encontrado para esta pesquisa.");
    EXPECT_FALSE(dm->qrDinEtiqueta->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
}

TEST_F(JanelaMalaDireta, MarcaEImprimeEtiquetasEmPdfEEmTexto)
{
    // Every partner of the head office: more than one page of labels.
    Marca(janela->ckFilial);
    Pesquisa();
    ASSERT_TRUE(janela->EmResultado()) << mensagens.join("; ").toStdString();
    TZQuery* q = dm->qrDinEtiqueta;
    ASSERT_GT(q->RecordCount(), 8);
    EXPECT_FALSE(janela->ckFilial->isEnabled()) << "criteria locked";
    EXPECT_FALSE(janela->cbFilialCad->isEnabled());
    // Marks through the grid's buttons, then one click on the "Imprimir" cells: ANA's and
    // BRUNO's rows on; a second click takes a mark off again.
    janela->bt_DesmarcaTodosImprimir->click();
    // ANA has two addresses and BRUNO one, so the marks go 0, 2, 3 and, with the second click on
    // 602, back to 2. The later click on 602 leaves the 3 that the rest of the test prints.
    ClicaMarca("601");
    ClicaMarca("602");
    ClicaMarca("602");
    EXPECT_EQ(Coluna(q, "VIRTUAL").count("T"), 2);
    ClicaMarca("602");
    const QStringList marcas = Coluna(q, "VIRTUAL");
    janela->bt_InvImprimir->click();
    janela->bt_InvImprimir->click();
    EXPECT_EQ(Coluna(q, "VIRTUAL"), marcas) << "inverting twice";
    EXPECT_EQ(marcas.count("T"), 3);

    // The button itself prints nothing.
    janela->btImprime->click();
    // The result has to stay open here, because printing would have closed it. The menu's action
    // does the printing in the next step.
    EXPECT_TRUE(janela->EmResultado());

    const QString pdf = pasta.filePath("etiquetas.pdf");
    // Three marked rows fill three of the 24 places of a page, hence one page.
    EXPECT_EQ(Relatorio([&] { janela->miGraficoPadrao->trigger(); }, pdf), 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString texto = TextoPdf(pdf);
    EXPECT_TRUE(texto.contains("ANA QUINTELA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("BRUNO ALVES"));
    EXPECT_TRUE(texto.contains("RUA DAS FLORES"));
    EXPECT_TRUE(texto.contains("01415-001"));
    EXPECT_FALSE(texto.contains("COMERCIAL BETA")) << "only marked rows";
    const QImage figura = Figura(pdf);
    ASSERT_FALSE(figura.isNull());
    // Counts the pixels darker than mid-grey. More than 200 proves that the page is not blank; the
    // wording is checked through the PDF's text above.
    int escuros = 0;
    for (int y = 0; y < figura.height(); ++y)
        for (int x = 0; x < figura.width(); ++x)
            escuros += qGray(figura.pixel(x, y)) < 128;
    EXPECT_GT(escuros, 200);
    // Printing ends the result.
    EXPECT_FALSE(janela->EmResultado());
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(janela->ckFilial->isEnabled());
    EXPECT_TRUE(janela->cbFilialCad->isEnabled());

    // Text mode through F8: imprime.txt in the temporary folder, copied to the typed port.
    // The search by F4 from the list that has the focus (the window previews the key the list
    // would take to open itself).
    janela->cbFilialCad->setFocus(Qt::TabFocusReason);
    ZVControles::Tecla(janela->cbFilialCad, Qt::Key_F4);
    ASSERT_TRUE(janela->EmResultado()) << mensagens.join("; ").toStdString();
    EXPECT_FALSE(janela->cbFilialCad->view()->isVisible());
    janela->bt_DesmarcaTodosImprimir->click();
    ClicaMarca("601");
    // The port can be any path, so a file in the temporary folder takes the printer's place and
    // its content can be read back.
    const QString porta = pasta.filePath("porta-lpt1.txt");
    ZVControles::Digita(janela->edPorta, porta);
    // F8 from the port field.
    janela->edPorta->setFocus(Qt::TabFocusReason);
    Relatorio([&] { ZVControles::Tecla(janela->edPorta, Qt::Key_F8); }, QString(), true);
    // The folder's name is joined to the file name directly, so it must already end in a
    // separator.
    ASSERT_TRUE(QFileInfo::exists(ObtemPastaTemporaria() + "imprime.txt"));
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString impresso = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(impresso.contains("ANA QUINTELA")) << impresso.toStdString();
    EXPECT_FALSE(impresso.contains("BRUNO"));
    EXPECT_FALSE(janela->EmResultado());
}

// Three runs with the same criteria: all letters registered, one row refused by the database, and
// a format whose file is not there. The count of ZV_COR must rise by three in the first and stay
// as it is in the other two.
TEST_F(JanelaMalaDireta, CartasRegistramAsCorrespondenciasNumaTransacao)
{
    Marca(janela->ckPeriodo);
    janela->edPerDe->setDate(QDate(2026, 3, 1));
    janela->edPerAte->setDate(QDate(2026, 3, 31));
    Pesquisa();
    ASSERT_TRUE(janela->EmResultado());
    // Without a format: the message, the result stays.
    janela->cbFormato->setCurrentIndex(-1);
    janela->cbFormato->setEditText(QString());
    janela->btCorrespondencia->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Informe o formato da correspondência"));
    EXPECT_TRUE(janela->EmResultado());
    // "Carta de Cobrança", chosen in the list.
    ZVControles::Escolhe(janela->cbFormato, janela->cbFormato->findText(QString::fromUtf8("Carta de Cobrança")));
    EXPECT_EQ(TfrmImprimeEtiquetas::CodigoFormato(), 1);
    // The table may already hold letters, so the checks compare with these counts. For ANA the
    // later query also filters on type, branch and dates, so her earlier rows must meet those
    // conditions too for the sum to come out.
    const int antes = ContaCorrespondencias();
    const int daAna = Valor("SELECT COUNT(*) FROM ZV_COR WHERE CODCLI = '   601'").toInt();
    const QString pdf = pasta.filePath("cartas.pdf");
    mensagens.clear();
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    // The question about registering is answered Yes, the answer SetUp leaves in resposta. One run
    // thus prints the letters and writes their rows.
    const int paginas = Relatorio([&] { QApplication::sendEvent(janela, &f9); }, pdf);
    EXPECT_EQ(paginas, 3) << "one letter a row: ANA's two addresses and BRUNO's";
    EXPECT_EQ(perguntas.value(0), QString::fromUtf8("Deseja registrar a emissão das correspondências?"));
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Correspondências registradas com êxito"));
    const QString texto = JanelaMalaDireta::TextoPdf(pdf);
    EXPECT_TRUE(texto.contains("Prezado(a) ANA QUINTELA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("001/790001-01")) << "the overdue instalments under the letter";
    EXPECT_TRUE(texto.contains("001.1234.56789-0.000101")) << "the returned cheque";
    Figura(pdf);
    EXPECT_EQ(ContaCorrespondencias(), antes + 3);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COR WHERE TIPCOR = 'O' AND CODCOR = 1 AND CODFIL = '001' AND DATOPE IS NOT NULL"
                    " AND DATIMP IS NOT NULL AND DATARC IS NULL AND FILCLI = '001' AND CODCLI = '   601'")
                  .toInt(),
              daAna + 2);
    // The row also keeps which address the letter went to, by the address's branch and number.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COR WHERE CODCOR = 1 AND CODCLI = '   602' AND FILEND = '001' AND NUMEND = 1").toInt(), 1);
    EXPECT_FALSE(janela->EmResultado());

    // A refused row: rollback, the message, nothing of the run remains. The format kept from
    // the earlier use is still the one.
    ExecutaComoSuperusuario(s_banco, "CREATE FUNCTION zelvar.recusa_cor() RETURNS TRIGGER AS $$ BEGIN "
                                     "IF NEW.CODCLI = '   602' THEN RAISE EXCEPTION 'recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
                                     "CREATE TRIGGER tg_recusa_cor BEFORE INSERT ON zelvar.zv_cor FOR EACH ROW EXECUTE FUNCTION zelvar.recusa_cor();");
    // The period is still filled in, so searching again brings back the same three rows. The
    // trigger refuses BRUNO's row alone; ANA's two would be accepted, and the unchanged count
    // shows that they are not kept either.
    Pesquisa();
    const int agora = ContaCorrespondencias();
    mensagens.clear();
    titulos.clear();
    Relatorio([&] { janela->btCorrespondencia->click(); }, pasta.filePath("cartas2.pdf"));
    // The trigger is removed before anything is checked, so that a failed check cannot leave it
    // behind for the other tests of this database.
    ExecutaComoSuperusuario(s_banco, "DROP TRIGGER tg_recusa_cor ON zelvar.zv_cor; DROP FUNCTION zelvar.recusa_cor();");
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Erro ao registrar a emissão das correspondências"));
    EXPECT_EQ(titulos.value(0), "Erro") << mensagens.join("; ").toStdString();
    EXPECT_EQ(ContaCorrespondencias(), agora);
    // The database's reason goes to the error log with the box.
    QFile log(ArquivoLogErro());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registro = QString::fromLatin1(log.readAll());
    // The log may hold earlier entries, so the last one is taken. The searched text stops before
    // the accented letter, so it matches whatever encoding the log has.
    const int bloco = registro.lastIndexOf("Erro ao registrar a emiss");
    ASSERT_GE(bloco, 0);
    // The reason given by the trigger must stand within the 300 characters before the box's text,
    // that is, it is logged first.
    EXPECT_TRUE(registro.left(bloco).right(300).contains("recusado")) << registro.right(600).toStdString();

    // A format whose file is missing.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(pasta.path()));
    Pesquisa();
    mensagens.clear();
    janela->btCorrespondencia->click();
    EXPECT_EQ(mensagens.value(0), "Arquivo " + pasta.path() + "/CARTAS/Cobranca.rtm" + QString::fromUtf8(" não existe !"));
    EXPECT_FALSE(janela->EmResultado());
    EXPECT_EQ(ContaCorrespondencias(), agora);
}
