// The CNAB 240 remittance file: numbering of batches and records, the log of every line,
// the confirmation that marks the instructions and advances the bank's counter, and the
// pre-discount transfer.
#include "ZVCGrade.h"
#include "ZVDREGTIT.h"
#include "ZVDREMAGL.h"
#include "ZVDREMTIT.h"
#include "ZVFREGTIT.h"
#include "ZVFREMAGL.h"
#include "ZVFREMTIT.h"
#include "ZVFLCDIR.h"
#include "ZVTestePrograma.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace where QString is declared. With it, a failed comparison prints the text in quotes
// instead of the string's raw content.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// One counter object goes through ten lines in file order, so every expected value depends on the
// rows before it. The first trailer gives 000005 because the batch holds its header, three details
// and the trailer itself; the second gives 000003. The file trailer then shows 2 batches and 10
// lines, its own included.
TEST(ContadoresRemessa, DoisLotesNumeradosComoOArquivoPede)
{
    // tipreg selects which counters move: 1 opens a batch and restarts the details, 3 adds a
    // detail, 5 closes the batch, 0 and 9 count only towards the file's lines. The Q row also
    // shows that apostrophes come out as blanks.
    struct Caso {
        int tipreg;
        const char* linha;
        const char* esperado;
    } casos[] = {
        {0, "H|L#|", "H0000"},
        {1, "L|L#|", "L0001"},
        {3, "P|L#||*#*|", "P000100001"},
        {3, "Q|*#*|'x'", "Q00002 x "},
        {3, "P|*#*|", "P00003"},
        {5, "T|L#||QR#G|", "T0001000005"},
        {1, "L|L#|", "L0002"},
        {3, "P|L#||*#*|", "P000200001"},
        {5, "T|QR#G|", "T000003"},
        {9, "Z|QL#T||QT#D|", "Z000002000010"},
    };
    TContadoresRemessa c;
    for (const auto& caso : casos)
        EXPECT_EQ(c.Preenche(caso.tipreg, QString::fromLatin1(caso.linha)), QString::fromLatin1(caso.esperado))
            << caso.linha;
    // Cut at 240 before and after the placeholders; a value longer than its mark is not cut.
    TContadoresRemessa longo;
    // The counter is preset to the top of its 16-bit range, yet the line must still come out at
    // exactly 240 characters from 250. The record type is passed as text here, as a dataset field
    // may deliver it.
    longo.linhas = 65535;
    EXPECT_EQ(longo.Preenche(QVariant(QStringLiteral("9")), QString(250, QLatin1Char('x'))).size(), 240);
    TContadoresRemessa volta;
    // The line is counted before its mark is filled, so 65535 becomes 65536, which wraps to 0 and
    // prints as 000000. Counting after the replacement would print 65535 instead.
    volta.linhas = 65535;
    EXPECT_EQ(volta.Preenche(9, QStringLiteral("|QT#D|")), QStringLiteral("000000")) << "16-bit counter";
}

namespace {

// Shared scenario for the database tests: one sale with two instalments, a title for each, and
// three pending instructions for bank 907. Code 1 is pending for both titles and code 6 for the
// first, which is why the tests keep expecting three rows and two batches.
class RemessaCnab : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Remembers, across tests, the database the previous test worked in. When it is still the
        // current one, the suite's teardown and setup are run again, because the fixed keys
        // inserted below and the counter checks need a database no earlier test has changed.
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        // Read after the possible rebuild, so the name kept is the one this test really uses.
        usado = s_banco;
        mensagens.clear();
        respostas.clear();
        // Every message is recorded as "title: text", so an empty title leaves a text starting
        // with ": ". Types below 3 are answered OK without touching the queue; the others take the
        // next entry of respostas, or Yes once it is empty. A test therefore queues answers only
        // for the questions, in the order they are asked.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
        });
        // The session is initialised first, because the assignments that follow replace its
        // starting values with the branch and user the tests rely on.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        // Codes are kept right-aligned and blank-padded; this must equal the CODUSU value '  1'
        // that the regeneration test looks up to find the user who wrote the file.
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        // The demo's logged file is not one of these tests'.
        Sql("DELETE FROM ZV_IEN; DELETE FROM ZV_ENV;"
            "INSERT INTO TD_BCO (CBANCO, NBANCO, PRXREM) VALUES ('907', 'BANCO 907', 4);"
            "INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGCRR)"
            " VALUES ('001', 9071, 'N', '907', '1234', '56789', '5', '6');"
            "INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, CARCCB, PREDES) VALUES ('907', 1, '1', 1, 'F');"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT)"
            " VALUES ('001', '    907001', '001', '     7', '001', 1, '001', '1', '123');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
            " ('001', '    907001', ' 1', ' 0', DATE '2027-01-10', 100.01, 'A'),"
            " ('001', '    907001', ' 2', ' 0', DATE '2027-02-10', 50.10, 'A');"
            "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, CODCCB,"
            "                    NOSNUM, DATVEN, VLRTIT, FLGEST) VALUES"
            " ('001', '    907001', '001', '    907001', ' 1', ' 0', '907', '1234', '56789', 1, '11', DATE '2027-01-10', 100.005, 'A'),"
            " ('001', '    907002', '001', '    907001', ' 2', ' 0', '907', '1234', '56789', 1, '12', DATE '2027-02-10', 50.10, 'A');"
            "INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, REMBCO) VALUES"
            " ('001', '    907001', 1, '01'), ('001', '    907002', 1, '01'), ('001', '    907001', 6, '06');");
        dm = std::make_unique<TdmRemTitulo>(nullptr, Conexao());
        conta.codbco = QStringLiteral("907");
        conta.numage = QStringLiteral("1234");
        conta.ctacrr = QStringLiteral("56789");
        conta.codccb = 1;
        conta.filcta = QStringLiteral("001");
        // Padded to ten characters, the same form PortadorAtual returns and the financial
        // movements store.
        conta.seqcta = QStringLiteral("      9071");
        conta.tipcta = QStringLiteral("N");
        arquivo = dir.filePath(QStringLiteral("REM907.TXT"));
    }
    // The message handler captures this fixture object, so it has to be removed before the object
    // is destroyed; a later message would otherwise call into freed memory.
    void TearDown() override
    {
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql)
    {
        // The search path is sent in the same batch as the statements because this helper does not
        // go through Conexao(), so unqualified table names must be resolved here. Several
        // statements separated by semicolons can be passed at once.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    // Returns the first field of each row as text, in query order. Callers that compare with a
    // list therefore need an ORDER BY, or a query that yields a single row.
    QStringList Coluna(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Assign({sql});
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r;
    }
    // Latin-1 maps one byte to one character, so the string offsets used by the tests are also
    // byte positions in the file. The checks are EXPECT rather than ASSERT because ASSERT can only
    // be used in functions returning void.
    QStringList LinhasDoArquivo()
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        EXPECT_TRUE(b.endsWith("\r\n"));
        QStringList l = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
        // The file must end in CR LF, so the split leaves one empty piece after the last line;
        // dropping it makes the list size equal to the number of records.
        l.removeLast();
        return l;
    }
    // The file as the views give it, numbered here line by line.
    QStringList ArquivoDasVisoes()
    {
        // Builds the expected file independently of TContadoresRemessa, from the same query the
        // export uses, so that a numbering error in that class cannot hide in the expectation. It
        // reads what is pending now and has to run before an export is confirmed.
        TZQuery q(Conexao());
        q.SQL().Assign(TdmRemTitulo::SqlRegistros());
        q.ParamByName(QStringLiteral("CODBCO")).SetValue(conta.codbco);
        q.ParamByName(QStringLiteral("NUMAGE")).SetValue(conta.numage);
        q.ParamByName(QStringLiteral("CTACRR")).SetValue(conta.ctacrr);
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(QStringLiteral("001"));
        q.Open();
        QStringList r;
        int lote = 0, detalhe = 0, noLote = 0, total = 0;
        const auto z = [](int v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); };
        for (q.First(); !q.Eof(); q.Next()) {
            const int tipo = q.FieldByName(QStringLiteral("TIPREG")).AsInteger();
            // Counters move before the marks are replaced, so each record includes itself. A batch
            // header restarts the details and sets the batch's line count to 1; a trailer adds
            // itself, giving header + details + trailer.
            ++total;
            if (tipo == 1) {
                ++lote;
                detalhe = 0;
                noLote = 1;
            } else if (tipo == 3) {
                ++detalhe;
                ++noLote;
            } else if (tipo == 5)
                ++noLote;
            QString s = q.FieldByName(QStringLiteral("LINHA")).AsString();
            // Only the marks are replaced: apostrophes stay and nothing is cut at 240. The
            // comparison with the exported file therefore holds only while the test data has no
            // apostrophes and no overlong lines.
            s.replace(QStringLiteral("|L#|"), z(lote, 4)).replace(QStringLiteral("|*#*|"), z(detalhe, 5));
            s.replace(QStringLiteral("|QR#G|"), z(noLote, 6)).replace(QStringLiteral("|QL#T|"), z(lote, 6));
            s.replace(QStringLiteral("|QT#D|"), z(total, 6));
            r << s;
        }
        return r;
    }

    // Recreated for each test after the seed rows are in place and released in TearDown, so no
    // opened list carries over from one test to the next.
    std::unique_ptr<TdmRemTitulo> dm;
    TPortadorRemessa conta;
    QTemporaryDir dir;
    QString arquivo;
    QStringList mensagens;
    // Answers still to be given, consumed from the front; assigning a new list discards whatever
    // was left over.
    QList<int> respostas;
};

} // namespace

// Twelve lines come from three instructions: file header, a batch with two entries of segments P
// and Q (header, four details, trailer), a batch with one change (header, two details, trailer)
// and the file trailer.
TEST_F(RemessaCnab, DoisLotesGravadosRegistradosEConfirmados)
{
    ASSERT_TRUE(dm->AbreTitulos(conta, QStringLiteral("001")));
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 3);
    EXPECT_TRUE(dm->TitulosValidos());
    // Taken before the export, while the instructions are unstamped and PRXREM is still 4; the
    // confirmation changes both.
    const QStringList esperado = ArquivoDasVisoes();
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    const QStringList linhas = LinhasDoArquivo();
    ASSERT_EQ(linhas.size(), 12);
    // The file header carries the time it was made (positions 144-157).
    const auto semHora = [](QStringList l) {
        // Offsets here are zero-based, so 143 is position 144. Both lists are masked because they
        // are produced at different moments and could differ by a second.
        l[0].replace(143, 14, QString(14, QLatin1Char('*')));
        return l;
    };
    EXPECT_EQ(semHora(linhas), semHora(esperado));
    for (const QString& l : linhas)
        EXPECT_EQ(l.size(), 240);
    // Batches 0001 and 0002, details restarting in the second, the trailers' counts.
    EXPECT_EQ(linhas[1].mid(3, 4), QStringLiteral("0001"));
    // Index 5 is the last detail of the first batch: two titles with two segments each give 00004.
    // The trailer after it counts 6 lines, and the second batch's counts 4, for two details plus
    // header and trailer.
    EXPECT_EQ(linhas[5].mid(8, 5), QStringLiteral("00004"));
    EXPECT_EQ(linhas[6].mid(17, 6), QStringLiteral("000006"));
    EXPECT_EQ(linhas[7].mid(3, 4), QStringLiteral("0002"));
    EXPECT_EQ(linhas[8].mid(8, 5), QStringLiteral("00001"));
    EXPECT_EQ(linhas[10].mid(17, 6), QStringLiteral("000004"));
    EXPECT_EQ(linhas[11].mid(17, 12), QStringLiteral("000002000012"));
    // The title's branch, a slash and its number in the company's identification field.
    EXPECT_EQ(linhas[2].mid(195, 25).trimmed(), QStringLiteral("001/907001"));
    // Segment Q: the payer's address from the sale's billing address (customer 001/7, address 1).
    EXPECT_EQ(linhas[3].at(13), QLatin1Char('Q'));
    // The widths 40, 15, 8, 15 and 2 fill exactly the 80 characters read. Padding each part
    // separately shows a shifted field at once, and the accented name also checks that one
    // character takes one position.
    EXPECT_EQ(linhas[3].mid(73, 80).toStdString(), (QStringLiteral("RUA DAS FLORES 12").leftJustified(40) + QStringLiteral("CENTRO").leftJustified(15)
                                         + QStringLiteral("01310000") + QStringLiteral("SÃO PAULO").leftJustified(15)
                                         + QStringLiteral("SP")).toStdString());
    // The rest of segment Q: 1 + 15 + 40 + 3 + 28 = 87 characters, which from offset 153 ends
    // exactly at 240.
    EXPECT_EQ(linhas[3].mid(153), QStringLiteral("0") + QString(15, QLatin1Char('0')) + QString(40, QLatin1Char(' '))
                                      + QStringLiteral("000") + QString(28, QLatin1Char(' ')));
    // The log must repeat the file line by line with the numbers already filled in, because
    // regeneration rebuilds a file from these rows.
    EXPECT_EQ(Coluna("SELECT L1_240 FROM ZV_IEN ORDER BY SEQIEN"), linhas);
    EXPECT_EQ(Valor("SELECT NOMARQ FROM ZV_ENV").toString(), arquivo);
    // The confirmation stamps all three instructions, the change with code 6 as well as the
    // entries.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE DATENV IS NULL AND CODFIL = '001' AND SEQTIT LIKE '%907%'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toInt(), 5);
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Confirmação: O arquivo foi criado corretamente?")));
    // The seeded portfolio has PREDES 'F', so a confirmed file alone must not create financial
    // movements.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FIN WHERE NUMDOC = 'PreDesconto'").toInt(), 0);
}

TEST_F(RemessaCnab, ArquivoNaoConfirmadoFicaSoNoRegistro)
{
    // The target file does not exist yet, so the single No goes to the confirmation question.
    // Exporta still returns true: the file and its log stay, but the instructions and the bank's
    // counter are left untouched.
    respostas = {idNo};
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IEN").toInt(), 12);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE DATENV IS NULL AND SEQTIT LIKE '%907%'").toInt(), 3);
    EXPECT_EQ(Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toInt(), 4);
    // The next file carries the same instructions again.
    respostas = {idYes, idYes};
    // The file now exists, so two questions come: the overwrite first, then the confirmation.
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Pergunta: O arquivo já existe. Deseja sobrepor?")));
    // Still 12 lines, so the old content was replaced and not appended to, while the log keeps one
    // ZV_ENV row per export.
    EXPECT_EQ(LinhasDoArquivo().size(), 12);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ENV").toInt(), 2);
}

// The payer is made inconsistent before any case runs, yet the first three cases report only their
// missing parameter. This fixes the order of the checks: branch, file and bank come before the
// list's validation, and the first refusal ends the call with one message.
TEST_F(RemessaCnab, RecusasAntesDeEscrever)
{
    Sql("UPDATE ZV_CLI SET NUMDOC = NULL, ESTRAN = 'F' WHERE FILCLI = '001' AND CODCLI = '     7'");
    // The list is opened after the payer was changed, so the rows it validates already show the
    // inconsistency.
    ASSERT_TRUE(dm->AbreTitulos(conta, QStringLiteral("001")));
    struct Caso {
        QString filial, arquivo, banco, mensagem;
    } casos[] = {
        {"", "x", "907", ": É necessário informar uma filial para a exportação"},
        {"001", " ", "907", ": É Necessário digitar um arquivo para a exportação"},
        {"001", "x", "", ": É necessário informar um banco para a exportação"},
        {"001", "x", "907", "Validação: Favor verificar inconsistências."},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        TPortadorRemessa p = conta;
        p.codbco = c.banco;
        // "x" stands for the fixture's path, and any other value is passed as it is; the single
        // blank shows that a file name of blanks counts as empty.
        EXPECT_FALSE(dm->Exporta(p, c.filial, c.arquivo == "x" ? arquivo : c.arquivo));
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
    }
    // A refusal comes before the file is created and before a log header is inserted, so neither
    // may exist.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ENV").toInt(), 0);
}

TEST_F(RemessaCnab, CarteiraPreDescontadaLancaATransferencia)
{
    // The transfer needs a portfolio marked as pre-discounted, the account stored under
    // TIT_PRE_DESCONTADOS and the management account in ZV_CFG. The upsert forces account 9072
    // even if the database already has a row for that key.
    Sql("UPDATE ZV_CCB SET CARCCB = 4, PREDES = 'T' WHERE CODBCO = '907';"
        "INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('TIT_PRE_DESCONTADOS', '001', 9072, 'N')"
        " ON CONFLICT (CFGCOL) DO UPDATE SET FILCTA = '001', SEQCTA = 9072, TIPCTA = 'N';"
        "UPDATE ZV_CFG SET FILCTA_TRN = '001', SEQCTA_TRN = 9073, TIPCTA_TRN = 'G';");
    ASSERT_TRUE(dm->AbreTitulos(conta, QStringLiteral("001")));
    EXPECT_TRUE(dm->PreDescontado());
    // Entries only (CODREM 1) of open titles, each rounded to cents: 100.01 + 50.10.
    EXPECT_EQ(dm->TotalPreDescontado(), Currency::DoTexto(QStringLiteral("150.11")));
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Confirmação: Será feito um lançamento de 150,11 . Continuar ?")));
    // The two movements of the transfer are told apart by SEQTRN: the first has none, and the
    // second holds the SEQUEN of the first.
    const QString primeiro = Valor("SELECT SEQUEN FROM ZV_FIN WHERE NUMDOC = 'PreDesconto' AND SEQTRN IS NULL").toString();
    // The configured account 9072 gets -150.11 and the bank account 9071 gets +150.11, so the pair
    // adds up to zero. Both carry the management account 9073, and ordering by value puts the
    // negative one first.
    EXPECT_EQ(Coluna("SELECT SEQNUM || '/' || VLRMOV || '/' || COALESCE(SEQTRN, '-') || '/' || FILGER || SEQGER || TIPGER"
                     "  FROM ZV_FIN WHERE NUMDOC = 'PreDesconto' ORDER BY VLRMOV"),
              (QStringList{"      9072/-150.11/-/001      9073G", "      9071/150.11/" + primeiro + "/001      9073G"}));
    // A single distinct value means all three instructions point to the first movement, including
    // the code 6 one, which added nothing to the total.
    EXPECT_EQ(Coluna("SELECT DISTINCT FILFIN || SEQFIN FROM ZV_IXT WHERE SEQTIT LIKE '%907%'"), QStringList{"001" + primeiro});
}

TEST_F(RemessaCnab, TransferenciaRecusadaAindaMarcaAsInstrucoes)
{
    // The account only has to exist here, so that the transfer question is reached; a row already
    // present is kept as it is.
    Sql("UPDATE ZV_CCB SET CARCCB = 4, PREDES = 'T' WHERE CODBCO = '907';"
        "INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('TIT_PRE_DESCONTADOS', '001', 9072, 'N')"
        " ON CONFLICT (CFGCOL) DO NOTHING;");
    // Yes confirms the file and No refuses the transfer. The two decisions are separate: the
    // instructions are stamped as sent, but SEQFIN stays empty because there is no movement to
    // point to.
    respostas = {idYes, idNo};
    ASSERT_TRUE(dm->AbreTitulos(conta, QStringLiteral("001")));
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FIN WHERE NUMDOC = 'PreDesconto'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE SEQTIT LIKE '%907%' AND DATENV IS NOT NULL AND SEQFIN IS NULL").toInt(), 3);
}

TEST(RegeracaoRemessa, NumeroENomeDoArquivo)
{
    // File numbers are stored right-aligned in ten characters, so a typed "57" would not match the
    // key without this padding.
    EXPECT_EQ(TdmRegerarTitulo::NumeroArquivo(QStringLiteral("57")), QStringLiteral("        57"));
    // The name is what follows the last separator, of either kind: a logged path may come from
    // another system than the one regenerating the file. Without a separator the whole text is the
    // name.
    struct {
        const char *caminho, *nome;
    } casos[] = {{"C:\\BANCO\\REM0001.TXT", "REM0001.TXT"}, {"/tmp/x/REM2.TXT", "REM2.TXT"}, {"REM3.TXT", "REM3.TXT"}};
    for (const auto& c : casos)
        EXPECT_EQ(TdmRegerarTitulo::NomeArquivo(QString::fromLatin1(c.caminho)), QString::fromLatin1(c.nome));
}

TEST_F(RemessaCnab, DoisArquivosRegeradosIguaisAosOriginais)
{
    // The first file is not confirmed, so the second carries the same instructions.
    Sql("UPDATE ZV_CLI SET NOMCLI = 'JOAO  ' WHERE FILCLI = '001' AND CODCLI = '     7'");
    // Only the first export is refused. The second has its own path, so no overwrite question is
    // asked, the confirmation gets the default Yes, and its instructions are stamped before the
    // snapshot below is taken.
    respostas = {idNo};
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    const QString segundo = dir.filePath(QStringLiteral("REM907B.TXT"));
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), segundo));
    QFile a(arquivo), b(segundo);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray originalA = a.readAll(), originalB = b.readAll();
    // Snapshot of the log, the sending stamps and the bank's counter, compared again at the end to
    // prove that regeneration changes none of them. string_agg skips nulls, so COALESCE writes '-'
    // to keep the place of an unsent instruction.
    const QString antes = Valor("SELECT string_agg(CODFIL || SEQENV || SEQIEN || L1_240, ',' ORDER BY SEQENV, SEQIEN) FROM ZV_IEN").toString()
        + Valor("SELECT string_agg(COALESCE(TO_CHAR(DATENV, 'YYYYMMDDHH24MISS'), '-'), ',' ORDER BY SEQUEN) FROM ZV_IXT").toString()
        + Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toString();

    QTemporaryDir destino;
    TdmRegerarTitulo reg(nullptr, Conexao());
    mensagens.clear();
    // Pesquisa checks the destination before searching: an empty folder gives the RecusaPasta
    // code, while a valid folder without matches gives 0 and a different message.
    EXPECT_EQ(reg.Pesquisa(TFiltroRemessas{}, QString()), TdmRegerarTitulo::RecusaPasta);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Caminho inválido ou inexistente."});
    TFiltroRemessas unico;
    unico.unico = true;
    unico.filialUnico = QStringLiteral("001");
    unico.sequen = QStringLiteral("999999");
    unico.periodo = true; // ignored with a single file
    mensagens.clear();
    EXPECT_EQ(reg.Pesquisa(unico, destino.path()), 0);
    EXPECT_EQ(mensagens, QStringList{"Erro: Nenhum arquivo de remessa satisfaz a condição"});
    TFiltroRemessas f;
    // Only the branch filter is on, so both files are found, the unconfirmed one included: being
    // logged is enough to be regenerated.
    f.filial = true;
    f.codfil = QStringLiteral("001");
    ASSERT_EQ(reg.Pesquisa(f, destino.path()), 2);
    reg.Marca(0, true);
    reg.Marca(1, true);
    mensagens.clear();
    EXPECT_EQ(reg.Regera(destino.path()), 2);
    EXPECT_EQ(mensagens, QStringList{"Aviso: 2 arquivos regerados."});
    QFile ra(destino.filePath(QStringLiteral("REM907.TXT"))), rb(destino.filePath(QStringLiteral("REM907B.TXT")));
    ASSERT_TRUE(ra.open(QIODevice::ReadOnly) && rb.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so line endings and trailing blanks have to survive the
    // passage through the log as well.
    EXPECT_EQ(ra.readAll(), originalA);
    EXPECT_EQ(rb.readAll(), originalB);
    ra.close();
    // Again into the same folder: the overwrite question; No stops and closes the result.
    respostas = {idNo};
    mensagens.clear();
    // Refusing to overwrite returns -1 rather than a count of files, and closes the search result,
    // so a new search is needed before another attempt.
    EXPECT_EQ(reg.Regera(destino.path()), -1);
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Remova o arquivo do local indicado ou altere o local de gravação."));
    EXPECT_FALSE(reg.qrDin_Busca->Active());
    const QString depois = Valor("SELECT string_agg(CODFIL || SEQENV || SEQIEN || L1_240, ',' ORDER BY SEQENV, SEQIEN) FROM ZV_IEN").toString()
        + Valor("SELECT string_agg(COALESCE(TO_CHAR(DATENV, 'YYYYMMDDHH24MISS'), '-'), ',' ORDER BY SEQUEN) FROM ZV_IXT").toString()
        + Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toString();
    EXPECT_EQ(depois, antes);
}

TEST_F(RemessaCnab, ErroNaGravacaoDesfazTudoEFechaOArquivo)
{
    // The trigger fails on the third log row, after the header row and two lines were already
    // inserted, which puts the error in the middle of the export. It disappears with the database
    // that SetUp rebuilds for the next test.
    Sql("CREATE FUNCTION ZV_IEN_FALHA() RETURNS TRIGGER AS $$ BEGIN"
        " IF NEW.SEQIEN = 3 THEN RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_ZV_IEN_FALHA BEFORE INSERT ON ZV_IEN FOR EACH ROW EXECUTE FUNCTION ZV_IEN_FALHA();");
    QList<int> progresso;
    dm->AoProgredir = [&](int p) { progresso << p; };
    EXPECT_ANY_THROW(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    // Progress must return to 0 on the way out of the exception too, or a window would keep a
    // half-filled bar.
    EXPECT_EQ(progresso.last(), 0);
    // The log rows are undone together, header and lines, and no instruction is stamped. The file
    // on disk is outside the transaction and keeps three lines, because each line is written
    // before its log row.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ENV").toInt() + Valor("SELECT COUNT(*) FROM ZV_IEN").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE DATENV IS NULL AND SEQTIT LIKE '%907%'").toInt(), 3);
    // The file holds the lines written before the failure.
    EXPECT_EQ(LinhasDoArquivo().size(), 3);
}

TEST_F(RemessaCnab, JanelaEscreveOArquivoDoPortadorEscolhido)
{
    // A collection agent reaches the bank account through its chart account, so ZV_CTA and TD_COB
    // both need rows pointing to 9071 before the window loads its list.
    Sql("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA) VALUES ('001', 9071, 'N');"
        "INSERT INTO TD_COB (CODTAB, DESCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB)"
        " VALUES (9071, 'COBRANCA 907', 'T', '001', 9071, 'N', 1);");
    // The window is created on the heap because closing it schedules its deletion. It uses the
    // fixture's data module without owning it, so it has to be gone before TearDown releases dm.
    auto* janela = new TfrmRemTitulo(nullptr, dm.get());
    janela->show();
    QCoreApplication::processEvents();
    janela->cbFilial->setCurrentIndex(janela->cbFilial->findData(QStringLiteral("001")));
    // The row is looked up by text because its index depends on the other agents in the database;
    // findText gives -1 when it is absent, and the assertion stops the test there.
    const int i = janela->lcPortador->findText(QStringLiteral("COBRANCA 907"));
    ASSERT_GE(i, 0);
    janela->lcPortador->setCurrentIndex(i);
    // Choosing the agent is enough to open the list of titles; no search button is pressed.
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 3);
    EXPECT_EQ(janela->lbTitulos->text(), QStringLiteral("Títulos a serem enviados."));
    janela->ComboDir->setText(arquivo);
    janela->sbExportar->click();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Aviso: Gravação efetuada com sucesso!"))) << mensagens.join('\n').toStdString();
    EXPECT_EQ(LinhasDoArquivo().size(), 12);
    EXPECT_EQ(Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toInt(), 5);
    EXPECT_EQ(janela->pbProgresso->value(), 0);
    janela->close();
    // No event loop is running, so the deferred deletion is delivered by hand; otherwise the
    // window would outlive the data module it uses.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the database keeps current: error letters and pending instructions.
TEST_F(RemessaCnab, ProcessamentoDosTitulosMarcaErrosEPedeInstrucoes)
{
    const auto processa = [] { Sql("SELECT PROCESSATITULOS()"); };
    // '-' stands for a title without an error, so that a null letter is distinguishable in the
    // comparison.
    const auto letra = [](const char* seq) {
        return Valor(QStringLiteral("SELECT COALESCE(CODERR, '-') FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toString();
    };
    // Gives a title's instructions in the order they were created, each code followed by 'p' for
    // pending or 'e' for sent: "1e,6p" is an entry already sent and a due date change still
    // waiting. The cast sorts the padded keys as numbers.
    const auto instrucoes = [this](const char* seq) {
        return Coluna(QStringLiteral("SELECT CODREM || CASE WHEN DATENV IS NULL THEN 'p' ELSE 'e' END FROM ZV_IXT"
                                     " WHERE CODFIL = '001' AND SEQTIT = '%1' ORDER BY SEQUEN::int").arg(seq)).join(',');
    };
    // The seeded instructions are removed so that whatever appears later comes from the procedure,
    // and the second title loses its NOSNUM to produce an error that belongs to it alone.
    Sql("DELETE FROM ZV_IXT WHERE SEQTIT LIKE '%907%';"
        "UPDATE ZV_TIT SET NOSNUM = NULL WHERE SEQUEN = '    907002';");
    processa();
    // No movement code 1 for the bank yet: 'G' on both, no entry.
    EXPECT_EQ(letra("    907001"), QStringLiteral("G"));
    EXPECT_EQ(instrucoes("    907001"), QString());
    Sql("INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO) VALUES ('907', 1, '01'), ('907', 2, '02'), ('907', 6, '06'), ('907', 31, '31')");
    processa();
    EXPECT_EQ(letra("    907001"), QStringLiteral("-"));
    EXPECT_EQ(letra("    907002"), QStringLiteral("I"));
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1p"));
    EXPECT_EQ(instrucoes("    907002"), QString());
    // A change while the entry is pending asks nothing more.
    Sql("UPDATE ZV_TIT SET DATVEN = DATVEN + 1 WHERE SEQUEN = '    907001'");
    processa();
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1p"));
    // Sent, then changed: due date (6) and value (31), once each.
    Sql("UPDATE ZV_IXT SET DATENV = LOCALTIMESTAMP(0) WHERE SEQTIT = '    907001';"
        "UPDATE ZV_TIT SET DATVEN = DATVEN + 5, VLRTIT = 99 WHERE SEQUEN = '    907001'");
    // Run twice on purpose: the second pass must see the pending 6 and 31 and not add them again.
    processa();
    processa();
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1e,6p,31p"));
    // Cancelled after its entry went out: a write-off.
    Sql("UPDATE ZV_TIT SET FLGEST = 'C' WHERE SEQUEN = '    907001'");
    processa();
    // Only the last instruction is read, because this step is about the write-off being added
    // after those that already existed.
    EXPECT_EQ(instrucoes("    907001").section(',', -1), QStringLiteral("2p"));
    // Each error letter in its order, on a valid title.
    Sql("UPDATE ZV_TIT SET NOSNUM = '12' WHERE SEQUEN = '    907002'");
    // Each row breaks one thing, names the letter expected and gives the statement that restores
    // it. The repair is needed before the next row, since one letter is stored per title and an
    // error left behind could hide the following one.
    struct {
        const char *estraga, *conserta, *letra;
    } casos[] = {
        {"UPDATE TD_FIL SET CGCFIL = NULL WHERE CODFIL = '001'", "UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001'", "A"},
        {"UPDATE ZV_TIT SET CTACRR = '1' WHERE SEQUEN = '    907002'", "UPDATE ZV_TIT SET CTACRR = '56789' WHERE SEQUEN = '    907002'", "B"},
        {"UPDATE TD_BCO SET BCOATI = 'F' WHERE CBANCO = '907'", "UPDATE TD_BCO SET BCOATI = 'T' WHERE CBANCO = '907'", "C"},
        {"UPDATE ZV_TIT SET CODCCB = NULL WHERE SEQUEN = '    907002'", "UPDATE ZV_TIT SET CODCCB = 1 WHERE SEQUEN = '    907002'", "D"},
        {"UPDATE ZV_TIT SET CODCCB = 9 WHERE SEQUEN = '    907002'", "UPDATE ZV_TIT SET CODCCB = 1 WHERE SEQUEN = '    907002'", "E"},
    };
    for (const auto& c : casos) {
        Sql(QString::fromLatin1(c.estraga));
        processa();
        EXPECT_EQ(letra("    907002"), QString::fromLatin1(c.letra));
        Sql(QString::fromLatin1(c.conserta));
    }
    // With everything repaired the letter has to be cleared again, so an old error does not stay
    // on a title that is now valid.
    processa();
    EXPECT_EQ(letra("    907002"), QStringLiteral("-"));
}

// An instalment received outside the bank: its title is paid, a write-off goes to the bank only
// when the entry had gone out, and nothing else stays pending for it. A change of other data
// than the value (the interest) asks for "other data" (31).
TEST_F(RemessaCnab, ParcelaRecebidaForaDoBancoPagaOTituloEPedeBaixa)
{
    const auto processa = [] { Sql("SELECT PROCESSATITULOS()"); };
    const auto estado = [](const char* seq) {
        return Valor(QStringLiteral("SELECT FLGEST FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toString();
    };
    const auto instrucoes = [this](const char* seq) {
        return Coluna(QStringLiteral("SELECT CODREM || CASE WHEN DATENV IS NULL THEN 'p' ELSE 'e' END FROM ZV_IXT"
                                     " WHERE CODFIL = '001' AND SEQTIT = '%1' ORDER BY SEQUEN::int").arg(seq)).join(',');
    };
    // The instalment is marked as received before the procedure first runs, so title 907002 goes
    // straight to paid without ever having had an entry.
    Sql("DELETE FROM ZV_IXT WHERE SEQTIT LIKE '%907%';"
        "INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO) VALUES ('907', 1, '01'), ('907', 2, '02'), ('907', 6, '06'), ('907', 31, '31');"
        // Instalment 2 was received before any entry went out.
        "UPDATE ZV_REC SET FLGEST = 'P', PAGAME = DATE '2026-12-01', VLRPGT = VLRPAR WHERE SEQUEN = '    907001' AND NUMPAR = ' 2'");
    processa();
    EXPECT_EQ(estado("    907002"), QStringLiteral("P"));
    EXPECT_EQ(instrucoes("    907002"), QString()) << "no entry for a received instalment";
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1p"));

    Sql("UPDATE ZV_IXT SET DATENV = LOCALTIMESTAMP(0) WHERE SEQTIT = '    907001';"
        "UPDATE ZV_TIT SET CODMOR = 1, JURMOR = 0.5 WHERE SEQUEN = '    907001'");
    // Two passes again: the interest change may ask for code 31 only once.
    processa();
    processa();
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1e,31p"));

    Sql("UPDATE ZV_REC SET FLGEST = 'P', PAGAME = DATE '2026-12-02', VLRPGT = VLRPAR WHERE SEQUEN = '    907001' AND NUMPAR = ' 1'");
    processa();
    processa();
    EXPECT_EQ(estado("    907001"), QStringLiteral("P"));
    // "1e,31p" becomes "1e,2p": the unsent change is removed, the sent entry stays as history, and
    // the second pass adds no further write-off.
    EXPECT_EQ(instrucoes("    907001"), QStringLiteral("1e,2p")) << "the pending change dropped, one write-off";
}

// The refresh of the payables' updated value leaves their users' save stamp alone.
TEST_F(RemessaCnab, ProcessamentoNaoMexeNoCarimboDasParcelasAPagar)
{
    // Picks one open payable by its concatenated key, the lowest one, so the same row is chosen on
    // every run and can be addressed again by a single text value.
    const QString chave = Valor("SELECT PAG.CODFIL || PAG.SEQUEN || PAG.NUMPAR || PAG.SUBPAR FROM ZV_PAG PAG"
                                "  JOIN ZV_COM COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN"
                                " WHERE PAG.FLGEST IN ('A','1','2') ORDER BY 1 LIMIT 1").toString();
    ASSERT_FALSE(chave.isEmpty()) << "the demo has open payables";
    const QString onde = QStringLiteral(" WHERE CODFIL || SEQUEN || NUMPAR || SUBPAR = '%1'").arg(chave);
    // Both columns get values that can be recognised afterwards: an old stamp that must survive
    // the procedure, and -1, which has to be replaced. Checking both proves that the row was
    // really updated while its stamp stayed.
    Sql("UPDATE ZV_PAG SET ATU_EM = TIMESTAMP '2020-01-02 03:04:05', VLRATU = -1" + onde);
    Sql("SELECT PROCESSATITULOS()");
    EXPECT_EQ(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY-MM-DD HH24:MI:SS') FROM ZV_PAG" + onde).toString(),
              QStringLiteral("2020-01-02 03:04:05"));
    EXPECT_NE(Valor("SELECT VLRATU FROM ZV_PAG" + onde).toDouble(), -1.0) << "the value itself is refreshed";
}

// The missing pre-discount account: its message, and no transfer.
TEST_F(RemessaCnab, CarteiraPreDescontadaSemContaNaoLanca)
{
    // The portfolio is pre-discounted but the row naming the account is gone, so the export
    // reaches the transfer step and has nowhere to post it.
    Sql("UPDATE ZV_CCB SET CARCCB = 4, PREDES = 'T' WHERE CODBCO = '907';"
        "DELETE FROM TD_CTA WHERE CFGCOL = 'TIT_PRE_DESCONTADOS';");
    ASSERT_TRUE(dm->AbreTitulos(conta, QStringLiteral("001")));
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    EXPECT_TRUE(mensagens.contains(
        QStringLiteral(": Títulos Pré-descontados sem conta bancária configurada. \"TD_CTA.CFGCOL = TIT_PRE_DESCONTADOS\" ")))
        << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FIN WHERE NUMDOC = 'PreDesconto'").toInt(), 0);
    // The missing account stops only the transfer: the export succeeds and the three instructions
    // are stamped as sent, with no movement linked to them.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE SEQTIT LIKE '%907%' AND DATENV IS NOT NULL AND SEQFIN IS NULL").toInt(), 3);
}

// What one listed row adds to the pre-discounted total: rounded to cents, entries of open titles.
TEST(RemessaPreDesconto, ValorDeCadaLinhaArredondadoAosCentavos)
{
    // 100.005 is held in a double as slightly less than that, so plain binary rounding would give
    // 100.00; 100.01 is required. 0.125 is exact and must give 0.13, not the 0.12 of rounding to
    // even. " 1" shows that a padded code still counts as an entry.
    struct {
        const char *codrem, *flgest;
        double valor;
        const char* esperado;
    } casos[] = {
        {"1", "A", 100.005, "100.01"}, {"1", "A", 100.004, "100.00"}, {" 1", "A", 0.125, "0.13"},
        {"6", "A", 100.0, "0.00"},     {"1", "P", 100.0, "0.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TdmRemTitulo::ValorPreDescontado(QString::fromLatin1(c.codrem), QString::fromLatin1(c.flgest), c.valor),
                  Currency::DoTexto(QString::fromLatin1(c.esperado)))
            << c.codrem << c.flgest << c.valor;
}

TEST(ContadoresRemessaAGL, SomaDosValoresEDetalhesDoLote)
{
    // The value sits at offset 119 in 15 digits, in cents, and is read from the line to feed the
    // running sum. Each mark is as wide as the number replacing it (8 characters for the sum), so
    // filling them does not move that offset.
    const auto detalhe = [](const char* valor) {
        return QStringLiteral("D|*#*|||ST#V||").leftJustified(119, QLatin1Char(' '))
            + QString::fromLatin1(valor).rightJustified(15, QLatin1Char('0')) + QStringLiteral("'");
    };
    TContadoresRemessaAGL c;
    EXPECT_EQ(c.Preenche(0, QStringLiteral("H||ST#V||")), QStringLiteral("H00000000"));
    // The batch header shows 000000 because in this layout the mark counts details only; in the
    // CNAB 240 class it also counts header and trailer.
    EXPECT_EQ(c.Preenche(1, QStringLiteral("L|L#||QR#G|")), QStringLiteral("L0001000000"));
    EXPECT_TRUE(c.Preenche(3, detalhe("1000")).startsWith(QStringLiteral("D0000100001000")));
    const QString segundo = c.Preenche(3, detalhe("2500"));
    EXPECT_TRUE(segundo.startsWith(QStringLiteral("D0000200003500")));
    EXPECT_TRUE(segundo.endsWith(QStringLiteral("'"))) << "apostrophes kept";
    c.Preenche(3, detalhe("12"));
    // Three details worth 1000 + 2500 + 12 cents give 00003512. The file trailer then reports 1
    // batch and 7 lines: two file records, two batch records and three details.
    EXPECT_EQ(c.Preenche(5, QStringLiteral("T|QR#G|||ST#V||")), QStringLiteral("T00000300003512"));
    EXPECT_EQ(c.Preenche(9, QStringLiteral("Z|QL#T||QT#D|")), QStringLiteral("Z000001000007"));
    // A value field that is not a number must raise an error; treated as zero it would leave the
    // file with a wrong total and no sign of it.
    TContadoresRemessaAGL ruim;
    EXPECT_ANY_THROW(ruim.Preenche(3, QString(119, QLatin1Char(' ')) + QStringLiteral("12X")));
}

TEST_F(RemessaCnab, ArquivoBescComConvenio)
{
    TdmRemAGL agl(nullptr, Conexao());
    conta.codcnv = QStringLiteral("CNV907");
    const QString arq = dir.filePath(QStringLiteral("AECNV907.AGL"));
    // Both requirements are removed one at a time, the configuration first, so each refusal is
    // caused by one missing item. The messages are compared by their beginning because more text
    // follows.
    Sql("UPDATE ZV_CFG SET TIPCCC_PMI = NULL");
    EXPECT_FALSE(agl.Exporta(conta, QStringLiteral("001"), arq));
    Sql("UPDATE ZV_CFG SET TIPCCC_PMI = '1'");
    TPortadorRemessa semConvenio = conta;
    semConvenio.codcnv.clear();
    EXPECT_FALSE(agl.Exporta(semConvenio, QStringLiteral("001"), arq));
    EXPECT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: É necessário informar a Conta Corrente para Polícia Militar. \n\r")));
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Aviso: É necessário informar o Código de Convênio com o Banco. \n\r")));
    EXPECT_FALSE(QFile::exists(arq));

    mensagens.clear();
    ASSERT_TRUE(agl.Exporta(conta, QStringLiteral("001"), arq));
    // LinhasDoArquivo reads the path held in this field, so it is pointed at the AGL file just
    // written.
    arquivo = arq;
    const QStringList l = LinhasDoArquivo();
    // Header, batch 01 (header, 2 details, trailer), batch 06 (header, 1 detail, trailer), trailer.
    ASSERT_EQ(l.size(), 9);
    // The title's 100.005 goes out rounded to cents: 10001 in 15 digits.
    EXPECT_EQ(l[2].mid(119, 15), QStringLiteral("000000000010001"));
    // Batch trailer: type 5, batch 0001, 2 details, then 100.01 + 50.10 as 00015011.
    EXPECT_EQ(l[4].left(19), QStringLiteral("50001000002") + QStringLiteral("00015011"));
    // The details restart with the batch, giving 1, but the sum does not: 150.11 + 100.01 is
    // 250.12. The file trailer repeats that total next to 2 batches and 9 lines.
    EXPECT_EQ(l[7].left(19), QStringLiteral("50002000001") + QStringLiteral("00025012"));
    EXPECT_EQ(l[8].left(21), QStringLiteral("9000002000009") + QStringLiteral("00025012"));
    EXPECT_EQ(Coluna("SELECT L1_240 FROM ZV_IEN ORDER BY SEQIEN"), l);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IXT WHERE DATENV IS NULL AND SEQTIT LIKE '%907%'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT PRXREM FROM TD_BCO WHERE CBANCO = '907'").toInt(), 5);
    // The data module stays silent on success, so a caller that wants a success notice has to show
    // it.
    EXPECT_FALSE(mensagens.join('|').contains(QStringLiteral("sucesso")));
}

namespace {
class RemessaBescNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(RemessaBescNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    // Message boxes raised while the program runs are collected in caixas, so the test can end by
    // requiring that none appeared.
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmRemAGL, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Comunicação > Exportação > Bancos > BESC"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The window is looked up by form name only after events have been processed, giving the menu
    // action time to create it.
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmRemAGL*>(principal->LocalizaFormulario(QStringLiteral("frmRemAGL")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window opened from the menu has to work on the module created at start-up and not on one
    // of its own.
    EXPECT_EQ(j->Dm(), dmRemAGL);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Remessa BESC (AGL)"));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}

// The BESC window names its file after the agent's agreement and joins it to the folder picked.
TEST_F(RemessaCnab, JanelaBescMontaOCaminhoPeloConvenio)
{
    // The agreement is found by branch, bank, agency, account and portfolio together, so this row
    // has to match the seeded account in all of them.
    Sql("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA) VALUES ('001', 9071, 'N');"
        "INSERT INTO TD_COB (CODTAB, DESCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB)"
        " VALUES (9071, 'COBRANCA 907', 'T', '001', 9071, 'N', 1);"
        "INSERT INTO ZV_CTBXCCB (CODFIL, CODBCO, NUMAGE, CTACRR, CODCCB, CODCNV)"
        " VALUES ('001', '907', '1234', '56789', 1, 'CNV907');");
    TdmRemAGL agl(nullptr, Conexao());
    auto* janela = new TfrmRemAGL(nullptr, &agl);
    janela->show();
    QCoreApplication::processEvents();
    janela->lcPortador->setCurrentIndex(janela->lcPortador->findText(QStringLiteral("COBRANCA 907")));
    EXPECT_EQ(janela->LabelArquivo->text(), QStringLiteral("Nome do arquivo a ser gerado: AECNV907.AGL"));
    // The rows run on the same window, so each starts from the path left by the one before. An
    // ending slash is not doubled, a Windows folder is joined with a backslash, and in the last
    // row the dialog is cancelled: the folder it offers is ignored and the previous path remains.
    struct {
        QString pasta;
        bool escolheu;
        QString esperado;
    } casos[] = {
        {dir.path(), true, dir.path() + QStringLiteral("/AECNV907.AGL")},
        {dir.path() + QLatin1Char('/'), true, dir.path() + QStringLiteral("/AECNV907.AGL")},
        {QStringLiteral("C:\\BANCO"), true, QStringLiteral("C:\\BANCO\\AECNV907.AGL")},
        {QStringLiteral("/outra"), false, QStringLiteral("C:\\BANCO\\AECNV907.AGL")},
    };
    for (const auto& c : casos) {
        // Replaces the folder dialog. The handler refers to the loop's current row, so it is set
        // again on each pass and removed after the loop, before that row goes out of scope for
        // good.
        DefineRespostaLocalizaDiretorio([&c](QString& pasta) {
            pasta = c.pasta;
            return c.escolheu;
        });
        janela->sbDir->click();
        EXPECT_EQ(janela->ComboDir->text(), c.esperado) << c.pasta.toStdString();
    }
    DefineRespostaLocalizaDiretorio(nullptr);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Refusals for the folder give it the focus; Esc closes the window as its close box does,
// handing the period back to the session.
TEST_F(RemessaCnab, JanelaRegeraRecusaPelaPastaEFechaComEsc)
{
    TdmRegerarTitulo reg(nullptr, Conexao());
    TfrmRegerarTitulo janela(nullptr, &reg);
    janela.show();
    QCoreApplication::processEvents();
    // The focus is first put elsewhere; otherwise finding it on edDir would not prove that the
    // refusal moved it there.
    janela.ckbUnico->setFocus();
    janela.sbPesquisarClick();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Caminho inválido ou inexistente."});
    EXPECT_EQ(QApplication::focusWidget(), janela.edDir);
    janela.ckbUnico->setFocus();
    mensagens.clear();
    // The handler is called directly because the button is disabled until a search finds
    // something, and clicking a disabled button does nothing.
    janela.sbRegerarClick();
    EXPECT_EQ(mensagens, QStringList{"Aviso: O campo Local de gravação é obrigatório."});
    EXPECT_EQ(QApplication::focusWidget(), janela.edDir);

    janela.edInicial->setDate(QDate(2026, 1, 5));
    janela.edFinal->setDate(QDate(2026, 1, 6));
    // The key is sent to the window itself. Afterwards the window is only hidden, so a stack
    // object can still be asked whether it is visible.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&janela, &esc);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(DataInicialPeriodo.date(), QDate(2026, 1, 5));
    EXPECT_EQ(DataFinalPeriodo.date(), QDate(2026, 1, 6));
}

TEST_F(RemessaCnab, JanelaRegeraPeloCodigoDoArquivo)
{
    // The file is left unconfirmed; the log row written by the export is all that the search by
    // number needs.
    respostas = {idNo};
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    const QString numero = Valor("SELECT TRIM(SEQUEN) FROM ZV_ENV").toString();
    QTemporaryDir destino;
    TdmRegerarTitulo reg(nullptr, Conexao());
    TfrmRegerarTitulo janela(nullptr, &reg);
    EXPECT_FALSE(janela.sbRegerar->isEnabled());
    janela.edDir->setText(destino.path());
    janela.ckbUnico->setChecked(true);
    janela.edFilial->setCurrentIndex(janela.edFilial->findData(QStringLiteral("001")));
    janela.edSequen->setText(numero);
    // Setting the text from code does not simulate leaving the field, so the exit handler is
    // called by hand. It pads the number to ten characters, runs the search and fills in the path,
    // which enables the regenerate button.
    janela.edSequenExit();
    EXPECT_EQ(janela.edSequen->text(), numero.rightJustified(10, QLatin1Char(' ')));
    EXPECT_EQ(janela.edArquivo->text(), arquivo);
    ASSERT_TRUE(janela.sbRegerar->isEnabled());
    // Only the mark can be changed: the file's name and lines cannot be edited in the grid.
    for (const char* campo : {"NOMARQ", "CODFIL", "SEQUEN", "DATOPE"})
        EXPECT_TRUE(reg.qrDin_Busca->FieldByName(QString::fromLatin1(campo)).ReadOnly) << campo;
    EXPECT_FALSE(reg.qrDin_Busca->FieldByName(QStringLiteral("VIRTUAL")).ReadOnly);
    EXPECT_FALSE(janela.GridItens->AllowInsert || janela.GridItens->AllowDelete);
    // The row starts unmarked, so inverting the selection marks it; with one file the closing
    // message uses the singular.
    janela.bt_InvSelecao->click();
    mensagens.clear();
    janela.sbRegerar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 1 arquivo regerado."});
    QFile a(arquivo), b(destino.filePath(QStringLiteral("REM907.TXT")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), a.readAll());
    // Cancelling drops the search, so the button returns to its initial disabled state.
    janela.sbCancelar->click();
    EXPECT_FALSE(janela.sbRegerar->isEnabled());
}

// The path kept per user in the INI file, the footer of the pre-discounted total and the
// refusal for an inconsistent list, which leaves the focus on the list's VALIDA column.
TEST_F(RemessaCnab, JanelaGuardaOCaminhoERecusaInconsistencias)
{
    Sql("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA) VALUES ('001', 9071, 'N');"
        "INSERT INTO TD_COB (CODTAB, DESCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB)"
        " VALUES (9071, 'COBRANCA 907', 'T', '001', 9071, 'N', 1);"
        "UPDATE ZV_CCB SET CARCCB = 4, PREDES = 'T' WHERE CODBCO = '907' AND CODCCB = 1;");
    const QString secao = QStringLiteral("_frmRemTituloJOAO");
    // Written before the window is created, because the window reads its path on opening. The
    // section name ends with the session's user nickname, so each user keeps a separate path.
    TIniFile(ObtemArquivoIni()).WriteString(secao, QStringLiteral("PathRem"), arquivo);
    auto* janela = new TfrmRemTitulo(nullptr, dm.get());
    janela->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->ComboDir->text(), arquivo);
    janela->cbFilial->setCurrentIndex(janela->cbFilial->findData(QStringLiteral("001")));
    janela->lcPortador->setCurrentIndex(janela->lcPortador->findText(QStringLiteral("COBRANCA 907")));
    // The entries of both titles: 100.01 + 50.10.
    EXPECT_EQ(janela->gdTitulos->TextoRodape(QStringLiteral("VLRTIT")), QStringLiteral("150,11"));
    EXPECT_EQ(janela->lbTitulos->text(),
              QStringLiteral("Títulos pré-descontados a serem enviados. Valor total a ser lançado: 150,11"));

    Sql("UPDATE ZV_CLI SET NUMDOC = NULL, ESTRAN = 'F' WHERE FILCLI = '001' AND CODCLI = '     7'");
    // Choosing the agent already selected would change nothing, so the selection is cleared first
    // to make the window reopen the list and see the payer's missing document.
    janela->lcPortador->setCurrentIndex(-1);
    janela->lcPortador->setCurrentIndex(janela->lcPortador->findText(QStringLiteral("COBRANCA 907")));
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Validação: Favor verificar inconsistências."});
    EXPECT_EQ(janela->gdTitulos->CampoSelecionado().toUpper(), QStringLiteral("VALIDA"));
    EXPECT_FALSE(QFile::exists(arquivo));

    // On closing, the path is trimmed and its backslashes become slashes, so what is read back
    // differs from what was typed.
    janela->ComboDir->setText(QStringLiteral("  C:\\BANCO\\REM0001.TXT "));
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString(secao, QStringLiteral("PathRem"), QString()), QStringLiteral("C:/BANCO/REM0001.TXT"));
    // The INI file lies outside the test database and is not reset by SetUp, so the section is
    // removed here.
    ini.EraseSection(secao);
}

// The agents offered: those that generate titles, through the chart account of a bank account.
TEST_F(RemessaCnab, PortadoresComContaBancariaQueGeramTitulos)
{
    // Only 9071 meets both conditions: agent 9072 has a valid bank account but GERTIT 'F', and
    // 9073 generates titles but points to account 9079, which was never inserted.
    Sql("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA) VALUES ('001', 9071, 'N'), ('001', 9072, 'N');"
        "INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR) VALUES ('001', 9072, 'N', '907', '1234', '777');"
        "INSERT INTO TD_COB (CODTAB, DESCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB) VALUES"
        " (9071, 'COBRANCA 907', 'T', '001', 9071, 'N', 1),"
        " (9072, 'CARTEIRA 907', 'F', '001', 9072, 'N', 1),"
        " (9073, 'SEM CONTA 907', 'T', '001', 9079, 'N', 1);");
    dm->AbrePortadores();
    // The list is narrowed to names containing 907, so agents already in the database do not
    // affect the result.
    QStringList achados;
    for (dm->quPortador->First(); !dm->quPortador->Eof(); dm->quPortador->Next())
        if (dm->quPortador->FieldByName(QStringLiteral("DESCOB")).AsString().contains(QStringLiteral("907")))
            achados << dm->quPortador->FieldByName(QStringLiteral("DESCOB")).AsString();
    EXPECT_EQ(achados, QStringList{"COBRANCA 907"});
    // PortadorAtual reads the row the cursor is on, so the cursor is moved to the wanted agent
    // first.
    dm->quPortador->First();
    while (dm->quPortador->FieldByName(QStringLiteral("DESCOB")).AsString() != QLatin1String("COBRANCA 907"))
        dm->quPortador->Next();
    const TPortadorRemessa p = dm->PortadorAtual();
    EXPECT_EQ(QStringList({p.codbco, p.numage, p.ctacrr, p.filcta, p.tipcta}),
              QStringList({"907", "1234", "56789", "001", "N"}));
    EXPECT_EQ(p.codccb.toInt(), 1);
    EXPECT_EQ(p.seqcta.toString(), QStringLiteral("      9071"));
}

// The regeneration window as a person uses it: the options switch their controls, the user
// lookup filters (its first user when none is chosen), Enter moves on, and the period goes
// back to the session when the window closes.
TEST_F(RemessaCnab, JanelaRegeraPorUsuarioEPeriodo)
{
    respostas = {idNo};
    ASSERT_TRUE(dm->Exporta(conta, QStringLiteral("001"), arquivo));
    QTemporaryDir destino;
    const QDate hoje = QDate::currentDate();
    // The session's period is set before the window is created, because its date fields are filled
    // from it.
    DataInicialPeriodo = QDateTime(hoje.addDays(-3), QTime(0, 0));
    DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
    TdmRegerarTitulo reg(nullptr, Conexao());
    TfrmRegerarTitulo janela(nullptr, &reg);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.edInicial->date(), hoje.addDays(-3));
    EXPECT_FALSE(janela.cmbUsu->isEnabled());
    EXPECT_FALSE(janela.edSequen->isEnabled());
    // A disabled lookup takes the button colour as its background; once enabled it must return to
    // the normal field colour and not keep the grey.
    const QColor botao = QApplication::palette(janela.cmbUsu).color(QPalette::Button);
    EXPECT_EQ(janela.cmbUsu->palette().color(QPalette::Base), botao);
    janela.ckbUsuario->setChecked(true);
    janela.ckbPeriodo->setChecked(true);
    EXPECT_TRUE(janela.cmbUsu->isEnabled());
    EXPECT_EQ(janela.cmbUsu->palette().color(QPalette::Base), QApplication::palette(janela.cmbUsu).color(QPalette::Base));
    // Searching for a single file overrides the other filters: user and period are disabled
    // although their boxes stay checked, and unchecking brings them back.
    janela.ckbUnico->setChecked(true);
    EXPECT_FALSE(janela.cmbUsu->isEnabled());
    EXPECT_FALSE(janela.edInicial->isEnabled());
    EXPECT_TRUE(janela.edSequen->isEnabled());
    janela.ckbUnico->setChecked(false);
    EXPECT_TRUE(janela.edInicial->isEnabled());

    // The folder gets its separator when left; Enter moves to the next control.
    janela.activateWindow();
    janela.edDir->setFocus();
    janela.edDir->setText(destino.path());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(janela.edDir, &enter);
    // The exit handler is called directly, so the separator is tested whether or not the platform
    // delivered a real focus change.
    janela.edDirExit();
    EXPECT_EQ(janela.edDir->text(), destino.path() + QLatin1Char('/'));
    EXPECT_NE(QApplication::focusWidget(), janela.edDir);

    // The first user of the lookup is not the one who wrote the file: nothing found.
    const int joao = janela.cmbUsu->findText(Valor("SELECT APEUSU FROM ZV_USU WHERE FILUSU = '001' AND CODUSU = '  1'").toString());
    // The lookup must contain the session's user; any other row then serves as the user who wrote
    // nothing, so index 1 is taken when this user is first and index 0 otherwise.
    ASSERT_GE(joao, 0);
    janela.cmbUsu->setCurrentIndex(joao == 0 ? 1 : 0);
    mensagens.clear();
    janela.sbPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Nenhum arquivo de remessa satisfaz a condição"});
    janela.cmbUsu->setCurrentIndex(joao);
    janela.sbPesquisar->click();
    EXPECT_TRUE(janela.sbRegerar->isEnabled());
    EXPECT_EQ(reg.qrDin_Busca->RecordCount(), 1);
    // A period that ended before the file was written finds nothing.
    janela.edFinal->setDate(hoje.addDays(-1));
    // The file was written today and the period now ends yesterday, so the same user finds
    // nothing. The button has to be disabled again, because the earlier result is no longer valid.
    mensagens.clear();
    janela.sbPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Nenhum arquivo de remessa satisfaz a condição"});
    EXPECT_FALSE(janela.sbRegerar->isEnabled());

    janela.close();
    EXPECT_EQ(DataFinalPeriodo.date(), hoje.addDays(-1));
    EXPECT_EQ(DataInicialPeriodo.date(), hoje.addDays(-3));
}
