// Customer contracts: the save's checks as a table; the window driven offscreen: a first
// contract with an item on equipment and a coverage saved and reopened with its change log,
// checks of two contracts in one box, cancellations with one supervisor consent, the item
// equipment rules and numbering, a retyped coverage, a failed write, F12 with a cell still
// being typed, browsing without permission, the tabs locked without the equipment menu,
// keyboard scrolling, the close question, the commission and first-due-date rules through the
// grid, the marker, colours and details panel.
#include "ZVTesteContratos.h"
#include "ZVURegrasContrato.h"
#include "ZvdManCo.h"
#include "ZvfManCo.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QEventLoop>
#include <QPalette>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Each case starts from a contract that passes, spoils one thing and compares the whole text, so
// the order of the checks and the number of messages are both fixed here.
TEST(RegrasContrato, ChecagensNaOrdemESeparador)
{
    const QDateTime inicio(QDate(2026, 3, 1), QTime(10, 0));
    // Builds a fresh contract per call, so one case's change can't reach the next. The line number
    // is 2 rather than 1 to show that messages take it from the contract, and 12 launched against
    // 12 instalments sits on the limit, which makes 11 the first refused value.
    const auto completo = [&] {
        TContratoValidado c;
        c.nrlinha = 2;
        c.flgest = "R";
        c.produto = true;
        c.datini = inicio;
        c.datfim = inicio.addMonths(12);
        c.priven = inicio.addMonths(1);
        c.vlrmes = 150;
        c.period = 1;
        c.carenc = 30;
        c.tipctt = "M";
        c.qtdlan = 12;
        c.partot = 12;
        c.comiss = 0;
        return c;
    };
    // The end date is compared by day and the first due date with its time: an end at 23:00 on the
    // starting day is refused, and so is a due date one minute before the start. A cancelled
    // contract is refused when it has no number; with CT-9 it passes. An empty monthly value gives
    // two messages, as does an empty status, because each is caught by two separate checks.
    struct Caso {
        const char* nome;
        std::function<void(TContratoValidado&)> muda;
        QString texto;
    } casos[] = {
        {"completo", [](TContratoValidado&) {}, ""},
        {"novo cancelado", [](TContratoValidado& c) { c.flgest = "C"; },
         "Não é possível incluir contratos cancelados. verifique o item nº 2!"},
        {"cancelado com número", [](TContratoValidado& c) { c.flgest = "C", c.contra = "CT-9"; }, ""},
        {"mesmo dia, horas diferentes",
         [&](TContratoValidado& c) { c.datfim = QDateTime(inicio.date(), QTime(23, 0)); },
         "Data final deve ser maior que a data inicial no item nº 2!"},
        {"valor vazio: duas mensagens", [](TContratoValidado& c) { c.vlrmes = QVariant(); },
         "Valor Mensal deve ser informada no item nº 2!\n\rValor Mensal inválido no item nº 2!"},
        {"valor negativo", [](TContratoValidado& c) { c.vlrmes = -1; }, "Valor Mensal inválido no item nº 2!"},
        {"sem vencimento", [](TContratoValidado& c) { c.priven = QDateTime(); },
         "1º Vencimento deve ser informado no item nº 2!"},
        {"vencimento antes do início", [&](TContratoValidado& c) { c.priven = inicio.addSecs(-60); },
         "1º Vencimento deve ser superior ou igual a Início Vigência no item nº 2!"},
        {"sem status", [](TContratoValidado& c) { c.flgest.clear(); },
         "Status deve ser informado no item nº 2!\n\rIndique o status no item nº 2!"},
        {"carência negativa", [](TContratoValidado& c) { c.carenc = -1; }, "Carência deve ser informada no item nº 2!"},
        {"lançada menor que parcelas", [](TContratoValidado& c) { c.qtdlan = 11; },
         "A quantidade lançada do item deve ser maior ou igual a quantidade de parcelas 2!"},
        {"comissão sem registro", [](TContratoValidado& c) { c.comiss = 5; },
         "Para contratos com comissão é obrigatório o preenchimento do registro. "},
        {"comissão negativa", [](TContratoValidado& c) { c.comiss = -2; },
         "Comissão não pode ter valor negativo no item nº 2!"},
        {"item sem equipamento", [](TContratoValidado& c) { c.itensSemEquipamento = {3, 5}; },
         "Não foi informado o equipamento para o item nº 3 do contrato nº 2!\n\r"
         "Não foi informado o equipamento para o item nº 5 do contrato nº 2!"},
        {"vazio", [](TContratoValidado& c) { c = TContratoValidado(); c.nrlinha = 1; },
         "Produto deve ser informado no item nº 1!\n\rInício Vigência deve ser informada no item nº 1!\n\r"
         "Fim Vigência deve ser informada no item nº 1!\n\rValor Mensal deve ser informada no item nº 1!\n\r"
         "Cobrança deve ser informada no item nº 1!\n\rTipo deve ser informado no item nº 1!\n\r"
         "Carência deve ser informada no item nº 1!\n\r1º Vencimento deve ser informado no item nº 1!\n\r"
         "Status deve ser informado no item nº 1!\n\rValor Mensal inválido no item nº 1!\n\r"
         "Indique o status no item nº 1!"},
    };
    for (const Caso& caso : casos) {
        TContratoValidado c = completo();
        caso.muda(c);
        QString erros;
        ValidaContrato(c, erros);
        // The raw text carries the separator in front of each message, the first included.
        // TextoErrosContrato takes off the leading one for display, so the raw text is checked
        // separately for it.
        EXPECT_EQ(TextoErrosContrato(erros), caso.texto) << caso.nome;
        if (!caso.texto.isEmpty()) {
            EXPECT_TRUE(erros.startsWith(QString("\n\r"))) << caso.nome;
        }
    }
    // The fills and the notice.
    TContratoValidado c = completo();
    // Besides the messages, the result tells the caller what to fill in: a missing due date still
    // counts as an error in this call but asks to be filled, and a missing commission asks to be
    // set to zero without raising the notice.
    c.priven = QDateTime();
    c.comiss = QVariant();
    QString erros;
    TResultadoValidacao r = ValidaContrato(c, erros);
    EXPECT_TRUE(r.preencheVencimento);
    EXPECT_TRUE(r.zeraComissao);
    EXPECT_FALSE(r.avisoComissao);
    c = completo();
    // The same kind of commission that is refused without a registration passes once branch and
    // sequence are given, and leaves a notice instead of an error.
    c.comiss = 3;
    c.filreg = "001";
    c.seqreg = "     7";
    erros.clear();
    r = ValidaContrato(c, erros);
    EXPECT_TRUE(r.avisoComissao);
    EXPECT_EQ(erros, "");
}

// The change logs of contracts and equipment name the user of the database login: a client
// that tells another user for its transaction (set_config) does not change it. Only the schema
// owner, which is no user of the program, is logged as told, or, told nothing, under the
// contract's own user.
class LogAlteracoes : public ZVDatabaseTest {
protected:
    // Reads through the fixture's own connection, not the session under test, so it sees what that
    // session has committed.
    static QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
};

TEST_F(LogAlteracoes, UsuarioVemDoLoginDaSessao)
{
    // Kept as the expected user of the last case, where the schema owner tells nothing. It must
    // not be empty, or that case couldn't tell the contract's own user from no user at all.
    const QString doContrato = Banco("SELECT FILUSU || CODUSU FROM ZV_CTT WHERE CODFIL = '001' AND SEQUEN = '         1'");
    ASSERT_FALSE(doContrato.isEmpty());
    // The user 001/1 is GERENTE and 001/2 is the one falsely told. The lower-case nickname shows
    // that the login is matched without regard to case. The two logs part ways in the last case:
    // the contract log falls back on the contract's user and the equipment log stays without one.
    struct Caso {
        const char* nome;
        QString login;       // empty: the schema owner
        QString informado;   // what the client tells, empty: nothing
        QString apelido;     // GERENTE's nickname as stored in ZV_USU
        QString contrato, equipamento;
    } casos[] = {
        {"gerente dizendo ser o caixa", "GERENTE", "001  2", "GERENTE", "001  1", "001  1"},
        {"gerente sem dizer", "GERENTE", "", "GERENTE", "001  1", "001  1"},
        {"apelido gravado em minúsculas", "GERENTE", "001  2", "gerente", "001  1", "001  1"},
        {"dono dizendo quem grava", "", "001  2", "GERENTE", "001  2", "001  2"},
        {"dono sem dizer", "", "", "GERENTE", doContrato, ""},
    };
    // Raised before each pass, 101 for the first, so both updates change the stored value and give
    // the logs something to record.
    int valor = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written and visible before the session connects, because the log finds the user by
        // comparing the login with this nickname.
        Conexao()->ExecSQL("UPDATE ZV_USU SET APEUSU = '" + c.apelido + "' WHERE FILUSU = '001' AND CODUSU = '  1'");
        std::unique_ptr<TZConnection> sessao(ConectaBancoTeste(s_banco, c.login, c.login.isEmpty() ? QString() : "Tarvix25"));
        sessao->StartTransaction();
        // The last argument of set_config limits the setting to the current transaction, so it has
        // to come after StartTransaction and before the updates.
        if (!c.informado.isEmpty())
            sessao->ExecSQLScalar("SELECT set_config('zv.usuario', '" + c.informado + "', true)");
        ++valor;
        sessao->ExecSQL(QStringLiteral("UPDATE ZV_CTT SET VLRMES = %1 WHERE CODFIL = '001' AND SEQUEN = '         1'").arg(valor));
        sessao->ExecSQL(QStringLiteral("UPDATE ZV_EQP SET NUMSER = 'S-%1' WHERE CODFIL = '001' AND SEQUEN = '         1'").arg(valor));
        sessao->Commit();
        // Log rows pile up over the cases; the newest one belongs to this pass.
        EXPECT_EQ(Banco("SELECT FILUSU || CODUSU FROM TL_CTT WHERE CODFIL = '001' AND SEQUEN = '         1' "
                        "ORDER BY DATALT DESC LIMIT 1"),
                  c.contrato);
        EXPECT_EQ(Banco("SELECT FILUSU || CODUSU FROM TL_EQP WHERE FILEQP = '001' AND SEQEQP = '         1' "
                        "ORDER BY DATOPE DESC LIMIT 1"),
                  c.equipamento);
    }
    Conexao()->ExecSQL("UPDATE ZV_USU SET APEUSU = 'GERENTE' WHERE FILUSU = '001' AND CODUSU = '  1'");
}

class Contratos : public ZVTesteContratos {
protected:
    void SetUp() override
    {
        // Comes before the window is built, so that the window finds the session's user and
        // permissions in place and any message it shows goes to the recorder.
        PreparaSessao();
        dm = std::make_unique<TdmManContratos>(nullptr, Conexao());
        janela = new TfrmManContratos(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // The window works on the data module, so it goes first; dm is freed later, with the
        // fixture. If a test's close has already destroyed the window, the pointer is null and the
        // delete does nothing.
        delete janela.data();
        // Runs pending deleteLater requests now, while the data module and the callbacks still
        // exist, instead of leaving them for the next test's events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaSessao();
    }
    TZQuery& C() { return *dm->quContratos; }
    TZQuery& I() { return *dm->quItens; }
    TZQuery& V() { return *dm->quCoberturas; }
    // Leaving the code field is what starts the load, so the branch has to be chosen before the
    // code is typed.
    void Carrega(const QString& codigo)
    {
        ZVControles::Escolhe(janela->cmbFilial, janela->cmbFilial->findData("001"));
        ZVControles::DigitaESai(janela->EditCodigo, codigo);
    }
    void Salva() { ZVControles::Tecla(janela, Qt::Key_F12); }
    // The grid row holding the value (read without moving the dataset).
    static int Linha(TZQuery& q, const char* campo, const QVariant& valor)
    {
        const int c = q.IndiceCampo(QString::fromLatin1(campo));
        // Values are compared as text, padding included: a sequence is found as nine blanks and a
        // 1, not as "1". With no match the result is -1, which callers must not use as a row.
        for (int l = 0; l < q.RecordCount(); ++l)
            if (q.ValorLinha(l, c).toString() == valor.toString())
                return l;
        return -1;
    }
    // A click on the contract's row, as the user picks it.
    void VaiContrato(const QString& sequen)
    {
        // Pads the short number to the ten places in which sequences are stored, so "40" is sought
        // as eight blanks and 40.
        const int linha = Linha(C(), "SEQUEN", QString("%1").arg(sequen, 10));
        ASSERT_GE(linha, 0) << sequen.toStdString();
        ZVControles::ClicaCelula(janela->GridContratos, ZVControles::Celula(janela->GridContratos, linha, "CONTRA"));
        // Confirms that the click also moved the dataset, since the tests go on to read and type
        // on the current contract.
        ASSERT_EQ(C().FieldByName("SEQUEN").AsString().trimmed(), sequen);
    }
    std::unique_ptr<TdmManContratos> dm;
    // Becomes null by itself when the window is destroyed, which lets the closing tests check that
    // the window is still there before using it.
    QPointer<TfrmManContratos> janela;
};

TEST_F(Contratos, PrimeiroContratoComItemECoberturaGravaEReabre)
{
    Carrega("8");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->edNome->text(), "D'AVILA");
    // A customer without contracts: one new contract with its defaults.
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("CODFIL").AsString(), "001");
    EXPECT_EQ(C().FieldByName("SEQUEN").AsString().size(), 10);
    // Contracts 1 to 3 are already registered, so the new sequence has to come after them.
    EXPECT_GT(C().FieldByName("SEQUEN").AsString().trimmed().toInt(), 3);
    EXPECT_FALSE(C().FieldByName("DATCAD").IsNull());
    EXPECT_FALSE(C().FieldByName("DATINI").IsNull());
    EXPECT_EQ(C().FieldByName("PRIVEN").AsDateTime(), C().FieldByName("DATINI").AsDateTime());
    EXPECT_EQ(C().FieldByName("CARENC").AsInteger(), 30);
    EXPECT_EQ(C().FieldByName("FILUSU").AsString() + C().FieldByName("CODUSU").AsString(), "001  2");
    EXPECT_EQ(C().FieldByName("NRLINHA").AsInteger(), 1);
    // Neither a second contract nor items before the product.
    janela->btInsereItens->click();
    // The refused second contract gives no message: the list compared below holds just the two
    // from the item and coverage buttons.
    EXPECT_EQ(C().RecordCount(), 1);
    janela->btnIncluiItem->click();
    janela->btnIncluiCobertura->click();
    EXPECT_EQ(mensagens, (QStringList{"Informe o contrato antes de informar os itens", "Informe o contrato antes de informar as coberturas"}));
    EXPECT_EQ(titulos, (QStringList{"Atenção", "Atenção"}));
    mensagens.clear();

    // The typed reference is resolved to product code, size and name, and it lifts the block on
    // items and coverages.
    Celula(janela->GridContratos, "REFPRO", "CP100-AZ-M");
    EXPECT_EQ(C().FieldByName("CODMAT").AsString(), "005001");
    EXPECT_EQ(C().FieldByName("CODTAM").AsInteger(), 2);
    EXPECT_FALSE(C().FieldByName("NOMPRO").AsString().isEmpty());
    Celula(janela->GridContratos, "DATFIM", QDate::currentDate().addYears(1).toString("dd/MM/yyyy"));
    // A decimal comma is accepted; the database check further down reads the value back as
    // 150.5000.
    Celula(janela->GridContratos, "VLRMES", "150,5");
    Celula(janela->GridContratos, "PERIOD", "Mensal");
    Celula(janela->GridContratos, "TIPCTT", "Manutenção");
    // The company by its document: unknown clears the cell, a partner's fills the name.
    Celula(janela->GridContratos, "NUMDOC", "00000000000");
    EXPECT_TRUE(C().FieldByName("NUMDOC").IsNull());
    Celula(janela->GridContratos, "NUMDOC", "12345678909");
    EXPECT_EQ(C().FieldByName("NOMCLI").AsString(), "JOAO");
    EXPECT_EQ(C().FieldByName("CODEMP").AsString(), "     7");

    janela->btnIncluiItem->click();
    Celula(janela->GridItens, "REFPRO", "SRV-AR");
    EXPECT_EQ(I().FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_EQ(I().FieldByName("TIPPRO").AsString(), "1");
    // Equipment is typed as branch/sequence. The sequence is stored apart in ten places, so 001/5
    // gives nine blanks and a 5.
    Celula(janela->GridItens, "CODEQP", "001/5");
    EXPECT_EQ(I().FieldByName("DESEQP").AsString(), "COMPUTADOR DA LOJA");
    EXPECT_EQ(I().FieldByName("SEQEQP").AsString(), "         5");
    janela->btnIncluiCobertura->click();
    Celula(janela->GridCoberturas, "REFPRO", "SRV-GAR");
    EXPECT_EQ(V().FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();

    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(janela->Editando());
    // Several of these values were not typed by the test: status R, grace period 30, commission 0,
    // which the save puts in place of an empty one, and the registration 001/8, which is the
    // customer itself. The contract number stays null after saving.
    EXPECT_EQ(Banco("SELECT CODMAT || '/' || CODTAM || '|' || VLRMES || '|' || PERIOD || '|' || TIPCTT || '|' || FLGEST || '|' || "
                    "CARENC || '|' || CODEMP || '|' || FILREG || SEQREG || '|' || CODUSU || '|' || CTTPRO || '|' || COMISS::INT || '|' "
                    "|| (CONTRA IS NULL) FROM ZV_CTT WHERE CODCLI = '     8'"),
              "005001/2|150.5000|1|M|R|30|     7|001     8|  2|T|0|true");
    EXPECT_EQ(Banco("SELECT ICT.NUMITE || '|' || ICT.CODMAT || '|' || ICT.FILEQP || ICT.SEQEQP || '|' || ICT.CTTPRO || ICT.TIPPRO "
                    "FROM ZV_ICT ICT JOIN ZV_CTT CTT USING (CODFIL, SEQUEN) WHERE CTT.CODCLI = '     8'"),
              "1|005004|001         5|F1");
    EXPECT_EQ(Banco("SELECT CCT.NUMITE || '|' || CCT.CODMAT FROM ZV_CCT CCT JOIN ZV_CTT CTT ON CTT.CODFIL = CCT.FILCTT AND "
                    "CTT.SEQUEN = CCT.SEQCTT WHERE CTT.CODCLI = '     8'"),
              "1|005005");
    EXPECT_EQ(Banco("SELECT STRING_AGG(LOG.MSGLOG, ',') FROM TL_CTT LOG JOIN ZV_CTT CTT USING (CODFIL, SEQUEN) WHERE CTT.CODCLI = '     8'"),
              "Contrato incluído");

    // Loaded again, with its rows and change log.
    Carrega("8");
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("REFPRO").AsString(), "CP100-AZ-M");
    EXPECT_EQ(C().FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_EQ(I().RecordCount(), 1);
    EXPECT_EQ(I().FieldByName("CODEQP").AsString(), "001/5");
    EXPECT_EQ(V().RecordCount(), 1);
    EXPECT_EQ(dm->quAlteracoes->RecordCount(), 1);
    // Loading fills display fields and defaults; none of that may count as an edit, or a contract
    // just opened would look changed.
    EXPECT_FALSE(C().UpdatesPending());
}

TEST_F(Contratos, ChecagensDeDoisContratosNumaCaixaSemGravar)
{
    Carrega("8");
    Celula(janela->GridContratos, "REFPRO", "CP100-AZ-M");
    // The start was filled in by default. Using the same day as the end breaks the rule that the
    // end must come later, without depending on the date of the run.
    const QDate inicio = C().FieldByName("DATINI").AsDate();
    Celula(janela->GridContratos, "DATFIM", inicio.toString("dd/MM/yyyy"));
    janela->btInsereItens->click();
    ASSERT_EQ(C().RecordCount(), 2);
    EXPECT_EQ(C().FieldByName("NRLINHA").AsInteger(), 2);
    Celula(janela->GridContratos, "REFPRO", "CB200");
    Celula(janela->GridContratos, "DATFIM", inicio.addDays(30).toString("dd/MM/yyyy"));
    Celula(janela->GridContratos, "VLRMES", "10");
    Celula(janela->GridContratos, "PERIOD", "Anual");
    Celula(janela->GridContratos, "FLGEST", "Cancelado");
    Salva();
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_EQ(titulos, QStringList{"Erro"});
    // Messages follow the contracts in line order and, within each, the fixed order of the checks.
    // Contract 1 draws no message about status, grace period or due date because the new row's
    // defaults already cover them.
    EXPECT_EQ(mensagens[0], "Valor Mensal deve ser informada no item nº 1!\n\rCobrança deve ser informada no item nº 1!\n\r"
                            "Tipo deve ser informado no item nº 1!\n\rData final deve ser maior que a data inicial no item nº 1!\n\r"
                            "Valor Mensal inválido no item nº 1!\n\r"
                            "Não é possível incluir contratos cancelados. verifique o item nº 2!\n\r"
                            "Tipo deve ser informado no item nº 2!");
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(C().RecordCount(), 2);
    // One failing contract holds back the whole save, and both rows stay on screen for correction.
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_CTT WHERE CODCLI = '     8'"), "0");
    // A negative monthly value is refused at once.
    mensagens.clear();
    // This check runs when the cell is left, not at the save, and the refused value ends as null
    // in the field.
    Celula(janela->GridContratos, "VLRMES", "-5");
    EXPECT_EQ(mensagens, QStringList{"Valor Mensal inválido!"});
    EXPECT_TRUE(C().FieldByName("VLRMES").IsNull());
}

TEST_F(Contratos, CancelamentosPedemOSupervisorUmaVezEMantemOUsuario)
{
    // A second contract that can be cancelled beside contract 1. It has a contract number, so
    // cancelling it doesn't fall under the rule for new contracts.
    Conexao()->ExecSQL("INSERT INTO ZV_CTT (CODFIL, SEQUEN, CONTRA, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, DATCAD, DATINI, "
                       "DATFIM, PRIVEN, VLRMES, PERIOD, CARENC, TIPCTT, FLGEST, CTTPRO, PARTOT, QTDLAN, COMISS, FILUSU, CODUSU) "
                       "VALUES ('001', '        40', 'CT-0040', '001', '     7', '001', '005006', 0, 0, DATE '2026-01-01', "
                       "DATE '2026-01-01', DATE '2027-12-31', DATE '2026-02-01', 30, 1, 30, 'L', 'R', 'T', 0, 0, 0, '001', '  1')");
    Carrega("7");
    ASSERT_EQ(C().RecordCount(), 4);
    for (const char* s : {"1", "40"}) {
        VaiContrato(s);
        Celula(janela->GridContratos, "FLGEST", "Cancelado");
    }
    // Any value other than 0 would do as long as the save takes it as a refusal; 0, set again
    // below, is consent.
    autoriza = 1;
    Salva();
    // Two cancellations lead to one request, for permission 53 with the supervisor flag on.
    EXPECT_EQ(pedidos, QStringList{"53|S"});
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].endsWith("Cancelamento não autorizado!")) << mensagens[0].toStdString();
    // The refusal stops the save before anything is written, so both contracts are still active in
    // the database while the cancelled status waits on screen.
    EXPECT_EQ(Banco("SELECT STRING_AGG(FLGEST, ',' ORDER BY SEQUEN) FROM ZV_CTT WHERE SEQUEN IN ('         1', '        40')"), "R,R");
    EXPECT_TRUE(janela->Editando());

    mensagens.clear();
    autoriza = 0;
    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    // The earlier refusal is not remembered: the new save asks again, and again once for both
    // contracts.
    EXPECT_EQ(pedidos, (QStringList{"53|S", "53|S"}));
    EXPECT_EQ(Banco("SELECT STRING_AGG(FLGEST, ',' ORDER BY SEQUEN) FROM ZV_CTT WHERE SEQUEN IN ('         1', '        40')"), "C,C");
    // The prompt handed back 001/1 as the consenting user, yet the session must still belong to
    // 001/2 afterwards.
    EXPECT_EQ(FilialUsuario + CodigoUsuario, "001  2");
    // The change is logged under the user who saved it, not the one who registered the contract.
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILUSU || CODUSU, ',') FROM TL_CTT WHERE SEQUEN = '         1' AND MSGLOG LIKE '%FLGEST: R -> C%'"),
              "001  2");
}

TEST_F(Contratos, ItensEquipamentoDoClienteSemRepeticaoENumeracao)
{
    Carrega("7");
    VaiContrato("1");
    ASSERT_EQ(I().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("NUMITE").AsInteger(), 1);
    // The same service on the same equipment: the new item without equipment goes away.
    janela->btnIncluiItem->click();
    // The new item takes number 2 as soon as the service is known, before any equipment is chosen.
    // The number counts as used even though the row disappears below.
    Celula(janela->GridItens, "REFPRO", "SRV-AR");
    EXPECT_EQ(I().FieldByName("NUMITE").AsInteger(), 2);
    // Item 1 already holds this service on equipment 1. The pair is what may not repeat, so the
    // same service alone was accepted above.
    Celula(janela->GridItens, "CODEQP", "001/1");
    EXPECT_EQ(mensagens, QStringList{"\n\rEste equipamento já foi informado para este Item."});
    EXPECT_EQ(I().RecordCount(), 1);
    mensagens.clear();
    // Numbers are not used again; another customer's equipment is refused.
    janela->btnIncluiItem->click();
    Celula(janela->GridItens, "REFPRO", "SRV-AR");
    // The contract's NUMITE keeps the highest number given out, not the number of rows. It stayed
    // at 2 when the repeated item was removed, so this one gets 3.
    EXPECT_EQ(I().FieldByName("NUMITE").AsInteger(), 3);
    EXPECT_EQ(C().FieldByName("NUMITE").AsInteger(), 3);
    Celula(janela->GridItens, "CODEQP", "001/5");
    EXPECT_EQ(mensagens, QStringList{"O equipamento informado não pertence ao cliente da Ordem de Serviço."});
    // A refusal clears the typed code and the stored key together, so the item can't be saved with
    // half a reference.
    EXPECT_TRUE(I().FieldByName("FILEQP").IsNull());
    EXPECT_TRUE(I().FieldByName("CODEQP").IsNull());
    // A code typed and no choice made in the search: the cell is cleared.
    Celula(janela->GridItens, "CODEQP", "001/99");
    EXPECT_TRUE(pesquisas.contains("frmBusEqui")) << pesquisas.join(',').toStdString();
    EXPECT_TRUE(I().FieldByName("CODEQP").IsNull());
    EXPECT_TRUE(I().FieldByName("SEQEQP").IsNull());
    Celula(janela->GridItens, "CODEQP", "001/3");
    EXPECT_EQ(I().FieldByName("DESEQP").AsString(), "IMPRESSORA D'ÁVILA");
    // The same equipment again keeps it.
    Celula(janela->GridItens, "CODEQP", "001/3");
    // The item is not compared with itself: typing its own equipment again is neither a repeat nor
    // a reason to clear it.
    EXPECT_EQ(I().FieldByName("CODEQP").AsString(), "001/3");
    EXPECT_EQ(I().FieldByName("SEQEQP").AsString(), "         3");
    // The stored item's service typed again keeps its equipment.
    Celula(janela->GridItens, Linha(I(), "NUMITE", 1), "REFPRO", "SRV-AR");
    EXPECT_EQ(I().FieldByName("CODEQP").AsString(), "001/1");
    mensagens.clear();
    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    // Item 1 keeps equipment 1 and item 3 has equipment 3. The gap at 2 is written as it stands;
    // the save doesn't renumber.
    EXPECT_EQ(Banco("SELECT STRING_AGG(NUMITE || ':' || TRIM(SEQEQP), ',' ORDER BY NUMITE) FROM ZV_ICT WHERE SEQUEN = '         1'"),
              "1:1,3:3");
}

TEST_F(Contratos, ItemSemEquipamentoImpedeEF12ComCelulaAbertaTerminaOServico)
{
    Carrega("7");
    VaiContrato("1");
    janela->btnIncluiItem->click();
    // The reference typed and F12 at once, the cell editor still open.
    QWidget* editor = ZVControles::EditaCelula(janela->GridItens, I().RecNo() - 1, "REFPRO");
    ASSERT_NE(editor, nullptr);
    auto* texto = editor->findChild<QLineEdit*>("texto");
    ASSERT_NE(texto, nullptr);
    texto->setText("SRV-AR");
    // The key goes to the widget with the focus, as a real key press would, and to the window if
    // nothing has it. It has to get from the cell editor up to the window's save.
    ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), Qt::Key_F12);
    // The complaint is about missing equipment for item 2, so the typed service was taken into the
    // row before the checks ran.
    EXPECT_EQ(mensagens, QStringList{"Não foi informado o equipamento para o item nº 2 do contrato nº 1!"});
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_ICT WHERE SEQUEN = '         1'"), "1");
    // Choosing a new service drops the equipment; the save asks for it.
    mensagens.clear();
    // The row is looked up by item number, so the edit doesn't depend on where the refused save
    // left the cursor.
    Celula(janela->GridItens, Linha(I(), "NUMITE", 2), "CODEQP", "001/3");
    // An empty code takes the equipment off the item, and its description goes with it. The next
    // save then stops on the same check as before.
    Celula(janela->GridItens, "CODEQP", "");
    EXPECT_TRUE(I().FieldByName("DESEQP").IsNull());
    Salva();
    EXPECT_EQ(mensagens, QStringList{"Não foi informado o equipamento para o item nº 2 do contrato nº 1!"});
}

TEST_F(Contratos, CoberturaRedigitadaAtualizaERepetidaSome)
{
    // A second coverage to switch to. The product needs its row here and one in ZV_GRA, which
    // holds the reference typed in the grid.
    Conexao()->ExecSQL("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, FLGSER, SIGNAT, QTDMUL, UNIDAD) "
                       "VALUES ('001', '005008', 'SEGURO', 'SEGURO', 'ROUBO', '1', 'B', 1, 1, 'SV')");
    Conexao()->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, USABON, QTDBON) "
                       "VALUES ('001', '005008', 0, 0, 'SRV-SEG', '001', 1, 'F', 0)");
    Carrega("7");
    VaiContrato("1");
    ASSERT_EQ(V().RecordCount(), 1);
    janela->btnIncluiCobertura->click();
    // Contract 1 already has this coverage, so the new row is taken away again and one remains.
    Celula(janela->GridCoberturas, "REFPRO", "SRV-GAR");
    EXPECT_EQ(mensagens, QStringList{"Cobertura já informada para este contrato!"});
    EXPECT_EQ(V().RecordCount(), 1);
    mensagens.clear();
    // Typing another reference on the stored coverage changes that row in place: its number stays
    // 1 and the product becomes 005008, as the database check at the end shows.
    Celula(janela->GridCoberturas, Linha(V(), "NUMITE", 1), "REFPRO", "SRV-SEG");
    EXPECT_EQ(V().FieldByName("DESMAT").AsString(), "SEGURO");
    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT STRING_AGG(NUMITE || ':' || CODMAT, ',') FROM ZV_CCT WHERE SEQCTT = '         1'"), "1:005008");
}

TEST_F(Contratos, FalhaNaEscritaDesfazTudoEGuardaAsEdicoes)
{
    Carrega("7");
    VaiContrato("2");
    Celula(janela->GridContratos, "VLRMES", "5000");
    VaiContrato("1");
    // A coverage row left without a product. It holds back neither the write attempted below nor
    // the final save, which ends without a message.
    janela->btnIncluiCobertura->click();
    // Makes the database refuse a value that the window's own checks let through. It has to be
    // added while the stored values are still below 1000, since PostgreSQL tests existing rows
    // when a constraint is added.
    Conexao()->ExecSQL("ALTER TABLE ZV_CTT ADD CONSTRAINT CK_TESTE_VALOR CHECK (VLRMES < 1000)");
    Salva();
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_TRUE(C().UpdatesPending());
    // The stored value is the old one, while the pending edits remain in the dataset.
    EXPECT_EQ(Banco("SELECT VLRMES::TEXT FROM ZV_CTT WHERE SEQUEN = '         2'"), "89.9000");
    Conexao()->ExecSQL("ALTER TABLE ZV_CTT DROP CONSTRAINT CK_TESTE_VALOR");
    mensagens.clear();
    // Nothing is typed again: with the constraint gone, the same pending edits go through, which
    // proves that the failed write didn't lose or mark them as saved.
    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT VLRMES::TEXT FROM ZV_CTT WHERE SEQUEN = '         2'"), "5000.0000");
}

TEST_F(Contratos, GravacaoRecusadaMantemOContratoESuasAbas)
{
    // Adds contract 40 with an item of its own, so that a save which walks through the contracts
    // has a last row, with items below it, to come back to.
    Conexao()->ExecSQL("INSERT INTO ZV_CTT (CODFIL, SEQUEN, CONTRA, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, DATCAD, DATINI, "
                       "DATFIM, PRIVEN, VLRMES, PERIOD, CARENC, TIPCTT, FLGEST, CTTPRO, PARTOT, QTDLAN, COMISS, FILUSU, CODUSU) "
                       "VALUES ('001', '        40', 'CT-0040', '001', '     7', '001', '005006', 0, 0, DATE '2026-01-01', "
                       "DATE '2026-01-01', DATE '2027-12-31', DATE '2026-02-01', 30, 1, 30, 'L', 'R', 'T', 0, 0, 0, '001', '  1')");
    Conexao()->ExecSQL("INSERT INTO ZV_ICT (CODFIL, SEQUEN, NUMITE, CTTPRO, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, FILEQP, SEQEQP) "
                       "VALUES ('001', '        40', 1, 'F', '001', '005004', 0, 0, '1', '001', '         1')");
    Carrega("7");
    // A refused cancellation: the user is still on the last contract, its item below it.
    VaiContrato("40");
    Celula(janela->GridContratos, "FLGEST", "Cancelado");
    autoriza = 1;
    Salva();
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].endsWith("Cancelamento não autorizado!")) << mensagens[0].toStdString();
    EXPECT_EQ(C().FieldByName("SEQUEN").AsString().trimmed(), "40");
    // The dataset and the grid each keep a position. They must agree after a refused save, or the
    // user would see one contract and edit another.
    EXPECT_EQ(janela->GridContratos->currentIndex().row(), C().RecNo() - 1);
    ASSERT_EQ(I().RecordCount(), 1);
    // The item's service typed again stays on its own contract, and so does the save.
    Celula(janela->GridItens, 0, "REFPRO", "SRV-AR");
    EXPECT_EQ(I().FieldByName("SEQUEN").AsString().trimmed(), "40");
    // Taken back so the later saves have no cancellation to authorise; autoriza is still 1 and a
    // request would stop them.
    Celula(janela->GridContratos, "FLGEST", "Ativo");
    // A check that fails: contract 2 stays current with its empty tabs and its dates editable.
    VaiContrato("2");
    EXPECT_EQ(I().RecordCount(), 0);
    const QDate inicio = C().FieldByName("DATINI").AsDate();
    Celula(janela->GridContratos, "DATFIM", inicio.toString("dd/MM/yyyy"));
    mensagens.clear();
    Salva();
    EXPECT_EQ(mensagens, QStringList{"Data final deve ser maior que a data inicial no item nº 2!"});
    EXPECT_EQ(C().FieldByName("SEQUEN").AsString().trimmed(), "2");
    EXPECT_EQ(janela->GridContratos->currentIndex().row(), C().RecNo() - 1);
    EXPECT_EQ(I().RecordCount(), 0);
    // The date columns are locked or freed for the current contract. Contract 2 has not been
    // billed, so after the failed check its end date must still accept the correction typed next.
    EXPECT_FALSE(C().FieldByName("DATFIM").ReadOnly);
    Celula(janela->GridContratos, "DATFIM", inicio.addDays(300).toString("dd/MM/yyyy"));
    mensagens.clear();
    Salva();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    // Contracts 2 and 3 have no items, and those of 1 and 40 are still on their own contracts: no
    // item moved during the two refused saves.
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || NUMITE, ',' ORDER BY SEQUEN) FROM ZV_ICT WHERE CODFIL = '001' "
                    "AND SEQUEN IN ('         1', '         2', '         3', '        40')"),
              "1:1,40:1");
}

TEST_F(Contratos, FecharPerguntaEGravaAntesDeSair)
{
    Carrega("7");
    VaiContrato("2");
    Celula(janela->GridContratos, "VLRMES", "120");
    const QString pergunta = "Foram alterados dados do Contrato. Deseja gravar as alterações antes de sair da tela?";
    // Cancel: the window stays, the edit on screen.
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(perguntas, QStringList{pergunta});
    // The pointer is null if closing destroyed the window, so this has to hold before the lines
    // that use it.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(C().FieldByName("VLRMES").AsFloat(), 120);
    // Yes, but the save stops on a check: the window stays open and nothing is written.
    const QDate inicio = C().FieldByName("DATINI").AsDate();
    Celula(janela->GridContratos, "DATFIM", inicio.toString("dd/MM/yyyy"));
    resposta = idYes;
    // Answering yes starts the normal save. When a check fails, the close is given up too,
    // otherwise the edits would be lost along with the window.
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens, QStringList{"Data final deve ser maior que a data inicial no item nº 2!"});
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Banco("SELECT VLRMES::TEXT FROM ZV_CTT WHERE SEQUEN = '         2'"), "89.9000");
    // Yes once the date is right: saved, and the window closes.
    Celula(janela->GridContratos, "DATFIM", inicio.addDays(300).toString("dd/MM/yyyy"));
    mensagens.clear();
    // The answer is still yes from the attempt before. The result is read from the database, which
    // doesn't need the window to exist.
    EXPECT_TRUE(janela->close());
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT VLRMES::TEXT FROM ZV_CTT WHERE SEQUEN = '         2'"), "120.0000");
}

TEST_F(Contratos, SemPermissaoApenasConsultaEEquipamentosOcultosTravamAbas)
{
    QString permissoes(1000, QLatin1Char('S'));
    // The string holds one character per permission. Changing this one position to N leaves the
    // window able to show contracts but not to change them.
    permissoes[51] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    // SetUp built its window with every permission granted, so a new one is built under the
    // reduced set. The data module is kept and used again.
    delete janela.data();
    janela = new TfrmManContratos(nullptr, dm.get());
    ZVControles::Ativa(janela);
    Carrega("7");
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(C().RecordCount(), 3);
    EXPECT_FALSE(janela->btInsereItens->isEnabled());
    EXPECT_TRUE(janela->GridContratos->ReadOnly);
    EXPECT_FALSE(janela->btOK->isEnabled());
    // Browsing: no marker on the billed contract, no colours.
    const int billed = Linha(C(), "SEQUEN", "         1");
    // A result of -1 means no picture. While editing, this same contract shows picture 29, as the
    // test of markers and colours checks.
    EXPECT_EQ(janela->GridContratos->FiguraCelula(billed, "FIXO"), -1);
    EXPECT_FALSE(ZVControles::Celula(janela->GridContratos, billed, "REFPRO").data(Qt::BackgroundRole).isValid());

    // The equipment menu hidden (PostgreSQL without the software kind 'T').
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    // The other tests run with type 0. Type 1 together with a software kind other than T takes the
    // equipment menu away; the contract itself stays editable and just the item and coverage
    // controls are locked.
    TipoBancoSessao = 1;
    Conexao()->ExecSQL("UPDATE ZV_CFG SET TIPSOFT = 'F'");
    delete janela.data();
    janela = new TfrmManContratos(nullptr, dm.get());
    ZVControles::Ativa(janela);
    Carrega("7");
    EXPECT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->GridItens->isEnabled());
    EXPECT_FALSE(janela->btnIncluiItem->isEnabled());
    EXPECT_FALSE(janela->btnIncluiCobertura->isEnabled());
}

TEST_F(Contratos, RolagemPeloTecladoAtualizaAsAbasAoSoltar)
{
    Carrega("7");
    VaiContrato("1");
    EXPECT_EQ(I().RecordCount(), 1);
    // Contract 1 has been billed, so its end date is locked. This gives the move to contract 2
    // something to change.
    EXPECT_TRUE(C().FieldByName("DATFIM").ReadOnly);
    janela->GridContratos->setFocus();
    ZVControles::Tecla(janela->GridContratos, Qt::Key_Down);
    EXPECT_EQ(C().FieldByName("SEQUEN").AsString().trimmed(), "2");
    // Still on right after the key, although the tabs already show the new contract.
    EXPECT_TRUE(janela->AtualizacaoSuspensa());
    // The key's release refreshed the tabs and the editable dates of the contract reached
    // (never billed).
    EXPECT_EQ(I().RecordCount(), 0);
    EXPECT_EQ(V().RecordCount(), 0);
    EXPECT_FALSE(C().FieldByName("DATFIM").ReadOnly);
    // Waits inside an event loop because the suspension ends through Qt's events; blocking the
    // thread for the same 400 ms would keep them from being delivered.
    QEventLoop espera;
    QTimer::singleShot(400, &espera, &QEventLoop::quit);
    espera.exec();
    EXPECT_FALSE(janela->AtualizacaoSuspensa());
}

TEST_F(Contratos, DesfazPerguntaENumeradoNaoSeExclui)
{
    Carrega("7");
    VaiContrato("1");
    janela->btApagaItens->click();
    EXPECT_EQ(mensagens, QStringList{"Contrato processado não pode ser excluído. Deve ser cancelado!"});
    VaiContrato("2");
    janela->btApagaItens->click();
    // Contract 2 goes without a message, but just from the dataset; the deletion waits for a save
    // like any other edit.
    EXPECT_EQ(C().RecordCount(), 2);
    resposta = idNo;
    ZVControles::Tecla(janela, Qt::Key_Escape);
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados dos Contratos. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->Editando());
    resposta = idYes;
    // Answering yes drops the pending deletion and leaves edit mode. The database still holds the
    // customer's three contracts.
    ZVControles::Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_CTT WHERE CODCLI = '     7'"), "3");
}

TEST_F(Contratos, FecharSemGravarDescartaAEdicao)
{
    Carrega("7");
    VaiContrato("2");
    Celula(janela->GridContratos, "VLRMES", "120");
    // No means leave without saving: the window closes at once, no check runs into a message, and
    // the stored 89.9000 stays.
    resposta = idNo;
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados do Contrato. Deseja gravar as alterações antes de sair da tela?"});
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Banco("SELECT VLRMES::TEXT FROM ZV_CTT WHERE SEQUEN = '         2'"), "89.9000");
}

TEST_F(Contratos, ComissaoEVencimentoPelaGrade)
{
    // Stored without first due date; contract 2 also without registration.
    Conexao()->ExecSQL("UPDATE ZV_CTT SET PRIVEN = NULL WHERE CODCLI = '     7' AND FLGEST = 'R'");
    Conexao()->ExecSQL("UPDATE ZV_CTT SET FILREG = NULL, SEQREG = NULL WHERE SEQUEN = '         2'");
    Carrega("7");
    // The contract prepared on loading got its due date; the second line did not.
    VaiContrato("2");
    Celula(janela->GridContratos, "COMISS", "5");
    Salva();
    ASSERT_EQ(mensagens.size(), 1);
    // Sorted before comparing, so this test fixes which messages appear and leaves their order to
    // the table test of the checks.
    QStringList partes = mensagens[0].split("\n\r");
    partes.sort();
    EXPECT_EQ(partes, (QStringList{"1º Vencimento deve ser informado no item nº 2!",
                                   "Para contratos com comissão é obrigatório o preenchimento do registro. "}));
    // Contract 1 had its due date filled on screen, yet both rows are still null in the database
    // because the refused save wrote nothing.
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_CTT WHERE CODCLI = '     7' AND PRIVEN IS NULL"), "2");
    // The second save passes the due date (it took the start); a commission on the contract
    // with a registration gives the notice.
    mensagens.clear();
    titulos.clear();
    // A zero commission no longer calls for a registration, so contract 2 passes although it still
    // has none.
    Celula(janela->GridContratos, "COMISS", "0");
    VaiContrato("1");
    Celula(janela->GridContratos, "COMISS", "3");
    Salva();
    // The notice appears but does not stop the save: edit mode ends and the rows are written.
    EXPECT_EQ(mensagens, QStringList{"Os contratos com comissão serão faturados diretamente para o cliente do registro."});
    EXPECT_EQ(titulos, QStringList{"Aviso"});
    EXPECT_FALSE(janela->Editando());
    // Contract 1 is stored with commission 3 and contract 2 with 0, and both first due dates now
    // equal the start of the contract.
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(SEQUEN) || ':' || COMISS::INTEGER || ':' || (PRIVEN = DATINI)::TEXT, ',' ORDER BY SEQUEN) "
                    "FROM ZV_CTT WHERE CODCLI = '     7' AND FLGEST = 'R'"),
              "1:3:true,2:0:true");
}

TEST_F(Contratos, MarcadorCoresEDetalhes)
{
    Carrega("7");
    TZGrade* g = janela->GridContratos;
    const auto linha = [this](const char* seq) { return Linha(C(), "SEQUEN", QString("%1").arg(seq, 10)); };
    // The marker on the billed and on the cancelled contract.
    EXPECT_EQ(g->FiguraCelula(linha("1"), "FIXO"), 29);
    EXPECT_EQ(g->FiguraCelula(linha("2"), "FIXO"), -1);
    EXPECT_EQ(g->FiguraCelula(linha("3"), "FIXO"), 29);
    // Required cells in the info-tip colour, read-only ones grey; the dates follow the
    // current contract (editable only while never billed).
    const auto cor = [&](const char* seq, const char* campo) {
        return ZVControles::Celula(g, linha(seq), campo).data(Qt::BackgroundRole).value<QColor>();
    };
    const QPalette p;
    VaiContrato("2");
    EXPECT_EQ(cor("2", "REFPRO"), p.color(QPalette::ToolTipBase));
    EXPECT_EQ(cor("2", "DATFIM"), p.color(QPalette::ToolTipBase));
    EXPECT_EQ(cor("2", "CONTRA"), p.color(QPalette::Button));
    // The end date's colour follows the current contract, so contract 1 has to be selected before
    // its grey cell is checked; the product reference stays a required cell on both.
    VaiContrato("1");
    EXPECT_EQ(cor("1", "DATFIM"), p.color(QPalette::Button));
    EXPECT_EQ(cor("1", "REFPRO"), p.color(QPalette::ToolTipBase));
    // Details: the product of the current contract, the name column hidden meanwhile.
    EXPECT_FALSE(janela->pnDetalhes->isVisible());
    janela->btZoom->click();
    EXPECT_TRUE(janela->pnDetalhes->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), "Desativa exibição detalhada");
    EXPECT_FALSE(C().FieldByName("NOMPRO").Visible);
    EXPECT_EQ(janela->edDescricao->text() + "|" + janela->edEspecificacao->text(), "INSTALACAO DE AR|SPLIT");
    // The panel stays open and follows the move to another contract without the button being
    // pressed again.
    VaiContrato("2");
    EXPECT_EQ(janela->edDescricao->text() + "|" + janela->edEspecificacao->text(), "CAMISA POLO|ALGODAO PIQUET");
    janela->btZoom->click();
    EXPECT_FALSE(janela->pnDetalhes->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), "Ativa exibição detalhada");
    // Closing the panel has to give the name column back, since the panel was showing the product
    // in its place.
    EXPECT_TRUE(C().FieldByName("NOMPRO").Visible);
}

} // namespace
