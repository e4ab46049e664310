#pragma once
// Helpers of the NF-e window tests: the session's connection parameters pointed at the
// test database (the NF-e services open connections of their own with them) and the
// message boxes answered by script and kept.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QList>

class NFeJanelaTeste : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        const auto& c = ZVTestConfig::Get();
        ServidorConexao = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        BaseConexao = s_banco;
        ApelidoUsuario = c.owner;
        SenhaBanco = c.ownerPassword;
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        SessaoMiddleware = 0;
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return m.tipo == 3 ? resposta : int(idOK);
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    QStringList Textos() const
    {
        QStringList r;
        for (const auto& m : mensagens)
            r << m.mensagem;
        return r;
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    QList<TMensagemMostrada> mensagens;
    int resposta = idYes; // the answer to every question
};
