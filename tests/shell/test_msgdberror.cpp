// Database errors as PostgreSQL raises them, explained through the data dictionary.
#include "ZVFMSGER.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MsgDBError : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        TZConnection* c = Conexao();
        c->ExecSQL(QStringLiteral(
            "CREATE TABLE ZV_XQA (CODXQA NUMERIC(5) CONSTRAINT PK_XQA PRIMARY KEY, NOMXQA VARCHAR(40) NOT NULL, "
            "VLRXQA NUMERIC(5) CONSTRAINT CK_XQA_VLRXQA CHECK (VLRXQA >= 0), CGCXQA VARCHAR(14) CONSTRAINT UQ_XQA_CGCXQA UNIQUE)"));
        c->ExecSQL(QStringLiteral("CREATE TABLE ZV_XQB (CODXQB NUMERIC(5) CONSTRAINT PK_XQB PRIMARY KEY, "
                                  "CODXQA NUMERIC(5) CONSTRAINT FK_XQB_XQA REFERENCES ZV_XQA)"));
        c->ExecSQL(QStringLiteral("CREATE TABLE TD_XQC (CODIGO VARCHAR(2), DESCRICAO VARCHAR(20) NOT NULL)"));
        c->ExecSQL(QStringLiteral("CREATE TABLE OUTRA_XQD (CODIGO VARCHAR(2) NOT NULL)"));
        c->ExecSQL(QStringLiteral("CREATE FUNCTION XQ_BAIXA() RETURNS INTEGER AS $$ BEGIN "
                                  "RAISE EXCEPTION 'Saldo insuficiente: produto 10'; END; $$ LANGUAGE plpgsql"));
        // Dictionary rows of the test tables.
        c->ExecSQL(QStringLiteral("INSERT INTO ZV_ARQ (CODTAB, NOMTAB, PATH) VALUES ('XQA', 'Clientes de Teste', 'ZV_XQA'), "
                                  "('XQB', 'Pedidos de Teste', 'ZV_XQB')"));
        c->ExecSQL(QStringLiteral("INSERT INTO ZV_LAY (CODTAB, NOMCPO, NOMUSU) VALUES ('XQA', 'NOMXQA', 'Nome do Cliente'), "
                                  "('XQA', 'VLRXQA', 'Valor'), ('XQA', 'CGCXQA', 'CNPJ')"));
        c->ExecSQL(QStringLiteral("INSERT INTO ZV_XQA (CODXQA, NOMXQA, VLRXQA, CGCXQA) VALUES (1, 'Um', 1, '111')"));
        c->ExecSQL(QStringLiteral("INSERT INTO ZV_XQB (CODXQB, CODXQA) VALUES (1, 1)"));
    }

protected:
    void SetUp() override
    {
        m_caixas.clear();
        m_dialogos.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            m_caixas.append(m);
            return int(idOK);
        });
        m_dlg = CriaFrmMsgDBError();
        m_dlg->ExibeDialogo = [this](TfrmMsgDBError& d) { m_dialogos.append({d.MensagemTraduzida, d.MensagemOriginal}); };
    }
    void TearDown() override
    {
        m_dlg->ExibeDialogo = nullptr;
        DefineRespostaMensagens(nullptr);
    }
    // The error the server raises for a statement.
    EDatabaseError ErroDe(const QString& sql)
    {
        try {
            Conexao()->ExecSQL(sql);
        } catch (const EDatabaseError& e) {
            return e;
        }
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return EDatabaseError(QString());
    }
    TfrmMsgDBError* m_dlg = nullptr;
    QList<TMensagemMostrada> m_caixas;
    QList<QPair<QString, QString>> m_dialogos;
};

TEST_F(MsgDBError, RestricoesDoServidorViramFrasesComAsLegendasDoDicionario)
{
    const QString fk = QStringLiteral(
        "Ocorreu uma das situações abaixo:\r\n"
        "1) Em \"Pedidos de Teste\", tentou-se gravar um código que precisar existir em \"Clientes de Teste\". Entre com um código existente e tente mais uma vez.\r\n"
        "2) Antes de eliminar um código em \"Clientes de Teste\", é preciso eliminá-lo em \"Pedidos de Teste\".");
    struct Caso {
        const char* sql;
        QString texto;
    } casos[] = {
        {"INSERT INTO ZV_XQA (CODXQA, NOMXQA) VALUES (1, 'Outro')",
         "Em \"Clientes de Teste\", já existe um item com este código. Defina um código exclusivo e tente novamente."},
        {"INSERT INTO ZV_XQA (CODXQA, NOMXQA, CGCXQA) VALUES (2, 'Dois', '111')",
         "Em \"Clientes de Teste\", tentou-se gravar um valor em \"CNPJ\" que já é utilizado."},
        {"INSERT INTO ZV_XQA (CODXQA, NOMXQA, VLRXQA) VALUES (3, 'Três', -1)",
         "Em \"Clientes de Teste\", tentou-se gravar um valor em \"Valor\" que não é válido. Verifique os valores permitidos e tente novamente."},
        {"INSERT INTO ZV_XQA (CODXQA) VALUES (4)",
         "Em \"Clientes de Teste\", faltou definir um valor para \"Nome do Cliente\". Informe qual o valor e tente outra vez."},
        {"INSERT INTO ZV_XQB (CODXQB, CODXQA) VALUES (2, 99)", fk},
        {"DELETE FROM ZV_XQA WHERE CODXQA = 1", fk},
        // A domain table outside the dictionary is named by its code and column.
        {"INSERT INTO TD_XQC (CODIGO) VALUES ('A')", "Em \"DXQC\", faltou definir um valor para DESCRICAO. Informe qual o valor e tente outra vez."},
    };
    for (const Caso& c : casos) {
        m_dialogos.clear();
        const EDatabaseError e = ErroDe(QString::fromUtf8(c.sql));
        EXPECT_FALSE(e.CodigoNativo.isEmpty()) << c.sql;
        TratarExcecao(e);
        ASSERT_EQ(m_dialogos.size(), 1) << c.sql;
        EXPECT_EQ(m_dialogos[0].first, c.texto) << c.sql;
        EXPECT_EQ(m_dialogos[0].second, e.Message()) << c.sql;
    }
    EXPECT_TRUE(m_caixas.isEmpty());
}

TEST_F(MsgDBError, MensagemDeRotinaDoBancoSemPrefixoTecnico)
{
    const EDatabaseError e = ErroDe(QStringLiteral("SELECT XQ_BAIXA() FROM DUAL"));
    EXPECT_EQ(e.CodigoNativo, "P0001");
    TratarExcecao(e);
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_EQ(m_dialogos[0].first, "Saldo insuficiente: produto 10");
    EXPECT_TRUE(m_dialogos[0].second.contains("CONTEXT:"));
    // Oracle's form: the code prefix and a trailing ORA- line are dropped.
    QString texto;
    DefineTipoBanco(0);
    EXPECT_TRUE(TfrmMsgDBError::ExtraiMensagemServidor(
        EDatabaseError(QStringLiteral("ORA-20005: Produto bloqueado \nORA-06512: at line 1"), QStringLiteral("20005")), texto));
    EXPECT_FALSE(TfrmMsgDBError::ExtraiMensagemServidor(EDatabaseError(QStringLiteral("ORA-00942: x"), QStringLiteral("942")), texto));
    DefineTipoBanco(1);
    EXPECT_EQ(texto, "Produto bloqueado");
    // Server errors of other kinds are not routines' messages, whatever their code.
    for (const char* codigo : {"42601", "23502", "20005"})
        EXPECT_FALSE(TfrmMsgDBError::ExtraiMensagemServidor(EDatabaseError(QStringLiteral("x: y"), QString::fromLatin1(codigo)), texto)) << codigo;
}

namespace {
QString Servidor() { return QStringLiteral("O banco de dados não aceitou a operação. Mensagem do servidor:"); }
} // namespace

TEST_F(MsgDBError, OutrosErrosVaoParaACaixaDeErro)
{
    struct Caso {
        QString mensagem;
        QString codigo;
        QString titulo;
        QString texto;
    } casos[] = {
        // A server error that is neither a constraint nor a routine's message: a sentence of
        // ours comes before the server's text.
        {ErroDe(QStringLiteral("SELECT * FROM XQ_NAO_EXISTE")).Message(), QStringLiteral("42P01"), QStringLiteral("Erro"), Servidor()},
        // A not-null violation on a table outside the program's prefixes.
        {ErroDe(QStringLiteral("INSERT INTO OUTRA_XQD (CODIGO) VALUES (NULL)")).Message(), QStringLiteral("23502"), QStringLiteral("Erro"), Servidor()},
        // The data layer's field validation: each phrase replaced once.
        {QStringLiteral("'9' is not a valid value for field 'QTD'. The allowed range is 1 to 5 to 7~"), QString(), QStringLiteral("Erro!"),
         QStringLiteral("'9' não é um valor válido para o campo 'QTD'. O intervalo válido é de 1 até 5 to 7 ")},
    };
    for (const Caso& c : casos) {
        m_caixas.clear();
        TratarExcecao(EDatabaseError(c.mensagem, c.codigo));
        ASSERT_EQ(m_caixas.size(), 1) << c.mensagem.toStdString();
        EXPECT_EQ(m_caixas[0].titulo, c.titulo);
        EXPECT_EQ(m_caixas[0].tipo, 0);
        if (c.texto == Servidor())
            EXPECT_EQ(m_caixas[0].mensagem, c.texto + "\n" + c.mensagem);
        else
            EXPECT_EQ(m_caixas[0].mensagem.left(40), (c.texto.isEmpty() ? c.mensagem : c.texto).left(40));
    }
    EXPECT_TRUE(m_dialogos.isEmpty());
    // A silent abort shows nothing.
    m_caixas.clear();
    TratarExcecao(EAbort());
    EXPECT_TRUE(m_caixas.isEmpty());
}

TEST_F(MsgDBError, ExcecaoQueChegaAoLacoDeMensagens)
{
    EXPECT_FALSE(EntregaComTratamento([]() -> bool { throw TZelvarException(QStringLiteral("Falhou o cálculo.")); }));
    ASSERT_EQ(m_caixas.size(), 1);
    EXPECT_EQ(m_caixas[0].mensagem, "Falhou o cálculo.");
    EXPECT_EQ(m_caixas[0].titulo, "Erro");
    EXPECT_TRUE(EntregaComTratamento([] { return true; }));
    EXPECT_EQ(m_caixas.size(), 1);
}

TEST(NomeDaRestricao, ExtraidoDaMensagem)
{
    struct Caso {
        const char* mensagem;
        const char* nome; // empty: not found
    } casos[] = {
        {"ORA-00001: unique constraint (ZELVAR.PK_CLI) violated", "PK_CLI"},
        {"ERROR:  duplicate key value violates unique constraint \"pk_cli\"\nDETAIL:  Key (codcli)=(1) already exists.", "PK_CLI"},
        {"unique constraint (ZELVAR.UQ123) violated", "UQ_123"},
        {"unique constraint (ZELVAR.I_UQ_CLI_CGC) violated", "UQ_CLI_CGC"},
        {"ORA-01400: cannot insert NULL into (\"ZELVAR\".\"ZV_CLI\".\"NOMCLI\")", "NN_CLI_NOMCLI"},
        {"ORA-01400: cannot insert NULL into (\"ZELVAR\".\"TD_MOE\".\"DESMOE\")", "NN_DMOE_DESMOE"},
        {"ERROR:  null value in column \"nomcli\" of relation \"zv_cli\" violates not-null constraint", "NN_CLI_NOMCLI"},
        {"ERROR:  null value in column \"desmoe\" of relation \"tw_moe\" violates not-null constraint", "NN_WMOE_DESMOE"},
        {"ORA-01400: cannot insert NULL into (\"OUTRO\".\"X\".\"Y\")", ""},
        {"ERROR:  syntax error at or near \"FROM\"", ""},
    };
    for (const Caso& c : casos) {
        QString nome;
        const bool achou = TfrmMsgDBError::ExtraiNomeRestricao(QString::fromUtf8(c.mensagem), nome);
        EXPECT_EQ(achou, *c.nome != 0) << c.mensagem;
        if (achou) {
            EXPECT_EQ(nome, QString::fromUtf8(c.nome)) << c.mensagem;
        }
    }
}

TEST_F(MsgDBError, GravacaoDoDataSetMostraOErroEAborta)
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT CODXQA, VLRXQA FROM ZV_XQA WHERE CODXQA = 1"));
    q.Open();
    q.DefineTabelaAtualizacao(QStringLiteral("ZV_XQA"), {QStringLiteral("CODXQA")});
    q.Edit();
    q.FieldByName(QStringLiteral("VLRXQA")).SetValue(-5);
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_TRUE(m_caixas.isEmpty()) << m_caixas.value(0).mensagem.toStdString();
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_TRUE(m_dialogos[0].first.startsWith("Em \"Clientes de Teste\", tentou-se gravar um valor em \"Valor\"")) << m_dialogos[0].first.toStdString();
    EXPECT_EQ(q.State(), TZDataSetState::dsEdit);
}

TEST_F(MsgDBError, DetalheAlternaEntreAsDuasMensagens)
{
    m_dlg->ExibeDialogo = [](TfrmMsgDBError& d) { d.show(); };
    TratarExcecao(ErroDe(QStringLiteral("INSERT INTO ZV_XQA (CODXQA, NOMXQA) VALUES (1, 'Outro')")));
    EXPECT_TRUE(m_dlg->Quadro->toPlainText().startsWith("Em \"Clientes de Teste\""));
    EXPECT_EQ(m_dlg->btDetalhe->text(), "Detalhe >>");
    m_dlg->btDetalhe->click();
    EXPECT_TRUE(m_dlg->Quadro->toPlainText().contains("pk_xqa"));
    EXPECT_EQ(m_dlg->btDetalhe->text(), "<< Volta");
    m_dlg->btDetalhe->click();
    EXPECT_EQ(m_dlg->btDetalhe->text(), "Detalhe >>");
    m_dlg->btOk->click();
    EXPECT_FALSE(m_dlg->isVisible());
}

} // namespace
