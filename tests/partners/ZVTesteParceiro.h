#pragma once
// The partner register's test fixture: a fresh database per suite, the message seam
// answering (questions by `resposta`, the rest collected), the session of branch 001 with
// every permission, and the helpers that drive the window as a person does.
#include "ZVDCDPAR.h"
#include "ZVFAchaBase.h"
#include "ZVFCDPAR.h"
#include "ZVFVLDOC.h"
#include "ZVTestDb.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <ostream>

// Texts shown as text in the failures of the partner tests.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Typing into a control: each character a key press, as the keyboard sends it.
inline void Teclas(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent p(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &p);
    }
}

class CadastroParceiro : public ZVDatabaseTest {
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
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        DefineParceiroSelecionado(QString(), QString());
        Conexao()->ExecSQL("DELETE FROM ZV_IED");
        Conexao()->ExecSQL("UPDATE ZV_CFG SET CLIENTE_POR_DOC = 'F', CREDIT_SCORE = 'F', LIMDIA = 0, "
                           "UNE_NOME_SOBRENOME = 'F', CS_VALPONTO = 10");
        dm = std::make_unique<TdmParceiro>(nullptr, Conexao());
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
        DefineAberturaHistoricoCadastro(nullptr);
        TfrmValidaDocumento::AoMostrar = nullptr;
    }
    TfrmParceiro* Abre()
    {
        janela = new TfrmParceiro(nullptr, dm.get());
        janela->show();
        return janela;
    }
    void Digita(const QString& codigo)
    {
        janela->EditCodigo->setText(codigo);
        emit janela->EditCodigo->editingFinished();
    }
    // Chooses an item of a combo as a person does (the close-up runs).
    static void Escolhe(QComboBox* c, const QString& valor)
    {
        c->setCurrentIndex(c->findData(valor));
        emit c->activated(c->currentIndex());
    }
    // Leaving a control, as when the user tabs away (bound controls write their value).
    static void Sai(QWidget* w)
    {
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &saida);
    }
    // Writes the partner row as the save will (the pending row of Clientes only).
    void GravaCliente()
    {
        if (dm->Clientes->State() != TZDataSetState::dsBrowse)
            dm->Clientes->Post();
        dm->Clientes->ApplyUpdates();
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Cli(const char* campo) { return dm->Clientes->FieldByName(QString::fromLatin1(campo)).AsString(); }
    QString Spc(const char* campo) { return dm->SPC->FieldByName(QString::fromLatin1(campo)).AsString(); }

    std::unique_ptr<TdmParceiro> dm;
    QPointer<TfrmParceiro> janela;
    QStringList mensagens, titulos, perguntas;
    int resposta = idYes;
};

