#pragma once
// The register window's test fixture: a fresh database, the session of branch 001 with
// permissions 35 and 39, every message answered (Yes to questions unless `resposta` says
// otherwise) and kept in `mensagens`, the data module on the test connection; Abre shows
// the window and CarregaDemo opens the stored demo purchase (supplier 001/   401, note
// 1/7001, one item of 150,00).
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFPRINC.h"
#include "ZVFVisLctos.h"
#include "ZVTestDb.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

inline QColor Fundo(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base); }
inline QColor Papel(QPalette::ColorRole r) { return QApplication::palette().color(r); }

class JanelaRegistro : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        Permissoes({35, 39});
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        // What happens around the save is tested here; its checks have their own suite.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            resposta = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineGravacaoCompra(nullptr);
        DefineDescargaCombustivel(nullptr);
        DefineVisualizacaoFinanceiro(nullptr);
        DefineValidacaoCompra(nullptr);
        ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_FIL SET FINMIN = NULL, FINMAX = NULL;"
                                                        "UPDATE zelvar.ZV_CFG SET TIPPOS = 'F'"));
    }
    TfrmRegCompras* Abre()
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1100, 750);
        janela->show();
        QApplication::setActiveWindow(janela);
        return janela;
    }
    // The stored demo purchase: supplier 001/   401, note 1/7001.
    void CarregaDemo()
    {
        janela->DBCODFOR->setText(QStringLiteral("401"));
        janela->edNroSerie->setText(QStringLiteral("1"));
        janela->edNroNota->setText(QStringLiteral("7001"));
        ASSERT_TRUE(janela->CarregaCompra());
    }
    bool Tecla(QWidget* alvo, int tecla)
    {
        alvo->setFocus();
        QKeyEvent ev(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &ev);
        return ev.isAccepted();
    }
    QStringList mensagens;
    int resposta = idYes;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_ini;
};
