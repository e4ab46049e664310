#pragma once
// The note maintenance window over a fresh database, for the tests of correcting, saving and
// printing a note: messages and searches answered by script and kept, every permission
// granted, the demo notes of db/demo/893 (11401 authorised NF-e with commissions open,
// 11402 with one authorised) opened as a person types their key.
#include "ZVDCONNT.h"
#include "ZVFAchaBase.h"
#include "ZVFCONNT.h"
#include "ZVFLCNOT.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>

class JanelaCorrecaoNota : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (roteiro)
                roteiro(d);
            else
                d.Tecla(Qt::Key_Escape);
        });
        dm = std::make_unique<TDmConsultaNota>(nullptr, Conexao());
    }
    void TearDown() override
    {
        resposta = idYes;
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        delete frmLocalizaNF;
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }

    // Note 11401 (or another of branch 001, series N1, ECF 001) open in a new window.
    void Abre(const QString& numero = QStringLiteral("11401"), const QString& serie = QStringLiteral("N1"),
              const QString& ecf = QStringLiteral("1"))
    {
        if (!janela) {
            janela = new TFrmConNot(nullptr, dm.get());
            janela->resize(1200, 800);
            ZVControles::Ativa(janela);
        }
        ZVControles::Escolhe(janela->Edfilial, janela->Edfilial->findData(QStringLiteral("001")));
        ZVControles::Substitui(janela->cb_Serie->lineEdit(), serie);
        ZVControles::DigitaESai(janela->EdECF, ecf);
        ZVControles::DigitaESai(janela->Ednota, numero);
    }
    // The row of a dataset whose field holds the value.
    static int Linha(TZQuery* q, const char* campo, const QString& valor)
    {
        for (int l = 0; l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(campo))).toString() == valor)
                return l;
        return -1;
    }
    static QString Comissoes(const QString& sequen)
    {
        return Valor("SELECT string_agg(FLGEST, ',' ORDER BY SEQUEN) FROM ZV_CMS WHERE SEQREC = '" + sequen + "'");
    }

    std::unique_ptr<TDmConsultaNota> dm;
    QPointer<TFrmConNot> janela;
    QStringList mensagens, titulos;
    int resposta = idYes;
    int pesquisas = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
};
