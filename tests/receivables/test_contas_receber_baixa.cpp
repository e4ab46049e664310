// Posting of "Recebimento de Contas": the checks of a marked row in their order with their
// texts; the one transaction against the real server (received rows, balances as new
// sub-instalments numbered by the insert, the sales re-opened or settled by the database,
// a second user posting the same instalment); and the window driven offscreen as the finance
// staff use it: mark, edit, replicate a bearer, answer the questions and post.
#include "ZVCGrade.h"
#include "ZVDBXCTR.h"
#include "ZVFAchaBase.h"
#include "ZVFBXCTR.h"
#include "ZVFckaut.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUBaixaRecebimento.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

Currency C(const char* v) { return Currency::DoTexto(QString::fromLatin1(v)); }

// A full receipt of 100.00 corrected to 110.00, through bearer 1, inside both date windows.
TLinhaBaixaRecebimento LinhaValida()
{
    TLinhaBaixaRecebimento l;
    l.valores = ValoresIniciaisParcela(C("100"), C("110"), C("100"), C("0"));
    l.VLRTAX = C("0");
    l.semPortador = false;
    l.TIPCOB = QStringLiteral("B");
    l.semPortadorSaldo = true;
    l.PAGAME = QDateTime(QDate(2024, 5, 10), QTime(0, 0));
    return l;
}

} // namespace

TEST(RegrasBaixaRecebimento, VerificacoesDaLinhaNaOrdem)
{
    const QString dataFilial = QStringLiteral("Data de Recebimento não está entre o intervalo de fechamento do financeiro. "
                                              "Verifique no Zelvar Config em Outros - Filiais.");
    struct Caso {
        const char* nome;
        std::function<void(TLinhaBaixaRecebimento&)> muda;
        bool filialOk, usuarioOk, respostaSim;
        QString mensagem;
        int tipo;
        const char* campo;
        bool aceita, perguntou;
    } casos[] = {
        {"válida", [](TLinhaBaixaRecebimento&) {}, true, true, true, "", 2, "", true, false},
        // Two faults: the branch's window comes before the negative fee.
        {"data da filial primeiro", [](TLinhaBaixaRecebimento& l) { l.VLRTAX = C("-1"); }, false, true, true, dataFilial, 1,
         "", false, false},
        {"taxa negativa", [](TLinhaBaixaRecebimento& l) { l.VLRTAX = C("-0.001"); }, true, true, true,
         "Valor da taxa bancária deve ter valor maior ou igual a zero.", 2, "", false, false},
        {"taxa igual ao recebido",
         [](TLinhaBaixaRecebimento& l) {
             l.valores.VLRPGT = C("2");
             l.VLRTAX = C("2");
         },
         true, true, true, "Valor da taxa bancária deve ser menor que o valor recebido.", 2, "", false, false},
        // A fee that rounds to 0 is never compared with the amount.
        {"taxa que arredonda a zero",
         [](TLinhaBaixaRecebimento& l) {
             l.valores.VLRPGT = C("0.001");
             l.valores.VLRDIF = C("50");
             l.VLRTAX = C("0.004");
             l.semPortadorSaldo = false;
         },
         true, true, true, "", 2, "", true, false},
        {"sem valor nem saldo: não",
         [](TLinhaBaixaRecebimento& l) {
             l.valores.VLRPGT = C("0");
             l.valores.VLRDIF = C("0.004");
         },
         true, true, false, "", 2, "", false, true},
        // Answered Yes, the negative balance corrected is the next stop.
        {"sem valor nem saldo: sim, saldo corrigido negativo",
         [](TLinhaBaixaRecebimento& l) {
             l.valores.VLRPGT = C("0");
             l.valores.VLRDIFCOR = C("-0.01");
         },
         true, true, true, "Nova parcela deve ter valor maior ou igual a zero.", 2, "", false, true},
        {"recebido negativo", [](TLinhaBaixaRecebimento& l) { l.valores.VLRPGT = C("-0.01"); }, true, true, true,
         "Valor recebido deve ter valor maior ou igual a zero.", 2, "", false, false},
        {"saldo negativo", [](TLinhaBaixaRecebimento& l) { l.valores.VLRDIF = C("-0.01"); }, true, true, true,
         "Nova parcela deve ter valor maior ou igual a zero.", 2, "", false, false},
        {"sem portador", [](TLinhaBaixaRecebimento& l) { l.semPortador = true; }, true, true, true,
         "Selecione o portador.", 2, "PORTAD", false, false},
        {"portador de encontro", [](TLinhaBaixaRecebimento& l) { l.TIPCOB = QStringLiteral("E"); }, true, true, true,
         "Selecione o portador.", 2, "", false, false},
        {"portador de crédito", [](TLinhaBaixaRecebimento& l) { l.TIPCOB = QStringLiteral("+"); }, true, true, true,
         "Selecione o portador.", 2, "", false, false},
        {"portador de débito", [](TLinhaBaixaRecebimento& l) { l.TIPCOB = QStringLiteral("-"); }, true, true, true,
         "Selecione o portador.", 2, "", false, false},
        {"portador sem tipo", [](TLinhaBaixaRecebimento& l) { l.TIPCOB.clear(); }, true, true, true, "", 2, "", true, false},
        {"saldo sem portador", [](TLinhaBaixaRecebimento& l) { l.valores.VLRDIF = C("0.001"); }, true, true, true,
         "Selecione o portador do saldo restante.", 2, "PORSAL", false, false},
        {"data do usuário", [](TLinhaBaixaRecebimento&) {}, true, false, true,
         "A data de recebimento está fora dos limites de dias definido para o usuário.", 2, "PAGAME", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaBaixaRecebimento l = LinhaValida();
        c.muda(l);
        QDateTime vistaFilial, vistaUsuario;
        bool perguntou = false;
        TVerificacoesBaixa v;
        v.dataFilial = [&](const QDateTime& d) {
            vistaFilial = d;
            return c.filialOk;
        };
        v.dataUsuario = [&](const QDateTime& d) {
            vistaUsuario = d;
            return c.usuarioOk;
        };
        v.confirmaSemValor = [&] {
            perguntou = true;
            return c.respostaSim;
        };
        const TResultadoLinhaBaixa r = VerificaLinhaBaixa(l, v);
        EXPECT_EQ(r.aceita, c.aceita);
        EXPECT_EQ(r.mensagem, c.mensagem);
        if (!r.mensagem.isEmpty()) {
            EXPECT_EQ(r.tipo, c.tipo);
        }
        EXPECT_EQ(r.campo, QString::fromLatin1(c.campo));
        EXPECT_EQ(perguntou, c.perguntou);
        EXPECT_EQ(vistaFilial, l.PAGAME);
    }
}

// Only a partial receipt (below the face or the corrected value, to the cent) that leaves no
// balance is told to the caller; the question without amount and balance leads to one too.
TEST(RegrasBaixaRecebimento, ParcialSemSaldo)
{
    struct Caso {
        const char* nome, *par, *cor, *pgt, *dif;
        bool parcialSemSaldo;
    } casos[] = {
        {"corrigido inteiro", "100", "110", "110", "0", false},
        {"acima do corrigido", "100", "110", "120", "0", false},
        {"parcial com saldo", "100", "110", "55", "50", false},
        {"abaixo do corrigido sem saldo", "100", "110", "105", "0", true},
        {"abaixo da face sem saldo", "100", "90", "95", "0", true},
        {"diferença abaixo do centavo", "100", "100", "99.996", "0", false},
        {"nada recebido nem saldo", "100", "100", "0", "0", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaBaixaRecebimento l = LinhaValida();
        l.valores = ValoresIniciaisParcela(C(c.par), C(c.cor), C(c.par), C("0"));
        l.valores.VLRPGT = C(c.pgt);
        l.valores.VLRDIF = C(c.dif);
        l.semPortadorSaldo = false;
        TVerificacoesBaixa v;
        v.dataFilial = v.dataUsuario = [](const QDateTime&) { return true; };
        v.confirmaSemValor = [] { return true; };
        const TResultadoLinhaBaixa r = VerificaLinhaBaixa(l, v);
        ASSERT_TRUE(r.aceita);
        EXPECT_EQ(r.parcialSemSaldo, c.parcialSemSaldo);
    }
}

TEST(RegrasBaixaRecebimento, ValorLiquidoDaTaxa)
{
    EXPECT_EQ(ValorRecebidoLiquido(C("100"), C("2")), C("98"));
    EXPECT_EQ(ValorRecebidoLiquido(C("100"), C("0")), C("100"));
    // A negative fee never reaches the posting; were it there, it would not add to the amount.
    EXPECT_EQ(ValorRecebidoLiquido(C("100"), C("-2")), C("100"));
}

// ------------------------------------------------------------------ the posting on the server

namespace {

// Sales of series "B1" of the customers 88001 and 88002, re-made before every test. Due dates
// lie ahead, so the corrected value is the face value, except sale 880006 (a currency with
// no rate: corrected value 0).
//   880001  ' 1' 100.00 (SIGNAT null), ' 2' 100.00 (SIGNAT 5)
//   880002  ' 1' rows ' 0' 60.00 and ' 1' 40.00 open, ' 9' received
//   880003  customer 88002: ' 1' 50.00, ' 2' 70.00
//   880004  free title: ' 1' 80.00
//   880006  ' 1' 90.00 in currency 99
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_min_messages = warning;
DELETE FROM ZV_REC WHERE SEQUEN LIKE '    8800%';
DELETE FROM ZV_VEN WHERE SEQUEN LIKE '    8800%';
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES
    ('001', ' 88001', 'CLIENTE BAIXA', 'BAIXA', 0), ('001', ' 88002', 'CLIENTE CONCORRENCIA', 'CONCORRENCIA', 0)
ON CONFLICT DO NOTHING;
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB) VALUES
    (81, 'CARTEIRA BX', 'T', 'C'), (82, 'BANCO BX', 'T', 'B'), (83, 'ENCONTRO BX', 'T', 'E')
ON CONFLICT (CODTAB) DO UPDATE SET DESCOB = EXCLUDED.DESCOB, COBATI = EXCLUDED.COBATI, TIPCOB = EXCLUDED.TIPCOB;
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES ('001', 881, 'N', 'CAIXA BX', 'O')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, FLGEST, VLRLIQ, TITAVU) VALUES
    ('001', '    880001', '001', ' 88001', LOCALTIMESTAMP(0), '001', 'B1', ' 88001', 0, 'A', 200, 'F'),
    ('001', '    880002', '001', ' 88001', LOCALTIMESTAMP(0), '001', 'B1', ' 88002', 0, 'A', 110, 'F'),
    ('001', '    880003', '001', ' 88002', LOCALTIMESTAMP(0), '001', 'B1', ' 88003', 0, 'A', 120, 'F'),
    ('001', '    880004', '001', ' 88001', LOCALTIMESTAMP(0), '000', 'B1', ' 88004', 0, 'A', 80, 'T'),
    ('001', '    880006', '001', ' 88001', LOCALTIMESTAMP(0), '001', 'B1', ' 88006', 0, 'A', 90, 'F');
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, VLRPGT, FLGEST, PORTAD, CODMOE, SIGNAT, SUBORI) VALUES
    ('001', '    880001', ' 1', ' 0', CURRENT_DATE + 10, 100, 0, 0, 'A', 81, 0, NULL, NULL),
    ('001', '    880001', ' 2', ' 0', CURRENT_DATE + 40, 100, 0, 0, 'A', 81, 0, 5, NULL),
    ('001', '    880002', ' 1', ' 0', CURRENT_DATE + 10, 60, 0, 0, 'A', 81, 0, 2, NULL),
    ('001', '    880002', ' 1', ' 1', CURRENT_DATE + 10, 40, 0, 0, 'A', 81, 0, 2, ' 0'),
    ('001', '    880002', ' 1', ' 9', CURRENT_DATE + 10, 10, 0, 10, 'P', 81, 0, 3, ' 0'),
    ('001', '    880003', ' 1', ' 0', CURRENT_DATE + 10, 50, 0, 0, 'A', 81, 0, NULL, NULL),
    ('001', '    880003', ' 2', ' 0', CURRENT_DATE + 40, 70, 0, 0, 'A', 81, 0, NULL, NULL),
    ('001', '    880004', ' 1', ' 0', CURRENT_DATE + 10, 80, 0, 0, 'A', 81, 0, NULL, NULL),
    ('001', '    880006', ' 1', ' 0', CURRENT_DATE + 10, 90, 0, 0, 'A', 81, 99, NULL, NULL);
DELETE FROM ZV_CAM WHERE CODMOE = 99;
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
UPDATE ZV_USU SET MINDAT = 30, MAXDAT = 30, FILATV = NULL WHERE FILUSU = '001' AND CODUSU = '  1';
-- Every update of a sale of the fixture, counted.
CREATE TABLE IF NOT EXISTS TT_VEN_ATUALIZADA (CODFIL VARCHAR(3), SEQUEN VARCHAR(10), FLGEST CHAR(1));
GRANT ALL ON TT_VEN_ATUALIZADA TO PUBLIC;
DELETE FROM TT_VEN_ATUALIZADA;
CREATE OR REPLACE FUNCTION TT_CONTA_VEN() RETURNS TRIGGER AS $$
BEGIN
    INSERT INTO TT_VEN_ATUALIZADA VALUES (NEW.CODFIL, NEW.SEQUEN, OLD.FLGEST);
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TT_CONTA_VEN ON ZV_VEN;
CREATE TRIGGER TT_CONTA_VEN AFTER UPDATE ON ZV_VEN FOR EACH ROW WHEN (NEW.SEQUEN LIKE '    8800%')
    EXECUTE FUNCTION TT_CONTA_VEN();
)SQL";

QString Seq(int n) { return QStringLiteral("    88000") + QString::number(n); }

class BaixaContas : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(false);
        PermissoesSessao[16] = true;
        VerificaDataFilial(FilialAtual, true, QDateTime());
        VerificaDataUsuario(FilialUsuario, CodigoUsuario, true, QDateTime());
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            tipos << m.tipo;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmContasAReceber>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            janela->DadosAlterados = false;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        CriaFrmAutoriza()->AoMostrar = nullptr;
    }

    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static QString Rec(int venda, const char* par, const char* sub, const char* colunas)
    {
        return QStringLiteral("SELECT %1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '%2' AND NUMPAR = '%3' AND SUBPAR = '%4'")
            .arg(QString::fromLatin1(colunas), Seq(venda), QString::fromLatin1(par), QString::fromLatin1(sub));
    }
    static QString Texto(int venda, const char* par, const char* sub, const char* colunas)
    {
        return Valor(Rec(venda, par, sub, colunas)).toString();
    }
    static Currency Numero(int venda, const char* par, const char* sub, const char* coluna)
    {
        return CurrencyDeVariant(Valor(Rec(venda, par, sub, coluna)));
    }
    static QString SituacaoVenda(int venda)
    {
        return Valor(QStringLiteral("SELECT FLGEST FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(Seq(venda))).toString();
    }
    static int AtualizacoesVenda(int venda)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM TT_VEN_ATUALIZADA WHERE SEQUEN = '%1'").arg(Seq(venda))).toInt();
    }

    // The rows of series B1 (or of one sale), received today.
    static TCriteriosRecebimento Criterios(const QString& numnot = QString())
    {
        TCriteriosRecebimento c;
        c.codser = QStringLiteral("B1");
        c.numnot = numnot;
        c.dataPagamento = QDate::currentDate();
        c.filialAtual = FilialAtual;
        return c;
    }
    // Moves `d`'s result to a row; false when the search did not bring it.
    static bool VaiPara(TdmContasAReceber& d, int venda, const char* par, const char* sub)
    {
        return d.qrDin_Contas->Locate({QStringLiteral("SEQUEN"), QStringLiteral("NUMPAR"), QStringLiteral("SUBPAR")},
                                      {Seq(venda), QString::fromLatin1(par), QString::fromLatin1(sub)});
    }
    // Marks a row of `d` and gives it an amount received and a balance bearer, through the
    // edit rules as a cell edit does.
    static void Recebe(TdmContasAReceber& d, int venda, const char* par, const char* sub, const char* valor,
                       const QVariant& porsal = QVariant(), const char* taxa = "0")
    {
        ASSERT_TRUE(VaiPara(d, venda, par, sub)) << venda << par << sub;
        TZQuery* q = d.qrDin_Contas;
        d.DefineMarca(true);
        q->Edit();
        q->FieldByName(QStringLiteral("VLRPGT")).SetAsCurrency(Currency::DoTexto(QString::fromLatin1(valor)));
        d.AplicaRegrasLinha(TCampoRecebimento::VLRPGT);
        q->FieldByName(QStringLiteral("VLRTAX")).SetAsCurrency(Currency::DoTexto(QString::fromLatin1(taxa)));
        if (porsal.isValid())
            q->FieldByName(QStringLiteral("PORSAL")).SetValue(porsal);
        q->Post();
    }

    std::unique_ptr<TdmContasAReceber> dm;
    TfrmContasAReceber* janela = nullptr;
    QStringList mensagens;
    QList<int> tipos;  // the kind of each message, in order
    QList<int> respostas;
};

} // namespace

// A full receipt with a bank fee and a partial one with a balance, of one sale, in one posting.
TEST_F(BaixaContas, RecebidasSaldoEVendaNumaTransacao)
{
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88001"))), 0);
    Recebe(*dm, 1, " 1", " 0", "100", QVariant(), "2");
    Recebe(*dm, 1, " 2", " 0", "70", 82);
    const QDateTime antes = Valor(QStringLiteral("SELECT LOCALTIMESTAMP(0) - INTERVAL '1 second'")).toDateTime();
    dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1"));

    // Full: the fee taken from the amount, the difference computed from the amount before it.
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST || '|' || NUMECF || '|' || FILREC || '|' || FILUSU || '|' || CODUSU || '|' || PORTAD"),
              QStringLiteral("P|000|001|001|  1|81"));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRPGT"), Currency(98));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRTAX"), Currency(2));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRDES"), Currency(0));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRPAR"), Currency(100));
    EXPECT_EQ(Valor(Rec(1, " 1", " 0", "PAGAME")).toDate(), QDate::currentDate());
    EXPECT_EQ(Valor(Rec(1, " 1", " 0", "DATFIS")).toDate(), QDate::currentDate());
    EXPECT_GE(Valor(Rec(1, " 1", " 0", "ATU_EM")).toDateTime(), antes);
    // SIGNAT as loaded, null or not, then advanced.
    EXPECT_EQ(Texto(1, " 1", " 0", "SIGNAT"), QStringLiteral("3"));
    EXPECT_EQ(Texto(1, " 2", " 0", "SIGNAT"), QStringLiteral("6"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '%1' AND NUMPAR = ' 1'").arg(Seq(1))).toInt(), 1);

    // Partial: received 70 of 100, the balance of 30 a new open sub-instalment through bearer 82.
    EXPECT_EQ(Texto(1, " 2", " 0", "FLGEST"), QStringLiteral("P"));
    EXPECT_EQ(Numero(1, " 2", " 0", "VLRPGT"), Currency(70));
    EXPECT_EQ(Numero(1, " 2", " 0", "VLRDES"), Currency(0));
    EXPECT_EQ(Texto(1, " 2", " 1",
                    "FLGEST || '|' || SUBORI || '|' || PORTAD || '|' || CODMOE || '|' || SIGNAT || '|' || FILUSU || CODUSU"),
              QStringLiteral("A| 0|82|0|3|001  1"));
    EXPECT_EQ(Numero(1, " 2", " 1", "VLRPAR"), Currency(30));
    EXPECT_EQ(Valor(Rec(1, " 2", " 1", "DATVEN")).toDate(), QDate::currentDate().addDays(40));
    EXPECT_EQ(Texto(1, " 2", " 1",
                    "CASE WHEN PAGAME IS NULL AND VLRPGT IS NULL AND VLRDES IS NULL AND NUMECF IS NULL AND FILREC IS NULL "
                    "AND SEQCHE IS NULL AND CARTAO IS NULL THEN 'vazios' ELSE 'preenchidos' END"),
              QStringLiteral("vazios"));
    EXPECT_GE(Valor(Rec(1, " 2", " 1", "ATU_EM")).toDateTime(), antes);

    // One update of the sale, which the database turns back to open (a balance is left).
    EXPECT_EQ(AtualizacoesVenda(1), 1);
    EXPECT_EQ(SituacaoVenda(1), QStringLiteral("A"));
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_FALSE(dm->qrDin_Contas->UpdatesPending());
}

// Balances of one instalment posted together are numbered by the insert itself, one above
// the highest sub-instalment of the instalment whatever its state, right-aligned to 2.
TEST_F(BaixaContas, SaldosDeUmaParcelaNumeradosEmSequencia)
{
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88002"))), 0);
    Recebe(*dm, 2, " 1", " 0", "50", 81);
    Recebe(*dm, 2, " 1", " 1", "15", 82);
    dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1"));
    EXPECT_EQ(Texto(2, " 1", "10", "SUBORI || '|' || PORTAD || '|' || FLGEST"), QStringLiteral(" 0|81|A"));
    EXPECT_EQ(Numero(2, " 1", "10", "VLRPAR"), Currency(10));
    EXPECT_EQ(Texto(2, " 1", "11", "SUBORI || '|' || PORTAD || '|' || FLGEST"), QStringLiteral(" 1|82|A"));
    EXPECT_EQ(Numero(2, " 1", "11", "VLRPAR"), Currency(25));
    EXPECT_EQ(SituacaoVenda(2), QStringLiteral("A"));
}

// A free title received into an account: the account's key on the row and bearer 0; a bearer
// chosen afterwards takes the account away, choosing the account again brings it back. The
// sale has nothing left open: the database settles it.
TEST_F(BaixaContas, TituloAvulsoRecebidoEmContaQuitaAVenda)
{
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88004"))), 0);
    ASSERT_TRUE(VaiPara(*dm, 4, " 1", " 0"));
    TZQuery* q = dm->qrDin_Contas;
    dm->DefineMarca(true);
    const auto conta = [q] {
        return q->FieldByName(QStringLiteral("FILCTA")).AsString() + QLatin1Char('|') + q->FieldByName(QStringLiteral("SEQCTA")).AsString()
               + QLatin1Char('|') + q->FieldByName(QStringLiteral("TIPCTA")).AsString() + QLatin1Char('|')
               + q->FieldByName(QStringLiteral("PORTAD")).AsString();
    };
    q->Edit();
    q->FieldByName(QStringLiteral("TITCTA")).SetAsString(QStringLiteral("001-881 - CAIXA BX"));
    dm->AplicaConta();
    EXPECT_EQ(conta(), QStringLiteral("001|       881|N|0"));
    q->FieldByName(QStringLiteral("PORTAD")).SetValue(82);
    dm->AplicaPortador(QStringLiteral("PORTAD"));
    EXPECT_EQ(conta(), QStringLiteral("|||82"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("TITCTA")).IsNull());
    EXPECT_EQ(q->FieldByName(QStringLiteral("TIPCOB")).AsString(), QStringLiteral("B"));
    q->FieldByName(QStringLiteral("TITCTA")).SetAsString(QStringLiteral("001-881 - CAIXA BX"));
    dm->AplicaConta();
    q->Post();
    dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1"));
    EXPECT_EQ(Texto(4, " 1", " 0", "FLGEST || '|' || FILCTA || '|' || SEQCTA || '|' || TIPCTA || '|' || PORTAD"),
              QStringLiteral("P|001|       881|N|0"));
    EXPECT_EQ(SituacaoVenda(4), QStringLiteral("Q"));
}

// Two users post the same instalment: the second finds it received meanwhile, is told which
// one, and nothing of its posting stays (not its other instalment, nor a balance).
TEST_F(BaixaContas, DuasConexoesRecebemAParcelaUmaVez)
{
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    TdmContasAReceber segundo(nullptr, outra.get());
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88003"))), 0);
    ASSERT_GT(segundo.Pesquisa(Criterios(QStringLiteral("88003"))), 0);
    Recebe(*dm, 3, " 1", " 0", "50");
    Recebe(segundo, 3, " 1", " 0", "30", 81);
    Recebe(segundo, 3, " 2", " 0", "70");
    dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1"));
    try {
        segundo.GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  2"));
        FAIL() << "the second posting went through";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A parcela 1/0 da nota 88003 (filial 001, série B1) foi alterada ou recebida por "
                                              "outro usuário depois da pesquisa. Nenhum recebimento foi gravado: pesquise novamente."));
    }
    EXPECT_FALSE(outra->InTransaction());
    EXPECT_EQ(Texto(3, " 1", " 0", "FLGEST || '|' || CODUSU"), QStringLiteral("P|  1"));
    EXPECT_EQ(Numero(3, " 1", " 0", "VLRPGT"), Currency(50));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '%1'").arg(Seq(3))).toInt(), 2);
    EXPECT_EQ(Texto(3, " 2", " 0", "FLGEST"), QStringLiteral("A"));
    EXPECT_EQ(AtualizacoesVenda(3), 1);
    EXPECT_EQ(SituacaoVenda(3), QStringLiteral("A"));
}

// Two users leave a balance of the same instalment at the same time: this posting's insert
// computes the sub-instalment number the other user's still uncommitted balance holds, waits
// for it, and meets the stored key. The user reads why, and nothing of the posting stays.
TEST_F(BaixaContas, SaldosSimultaneosDaMesmaParcelaDesfazemABaixa)
{
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88003"))), 0);
    Recebe(*dm, 3, " 1", " 0", "20", 81);
    Recebe(*dm, 3, " 2", " 0", "70");
    const QString pid = Conexao()->ExecSQLScalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    std::atomic<bool> gravou{false};
    std::atomic<bool> esperou{false};
    std::thread outro([&] {
        std::unique_ptr<TZConnection> con(ConectaBancoTeste(s_banco));
        TTransacaoEscopo t(*con);
        con->ExecSQL(QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI, DATVEN, VLRPAR, FLGEST, PORTAD, "
                                    "CODMOE) VALUES ('001', '%1', ' 1', ' 1', ' 0', CURRENT_DATE + 10, 5, 'A', 81, 0)")
                         .arg(Seq(3)));
        gravou = true;
        // Committed once this posting's insert waits for it.
        const QString espera = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND NOT granted").arg(pid);
        for (int i = 0; i < 400 && !esperou; ++i) {
            esperou = con->ExecSQLScalar(espera).toInt() > 0;
            if (!esperou)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        t.Commit();
    });
    while (!gravou)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QString mensagem;
    try {
        dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1"));
    } catch (const Exception& e) {
        mensagem = e.Message();
    }
    outro.join();
    ASSERT_TRUE(esperou) << "the insert did not wait for the other user's balance";
    EXPECT_EQ(mensagem, QStringLiteral("Outro usuário gravou ao mesmo tempo um saldo da mesma parcela e o número da nova "
                                       "subparcela se repetiu. Nenhum recebimento foi gravado: pesquise novamente."));
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Texto(3, " 1", " 0", "FLGEST") + Texto(3, " 2", " 0", "FLGEST"), QStringLiteral("AA"));
    EXPECT_EQ(Numero(3, " 1", " 1", "VLRPAR"), Currency(5)) << "the other user's balance";
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '%1'").arg(Seq(3))).toInt(), 3);
    EXPECT_EQ(AtualizacoesVenda(3), 0);
    EXPECT_EQ(dm->SubParcela->RecordCount(), 0);
}

// An instalment changed by someone else after the search but still open (its SIGNAT moved
// on): it is not written over.
TEST_F(BaixaContas, ParcelaAlteradaDepoisDaPesquisaNaoEGravada)
{
    ASSERT_GT(dm->Pesquisa(Criterios(QStringLiteral("88001"))), 0);
    Recebe(*dm, 1, " 1", " 0", "100");
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_REC SET SIGNAT = 7 WHERE SEQUEN = '%1' AND NUMPAR = ' 1'")
                                         .arg(Seq(1)));
    EXPECT_THROW(dm->GravaRecebimentos(QStringLiteral("001"), QStringLiteral("  1")), Exception);
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST || SIGNAT"), QStringLiteral("A7"));
    EXPECT_EQ(AtualizacoesVenda(1), 0);
}

// ------------------------------------------------------------------ the window

namespace {

class JanelaBaixa : public BaixaContas {
public:
    void Abre()
    {
        janela = new TfrmContasAReceber(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    // Searches series B1 (and a note number), as a person fills the criteria and presses F4.
    void Pesquisa(const QString& numnot = QString())
    {
        ZVControles::DigitaESai(janela->edCODSER, QStringLiteral("B1"));
        if (!numnot.isEmpty())
            ZVControles::DigitaESai(janela->edNUMNOT, numnot);
        ZVControles::Tecla(janela->edNUMPAR, Qt::Key_F4);
        ASSERT_TRUE(dm->qrDin_Contas->Active()) << mensagens.join(QLatin1Char('\n')).toStdString();
    }
    int Linha(int venda, const char* par, const char* sub)
    {
        EXPECT_TRUE(VaiPara(*dm, venda, par, sub)) << venda << par << sub;
        return dm->qrDin_Contas->RecNo() - 1;
    }
    void Marca(int linha)
    {
        ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VIRTUAL")));
    }
    // Opens the cell's editor and types (or chooses the list item whose stored value is the
    // text), leaving the editor open.
    QWidget* DigitaSemSair(int linha, const char* campo, const QString& texto)
    {
        TZGrade* g = janela->grdItens;
        const QString nome = QString::fromLatin1(campo);
        QWidget* editor = ZVControles::EditaCelula(g, linha, nome);
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            const TZEditorColuna* e = g->EditorColuna(nome);
            const QStringList& valores = e->valores.isEmpty() ? e->itens : e->valores;
            const int k = valores.indexOf(texto);
            EXPECT_GE(k, 0) << campo << " offers no " << texto.toStdString();
            ZVControles::Escolhe(lista, k);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            d->setDate(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            ZVControles::Substitui(l, texto);
        } else {
            ADD_FAILURE() << campo << " opened no editor";
        }
        return editor;
    }
    void Digita(int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = DigitaSemSair(linha, campo, texto);
        if (editor)
            ZVControles::ConfirmaCelula(janela->grdItens, editor);
    }
    Currency Campo(int linha, const char* campo)
    {
        TZQuery* q = dm->qrDin_Contas;
        return CurrencyDeVariant(q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo))));
    }
    QVariant CampoBruto(int linha, const char* campo)
    {
        TZQuery* q = dm->qrDin_Contas;
        return q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo)));
    }
    void Posta() { ZVControles::Tecla(janela->grdItens, Qt::Key_F12); }
    bool Reiniciada() const
    {
        return !dm->qrDin_Contas->Active() && janela->btPesquisar->isEnabled() && !janela->btOK->isEnabled()
               && !janela->DadosAlterados;
    }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
};

} // namespace

// The road of one receipt: search, mark, a balance bearer chosen, the amount typed and F12
// pressed with the cell still open; the receipt and the balance are on the server and the
// window is back at its criteria.
TEST_F(JanelaBaixa, PesquisaMarcaEditaEPosta)
{
    Abre();
    Pesquisa(QStringLiteral("88001"));
    const int l = Linha(1, " 2", " 0");
    Marca(l);
    EXPECT_TRUE(janela->DadosAlterados);
    Digita(l, "PORSAL", QStringLiteral("82"));
    QWidget* editor = DigitaSemSair(l, "VLRPGT", QStringLiteral("70"));
    ZVControles::Tecla(editor, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList());
    EXPECT_EQ(Texto(1, " 2", " 0", "FLGEST"), QStringLiteral("P"));
    EXPECT_EQ(Numero(1, " 2", " 0", "VLRPGT"), Currency(70));
    EXPECT_EQ(Texto(1, " 2", " 1", "FLGEST || PORTAD"), QStringLiteral("A82"));
    EXPECT_EQ(Numero(1, " 2", " 1", "VLRPAR"), Currency(30));
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST"), QStringLiteral("A"));
    EXPECT_TRUE(Reiniciada());
}

// The value edits run the rules of the row at once, and only the cells of a marked row open.
TEST_F(JanelaBaixa, EdicaoDaLinhaMarcada)
{
    Abre();
    Pesquisa(QStringLiteral("88001"));
    const int l = Linha(1, " 2", " 0");
    TZQuery* q = dm->qrDin_Contas;
    EXPECT_TRUE(q->FieldByName(QStringLiteral("VLRPGT")).ReadOnly);
    Marca(l);
    for (const char* c : {"VLRPGT", "VLRTAX", "VLRDIF", "VLRDIFCOR", "PAGAME", "PORTAD", "PORSAL", "OBSERV", "VLRDES"})
        EXPECT_FALSE(q->FieldByName(QString::fromLatin1(c)).ReadOnly) << c;
    EXPECT_TRUE(q->FieldByName(QStringLiteral("TITCTA")).ReadOnly);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("VLRPAR")).ReadOnly);
    Digita(l, "VLRPGT", QStringLiteral("55"));
    EXPECT_EQ(Campo(l, "VLRDIF"), Currency(45));
    EXPECT_EQ(Campo(l, "VLRDIFCOR"), Currency(45));
    Digita(l, "VLRDIF", QStringLiteral("40"));
    EXPECT_EQ(Campo(l, "VLRDES"), Currency(-5));
    EXPECT_EQ(mensagens, QStringList());
}

// Each refusal with its text, in the order of the checks; nothing written and the marks and
// edits left as they were.
TEST_F(JanelaBaixa, RecusasDaBaixa)
{
    Abre();
    janela->btOKClick();
    Pesquisa(QStringLiteral("88001"));
    Posta();
    const int l = Linha(1, " 2", " 0");
    Marca(l);
    Digita(l, "VLRPGT", QStringLiteral("70"));
    Posta();
    EXPECT_EQ(janela->grdItens->CampoSelecionado().toUpper(), QStringLiteral("PORSAL"));
    EXPECT_EQ(dm->qrDin_Contas->RecNo() - 1, l);
    Digita(l, "PORSAL", QStringLiteral("82"));
    Executa(QStringLiteral("UPDATE TD_FIL SET FINMAX = CURRENT_DATE - 1 WHERE CODFIL = '001'"));
    VerificaDataFilial(FilialAtual, true, QDateTime());
    Posta();
    Executa(QStringLiteral("UPDATE TD_FIL SET FINMAX = NULL WHERE CODFIL = '001'; "
                           "UPDATE ZV_USU SET MAXDAT = 0, MINDAT = 0 WHERE FILUSU = '001' AND CODUSU = '  1'"));
    VerificaDataFilial(FilialAtual, true, QDateTime());
    VerificaDataUsuario(FilialUsuario, CodigoUsuario, true, QDateTime());
    const int l1 = Linha(1, " 1", " 0");
    Marca(l1);
    Digita(l1, "PAGAME", QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    Posta();
    EXPECT_EQ(janela->grdItens->CampoSelecionado().toUpper(), QStringLiteral("PAGAME"));
    EXPECT_EQ(mensagens,
              QStringList({QStringLiteral("Aviso: É preciso fazer uma pesquisa primeiro."),
                           QStringLiteral("Aviso: Marque pelo menos uma conta para iniciar a baixa."),
                           QStringLiteral("Aviso: Selecione o portador do saldo restante."),
                           QStringLiteral("Aviso: Data de Recebimento não está entre o intervalo de fechamento do financeiro. "
                                          "Verifique no Zelvar Config em Outros - Filiais."),
                           QStringLiteral("Aviso: A data de recebimento está fora dos limites de dias definido para o usuário.")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '%1' AND FLGEST = 'A'").arg(Seq(1))).toInt(), 2);
    EXPECT_EQ(AtualizacoesVenda(1), 0);
    EXPECT_EQ(dm->QuantidadeMarcadas(), 2);
    EXPECT_EQ(Campo(l, "VLRPGT"), Currency(70));
    EXPECT_TRUE(dm->qrDin_Contas->Active());
}

// Nothing received and no balance: the row's question first, then the one for partial
// receipts without balance and permission 432, asked of a supervisor when the user lacks it.
TEST_F(JanelaBaixa, SemValorNemSaldoPerguntasEPermissao432)
{
    const QString porLinha = QStringLiteral("Confirmação: ") + PerguntaSemValorPago();
    const QString final = QStringLiteral("Confirmação: ") + PerguntaParcialSemSaldo();
    int supervisor = 0;
    CriaFrmAutoriza()->AoMostrar = [&](TfrmAutoriza& f) {
        ++supervisor;
        ZVControles::Tecla(&f, Qt::Key_Escape);
    };
    Abre();
    Pesquisa(QStringLiteral("88001"));
    const int l = Linha(1, " 1", " 0");
    Marca(l);
    Digita(l, "VLRPGT", QStringLiteral("0"));
    Digita(l, "VLRDIF", QStringLiteral("0"));
    EXPECT_EQ(Campo(l, "VLRDES"), Currency(-100));

    respostas = {idNo};
    Posta();
    EXPECT_EQ(mensagens, QStringList{porLinha});
    respostas = {idYes, idNo};
    Posta();
    respostas = {idYes, idYes};
    Posta();
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(mensagens, QStringList({porLinha, porLinha, final, porLinha, final,
                                      QStringLiteral("Aviso: Usuário sem permissão \"432-Permite zerar saldo em recebimento "
                                                     "parcial no Tarvix\".")}));
    EXPECT_EQ(tipos.last(), 2) << "an information box";
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST"), QStringLiteral("A"));

    mensagens.clear();
    PermissoesSessao[431] = true;
    respostas = {idYes, idYes};
    Posta();
    EXPECT_EQ(mensagens, QStringList({porLinha, final}));
    EXPECT_EQ(supervisor, 1);
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST"), QStringLiteral("P"));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRPGT"), Currency(0));
    EXPECT_EQ(Numero(1, " 1", " 0", "VLRDES"), Currency(-100));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '%1' AND NUMPAR = ' 1'").arg(Seq(1))).toInt(), 1);
    EXPECT_TRUE(Reiniciada());
}

// A row without a corrected value ("<Sem Câmbio>") takes a balance at face value but refuses
// one at corrected value, keeping what it held.
TEST_F(JanelaBaixa, SaldoCorrigidoSemCambioRecusado)
{
    Abre();
    Pesquisa(QStringLiteral("88006"));
    const int l = Linha(6, " 1", " 0");
    ASSERT_EQ(Campo(l, "VLRCOR"), Currency(0));
    Marca(l);
    Digita(l, "VLRDIFCOR", QStringLiteral("10"));
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: ") + MensagemSaldoSemCambio()});
    EXPECT_EQ(Campo(l, "VLRDIFCOR"), Currency(0));
    Digita(l, "VLRDIF", QStringLiteral("10"));
    EXPECT_EQ(Campo(l, "VLRDIF"), Currency(10));
    EXPECT_EQ(mensagens.size(), 1);
}

// The bearer of the current cell copied to the marked rows by the button, to every row by
// "para todos"; the rows react as to a choice (the bearer's kind follows); the button is
// offered only on an editable bearer cell.
TEST_F(JanelaBaixa, ReplicaPortador)
{
    Abre();
    Pesquisa();
    const int l1 = Linha(1, " 1", " 0"), l2 = Linha(1, " 2", " 0"), l3 = Linha(3, " 1", " 0");
    Marca(l2);
    Marca(l1);
    Digita(l1, "PORSAL", QStringLiteral("82"));
    ASSERT_TRUE(janela->btReplicar->isEnabled());
    EXPECT_EQ(janela->miReplicarTodos->text(), QStringLiteral("Replicar 'Portador' para todos"));
    EXPECT_EQ(janela->miReplicarMarcados->text(), QStringLiteral("Replicar 'Portador' para marcados"));
    janela->btReplicar->click();
    EXPECT_EQ(Campo(l2, "PORSAL"), Currency(82));
    EXPECT_TRUE(CampoBruto(l3, "PORSAL").isNull());
    EXPECT_EQ(dm->qrDin_Contas->RecNo() - 1, l1);
    janela->miReplicarTodos->trigger();
    for (int i = 0; i < dm->qrDin_Contas->RecordCount(); ++i)
        EXPECT_EQ(Campo(i, "PORSAL"), Currency(82)) << i;

    Digita(l1, "PORTAD", QStringLiteral("82"));
    janela->miReplicarMarcados->trigger();
    EXPECT_EQ(Campo(l2, "PORTAD"), Currency(82));
    EXPECT_EQ(CampoBruto(l2, "TIPCOB").toString(), QStringLiteral("B"));
    EXPECT_EQ(Campo(l3, "PORTAD"), Currency(81));

    janela->grdItens->VaiParaCampo(QStringLiteral("VLRPGT"));
    QApplication::processEvents();
    EXPECT_FALSE(janela->btReplicar->isEnabled());
    ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, l3, QStringLiteral("PORSAL")));
    EXPECT_FALSE(janela->btReplicar->isEnabled());
    EXPECT_EQ(mensagens, QStringList());
}

// Another user received an instalment after the search: the posting is rolled back whole, the
// user is told which instalment, and the window is back at its criteria.
TEST_F(JanelaBaixa, ParcelaRecebidaPorOutroUsuario)
{
    Abre();
    Pesquisa(QStringLiteral("88003"));
    Marca(Linha(3, " 2", " 0"));
    Marca(Linha(3, " 1", " 0"));
    Executa(QStringLiteral("UPDATE ZV_REC SET FLGEST = 'P', SIGNAT = 3 WHERE SEQUEN = '%1' AND NUMPAR = ' 1'").arg(Seq(3)));
    Posta();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Erro: A parcela 1/0 da nota 88003 (filial 001, série B1) foi alterada ou "
                                                    "recebida por outro usuário depois da pesquisa. Nenhum recebimento foi "
                                                    "gravado: pesquise novamente.")});
    EXPECT_EQ(Texto(3, " 2", " 0", "FLGEST"), QStringLiteral("A"));
    EXPECT_EQ(AtualizacoesVenda(3), 0);
    EXPECT_TRUE(Reiniciada());
}

// The title processing failing after the commit: its message is shown, the receipts stay,
// and the window is reset so that they cannot be posted twice.
TEST_F(JanelaBaixa, FalhaDosTitulosDepoisDaGravacao)
{
    Abre();
    Pesquisa(QStringLiteral("88001"));
    Marca(Linha(1, " 1", " 0"));
    const QString original =
        Valor(QStringLiteral("SELECT pg_get_functiondef('processatitulos()'::regprocedure)")).toString();
    ASSERT_FALSE(original.isEmpty());
    Executa(QStringLiteral("CREATE OR REPLACE FUNCTION PROCESSATITULOS() RETURNS VOID AS $$ BEGIN RAISE EXCEPTION "
                           "'titulos em manutencao'; END $$ LANGUAGE plpgsql"));
    Posta();
    ExecutaComoSuperusuario(s_banco, original);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro ao processar títulos!"))) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("titulos em manutencao")));
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST"), QStringLiteral("P"));
    EXPECT_TRUE(Reiniciada());
}

// A free title received into an account chosen from the cell's list: bearer 0 and the
// account's key go to the server; the account cell stays closed on an ordinary sale.
TEST_F(JanelaBaixa, TituloAvulsoEmContaEscolhidaNaLista)
{
    Abre();
    Pesquisa();
    const int avulso = Linha(4, " 1", " 0"), venda = Linha(1, " 1", " 0");
    Marca(venda);
    EXPECT_TRUE(dm->qrDin_Contas->FieldByName(QStringLiteral("TITCTA")).ReadOnly);
    Marca(avulso);
    Digita(avulso, "TITCTA", QStringLiteral("001-881 - CAIXA BX"));
    EXPECT_EQ(Campo(avulso, "PORTAD"), Currency(0));
    Marca(venda);
    Posta();
    EXPECT_EQ(mensagens, QStringList());
    EXPECT_EQ(Texto(4, " 1", " 0", "FLGEST || '|' || FILCTA || '|' || SEQCTA || '|' || TIPCTA || '|' || PORTAD"),
              QStringLiteral("P|001|       881|N|0"));
    EXPECT_EQ(Texto(1, " 1", " 0", "FLGEST"), QStringLiteral("A"));
}
