#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZVTesteFundacao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
struct PastaTemporaria {
    QTemporaryDir dir;
    QByteArray antes = qgetenv("TMPDIR");
    PastaTemporaria() { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~PastaTemporaria()
    {
        qputenv("TMPDIR", antes);
        DefineRespostaMensagens(nullptr);
    }
};
QString LeLog()
{
    QFile f(ArquivoLogErro());
    return f.open(QIODevice::ReadOnly) ? Cp1252ParaTexto(f.readAll()) : QString();
}
// Presses, once the box is up, the button whose text is `texto`.
void PressionaQuandoAparecer(const QString& texto, QStringList* botoes = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return PressionaQuandoAparecer(texto, botoes);
        QAbstractButton* alvo = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            if (botoes)
                *botoes << b->text();
            if (b->text() == texto)
                alvo = b;
        }
        if (alvo)
            alvo->click();
        else
            box->reject();
    });
}
} // namespace

TEST(Mensagem, LogDeErrosTresLinhasPorCaixaDeErro)
{
    PastaTemporaria tmp;
    QList<TMensagemMostrada> vistas;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) { vistas << m; return idOK; });
    EXPECT_EQ(ArquivoLogErro(), tmp.dir.path() + QStringLiteral("/tarvix-%1/test_foundation.LOG").arg(geteuid()));
    for (int tipo : {1, 2, 3, 4, 5, 7, -1})
        MostraMensagem("nada", "Aviso", tipo);
    EXPECT_FALSE(QFile::exists(ArquivoLogErro()));
    MostraMensagem("falhou ção", "Erro", 0, "TfrmX.Grava");
    MostraMensagem("sem origem\r\nduas linhas", "Erro", 0);
    const QStringList linhas = LeLog().split("\r\n");
    ASSERT_EQ(linhas.size(), 8) << LeLog().toStdString();
    EXPECT_EQ(linhas[0], "");
    EXPECT_TRUE(QDateTime::fromString(linhas[1].section(" - ", 0, 0), "dd/MM/yyyy HH:mm:ss").isValid());
    EXPECT_TRUE(linhas[1].endsWith(" - Erro - TfrmX.Grava"));
    EXPECT_EQ(linhas[2], "falhou ção");
    EXPECT_TRUE(linhas[4].endsWith(" - Erro - ")); // an empty origin keeps the second hyphen
    EXPECT_EQ(linhas[5], "sem origem");
    EXPECT_EQ(linhas[6], "duas linhas");

    QFile::remove(ArquivoLogErro());
    const QString longa = QString(4000, 'a') + QString(1000, 'b');
    MostraMensagem(longa, QString(5000, 'T'), 0);
    EXPECT_EQ(vistas.last().mensagem, longa.left(4096));
    EXPECT_EQ(vistas.last().titulo.size(), 4096);
    EXPECT_EQ(LeLog().split("\r\n")[2], longa.left(4096));

    QFile::remove(ArquivoLogErro());
    MostraErroOriginal("Não foi possível gravar.", "ORA-00001");
    EXPECT_EQ(vistas.last().mensagem, "Não foi possível gravar.\r\r*** Mensagem original:\rORA-00001");
    EXPECT_EQ(vistas.last().titulo, "Erro");
    EXPECT_EQ(vistas.last().tipo, 0);
    EXPECT_EQ(LeLog().split("\r\n").mid(2), (QStringList{"Não foi possível gravar.", "", "*** Mensagem original:", "ORA-00001", ""}));
}

TEST(Mensagem, LogQueNaoPodeSerGravadoNaoInterrompeNada)
{
    PastaTemporaria tmp;
    int mostradas = 0;
    DefineRespostaMensagens([&](const TMensagemMostrada&) { ++mostradas; return idOK; });
    QDir().mkpath(ArquivoLogErro()); // a folder where the log should be
    EXPECT_EQ(MostraMensagem("x", "Erro", 0), idOK);
    EXPECT_EQ(mostradas, 1);
    EXPECT_NO_THROW(GravaLogErro("x", "RegistraAcesso:", ""));
    EXPECT_NO_THROW(MostraMensagem("x", "Aviso", 1));
}

TEST(Mensagem, CaixasReaisRespondemComOsNumerosDoWindows)
{
    PastaTemporaria tmp;
    DefineRespostaMensagens(nullptr);
    struct {
        int tipo;
        const char* botao;
        int resultado;
    } casos[] = {{3, "&Sim", idYes}, {3, "&Não", idNo}, {4, "Cancelar", idCancel}, {5, "OK", idOK}, {5, "Cancelar", idCancel},
                 {7, "OK", idOK}, {1, "OK", idOK}};
    for (auto c : casos) {
        QStringList botoes;
        PressionaQuandoAparecer(c.botao, &botoes);
        EXPECT_EQ(MostraMensagem("Pergunta?", "Atenção", c.tipo), c.resultado) << c.tipo << " " << c.botao;
        if (c.tipo == 7)
            EXPECT_EQ(botoes, QStringList{"OK"});
    }
    EXPECT_FALSE(QFile::exists(ArquivoLogErro()));
    QStringList botoes;
    PressionaQuandoAparecer("Manter", &botoes);
    EXPECT_EQ(PerguntaComBotoes("Manter o valor?", "Atenção", "Manter", "Descartar"), idYes);
    EXPECT_TRUE(botoes.contains("Manter") && botoes.contains("Descartar"));
    PressionaQuandoAparecer("Descartar");
    EXPECT_EQ(PerguntaComBotoes("Manter o valor?", "Atenção", "Manter", "Descartar"), idNo);
}

TEST(Mensagem, TextosDeErroDeArquivo)
{
    struct {
        int codigo;
        const char* texto;
    } casos[] = {{0, ""}, {2, "Arquivo não foi encontrado"}, {3, "Nome de arquivo inválido"}, {4, "Muitos arquivos abertos"},
                 {5, "Acesso negado"}, {100, "Fim de arquivo encontrado"}, {101, "Disco cheio"}, {106, "Entrada inválida"},
                 {103, "Falha no acesso ao arquivo"}, {-1, "Falha no acesso ao arquivo"}};
    for (auto c : casos)
        EXPECT_EQ(TextoErroArquivo(c.codigo), QString::fromUtf8(c.texto)) << c.codigo;
}
