#pragma once
// The free-title register's test fixture: a fresh demo database per test, the session of
// branch 001 (user 001/  1), every message answered (Yes to questions unless `resposta` says
// otherwise) and recorded as "title: text", search dialogs nobody scripted cancelled, the
// instalment dialog, the scheduler and the financial viewer answered by the test.
//
// The demo (db/demo/904) holds the series "TA" of free titles and five titles of partner
// 001/     7: ALUGUEL-01 (open, 2 x 150,00), ALUGUEL-02 (instalment 1 received), RENEG-01
// (renegotiated), CANCEL-01 (cancelled) and SUBPAR-01 (100,00 received 70,00, balance 1-1 of
// 30,00 open); the counter of the series stands at 9045.
#include "ZVCGrade.h"
#include "ZVDCDTIR.h"
#include "ZVFAchaBase.h"
#include "ZVFAgendaCompromisso.h"
#include "ZVFCDTIR.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVFVisLctos.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteParcelamento.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class JanelaTituloAReceber : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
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
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // The dialog answers the lines of `parcelamento`; cancelled when there are none.
        DefineAcaoParcelamento([this](TfrmParcela& d) {
            presets << MostradoNoParcelamento(d);
            AplicaEscolhaParcelamento(d, parcelamento ? EscolhaParaLinhas(*parcelamento) : TEscolhaParcelamento{.Cancela = true});
        });
        DefineVisualizacaoFinanceiro([this](const QString& o, const QString& f, const QString& s, const QString&, const QString&) {
            financeiro << o + "/" + f + "/" + s;
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        hoje = Valor("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        Sql("UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001'");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        dm = std::make_unique<TdmTituloAReceber>(nullptr, Conexao());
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
        DefineAcaoParcelamento(nullptr);
        DefineRespostaAgendamento(nullptr);
        DefineVisualizacaoFinanceiro(nullptr);
        dm.reset();
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static QString Texto(const QString& sql) { return Valor(sql).toString(); }
    static void Sql(const QString& sql)
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    static QString Data(int dias) { return QDate::currentDate().addDays(dias).toString("dd/MM/yyyy"); }

    TfrmTituloAReceber* Abre()
    {
        janela = new TfrmTituloAReceber(nullptr, dm.get());
        janela->resize(1200, 800);
        ZVControles::Ativa(janela);
        return janela;
    }
    // The series chosen in its list and the free-title code typed and left with Tab.
    void DigitaCodigo(const QString& codigo, const QString& serie = QStringLiteral("TA"))
    {
        ZVControles::Escolhe(janela->cmbNroSerie, janela->cmbNroSerie->findData(serie));
        ZVControles::DigitaESai(janela->edCODAVU, codigo);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void EscolheTexto(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << texto.toStdString();
        ZVControles::Escolhe(c, i);
    }
    // A grid cell typed as a person types it.
    void DigitaCelula(int linha, const QString& campo, const QString& texto)
    {
        QWidget* editor = ZVControles::EditaCelula(janela->GridParcelas, linha, campo);
        ASSERT_NE(editor, nullptr);
        if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            d->setDate(QDate::fromString(texto, "dd/MM/yyyy"));
        } else {
            auto* e = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(e, nullptr) << editor->metaObject()->className();
            e->selectAll();
            ZVControles::Teclas(e, texto);
        }
        ZVControles::ConfirmaCelula(janela->GridParcelas, editor);
    }
    // The rows of a title's instalments as "NUMPAR-SUBPAR=VLRPAR FLGEST".
    static QString Parcelas(const QString& sequen)
    {
        return Texto(QStringLiteral("SELECT STRING_AGG(TRIM(NUMPAR) || '-' || TRIM(SUBPAR) || '=' || VLRPAR || FLGEST, ';'"
                                    " ORDER BY NUMPAR, SUBPAR) FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '%1'")
                         .arg(sequen));
    }

    // A title's instalments as "NUMPAR FLGEST=FILCTA/SEQCTA/TIPCTA/PORTAD".
    static QString ContasDasParcelas(const QString& sequen)
    {
        return Texto(QStringLiteral("SELECT STRING_AGG(TRIM(NUMPAR) || FLGEST || '=' || COALESCE(FILCTA, '') || '/'"
                                    " || COALESCE(CAST(SEQCTA AS VARCHAR), '') || '/' || COALESCE(TIPCTA, '') || '/'"
                                    " || COALESCE(CAST(PORTAD AS VARCHAR), ''), ';' ORDER BY NUMPAR, SUBPAR)"
                                    " FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '%1'")
                         .arg(sequen));
    }

    std::unique_ptr<TdmTituloAReceber> dm;
    QPointer<TfrmTituloAReceber> janela;
    QStringList mensagens, financeiro;
    int resposta = idYes;
    QDate hoje;
    std::optional<QStringList> parcelamento;
    QList<TParcelamentoMostrado> presets;
};
