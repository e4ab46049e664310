// The product register's OK driven as a buyer uses it: the checks before a save (every
// message exact, the first problem's page in front, the desirable-fields question), then
// the write of the whole product in one transaction, checked row by row in the database,
// and a failed statement that leaves nothing of the save behind and the window editable.
// The value rules of the checks are tested on their own first.
#include "ZVCGrade.h"
#include "ZVUDataSetModel.h"
#include "ZVDCDPRO.h"
#include "ZVFCRTCAD.h"
#include "ZVInspetorDados.h"
#include "ZVFAchaBase.h"
#include "ZVFEDIHTML.h"
#include "ZVNavegadorDescricao.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVCRecordView.h"
#include "ZVUDataSet.h"
#include "ZVUUpSQL.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUValidaProduto.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// Line feed first, then carriage return: this is the separator the checks put in front of a
// message. Some questions and warnings elsewhere in these tests use "\r\n" instead, so the two
// orders are not interchangeable where a whole text is compared.
const QString LFCR = QStringLiteral("\n\r");

// Table-driven checks of two pure functions, with no window or database. An empty expected text
// means that the combination is accepted.
TEST(RegrasValidacaoProduto, AliquotaDoIPIEEnquadramentoContraASituacao)
{
    struct Caso {
        QString sit;
        double aliquota;
        QString esperado;
    };
    const QString abre = QStringLiteral("Produto com Código de Situação Tributária do IPI \"");
    // Situations "0" and "1"/"3" pull in opposite directions: "3" with a rate of 5 is refused for
    // having a rate, while "0" with a rate of 0 is refused for lacking one. "1" with 0, "0" with
    // 10 and "50" with 10 give an empty text.
    const QList<Caso> casos{
        {"3", 5, abre + "3\" não deve conter Alíquota maior que zero."},
        {"1", 0, ""},
        {"0", 0, abre + "0\" deve conter Alíquota maior que zero."},
        {"0", 10, ""},
        {"50", 10, ""},
    };
    // The situation is passed twice because the function takes the code and the text to quote
    // separately. Here both are the bare code, so the message quotes "3"; in the window the quoted
    // text is what the combo shows, such as "0 - Tributado".
    for (const Caso& c : casos)
        EXPECT_EQ(ChecaAliquotaIPI(c.sit, c.sit, c.aliquota), c.esperado) << c.sit.toStdString();

    const QString isencao = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.");
    const QString imunidade = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade.");
    const QString suspensao = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão.");
    // The rows sit on the edges of the accepted ranges. Situations 2 and 52 take 301 and 399 but
    // not 300 or 999; 4 and 54 take 1 but not 100; 5 and 55 take 101 but not 200. An empty code is
    // accepted, and situation 3 is not tied to a range, so 999 passes with it.
    const QList<std::tuple<QString, QString, QString>> enquadramentos{
        {"301", "2", ""}, {"399", "52", ""}, {"300", "2", isencao}, {"999", "52", isencao},
        {"1", "4", ""},   {"100", "54", imunidade},
        {"101", "5", ""}, {"200", "55", suspensao},
        {"", "2", ""},    {"999", "3", ""}};
    for (const auto& [enq, sit, esperado] : enquadramentos)
        EXPECT_EQ(ChecaEnquadramentoIPI(enq, sit), esperado) << enq.toStdString() << "/" << sit.toStdString();
}

TEST(RegrasValidacaoProduto, LimitesDePercentualMarkupESubdivisaoDeSaldo)
{
    // A percentage excludes both ends: 0.01 and 99.99 pass, while 0 and 100 fail in the next loop.
    // Markup differs by including its ends, so 0 and 99 pass and the first hundredth outside,
    // 99.01 or -0.01, fails.
    for (double v : {0.01, 50.0, 99.99})
        EXPECT_TRUE(PercentualValido(v)) << v;
    for (double v : {0.0, 100.0, -1.0})
        EXPECT_FALSE(PercentualValido(v)) << v;
    for (double v : {0.0, 99.0})
        EXPECT_TRUE(MarkupValido(v)) << v;
    for (double v : {99.01, -0.01})
        EXPECT_FALSE(MarkupValido(v)) << v;

    // Keys: division then subdivision, each 5 wide; the balance subdivision is 9.
    const auto k = [](int div, int sub) { return QString::number(div).rightJustified(5) + QString::number(sub).rightJustified(5); };
    // Divisions 1 and 2 are interleaved in the list and both hold subdivision 9, so nothing is
    // missing. The answer must not depend on the keys arriving sorted by division.
    EXPECT_FALSE(FaltaSubdivisaoSaldo({k(2, 9), k(1, 3), k(1, 9), k(2, 1)}, "9"));
    // Division 1 has its 9, but division 2 holds just 1 and 3. One division without the balance
    // subdivision is enough for the answer to be true.
    EXPECT_TRUE(FaltaSubdivisaoSaldo({k(1, 9), k(2, 1), k(2, 3)}, "9"));
    EXPECT_TRUE(FaltaSubdivisaoSaldo({k(1, 1)}, " 9 "));

    // Reference, division and subdivision are trimmed before they are joined, so " R1 ", " 1" and
    // "2 " give "R1 - [1-2]". A reference made of blanks becomes "Sem Ref.", which keeps the label
    // readable in a message.
    EXPECT_EQ(RotuloItemGrade(" R1 ", " 1", "2 "), QStringLiteral("R1 - [1-2]"));
    EXPECT_EQ(RotuloItemGrade("  ", "0", "0"), QStringLiteral("Sem Ref. - [0-0]"));
}

TEST(RegrasValidacaoProduto, ListasComSeparadorEPaginaDoPrimeiroProblema)
{
    // The first argument of ExigeCampo decides where a missing field goes. "T" adds an error; "X"
    // and "D" leave the error text alone, which is why neither "Nada" nor "Marca" appears in the
    // expected text below.
    TValidacaoProduto v;
    v.ExigeCampo("X", "Nada");
    v.ExigeCampo("D", "Marca");
    v.Erro("Primeiro.", TPaginaProduto::Kit, "gdKit");
    v.Erro("Segundo.", TPaginaProduto::Federais, "cbRESIPI");
    // The second error does not move the page: the first one recorded wins, together with its
    // control name, so the buyer lands on the first problem.
    EXPECT_EQ(v.Pagina(), TPaginaProduto::Kit);
    EXPECT_EQ(v.Controle(), QStringLiteral("gdKit"));
    // The last argument overrides the rule that the first problem wins. The page moves from Kit to
    // TabelaPreco although two errors came before.
    v.Erro("Sempre.", TPaginaProduto::TabelaPreco, QString(), true);
    EXPECT_EQ(v.Pagina(), TPaginaProduto::TabelaPreco);
    v.ExigeCampo("T", "Lista");
    v.ExigeCampoItem("T", "Referência de Venda", "R - [1-1]");
    // Supplier messages are held apart until JuntaFornecedores appends them. The block is set off
    // by one separator more than an ordinary message, hence the two LFCR before "F1".
    v.Fornecedor("F1");
    v.JuntaFornecedores();
    EXPECT_EQ(v.Erros(), LFCR + "Primeiro." + LFCR + "Segundo." + LFCR + "Sempre." + LFCR + "Preencha Lista do Produto." + LFCR
                             + "Preencha Referência de Venda do item de grade R - [1-1]" + LFCR + LFCR + "F1");
    // Erros starts with a separator, since one precedes each message; TextoErros is the form for
    // the box, with that first separator taken off.
    EXPECT_EQ(v.TextoErros().left(9), QStringLiteral("Primeiro."));
    // Joining a supplier block moves the page to the supplier taxes, even over the page that
    // "Sempre." had forced.
    EXPECT_EQ(v.Pagina(), TPaginaProduto::ImpFornecedores);

    TValidacaoProduto d;
    // With "D" the same missing item field goes into the question instead of the errors, worded as
    // a field not filled in rather than as one to fill in.
    d.ExigeCampoItem("D", "Referência de Venda", "R - [1-1]");
    EXPECT_EQ(d.PerguntaDesejaveis(),
              "Os seguintes campos, apesar de não obrigatórios, são importantes:" + LFCR + LFCR
                  + "O campo Referência de Venda não foi preenchido no item de grade R - [1-1]" + LFCR + LFCR
                  + "Confirma a gravação mesmo assim?");
    // Refusing the question turns it into an error, so the save stops through the same error text
    // as a failed check. The blank at the start belongs to the message and survives the removal of
    // the separator.
    d.RecusaDesejaveis();
    EXPECT_EQ(d.TextoErros(), QStringLiteral(" Preencher campo desejável."));
}

// Fixture shared by the window tests: SetUp rebuilds product 300 in the database, Abre opens it in
// the real window, F12 saves it, and Valor reads back what was stored. Message boxes are answered
// by a callback, so a test reads them from the lists instead of being blocked by a dialog.
class GravaProduto : public ZVDatabaseTest {
public:
    // Runs before each test. The rows must exist before a test opens the window, and a test may
    // still change rows or configuration between SetUp and its first Abre.
    void SetUp() override
    {
        mensagens.clear();
        perguntas.clear();
        respostas.clear();
        caixas.clear();
        // Takes the place of the message boxes. The callback captures the fixture, so TearDown has
        // to remove it before the fixture goes away.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas.push_back(m);
            // Kinds 3 and above are treated as questions and kept in perguntas; lower kinds are
            // plain messages, go to mensagens and are answered with OK. Every box is also kept in
            // caixas, for tests that look at its title and kind.
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                // Answers are used up in order, and an empty queue answers Yes. A test that needs
                // No must queue it before the action that asks; an answer that was queued but not
                // used would go to the next question.
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            }
            mensagens << m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // Puts the configuration flags back to neutral values and clears product 300, with its
        // detail rows deleted before the items and the item rows before the product. The code is
        // stored padded to five characters, so these literals need the two leading blanks to
        // match.
        for (const char* sql : {"DELETE FROM ZV_IED", "UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL, TIPFAR = 'F', SUGERE_SERVICOS = 'F'",
                                "DELETE FROM ZV_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'SITIPI' AND CODTAB >= 90",
                                "INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODCHR, DESDOM) VALUES "
                                "('PRO', 'SITIPI', 90, '0', '0 - Tributado'), ('PRO', 'SITIPI', 91, '1', '1 - Isento')",
                                "DELETE FROM ZV_PRE WHERE CODMAT = '  300'", "DELETE FROM ZV_SAL WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_IUF WHERE CODMAT = '  300'", "DELETE FROM ZV_IMU WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_REF WHERE CODMAT = '  300'", "DELETE FROM ZV_PXF WHERE CODMAT = '  300'",
                                "DELETE FROM TP_GRA WHERE CODMAT = '  300'", "DELETE FROM ZV_LOT WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_NUT WHERE CODMAT = '  300'", "DELETE FROM ZV_ITP WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_IFO WHERE CODMAT = '  300'", "DELETE FROM ZV_KIT WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_EAN WHERE CODMAT = '  300'", "DELETE FROM TP_PRO WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_CXG WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_GRA WHERE CODMAT = '  300'", "DELETE FROM ZV_PRO WHERE CODMAT = '  300'"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
        // A polo shirt that passes every check: two grade items, a price each, stock in the
        // main branch, the state taxes of every branch state, a supplier reference.
        Conexao()->ExecSQL(
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
            "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
            "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
            "DECIMA, DATCAD, ATU_EM) VALUES ('001', '  300', 'CAMISA POLO', 'CAMISA POLO', 'PIQUET', 'PR300', '0', 1, 'UN', 'UN', 1, 1, "
            "'3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '61051000', 0, 0, 0, 0, '0', 'F', 'F', "
            "'F', 'F', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')");
        // The item references differ from each other and from the base reference PR300, because
        // the checks refuse a repeated one and the base one. Purchase and sale units are equal, so
        // the conversion has to be 1.
        Conexao()->ExecSQL(
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, ORDDIV, "
            "ORDSUB) VALUES "
            "('001', '  300', 1, 1, 'PR300-A', '001', 1, 'T', 'UN', 'UN', 1, 1, 1), "
            "('001', '  300', 1, 2, 'PR300-B', '001', 1, 'T', 'UN', 'UN', 1, 1, 2)");
        // Prices are dated 2020, like the product's own stamps. A test can then tell a row the
        // save has dated from one it left alone just by looking at the year.
        Conexao()->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, ULTREA) VALUES "
                           "('001', '  300', 1, 1, '001', 2, 50, TIMESTAMP '2020-01-01 00:00:00'), "
                           "('001', '  300', 1, 2, '001', 2, 60, TIMESTAMP '2020-01-01 00:00:00')");
        // One stock row, for item 1-1 with CODMUL 1, and MOVAPL left unset. The database also
        // makes rows with CODMUL 0 for new items, which is why later queries filter on CODMUL.
        Conexao()->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, MOVEST) VALUES "
                           "('001', '001', '  300', 1, 1, 1, 5, 'T')");
        // DISTINCT keeps branches that share a state and a regime from adding the same row twice,
        // which the repeated-state check would refuse. A branch without a regime counts as '0',
        // and branches without a state are left out.
        Conexao()->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
                           "SELECT DISTINCT '001', '  300', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL");
        // A single supplier reference, on item 1-1. Tests that edit RefCompra go to its first row
        // and rely on this being the one they get.
        Conexao()->ExecSQL("INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES "
                           "('001', '  300', 1, 1, '001', '     1', 'FOR-300')");
        // Only the data module is made here. The window is made by the first Abre, so it sees the
        // rows and configuration the test has prepared by then.
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        // The window may already be gone or may never have been made. Closing it with unsaved
        // changes asks whether to save, and the queued No keeps the teardown from writing
        // anything.
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        // Runs the pending deletion of the closed window now, while the data module it points to
        // still exists. The message callback is removed afterwards, because closing may still ask
        // something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }

    // Opens a product by typing its code, by default 300, as a user does without the padding. The
    // window is made once and reused by later calls until it is closed and deleted.
    void Abre(const QString& codigo = QStringLiteral("300"))
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        ZVControles::DigitaEConfirma(janela->EditCodigo, codigo);
        // A fatal assertion here ends this helper and not the test that called it, so the test
        // goes on with a window that is not editing. The messages shown so far are printed to
        // explain why.
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    }
    // "Novo" after leaving the open product, typed with this description: one item without
    // grade, and the state taxes filled; its code.
    QString NovoProdutoDigitado(const QString& descricao)
    {
        // Expects a product to be open: the Yes answers the question about leaving it. The code
        // returned is the padded text of the code field, so it can go into SQL as it stands, while
        // callers trim it before typing it.
        respostas = {idYes};
        janela->btDesfaz->click();
        janela->btNovo->click();
        EXPECT_TRUE(janela->NovoProduto());
        const QString codigo = janela->EditCodigo->text();
        Digita(janela->edDESMAT, descricao);
        // The tax classification and framing code are set directly in the data set, because the
        // save's checks would otherwise stop a new product that lacks them.
        Define(dm->Produto, "CODNCM", "62034200");
        Define(dm->Produto, "CODENQ", "999");
        // Colour 0 and size 0 stand for an item without grade. The reference is built from the new
        // code so that it cannot match the base one, and VALCON is left at 0 on purpose: the
        // checks turn it into 1 because the two units are equal.
        TZQuery* gra = dm->Grade;
        gra->Append();
        for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{
                 {"FILMAT", "001"}, {"CODMAT", codigo}, {"CODCOR", 0}, {"CODTAM", 0}, {"REFPRO", "BER-" + codigo.trimmed()},
                 {"CODFIL", "001"}, {"UNIDAD", "UN"}, {"UNIFOR", "UN"}, {"VALCON", 0}})
            gra->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        gra->Post();
        // Gives each state row a rate of 2, posting row by row. The tests later count rows with
        // that rate, so a state that was not written would show up as a difference.
        for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next())
            Define(dm->qrIUF, "RESICM", 2);
        return codigo;
    }
    // Leaves the product without saving and loads it again.
    void Recarrega()
    {
        // Yes accepts losing the changes. The queue is cleared afterwards because the question may
        // not have been asked, and a leftover answer would then be taken by the next question of
        // the test.
        respostas = {idYes};
        janela->btDesfaz->click();
        respostas.clear();
        Abre();
    }
    void Digita(QLineEdit* e, const QString& texto) { ZVControles::DigitaESai(e, texto); }
    // Typed (when the text differs) and left for the next control, as a person does: the
    // exit rules run on every exit, changed or not.
    static void Sai(QLineEdit* e, const QString& texto)
    {
        // Setting the text from code clears the editor's modified flag, so it is set again by
        // hand; otherwise exit rules that look at the flag would treat the typed text as
        // unchanged.
        if (e->text() != texto) {
            e->setText(texto);
            e->setModified(true);
        }
        // The event is sent straight to the editor, so its exit rules run even when the test
        // window does not hold the keyboard focus.
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &saida);
    }
    // Picks an entry by its exact text. Changing the index from code does not emit activated, the
    // signal a user's choice gives, so it is emitted by hand for the window's handlers to run.
    static void Escolhe(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    void F12()
    {
        // Sent to the window itself rather than to the focused control, so the save starts
        // wherever the test left the focus.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    // Sets one field in whatever state the data set is in. For a browsing row it opens an edit and
    // posts it; for a row already being edited or inserted it sets the value and leaves the
    // posting to whoever opened the edit. The product stays in edit while the window is editing,
    // so it takes the second path.
    void Define(TZQuery* ds, const char* campo, const QVariant& valor)
    {
        // A row being edited or inserted stays so (the header of the window).
        const bool navegando = ds->State() == TZDataSetState::dsBrowse;
        if (navegando)
            ds->Edit();
        ds->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        if (navegando)
            ds->Post();
    }
    void DefineProduto(const QList<QPair<const char*, QVariant>>& valores)
    {
        for (const auto& [campo, valor] : valores)
            Define(dm->Produto, campo, valor);
    }
    // The kit item as the kit grid's reference search fills it (its columns are locked to
    // typing).
    void AdicionaKit(const char* codite, int cor, int tam, const char* refpro)
    {
        TZQuery* kit = dm->Kit;
        // Unlocks the columns of the kit data set, because setting a value on a read-only field
        // would get in the way of building the row. The kit's reference search fills the same
        // fields when a buyer uses the grid.
        for (int i = 0; i < kit->FieldCount(); ++i)
            kit->Fields(i).ReadOnly = false;
        kit->Append();
        kit->FieldByName("FILITE").SetAsString("001");
        kit->FieldByName("CODITE").SetAsString(QString::fromLatin1(codite));
        kit->FieldByName("CORITE").SetValue(cor);
        kit->FieldByName("TAMITE").SetValue(tam);
        kit->FieldByName("REFPRO").SetAsString(QString::fromLatin1(refpro));
        kit->Post();
    }
    void AdicionaReferenciaVenda(const QString& codean)
    {
        TZQuery* ean = dm->RefVenda;
        ean->Append();
        // An empty code is stored as null, not as empty text. The case of sale references without
        // a code depends on this.
        ean->FieldByName("CODEAN").SetValue(codean.isEmpty() ? QVariant() : QVariant(codean));
        ean->FieldByName("USOEAN").SetValue(1);
        ean->FieldByName("DESEAN").SetAsString("EAN-13 da unidade");
        ean->Post();
    }
    // A supplier-tax row with every value filled.
    void AdicionaImpostoFornecedor(const QString& uf)
    {
        // Called twice with the same state it makes the pair that the repeated-state check
        // refuses. Supplier, state and origin are filled in so that the checks for missing values
        // stay quiet.
        TZQuery* ifo = dm->qrIFO;
        ifo->Append();
        ifo->FieldByName("FILFOR").SetAsString("001");
        ifo->FieldByName("CODFOR").SetAsString("     1");
        ifo->FieldByName("NOMCLI").SetAsString("FORNECEDOR");
        ifo->FieldByName("ULTNOM").SetAsString("SA");
        ifo->FieldByName("UF_ORI").SetAsString(uf);
        ifo->FieldByName("ORIPRO").SetAsString("0");
        ifo->Post();
    }
    // A stock row needs all four parts of the key: the same item has rows in several branches and
    // under several CODMUL values. The result should be asserted, since after a failed search an
    // edit would go to whichever row is current.
    bool LocalizaEstoque(const char* filial, int cor, int tam, int mul)
    {
        return dm->qr_Estoque->Locate(QStringList{"CODFIL", "CODCOR", "CODTAM", "CODMUL"},
                                      QVariantList{QString::fromLatin1(filial), cor, tam, mul});
    }
    bool Localiza(TZQuery* ds, int cor, int tam)
    {
        // Finds the row by colour and size, the part of the key that tells one item of a product
        // from another. It also moves the current item, which decides the item that detail rows
        // appended afterwards belong to.
        return ds->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{cor, tam});
    }
    // Runs any statement on the test's own connection, not just queries: the tests use it for
    // updates, inserts and deletes too and ignore the result.
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The cell of a grid's row and field (hidden fields have columns too).
    static QModelIndex Celula(TZGrade* g, int linha, const char* campo)
    {
        // Asks the model which field each column shows instead of assuming that columns follow the
        // order of the fields. A negative answer means a column without a field and is skipped;
        // names are compared without regard to case.
        for (int c = 0; c < g->Modelo()->columnCount(); ++c) {
            const int k = g->Modelo()->CampoDaColuna(c);
            if (k >= 0 && g->DataSet()->Fields(k).FieldName().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return g->Modelo()->index(linha, c);
        }
        // An invalid index tells the caller that no column shows the field, so callers assert
        // isValid before using its flags or data.
        return QModelIndex();
    }
    // The current row's cell opened as a double click does, typed key by key over its text
    // and left with Enter; the input mask its editor had.
    static QString DigitaCelula(TZGrade* g, const char* campo, const QString& texto)
    {
        g->setFocus();
        g->VaiParaCampo(QString::fromLatin1(campo));
        // The editor is opened through the view and exists once the events have been processed. It
        // is then looked up on the cell itself, which is why the current index must not move in
        // between.
        g->edit(g->currentIndex());
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        if (!e) {
            // The failure is recorded without a fatal assertion, because those can only be used in
            // functions that return nothing and this one returns the mask.
            ADD_FAILURE() << "no editor for " << campo;
            return QString();
        }
        // The mask is read before Enter is sent, since leaving the cell closes its editor.
        // Selecting the old text first makes the typed keys replace it instead of being added to
        // it.
        const QString mascara = e->inputMask();
        e->selectAll();
        ZVControles::Teclas(e, texto);
        ZVControles::Tecla(e, Qt::Key_Return);
        return mascara;
    }

    // Owned by the fixture; the window receives a plain pointer to it and must be gone first,
    // which TearDown sees to.
    std::unique_ptr<TdmProduto> dm;
    // Becomes null by itself when the window is deleted. Abre relies on this to know that a new
    // window is needed, and some tests use it after closing the window.
    QPointer<TfrmProduto> janela;
    // Plain messages and questions in the order shown. Neither list is emptied by F12, so tests
    // clear them before a step whose messages they compare exactly.
    QStringList mensagens, perguntas;
    // Every box shown, with its title and kind.
    std::vector<TMensagemMostrada> caixas;
    // Answers for the next questions, first to last; once the list is empty, questions are
    // answered Yes.
    QList<int> respostas;
};

// Each case varies the fixture product the way a buyer would, presses F12, and expects
// exactly this box, the page in front and nothing written.
TEST_F(GravaProduto, CadaProblemaDizSuaMensagemNaCaixaFinal)
{
    // One refused save: how the fixture product is changed, the exact text of the single box, and
    // optionally which page must be in front. A null page function means that the page is not
    // checked for that case.
    struct Caso {
        const char* nome;
        std::function<void(GravaProduto&)> varia;
        QString caixa;
        std::function<bool(TfrmProduto&)> pagina;
    };
    // Adds a second SP row with the same regime as the one from SetUp. It is kept as a named
    // function because the case with a missing state uses it as well.
    const auto ufRepetida = [](GravaProduto& t) {
        TZQuery* iuf = t.dm->qrIUF;
        iuf->Append();
        iuf->FieldByName("ESTADO").SetAsString("SP");
        iuf->FieldByName("REGESP").SetAsString("0");
        iuf->FieldByName("RESICM").SetValue(1);
        iuf->FieldByName("FLGRED").SetAsString("C");
        iuf->Post();
    };
    // The cases share one window and are independent of each other: the loop at the end resets the
    // configuration and reloads the product before each one. A case that changes another table by
    // SQL needs its reset added there.
    const QList<Caso> casos{
        {"sem descrição", [](GravaProduto& t) { t.Digita(t.janela->edDESMAT, QString()); }, "Informe a descrição do produto.",
         nullptr},
        // The classification is named as the configuration names it.
        {"pesável controlado sem classificação",
         [](GravaProduto& t) {
             // The configuration was read when the window was made, so after the update the data
             // set is closed and opened again; without that the checks would still see the old
             // flags and the old name.
             t.Valor("UPDATE ZV_CFG SET PRO_CONTRO = 'T', CKGRADEPESAVEL = 'T', NOME_CLASSIFICACAO = 'Classe Fiscal'");
             t.dm->CFG->Close();
             t.dm->CFG->Open();
             t.DefineProduto({{"BALSIM", "T"}, {"CONTRO", "T"}, {"DECIMA", "T"}});
         },
         "Preencha Classe Fiscal do Produto.", nullptr},
        // The IPI rate is the rate of the TD_IPI code (1: 0%, 2: 5%), named by what the
        // situation combo shows.
        {"IPI tributado sem alíquota", [](GravaProduto& t) { t.Define(t.dm->Produto, "SITIPI", "0"); },
         "Produto com Código de Situação Tributária do IPI \"0 - Tributado\" deve conter Alíquota maior que zero.",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsFederais && j.pcProduto->currentWidget() == j.tsImpostos; }},
        {"IPI tributado com o código de 0%", [](GravaProduto& t) { t.DefineProduto({{"SITIPI", "0"}, {"RESIPI", 1}}); },
         "Produto com Código de Situação Tributária do IPI \"0 - Tributado\" deve conter Alíquota maior que zero.", nullptr},
        {"IPI isento com o código de 5%", [](GravaProduto& t) { t.DefineProduto({{"SITIPI", "1"}, {"RESIPI", 2}}); },
         "Produto com Código de Situação Tributária do IPI \"1 - Isento\" não deve conter Alíquota maior que zero.", nullptr},
        {"IPI isento com o código de 0% passa",
         [](GravaProduto& t) {
             // This case proves that something is accepted. A situation of 1 with the 0% code must
             // add nothing, so the description is emptied to make the save stop anyway, and the
             // box may hold that one message and no other.
             t.DefineProduto({{"SITIPI", "1"}, {"RESIPI", 1}});
             t.Digita(t.janela->edDESMAT, QString());
         },
         "Informe a descrição do produto.", nullptr},
        {"serviço com alíquota de IPI",
         [](GravaProduto& t) { t.DefineProduto({{"TIPPRO", "1"}, {"CODSRV", "101"}, {"SITIPI", "0"}, {"RESIPI", 2}}); },
         "Serviço não pode conter alíquota de IPI.", nullptr},
        {"enquadramento de isenção", [](GravaProduto& t) { t.Define(t.dm->Produto, "SITIPI", "2"); },
         "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.", nullptr},
        {"a grade para no primeiro item",
         [](GravaProduto& t) {
             // Both items lose their unit and the box still has the message once: the check of the
             // items stops at the first one that fails.
             for (int tam : {1, 2}) {
                 t.Localiza(t.dm->Grade, 1, tam);
                 t.Define(t.dm->Grade, "UNIDAD", QVariant());
             }
         },
         "Informe a unidade de venda.", nullptr},
        {"itens sem referência",
         [](GravaProduto& t) {
             // Both items lose their reference, and a single message covers them without naming
             // either.
             for (int tam : {1, 2}) {
                 t.Localiza(t.dm->Grade, 1, tam);
                 t.Define(t.dm->Grade, "REFPRO", QVariant());
             }
         },
         "Existem itens de grade sem referência.",
         [](TfrmProduto& j) { return j.pcGeral->currentWidget() == j.tsGradePage && j.pcGrade->currentWidget() == j.tsItens; }},
        {"referência repetida",
         [](GravaProduto& t) {
             // Gives item 1-2 the reference of item 1-1. The message names the repeated reference,
             // so the buyer can find the pair.
             t.Localiza(t.dm->Grade, 1, 2);
             t.Define(t.dm->Grade, "REFPRO", "PR300-A");
         },
         "Referência repetida: PR300-A", nullptr},
        {"conversão diferente de 1 com unidades iguais",
         [](GravaProduto& t) {
             // The units are both UN, so a factor of 2 contradicts them. A factor of 0 would be
             // completed to 1 instead of refused, as a later test shows.
             t.Localiza(t.dm->Grade, 1, 2);
             t.Define(t.dm->Grade, "VALCON", 2);
         },
         "O valor de conversão deve ser 1 quando as unidades de compra e venda forem iguais.", nullptr},
        {"UF repetida", ufRepetida, "UF repetida: SP.",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsEstaduais; }},
        {"UF sem estado para a verificação dos estados",
         [ufRepetida](GravaProduto& t) {
             // Two problems are planted, a row without a state and then a repeated SP, and just
             // the first is reported. A missing state ends the check of the states.
             TZQuery* iuf = t.dm->qrIUF;
             iuf->Append();
             iuf->FieldByName("RESICM").SetValue(1);
             iuf->Post();
             ufRepetida(t);
         },
         "Informe a UF em impostos estaduais do produto.", nullptr},
        {"regime especial repete a UF; redução negativa",
         [](GravaProduto& t) {
             // SP appears twice but under different regimes, '0' and '1', and that is not a
             // repetition: the box holds nothing but the negative reduction. The field is unlocked
             // first, since it cannot be edited in every situation.
             TZQuery* iuf = t.dm->qrIUF;
             ASSERT_TRUE(iuf->Locate(QStringList{"ESTADO"}, QVariantList{"SP"}));
             iuf->FieldByName("REDINT").ReadOnly = false;
             t.Define(iuf, "REDINT", -1);
             iuf->Append();
             iuf->FieldByName("ESTADO").SetAsString("SP");
             iuf->FieldByName("REGESP").SetAsString("1");
             iuf->FieldByName("RESICM").SetValue(1);
             iuf->FieldByName("FLGRED").SetAsString("C");
             iuf->Post();
         },
         "% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: SP.", nullptr},
        {"markup acima de 99",
         [](GravaProduto& t) {
             // The first hundredth above the upper limit of 99, placed on the first price row.
             t.dm->Preco->First();
             t.Define(t.dm->Preco, "MARKUP", 99.01);
         },
         "O valor válido para Markup é de 0% a 99%.",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsTabelaPreco; }},
        {"subdivisão de saldo em cada divisão",
         [](GravaProduto& t) {
             // The balance subdivision becomes 9, but the product's one division holds
             // subdivisions 1 and 2, so it is missing there. The name is stored with blanks around
             // it and must come out trimmed in the message.
             t.Valor("UPDATE ZV_SUB SET CODSAL = 9, CODITE = '9', NOMITE = ' ÚNICO ' WHERE CODSUB = 1");
             t.Valor("UPDATE TD_SUB SET CODSAL = 9 WHERE CODTAB = 1");
         },
         "É necessário incluir a subdivisão ÚNICO para cada uma das divisões.",
         [](TfrmProduto& j) { return j.pcGeral->currentWidget() == j.tsGradePage && j.pcGrade->currentWidget() == j.tsItens; }},
        {"subdivisão de saldo não vista com outro erro",
         [](GravaProduto& t) {
             // Same setup as the case before plus an empty description. The box shows the
             // description alone: the balance subdivision is not reported while another error
             // stands.
             t.Valor("UPDATE ZV_SUB SET CODSAL = 9, CODITE = '9', NOMITE = 'ÚNICO' WHERE CODSUB = 1");
             t.Valor("UPDATE TD_SUB SET CODSAL = 9 WHERE CODTAB = 1");
             t.Digita(t.janela->edDESMAT, QString());
         },
         "Informe a descrição do produto.", nullptr},
        {"lote com kit", [](GravaProduto& t) {
             // Either change is fine by itself; the two together are refused. The kit item is a
             // real one of another product, so the checks of the kit items add no message.
             t.Define(t.dm->Produto, "USALOT", "T");
             t.AdicionaKit("  174", 1, 1, "PR174-BR-P");
         },
         "Produto usa lote, não pode ter kit.",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsKit; }},
        {"contrato sem kit e com grade", [](GravaProduto& t) { t.Define(t.dm->Produto, "CONTRA", "T"); },
         "Inclua no mínimo um item de Kit." + LFCR + "Produto do tipo contrato não pode ter grade.",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsKit; }},
        {"contrato em uso deixa de ser contrato",
         [](GravaProduto& t) {
             // The rule compares the stored value with the one on screen, so the product has to be
             // stored as a contract and loaded again before the box is cleared. The row in ZV_CTT
             // is what makes the contract count as being in use.
             t.Valor("UPDATE ZV_PRO SET CONTRA = 'T' WHERE CODMAT = '  300'");
             t.Valor("INSERT INTO ZV_CTT (CODFIL, SEQUEN, FILMAT, CODMAT) VALUES ('001', '      T300', '001', '  300')");
             t.Recarrega();
             t.Define(t.dm->Produto, "CONTRA", "F");
         },
         "Produto não pode deixar de ser do tipo contrato pois já está sendo usado.", nullptr},
        {"cobertura de contrato muda de tipo",
         [](GravaProduto& t) {
             // The stored type is '0' and the screen changes it to '1', while the inserted row
             // makes the product a cover of a contract. The service code is filled in as well, so
             // that the new type does not bring a message of its own.
             t.Valor("INSERT INTO ZV_ICT (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT) VALUES ('001', '      T300', 1, '001', '  300')");
             t.DefineProduto({{"TIPPRO", "1"}, {"CODSRV", "101"}});
         },
         "O tipo de produto não pode ser alterado pois já é cobertura.", nullptr},
        {"kit dentro de kit", [](GravaProduto& t) { t.AdicionaKit("  176", 0, 0, "PR176"); },
         "Um kit não pode ser incluído dentro dos itens de kit. Ref: PR176",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsKit; }},
        {"referência básica como referência de venda",
         [](GravaProduto& t) { t.AdicionaReferenciaVenda("PR300"); },
         "A Referência Básica do produto não pode ser usada como Referência de venda.", nullptr},
        {"referência básica como referência de item",
         [](GravaProduto& t) {
             // The base reference is refused on an item just as it is as a sale reference, each
             // with its own message.
             t.Localiza(t.dm->Grade, 1, 2);
             t.Define(t.dm->Grade, "REFPRO", "PR300");
         },
         "A Referência Básica do produto não pode ser usada como Referência de um item de grade.", nullptr},
        {"referências de venda sem código, uma vez",
         [](GravaProduto& t) {
             // Two rows without a code still give one message: the text is not repeated for each
             // row.
             t.AdicionaReferenciaVenda(QString());
             t.AdicionaReferenciaVenda(QString());
         },
         "Há Referência de Venda sem código.",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsRefVenda; }},
        {"sugestão sem condição",
         [](GravaProduto& t) {
             // The row has HABILITA and no condition, which is what the check looks for.
             TZQuery* sug = t.dm->qrDin_SugVen;
             sug->Append();
             sug->FieldByName("HABILITA").SetAsString("0");
             sug->Post();
         },
         "Há sugestões sem condição. (Sugestão de Venda)", nullptr},
        {"UF repetida por fornecedor",
         [](GravaProduto& t) {
             // The expected box starts with a separator. The supplier block is joined with two of
             // them and the removal for the box takes one off, so when no other error comes before
             // the block one is left in front.
             for (int i = 0; i < 2; ++i)
                 t.AdicionaImpostoFornecedor("SP");
         },
         LFCR + "UF: SP repetida para o Fornecedor: FORNECEDOR SA.",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsImpFornecedores; }},
        {"referência de venda obrigatória",
         [](GravaProduto& t) {
             // With 'T' the sale reference is mandatory and both items lack one, so both are
             // listed under their labels, such as "PR300-A - [1-1]". The configuration is opened
             // again for the checks to see the new flag.
             t.Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'T'");
             t.dm->CFG->Close();
             t.dm->CFG->Open();
         },
         "Preencha Referência de Venda do item de grade PR300-A - [1-1]" + LFCR
             + "Preencha Referência de Venda do item de grade PR300-B - [1-2]",
         nullptr},
        {"bloco dos impostos por fornecedor por último",
         [](GravaProduto& t) {
             // A general error and a supplier row without state or origin. The general error is
             // printed first, yet the page shown is that of the suppliers. The second supplier
             // message ends with an empty state because the row has none.
             t.Digita(t.janela->edDESMAT, QString());
             TZQuery* ifo = t.dm->qrIFO;
             ifo->Append();
             ifo->FieldByName("FILFOR").SetAsString("001");
             ifo->FieldByName("CODFOR").SetAsString("     1");
             ifo->FieldByName("NOMCLI").SetAsString("FORNECEDOR");
             ifo->FieldByName("ULTNOM").SetAsString("SA");
             ifo->Post();
         },
         "Informe a descrição do produto." + LFCR + LFCR + "\"UF da Origem\" não informada para o Fornecedor: FORNECEDOR SA" + LFCR
             + "\"Origem do Produto\" não informada para o Fornecedor: FORNECEDOR SA  na UF: ",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsImpFornecedores; }},
    };
    // The checks of a grade item's bonus and tolerance: a value set must be above zero.
    const QList<std::tuple<const char*, QList<QPair<const char*, QVariant>>, QString>> item{
        {"bônus zero", {{"QTDBON", 0}}, "Quantidade bônus inválida para a grade."},
        {"usa bônus sem quantidade", {{"USABON", "T"}},
         "\"Quantidade bônus\" deve ser superior a ZERO para a grade que \"Usa bônus?\"."},
        {"tolerância percentual zero", {{"PERTOLREP", 0}}, "\"Valor da Margem de Tolerância (%)\" deve ser superior a Zero."},
        {"tolerância em valor zero", {{"VLRTOLREP", 0}}, "\"Valor da Margem de Tolerância\" deve ser superior a Zero."},
        {"tolerância nas duas formas", {{"PERTOLREP", 5}, {"VLRTOLREP", 2}},
         "Margem de Tolerância deve ser informado apenas em \"Margem de Tolerância %\" ou \"Margem de Tolerância\"."},
    };
    QList<Caso> todos = casos;
    // Turns the short table into full cases, so that both kinds go through the same loop. The page
    // is not checked for these.
    for (const auto& [nome, campos, caixa] : item)
        todos << Caso{nome,
                      [campos](GravaProduto& t) {
                          t.Localiza(t.dm->Grade, 1, 2);
                          for (const auto& [campo, valor] : campos)
                              t.Define(t.dm->Grade, campo, valor);
                      },
                      caixa, nullptr};

    Abre();
    for (const Caso& c : todos) {
        SCOPED_TRACE(c.nome);
        // Undoes what earlier cases changed by SQL, before the product is loaded again. Changes
        // made in the window need no reset, since reloading drops them.
        for (const char* sql : {"UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PRO_CONTRO = 'F', CKGRADEPESAVEL = 'F'", "UPDATE ZV_PRO SET CONTRA = 'F' WHERE CODMAT = '  300'",
                                "UPDATE ZV_SUB SET CODSAL = NULL, CODITE = 'TAM', NOMITE = NULL WHERE CODSUB = 1",
                                "UPDATE TD_SUB SET CODSAL = NULL WHERE CODTAB = 1",
                                "DELETE FROM ZV_CTT", "DELETE FROM ZV_ICT"})
            Valor(QString::fromUtf8(sql));
        Recarrega();
        // Cleared after the reload and before the change, so the comparison below sees the
        // messages of this case alone. Messages given while the case types, if there were any,
        // would count as well.
        mensagens.clear();
        perguntas.clear();
        c.varia(*this);
        F12();
        // Compared as a whole list: a second box, a different text or no box at all would fail.
        // The window must also have asked nothing and still be editing.
        EXPECT_EQ(mensagens, QStringList{c.caixa});
        EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join('|').toStdString();
        EXPECT_TRUE(janela->Editando());
        if (c.pagina) {
            EXPECT_TRUE(c.pagina(*janela));
        }
        // The product's stamp still says 2020, so the refused save did not reach the product row.
        EXPECT_EQ(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("2020"));
    }
}

TEST_F(GravaProduto, CamposDesejaveisPerguntamEARecusaNaoGrava)
{
    // 'D' makes the sale reference desirable: the buyer is asked instead of stopped. 'T' would
    // make it mandatory, and 'N', used at the end, turns the check off.
    Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'D'");
    Abre();
    respostas = {idNo};
    F12();
    ASSERT_EQ(perguntas.size(), 1);
    // Both items are listed in one question rather than one question for each item.
    EXPECT_EQ(perguntas[0], "Os seguintes campos, apesar de não obrigatórios, são importantes:" + LFCR + LFCR
                                + "O campo Referência de Venda não foi preenchido no item de grade PR300-A - [1-1]" + LFCR
                                + "O campo Referência de Venda não foi preenchido no item de grade PR300-B - [1-2]" + LFCR
                                + LFCR + "Confirma a gravação mesmo assim?");
    // A No is followed by a message of its own, so the buyer sees why the save stopped. The window
    // goes on editing.
    EXPECT_EQ(mensagens, QStringList{" Preencher campo desejável."});
    EXPECT_TRUE(janela->Editando());

    // Accepted, the product is written; with the check off nothing is asked.
    perguntas.clear();
    mensagens.clear();
    // The same save is repeated with Yes. It asks once more, because a refusal is not remembered,
    // and then writes without any message.
    respostas = {idYes};
    F12();
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'N'");
    Abre();
    perguntas.clear();
    F12();
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_FALSE(janela->Editando());
}

TEST_F(GravaProduto, ProdutoSemItensNovoFalhaEGravadoPerguntaAntes)
{
    Abre();
    // A stored product whose items were all removed: asked first; No ends without a word.
    for (int tam : {1, 2}) {
        // The items are removed in the data set only; the database keeps them until a save goes
        // through.
        Localiza(dm->Grade, 1, tam);
        dm->Grade->Delete();
    }
    respostas = {idNo};
    F12();
    // Just the start of the question is compared, together with its line breaks. After No there is
    // no message, unlike the refusal of desirable fields.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].startsWith("Confirma gravação de produto sem itens de grade?\r\nO produto somente"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Editando());
    // Both items are still stored: the deletions were pending and the refused save did not apply
    // them.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT = '  300'").toInt(), 2);

    // Yes leaves the product with its pending deletions. The queue is then cleared so that the new
    // product starts with the default answers.
    respostas = {idYes};
    janela->btDesfaz->click();
    respostas.clear();
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    ASSERT_TRUE(janela->NovoProduto());
    mensagens.clear();
    F12();
    ASSERT_EQ(mensagens.size(), 1);
    // The same lack of items is an error and not a question for a product that was not saved yet.
    // The start is compared because an otherwise empty new product has further problems in the
    // same box.
    EXPECT_TRUE(mensagens[0].startsWith("Inclua no mínimo um item de grade.")) << mensagens[0].toStdString();
    EXPECT_EQ(janela->pcGrade->currentWidget(), janela->tsItens);
}

TEST_F(GravaProduto, LotesVinculadosReligamUsaLoteComAviso)
{
    // A lot is stored for the product while its USALOT is 'F'. This is the contradiction the save
    // has to settle.
    Valor("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES "
          "('001', '  L300', '001', '  300', 1, 1, 'L1')");
    Abre();
    F12();
    // The message is a warning here, not a refusal: the save continues, switches the flag back on
    // and writes 'T'.
    EXPECT_EQ(mensagens, QStringList{"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."});
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT USALOT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("T"));
}

TEST_F(GravaProduto, ObservacaoLongaSoBarraNoOracle)
{
    Abre();
    // Calls the checks directly, without the window, because the test connection is not Oracle:
    // the database kind is given through the context. The same 5000 characters pass once and are
    // refused once, against a limit of 4000.
    Define(dm->Produto, "OBSERV", QString(5000, QLatin1Char('x')));
    for (bool oracle : {false, true}) {
        TContextoValidacaoProduto ctx;
        ctx.oracle = oracle;
        TValidacaoProduto v;
        // The result is Continua in both rounds. An error found does not show in the return value,
        // so a caller has to look at the texts gathered in v.
        EXPECT_EQ(ValidaProduto(*dm, ctx, v), TFimValidacao::Continua);
        EXPECT_EQ(v.TextoErros(), oracle ? QStringLiteral("Campo observação possui 5000 caracteres. O limite é 4000.") : QString());
        if (oracle) {
            EXPECT_EQ(v.Pagina(), TPaginaProduto::Observacao);
        }
    }
}

// The page "C&omplementos": the stock accounts chosen and cleared, the freight subsidy's
// limits, decimals switched off (fractional multiples zeroed), and the online-store
// description edited in the HTML editor, all written with the product.
TEST_F(GravaProduto, ComplementosEDescricaoEditadaSaoGravados)
{
    // Two accounts, so that one column set can be chosen and cleared while the other is chosen and
    // kept.
    Valor("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES ('001', '      9101', 'G', 'ESTOQUE LOJA', 'O'), "
          "('001', '      9102', 'G', 'ESTOQUE CD', 'O')");
    // The lists show an account as its code and title.
    const QString loja = Valor("SELECT COD_TITCTA('001', '      9101')").toString();
    const QString cd = Valor("SELECT COD_TITCTA('001', '      9102')").toString();
    ASSERT_TRUE(loja.endsWith(QStringLiteral(" - ESTOQUE LOJA"))) << loja.toStdString();
    // Prepares the decimals case: the product allows decimals, and the items hold multiples of 0.5
    // and 2, one fractional and one whole.
    Valor("UPDATE ZV_PRO SET DECIMA = 'T', SUBFRE = NULL WHERE CODMAT = '  300'");
    Valor("UPDATE ZV_GRA SET QTDMUL = CASE CODTAM WHEN 1 THEN 0.5 ELSE 2 END WHERE CODMAT = '  300'");
    Abre();
    const auto Campo = [](TZQuery* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)).AsString(); };
    const auto escolhe = [](QComboBox* combo, const QString& texto) {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    };
    // Choosing one entry fills three columns at once: branch, sequence padded to ten, and kind,
    // read together as "001      9101G". Choosing the empty entry has to clear them together, or a
    // half-filled key would be left.
    escolhe(janela->DBCOMEST, loja);
    EXPECT_EQ(Campo(dm->Produto, "FILCTA_COMEST") + Campo(dm->Produto, "SEQCTA_COMEST") + Campo(dm->Produto, "TIPCTA_COMEST"),
              QStringLiteral("001      9101G"));
    escolhe(janela->DBCOMEST, QString());
    EXPECT_TRUE(dm->Produto->FieldByName("SEQCTA_COMEST").IsNull());
    EXPECT_TRUE(dm->Produto->FieldByName("TIPCTA_COMEST").IsNull());
    escolhe(janela->DBVENEST, cd);

    const QList<QPair<QString, QString>> subsidios{
        {"150", "Subsídio do Frete para Orçamento (%) não pode ser maior que 100 %"},
        {"-5", "Subsídio do Frete para Orçamento (%) não pode ser negativo"},
        {"12,5", ""}};
    // A refused value leaves the field null as well as giving its message, so a null is expected
    // exactly when a message is. The accepted value is typed with a decimal comma and is stored as
    // 12.50.
    for (const auto& [digitado, aviso] : subsidios) {
        mensagens.clear();
        Digita(janela->db_SUBFRE, digitado);
        EXPECT_EQ(mensagens.join('|'), aviso) << digitado.toStdString();
        EXPECT_EQ(dm->Produto->FieldByName("SUBFRE").IsNull(), !aviso.isEmpty()) << digitado.toStdString();
    }

    ASSERT_TRUE(janela->chDECIMA->isChecked());
    // Switching decimals off changes the items at once, before any save: the multiple of 0.5
    // becomes 0, and the whole multiple of 2 stays.
    janela->chDECIMA->click();
    EXPECT_EQ(Campo(dm->Produto, "DECIMA"), QStringLiteral("F"));
    ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
    EXPECT_EQ(dm->Grade->FieldByName("QTDMUL").AsCurrency(), Currency(0));
    ASSERT_TRUE(Localiza(dm->Grade, 1, 2));
    EXPECT_EQ(dm->Grade->FieldByName("QTDMUL").AsCurrency(), Currency(2));

    // Queued before the click because the editor is modal: the click does not return until the
    // dialog closes, so the steps inside it must run from the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TfrmEditorHTML*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // The text has an apostrophe and a line break on purpose. The stored description must keep
        // the first and lose the second.
        editor->mmo_BrowserHTML->setPlainText(QStringLiteral("<p>Piquet 100%</p>\r\n<p>Gola d'água</p>"));
        editor->pgcEditorHTML->setCurrentWidget(editor->tsPreVisualizacao);
        editor->wb_BrowserHTML->selectAll();
        editor->bt_Negrito->click();
        editor->bt_Ok->click();
    });
    janela->bt_Editar->click();
    // Bold is recognised by the weight of 700 in the HTML, which shows that the formatted text
    // came back from the editor to the page before anything was saved.
    EXPECT_TRUE(janela->wbDescricao->Html().contains(QStringLiteral("font-weight:700")));

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" FROM ZV_PRO WHERE CODMAT = '  300'");
    // The cleared account shows as '-', its branch column being null too, followed by the chosen
    // account, the accepted subsidy and the decimals flag. One string covers the columns in a
    // single comparison.
    EXPECT_EQ(Valor("SELECT COALESCE(FILCTA_COMEST, '-') || '/' || FILCTA_VENEST || SEQCTA_VENEST || TIPCTA_VENEST || '/' "
                    "|| SUBFRE || '/' || DECIMA" + onde).toString(),
              QStringLiteral("-/001      9102G/12.50/F"));
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODTAM || '=' || QTDMUL, ',' ORDER BY CODTAM) FROM ZV_GRA WHERE CODMAT = '  300'").toString(),
              QStringLiteral("1=0.0000,2=2.0000"));
    const QString desdet = Valor("SELECT DESDET" + onde).toString();
    EXPECT_TRUE(desdet.startsWith(QStringLiteral("<html"))) << desdet.toStdString();
    EXPECT_TRUE(desdet.contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(desdet.contains(QStringLiteral("Gola d'água")));
    EXPECT_FALSE(desdet.contains(QLatin1Char('\n')));

    // Read back: the page shows what was stored.
    Abre();
    EXPECT_EQ(janela->DBVENEST->currentText(), cd);
    EXPECT_EQ(janela->DBCOMEST->currentText(), QString());
    EXPECT_EQ(janela->db_SUBFRE->text(), dm->Produto->FieldByName("SUBFRE").DisplayText());
    EXPECT_FALSE(janela->chDECIMA->isChecked());
}

// The producer of the header: its name and brand shown at the load, a code that the search
// does not find (dialog cancelled) changes nothing, the branch alone is kept, another
// producer drops the brand of the previous one; all of it written by OK.
TEST_F(GravaProduto, ProdutorEMarcaAteOBanco)
{
    // A second producer in another branch with one brand of its own, numbered 2, so that its brand
    // cannot be taken for the first producer's brand 1.
    Valor("INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('002', '    12', 2, 'BRINQUEDOS', 'M')");
    Valor("UPDATE ZV_PRO SET FILMAR = '001', CODMAR = '     9', TIPMAR = 'M', ITEMAR = 1 WHERE CODMAT = '  300'");
    int dialogos = 0;
    // The script cancels each search dialog and counts it. The count tells a code found directly
    // from one that needed the dialog.
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    Abre();
    // Reads the four columns that identify the brand from the data set, so a step that changes
    // just one of them is noticed. An empty last part means that no brand is chosen.
    const auto produtor = [&] {
        const auto c = [&](const char* n) { return dm->Produto->FieldByName(QString::fromLatin1(n)).AsString(); };
        return c("FILMAR") + "|" + c("CODMAR") + "|" + c("TIPMAR") + "|" + c("ITEMAR");
    };
    EXPECT_EQ(janela->DBPRODUTOR->text(), QStringLiteral("9"));
    EXPECT_EQ(janela->wwDBEdit1->text(), Valor("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = '001' AND CODCLI = '     9'").toString());
    EXPECT_TRUE(janela->DBMARPRODUTOR->isEnabled());
    EXPECT_EQ(janela->DBMARPRODUTOR->currentText(), QStringLiteral("POLO KING"));

    // Left unchanged, and a code nobody has with the search cancelled: the product keeps its
    // producer and brand, the field shows it again.
    for (const QString& digitado : {QStringLiteral("9"), QStringLiteral("777")}) {
        // Leaving "9" unchanged must not search, and "777" searches once and is cancelled. After
        // both rounds one dialog has been counted and the product still has its producer and
        // brand.
        Sai(janela->DBPRODUTOR, digitado);
        EXPECT_EQ(produtor(), QStringLiteral("001|     9|M|1")) << digitado.toStdString();
        EXPECT_EQ(janela->DBPRODUTOR->text(), QStringLiteral("9"));
        EXPECT_EQ(janela->DBMARPRODUTOR->currentText(), QStringLiteral("POLO KING"));
    }
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(janela->DBPRODUTOR->maxLength(), 6);

    // The branch alone: kept, and the brand of the other producer goes.
    Escolhe(janela->cbFILMAR, janela->cbFILMAR->itemText(janela->cbFILMAR->findData(QStringLiteral("002"))));
    // Changing the branch keeps the code 9 but empties the brand number, since that brand belonged
    // to the producer of the other branch. The brand list is disabled until a producer is found.
    EXPECT_EQ(produtor(), QStringLiteral("002|     9|M|"));
    EXPECT_FALSE(janela->DBMARPRODUTOR->isEnabled());

    // Another producer typed: found without the dialog, its brands listed with none chosen.
    Sai(janela->DBPRODUTOR, QStringLiteral("12"));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(produtor(), QStringLiteral("002|    12|M|"));
    EXPECT_EQ(janela->wwDBEdit1->text(), Valor("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = '002' AND CODCLI = '    12'").toString());
    ASSERT_EQ(janela->DBMARPRODUTOR->count(), 2);
    EXPECT_EQ(janela->DBMARPRODUTOR->currentIndex(), -1);
    Escolhe(janela->DBMARPRODUTOR, QStringLiteral("BRINQUEDOS"));
    // The script holds a reference to a counter of this test, so it is removed as soon as no more
    // searches are expected.
    DefineRoteiroPesquisas(nullptr);

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT FILMAR || '|' || CODMAR || '|' || TIPMAR || '|' || ITEMAR FROM ZV_PRO WHERE CODMAT = '  300'").toString(),
              QStringLiteral("002|    12|M|2"));
    Abre();
    EXPECT_EQ(janela->DBMARPRODUTOR->currentText(), QStringLiteral("BRINQUEDOS"));

    // The field emptied: no producer, no brand.
    Sai(janela->DBPRODUTOR, QString());
    EXPECT_FALSE(janela->DBMARPRODUTOR->isEnabled());
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COALESCE(CODMAR, '-') || COALESCE(CAST(ITEMAR AS TEXT), '-') FROM ZV_PRO WHERE CODMAT = '  300'").toString(),
              QStringLiteral("--"));
}

// Every other header editor chosen, ticked or typed as a buyer does, written by OK and
// shown again by the next load.
TEST_F(GravaProduto, EditoresDoCabecalhoChegamAoBancoEVoltam)
{
    Abre();
    // One editor with the text chosen, the column it feeds and the value expected there. The same
    // table serves three times: to choose, to compare the database, and to compare the texts after
    // the next load.
    struct Combo {
        QComboBox* combo;
        const char* texto;
        const char* coluna;
        const char* gravado;
    };
    // The texts must match the entries exactly, down to the blank at the end of "Montagem Interna
    // ".
    const QList<Combo> combos{
        {janela->cbDepto, "Bebidas", "DEPART", "2"},
        {janela->cbClasse1, "Importado", "CLASS1", "2"},
        {janela->DBCODANP, "GASOLINA C COMUM - (210203001)", "CODANP", "210203001"},
        {janela->cb_Finalidade, "02 - Forma 2", "CODFPS", "02"},
        {janela->cb_origempro, "Estrangeira", "ORIPRO", "B"},
        {janela->DBCODIMG, "GrupoImagem 2", "CODIMG", "2"},
        {janela->cbBrinde, "É um brinde", "BRINDE", "2"},
        {janela->cbSaz, "Sazonalidade 2", "CODSAZ", "2"},
        {janela->cbEtique, "Etiqueta 2", "ETIQUE", "2"},
        {janela->cbXYZ, "Y", "CLSXYZ", "2"},
        {janela->cbABC, "C", "CLSABC", "3"},
        {janela->cb_montar, "Montagem Interna ", "MONTAR", "I"},
        {janela->cbCTR, "Administração", "CODCTR", "2"},
        {janela->DBTIPDOC, "CF e NF", "TIPDOC", "A"},
        {janela->db_ARRTRU, "Trunca", "ARRTRU", "T"},
        {janela->db_IIPTPR, "Terceiro", "IIPTPR", "T"},
        {janela->DBCODRGC, "2 - Regra 2", "CODRGC", "2"},
        {janela->db_CODNIV, "Nível 2", "CODNIV", "2"},
        {janela->DBESTCHE, "Controla", "ESTCHE", "1"},
    };
    // An inactive row is offered, marked.
    EXPECT_GE(janela->cbDepto->findText(QStringLiteral("Limpeza --> Desativado")), 0);
    // Only the active business units.
    EXPECT_LT(janela->cbCTR->findText(QStringLiteral("Logística"), Qt::MatchStartsWith), 0);
    for (const Combo& c : combos)
        Escolhe(c.combo, QString::fromUtf8(c.texto));
    // Ticked from what the product holds: NUMEXT, ENTREG, IMPKIT, OBIMEI 'F'; VALEST, CONFER 'T'.
    for (QCheckBox* k : {janela->chNUMEXT, janela->chENTREG, janela->chIMPKIT, janela->chOBIMEI, janela->chVALEST, janela->chCONFER})
        k->click();
    Sai(janela->DBTERASS, QStringLiteral("polo; piquet"));
    Sai(janela->DBDESECO, QStringLiteral("12,5"));
    // Typed with blanks around it to show that they are trimmed before the text is stored.
    Sai(janela->edDESWEB, QStringLiteral("  Camisa Polo Piquet  "));
    janela->reOBSERVPRO->setPlainText(QStringLiteral("Lavar à mão.\nNão usar alvejante."));
    {
        // Setting the text from code does not take it to the product; leaving the editor does. The
        // date below is left in the same way.
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(janela->reOBSERVPRO, &saida);
    }
    janela->DBDATCAD->setDate(QDate(2021, 3, 15));
    {
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(janela->DBDATCAD, &saida);
    }
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());

    const QString onde = QStringLiteral(" FROM ZV_PRO WHERE CODMAT = '  300'");
    for (const Combo& c : combos)
        EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(20))").arg(QLatin1String(c.coluna)) + onde).toString(),
                  QString::fromLatin1(c.gravado))
            << c.coluna;
    EXPECT_EQ(Valor("SELECT NUMEXT || ENTREG || IMPKIT || OBIMEI || VALEST || CONFER" + onde).toString(), QStringLiteral("TTTTFF"));
    EXPECT_EQ(Valor("SELECT TERASS || '|' || DESECO || '|' || DESWEB || '|' || TO_CHAR(DATCAD, 'YYYY-MM-DD')" + onde).toString(),
              QStringLiteral("polo; piquet|12.50|Camisa Polo Piquet|2021-03-15"));
    EXPECT_EQ(Valor("SELECT OBSERV" + onde).toString(), QStringLiteral("Lavar à mão.\nNão usar alvejante."));

    // Loads the product again, so what is compared from here on came from the database and not
    // from what was left in the editors.
    Abre();
    for (const Combo& c : combos)
        EXPECT_EQ(c.combo->currentText(), QString::fromUtf8(c.texto)) << c.coluna;
    EXPECT_FALSE(janela->chVALEST->isChecked());
    EXPECT_TRUE(janela->chNUMEXT->isChecked());
    EXPECT_EQ(janela->edDESWEB->text(), QStringLiteral("Camisa Polo Piquet"));
    EXPECT_EQ(janela->DBDATCAD->date(), QDate(2021, 3, 15));
}

// A stored product whose gift and seasonality are empty: OK names them and shows their
// page, and once chosen in their combos the product is saved.
TEST_F(GravaProduto, CampoRecusadoPeloOkEstaAoAlcanceDoComprador)
{
    // Empties the two fields behind the window, as an older row may have them. The checks refuse
    // both, so the buyer must be able to reach them.
    Valor("UPDATE ZV_PRO SET BRINDE = NULL, CODSAZ = NULL WHERE CODMAT = '  300'");
    Abre();
    F12();
    ASSERT_TRUE(janela->Editando());
    // Both messages are in the same box, so each is looked for within the text instead of being
    // compared alone.
    EXPECT_TRUE(mensagens.join('|').contains(QStringLiteral("Informe o Brinde."))) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.join('|').contains(QStringLiteral("Informe a Sazonalidade.")));
    EXPECT_EQ(janela->pcProduto->currentWidget(), janela->tsComplementos);
    mensagens.clear();
    Escolhe(janela->cbBrinde, QStringLiteral("Pode ser brinde"));
    Escolhe(janela->cbSaz, QStringLiteral("Sazonalidade 1"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT BRINDE || '/' || CODSAZ FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("1/1"));
}

// The rules of the header editors: fuel class and its ANP code, the classification typed
// and its caption, controlled products of a pharmacy, the lot switches, the type's purpose
// and contract, the creation date in the future and the empty document type.
TEST_F(GravaProduto, RegrasDosEditoresDoCabecalho)
{
    // Kept so that the name can be put back at the end: SetUp does not reset it, and other tests
    // share the configuration row.
    const QVariant nomeAntes = Valor("SELECT NOME_CLASSIFICACAO FROM ZV_CFG");
    // The destructor restores the shared tables on any way out of the test, including a fatal
    // assertion in the middle. It uses the fixture, which outlives the test body.
    struct Volta {
        GravaProduto* t;
        QVariant nome;
        ~Volta()
        {
            t->Valor(QStringLiteral("UPDATE ZV_CFG SET NOME_CLASSIFICACAO = %1")
                         .arg(nome.isNull() ? QStringLiteral("NULL") : "'" + nome.toString() + "'"));
            t->Valor("UPDATE TD_CL1 SET COMBUS = 'F' WHERE CODTAB = 2");
            t->Valor("DELETE FROM ZV_CLA WHERE CODFIL = '001' AND SEQUEN = '      7777'");
        }
    } volta{this, nomeAntes};
    // The pharmacy and suggested-services flags are set before the window is made, because they
    // decide whether the two check boxes are shown.
    Valor("UPDATE ZV_CFG SET NOME_CLASSIFICACAO = 'FAMÍLIA DE PRODUTO', TIPFAR = 'T', SUGERE_SERVICOS = 'T'");
    Valor("UPDATE TD_CL1 SET COMBUS = 'T' WHERE CODTAB = 2");
    Valor("INSERT INTO ZV_CLA (CODFIL, SEQUEN, DESCLA) VALUES ('001', '      7777', 'CALÇADOS')");
    // Starting values for the rules below: an ANP code to empty, no document type, both lot flags
    // on, and not controlled.
    Valor("UPDATE ZV_PRO SET CODANP = '210203001', TIPDOC = NULL, USALOT = 'T', LOTONL = 'T', CONTRO = 'F' WHERE CODMAT = '  300'");
    Abre();
    // The configured name is in capitals and the caption shows it with capital initials.
    EXPECT_EQ(janela->gb_class->title(), QStringLiteral("Família De Produto"));
    // isHidden tells whether the box itself was hidden, so the answer does not depend on its page
    // being in front.
    EXPECT_FALSE(janela->chCONTRO->isHidden());
    EXPECT_FALSE(janela->chSUGSER->isHidden());
    const QString obrigatorio = QStringLiteral("background-color: palette(tool-tip-base);");

    // A fuel class asks for the ANP code; emptying the code leaves it null.
    EXPECT_NE(janela->DBCODANP->styleSheet(), obrigatorio);
    // "Importado" is class 2, the one marked as fuel above. The mandatory colour appears on the
    // choice itself, before any save.
    Escolhe(janela->cbClasse1, QStringLiteral("Importado"));
    EXPECT_EQ(janela->DBCODANP->styleSheet(), obrigatorio);
    Escolhe(janela->DBCODANP, QString());
    EXPECT_TRUE(dm->Produto->FieldByName("CODANP").IsNull());
    // Colour alone does not stop a save, so the check is tried as well: with a fuel class and a
    // null code the box asks for the code and nothing else.
    F12();
    EXPECT_EQ(mensagens.join('|'), QStringLiteral("Informe o código ANP.")) << mensagens.join('|').toStdString();
    mensagens.clear();
    // Going back to a class that is not fuel lifts the rule. The code stays null, and the save at
    // the end is expected to accept that.
    Escolhe(janela->cbClasse1, QStringLiteral("Nacional"));
    EXPECT_NE(janela->DBCODANP->styleSheet(), obrigatorio);

    // The classification: the sequence typed is padded to 10 and shows its description.
    Escolhe(janela->cb_filcla, janela->cb_filcla->itemText(janela->cb_filcla->findData(QStringLiteral("001"))));
    // Four digits typed become six blanks and the digits, the form in which the key is stored.
    // Without the padding the classification would not be found and its description would stay
    // empty.
    Sai(janela->cb_seqcla, QStringLiteral("7777"));
    EXPECT_EQ(dm->Produto->FieldByName("FILCLA").AsString() + "|" + dm->Produto->FieldByName("SEQCLA").AsString(),
              QStringLiteral("001|      7777"));
    EXPECT_EQ(janela->ed_descla->text(), QStringLiteral("CALÇADOS"));

    // Controlled: the list follows the box.
    EXPECT_FALSE(janela->cb_lpc->isEnabled());
    janela->chCONTRO->click();
    EXPECT_TRUE(janela->cb_lpc->isEnabled());
    Escolhe(janela->cb_lpc, QStringLiteral("LPC 2"));

    // Lots: the individual lot follows "Usa lote?", and goes off with it.
    EXPECT_TRUE(janela->chLOTONL->isEnabled());
    // The click switches "Usa lote?" off. The individual lot is not just disabled but also set to
    // 'F', so no flag without meaning is saved.
    janela->chUSALOT->click();
    EXPECT_FALSE(janela->chLOTONL->isEnabled());
    EXPECT_EQ(dm->Produto->FieldByName("LOTONL").AsString(), QStringLiteral("F"));

    // The type: a service shows the services' purpose and can be suggested; an outsourced
    // product may be a contract.
    struct Tipo {
        const char* tipo;
        bool finalidade, contrato, sugestao, lote;
    };
    // Material comes last on purpose: the product then goes on to the save as a material, with its
    // purpose free again.
    for (const Tipo& t : {Tipo{"Serviço", false, false, true, false}, Tipo{"Terceirizado", false, true, false, true},
                          Tipo{"Material", true, false, false, true}}) {
        Escolhe(janela->cbTipo, QString::fromUtf8(t.tipo));
        EXPECT_EQ(janela->cb_Finalidade->isEnabled(), t.finalidade) << t.tipo;
        if (!t.finalidade) {
            // When the purpose is locked it is also forced to the services' one, for an outsourced
            // product as well as for a service.
            EXPECT_EQ(janela->cb_Finalidade->currentText(), QStringLiteral("09 - Serviços")) << t.tipo;
        }
        EXPECT_EQ(janela->chContrato->isEnabled(), t.contrato) << t.tipo;
        EXPECT_EQ(janela->chSUGSER->isEnabled(), t.sugestao) << t.tipo;
        EXPECT_EQ(janela->chUSALOT->isEnabled(), t.lote) << t.tipo;
    }

    // A creation date of tomorrow is told when the date is left, and kept for the save.
    janela->pcProduto->setCurrentWidget(janela->tsCaracteristicas);
    janela->DBDATCAD->setDate(QDate::currentDate().addDays(1));
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(janela->DBDATCAD, &saida);
    EXPECT_EQ(mensagens.join('|'), QStringLiteral("Data de criação deverá ser menor ou igual à data atual."));
    EXPECT_EQ(janela->pcProduto->currentWidget(), janela->tsComplementos);
    // The date is reported but not taken back. It stays in the product until the buyer corrects
    // it, which the next lines do.
    EXPECT_EQ(dm->Produto->FieldByName("DATCAD").AsDateTime().date(), QDate::currentDate().addDays(1));
    mensagens.clear();
    janela->DBDATCAD->setDate(QDate(2020, 1, 1));
    QApplication::sendEvent(janela->DBDATCAD, &saida);
    EXPECT_TRUE(mensagens.isEmpty());

    // Leaving the document type empty makes it "Não Informado".
    QApplication::sendEvent(janela->DBTIPDOC, &saida);
    EXPECT_EQ(janela->DBTIPDOC->currentText(), QStringLiteral("Não Informado"));

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Reads the results of the steps above in one string: the padded classification, controlled
    // with list 2, both lot flags off and the document type filled in.
    EXPECT_EQ(Valor("SELECT FILCLA || '|' || SEQCLA || '|' || CONTRO || CODLPC || '|' || USALOT || LOTONL || '|' || TIPDOC "
                    "FROM ZV_PRO WHERE CODMAT = '  300'")
                  .toString(),
              QStringLiteral("001|      7777|T2|FF|N"));
}

// The pictures: the product's chosen by a double click and written by OK, an unreadable
// file leaving none (without a word), the delete button asking first; the department's
// shown when the department is chosen.
TEST_F(GravaProduto, ImagensDoProdutoEDoDepartamento)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Two real pictures of different formats and a text file with a picture's extension, so that
    // the unreadable case fails on its content and not on its name.
    const QString foto = pasta.filePath(QStringLiteral("polo.bmp")), depto = pasta.filePath(QStringLiteral("bebidas.png")),
                  ruim = pasta.filePath(QStringLiteral("ruim.jpg"));
    QImage imagem(4, 4, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(foto));
    ASSERT_TRUE(imagem.save(depto));
    {
        QFile f(ruim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("texto");
    }
    // Department 2 and the picture chooser are shared beyond this test, and the chooser refers to
    // a local variable. The destructor resets both even if an assertion ends the test early.
    struct Volta {
        GravaProduto* t;
        ~Volta()
        {
            t->Valor("UPDATE TD_DEP SET IMGDEP = NULL WHERE CODTAB = 2");
            DefineEscolhaImagemProduto(nullptr);
        }
    } volta{this};
    Valor("UPDATE TD_DEP SET IMGDEP = '" + depto + "' WHERE CODTAB = 2");
    QString escolhido;
    // Takes the place of the file dialog and returns whatever path the variable holds at that
    // moment. An empty path stands for a cancelled choice.
    DefineEscolhaImagemProduto([&escolhido](QWidget*) { return escolhido; });
    Abre();
    const auto duploClique = [&] {
        QMouseEvent clique(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(janela->imIMGPRO, &clique);
    };
    const auto nomimg = [&] { return dm->Produto->FieldByName("NOMIMG").AsString(); };

    // Three choices in a row: an unreadable file, a cancelled choice and a good picture. The path
    // in the product and the picture on screen must agree, both empty or both set.
    for (const auto& [arquivo, fica] : QList<QPair<QString, QString>>{{ruim, QString()}, {QString(), QString()}, {foto, foto}}) {
        escolhido = arquivo;
        duploClique();
        EXPECT_EQ(nomimg(), fica) << arquivo.toStdString();
        EXPECT_EQ(janela->imIMGPRO->pixmap().isNull(), fica.isEmpty()) << arquivo.toStdString();
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();

    Escolhe(janela->cbDepto, QStringLiteral("Bebidas"));
    EXPECT_FALSE(janela->imIMGDEP->pixmap().isNull());
    // Choosing a department brings its picture to the front. After a load it is the product's own
    // picture that comes in front, as checked below.
    EXPECT_EQ(janela->pcFicharioFotos->currentWidget(), janela->tsFotoDepartamento);

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT NOMIMG FROM ZV_PRO WHERE CODMAT = '  300'").toString(), foto);

    // Read back: the product's picture in front; deleting it asks, and No keeps it.
    Abre();
    EXPECT_FALSE(janela->imIMGPRO->pixmap().isNull());
    EXPECT_FALSE(janela->imIMGDEP->pixmap().isNull());
    EXPECT_EQ(janela->pcFicharioFotos->currentWidget(), janela->tsFotoProduto);
    // Two answers for two clicks. The first keeps the path; the second clears the picture, and the
    // column becomes null after the save.
    respostas = {idNo, idYes};
    janela->sb_apagar->click();
    EXPECT_EQ(nomimg(), foto);
    janela->sb_apagar->click();
    EXPECT_EQ(perguntas, QStringList(2, QStringLiteral("Deseja apagar a imagem do produto?")));
    EXPECT_TRUE(janela->imIMGPRO->pixmap().isNull());
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Valor("SELECT NOMIMG FROM ZV_PRO WHERE CODMAT = '  300'").isNull());

    // A department whose file is gone: no picture, no message.
    Valor("UPDATE TD_DEP SET IMGDEP = '" + pasta.filePath(QStringLiteral("sumiu.png")) + "' WHERE CODTAB = 2");
    Abre();
    EXPECT_TRUE(janela->imIMGDEP->pixmap().isNull());
    EXPECT_TRUE(mensagens.isEmpty());
}

// The personalised page of the product: the site's columns of TP_PRO (not the key nor the
// update stamp) typed into the panel and written by OK; the characterisation page only
// when product attributes are configured, loaded once per product.
TEST_F(GravaProduto, PersonalizadoDoProdutoGravaSuasColunas)
{
    // Removes the attribute and its values on any way out, the values before the attribute they
    // refer to.
    struct Volta {
        GravaProduto* t;
        ~Volta()
        {
            t->Valor("DELETE FROM ZV_CRTXPRO WHERE CODCRT = 9901");
            t->Valor("DELETE FROM TD_CRT WHERE CODTAB = 9901");
        }
    } volta{this};
    // With no attribute for products the characterisation tab must be hidden. Attributes left by
    // other data would make the first half of the test fail.
    Valor("DELETE FROM TD_CRT WHERE USODET = 'P'");
    Abre();
    const auto visivel = [&](QWidget* aba) { return janela->pcPersonalizado->isTabVisible(janela->pcPersonalizado->indexOf(aba)); };
    janela->pcProduto->setCurrentWidget(janela->tsPersonalizado);
    EXPECT_TRUE(visivel(janela->tsCamposPro));
    EXPECT_FALSE(visivel(janela->tsCaracterizacaoPro));
    // The names are put into capitals because the database may return them in small letters. The
    // editor lookup below tries both spellings for the same reason.
    const QStringList campos = janela->RecViewProduto->CamposMostrados().join(',').toUpper().split(',');
    EXPECT_TRUE(campos.contains(QStringLiteral("APELID"))) << campos.join(',').toStdString();
    for (const char* fora : {"FILMAT", "CODMAT", "ATU_EM"})
        EXPECT_FALSE(campos.contains(QString::fromLatin1(fora))) << fora;
    auto* apelido = qobject_cast<QLineEdit*>(janela->RecViewProduto->Editor(QStringLiteral("APELID")));
    if (!apelido)
        apelido = qobject_cast<QLineEdit*>(janela->RecViewProduto->Editor(QStringLiteral("apelid")));
    ASSERT_NE(apelido, nullptr);
    // One key event for each letter, as typing does, so that the editor counts as modified and its
    // value is taken to the data set.
    for (const QChar c : QStringLiteral("POLO")) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(apelido, &tecla);
    }
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT APELID FROM TP_PRO WHERE FILMAT = '001' AND CODMAT = '  300'").toString(), QStringLiteral("POLO"));
    // The frame is made when its page is needed, so without attributes it does not exist at all.
    EXPECT_EQ(janela->frmCaraterizacaoProduto, nullptr);

    // With product attributes: the page shows the frame with the product loaded, once; a
    // value typed there is written by OK after the product.
    Valor("INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, TIPCRT, NN_CRT) VALUES (9901, 'Tecido', 'P', 'S', 'F')");
    Abre();
    // The personalised page may already be in front from before. Leaving it and coming back makes
    // the page change happen for the newly loaded product.
    janela->pcProduto->setCurrentWidget(janela->tsCaracteristicas);
    janela->pcProduto->setCurrentWidget(janela->tsPersonalizado);
    janela->pcPersonalizado->setCurrentWidget(janela->tsCaracterizacaoPro);
    EXPECT_TRUE(visivel(janela->tsCaracterizacaoPro));
    TfrmCaraterizacaoCadastro* frame = janela->frmCaraterizacaoProduto;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Uso(), QStringLiteral("P"));
    int cargas = 0;
    // Hooked after the first load, so the counter starts at 0 and must stay there: any later
    // opening would be a second load and would wipe the value typed in the inspector.
    frame->qrDin_caract->AfterOpen = [&cargas](TZQuery&) { ++cargas; };
    QTreeWidgetItem* tecido = frame->di_Caracterizacao->ItemPorIdentificador(QStringLiteral("19901"));
    ASSERT_NE(tecido, nullptr);
    frame->di_Caracterizacao->setCurrentItem(tecido, 1);
    frame->di_Caracterizacao->EditaAtual();
    auto* editor = qobject_cast<QLineEdit*>(frame->di_Caracterizacao->EditorAberto());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("Algodão"));
    frame->di_Caracterizacao->ConfirmaEdicao();
    // Leaves the page and returns with an attribute value typed but not saved. The value must
    // still be there, and the query must not have been opened again.
    janela->pcProduto->setCurrentWidget(janela->tsCaracteristicas);
    janela->pcProduto->setCurrentWidget(janela->tsPersonalizado);
    EXPECT_EQ(cargas, 0) << "loaded once per product";
    EXPECT_EQ(TInspetorDados::Texto(tecido), QString::fromUtf8("Algodão"));
    mensagens.clear();
    // Changes a field of the product itself too, so that one save covers the product and its
    // attributes.
    Digita(janela->edESPMAT, QStringLiteral("MANGA LONGA"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT DESCRT || ':' || TIPCRT || USODET FROM ZV_CRTXPRO WHERE FILMAT = '001' AND CODMAT = '  300' "
                    "AND CODCRT = 9901")
                  .toString(),
              QString::fromUtf8("Algodão:SP"));
}

// The type of an outsourced contract product chosen: a service loses both stock accounts
// and gets a kind (normal when it had none) and no lots; a material is no contract; an
// outsourced product keeps its accounts. Written by OK.
TEST_F(GravaProduto, TipoDoProdutoArrumaContasEServico)
{
    Valor("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES ('001', '      9101', 'G', 'ESTOQUE LOJA', 'O')");
    // The product's type is chosen in the window from an outsourced starting point. The expected
    // text is what the database holds after the save.
    struct Caso {
        const char* tipo;
        const char* flgser;
        const char* contra;   // as stored before
        const char* esperado; // accounts / FLGSER / USALOT / CONTRA in the database
        bool contas;          // the account lookups usable
    };
    // A service without a kind gets 'N', while one with 'E' keeps it. The material starts as a
    // contract and must end as 'F', and it keeps its kind 'E'. Both stock accounts survive except
    // for the service.
    const QList<Caso> casos{
        {"Serviço", nullptr, "F", "-/-/N/F/F", false},
        {"Serviço", "E", "F", "-/-/E/F/F", false},
        {"Terceirizado", nullptr, "F", "001      9101G/001      9101G/-/T/F", true},
        {"Material", "E", "T", "001      9101G/001      9101G/E/T/F", true},
    };
    for (const Caso& c : casos) {
        // Restores the whole starting state for each case, since the save of the case before
        // changed it. Both arguments are given in one call, so the quotes and text of the first
        // cannot disturb the second.
        Valor(QStringLiteral("UPDATE ZV_PRO SET TIPPRO = '2', USALOT = 'T', CONTRA = '%2', CODSRV = '101', FLGSER = %1, "
                             "FILCTA_VENEST = '001', SEQCTA_VENEST = '      9101', TIPCTA_VENEST = 'G', "
                             "FILCTA_COMEST = '001', SEQCTA_COMEST = '      9101', TIPCTA_COMEST = 'G' WHERE CODMAT = '  300'")
                  .arg(c.flgser ? QStringLiteral("'%1'").arg(QLatin1String(c.flgser)) : QStringLiteral("NULL"),
                       QLatin1String(c.contra)));
        Abre();
        Escolhe(janela->cbTipo, QString::fromUtf8(c.tipo));
        EXPECT_EQ(janela->DBVENEST->isEnabled(), c.contas) << c.tipo;
        EXPECT_EQ(janela->DBCOMEST->currentText().isEmpty(), !c.contas) << c.tipo;
        EXPECT_EQ(janela->cbServico->isEnabled(), !c.contas) << c.tipo;
        F12();
        ASSERT_TRUE(mensagens.isEmpty()) << c.tipo << ": " << mensagens.join('|').toStdString();
        ASSERT_FALSE(janela->Editando()) << c.tipo;
        EXPECT_EQ(Valor("SELECT COALESCE(FILCTA_VENEST || SEQCTA_VENEST || TIPCTA_VENEST, '-') || '/' || "
                        "COALESCE(FILCTA_COMEST || SEQCTA_COMEST || TIPCTA_COMEST, '-') || '/' || COALESCE(FLGSER, '-') || '/' "
                        "|| USALOT || '/' || CONTRA FROM ZV_PRO WHERE CODMAT = '  300'").toString(),
                  QString::fromLatin1(c.esperado)) << c.tipo;
    }
}

// The configured location mask: the item's location and a stock location are typed through
// it and stored without its literals. A mask with no position to type is dropped: the
// locations are typed freely and kept as typed.
TEST_F(GravaProduto, LocalizacoesDigitadasPelaMascaraGravamSemOsLiterais)
{
    // A mask, what is typed into the two cells, whether the stock cell must have a mask, and what
    // the database holds afterwards.
    struct Caso {
        const char* mascara;
        const char* locali;   // typed
        const char* local1;   // typed
        bool mascaraEstoque;
        const char* gravado;  // LOCALI/LOCAL1 in the database
    };
    // With the first mask AB12345 is shown with its dots but stored without them, and CD12 is
    // accepted although it does not fill the mask. The second mask has nothing but literals, so no
    // mask is used and the typed hyphens are stored.
    const QList<Caso> casos{
        {"!LL.99.999;1;_", "AB12345", "CD12", true, "AB12345/CD12"},
        {"--.--;1;_", "EF-12", "GH-34", false, "EF-12/GH-34"},
    };
    for (const Caso& c : casos) {
        Valor(QStringLiteral("UPDATE ZV_CFG SET MASK_LOCALI = '%1'").arg(QLatin1String(c.mascara)));
        Abre();
        // Opening a cell's editor and moving the focus to it need an active window, which a test
        // window is not by itself.
        QApplication::setActiveWindow(janela);
        janela->pcGeral->setCurrentWidget(janela->tsGradePage);
        janela->pcGrade->setCurrentWidget(janela->tsItens);
        ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
        // The item cell is compared with the converted mask itself. The stock cell below is just
        // checked for having one, because that is what differs between the two cases.
        EXPECT_EQ(DigitaCelula(janela->grItens, "LOCALI", QString::fromLatin1(c.locali)), MascaraEntrada(QString::fromLatin1(c.mascara)))
            << c.mascara;
        janela->pcGrade->setCurrentWidget(janela->tsEstoque);
        ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
        const QString mascaraEstoque = DigitaCelula(janela->grEstoque, "LOCAL1", QString::fromLatin1(c.local1));
        EXPECT_EQ(!mascaraEstoque.isEmpty(), c.mascaraEstoque) << c.mascara;
        F12();
        ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        ASSERT_FALSE(janela->Editando());
        EXPECT_EQ(Valor("SELECT G.LOCALI || '/' || S.LOCAL1 FROM ZV_GRA G JOIN ZV_SAL S ON S.FILMAT = G.FILMAT AND "
                        "S.CODMAT = G.CODMAT AND S.CODCOR = G.CODCOR AND S.CODTAM = G.CODTAM "
                        "WHERE G.CODMAT = '  300' AND G.CODTAM = 1 AND S.CODMUL = 1")
                      .toString(),
                  QString::fromLatin1(c.gravado))
            << c.mascara;
        // The next window reads the configuration again.
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The state grid's ICMS rate follows the type with the IPI rate, and the service labels
// with their combos; an outsourced product is saved with its rate column locked.
TEST_F(GravaProduto, TipoDoProdutoTravaAliquotasERotulosDeServico)
{
    struct Caso {
        const char* tipo;
        bool aliquotas, rotuloTipoServico, rotuloServico;
    };
    // Outsourced comes first and again at the end. The steps between show that the columns are
    // unlocked, and the end leaves the product outsourced for the save with its rate column
    // locked.
    const QList<Caso> casos{
        {"Terceirizado", false, false, true},
        {"Serviço", true, true, true},
        {"Material", true, false, false},
        {"Terceirizado", false, false, true},
    };
    Valor("UPDATE ZV_PRO SET CODSRV = '101' WHERE CODMAT = '  300'");
    Abre();
    for (const Caso& c : casos) {
        Escolhe(janela->cbTipo, QString::fromUtf8(c.tipo));
        const QModelIndex icms = Celula(janela->grIUF, 0, "RESICM");
        ASSERT_TRUE(icms.isValid());
        // The flag that the grid itself uses is read, so this tells whether a buyer could type
        // there and not just how the column looks.
        EXPECT_EQ(bool(icms.flags() & Qt::ItemIsEditable), c.aliquotas) << c.tipo;
        EXPECT_EQ(janela->cbRESIPI->isEnabled(), c.aliquotas) << c.tipo;
        EXPECT_EQ(janela->lbTipoServico->isEnabled(), c.rotuloTipoServico) << c.tipo;
        EXPECT_EQ(janela->lbServico->isEnabled(), c.rotuloServico) << c.tipo;
    }
    // A state row added while the column is locked still starts at rate 0.
    dm->qrIUF->Append();
    EXPECT_FALSE(dm->qrIUF->FieldByName("RESICM").IsNull());
    EXPECT_EQ(dm->qrIUF->FieldByName("RESICM").AsFloat(), 0);
    dm->qrIUF->Cancel();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT TIPPRO FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("2"));
}

// The sale references are shown as mandatory when the configuration asks for a bar code;
// the reserve branch of an item is shown by its name.
TEST_F(GravaProduto, ReferenciasDeVendaObrigatoriasEFilialDeReservaPeloNome)
{
    Valor("UPDATE ZV_GRA SET FILRES = '001' WHERE CODMAT = '  300' AND CODTAM = 1");
    // A sale reference is needed for there to be a cell to look at; the colour is read from its
    // row.
    Valor("INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN, USOEAN) "
          "VALUES ('001', '  300', 1, 1, '7890000003001', 1)");
    for (const bool obriga : {true, false}) {
        Valor(QStringLiteral("UPDATE ZV_CFG SET OBRIGA_CODEAN = '%1'").arg(obriga ? "T" : "F"));
        // The first round makes the window and the second reloads in the same one, so the colour
        // has to follow the configuration as it is at each load.
        if (janela)
            Recarrega();
        else
            Abre();
        // The sale reference belongs to item 1-1, so that item is made current before row 0 of its
        // grid is read.
        ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
        const QModelIndex ean = Celula(janela->grRefVenda, 0, "CODEAN");
        ASSERT_TRUE(ean.isValid());
        EXPECT_EQ(ean.data(Qt::BackgroundRole).value<QColor>(),
                  obriga ? janela->palette().color(QPalette::ToolTipBase) : QColor(Qt::white));
    }
    // The data set counts its records from 1 and the grid its rows from 0.
    const int linha = dm->Grade->RecNo() - 1;
    EXPECT_EQ(Celula(janela->grItens, linha, "FILRES").data().toString(),
              janela->cb_filcla->itemText(janela->cb_filcla->findData(QStringLiteral("001"))));
}

TEST_F(GravaProduto, NovoProdutoDigitadoEGravadoVoltaComSuasLinhas)
{
    Abre();
    const QString codigo = NovoProdutoDigitado(QStringLiteral("bermuda d'água"));
    // Counted before the save, so that the number of rows stored can be compared with the number
    // on screen.
    const int estados = dm->qrIUF->RecordCount();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->NovoProduto());

    const QString onde = QStringLiteral(" WHERE FILMAT = '001' AND CODMAT = '%1'").arg(codigo);
    // The quote of the description became a blank; the item got its sequence and VALCON 1.
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("BERMUDA D ÁGUA"));
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_PRO" + onde).toInt(), 3);
    EXPECT_FALSE(Valor("SELECT DATCAD FROM ZV_PRO" + onde).isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA" + onde + " AND SEQUEN IS NOT NULL AND VALCON = 1").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IUF" + onde + " AND RESICM = 2").toInt(), estados);
    // The database gave the new item a main stock row in every branch.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_SAL" + onde + " AND CODMUL = 0 AND CODCOR = 0 AND CODTAM = 0").toInt(),
              Valor("SELECT COUNT(*) FROM TD_FIL").toInt());
    EXPECT_GT(Valor("SELECT COUNT(*) FROM TD_FIL").toInt(), 1);

    // Reopened, every tab shows what was written.
    Abre(codigo.trimmed());
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BERMUDA D ÁGUA"));
    EXPECT_EQ(dm->Grade->RecordCount(), 1);
    EXPECT_EQ(dm->Grade->FieldByName("REFPRO").AsString(), "BER-" + codigo.trimmed());
    EXPECT_FALSE(dm->qrIUF->UpdatesPending());

    // The stock row the database made is written by the save like any other.
    ASSERT_TRUE(dm->qr_Estoque->Locate(QStringList{"CODFIL", "CODMUL"}, QVariantList{"002", 0}));
    Define(dm->qr_Estoque, "MOVEST", "F");
    mensagens.clear();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Switching movements off in branch 002 brings MOVAPL into line there. In branch 001 the row
    // keeps 'T' and an unset MOVAPL, so the save touched just the row that was changed.
    EXPECT_EQ(Valor("SELECT MOVEST || MOVAPL FROM ZV_SAL" + onde + " AND CODFIL = '002' AND CODMUL = 0").toString(),
              QStringLiteral("FF"));
    EXPECT_EQ(Valor("SELECT MOVEST || COALESCE(MOVAPL, '-') FROM ZV_SAL" + onde + " AND CODFIL = '001' AND CODMUL = 0").toString(),
              QStringLiteral("T-"));
}

// A new product whose code another user saved meanwhile (two users starting the same code):
// the save says so in words; No keeps the edits on screen, Yes loads the product as saved.
TEST_F(GravaProduto, NovoComCodigoQueOutroUsuarioGravou)
{
    Abre();
    const QString codigo = NovoProdutoDigitado(QStringLiteral("bermuda"));
    // The other user's product under the same code.
    Conexao()->ExecSQL("CREATE TEMP TABLE OUTRO_PRO AS SELECT * FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  174'");
    Conexao()->ExecSQL("UPDATE OUTRO_PRO SET CODMAT = '" + codigo + "', DESMAT = 'CRIADO POR OUTRO'");
    Conexao()->ExecSQL("INSERT INTO ZV_PRO SELECT * FROM OUTRO_PRO");
    Conexao()->ExecSQL("DROP TABLE OUTRO_PRO");
    const QString pergunta = QStringLiteral("Este produto acabou de ser criado por outro usuário com o mesmo código: nada foi "
                                            "gravado e suas alterações continuam na tela.\r\nDeseja abandoná-las e carregar o "
                                            "produto gravado?");
    perguntas.clear();
    respostas = {idNo};
    // The new product goes as an insert and meets the row already there. The user must see the
    // question and not the database's own text about a duplicate key.
    F12();
    EXPECT_EQ(perguntas.filter(pergunta).size(), 1) << perguntas.join('|').toStdString();
    EXPECT_TRUE(mensagens.filter(QStringLiteral("duplicate")).isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Editando());
    // After No the product still counts as new, and its description and item are on screen. No
    // item was stored, so the part of the save that had run was undone.
    EXPECT_TRUE(janela->NovoProduto());
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BERMUDA"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '" + codigo + "'").toInt(), 0);

    perguntas.clear();
    // Repeats the save with the same clash. Yes drops the edits and loads the stored row under the
    // same code, so the product is no longer new.
    respostas = {idYes};
    F12();
    EXPECT_EQ(perguntas.filter(pergunta).size(), 1) << perguntas.join('|').toStdString();
    EXPECT_FALSE(janela->NovoProduto());
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("CRIADO POR OUTRO"));
    EXPECT_EQ(janela->EditCodigo->text(), codigo);
}

// Another user changes the product while it is open here: a save of other fields keeps that
// user's description; a change of the same field is refused with the edits kept on screen.
TEST_F(GravaProduto, AlteracaoDeOutroUsuarioNaoESobrescrita)
{
    const QString onde = QStringLiteral(" WHERE FILMAT = '001' AND CODMAT = '  300'");
    Abre();
    // Runs after the load, so the window still holds the old description. The save must not send
    // that back: a column the buyer did not change keeps what the other user wrote.
    Valor("UPDATE ZV_PRO SET DESMAT = 'DESCRICAO DO OUTRO'" + onde);
    Digita(janela->edESPMAT, QStringLiteral("GOLA REDONDA"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT DESMAT || '/' || ESPMAT FROM ZV_PRO" + onde).toString(),
              QStringLiteral("DESCRICAO DO OUTRO/GOLA REDONDA"));

    // Both change the description: the second save finds the first one's.
    Abre();
    // This time both change the same column, and the save finds a stored value that is no longer
    // the one it loaded. It refuses and names the table, and neither text is lost: one is stored,
    // the other stays on screen.
    Valor("UPDATE ZV_PRO SET DESMAT = 'OUTRA VEZ O OUTRO'" + onde);
    Digita(janela->edDESMAT, QStringLiteral("A MINHA"));
    F12();
    EXPECT_FALSE(mensagens.filter(QStringLiteral("Outro usuário alterou este registro (ZV_PRO)")).isEmpty())
        << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("A MINHA"));
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("OUTRA VEZ O OUTRO"));
}

TEST_F(GravaProduto, AlteracoesDeUmProdutoGravadoChegamATodasAsTabelas)
{
    // The online-store description keeps its quote on PostgreSQL (written apart, bound).
    Valor("UPDATE ZV_PRO SET DESDET = '<p>Gola d''água</p>' WHERE CODMAT = '  300'");
    Abre();
    // The same quote has two fates in one save: in this field it becomes a blank, while the
    // online-store description prepared above keeps it.
    Digita(janela->edESPMAT, QStringLiteral("GOLA D'ÁGUA"));
    // Price of item 1-1 changed (dated), item 1-2 removed with its prices.
    ASSERT_TRUE(Localiza(dm->Preco, 1, 1));
    Define(dm->Preco, "PRECOV", 55);
    // Removing the item must also remove its price rows, which the window is not told to do
    // separately.
    ASSERT_TRUE(Localiza(dm->Grade, 1, 2));
    dm->Grade->Delete();
    // Stock kept apart from the movements; a supplier reference with a new IPI percentage.
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    Define(dm->qr_Estoque, "MOVEST", "F");
    dm->RefCompra->First();
    Define(dm->RefCompra, "PERIPI", 5);
    // Personalised columns of item 1-1: an empty text is stored as one blank.
    ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
    dm->GradeTP->Append();
    dm->GradeTP->FieldByName("CORFAB").SetAsString("AZUL MARINHO");
    dm->GradeTP->FieldByName("VALCAL").SetValue(12.5);
    dm->GradeTP->Post();

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT ESPMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("GOLA D ÁGUA"));
    // The product's stamp and the changed price's date have left 2020, so both were renewed by the
    // save.
    EXPECT_NE(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO" + onde).toString(), QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE" + onde + " AND CODTAM = 1 AND CODPRE = 2").toDouble(), 55);
    EXPECT_NE(Valor("SELECT TO_CHAR(ULTREA, 'YYYY') FROM ZV_PRE" + onde + " AND CODTAM = 1 AND CODPRE = 2").toString(),
              QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRE" + onde + " AND CODTAM = 2").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA" + onde).toInt(), 1);
    EXPECT_EQ(Valor("SELECT MOVEST || MOVAPL FROM ZV_SAL" + onde + " AND CODMUL = 1").toString(), QStringLiteral("FF"));
    // The supplier had no row for this item in ZV_PXF. The new IPI percentage made one, with 'F'
    // as its kind.
    EXPECT_EQ(Valor("SELECT TIPFOR || '/' || PERIPI FROM ZV_PXF" + onde + " AND CODTAM = 1").toString(), QStringLiteral("F/5.0000"));
    EXPECT_EQ(Valor("SELECT DESDET FROM ZV_PRO" + onde).toString(), QStringLiteral("<p>Gola d'água</p>"));
    // FIGURA was not filled in and is stored as one blank, while VALIDA stays null: the blank is
    // for text columns alone.
    EXPECT_EQ(Valor("SELECT '[' || FIGURA || ']' || VALCAL || CORFAB FROM TP_GRA" + onde).toString(),
              QStringLiteral("[ ]12.50AZUL MARINHO"));
    EXPECT_TRUE(Valor("SELECT VALIDA FROM TP_GRA" + onde).isNull());

    // An unchanged price keeps its date on the next save.
    const QString data = Valor("SELECT TO_CHAR(ULTREA, 'YYYY-MM-DD HH24:MI:SS') FROM ZV_PRE" + onde).toString();
    // A date different from both 2020 and today, set behind the window. If the save dated prices
    // that had not changed, the year below would not be 2021.
    Valor("UPDATE ZV_PRE SET ULTREA = TIMESTAMP '2021-05-05 00:00:00'" + onde);
    Abre();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT TO_CHAR(ULTREA, 'YYYY') FROM ZV_PRE" + onde).toString(), QStringLiteral("2021")) << data.toStdString();
}

// Where the configuration allows items without a reference, a stored item without one is
// completed by the checks and written back by its key, keeping its empty reference.
TEST_F(GravaProduto, ItemGravadoSemReferenciaEPermitidoGravaPelaChave)
{
    // Allows items without a reference; with the '0' from SetUp the save would be refused.
    Valor("UPDATE ZV_CFG SET PATIPOREF = '2'");
    // The empty USABON matters as much as the empty reference: the checks complete it with 'F',
    // which turns this item into a changed row that must be written although the buyer did not
    // touch it.
    Valor("UPDATE ZV_GRA SET REFPRO = NULL, USABON = NULL WHERE CODMAT = '  300' AND CODTAM = 2");
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO SEM REFERENCIA"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO SEM REFERENCIA"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA" + onde).toInt(), 2);
    // The row was found by its key and not by its reference, and its reference is still null. The
    // other item keeps PR300-A, so the statement did not reach beyond its own row.
    EXPECT_TRUE(Valor("SELECT REFPRO FROM ZV_GRA" + onde + " AND CODTAM = 2").isNull());
    EXPECT_EQ(Valor("SELECT USABON FROM ZV_GRA" + onde + " AND CODTAM = 2").toString(), QStringLiteral("F"));
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA" + onde + " AND CODTAM = 1").toString(), QStringLiteral("PR300-A"));
}

// A purchase posted while the product is open (another connection) sets the product's and
// the items' last purchase and the items' classes; the save of the product writes the item
// the buyer changed with its own columns only, leaves the item nobody touched as the
// database has it, and keeps the product's last purchase.
TEST_F(GravaProduto, ItensGravadosNaoDevolvemOQueOutraConexaoGravou)
{
    Abre();
    // A real second connection, opened after the product was loaded, so the window's copies of
    // these rows are out of date from here on.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL("UPDATE ZV_GRA SET DATCOM = TIMESTAMP '2025-03-04 10:00:00', QTDCOM = 7, FILCOM = '001', "
                   "SEQCOM = '        42', GRAABC = 'A', GRAXYZ = 'X' WHERE CODMAT = '  300'");
    // Only item 1-2 gets this weight, which lets the result tell whether an untouched item was
    // written back with old values.
    outra->ExecSQL("UPDATE ZV_GRA SET PESLIQ = 1.5 WHERE CODMAT = '  300' AND CODTAM = 2");
    outra->ExecSQL("UPDATE ZV_PRO SET FILCOM = '001', SEQCOM = '        42' WHERE CODMAT = '  300'");
    // The purchase costs of a stock row are the purchases' too.
    outra->ExecSQL("UPDATE ZV_SAL SET REPCMP = 11, PRECMP = 22 WHERE CODMAT = '  300' AND CODFIL = '001'"
                   " AND CODCOR = 1 AND CODTAM = 1 AND CODMUL = 1");
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    // Changes one column of the stock row whose purchase costs were just set from outside. The
    // save has to write this column and leave the costs.
    Define(dm->qr_Estoque, "QTDMIN", 4);

    // The value is typed in the grid itself, which needs an active window and the page with the
    // grid in front.
    QApplication::setActiveWindow(janela);
    janela->pcGeral->setCurrentWidget(janela->tsGradePage);
    janela->pcGrade->setCurrentWidget(janela->tsItens);
    ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
    DigitaCelula(janela->grItens, "MINQTD", QStringLiteral("3"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());

    // Item 1-1 must end with the typed 3.00 next to the purchase data written from outside. Item
    // 1-2 must have no minimum, the same purchase data and its weight of 1.50.
    const QString colunas = QStringLiteral("SELECT CAST(COALESCE(MINQTD, 0) AS NUMERIC(9,2)) || '|' || TO_CHAR(DATCOM, 'YYYY-MM-DD')"
                                           " || '|' || CAST(QTDCOM AS NUMERIC(9,2)) || '|' || FILCOM || '|' || TRIM(SEQCOM) || '|'"
                                           " || GRAABC || GRAXYZ || '|' || CAST(COALESCE(PESLIQ, 0) AS NUMERIC(9,2))"
                                           " FROM ZV_GRA WHERE CODMAT = '  300' AND CODTAM = %1");
    EXPECT_EQ(Valor(colunas.arg(1)).toString(), QStringLiteral("3.00|2025-03-04|7.00|001|42|AX|0.00"));
    EXPECT_EQ(Valor(colunas.arg(2)).toString(), QStringLiteral("0.00|2025-03-04|7.00|001|42|AX|1.50"));
    EXPECT_EQ(Valor("SELECT FILCOM || '|' || TRIM(SEQCOM) FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("001|42"));
    EXPECT_EQ(Valor("SELECT CAST(QTDMIN AS NUMERIC(9,2)) || '|' || CAST(REPCMP AS NUMERIC(9,2)) || '|' || CAST(PRECMP AS NUMERIC(9,2))"
                    " FROM ZV_SAL WHERE CODMAT = '  300' AND CODFIL = '001' AND CODCOR = 1 AND CODTAM = 1 AND CODMUL = 1")
                  .toString(),
              QStringLiteral("4.00|11.00|22.00"));
}

// A statement that finds no row (the supplier reference went away behind the window's
// back) ends the save: nothing of it stays, the window keeps editing with every change, and
// once the row is back the same OK writes it all. (A missing price row is made again before
// the save, with the typed price laid on it.)
TEST_F(GravaProduto, FalhaNoMeioDesfazTudoEMantemAsAlteracoes)
{
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO LISTRADA"));
    // Changes in several tables, so that some statements of the save succeed before the one that
    // fails. Those are the ones that must be undone.
    ASSERT_TRUE(Localiza(dm->Preco, 1, 2));
    Define(dm->Preco, "PRECOV", 65);
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    Define(dm->qr_Estoque, "MOVEST", "F");
    dm->RefCompra->First();
    Define(dm->RefCompra, "REFFOR", "FOR-300B");
    // Deletes the supplier reference after the window loaded and changed it. Its update will match
    // no row, which the save treats as an error and not as nothing to do.
    Valor("DELETE FROM ZV_REF WHERE CODMAT = '  300'");

    F12();
    ASSERT_EQ(mensagens.size(), 1);
    // The supplier reference removed meanwhile: its modify finds no row.
    EXPECT_EQ(mensagens[0], QStringLiteral("Não foi possível completar a Transação. Erro: ")
                                + TZELVARUpdateSQL::MensagemRegistroAlterado(QStringLiteral("ZV_REF")));
    EXPECT_TRUE(janela->Editando());
    // The failed transaction must be closed. One left open would take in everything that is run on
    // this connection afterwards.
    EXPECT_FALSE(Conexao()->InTransaction());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO"));
    EXPECT_EQ(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO" + onde).toString(), QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IMU" + onde).toInt(), 0);
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL" + onde + " AND CODMUL = 1").toString(), QStringLiteral("T"));
    EXPECT_EQ(dm->Produto->FieldByName("DESMAT").AsString(), QStringLiteral("CAMISA POLO LISTRADA"));
    // The changes are still marked as pending after the rollback. If the first attempt had marked
    // them as saved, the second OK would find nothing to write and they would be lost.
    EXPECT_TRUE(dm->Preco->UpdatesPending());
    EXPECT_TRUE(dm->qr_Estoque->UpdatesPending());
    EXPECT_EQ(dm->Produto->State(), TZDataSetState::dsEdit);

    // Puts the row back with the values it had when the window loaded it, so the pending update
    // finds what it expects. Nothing is typed again before the next OK.
    Valor("INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES "
          "('001', '  300', 1, 1, '001', '     1', 'FOR-300')");
    mensagens.clear();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO LISTRADA"));
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE" + onde + " AND CODTAM = 2 AND CODPRE = 2").toDouble(), 65);
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL" + onde + " AND CODMUL = 1").toString(), QStringLiteral("F"));
}

// The stock-movement routine may fail without ending the save: on PostgreSQL it runs under
// a savepoint, so the rest of the transaction still commits.
TEST_F(GravaProduto, FalhaDoAtualizaMovAvisaEGravaORestante)
{
    // Renaming the column makes the movement routine fail without touching the save's other
    // statements, since the routine is what writes to it.
    Valor("ALTER TABLE ZV_SAL RENAME COLUMN MOVAPL TO MOVAPL_X");
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO LISA"));
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    Define(dm->qr_Estoque, "MOVEST", "F");
    F12();
    // Renamed back straight after the save and before any assertion, so that a failed one cannot
    // leave the table changed for the tests that follow.
    Valor("ALTER TABLE ZV_SAL RENAME COLUMN MOVAPL_X TO MOVAPL");
    ASSERT_EQ(mensagens.size(), 1);
    // The failure is told in a single message and the save still counts as done: the window has
    // left editing, and both the description and the movement flag are stored.
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao executar a função AtualizaMov.\n\r")) << mensagens[0].toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("CAMISA POLO LISA"));
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL WHERE CODMAT = '  300' AND CODMUL = 1").toString(), QStringLiteral("F"));
}

TEST_F(GravaProduto, FecharComAlteracoesEAceitarGrava)
{
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO NOVA"));
    janela->ck_ModeloParaNCM->setChecked(true);
    // Another NCM named this product as its model.
    Valor("DELETE FROM ZV_NCM WHERE CODNCM IN ('61051000', '61059000')");
    // The product is the model of 61059000 before the save, while its own classification is
    // 61051000. Ticking the box has to set the one and clear the other.
    Valor("INSERT INTO ZV_NCM (CODNCM, NOMNCM) VALUES ('61051000', 'CAMISAS'), ('61059000', 'OUTRAS CAMISAS')");
    Valor("UPDATE ZV_NCM SET FILMAT = '001', CODMAT = '  300' WHERE CODNCM = '61059000'");
    // Closing with changes asks, and Yes runs the full save before the window closes.
    respostas = {idYes};
    janela->close();
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"});
    // The window may be hidden and still waiting for deletion, or already deleted, in which case
    // the pointer is null. Both count as closed.
    EXPECT_TRUE(!janela || !janela->isVisible());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("CAMISA POLO NOVA"));
    // The product is the model of its own NCM only.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODNCM, ',') FROM ZV_NCM WHERE FILMAT = '001' AND CODMAT = '  300'").toString(),
              QStringLiteral("61051000"));
}

// A reference without its supplier text goes away; a changed IPI of a grade item whose
// supplier row exists updates that row instead of adding a second one.
TEST_F(GravaProduto, ReferenciaDeCompraVaziaSaiEFornecedorExistenteEAtualizado)
{
    // The supplier row already exists, with a kind of 'X' and an ICMS of 12. These values serve as
    // markers: a row replaced instead of updated would lose them.
    Valor("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PERIPI, PERICM) VALUES "
          "('001', '  300', 1, 1, '001', '     1', 'X', 2, 12)");
    Abre();
    dm->RefCompra->First();
    // The percentage is changed on a reference whose supplier text is emptied right after. The
    // reference must go, and the new percentage must still reach the supplier row.
    Define(dm->RefCompra, "PERIPI", 7);
    Define(dm->RefCompra, "REFFOR", QVariant());
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_REF" + onde).toInt(), 0);
    // One row with the kind and ICMS it had and the new IPI of 7: it was updated, not added beside
    // the old one.
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || MIN(TIPFOR) || '/' || MIN(PERIPI) || '/' || MIN(PERICM) FROM ZV_PXF" + onde).toString(),
              QStringLiteral("1/X/7.0000/12.0000"));
}

// Nutrition rows are inserted only when they carry something; an input needs its quantity.
TEST_F(GravaProduto, NutricaoEInsumosVaziosNaoSaoGravados)
{
    Valor("DELETE FROM ZV_NUT WHERE CODMAT = '  300'");
    Valor("DELETE FROM ZV_ITP WHERE CODMAT = '  300'");
    Abre();
    // Production inputs need an own-production product with a production purpose.
    DefineProduto({{"IIPTPR", "P"}, {"CODFPS", "04"}});
    // Both items get a nutrition row and an input row, but just item 1-2 gets values in them. Each
    // round covers the empty and the filled case for one item.
    for (int tam : {1, 2}) {
        ASSERT_TRUE(Localiza(dm->Grade, 1, tam));
        dm->qr_Nut->Append();
        if (tam == 2)
            dm->qr_Nut->FieldByName("VALCAL").SetValue(120);
        dm->qr_Nut->Post();
        dm->qr_Itp->Append();
        for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{
                 {"FILINS", "001"}, {"CODINS", "  174"}, {"CORINS", 1}, {"TAMINS", 1}, {"REFPRO", "PR174-BR-P"}})
            dm->qr_Itp->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        if (tam == 2)
            dm->qr_Itp->FieldByName("QTDINS").SetValue(3);
        dm->qr_Itp->Post();
    }
    // The input without quantity is refused by the checks, and goes.
    F12();
    ASSERT_EQ(mensagens.size(), 1);
    // The box starts with a line break and names the item that lacks the quantity. The empty
    // nutrition row is not reported; it is merely not stored.
    EXPECT_TRUE(mensagens[0].startsWith("\r\nInforme quantidade para o índice técnico de produção.\r\n- Produto Próprio: PR300-A"))
        << mensagens[0].toStdString();
    mensagens.clear();
    // Deletes the input without a quantity before trying again: it is refused by the checks and
    // not dropped silently like the empty nutrition row.
    ASSERT_TRUE(Localiza(dm->qr_Itp, 1, 1));
    dm->qr_Itp->Delete();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    // The aggregated lists would show a second row if the empty ones had been stored; each holds
    // just the row of item 1-2.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODTAM || ':' || VALCAL, ',') FROM ZV_NUT" + onde).toString(), QStringLiteral("2:120.00"));
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODTAM || ':' || QTDINS || ':' || CODINS, ',') FROM ZV_ITP" + onde).toString(),
              QStringLiteral("2:3.0000:  174"));
}

// What the checks complete stays pending when the save is refused, and the next good save
// writes it: a conversion of 0 between equal units becomes 1, an empty movement flag 'T'.
TEST_F(GravaProduto, OQueAsVerificacoesCompletamFicaPendenteAposRecusa)
{
    // A conversion of 0 between equal units and an empty movement flag are gaps that the checks
    // complete by themselves instead of reporting them.
    Valor("UPDATE ZV_GRA SET VALCON = 0 WHERE CODMAT = '  300' AND CODTAM = 2");
    Valor("UPDATE ZV_SAL SET MOVEST = NULL WHERE CODMAT = '  300' AND CODMUL = 1");
    Abre();
    // An empty description makes the save fail after the checks have completed the other fields,
    // which is the situation to be tested.
    Digita(janela->edDESMAT, QString());
    F12();
    EXPECT_EQ(mensagens, QStringList{"Informe a descrição do produto."});
    ASSERT_TRUE(janela->Editando());
    ASSERT_TRUE(Localiza(dm->Grade, 1, 2));
    // The completed value is in the data set and pending, while the database still has 0. The next
    // save depends on that pending mark, since the buyer will not change this item.
    EXPECT_EQ(dm->Grade->FieldByName("VALCON").AsFloat(), 1);
    EXPECT_TRUE(dm->Grade->UpdatesPending());
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    EXPECT_EQ(dm->qr_Estoque->FieldByName("MOVEST").AsString(), QStringLiteral("T"));
    EXPECT_EQ(Valor("SELECT VALCON FROM ZV_GRA WHERE CODMAT = '  300' AND CODTAM = 2").toInt(), 0);

    mensagens.clear();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO"));
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT VALCON FROM ZV_GRA WHERE CODMAT = '  300' AND CODTAM = 2").toInt(), 1);
    // The flag was null in the database, so completing it counts as a change of the movement
    // setting, and MOVAPL is brought into line with it.
    EXPECT_EQ(Valor("SELECT MOVEST || MOVAPL FROM ZV_SAL WHERE CODMAT = '  300' AND CODMUL = 1").toString(), QStringLiteral("TT"));
}

// Missing characterisation attributes are shown alone, over their page, and nothing is
// written; once filled, the frames write their attributes after the commit, the product's
// first.
TEST_F(GravaProduto, CaracterizacaoIncompletaApareceSozinhaEDepoisGravaAposOCommit)
{
    QStringList gravacoes;
    QString faltaGrade = QStringLiteral("O campo Tecido é obrigatório.");
    Abre();
    caixas.clear();
    // A pair of functions: the first returns what is missing, empty when complete, and the second
    // writes the attributes. The writing one reads the stored description, which shows that the
    // product was written by the time it runs.
    janela->CaracterizacaoProduto = {[] { return QString(); }, [&] {
                                         gravacoes << "produto:" + Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString();
                                     }};
    // The missing text is captured by reference, so clearing the variable later is enough to make
    // the grade's attributes complete.
    janela->CaracterizacaoGrade = {[&] { return faltaGrade; }, [&] { gravacoes << QStringLiteral("grade"); }};
    Digita(janela->edESPMAT, QStringLiteral("MANGA CURTA"));
    // The description is emptied as well, although it is an error of its own. The box must show
    // just the missing attribute, so this check comes before the general ones are shown.
    Digita(janela->edDESMAT, QString());
    F12();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, faltaGrade);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(caixas[0].tipo, 2);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->pcGeral->currentWidget(), janela->tsGradePage);
    EXPECT_EQ(janela->pcGrade->currentWidget(), janela->tsGradeTP);
    EXPECT_EQ(Valor("SELECT ESPMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("PIQUET"));
    EXPECT_TRUE(gravacoes.isEmpty());

    faltaGrade.clear();
    caixas.clear();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO MC"));
    F12();
    EXPECT_TRUE(caixas.empty()) << caixas[0].mensagem.toStdString();
    EXPECT_FALSE(janela->Editando());
    // The order is part of the rule: the product's attributes first, then the grade's. The stored
    // description in the first entry is the new one.
    EXPECT_EQ(gravacoes, (QStringList{"produto:CAMISA POLO MC", "grade"}));
    // Both pairs refer to variables of this test, and the window lives on until TearDown, so they
    // are removed before those variables go away.
    janela->CaracterizacaoProduto = {};
    janela->CaracterizacaoGrade = {};
}

// With the simulated price formation on, a save with purchase-simulation updates pending
// opens the update window once; with it off, never.
TEST_F(GravaProduto, SimulacaoDeCompraPendenteAbreAAtualizacao)
{
    int aberturas = 0;
    // Takes the place of the update window and counts how often it would have been opened.
    DefineAtualizacaoSimulacaoCompra([&] { ++aberturas; });
    Valor("DELETE FROM TM_IFC");
    // REGIST joins the branch and the padded code of the product. Two rows are pending for the
    // product and one of another origin is marked 'S', so opening once shows that the window comes
    // once for a save and not once for each row.
    Valor("INSERT INTO TM_IFC (CODFIL, SEQUEN, ORIGEM, REGIST, FLGEST) VALUES ('001', '         1', 'PRO', '001  300', 'N'), "
          "('001', '         2', 'PRO', '001  300', 'N'), ('001', '         3', 'PRE', '001  300', 'S')");
    // The count is 1 in both rounds: the first opens the window, and the second, with the
    // simulation off, must leave the count as it was. The order of the two values matters for
    // that.
    for (const char* simulado : {"T", "F"}) {
        SCOPED_TRACE(simulado);
        Valor(QStringLiteral("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = '%1'").arg(QLatin1String(simulado)));
        Abre();
        Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO ") + QLatin1String(simulado));
        F12();
        ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(janela->Editando());
        EXPECT_EQ(aberturas, 1);
    }
    // The callback refers to a local counter and is removed before the test ends; the
    // configuration flag is put back because SetUp does not reset it.
    DefineAtualizacaoSimulacaoCompra(nullptr);
    Valor("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'F'");
}

// A statement late in the save (the supplier taxes, after the stock and the supplier rows)
// finds no row: nothing of the save stays, neither the movement data brought in line under
// its savepoint nor the supplier row the purchase reference made.
TEST_F(GravaProduto, FalhaTardiaDesfazTambemOQueVeioAntes)
{
    // A stored supplier-tax row for the window to load and change. Its later disappearance is what
    // makes the save fail.
    Valor("INSERT INTO ZV_IFO (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, CODFIL, SEQUEN, ORIPRO, ICMTIP) VALUES "
          "('001', '  300', '001', '     1', 'SP', '001', '   IFO300', '0', '0')");
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO LISTRADA"));
    // The edits before the failing one each leave a mark in another table: the movement data of
    // the stock row, and a supplier row made from the new IPI percentage. The checks below look
    // for those marks.
    ASSERT_TRUE(LocalizaEstoque("001", 1, 1, 1));
    Define(dm->qr_Estoque, "MOVEST", "F");
    dm->RefCompra->First();
    Define(dm->RefCompra, "PERIPI", 5);
    dm->qrIFO->First();
    Define(dm->qrIFO, "PERMVA", 30);
    // Deleted after the change was made on screen, so the pending update finds no row.
    Valor("DELETE FROM ZV_IFO WHERE CODMAT = '  300'");

    F12();
    ASSERT_EQ(mensagens.size(), 1);
    // The row removed meanwhile: its modify finds no row.
    EXPECT_EQ(mensagens[0], QStringLiteral("Não foi possível completar a Transação. Erro: ")
                                + TZELVARUpdateSQL::MensagemRegistroAlterado(QStringLiteral("ZV_IFO")));
    EXPECT_TRUE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO"));
    // The flag is back to 'T' and MOVAPL is still unset. Releasing the savepoint around the
    // movement routine does not make its work permanent; the rollback of the whole transaction
    // takes it back.
    EXPECT_EQ(Valor("SELECT MOVEST || COALESCE(MOVAPL, '-') FROM ZV_SAL" + onde + " AND CODMUL = 1").toString(), QStringLiteral("T-"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXF" + onde).toInt(), 0);
    // The change that failed is still pending too, so the buyer's percentage is not lost with the
    // rollback.
    EXPECT_TRUE(dm->qrIFO->UpdatesPending());
}

} // namespace
