// The documents involved in a reversal: the dialog driven offscreen against the real server.
// A trial leaves no trace, the confirmation hands its open transaction to the caller under
// the one transaction number the trial drew, going back and verifying again reuses it, an
// unmarked document stays, a failed trial asks for a new one, and the database routines
// undo what the receipt wrote.
#include "ZVCGrade.h"
#include "ZVDRAOPE.h"
#include "ZVFRAOPE.h"
#include "ZVTEstorno.h"
#include "ZVTesteControles.h"
#include "ZVURastreio.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVEstorno;

TEST(RastreioOperacoes, ComplementoDaVirgulaDosTotais)
{
    const struct {
        const char* de;
        const char* para;
    } casos[] = {{"1.234", "1.234,00"}, {"12,", "12,00"}, {"12,5", "12,50"}, {"12,50", "12,50"}, {"", ",00"}};
    for (const auto& c : casos)
        EXPECT_EQ(CompletaVirgulaRastreio(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}

// The keys reach the statements quoted: a quote in a key cannot end the text.
TEST(RastreioOperacoes, ChavesCitadasNasInstrucoes)
{
    const QList<TNota> notas{{"001", "  1'; DROP TABLE ZV_REC; --", " 1", " 0"}};
    const QString porParcela = MontaSqlVendasRastreio(notas, true).join(QLatin1Char('\n'));
    EXPECT_TRUE(porParcela.contains(QStringLiteral("('001','  1''; DROP TABLE ZV_REC; --',' 1',' 0')"))) << porParcela.toStdString();
    const QString porVenda = MontaSqlVendasRastreio(notas, false).join(QLatin1Char('\n'));
    EXPECT_FALSE(porVenda.contains(QStringLiteral("REC.NUMPAR\n"))) << porVenda.toStdString();
    EXPECT_TRUE(porVenda.contains(QStringLiteral("('001','  1''; DROP TABLE ZV_REC; --')")));
    EXPECT_TRUE(ComandoCancelaCheque(QStringLiteral("001"), 7, QStringLiteral("0'1"), QStringLiteral("x"))
                    .contains(QStringLiteral("CancelaCheque('001', 7, '0''1', 'x')")));
}

namespace {

class Rastreio : public TesteEstorno {
public:
    void SetUp() override
    {
        TesteEstorno::SetUp();
        dlg = CriaFrmRastreioOperacoes();
        dlg->AoMostrar = nullptr;
        mostrado = false;
    }
    void TearDown() override
    {
        dlg->AoMostrar = nullptr;
        TesteEstorno::TearDown();
    }
    // Runs `passos` while the dialog is shown; it must close the dialog.
    void Roteiro(std::function<void(TfrmRastreioOperacoes&)> passos)
    {
        dlg->AoMostrar = [this, passos](TfrmRastreioOperacoes& d) {
            mostrado = true;
            passos(d);
            if (d.isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                d.reject();
            }
        };
    }
    static QList<TNota> Parcelas(std::initializer_list<std::pair<int, const char*>> l)
    {
        QList<TNota> r;
        for (const auto& p : l)
            r << TNota{QStringLiteral("001"), Seq(p.first), QString::fromLatin1(p.second), QStringLiteral(" 0")};
        return r;
    }
    static QStringList Operacoes(TdmRastreioOperacoes* dm)
    {
        QStringList r;
        TZQuery* q = dm->qr_Operacoes;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("OPERAC"))).toString();
        return r;
    }
    static QStringList Documentos(TdmRastreioOperacoes* dm)
    {
        QStringList r;
        TZQuery* q = dm->qr_Documentos;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("TIPDOC"))).toString()
                     + q->ValorLinha(i, q->IndiceCampo(QStringLiteral("CANCEL"))).toString();
        return r;
    }
    // Marks the document of kind `tipdoc` ('C' cheque, 'T' card) by clicking its check box.
    static void MarcaDocumento(TfrmRastreioOperacoes& d, const char* tipdoc)
    {
        TZQuery* q = d.Dm()->qr_Documentos;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo(QStringLiteral("TIPDOC"))).toString() == QLatin1String(tipdoc))
                ZVControles::ClicaCelula(d.gd_Documentos, ZVControles::Celula(d.gd_Documentos, i, QStringLiteral("CANCEL")));
    }
    static int ZVOpeTrn(qint64 trn)
    {
        return Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_OPE WHERE CODFIL = '001' AND NUMECF = '000' AND TRN_ID = %1").arg(trn));
    }

    TfrmRastreioOperacoes* dlg = nullptr;
    bool mostrado = false;
};

} // namespace

// Keys whose instalments were never received: true at once, nothing shown, nothing run, and
// nothing handed over. Reached through the seam the note cancellation uses.
TEST_F(Rastreio, NadaRecebidoNaoMostraNemExecuta)
{
    Roteiro([](TfrmRastreioOperacoes& d) { d.reject(); });
    TTransacaoEscopo transacao;
    EXPECT_TRUE(RastreiaDocumentos(Parcelas({{7, " 1"}}), true, true, transacao));
    EXPECT_FALSE(mostrado);
    EXPECT_FALSE(transacao.Abriu());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(OperacoesPrograma(), 0);
}

// The road of a cheque-paid instalment: step D lists the cheque unmarked; the trial lists the
// operations and totals and leaves no trace; back and again reuses the number; "  O&K"
// hands the open transaction over and the caller's commit is its end.
TEST_F(Rastreio, TesteSemRastroEConfirmacaoNaTransacaoDoChamador)
{
    qint64 trn = -1;
    Roteiro([&](TfrmRastreioOperacoes& d) {
        EXPECT_EQ(d.Etapa(), QLatin1Char('D'));
        EXPECT_EQ(d.windowTitle(), "Estorno de Parcelas - Documentos Envolvidos");
        EXPECT_EQ(Documentos(d.Dm()), QStringList{"CF"});
        EXPECT_EQ(d.btConfirma->text(), "&Verificar");
        MarcaDocumento(d, "C");
        EXPECT_EQ(Documentos(d.Dm()), QStringList{"CT"});
        d.btConfirma->click();
        EXPECT_EQ(mensagens, QStringList());
        EXPECT_EQ(d.Etapa(), QLatin1Char('P'));
        EXPECT_TRUE(d.Verificado());
        EXPECT_EQ(d.windowTitle(), "Estorno de Parcelas - Operações Que Serão Realizadas");
        EXPECT_EQ(Operacoes(d.Dm()), (QStringList{"Estorno da Parcela do Zirediri", "Débito na Conta 1.3.1 - DIFERENÇAS DE CAIXA",
                                                  "Estorno de Cheque", "Crédito na Conta 1.3.1 - DIFERENÇAS DE CAIXA"}));
        EXPECT_EQ(d.edDebito->text(), "-80,00");
        EXPECT_EQ(d.edCredito->text(), "80,00");
        EXPECT_EQ(d.edTotal->text(), "0,00");
        EXPECT_EQ(d.pn_TotConta->title(), "Total a ser lançado na conta de diferença do usuário ZELVAR");
        trn = d.Transacao();
        // The trial left no trace on the server.
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
        EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "A");
        EXPECT_EQ(OperacoesPrograma(), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_FIN"), 0);
        // Back: the marks stay; a new trial is needed and reuses the number.
        d.btVolta->click();
        EXPECT_EQ(d.Etapa(), QLatin1Char('D'));
        EXPECT_FALSE(d.Verificado());
        EXPECT_EQ(Documentos(d.Dm()), QStringList{"CT"});
        d.btConfirma->click();
        EXPECT_EQ(d.Transacao(), trn);
        d.btConfirma->click();
    });
    TTransacaoEscopo transacao;
    ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{2, " 1"}}), true, true, transacao));
    EXPECT_TRUE(mostrado);
    ASSERT_TRUE(transacao.Abriu());
    EXPECT_TRUE(Conexao()->InTransaction());
    transacao.Commit();
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(SituacaoParcela(2, " 1"), "A");
    EXPECT_EQ(Texto("SELECT VLRPGT || '|' || COALESCE(SEQCHE, '-') FROM ZV_REC WHERE SEQUEN = '    115902' AND NUMPAR = ' 1'"),
              "0.00|-");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "C");
    EXPECT_EQ(ZVOpeTrn(trn), 4);
    EXPECT_EQ(OperacoesPrograma(), 4);
    EXPECT_EQ(Texto("SELECT SUM(VLRFIN)::TEXT FROM ZV_FIN WHERE TRN_ID = " + QString::number(trn)), "0.00");
    // The card operation of the other instalment was not touched.
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_TEF WHERE SEQUEN = '    115903'"), "A");
}

// The caller's own failure after the confirmation: leaving its guard rolls everything back.
TEST_F(Rastreio, ChamadorQueNaoConfirmaDesfazTudo)
{
    Roteiro([](TfrmRastreioOperacoes& d) {
        d.btConfirma->click();
        d.btConfirma->click();
    });
    {
        TTransacaoEscopo transacao;
        ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{2, " 1"}}), true, true, transacao));
        EXPECT_TRUE(Conexao()->InTransaction());
    }
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
    EXPECT_EQ(OperacoesPrograma(), 0);
}

// Two documents: only the marked card is cancelled; the unmarked cheque and its operations stay.
TEST_F(Rastreio, DocumentoNaoMarcadoFica)
{
    Roteiro([&](TfrmRastreioOperacoes& d) {
        // Ordered by the document's text.
        EXPECT_EQ(Documentos(d.Dm()), (QStringList{"TF", "CF"}));
        d.btMarcar->click();
        EXPECT_EQ(Documentos(d.Dm()), (QStringList{"TT", "CT"}));
        d.btInverter->click();
        EXPECT_EQ(Documentos(d.Dm()), (QStringList{"TF", "CF"}));
        MarcaDocumento(d, "T");
        d.btConfirma->click();
        EXPECT_TRUE(Operacoes(d.Dm()).contains("Estorno de Cartão"));
        EXPECT_FALSE(Operacoes(d.Dm()).contains("Estorno de Cheque"));
        EXPECT_EQ(d.edTotal->text(), "-80,00");
        d.btConfirma->click();
    });
    TTransacaoEscopo transacao;
    ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{2, " 1"}, {2, " 2"}}), true, true, transacao));
    transacao.Commit();
    EXPECT_EQ(SituacaoParcela(2, " 1"), "A");
    EXPECT_EQ(SituacaoParcela(2, " 2"), "A");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "A");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_TEF WHERE SEQUEN = '    115903'"), "C");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ITF WHERE SEQUEN = '    115903' AND FLGEST <> 'C'"), 0);
}

// No document: the dialog opens on the operations step (the trial already run) and its
// second button cancels; nothing is left open or written.
TEST_F(Rastreio, SemDocumentoAbreNasOperacoesEOSegundoBotaoCancela)
{
    Roteiro([&](TfrmRastreioOperacoes& d) {
        EXPECT_EQ(d.Etapa(), QLatin1Char('P'));
        EXPECT_TRUE(d.Verificado());
        EXPECT_EQ(Operacoes(d.Dm()), (QStringList{"Estorno da Parcela do Tarvix", "Débito na Conta 1.3.1 - DIFERENÇAS DE CAIXA"}));
        EXPECT_EQ(d.edDebito->text(), "-50,00");
        EXPECT_EQ(d.edCredito->text(), "0,00");
        d.btVolta->click();
    });
    TTransacaoEscopo transacao;
    EXPECT_FALSE(dlg->RastreiaDocumentos(Parcelas({{1, " 2"}}), true, true, transacao));
    EXPECT_TRUE(mostrado);
    EXPECT_FALSE(transacao.Abriu());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(SituacaoParcela(1, " 2"), "P");
    EXPECT_EQ(OperacoesPrograma(), 0);
}

// A receipt that left an open balance: the balance goes, the instalment is open again with
// its face value, and the sale is open again.
TEST_F(Rastreio, ParcelaComSaldoAbertoReabertaInteira)
{
    Roteiro([](TfrmRastreioOperacoes& d) { d.btConfirma->click(); });
    TTransacaoEscopo transacao;
    ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{1, " 1"}}), true, true, transacao));
    transacao.Commit();
    EXPECT_EQ(Texto("SELECT FLGEST || VLRPAR || '|' || VLRPGT || '|' || COALESCE(TO_CHAR(PAGAME, 'YYYY'), '-') FROM ZV_REC "
                    "WHERE SEQUEN = '    115901' AND NUMPAR = ' 1' AND SUBPAR = ' 0'"),
              "A100.00|0.00|-");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_REC WHERE SEQUEN = '    115901' AND NUMPAR = ' 1'"), 1);
    EXPECT_EQ(Texto("SELECT VLRFIN::TEXT FROM ZV_FIN"), "-70.00");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_VEN WHERE SEQUEN = '    115901'"), "A");
}

// A balance already received stops the run made at opening: the error leaves the entry
// function and nothing stays open or written.
TEST_F(Rastreio, SaldoRecebidoRecusadoNaAbertura)
{
    Conexao()->ExecSQL("UPDATE ZV_REC SET FLGEST = 'P', VLRPGT = 30 WHERE SEQUEN = '    115901' AND NUMPAR = ' 1' AND SUBPAR = ' 1'");
    Roteiro([](TfrmRastreioOperacoes& d) { d.reject(); });
    TTransacaoEscopo transacao;
    try {
        dlg->RastreiaDocumentos(Parcelas({{1, " 1"}}), true, true, transacao);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("já foi recebido. Estorne o saldo primeiro.")) << e.Message().toStdString();
    }
    EXPECT_FALSE(mostrado);
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(SituacaoParcela(1, " 1"), "P");
    EXPECT_EQ(OperacoesPrograma(), 0);
}

// A trial that fails shows the error, stays on the documents and sets no verified mark: the
// next press runs a trial again (shown), never the final run unseen.
TEST_F(Rastreio, FalhaNoTesteExigeNovoTeste)
{
    Roteiro([&](TfrmRastreioOperacoes& d) {
        MarcaDocumento(d, "C");
        // The cheque is deposited by someone else meanwhile.
        Conexao()->ExecSQL("UPDATE ZV_CHR SET FLGEST = 'D' WHERE SEQUEN = '    115902'");
        d.btConfirma->click();
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith("Erro: ")) << mensagens[0].toStdString();
        EXPECT_TRUE(mensagens[0].contains("O cheque 159020 do banco 341 não pode ser cancelado (situação D).")) << mensagens[0].toStdString();
        EXPECT_EQ(d.Etapa(), QLatin1Char('D'));
        EXPECT_FALSE(d.Verificado());
        EXPECT_FALSE(Conexao()->InTransaction());
        Conexao()->ExecSQL("UPDATE ZV_CHR SET FLGEST = 'A' WHERE SEQUEN = '    115902'");
        d.btConfirma->click();
        EXPECT_EQ(d.Etapa(), QLatin1Char('P'));
        EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
        d.btConfirma->click();
    });
    TTransacaoEscopo transacao;
    ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{2, " 1"}}), true, true, transacao));
    transacao.Commit();
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "C");
}

// The cards window: every given operation is cancelled; the dialog opens on the operations.
TEST_F(Rastreio, CartoesCanceladosPeloSegundoCaminho)
{
    Roteiro([&](TfrmRastreioOperacoes& d) {
        EXPECT_EQ(d.Etapa(), QLatin1Char('P'));
        EXPECT_EQ(Operacoes(d.Dm()), (QStringList{"Estorno de Cartão", "Crédito na Conta 1.3.1 - DIFERENÇAS DE CAIXA"}));
        d.btConfirma->click();
    });
    TTransacaoEscopo transacao;
    ASSERT_TRUE(RastreiaCartoes({TRegistro{QStringLiteral("001"), Seq(3)}}, transacao));
    transacao.Commit();
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_TEF WHERE SEQUEN = '    115903'"), "C");
    EXPECT_EQ(SituacaoParcela(2, " 2"), "P");
}

// Inside the caller's own transaction the dialog works under its savepoint: the trial is
// undone, a failed final run is taken back (its list cleared, a new trial asked for), and the
// caller's guard keeps its transaction, with the caller's work and the reversal, for its commit.
TEST_F(Rastreio, NaTransacaoDoChamadorOGuardaDeleFicaComoEstava)
{
    Roteiro([&](TfrmRastreioOperacoes& d) {
        MarcaDocumento(d, "C");
        d.btConfirma->click();
        EXPECT_TRUE(d.Verificado());
        EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
        // The cheque is deposited meanwhile: the final run fails.
        Conexao()->ExecSQL("UPDATE ZV_CHR SET FLGEST = 'D' WHERE SEQUEN = '    115902'");
        d.btConfirma->click();
        EXPECT_EQ(mensagens.size(), 1);
        EXPECT_FALSE(d.Verificado());
        EXPECT_EQ(Operacoes(d.Dm()), QStringList());
        EXPECT_EQ(d.edTotal->text(), "0,00");
        EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
        Conexao()->ExecSQL("UPDATE ZV_CHR SET FLGEST = 'A' WHERE SEQUEN = '    115902'");
        d.btConfirma->click();
        EXPECT_TRUE(d.Verificado());
        d.btConfirma->click();
    });
    TTransacaoEscopo chamador(*Conexao());
    Conexao()->ExecSQL("UPDATE ZV_VEN SET CNT_RO = 9 WHERE SEQUEN = '    115907'");
    ASSERT_TRUE(dlg->RastreiaDocumentos(Parcelas({{2, " 1"}}), true, true, chamador));
    EXPECT_TRUE(chamador.Abriu());
    EXPECT_TRUE(Conexao()->InTransaction());
    chamador.Commit();
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Conta("SELECT CNT_RO FROM ZV_VEN WHERE SEQUEN = '    115907'"), 9);
    EXPECT_EQ(SituacaoParcela(2, " 1"), "A");
    EXPECT_EQ(Texto("SELECT FLGEST FROM ZV_CHR WHERE SEQUEN = '    115902'"), "C");
    EXPECT_EQ(OperacoesPrograma(), 4);
}

// A number another transaction of the branch already has is refused, never joined.
TEST_F(Rastreio, NumeroDeTransacaoJaUsadoRecusado)
{
    Conexao()->ExecSQL("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE) "
                       "VALUES ('001', '000', 115990, LOCALTIMESTAMP(0), 'VEN', 10)");
    TTransacaoEscopo t(*Conexao());
    try {
        Conexao()->ExecSQL(ComandoEstornaParcela(QStringLiteral("001"), 115990, Parcelas({{2, " 1"}})[0], true));
        ADD_FAILURE() << "joined";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("A transação 115990 da filial 001 já existe.")) << e.Message().toStdString();
    }
    t.Rollback();
    EXPECT_EQ(SituacaoParcela(2, " 1"), "P");
    EXPECT_EQ(OperacoesPrograma(), 0);
}
