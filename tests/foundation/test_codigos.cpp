#include "ZVTestDb.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QSet>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The counted table of these tests: branch, code and series columns, and SIGNAT.
const char* kCriaTabela =
    "CREATE TABLE IF NOT EXISTS ZV_TSTCOD (FILTST VARCHAR(3) NOT NULL, CODTST VARCHAR(6) NOT NULL, "
    "SERTST VARCHAR(3), NOMTST VARCHAR(20), SIGNAT NUMERIC(3), PRIMARY KEY (FILTST, CODTST))";

class Codigos : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL(QString::fromLatin1(kCriaTabela));
        Conexao()->ExecSQL("DELETE FROM ZV_TSTCOD");
        Conexao()->ExecSQL("DELETE FROM ZV_COD");
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return idOK;
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }

    void InsereCodigos(const QString& filial, std::initializer_list<QString> codigos, QChar preenche = ' ')
    {
        for (const QString& c : codigos)
            Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_TSTCOD (FILTST, CODTST) VALUES ('%1', '%2')")
                                   .arg(filial, c.rightJustified(6, preenche)));
    }
    double Contador(const QString& filial)
    {
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT ULTCOD FROM ZV_COD WHERE FILCOD = %1 AND CODTAB = 'TSTCOD'").arg(QuotedStr(filial)))
            .toDouble();
    }
    // The caller's record in insert state, as the register windows pass it.
    std::unique_ptr<TZQuery> Registro()
    {
        auto q = std::make_unique<TZQuery>(Conexao());
        q->SQL().Add("SELECT * FROM ZV_TSTCOD WHERE 1 = 0");
        q->Open();
        q->Insert();
        return q;
    }
    QList<TMensagemMostrada> mensagens;
};

struct CasoSemente {
    const char* nome;
    QStringList existentes;   // codes already in branch 001
    double contadorInicial;   // < 0: no counter row
    double esperado;
    double contadorFinal;
};

void PrintTo(const CasoSemente& c, std::ostream* os) { *os << c.nome; }

class CodigosSemente : public Codigos, public ::testing::WithParamInterface<CasoSemente> {};

TEST_P(CodigosSemente, AmbosGemeos)
{
    const CasoSemente& c = GetParam();
    for (bool uni : {false, true}) {
        SCOPED_TRACE(uni ? "Uni" : "BDE");
        SetUp();
        for (const QString& e : c.existentes)
            InsereCodigos("001", {e}, uni ? '0' : ' ');
        InsereCodigos("002", {"900"}, uni ? '0' : ' ');
        if (c.contadorInicial >= 0)
            Conexao()->ExecSQL(
                QStringLiteral("INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'TSTCOD', %1)").arg(c.contadorInicial));
        auto reg = Registro();
        const double v = uni ? ObtemProximoCodigoUni(false, "TSTCOD", "Teste", reg.get(), "FILTST", "CODTST", "001", 6, true)
                             : ObtemProximoCodigo(false, "TSTCOD", "Teste", reg.get(), "FILTST", "CODTST", "001", 6, true);
        EXPECT_EQ(v, c.esperado);
        EXPECT_EQ(Contador("001"), c.contadorFinal);
        EXPECT_EQ(reg->FieldByName("CODTST").AsString(),
                  QString::number(qint64(c.esperado)).rightJustified(6, uni ? QChar('0') : QChar(' ')));
        EXPECT_EQ(reg->FieldByName("FILTST").AsString(), "001");
        EXPECT_EQ(reg->FieldByName("SIGNAT").AsInteger(), 2);
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CodigosSemente,
    ::testing::Values(CasoSemente{"TabelaVazia", {}, -1, 1, 1},
                      CasoSemente{"SementeDoMaior", {"7", "57", "12"}, -1, 58, 58},
                      CasoSemente{"ContadorSegue", {"3"}, 10, 11, 11},
                      CasoSemente{"CandidatoEmUsoSaltaParaOMaior", {"11", "40"}, 10, 41, 41}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Codigos, SeriePorContadorProprio)
{
    Conexao()->ExecSQL("INSERT INTO ZV_TSTCOD (FILTST, CODTST, SERTST) VALUES ('001', '     5', 'A'), ('001', '     9', 'B')");
    for (auto [serie, esperado] : {std::pair{"A", 6.0}, std::pair{"B", 10.0}, std::pair{"A", 7.0}}) {
        auto reg = Registro();
        EXPECT_EQ(ObtemProximoCodigoSerie(false, "TSTCOD", "Teste", reg.get(), "FILTST", "CODTST", "SERTST", "001",
                                          serie, 6, true),
                  esperado);
        EXPECT_EQ(reg->FieldByName("SERTST").AsString(), serie);
    }
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COD WHERE CODTAB = 'TSTCOD'").toInt(), 2);
}

TEST_F(Codigos, TransacaoPropriaTestaPeloDatasetENaoEscreveNele)
{
    InsereCodigos("001", {"1", "2"});
    Conexao()->ExecSQL("INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'TSTCOD', 1)");
    TZQuery ds(Conexao());
    ds.SQL().Add("SELECT * FROM ZV_TSTCOD WHERE FILTST = :FILTST AND CODTST = :CODTST");
    EXPECT_EQ(ObtemProximoCodigo(true, "TSTCOD", "Teste", &ds, "FILTST", "CODTST", "001", 6, true), 3);
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Contador("001"), 3);
}

TEST_F(Codigos, TransacaoPropriaDentroDeOutraFalhaComMenosUm)
{
    TZQuery ds(Conexao());
    ds.SQL().Add("SELECT * FROM ZV_TSTCOD WHERE FILTST = :FILTST AND CODTST = :CODTST");
    Conexao()->StartTransaction();
    EXPECT_EQ(ObtemProximoCodigo(true, "TSTCOD", "Cliente", &ds, "FILTST", "CODTST", "001", 6, true), -1);
    Conexao()->Rollback();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, "Não foi possível encontrar o próximo código para Cliente");
    EXPECT_EQ(mensagens[0].titulo, "Erro nº -1");
    EXPECT_EQ(mensagens[0].tipo, 0);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COD").toInt(), 0);
}

// Every candidate is taken while the seed stays behind: the call must not hand out a
// code in use.
TEST_F(Codigos, TentativasEsgotadasLevantamErroEmVezDeCodigoEmUso)
{
    // A trigger makes every code the routine tests exist by the time it is checked.
    Conexao()->ExecSQL(
        "CREATE OR REPLACE FUNCTION TST_OCUPA() RETURNS TRIGGER AS $$ BEGIN "
        "INSERT INTO ZV_TSTCOD (FILTST, CODTST) VALUES (NEW.FILCOD, LPAD((NEW.ULTCOD + 1)::text, 6, ' ')) "
        "ON CONFLICT DO NOTHING; RETURN NEW; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TST_OCUPA AFTER INSERT OR UPDATE ON ZV_COD FOR EACH ROW EXECUTE FUNCTION TST_OCUPA()");
    auto reg = Registro();
    try {
        ObtemProximoCodigo(false, "TSTCOD", "Teste", reg.get(), "FILTST", "CODTST", "001", 6, true);
        ADD_FAILURE() << "nenhum erro";
    } catch (const TZelvarException& e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível encontrar o próximo código para Teste")) << e.what();
    }
    Conexao()->ExecSQL("DROP TRIGGER TG_TST_OCUPA ON ZV_COD");
    EXPECT_TRUE(reg->FieldByName("CODTST").IsNull());
}

TEST_F(Codigos, SanContaEmZvFinComFilialEZeros)
{
    Conexao()->ExecSQL("CREATE TEMP TABLE IF NOT EXISTS ZV_FIN (FILDOC VARCHAR(3), DOC_ID VARCHAR(13))");
    Conexao()->ExecSQL("DELETE FROM ZV_FIN");
    Conexao()->ExecSQL("INSERT INTO ZV_FIN VALUES ('001', '0000041001000'), ('001', '0000042001000'), ('002', '0000090002000')");
    auto reg = Registro();
    // 0000042 is taken: the counter jumps to the largest (42) and the next is 43.
    Conexao()->ExecSQL("INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'SAN', 41)");
    EXPECT_EQ(ObtemProximoCodigoUni(false, "SAN", "Sangria", reg.get(), "FILDOC", "DOC_ID", "001", 7, true), 43);
    // SAN codes are not written into the caller's record.
    EXPECT_TRUE(reg->FieldByName("CODTST").IsNull());
    Conexao()->ExecSQL("DELETE FROM ZV_COD");
    EXPECT_EQ(ObtemProximoCodigoUni(false, "SAN", "Sangria", reg.get(), "FILDOC", "DOC_ID", "002", 7, true), 91);
}

TEST_F(Codigos, SementeDeCodigosNumericosComSinal)
{
    Conexao()->ExecSQL("CREATE TEMP TABLE IF NOT EXISTS ZV_OPE (FILOPE VARCHAR(3), CODOPE NUMERIC(6))");
    Conexao()->ExecSQL("DELETE FROM ZV_OPE");
    Conexao()->ExecSQL("INSERT INTO ZV_OPE VALUES ('001', -3), ('001', 12), ('001', 9)");
    TZQuery q(Conexao());
    EXPECT_EQ(ObtemMaiorCodigo(&q, "ZV_OPE", "FILOPE", "CODOPE", "", "001", "", 6), 12);
    EXPECT_EQ(ObtemMaiorCodigoUni(&q, "ZV_OPE", "FILOPE", "CODOPE", "", "002", "", 6), 0);
}

TEST_F(Codigos, ValoresComApostrofoNaoAlteramOSql)
{
    auto reg = Registro();
    EXPECT_EQ(ObtemProximoCodigo(false, "TSTCOD", "Teste", reg.get(), "FILTST", "CODTST", "0'1", 6, true), 1);
    EXPECT_EQ(Contador("0'1"), 1);
}

TEST_F(Codigos, ProximaSequencia)
{
    QString a, b, c;
    ObtemProximaSequencia("ZV_LOT", "001", Conexao(), 5, a);
    ObtemProximaSequencia("ZV_LOT", "001", nullptr, 5, b);
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    ObtemProximaSequencia("ZV_LOT", "", Conexao(), 5, c);
    EXPECT_EQ(c, "1");
    QString s1, s2;
    ObtemProximaSequencia("", "", Conexao(), 1, s1);
    ObtemProximaSequencia("", "", Conexao(), 1, s2);
    EXPECT_EQ(s2.toLongLong(), s1.toLongLong() + 1);
    EXPECT_THROW(ObtemProximaSequencia("", "", Conexao(), 0, s1), EDatabaseError); // Oracle's form
}

// Two sessions numbering the same counter at once, each inserting the codes it receives
// (the key of the table would refuse a code handed out twice).
class CodigosConcorrencia : public Codigos, public ::testing::WithParamInterface<bool> {};

TEST_P(CodigosConcorrencia, DuasConexoesNuncaRecebemOMesmoCodigo)
{
    const bool uni = GetParam();
    if (uni) // the Uni twin lets a concurrent creation of the counter row reach the caller
        Conexao()->ExecSQL("INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'TSTCOD', 0)");
    constexpr int kPorSessao = 40;
    std::atomic<int> falhas{0};
    QList<double> codigos[2];
    auto sessao = [&](int n) {
        std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
        for (int i = 0; i < kPorSessao; ++i) {
            TZQuery reg(con.get());
            reg.SQL().Add("SELECT * FROM ZV_TSTCOD WHERE 1 = 0");
            reg.Open();
            reg.DefineTabelaAtualizacao("ZV_TSTCOD", {"FILTST", "CODTST"});
            reg.Insert();
            try {
                const double v =
                    uni ? ObtemProximoCodigoUni(false, "TSTCOD", "Teste", &reg, "FILTST", "CODTST", "001", 6, false)
                        : ObtemProximoCodigo(false, "TSTCOD", "Teste", &reg, "FILTST", "CODTST", "001", 6, false);
                reg.Post();
                codigos[n] << v;
            } catch (const Exception& e) {
                // Losing every attempt is allowed; a taken code is not.
                EXPECT_TRUE(e.Message().startsWith("Não foi possível encontrar o próximo código")) << e.what();
                ++falhas;
            }
        }
    };
    std::thread t1(sessao, 0), t2(sessao, 1);
    t1.join();
    t2.join();
    QSet<double> todos;
    for (const auto& lista : codigos)
        for (double v : lista) {
            EXPECT_FALSE(todos.contains(v)) << v;
            todos.insert(v);
        }
    EXPECT_EQ(todos.size() + falhas, 2 * kPorSessao);
    EXPECT_GT(todos.size(), kPorSessao);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_TSTCOD").toInt(), todos.size());
}

// Sessions drawing in their own transactions at once (a window's "Novo"): the counter row is
// locked for each draw, so none of them is ever refused and no code is handed out twice.
TEST_F(Codigos, TransacaoPropriaEmSessoesSimultaneasNuncaFalha)
{
    Conexao()->ExecSQL("INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'TSTCOD', 0)");
    constexpr int kSessoes = 6, kPorSessao = 25;
    std::atomic<int> falhas{0};
    QList<double> codigos[kSessoes];
    auto sessao = [&](int n) {
        std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
        TZQuery ds(con.get());
        ds.SQL().Add("SELECT * FROM ZV_TSTCOD WHERE FILTST = :FILTST AND CODTST = :CODTST");
        for (int i = 0; i < kPorSessao; ++i) {
            try {
                const double v = ObtemProximoCodigo(true, "TSTCOD", "Teste", &ds, "FILTST", "CODTST", "001", 6, false);
                con->ExecSQL(QStringLiteral("INSERT INTO ZV_TSTCOD (FILTST, CODTST) VALUES ('001', '%1')")
                                 .arg(QString::number(qint64(v)).rightJustified(6, QLatin1Char(' '))));
                codigos[n] << v;
            } catch (const Exception& e) {
                ADD_FAILURE() << e.what();
                ++falhas;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < kSessoes; ++n)
        threads.emplace_back(sessao, n);
    for (std::thread& t : threads)
        t.join();
    QSet<double> todos;
    for (const auto& lista : codigos)
        for (double v : lista)
            todos.insert(v);
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(todos.size(), kSessoes * kPorSessao);
    EXPECT_EQ(Contador("001"), kSessoes * kPorSessao);
}

INSTANTIATE_TEST_SUITE_P(Gemeos, CodigosConcorrencia, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Uni") : std::string("Bde"); });

} // namespace
