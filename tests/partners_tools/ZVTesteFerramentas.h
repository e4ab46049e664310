#pragma once
// Shared set-up of the partner tools' tests: the partners 601 to 606 of data/mala_direta.sql
// loaded into the suite's database, the messages answered by a script, the session of GERENTE.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>
#include <QStringList>

class FerramentasParceiro : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        QFile f(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/mala_direta.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("mala_direta.sql not found");
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(f.readAll()));
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        titulos.clear();
        perguntas.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The named column of every row of a query (trimmed), in order.
    static QStringList Coluna(TZQuery* q, const QString& campo)
    {
        QStringList r;
        if (!q->Active())
            return r;
        const int c = q->IndiceCampo(campo);
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, c).toString().trimmed();
        return r;
    }

    QStringList mensagens, titulos, perguntas;
    int resposta = idYes;
};
