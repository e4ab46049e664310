// The fiscal-series check on the real server: a new series inserted, a deactivated one
// made active for every origin, each only when a user authorises permission 42 in the
// "Autorização" dialog (typed into as a person does); refusals, cancels and a failed write.
#include "ZVDLCCOM.h"
#include "ZVFckaut.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QLineEdit>
#include <QPushButton>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
class ValidaSerieTeste : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_FIS"));
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << QStringLiteral("%1|%2|%3").arg(m.mensagem, m.titulo).arg(m.tipo);
            return int(idOK);
        });
        Responde(QString());
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        CriaFrmAutoriza()->AoMostrar = nullptr;
    }
    // The user who types into the authorisation dialog: a nickname, or Esc when empty.
    void Responde(const QString& usuario)
    {
        pedidos = 0;
        CriaFrmAutoriza()->AoMostrar = [this, usuario](TfrmAutoriza& f) {
            ++pedidos;
            if (usuario.isEmpty()) {
                f.reject();
                return;
            }
            f.edNome->setText(usuario);
            f.edSenha->setText(QStringLiteral("Tarvix25"));
            f.btnOk->click();
            if (f.isVisible())
                f.reject();
        };
    }
    static void Insere(const QString& origem, const QString& codser, const QString& subser, const QString& serati)
    {
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI) "
                                          "VALUES ('%1', '%2', '%3', '%2', '00', 'T', 'Antiga', '%4')")
                               .arg(origem, codser, subser, serati));
    }
    // The rows of ZV_FIS, one text each, in key order.
    static QStringList Linhas()
    {
        TZQuery q(Conexao());
        q.SQL().SetText(QStringLiteral("SELECT ORIGEM || '|' || CODSER || '|' || SUBSER || '|' || COALESCE(SEREXP, '<null>') || '|' || "
                                       "COALESCE(SUBEXP, '<null>') || '|' || EXPORT || '|' || COALESCE(NOMSER, '<null>') || '|' || SERATI "
                                       "AS L FROM ZV_FIS ORDER BY ORIGEM, CODSER, SUBSER"));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("L")).AsString();
        return r;
    }
    bool Valida(const QString& serie, const QString& subserie, QChar origem)
    {
        return ValidaSerie(serie, subserie, QStringLiteral("001"), QStringLiteral("     2"), origem);
    }
    QStringList caixas;
    int pedidos = 0;
};

// Functions: the texts are globals of another unit, not ready while this one starts.
QString CaixaNova() { return MsgNovaSerie + QStringLiteral("|Aviso|2"); }
QString CaixaDesativada() { return MsgSerieDesativada + QStringLiteral("|Aviso|2"); }
} // namespace

TEST_F(ValidaSerieTeste, TextosExatos)
{
    EXPECT_EQ(MsgNovaSerie, QStringLiteral("Nova Série, cadastramento será realizado pelo sistema, sendo necessária a "
                                           "autorização \"42 - Configurar Sistema\"."));
    // This one has no final full stop.
    EXPECT_EQ(MsgSerieDesativada, QStringLiteral("Série desativada, ativamento será realizado pelo sistema, sendo "
                                                 "necessária a autorização \"42 - Configurar Sistema\""));
    EXPECT_EQ(MsgSemPermissaoNovaSerie,
              QStringLiteral("Usuário sem permissão \"42 - Configurar Sistema\", impedindo cadastrar nova série."));
    EXPECT_EQ(MsgSemPermissaoAtivarSerie,
              QStringLiteral("Usuário sem permissão \"42 - Configurar Sistema\", impedindo ativar série desativada."));
}

TEST_F(ValidaSerieTeste, NovaSerieAutorizadaInsereALinha)
{
    struct Caso {
        QString serie, subserie;
        QChar origem;
        QString linha;
    };
    const Caso casos[] = {
        {"1", "1", 'C', "C|1|  1|1| 1|F|Série de Compra|T"},
        // Cut to two characters for the key, whole and upper-cased for the export.
        {"abc", "2", 'C', "C|AB|  2|ABC| 2|F|Série de Compra|T"},
        // "000" finds nothing of the series here: the row keeps "000".
        {"U", "000", 'F', "F|U|000|U|00|F|Série de Frete|T"},
        // Another origin gets no name; a typed subseries with blanks is aligned again.
        {"D", " 7 ", 'V', "V|D|  7|D| 7|F|<null>|T"},
    };
    Responde(QStringLiteral("GERENTE"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        caixas.clear();
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_FIS"));
        EXPECT_TRUE(Valida(c.serie, c.subserie, c.origem));
        EXPECT_EQ(caixas, QStringList{CaixaNova()});
        EXPECT_EQ(Linhas(), QStringList{c.linha});
        EXPECT_FALSE(Conexao()->InTransaction());
    }
    EXPECT_EQ(pedidos, 4);
}

TEST_F(ValidaSerieTeste, SerieAtivaPassaSemPerguntar)
{
    Insere("C", "1", "  1", "T");
    Insere("C", "AB", "  5", "T");
    Responde(QStringLiteral("GERENTE"));
    EXPECT_TRUE(Valida("1", "1", 'C'));
    // "000" matches any subseries of the series; SERATI other than 'F' counts as active.
    EXPECT_TRUE(Valida("ab", "000", 'C'));
    EXPECT_EQ(caixas, QStringList{});
    EXPECT_EQ(pedidos, 0);
    // The origin is part of the key: the same series of freight is new.
    EXPECT_TRUE(Valida("1", "1", 'F'));
    EXPECT_EQ(caixas, QStringList{CaixaNova()});
    EXPECT_EQ(Linhas().size(), 3);
}

TEST_F(ValidaSerieTeste, SerieDesativadaReativadaEmTodasAsOrigens)
{
    Insere("C", "2", "  1", "F");
    Insere("F", "2", "  1", "F");
    Insere("V", "2", "  1", "F");
    Insere("C", "2", "  3", "F");
    Responde(QStringLiteral("GERENTE"));
    EXPECT_TRUE(Valida("2", "1", 'C'));
    EXPECT_EQ(caixas, QStringList{CaixaDesativada()});
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(Linhas(), QStringList({"C|2|  1|2|00|T|Antiga|T", "C|2|  3|2|00|T|Antiga|F", "F|2|  1|2|00|T|Antiga|T",
                                     "V|2|  1|2|00|T|Antiga|T"}));

    // "000" finds the deactivated "  3"; the reactivation then names subseries "000",
    // which no row has: nothing is changed and the answer is still true.
    Insere("C", "6", "  3", "F");
    caixas.clear();
    EXPECT_TRUE(Valida("6", "000", 'C'));
    EXPECT_EQ(caixas, QStringList{CaixaDesativada()});
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT SERATI FROM ZV_FIS WHERE CODSER = '6'").toString(), "F");
}

TEST_F(ValidaSerieTeste, RecusadaOuCanceladaNaoGrava)
{
    Insere("C", "3", "  1", "F");
    struct Caso {
        const char* usuario;  // CAIXA lacks permission 42; empty cancels
        QString serie;
        QString caixa, recusa;
    };
    const Caso casos[] = {
        {"CAIXA", "9", CaixaNova(), MsgSemPermissaoNovaSerie},
        {"", "9", CaixaNova(), MsgSemPermissaoNovaSerie},
        {"CAIXA", "3", CaixaDesativada(), MsgSemPermissaoAtivarSerie},
        {"", "3", CaixaDesativada(), MsgSemPermissaoAtivarSerie},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.serie.toStdString());
        caixas.clear();
        Responde(QString::fromLatin1(c.usuario));
        EXPECT_FALSE(Valida(c.serie, "1", 'C'));
        EXPECT_EQ(pedidos, 1);
        ASSERT_GE(caixas.size(), 2);
        EXPECT_EQ(caixas.first(), c.caixa);
        EXPECT_EQ(caixas.last(), c.recusa + QStringLiteral("|Aviso|2"));
        EXPECT_EQ(Linhas(), QStringList{"C|3|  1|3|00|T|Antiga|F"});
    }
}

TEST_F(ValidaSerieTeste, TransacaoDoChamadorEFalhaNaGravacao)
{
    Responde(QStringLiteral("GERENTE"));
    // Inside the caller's transaction the check neither commits nor rolls back.
    Conexao()->StartTransaction();
    EXPECT_TRUE(Valida("4", "1", 'C'));
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();
    EXPECT_EQ(Linhas(), QStringList{});

    // A series too long for SEREXP: the write fails, its own transaction is rolled back
    // and the error reaches the caller.
    EXPECT_THROW(Valida("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1", 'C'), Exception);
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Linhas(), QStringList{});

    // A quote in a series read from a file is a value like any other.
    EXPECT_TRUE(Valida("A'", "1", 'C'));
    EXPECT_EQ(Linhas(), QStringList{"C|A'|  1|A'| 1|F|Série de Compra|T"});
}
