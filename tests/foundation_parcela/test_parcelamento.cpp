// The instalment dialog driven as a buyer uses it: presets from the caller, options chosen,
// OK or cancel; the lines it answers checked to the character, its checks in one box, its
// options and maximum kept between openings.
#include "ZVFParcela.h"
#include "ZVTesteControles.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString N(const char* s) { return QString::fromUtf8(s); }

struct TOpcoes {
    bool diaFixo = false;
    int calculo = cpComArredondamento;
    int precisao = 2;
    int resto = rpPrimeiraParcela;
};

class DialogoParcelamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        caixas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.titulo + N(": ") + m.mensagem;
            return int(idOK);
        });
        // Every test starts from the dialog's first options.
        TfrmParcela::DefineMaximoParcelas(99);
        Escolhe(TfrmParcela::Instancia(), TOpcoes{});
    }
    void TearDown() override
    {
        DefineAcaoParcelamento(nullptr);
        DefineRespostaMensagens(nullptr);
        TfrmParcela::DefineMaximoParcelas(99);
    }
    static void Escolhe(TfrmParcela& d, const TOpcoes& o)
    {
        d.ck_datfix->setChecked(o.diaFixo);
        d.TIPCLC->setCurrentIndex(o.calculo);
        d.PREPAR->setCurrentIndex(o.precisao);
        d.RESPAR->setCurrentIndex(o.resto);
    }
    // Opens the dialog as a caller does and presses OK with the count, interval and options.
    std::optional<QStringList> Confirma(const QString& total, const QDate& data, int quantidade, int intervalo,
                                        const TOpcoes& o)
    {
        DefineAcaoParcelamento([&](TfrmParcela& d) {
            d.QTDPAR->setValue(quantidade);
            d.INTDIA->setValue(intervalo);
            Escolhe(d, o);
            d.btOk->click();
        });
        return TfrmParcela::GeraParcelas(QString(), QString(), QString(), Currency::DoTexto(total), data);
    }
    QStringList caixas;
};

TEST_F(DialogoParcelamento, LinhasExatasPorTotalQuantidadePrecisaoCalculoEResto)
{
    const TOpcoes padrao;
    const TOpcoes semCasasSemArredondamentoNaUltima{false, cpSemArredondamento, 0, rpUltimaParcela};
    const auto com = [](int precisao, int resto) { return TOpcoes{false, cpComArredondamento, precisao, resto}; };
    const auto sem = [](int precisao, int resto) { return TOpcoes{false, cpSemArredondamento, precisao, resto}; };
    struct Caso {
        const char* total;
        int quantidade;
        TOpcoes opcoes;
        const char* valores;
    } casos[] = {
        {"100", 3, padrao, "33,34|33,33|33,33"},
        {"50", 3, padrao, "16,66|16,67|16,67"}, // a negative remainder lowers the first
        {"100", 3, semCasasSemArredondamentoNaUltima, "33|33|34"},
        {"100", 3, sem(0, rpIgnoraResto), "33|33|33"},
        {"10", 4, com(0, rpPrimeiraParcela), "4|2|2|2"}, // 2,5: the half goes to the even 2
        {"7", 2, com(0, rpUltimaParcela), "3|4"},        // only the fraction is rounded: 3,5 -> 3
        {"0,05", 2, padrao, "0,03|0,02"},                 // 2,5 cents -> 2
        {"0,07", 2, padrao, "0,03|0,04"},                 // 3,5 cents -> 4, remainder -0,01
        {"1000", 3, com(4, rpUltimaParcela), "333,3333|333,3333|333,3334"},
        {"10", 3, com(3, rpIgnoraResto), "3,333|3,333|3,333"},
        {"2", 3, sem(1, rpPrimeiraParcela), "0,8|0,6|0,6"},
        {"2", 3, com(1, rpPrimeiraParcela), "0,6|0,7|0,7"},
        {"1234,5678", 1, com(2, rpIgnoraResto), "1234,57"},
        {"1234,5678", 1, com(2, rpPrimeiraParcela), "1234,5678"},
        {"-100", 3, padrao, "-33,34|-33,33|-33,33"},
        {"-100", 3, sem(0, rpUltimaParcela), "-33|-33|-34"},
        {"1,0001", 2, com(3, rpIgnoraResto), "0,5|0,5"},       // 500,05 thousandths -> 500
        {"1,0003", 2, com(3, rpIgnoraResto), "0,5|0,5"},       // 500,15 -> 500
        {"0,0003", 2, com(3, rpIgnoraResto), "0|0"},
        {"200000,02", 2, padrao, "100000,01|100000,01"},       // cents kept at any size
        {"25000000,5", 2, padrao, "12500000,25|12500000,25"},  // never an exponent
        {"1000000000", 7, padrao, "142857142,84|142857142,86|142857142,86|142857142,86|142857142,86|142857142,86|142857142,86"},
    };
    const QDate data(2025, 3, 10);
    for (const Caso& c : casos) {
        const auto linhas = Confirma(N(c.total), data, c.quantidade, 30, c.opcoes);
        ASSERT_TRUE(linhas) << c.total << " / " << c.quantidade << " | " << caixas.join('|').toStdString();
        QStringList valores;
        Currency soma;
        for (const QString& l : *linhas) {
            QDate d;
            Currency v;
            EXPECT_TRUE(LeEntradaParcela(l, d, v)) << l.toStdString();
            valores << l.mid(11);
            soma += v;
        }
        EXPECT_EQ(valores.join('|'), N(c.valores)) << c.total << " / " << c.quantidade;
        if (c.opcoes.resto != rpIgnoraResto) {
            EXPECT_EQ(soma, Currency::DoTexto(N(c.total))) << c.total;
        }
    }
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join('|').toStdString();
}

TEST_F(DialogoParcelamento, DatasPorIntervaloOuDiaFixoEmMesesCurtosEViradasDeAno)
{
    struct Caso {
        QDate primeira;
        int quantidade;
        int intervalo;
        bool diaFixo;
        const char* datas;
    } casos[] = {
        {QDate(2025, 1, 31), 4, 30, true, "31/01/2025|28/02/2025|31/03/2025|30/04/2025"},
        {QDate(2024, 1, 31), 3, 30, true, "31/01/2024|29/02/2024|31/03/2024"},
        {QDate(2025, 11, 30), 4, 30, true, "30/11/2025|30/12/2025|30/01/2026|28/02/2026"},
        {QDate(2025, 12, 31), 2, 1, true, "31/12/2025|31/01/2026"},
        {QDate(2025, 12, 15), 3, 30, false, "15/12/2025|14/01/2026|13/02/2026"},
        {QDate(2025, 2, 27), 3, 1, false, "27/02/2025|28/02/2025|01/03/2025"},
        {QDate(2025, 5, 5), 1, 30, true, "05/05/2025"},
    };
    for (const Caso& c : casos) {
        TOpcoes o;
        o.diaFixo = c.diaFixo;
        const auto linhas = Confirma(N("90"), c.primeira, c.quantidade, c.intervalo, o);
        ASSERT_TRUE(linhas) << caixas.join('|').toStdString();
        QStringList datas;
        for (const QString& l : *linhas) {
            EXPECT_EQ(l.mid(10, 1), N(";"));
            datas << l.left(10);
        }
        EXPECT_EQ(datas.join('|'), N(c.datas));
    }
}

TEST_F(DialogoParcelamento, PresetsDoChamadorEVerificacoesDoOK)
{
    // Count and days given, interval empty: the first date moves by the days, the interval
    // waits for the user and OK refuses it (also under Dia Fixo) with the dialog open.
    QStringList antesDoInterval;
    bool abertoAposErro = false;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        EXPECT_EQ(d.DATPAR->date(), QDate(2025, 3, 20));
        EXPECT_EQ(d.Quantidade(), 3);
        EXPECT_EQ(d.Intervalo(), 0);
        EXPECT_EQ(d.VLRTOT->text(), N("1.234,56"));
        d.ck_datfix->setChecked(true);
        d.btOk->click();
        abertoAposErro = d.isVisible();
        antesDoInterval = caixas;
        d.ck_datfix->setChecked(false);
        d.INTDIA->setValue(15);
        d.btOk->click();
    });
    const auto linhas = TfrmParcela::GeraParcelas(N("3"), N("10"), QString(), Currency::DoTexto(N("1234,56")),
                                                  QDate(2025, 3, 10));
    EXPECT_TRUE(abertoAposErro);
    EXPECT_EQ(antesDoInterval, QStringList{N("Erro: O intervalo mínimo é de um dia!")});
    ASSERT_TRUE(linhas);
    EXPECT_EQ(*linhas, (QStringList{N("20/03/2025;411,52"), N("04/04/2025;411,52"), N("19/04/2025;411,52")}));

    // The numbers form: 0 is "not given"; the caller's days counted from the date.
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        EXPECT_EQ(d.DATPAR->date(), QDate(2025, 3, 10));
        EXPECT_EQ(d.Quantidade(), 0);
        d.QTDPAR->setValue(2);
        d.INTDIA->setValue(30);
        d.btOk->click();
    });
    EXPECT_EQ(TfrmParcela::GeraParcelas(0, 0, 0, Currency(10), QDate(2025, 3, 10)),
              (QStringList{N("10/03/2025;5"), N("09/04/2025;5")}));

    // Every failed check in one box titled "Erro", in order: a caller without a date leaves
    // the date blank (not the previous opening's date).
    caixas.clear();
    QString textoData;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        textoData = d.DATPAR->text();
        ZVControles::Substitui(d.VLRTOT, QString());
        d.TIPCLC->setCurrentIndex(-1);
        d.RESPAR->setCurrentIndex(-1);
        d.btOk->click();
    });
    EXPECT_FALSE(TfrmParcela::GeraParcelas(QString(), N("5"), QString(), Currency(100), QDate()));
    EXPECT_EQ(textoData.trimmed(), QString());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0], N("Erro: Informe a data de início do parcelamento!\n\rO nº mínimo de parcelas é um!\n\rO intervalo mínimo é de um dia!\n\rO valor precisa ser "
                           "informado!\n\rA forma de cálculo precisa ser informada!\n\rDestino do resto não foi informado!"));
    EXPECT_TRUE(ErrosParcelamento(true, 1, 1, true, 0, 0).isEmpty());
}

TEST_F(DialogoParcelamento, CancelarEscEF12)
{
    const auto abre = [] { return TfrmParcela::GeraParcelas(2, 0, 30, Currency(100), QDate(2025, 3, 10)); };
    DefineAcaoParcelamento([](TfrmParcela& d) { d.btCancelar->click(); });
    EXPECT_FALSE(abre());
    DefineAcaoParcelamento([](TfrmParcela& d) {
        ZVControles::Ativa(&d);
        d.DATPAR->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), d.DATPAR);
        ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(abre());
    DefineAcaoParcelamento([](TfrmParcela&) {}); // left open: nothing
    EXPECT_FALSE(abre());
    DefineAcaoParcelamento([](TfrmParcela& d) {
        ZVControles::Ativa(&d);
        d.QTDPAR->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), d.QTDPAR);
        ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_F12);
    });
    EXPECT_EQ(abre(), (QStringList{N("10/03/2025;50"), N("09/04/2025;50")}));
}

TEST_F(DialogoParcelamento, ValorDigitadoEnterAvancaEF12Confirma)
{
    QStringList erros;
    QWidget* aposValor = nullptr;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        d.QTDPAR->setValue(2);
        d.INTDIA->setValue(10);
        ZVControles::DigitaEConfirma(d.VLRTOT, N("abc"));
        aposValor = QApplication::focusWidget();
        ZVControles::Tecla(&d, Qt::Key_F12);
        erros = caixas;
        ZVControles::DigitaEConfirma(d.VLRTOT, N("1.500,5"));
        EXPECT_EQ(d.VLRTOT->text(), N("1.500,50"));
        d.VLRTOT->setFocus(); // edited without grouping, shown grouped again on leaving
        EXPECT_EQ(d.VLRTOT->text(), N("1500,5"));
        ZVControles::Tecla(d.VLRTOT, Qt::Key_Return);
        EXPECT_EQ(d.VLRTOT->text(), N("1.500,50"));
        ZVControles::Tecla(&d, Qt::Key_F12);
    });
    const auto linhas = TfrmParcela::GeraParcelas(QString(), QString(), QString(), Currency(1), QDate(2025, 6, 30));
    EXPECT_EQ(aposValor, TfrmParcela::Instancia().TIPCLC); // Enter moved on from the total
    EXPECT_EQ(erros, QStringList{N("Erro: O valor precisa ser informado!")});
    EXPECT_EQ(linhas, (QStringList{N("30/06/2025;750,25"), N("10/07/2025;750,25")}));
}

TEST_F(DialogoParcelamento, UmDialogoComOpcoesEMaximoQuePermanecem)
{
    TfrmParcela& d = TfrmParcela::Instancia();
    EXPECT_EQ(d.windowTitle(), N("Parcelamento"));
    EXPECT_EQ(d.size(), QSize(270, 270));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.QTDPAR->minimum(), 1);
    EXPECT_EQ(d.QTDPAR->maximum(), 99);
    EXPECT_EQ(d.INTDIA->maximum(), 1000);
    EXPECT_EQ(d.PREPAR->itemText(4), N("Até 4 casas decimais"));
    EXPECT_EQ(d.RESPAR->itemText(1), N("Na última parcela"));
    EXPECT_EQ(d.TIPCLC->itemText(0), N("Com arredonamento"));

    TfrmParcela::DefineMaximoParcelas(12);
    DefineAcaoParcelamento([](TfrmParcela& f) {
        f.ck_datfix->setChecked(true);
        f.TIPCLC->setCurrentIndex(cpSemArredondamento);
        f.PREPAR->setCurrentIndex(0);
        f.RESPAR->setCurrentIndex(rpIgnoraResto);
        f.QTDPAR->setValue(40); // above the maximum: held at 12
        f.btOk->click();
    });
    auto linhas = TfrmParcela::GeraParcelas(1, 0, 30, Currency(100), QDate(2025, 1, 31));
    ASSERT_TRUE(linhas);
    EXPECT_EQ(linhas->size(), 12);
    EXPECT_EQ(linhas->at(1), N("28/02/2025;8"));

    // The next opening finds the same options, the interval greyed until Dia Fixo is off.
    DefineAcaoParcelamento([](TfrmParcela& f) {
        EXPECT_TRUE(f.ck_datfix->isChecked());
        EXPECT_FALSE(f.INTDIA->isEnabled());
        EXPECT_EQ(f.INTDIA->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
        EXPECT_EQ(f.TIPCLC->currentIndex(), int(cpSemArredondamento));
        EXPECT_EQ(f.PREPAR->currentIndex(), 0);
        EXPECT_EQ(f.RESPAR->currentIndex(), int(rpIgnoraResto));
        EXPECT_EQ(f.QTDPAR->maximum(), 12);
        f.ck_datfix->setChecked(false);
        EXPECT_TRUE(f.INTDIA->isEnabled());
        EXPECT_EQ(f.INTDIA->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        f.btOk->click();
    });
    linhas = TfrmParcela::GeraParcelas(2, 0, 10, Currency(7), QDate(2025, 1, 31));
    EXPECT_EQ(linhas, (QStringList{N("31/01/2025;3"), N("10/02/2025;3")}));
    EXPECT_EQ(&TfrmParcela::Instancia(), &d);
}

TEST_F(DialogoParcelamento, ContagemVaziaFicaVaziaEAcimaDoMaximoParaNoMaximo)
{
    // Enter and Tab through empty count and interval boxes keep them empty: OK refuses both.
    QStringList aposEnter;
    QString qtd, intervalo;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        ZVControles::Ativa(&d);
        d.QTDPAR->setFocus();
        ZVControles::Tecla(d.QTDPAR, Qt::Key_Return);
        ZVControles::Sai(QApplication::focusWidget());
        qtd = d.QTDPAR->text();
        intervalo = d.INTDIA->text();
        d.btOk->click();
        aposEnter = caixas;
    });
    TfrmParcela::GeraParcelas(5, 0, 30, Currency(100), QDate(2025, 3, 10)); // leaves 5 and 30 behind
    caixas.clear();
    EXPECT_FALSE(TfrmParcela::GeraParcelas(QString(), QString(), QString(), Currency(100), QDate(2025, 3, 10)));
    EXPECT_EQ(qtd, QString());
    EXPECT_EQ(intervalo, QString());
    EXPECT_EQ(aposEnter, QStringList{N("Erro: O nº mínimo de parcelas é um!\n\rO intervalo mínimo é de um dia!")});

    // A preset count above the maximum in force is held at the maximum.
    TfrmParcela::DefineMaximoParcelas(3);
    DefineAcaoParcelamento([](TfrmParcela& d) { d.btOk->click(); });
    EXPECT_EQ(TfrmParcela::GeraParcelas(10, 0, 30, Currency(90), QDate(2025, 3, 10)),
              (QStringList{N("10/03/2025;30"), N("09/04/2025;30"), N("09/05/2025;30")}));
}

} // namespace
