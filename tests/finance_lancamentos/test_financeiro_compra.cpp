// The purchase register's "Financeiro" button reaches the entries window.
#include "ZVFVISFI.h"
#include "ZVTestePrograma.h"
#include "ZVTesteRegistro.h"
#include "ZVUGanchosPrograma.h"

#include <QLineEdit>
#include <QToolButton>

namespace {
// Presses the purchase register's btnFinanceiro and checks what the entries window then shows,
// first on a register opened by the fixture, then on one reached through the program's menu. Both
// tests begin by marking the demo purchase's instalment as paid, so that there is a payment to
// show. The window is read through the static hook AoExibir, which copies its texts into locals of
// the test. The hook and the installed viewer outlive a test body, so both are reset to null
// before the results are checked.
class FinanceiroDaCompra : public JanelaRegistro {};

TEST_F(FinanceiroDaCompra, BotaoFinanceiroAbreOsLancamentosDaCompra)
{
    // The demo purchase's instalment paid from the treasury.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PAG SET FLGEST = 'P', DATPGT = TIMESTAMP '2026-12-02 00:00:00', VLRPGT = 150"
                                      " WHERE CODFIL = '001' AND SEQUEN = '    700001'"));
    InstalaVisualizadorFinanceiro();
    QString codigo, total;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) {
        codigo = j.edCODINT->text();
        total = j.edTotalLancamento->text();
    };
    Abre();
    CarregaDemo();
    janela->btnFinanceiro->click();
    // The lambda holds references to codigo and total, so it must not stay set after they go out
    // of scope.
    TfrmLctosFinanceiros::AoExibir = nullptr;
    DefineVisualizadorFinanceiro(nullptr);
    EXPECT_EQ(codigo, QStringLiteral("PAG-001-    700001- 1- 0")) << mensagens.join(QStringLiteral(" | ")).toStdString();
    // The 150 paid is money going out, hence the minus sign; the text has a decimal comma and four
    // places.
    EXPECT_EQ(total, QStringLiteral("-150,0000"));
}
class FinanceiroDaCompraNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// The started program, with the links it sets before it starts: the purchase register opened
// from the menu, its demo purchase loaded, "Financeiro" shows the entries of the purchase.
TEST_F(FinanceiroDaCompraNoPrograma, RegistroDoMenuAbreOsLancamentos)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    LigaGanchosPrograma();
    ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_PAG SET FLGEST = 'P', DATPGT = TIMESTAMP '2026-12-02 00:00:00', VLRPGT = 150"
                                            " WHERE CODFIL = '001' AND SEQUEN = '    700001'"));
    QAction* item = principal->ItemMenu(QStringLiteral("Compras > Registro"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    TfrmRegCompras* janela = nullptr;
    // Triggering the menu item hands back no window, so it is searched for by type; hidden
    // registers are skipped and the last visible one wins.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* r = qobject_cast<TfrmRegCompras*>(w); r && r->isVisible())
            janela = r;
    ASSERT_NE(janela, nullptr) << caixas.join(QStringLiteral(" | ")).toStdString();
    // Supplier, series and note number identify the purchase, so they are filled in before
    // CarregaCompra runs.
    janela->DBCODFOR->setText(QStringLiteral("401"));
    janela->edNroSerie->setText(QStringLiteral("1"));
    janela->edNroNota->setText(QStringLiteral("7001"));
    ASSERT_TRUE(janela->CarregaCompra()) << caixas.join(QStringLiteral(" | ")).toStdString();
    QString titulo, total;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) {
        titulo = j.windowTitle();
        total = j.edTotalLancamento->text();
    };
    janela->btnFinanceiro->click();
    TfrmLctosFinanceiros::AoExibir = nullptr;
    DefineVisualizadorFinanceiro(nullptr);
    EXPECT_EQ(titulo, QStringLiteral("Lançamentos Financeiros")) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(total, QStringLiteral("-150,0000"));
    janela->close();
    ZVPrograma::Espera(20);
}
} // namespace
