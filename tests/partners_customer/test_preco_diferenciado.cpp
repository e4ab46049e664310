// "Preço Diferenciado" driven offscreen: the follow-up multiple rule and the save's lines as
// tables; a search without rows leaving one new condition, "add" refused while a row is
// incomplete, a condition typed with its branches (a repeated branch removed), saved and
// found again; the save's lines shown together; a change stamping the changer and the time;
// a delete taking the branch rows along; a failing branch insert rolling the whole save back.
#include "ZVCGrade.h"
#include "ZVDPREDIF.h"
#include "ZVFAchaBase.h"
#include "ZVFPREDIF.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasPrecoDiferenciado, MultiploDoAcompanhamentoELinhasDaGravacao)
{
    struct Multiplo {
        int diaacp, period;
        bool valido;
    } multiplos[] = {{7, 30, false}, {10, 30, true}, {30, 10, true}, {0, 0, true},
                     {0, 30, false}, {10, 0, false}, {15, 15, true}, {20, 30, false}};
    for (const Multiplo& m : multiplos)
        EXPECT_EQ(MultiploAcompanhamentoValido(m.diaacp, m.period), m.valido) << m.diaacp << "/" << m.period;

    const QDate hoje(2026, 12, 15);
    const auto completa = [&](int diaacp, int period) {
        TCondicaoPreco c;
        c.datini = hoje;
        c.datfim = hoje.addDays(30);
        c.cliente = c.produto = c.qtdmin = c.apeacp = true;
        c.diaacp = diaacp;
        c.period = period;
        return c;
    };
    TCondicaoPreco semFim = completa(10, 30);
    semFim.datfim = QDate();
    TCondicaoPreco antiga = completa(10, 30);
    antiga.datini = hoje.addDays(-1);
    TCondicaoPreco antigaNova = antiga;
    antigaNova.nova = true;
    TCondicaoPreco vazia;
    vazia.nova = true;
    struct Caso {
        const char* nome;
        TCondicaoPreco c;
        QString linhas;
    } casos[] = {
        {"completa", completa(10, 30), ""},
        {"sem fim: a data e a ordem", semFim,
         "Informe a Data de Fim de Vigência Dias Acompanhamento\rData de Início de Vigencia dev ser inferior a Data Final de Vigencia\r"},
        {"0 com 30", completa(0, 30), "Dias para acompanhamento deve ser maior que zero\r"},
        {"10 com 0", completa(10, 0), "Período deve ser maior que zero\r"},
        {"7 com 30", completa(7, 30), "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"},
        {"30 com 7", completa(30, 7), "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"},
        {"antiga gravada", antiga, ""},
        {"nova antes de hoje", antigaNova, "Data de Início deve ser maior ou igual a data de hoje\r"},
        {"vazia", vazia,
         "Informe a Data de Início de Vigência Dias Acompanhamento\rInforme a Data de Fim de Vigência Dias Acompanhamento\r"
         "Informe o cliente\rInforme o produto\rInforme a quantidade mínima\rInforme o Período\r"
         "Informe o usuário de Acompanhamento\rInforme o campo Dias Acompanhamento\r"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ErrosCondicaoPreco(c.c, hoje), c.linhas) << c.nome;
        EXPECT_EQ(CondicaoPrecoCompleta(c.c), c.linhas.isEmpty() || QString(c.nome).startsWith("nova")) << c.nome;
    }
}

class PrecoDiferenciado : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return int(idYes);
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        // The demo's condition as loaded (the tests of the suite share the database).
        Conexao()->ExecSQL("DELETE FROM ZV_IPREXDIF");
        Conexao()->ExecSQL("DELETE FROM ZV_PREXDIF");
        Conexao()->ExecSQL("INSERT INTO ZV_PREXDIF (CODFIL, SEQUEN, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, VLRDES, "
                           "QTDMIN, DATINI, DATFIM, PERIOD, DIAACP, FILACP, CODACP, FILREG, CODREG, DATREG, FILATU, CODATU, "
                           "ATU_EM, SIGNAT) VALUES ('001', 1, '001', '     7', '001', '005001', 1, 1, 5.00, 10, '2026-01-01', "
                           "'2026-12-31', 30, 10, '001', '  1', '001', '  1', '2026-01-01 09:00:00', '001', '  1', "
                           "'2026-01-01 09:00:00', 1)");
        Conexao()->ExecSQL("INSERT INTO ZV_IPREXDIF (CODFIL, SEQUEN, FILAPL) VALUES ('001', 1, '002')");
        Conexao()->ExecSQL("UPDATE ZV_PXC SET ULTCOD = 1 WHERE NOMTAB = 'ZV_PREXDIF'");
        ApelidoUsuario = QStringLiteral("CAIXA");
        dm = std::make_unique<TdmPreDif>(nullptr, Conexao());
        janela = new TfrmPreDif(nullptr, dm.get());
        janela->show();
    }
    void TearDown() override
    {
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    TZQuery& C() { return *dm->qr_predif; }
    TZQuery& F() { return *dm->qr_ipredif; }
    void PesquisaCliente(const QString& codigo)
    {
        janela->ck_Cliente->setChecked(true);
        janela->cb_CliFil->setCurrentIndex(janela->cb_CliFil->findData("001"));
        janela->ed_CliCod->setText(codigo);
        janela->ed_CliCodExit();
        janela->bt_pesquisar->click();
    }
    QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Fills the current (new) row as a person types it.
    void Preenche(const QString& ref, const QString& cliente)
    {
        if (C().State() == TZDataSetState::dsBrowse)
            C().Edit(); // as the grid does when a cell is typed
        C().FieldByName("REFPRO").SetAsString(ref);
        C().FieldByName("FILCLI").SetAsString("001");
        C().FieldByName("CODCLI").SetAsString(cliente);
        C().FieldByName("DATFIM").SetAsDate(QDate::currentDate().addDays(60));
        C().FieldByName("QTDMIN").SetValue(12);
        C().FieldByName("VLRDES").SetValue(3.5);
        C().FieldByName("PERIOD").SetValue(30);
        C().FieldByName("DIAACP").SetValue(10);
        C().FieldByName("APEACP").SetAsString("GERENTE");
    }
    std::unique_ptr<TdmPreDif> dm;
    QPointer<TfrmPreDif> janela;
    QStringList mensagens, titulos, perguntas;
};

TEST_F(PrecoDiferenciado, PesquisaVaziaIncluiComFiliaisGravaEEncontra)
{
    PesquisaCliente("11");
    EXPECT_EQ(janela->ed_CliNome->text(), "MARIANA");
    ASSERT_TRUE(janela->Editando());
    // One new row with its defaults.
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("CODFIL").AsString(), "001");
    EXPECT_EQ(C().FieldByName("SEQUEN").AsInteger(), 2);
    EXPECT_EQ(C().FieldByName("DATINI").AsDate(), QDate::currentDate());
    EXPECT_EQ(C().FieldByName("SIGNAT").AsInteger(), 1);
    EXPECT_EQ(C().FieldByName("APEREG").AsString(), "CAIXA");
    EXPECT_EQ(C().FieldByName("APEATU").AsString(), "CAIXA");
    // Incomplete: "add" refused.
    janela->bt_inc->click();
    EXPECT_EQ(mensagens, QStringList{"Preencha corretamente o registro ou exclua-o"});
    EXPECT_EQ(titulos, QStringList{"Alerta"});
    EXPECT_EQ(C().RecordCount(), 1);

    Preenche("CP100-AZ-M", "11");
    EXPECT_EQ(C().FieldByName("CODCLI").AsString(), "    11");
    EXPECT_EQ(C().FieldByName("NOMCLI").AsString(), "MARIANA");
    EXPECT_EQ(C().FieldByName("CODTAM").AsInteger(), 2);
    EXPECT_EQ(C().FieldByName("DESMAT").AsString().isEmpty(), false);
    EXPECT_EQ(C().FieldByName("CODACP").AsString(), "  1");

    // The branches: a repeated one is removed after the message.
    janela->tb_filiais->setChecked(true);
    ASSERT_TRUE(janela->FiliaisAbertas());
    EXPECT_FALSE(janela->bt_inc->isEnabled());
    janela->bt_incfil->click();
    janela->cb_codfilCloseUp("001");
    janela->bt_incfil->click();
    janela->cb_codfilCloseUp("002");
    janela->bt_incfil->click();
    mensagens.clear();
    janela->cb_codfilCloseUp("001");
    EXPECT_EQ(mensagens, QStringList{"Filial já existe"});
    EXPECT_EQ(F().RecordCount(), 2);
    janela->bt_incfil->click(); // left without a branch: dropped on closing
    janela->tb_filiais->setChecked(false);
    EXPECT_TRUE(janela->bt_inc->isEnabled());

    // Now complete: another row may be added, then deleted again.
    mensagens.clear();
    janela->bt_inc->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(C().RecordCount(), 2);
    janela->bt_Excluir->click();
    EXPECT_EQ(C().RecordCount(), 1);

    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Banco("SELECT FILCLI || CODCLI || '|' || CODMAT || '/' || CODTAM || '|' || QTDMIN::INT || '|' || VLRDES || '|' || "
                    "PERIOD || '/' || DIAACP || '|' || CODACP || '|' || CODREG || '|' || CODATU || '|' || SIGNAT || '|' || "
                    "(DATREG IS NOT NULL AND ATU_EM IS NOT NULL) FROM ZV_PREXDIF WHERE SEQUEN = 2"),
              "001    11|005001/2|12|3.50|30/10|  1|  2|  2|1|true");
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILAPL, ',' ORDER BY FILAPL) FROM ZV_IPREXDIF WHERE SEQUEN = 2"), "001,002");

    // Found again, with its branches.
    janela->bt_pesquisar->click();
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("REFPRO").AsString(), "CP100-AZ-M");
    EXPECT_EQ(C().FieldByName("APEACP").AsString(), "GERENTE");
    EXPECT_EQ(F().RecordCount(), 2);
}

TEST_F(PrecoDiferenciado, LinhasDaGravacaoJuntasENovaAntesDeHojeRecusada)
{
    PesquisaCliente("11");
    Conexao()->ExecSQL("DELETE FROM ZV_IPREXDIF WHERE SEQUEN <> 1");
    Preenche("CP100-AZ-M", "11");
    C().FieldByName("DATINI").SetAsDate(QDate::currentDate().addDays(-1));
    C().FieldByName("DATFIM").Clear();
    C().FieldByName("DIAACP").SetValue(7);
    janela->bt_ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], "Informe a Data de Fim de Vigência Dias Acompanhamento\r"
                            "Data de Início de Vigencia dev ser inferior a Data Final de Vigencia\r"
                            "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"
                            "Data de Início deve ser maior ou igual a data de hoje\r");
    EXPECT_EQ(titulos, QStringList{"Alerta"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_PREXDIF WHERE CODCLI = '    11'"), "0");
    janela->bt_cancelar->click();
    EXPECT_FALSE(janela->Editando());
}

TEST_F(PrecoDiferenciado, AlteracaoCarimbaEFalhaDesfazTudo)
{
    // The demo's condition of JOAO, valid in 2026: found by an overlapping validity.
    janela->ck_Vigencia->setChecked(true);
    TfrmAchaBase::DefineDataDe(janela->dt_VigenciaDe, QDate(2026, 6, 1));
    TfrmAchaBase::DefineDataDe(janela->dt_VigenciaAte, QDate(2026, 6, 30));
    janela->bt_pesquisar->click();
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("NOMCLI").AsString(), "JOAO");
    EXPECT_EQ(F().RecordCount(), 1);
    C().Edit();
    C().FieldByName("VLRDES").SetValue(7);
    C().Post();
    janela->tb_filiais->setChecked(true);
    janela->bt_incfil->click();
    janela->cb_codfilCloseUp("003");
    janela->tb_filiais->setChecked(false);
    Conexao()->ExecSQL("ALTER TABLE ZV_IPREXDIF ADD CONSTRAINT CK_TESTE_FILIAL CHECK (FILAPL <> '003')");
    janela->bt_ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao gravar informações ")) << mensagens[0].toStdString();
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Banco("SELECT VLRDES || '|' || CODATU || '|' || ATU_EM FROM ZV_PREXDIF WHERE SEQUEN = 1"),
              "5.00|  1|2026-01-01 09:00:00");

    Conexao()->ExecSQL("ALTER TABLE ZV_IPREXDIF DROP CONSTRAINT CK_TESTE_FILIAL");
    mensagens.clear();
    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Banco("SELECT VLRDES || '|' || CODATU || '|' || (ATU_EM > TIMESTAMP '2026-01-01 09:00:00') || '|' || DATREG "
                    "FROM ZV_PREXDIF WHERE SEQUEN = 1"),
              "7.00|  2|true|2026-01-01 09:00:00");
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILAPL, ',' ORDER BY FILAPL) FROM ZV_IPREXDIF WHERE SEQUEN = 1"), "002,003");

    // Deleted with its branch rows in the same save.
    PesquisaCliente("7");
    ASSERT_EQ(C().RecordCount(), 1);
    janela->bt_Excluir->click();
    EXPECT_EQ(perguntas, QStringList{"Confirma a exclusão do registro?"});
    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_PREXDIF WHERE SEQUEN = 1"), "0");
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_IPREXDIF WHERE SEQUEN = 1"), "0");
}

TEST_F(PrecoDiferenciado, FaixasNumericasSemParametrosAvisamJuntas)
{
    janela->ck_Desconto->setChecked(true);
    janela->ck_DiasAcomp->setChecked(true);
    janela->ed_DiasDe->setText("1");
    janela->bt_pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Informe parâmetros para o filtro Desconto\r"
                                     "Informe parâmetros para o filtro Dias de Acompanhamento\r"});
    EXPECT_FALSE(janela->Editando());
    mensagens.clear();
    janela->ed_DescontoDe->setText("4,5");
    janela->ed_DescontoAte->setText("5");
    janela->ed_DiasAte->setText("10");
    janela->bt_pesquisar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("SEQUEN").AsInteger(), 1);
}

} // namespace
