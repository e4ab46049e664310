// The title receipt and reversal windows driven offscreen as finance staff use them, the
// rows checked in the database after; the refusals and the right needed to open them.
#include "ZVCGrade.h"
#include "ZVDBXTIR.h"
#include "ZVDESTIR.h"
#include "ZVFBXTIR.h"
#include "ZVFESTIR.h"
#include "ZVTTitulosRazao.h"
#include "ZVTesteControles.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVTitulosRazao;

namespace {

// Runs the receipt window over its data module. The helpers act through grid clicks, cell editors
// and keys, so the window's own handlers run, while results are read from the data module, the
// footers or the database.
class JanelaRecebeTitulos : public TesteTitulosRazao {
public:
    void SetUp() override
    {
        // The order matters: the base fixture comes first because the data module is built on
        // Conexao(), and the module comes before the window, which takes a raw pointer to it.
        TesteTitulosRazao::SetUp();
        dm = std::make_unique<TdmRecebeTitulos>(nullptr, Conexao());
        janela = new TfrmRecebeTitulos(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // A test that has closed the window itself sets janela to null, because the closed window
        // is deleted and must not be touched here.
        if (janela) {
            janela->DadosAlterados = false;
            janela->close();
            // Deletion on close is deferred, and no event loop runs between these calls; sending
            // the event now destroys the window while the data module it points to still exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dm.reset();
        TesteTitulosRazao::TearDown();
    }
    // The partner 905901 typed in, then F4.
    void Pesquisa()
    {
        janela->ckParceiro->setChecked(true);
        janela->edParFil->setCurrentIndex(janela->edParFil->findData(QStringLiteral("001")));
        ZVControles::DigitaESai(janela->ComboDlgPar, QStringLiteral("905901"));
        ZVControles::Tecla(janela->ComboDlgPar, Qt::Key_F4);
        ASSERT_TRUE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    }
    // SEQUEN is stored ten wide, hence the three blanks before the seven digits. Locate also moves
    // the current record, and RecNo counts from 1 while the grid and ValorLinha count rows from 0.
    int Linha(const char* sequen, const char* par = " 1")
    {
        EXPECT_TRUE(dm->qrDin_Contas->Locate({QStringLiteral("SEQUEN"), QStringLiteral("NUMPAR")},
                                             {QStringLiteral("   ") + QString::fromLatin1(sequen), QString::fromLatin1(par)}))
            << sequen;
        return dm->qrDin_Contas->RecNo() - 1;
    }
    void Marca(int linha)
    {
        ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VIRTUAL")));
    }
    // Types a value into a cell of the grid as the user does.
    void Digita(int linha, const char* campo, const QString& valor)
    {
        QWidget* editor = ZVControles::EditaCelula(janela->grdItens, linha, QString::fromLatin1(campo));
        ASSERT_NE(editor, nullptr) << campo;
        // The kind of editor decides the format of valor: the exact item text for a list,
        // dd/MM/yyyy for a date, a decimal comma for an amount. A text missing from the list gives
        // index -1, which clears the selection.
        if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(c->findText(valor));
        else if (auto* d = qobject_cast<QDateEdit*>(editor))
            d->setDate(QDate::fromString(valor, QStringLiteral("dd/MM/yyyy")));
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(valor);
        ZVControles::ConfirmaCelula(janela->grdItens, editor);
    }
    QString Valor(int linha, const char* campo) const
    {
        return dm->qrDin_Contas->ValorLinha(linha, dm->qrDin_Contas->IndiceCampo(QString::fromLatin1(campo))).toString();
    }
    std::unique_ptr<TdmRecebeTitulos> dm;
    TfrmRecebeTitulos* janela = nullptr;
};

} // namespace

// Received in full (at the corrected value, interest included) and in part (a balance with
// its next due date), each marked row written once; the unmarked row stays open.
TEST_F(JanelaRecebeTitulos, RecebeIntegralEParcial)
{
    Pesquisa();
    EXPECT_EQ(dm->qrDin_Contas->RecordCount(), 4);
    const int atrasada = Linha("9059001");
    // Ten days late at 1% a day.
    EXPECT_EQ(CurrencyDeVariant(dm->qrDin_Contas->ValorLinha(atrasada, dm->qrDin_Contas->IndiceCampo("VLRCOR"))), Currency(110));
    EXPECT_EQ(CurrencyDeVariant(dm->qrDin_Contas->ValorLinha(atrasada, dm->qrDin_Contas->IndiceCampo("VLRPGT"))), Currency(110));
    EXPECT_EQ(Valor(atrasada, "TITCTA"), QStringLiteral("1.1.3 - Caixa títulos")) << "the title's expected account";
    Marca(atrasada);
    // The expected account is only displayed until it is picked in the list; F12 refuses a marked
    // row where this was not done, as the next test shows.
    Digita(atrasada, "TITCTA", QStringLiteral("1.1.3 - Caixa títulos"));
    const int parcial = Linha("9059001", " 2");
    Marca(parcial);
    Digita(parcial, "TITCTA", QStringLiteral("1.1.3 - Caixa títulos"));
    // This installment is worth 50 corrected: with 30 received the difference is -20.0000 until
    // the balance of 20 brings it back to 0.0000 and turns the partial flag on.
    Digita(parcial, "VLRPGT", QStringLiteral("30,00"));
    Digita(parcial, "VLRDIF", QStringLiteral("20,00"));
    EXPECT_EQ(Valor(parcial, "PARCIAL"), "T");
    EXPECT_EQ(dm->qrDin_Contas->ValorLinha(parcial, dm->qrDin_Contas->IndiceCampo("DATPRX")).toDate(),
              QDate::currentDate().addDays(10)) << "the due date proposed";
    // A next due date before the due date becomes the due date.
    Digita(parcial, "DATPRX", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(dm->qrDin_Contas->ValorLinha(parcial, dm->qrDin_Contas->IndiceCampo("DATPRX")).toDate(),
              QDate::currentDate().addDays(10));
    // The footers add the marked rows only: 110 + 30 received and 110 + 50 corrected.
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRPGT")), "140,00");
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRCOR")), "160,00");
    // An unmarked row changed by the user is not written.
    const int outra = Linha("9059002");
    Digita(outra, "VLRPGT", QStringLiteral("1,00"));
    ZVControles::Tecla(janela->grdItens, Qt::Key_F12);
    EXPECT_FALSE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // Reads the row as one text: status P, received, balance, difference, then the account key 001
    // and 9051 with its type N, and the change marker, now 3.
    EXPECT_EQ(Parcela("9059001", "FLGEST||'|'||VLRPGT||'|'||VLRDIF||'|'||VLRDES||'|'||FILCTA||SEQCTA||TIPCTA||'|'||SIGNAT"),
              "P|110.00|0.00|0.0000|001      9051N|3");
    // Subtracting two dates gives whole days in PostgreSQL, so the 10 is the due date that
    // replaced the earlier one typed.
    EXPECT_EQ(Parcela("9059001", "FLGEST||'|'||VLRPGT||'|'||VLRDIF||'|'||VLRDES||'|'||(DATPRX::pg_catalog.date - CURRENT_DATE)", " 2"),
              "P|30.00|20.00|0.0000|10");
    EXPECT_EQ(Parcela("9059001", "to_char(DATPGT,'YYYY-MM-DD')||FILUSU||CODUSU"),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("001    99"));
    // Still open and with no received value: the 1,00 typed in the unmarked row is dropped.
    EXPECT_EQ(Parcela("9059002", "FLGEST||COALESCE(VLRPGT::text,'-')"), "A-");
    EXPECT_FALSE(Conexao()->InTransaction());
}

// A receipt below the corrected value with no balance is a discount; with no account and a
// partial row without next due date the messages are collected and nothing is written.
TEST_F(JanelaRecebeTitulos, DescontoERecusasColetadas)
{
    Pesquisa();
    const int linha = Linha("9059001");
    Marca(linha);
    // 100 received against 110 corrected, with no balance to explain the gap, becomes a discount
    // of 10 and not a partial receipt.
    Digita(linha, "VLRPGT", QStringLiteral("100,00"));
    EXPECT_EQ(Valor(linha, "VLRDES").trimmed(), "-10.0000");
    EXPECT_EQ(Valor(linha, "PARCIAL"), "F");
    dm->qrDin_Contas->SetRecNo(linha + 1);
    ZVControles::Tecla(janela->grdItens, Qt::Key_F12);
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last(), QStringLiteral(": Título:   905901  não possue conta.\r\n"));
    EXPECT_TRUE(dm->qrDin_Contas->Active()) << "the marks and values stay";
    EXPECT_EQ(Parcela("9059001", "FLGEST"), "A");
    Digita(linha, "TITCTA", QStringLiteral("1.1.3 - Caixa títulos"));
    // Nothing has to be marked or typed again after a refusal; picking the account is enough for
    // the second F12 to write the discount.
    ZVControles::Tecla(janela->grdItens, Qt::Key_F12);
    EXPECT_EQ(Parcela("9059001", "FLGEST||'|'||VLRPGT||'|'||VLRDES"), "P|100.00|-10.0000");
}

// The branch rule one by one and in bulk: the same company warns, another company refuses;
// a corrected value that cannot be computed shows "<Sem Câmbio>" and proposes 0.
TEST_F(JanelaRecebeTitulos, RegraDaFilialEMoedaSemCambio)
{
    Pesquisa();
    const int mesma = Linha("9059002");
    Marca(mesma);
    EXPECT_TRUE(dm->LinhaMarcada(mesma));
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Você está recebendo um título de uma outra Filial/Empresa."));
    const int outra = Linha("9059003");
    Marca(outra);
    EXPECT_FALSE(dm->LinhaMarcada(outra)) << "the mark is undone";
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Esta filial não tem permissão para receber títulos de uma outra Filial/Empresa!"));
    EXPECT_EQ(CurrencyDeVariant(dm->qrDin_Contas->ValorLinha(outra, dm->qrDin_Contas->IndiceCampo("VLRPGT"))), Currency());
    EXPECT_EQ(janela->grdItens->Modelo()->data(ZVControles::Celula(janela->grdItens, outra, "VLRCOR")).toString(),
              QStringLiteral("<Sem Câmbio>"));
    // Cleared so that the list compared below holds the messages of the bulk buttons alone.
    mensagens.clear();
    // Removes the mark left on the row of the same company, so marking all starts from nothing.
    janela->btDesmarcarTodos->click();
    janela->btMarcarTodos->click();
    EXPECT_EQ(dm->QuantidadeMarcadas(), 3);
    EXPECT_FALSE(dm->LinhaMarcada(outra));
    // Bulk marking gives one message per kind, not per row: the warning first, then the refusal.
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("Aviso: Você está recebendo título(s) de outra(s) Filial(is)/Empresa(s)!"),
                                      QStringLiteral("Aviso: Esta filial não tem permissão para receber título(s) de outra(s) Filial(is)/Empresa(s)!")}));
    // Inverting would turn the three marked rows off and the refused one on; the branch rule stops
    // the latter, so the count is 0 and not 1.
    janela->btInverter->click();
    EXPECT_EQ(dm->QuantidadeMarcadas(), 0) << "the refused row stays unmarked";
}

// Titles in the base currency (CODMOE 0 by default, or none at all) are listed and their
// balance counts at face value; a balance that cannot be valued (a currency without a rate)
// is refused with a warning and the row keeps what it had.
TEST_F(JanelaRecebeTitulos, MoedaBaseESaldoSemCambio)
{
    // The first title leaves CODMOE out to get the column default, the second stores NULL. Both
    // installments fall due in five days, so no interest is added and the corrected value equals
    // the face value.
    for (const char* sql :
         {"INSERT INTO ZV_TRC (CODFIL, SEQUEN, FILPAR, CODPAR, CODSER, SUBSER, NUMNOT, DATOPE, VLRLIQ, FILPAG, SEQPAG, FLGEST)"
          " VALUES ('001', '   9059007', '001', '905901', 'TT', '  1', '   905907', CURRENT_DATE - 30, 20, '001', 9051, 'A')",
          "INSERT INTO ZV_TRC (CODFIL, SEQUEN, FILPAR, CODPAR, CODSER, SUBSER, NUMNOT, DATOPE, VLRLIQ, CODMOE, FILPAG, SEQPAG,"
          " FLGEST) VALUES ('001', '   9059008', '001', '905901', 'TT', '  1', '   905908', CURRENT_DATE - 30, 25, NULL, '001',"
          " 9051, 'A')",
          "INSERT INTO ZV_PTR (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, SIGNAT) VALUES"
          " ('001', '   9059007', ' 1', ' 0', CURRENT_DATE + 5, 20, 'A', 1), ('001', '   9059008', ' 1', ' 0', CURRENT_DATE + 5,"
          " 25, 'A', 1)"})
        Conexao()->ExecSQL(QString::fromLatin1(sql));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CODMOE FROM ZV_TRC WHERE SEQUEN = '   9059007'")), "0");
    Pesquisa();
    EXPECT_EQ(dm->qrDin_Contas->RecordCount(), 6);
    for (const auto& [sequen, valor] : {std::pair{"9059007", 20}, std::pair{"9059008", 25}}) {
        const int linha = Linha(sequen);
        EXPECT_EQ(CurrencyDeVariant(dm->qrDin_Contas->ValorLinha(linha, dm->qrDin_Contas->IndiceCampo("VLRCOR"))),
                  Currency(valor))
            << sequen;
    }
    const int semMoeda = Linha("9059008");
    // 15 received leaves -10.0000 against 25; the balance of 10 then brings the difference to
    // 0.0000.
    Digita(semMoeda, "VLRPGT", QStringLiteral("15,00"));
    Digita(semMoeda, "VLRDIF", QStringLiteral("10,00"));
    EXPECT_EQ(Valor(semMoeda, "VLRDES").trimmed(), "0.0000") << "the balance at face value";
    EXPECT_EQ(Valor(semMoeda, "PARCIAL"), "T");
    const int euro = Linha("9059003");
    // With no rate the corrected value counts as 0, so the whole 50 shows as difference. The edit
    // is accepted because the balance is still zero.
    Digita(euro, "VLRPGT", QStringLiteral("50,00"));
    EXPECT_EQ(Valor(euro, "VLRDES").trimmed(), "50.0000");
    mensagens.clear();
    // A balance has to be converted, which fails here; the edit is refused as a whole, so VLRDIF,
    // the difference and the partial flag keep their values.
    Digita(euro, "VLRDIF", QStringLiteral("30,00"));
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("Aviso: Não há câmbio da moeda do título na data do pagamento: a parcela não foi alterada.")}));
    EXPECT_EQ(CurrencyDeVariant(dm->qrDin_Contas->ValorLinha(euro, dm->qrDin_Contas->IndiceCampo("VLRDIF"))), Currency());
    EXPECT_EQ(Valor(euro, "VLRDES").trimmed(), "50.0000");
    EXPECT_EQ(Valor(euro, "PARCIAL"), "F");
}

TEST_F(JanelaRecebeTitulos, SemPermissaoFecha)
{
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString permissoes(1000, QLatin1Char('S'));
    // Permissions are numbered from 1 and the string from 0, so index 19 is permission 20, the one
    // named in the message.
    permissoes[19] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    // QPointer turns null when the object is destroyed, so it shows that the window closed and
    // deleted itself without a call to close here.
    QPointer<TfrmRecebeTitulos> j = new TfrmRecebeTitulos(nullptr, dm.get());
    j->show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Usuário sem a permissão: 20"));
    // The pointer still holds the address of the window deleted above; null keeps TearDown from
    // using it.
    janela = nullptr;
}

namespace {

// Same arrangement as the receipt fixture, for the reversal window: module before window on the
// way in, window before module on the way out. The tests reach the controls directly.
class JanelaEstornaTitulos : public TesteTitulosRazao {
public:
    void SetUp() override
    {
        TesteTitulosRazao::SetUp();
        dm = std::make_unique<TdmEstornaTitulosAReceber>(nullptr, Conexao());
        janela = new TfrmEstornaTitulos(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela) {
            // Without this, closing with marked rows would open the question about reversing them
            // first.
            janela->DadosAlterados = false;
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dm.reset();
        TesteTitulosRazao::TearDown();
    }
    std::unique_ptr<TdmEstornaTitulosAReceber> dm;
    TfrmEstornaTitulos* janela = nullptr;
};

} // namespace

// Only received rows of titles not returned are listed; the marked one becomes 'X' with the
// time and a new change marker; the period goes back to the session.
TEST_F(JanelaEstornaTitulos, EstornaOsMarcados)
{
    janela->ckPeriodo->setChecked(true);
    janela->dtInicial->setDate(QDate::currentDate().addDays(-1));
    janela->dtFinal->setDate(QDate::currentDate().addDays(-1));
    // The answer is queued beforehand because the question comes up while F4 is being handled; the
    // searches limited to a partner queue none.
    respostas << idYes; // the long search
    ZVControles::Tecla(janela->ckPeriodo, Qt::Key_F4);
    ASSERT_TRUE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    // The search is not limited to a partner, so the test looks for known titles and does not
    // count rows.
    QStringList achados;
    for (int i = 0; i < dm->qrDin_Contas->RecordCount(); ++i)
        achados << dm->qrDin_Contas->ValorLinha(i, dm->qrDin_Contas->IndiceCampo("SEQUEN")).toString().trimmed();
    EXPECT_TRUE(achados.contains("9059004"));
    EXPECT_FALSE(achados.contains("9059005")) << "returned title";
    EXPECT_FALSE(achados.contains("9059006")) << "already reversed";
    ASSERT_TRUE(dm->qrDin_Contas->Locate({QStringLiteral("SEQUEN")}, {QStringLiteral("   9059004")}));
    const int linha = dm->qrDin_Contas->RecNo() - 1;
    ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VIRTUAL")));
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRPGT")), "60,00");
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRLIQ")), "60,00");
    ZVControles::Tecla(janela->grdItens, Qt::Key_F12);
    EXPECT_FALSE(dm->qrDin_Contas->Active());
    EXPECT_FALSE(janela->btMarcarTodos->isEnabled()) << "marking off until the next search";
    // The marker is now 5, and ATU_EM within the last hour shows that the time was written by this
    // reversal.
    EXPECT_EQ(Parcela("9059004", "FLGEST||'|'||SIGNAT||'|'||(ATU_EM > LOCALTIMESTAMP - INTERVAL '1 hour')::text"), "X|5|true");
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela = nullptr;
    EXPECT_EQ(DataInicialPeriodo.date(), QDate::currentDate().addDays(-1));
}

// The date order is checked even with the period unticked; nothing found says so.
TEST_F(JanelaEstornaTitulos, RecusasDaPesquisa)
{
    janela->dtInicial->setDate(QDate(2026, 12, 2));
    janela->dtFinal->setDate(QDate(2026, 12, 1));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Erro: Data inicial não pode ser maior que a data final!"));
    // A valid order lets the search go on to the database, where this partner has no received
    // installment to reverse.
    janela->dtFinal->setDate(QDate(2026, 12, 3));
    janela->ckParceiro->setChecked(true);
    janela->edParFil->setCurrentIndex(janela->edParFil->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->ComboDlgPar, QStringLiteral("905903"));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Erro: Nenhuma conta satisfaz a condição"));
    janela->btOK->click();
    EXPECT_FALSE(dm->qrDin_Contas->Active());
}

// Closing with marked rows: Yes reverses them before the window closes.
TEST_F(JanelaEstornaTitulos, FecharComMarcadosEstorna)
{
    janela->ckParceiro->setChecked(true);
    janela->edParFil->setCurrentIndex(janela->edParFil->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->ComboDlgPar, QStringLiteral("905901"));
    janela->btPesquisar->click();
    ASSERT_TRUE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    janela->btMarcarTodos->click();
    // Queued before close(), because the question is asked during that call.
    respostas << idYes;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela = nullptr;
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Dados com Modificações. Estornar itens selecionados antes de Fechar?"));
    EXPECT_EQ(Parcela("9059004", "FLGEST"), "X");
    // It was not listed by the search, so marking all rows could not reach it.
    EXPECT_EQ(Parcela("9059005", "FLGEST"), "P") << "returned title untouched";
}

namespace {
// The partner typed in a window, its name changed elsewhere, then the window activated again.
template <typename J>
QString NomeAposReativar(J* janela, TZConnection* conexao)
{
    janela->ckParceiro->setChecked(true);
    janela->edParFil->setCurrentIndex(janela->edParFil->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->ComboDlgPar, QStringLiteral("905901"));
    conexao->ExecSQL(QStringLiteral("UPDATE ZV_CLI SET NOMCLI = 'ANA RENOMEADA' WHERE FILCLI = '001' AND CODCLI = '905901'"));
    QEvent ativa(QEvent::WindowActivate);
    // sendEvent delivers at once, so the name is already read again when it is returned; it takes
    // no ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(janela, &ativa);
    return janela->DBNOMPAR->text();
}
} // namespace

// Each activation of either window reads the chosen partner's name again.
TEST_F(JanelaRecebeTitulos, NomeRelidoAoAtivar) { EXPECT_EQ(NomeAposReativar(janela, Conexao()), "ANA RENOMEADA"); }
TEST_F(JanelaEstornaTitulos, NomeRelidoAoAtivar) { EXPECT_EQ(NomeAposReativar(janela, Conexao()), "ANA RENOMEADA"); }

// A filled document box applies even once the branch that enabled it is cleared.
TEST_F(JanelaRecebeTitulos, NumeroSemFilial)
{
    // The number box is enabled only with a branch chosen, so the branch comes before typing.
    janela->edCODFIL->setCurrentIndex(janela->edCODFIL->findData(QStringLiteral("002")));
    ZVControles::DigitaESai(janela->edNUMNOT, QStringLiteral("905902"));
    // Index 0 is the empty choice: it disables the box but leaves the number in it.
    janela->edCODFIL->setCurrentIndex(0);
    EXPECT_FALSE(janela->edNUMNOT->isEnabled());
    respostas << idYes; // the long search
    ZVControles::Tecla(janela->edNUMNOT, Qt::Key_F4);
    ASSERT_TRUE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    // One row shows that the number was still used as a criterion, although no partner and no
    // branch limited the search.
    ASSERT_EQ(dm->qrDin_Contas->RecordCount(), 1);
    EXPECT_EQ(Valor(0, "SEQUEN").trimmed(), "9059002");
}
