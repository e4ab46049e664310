// The bank's CNAB 240 return: files answering a remittance written here are read, stored
// whole and settled by the database; broken files are refused with nothing stored.
#include "ZVDCOBBAN.h"
#include "ZVDREMTIT.h"
#include "ZVFCOBBAN.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// Without this, a failed comparison of QString values would not show the text in a readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A 240-character line with fields put at their positions (from 1).
struct TLinha {
    QString texto = QString(240, QLatin1Char(' '));
    // Converts the layout's position, counted from 1, to an index and overwrites as many
    // characters as v has. Poe(4, "0001") fills positions 4 to 7. The line keeps its 240
    // characters as long as the value ends by position 240, and a value longer than its field runs
    // into the next one.
    TLinha& Poe(int pos, const QString& v)
    {
        texto.replace(pos - 1, v.size(), v);
        return *this;
    }
    // Both ends are included: Zeros(200, 207) writes eight zeros.
    TLinha& Zeros(int de, int ate) { return Poe(de, QString(ate - de + 1, QLatin1Char('0'))); }
};

// Pads with zeros on the left, so Z(1, 4) is "0001". A number with more digits than n is not cut.
QString Z(qlonglong v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); }

// SetUp() writes the same number to branch 001, which is how the company in the file header is
// recognised.
const QString CnpjMatriz = QStringLiteral("61987453000148");

// The return files are built from a remittance that the program itself writes for the two seeded
// titles, so both directions of the exchange have to agree on the positions.
class RetornoCnab : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // If the database is the one the previous test used, it is torn down and set up again. The
        // fixed keys below and the expected file numbers, which start at 1, depend on starting
        // without earlier rows.
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        usado = s_banco;
        mensagens.clear();
        // Only the text is kept, without the title, and each question is answered Yes.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return int(idYes);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        // Two open titles of 100.00 and 50.10 on one account, each with a pending entry
        // instruction. The account digits 5, 6 and 7 come back in the file headers built below,
        // and the nosso números 9091 and 9092 in the records.
        Sql("UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001';"
            "INSERT INTO TD_BCO (CBANCO, NBANCO, PRXREM) VALUES ('907', 'BANCO 907', 4);"
            "INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGCRR, DIGA_C)"
            " VALUES ('001', 9071, 'B', '907', '1234', '56789', '5', '6', '7');"
            "INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, CARCCB, PREDES) VALUES ('907', 1, '1', 1, 'F');"
            "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, SIGNAT) VALUES ('001', '909001', 'CLIENTE RETORNO', '90990990909', 0);"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT)"
            " VALUES ('001', '    909001', '001', '909001', '001', 1, '001', '1', '909');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
            " ('001', '    909001', ' 1', ' 0', DATE '2027-01-10', 100.00, 'A'),"
            " ('001', '    909001', ' 2', ' 0', DATE '2027-02-10', 50.10, 'A');"
            "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, CODCCB,"
            "                    NOSNUM, DATVEN, VLRTIT, FLGEST) VALUES"
            " ('001', '    909001', '001', '    909001', ' 1', ' 0', '907', '1234', '56789', 1, '9091', DATE '2027-01-10', 100.00, 'A'),"
            " ('001', '    909002', '001', '    909001', ' 2', ' 0', '907', '1234', '56789', 1, '9092', DATE '2027-02-10', 50.10, 'A');"
            "INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, REMBCO) VALUES ('001', '    909001', 1, '01'), ('001', '    909002', 1, '01');");
        arquivo = dir.filePath(QStringLiteral("RET907.TXT"));
    }
    // The message function captures the fixture and must not outlive it.
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql)
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    // Adds up the rows of the file header, batch and record tables, so 0 proves that no part of a
    // refused file was left in any of them.
    int Guardados()
    {
        return Valor("SELECT (SELECT COUNT(*) FROM ZV_HTB) + (SELECT COUNT(*) FROM ZV_LTB) + (SELECT COUNT(*) FROM ZV_RTB)").toInt();
    }

    // The remittance of the two titles, written and confirmed; its P and Q segments.
    QStringList Remessa()
    {
        // Uses the bank, agency, account and portfolio of the seeded titles, since these choose
        // what goes into the remittance.
        TdmRemTitulo rem(nullptr, Conexao());
        TPortadorRemessa p;
        p.codbco = QStringLiteral("907");
        p.numage = QStringLiteral("1234");
        p.ctacrr = QStringLiteral("56789");
        p.codccb = 1;
        const QString nome = dir.filePath(QStringLiteral("REM907.TXT"));
        EXPECT_TRUE(rem.Exporta(p, QStringLiteral("001"), nome));
        QFile f(nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        // The file ends with a line break, so splitting gives one empty piece after the last line.
        // It is dropped to leave only real lines.
        l.removeLast();
        return l;
    }

    // The type at position 143 defaults to 2, which marks a return. The other values reappear in
    // the stored header: agency 1234, account 000000056789, 15/01/2027 10:30:00 and file number
    // 321.
    static TLinha Cabecalho(const QString& banco, const QString& documento, const QString& tipo = QStringLiteral("2"))
    {
        TLinha l;
        l.Poe(1, banco).Poe(4, QStringLiteral("0000")).Poe(8, QStringLiteral("0")).Poe(18, QStringLiteral("2"));
        // Position 71 takes two single-digit fields at once, 6 and 7, the digits seeded as DIGCRR
        // and DIGA_C.
        l.Poe(19, documento).Poe(53, QStringLiteral("01234")).Poe(58, QStringLiteral("5"));
        l.Poe(59, QStringLiteral("000000056789")).Poe(71, QStringLiteral("67")).Poe(73, QStringLiteral("TARVIX DEMO"));
        l.Poe(103, QStringLiteral("BANCO 907")).Poe(143, tipo).Poe(144, QStringLiteral("15012027")).Poe(152, QStringLiteral("103000"));
        l.Poe(158, QStringLiteral("000321")).Poe(164, QStringLiteral("084")).Poe(167, QStringLiteral("01600"));
        return l;
    }
    static TLinha CabecalhoLote(const QString& banco, int lote)
    {
        TLinha l;
        l.Poe(1, banco).Poe(4, Z(lote, 4)).Poe(8, QStringLiteral("1")).Poe(9, QStringLiteral("T")).Poe(14, QStringLiteral("042"));
        // The batch header has 15 places for the company's document, one more than the file
        // header, hence the leading zero.
        l.Poe(18, QStringLiteral("2")).Poe(19, QLatin1Char('0') + CnpjMatriz).Poe(54, QStringLiteral("01234"));
        l.Poe(59, QStringLiteral("5")).Poe(60, QStringLiteral("000000056789")).Poe(72, QStringLiteral("67"));
        // The number at position 184 is stored as SEQRET of the batch, so 00000321 is read back as
        // 321.
        l.Poe(74, QStringLiteral("TARVIX DEMO")).Poe(184, QStringLiteral("00000321")).Poe(192, QStringLiteral("15012027"));
        return l.Zeros(200, 207);
    }
    // The T segment answering a P (and Q) segment of the remittance.
    static TLinha SegmentoT(const QString& p, const QString& q, int lote, int registro, const QString& movimento)
    {
        TLinha l;
        l.Poe(1, p.mid(0, 3)).Poe(4, Z(lote, 4)).Poe(8, QStringLiteral("3")).Poe(9, Z(registro, 5)).Poe(14, QStringLiteral("T"));
        // mid() counts from 0 and Poe() from 1, so p.mid(17, 20) copies positions 18 to 37 of the
        // P segment to the same positions here.
        l.Poe(16, movimento).Poe(18, p.mid(17, 20));                 // agency .. check digits
        l.Poe(38, p.mid(37, 21));                                   // nosso número and portfolio
        // From here on the two layouts differ: the document number moves from 63 to 59, the due
        // date from 78 to 74 and the amount from 86 to 82.
        l.Poe(59, p.mid(62, 15)).Poe(74, p.mid(77, 8)).Poe(82, p.mid(85, 15));
        l.Poe(97, QStringLiteral("907")).Poe(100, QStringLiteral("01234")).Poe(105, QStringLiteral("9"));
        // The company's own identification, at 196 to 220 in P, returns at 106 to 130. This is the
        // text, such as 001/909001, by which the database finds the title.
        l.Poe(106, p.mid(195, 25)).Poe(131, QStringLiteral("09")).Poe(133, QStringLiteral("1"));
        // The payer's document and name come from the Q segment. The charge and the occurrence
        // reasons are zeros, so the record is not counted as a rejection.
        l.Poe(134, q.mid(18, 15)).Poe(149, q.mid(33, 40)).Zeros(199, 213).Zeros(214, 223);
        return l;
    }
    // pago is in cents: 10000 stands for 100.00.
    static TLinha SegmentoU(const QString& banco, int lote, int registro, const QString& movimento, qlonglong pago)
    {
        TLinha l;
        l.Poe(1, banco).Poe(4, Z(lote, 4)).Poe(8, QStringLiteral("3")).Poe(9, Z(registro, 5)).Poe(14, QStringLiteral("U"));
        // The zeros must be written first, since the two amounts lie inside the range 18 to 137
        // and would be wiped out otherwise.
        l.Poe(16, movimento).Zeros(18, 137).Poe(78, Z(pago, 15)).Poe(93, Z(pago, 15));
        // The date at 138 is the occurrence and the one at 146 the credit. They differ by a day on
        // purpose of the check: the settled instalment must carry the first, 20/01/2027.
        l.Poe(138, QStringLiteral("20012027")).Poe(146, QStringLiteral("21012027")).Poe(154, QStringLiteral("0000"));
        return l.Zeros(166, 180).Zeros(211, 213);
    }
    // registros counts the batch header and this trailer as well: four segments give 6.
    static TLinha TrailerLote(const QString& banco, int lote, int registros)
    {
        TLinha l;
        l.Poe(1, banco).Poe(4, Z(lote, 4)).Poe(8, QStringLiteral("5")).Poe(18, Z(registros, 6));
        return l.Zeros(24, 115);
    }
    // registros counts every line of the file, both file lines included: 6 in the batch and 2
    // around it give 8.
    static TLinha TrailerArquivo(const QString& banco, int lotes, int registros)
    {
        TLinha l;
        l.Poe(1, banco).Poe(4, QStringLiteral("9999")).Poe(8, QStringLiteral("9")).Poe(18, Z(lotes, 6)).Poe(24, Z(registros, 6));
        return l.Zeros(30, 35);
    }

    // A whole return answering the remittance: the first title paid, the second's entry confirmed.
    QStringList RetornoDaRemessa(const QStringList& remessa)
    {
        QStringList p, q;
        // Detail lines have 3 at position 8, and the letter at position 14 tells the segment. P
        // and Q are kept in file order, so equal indexes belong to the same title.
        for (const QString& l : remessa) {
            if (l.mid(7, 1) == QLatin1String("3") && l.mid(13, 1) == QLatin1String("P"))
                p << l;
            if (l.mid(7, 1) == QLatin1String("3") && l.mid(13, 1) == QLatin1String("Q"))
                q << l;
        }
        EXPECT_EQ(p.size(), 2);
        // The tests below change lines by their index in this list: 0 file header, 1 batch header,
        // 2 and 3 the T and U of the paid title, 4 and 5 those of the confirmed one, 6 batch
        // trailer, 7 file trailer.
        return {Cabecalho(QStringLiteral("907"), CnpjMatriz).texto,
                CabecalhoLote(QStringLiteral("907"), 1).texto,
                SegmentoT(p[0], q[0], 1, 1, QStringLiteral("06")).texto,
                SegmentoU(QStringLiteral("907"), 1, 2, QStringLiteral("06"), 10000).texto,
                SegmentoT(p[1], q[1], 1, 3, QStringLiteral("02")).texto,
                SegmentoU(QStringLiteral("907"), 1, 4, QStringLiteral("02"), 0).texto,
                TrailerLote(QStringLiteral("907"), 1, 6).texto,
                TrailerArquivo(QStringLiteral("907"), 1, 8).texto};
    }
    void Escreve(const QStringList& linhas)
    {
        // Each call replaces the whole file. Latin-1 gives one byte per character, so a line of
        // 240 characters is also 240 bytes long before its line break.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& l : linhas)
            f.write(l.toLatin1() + "\r\n");
    }

    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString arquivo;
    QStringList mensagens;
};

} // namespace

TEST_F(RetornoCnab, RetornoDaRemessaLidoPelaJanelaLiquidaOTitulo)
{
    const QStringList retorno = RetornoDaRemessa(Remessa());
    Escreve(retorno);
    // The window takes its last path from a section named after the form and the user, here JOAO,
    // so the entry has to exist before the window is made.
    TIniFile(ObtemArquivoIni()).WriteString(QStringLiteral("_frmCobBanJOAO"), QStringLiteral("ArqRet"), arquivo);
    auto* janela = new TfrmCobBan(nullptr, Conexao());
    janela->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->ComboArq->text(), arquivo);
    // The click below would do nothing on a disabled button, so the test stops here if the
    // remembered file did not enable reading.
    ASSERT_TRUE(janela->buLer->isEnabled());
    mensagens.clear();
    janela->buLer->click();
    EXPECT_EQ(mensagens, QStringList{"Processo encerrado com êxito.\r - Encontradas 0 inconsistências neste arquivo.\r"
                                     " - Encontrados 0 registros rejeitados pelo banco."});
    // Leaving with Esc keeps the path typed last.
    janela->ComboArq->setText(dir.filePath(QStringLiteral("OUTRO.TXT")));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the window itself, whatever control has the focus.
    QApplication::sendEvent(janela, &esc);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString(QStringLiteral("_frmCobBanJOAO"), QStringLiteral("ArqRet"), QString()),
              dir.filePath(QStringLiteral("OUTRO.TXT")));
    // Esc only hid the window, so the test still owns it and deletes it.
    delete janela;

    // Compares the stored header with the values put in by Cabecalho() and TrailerArquivo(). The
    // agency has lost its leading zero, while the account keeps all twelve digits.
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || SEQUEN || '|' || CBANCO || '|' || CODAGE || '|' || COD_CC || '|' || TIPENV"
                    " || '|' || TO_CHAR(DATGER, 'DD/MM/YYYY HH24:MI:SS') || '|' || CODARQ || '|' || QTDLOT || '|' || QTDREG FROM ZV_HTB")
                  .toString(),
              QStringLiteral("001|         1|907|1234|000000056789|2|15/01/2027 10:30:00|321|1|8"));
    // The 6 comes from the batch trailer and the 321 from the batch header, so one row joins both
    // lines.
    EXPECT_EQ(Valor("SELECT SEQARQ || '|' || CODLOT || '|' || QTDREG || '|' || SEQRET FROM ZV_LTB").toString(),
              QStringLiteral("         1|1|6|321"));
    // Four detail lines give two rows, numbered 1 and 3 after their T segments; each U adds its
    // paid amount to the row of the T before it. The dash at the end means no error code.
    EXPECT_EQ(Valor("SELECT string_agg(SEQREG || ':' || CODMOV || ':' || IDEEMP || ':' || NOSNUM || ':' || VLRTIT || ':'"
                    " || COALESCE(VLRPAG::text, '-') || ':' || FLGEST || ':' || COALESCE(CODERR::text, '-'), ' ' ORDER BY SEQREG)"
                    " FROM ZV_RTB")
                  .toString(),
              QStringLiteral("1:6:001/909001:0000009091:100.00:100.00:P:- "
                             "3:2:001/909002:0000009092:50.10:0.00:P:-"));
    // The paid title and its instalment are settled; the confirmed entry changes nothing.
    EXPECT_EQ(Valor("SELECT string_agg(FLGEST, '' ORDER BY SEQUEN) FROM ZV_TIT WHERE SEQUEN LIKE '%909%'").toString(),
              QStringLiteral("PA"));
    // The payment date is that of the occurrence, 20/01/2027, and not the credit date one day
    // later.
    EXPECT_EQ(Valor("SELECT FLGEST || VLRPGT || TO_CHAR(PAGAME, 'DDMMYYYY') FROM ZV_REC WHERE SEQUEN = '    909001'"
                    " AND NUMPAR = ' 1'")
                  .toString(),
              QStringLiteral("P100.0020012027"));
    // Movement 02 only confirms the entry, so the second instalment stays open.
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_REC WHERE SEQUEN = '    909001' AND NUMPAR = ' 2'").toString(), QStringLiteral("A"));

    // The same answer again is a second file (its own number); its payment finds the title paid.
    TdmCobBan dm(nullptr, Conexao());
    mensagens.clear();
    // Reading the same file twice is not refused: the import succeeds and the header takes the
    // next number.
    EXPECT_TRUE(dm.Importa(arquivo));
    EXPECT_EQ(Valor("SELECT string_agg(TRIM(SEQUEN), ',' ORDER BY SEQUEN) FROM ZV_HTB").toString(), QStringLiteral("1,2"));
}

// Broken files: each stops with its message (or the cancellation with its line) and stores nothing.
TEST_F(RetornoCnab, ArquivosComProblemasNaoGuardamNada)
{
    const QStringList remessa = Remessa();
    const QStringList bom = RetornoDaRemessa(remessa);
    // Gives a copy of the good file with one field overwritten, so each case differs from it in a
    // single place. linha counts from 0, pos from 1.
    const auto troca = [&](int linha, int pos, const QString& v) {
        QStringList l = bom;
        TLinha t{l[linha]};
        l[linha] = t.Poe(pos, v).texto;
        return l;
    };
    QStringList curta = bom, longa = bom, semTrailer = bom, loteAberto = bom, doisCabecalhos = bom, tipo = bom;
    // One character less and one more than 240 on the same line, to test the length check from
    // both sides.
    curta[3].chop(1);
    longa[3] += QLatin1Char(' ');
    semTrailer.removeLast();
    loteAberto.removeAt(6);
    // Once the batch trailer is gone the file has 7 lines. The count is corrected so that the
    // missing batch closing is the only thing wrong.
    loteAberto.last() = TrailerArquivo(QStringLiteral("907"), 1, 7).texto;
    doisCabecalhos.insert(1, bom[0]);
    // 7 is none of the line types used by the good file, which has 0, 1, 3, 5 and 9.
    tipo[3] = TLinha{tipo[3]}.Poe(8, QStringLiteral("7")).texto;
    const QString cancelado = QStringLiteral("Processo cancelado com problemas. Linha: ");
    const QString incompleto = QStringLiteral("Arquivo de retorno incompleto: termina sem o fechamento do lote ou do arquivo. "
                                              "Nada foi gravado.");
    // Only the start of the message is compared, because some of them go on with details of the
    // error.
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString inicio;
    } casos[] = {
        {"linha de 239", curta, "Tamanho da linha inválido!"},
        {"linha de 241", longa, "Tamanho da linha inválido!"},
        {"remessa oferecida como retorno", remessa, "Este arquivo não é retorno de CNAB!"},
        {"CNPJ desconhecido", troca(0, 19, QStringLiteral("11111111000191")), "Empresa não cadastrada"},
        {"dois cabeçalhos", doisCabecalhos, "Problemas com o Arquivo. Há dois cabeçalhos de arquivo nele."},
        {"tipo de linha", tipo, "Tipo de linha inválido!"},
        {"registros do lote", troca(6, 18, QStringLiteral("000005")),
         "A informação do número número de registros de um determinado lote é inválido."},
        {"número de lotes", troca(7, 18, QStringLiteral("000002")), "Informação de número de lotes não é verdadeira!"},
        {"número de registros", troca(7, 24, QStringLiteral("000009")), "Informação de número de registros não é verdadeira!"},
        {"X no dígito da agência", troca(2, 23, QStringLiteral("X")), cancelado + "3. Erro:"},
        {"vencimento em branco", troca(2, 74, QStringLiteral("        ")), cancelado + "3. Erro:"},
        {"data inválida", troca(3, 138, QStringLiteral("31022027")), cancelado + "4. Erro:"},
        {"hora de geração inválida", troca(0, 152, QStringLiteral("256100")), cancelado + "1. Erro:"},
        {"arquivo cortado", semTrailer, incompleto},
        // Refused by the database after the paying record was stored: all of it goes back.
        {"registro repetido", troca(4, 9, QStringLiteral("00001")), cancelado},
        {"lote sem fechamento", loteAberto, incompleto},
    };
    // The same data module reads all the files, so a refused one must also leave nothing in memory
    // that would disturb the next.
    TdmCobBan dm(nullptr, Conexao());
    for (const Caso& c : casos) {
        Escreve(c.linhas);
        mensagens.clear();
        EXPECT_FALSE(dm.Importa(arquivo)) << c.nome;
        // Must be fatal, since the next line reads the first message. Exactly one also means that
        // a problem is not reported twice.
        ASSERT_EQ(mensagens.size(), 1) << c.nome;
        EXPECT_TRUE(mensagens[0].startsWith(c.inicio)) << c.nome << ": " << mensagens[0].toStdString();
        EXPECT_EQ(Guardados(), 0) << c.nome;
    }
    // No title may be left paid by a file that failed, including the one where the payment had
    // already been processed when a later record was refused.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_TIT WHERE FLGEST = 'P' AND SEQUEN LIKE '%909%'").toInt(), 0);

    // An empty file (blank lines only) stores nothing and reports zeros.
    Escreve({QString(), QStringLiteral("   ")});
    mensagens.clear();
    // Blank lines are skipped and not measured against the 240 characters, so the import counts as
    // successful.
    EXPECT_TRUE(dm.Importa(arquivo));
    EXPECT_EQ(mensagens, QStringList{"Processo encerrado com êxito.\r - Encontradas 0 inconsistências neste arquivo.\r"
                                     " - Encontrados 0 registros rejeitados pelo banco."});
    EXPECT_EQ(Guardados(), 0);
    // A path that does not exist does nothing.
    mensagens.clear();
    // Returns false without a message, unlike the broken files above, which explain themselves.
    EXPECT_FALSE(dm.Importa(dir.filePath(QStringLiteral("NAOEXISTE.TXT"))));
    EXPECT_TRUE(mensagens.isEmpty());
    // A record naming no title is stored with its error and counted in the closing message.
    Escreve(troca(2, 106, QStringLiteral("001/909999               ")));
    mensagens.clear();
    EXPECT_TRUE(dm.Importa(arquivo));
    // The import still succeeds: an unknown title is an inconsistency of one record and does not
    // undo the file.
    EXPECT_EQ(mensagens, QStringList{"Processo encerrado com êxito.\r - Encontradas 1 inconsistências neste arquivo.\r"
                                     " - Encontrados 0 registros rejeitados pelo banco."});
}

// How single fields read: the identification, DIGACC, dates of eight zeros and the blank
// payer-occurrence date, the rejections counted from the occurrence reasons.
TEST_F(RetornoCnab, LeiturasDosCampos)
{
    const QStringList remessa = Remessa();
    const QStringList bom = RetornoDaRemessa(remessa);
    // valor is placed at pos on the first T segment and esperado is what coluna must hold
    // afterwards, with "-" for null. Two prefixes are dropped: 8001/123 and X001/123 both read as
    // 001/123. A blank DIGACC becomes null, but a blank DIGA_C becomes 0.
    struct Caso {
        const char* nome;
        int pos;
        QString valor;
        QString coluna, esperado;
    } casos[] = {
        {"8 antes da filial", 106, "8001/123                 ", "IDEEMP", "001/123"},
        {"X antes da filial", 106, "X001/123                 ", "IDEEMP", "001/123"},
        {"identificação própria", 106, "001/123                  ", "IDEEMP", "001/123"},
        {"sem identificação", 106, QString(25, QLatin1Char(' ')), "IDEEMP", "Nao gerado pelo trvx"},
        {"DIGACC X", 105, "X", "DIGACC", "-"},
        {"DIGACC em branco", 105, " ", "DIGACC", "-"},
        {"DIGACC 4", 105, "4", "DIGACC", "4"},
        {"vencimento zerado", 74, "00000000", "DATVEN", "-"},
        {"DIGA_C em branco", 37, " ", "DIGA_C", "0"},
    };
    for (const Caso& c : casos) {
        // A new data module and new counters for each case, so no record or open batch is carried
        // over.
        TdmCobBan dm(nullptr, Conexao());
        TContadoresRetorno k;
        // The file header and the batch header go in first, so the T segment is read in its proper
        // place within an open batch.
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(dm.ProcessaLinhaRetorno(bom[i], k), QString()) << c.nome;
        ASSERT_EQ(dm.ProcessaLinhaRetorno(TLinha{bom[2]}.Poe(c.pos, c.valor).texto, k), QString()) << c.nome;
        // Looks at the record as read from the line, before the database has any part in it.
        const QVariant v = dm.Registros().last().value(c.coluna);
        EXPECT_EQ(v.isNull() ? QStringLiteral("-") : v.toString(), c.esperado) << c.nome;
    }
    // Segment U: DATO_S blank is empty, eight zeros empty; rejections counted per T.
    TdmCobBan dm(nullptr, Conexao());
    TContadoresRetorno k;
    for (int i = 0; i < 2; ++i)
        dm.ProcessaLinhaRetorno(bom[i], k);
    // The reasons field holds several characters other than zeros, yet the record must count as
    // one rejection.
    EXPECT_EQ(dm.ProcessaLinhaRetorno(TLinha{bom[2]}.Poe(214, QStringLiteral("0000000A01")).texto, k), QString());
    // The U segment is merged into the record of the T before it, so last() is still the same
    // record.
    EXPECT_EQ(dm.ProcessaLinhaRetorno(TLinha{bom[3]}.Poe(158, QStringLiteral("00000000")).Poe(146, QStringLiteral("00000000")).texto, k),
              QString());
    EXPECT_TRUE(dm.Registros().last().value(QStringLiteral("DATO_S")).isNull());
    EXPECT_TRUE(dm.Registros().last().value(QStringLiteral("DATCRE")).isNull());
    // The amount was written as 10000 cents and is read with two decimals.
    EXPECT_EQ(dm.Registros().last().value(QStringLiteral("VLRPAG")).toDouble(), 100.0);
    EXPECT_EQ(k.rejeitados, 1);
}

// The fields of banks 341 and 001 where their layouts differ.
TEST_F(RetornoCnab, VariantesDosBancos341E001)
{
    TdmCobBan dm(nullptr, Conexao());
    TContadoresRetorno k;
    // Opens the file by hand, so a single detail line can be read without a header before it.
    k.cabecalhoAberto = true;
    TLinha t;
    t.Poe(1, QStringLiteral("341")).Poe(4, QStringLiteral("0001")).Poe(8, QStringLiteral("3")).Poe(9, QStringLiteral("00001"));
    // For this bank the agency stands at 19 and a five-digit account at 31, unlike the general
    // layout built by SegmentoT().
    t.Poe(14, QStringLiteral("T")).Poe(16, QStringLiteral("06")).Poe(18, QStringLiteral("0")).Poe(19, QStringLiteral("0057"));
    t.Poe(24, QStringLiteral("0000000")).Poe(31, QStringLiteral("01234"));
    t.Poe(37, QStringLiteral("7")).Poe(38, QStringLiteral("109")).Poe(41, QStringLiteral("    12345"));
    t.Poe(59, QStringLiteral("DOC341    ")).Poe(74, QStringLiteral("10012027")).Poe(82, Z(18000, 15));
    t.Poe(100, QStringLiteral("00057")).Poe(106, QStringLiteral("001/901104")).Poe(133, QStringLiteral("1"));
    t.Poe(134, QStringLiteral("000090110290110")).Poe(149, QStringLiteral("CARLOS NUNES")).Zeros(199, 213).Zeros(214, 221);
    ASSERT_EQ(dm.ProcessaLinhaRetorno(t.texto, k), QString());
    const QVariantMap r = dm.Registros().last();
    // The agency is read as a number, 0057 giving 57, while the account stays text and keeps its
    // leading zero.
    EXPECT_EQ(r.value(QStringLiteral("CODAGE")).toInt(), 57);
    EXPECT_EQ(r.value(QStringLiteral("COD_CC")).toString(), QStringLiteral("01234"));
    // The nine characters were four blanks and 12345; the blanks come out as zeros.
    EXPECT_EQ(r.value(QStringLiteral("NOSNUM")).toString(), QStringLiteral("000012345"));
    EXPECT_EQ(r.value(QStringLiteral("CARTEI")).toInt(), 109);
    EXPECT_EQ(r.value(QStringLiteral("NUMDOC")).toString(), QStringLiteral("DOC341"));
    // These columns must be missing from the record altogether and not merely null, because this
    // layout does not supply them.
    EXPECT_FALSE(r.contains(QStringLiteral("DIGAGE")));
    EXPECT_FALSE(r.contains(QStringLiteral("BCOCOB")));
    // The reasons field is eight characters wide here, against the ten used for bank 907.
    EXPECT_EQ(r.value(QStringLiteral("MOTOCO")).toString(), QStringLiteral("00000000"));
    // 18000 in the line is an amount in cents, so it reads as 180.00.
    EXPECT_EQ(r.value(QStringLiteral("VLRTIT")).toDouble(), 180.0);

    // Bank 001: the batch totals over 17 characters, stored as read.
    TdmCobBan bb(nullptr, Conexao());
    TContadoresRetorno c;
    c.cabecalhoAberto = true;
    // The trailer completes the batch opened by the header, so the header has to be read first.
    ASSERT_EQ(bb.ProcessaLinhaRetorno(CabecalhoLote(QStringLiteral("001"), 1).texto, c), QString());
    TLinha tr = TrailerLote(QStringLiteral("001"), 1, 2);
    // Seventeen characters fill positions 30 to 46 and 99 to 115. The totals are kept as written,
    // 12345 and 77, with no division into cents.
    tr.Poe(30, QStringLiteral("00000000000012345")).Poe(99, QStringLiteral("00000000000000077"));
    ASSERT_EQ(bb.ProcessaLinhaRetorno(tr.texto, c), QString());
    EXPECT_EQ(bb.Lotes().last().value(QStringLiteral("VLRTCS")).toLongLong(), 12345);
    EXPECT_EQ(bb.Lotes().last().value(QStringLiteral("VLRTCD")).toLongLong(), 77);
    // Another bank reads 15 characters: the same field gives the leading 15 digits.
    TdmCobBan outro(nullptr, Conexao());
    TContadoresRetorno o;
    ASSERT_EQ(outro.ProcessaLinhaRetorno(CabecalhoLote(QStringLiteral("237"), 1).texto, o), QString());
    TLinha t237 = TrailerLote(QStringLiteral("237"), 1, 2);
    // The text is twelve zeros and 12345. Its first 15 characters are twelve zeros and 123, so the
    // last two digits fall outside the field.
    t237.Poe(30, QStringLiteral("00000000000012345"));
    ASSERT_EQ(outro.ProcessaLinhaRetorno(t237.texto, o), QString());
    EXPECT_EQ(outro.Lotes().last().value(QStringLiteral("VLRTCS")).toLongLong(), 123);
}

// A payment settled by the return counts in the customer's ledger as a receipt does: the whole
// instalment is credited, the discount or the charges go with it (VLRDES, paid less instalment).
TEST_F(RetornoCnab, LiquidacaoPeloRetornoNoRazao)
{
    // The records inserted below name this file in SEQARQ, so its header must exist first.
    Sql("INSERT INTO ZV_HTB (CODFIL, SEQUEN) VALUES ('001', '      9092');");
    // The balance is that of the customer's latest ledger row. TO_CHAR fixes the two decimals, so
    // it can be compared as text.
    const auto saldo = [] {
        return Valor("SELECT TO_CHAR(VLRSAL, 'FM9999990.00') FROM ZV_RZR WHERE FILCLI = '001' AND CODCLI = '909001' ORDER BY SEQUEN DESC LIMIT 1").toString();
    };
    // Both seeded instalments are owed before any payment: 100.00 + 50.10.
    ASSERT_EQ(saldo(), QStringLiteral("150.10"));
    // In the first case 97.00 is paid with 3.00 of discount: VLRDES is 97.00 - 100.00 = -3.00, and
    // the whole 100.00 is credited, leaving 50.10. In the second no paid amount is given, so 50.10
    // + 2.00 = 52.10 counts as paid, and crediting 50.10 brings the balance to 0.00.
    struct Caso {
        const char* nome;
        QString ideemp, pago, acrescimo, desconto, parcela, esperado, saldo;
    } casos[] = {
        {"pago com desconto", "001/909001", "97.00", "0", "3.00", " 1", "P|97.00|-3.00", "50.10"},
        {"sem valor pago, com acréscimo", "001/909002", "0", "2.00", "0", " 2", "P|52.10|2.00", "0.00"},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        // The insert alone settles the instalment: movement 6 is processed by the database as the
        // record is stored, with no import running.
        Sql(QStringLiteral("INSERT INTO ZV_RTB (CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, CODMOV, IDEEMP, VLRPAG, ACRESC, VLRDES,"
                           " DATOCO) VALUES ('001', '      9092', 907, 1, %1, 6, '%2', %3, %4, %5, DATE '2027-01-20')")
                .arg(++seq)
                .arg(c.ideemp, c.pago, c.acrescimo, c.desconto));
        EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST || '|' || VLRPGT || '|' || VLRDES FROM ZV_REC"
                                       " WHERE SEQUEN = '    909001' AND NUMPAR = '%1'")
                            .arg(c.parcela))
                      .toString(),
                  c.esperado)
            << c.nome;
        // The balance runs on from one case to the next, so their order matters.
        EXPECT_EQ(saldo(), c.saldo) << c.nome;
    }
}

// The database's processing of stored title records: the match and the error of each case.
TEST_F(RetornoCnab, ProcessamentoDosRegistrosNoBanco)
{
    Sql("INSERT INTO ZV_HTB (CODFIL, SEQUEN) VALUES ('001', '      9090');");
    // estado joins FLGEST with the error code, or a dash when there is none: "P-" is processed and
    // "E5" is error 5. An empty document or due date is stored as null and a value of 0 is not
    // compared, so each failing case shows only its own difference.
    struct Caso {
        const char* nome;
        QString ideemp, nosnum, doccli, valor, vencimento, estado;
    } casos[] = {
        {"pela identificação", "001/909001", "9091", "90990990909", "100.00", "2027-01-10", "P-"},
        {"filial e código inexistentes", "001/909999", "9091", "", "0", "", "E1"},
        {"nosso número inexistente", "Nao gerado pelo trvx", "77777", "", "0", "", "E2"},
        {"pelo nosso número", "Nao gerado pelo trvx", "0000009092", "", "50.10", "", "P-"},
        {"nosso número diferente", "001/909001", "9099", "", "0", "", "E3"},
        {"documento diferente", "001/909001", "9091", "11111111111", "0", "", "E4"},
        {"valor diferente", "001/909001", "9091", "", "99.99", "", "E5"},
        {"vencimento diferente", "001/909001", "9091", "", "0", "2027-01-11", "E6"},
    };
    int seq = 0;
    for (const Caso& c : casos) {
        // Used as the record number, so each case has its own row and can be read back by it.
        ++seq;
        // Movement 2 confirms an entry and settles nothing, which lets several cases use title
        // 909001 without changing it for the next.
        Sql(QStringLiteral("INSERT INTO ZV_RTB (CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, CODMOV, CODAGE, COD_CC, IDEEMP, NOSNUM,"
                           " DOCCLI, VLRTIT, DATVEN) VALUES ('001', '      9090', 907, 1, %1, 2, 1234, '000000056789', '%2', '%3',"
                           " NULLIF('%4', ''), %5, NULLIF('%6', '')::timestamp)")
                .arg(seq)
                .arg(c.ideemp, c.nosnum, c.doccli, c.valor, c.vencimento));
        EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST || COALESCE(CODERR::text, '-') FROM ZV_RTB WHERE SEQREG = %1").arg(seq)).toString(),
                  c.estado)
            << c.nome;
    }
    // Record 4 carries no identification. The zero-filled 0000009092 must have led to the title
    // whose stored number is 9092.
    EXPECT_EQ(Valor("SELECT TITSEQ FROM ZV_RTB WHERE SEQREG = 4").toString(), QStringLiteral("    909002"));
    // Processed here applies to the return record; the titles themselves must not have become
    // paid.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_TIT WHERE FLGEST = 'P' AND SEQUEN LIKE '%909%'").toInt(), 0);
}
