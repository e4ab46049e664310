// The promotions window driven offscreen as a person uses it, over promotions of a shirt
// (PRM-1 blue, PRM-2 green, lots) and a cap (PRM-3, department 3, class 5): the search's
// messages in order, each filter as a case on the real server (by reference too), both
// orderings, the lot only when active, removed rows and rows without their user left out,
// the plan choice kept for the next window, "Novo", the red rows, the close question, and the
// window opened from the menu of the started program.
#include "ZVCGrade.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarObject.h"
#include "ZvdPromo.h"
#include "ZvfPromo.h"
#include "ZVFCDCPM.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString. A failed comparison then shows the quoted text, and an empty string
// appears as "".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Fixture that owns a promotions data module and a real window over it. The rows are inserted once
// for the suite, while each test gets a new module, a new window and a cleared message record.
// Tests act on the window's controls, then read the result back through Precos (rows in grid
// order) and Mensagens (boxes shown). Since the rows are shared, a test that inserts into ZV_CPM
// has to delete what it added.
class JanelaPromocoes : public ZVDatabaseTest {
public:
    // This static method hides the base one, so the base has to be called by name, and first,
    // because Executa needs the s_banco it works on.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The normal prices set here are what the discounts are worked out from: 10 for PRM-1 in
        // table 1, 11 in table 2, 12 for PRM-2 and 0 for PRM-3. The two updates of ZV_PLA must
        // stay in this order: the first makes every plan valid, and the second then ends RENEG 100
        // days ago.
        Executa(
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, "
            "VALCON, FILMAR, CODMAR, ITEMAR, DEPART, CLASS1, USALOT) VALUES "
            "('001', '099301', 'PRM CAMISA', 'PRM CAMISA', 'MALHA', 'PRMB-1', '0', 'T', 1, 1, 'PC', 0, '001', '     9', 1, 2, 1, 'T'),"
            "('001', '099302', 'PRM BONE', 'PRM BONE', 'ABA', 'PRMB-2', '0', 'T', 1, 1, 'PC', 0, NULL, NULL, NULL, 3, 5, 'F');"
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES "
            "('001', '099301', 0, 0, 'PRM-1', '001', 1, 'AZUL', 'P'),"
            "('001', '099301', 1, 0, 'PRM-2', '001', 1, 'VERDE', 'M'),"
            "('001', '099302', 0, 0, 'PRM-3', '001', 1, 'UNICA', 'U');"
            "INSERT INTO TD_CL1 (CODTAB, CLASS1, CL1ATI) VALUES (5, 'PRM ORIGEM', 'T') ON CONFLICT DO NOTHING;"
            "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES "
            "('001', '099301', 0, 0, '001', 1, 10, 1), ('001', '099301', 0, 0, '001', 2, 11, 1),"
            "('001', '099301', 1, 0, '001', 1, 12, 1), ('001', '099302', 0, 0, '001', 1, 0, 1);"
            "INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, LOTATI) VALUES "
            "('001', 'PRML1', '001', '099301', 0, 0, '001', '     8', 'L-77', 'T'),"
            "('001', 'PRML2', '001', '099301', 0, 0, '001', '     8', 'L-88', 'F');"
            "UPDATE ZV_CFG SET CLASS1 = 'Origem', CLASS2 = NULL, CLASS3 = NULL, CLASS4 = NULL;"
            "UPDATE ZV_PLA SET DATMIN = TIMESTAMP '1900-01-01', DATMAX = TIMESTAMP '2999-12-31';"
            "UPDATE ZV_PLA SET DATMAX = CURRENT_DATE - 100 WHERE APEPGT = 'RENEG';");
        // The promotions, one price each (so a list of prices tells which were found):
        //  8    PRM-1 varejo, AVISTA, branch 001, lot L-77, GERENTE
        //  9    PRM-2 varejo, no plan, no branch, expired, GERENTE
        //  7    PRM-3 varejo, DESAT (deactivated plan), branch 002, CAIXA
        //  6.5  PRM-1 atacado, 3060, no branch, inactive lot L-88, GERENTE, starting in 20 days
        //  5    PRM-3 varejo, removed (both dates 01/01/1900)
        //  4    PRM-3 varejo, a user missing from ZV_USU
        //  3    PRM-2 varejo, RENEG (a plan out of validity), GERENTE
        const auto promocao = [](const char* codmat, int cor, int tabela, const char* plano, double preco, const char* ini,
                                 const char* fim, const char* usuario, const char* filial, const char* lote) {
            // The price row's number is looked up by the SELECT, so a product, colour and table
            // with no row in ZV_PRE inserts nothing and raises no error. The arg calls fill the
            // lowest markers left, so their order must follow %1 to %12. The dates go in unquoted
            // as SQL expressions, which keeps them relative to the day of the run, while the user
            // is quoted with its leading blanks.
            Executa(QString("INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, FILPGT, CODPGT, PRECOP, DATINI, DATVAL, FILUSU, CODUSU, "
                            "FILPRO, FILLOT, SEQLOT) "
                            "SELECT '001', PRE.FILPRE, PRE.SEQUEN, %1, %2, %3, %4, %5, '001', '%6', %7, %8, %9 FROM ZV_PRE PRE "
                            "WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '%10' AND PRE.CODCOR = %11 AND PRE.CODPRE = %12")
                        .arg(plano ? "'001'" : "NULL", plano ? QString("'%1'").arg(plano) : QString("NULL"))
                        .arg(preco)
                        .arg(ini, fim, usuario, filial ? QString("'%1'").arg(filial) : QString("NULL"),
                             lote ? "'001'" : "NULL", lote ? QString("'%1'").arg(lote) : QString("NULL"))
                        .arg(codmat)
                        .arg(cor)
                        .arg(tabela));
        };
        promocao("099301", 0, 1, "001", 8, "CURRENT_DATE - 5", "CURRENT_DATE + 10", "  1", "001", "PRML1");
        promocao("099301", 1, 1, nullptr, 9, "NULL", "CURRENT_DATE - 3", "  1", nullptr, nullptr);
        promocao("099302", 0, 1, "004", 7, "NULL", "CURRENT_DATE + 5", "  2", "002", nullptr);
        // This one hangs on table 2, so its normal price is 11 and not 10. It is the only row of
        // that table here, which lets the price table filter single it out.
        promocao("099301", 0, 2, "002", 6.5, "CURRENT_DATE + 20", "CURRENT_DATE + 30", "  1", nullptr, "PRML2");
        promocao("099302", 0, 1, nullptr, 5, "DATE '1900-01-01'", "DATE '1900-01-01'", "  1", nullptr, nullptr);
        promocao("099302", 0, 1, nullptr, 4, "NULL", "CURRENT_DATE + 5", "XX", nullptr, nullptr);
        promocao("099301", 1, 1, "003", 3, "NULL", "CURRENT_DATE + 2", "  1", nullptr, nullptr);
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        // Boxes of a type below 3 get OK and leave the queue alone, so a test queues answers only
        // for the other types. Those take the next queued answer, or yes when the queue is empty.
        // The lambda holds this fixture's pointer, so TearDown has to remove it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
        });
        // A search saves the ticked plans in this section and the next window loads them. Without
        // the erase, one test's plans would narrow another test's search.
        TIniFile(ObtemArquivoIni()).EraseSection("PLANO");
        dm = std::make_unique<TdmPromocoes>();
        Abre();
    }
    // The order matters: the window closes while the answers are still in place and its data
    // module still exists, then the module goes, and the message hook is removed last.
    void TearDown() override
    {
        Fecha();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    void Abre()
    {
        // The window only borrows the module; the fixture keeps ownership, so the same module
        // serves each window a test opens in turn.
        janela = TfrmPromocoes::Cria(nullptr, dm.get());
        ASSERT_TRUE(janela);
        Ativa(janela);
    }
    // Closes without writing and can be called when the window is already gone. It replaces the
    // queued answers, so a test must set its own after calling this.
    void Fecha()
    {
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        // Deferred deletes normally wait for an event loop, which these tests don't run between
        // steps. Sending them here destroys the window at once and turns the pointer null before
        // another one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The search path travels in the same call as the statements, so the table names need no
    // schema prefix.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    TZQuery* Q() const { return dm->quPromocoes; }
    // The working set as the grid lists it: the promotional price of each row, in grid order.
    QString Precos() const
    {
        // Tells a closed set from an open one with no rows, which would give an empty string.
        if (!Q()->Active())
            return "fechado";
        QStringList r;
        // The number of rows comes from the grid's model and the values from the data set at the
        // same index, so a row the grid leaves out would shift or shorten the list. Going through
        // double drops trailing zeros, giving "6.5 8".
        for (int l = 0; l < janela->GridPromocoes->Modelo()->rowCount(); ++l)
            r << QString::number(Q()->ValorLinha(l, Q()->IndiceCampo("PRECOP")).toDouble());
        return r.join(' ');
    }
    QString Mensagens() const
    {
        QStringList r;
        for (const auto& m : mensagens)
            r << m.titulo + ": " + m.mensagem;
        return r.join(" | ");
    }
    static void Escolhe(QComboBox* c, const QString& texto)
    {
        // A missing text fails here, but the assertion leaves only this helper and the test goes
        // on with the old choice. The call below is qualified because the plain name would find
        // this member first; the tests qualify it for the same reason when they choose by index.
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        ZVControles::Escolhe(c, i);
    }

    // Every box shown since the last clear, in order. Tests clear it after opening a window, so
    // that only the boxes of the step under test are compared.
    QList<TMensagemMostrada> mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmPromocoes> dm;
    // A guarded pointer, because the window is destroyed after it closes. It turns null by itself,
    // which Fecha and the close test rely on.
    QPointer<TfrmPromocoes> janela;
};

// Runs searches that must end with exactly one message. The first case ticks both the reference
// and the basic reference, both empty, and expects only the reference's message, which fixes the
// order of the checks.
TEST_F(JanelaPromocoes, MensagensDaPesquisaNaOrdem)
{
    const QString aviso = "Aviso: ";
    // A null pagina means the case doesn't check which filter page is in front after the message.
    struct Caso {
        const char* nome;
        std::function<void(TfrmPromocoes*)> prepara;
        QString esperado;
        QWidget* (*pagina)(TfrmPromocoes*);
    };
    const QList<Caso> casos{
        {"referencia vazia", [](TfrmPromocoes* j) { j->ckReferencia->click(); j->ckRefBas->click(); },
         aviso + S("Entre com o código da referência!"), [](TfrmPromocoes* j) { return j->tsGrade; }},
        {"referencia basica vazia", [](TfrmPromocoes* j) { j->ckRefBas->click(); },
         aviso + S("Entre com o código da referência básica do produto!"), [](TfrmPromocoes* j) { return j->tsFiltros; }},
        {"filial sem escolha", [](TfrmPromocoes* j) { j->ckFilial->click(); }, aviso + S("Entre com o código da Filial!"), nullptr},
        {"nenhum filtro", [](TfrmPromocoes*) {},
         aviso + S("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa!"), nullptr},
        {"busca demorada recusada", [](TfrmPromocoes* j) { Substitui(j->edMarCon, "FORTE"); },
         aviso + S("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), nullptr},
        {"nada encontrado", [](TfrmPromocoes* j) { Substitui(j->edNomIni, "PRM XYZ"); },
         aviso + S("Nenhuma promoção foi encontrada para estes filtros!"), nullptr},
        {"texto com aspa", [](TfrmPromocoes* j) { Substitui(j->edNomIni, "PRM' OR '1'='1"); },
         aviso + S("Nenhuma promoção foi encontrada para estes filtros!"), nullptr},
    };
    for (const Caso& c : casos) {
        Fecha();
        Abre();
        mensagens.clear();
        // The no declines the slow search of the brand case, so that search must stop there with
        // no second message.
        respostas = {idNo};
        c.prepara(janela);
        janela->btPesquisar->click();
        EXPECT_EQ(Mensagens(), c.esperado) << c.nome;
        // The set must be closed after a search that ran and found nothing too, not only after one
        // that was refused.
        EXPECT_FALSE(Q()->Active()) << c.nome;
        EXPECT_TRUE(janela->ModoPesquisa() && janela->btNovo->isEnabled() && !janela->btOK->isEnabled()) << c.nome;
        if (c.pagina)
            EXPECT_EQ(janela->pcFiltros->currentWidget(), c.pagina(janela)) << c.nome;
    }
}

// Each case sets its filters on a new window and compares the prices found, in grid order. The
// removed 5 and the 4 with an unknown user stand in no expected list, although several filters
// match their product.
TEST_F(JanelaPromocoes, CadaFiltroNoServidor)
{
    // An empty precos means nothing should be found, and the loop then expects a closed set
    // instead of an empty one.
    struct Caso {
        const char* nome;
        std::function<void(JanelaPromocoes*, TfrmPromocoes*)> prepara;
        QString precos;
    };
    const auto ref = [](TfrmPromocoes* j, const char* r) {
        j->ckReferencia->click();
        Substitui(j->edReferencia, r);
    };
    const QList<Caso> casos{
        {"referencia", [ref](auto*, TfrmPromocoes* j) { ref(j, "PRM-1"); }, "6.5 8"},
        // Name, user and several plans do not apply with the reference; the brand, the
        // single plan and the branch do.
        {"referencia ignora nome usuario e planos", [ref](JanelaPromocoes* t, TfrmPromocoes* j) {
             ref(j, "PRM-1");
             Substitui(j->edNomIni, "ZZZ");
             j->ckUsuario->click();
             t->Escolhe(j->cbUsuario, "CAIXA");
             j->ckVariosPlanos->click();
             j->AlternaPlano(j->cbPlanos->findText("DESAT --> Desativado"));
         }, "6.5 8"},
        {"referencia com marca", [ref](auto*, TfrmPromocoes* j) { ref(j, "PRM-1"); Substitui(j->edMarIni, "ZZZ"); }, ""},
        {"referencia com um plano", [ref](JanelaPromocoes* t, TfrmPromocoes* j) {
             // PRM-1 has two promotions, 8 on AVISTA and 6.5 on 3060. The single plan still counts
             // beside the reference, so only 8 is left.
             ref(j, "PRM-1");
             j->ckUmPlano->click();
             t->Escolhe(j->cbPlano, "AVISTA");
         }, "8"},
        {"nome inicia", [](auto*, TfrmPromocoes* j) { Substitui(j->edNomIni, "PRM CAM"); }, "6.5 8 3 9"},
        {"nome contem a especificacao", [](auto*, TfrmPromocoes* j) { Substitui(j->edNomCon, "BONEABA"); }, "7"},
        {"nome com curinga", [](auto*, TfrmPromocoes* j) { Substitui(j->edNomIni, "PRM%ISA"); }, "6.5 8 3 9"},
        {"divisao inicia", [](auto*, TfrmPromocoes* j) { Substitui(j->edDivisao, "VER"); }, "3 9"},
        {"divisao somente", [](auto*, TfrmPromocoes* j) { j->rbDivSomente->click(); Substitui(j->edDivisao, "AZU"); }, ""},
        {"subdivisao inicia", [](auto*, TfrmPromocoes* j) { Substitui(j->edSubdivisao, "P"); }, "6.5 8"},
        {"produtor", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             j->ckProdutor->click();
             t->Escolhe(j->cbFilMar, j->cbFilMar->itemText(j->cbFilMar->findData("001")));
             // The product holds its maker as '     9', so a plain typed 9 has to end up matching
             // the padded code.
             DigitaESai(j->edCodMar, "9");
         }, "6.5 8 3 9"},
        {"departamento", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             j->ckDepto->click();
             ZVControles::Escolhe(j->cbDepto, j->cbDepto->findData("3"));
         }, "7"},
        {"classe", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             j->ckClasse1->click();
             ZVControles::Escolhe(j->cbClasse1, j->cbClasse1->findData("5"));
         }, "7"},
        {"usuario", [](JanelaPromocoes* t, TfrmPromocoes* j) { j->ckUsuario->click(); t->Escolhe(j->cbUsuario, "CAIXA"); }, "7"},
        {"um plano", [](JanelaPromocoes* t, TfrmPromocoes* j) { j->ckUmPlano->click(); t->Escolhe(j->cbPlano, "3060"); }, "6.5"},
        {"plano fora da validade", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             j->ckUmPlano->click();
             // The list marks the plan as Desativado because its last day passed 100 days ago, yet
             // it can still be chosen to find the promotions that use it.
             t->Escolhe(j->cbPlano, "RENEG --> Desativado");
         }, "3"},
        {"varios planos", [](auto*, TfrmPromocoes* j) {
             j->ckVariosPlanos->click();
             j->AlternaPlano(j->cbPlanos->findText("AVISTA"));
             j->AlternaPlano(j->cbPlanos->findText("DESAT --> Desativado"));
         }, "7 8"},
        {"tabela da lista", [](JanelaPromocoes* t, TfrmPromocoes* j) { j->ckTabela->click(); t->Escolhe(j->cbTabela, "Tabela atacado"); },
         "6.5"},
        {"referencia basica", [](auto*, TfrmPromocoes* j) { j->ckRefBas->click(); Substitui(j->edRefBas, "PRMB-2"); }, "7"},
        {"marca contem", [](auto*, TfrmPromocoes* j) { Substitui(j->edMarCon, "KING"); }, "6.5 8 3 9"},
        {"filial", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             j->ckFilial->click();
             ZVControles::Escolhe(j->cbFilial, j->cbFilial->findData("001"));
             // The name prefix keeps the search to this suite's products, so promotions already in
             // the database can't enter the list.
             Substitui(j->edNomIni, "PRM");
         }, "8"},
        {"sem filial", [](auto*, TfrmPromocoes* j) { j->ckSemFilial->click(); Substitui(j->edNomIni, "PRM"); }, "6.5 3 9"},
        {"sem filial ou a filial", [](JanelaPromocoes* t, TfrmPromocoes* j) {
             // The two boxes add up instead of narrowing each other: rows without a branch (6.5,
             // 3, 9) plus the one of branch 002 (7). The 8 belongs to branch 001 and stays out.
             j->ckSemFilial->click();
             j->ckFilial->click();
             ZVControles::Escolhe(j->cbFilial, j->cbFilial->findData("002"));
             Substitui(j->edNomIni, "PRM");
         }, "7 6.5 3 9"},
        {"ordem por referencia", [](auto*, TfrmPromocoes* j) {
             // The other lists put the cap before the shirt, by name. By reference PRM-3 comes
             // after PRM-1 and PRM-2, so the 7 moves to the end.
             ZVControles::Escolhe(j->cbOrdenacao, 1);
             Substitui(j->edNomIni, "PRM");
         }, "6.5 8 3 9 7"},
    };
    for (const Caso& c : casos) {
        Fecha();
        // Each case starts from no remembered plan choice (a search keeps it for the next window).
        TIniFile(ObtemArquivoIni()).EraseSection("PLANO");
        Abre();
        mensagens.clear();
        respostas.clear();
        c.prepara(this, janela);
        janela->btPesquisar->click();
        if (c.precos.isEmpty()) {
            EXPECT_EQ(Precos(), "fechado") << c.nome << " " << Mensagens().toStdString();
            continue;
        }
        EXPECT_EQ(Precos(), c.precos) << c.nome << " " << Mensagens().toStdString();
        EXPECT_FALSE(janela->ModoPesquisa()) << c.nome;
    }
}

// A promotion whose branch was left blank (not null) is still one without a defined branch.
TEST_F(JanelaPromocoes, FilialEmBrancoContaComoSemFilial)
{
    Executa("INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, PRECOP, DATVAL, FILUSU, CODUSU, FILPRO) "
            "SELECT '001', PRE.FILPRE, PRE.SEQUEN, 2.5, CURRENT_DATE + 5, '001', '  1', '' FROM ZV_PRE PRE "
            "WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '099302' AND PRE.CODPRE = 1");
    // Runs even if an assertion ends the test early. The row would otherwise stay for the whole
    // suite and add 2.5 to the lists other tests expect.
    const auto apaga = qScopeGuard([] { Executa("DELETE FROM ZV_CPM WHERE PRECOP = 2.5"); });
    janela->ckSemFilial->click();
    Substitui(janela->edNomIni, "PRM");
    janela->btPesquisar->click();
    EXPECT_EQ(Precos(), "2.5 6.5 3 9") << Mensagens().toStdString();
    Fecha();
    Abre();
    janela->ckSemFilial->click();
    janela->ckFilial->click();
    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData("002"));
    Substitui(janela->edNomIni, "PRM");
    janela->btPesquisar->click();
    // The 7 joins through branch 002. Both it and 2.5 are cap rows, so they come before the
    // shirt's, and the list is not sorted by price.
    EXPECT_EQ(Precos(), "7 2.5 6.5 3 9") << Mensagens().toStdString();
}

TEST_F(JanelaPromocoes, ValidadeInicialOuFinal)
{
    // First day in the coming month, or last day before today: 6.5 and 9 (the demo's own
    // expired promotion is left out by the name).
    Substitui(janela->edNomIni, "PRM");
    // The start and end limits are put on different conditions, 0 and 1, which act as
    // alternatives. The 6.5 starts in 20 days, past the limit of 15, and the 9 ended 3 days ago.
    // No row meets both, so joining them with "and" would find nothing. The removed 5 also ended
    // before yesterday, in 1900, and must still stay out.
    TzvItemFiltroData* ini = janela->fdValidade->Inferior(0);
    ini->SetChecked(true);
    ini->DefineData(QDateTime(QDate::currentDate().addDays(15), QTime(0, 0)));
    TzvItemFiltroData* fim = janela->fdValidade->Superior(1);
    fim->SetChecked(true);
    fim->DefineData(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    janela->btPesquisar->click();
    EXPECT_EQ(Precos(), "6.5 9") << Mensagens().toStdString();
}

TEST_F(JanelaPromocoes, LinhasMostramLoteAtivoDescontoEVermelhoDasVencidas)
{
    Substitui(janela->edNomIni, "PRM CAMISA");
    janela->btPesquisar->click();
    ASSERT_EQ(Precos(), "6.5 8 3 9");
    TZGrade* g = janela->GridPromocoes;
    QStringList lotes, numeros, descontos, vermelhas;
    for (int l = 0; l < 4; ++l) {
        lotes << Celula(g, l, "NUMLOT").data().toString() + "/" + Celula(g, l, "LOT_NOMFOR").data().toString();
        numeros << Celula(g, l, "NRLINHA").data().toString();
        descontos << Celula(g, l, "PERCDE").data().toString();
        vermelhas << (Celula(g, l, "DESPRE").data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red) ? "V" : "-");
    }
    // The first row does have a lot, L-88, but it is inactive, so both its number and its supplier
    // are blank, just as in the rows without a lot.
    EXPECT_EQ(lotes.join(' '), "/ L-77/D'AVILA / /");
    EXPECT_EQ(numeros.join(' '), "1 2 3 4");
    // Each discount is taken from the normal price of the row's own table: 6.5 against 11 is 4.5 /
    // 11 = 40.9091, 8 against 10 is 20, 3 against 12 is 75 and 9 against 12 is 25.
    EXPECT_EQ(descontos.join(' '), "40,9091 20,0000 75,0000 25,0000");
    // Only the 9 is past its last day. The 6.5 has not started yet, and that alone doesn't turn a
    // row red.
    EXPECT_EQ(vermelhas.join(' '), "- - - V");
    // Item columns are read-only; the lot number only where the item uses lots.
    EXPECT_TRUE(Q()->FieldByName("DESMAT").ReadOnly);
    EXPECT_FALSE(Q()->FieldByName("PRECOP").ReadOnly);
    EXPECT_FALSE(Q()->FieldByName("NUMLOT").ReadOnly);
    // Titles, widths and the two fixed columns.
    EXPECT_EQ(g->ColunasFixas(), 2);
    EXPECT_EQ(g->Colunas().value(15).grupo, "Validade");
    EXPECT_EQ(g->Colunas().value(23).titulo, S("Ùltimo Nome Fornecedor"));
    // The detail view shows the row's description instead of its columns.
    janela->btZoom->click();
    EXPECT_FALSE(Q()->FieldByName("DESMAT").Visible);
    // Asks whether the panel would show along with its window, so the answer doesn't depend on the
    // window itself being on screen.
    EXPECT_TRUE(janela->pnDetalhes->isVisibleTo(janela));
    EXPECT_EQ(janela->btZoom->toolTip(), S("Desativa exibição detalhada"));
    janela->btZoom->click();
    EXPECT_TRUE(Q()->FieldByName("DESMAT").Visible);
    EXPECT_FALSE(janela->pnDetalhes->isVisibleTo(janela));
}

TEST_F(JanelaPromocoes, EscolhaDePlanosVoltaNaProximaJanela)
{
    janela->ckVariosPlanos->click();
    EXPECT_EQ(janela->cbPlanos->placeholderText(), "");
    // Marking all and then inverting has to leave none, which checks both buttons with one count.
    janela->btMarcaPlanos->click();
    janela->btInvertePlanos->click();
    EXPECT_EQ(janela->ContaPlanosMarcados(), 0);
    janela->AlternaPlano(janela->cbPlanos->findText("AVISTA"));
    janela->AlternaPlano(janela->cbPlanos->findText("3060"));
    EXPECT_EQ(janela->cbPlanos->placeholderText(), "2 plano(s) selecionado(s)");
    // With no current item the combo shows its placeholder, and that is where the count of ticked
    // plans appears.
    EXPECT_EQ(janela->cbPlanos->currentIndex(), -1);
    // The names come quoted and separated by commas, and not in the order they were ticked: AVISTA
    // was ticked first but 3060 leads.
    EXPECT_EQ(janela->ListaPlanos(), "'3060','AVISTA'");
    // Ticking the single plan unticks the list's box, and the other way round.
    janela->ckUmPlano->click();
    EXPECT_FALSE(janela->ckVariosPlanos->isChecked());
    EXPECT_EQ(janela->ContaPlanosMarcados(), 0);
    janela->ckVariosPlanos->click();
    EXPECT_FALSE(janela->ckUmPlano->isChecked());
    // Ticking the single plan cleared the list, so the two plans must be ticked again before the
    // search that saves them.
    janela->AlternaPlano(janela->cbPlanos->findText("AVISTA"));
    janela->AlternaPlano(janela->cbPlanos->findText("3060"));
    Substitui(janela->edNomIni, "PRM");
    janela->btPesquisar->click();
    ASSERT_TRUE(Q()->Active()) << Mensagens().toStdString();
    // The search is what writes the choice, and the names are saved without the quotes that
    // ListaPlanos adds.
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("PLANO", "ListaPlanoPagamento", ""), "3060,AVISTA");
    Fecha();
    Abre();
    EXPECT_TRUE(janela->ckVariosPlanos->isChecked());
    EXPECT_TRUE(janela->cbPlanos->isEnabled());
    EXPECT_EQ(janela->ListaPlanos(), "'3060','AVISTA'");
    EXPECT_EQ(janela->cbPlanos->placeholderText(), "2 plano(s) selecionado(s)");
    // A name saved twice ticks one plan; unticking the box clears the ticks.
    TIniFile(ObtemArquivoIni()).WriteString("PLANO", "ListaPlanoPagamento", "AVISTA,AVISTA,NENHUM");
    // Toggling a plan once per saved name would tick AVISTA and then untick it, so loading has to
    // ignore the repeat. NENHUM matches no plan and is skipped.
    janela->CarregaPlanos();
    EXPECT_EQ(janela->ListaPlanos(), "'AVISTA'");
    janela->ckVariosPlanos->click();
    EXPECT_EQ(janela->ContaPlanosMarcados(), 0);
}

TEST_F(JanelaPromocoes, NovoAbreConjuntoVazioParaNovasLinhas)
{
    janela->btNovo->click();
    ASSERT_TRUE(Q()->Active()) << Mensagens().toStdString();
    EXPECT_EQ(Q()->RecordCount(), 0);
    EXPECT_FALSE(janela->ModoPesquisa());
    EXPECT_TRUE(janela->btOK->isEnabled() && janela->btDesfaz->isEnabled() && !janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->edNomIni->isEnabled() || janela->ckReferencia->isEnabled());
    // The session user has to be set before the row is posted, since posting copies it into the
    // row. The code keeps its leading blanks, as in the inserted promotions.
    FilialUsuario = "001";
    CodigoUsuario = "  2";
    ApelidoUsuario = "CAIXA";
    Q()->Append();
    // The price is what gives the row content. A row posted with nothing filled in gets neither a
    // user nor a number.
    Q()->FieldByName("PRECOP").SetValue(4.5);
    Q()->Post();
    EXPECT_EQ(Q()->FieldByName("NOVO").AsString(), "T");
    EXPECT_EQ(Q()->FieldByName("NRLINHA").AsInteger(), 1);
    EXPECT_EQ(Q()->FieldByName("APEUSU").AsString(), "CAIXA");
    // Undo asks, then the window is back to searching with nothing written.
    respostas = {idYes};
    janela->btDesfaz->click();
    EXPECT_EQ(Mensagens(), S("Abandono de alteração: Dados alterados. Deseja abandonar alterações?"));
    EXPECT_TRUE(janela->ModoPesquisa());
    EXPECT_FALSE(Q()->Active());
    EXPECT_TRUE(janela->btNovo->isEnabled());
    // Asks the database itself, because a closed set alone wouldn't show whether the row had been
    // written.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CPM WHERE PRECOP = 4.5").toInt(), 0);
}

TEST_F(JanelaPromocoes, MultiplosAbreAGeracaoENumeraAsLinhasAcrescentadas)
{
    janela->btNovo->click();
    ASSERT_TRUE(Q()->Active());
    bool aberto = false;
    // While the dialog runs, two rows come in as its generation appends them (branch given).
    QTimer::singleShot(0, [this, &aberto] {
        auto* d = qobject_cast<TfrmCadCpm*>(QApplication::activeModalWidget());
        aberto = d != nullptr;
        for (double preco : {2.0, 3.0}) {
            Q()->Append();
            // A given branch marks the row as coming from the generation, and such rows are not
            // numbered when posted. The 1 and 2 checked at the end must therefore come from the
            // window once the dialog closes.
            Q()->FieldByName("FILCPM").SetAsString("001");
            Q()->FieldByName("PRECOP").SetValue(preco);
            Q()->Post();
        }
        if (d)
            d->reject();
    });
    janela->btMultiplos->click();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Precos(), "2 3");
    Q()->First();
    EXPECT_EQ(Q()->FieldByName("NRLINHA").AsInteger(), 1);
    Q()->Next();
    EXPECT_EQ(Q()->FieldByName("NRLINHA").AsInteger(), 2);
}

// The question comes after a search alone, with no row edited. Cancel must keep the window open,
// and no must close it without writing.
TEST_F(JanelaPromocoes, FecharDepoisDaPesquisaPergunta)
{
    Substitui(janela->edNomIni, "PRM");
    janela->btPesquisar->click();
    ASSERT_TRUE(Q()->Active());
    mensagens.clear();
    respostas = {idCancel};
    janela->close();
    // Stops the test here if the window went away, since the next lines would use a null pointer.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(Mensagens(), S("Aviso: Foram alterados dados das Promoções. Deseja gravar as alterações antes de sair da tela?"));
    respostas = {idNo};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // The module belongs to the fixture and outlives the window, so its set can still be asked,
    // and closing the window must have closed it.
    EXPECT_FALSE(Q()->Active());
}

// ------------------------------------------------------------------ started program

using ZVPrograma::Espera;

// A separate fixture because the whole program starts here, with its own data module and main
// window. It uses none of the promotions inserted above.
class PromocoesNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(PromocoesNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    // The boxes shown during start-up are gathered in caixas and answered yes. Later checks print
    // them, so a failure shows what the program complained about.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes, ZVPrograma::TTextoCaixa::TituloEMensagem));
    ASSERT_NE(dmPromocoes, nullptr);

    QAction* item = principal->ItemMenu(S("Produtos > Preços > Promoções"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TfrmPromocoes*>(principal->LocalizaFormulario(QStringLiteral("frmPromocoes")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window opened from the menu has to work on the module created at start-up, not on one of
    // its own.
    EXPECT_EQ(j->Dm(), dmPromocoes);
    // The parent shows that the window opened inside the main window's area and not as a separate
    // top-level one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module opens its lists and the working set through the live connection.
    EXPECT_GT(j->cbPlano->count(), 0);
    EXPECT_GT(j->cbTabela->count(), 0);
    j->btNovo->click();
    EXPECT_TRUE(dmPromocoes->quPromocoes->Active()) << caixas.join(" | ").toStdString();
    EXPECT_FALSE(j->ModoPesquisa());
}

} // namespace
