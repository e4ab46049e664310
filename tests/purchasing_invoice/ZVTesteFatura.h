#pragma once
// The invoice register's test fixture: a fresh demo database per test, the session of branch
// 001 with permission 110, every message answered (Yes to questions unless `resposta` says
// otherwise) and recorded as "title: text", the data module on the test connection.
//
// The demo holds two notes of DISTRIBUIDORA ALFA 001/   401 that no invoice groups:
// 872001 (N2/8721, 300,00 in Real) and 872002 (N2/8722, 100,00 in Dólar americano, rate 5),
// and the invoice series "FT". FaturaGravada adds a saved invoice FT/555 of that supplier
// grouping both notes, with two instalments of 400,00.
#include "ZVCGrade.h"
#include "ZVDCDFAT.h"
#include "ZVFAchaBase.h"
#include "ZVFCDFAT.h"
#include "ZVFLCFAT.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteParcelamento.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class JanelaFatura : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Each test starts from the demo database, also when several run in one process.
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        usado = s_banco;
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        DefineAutorizador([](QString&, QString&, int, bool) { return 1; });
        // A search dialog nobody scripted is cancelled, never left waiting.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        PermissoesSessao.fill(false);
        PermissoesSessao[110 - 1] = true;
        hoje = Valor("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        DataInicialPeriodo = QDateTime(hoje.addDays(-30), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        // The user may date operations up to 30 days back.
        Sql("UPDATE ZV_USU SET MINDAT = 30, MAXDAT = 0 WHERE FILUSU = '001' AND CODUSU = '  1'");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        VerificaDataUsuario(QString(), QString(), true, QDateTime());
        dm = std::make_unique<TdmFatura>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            resposta = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineAutorizador(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineAcaoParcelamento(nullptr);
        DefineVisualizacaoFinanceiro(nullptr);
        DefineEditorNotasFatura(nullptr);
        dm.reset();
        delete frmAchaFat;
        delete frmAchaPar;
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql)
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    // The saved invoice FT/555 of 001/   401 (sequence 872100) grouping both demo notes.
    static void FaturaGravada(const QString& flgest = QStringLiteral("A"), const QString& observ = QStringLiteral("Registro antigo"))
    {
        Sql(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, TIPPAR, TIPNOT, NOTESP, CODSER, SUBSER, NUMNOT,"
                           " FLGEST, DATCMP, DATOPE, CODMOE, QTDTOT, VLRTOT, OUTTAX, DESCON, VLRLIQ, VLTXJU, INCOJU, INTPJU,"
                           " MOEJUR, VLTXMU, INTPMU, CODSET, UFNOTA, CODCFO, CODFPS, SITPIS, SITCOF, OBSFAT, OBSERV, SIGNAT)"
                           " VALUES ('001', '    872100', '001', '   401', 'F', 'F', 'F', 'FT', NULL, '      555', '%1',"
                           " CURRENT_DATE - 2, CURRENT_DATE - 2, 1, 0, 800, 0, 0, 800, 0, 'D', 'S', 1, 0, '%', 1, 'SP', 1,"
                           " '07', '98', '98', 'Fatura antiga', '%2', 2);"
                           "UPDATE ZV_COM SET SEQFAT = '    872100', ATU_EM = TIMESTAMP '2026-01-02 10:00:00'"
                           " WHERE SEQUEN IN ('    872001', '    872002');"
                           "INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
                           " ('001', '    872100', ' 1', ' 0', CURRENT_DATE + 30, 400, 'A'),"
                           " ('001', '    872100', ' 2', ' 0', CURRENT_DATE + 60, 400, 'P')")
                .arg(flgest, observ));
    }

    TfrmFatura* Abre()
    {
        janela = new TfrmFatura(nullptr, dm.get());
        janela->resize(1200, 800);
        ZVControles::Ativa(janela);
        return janela;
    }
    // The key typed field by field and left with Tab, as a person does.
    void DigitaChave(const QString& codigo, const QString& serie, const QString& numero)
    {
        ZVControles::DigitaESai(janela->DBCODFOR, codigo);
        ZVControles::DigitaESai(janela->edNroSerie, serie);
        ZVControles::DigitaESai(janela->edNroNota, numero);
        QApplication::processEvents();
    }
    // A tab of a page control chosen with a click on its tab.
    static void ClicaAba(QTabWidget* abas, int indice)
    {
        QTabBar* barra = abas->tabBar();
        const QPoint p = barra->tabRect(indice).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(barra, &e);
        }
        QApplication::processEvents();
    }
    // The invoice search's script: the documents of these sequences ticked, then OK.
    void MarcaDocumentos(const QStringList& sequencias)
    {
        DefineRoteiroPesquisas([this, sequencias](TfrmAchaBase& d) {
            auto* f = qobject_cast<TfrmAchaFat*>(&d);
            if (!f)
                return;
            multipla = f->MultiplaSelecao();
            TZQuery* q = d.Consulta();
            listados.clear();
            for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
                listados << q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed();
            for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
                if (sequencias.contains(q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed())) {
                    d.EscolheLinha(i);
                    d.Tecla(Qt::Key_Space, "GridItens");
                }
            d.Tecla(Qt::Key_F12);
        });
    }
    // "Inclui", then the identification cell's button, as a click does.
    void IncluiDocumentos(const QStringList& sequencias)
    {
        MarcaDocumentos(sequencias);
        ClicaAba(janela->pcNegocios, 1);
        janela->btInsereItens->click();
        QWidget* editor = ZVControles::EditaCelula(janela->GridItens, janela->Dm()->Item->RecNo() - 1, "VIRTUAL");
        ASSERT_TRUE(editor);
        QWidget* caixa = editor->findChild<QToolButton*>("botao") ? editor : editor->parentWidget();
        auto* botao = caixa->findChild<QToolButton*>("botao");
        ASSERT_TRUE(botao);
        botao->click();
        QApplication::processEvents();
        // The search dialog was the active window: the register is again.
        QApplication::setActiveWindow(janela);
        QApplication::processEvents();
    }
    // A note typed into its editor and left.
    void DigitaNota(TZRichEdit* nota, const QString& texto)
    {
        QApplication::setActiveWindow(janela);
        ClicaAba(janela->pcNegocios, 2);
        nota->setFocus(Qt::TabFocusReason);
        ZVControles::Tecla(nota, Qt::Key_End, Qt::ControlModifier);
        ZVControles::Teclas(nota, texto);
        janela->DBOBSFAT == nota ? janela->DBOBSERV->setFocus(Qt::TabFocusReason) : janela->DBOBSFAT->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // The instalment dialog's answer.
    void Parcelamento(const QStringList& entradas)
    {
        RespondeParcelamento(EscolhaParaLinhas(entradas), &presets);
    }
    // A new invoice's header completed as the checks ask: currencies, note.
    void CompletaCabecalho()
    {
        using namespace ZVControles;
        QApplication::setActiveWindow(janela);
        ClicaAba(janela->PainelDados, 0);
        Escolhe(janela->DBComboCODMOE, janela->DBComboCODMOE->findData("1"));
        Sai(janela->DBComboCODMOE);
        ClicaAba(janela->pcNegocios, 0);
        Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));
        DigitaNota(janela->DBOBSFAT, "Fatura de teste");
    }
    QString Data(int dias) const { return hoje.addDays(dias).toString("dd/MM/yyyy"); }

    QStringList mensagens;
    int resposta = idYes;
    QDate hoje;
    bool multipla = false;
    QStringList listados;
    QList<TParcelamentoMostrado> presets;
    std::unique_ptr<TdmFatura> dm;
    QPointer<TfrmFatura> janela;
};
