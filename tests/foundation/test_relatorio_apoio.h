#pragma once
// Shared set-up of the report window, e-mail queue and file store tests: a temporary folder
// of the process's own (TMPDIR), the public folder in ZV_CFG and message answers.
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "uCompact.h"
#include "zvuSalAr.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

struct TPastasTeste {
    std::unique_ptr<QTemporaryDir> raiz{new QTemporaryDir};
    QString temporaria, publica;
    QStringList mensagens;

    TPastasTeste()
    {
        const QString tmp = raiz->filePath("tmp");
        publica = raiz->filePath("publico");
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toLocal8Bit());
        // The program's own folder inside it (this OS user's).
        temporaria = ObtemPastaTemporaria().chopped(1);
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return int(idOK);
        });
    }
    ~TPastasTeste()
    {
        DefineRespostaMensagens({});
        TzvSalvaArqServidor::DefineEmpacotador({});
    }
    // Unpacks a bundle into a folder of its own and returns the contents of its one file.
    QByteArray Desempacota(const QString& pacote, QString* nome = nullptr)
    {
        const QString destino = raiz->filePath("desempacotado");
        QDir(destino).removeRecursively();
        QDir().mkpath(destino);
        TCompactFile c;
        c.MostreProgresso = false;
        c.CriarAquivoTMP = false;
        if (!c.Descompacta(pacote, destino) || c.FilesExtractDestino.size() != 1) return {};
        if (nome) *nome = c.FilesExtractOrigem.first();
        QFile f(c.FilesExtractDestino.first());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Escreve(const QString& arquivo, const QByteArray& dados)
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
    }
};
