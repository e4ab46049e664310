// "Cancelamento de Notas" driven offscreen as the office staff use it, against the branch
// middleware and NF-e issuing-program stand-ins and the real server: each channel's outcomes
// (written as the situation table says, or nothing written), the reversal note past the
// deadline, the order of the checks and their texts, the supervisor authorisations written
// once with the cancellation they allowed, a note that shares its number with one of another
// CRO, the documents dialog's transaction joined by the writing, and the opening refusals.
#include "ZVTCancelaNota.h"

#include "ZVFVisLctos.h"

#include <QDir>

using namespace ZVCancelamento;
using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString XmlEvento = TServidorMiddleware::XmlEvento(QStringLiteral("135260000900011"),
                                                         QStringLiteral("2026-12-18T10:20:30-03:00"));

QByteArray Middleware(bool erro, const char* codigo, const char* mensagem, bool evento = false)
{
    return TServidorMiddleware::Resposta(erro, QString::fromLatin1(codigo), QString::fromUtf8(mensagem),
                                         evento ? TServidorMiddleware::ConteudoEvento(XmlEvento) : QByteArray());
}

QStringList StatusAutorizada(const char* serie, const char* numero)
{
    return {QStringLiteral("<versao>1.00"), QStringLiteral("<cnpj>61987453000148"),
            QStringLiteral("<serie>") + QString::fromLatin1(serie), QStringLiteral("<nnf>") + QString::fromLatin1(numero),
            QStringLiteral("<cstat>1"), QStringLiteral("<xmotivo>100 Autorizado o uso da NF-e")};
}

class CancelaNotaJanela : public TesteCancelamento {};

} // namespace

// Each channel and outcome, from the opening by the typed key to the row written (or not).
TEST_F(CancelaNotaJanela, CanaisEDesfechos)
{
    const QString recusa501 = QStringLiteral("501 Rejeição: prazo de cancelamento superior ao previsto");
    const QString erroFilial = QStringLiteral("Erro ao cancelar nota no Middleware da Filial: ");
    struct Caso {
        const char* nome;
        const char* sequen;
        const char* serie;
        const char* numero;
        int sisdfe;            // 0 middleware, 1 exchange folder
        const char* uf;        // branch 001's state
        int horas;             // since the note was issued
        QByteArray middleware; // the branch middleware's answer (empty: not asked)
        QStringList canc;      // the issuing program's answer to the cancellation (empty: not asked)
        QList<int> respostas;  // to the questions, in order
        QStringList esperadas; // the boxes, in order
        const char* nota;      // FLGEST|FLGNFE|IMPEST|PROCAN|DATCAN|DUMMY|MOTCAN afterwards
        int supervisores;
    };
    const QString j = Justificativa;
    const QString cancelada = QStringLiteral("C|%1|%2|%3|%4|O|") + j;
    const QString intacta = QStringLiteral("A|1|-|-|-|-|-");
    const Caso casos[] = {
        {"middleware, código 1", "900101", "NC", "90001", 0, "SP", 3, Middleware(false, "1", "Já cancelada"), {}, {},
         {Sucesso()}, "C|6|-|-|-|O|", 0},
        {"middleware, código 2 com evento", "900101", "NC", "90001", 0, "SP", 3,
         Middleware(false, "2", "Cancelada", true), {}, {}, {Sucesso()}, "C|3|-|135260000900011|18/12/2026 10:20:30|O|", 0},
        {"middleware, código 3", "900101", "NC", "90001", 0, "SP", 3, Middleware(false, "3", "Cancelada"), {}, {},
         {Sucesso()}, "C|0|-|-|-|O|", 0},
        {"NFC-e, código 4", "900103", "NK", "90003", 1, "SP", 3, Middleware(false, "4", "Inutilizada"), {}, {},
         {Sucesso()}, "C|4|-|-|-|O|", 0},
        {"pasta de troca", "900101", "NC", "90001", 1, "SP", 3, {},
         {QStringLiteral("<cstat>3"), QStringLiteral("<xmotivo>135 Evento registrado")}, {}, {Sucesso()},
         "C|3|-|-|-|O|", 0},
        {"pasta de troca, RS fora do prazo: estorno", "900101", "NC", "90001", 1, "RS", 200, {},
         {QStringLiteral("<cstat>5"), QStringLiteral("<xmotivo>") + recusa501}, {idYes, idYes},
         {PerguntaPrazo(168), PerguntaEstorno(), Sucesso()}, "C|3|P|-|-|O|", 1},
        {"pasta de troca, SP fora do prazo: recusa", "900101", "NC", "90001", 1, "SP", 30, {},
         {QStringLiteral("<cstat>5"), QStringLiteral("<xmotivo>") + recusa501}, {idYes},
         {PerguntaPrazo(24), Recusa(recusa501)}, "A|1|-|-|-|-|-", 1},
        {"middleware, PR recusa 501: estorno recusado pelo usuário", "900101", "NC", "90001", 0, "PR", 3,
         Middleware(true, "-2", "501 Rejeição: prazo"), {}, {idNo}, {PerguntaEstorno()}, "A|1|-|-|-|-|-", 0},
        {"middleware, PR recusa 220: estorno", "900101", "NC", "90001", 0, "PR", 3,
         Middleware(true, "-2", "220 Rejeição: prazo"), {}, {idYes}, {PerguntaEstorno(), Sucesso()}, "C|3|P|-|-|O|", 0},
        {"NFC-e no RS recusada com 220: nunca estorno", "900103", "NK", "90003", 0, "RS", 3,
         Middleware(true, "-2", "220 Rejeição: prazo"), {}, {},
         {Recusa(erroFilial + QStringLiteral("220 Rejeição: prazo"))}, "A|1|-|-|-|-|-", 0},
        {"nota impressa: nenhum pedido", "900105", "M1", "90005", 0, "SP", 300, {}, {}, {}, {Sucesso()},
         "C|-|-|-|-|O|", 0},
        {"título pago confirmado: a sequência segue", "900107", "NC", "90007", 0, "SP", 3,
         Middleware(false, "3", "Cancelada"), {}, {idYes},
         {QStringLiteral("Confirmação: A venda possui parcela(s) vinculada(s) a título(s) pago(s).\r\nConfirma também o "
                         "cancelamento dos títulos?"),
          Sucesso()},
         "C|0|-|-|-|O|", 0},
    };
    TServidorMiddleware filial;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Restaura();
        ApontaMiddleware(filial);
        Sql(QStringLiteral("UPDATE ZV_CFG SET SISDFE = %1").arg(c.sisdfe));
        Sql(QStringLiteral("UPDATE TD_FIL SET UFLOJA = '%1' WHERE CODFIL = '001'").arg(QString::fromLatin1(c.uf)));
        Sql(QStringLiteral("UPDATE ZV_VEN SET DATHOR = LOCALTIMESTAMP(0) - INTERVAL '%1 hours' WHERE SEQUEN = '    %2'")
                .arg(c.horas)
                .arg(QString::fromLatin1(c.sequen)));
        VerificaDataFilial(QStringLiteral("001"), true, QDateTime());
        filial.Requisicoes.clear();
        if (!c.middleware.isEmpty())
            filial.Responde(Servico, c.middleware);
        for (const QString& a : QDir(pasta.path()).entryList(QDir::Files))
            QFile::remove(QDir(pasta.path()).filePath(a));
        TEmissorNFe emissor(pasta.path(), 3);
        if (!c.canc.isEmpty()) {
            emissor.Responde(QStringLiteral("cs"), StatusAutorizada("009", "000090001"), 5);
            emissor.Responde(QStringLiteral("canc"), c.canc, 5);
        }
        mensagens.clear();
        supervisores = 0;
        respostas = c.respostas;
        Cria();
        const QString ecf = QLatin1String(c.serie) == QLatin1String("M1") ? QStringLiteral("000") : QStringLiteral("001");
        DigitaChave(QStringLiteral("001"), QString::fromLatin1(c.serie), ecf, QString::fromLatin1(c.numero));
        ASSERT_TRUE(janela->NotaPronta()) << mensagens.join('\n').toStdString();
        Confirma();
        EXPECT_EQ(mensagens, c.esperadas);
        EXPECT_EQ(supervisores, c.supervisores);
        const QString esperada = QString::fromUtf8(c.nota).startsWith(QLatin1String("C|"))
                                     ? QString::fromUtf8(c.nota) + j
                                     : QString::fromUtf8(c.nota);
        EXPECT_EQ(Nota(c.sequen), esperada);
        EXPECT_FALSE(janela->NotaPronta()) << "reset in every case";
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_EQ(filial.Servicos().size(), c.middleware.isEmpty() ? 0 : 1);
        EXPECT_TRUE(filial.Falhas().isEmpty()) << filial.Falhas().join('\n').toStdString();
        EXPECT_EQ(emissor.Pedidos.size(), c.canc.isEmpty() ? 0 : 2);
        EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
        if (!c.canc.isEmpty() && emissor.Pedidos.size() == 2) {
            // The external series of NC and the justification reach the issuing program.
            EXPECT_EQ(emissor.Pedidos[0].valores.value(QStringLiteral("<serie>")), QStringLiteral("9"));
            EXPECT_EQ(emissor.Pedidos[1].valores.value(QStringLiteral("<xJust>")), j);
        }
        if (!c.middleware.isEmpty() && filial.Servicos().size() == 1) {
            // The note's branch, CNPJ, series, printer, number and the justification, then the time.
            const QByteArray dados = QStringLiteral("{\"FILIAL\":\"001\",\"CNPJ\":\"61987453000148\",\"SERIE\":\"%1\","
                                                    "\"NUMEROECF\":\"%2\",\"NUMERONOTA\":%3,\"JUSTIFICATIVA\":\"%4\","
                                                    "\"DATA\":\"")
                                         .arg(QString::fromLatin1(c.serie), ecf, QString::fromLatin1(c.numero), j)
                                         .toUtf8();
            EXPECT_TRUE(filial.Servicos()[0].dados.startsWith(dados)) << filial.Servicos()[0].dados.toStdString();
        }
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A reversal past the deadline of an NF-e without access key: refused, nothing written.
TEST_F(CancelaNotaJanela, EstornoSemChaveDeAcesso)
{
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    Sql("UPDATE TD_FIL SET UFLOJA = 'RJ' WHERE CODFIL = '001'");
    Sql("UPDATE ZV_VEN SET CHAVEA = NULL WHERE SEQUEN = '    900101'");
    filial.Responde(Servico, Middleware(true, "-2", "501 Rejeição: prazo"));
    respostas = {idYes};
    Cria();
    DigitaChave("001", "NC", "001", "90001");
    Confirma();
    EXPECT_EQ(mensagens, (QStringList{PerguntaEstorno(),
                                      Aviso(QStringLiteral("Não foi possível realizar o estorno!\r\nMotivo: Nota "
                                                           "eletrônica sem chave de acesso informada."))}));
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '    900101'"), "A");
    EXPECT_FALSE(janela->NotaPronta());
}

// The deadline by the state and the model: the question comes (answered No: nothing), or the
// sequence goes on to the financial window, closed here so that nothing is cancelled.
TEST_F(CancelaNotaJanela, PrazoPorEstadoEModelo)
{
    const QString janelaFinanceira = Aviso(QStringLiteral("Data não está entre o intervalo de fechamento do "
                                                          "financeiro. Verifique no Zelvar Config em Outros - Filiais!"));
    const struct {
        const char* uf;
        const char* serie;
        const char* numero;
        const char* sequen;
        int horas;
        int prazo; // 0: no question
    } casos[] = {
        {"SP", "NC", "90001", "900101", 25, 24}, {"SP", "NC", "90001", "900101", 23, 0},
        {"PR", "NC", "90001", "900101", 25, 0},  {"PR", "NC", "90001", "900101", 169, 168},
        {"RS", "NC", "90001", "900101", 167, 0}, {"MT", "NC", "90001", "900101", 3, 2},
        {"MT", "NC", "90001", "900101", 1, 0},   {"PR", "NK", "90003", "900103", 25, 24},
        {"XX", "NC", "90001", "900101", 25, 24},
    };
    TServidorMiddleware filial;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.serie + " " + std::to_string(c.horas));
        Restaura();
        ApontaMiddleware(filial);
        Sql(QStringLiteral("UPDATE TD_FIL SET UFLOJA = '%1', FINMIN = LOCALTIMESTAMP(0) + INTERVAL '1 day' "
                           "WHERE CODFIL = '001'")
                .arg(QString::fromLatin1(c.uf)));
        Sql(QStringLiteral("UPDATE ZV_VEN SET DATHOR = LOCALTIMESTAMP(0) - INTERVAL '%1 hours' WHERE SEQUEN = '    %2'")
                .arg(c.horas)
                .arg(QString::fromLatin1(c.sequen)));
        VerificaDataFilial(QStringLiteral("001"), true, QDateTime());
        mensagens.clear();
        respostas = {idNo};
        Cria();
        DigitaChave("001", QString::fromLatin1(c.serie), "001", QString::fromLatin1(c.numero));
        Confirma();
        EXPECT_EQ(mensagens, QStringList{c.prazo ? PerguntaPrazo(c.prazo) : janelaFinanceira});
        EXPECT_EQ(janela->NotaPronta(), c.prazo == 0) << "No to the question resets";
        EXPECT_EQ(filial.Servicos().size(), 0);
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(supervisores, 0);
}

// The checks that stop at once, in their order, each with its text; nothing is written.
TEST_F(CancelaNotaJanela, RecusasDaConfirmacao)
{
    const struct {
        const char* nome;
        const char* ajuste; // SQL before the note is opened
        const char* serie;
        const char* ecf;
        const char* numero;
        const char* justificativa;
        QList<int> respostas;
        QString mensagem;
        bool reinicia; // the window reset (else the note stays ready)
    } casos[] = {
        {"justificativa vazia", "", "NC", "001", "90001", "   ", {}, Aviso("Justifique o cancelamento!"), false},
        {"middleware da filial sem IP", "UPDATE TD_FIL SET IP_MIDDLE = NULL WHERE CODFIL = '001'", "NC", "001", "90001",
         "Cliente desistiu", {},
         Aviso("Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe em ZVConfig >> "
               "Outros >> Filiais >> Middleware"),
         true},
        {"SAT", "", "S9", "002", "90004", "Cliente desistiu", {},
         Aviso("Não é permitido fazer cancelamento do CF-e-SAT por esta tela.\r\nUtilize o sistema em que foi feita a "
               "emissão."),
         false},
        {"justificativa curta na NF-e", "", "NC", "001", "90001", "Cliente desist", {},
         Aviso("Justificativa do cancelamento para o modelo \"55 - Nota Fiscal Eletrônica\" precisa ter no mínimo 15 "
               "caracteres!"),
         false},
        {"justificativa curta na NFC-e", "", "NK", "001", "90003", "  Desistiu     ", {},
         Aviso("Justificativa do cancelamento para o modelo \"65 - Nota Fiscal Eletrônica Consumidor\" precisa ter no "
               "mínimo 15 caracteres!"),
         false},
        {"título pago, não confirmado", "", "NC", "001", "90007", "Cliente desistiu", {idNo},
         QStringLiteral("Confirmação: A venda possui parcela(s) vinculada(s) a título(s) pago(s).\r\nConfirma também o "
                        "cancelamento dos títulos?"),
         false},
        {"cupom fiscal", "", "CF", "001", "90006", "x", {},
         Aviso("Cupons Fiscais não devem ser cancelados, pois o ICMS já foi recolhido pela impressora fiscal.\nFaça uma "
               "nota de devolução para anular a venda."),
         false},
        {"objeção do banco", "UPDATE ZV_VEN SET SEQFAT = '      8922' WHERE SEQUEN = '    900105'", "M1", "000", "90005",
         "x", {},
         Aviso("Esta venda foi faturada na nota de conta corrente CC/8922. Cancele a fatura antes de cancelar a venda."),
         false},
        {"caixa aberto", "", "NC", "008", "90009", "Cliente desistiu", {},
         Aviso("O caixa desta venda não está fechado. A venda deve ser cancelada no caixa."), true},
        {"fora do prazo, supervisor recusa", "", "NC", "001", "90002", "Cliente desistiu", {idYes}, PerguntaPrazo(24),
         false},
    };
    // Only the deadline reaches the supervisor, who refuses.
    supervisorAutoriza = false;
    TServidorMiddleware filial;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Restaura();
        ApontaMiddleware(filial);
        if (*c.ajuste)
            Sql(QString::fromUtf8(c.ajuste));
        mensagens.clear();
        respostas = c.respostas;
        Cria();
        DigitaChave("001", QString::fromLatin1(c.serie), QString::fromLatin1(c.ecf), QString::fromLatin1(c.numero));
        ASSERT_TRUE(janela->NotaPronta()) << mensagens.join('\n').toStdString();
        Confirma(QString::fromUtf8(c.justificativa));
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_EQ(janela->NotaPronta(), !c.reinicia);
        EXPECT_EQ(filial.Servicos().size(), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_VEN WHERE SEQUEN LIKE '    9001%' AND MOTCAN IS NOT NULL"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_AUT WHERE SEQVEN LIKE '    9001%'"), 0);
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(supervisores, 1);
}

// A closed day refused by the supervisor: the difference-account warning and the online-store
// question still come, and nothing is cancelled.
TEST_F(CancelaNotaJanela, DiaFechadoContaDiferencaELojaVirtual)
{
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    Sql("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, VLRDES, SITMOV) "
        "VALUES ('001', '    900108', 1, '001', '000103', 0, 0, 1, 108, 0, 'N')");
    Sql("INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, VLRITE, FILIVE, SEQIVE, NUMIVE) "
        "VALUES ('001', 'O', '00900110', 2, 1, 108, '001', '    900108', 1)");
    ApelidoUsuario = QStringLiteral("CAIXA");
    supervisorAutoriza = false;
    respostas = {idYes, idYes};
    Cria();
    DigitaChave("001", "NC", "009", "90008");
    Confirma();
    EXPECT_EQ(mensagens,
              (QStringList{PerguntaDiaFechado(),
                           QStringLiteral("Aviso.: Usuário CAIXA sem conta diferença. Verifique no cadastro de usuários."),
                           Aviso(QStringLiteral("Venda via e-Merkanto com pagamento já aprovado. O cancelamento não "
                                                "estornará o pagamento,\n que deve ser estornado manualmente junto da "
                                                "operadora.\nConfirma Cancelar?"))}));
    EXPECT_EQ(supervisores, 1);
    EXPECT_EQ(filial.Servicos().size(), 0);
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '    900108'"), "A");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_AUT WHERE SEQVEN = '    900108'"), 0);

    // The online-store question answered No resets the window, even with every earlier step passed.
    Restaura();
    ApontaMiddleware(filial);
    ApelidoUsuario = ZVTestConfig::Get().owner;
    mensagens.clear();
    respostas = {idNo};
    DigitaChave("001", "NC", "001", "90010");
    Confirma();
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_FALSE(janela->NotaPronta());
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '    900110'"), "A");
}

// Both authorisations (past the deadline, closed day) are written with the cancellation they
// allowed, once: a first confirmation that stopped after one drops it.
TEST_F(CancelaNotaJanela, AutorizacoesGravadasUmaVez)
{
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    Sql("UPDATE ZV_VEN SET DATHOR = LOCALTIMESTAMP(0) - INTERVAL '30 hours' WHERE SEQUEN = '    900108'");
    Sql("UPDATE TR_ECF SET DATOPE = (SELECT DATHOR::pg_catalog.date FROM ZV_VEN WHERE SEQUEN = '    900108') "
        "WHERE CODFIL = '001' AND NUMECF = '009'");
    Cria();
    // First: the deadline authorised, then No to the closed day.
    respostas = {idYes, idNo};
    DigitaChave("001", "NC", "009", "90008");
    Confirma();
    EXPECT_EQ(mensagens, (QStringList{PerguntaPrazo(24), PerguntaDiaFechado()}));
    EXPECT_EQ(supervisores, 1);
    EXPECT_EQ(dm->AutorizacoesPendentes(), 0) << "dropped with the reset";
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_AUT WHERE SEQVEN = '    900108'"), 0);

    // Then everything authorised: the note cancelled and two rows written.
    filial.Responde(Servico, Middleware(false, "2", "Cancelada", true));
    mensagens.clear();
    respostas = {idYes, idYes};
    DigitaChave("001", "NC", "009", "90008");
    Confirma();
    EXPECT_EQ(mensagens, (QStringList{PerguntaPrazo(24), PerguntaDiaFechado(), Sucesso()}));
    EXPECT_EQ(supervisores, 3);
    EXPECT_EQ(Texto("SELECT FLGEST || FLGNFE FROM ZV_VEN WHERE SEQUEN = '    900108'"), "C3");
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODFIL || '|' || MODULO || '|' || TIPAUT || '|' || FILUSU || '|' || TRIM(CODUSU) "
                    "|| '|' || FILCLI || '|' || TRIM(CODCLI) || '|' || NUMECF || '|' || TRIM(SEQVEN) || '|' || COMPLE || "
                    "'|' || (DATOPE IS NOT NULL) || '|' || (FILMAT IS NULL), E'\\n' ORDER BY TIPAUT DESC) FROM ZV_AUT "
                    "WHERE SEQVEN = '    900108'"),
              QStringLiteral("001|VQ|105|001|1|001|8921|009|900108|Cancelamento de vendas fora do prazo de 24 horas.|true|true\n"
                             "001|VQ|100|001|1|001|8921|009|900108|Cancelamento de vendas de dias já fechados.|true|true"));
    EXPECT_EQ(dm->AutorizacoesPendentes(), 0);

    // A later cancellation in the same window writes no row again.
    filial.Responde(Servico, Middleware(false, "3", "Cancelada"));
    mensagens.clear();
    DigitaChave("001", "NC", "001", "90001");
    Confirma();
    EXPECT_EQ(mensagens, QStringList{Sucesso()});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_AUT WHERE SEQVEN LIKE '    9001%'"), 2);
}

// Two notes of one number under different CROs: the one opened (CRO 2, chosen in the search)
// is cancelled alone, and only its own objection of the database stops it.
TEST_F(CancelaNotaJanela, NotaGemeaDeOutroCRO)
{
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    filial.Responde(Servico, Middleware(false, "3", "Cancelada"));
    roteiro = [](TfrmAchaBase& d) {
        TZQuery* q = d.Consulta();
        for (int l = 0; l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo(QStringLiteral("CNT_RO"))).toInt() == 2)
                d.EscolheLinha(l);
        d.Tecla(Qt::Key_F12);
    };
    const QString faturada = Aviso(QStringLiteral("Esta venda foi faturada na nota de conta corrente CC/8922. Cancele a "
                                                  "fatura antes de cancelar a venda."));
    Cria();
    // CRO 2 billed by an invoice: refused, though its twin of CRO 1 is free.
    Sql("UPDATE ZV_VEN SET SEQFAT = '      8922' WHERE SEQUEN = '    900112'");
    DigitaChave("001", "NC", "001", "90011");
    ASSERT_TRUE(janela->NotaPronta());
    Confirma();
    EXPECT_EQ(mensagens, QStringList{faturada});
    EXPECT_EQ(filial.Servicos().size(), 0);
    // Without the CRO (as the point of sale asks) any twin objecting is the objection.
    EXPECT_EQ(Aviso(Texto("SELECT PermiteCancelamento('001', '001', 'NC', ' 90011')")), faturada);
    EXPECT_EQ(Texto("SELECT COALESCE(PermiteCancelamento('001', '001', 'NC', ' 90011', 1), '-')"), "-");

    // The invoice on CRO 1 instead: CRO 2 is cancelled.
    Sql("UPDATE ZV_VEN SET SEQFAT = CASE SEQUEN WHEN '    900111' THEN '      8922' END "
        "WHERE SEQUEN IN ('    900111', '    900112')");
    mensagens.clear();
    pesquisas = 0;
    DigitaChave("001", "NC", "001", "90011");
    EXPECT_EQ(pesquisas, 1);
    ASSERT_TRUE(janela->NotaPronta());
    EXPECT_EQ(janela->DBCNT_RO->text(), "2");
    Confirma();
    EXPECT_EQ(mensagens, QStringList{Sucesso()});
    EXPECT_EQ(Texto("SELECT STRING_AGG(CNT_RO || FLGEST, ',' ORDER BY CNT_RO) FROM ZV_VEN WHERE NUMNOT = ' 90011'"),
              "1A,2C");
}

// The received instalments reversed by the documents dialog are committed with the note, or
// rolled back with it when the authority refuses; a dialog not confirmed ends everything.
TEST_F(CancelaNotaJanela, EstornoDasParcelasNaMesmaTransacao)
{
    Sql("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRPGT, FLGEST, PAGAME, PORTAD, FILREC, "
        "NUMECF, FILUSU, CODUSU, CODMOE) VALUES ('001', '    900101', ' 1', ' 0', CURRENT_DATE, 101, 101, 'P', "
        "CURRENT_DATE, 1, '001', '000', '001', '  1', 0)");
    const QString parcela = QStringLiteral("SELECT FLGEST FROM ZV_REC WHERE SEQUEN = '    900101' AND NUMPAR = ' 1'");
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    Cria();

    // The dialog not confirmed: no request, nothing written.
    confirmaRastreio = false;
    DigitaChave("001", "NC", "001", "90001");
    Confirma();
    EXPECT_EQ(rastreios, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(filial.Servicos().size(), 0);
    EXPECT_EQ(Texto(parcela), "P");
    EXPECT_FALSE(janela->NotaPronta());

    // Refused by the authority: the reversal is rolled back with the rest.
    confirmaRastreio = true;
    filial.Responde(Servico, Middleware(true, "-2", "539 Duplicidade"));
    DigitaChave("001", "NC", "001", "90001");
    Confirma();
    EXPECT_EQ(rastreios, 2);
    EXPECT_EQ(mensagens, QStringList{Recusa(QStringLiteral("Erro ao cancelar nota no Middleware da Filial: 539 Duplicidade"))});
    EXPECT_EQ(Texto(parcela), "P");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_OPE WHERE NUMECF = '000'"), 0);
    EXPECT_FALSE(Conexao()->InTransaction());

    // Cancelled: reversal and note committed together.
    mensagens.clear();
    filial.Responde(Servico, Middleware(false, "3", "Cancelada"));
    DigitaChave("001", "NC", "001", "90001");
    Confirma();
    EXPECT_EQ(mensagens, QStringList{Sucesso()});
    EXPECT_NE(Texto(parcela), "P");
    EXPECT_GT(Conta("SELECT COUNT(*) FROM ZV_OPE WHERE NUMECF = '000'"), 0);
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '    900101'"), "C");
    EXPECT_FALSE(Conexao()->InTransaction());
}

// Opening: the missing fields (none for "&Pesquisar"), the three refusals, and a note ready.
TEST_F(CancelaNotaJanela, AberturaDaNota)
{
    Cria();
    DigitaESai(janela->Ednota, "90001");
    EXPECT_EQ(mensagens, QStringList{Aviso(QStringLiteral("Selecione uma filial!\n\rSelecione uma série!\n\rInforme o "
                                                          "número do ECF!\n\r"))});
    EXPECT_EQ(pesquisas, 0);

    mensagens.clear();
    roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
    Tecla(janela->Edfilial, Qt::Key_F4);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->NotaPronta());

    roteiro = nullptr;
    // 90006's nature gone: the search finds the note, its query does not.
    Sql("UPDATE ZV_VEN SET CODNAT = 987654 WHERE SEQUEN = '    900106'");
    const struct {
        const char* serie;
        const char* numero;
        QString mensagem;
    } recusas[] = {
        {"CF", "90006", Aviso(QStringLiteral("Esta nota não existe!"))},
        {"NC", "90015", Aviso(QStringLiteral("Esta nota já foi cancelada!"))},
        {"NC", "90014", Aviso(QStringLiteral("Nota de estorno não pode ser cancelada!"))},
    };
    for (const auto& r : recusas) {
        mensagens.clear();
        DigitaChave("001", QString::fromLatin1(r.serie), "001", QString::fromLatin1(r.numero));
        EXPECT_EQ(mensagens, QStringList{r.mensagem});
        EXPECT_FALSE(janela->NotaPronta());
        EXPECT_FALSE(janela->btnFinanceiro->isEnabled());
        EXPECT_FALSE(janela->btOK->isEnabled());
        EXPECT_TRUE(janela->DBNOMCLI->text().isEmpty());
    }
    // A key the search does not find: the dialog opens empty and is cancelled.
    mensagens.clear();
    roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
    DigitaChave("001", "NC", "001", "99999");
    EXPECT_FALSE(janela->NotaPronta());

    roteiro = nullptr;
    mensagens.clear();
    DigitaChave("001", "NC", "001", "90001");
    ASSERT_TRUE(janela->NotaPronta());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->DBNOMCLI->text() + "|" + janela->DBULTNOM->text() + "|" + janela->DBAPEUSU->text() + "|"
                  + janela->DBAPEVEN->text() + "|" + janela->DBAPEPGT->text() + "|" + janela->DBCNT_RO->text(),
              "RENATA|ALVES|CAIXA|GERENTE|" + Texto("SELECT APEPGT FROM ZV_PLA WHERE FILPGT = '001' AND CODPGT = '001'")
                  + "|0");
    EXPECT_EQ(janela->DBVLRLIQ->text(), "R$ 101,00");
    EXPECT_TRUE(janela->btnFinanceiro->isEnabled());
    EXPECT_TRUE(janela->DBMOTCAN->isEnabled());
    EXPECT_TRUE(janela->DBMOTCAN->hasFocus());
    EXPECT_EQ(janela->Ednota->text(), " 90001");

    // "Financeiro" shows the whole sale's entries; Esc closes and drops the note's change.
    QString visto;
    DefineVisualizacaoFinanceiro([&visto](const QString& o, const QString& f, const QString& s, const QString& p,
                                          const QString& sp) { visto = o + "|" + f + "|" + s + "|" + p + "|" + sp; });
    janela->btnFinanceiro->click();
    DefineVisualizacaoFinanceiro(nullptr);
    EXPECT_EQ(visto, "REC|001|    900101||");
    Tecla(janela->DBMOTCAN, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_FALSE(dm->Venda->Active());
}

// A note the branch middleware does not know ("-1") goes to the head office's middleware of
// GX_CFG, with a session of its own opened anew; when that one is not configured, or does not
// know the note either, nothing is written.
TEST_F(CancelaNotaJanela, MiddlewareDaMatriz)
{
    const QString naoEncontrada = QStringLiteral("Nota não encontrada");
    const struct {
        const char* nome;
        bool configurada;
        QByteArray matriz; // its answer (empty: not asked)
        QStringList esperadas;
        const char* nota;
    } casos[] = {
        {"a matriz cancela", true, Middleware(false, "2", "Cancelada", true), {Sucesso()},
         "C|3|-|135260000900011|18/12/2026 10:20:30|O|"},
        {"matriz sem configuração", false, {},
         {Recusa(QStringLiteral("Nota não encontrada na base do Middleware da Filial. \r\nCaso a nota tenha sido emitida "
                                "pelo Middleware da Matriz, informe as configurações de IP e Porta no menu Configurações "
                                "do Zelvar Merkanto Web e tente novamente."))},
         "A|1|-|-|-|-|-"},
        {"a matriz também não conhece", true, Middleware(true, "-1", "Nota não encontrada"),
         {Recusa(QStringLiteral("Nota não encontrada na base do Middleware da Filial e da Matriz."))}, "A|1|-|-|-|-|-"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Restaura();
        TServidorMiddleware filial, matriz;
        ApontaMiddleware(filial);
        matriz.ProximaSessao = 77;
        if (c.configurada)
            Sql(QStringLiteral("UPDATE GX_CFG SET GX_CFGMIDDLEWARE_HOST = '%1', GX_CFGMIDDLEWARE_PORT = '%2'")
                    .arg(matriz.Ip(), matriz.Porta()));
        filial.Responde(Servico, Middleware(true, "-1", naoEncontrada.toUtf8().constData()));
        if (!c.matriz.isEmpty())
            matriz.Responde(Servico, c.matriz);
        SessaoMiddlewareMatriz = 5;
        mensagens.clear();
        Cria();
        DigitaChave("001", "NC", "001", "90001");
        ASSERT_TRUE(janela->NotaPronta()) << mensagens.join('\n').toStdString();
        Confirma();
        EXPECT_EQ(mensagens, c.esperadas);
        const QString nota = QString::fromUtf8(c.nota);
        EXPECT_EQ(Nota("900101"), nota.startsWith(QLatin1String("C|")) ? nota + Justificativa : nota);
        EXPECT_EQ(filial.Servicos().size(), 1);
        ASSERT_EQ(matriz.Servicos().size(), c.matriz.isEmpty() ? 0 : 1);
        if (!c.matriz.isEmpty()) {
            EXPECT_EQ(matriz.Servicos()[0].id, 77) << "a new session of the head office's middleware";
            EXPECT_EQ(SessaoMiddlewareMatriz, 77);
            EXPECT_EQ(matriz.Servicos()[0].dados, filial.Servicos()[0].dados);
        }
        EXPECT_TRUE(filial.Falhas().isEmpty() && matriz.Falhas().isEmpty())
            << (filial.Falhas() + matriz.Falhas()).join('\n').toStdString();
        EXPECT_FALSE(Conexao()->InTransaction());
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "O&K" with the number edited and not left: the note of that number is opened first and the
// checks run on it (its justification still to be typed), never on the note shown before; a
// number the search does not find stops everything.
TEST_F(CancelaNotaJanela, OKAbreANotaDoNumeroEditado)
{
    TServidorMiddleware filial;
    ApontaMiddleware(filial);
    filial.Responde(Servico, Middleware(false, "3", "Cancelada"));
    const struct {
        const char* numero;
        QStringList mensagens;
        int pesquisas;
        bool pronta;
    } casos[] = {
        {"90002", {Aviso(QStringLiteral("Justifique o cancelamento!"))}, 0, true},
        {"99999", {}, 1, false},
    };
    Cria();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
        DigitaChave("001", "NC", "001", "90001");
        ASSERT_TRUE(janela->NotaPronta());
        janela->DBMOTCAN->setFocus();
        Teclas(janela->DBMOTCAN, Justificativa);
        mensagens.clear();
        pesquisas = 0;
        Substitui(janela->Ednota, QString::fromLatin1(c.numero));
        janela->btOK->click();
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(pesquisas, c.pesquisas);
        if (c.pronta) {
            EXPECT_TRUE(janela->NotaPronta());
            EXPECT_EQ(janela->Ednota->text(), " 90002");
            EXPECT_EQ(janela->DBVLRLIQ->text(), "R$ 102,00");
        }
        EXPECT_EQ(filial.Servicos().size(), 0);
        EXPECT_EQ(rastreios, 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_VEN WHERE SEQUEN IN ('    900101', '    900102') AND FLGEST = 'C'"), 0);
    }
}

// The justification takes no more than MOTCAN holds: what is typed past 255 characters, at the
// end or in the middle, is dropped, and the note is written with the first 255.
TEST_F(CancelaNotaJanela, JustificativaNaLarguraDaColuna)
{
    QString longa;
    while (longa.size() < 300)
        longa += QStringLiteral("Cliente desistiu da compra. ");
    Cria();
    DigitaChave("001", "M1", "000", "90005");
    ASSERT_TRUE(janela->NotaPronta());
    QPlainTextEdit* m = janela->DBMOTCAN;
    m->setFocus();
    Teclas(m, longa);
    EXPECT_EQ(m->toPlainText(), longa.left(255));
    Tecla(m, Qt::Key_Home, Qt::ControlModifier);
    Teclas(m, QStringLiteral("XYZ"));
    EXPECT_EQ(m->toPlainText(), longa.left(255));
    Tecla(m, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{Sucesso()});
    EXPECT_EQ(Texto("SELECT MOTCAN FROM ZV_VEN WHERE SEQUEN = '    900105'"), longa.left(255));
}
