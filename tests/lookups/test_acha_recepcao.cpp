// The goods-reception search driven through its controls against the demo receptions:
// 1 of D'AVILA (001/     8) last January, 2 of D'AVILA yesterday at 23:59, 3 of
// 002/    12 today.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCPAR.h"
#include "ZVUSQLAD.h"
#include "Zvflcrcp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
// The tests use the reception dialog through Roteiro as in the partner tests, but its dates start
// from the two session period globals, which SetUp fixes so that all the demo receptions fall
// inside.
class AchaRecepcao : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaRecProduto();
        DataInicialPeriodo = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        // The period ends today because the dialog refuses a final date later than that.
        DataFinalPeriodo = QDateTime(QDate::currentDate(), QTime(0, 0));
    }
    void TearDown() override
    {
        delete frmAchaRecProduto;
        // The partner dialog is released here too, since the supplier box checks its code against
        // the partners; deleting a null pointer does nothing.
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaBase&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            ++mostrados;
            if (r)
                r(d);
        });
    }
    // Gives the sequences in the query's own order, so comparing lists checks the sorting too; a
    // closed query gives an empty list. The walk leaves the query at its end, so a row has to be
    // chosen afterwards.
    static QStringList Sequencias(TZQuery* q)
    {
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    TfrmAchaRecProduto* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaRecepcao, ChaveExistenteRespondeSemJanelaEDadosDoDocumentoSemLer)
{
    Roteiro(nullptr);
    QString fil = "001", seq = "         1";
    ASSERT_TRUE(f->LocalizaRecepcao(fil, seq));
    EXPECT_EQ(mostrados, 0);
    // An unpadded number, an empty key and a text with a quote are not stored keys, so each of
    // them opens the dialog once, which makes the three shows counted below.
    for (QString s : {QString("1"), QString(""), QString("         1' OR '1'='1")}) {
        QString fi = s.isEmpty() ? QString() : QString("001");
        EXPECT_FALSE(f->LocalizaRecepcao(fi, s));
    }
    EXPECT_EQ(mostrados, 3);

    // The outputs start as x so that one left unfilled would show in the comparison.
    QString filFor = "x", codFor = "x", ser = "x", sub = "x", num = "x";
    ASSERT_TRUE(f->ObtemDadosRecepcao("001", "         3", filFor, codFor, ser, sub, num));
    EXPECT_EQ((QStringList{filFor, codFor, ser, sub, num}), (QStringList{"002", "    12", "3", "  2", "      900"}));
    // The document's data is fetched without opening the dialog's own query, so a result already
    // on show there is not disturbed.
    EXPECT_FALSE(f->dm->qrDin_Recepcao->Active());
    for (const char* s : {"   ", "        99"})
        EXPECT_FALSE(f->ObtemDadosRecepcao("001", s, filFor, codFor, ser, sub, num));
    EXPECT_EQ(num, "      900") << "the outputs are left untouched";
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaRecepcao, FornecedorDigitadoEPeriodoDeDiasInteiros)
{
    Roteiro([](TfrmAchaBase& d) {
        auto& r = static_cast<TfrmAchaRecProduto&>(d);
        EXPECT_EQ(d.focusWidget(), r.CheckBoxFor);
        d.Marca("CheckBoxFor");
        // The branch is picked by the item's data and not by the text shown.
        r.edForFil->setCurrentIndex(r.edForFil->findData("001"));
        d.Digita("ComboDlgFor", "8");
        // Moving the focus away is what makes the supplier box pad and check its code; 8 becomes
        // five blanks and 8.
        d.Controle("edInicial")->setFocus();
        EXPECT_EQ(r.ComboDlgFor->text(), "     8") << "padded and checked as a supplier when left";
        EXPECT_EQ(r.DBNOMFOR->text(), "D'AVILA");
        d.DefineData("edInicial", QDate::currentDate().addDays(-1));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"2"}) << "yesterday at 23:59 is inside the period";
        // Unticking is enough to lift the condition, even with the code still in its box:
        // reception 3, from another supplier, now joins 2.
        d.Marca("CheckBoxFor", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"2", "3"}));
        d.DefineData("edInicial", QDate(2026, 1, 1));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"1", "2", "3"})) << "ordered by reception date";
        d.EscolheLinha(2);
        d.Tecla(Qt::Key_Return);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaRecepcao(fil, seq));
    EXPECT_EQ(seq, "         3");
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaRecepcao, DatasSemResultadoEEnterSemEscolha)
{
    const QDate hoje = QDate::currentDate();
    // One bad or empty period per case: an end after today, a start after its end, and a valid
    // period without receptions. esperado holds what F4 says.
    struct Caso {
        QDate inicial, final;
        QStringList esperado;
    } casos[] = {
        {hoje, hoje.addDays(1), {"Data final não pode ser maior que a de hoje|Erro|0"}},
        {hoje.addDays(-1), hoje.addDays(-2), {"Data inicial não pode ser maior que a data final|Erro|0"}},
        {QDate(2025, 1, 1), QDate(2025, 1, 2), {"Nenhuma recepcao satisfaz a condição|Erro|0"}},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // c is taken by reference, which holds because the show happens within the same pass of
        // the loop.
        Roteiro([&c](TfrmAchaBase& d) {
            d.DefineData("edInicial", c.inicial);
            d.DefineData("edFinal", c.final);
            d.Tecla(Qt::Key_F4);
            EXPECT_FALSE(d.Consulta()->Active());
            // Enter in a date box is the OK action.
            d.Tecla(Qt::Key_Return, "edFinal");
            EXPECT_TRUE(d.isVisible());
        });
        QString fil, seq;
        EXPECT_FALSE(f->LocalizaRecepcao(fil, seq));
        QStringList esperado = c.esperado;
        // In each case Enter in the date box adds this message, since the failed search left
        // nothing to choose.
        esperado << "Nenhum Recepcao foi selecionada|Erro|0";
        EXPECT_EQ(Mostradas(), esperado);
    }
    // This is the start date of the last case: the period is handed back even though the entry
    // returned false.
    EXPECT_EQ(DataInicialPeriodo.date(), QDate(2025, 1, 1)) << "the dates go back to the session period";
}
