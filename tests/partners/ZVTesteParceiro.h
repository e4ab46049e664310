#pragma once
// The partner register's test fixture: a fresh database per suite, the message seam
// answering (questions by `resposta`, the rest collected), the session of branch 001 with
// every permission, and the helpers that drive the window as a person does.
#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVFAchaBase.h"
#include "ZVFCDPAR.h"
#include "ZVFVLDOC.h"
#include "ZVTestDb.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemModel>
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
        // Nothing prints and no questionnaire opens after a save unless a test asks for it.
        DefineFichaCadastroHistorico(nullptr);
        TfrmParceiro::AbreQuestionario = nullptr;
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
        DefineFichaCadastroHistorico(nullptr);
        TfrmParceiro::AbreQuestionario = nullptr;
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
    // The column of a grid that shows a field (-1 when none does).
    static int ColunaDoCampo(TZGrade* grade, const QString& campo)
    {
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            const int f = grade->Modelo()->CampoDaColuna(c);
            if (f >= 0 && grade->DataSet()->Fields(f).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    }
    // The row of a grid being typed (a new row appended last has no number yet).
    static int LinhaAtual(TZGrade* grade)
    {
        return grade->DataSet()->RecNo() > 0 ? grade->DataSet()->RecNo() - 1 : grade->model()->rowCount() - 1;
    }
    // Types a value into a cell of the current row of a grid.
    static void Celula(TZGrade* grade, const QString& campo, const QVariant& valor)
    {
        const int c = ColunaDoCampo(grade, campo);
        ASSERT_GE(c, 0) << "column " << campo.toStdString();
        QAbstractItemModel* m = grade->model();
        m->setData(m->index(LinhaAtual(grade), c), valor, Qt::EditRole);
    }
    // Opens the list of a cell of the current row, picks the item that reads `item` and
    // leaves the cell, as a person does.
    static void EscolheNaCelula(TZGrade* grade, const QString& campo, const QString& item)
    {
        const int c = ColunaDoCampo(grade, campo);
        ASSERT_GE(c, 0) << "column " << campo.toStdString();
        const QModelIndex i = grade->model()->index(LinhaAtual(grade), c);
        // The grid opens the editor of the cell it moves to (or the cell is opened as a
        // double click does).
        grade->setCurrentIndex(i);
        QApplication::processEvents();
        if (!grade->indexWidget(i))
            grade->edit(i);
        QApplication::processEvents();
        auto* lista = qobject_cast<QComboBox*>(grade->indexWidget(i));
        ASSERT_NE(lista, nullptr) << "no list in " << campo.toStdString();
        const int k = lista->findText(item);
        ASSERT_GE(k, 0) << item.toStdString();
        lista->setCurrentIndex(k);
        emit grade->itemDelegate()->commitData(lista);
        emit grade->itemDelegate()->closeEditor(lista, QAbstractItemDelegate::NoHint);
        QApplication::processEvents();
        // The next click goes to a button outside the grid.
        grade->window()->setFocus();
    }
    // Clicks the row of a grid whose field reads `valor`, as a person does.
    static void Seleciona(TZGrade* grade, const QString& campo, const QString& valor)
    {
        TZQuery* q = grade->DataSet();
        const int f = q->IndiceCampo(campo);
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->ValorLinha(r, f).toString() == valor) {
                QAbstractItemModel* m = grade->model();
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!grade->isColumnHidden(c)) {
                        grade->setCurrentIndex(m->index(r, c));
                        break;
                    }
                ASSERT_EQ(q->RecNo(), r + 1);
                return;
            }
        FAIL() << campo.toStdString() << " " << valor.toStdString();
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

