#pragma once
// The freight register's test fixture: a fresh database, the session of branch 001 (state
// SP) with permission 109, every message answered (Yes to questions unless `resposta` says
// otherwise) and recorded, the data module on the test connection, and two purchases of
// supplier 001/401 dated today that a freight can carry:
//   P1 001/    881001, note 1/8801: net 600.00, one item of 10 units of grade item
//      001/005001/1/1 (2 kg each) worth 600.00;
//   P2 001/    881002, note 1/8802: net 400.00, one item of 4 units of grade item
//      001/005006/0/0 (5 kg each) worth 400.00.
// The carrier is the demo's 001/    10; the configured freight account 001/10 splits
// 60/40 into cost centres 1 and 2.
#include "ZVCGrade.h"
#include "ZVDCDFRE.h"
#include "ZVFAchaBase.h"
#include "ZVFCDFRE.h"
#include "ZVFLCCOM.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVTestDb.h"
#include "ZVUAutorizacao.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class JanelaFrete : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Each test starts from the demo database: when several run in one process (the
        // binary run whole), the suite's database, changed by the test before, is replaced.
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        usado = s_banco;
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toLocal8Bit());
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        // No supervisor is at hand: an authorisation asked for is refused, never a modal dialog.
        DefineAutorizador([this](QString&, QString&, int permissao, bool) {
            autorizacoes << permissao;
            return 1;
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("     1");
        ApelidoUsuario = QStringLiteral("JOAO");
        PermissoesSessao.fill(false);
        PermissoesSessao[109 - 1] = true;
        hoje = Valor("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        DataInicialPeriodo = QDateTime(hoje.addDays(-1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        VerificaDataFilial(FilialAtual, true, QDateTime());
        Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, DATCMP, DATOPE,"
            " VLRLIQ, VLRTOT, SUBSTT, VLRSRV, CODMOE) VALUES"
            " ('001', '    881001', '001', '   401', '1', NULL, '     8801', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 600, 600, 0, 0, 1),"
            " ('001', '    881002', '001', '   401', '1', NULL, '     8802', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 400, 400, 0, 0, 1)");
        Sql("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, VLRIPI, IPIITE) VALUES"
            " ('001', '    881001', 1, '001', '005001', 1, 1, '0', 10, 600, 0, 0),"
            " ('001', '    881002', 1, '001', '005006', 0, 0, '0', 4, 400, 0, 0)");
        Sql("UPDATE ZV_GRA SET PESBRU = 2 WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1");
        Sql("UPDATE ZV_GRA SET PESBRU = 5 WHERE FILMAT = '001' AND CODMAT = '005006' AND CODCOR = 0 AND CODTAM = 0");
        // Quotations of the currencies, for the purchases' corrected values (the currency list
        // is walked with the arrow keys, each step a choice).
        Sql("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, TO_DATE('01/01/2000', 'DD/MM/YYYY'), 1),"
            " (2, TO_DATE('01/01/2000', 'DD/MM/YYYY'), 5), (3, TO_DATE('01/01/2000', 'DD/MM/YYYY'), 6)");
        dm = std::make_unique<TdmFrete>(nullptr, Conexao());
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
        DefineTituloFrete(nullptr);
        TfrmParcela::DefineMaximoParcelas(99);
        DefineAcaoParcelamento(nullptr);
        DefineVisualizacaoFinanceiro(nullptr);
        delete frmAchaCom;
        delete dmAchaCom;
        qunsetenv("TMPDIR");
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql); }

    TfrmFrete* Abre()
    {
        janela = new TfrmFrete(nullptr, dm.get());
        janela->resize(1200, 800);
        ZVControles::Ativa(janela);
        return janela;
    }
    // The key typed field by field and left with Tab, as a person does.
    void DigitaChave(const QString& codigo, const QString& serie, const QString& subserie, const QString& numero)
    {
        ZVControles::DigitaESai(janela->EditCodigo, codigo);
        ZVControles::DigitaESai(janela->edNroSerie, serie);
        ZVControles::DigitaESai(janela->edSubserie, subserie);
        ZVControles::DigitaESai(janela->edNroNota, numero);
        QApplication::processEvents();
    }
    // A tab of the window chosen with a click on its tab.
    void ClicaAba(int indice)
    {
        QTabBar* barra = janela->Fichario->tabBar();
        const QPoint p = barra->tabRect(indice).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(barra, &e);
        }
        QApplication::processEvents();
    }
    // The search dialog's script: the purchases of these sequences ticked, then OK.
    void MarcaCompras(const QStringList& sequencias)
    {
        DefineRoteiroPesquisas([sequencias](TfrmAchaBase& d) {
            d.Tecla(Qt::Key_F4);
            TZQuery* q = d.Consulta();
            for (int i = 0; i < q->RecordCount(); ++i)
                if (sequencias.contains(q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed())) {
                    d.EscolheLinha(i);
                    d.Tecla(Qt::Key_Space);
                }
            d.Tecla(Qt::Key_F12);
        });
    }
    // "Inclui", then the identification cell's button, as a click does.
    void IncluiCompras(const QStringList& sequencias)
    {
        MarcaCompras(sequencias);
        ClicaAba(2);
        janela->btInsereItens->click();
        QWidget* editor = ZVControles::EditaCelula(janela->GridItens, janela->Dm()->Item->RecNo() - 1, "VIRTUAL");
        ASSERT_TRUE(editor);
        // The cell's box (line and button), or the line inside it that took the focus.
        QWidget* caixa = editor->findChild<QToolButton*>("botao") ? editor : editor->parentWidget();
        auto* botao = caixa->findChild<QToolButton*>("botao");
        ASSERT_TRUE(botao);
        botao->click();
        QApplication::processEvents();
    }
    // A cell typed through its editor and left.
    void DigitaCelula(TZGrade* g, int linha, const QString& campo, const QString& texto)
    {
        QWidget* ed = ZVControles::EditaCelula(g, linha, campo);
        auto* l = qobject_cast<QLineEdit*>(ed);
        if (!l)
            l = ed->findChild<QLineEdit*>();
        ASSERT_TRUE(l) << campo.toStdString();
        l->selectAll();
        ZVControles::Teclas(l, texto);
        ZVControles::ConfirmaCelula(g, ed);
    }
    // The header of a new bill typed: values, ICMS, fiscal classification, currency,
    // kind "Conhecimento"; then (PreencheCentros) cost centres 60/40 and one business unit.
    void PreencheNovo(const QString& valor = QStringLiteral("100,00"))
    {
        using namespace ZVControles;
        ClicaAba(0);
        DigitaESai(janela->DBVLRTOT, valor);
        DigitaESai(janela->DBBASFRE, valor);
        DigitaESai(janela->DBPERFRE, QStringLiteral("12,00"));
        DigitaESai(janela->DBICMFRE, QStringLiteral("12,00"));
        PreencheClassificacao();
        ClicaCelula(janela->rbConhecimento, QModelIndex());
    }
    // Currency, sector and the fiscal classification chosen from their lists.
    void PreencheClassificacao()
    {
        using namespace ZVControles;
        Escolhe(janela->DBCODMOE, janela->DBCODMOE->findData("1"));
        Escolhe(janela->DBCODSET, 0);
        Escolhe(janela->DBUFNOTA, janela->DBUFNOTA->findData("SP"));
        Escolhe(janela->DBCODCFO, 0);
        Escolhe(janela->DBTIPFRE, 0);
        Escolhe(janela->DBCODTRI, 0);
        Escolhe(janela->DBNATFRE, 0);
    }
    void PreencheCentros()
    {
        ClicaAba(3);
        DigitaCelula(janela->GridCentroCusto, 0, "VLRRAT", "60,00");
        DigitaCelula(janela->GridCentroCusto, 1, "VLRRAT", "40,00");
        // The freight value typed gave the default business unit "0": its code is typed over.
        if (dm->qrDin_CTR->IsEmpty())
            janela->btInsereCTR->click();
        DigitaCelula(janela->GridCTR, 0, "CODCTR", "1");
        DigitaCelula(janela->GridCTR, 0, "VLRRAT", "100,00");
    }
    static void ClicaCelula(QRadioButton* r, const QModelIndex&) { r->click(); }

    std::unique_ptr<QTemporaryDir> pasta;
    QStringList mensagens;
    QList<int> autorizacoes;
    int resposta = idYes;
    QDate hoje;
    std::unique_ptr<TdmFrete> dm;
    QPointer<TfrmFrete> janela;
};
