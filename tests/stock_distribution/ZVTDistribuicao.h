#pragma once
// The fixture of the stock-distribution tests: a depot (003, the demo's) supplying three
// more branches besides 002, with stock rows the suggestion reads; a product whose reference
// and description hold an apostrophe; and two saved distributions from 003 to 002:
//   9001 (10/03/2026): CF5 20 and AG'UA 5, both to transfer;
//   9002 (11/03/2026): AC1 7 transferred by CAIXA into order 002/900001, AC1 3 to transfer.
#include "ZVFAchaBase.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ZVTDistribuicao {

// A check box brought to the state asked with a click (a person looks at it first).
inline void MarcaCaixa(QCheckBox* c, bool marcada = true)
{
    if (c->isChecked() != marcada)
        c->click();
}

// Entered with Tab (which puts the cursor on its first part), typed and left with Tab.
inline void EntraDigitaESai(QWidget* w, const std::function<void()>& digita)
{
    QApplication::setActiveWindow(w->window());
    w->clearFocus();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    digita();
    ZVControles::Tecla(w, Qt::Key_Tab);
}

// A date typed in its field (dd/MM/yyyy): a step up leaves the blank "no date", Tab twice
// reaches the year, typed first so that no part typed makes a date before the field's first
// one; back to the day, then day and month, each part moving on to the next when full.
inline void DigitaData(QDateEdit* d, const QDate& data)
{
    EntraDigitaESai(d, [&] {
        ZVControles::Tecla(d, Qt::Key_Up);
        ZVControles::Tecla(d, Qt::Key_Tab);
        ZVControles::Tecla(d, Qt::Key_Tab);
        ZVControles::Teclas(d, data.toString(QStringLiteral("yyyy")));
        ZVControles::Tecla(d, Qt::Key_Backtab, Qt::ShiftModifier);
        ZVControles::Tecla(d, Qt::Key_Backtab, Qt::ShiftModifier);
        ZVControles::Teclas(d, data.toString(QStringLiteral("ddMM")));
    });
}

// The date erased: everything selected and a blank typed, which the field takes as no date.
inline void ApagaData(QDateEdit* d)
{
    EntraDigitaESai(d, [&] {
        ZVControles::Tecla(d, Qt::Key_A, Qt::ControlModifier);
        ZVControles::Teclas(d, QStringLiteral(" "));
    });
}

// A number typed over what the field holds.
inline void DigitaNumero(QSpinBox* s, const QString& texto)
{
    EntraDigitaESai(s, [&] {
        ZVControles::Tecla(s, Qt::Key_A, Qt::ControlModifier);
        ZVControles::Teclas(s, texto);
    });
}

// Text typed over what an editable list shows (an empty text erases it).
inline void DigitaNaLista(QComboBox* c, const QString& texto)
{
    QApplication::setActiveWindow(c->window());
    c->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ZVControles::Tecla(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty())
        ZVControles::Tecla(c->lineEdit(), Qt::Key_Delete);
    else
        ZVControles::Teclas(c->lineEdit(), texto);
}

inline const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
DELETE FROM ZV_IDI; DELETE FROM ZV_EDI; DELETE FROM ZV_DIS;
INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, CODDEP) VALUES
    ('004', 'Loja Norte', 'T', '003'), ('005', 'Loja Sul', 'T', '003'), ('006', 'Loja Leste', 'T', '003');
UPDATE TD_FIL SET CODDEP = '003' WHERE CODFIL IN ('002', '003');
UPDATE ZV_SAL SET QTDEST = B.QTDEST, QTDMIN = 20, PTOPED = 30, QTDMAX = 100, FAZCMP = 'T', RESERV = 0
  FROM (VALUES ('004', 2), ('005', 0), ('006', 5)) B (CODFIL, QTDEST)
 WHERE ZV_SAL.CODFIL = B.CODFIL AND ZV_SAL.CODMAT LIKE '0740%' AND ZV_SAL.CODMUL = 0;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, DECIMA, ATU_EM, DATCAD)
VALUES ('001', '869001', 'AGUA D''OURO 1L', 'AGUA D''OURO', '1L', '0', 1, 'UN', 'FD', 0, 'F', AGORA(), AGORA());
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP)
VALUES ('001', '869001', 0, 0, 'AG''UA', '001', 1, 'UNICA', 'UNICO', 0);
UPDATE ZV_SAL SET FAZCMP = 'F' WHERE CODMAT = '869001';
INSERT INTO ZV_DIS (CODFIL, SEQUEN, DATOPE, FILUSU, CODUSU) VALUES
    ('001', '      9001', TIMESTAMP '2026-03-10 10:00:00', '001', '  1'),
    ('001', '      9002', TIMESTAMP '2026-03-11 09:00:00', '001', '  1');
INSERT INTO ZV_EDI (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FILEST, QTDEST, NECESS, QTDMIN, QTDMAX, VENPER) VALUES
    ('001', '      9001', 1, '001', '074001', 0, 0, '002', 10, 20, 5, 50, 40),
    ('001', '      9001', 2, '001', '869001', 0, 0, '002', 0, 5, 0, 10, 3),
    ('001', '      9001', 3, '001', '074001', 0, 0, '003', 300, 0, 0, 0, 0),
    ('001', '      9001', 4, '001', '869001', 0, 0, '003', 50, 0, 0, 0, 0),
    ('001', '      9002', 1, '001', '074002', 0, 0, '002', 4, 10, 2, 20, 9),
    ('001', '      9002', 2, '001', '074002', 0, 0, '003', 300, 0, 0, 0, 0);
INSERT INTO ZV_IDI (CODFIL, SEQUEN, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, FILORI, FILDES, QTDMOV,
                    FILUSU, CODUSU, FILPED, NUMPED, ITEPED) VALUES
    ('001', '      9001', 1, 'A', '001', '074001', 0, 0, '003', '002', 20, NULL, NULL, NULL, NULL, NULL),
    ('001', '      9001', 2, 'A', '001', '869001', 0, 0, '003', '002', 5, NULL, NULL, NULL, NULL, NULL),
    ('001', '      9002', 1, 'T', '001', '074002', 0, 0, '003', '002', 7, '001', '  2', '002', '  900001', 1),
    ('001', '      9002', 2, 'A', '001', '074002', 0, 0, '003', '002', 3, NULL, NULL, NULL, NULL, NULL);
)SQL";

// Session, message seam and search seam of every distribution test.
class Base : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The rows of a statement as "a,b,c|d,e,f", values trimmed.
    static QString Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            r << c.join(',');
        }
        return r.join('|');
    }

    QStringList mensagens;
    QList<int> respostas;
};

} // namespace ZVTDistribuicao
