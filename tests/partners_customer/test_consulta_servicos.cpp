// "Consulta de Serviços Adicionais" driven offscreen over the demo's three services sold (a
// budget item of JOAO, a cancelled sale item of MARIANA, an outside receipt): the union of
// the origins with status, type, customer and plain notes, the change log following the
// current row, the DAV number padded, the slow-search question and the search checks.
#include "ZVCGrade.h"
#include "ZVDLCSAV.h"
#include "ZVFAchaBase.h"
#include "ZVFLCSAV.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace {

// Drives the additional-services search window against the test database and compares what it
// lists with known rows. Each test ticks filter boxes, fills their fields, clicks bt_Pesquisar and
// reads the result through Linhas(); between searches that found rows, bt_Desfaz takes the window
// back to search mode. Messages raised on the way reach a handler that sorts them into mensagens
// and perguntas and answers questions with resposta, so resposta has to be set before the click.
// Filters stay ticked from one search to the next until the test unticks them.
class ConsultaServicos : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // A tipo of 3 or more counts as a question and gets the answer held in resposta; anything
        // below is recorded and acknowledged. The int cast keeps both returns of one type, which a
        // lambda without a declared return type requires.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            return int(idOK);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // Built before the window, which receives a plain pointer to it.
        dm = std::make_unique<TdmConsultaServicosAdicionais>(nullptr, Conexao());
        janela = new TfrmConsultaServicosAdicionais(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // The window goes first, while dm still exists, because it was given a plain pointer to
        // it. If the window is already gone the QPointer is null and the delete does nothing.
        delete janela.data();
        // Objects released with deleteLater wait for an event loop that the test does not run, so
        // their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handler captures this fixture and must be removed before the fixture dies, or a
        // later message would write into destroyed lists.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    TZQuery& Q() { return *dm->qrDin_ConsultaSAV; }
    // "origin|document|situation|customer" of every row in order.
    QStringList Linhas()
    {
        // A closed query gives an empty list. Otherwise the walk uses the query's own cursor and
        // ends on the first row, so a test that needs another current row has to move there after
        // this call.
        QStringList r;
        if (!Q().Active())
            return r;
        for (Q().First(); !Q().Eof(); Q().Next())
            r << QStringList{Q().FieldByName("VIRTUAL").AsString(), Q().FieldByName("CHAVE").AsString(),
                             Q().FieldByName("SITUACAO").AsString(), Q().FieldByName("NOMCLI").AsString()}
                     .join('|');
        Q().First();
        return r;
    }
    void Novembro()
    {
        // The box stays ticked after this call, so later searches in the same test are also
        // limited to these dates.
        janela->ck_Inclusao->setChecked(true);
        TfrmAchaBase::DefineDataDe(janela->dt_IncDe, QDate(2026, 11, 1));
        TfrmAchaBase::DefineDataDe(janela->dt_IncAte, QDate(2026, 11, 30));
    }
    std::unique_ptr<TdmConsultaServicosAdicionais> dm;
    QPointer<TfrmConsultaServicosAdicionais> janela;
    QStringList mensagens, perguntas;
    int resposta = idYes;
};

TEST_F(ConsultaServicos, TresOrigensComSituacaoClienteNotasELog)
{
    Novembro();
    janela->bt_Pesquisar->click();
    ASSERT_TRUE(janela->Mostrando()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->bt_Pesquisar->isEnabled());
    // The R row ends in an empty field: a service without a customer must still be listed.
    EXPECT_EQ(Linhas(), (QStringList{"R|001/AV-77|Ativo|", "V|001/  5310-2|Cancelado|MARIANA", "O|001/00000790-1|Ativo|JOAO"}));
    // The third row is the O one. Its value is read with DisplayText because the check is on the
    // formatted text, with a decimal comma.
    Q().Last();
    EXPECT_EQ(Q().FieldByName("ORIGEM").AsString(), "Orçamento");
    EXPECT_EQ(Q().FieldByName("DESSAD").AsString(), "Garantia estendida");
    EXPECT_EQ(Q().FieldByName("OBSERV").AsString(), "Cliente pediu contato por telefone");
    EXPECT_EQ(Q().FieldByName("VALSAD").DisplayText(), "49,90");

    // The log follows the current row, newest first.
    TZQuery& log = *dm->qr_LogSAV;
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.FieldByName("SEQSAV").AsString(), "       901");
    // Row numbers start at 1, so this is the cancelled sale. Only the main query is moved; the log
    // has to reload by itself, going from one entry to two.
    Q().SetRecNo(2);
    ASSERT_EQ(log.RecordCount(), 2);
    EXPECT_TRUE(log.FieldByName("MSGLOG").AsString().startsWith("Situação: Ativo -> Cancelado")) << log.FieldByName("MSGLOG").AsString().toStdString();
    EXPECT_EQ(log.FieldByName("NOMUSU").AsString(), "Operador de Caixa");
    log.Next();
    EXPECT_TRUE(log.FieldByName("MSGLOG").AsString().startsWith("Serviço incluído"));

    janela->bt_Desfaz->click();
    EXPECT_FALSE(janela->Mostrando());
    EXPECT_FALSE(Q().Active());
}

TEST_F(ConsultaServicos, FiltrosDeOrigemParceiroEDav)
{
    // DAV typed short: padded with zeros; a sale filter as well finds nothing.
    janela->ck_DAV->setChecked(true);
    janela->cb_DAV_CODFIL->setCurrentIndex(janela->cb_DAV_CODFIL->findData("001"));
    ZVControles::Digita(janela->cd_DAV_NUMPED, "790");
    EXPECT_EQ(janela->cd_DAV_NUMPED->text(), "00000790");
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"O|001/00000790-1|Ativo|JOAO"});
    janela->bt_Desfaz->click();
    // An item number missing leaves its place in the document empty; the rest still shows.
    // (Written around the log's trigger, which would add a change line.)
    const auto numite = [](const char* valor) {
        // The replica role keeps ordinary triggers from firing and needs a privileged user, hence
        // the superuser helper. The value is placed as bare SQL, so NULL arrives as the keyword
        // and 1 as a number.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET session_replication_role = replica; UPDATE zelvar.zv_sav SET NUMITE = %1 "
                                                        "WHERE NUMPED = '00000790'; SET session_replication_role = DEFAULT;")
                                             .arg(QLatin1String(valor)));
    };
    numite("NULL");
    janela->bt_Pesquisar->click();
    // Restored right after the search: the rows are already fetched, so Linhas() still shows the
    // missing number while the table has its value back.
    numite("1");
    EXPECT_EQ(Linhas(), QStringList{"O|001/00000790-|Ativo|JOAO"});
    janela->bt_Desfaz->click();
    // The DAV box is still ticked, so both filters apply together and no row can meet them.
    janela->ck_Venda->setChecked(true);
    ZVControles::Digita(janela->ed_NUMNOT, "5310");
    // Padded with spaces to six characters, not with zeros like the DAV number.
    EXPECT_EQ(janela->ed_NUMNOT->text(), "  5310");
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Nenhum registro satisfaz a condição."});
    // A search without rows leaves the window in search mode, so the next one needs no bt_Desfaz
    // before it.
    janela->ck_DAV->setChecked(false);
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"V|001/  5310-2|Cancelado|MARIANA"});
    janela->bt_Desfaz->click();
    janela->ck_Venda->setChecked(false);

    // A partner filter leaves out the outside receipt (no customer).
    janela->ck_Parceiro->setChecked(true);
    janela->cd_FILCLI->setCurrentIndex(janela->cd_FILCLI->findData("001"));
    ZVControles::Digita(janela->cd_CODCLI, "7");
    EXPECT_EQ(janela->cd_CODCLI->text(), "     7");
    EXPECT_EQ(janela->ed_NOMCLI->text(), "JOAO SILVA");
    Novembro();
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"O|001/00000790-1|Ativo|JOAO"});
    janela->bt_Desfaz->click();

    // Typed codes with quotes go in bound.
    janela->ck_Parceiro->setChecked(false);
    janela->ck_NumSer->setChecked(true);
    janela->ed_NUMSER->setText("SN'0002");
    // The earlier no-rows message is still in the list and would spoil the exact comparison.
    mensagens.clear();
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Nenhum registro satisfaz a condição."});
    janela->ed_NUMSER->setText("SN-0002");
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"V|001/  5310-2|Cancelado|MARIANA"});
}

TEST_F(ConsultaServicos, BuscaDemoradaEChecagensNaOrdem)
{
    janela->ck_Venda->setChecked(true);
    janela->cb_FILVEN->setCurrentIndex(janela->cb_FILVEN->findData("001"));
    janela->ed_CODSER->setText("1");
    janela->ed_NUMECF->setText("001");
    // A refused question must leave the window in search mode; the same click answered with yes
    // runs the search.
    resposta = idNo;
    janela->bt_Pesquisar->click();
    EXPECT_EQ(perguntas, QStringList{"Essa pesquisa fará uma busca demorada. Deseja continuar?"});
    EXPECT_FALSE(janela->Mostrando());
    resposta = idYes;
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), QStringList{"V|001/  5310-2|Cancelado|MARIANA"});
    janela->bt_Desfaz->click();
    janela->ck_Venda->setChecked(false);

    // Pairs a filter box with the message expected when it is ticked alone and its value is
    // missing. The entries point into the open window, so the table is built inside the test.
    struct Caso {
        QCheckBox* caixa;
        QString mensagem;
    } casos[] = {
        {janela->ck_Parceiro, "Informe o código do parceiro."},
        {janela->ck_DAV, "Informe o código do DAV."},
        {janela->ck_Avulso, "Informe o código avulso."},
        {janela->ck_NumSer, "Informe o número de série do produto vinculado."},
        {janela->ck_NumSeq, "Informe o número sequencial do contrato."},
        {janela->ck_Valor, "Informe o valor do seguro final."},
    };
    janela->cd_FILCLI->setCurrentIndex(0);
    janela->cb_DAV_CODFIL->setCurrentIndex(0);
    for (const Caso& c : casos) {
        mensagens.clear();
        c.caixa->setChecked(true);
        janela->bt_Pesquisar->click();
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        // Unticked so that the next case has a single active filter and is not stopped by this
        // one's check.
        c.caixa->setChecked(false);
    }
    mensagens.clear();
    janela->ck_Valor->setChecked(true);
    janela->ed_ValorDe->setText("50");
    janela->ed_ValorAte->setText("40,5");
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"O valor do seguro inicial não pode ser maior que o final."});
    mensagens.clear();
    // The range 40 to 120 takes in the budget item's 49,90. The limits must be compared as
    // numbers, since as text "40" sorts after "120".
    janela->ed_ValorDe->setText("40");
    janela->ed_ValorAte->setText("120");
    janela->bt_Pesquisar->click();
    EXPECT_EQ(Linhas(), (QStringList{"V|001/  5310-2|Cancelado|MARIANA", "O|001/00000790-1|Ativo|JOAO"}));
    janela->bt_Desfaz->click();
    janela->ck_Valor->setChecked(false);
    mensagens.clear();
    // The limits are still typed in, but with their box unticked they do not count as a filter.
    janela->bt_Pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"É necessário pelo menos um filtro para a pesquisa."});
}

} // namespace
