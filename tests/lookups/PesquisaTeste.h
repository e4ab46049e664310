#pragma once
// Shared set-up of the search-dialog tests: a private settings folder (the local INI lives
// there), every message box answered and recorded, and the user JOAO logged in.
#include "ZVTestDb.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QTemporaryDir>
#include <QVector>
#include <memory>

class PesquisaTeste : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(pasta->isValid());
        qputenv("TMPDIR", pasta->path().toLocal8Bit());
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        ApelidoUsuario = QStringLiteral("JOAO");
        FilialAtual = QStringLiteral("001");
    }
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        DefineRespostaMensagens(nullptr);
        qunsetenv("TMPDIR");
    }
    // The boxes shown, as "text|title|kind".
    QStringList Mostradas() const
    {
        QStringList r;
        for (const TMensagemMostrada& m : mensagens)
            r << QStringLiteral("%1|%2|%3").arg(m.mensagem, m.titulo).arg(m.tipo);
        return r;
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<QTemporaryDir> pasta;
    QVector<TMensagemMostrada> mensagens;
    int resposta = idYes;
};
