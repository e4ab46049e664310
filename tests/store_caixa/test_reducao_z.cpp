// "Digitação de Redução Z Perdida" on printer 921 of branch 002 (db/demo/920): the tax and
// total rules and the save's checks as tables; the window driven offscreen: the key refusals,
// a lost reduction proposed from the previous one, typed in the grid and saved (ZV_ECF and the
// day in TR_ECF read back), reopened and corrected, abandoned, and opened from the menu.
#include "ZVCGrade.h"
#include "ZVDREDUZ.h"
#include "ZVFPRINC.h"
#include "ZVFREDUZ.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace ZVControles;

// Takes a lost reduction from its key to the stored rows. Leaving the CRZ field with branch,
// printer, date and number filled in either refuses the key or opens QryEcf, with the stored rows
// or with a proposal made from the previous reduction. While it is open the key is locked and the
// typed values feed the tax, the sum and the difference. Saving needs a difference of zero, writes
// the totalisers to ZV_ECF and the day to TR_ECF, then frees the key again; Desfaz leaves without
// saving.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(RegrasReducaoZ, ImpostoTruncadoETotais)
{
    const struct {
        // The tax is cut at the cent, not rounded: 12% of 33,33 is 3,9996 and gives 3,99, and 7,5%
        // of 0,10 is 0,0075 and gives 0,00. The last case does the same for a large amount:
        // 308641,9725 becomes 308641,97.
        const char *aliquota, *valor, *imposto;
    } impostos[] = {{"17", "100", "17,00"}, {"7,5", "0,10", "0,00"}, {"12", "33,33", "3,99"}, {"18", "0,05", "0,00"},
                    {"25", "1234567,89", "308641,97"}};
    for (const auto& c : impostos)
        EXPECT_EQ(ImpostoAliquota(Currency::DoTexto(c.aliquota), Currency::DoTexto(c.valor)).ParaTextoFixo(2, QLatin1Char(',')),
                  c.imposto)
            << c.aliquota << " x " << c.valor;
    // The gross total is the final GT less the initial one, each brought to cents first: 200,01 -
    // 100,00 = 100,01. Subtracting before rounding would give 100,002 and show 100.00.
    EXPECT_EQ(TotalBrutoReducao("100,004", "200,006")->ParaTextoFixo(2), "100.01");
    // Text that is empty or not a number gives no value at all, which is different from a total of
    // zero.
    EXPECT_FALSE(TotalBrutoReducao("abc", "200,00").has_value());
    EXPECT_FALSE(TotalBrutoReducao("100,00", "").has_value());
    EXPECT_EQ(DiferencaReducao(Currency::DoTexto("500"), Currency::DoTexto("499,99")), Currency::DoTexto("0,01"));
    EXPECT_EQ(DiferencaReducao(Currency::DoTexto("500"), Currency::DoTexto("500,00")), Currency());
}

TEST(RegrasReducaoZ, ConferenciaDaGravacao)
{
    using C = TCampoReducao;
    // Both hold a value: the first says that the difference is known to be zero, which is what
    // saving requires, and the second is the smallest difference that must still stop it.
    const std::optional<Currency> zero = Currency(), centavo = Currency::DoTexto("0,01");
    const struct {
        // The fields go in by position: first and last COO, CRO, initial and final GT, and the
        // difference. Each refused row spoils one thing in an otherwise good set, so the expected
        // message can only come from that rule. The last row shows that equal first and last COO
        // are accepted.
        TDadosReducao d;
        const char* recusa;
        C foco;
    } casos[] = {
        {{"", "20", "1", "100,00", "150,00", zero}, "Informe valor de operação inicial.", C::CooInicial},
        {{"10", "", "1", "100,00", "150,00", zero}, "Informe valor de operação final.", C::CooFinal},
        {{"30", "20", "1", "100,00", "150,00", zero}, "COO final deve ser maior ou igual ao inicial.", C::CooFinal},
        {{"10", "20", "", "100,00", "150,00", zero}, "Informe contador de reinício de operação.", C::Cro},
        {{"10", "20", "1", "", "150,00", zero}, "Informe valor do totalizador geral inicial.", C::GtInicial},
        {{"10", "20", "1", "100,00", "", zero}, "Informe valor do totalizador geral final.", C::GtFinal},
        {{"10", "20", "1", "x", "150,00", zero}, "Informe valor numérico para totalizador geral inicial.", C::GtInicial},
        {{"10", "20", "1", "0,00", "150,00", zero}, "Informe valor positivo para totalizador geral inicial.", C::GtInicial},
        {{"10", "20", "1", "100,00", "x", zero}, "Informe valor numérico para totalizador geral final.", C::GtFinal},
        {{"10", "20", "1", "100,00", "-1", zero}, "Informe valor positivo para totalizador geral final.", C::GtFinal},
        {{"10", "20", "1", "200,00", "150,00", zero}, "Totalizador geral final deve ser maior ou igual ao inicial.", C::GtFinal},
        {{"10", "20", "1", "100,00", "150,00", centavo}, "A diferença entre o total bruto e o somatório das alíquotas deve ser zero.",
         C::GtFinal},
        {{"10", "10", "1", "100,00", "150,00", zero}, "", C::Nenhum},
    };
    for (const auto& c : casos) {
        // Reset for each case, so the accepted row proves that the check leaves the focus target
        // alone, and a refused row that it names the field to correct.
        TCampoReducao foco = C::Nenhum;
        EXPECT_EQ(ConfereReducao(c.d, foco), QString::fromUtf8(c.recusa)) << c.recusa;
        EXPECT_EQ(foco, c.foco) << c.recusa;
    }
}

namespace {

class JanelaReducaoZ : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // The answer is read when the message appears, so a test can switch between Yes and No
            // by changing the member while the window is open.
            return resposta;
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        PermissoesSessao.fill(true);
        dm = std::make_unique<TdmReducaoZ>(nullptr, Conexao());
        janela = new TfrmReducaoZ(nullptr, dm.get());
        janela->resize(900, 700);
        Ativa(janela);
    }
    void TearDown() override
    {
        // A test may have left the answer at No. It goes back to Yes so that a question about
        // unsaved typing, if closing asks one, cannot keep the window open.
        resposta = idYes;
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        // The module is released only after the window, which works on it through a bare pointer.
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Types the whole key and leaves the CRZ field last, since that is the step that checks the
    // key and loads the reduction. Older messages are dropped first, so the list afterwards holds
    // only what this key caused. The key fields must be enabled, so call it only with no reduction
    // open.
    void Chave(const char* filial, const char* ecf, const char* data, const char* crz)
    {
        mensagens.clear();
        // An empty branch text stands for no selection, which is index -1 in the combo box.
        Escolhe(janela->cbFilial, *filial ? janela->cbFilial->findData(filial) : -1);
        if (!*filial)
            janela->cbFilial->setCurrentIndex(-1);
        DigitaESai(janela->edECF, ecf);
        Substitui(janela->edData, data);
        Substitui(janela->edCRZ, crz);
        janela->edCRZ->setFocus();
        Sai(janela->edCRZ);
    }
    // Shows each totaliser as "description=typed value/tax", for example "ICMS 17,00
    // %=400,00/68,00". It reads by row index, so the record being edited stays current, and a
    // closed query gives an empty list.
    QStringList Linhas() const
    {
        QStringList r;
        TZQuery* q = dm->QryEcf;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo("DESTOT")).toString() + "=" +
                     CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo("VLRDIG"))).ParaTextoFixo(2, QLatin1Char(',')) + "/" +
                     CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo("IMPOST"))).ParaTextoFixo(2, QLatin1Char(','));
        return r;
    }
    void DigitaValor(const QString& totalizador, const QString& valor)
    {
        // An ASSERT in a helper ends only the helper: when the totaliser is missing the failure is
        // recorded, but the calling test goes on.
        ASSERT_TRUE(dm->QryEcf->Locate("DESTOT", totalizador));
        // RecNo counts from 1 and the grid's rows from 0, hence the -1. Locate has already moved
        // the query to the row that is edited.
        auto* editor = qobject_cast<QLineEdit*>(EditaCelula(janela->grdEcf, dm->QryEcf->RecNo() - 1, "VLRDIG"));
        ASSERT_NE(editor, nullptr);
        editor->setText(valor);
        ConfirmaCelula(janela->grdEcf, editor);
    }

    std::unique_ptr<TdmReducaoZ> dm;
    QPointer<TfrmReducaoZ> janela;
    QStringList mensagens;
    int resposta = idYes;
};

TEST_F(JanelaReducaoZ, RecusasDaChave)
{
    // A stored reduction of printer 923 on a day not closed ('T').
    Conexao()->ExecSQL("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, CNT_RO) "
                       "VALUES ('002', '923', CURRENT_DATE, 'ISEN', 'O', 8, 50, 40, 0, 300, 4)");
    // The refusal for a day not yet closed is tested on the current date, so the key has to be
    // written as text in the date field's format at run time.
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    const struct {
        const char *filial, *ecf;
        QString data;
        const char *crz, *recusa;
    } casos[] = {
        {"", "921", "12/11/2026", "52", "Aviso: Informe a filial."},
        {"002", "", "12/11/2026", "52", "Aviso: Informe o ECF."},
        {"002", "921", "", "52", "Aviso: Informe a data da operação."},
        {"002", "921", "12/11/2026", "", "Aviso: Informe o contador de reduções Z."},
        {"002", "921", "12/11/2026", "50",
         "Aviso: Existe um contador de reduções Z com esse número para outra data de operação."},
        {"002", "921", "11/11/2026", "60", "Aviso: Existe um outro contador de reduções Z com essa data."},
        {"002", "923", hoje, "8", "Aviso: Não é permitido alterar redução em um dia não fechado."},
        {"002", "923", "01/01/2026", "3",
         "Aviso: É necessário que já exista Redução Z neste ECF para que se possa digitar manualmente alguma."},
    };
    for (const auto& c : casos) {
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid for the whole call.
        Chave(c.filial, c.ecf, c.data.toLatin1().constData(), c.crz);
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.recusa)}) << c.recusa;
        // A refused key must leave nothing open and nothing to save, otherwise the next case would
        // start from a locked key.
        EXPECT_FALSE(dm->QryEcf->Active());
        EXPECT_FALSE(janela->btOk->isEnabled());
    }
}

TEST_F(JanelaReducaoZ, SairDoCrzSemMudarCarregaDepoisDeCorrigirAChave)
{
    // Refused, then the date fixed and the CRZ passed through unchanged, by Tab and by Return.
    for (int tecla : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        // The refusal leaves "52" in the CRZ field. Once the date is corrected that text does not
        // change again, so a load that waited for an edit of the field would never start; leaving
        // it has to be enough.
        Chave("002", "921", "11/11/2026", "52");
        EXPECT_EQ(mensagens, QStringList{"Aviso: Existe um outro contador de reduções Z com essa data."});
        EXPECT_EQ(QApplication::focusWidget(), janela->cbFilial);
        mensagens.clear();
        Substitui(janela->edData, "12/11/2026");
        janela->edCRZ->setFocus();
        Tecla(janela->edCRZ, tecla);
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        EXPECT_TRUE(dm->QryEcf->Active() && janela->btOk->isEnabled()) << tecla;
        // 240 is the last COO of the previous reduction, which shows that the proposal was really
        // built and not just the buttons enabled.
        EXPECT_EQ(janela->edCooInicial->text(), "240");
        // The key stays locked while a reduction is open, so it is abandoned here, with the
        // default answer Yes, before the second key is tried.
        janela->btDesfaz->click();
    }
}

TEST_F(JanelaReducaoZ, DiaComVariasReducoesCorrigeSoADigitada)
{
    // Printer 923 today: CRZ 6 on CRO 2 and CRZ 7 on CRO 3, each a closed day ('N' and 'X').
    Conexao()->ExecSQL("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, "
                       "NUMSER, CODSER, CNT_RO) VALUES "
                       "('002', '923', CURRENT_DATE, 'ISEN', 'O', 6, 30, 40, 0, 190, 'DR092000000000000000923', 'DR', 2), "
                       "('002', '923', CURRENT_DATE, 'ISEN', 'O', 7, 40, 70, 0, 260, 'DR092000000000000000923', 'DR', 3)");
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // Two reductions share this printer and date, so the CRZ must also take part in loading and
    // saving. Selecting by date alone would bring both rows and save over reduction 6.
    Chave("002", "923", hoje.toLatin1().constData(), "7");
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Linhas(), QStringList{"Isento=70,00/0,00"}) << "only the typed reduction";
    EXPECT_EQ(janela->edCRO->text(), "3");
    // The stored final GT is 260, so an initial GT of 190 makes a gross total of 70,00. That
    // equals the only totaliser, and the difference of zero lets the save through.
    DigitaESai(janela->edGtInicial, "190");
    DigitaValor("Isento", "70,00");
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Reduction 6 keeps its own CRO, COO and GT, so saving reduction 7 did not touch it.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CNT_RZ || '/' || CNT_RO || '/' || CNTOPE || '/' || VLR_GT, ',' ORDER BY CNT_RZ) FROM ZV_ECF "
                    "WHERE NUMECF = '923' AND DATOPE = CURRENT_DATE")
                  .toString(),
              "6/2/30/190.00,7/3/40/260.00");
}

TEST_F(JanelaReducaoZ, GravacaoQueFalhaNaoDeixaNadaEMantemADigitacao)
{
    // The day's mark fails after the totalisers were written: nothing stays, the typing stays.
    Conexao()->ExecSQL("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$ "
                       "LANGUAGE plpgsql");
    // The error is raised when the day's row is updated, which comes after the totalisers have
    // been written. It therefore tests that the two tables are saved together or not at all.
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_FALHA BEFORE UPDATE ON TR_ECF FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
    Chave("002", "921", "12/11/2026", "52");
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    DigitaESai(janela->edCooFinal, "300");
    DigitaESai(janela->edGtFinal, "12500");
    // The values balance, so the checks made before saving pass and the database is reached: 12500
    // - 12000 = 500,00 and 100,00 + 400,00 = 500,00.
    DigitaValor("Isento", "100,00");
    DigitaValor("ICMS 17,00 %", "400,00");
    janela->btOk->click();
    ASSERT_EQ(mensagens.size(), 1);
    // Only the title, the fixed first line and the raised text are compared, because the database
    // may add words of its own around its error.
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao gravar dados\n")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("falha de teste"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECF WHERE NUMECF = '921' AND CNT_RZ = 52").toInt(), 0);
    // The reduction stays open with its key locked, so the user can try again without typing
    // anything twice.
    EXPECT_TRUE(dm->QryEcf->Active() && janela->btOk->isEnabled() && !janela->edCRZ->isEnabled());
    EXPECT_EQ(Linhas(), (QStringList{"Cancelado=0,00/0,00", "Isento=100,00/0,00", "ICMS 17,00 %=400,00/68,00"}));

    // Retried once the cause is gone: written once, the day marked.
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_FALHA ON TR_ECF");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Three rows, not six, prove that the failed attempt left nothing behind. The sum is 0 + 100 +
    // 68, as a rate row keeps its tax in VLRTOT and the other rows their amount.
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || SUM(VLRTOT) FROM ZV_ECF WHERE NUMECF = '921' AND CNT_RZ = 52").toString(), "3/168.00");
    EXPECT_EQ(Valor("SELECT DIAFEC FROM TR_ECF WHERE CODFIL = '002' AND NUMECF = '921' AND DATOPE = DATE '2026-11-12'").toString(),
              "X");
}

TEST_F(JanelaReducaoZ, ImpostoRelidoTruncadoAosCentavos)
{
    // A stored rate row of 399,99 at 17 %: 67,9983 is read back as 67,99 (not rounded to 68,00).
    Conexao()->ExecSQL("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, "
                       "NUMSER, CODSER, CNT_RO) VALUES "
                       "('002', '921', DATE '2026-11-12', '1700', 'M', 52, 300, 67.99, 399.99, 12500, 'BE092000000000000000921', 'E1', 1)");
    Chave("002", "921", "12/11/2026", "52");
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Only the stored row is listed. The totalisers of the previous reduction are proposed just
    // when the reduction has no rows yet.
    EXPECT_EQ(Linhas(), QStringList{"ICMS 17,00 %=399,99/67,99"});
}

TEST_F(JanelaReducaoZ, ReducaoPerdidaDigitadaEGravada)
{
    Chave("002", "921", "12/11/2026", "52");
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Proposed from reduction 51: its totalisers at 0, its last COO and final GT as the start.
    EXPECT_EQ(Linhas(), (QStringList{"Cancelado=0,00/0,00", "Isento=0,00/0,00", "ICMS 17,00 %=0,00/0,00"}));
    EXPECT_EQ(janela->edNumSerie->text(), "BE092000000000000000921");
    EXPECT_EQ(janela->edCooInicial->text(), "240");
    EXPECT_EQ(janela->edCRO->text(), "1");
    EXPECT_EQ(janela->edGtInicial->text(), "12000,00");
    EXPECT_EQ(janela->edGtFinal->text(), "0,00");
    // The final GT is still zero here, so the gross total is 0,00 - 12000,00; it becomes positive
    // once the final GT is typed.
    EXPECT_EQ(janela->edTotalBruto->text(), "-12000,00");
    EXPECT_TRUE(janela->btOk->isEnabled() && !janela->edCRZ->isEnabled() && !janela->cbFilial->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), janela->edCooInicial);

    // Typed: the tax of the rate row follows its base; the totals follow everything.
    DigitaESai(janela->edCooFinal, "300");
    DigitaESai(janela->edGtFinal, "12500");
    // Leaving the field rewrites the number with two decimals.
    EXPECT_EQ(janela->edGtFinal->text(), "12500,00");
    DigitaValor("Isento", "100,00");
    DigitaValor("ICMS 17,00 %", "399,99");
    EXPECT_EQ(Linhas(), (QStringList{"Cancelado=0,00/0,00", "Isento=100,00/0,00", "ICMS 17,00 %=399,99/67,99"}));
    // Gross total 12500,00 - 12000,00 = 500,00; sum 100,00 + 399,99 = 499,99. The remaining cent
    // is enough to refuse the save, and the next checks show that nothing was written.
    EXPECT_EQ(janela->edTotalBruto->text(), "500,00");
    EXPECT_EQ(janela->edSoma->text(), "499,99");
    EXPECT_EQ(janela->edDiferenca->text(), "0,01");
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: A diferença entre o total bruto e o somatório das alíquotas deve ser zero."});
    EXPECT_EQ(QApplication::focusWidget(), janela->edGtFinal);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECF WHERE NUMECF = '921' AND CNT_RZ = 52").toInt(), 0);

    mensagens.clear();
    // 17% of 400,00 is 68,00, but only the base counts in the sum: 100,00 + 400,00 matches the
    // gross total and the difference falls to zero.
    DigitaValor("ICMS 17,00 %", "400,00");
    EXPECT_EQ(janela->edDiferenca->text(), "0,00");
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->QryEcf->Active());
    EXPECT_TRUE(janela->cbFilial->isEnabled() && !janela->btOk->isEnabled());
    EXPECT_TRUE(janela->edGtInicial->text().isEmpty());

    // The totalisers and the day, as stored.
    auto linhas = [this](const QString& sql) {
        QStringList r;
        TZQuery q(Conexao());
        q.SQL().SetText(sql);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString();
            r << c.join("|");
        }
        return r;
    };
    // The rate row has its tax in VLRTOT and its base in VLRBAS; the other two have their amount
    // in VLRTOT and a base of 0. Last COO, final GT, CRZ and CRO are repeated on each row.
    EXPECT_EQ(linhas("SELECT TOTALI, TIPTOT, VLRTOT, VLRBAS, CNTOPE, VLR_GT, CNT_RZ, CNT_RO, NUMSER, CODSER FROM ZV_ECF "
                     "WHERE CODFIL = '002' AND NUMECF = '921' AND DATOPE = DATE '2026-11-12' ORDER BY TOTALI"),
              (QStringList{"1700|M|68|400|300|12500|52|1|BE092000000000000000921|E1",
                           "CANC|O|0|0|300|12500|52|1|BE092000000000000000921|E1",
                           "ISEN|O|100|0|300|12500|52|1|BE092000000000000000921|E1"}));
    // The first COO and the initial GT are kept with the day, in CUPINI and GT_INI, since the
    // totaliser rows hold only the final values.
    EXPECT_EQ(linhas("SELECT MANUAL, INTERV, QTD_NF, DIAFEC, CUPINI, GT_INI FROM TR_ECF "
                     "WHERE CODFIL = '002' AND NUMECF = '921' AND DATOPE = DATE '2026-11-12'"),
              QStringList{"T|1|0|X|240|12000"});

    // Reopened by its CRZ: the stored rows, corrected and saved over.
    Chave("002", "921", "12/11/2026", "52");
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Linhas(), (QStringList{"Cancelado=0,00/0,00", "Isento=100,00/0,00", "ICMS 17,00 %=400,00/68,00"}));
    // Tells rows read from the table from rows that were only proposed, so the correction below
    // works on what was already stored.
    EXPECT_EQ(dm->QryEcf->FieldByName("EXISTE").AsString(), "T");
    EXPECT_EQ(janela->edGtFinal->text(), "12500,00");
    // Moving 10,00 from one totaliser to the other keeps the sum at 10,00 + 90,00 + 400,00 =
    // 500,00, so the corrected reduction still balances and can be saved.
    DigitaValor("Cancelado", "10,00");
    DigitaValor("Isento", "90,00");
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(linhas("SELECT TOTALI, VLRTOT FROM ZV_ECF WHERE NUMECF = '921' AND CNT_RZ = 52 AND TIPTOT = 'O' ORDER BY TOTALI"),
              (QStringList{"CANC|10", "ISEN|90"}));

    // Desfaz asks; No keeps the data entry, Yes leaves it.
    Chave("002", "921", "12/11/2026", "52");
    // The answer is set before the click because the question is asked, and answered, inside it.
    resposta = idNo;
    janela->btDesfaz->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Deseja abandonar estas alterações?"});
    EXPECT_TRUE(dm->QryEcf->Active());
    resposta = idYes;
    janela->btDesfaz->click();
    EXPECT_FALSE(dm->QryEcf->Active());
    EXPECT_TRUE(janela->edCRZ->isEnabled());
}

// Runs against the started program, whose start-up must have made the global module before the
// menu item is used.
class ReducaoZNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(ReducaoZNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmReducaoZ, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Tesouraria > Caixa > Redução Z"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmReducaoZ*>(principal->LocalizaFormulario(QStringLiteral("frmReducaoZ")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // A window with a module of its own would pass the checks on its type and its place, so the
    // shared module is compared by address.
    EXPECT_EQ(j->Dm(), dmReducaoZ);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_GE(j->cbFilial->findData("002"), 0);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
