#include <sys/stat.h>
#include <unistd.h>
#include "ZVUArquivoInteiro.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "ZVTesteFundacao.h"

#include <gtest/gtest.h>

namespace {
QString Le(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
// Points the temporary folder at a fresh folder for one test.
struct PastaTemporariaPropria {
    QTemporaryDir dir;
    QByteArray antes = qgetenv("TMPDIR");
    PastaTemporariaPropria() { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~PastaTemporariaPropria() { qputenv("TMPDIR", antes); }
    // The folder of this OS user inside the temporary folder.
    QString Caminho() const { return dir.path() + QStringLiteral("/tarvix-%1/").arg(geteuid()); }
};
} // namespace

TEST(Textos, PreenchimentoEZeros)
{
    EXPECT_EQ(PreencheEsquerda(" 12 ", ' ', 6), "    12");
    EXPECT_EQ(PreencheEsquerda("1234567", ' ', 3), "1234567");
    EXPECT_EQ(PreencheEsquerda("", '0', 3), "000");
    EXPECT_EQ(PreencheEsquerda("\t7\r\n", '0', 3), "007");
    EXPECT_EQ(PreencheEsquerda("ação", '*', 6), "**ação");
    EXPECT_EQ(PreencheEsquerda("12", ' ', -4), "12");
    EXPECT_EQ(PreencheDireita(" ab ", '.', 5), "ab...");
    EXPECT_EQ(PreencheDireita("abcdef", '.', 3), "abcdef");
    EXPECT_EQ(PreencheZeros(42, 5), "00042");
    EXPECT_EQ(PreencheZeros(-5, 4), "00-5");
    EXPECT_EQ(PreencheZeros(12345, 2), "12345");
    struct {
        const char* de;
        const char* para;
    } zeros[] = {{"000", "0"}, {"0012", "12"}, {"", ""}, {"00a", "a"}, {"100", "100"}};
    for (auto z : zeros)
        EXPECT_EQ(RemoveZerosEsquerda(z.de), z.para) << z.de;
}

TEST(Textos, LimpezaAcentosESubstituicao)
{
    EXPECT_EQ(ExtraiAlfanumericos("12.345.678/0001-90 Ção!"), "12345678000190o");
    EXPECT_EQ(RemoveAcentos("Ação É ÜñÝ d'água"), "Acao E UñÝ d''agua");
    const QString longo = QString(300, QChar(0xE1));
    EXPECT_EQ(RemoveAcentos(longo), QString(300, 'a'));
    EXPECT_EQ(SubstituiTexto("aXbxc", "x", "yy", true), "ayybyyc");
    EXPECT_EQ(SubstituiTexto("aXbxc", "x", "yy", false), "aXbyyc");
    EXPECT_EQ(SubstituiTexto("aaa", "a", "aa", false), "aaaaaa"); // continues after the inserted text
    EXPECT_EQ(SubstituiTexto("abc", "", "z", false), "abc");
    EXPECT_TRUE(ContemSoDigitos(""));
    EXPECT_TRUE(ContemSoDigitos("0123"));
    EXPECT_FALSE(ContemSoDigitos("12 3"));
    EXPECT_FALSE(ContemSoDigitos("١٢")); // other scripts' digits are not 0-9
    EXPECT_EQ(RemoveMascara("(11) 9876-5432", "(99) 9999-9999;0"), "1198765432");
    EXPECT_EQ(RemoveMascara("abc-1", "AAA-9"), "abc1");
    EXPECT_EQ(RemoveMascara("abc-1", "###"), "");
}

TEST(Textos, LocalizacaoParaFrenteEParaTras)
{
    struct Caso {
        const char* texto;
        const char* sub;
        int inicio;
        int esperado;
    } casos[] = {
        {"abcabc", "bc", 1, 2}, {"abcabc", "bc", 3, 5}, {"abcabc", "bc", 6, 0}, {"abcabc", "bc", 99, 0},
        {"abcabc", "bc", 0, 5}, {"abcabc", "bc", -1, 5}, {"abcabc", "bc", -2, 2}, {"abcabc", "zz", 0, 0},
        {"abc", "", 1, 0}, {"", "a", 0, 0}, {"ab", "abc", 0, 0}, {"abcabc", "bc", -40, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LocalizaTextoDesde(c.texto, c.sub, c.inicio), c.esperado) << c.texto << " " << c.sub << " " << c.inicio;
    EXPECT_EQ(LocalizaTexto("abcabc", "ca"), 3);
    EXPECT_EQ(LocalizaTexto("abc", ""), 0);
    EXPECT_EQ(LocalizaOcorrencia("a;b;c;d", ";", 1, 2), 4);
    EXPECT_EQ(LocalizaOcorrencia("a;b;c;d", ";", 1, 4), 0);
    EXPECT_EQ(LocalizaOcorrencia("a;b;c;d", ";", 0, 1), 6);
    EXPECT_EQ(LocalizaOcorrencia("a;b;c;d", ";", 0, 3), 2);
    EXPECT_EQ(LocalizaOcorrencia("a;b;c;d", ";", 0, 4), 0);
    EXPECT_EQ(LocalizaOcorrencia("aaa", "aa", 1, 2), 2);
    EXPECT_EQ(LocalizaOcorrencia("abc", "b", 1, 0), 0);
}

TEST(Textos, ComentariosNoInicioDoSql)
{
    EXPECT_EQ(RemoveComentariosSql("-- cabeçalho\r\n\r\n/* nota */ SELECT 1\r\nFROM DUAL"), "SELECT 1\r\nFROM DUAL\r\n");
    EXPECT_EQ(RemoveComentariosSql("/* sem fim\nSELECT 2\n"), " sem fim\r\nSELECT 2\r\n");
    EXPECT_EQ(RemoveComentariosSql("SELECT 3 -- fim\n-- outro"), "SELECT 3 -- fim\r\n-- outro\r\n");
    EXPECT_EQ(RemoveComentariosSql("--\n\n  \n"), "");
    EXPECT_EQ(RemoveComentariosSql("/**/"), "");
}

TEST(Similaridade, DistanciaESimilaridade)
{
    struct Caso {
        const char* a;
        const char* b;
        int distancia;
    } casos[] = {
        {"", "", 0}, {"abc", "", 3}, {"", "abc", 3}, {"ab", "ba", 1}, {"kitten", "sitting", 3},
        {"abcdef", "abcxef", 1}, {"casa", "casas", 1}, {"abc", "abc", 0}, {"abcd", "acbd", 1}, {"flaw", "lawn", 2},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DistanciaEdicao(c.a, c.b), c.distancia) << c.a << " " << c.b;
        EXPECT_EQ(DistanciaEdicao(c.b, c.a), c.distancia) << c.b << " " << c.a;
    }
    EXPECT_DOUBLE_EQ(CalculaSimilaridade("", "", false, false), 1.0);
    EXPECT_DOUBLE_EQ(CalculaSimilaridade("ab", "ba", false, false), 0.5);
    EXPECT_DOUBLE_EQ(CalculaSimilaridade("Ação", "acao", true, true), 1.0);
    EXPECT_DOUBLE_EQ(CalculaSimilaridade("Ação", "acao", false, false), 0.25);
    EXPECT_DOUBLE_EQ(CalculaSimilaridade("ABC", "abc", true, false), 1.0);
    EXPECT_EQ(MenorDeTres(3, -1, 2), -1);
}

TEST(Numeros, ConversoesDeTexto)
{
    EXPECT_EQ(TextoParaInteiro(""), 0);
    EXPECT_EQ(TextoParaInteiroPadrao("", 7), 7);
    EXPECT_EQ(TextoParaInteiro(" 42"), 42);
    EXPECT_EQ(TextoParaInteiro("-3"), -3);
    EXPECT_EQ(TextoParaInt64("9000000000"), 9000000000LL);
    for (const char* ruim : {"12a", "abc", " ", "9000000000", "1,5", "ção"})
        EXPECT_THROW(TextoParaInteiro(ruim), EConvertError) << ruim;
    EXPECT_THROW(TextoParaInt64("99999999999999999999"), EConvertError);
    EXPECT_DOUBLE_EQ(MaiorValor(-1, 2.5), 2.5);
    EXPECT_EQ(EscolheTexto(false, "a", "b"), "b");
    EXPECT_EQ(CondicaoInteiro(true, 1, 2), 1);
}

TEST(Numeros, FormatoDeExibicao)
{
    EXPECT_EQ(MontaFormatoNumerico(7, 0, false, 0), "##,###,#0");
    EXPECT_EQ(MontaFormatoNumerico(5, 2, false, 0), "###,#0.#0");
    EXPECT_EQ(MontaFormatoNumerico(5, 2, false, 4), "###,#0.#0##");
    EXPECT_EQ(MontaFormatoNumerico(1, 1, true, 0), "0.0;-0.0");
    EXPECT_EQ(MontaFormatoNumerico(0, 2, true, 4), "");
}

TEST(Datas, TextoParaDataHoraEPeriodo)
{
    EXPECT_EQ(TextoParaDataHora("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(TextoParaDataHora("2024-03-05T13:14:15"), QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15)));
    EXPECT_FALSE(TextoParaDataHora("   ").isValid());
    for (const char* ruim : {"2024-3-5", "2024-13-01", "abcd-ef-gh", "2024-02-30", "2024-03-05 25:00:00"})
        EXPECT_THROW(TextoParaDataHora(ruim), EConvertError) << ruim;
    EXPECT_EQ(MontaPeriodoSql("P.DATEMI", QDate(2024, 1, 2), QDate(2024, 1, 31)),
              "P.DATEMI BETWEEN TO_DATE('02/01/2024 00:00:00','DD/MM/YYYY HH24:MI:SS') AND "
              "TO_DATE('31/01/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')");
    EXPECT_EQ(ObtemAno(QDateTime(QDate(2024, 3, 5), QTime())), 2024);
    EXPECT_THROW(MontaPeriodoSql("D", QDate(), QDate(2024, 1, 1)), TZelvarException);
}

TEST(Documentos, CpfCnpjEPlaca)
{
    const QString cpfErro = "CPF inválido! Aceitar com erro?";
    const QString cnpjErro = "CNPJ inválido! Aceitar com erro?";
    struct Caso {
        const char* texto;
        bool valido;
    } cpfs[] = {
        {"", true}, {"   ", true}, {"52998224725", true}, {"11111111111", true}, {"52998224726", false},
        {"529.982.247-25", false}, {"5299822472", false}, {"000", false}, {"529982247250", false}, {"abcdefghijk", false},
        {"5299822472a", false}, {"52998224725   ", true}, {" 52998224725", false}, {"abc00000000", false},
        {"00000000000", true}, {"12345670916", true}, {"1234567 916", false},
    };
    for (const auto& c : cpfs)
        EXPECT_EQ(ValidaCpf(c.texto), c.valido ? QString() : cpfErro) << c.texto;
    Caso cnpjs[] = {
        {"", true}, {"11222333000181", true}, {"11222333000182", false}, {"1122233300018", false},
        {"52998224725", false}, {"00000000000", false}, {"112223330001810", false}, {"11.222.333/0001-81", false},
        {"ABC00000000000", false}, {"00000000000000", true},
    };
    for (const auto& c : cnpjs)
        EXPECT_EQ(ValidaCnpj(c.texto), c.valido ? QString() : cnpjErro) << c.texto;
    Caso placas[] = {{"abc1234", true}, {"ABC1234X", true}, {"ABC123", false}, {"AB12345", false}, {"ABC1D23", false},
                     {"ÁBC1234", false}, {"", false}};
    for (const auto& c : placas)
        EXPECT_EQ(ValidaPlaca(c.texto), c.valido) << c.texto;
    EXPECT_EQ(SomaPesosCnpj("112223330001", 12, 5), 5 + 4 + 2 * 3 + 2 * 2 + 2 * 9 + 3 * 8 + 3 * 7 + 3 * 6 + 0 + 0 + 0 + 1 * 2);
}

TEST(Caminhos, PastasDoProgramaENomes)
{
    const QString programa = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(ObtemPastaPrograma(), programa);
    EXPECT_EQ(MontaCaminhoPrograma("\\Logs"), programa + "Logs/");
    EXPECT_EQ(MontaCaminhoPrograma("/a//b/"), programa + "a/b/");
    EXPECT_EQ(IncluiBarraFinal(""), "/");
    EXPECT_EQ(IncluiBarraFinal("/x"), "/x/");
    EXPECT_EQ(IncluiBarraDiretorio("/x/"), "/x/");
    EXPECT_EQ(MontaCaminhoData("/r"), "/r/" + QDate::currentDate().toString("yyyy/MM/dd/"));
    EXPECT_EQ(ObtemNomeArquivoLog(), "test_foundation.log");
    EXPECT_EQ(ObtemTextoRelease(), "r2");
    EXPECT_EQ(ObtemTextoRelease(true), "2");
    EXPECT_FALSE(ObtemNomeComputador().isEmpty());
    const QString erro = "Nome de aquivo inválido. Não pode conter os caracteres \\/:*?\">>|";
    QStringList vistas;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) { vistas << m.mensagem; return 1; });
    PastaTemporariaPropria tmp;
    for (const char* ruim : {"/tmp/a|b.txt", "/tmp/a>b.txt", "/tmp/a\\b", "c:x", "a?", "a*"})
        EXPECT_FALSE(ValidaNomeArquivo(ruim, false)) << ruim;
    EXPECT_TRUE(ValidaNomeArquivo("/tmp/pasta:x/relatório.pdf", true));
    EXPECT_FALSE(ValidaNomeArquivo("a\"b", true));
    DefineRespostaMensagens(nullptr);
    EXPECT_EQ(vistas, QStringList{erro});
}

TEST(Caminhos, TemporariaIniEPastasCriadas)
{
    PastaTemporariaPropria tmp;
    EXPECT_EQ(ObtemPastaTemporaria(), tmp.Caminho());
    // the local INI is seeded once from the program folder
    const QString semente = ObtemPastaPrograma() + "test_foundation.INI";
    {
        QFile f(semente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GERAL]\nX=1\n");
    }
    const QString ini = ObtemArquivoIni();
    EXPECT_EQ(ini, tmp.Caminho() + "test_foundation.INI");
    EXPECT_EQ(Le(ini), "[GERAL]\nX=1\n");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GERAL]\nX=2\n");
    }
    EXPECT_EQ(Le(ObtemArquivoIni()), "[GERAL]\nX=2\n"); // not copied again
    QFile::remove(semente);

    EXPECT_TRUE(CriaDiretorios(tmp.Caminho() + "a/b/c"));
    EXPECT_TRUE(QDir(tmp.Caminho() + "a/b/c").exists());
    EXPECT_TRUE(CriaDiretorios(tmp.Caminho() + "a/b/c/")); // nothing to create
    EXPECT_THROW(CriaDiretorios(" "), TZelvarException);

    EXPECT_TRUE(PreparaDiretorioBde());
    const QString bde = tmp.Caminho() + "Paradox/test_foundation/";
    for (const char* n : {"PARADOX.LCK", "SQL1.LOG", "DEL1.DB", "FICA.DB"}) {
        QFile f(bde + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(PreparaDiretorioBde());
    EXPECT_EQ(QDir(bde).entryList(QDir::Files), QStringList{"FICA.DB"});
}

TEST(Caminhos, TemporariaDeCadaUsuarioSoDele)
{
    PastaTemporariaPropria tmp;
    const QString minha = tmp.Caminho();
    const QByteArray nativo = QFile::encodeName(minha.chopped(1));
    // Made 0700; one left open to others is closed again.
    EXPECT_EQ(ObtemPastaTemporaria(), minha);
    struct stat st;
    ASSERT_EQ(stat(nativo.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(chmod(nativo.constData(), 0777), 0);
    EXPECT_EQ(ObtemPastaTemporaria(), minha);
    ASSERT_EQ(stat(nativo.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Someone else put a link (or, as root can show, a folder of another user) there first:
    // the program keeps to a private folder of its own and never writes into theirs.
    const QString alheia = tmp.dir.path() + "/alheia";
    QDir().mkpath(alheia);
    QDir(minha).removeRecursively();
    ASSERT_TRUE(QFile::link(alheia, minha.chopped(1)));
    const QString usada = ObtemPastaTemporaria();
    EXPECT_NE(usada, minha);
    EXPECT_TRUE(usada.startsWith(tmp.dir.path() + "/tarvix-"));
    ASSERT_EQ(lstat(QFile::encodeName(usada.chopped(1)).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(ObtemArquivoIni().startsWith(usada));
    EXPECT_TRUE(QDir(alheia).isEmpty());
    if (geteuid() == 0) {
        QFile::remove(minha.chopped(1));
        QDir().mkpath(minha);
        ASSERT_EQ(chown(nativo.constData(), 65534, 65534), 0);
        EXPECT_NE(ObtemPastaTemporaria(), minha);
    }
}

TEST(Caminhos, LogDiarioAcrescentaTresLinhas)
{
    const QString arquivo = ObtemPastaLog("") + ObtemNomeArquivoLog();
    QFile::remove(arquivo);
    GravaLogDiario("primeiro");
    GravaLogDiario("não grava", false);
    GravaLogDiario("segundo\nlinha");
    const QStringList linhas = Le(arquivo).split("\r\n");
    ASSERT_EQ(linhas.size(), 8) << Le(arquivo).toStdString();
    EXPECT_EQ(linhas[0], "");
    EXPECT_TRUE(QDateTime::fromString(linhas[1], "dd/MM/yyyy HH:mm:ss").isValid()) << linhas[1].toStdString();
    EXPECT_EQ(linhas[2], "primeiro");
    EXPECT_EQ(linhas[5], "segundo");
    EXPECT_EQ(linhas[6], "linha");
    EXPECT_TRUE(arquivo.startsWith(ObtemPastaPrograma() + "Logs/" + QDate::currentDate().toString("yyyy/MM/dd/")));
    EXPECT_TRUE(QDir(ObtemPastaLog("\\Sub")).exists());
    EXPECT_TRUE(ObtemPastaLog("Sub").endsWith("/Logs/Sub/" + QDate::currentDate().toString("yyyy/MM/dd/")));
    // a log that cannot be written is swallowed
    QFile::remove(arquivo);
    QDir().mkpath(arquivo);
    EXPECT_NO_THROW(GravaLogDiario("perdido"));
    QDir().rmdir(arquivo);
}

TEST(Caminhos, ComponenteDaAplicacaoPeloNome)
{
    QObject dm(qApp);
    dm.setObjectName("dmEstoque");
    EXPECT_EQ(LocalizaComponenteAplicacao("DMESTOQUE"), &dm);
    EXPECT_EQ(LocalizaComponenteAplicacao("dmOutro"), nullptr);
}

// Files read whole: up to 50 MB they are read; above it they are refused, a regular file by
// its size (sparse files here) and a device that never ends once the limit is passed.
TEST(ArquivoInteiro, AcimaDe50MBRecusado)
{
    QTemporaryDir pasta;
    struct Caso {
        qint64 tamanho;
        bool lido;
    } casos[] = {{0, true}, {TamanhoMaximoArquivoInteiro, true}, {TamanhoMaximoArquivoInteiro + 1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tamanho);
        const QString nome = pasta.filePath(QStringLiteral("a%1.xml").arg(c.tamanho));
        {
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(c.tamanho));
        }
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        try {
            EXPECT_EQ(LeArquivoInteiro(f).size(), c.tamanho);
            EXPECT_TRUE(c.lido);
        } catch (const EInOutError& e) {
            EXPECT_FALSE(c.lido);
            EXPECT_EQ(e.Message(), QStringLiteral("O arquivo %1 tem mais de 50 MB e não foi lido.").arg(nome));
            EXPECT_EQ(f.pos(), 0);
        }
    }
    QFile zero(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(zero.open(QIODevice::ReadOnly));
    EXPECT_THROW(LeArquivoInteiro(zero), EInOutError);
}
