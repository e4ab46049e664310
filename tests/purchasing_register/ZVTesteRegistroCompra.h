#pragma once
// What the register window's suites share: the session of branch 001 (user 1) with the
// permissions a suite asks for and its own INI folder, the window opened and a note of the
// supplier 001/   401 typed key by key, a tab clicked, a grid cell typed through its editor,
// and the database read back. Each suite keeps its own seams and answers.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

class TesteRegistroCompra : public ZVDatabaseTest {
protected:
    // The session of branch 001, user 1, holding only `permissoes`, with a fresh INI folder
    // and the branch's dates read again.
    void IniciaSessaoCompra(std::initializer_list<int> permissoes)
    {
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        PermissoesSessao.fill(false);
        for (int n : permissoes)
            PermissoesSessao[n - 1] = true;
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
    }
    // Every message shown is noted in `mensagens` ("title: text"); a notice is answered OK, a
    // question by `respostas` or else by `*padrao` (Yes when not given).
    void AnotaMensagens(const int* padrao = nullptr)
    {
        DefineRespostaMensagens([this, padrao](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo < 3 ? int(idOK) : respostas.value(m.mensagem, padrao ? *padrao : int(idYes));
        });
    }
    // A new window on the test's data module, shown and active.
    void AbreJanela()
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1200, 760);
        ZVControles::Ativa(janela);
    }
    // The keys of the note 1/<nota> of the supplier 001/   401 typed and left (a new note
    // opens a new purchase, a stored one loads it).
    void DigitaChaves(const char* nota)
    {
        ZVControles::DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
        ZVControles::DigitaESai(janela->edNroSerie, QStringLiteral("1"));
        ZVControles::DigitaESai(janela->edNroNota, QString::fromLatin1(nota));
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    }
    // The note's state chosen in its list ("SP" or "PR"), as the CFOP lists follow it.
    void EscolheUF(const QString& uf)
    {
        QComboBox* c = janela->DBComboUFNOTA;
        const QString nome = uf == QLatin1String("PR") ? QStringLiteral("Paraná") : QStringLiteral("São Paulo");
        const int i = c->findText(nome, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << uf.toStdString();
        ZVControles::Escolhe(c, i);
        QApplication::processEvents();
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("UFNOTA").AsString().trimmed(), uf);
    }
    // The header's CFOP list dropped down with a click and the code chosen in it; the
    // products typed after it take it.
    void EscolheCFOPCabecalho(const QString& codigo)
    {
        QComboBox* c = janela->DBNATURE;
        QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(c, &aperta);
        QApplication::processEvents();
        c->hidePopup();
        const int i = c->findText(codigo, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << codigo.toStdString();
        ZVControles::Escolhe(c, i);
        QApplication::processEvents();
    }
    static void ClicaAba(QTabWidget* abas, QWidget* pagina)
    {
        QTabBar* b = abas->tabBar();
        const QPoint p = b->tabRect(abas->indexOf(pagina)).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, b->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        }
        QApplication::processEvents();
    }
    // A cell of a grid typed over through its editor (a date as its digits) and confirmed;
    // with `sai`, Tab then leaves it.
    static void DigitaCelula(TZGrade* g, int linha, const char* campo, const QString& texto, bool sai = true)
    {
        QWidget* editor = ZVControles::EditaCelula(g, linha, QString::fromLatin1(campo));
        ASSERT_NE(editor, nullptr) << campo;
        if (auto* data = qobject_cast<QDateEdit*>(editor)) {
            data->setFocus();
            data->setCurrentSection(QDateTimeEdit::DaySection);
            ZVControles::Teclas(data, texto);
        } else {
            auto* ed = qobject_cast<QLineEdit*>(editor);
            if (!ed)
                ed = editor->findChild<QLineEdit*>();
            ASSERT_NE(ed, nullptr) << campo;
            ed->selectAll();
            ZVControles::Tecla(ed, Qt::Key_Delete);
            ZVControles::Teclas(ed, texto);
        }
        ZVControles::ConfirmaCelula(g, editor);
        if (sai)
            ZVControles::Tecla(g, Qt::Key_Tab);
    }
    // The key of the last purchase stored for the note 1/<nota> of the supplier 001/   401.
    static QString Sequencia(const char* nota)
    {
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401' AND NUMNOT = '%1'")
                                .arg(QString::fromLatin1(nota).rightJustified(9)))
            .toString();
    }
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, sql); }
    static void Sql(const char* sql) { Sql(QString::fromUtf8(sql)); }
    static std::string Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().toStdString(); }
    static std::string Valor(const char* sql) { return Valor(QString::fromUtf8(sql)); }
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }

    QStringList mensagens;
    QMap<QString, int> respostas;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_ini;
};
