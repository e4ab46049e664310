/*
 * Replaces message boxes, search windows and the supervisor prompt with callbacks that record each
 * request and answer from fields the test sets beforehand. PreparaSessao installs them and fills
 * the session globals; LimpaSessao removes them, which must happen before the fixture is gone
 * because they capture it. Celula edits through the grid's real editor, so the grid's own handling
 * runs. The recorded lists keep growing until a test clears them.
 */
#pragma once
// What the contract, pre-billing and equipment suites share: the message and search seams
// recorded, the session of the demo's cashier with every permission, and typing into a grid
// cell through its editor.
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <functional>

class ZVTesteContratos : public ZVDatabaseTest {
protected:
    void PreparaSessao()
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            // Kinds from 3 up count as questions and get resposta; the others are acknowledged
            // with idOK.
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            pesquisas << d.objectName();
            if (roteiro)
                roteiro(d);
        });
        // The consenting user is 001/1 while the session belongs to 001/2, so a test can tell
        // whether consent replaced the session's user. A test refuses consent by setting autoriza
        // to 1.
        DefineAutorizador([this](QString& filial, QString& codigo, int permissao, bool supervisor) {
            pedidos << QString::number(permissao) + (supervisor ? "|S" : "|N");
            filial = "001";
            codigo = "  1";
            return autoriza;
        });
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        ApelidoUsuario = QStringLiteral("CAIXA");
        TipoBancoSessao = 0;
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    void LimpaSessao()
    {
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineAutorizador(nullptr);
    }
    QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Types into a cell through the grid's editor (a list: the item starting with the text;
    // a date: DD/MM/YYYY) and leaves the cell.
    void Celula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = ZVControles::EditaCelula(g, linha, campo);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(editor, nullptr) << campo;
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            int i = 0;
            while (i < c->count() && !c->itemText(i).startsWith(texto))
                ++i;
            ASSERT_LT(i, c->count()) << campo << " " << texto.toStdString();
            c->setCurrentIndex(i);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            d->setDate(QDate::fromString(texto, "dd/MM/yyyy"));
        } else {
            auto* l = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
            if (!l)
                l = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(l, nullptr) << campo;
            l->setText(texto);
        }
        ZVControles::ConfirmaCelula(g, editor);
    }
    // RecNo counts from 1, grid rows from 0.
    void Celula(TZGrade* g, const char* campo, const QString& texto) { Celula(g, g->DataSet()->RecNo() - 1, campo, texto); }
    QString Mensagens() const { return mensagens.join(" | "); }

    QStringList mensagens, titulos, perguntas, pesquisas, pedidos;
    int resposta = idYes;
    int autoriza = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
};
