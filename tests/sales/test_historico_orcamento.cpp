// "Movimentação de DAV" driven offscreen as office staff use it, on the DAVs of September
// 2026 (db/demo/896): each filter and several combinations finding the fixture's DAVs, the
// checks in order with their texts, the four tabs of a sold DAV and of a substituted item, the
// manifest link made before the search (and a failing one that lets the search go on), the
// print marks, a linked note opened in the note window, a DAV key handed over, the DAV print
// (one print per window, items without a table price left out, the layout edit refused
// without permission 418), and both windows opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDHIORC.h"
#include "ZVFAchaBase.h"
#include "ZVFCONNT.h"
#include "ZVFHIORC.h"
#include "ZVFPRINC.h"
#include "ZVFRELAT.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

using namespace ZVControles;

namespace {

// The fixture's DAVs (branch 001); other demo DAVs are left out of the comparisons.
const QStringList DavsDoDemo{QStringLiteral("O/00008961"), QStringLiteral("S/00008961"), QStringLiteral("O/00008963"),
                             QStringLiteral("O/00008964"), QStringLiteral("P/00008965")};

// Fixture for the window tests. SetUp swaps message boxes for a recorder and fills in a session,
// Cria opens and registers windows, the static helpers set filters the way a user would and read
// query results back, and TearDown undoes the global hooks. A test therefore prepares filters,
// calls Pesquisa, then looks at mensagens and at the window's data module.
class JanelaHistoricoOrcamento : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Boxes are answered without showing: tipo 3 and above gets idYes, the rest idOK. The text
        // is kept as "title: message", which is why the tests expect strings starting with "Aviso:
        // " or "Erro: ". The lambda holds this, so TearDown has to remove it before the fixture
        // dies.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? int(idYes) : int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // Permissions start granted and a test switches off the one it needs. The index is the
        // permission number minus one: 38 is [37] and 418 is [417].
        PermissoesSessao.fill(true);
    }
    void TearDown() override
    {
        // Windows are closed first, as a user would leave them. A window already destroyed shows
        // here as a null QPointer and is skipped.
        for (QPointer<QWidget>& j : janelas)
            if (j)
                j->close();
        // No event loop runs between tests, so a deleteLater left by closing would stay pending.
        // This delivers those deletions now; the loop below then frees windows that survived, and
        // deleting a null pointer does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QPointer<QWidget>& j : janelas)
            delete j.data();
        // The note window opened by "Consulta nota" is reached through this global and is not in
        // janelas, so it needs its own delete or it would leak into the next test.
        if (FrmConNot)
            delete FrmConNot;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        // Drops a key that no window has consumed; otherwise the next window created would start
        // with a search of its own.
        DefineReferenciaHistorico(QString());
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    TfrmHistoricoOrcamento* Cria()
    {
        // Created without a parent, so the fixture owns it. It enters janelas before being
        // activated, and a key set with DefineReferenciaHistorico has already been searched when
        // this method returns.
        auto* j = new TfrmHistoricoOrcamento(nullptr);
        j->resize(1300, 850);
        janelas << j;
        Ativa(j);
        return j;
    }
    static void Marca(QCheckBox* c, bool marcado = true)
    {
        // click() toggles, so it is used only when the state differs. Clicking instead of
        // setChecked makes the box's clicked handlers run as they do for a user.
        if (c->isChecked() != marcado)
            c->click();
    }
    static void EscolheCodigo(QComboBox* c, const QString& codigo)
    {
        // Looks the entry up by its item data, not by the text shown; a missing code gives -1. The
        // ASSERT leaves this helper only: the calling test goes on with the combo unchanged and is
        // marked as failed.
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << codigo.toStdString();
        Escolhe(c, i);
    }
    static void Periodo(TfrmHistoricoOrcamento* j, const QDate& de, const QDate& ate)
    {
        // The box is ticked before the dates are set. The period check needs both ends: the test
        // of the checks sets edDe alone and expects the search to stop at edAte.
        Marca(j->chPeriodo);
        j->edDe->setDate(de);
        j->edAte->setDate(ate);
    }
    static void Cliente(TfrmHistoricoOrcamento* j, const QString& filial, const QString& codigo)
    {
        // The customer has no check box, so filling the fields is enough to make it a filter. The
        // branch goes first because leaving the code field looks the customer up: the name fields
        // are read straight after this call in one of the tests.
        EscolheCodigo(j->cbFilCli, filial);
        DigitaESai(j->edCodCli, codigo);
    }
    // The fixture's DAVs the result holds, as TIPPED/NUMPED, in the grid's order.
    static QStringList Encontrados(TfrmHistoricoOrcamento* j)
    {
        QStringList r;
        TZQuery* q = j->Dm()->qrOrcamento;
        // A closed query gives an empty list, so a search that was stopped compares as "nothing
        // found" instead of failing here.
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l) {
            const QString chave = q->ValorLinha(l, q->IndiceCampo("TIPPED")).toString() + "/"
                                  + q->ValorLinha(l, q->IndiceCampo("NUMPED")).toString();
            // A key on several rows counts once, at its first position. The order is kept, so
            // comparisons with an expected list depend on the grid's sorting.
            if (DavsDoDemo.contains(chave) && !r.contains(chave))
                r << chave;
        }
        return r;
    }
    static QStringList Coluna(TZQuery* q, const char* campo, bool visiveis = true)
    {
        QStringList r;
        const int c = q->IndiceCampo(QString::fromLatin1(campo));
        // Values are trimmed because keys and numbers are stored padded with blanks: "  8962"
        // compares as "8962". A closed query and one without rows both give an empty list.
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, c).toString().trimmed();
        return r;
    }
    // Moves the DAV grid to the row of TIPPED/NUMPED.
    static void VaiPara(TfrmHistoricoOrcamento* j, const QString& tipo, const QString& numero)
    {
        // The number must be in its stored eight-digit form, such as "00008961". The queries of
        // the tabs follow the current DAV, so tests call this before reading them. As in
        // EscolheCodigo, a failed ASSERT ends the helper and not the test.
        TZQuery* q = j->Dm()->qrOrcamento;
        ASSERT_TRUE(q->Locate(QStringList{"TIPPED", "NUMPED"}, QVariantList{tipo, numero}));
    }
    void Pesquisa(TfrmHistoricoOrcamento* j) { j->btPesquisar->click(); }

    // Messages pile up over the whole test, so a step that compares them exactly clears the list
    // just before acting.
    QStringList mensagens;
    // QPointer turns null when a window is destroyed, which lets tests close windows themselves
    // without leaving TearDown a dangling pointer.
    QList<QPointer<QWidget>> janelas;
};

// Checks the two pure functions first and then the same normalisation through the number field.
TEST_F(JanelaHistoricoOrcamento, NumeroDavNormalizadoEChaveDoHistorico)
{
    // The number ends up with eight digits. Blanks around it go, short input is filled with zeros
    // (" 45 " to "00000045") and longer input loses surplus leading zeros ("0000008961" to
    // "00008961"). Empty input stays empty and does not become eight zeros.
    const struct {
        const char* digitado;
        const char* normalizado;
    } casos[] = {{"123", "00000123"}, {" 45 ", "00000045"}, {"00008961", "00008961"}, {"0000000123", "00000123"},
                 {"0000008961", "00008961"}, {"", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(NormalizaNumeroDav(c.digitado), c.normalizado) << c.digitado;

    TChaveDav chave;
    // The key is cut by position: three characters of branch, one of type, eight of number, so
    // "001S00008961" gives 001, S and 00008961. The ASSERT guards the fields read next; a key
    // holding just the branch is refused.
    ASSERT_TRUE(LeChaveDav("001S00008961", chave));
    EXPECT_EQ(chave.codfil + "|" + chave.tipped + "|" + chave.numped, "001|S|00008961");
    EXPECT_FALSE(LeChaveDav("001", chave));

    // Leaving the number field normalises what was typed.
    auto* j = Cria();
    Marca(j->chDav);
    DigitaESai(j->edNumDav, "123");
    EXPECT_EQ(j->edNumDav->text(), "00000123");
    DigitaESai(j->edNumDav, "0000008961");
    EXPECT_EQ(j->edNumDav->text(), "00008961");
}

// Runs the search with one filter left incomplete at a time. Each case expects a single message,
// the focus on the field to be filled and the window still in its filter state. The first case
// ticks two incomplete filters, and the single message expected is the one of the earlier check.
TEST_F(JanelaHistoricoOrcamento, ChecagensNaOrdemComSeusTextos)
{
    auto* j = Cria();
    // Each checked filter without a value stops the search with its text; the first in order
    // wins when several are missing.
    const struct {
        std::function<void()> prepara;
        const char* texto;
        QWidget* foco;
    } casos[] = {
        {[&] { Marca(j->chSitDav); Marca(j->chTitulo); }, "Selecione a situação do DAV para efetuar a pesquisa.", j->cbSitDav},
        {[&] { Marca(j->chSitRomaneio); }, "Selecione a situação do romaneio para efetuar a pesquisa.", j->cbSitRomaneio},
        {[&] { Marca(j->chSitSeparacao); }, "Selecione a situação da separação para efetuar a pesquisa.", j->cbSitSeparacao},
        {[&] { Marca(j->chVendedor); }, "Selecione o vendedor para efetuar a pesquisa.", j->cbVendedor},
        {[&] { Marca(j->chRegiao); }, "Selecione a região para efetuar a pesquisa.", j->cbRegiao},
        {[&] { Marca(j->chPeriodo); j->edDe->setDate(QDate(2026, 9, 1)); }, "Selecione o período para efetuar a pesquisa.", j->edAte},
        {[&] { Marca(j->chDav); EscolheCodigo(j->cbFilDav, "001"); }, "Selecione o DAV para efetuar a pesquisa.", j->edNumDav},
        {[&] { Marca(j->chTitulo); }, "Selecione o título para efetuar a pesquisa.", j->cbTitulo},
    };
    for (const auto& c : casos) {
        // One window serves all the cases, so the ticks of the previous case are cleared first.
        // Going through findChildren also reaches check boxes added to the window later.
        for (QCheckBox* b : j->findChildren<QCheckBox*>())
            Marca(b, false);
        c.prepara();
        mensagens.clear();
        Pesquisa(j);
        EXPECT_EQ(mensagens, QStringList{QString("Aviso: ") + QString::fromUtf8(c.texto)});
        // Qt reports a focus widget only while the application has an active window, which is why
        // Cria activates the one it makes.
        EXPECT_EQ(QApplication::focusWidget(), c.foco) << c.texto;
        EXPECT_FALSE(j->EmResultado());
    }
    // Nothing checked and no customer.
    for (QCheckBox* b : j->findChildren<QCheckBox*>())
        Marca(b, false);
    mensagens.clear();
    Pesquisa(j);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Selecione pelo menos uma condição!"});
    // The refusal comes before the query is opened, so there is no result to close afterwards.
    EXPECT_FALSE(j->Dm()->qrOrcamento->Active());
}

// Table of filters against the demo DAVs they must find. A filter function fills a new window, the
// search must run without a message, and the outcome is compared in grid order.
TEST_F(JanelaHistoricoOrcamento, CadaFiltroECombinacaoAchaOsDavsDoDemo)
{
    // The filter lambdas capture these by reference, so they must stay declared ahead of the table
    // and live as long as it does.
    const QDate setembro1(2026, 9, 1), setembro30(2026, 9, 30);
    const struct {
        const char* nome;
        // The generic lambdas below are stored under one signature, so a case can combine
        // whichever helpers it wants on the window it is given.
        std::function<void(TfrmHistoricoOrcamento*)> filtro;
        QStringList esperados;
    } casos[] = {
        // Without the title filter the customer's pre-sale 8965 is not listed.
    {"cliente", [&](auto* j) { Cliente(j, "001", "8961"); }, {"O/00008961", "S/00008961", "O/00008964"}},
        {"situação do DAV e período",
         [&](auto* j) {
             Marca(j->chSitDav);
             // The dates alone would also bring other September DAVs; situation C narrows the
             // expected result to O/00008963.
             EscolheCodigo(j->cbSitDav, "C");
             Periodo(j, setembro1, setembro30);
         },
         {"O/00008963"}},
        {"vendedor e período",
         [&](auto* j) {
             Marca(j->chVendedor);
             // The item data joins the branch and the code padded to three characters: "001"
             // followed by "  2". The two inner blanks are part of the key, and without them
             // findData would return -1.
             EscolheCodigo(j->cbVendedor, "001  2");
             Periodo(j, setembro1, setembro30);
         },
         {"S/00008961", "O/00008963"}},
        {"período de dois dias", [&](auto* j) { Periodo(j, QDate(2026, 9, 8), QDate(2026, 9, 9)); }, {"O/00008961", "S/00008961"}},
        {"DAV digitado sem zeros",
         [&](auto* j) {
             Marca(j->chDav);
             EscolheCodigo(j->cbFilDav, "001");
             // Typed without zeros, the number becomes 00008961 on leaving the field. Types O and
             // S share that number, so both are expected until a title is chosen, as in the next
             // case.
             DigitaESai(j->edNumDav, "8961");
         },
         {"O/00008961", "S/00008961"}},
        {"DAV e título",
         [&](auto* j) {
             Marca(j->chDav);
             EscolheCodigo(j->cbFilDav, "001");
             DigitaESai(j->edNumDav, "0000008961");
             Marca(j->chTitulo);
             EscolheCodigo(j->cbTitulo, "S");
         },
         {"S/00008961"}},
        {"romaneio entregue (ligado antes da pesquisa)",
         [&](auto* j) {
             // No customer or period is given: the manifest situation is a sufficient condition by
             // itself.
             Marca(j->chSitRomaneio);
             EscolheCodigo(j->cbSitRomaneio, "E");
         },
         {"O/00008961"}},
        {"romaneio aberto",
         [&](auto* j) {
             // O/00008961 is found under "E" as well as under "A" because it has two manifests,
             // 8961 delivered and 8962 open. One matching manifest is enough for the DAV to be
             // listed.
             Marca(j->chSitRomaneio);
             EscolheCodigo(j->cbSitRomaneio, "A");
             Cliente(j, "001", "8961");
         },
         {"O/00008961"}},
        {"separação aberta", [&](auto* j) { Marca(j->chSitSeparacao); EscolheCodigo(j->cbSitSeparacao, "A"); }, {"O/00008964"}},
        {"separação em falta", [&](auto* j) { Marca(j->chSitSeparacao); EscolheCodigo(j->cbSitSeparacao, "F"); }, {"O/00008961"}},
        {"separação separada: da venda e do item da OS",
         [&](auto* j) {
             // The same DAV also appears under "F": its items are in different separation
             // situations, and the filter keeps a DAV when one of its items matches.
             Marca(j->chSitSeparacao);
             EscolheCodigo(j->cbSitSeparacao, "P");
         },
         {"O/00008961", "S/00008961"}},
        {"região do endereço do item",
         [&](auto* j) {
             // The customer is the same in this case and the next, so the difference in result
             // comes from the region alone: 2 finds O/00008964 and 1 finds O/00008961.
             Marca(j->chRegiao);
             EscolheCodigo(j->cbRegiao, "2");
             Cliente(j, "001", "8961");
         },
         {"O/00008964"}},
        {"região do endereço do DAV",
         [&](auto* j) {
             Marca(j->chRegiao);
             EscolheCodigo(j->cbRegiao, "1");
             Cliente(j, "001", "8961");
         },
         {"O/00008961"}},
        {"só o título", [&](auto* j) { Marca(j->chTitulo); EscolheCodigo(j->cbTitulo, "S"); }, {"S/00008961"}},
        {"título orçamento e cliente",
         [&](auto* j) {
             // Compared with the first case, which has the customer alone, the title O drops
             // S/00008961 and leaves the two quotations.
             Marca(j->chTitulo);
             EscolheCodigo(j->cbTitulo, "O");
             Cliente(j, "001", "8961");
         },
         {"O/00008961", "O/00008964"}},
    };
    for (const auto& c : casos) {
        // A new window for each case keeps the ticks and values of one filter from narrowing the
        // next.
        auto* j = Cria();
        c.filtro(j);
        mensagens.clear();
        Pesquisa(j);
        // A message here would mean that a check stopped the search or that the manifest link
        // failed. It is tested first so that its text explains an empty result.
        EXPECT_TRUE(mensagens.isEmpty()) << c.nome << ": " << mensagens.join(" | ").toStdString();
        EXPECT_EQ(Encontrados(j), c.esperados) << c.nome;
        EXPECT_TRUE(j->EmResultado()) << c.nome;
        // Every DAV found shows its four tabs (the items at least).
        EXPECT_TRUE(j->Dm()->qrItens->Active()) << c.nome;
        j->close();
    }
}

// Follows one customer's search through the whole result: header fields and footer, then notes,
// manifests, separations and items of a sold DAV, then a DAV with a substituted item, and at last
// the return to the filters. The expected texts are tied to the demo data.
TEST_F(JanelaHistoricoOrcamento, DavVendidoMostraAsQuatroAbas)
{
    auto* j = Cria();
    Cliente(j, "001", "8961");
    EXPECT_EQ(j->edNomCli->text() + "|" + j->edUltNom->text(), "ISADORA|FONTES");
    Pesquisa(j);
    ASSERT_TRUE(j->EmResultado()) << mensagens.join(" | ").toStdString();
    // While a result is shown the filters are locked, so the data on screen cannot disagree with
    // the conditions above it. "Cancelar" unlocks them again, as checked at the end.
    EXPECT_FALSE(j->btPesquisar->isEnabled());
    EXPECT_FALSE(j->edCodCli->isEnabled());
    EXPECT_TRUE(j->btConsultaNota->isEnabled() && j->btImprimir->isEnabled());
    VaiPara(j, "O", "00008961");
    TdmHistoricoOrcamento* dm = j->Dm();
    TZQuery* orc = dm->qrOrcamento;
    // Reads the text the field displays, not its raw value: amounts come formatted as "55,00" and
    // codes as their descriptions. It refers to the current row, so it gives another DAV's data
    // after the next VaiPara.
    auto campo = [orc](const char* c) { return orc->FieldByName(QString::fromLatin1(c)).DisplayText().trimmed(); };
    // The displayed number has ten digits, while the search key NUMPED has eight.
    EXPECT_EQ(campo("LPNPED"), "0000008961");
    EXPECT_EQ(campo("SITUAC"), "Vendido");
    EXPECT_EQ(campo("QTDPAR"), "3") << "one instalment more for the down payment";
    EXPECT_EQ(campo("VLRTOT"), "55,00");
    EXPECT_EQ(campo("APEVEN") + "|" + campo("APEAPR"), "GERENTE|CAIXA");
    EXPECT_EQ(campo("DESREG"), "Centro");
    EXPECT_EQ(campo("TITULO"), "Orçamento");
    EXPECT_EQ(campo("ADIANTAMENTOCC") + "|" + campo("VLRADI"), "001/8961|30,00");
    // Every item of the DAV passes: 2 × 0.55 + 5.1 + 1.05 (the service weighs nothing), each
    // item once although its billed items come in both branches of the union.
    EXPECT_DOUBLE_EQ(orc->FieldByName("PESBRU").AsFloat(), 7.25);
    EXPECT_EQ(j->grdOrcamento->TextoRodape("VLRTOT"), "114,00") << "55 + 19 + 40 over the customer's three DAVs";

    // Notes: the billing note, the return naming its item, the note derived from the return,
    // and the service order's note of the same number.
    EXPECT_EQ(Coluna(dm->qrNotas, "NUMNOT"), (QStringList{"8961", "8962", "8963", "8964"}));
    EXPECT_EQ(Coluna(dm->qrNotas, "FLGEST"), (QStringList{"Quitado", "Aberto", "Aberto", "Cancelado"}));
    // The description is read from the table instead of being written here, so the test checks the
    // code and the join without depending on the wording.
    EXPECT_EQ(Coluna(dm->qrNotas, "NATURE")[0], "5102 - " + Valor("SELECT NATURE FROM TD_NAT WHERE CODTAB = 1"));
    EXPECT_EQ(Coluna(dm->qrNotas, "NATURE")[2].left(7), "6102 - ") << "UFLOJA 'F' reads NATFOR";
    // Manifests of both routes, with carrier and driver; the items filtered to the current one.
    EXPECT_EQ(Coluna(dm->qrRomaneios, "SEQUEN"), (QStringList{"8961", "8962"}));
    EXPECT_EQ(Coluna(dm->qrRomaneios, "FLGEST"), (QStringList{"Entregue", "Aberto"}));
    EXPECT_EQ(Coluna(dm->qrRomaneios, "NOMTRA")[0] + "|" + Coluna(dm->qrRomaneios, "NOMMOT")[0],
              "TRANSPORTES RAPIDOS|CARLOS");
    EXPECT_EQ(Coluna(dm->qrRomaneios, "APEUSU"), (QStringList{"GERENTE", ""})) << "the open manifest has no user";
    // The manifest's items depend on the current manifest, so the cursor is placed explicitly
    // before they are read, and moved on with Next for the second one.
    dm->qrRomaneios->First();
    EXPECT_EQ(Coluna(dm->qrItensRomaneio, "REFPRO"), QStringList{"ETQ-CAFE"});
    // Two one-row columns are joined into one list. A second item slipping through the filter
    // would make the list longer and fail the comparison.
    EXPECT_EQ(Coluna(dm->qrItensRomaneio, "ENTREG") + Coluna(dm->qrItensRomaneio, "SITUACAO"),
              (QStringList{"Entregue", "Separado"}));
    dm->qrRomaneios->Next();
    EXPECT_EQ(Coluna(dm->qrItensRomaneio, "REFPRO"), QStringList{"ETQ-LEITE"});
    EXPECT_EQ(Coluna(dm->qrItensRomaneio, "ENTREG"), QStringList{"Aberto"});
    // Separations: of the sale item and of the DAV item; the service order's is not listed.
    EXPECT_EQ(Coluna(dm->qrSeparacoes, "DOCUME"), (QStringList{"NF N1/096-8961", "Orçamento 001-O/8961"}));
    EXPECT_EQ(Coluna(dm->qrSeparacoes, "SITUACAO"), (QStringList{"Separado", "Em Falta"}));
    EXPECT_EQ(Coluna(dm->qrSeparacoes, "CARGAS")[0], "ROM8961-001/8961");
    EXPECT_EQ(Coluna(dm->qrSeparacoes, "QTDSEP"), (QStringList{"2", "1"}));
    // Items, every one ticked for the print.
    EXPECT_EQ(Coluna(dm->qrItens, "REFPRO"), (QStringList{"ETQ-CAFE", "ETQ-ARROZ", "SRV-1", "ETQ-LEITE"}));
    EXPECT_EQ(Coluna(dm->qrItens, "REPLICAR"), (QStringList{"T", "T", "T", "T"}));
    EXPECT_EQ(Coluna(dm->qrItens, "CODEQP")[0] + "|" + Coluna(dm->qrItens, "DESEQP")[0], "001/8961|GELADEIRA DUPLEX");
    EXPECT_EQ(Coluna(dm->qrItens, "PERENT"), (QStringList{"MANHÃ", "TARDE", "", "NOITE"}));
    // FieldByName reads the current row, so the cursor goes back to item 1 before its two negative
    // values are compared.
    dm->qrItens->First();
    EXPECT_DOUBLE_EQ(dm->qrItens->FieldByName("TAXDES").AsFloat(), -5.0);
    EXPECT_DOUBLE_EQ(dm->qrItens->FieldByName("TOTDES").AsFloat(), -1.0);

    // The DAV with a substituted item: its text and its weight come from the loose item.
    VaiPara(j, "O", "00008964");
    EXPECT_DOUBLE_EQ(orc->FieldByName("PESBRU").AsFloat(), 10.2) << "2 × 5.1, the box's weight";
    EXPECT_EQ(campo("DESREG"), "Norte");
    EXPECT_EQ(Coluna(dm->qrItens, "DESMAT"), QStringList{"ESTANTE SOB MEDIDA"});
    EXPECT_EQ(Coluna(dm->qrSeparacoes, "QTDSEP"), QStringList{"2"}) << "QTD_A_SEPARAR of an open separation";
    EXPECT_TRUE(Coluna(dm->qrNotas, "NUMNOT").isEmpty());

    // "Cancelar" closes everything and goes back to the filters.
    j->btCancelar->click();
    EXPECT_FALSE(j->EmResultado());
    // The six queries are closed together; one left open would keep showing the tabs of a DAV that
    // is no longer selected.
    for (TZQuery* q : {dm->qrOrcamento, dm->qrItens, dm->qrNotas, dm->qrRomaneios, dm->qrItensRomaneio, dm->qrSeparacoes})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();
    EXPECT_TRUE(j->edCodCli->isEnabled());
}

// Covers both outcomes of the function that links manifests: it does its work and leaves no
// transaction open, or it fails and the search continues on the data as they were.
TEST_F(JanelaHistoricoOrcamento, VinculoDeRomaneiosAntesDaPesquisaEFalhaQueNaoImpede)
{
    // The sale item's separation waits for its manifest (an earlier search may have linked it).
    Conexao()->ExecSQL("UPDATE ZV_IVO SET FILROM = NULL, SEQROM = NULL WHERE CODFIL = '001' AND SEQUEN = '      8961'");
    auto* j = Cria();
    Cliente(j, "001", "8961");
    Pesquisa(j);
    // In SQL a NULL on either side of || makes the whole text NULL, so the comparison also fails
    // if just one of the two columns was filled.
    EXPECT_EQ(Valor("SELECT FILROM || '/' || TRIM(SEQROM) FROM ZV_IVO WHERE CODFIL = '001' AND SEQUEN = '      8961'"),
              "001/8961");
    EXPECT_FALSE(Conexao()->InTransaction());
    // Back to the filters with the customer still filled in, which is what lets the second search
    // run without choosing it again.
    j->btCancelar->click();

    // A failing procedure is rolled back and reported; the search still runs.
    Conexao()->ExecSQL("ALTER FUNCTION VINCULA_ROMANEIO() RENAME TO VINCULA_ROMANEIO_TESTE");
    Conexao()->ExecSQL("CREATE FUNCTION VINCULA_ROMANEIO() RETURNS VOID AS $$ BEGIN "
                       "UPDATE ZV_IVO SET SEQROM = NULL; RAISE EXCEPTION 'romaneio bloqueado'; END; $$ LANGUAGE plpgsql");
    mensagens.clear();
    Pesquisa(j);
    // The real function is put back right after the search and before the assertions, because a
    // failed ASSERT leaves the test at once and would skip the restoration.
    Conexao()->ExecSQL("DROP FUNCTION VINCULA_ROMANEIO()");
    Conexao()->ExecSQL("ALTER FUNCTION VINCULA_ROMANEIO_TESTE() RENAME TO VINCULA_ROMANEIO");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao executar função VINCULA_ROMANEIO. Erro: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("romaneio bloqueado"));
    EXPECT_TRUE(j->EmResultado());
    // The value is the link made by the first search. Had the substitute's UPDATE survived, SEQROM
    // would be NULL and the text empty.
    EXPECT_EQ(Valor("SELECT TRIM(SEQROM) FROM ZV_IVO WHERE CODFIL = '001' AND SEQUEN = '      8961'"), "8961")
        << "the failed procedure's writes are rolled back";
}

// The weight follows the filter instead of the DAV as a whole: 1.1 + 5.1 + 1.05 = 7.25 with the
// customer alone, 1.05 when just item 4 passes, and 1.1 when just item 1 does.
TEST_F(JanelaHistoricoOrcamento, PesoDosItensQuePassamNosFiltros)
{
    // Weight of DAV O/8961 (items 1: 2 × 0.55 billed and separated through its sale item;
    // 2: 5.1 billed; 4: 1.05 missing at the separation) under each filter: the items the
    // filter keeps, each counted once.
    const struct {
        const char* nome;
        std::function<void(TfrmHistoricoOrcamento*)> filtro;
        double peso;
    } casos[] = {
        {"só o cliente", [](auto*) {}, 7.25},
        {"separação em falta", [&](auto* j) { Marca(j->chSitSeparacao); EscolheCodigo(j->cbSitSeparacao, "F"); }, 1.05},
        {"separação separada", [&](auto* j) { Marca(j->chSitSeparacao); EscolheCodigo(j->cbSitSeparacao, "P"); }, 1.1},
    };
    for (const auto& c : casos) {
        auto* j = Cria();
        Cliente(j, "001", "8961");
        c.filtro(j);
        Pesquisa(j);
        ASSERT_TRUE(j->EmResultado()) << c.nome << ": " << mensagens.join(" | ").toStdString();
        VaiPara(j, "O", "00008961");
        // The weights are sums and products of binary fractions, so a small tolerance is used
        // instead of exact equality.
        EXPECT_NEAR(j->Dm()->qrOrcamento->FieldByName("PESBRU").AsFloat(), c.peso, 1e-9) << c.nome;
        j->close();
    }
}

// Two parts on one result: the print ticks, changed by cell and by button, and then "Consulta
// nota" without permission, with a note, and on a DAV that has none.
TEST_F(JanelaHistoricoOrcamento, MarcasDeImpressaoEConsultaDeNota)
{
    auto* j = Cria();
    Cliente(j, "001", "8961");
    Pesquisa(j);
    VaiPara(j, "O", "00008961");
    TZQuery* itens = j->Dm()->qrItens;
    // A click on a tick cell unticks that row only; the buttons walk every row.
    ClicaCelula(j->grdItens, Celula(j->grdItens, 1, "REPLICAR"));
    EXPECT_EQ(Coluna(itens, "REPLICAR"), (QStringList{"T", "F", "T", "T"}));
    EXPECT_EQ(j->Dm()->ItensMarcados(), (QList<int>{1, 3, 4}));
    j->bt_InverteSelecao->click();
    EXPECT_EQ(Coluna(itens, "REPLICAR"), (QStringList{"F", "T", "F", "F"}));
    j->bt_MarcarTodos->click();
    EXPECT_EQ(Coluna(itens, "REPLICAR"), (QStringList{"T", "T", "T", "T"}));
    // With nothing ticked, the print must stop at its message, before qrPedido is opened.
    j->bt_DesmarcarTodos->click();
    mensagens.clear();
    j->btImprimir->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: É necessário selecionar ao menos um item para impressão."});
    EXPECT_FALSE(j->Dm()->qrPedido->Active()) << "nothing prepared";

    // "Consulta nota": without permission 38, then a note opened in the note window.
    PermissoesSessao[37] = false;
    mensagens.clear();
    j->btConsultaNota->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário sem permissão 038 - Consultar vendas"});
    PermissoesSessao[37] = true;
    // NUMNOT is stored padded to six characters, so the key needs its two leading blanks. The note
    // chosen is not the first of the list, which shows that the button opens the current row.
    j->Dm()->qrNotas->Locate("NUMNOT", "  8962");
    mensagens.clear();
    j->btConsultaNota->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The pointer is dereferenced on the next lines, so the test has to stop here if no window was
    // created.
    ASSERT_NE(FrmConNot, nullptr);
    EXPECT_TRUE(FrmConNot->NotaAberta());
    EXPECT_EQ(FrmConNot->Ednota->text().trimmed(), "8962");
    EXPECT_EQ(FrmConNot->DBNOMCLI->text(), "RENATA");

    // A DAV without notes.
    VaiPara(j, "O", "00008964");
    mensagens.clear();
    j->btConsultaNota->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: DAV sem nota vinculada."});
}

TEST_F(JanelaHistoricoOrcamento, ChaveDoHistoricoPesquisaAoMostrar)
{
    // The key must be set before the window is created, since the window looks for it when it is
    // shown.
    DefineReferenciaHistorico("001S00008961");
    auto* j = Cria();
    EXPECT_TRUE(j->EmResultado()) << mensagens.join(" | ").toStdString();
    // The key carries a type as well as a number, so both filters are ticked. Without the title,
    // O/00008961, which has the same number, would be listed too.
    EXPECT_TRUE(j->chDav->isChecked() && j->chTitulo->isChecked());
    EXPECT_EQ(j->edNumDav->text(), "00008961");
    EXPECT_EQ(Encontrados(j), QStringList{"S/00008961"});
    EXPECT_TRUE(ObtemReferenciaHistorico().isEmpty()) << "used once";
}

// Keeps two windows open on different DAVs and prints from both, reading the text back from the
// PDF files. Data shared between the windows would show up as one DAV's number or items in the
// other's print.
TEST_F(JanelaHistoricoOrcamento, ImpressaoDoDavPorJanela)
{
    QTemporaryDir pasta;
    // Two windows on two DAVs: each prints its own.
    auto* a = Cria();
    Cliente(a, "001", "8961");
    Pesquisa(a);
    VaiPara(a, "O", "00008961");
    auto* b = Cria();
    Cliente(b, "001", "8961");
    Pesquisa(b);
    VaiPara(b, "O", "00008964");

    // Item 2 unticked: it is not printed; item 4 has no price in the DAV's table.
    ClicaCelula(a->grdItens, Celula(a->grdItens, 1, "REPLICAR"));
    // Withdrawn for the first print only, so that the attempt to edit the layout is refused; it is
    // granted again before the second window prints.
    PermissoesSessao[417] = false;
    QStringList recusas;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("dav8961.pdf");
    QString relatorio;
    o.relatorio = &relatorio;
    // Runs while the report window is open. That window belongs to the print action and the test
    // has no pointer to it, so it is looked for among the top-level widgets.
    o.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w)) {
                // The position before the click separates the refusal from messages the print may
                // already have produced.
                const int antes = mensagens.size();
                r->SpdBtnEditarClick();
                recusas = mensagens.mid(antes);
            }
    };
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { a->btImprimir->click(); }, o), 1);
    EXPECT_EQ(relatorio, "rpGraficoDAV");
    // Exactly one message, and a stop otherwise, because the next line reads the first element.
    ASSERT_EQ(recusas.size(), 1);
    EXPECT_TRUE(recusas[0].contains("418 - Acessar a edição de Report de DAV")) << recusas[0].toStdString();
    const QString texto = TextoPdf(o.pdf);
    for (const char* esperado :
         {"DOCUMENTO AUXILIAR DE VENDA – ORCAMENTO", "NÃO É DOCUMENTO FISCAL", "COMERCIAL DEMONSTRACAO LTDA", "ISADORA",
          "0000008961", "8961 - N1 - 096", "RUA DAS MAGNOLIAS CASA 2, 89, CENTRO", "ETQ-CAFE", "EQ-8961", "Valor Total Serviços",
          "15,00", "Garantia Estendida - 12 mês(es)", "SN-8961", "Faturado/Vendido", "Total Bruto:", "57,00", "Desconto",
          "Acréscimo", "30/60 dias", "Aprovado", "Depósito Entrega", "RUA DAS MAGNOLIAS", "Entregar no portão lateral",
          "ISADORA FONTES", "É vedada a autenticação deste documento"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains("ETQ-ARROZ")) << "unticked";
    EXPECT_FALSE(texto.contains("ETQ-LEITE")) << "no price in the DAV's table";
    EXPECT_FALSE(texto.contains("SRV-1")) << "a service prints under its item";
    PermissoesSessao[417] = true;

    TImpressaoTeste ob;
    ob.pdf = pasta.filePath("dav8964.pdf");
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { b->btImprimir->click(); }, ob), 1);
    const QString outro = TextoPdf(ob.pdf);
    EXPECT_TRUE(outro.contains("0000008964"));
    // The product line is the product's description (DESMAT), its detail (ESPMAT) and brand; the loose item's text
    // that stands for it on the "Itens" tab is not printed.
    EXPECT_TRUE(outro.contains("ETQ FEIJAO PRETO 1KG"));
    EXPECT_FALSE(outro.contains("ESTANTE SOB MEDIDA"));
    EXPECT_FALSE(outro.contains("0000008961"));
    EXPECT_FALSE(outro.contains("8961 - N1 - 096")) << "no billing note";
    // Extracted text does not show that a page can be drawn, so the first page is also rendered to
    // an image.
    const QImage figura = PrimeiraPaginaPdf(o.pdf);
    EXPECT_FALSE(figura.isNull());
    // Both windows stay as they were.
    EXPECT_TRUE(a->EmResultado() && b->EmResultado());
}

// The print with changed data (a database of its own): more billing notes than a short header
// holds, the delivery-type column by the configuration, a preparation that fails.
class ImpressaoDavDadosAlterados : public JanelaHistoricoOrcamento {
protected:
    // Five more notes bill five more items of DAV O/8961 (copies of its note 8961 and item 2).
    static void CincoNotasAMais()
    {
        // Copying the whole row into a temporary table avoids naming its columns; just the keys
        // are changed before it is inserted back. Temporary tables belong to the database session,
        // so these statements must share one connection, and a second call in the same session
        // would fail at CREATE.
        Conexao()->ExecSQL("CREATE TEMP TABLE NOTA_COPIA AS SELECT * FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '      8961'");
        Conexao()->ExecSQL("CREATE TEMP TABLE ITEM_COPIA AS SELECT * FROM ZV_IOR WHERE CODFIL = '001' AND TIPPED = 'O'"
                           " AND NUMPED = '00008961' AND NUMITE = 2");
        for (int i = 1; i <= 5; ++i) {
            // The numbers run from 89611 to 89615. They are padded to ten characters for SEQUEN
            // and to six for NUMNOT, the widths in which the two columns are stored.
            const QString seq = QStringLiteral("8961%1").arg(i);
            Conexao()->ExecSQL(QStringLiteral("UPDATE NOTA_COPIA SET SEQUEN = LPAD('%1', 10, ' '), NUMNOT = LPAD('%1', 6, ' ')").arg(seq));
            Conexao()->ExecSQL("INSERT INTO ZV_VEN SELECT * FROM NOTA_COPIA");
            // The DAV already has items 1 to 4, so the copies take 5 to 9. SEQIVE receives the
            // padded SEQUEN of the note just inserted: with i = 1, item 5 is billed by note 89611.
            Conexao()->ExecSQL(QStringLiteral("UPDATE ITEM_COPIA SET NUMITE = %1, ORDITE = %1, SEQIVE = LPAD('%2', 10, ' ')")
                                   .arg(4 + i)
                                   .arg(seq));
            Conexao()->ExecSQL("INSERT INTO ZV_IOR SELECT * FROM ITEM_COPIA");
        }
    }
    QString ImprimeDav8961(const QString& pdf)
    {
        // A new window and a new search for each print, so changes made to the database between
        // two calls are picked up.
        auto* j = Cria();
        Cliente(j, "001", "8961");
        Pesquisa(j);
        VaiPara(j, "O", "00008961");
        TImpressaoTeste o;
        o.pdf = pdf;
        EXPECT_GE(ImprimeRelatorioDaAcao([&] { j->btImprimir->click(); }, o), 1);
        j->close();
        return TextoPdf(pdf);
    }
};

TEST_F(ImpressaoDavDadosAlterados, TodasAsNotasETipoDeEntregaPelaConfiguracao)
{
    QTemporaryDir pasta;
    // Called once, ahead of the loop: the notes stay for both configurations.
    CincoNotasAMais();
    const struct {
        const char* enviarEntrega;
        bool coluna;
    } casos[] = {{"T", true}, {"F", false}};
    for (const auto& c : casos) {
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET ENVIAR_ENTREGA = '%1'").arg(QLatin1String(c.enviarEntrega)));
        const QString texto = ImprimeDav8961(pasta.filePath(QStringLiteral("dav_%1.pdf").arg(QLatin1String(c.enviarEntrega))));
        // The original note and its five copies. Looking for "8961 - N1 - 096" is a real check,
        // since "89611 - N1 - 096" does not contain it: the blank must come right after 8961.
        for (const char* nota : {"8961 - N1 - 096", "89611 - N1 - 096", "89612 - N1 - 096", "89613 - N1 - 096",
                                 "89614 - N1 - 096", "89615 - N1 - 096"})
            EXPECT_TRUE(texto.contains(QString::fromLatin1(nota))) << c.enviarEntrega << " " << nota;
        // The heading and its value are checked separately, so a column left without a title, or a
        // title left over an empty column, fails as well.
        EXPECT_EQ(texto.contains("Tipo de Entrega"), c.coluna) << c.enviarEntrega;
        EXPECT_EQ(texto.contains("Entrega Direta"), c.coluna) << c.enviarEntrega;
        EXPECT_TRUE(texto.contains("ETQ CAFE TORRADO 500G")) << "DESMAT with ESPMAT";
    }
}

// Takes away a database function the print preparation needs. The error must go to the log, with
// no message box and no report objects left behind, and the result must stay on screen.
TEST_F(ImpressaoDavDadosAlterados, FalhaAoPrepararVaiAoLogSemMensagem)
{
    // Earlier text is removed so that a match further down can only come from this run.
    QFile::remove(ArquivoLogErro());
    Conexao()->ExecSQL("ALTER FUNCTION RTF2TXT(TEXT) RENAME TO RTF2TXT_TESTE");
    auto* j = Cria();
    Cliente(j, "001", "8961");
    Pesquisa(j);
    VaiPara(j, "O", "00008961");
    mensagens.clear();
    j->btImprimir->click();
    // Restored before the first ASSERT, for the same reason as in the manifest test: an early exit
    // would leave the database without the function.
    Conexao()->ExecSQL("ALTER FUNCTION RTF2TXT_TESTE(TEXT) RENAME TO RTF2TXT");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    QFile log(ArquivoLogErro());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // PostgreSQL folds unquoted names to lower case in its errors, hence the comparison without
    // regard to case.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("rtf2txt", Qt::CaseInsensitive));
    // allWidgets also includes child and hidden widgets, so a report window that was merely hidden
    // instead of destroyed is caught.
    for (QWidget* w : QApplication::allWidgets()) {
        EXPECT_EQ(qobject_cast<TFRMRELATORIOS*>(w), nullptr) << "no report window left";
        EXPECT_NE(w->objectName(), "frmImpMovDav") << "the report holder is freed";
    }
    EXPECT_TRUE(j->EmResultado());
}

// Starts the whole program instead of a lone window. It does not derive from the fixture above, so
// the filter helpers are not available and message texts arrive in the caixas list given to
// IniciaPrograma.
class HistoricoOrcamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

// Shows that both windows sit inside the program's MDI area, which the other tests cannot see
// because they create the window without a parent.
TEST_F(HistoricoOrcamentoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    QAction* item = principal->ItemMenu(QStringLiteral("Parceiro > Movimentação de DAV"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    // The cast gives null when the form is absent or of another class, so the ASSERT covers both
    // cases before j is used.
    auto* j = qobject_cast<TfrmHistoricoOrcamento*>(principal->LocalizaFormulario(QStringLiteral("frmHistoricoOrcamento")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_EQ(j->windowTitle(), "Movimentação de DAV - PAF/ECF Requisito XXVI");
    Escolhe(j->cbFilCli, j->cbFilCli->findData("001"));
    DigitaESai(j->edCodCli, "8961");
    j->btPesquisar->click();
    EXPECT_TRUE(j->EmResultado()) << caixas.join(" | ").toStdString();
    // A linked note opens as an MDI child of the program.
    j->Dm()->qrOrcamento->Locate(QStringList{"TIPPED", "NUMPED"}, QVariantList{"O", "00008961"});
    j->btConsultaNota->click();
    ZVPrograma::Espera(50);
    ASSERT_NE(FrmConNot, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(FrmConNot->parentWidget()), nullptr);
    EXPECT_EQ(FrmConNot->DBNOMCLI->text(), "RENATA");
}
