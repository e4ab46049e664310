// The entries of a document: what every "Financeiro" button shows, summed by hand.
#include "ZVDVISFI.h"
#include "ZVFVISFI.h"
#include "ZVFVisLctos.h"
#include "ZVTesteFinanceiro.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
class LancamentosDocumento : public ZVTesteFinanceiro {
protected:
    // Account -> "LANCAMENTO/CONTRALANCAMENTO" of the results.
    QMap<QString, QString> Resultados(TdmVisualisaLctosFinanceiros& dm)
    {
        QMap<QString, QString> r;
        for (dm.qrResultados->First(); !dm.qrResultados->Eof(); dm.qrResultados->Next())
            r.insert(dm.qrResultados->FieldByName(QStringLiteral("CONTA")).AsString(),
                     dm.qrResultados->FieldByName(QStringLiteral("LANCAMENTO")).AsCurrency().ParaTextoFixo(2) + QLatin1Char('/') +
                         dm.qrResultados->FieldByName(QStringLiteral("CONTRALANCAMENTO")).AsCurrency().ParaTextoFixo(2));
        return r;
    }
    // Account -> what the document moved on it, as the Resultados page gives it.
    QMap<QString, QString> SaldosResultados(const QString& origem, const QString& filial, const QString& sequen)
    {
        TdmVisualisaLctosFinanceiros dm(Conexao());
        dm.AbreResultados(origem, filial, sequen);
        QMap<QString, QString> r;
        for (dm.qrResultados->First(); !dm.qrResultados->Eof(); dm.qrResultados->Next())
            r.insert(dm.qrResultados->FieldByName(QStringLiteral("CONTA")).AsString(),
                     QString::number(dm.qrResultados->FieldByName(QStringLiteral("LANCAMENTO")).AsFloat() +
                                         dm.qrResultados->FieldByName(QStringLiteral("CONTRALANCAMENTO")).AsFloat(),
                                     'f', 2));
        return r;
    }
    // Account -> the day's total kept by the update.
    QMap<QString, QString> SaldosDoDia(const QString& dia)
    {
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT COD_TITCTA(FILCTA, SEQCTA) AS CONTA, SUM(VLRMOV) AS VLR FROM TR_CTA"
                                   " WHERE DATMOV = DATE '%1' GROUP BY 1 HAVING SUM(VLRMOV) <> 0").arg(dia));
        q.Open();
        QMap<QString, QString> r;
        for (; !q.Eof(); q.Next())
            r.insert(q.FieldByName(QStringLiteral("CONTA")).AsString(),
                     QString::number(q.FieldByName(QStringLiteral("VLR")).AsFloat(), 'f', 2));
        return r;
    }
    static QString Texto(const QMap<QString, QString>& m)
    {
        QStringList l;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            l << it.key() + QLatin1Char('=') + it.value();
        return l.join(QStringLiteral("; "));
    }
};

// Money out of the treasury is negative, into it positive; when both accounts of a movement
// are numerary the counter-account takes the opposite amount. The daily totals and the
// Resultados page say the same, summed by hand.
TEST_F(LancamentosDocumento, TotaisDiariosConferemComResultados)
{
    const QString compra = QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP,"
                                          " DATOPE, VLRLIQ, FILCTA, SEQCTA, TIPCTA) VALUES ('001', '%1', '001', '   401', '1', LPAD(TRIM('%1'), 9),"
                                          " 'C', 'A', TIMESTAMP '%2', TIMESTAMP '%2', %3, '001', 10, 'G')");
    const QString recebimento = QStringLiteral("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATPRO, VLRPGT, FILCTA, SEQCTA,"
                                               " TIPCTA, OBSERV) VALUES ('001', '%1', ' 1', ' 0', TIMESTAMP '%2', %3, '001', %4, 'N',"
                                               " 'Nota da parcela 1')");
    struct Caso {
        const char* nome;
        QStringList sql;
        QString origem, sequen, dia;
        QMap<QString, QString> esperado; // empty: the two pages only have to agree
    };
    // Accounts as the lists show them: code and title.
    const QString tesouraria = QStringLiteral("1.1.4 - Tesouraria Matriz"), banco = QStringLiteral("1.2.4 - BANCO TITULOS"),
                  mercadorias = QStringLiteral("3.1.1 - Mercadorias para revenda");
    const Caso casos[] = {
        {"compra à vista", {compra.arg(QStringLiteral("    914111"), QStringLiteral("2031-03-01"), QStringLiteral("80"))},
         QStringLiteral("COM"), QStringLiteral("    914111"), QStringLiteral("2031-03-01"),
         {{tesouraria, QStringLiteral("-80.00")}, {mercadorias, QStringLiteral("-80.00")}}},
        {"recebimento no banco",
         {recebimento.arg(QStringLiteral("    914121"), QStringLiteral("2031-03-02"), QStringLiteral("50"), QStringLiteral("9043"))},
         QStringLiteral("REC"), QStringLiteral("    914121"), QStringLiteral("2031-03-02"),
         {{banco, QStringLiteral("50.00")}, {tesouraria, QStringLiteral("-50.00")}}},
        {"recebimento na tesouraria",
         {recebimento.arg(QStringLiteral("    914122"), QStringLiteral("2031-03-03"), QStringLiteral("40"), QStringLiteral("914001"))},
         QStringLiteral("REC"), QStringLiteral("    914122"), QStringLiteral("2031-03-03"), {}},
        // The deposit (ZV_DEP) names the bank, agency and account; the account with that bank
        // data is the one the cheque goes into (the deposit's number is no account's).
        {"cheque depositado",
         {QStringLiteral("INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR) VALUES ('001', '      9043', 'N', '341',"
                         " '9143', '914301')"),
          QStringLiteral("INSERT INTO ZV_DEP (CODFIL, SEQUEN, CODBCO, NUMAGE, CTACRR, VLRTOT, DATDEP) VALUES ('001', '         7', '341',"
                         " '9143', '914301', 70, TIMESTAMP '2031-03-04')"),
          QStringLiteral("INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, VLRCHE, PAGAME, DATOPE, FILDEP, SEQDEP) VALUES"
                         " ('001', '    914131', '001', '   401', 70, TIMESTAMP '2031-03-04', TIMESTAMP '2031-03-04', '001',"
                         " '         7')")},
         QStringLiteral("CHR"), QStringLiteral("    914131"), QStringLiteral("2031-03-04"),
         {{banco, QStringLiteral("70.00")}, {tesouraria, QStringLiteral("-70.00")}}},
        // One payment document of 300 paying an instalment of each of two purchases: its
        // account counts the 300 once, though it has one row per instalment.
        {"documento que paga duas compras",
         {compra.arg(QStringLiteral("    914141"), QStringLiteral("2031-03-05"), QStringLiteral("100")),
          compra.arg(QStringLiteral("    914142"), QStringLiteral("2031-03-05"), QStringLiteral("200")),
          QStringLiteral("INSERT INTO ZV_DOP (CODFIL, SEQUEN, FILCLI, CODCLI, DATPGT, VLRPGT, VLRDOC, FLGEST, FILCTA, SEQCTA, TIPCTA)"
                         " VALUES ('001', '    914241', '001', '   401', TIMESTAMP '2031-03-05', 300, 300, 'P', '001', 9043, 'N')"),
          QStringLiteral("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, FILDOP, SEQDOP)"
                         " VALUES ('001', '    914141', ' 1', ' 0', TIMESTAMP '2031-03-05', 100, 'P', TIMESTAMP '2031-03-05', 100,"
                         " '001', '    914241'), ('001', '    914142', ' 1', ' 0', TIMESTAMP '2031-03-05', 200, 'P',"
                         " TIMESTAMP '2031-03-05', 200, '001', '    914241')")},
         QStringLiteral("DOP"), QStringLiteral("    914241"), QStringLiteral("2031-03-05"),
         {{banco, QStringLiteral("-300.00")}, {mercadorias, QStringLiteral("-300.00")}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& sql : c.sql)
            Conexao()->ExecSQL(sql);
        Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
        const auto dia = SaldosDoDia(c.dia);
        const auto resultados = SaldosResultados(c.origem, QStringLiteral("001"), c.sequen);
        EXPECT_EQ(Texto(dia), Texto(resultados));
        if (!c.esperado.isEmpty())
            EXPECT_EQ(Texto(dia), Texto(c.esperado));
    }
    // The payment document lists both purchases' instalments.
    TdmVisualisaLctosFinanceiros dm(Conexao());
    ASSERT_TRUE(dm.AbreLancamentos(QStringLiteral("DOP"), QStringLiteral("001"), QStringLiteral("    914241")));
    EXPECT_EQ(dm.qrLancamentos->RecordCount(), 2);
    // The note of a sales instalment is its own.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ComplementoDadosFinanceiros('REC', '001', '    914121', ' 1', ' 0', 1)")).toString(),
              QStringLiteral("Nota da parcela 1"));
}

// The general update follows the links between a purchase, its instalments and the payment
// documents; a revaluation of open instalments moves no money and logs nothing.
TEST_F(LancamentosDocumento, AtualizacaoGeralSegueAsLigacoesDosDocumentos)
{
    CompraPaga();
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    const auto pendentes = [this] { return Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N'")).toInt(); };
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PAG SET VLRATU = COALESCE(VLRATU, 0) + 1 WHERE CODFIL = '001' AND SEQUEN = '    914101'"));
    EXPECT_EQ(pendentes(), 0);
    // The purchase moved to another account: its paid instalment and the payment document follow.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_COM SET SEQCTA = 2 WHERE CODFIL = '001' AND SEQUEN = '    914101'"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(ORIGEM || ':' || SEQCRT, ',' ORDER BY ORIGEM) FROM TR_FIN"
                                   " WHERE ORIGEM IN ('PAG', 'DOP') AND CODFIL = '001' AND SEQUEN IN ('    914101', '    914201')"))
                  .toString(),
              QStringLiteral("DOP:         2,PAG:         2"));
    // The instalment taken out of the payment document: the document reflects nothing more.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PAG SET FILDOP = NULL, SEQDOP = NULL WHERE CODFIL = '001' AND SEQUEN = '    914101'"
                                      " AND NUMPAR = ' 2'"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TV_RFIN_DOP WHERE CODFIL = '001' AND SEQUEN = '    914201'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TV_RFIN_PAG WHERE CODFIL = '001' AND SEQUEN = '    914101'")).toInt(), 2);
}

TEST_F(LancamentosDocumento, CompraMostraParcelasEDocumentoDePagamento)
{
    CompraPaga();
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    TdmVisualisaLctosFinanceiros dm(Conexao());
    ASSERT_TRUE(dm.AbreLancamentos(QStringLiteral("COM"), QStringLiteral("001"), QStringLiteral("    914101")));
    // The purchase itself is a commitment ('NAO'): its instalment paid from the treasury and the
    // payment document that paid the other one are what moved money.
    QStringList linhas;
    for (dm.qrLancamentos->First(); !dm.qrLancamentos->Eof(); dm.qrLancamentos->Next())
        linhas << dm.qrLancamentos->FieldByName(QStringLiteral("ORIGEM")).AsString() + QLatin1Char(' ') +
                      dm.qrLancamentos->FieldByName(QStringLiteral("VLRLAN")).AsCurrency().ParaTextoFixo(2) + QLatin1Char(' ') +
                      dm.qrLancamentos->FieldByName(QStringLiteral("NOMCLI")).AsString().trimmed();
    linhas.sort();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("DOP -200.00"))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("PAG -100.00"))) << linhas[1].toStdString();
    // By hand: the treasury paid 100, the bank 200, the purchase account took both as counterpart.
    dm.AbreResultados(QStringLiteral("COM"), QStringLiteral("001"), QStringLiteral("    914101"));
    const auto r = Resultados(dm);
    EXPECT_EQ(r.value(QStringLiteral("1.1.4 - Tesouraria Matriz")), QStringLiteral("-100.00/0.00"));
    EXPECT_EQ(r.value(QStringLiteral("1.2.4 - BANCO TITULOS")), QStringLiteral("-200.00/0.00"));
    EXPECT_EQ(r.value(QStringLiteral("3.1.1 - Mercadorias para revenda")), QStringLiteral("0.00/-300.00"));
    Currency lanc, contra;
    dm.TotaisResultados(lanc, contra);
    EXPECT_EQ(lanc.ParaTextoFixo(2), QStringLiteral("-300.00"));
    EXPECT_EQ(contra.ParaTextoFixo(2), QStringLiteral("-300.00"));
    // The payment document lists the purchase's instalments and itself; its account counts once.
    ASSERT_TRUE(dm.AbreLancamentos(QStringLiteral("DOP"), QStringLiteral("001"), QStringLiteral("    914201")));
    EXPECT_EQ(dm.qrLancamentos->RecordCount(), 2);
}

TEST_F(LancamentosDocumento, LancamentoManualETransferenciaNaJanela)
{
    const QString manual = Lancamento(QStringLiteral("-100"));
    const QString origem = Lancamento(QStringLiteral("-30"), QStringLiteral("'001', 914010, 'M'"));
    const QString destino = Valor(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, SEQUEN, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER,"
                                                 " DATOPE, VLRMOV, SEQTRN) VALUES ('001', '', '001', 9043, 'N', '001', 914010, 'M',"
                                                 " TIMESTAMP '2026-12-10 09:00:00', 30, '%1') RETURNING SEQUEN")
                                      .arg(origem))
                                .toString();
    ASSERT_NE(destino.trimmed(), QString());
    // The window updates the document itself before reading it: no update run here.
    TfrmLctosFinanceiros janela(nullptr, Conexao());
    struct Visto {
        QString tipo, cliente, observacao, totalLanc, totalContra;
        bool inconsistente = true;
        int resultados = 0;
    } visto;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) {
        visto = {j.edTIPLAN->text(), j.edNOMCLI->text().trimmed(), j.mmObservacao->toPlainText(), j.edTotalLancamento->text(),
                 j.edTotalContra->text(), j.lbInconsistente->isVisible(), j.Dm()->qrResultados->RecordCount()};
    };
    janela.MostraLancamentos(QStringLiteral("FIN"), QStringLiteral("001"), manual, QString(), QString());
    EXPECT_EQ(visto.tipo, QStringLiteral("Financeira Numeraria"));
    EXPECT_EQ(visto.cliente, QStringLiteral("CONSUMIDOR"));
    EXPECT_EQ(visto.observacao, QStringLiteral("Pago em dinheiro"));
    EXPECT_EQ(visto.totalLanc, QStringLiteral("-100,0000"));
    EXPECT_EQ(visto.totalContra, QStringLiteral("-100,0000"));
    EXPECT_FALSE(visto.inconsistente);
    EXPECT_EQ(visto.resultados, 2);
    // Each entry of the pair moves its own account against the transfer account.
    janela.MostraLancamentos(QStringLiteral("FIN"), QStringLiteral("001"), destino, QString(), QString());
    EXPECT_EQ(visto.totalLanc, QStringLiteral("30,0000"));
    EXPECT_EQ(visto.totalContra, QStringLiteral("30,0000"));
    // A note typed in the manual-entry window is rich text: its text is shown.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET OBSERV = '{\\rtf1\\ansi Pago em {\\b dinheiro}\\par }'"
                                      " WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(manual));
    janela.MostraLancamentos(QStringLiteral("FIN"), QStringLiteral("001"), manual, QString(), QString());
    EXPECT_EQ(visto.observacao, QStringLiteral("Pago em dinheiro"));
    TfrmLctosFinanceiros::AoExibir = nullptr;
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(LancamentosDocumento, SemLancamentoOuOrigemInvalidaSoAvisa)
{
    TfrmLctosFinanceiros janela(nullptr, Conexao());
    bool exibiu = false;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros&) { exibiu = true; };
    // A key that tries to change the statement is only a key that matches nothing.
    janela.MostraLancamentos(QStringLiteral("COM"), QStringLiteral("001"), QStringLiteral("' OR '1'='1"), QString(), QString());
    janela.MostraLancamentos(QStringLiteral("XYZ"), QStringLiteral("001"), QStringLiteral("         1"), QString(), QString());
    TfrmLctosFinanceiros::AoExibir = nullptr;
    EXPECT_FALSE(exibiu);
    ASSERT_EQ(caixas.size(), 2) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(caixas[0], QStringLiteral("Atenção: Este documento não possui lançamento financeiro! Verifique!"));
    EXPECT_TRUE(caixas[1].startsWith(QStringLiteral("Aviso: Origem de lançamento financeiro inválida"))) << caixas[1].toStdString();
}

TEST_F(LancamentosDocumento, InconsistenciaEChequeTrocoAparecemNaJanela)
{
    const QString seq = Lancamento(QStringLiteral("15"), QStringLiteral("'001', 2, 'G'"));
    // A bank account giving change cheques with a branch lacking its account: the document is
    // not updated and the window says so, showing what the views hold.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CTB SET CHETRO = 'T' WHERE FILCTA = '001' AND SEQCTA = '         3'"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET FIL_CT = NULL WHERE CODFIL = '002'"));
    TfrmLctosFinanceiros janela(nullptr, Conexao());
    bool exibiu = false, inconsistente = false;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) {
        exibiu = true;
        inconsistente = j.lbInconsistente->isVisible();
    };
    janela.MostraLancamentos(QStringLiteral("FIN"), QStringLiteral("001"), seq, QString(), QString());
    EXPECT_FALSE(exibiu) << "not updated, so no entry yet";
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0], QStringLiteral("Aviso: Conta de cheque-troco não informada para alguma filial.\r\n"
                                        "Informe-a no configurador em Outros > Filiais > Contas > Outros.\r\n"
                                        "Não será feito a Atualização Financeira"));
    caixas.clear();
    // With the account back the update runs; an entry moved to an account outside the chart
    // shows the inconsistency labels.
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET FIL_CT = '001' WHERE CODFIL = '002'"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET SEQGER = 914999 WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq));
    janela.MostraLancamentos(QStringLiteral("FIN"), QStringLiteral("001"), seq, QString(), QString());
    TfrmLctosFinanceiros::AoExibir = nullptr;
    EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toString(), QStringLiteral("I"));
    // The entry's counter-account is gone from the chart: the inner joins hide it.
    EXPECT_FALSE(exibiu);
    EXPECT_EQ(caixas, QStringList{QStringLiteral("Atenção: Este documento não possui lançamento financeiro! Verifique!")});
}

// A purchase whose instalment paid from the treasury names an account outside the chart (the
// branch's treasury) and whose payment document is sound: the window opens with what it can
// show and marks the document inconsistent.
TEST_F(LancamentosDocumento, CompraComContaForaDoPlanoMostraInconsistente)
{
    CompraPaga();
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET TESSEQ = 914997 WHERE CODFIL = '001'"));
    TfrmLctosFinanceiros janela(nullptr, Conexao());
    bool lancamento = false, inconsistente = false;
    int linhas = 0;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) {
        lancamento = j.lbLancamento->isVisible() && j.lbLancamento->text() == QStringLiteral("Lançamento");
        inconsistente = j.lbInconsistente->isVisible() && j.lbInconsistente->text() == QStringLiteral("Inconsistente");
        linhas = j.Dm()->qrLancamentos->RecordCount();
    };
    janela.MostraLancamentos(QStringLiteral("COM"), QStringLiteral("001"), QStringLiteral("    914101"), QString(), QString());
    TfrmLctosFinanceiros::AoExibir = nullptr;
    EXPECT_TRUE(lancamento);
    EXPECT_TRUE(inconsistente);
    EXPECT_EQ(linhas, 1) << "the payment document's entry";
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(LancamentosDocumento, BotoesFinanceiroChegamAJanelaInstalada)
{
    CompraPaga();
    InstalaVisualizadorFinanceiro();
    QString visto;
    TfrmLctosFinanceiros::AoExibir = [&](TfrmLctosFinanceiros& j) { visto = j.windowTitle() + QLatin1Char(' ') + j.edCODINT->text(); };
    // What the purchase register's "Financeiro" calls.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("COM"), QStringLiteral("001"), QStringLiteral("    914101"));
    TfrmLctosFinanceiros::AoExibir = nullptr;
    DefineVisualizadorFinanceiro(nullptr);
    EXPECT_TRUE(visto.startsWith(QStringLiteral("Lançamentos Financeiros "))) << visto.toStdString() << caixas.join(QStringLiteral(" | ")).toStdString();
}
} // namespace
