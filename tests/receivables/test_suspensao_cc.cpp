// "Suspensão de Lançamentos em Conta Corrente": the status rules of an entry and the search
// checks as tables; the window driven offscreen as the finance staff use it (find a
// customer's entries, suspend and release them, each refused change with its text, the limit
// flag, save) with the rows read back from the server; a failed save writing nothing; and
// both current-account windows opened from the started program's menu.
#include "ZVDSUSPCC.h"
#include "ZVFALACCC.h"
#include "ZVFPRINC.h"
#include "ZVFSUSPCC.h"
#include "ZVFVisLctos.h"
#include "ZVTContaCorrente.h"
#include "ZVTesteGrades.h"
#include "ZVTestePrograma.h"
#include "ZVUContaCorrente.h"
#include "ZVUInicioPrograma.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace ZVContaCorrenteTeste;
using namespace ZVControles;

// The four rules in their order: the first that applies speaks.
TEST(RegrasSuspensaoCC, MudancaDeSituacao)
{
    const QString soSuspenso = QStringLiteral("Você só pode alterar para Suspenso.");
    const QString fatura = QStringLiteral("Você não pode alterar este lançamento para Fatura.");
    const QString faturados = QStringLiteral("Você não pode Suspender lançamentos já faturados.");
    const QString suspensoOuAberto = QStringLiteral("Você só pode alterar para Suspenso ou Aberto.");
    struct Caso {
        const char* de;
        const char* para;
        bool faturado;
        QString recusa;
    } casos[] = {
        {"P", "S", false, ""},
        {"P", "A", false, soSuspenso},
        {"P", "F", false, soSuspenso}, // rule 1 before rule 2
        {"P", "A", true, ""},
        {"A", "F", false, fatura},
        {"S", "F", false, fatura},
        {"F", "F", true, ""},
        {"A", "S", true, faturados},
        {"A", "S", false, ""},
        {"A", "P", false, suspensoOuAberto},
        {"S", "A", false, ""},
        {"S", "P", false, ""}, // a suspended entry is not held by rule 4
        {"A", "P", true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.de) + " -> " + c.para + (c.faturado ? " faturado" : ""));
        EXPECT_EQ(RecusaMudancaSituacao(QLatin1String(c.de), QLatin1String(c.para), c.faturado), c.recusa);
    }
}

TEST(RegrasSuspensaoCC, CelulasEditaveis)
{
    const Currency credito(10), debito(-10);
    struct Caso {
        const char* situacao;
        bool faturado;
        Currency valor;
        bool situacaoEditavel, limiteEditavel;
    } casos[] = {
        {"A", true, debito, true, false},  {"S", false, debito, true, true},   {"P", false, credito, true, false},
        {"P", true, credito, false, false}, {"P", false, debito, false, false}, {"P", false, Currency(), false, false},
        {"F", false, credito, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.situacao) + (c.faturado ? " faturado " : " ") + c.valor.ParaTexto().toStdString());
        EXPECT_EQ(SituacaoEditavel(QLatin1String(c.situacao), c.faturado, c.valor), c.situacaoEditavel);
        EXPECT_EQ(LimiteEditavel(QLatin1String(c.situacao)), c.limiteEditavel);
    }
}

// Each check in its order: with two faults, the earlier one speaks.
TEST(RegrasSuspensaoCC, VerificacoesDaPesquisa)
{
    const QDate d1(2024, 5, 10), d2(2024, 5, 1);
    struct Caso {
        const char* nome;
        std::function<void(TCriteriosSuspensaoCC&)> muda;
        QString mensagem;
    } casos[] = {
        {"nada marcado", [](TCriteriosSuspensaoCC&) {}, ""},
        {"datas invertidas antes da filial",
         [&](TCriteriosSuspensaoCC& c) {
             c.desde = c.ate = c.filial = true;
             c.dataDesde = d1;
             c.dataAte = d2;
         },
         "Data inicial não pode ser maior que a final."},
        {"filial", [](TCriteriosSuspensaoCC& c) { c.filial = true; }, "Selecione uma filial."},
        {"situação antes do tipo",
         [](TCriteriosSuspensaoCC& c) {
             c.situacao = true;
             c.tipo = true;
         },
         "Selecione uma situação."},
        {"tipo", [](TCriteriosSuspensaoCC& c) { c.tipo = true; }, "Selecione uma conta corrente."},
        {"cliente sem código",
         [](TCriteriosSuspensaoCC& c) {
             c.cliente = true;
             c.filcli = QStringLiteral("001");
         },
         "Preencha corretamente os dados do cliente."},
        {"sem data inicial", [](TCriteriosSuspensaoCC& c) { c.desde = true; }, "Defina uma data inicial."},
        {"sem data final", [&](TCriteriosSuspensaoCC& c) { c.ate = true; }, "Defina uma data final."},
        {"faturamento", [](TCriteriosSuspensaoCC& c) { c.faturamento = true; }, "Selecione o tipo de Faturamento."},
        {"caixas desmarcadas não contam",
         [](TCriteriosSuspensaoCC& c) {
             c.dataDesde = QDate(2024, 5, 10);
             c.dataAte = QDate(2024, 5, 1);
         },
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCriteriosSuspensaoCC k;
        c.muda(k);
        EXPECT_EQ(VerificaCriteriosSuspensao(k), c.mensagem);
    }
}

// ------------------------------------------------------------------ the window

namespace {

class JanelaSuspensao : public Base {
public:
    void SetUp() override
    {
        Base::SetUp();
        dm = std::make_unique<TdmSuspCC>(nullptr, Conexao());
        janela = new TFrmSuspCC(nullptr, dm.get());
        Ativa(janela);
    }
    void TearDown() override
    {
        if (janela) {
            dm->FechaPesquisa();
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        Base::TearDown();
    }
    // The customer 001/7701 typed and looked up, every status, then F4.
    void PesquisaCliente()
    {
        janela->chkcliente->click();
        Escolhe(janela->cbfilcli, janela->cbfilcli->findData(QStringLiteral("001")));
        DigitaESai(janela->cdcliente, QStringLiteral("7701"));
        ASSERT_EQ(janela->edNomCli->text(), "POSTO TESTE") << Mensagens().toStdString();
        Tecla(janela->cdcliente, Qt::Key_F4);
        ASSERT_TRUE(dm->qrDin_Lancamentos->Active()) << Mensagens().toStdString();
    }
    int Linha(int n) { return LinhaDe(dm->qrDin_Lancamentos, n); }
    QString Situacao(int n)
    {
        TZQuery* q = dm->qrDin_Lancamentos;
        return q->ValorLinha(Linha(n), q->IndiceCampo(QStringLiteral("STATUS"))).toString();
    }
    // Chooses a status in the entry's "Situação" cell as a person does.
    void MudaSituacao(int n, const char* situacao)
    {
        ASSERT_TRUE(DigitaNaCelula(janela->gdLancamentos, Linha(n), QStringLiteral("STATUS"), QLatin1String(situacao)))
            << "status of " << n << " locked";
    }

    std::unique_ptr<TdmSuspCC> dm;
    QPointer<TFrmSuspCC> janela;
};

} // namespace

// A customer's entries are suspended and released, each refused change says why and leaves
// the row as it was, the limit flag follows the status; "OK" writes only what changed.
TEST_F(JanelaSuspensao, SuspendeLiberaERecusaComOTexto)
{
    PesquisaCliente();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    // Every status of the customer, by operation date; the other customer's entry left out.
    EXPECT_EQ(dm->qrDin_Lancamentos->RecordCount(), 7);
    EXPECT_EQ(Linha(1), 0);
    EXPECT_EQ(Linha(3), -1);
    EXPECT_FALSE(janela->chkcliente->isEnabled());
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_EQ(ZVGrades::GradesIlegiveis(janela), QStringList());
    TZQuery* q = dm->qrDin_Lancamentos;
    EXPECT_EQ(q->ValorLinha(Linha(2), q->IndiceCampo("OPECCC")).toString(), "ECF 001 Op. 7701/2 03/01/2020 -80,00");
    EXPECT_EQ(q->ValorLinha(Linha(1), q->IndiceCampo("OPECCC")).toString(), "");
    TZGrade* g = janela->gdLancamentos;

    // An open entry not billed is suspended; its limit flag opens and is unticked.
    EXPECT_FALSE(CelulaAberta(g, Linha(1), QStringLiteral("ATULIM")));
    MudaSituacao(1, "S");
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_TRUE(CelulaAberta(g, Linha(1), QStringLiteral("ATULIM")));
    ClicaCelula(g, Celula(g, Linha(1), QStringLiteral("ATULIM")));
    // A suspended one goes back to open: its limit flag is set again and locked.
    MudaSituacao(6, "A");
    EXPECT_FALSE(CelulaAberta(g, Linha(6), QStringLiteral("ATULIM")));
    // A paid credit not billed may only be suspended.
    MudaSituacao(4, "A");
    MudaSituacao(4, "S");
    // Refused: a billed open entry suspended; an open one paid; any one made an invoice.
    MudaSituacao(5, "S");
    MudaSituacao(2, "P");
    MudaSituacao(2, "F");
    EXPECT_EQ(mensagens, QStringList({"Aviso: Você só pode alterar para Suspenso.",
                                      "Aviso: Você não pode Suspender lançamentos já faturados.",
                                      "Aviso: Você só pode alterar para Suspenso ou Aberto.",
                                      "Aviso: Você não pode alterar este lançamento para Fatura."}));
    EXPECT_EQ(Situacao(5), "A");
    EXPECT_EQ(Situacao(2), "A");
    EXPECT_EQ(Situacao(4), "S");
    // A paid entry that is billed and the invoice's entry cannot be touched at all.
    EXPECT_FALSE(CelulaAberta(g, Linha(7), QStringLiteral("STATUS")));
    EXPECT_FALSE(CelulaAberta(g, Linha(8), QStringLiteral("STATUS")));
    EXPECT_FALSE(CelulaAberta(g, Linha(1), QStringLiteral("VLRLAN")));

    mensagens.clear();
    Tecla(g, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(dm->qrDin_Lancamentos->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    const char* cols = "STATUS || ATULIM || VLRLAN || COALESCE(FILFAT, '-')";
    EXPECT_EQ(Lancamento(1, cols), "SF-100.00-");
    EXPECT_EQ(Lancamento(6, cols), "AT-30.00-");
    EXPECT_EQ(Lancamento(4, cols), "ST40.00-");
    EXPECT_EQ(Lancamento(5, cols), "AT-50.00001");
    EXPECT_EQ(Lancamento(2, cols), "AT-80.00-");
    EXPECT_FALSE(Conexao()->InTransaction());
}

// The status box unticked adds no condition, whatever its greyed list still shows; a billing
// choice and a date range narrow the list; an empty search keeps the filters usable.
TEST_F(JanelaSuspensao, FiltrosDaPesquisa)
{
    janela->chkcliente->click();
    Escolhe(janela->cbfilcli, janela->cbfilcli->findData(QStringLiteral("001")));
    DigitaESai(janela->cdcliente, QStringLiteral("7701"));
    janela->chkStatus->click();
    EXPECT_EQ(janela->cbSituacao->currentData().toString(), "AS") << "ticking the box chooses Aberto/Suspenso";
    janela->btPesquisar->click();
    ASSERT_TRUE(dm->qrDin_Lancamentos->Active()) << Mensagens().toStdString();
    EXPECT_EQ(dm->qrDin_Lancamentos->RecordCount(), 4) << "open and suspended";
    janela->btCancelar->click();

    janela->chkStatus->click();
    EXPECT_FALSE(janela->cbSituacao->isEnabled());
    janela->ch_Fatura->click();
    Escolhe(janela->cb_Fatura, 1);
    janela->btPesquisar->click();
    ASSERT_TRUE(dm->qrDin_Lancamentos->Active()) << Mensagens().toStdString();
    EXPECT_EQ(dm->qrDin_Lancamentos->RecordCount(), 3) << "billed, of any status";
    janela->btCancelar->click();

    janela->ChkRlzDesde->click();
    janela->DtRlzDesde->setDate(QDate(2020, 1, 10));
    janela->btPesquisar->click();
    EXPECT_FALSE(dm->qrDin_Lancamentos->Active());
    EXPECT_EQ(mensagens, QStringList{"Zelvar Merkanto Tarvix: Nenhum item satisfaz a condição de pesquisa!"});
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(janela->DtRlzDesde->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled());

    // A date box ticked and left blank is not a date.
    mensagens.clear();
    janela->ChkRlzAte->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Defina uma data final."});
    // The customer filter without a code, and a type box without a type: the first check speaks.
    mensagens.clear();
    janela->chkTipoConta->click();
    Substitui(janela->cdcliente, QString());
    Sai(janela->cdcliente);
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Selecione uma conta corrente."});
}

// A save that fails on one entry writes none of the others, tells why and closes the list.
TEST_F(JanelaSuspensao, GravacaoQueFalhaNaoGravaNada)
{
    PesquisaCliente();
    MudaSituacao(1, "S");
    MudaSituacao(6, "A");
    Executa(QStringLiteral(
        "CREATE OR REPLACE FUNCTION TT_RECUSA_CCC() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'lançamento bloqueado'; END $$ "
        "LANGUAGE plpgsql; CREATE TRIGGER TT_RECUSA_CCC BEFORE UPDATE ON ZV_CCC FOR EACH ROW WHEN (NEW.SEQUEN = '    770106') "
        "EXECUTE FUNCTION TT_RECUSA_CCC();"));
    janela->btOK->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Problema na gravação. Erro: ")) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].contains("lançamento bloqueado")) << Mensagens().toStdString();
    EXPECT_EQ(Lancamento(1, "STATUS || ATULIM"), "AT");
    EXPECT_EQ(Lancamento(6, "STATUS || ATULIM"), "SF");
    EXPECT_FALSE(dm->qrDin_Lancamentos->Active());
    EXPECT_FALSE(Conexao()->InTransaction());
}

// Closing with changes asks: Cancel keeps the window and the changes, Yes saves them.
TEST_F(JanelaSuspensao, FecharComAlteracoesPergunta)
{
    PesquisaCliente();
    MudaSituacao(2, "S");
    respostas = {idCancel};
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens.last(), "Aviso: Foram alterados dados.Deseja gravar as alterações antes de sair da tela?");
    EXPECT_EQ(Situacao(2), "S");
    respostas = {idYes};
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(Lancamento(2, "STATUS"), "S");
}

// "Financeiro" shows the current entry's financial entries (origin CCC).
TEST_F(JanelaSuspensao, FinanceiroDoLancamento)
{
    QString chamada;
    DefineVisualizacaoFinanceiro([&](const QString& o, const QString& f, const QString& s, const QString& p, const QString& sp) {
        chamada = o + '|' + f + '|' + s + '|' + p + '|' + sp;
    });
    PesquisaCliente();
    dm->qrDin_Lancamentos->SetRecNo(Linha(2) + 1);
    janela->btFinanceiro->click();
    DefineVisualizacaoFinanceiro(nullptr);
    EXPECT_EQ(chamada, "CCC|001|" + Seq(2) + "||");
}

// ------------------------------------------------------------------ in the started program

namespace {

using ZVPrograma::Espera;

class ContaCorrenteNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

// Both windows open from "A Receber > Conta Corrente" on their start-up data modules, and
// search the demo's entries through the session's connection.
TEST_F(ContaCorrenteNoPrograma, AbremPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmSuspCC, nullptr) << "made at start-up";

    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Suspensão"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), "Suspender Lançamento");
    item->trigger();
    Espera(50);
    auto* s = qobject_cast<TFrmSuspCC*>(principal->LocalizaFormulario(QStringLiteral("frmSuspCC")));
    ASSERT_NE(s, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(s->Dm(), dmSuspCC);
    EXPECT_EQ(s->windowTitle(), "Suspensão de Lançamentos em Conta Corrente");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(s->parentWidget()), nullptr);
    s->chkcliente->click();
    Escolhe(s->cbfilcli, s->cbfilcli->findData(QStringLiteral("002")));
    DigitaESai(s->cdcliente, QStringLiteral("8912"));
    s->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(dmSuspCC->qrDin_Lancamentos->RecordCount(), 2);

    item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Alterar Lançamento"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* a = qobject_cast<TfrmAlaCcc*>(principal->LocalizaFormulario(QStringLiteral("frmAlaCcc")));
    ASSERT_NE(a, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(a->windowTitle(), "Alteração de Lançamentos em Conta Corrente");
    a->ch_Placas->click();
    DigitaESai(a->ed_Placas, QStringLiteral("sra1a11"));
    a->bt_Pesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(a->Filtrando());
    EXPECT_EQ(a->gd_Ccc->DataSet()->RecordCount(), 3) << "the demo's entries with those plates";
}
