#pragma once
// The chart-of-accounts manager opened from the menu of the started program and driven as a
// person does: popup items of the tree, in-place naming, cells of the grids, drops on the tree
// (synthetic drag events carrying what the manager drags), the boxes answered from a queue.
// Every test of the folder is of this one suite: the program is started again for each test
// over one database (the domain lists keep the connection of the first start), so each test
// works on demo rows the others leave as they found them or reads its expectations back.
#include "ZVCGrade.h"
#include "ZVDPLCTS.h"
#include "ZVFACHACTA.h"
#include "ZVFPLCTS.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PlanoNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    // The manager closed as a person leaves it (pending changes dropped) before the program.
    void TearDown() override
    {
        DefineRoteiroDialogosPlano(nullptr);
        if (principal)
            if (QWidget* j = principal->LocalizaFormulario(QStringLiteral("frmPlanoCtas"))) {
                respostas = {idNo};
                FechaForm(j);
                ZVPrograma::Espera(20);
            }
        ZVPrograma::TTesteNoPrograma::TearDown();
    }

    QStringList caixas;
    QList<int> respostas;

    static QString S(const char* t) { return QString::fromUtf8(t); }

    // Logged in, the boxes answered from `respostas` (No when it is empty) and recorded as
    // "Título: texto"; the manager opened from "Fluxo Financeiro > Plano de Contas".
    TfrmPlanoCtas* Abre(const QString& permissoes = QString())
    {
        if (!IniciaPrograma(caixas))
            return nullptr;
        if (!permissoes.isEmpty())
            DefinePermissoesSessao(permissoes);
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.titulo + QStringLiteral(": ") + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        principal->ItemMenu(S("Fluxo Financeiro > Plano de Contas"))->trigger();
        ZVPrograma::Espera(50);
        auto* j = qobject_cast<TfrmPlanoCtas*>(principal->LocalizaFormulario(QStringLiteral("frmPlanoCtas")));
        if (j)
            ZVControles::Ativa(j);
        return j;
    }
    QString Ultima() const { return caixas.isEmpty() ? QString() : caixas.last(); }
    QVariant Valor(const QString& sql) const { return ConexaoPadrao()->ExecSQLScalar(sql); }
    // A change made by another user (another connection).
    void OutroUsuario(const QString& sql) const
    {
        ExecutaComoSuperusuario(Banco(), QStringLiteral("SET search_path = zelvar, oracle; ") + sql);
    }

    static TNodePlCts* No(TfrmPlanoCtas* j, const QString& texto)
    {
        for (QTreeWidgetItemIterator it(j->tv_Estrutura); *it; ++it)
            if ((*it)->text(0) == texto)
                return static_cast<TNodePlCts*>(*it);
        return nullptr;
    }
    // A click on the node (the selection follows), or on the empty space below the nodes.
    static void Clica(TfrmPlanoCtas* j, TNodePlCts* no)
    {
        QTreeWidget* t = j->tv_Estrutura;
        QPoint p;
        if (no) {
            t->scrollToItem(no);
            p = t->visualItemRect(no).center();
        } else
            p = QPoint(5, t->viewport()->height() - 3);
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, p, t->viewport()->mapToGlobal(p), Qt::LeftButton,
                          tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(t->viewport(), &e);
        }
        QApplication::processEvents();
    }
    static QPoint Ponto(TfrmPlanoCtas* j, TNodePlCts* no)
    {
        QTreeWidget* t = j->tv_Estrutura;
        if (!no) {
            t->collapseAll();
            return QPoint(5, t->viewport()->height() - 20);
        }
        t->scrollToItem(no);
        return t->visualItemRect(no).center();
    }
    // The popup opened over the node (empty space without one) and its item chosen; false
    // when the item is disabled.
    static bool Popup(TfrmPlanoCtas* j, TNodePlCts* no, QAction* item)
    {
        const QPoint p = Ponto(j, no);
        emit j->tv_Estrutura->customContextMenuRequested(p);
        QApplication::processEvents();
        const bool habilitado = item->isEnabled();
        j->PopupMenu->close();
        if (habilitado)
            item->trigger();
        QApplication::processEvents();
        return habilitado;
    }
    // The node's in-place editor: the text typed, Enter.
    static void Nomeia(const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        e->setText(texto);
        ZVControles::Tecla(e, Qt::Key_Return);
        ZVPrograma::Espera(30);
    }
    // What the manager drags, moved over the node (empty space without one) and dropped there;
    // false when the tree refused it while moving over.
    static bool Solta(TfrmPlanoCtas* j, const char* formato, TNodePlCts* alvo)
    {
        const QPoint p = Ponto(j, alvo);
        QMimeData dados;
        dados.setData(QString::fromLatin1(formato), QByteArray());
        QWidget* v = j->tv_Estrutura->viewport();
        QDragEnterEvent entra(p, Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &entra);
        QDragMoveEvent move(p, Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        const bool aceito = move.isAccepted();
        if (aceito) {
            QDropEvent solta(QPointF(p), Qt::MoveAction, &dados, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v, &solta);
        }
        ZVPrograma::Espera(20);
        return aceito;
    }
    // A cell typed or chosen (an item of a list found by the start of its text), then left.
    static void Celula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        QWidget* ed = ZVControles::EditaCelula(g, linha, QString::fromLatin1(campo));
        if (auto* c = qobject_cast<QComboBox*>(ed))
            c->setCurrentIndex(texto.isEmpty() ? c->findText(QString()) : c->findText(texto, Qt::MatchStartsWith));
        else if (auto* e = qobject_cast<QLineEdit*>(ed))
            e->setText(texto);
        ZVControles::ConfirmaCelula(g, ed);
    }
    static QString Campo(TfrmPlanoCtas* j, int linha, const char* campo)
    {
        TZQuery* q = j->Dm()->qr_Ctas;
        const QVariant v = q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo)));
        return v.isNull() ? QString() : v.toString();
    }
    static int Linha(TfrmPlanoCtas* j, const QString& titulo)
    {
        TZQuery* q = j->Dm()->qr_Ctas;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo(QStringLiteral("TITCTA"))).toString() == titulo)
                return i;
        return -1;
    }
};
