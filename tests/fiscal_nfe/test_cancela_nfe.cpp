// Cancelling and voiding an issued NF-e end to end: through the exchange folder against the
// issuing-program stand-in, for every status the answer can give, and through the branch
// and head-office middleware stand-ins, for every outcome; the voiding counter on the real
// server, also with two workstations at once.
#include "ZVTEmissorNFe.h"
#include "ZVTServidorMiddleware.h"
#include "ZVTestDb.h"
#include "ZVTesteNFe.h"
#include "ZVUCancelaNFE.h"
#include "ZVUDataSet.h"
#include "ZVURetornoNFE.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <latch>
#include <thread>

namespace {
const QString Cnpj = QStringLiteral("11222333000181");
const QString Justificativa = QStringLiteral("Cliente desistiu da compra");
} // namespace

// Points branch 001 at a temporary exchange folder and shortens the wait for answers.
// CancelaNFeMiddleware inherits this set-up and has to call it, along with the TearDown that puts
// the static pause back.
class CancelaNFe : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        TRetornoNFE::PausaEspera = 10;
        pasta = dir.path();
        Conexao()->ExecSQL("UPDATE TD_FIL SET PATNFE = " + QuotedStr(pasta) + ", CGCFIL = '11.222.333/0001-81' WHERE CODFIL = '001'");
    }
    void TearDown() override { TRetornoNFE::PausaEspera = 3000; }

    // Builds the service with a connection of its own to the test database, apart from the one
    // Conexao() returns. The counter tests depend on that separation.
    static std::unique_ptr<TCancelaNFE> Cria()
    {
        const auto& c = ZVTestConfig::Get();
        return std::make_unique<TCancelaNFE>(QStringLiteral("%1:%2").arg(c.host).arg(c.port), s_banco, c.owner, "PG",
                                             c.ownerPassword);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    QTemporaryDir dir;
    QString pasta;
};

// ---------------------------------------------------------------- exchange folder

TEST_F(CancelaNFe, ViaArquivoParaCadaStatusDaConsulta)
{
    // Series and number are padded with zeros here and plain in the call (1 and 4711), so the
    // cancellation request below shows where its values came from: it must repeat 001 and
    // 000004711 from this answer.
    const QStringList statusAutorizada{"<versao>1.00", "<cnpj>11222333000181", "<serie>001", "<nnf>000004711",
                                       "<cstat>1", "<xmotivo>100 Autorizado o uso da NF-e"};
    const auto rejeitada = [](const char* cstat, const char* motivo) {
        return QStringList{"<cnpj>11222333000181", "<serie>1", "<nnf>4711", QString("<cstat>") + cstat,
                           QString::fromUtf8("<xmotivo>") + QString::fromUtf8(motivo)};
    };
    struct Caso {
        const char* nome;
        QStringList status;       // empty: the issuing program does not answer
        QStringList segunda;      // answer to the cancellation or voiding; empty: none
        QString pedidos;          // kinds of the requests the issuing program took
        QString erro;             // empty: ends normally
    };
    // Statuses 3 and 6 and a status 2 with reason 206 end after the query. Status 1 goes on to a
    // cancellation, which ends well with status 3; statuses 2 and 12 go on to a voiding, which
    // ends well with status 4. A voiding answered with status 9 depends on the reason: 563 and 256
    // count as done, 241 is an error. In the refused cancellation the line without a tag continues
    // the reason and is joined without a blank, hence "cancelamentosuperior".
    const Caso casos[] = {
        {"ja inutilizada", rejeitada("2", "206 Rejeição: NF-e já está inutilizada"), {}, "cs", ""},
        {"ja cancelada", {"<cstat>3", "<xmotivo>101 Cancelamento homologado"}, {}, "cs", ""},
        {"status 6", {"<cstat>6", "<xmotivo>Cancelada fora do prazo"}, {}, "cs", ""},
        {"autorizada e cancelada", statusAutorizada, {"<cstat>3", "<xmotivo>135 Evento registrado"}, "cs,canc", ""},
        {"cancelamento recusado", statusAutorizada, {"<cstat>5", "<xmotivo>501 Rejeição: prazo de cancelamento", "superior ao previsto"},
         "cs,canc", "501 Rejeição: prazo de cancelamentosuperior ao previsto"},
        {"cancelamento sem resposta", statusAutorizada, {}, "cs,canc", "Arquivo de cancelamento não encontrado."},
        {"rejeitada e inutilizada", rejeitada("2", "539 Duplicidade de NF-e"), {"<cstat>4", "<xmotivo>102 Inutilização homologada"},
         "cs,inut", ""},
        {"denegada, inutilização com 563", rejeitada("12", "301 Uso denegado"),
         {"<cstat>9", "<xmotivo>Rejeição 563: já existe pedido de inutilização"}, "cs,inut", ""},
        {"inutilização com 256", rejeitada("2", "539 Duplicidade"),
         {"<cstat>9", "<xmotivo>256 Rejeição: uma NF-e da faixa já está inutilizada"}, "cs,inut", ""},
        {"inutilização recusada", rejeitada("2", "539 Duplicidade"), {"<cstat>9", "<xmotivo>241 Um número da faixa já foi utilizado"},
         "cs,inut", "241 Um número da faixa já foi utilizado"},
        {"inutilização sem resposta", rejeitada("2", "539 Duplicidade"), {}, "cs,inut", "Arquivo de inutilização não encontrado."},
        {"outro status", {"<cstat>5", "<xmotivo>Nota em processamento"}, {}, "cs", "Nota em processamento"},
        {"consulta sem resposta", {}, {}, "cs", "Arquivo de consulta de status cs11222333000181001000004711 não encontrado!"},
    };
    // One service object and one database serve the whole table, so the voiding numbers run on
    // from case to case.
    auto cancela = Cria();
    int inutilizacoes = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases ask about the same note and so use the same file names. Files left by one case
        // would be found by the next.
        for (const QString& a : QDir(pasta).entryList(QDir::Files))
            QFile::remove(QDir(pasta).filePath(a));
        TEmissorNFe emissor(pasta, 3);
        if (!c.status.isEmpty())
            emissor.Responde("cs", c.status, 15);
        // section(',', 1) takes what follows the first comma: "cs,canc" gives "canc", the kind of
        // the second request to answer.
        if (!c.segunda.isEmpty())
            emissor.Responde(c.pedidos.section(',', 1), c.segunda, 15);

        const TFalha f = Falha([&] { cancela->CancelaViaArquivo("001", "1", "4711", "05/03/2024", Justificativa); });
        EXPECT_EQ(f.mensagem, c.erro);
        if (f.houve) {
            EXPECT_EQ(f.classe, "TZelvarException");
        }
        EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
        QStringList tipos;
        for (const auto& p : emissor.Pedidos)
            tipos << p.tipo;
        // An ASSERT, because the checks below read Pedidos[0] and Pedidos[1]. An unanswered
        // request counts here as well.
        ASSERT_EQ(tipos.join(','), c.pedidos);
        EXPECT_EQ(emissor.Pedidos[0].valores.value("<cnpj>"), Cnpj);
        EXPECT_EQ(emissor.Pedidos[0].valores.value("<tpconsulta>"), "0");
        if (c.pedidos.endsWith("canc")) {
            // The note as the status answer named it.
            const auto& v = emissor.Pedidos[1].valores;
            EXPECT_EQ(emissor.Pedidos[1].nome, "canc11222333000181001000004711");
            EXPECT_EQ(v.value("<serie>"), "001");
            EXPECT_EQ(v.value("<nnf>"), "000004711");
            EXPECT_EQ(v.value("<xJust>"), Justificativa);
        }
        if (c.pedidos.endsWith("inut")) {
            ++inutilizacoes;
            const auto& v = emissor.Pedidos[1].valores;
            // Compares with the number of voidings so far: a refused or unanswered voiding uses up
            // its number too. The table has five voidings, so the counter in ZV_COD ends at 5.
            EXPECT_EQ(v.value("<id>"), QString::number(inutilizacoes));
            EXPECT_EQ(v.value("<cuf>"), "35");
            EXPECT_EQ(v.value("<ano>"), "24");
            EXPECT_EQ(v.value("<cnpj>"), Cnpj);
            EXPECT_EQ(v.value("<serie>"), "1");
            EXPECT_EQ(v.value("<nnfini>"), "4711");
            EXPECT_EQ(v.value("<nnffim>"), "4711");
        }
    }
    EXPECT_EQ(Valor("SELECT ULTCOD FROM ZV_COD WHERE CODTAB = 'INU' AND FILCOD = '001'").toInt(), inutilizacoes);
}

TEST_F(CancelaNFe, ViaArquivoRecusasAntesDoPedido)
{
    auto cancela = Cria();
    // Eighteen characters with the outer blanks, fourteen without them. The refusal shows that the
    // length is taken after trimming.
    TFalha f = Falha([&] { cancela->CancelaViaArquivo("001", "1", "4711", "05/03/2024", "  Cliente desist  "); });
    EXPECT_EQ(f.mensagem, "Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!");
    EXPECT_EQ(f.classe, "TZelvarException");
    f = Falha([&] { cancela->CancelaViaArquivo("9'9", "1", "4711", "05/03/2024", Justificativa); });
    EXPECT_EQ(f.mensagem, "Não foi possível fazer consulta no banco!");
    // Without PATNFE the branch has no folder to write the query into, so the failure comes when
    // the query file is created.
    Conexao()->ExecSQL("UPDATE TD_FIL SET PATNFE = NULL WHERE CODFIL = '002'");
    f = Falha([&] { cancela->CancelaViaArquivo("002", "1", "4711", "05/03/2024", Justificativa); });
    EXPECT_EQ(f.mensagem, "Não foi possível criar o arquivo de consulta!");
    EXPECT_EQ(f.classe, "TZelvarException");
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
}

TEST_F(CancelaNFe, ViaArquivoRespostaNaoDirigeOCaminhoDoPedido)
{
    auto cancela = Cria();
    TEmissorNFe emissor(pasta, 3);
    // The cancellation takes its CNPJ from the status answer and puts it into the request's file
    // name. This one contains folder steps, so the request must be refused with the value quoted
    // in the message.
    emissor.Responde("cs", {"<cnpj>../../tmp/11222333000181", "<serie>1", "<nnf>4711", "<cstat>1", "<xmotivo>100"});
    const TFalha f = Falha([&] { cancela->CancelaViaArquivo("001", "1", "4711", "05/03/2024", Justificativa); });
    EXPECT_TRUE(f.mensagem.contains("\"../../tmp/11222333000181\"")) << f.mensagem.toStdString();
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList({"cs11222333000181001000004711.stat.ok"}));
}

TEST_F(CancelaNFe, IdentificadorDeInutilizacaoNasceNaPrimeiraEFicaForaDaTransacaoDoChamador)
{
    // No INU row exists before the first call; that call creates it and returns 1.
    EXPECT_TRUE(Valor("SELECT ULTCOD FROM ZV_COD WHERE CODTAB = 'INU'").isNull());
    auto cancela = Cria();
    // The open transaction belongs to the caller's connection, while the numbers are drawn on the
    // service's own. If they took part in this transaction, the rollback would bring 1 and 2 back
    // into use for requests that may already have gone out.
    Conexao()->StartTransaction();
    EXPECT_EQ(cancela->ProximoIdInutilizacao(), 1);
    EXPECT_EQ(cancela->ProximoIdInutilizacao(), 2);
    Conexao()->Rollback();
    EXPECT_EQ(Valor("SELECT ULTCOD FROM ZV_COD WHERE CODTAB = 'INU' AND FILCOD = '001'").toInt(), 2);
    // A transaction left open here would keep the updated counter row locked for other
    // workstations.
    EXPECT_FALSE(cancela->Conexao->InTransaction());
}

TEST_F(CancelaNFe, DuasEstacoesNuncaRecebemOMesmoIdentificador)
{
    constexpr int Vezes = 150;
    // Each thread writes to its own slot, and the main thread reads them after both joins, so no
    // lock is needed.
    std::vector<int> ids[2];
    std::string erros[2];
    // Lets both threads finish connecting before either starts to draw; otherwise the first could
    // be through its 150 calls before the second begins, and nothing would compete.
    std::latch conectadas(2);
    const auto estacao = [&](int n) {
        // An exception leaving a std::thread function ends the whole program, so the text is kept
        // and compared after the joins.
        try {
            auto cancela = Cria();
            conectadas.arrive_and_wait();
            for (int i = 0; i < Vezes; ++i)
                ids[n].push_back(cancela->ProximoIdInutilizacao());
        } catch (const std::exception& e) {
            erros[n] = e.what();
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(erros[0], "");
    EXPECT_EQ(erros[1], "");
    std::vector<int> todos = ids[0];
    todos.insert(todos.end(), ids[1].begin(), ids[1].end());
    std::sort(todos.begin(), todos.end());
    // Sorted together, the two lists must be exactly 1 to 300. A repeated number would show a lost
    // update, a missing one a number drawn and not returned.
    std::vector<int> esperados(2 * Vezes);
    for (int i = 0; i < 2 * Vezes; ++i)
        esperados[i] = i + 1;
    EXPECT_EQ(todos, esperados);
}

// ---------------------------------------------------------------- middleware

namespace {

const QStringList MembrosDados{"FILIAL", "CNPJ", "SERIE", "NUMEROECF", "NUMERONOTA", "JUSTIFICATIVA", "DATA"};

QByteArray Evento(const QString& xml) { return TServidorMiddleware::ConteudoEvento(xml); }

} // namespace

class CancelaNFeMiddleware : public CancelaNFe {
protected:
    void SetUp() override
    {
        CancelaNFe::SetUp();
        // Gives the head office its own run of session numbers, starting at 900, so that a session
        // passed to the wrong server shows in the comparisons.
        matriz.ProximaSessao = 900;
        filial.EsperaMembros("TNFeAPI/CancelarNFeSefaz", MembrosDados);
        matriz.EsperaMembros("TNFeAPI/CancelarNFeSefaz", MembrosDados);
    }
    void TearDown() override
    {
        EXPECT_TRUE(filial.Falhas().isEmpty()) << filial.Falhas().join('\n').toStdString();
        EXPECT_TRUE(matriz.Falhas().isEmpty()) << matriz.Falhas().join('\n').toStdString();
        CancelaNFe::TearDown();
    }
    // Runs a cancellation with the results written into the fixture's members through references.
    // Without a head office a blank address and an empty port are passed, which the service treats
    // as not configured. The justification and the branch address can be replaced for the refusal
    // test.
    TFalha Cancela(TCancelaNFE& c, bool comMatriz, const QString& justificativa = Justificativa,
                   const QString& ipFilial = QStringLiteral("127.0.0.1"))
    {
        return Falha([&] {
            c.CancelaViaMiddleware("001", Cnpj, "1", "000", 4711, justificativa,
                                   QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)), ipFilial, filial.Porta(),
                                   comMatriz ? matriz.Ip() : QString(" "), comMatriz ? matriz.Porta() : QString(),
                                   sessaoFilial, sessaoMatriz, codigo, protocolo, data);
        });
    }

    TServidorMiddleware filial, matriz;
    qint64 sessaoFilial = 5, sessaoMatriz = 6;
    TEnumCodigoRetorno codigo = TEnumCodigoRetorno::crDesconhecido;
    // A leftover value on purpose: a successful cancellation without an event must empty it.
    QString protocolo = "antigo";
    QDateTime data;
};

TEST_F(CancelaNFeMiddleware, CadaResultadoDaFilialEDaMatriz)
{
    using C = TEnumCodigoRetorno;
    // The time is taken as written and the offset is dropped: 14:30:00-03:00 is expected back as
    // 14:30.
    const QString xml = TServidorMiddleware::XmlEvento("135190000000001", "2019-05-10T14:30:00-03:00");
    const QString xmlMatriz = TServidorMiddleware::XmlEvento("235190000000002", "2019-05-11T08:00:01-03:00");
    const QString semRet = "<procEventoNFe><evento><infEvento Id=\"1\"></infEvento></evento></procEventoNFe>";
    const QString semInf = "<procEventoNFe><retEvento><cStat>135</cStat></retEvento></procEventoNFe>";
    const QString naoEncontradaFilial =
        "Nota não encontrada na base do Middleware da Filial. \r\nCaso a nota tenha sido emitida pelo Middleware da "
        "Matriz, informe as configurações de IP e Porta no menu Configurações do Zelvar Merkanto Web e tente novamente.";
    const QByteArray filialSemNota = TServidorMiddleware::Resposta(true, "-1", "NF-e não localizada");
    struct Caso {
        const char* nome;
        QByteArray daFilial;
        bool comMatriz;
        QByteArray daMatriz; // empty: the head office is not asked
        C codigo;
        QString protocolo;
        QDateTime data;
        QString erro;
        QString classe;
    };
    const QDateTime registro(QDate(2019, 5, 10), QTime(14, 30));
    // The second argument of Resposta decides the result code: "3" gives cr3 and "-2" gives
    // crMenos2. Code "-1" means the note is unknown there: with a head office set, the service
    // asks it next; without one, it ends with an error that tells how to configure it. Another
    // branch error ends at once, and the head office is not asked although it is set. The text
    // **ABORTE** is cut from the message.
    const Caso casos[] = {
        {"codigo 5 sem evento", TServidorMiddleware::Resposta(false, "3", "Cancelada"), false, {}, C::cr3, "", {}, "", ""},
        {"codigo 3 sem evento", TServidorMiddleware::Resposta(false, "1", "Já cancelada"), false, {}, C::cr1, "", {}, "", ""},
        {"codigo 6 sem evento", TServidorMiddleware::Resposta(false, "4", "Inutilizada"), false, {}, C::cr4, "", {}, "", ""},
        {"codigo 4 com evento", TServidorMiddleware::Resposta(false, "2", "Cancelada", Evento(xml)), false, {}, C::cr2,
         "135190000000001", registro, "", ""},
        {"evento em branco", TServidorMiddleware::Resposta(false, "5", "ok", Evento("  ")), false, {}, C::cr5, "", {}, "", ""},
        {"sem livre", TServidorMiddleware::Resposta(false, "5", "ok"), false, {}, C::cr5, "", {},
         "Erro na leitura do Retorno!", "TZelvarException"},
        {"sem procEventoNFe", TServidorMiddleware::Resposta(false, "2", "ok", Evento("<retEvento/>")), false, {}, C::cr2, "",
         {}, "Tag \"procEventoNFe\" não encontrada no XML do Cancelamento.", "Exception"},
        {"sem retEvento", TServidorMiddleware::Resposta(false, "2", "ok", Evento(semRet)), false, {}, C::cr2, "", {},
         "Tag \"retEvento\" não encontrada no XML do Cancelamento.", "Exception"},
        {"sem infEvento", TServidorMiddleware::Resposta(false, "2", "ok", Evento(semInf)), false, {}, C::cr2, "", {},
         "Tag \"infEvento\" não encontrada no XML do Cancelamento.", "Exception"},
        {"erro da filial", TServidorMiddleware::Resposta(true, "-2", "Falha no SEFAZ**ABORTE**"), true, {}, C::crMenos2, "",
         {}, "Erro ao cancelar nota no Middleware da Filial: Falha no SEFAZ", "Exception"},
        {"filial sem JSON", "fora do ar", true, {}, C::crDesconhecido, "", {},
         "Erro ao cancelar nota no Middleware da Filial: Retorno não é um JSON válido. [TClientWS.TrataRetorno].",
         "Exception"},
        {"sem nota e sem matriz", filialSemNota, false, {}, C::crDesconhecido, "", {}, naoEncontradaFilial, "Exception"},
        {"sem nota na filial nem na matriz", filialSemNota, true, TServidorMiddleware::Resposta(true, "-1", "idem"),
         C::crDesconhecido, "", {}, "Nota não encontrada na base do Middleware da Filial e da Matriz.", "Exception"},
        {"erro da matriz", filialSemNota, true, TServidorMiddleware::Resposta(true, "-2", "Sem comunicação"),
         C::crDesconhecido, "", {},
         "- Nota não encontrada na base do Middleware da Filial.\r\n- Ocorreu um erro ao tentar cancelar pelo Middleware "
         "da Matriz: Sem comunicação",
         "Exception"},
        {"cancelada pela matriz", filialSemNota, true,
         TServidorMiddleware::Resposta(false, "2", "Cancelada", Evento(xmlMatriz)), C::cr2, "235190000000002",
         QDateTime(QDate(2019, 5, 11), QTime(8, 0, 1)), "", ""},
        {"matriz sem evento", filialSemNota, true, TServidorMiddleware::Resposta(false, "3", "Cancelada"), C::cr3, "", {}, "",
         ""},
    };
    auto cancela = Cria();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        filial.Requisicoes.clear();
        matriz.Requisicoes.clear();
        filial.Responde("TNFeAPI/CancelarNFeSefaz", c.daFilial);
        if (!c.daMatriz.isEmpty())
            matriz.Responde("TNFeAPI/CancelarNFeSefaz", c.daMatriz);
        protocolo = "antigo";
        const qint64 sessaoAntes = filial.ProximaSessao;
        const TFalha f = Cancela(*cancela, c.comMatriz);
        EXPECT_EQ(f.mensagem, c.erro);
        EXPECT_EQ(f.classe, c.classe);
        // The codes and dates in the failing rows of the table are not compared; results are
        // checked for cancellations that ended normally.
        if (!f.houve) {
            EXPECT_EQ(codigo, c.codigo);
            EXPECT_EQ(protocolo, c.protocolo);
            EXPECT_EQ(data, c.data);
        }
        // A new session for every cancellation, at the branch and (when asked) at the head office.
        ASSERT_EQ(filial.Requisicoes.size(), 2);
        EXPECT_TRUE(filial.Requisicoes[0].sessao);
        EXPECT_EQ(filial.Requisicoes[1].id, sessaoAntes);
        EXPECT_EQ(sessaoFilial, sessaoAntes);
        // Compared as text, so the order of the members counts, and so does the type: the note
        // number goes without quotes, the date as dd/mm/yyyy with seconds.
        EXPECT_EQ(filial.Requisicoes[1].dados,
                  "{\"FILIAL\":\"001\",\"CNPJ\":\"11222333000181\",\"SERIE\":\"1\",\"NUMEROECF\":\"000\","
                  "\"NUMERONOTA\":4711,\"JUSTIFICATIVA\":\"Cliente desistiu da compra\",\"DATA\":\"05/03/2024 10:20:30\"}");
        ASSERT_EQ(matriz.Servicos().size(), c.daMatriz.isEmpty() ? 0 : 1);
        if (!c.daMatriz.isEmpty()) {
            EXPECT_EQ(matriz.Servicos()[0].dados, filial.Requisicoes[1].dados);
            EXPECT_EQ(sessaoMatriz, matriz.Servicos()[0].id);
            EXPECT_EQ(sessaoMatriz, matriz.ProximaSessao - 1);
        }
    }
}

TEST_F(CancelaNFeMiddleware, RecusasAntesDeEnviar)
{
    auto cancela = Cria();
    // Fourteen characters once trimmed, as in the folder test, but this path throws a plain
    // Exception with a slightly different text.
    TFalha f = Cancela(*cancela, true, "  Cliente desist  ");
    EXPECT_EQ(f.mensagem, "Justificativa do cancelamento precisa ter no mínimo 15 caracteres!");
    EXPECT_EQ(f.classe, "Exception");
    f = Cancela(*cancela, true, Justificativa, "  ");
    EXPECT_EQ(f.mensagem, "IP e Porta do Middleware da Filial não informados [ZVConfig >> Outros >> Filiais >> Middleware].");
    EXPECT_TRUE(filial.Requisicoes.isEmpty());
    EXPECT_TRUE(matriz.Requisicoes.isEmpty());
}
