// The window's plain rules: the remittance code filter, Santander's rule over the code tree and
// the zero-filling of positions 360-366 of a remittance file's detail lines.
#include "ZVDCOBREBEM.h"
#include "ZVUMensagem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the remittance rules on small hand-made inputs and compares whole results. The first test
// feeds one list of three codes to the filter and, with other marks, to the Santander rule. The
// second writes a file to a temporary directory, lets AjustaArquivoRemessa rewrite it in place and
// reads it back.
TEST(RegrasComponente, FiltroERegraSantander)
{
    // The third entry has two different codes, "09" and "06"; the expected filter holds '09', so
    // the filter must use the first one.
    const QList<TNoRemessaCobreBem> nos{{"01", "01", "Entrada", true}, {"02", "02", "Baixa", false}, {"09", "06", "Vencimento", true}};
    EXPECT_EQ(FiltroCodigosRemessa(nos, true), QStringLiteral("CODREM IN ('01','09')"));
    EXPECT_EQ(FiltroCodigosRemessa(nos, false), QString());
    EXPECT_EQ(FiltroCodigosRemessa({}, true), QString());
    struct Caso {
        QList<bool> marcados;  // entry, write-off, due date
        bool recusa, soEntradas, soOutros;
    } casos[] = {
        {{true, false, true}, true, false, false},
        {{true, false, false}, false, true, false},
        {{false, true, true}, false, false, true},
        {{false, false, false}, false, false, false},
    };
    for (const Caso& c : casos) {
        QList<TNoRemessaCobreBem> l = nos;
        for (int i = 0; i < l.size(); ++i)
            l[i].marcado = c.marcados[i];
        const TRegraSantander r = RegraSantander(l);
        EXPECT_EQ(QList<bool>({r.recusa, r.soEntradas, r.soOutros}), QList<bool>({c.recusa, c.soEntradas, c.soOutros}));
        // The entry key is compared only on a refusal, the first case, where entry is marked
        // together with due date.
        if (r.recusa) {
            EXPECT_EQ(r.chaveEntrada, QStringLiteral("01"));
        }
    }
}

TEST(RegrasComponente, AjustaArquivoRemessa)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("REM.TXT"));
    // 1 + 358 characters fill positions 1-359, so "1234567" lies exactly on 360-366 and the B's on
    // 367-400.
    const QString detalhe400 = QStringLiteral("2") + QString(358, 'A') + QStringLiteral("1234567") + QString(34, 'B');
    // It also begins with '2', the detail mark passed below, but ends at position 240, so it must
    // come back unchanged.
    const QString detalhe240 = QStringLiteral("237") + QString(237, 'C');  // CNAB 240 of bank 237
    const QString cabecalho = QStringLiteral("0") + QString(399, 'D');
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((cabecalho + "\r\n" + detalhe400 + "\r\n" + detalhe240 + "\r\n").toLatin1());
    }
    ASSERT_TRUE(AjustaArquivoRemessa(arquivo, '2', 360, 366, '0'));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // Three lines, each ended by CRLF, split into four parts; the empty last one shows that the
    // final line break was kept and not doubled.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], cabecalho);
    EXPECT_EQ(linhas[1], QStringLiteral("2") + QString(358, 'A') + QStringLiteral("0000000") + QString(34, 'B'));
    EXPECT_EQ(linhas[2], detalhe240);
    EXPECT_EQ(linhas[3], QString());
    // A file that cannot be read: the warning titled "Erro", nothing written.
    QStringList mensagens;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) {
        mensagens << m.titulo;
        return int(idOK);
    });
    EXPECT_FALSE(AjustaArquivoRemessa(pasta.filePath(QStringLiteral("NAO.TXT")), '2', 360, 366, '0'));
    // The handler holds a reference to the local list, so it is removed before the test ends.
    DefineRespostaMensagens(nullptr);
    EXPECT_EQ(mensagens, QStringList{"Erro"});
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("NAO.TXT"))));
}
