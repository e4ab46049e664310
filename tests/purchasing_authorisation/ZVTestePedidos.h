/*
 * Gives the order tests one fixture that loads the order script once per suite and resets the
 * session and the message lists before each test. Windows run for real, but whatever message they
 * raise goes to a callback that files it as a question or a notice and answers it, so a test can
 * go on without a person. A test queues answers before the action that asks, then compares the
 * recorded texts and the rows read back through SQL.
 */
#pragma once
// Shared set-up of the order authorisation, cancellation and electronic-order tests: the
// orders of data/pedidos_autorizacao.sql loaded into the suite's database, the messages
// answered by a script, the session of GERENTE (001/  1).
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <stdexcept>

// A date typed into the field digit by digit, from its first section (each full section
// moves on to the next).
inline void DigitaData(QDateEdit* d, const QDate& data)
{
    QApplication::setActiveWindow(d->window());
    // Focus is dropped first so that taking it again with the Tab reason is a real focus change,
    // which puts the cursor on the first section.
    d->clearFocus();
    d->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Eight digits with leading zeros, so 1 February 2025 is sent as 01022025; the field has to
    // show day, month and year in that order.
    for (const QChar c : data.toString(QStringLiteral("ddMMyyyy"))) {
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(d, &aperta);
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(d, &solta);
    }
    QApplication::processEvents();
}

class TestePedidos : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base set-up comes first because the script is then run against s_banco.
        ZVDatabaseTest::SetUpTestSuite();
        QFile f(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/pedidos_autorizacao.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("pedidos_autorizacao.sql not found");
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(f.readAll()));
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        titulos.clear();
        perguntas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                // Answers are taken from the front and run out into Yes: with respostas =
                // {idCancel} the first question gets Cancel and a second one gets Yes.
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The callback captures this fixture, so it is removed before the fixture goes; the
        // deferred deletions above still run with it in place.
        DefineRespostaMensagens(nullptr);
    }
    QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    QStringList Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        // Keeps a colon inside the SQL text from being read as a parameter.
        q.ParamCheck = false;
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList colunas;
            for (int i = 0; i < q.FieldCount(); ++i)
                colunas << q.Fields(i).AsString().trimmed();
            // One string per row, with trimmed columns: the code "  1" beside branch 001 comes out
            // as "001|1".
            r << colunas.join(QLatin1Char('|'));
        }
        return r;
    }
    // The trimmed values of a column in the rows seen.
    static QStringList Coluna(TZQuery* q, const QString& campo)
    {
        QStringList r;
        // A closed query gives an empty list, so a search in the result yields -1 instead of an
        // error.
        if (!q->Active())
            return r;
        const int c = q->IndiceCampo(campo);
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, c).toString().trimmed();
        return r;
    }

    QStringList mensagens, titulos, perguntas;
    QList<int> respostas;
};
