// The freight register's "Conhecimento Fatura" as purchase staff type it: values that keep
// the net value, the account's cost-centre split and the default business unit in step,
// percentages typed, the instalments typed and generated, the save read back, the saved bill
// reopened and cancelled. Also the refusals of "D&esativa", the credit-base rule, the
// instalments tab of a "Conhecimento" and the field handlers (ICMS, dates, address).
#include "ZVFMSGER.h"
#include "ZVTesteFrete.h"
#include "ZVTesteParcelamento.h"
#include "ZVUFNGERPagamento.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {
using namespace ZVControles;

Currency Cur(const QVariant& v) { return CurrencyDeVariant(v); }
Currency C(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }

// The date picker moved to the same day of next year with the keys (the year section).
void AnoSeguinte(QDateEdit* d)
{
    QApplication::setActiveWindow(d->window());
    d->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    Tecla(d, Qt::Key_End);
    Tecla(d, Qt::Key_Up);
    Sai(d);
}
} // namespace

class FaturaFrete : public JanelaFrete {
protected:
    QString Coluna(TZQuery* q, int linha, const char* campo) { return q->ValorLinha(linha, q->IndiceCampo(campo)).toString(); }
    Currency Valor2(TZQuery* q, int linha, const char* campo) { return Cur(q->ValorLinha(linha, q->IndiceCampo(campo))); }
    // A saved bill of the carrier 001/10, series U, typed straight into the database.
    void BillGravada(const QString& seq, const QString& numero, const QString& flgest, const QString& notesp, const QString& tipnot,
                     const QString& seqfat = QString())
    {
        Sql(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, NOTESP, FLGEST, SEQFAT,"
                           " DATCMP, DATOPE, VLRLIQ, VLRTOT, CODMOE, FILCTA, SEQCTA, TIPCTA) VALUES ('001', '%1', '001', '    10',"
                           " 'U', '%2', 'T', '%3', '%4', '%5', %6, CURRENT_DATE, CURRENT_DATE, 10, 10, 1, '001', '10', 'G')")
                .arg(seq.rightJustified(10), numero.rightJustified(9), tipnot, notesp, flgest,
                     seqfat.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + seqfat.rightJustified(10) + QLatin1Char('\'')));
    }
};

TEST_F(FaturaFrete, NovaFaturaComParcelasCentrosEUnidadesGravadaReabertaECancelada)
{
    // A service item of P1 with a freight cost that only the database's release clears
    // (the apportionment and its undo leave services alone).
    Sql("INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, CUSFRE)"
        " VALUES ('001', '    881001', 2, '001', '005001', 1, 1, '1', 1, 0, 3)");
    Abre();
    DigitaChave("10", "U", "", "150");
    IncluiCompras({"881001", "881002"});
    ASSERT_EQ(dm->Item->RecordCount(), 2) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->rbConhecimentoFatura->isChecked());

    // Freight, insurance and discount: the net value, the account's split and the default
    // business unit follow.
    ClicaAba(0);
    DigitaESai(janela->DBVLRTOT, "2000,00");
    DigitaESai(janela->DBOUTTAX, "5,00");
    DigitaESai(janela->DBDESCON, "-10,00");
    TZQuery* doc = dm->qrDin_Compra;
    EXPECT_EQ(janela->DBVLRLIQ->text(), "1.995,00");
    EXPECT_EQ(doc->FieldByName("VLRLIQ").AsCurrency(), Currency(1995));
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    ASSERT_EQ(cus->RecordCount(), 2);
    EXPECT_EQ(Valor2(cus, 0, "VLRRAT"), Currency(1197));
    EXPECT_EQ(Valor2(cus, 1, "VLRRAT"), Currency(798));
    TZQuery* ctr = dm->qrDin_CTR;
    ASSERT_EQ(ctr->RecordCount(), 1);
    EXPECT_EQ(Coluna(ctr, 0, "CODCTR").trimmed(), "0");
    EXPECT_EQ(Valor2(ctr, 0, "VLRRAT"), Currency(1995));
    EXPECT_EQ(Valor2(ctr, 0, "VIRTUAL"), Currency(100));

    // Entering the freight shows the plain number, selected; leaving it unchanged recomputes
    // nothing.
    janela->DBVLRTOT->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(janela->DBVLRTOT->text(), "2000");
    EXPECT_EQ(janela->DBVLRTOT->selectedText(), "2000");
    EXPECT_EQ(janela->FreteAoEntrar(), "2000");
    Sai(janela->DBVLRTOT);
    EXPECT_EQ(janela->DBVLRLIQ->text(), "1.995,00");

    // An account whose split adds up to more than 100 % empties the cost centres; the
    // freight account fills them again.
    Escolhe(janela->cbConta, janela->cbConta->findText("3.1.2 - Material de consumo"));
    EXPECT_EQ(cus->RecordCount(), 0);
    EXPECT_EQ(doc->FieldByName("SEQCTA").AsString().trimmed(), "11");
    Escolhe(janela->cbConta, janela->cbConta->findText("3.1.1 - Mercadorias para revenda"));
    ASSERT_EQ(cus->RecordCount(), 2);
    EXPECT_EQ(Valor2(cus, 0, "VIRTUAL"), Currency(60));
    EXPECT_EQ(Valor2(cus, 1, "VLRRAT"), Currency(798));

    // Percentages typed: the values follow.
    ClicaAba(3);
    DigitaCelula(janela->GridCentroCusto, 0, "VIRTUAL", "50");
    DigitaCelula(janela->GridCentroCusto, 1, "VIRTUAL", "50");
    EXPECT_EQ(Valor2(cus, 0, "VLRRAT"), C("997.5"));
    EXPECT_EQ(Valor2(cus, 1, "VLRRAT"), C("997.5"));
    EXPECT_EQ(janela->GridCentroCusto->TextoRodape("VIRTUAL"), "100,00");
    EXPECT_EQ(janela->GridCentroCusto->TextoRodape("VLRRAT"), "1.995,00");

    // ICMS from base and rate; the rest of the classification.
    ClicaAba(0);
    DigitaESai(janela->DBBASFRE, "1995,00");
    DigitaESai(janela->DBPERFRE, "12,00");
    EXPECT_EQ(doc->FieldByName("ICMFRE").AsCurrency(), C("239.4"));
    EXPECT_EQ(janela->DBICMFRE->text(), "239,40");
    PreencheClassificacao();
    ClicaAba(1);
    Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));

    // Three instalments typed; the second deleted: the rest renumbered, the footer lowered.
    for (const char* valor : {"10,00", "20,00", "30,00"}) {
        janela->btInsereParcela->click();
        DigitaCelula(janela->GridParcelas, dm->PagCompra->RecNo() - 1, "VLRPAR", valor);
    }
    TZQuery* pag = dm->PagCompra;
    ASSERT_EQ(pag->RecordCount(), 3) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(pag, 2, "NUMPAR"), " 3");
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "60,00");
    ZVControles::ClicaCelula(janela->GridParcelas, Celula(janela->GridParcelas, 1, "VLRPAR"));
    janela->btApagaParcela->click();
    ASSERT_EQ(pag->RecordCount(), 2);
    EXPECT_EQ(Coluna(pag, 0, "NUMPAR") + "|" + Coluna(pag, 1, "NUMPAR"), " 1| 2");
    EXPECT_EQ(Valor2(pag, 1, "VLRPAR"), Currency(30));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "40,00");

    // "Parcelar": the dialog opens with the net value and the freight's date, nothing else
    // preset; two whole instalments, the remainder on the first; what was typed is replaced.
    QList<TParcelamentoMostrado> mostrados;
    RespondeParcelamento({.Numero = 2, .Intervalo = 30, .Primeira = hoje.addDays(30), .Precisao = 0,
                          .Resto = rpPrimeiraParcela},
                         &mostrados);
    janela->btParcelar->click();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados[0].Total, Currency(1995));
    EXPECT_EQ(mostrados[0].Numero, 0);
    EXPECT_EQ(mostrados[0].Intervalo, 0);
    EXPECT_EQ(mostrados[0].Primeira, hoje);
    ASSERT_EQ(pag->RecordCount(), 2);
    EXPECT_EQ(Valor2(pag, 0, "VLRPAR"), Currency(998)); // 997,5: its half goes to the even 0
    EXPECT_EQ(Valor2(pag, 1, "VLRPAR"), Currency(997));
    EXPECT_EQ(pag->ValorLinha(1, pag->IndiceCampo("DATVEN")).toDate(), hoje.addDays(60));
    EXPECT_EQ(Coluna(pag, 1, "NUMPAR"), " 2");
    EXPECT_EQ(Coluna(pag, 1, "SUBPAR"), " 0");
    EXPECT_EQ(janela->TotalParcelas(), Currency(1995));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.995,00");
    EXPECT_EQ(janela->GridParcelas->CampoSelecionado().toUpper(), "VLRPAR");
    EXPECT_TRUE(janela->GridParcelas->hasFocus());

    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->btOK->isEnabled());
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      150'").toString();
    ASSERT_FALSE(seq.isEmpty());
    const QString onde = QStringLiteral(" WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    EXPECT_EQ(Valor("SELECT NOTESP || TIPNOT || FLGEST || '|' || VLRLIQ || '|' || OUTTAX || '|' || DESCON || '|' || ICMFRE FROM ZV_COM" + onde)
                  .toString(),
              "FAA|1995.00|5.00|-10.00|239.40");
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMPAR || SUBPAR || '=' || VLRPAR || '/' || FLGEST || '/' || TO_CHAR(DATVEN, 'DD/MM/YYYY'), ';'"
                    " ORDER BY NUMPAR) FROM ZV_PAG" + onde)
                  .toString(),
              QStringLiteral(" 1 0=998.00/A/%1; 2 0=997.00/A/%2")
                  .arg(hoje.addDays(30).toString("dd/MM/yyyy"), hoje.addDays(60).toString("dd/MM/yyyy")));
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODCUS || '=' || VLRRAT || '/' || TIPNOT, ';' ORDER BY CODCUS) FROM ZV_CUS" + onde).toString(),
              "1=997.50/A;2=997.50/A");
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODCTR || '=' || VLRRAT, ';') FROM ZV_CTR" + onde).toString(), "0=1995.00");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE FILFRE = '001' AND SEQFRE = '%1'").arg(seq)).toInt(), 2);
    EXPECT_GT(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001' AND NUMITE = 1").toDouble(), 0.0);

    // Reopened: values read-only, classification writable, instalments shown and fixed.
    DigitaChave("10", "U", "", "150");
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->DBVLRTOT->isReadOnly());
    EXPECT_TRUE(janela->DBOUTTAX->isReadOnly());
    EXPECT_FALSE(janela->DBESPDOC->isReadOnly());
    EXPECT_TRUE(janela->DBCODSET->isEnabled());
    EXPECT_TRUE(janela->cbConta->isEnabled());
    EXPECT_FALSE(janela->btInsereParcela->isEnabled());
    EXPECT_FALSE(janela->btParcelar->isEnabled());
    EXPECT_EQ(dm->PagCompra->RecordCount(), 2);
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.995,00");
    ASSERT_EQ(ctr->RecordCount(), 1);
    EXPECT_EQ(Valor2(ctr, 0, "VIRTUAL"), Currency(100));
    // Leaving the insurance of a saved bill changes nothing (its freight text is the one last entered;
    // the saved lists kept with a freight text that differs are checked in CentrosSalvosEmPercentuaisDaPropriaSoma).
    ClicaAba(0);
    DigitaESai(janela->DBOUTTAX, "50,00");
    EXPECT_EQ(doc->FieldByName("VLRLIQ").AsCurrency(), Currency(1995));

    // "Financeiro": the document's entries, origin "COM".
    QStringList financeiro;
    DefineVisualizacaoFinanceiro([&financeiro](const QString& o, const QString& f, const QString& s, const QString& p, const QString& sp) {
        financeiro << QStringList{o, f, s.trimmed(), p, sp}.join('|');
    });
    janela->btFinanceiro->click();
    EXPECT_EQ(financeiro, QStringList{QStringLiteral("COM|001|%1||").arg(seq.trimmed())});

    // "D&esativa" toggles within the editing; cancelled and saved.
    janela->BtDesativa->click();
    EXPECT_EQ(doc->FieldByName("FLGEST").AsString(), "D");
    EXPECT_EQ(janela->BtDesativa->text(), "&Ativa");
    EXPECT_EQ(janela->BtDesativa->toolTip(), "Ativa a compra. Via teclado use F6.");
    janela->BtDesativa->click();
    EXPECT_EQ(doc->FieldByName("FLGEST").AsString(), "A");
    EXPECT_EQ(janela->BtDesativa->text(), "D&esativa");
    EXPECT_EQ(janela->BtDesativa->toolTip(), "Cancela a compra. Via teclado use F6.");
    janela->BtDesativa->click();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_COM" + onde).toString(), "D");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFRE IS NOT NULL AND SEQUEN IN ('    881001', '    881002')").toInt(), 0);
    EXPECT_EQ(Valor("SELECT SUM(CUSFRE) FROM ZV_ICO WHERE SEQUEN IN ('    881001', '    881002') AND TIPPRO = '0'").toDouble(), 0.0);
    EXPECT_EQ(Valor("SELECT MAX(FRECMP) FROM ZV_SAL WHERE CODFIL = '001' AND CODMAT IN ('005001', '005006')").toDouble(), 0.0);
    // RETIRA_FRETE_MOV ran for the purchase: its service item lost its freight cost too.
    EXPECT_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001' AND NUMITE = 2").toDouble(), 0.0);
    // Instalments, centres and business units stay as they were.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAG" + onde).toInt(), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CUS" + onde).toInt(), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTR" + onde).toInt(), 1);
}

TEST_F(FaturaFrete, DesativaRecusaPagoEFaturadoEAlternaOsOutros)
{
    // The invoice that groups bill 161.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, VLRLIQ)"
        " VALUES ('001', '    881069', '001', '    10', 'F', '     9001', 'T', 'A', 'A', 10)");
    BillGravada("881060", "160", "Q", "F", "A");
    Sql("INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, DATVEN, VLRPAR, VLRPGT)"
        " VALUES ('001', '    881060', ' 1', ' 0', 'Q', CURRENT_DATE, 10, 10)");
    BillGravada("881061", "161", "A", "F", "A", "881069");
    BillGravada("881062", "162", "A", "F", "A", "881062");
    BillGravada("881063", "163", "Q", "T", "N");
    BillGravada("881064", "164", "Q", "F", "A");
    const QString pago = QString::fromUtf8("Aviso: O frete já foi pago, para desativa-lo é necessário estornar o pagamento da NF em "
                                           "\"Principal -> A Pagar -> Estornar\".");
    const QString faturado = QString::fromUtf8("Atenção: Este frete não pode ser cancelado, pois está vinculado à Fatura 9001.\r\n"
                                               "Deve-se primeiro cancelar a fatura para depois cancelar os fretes vinculados.");
    const struct {
        const char* numero;
        const char* depois;      // FLGEST after one click
        const char* depoisDois;  // after a second click
        QString mensagem;
    } casos[] = {
        {"160", "Q", "Q", pago},
        {"161", "A", "A", faturado},
        // Its own sequence in SEQFAT is no invoice.
        {"162", "D", "A", QString()},
        // A settled "Conhecimento" is cancelled and, clicked again, open: never settled again.
        {"163", "D", "A", QString()},
        // A settled "Conhecimento Fatura" without instalments: nothing happens.
        {"164", "Q", "Q", QString()},
    };
    Abre();
    for (const auto& c : casos) {
        mensagens.clear();
        DigitaChave("10", "U", "", c.numero);
        ASSERT_TRUE(janela->BtDesativa->isEnabled()) << c.numero << " " << mensagens.join('|').toStdString();
        janela->BtDesativa->click();
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), c.depois) << c.numero;
        EXPECT_EQ(mensagens, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.numero;
        janela->BtDesativa->click();
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), c.depoisDois) << c.numero;
        resposta = idYes;
        janela->btDesfaz->click();
        EXPECT_TRUE(janela->EditCodigo->isEnabled()) << c.numero;
    }
    // Nothing was written.
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST, '' ORDER BY SEQUEN) FROM ZV_COM WHERE SEQUEN BETWEEN '    881060' AND '    881064'")
                  .toString(),
              "QAAQQ");
}

TEST_F(FaturaFrete, CentrosSeguemValorOuPercentualDigitado)
{
    const struct {
        const char* frete;
        const char* coluna;
        const char *linha0, *linha1;
        const char *outro0, *outro1;  // the other column after typing
        int avisos;                   // range messages (one per row typed out of range)
    } casos[] = {
        {"1000,00", "VLRRAT", "333,33", "666,67", "33.33", "66.67", 0},
        {"250,00", "VIRTUAL", "60", "40", "150", "100", 0},
        {"400,00", "VIRTUAL", "25", "75", "100", "300", 0},
        // 70 + 40 (the default split's second row), then 70 + 45.
        {"250,01", "VIRTUAL", "70", "45", "175.007", "112.5045", 2},
        // The current row negative, the others well below 100.
        {"1000,01", "VIRTUAL", "10", "-5", "100.001", "-50.0005", 1},
    };
    Abre();
    DigitaChave("10", "U", "", "170");
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    for (const auto& c : casos) {
        ClicaAba(0);
        mensagens.clear();
        DigitaESai(janela->DBVLRTOT, c.frete);
        ASSERT_EQ(cus->RecordCount(), 2) << c.frete;
        ClicaAba(3);
        DigitaCelula(janela->GridCentroCusto, 0, c.coluna, c.linha0);
        DigitaCelula(janela->GridCentroCusto, 1, c.coluna, c.linha1);
        const char* outro = QByteArray(c.coluna) == "VLRRAT" ? "VIRTUAL" : "VLRRAT";
        EXPECT_EQ(Cur(cus->ValorLinha(0, cus->IndiceCampo(outro))), C(c.outro0)) << c.frete;
        EXPECT_EQ(Cur(cus->ValorLinha(1, cus->IndiceCampo(outro))), C(c.outro1)) << c.frete;
        EXPECT_EQ(mensagens.size(), c.avisos) << c.frete;
        for (const QString& m : mensagens)
            EXPECT_EQ(m, "Aviso: Valores percentuais fora da faixa (0 a 100%).") << c.frete;
        if (c.avisos)
            EXPECT_EQ(janela->GridCentroCusto->CampoSelecionado().toUpper(), "VIRTUAL") << c.frete;
        else
            EXPECT_EQ(janela->GridCentroCusto->TextoRodape("VIRTUAL"), "100,00") << c.frete;
    }
    // Leaving the cost centres while out of range tells it again.
    mensagens.clear();
    ConfirmaCelula(janela->GridCTR, EditaCelula(janela->GridCTR, 0, "VIRTUAL"));
    // (once for each try to leave: the focus is given back to the cost centres)
    ASSERT_FALSE(mensagens.isEmpty());
    for (const QString& m : mensagens)
        EXPECT_EQ(m, "Aviso: Valores percentuais fora da faixa (0 a 100%).");
    // Mended; business units the same way: half of the net value typed as a percentage.
    DigitaCelula(janela->GridCentroCusto, 1, "VIRTUAL", "90");
    mensagens.clear();
    DigitaCelula(janela->GridCTR, 0, "VIRTUAL", "50");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Cur(dm->qrDin_CTR->ValorLinha(0, dm->qrDin_CTR->IndiceCampo("VLRRAT"))), C("500.005"));
}

TEST_F(FaturaFrete, ValoresDatasEEnderecoDoConhecimento)
{
    Sql("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NOMCID, SIGEST) VALUES ('001', '    10', '001', 2, 'BELO HORIZONTE', 'MG')");
    Abre();
    DigitaChave("10", "U", "", "171");
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    TZQuery* doc = dm->qrDin_Compra;
    ClicaAba(0);
    // Net value and discount.
    const struct {
        const char *campo, *texto, *liquido, *desconto;
    } passos[] = {
        {"DBVLRTOT", "100,00", "100", "0"},
        {"DBOUTTAX", "5,00", "105", "0"},
        {"DBDESCON", "-10,00", "95", "-10"},
        // More than freight plus insurance: dropped.
        {"DBDESCON", "-120,00", "105", "0"},
        {"DBDESCON", "-10,00", "95", "-10"},
    };
    for (const auto& p : passos) {
        DigitaESai(janela->findChild<QLineEdit*>(p.campo), p.texto);
        EXPECT_EQ(doc->FieldByName("VLRLIQ").AsCurrency(), C(p.liquido)) << p.campo << " " << p.texto;
        EXPECT_EQ(doc->FieldByName("DESCON").AsCurrency(), C(p.desconto)) << p.campo << " " << p.texto;
    }
    // The freight entered and left unchanged: clearing the discount zeroes it, the net value
    // stays as it was.
    janela->DBVLRTOT->setFocus(Qt::TabFocusReason);
    Sai(janela->DBVLRTOT);
    DigitaESai(janela->DBDESCON, "");
    EXPECT_EQ(doc->FieldByName("DESCON").AsCurrency(), Currency(0));
    EXPECT_EQ(doc->FieldByName("VLRLIQ").AsCurrency(), Currency(95));

    // ICMS from base and rate, rounded to cents.
    DigitaESai(janela->DBBASFRE, "333,33");
    DigitaESai(janela->DBPERFRE, "7,00");
    EXPECT_EQ(doc->FieldByName("ICMFRE").AsCurrency(), C("23.33"));

    // Dates of next year: the operation date silently, the issue date with a warning, back to
    // the server's now.
    mensagens.clear();
    AnoSeguinte(janela->DBDATOPE);
    QApplication::processEvents();
    EXPECT_EQ(doc->FieldByName("DATOPE").AsDateTime().date(), hoje);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->DBDATOPE->hasFocus());
    AnoSeguinte(janela->DBDATCMP);
    EXPECT_EQ(doc->FieldByName("DATCMP").AsDateTime().date(), hoje);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Data de Emissão superior a data de hoje.")});

    // Another address of the carrier: its state becomes the bill's.
    ASSERT_EQ(janela->cbEndereco->count(), 2);
    Escolhe(janela->cbEndereco, 1);
    EXPECT_EQ(doc->FieldByName("NUMEND").AsInteger(), 2);
    EXPECT_EQ(doc->FieldByName("UFNOTA").AsString(), "MG");
    EXPECT_EQ(janela->DBUFNOTA->currentData().toString(), "MG");

    // The business units take half of the apportionment tab.
    ClicaAba(3);
    janela->resize(1000, 700);
    QApplication::processEvents();
    QGroupBox* unidades = nullptr;
    for (QGroupBox* g : janela->Fichario->widget(3)->findChildren<QGroupBox*>())
        if (g->title() == QString::fromUtf8("&7 - Unidade de Negócios"))
            unidades = g;
    ASSERT_TRUE(unidades);
    EXPECT_EQ(unidades->width(), janela->Fichario->widget(3)->width() / 2);
    // Resized while another tab is shown: the half follows once the tab is shown again.
    ClicaAba(0);
    janela->resize(1300, 700);
    QApplication::processEvents();
    ClicaAba(3);
    QApplication::processEvents();
    EXPECT_GT(janela->Fichario->widget(3)->width(), 1000);
    EXPECT_EQ(unidades->width(), janela->Fichario->widget(3)->width() / 2);
    // And back to a smaller window at once: the large half does not hold the tabs' minimum up.
    EXPECT_LT(janela->Fichario->minimumSizeHint().width(), 900);
    janela->resize(900, 700);
    QApplication::processEvents();
    EXPECT_LE(janela->width(), 900);
    EXPECT_LT(janela->Fichario->widget(3)->width(), 900);
    EXPECT_EQ(unidades->width(), janela->Fichario->widget(3)->width() / 2);

    // "Conhecimento": its instalments tab warns and stays disabled; the instalments go, a typed one too.
    ClicaAba(1);
    janela->btInsereParcela->click();
    DigitaCelula(janela->GridParcelas, dm->PagCompra->RecNo() - 1, "VLRPAR", "25,00");
    ASSERT_EQ(dm->PagCompra->RecordCount(), 1) << mensagens.join('|').toStdString();
    ASSERT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "25,00");
    ClicaAba(0);
    janela->rbConhecimento->click();
    mensagens.clear();
    ClicaAba(1);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Aviso: Não existem Parcelamentos para opção de Conhecimento.")});
    EXPECT_FALSE(janela->Fichario->widget(1)->isEnabled());
    EXPECT_FALSE(dm->PagCompra->Active());
    janela->rbConhecimentoFatura->click();
    mensagens.clear();
    ClicaAba(0);
    ClicaAba(1);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(janela->Fichario->widget(1)->isEnabled());
    EXPECT_TRUE(dm->PagCompra->Active());
    // "Conhecimento Fatura" again starts from an empty grid.
    EXPECT_EQ(dm->PagCompra->RecordCount(), 0);
    EXPECT_EQ(janela->GridParcelas->verticalHeader()->count(), 0);
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "0,00");
}

TEST_F(FaturaFrete, BaseDeCreditoSegueCfopESituacoes)
{
    Sql("INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES"
        " ('ICO', 'SITPIS', 50, 50, '50', '50', 'Credito'), ('ICO', 'SITPIS', 70, 70, '70', '70', 'Sem credito'),"
        " ('ICO', 'SITCOF', 50, 50, '50', '50', 'Credito'), ('ICO', 'SITCOF', 70, 70, '70', '70', 'Sem credito')");
    // An entry CFOP whose entries give no credit.
    Sql("INSERT INTO TD_CFO (CODTAB, DESCFO, CFOATI, CODCFO, GERCRE) VALUES (880001, 'Entrada sem credito', 'T', '1949', 'F')");
    Abre();
    DigitaChave("10", "U", "", "172");
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    TZQuery* doc = dm->qrDin_Compra;
    // The default situations (98) give no credit.
    EXPECT_FALSE(janela->DBNATBCC->isEnabled());
    ClicaAba(0);
    auto item = [](QComboBox* c, const char* inicio) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(QLatin1String(inicio)))
                return i;
        return -1;
    };
    // An entry CFOP that generates credit with PIS 50: the base can be chosen.
    Escolhe(janela->DBCODCFO, item(janela->DBCODCFO, "1102"));
    Escolhe(janela->DBSITPIS, item(janela->DBSITPIS, "50"));
    EXPECT_TRUE(janela->DBNATBCC->isEnabled());
    Escolhe(janela->DBNATBCC, 0);
    EXPECT_FALSE(doc->FieldByName("NATBCC").IsNull());
    // PIS and COFINS 70: cleared and locked.
    Escolhe(janela->DBSITPIS, item(janela->DBSITPIS, "70"));
    Escolhe(janela->DBSITCOF, item(janela->DBSITCOF, "70"));
    EXPECT_FALSE(janela->DBNATBCC->isEnabled());
    EXPECT_TRUE(doc->FieldByName("NATBCC").IsNull());
    // COFINS 50 alone is enough.
    Escolhe(janela->DBSITCOF, item(janela->DBSITCOF, "50"));
    EXPECT_TRUE(janela->DBNATBCC->isEnabled());
    // An exit CFOP: locked whatever the situations.
    Escolhe(janela->DBNATBCC, 0);
    Escolhe(janela->DBCODCFO, item(janela->DBCODCFO, "5102"));
    EXPECT_FALSE(janela->DBNATBCC->isEnabled());
    EXPECT_TRUE(doc->FieldByName("NATBCC").IsNull());
    // An entry CFOP that generates no credit: locked and cleared even with PIS and COFINS 50.
    Escolhe(janela->DBCODCFO, item(janela->DBCODCFO, "1102"));
    Escolhe(janela->DBSITPIS, item(janela->DBSITPIS, "50"));
    ASSERT_TRUE(janela->DBNATBCC->isEnabled());
    Escolhe(janela->DBNATBCC, 0);
    ASSERT_GE(item(janela->DBCODCFO, "1949"), 0);
    Escolhe(janela->DBCODCFO, item(janela->DBCODCFO, "1949"));
    EXPECT_FALSE(janela->DBNATBCC->isEnabled());
    EXPECT_TRUE(doc->FieldByName("NATBCC").IsNull());
}

TEST_F(FaturaFrete, ParcelasGeradasConferidasAoGravar)
{
    Abre();
    DigitaChave("10", "U", "", "173");
    IncluiCompras({"881001", "881002"});
    ClicaAba(0);
    DigitaESai(janela->DBVLRTOT, "100,00");
    DigitaESai(janela->DBBASFRE, "100,00");
    DigitaESai(janela->DBPERFRE, "12,00");
    PreencheClassificacao();
    ClicaAba(1);
    Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));
    TZQuery* pag = dm->PagCompra;
    const QString d1 = hoje.addDays(10).toString("dd/MM/yyyy"), d2 = hoje.addDays(40).toString("dd/MM/yyyy");
    // Generated once; then the dialog cancelled: nothing changes.
    RespondeParcelamento(EscolhaParaLinhas({d1 + ";40,00", d2 + ";40,00"}));
    janela->btParcelar->click();
    ASSERT_EQ(pag->RecordCount(), 2) << mensagens.join('|').toStdString();
    mensagens.clear();
    RespondeParcelamento({.Cancela = true});
    janela->btParcelar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_EQ(pag->RecordCount(), 2);
    EXPECT_EQ(Cur(pag->ValorLinha(1, pag->IndiceCampo("VLRPAR"))), Currency(40));
    // 100 instalments (a maximum raised elsewhere) do not fit the stored two-character number:
    // refused before anything changes (99 are taken).
    TfrmParcela::DefineMaximoParcelas(100);
    for (const int n : {100, 99}) {
        mensagens.clear();
        RespondeParcelamento({.Numero = n, .Intervalo = 1, .Primeira = hoje.addDays(10), .Total = Currency(n)});
        janela->btParcelar->click();
        if (n > 99) {
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Erro: O parcelamento do frete admite no máximo 99 parcelas. Nenhuma parcela foi incluída.")});
            EXPECT_EQ(pag->RecordCount(), 2);
        } else {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
            EXPECT_EQ(pag->RecordCount(), 99);
            EXPECT_EQ(pag->ValorLinha(98, pag->IndiceCampo("NUMPAR")).toString(), "99");
        }
    }
    TfrmParcela::DefineMaximoParcelas(99);

    const struct {
        QStringList entradas;
        QString erro;  // empty: saved
    } casos[] = {
        {{d2 + ";50,00", d1 + ";50,00"}, QString::fromUtf8("As datas de vencimento no parcelamento do frete não estão em ordem crescente.")},
        {{d1 + ";55,00", d2 + ";55,00"}, QString::fromUtf8("O total do parcelamento do frete (110,00) é diferente do valor líquido (100,00).")},
        // Equal due dates are in order.
        {{d1 + ";50,00", d1 + ";50,00"}, QString()},
    };
    for (const auto& c : casos) {
        // The dialog splits the entries' sum evenly; the due dates are then typed over its own.
        const TEscolhaParcelamento e = EscolhaParaLinhas(c.entradas);
        RespondeParcelamento({.Numero = e.Numero, .Intervalo = 1, .Primeira = hoje, .Total = e.Total});
        ClicaAba(1);
        janela->btParcelar->click();
        ASSERT_EQ(pag->RecordCount(), c.entradas.size());
        for (int i = 0; i < c.entradas.size(); ++i) {
            QDate d;
            Currency v;
            ASSERT_TRUE(LeEntradaParcela(c.entradas[i], d, v));
            pag->SetRecNo(i + 1);
            pag->Edit();
            pag->FieldByName("DATVEN").SetAsDate(d);
            pag->Post();
        }
        mensagens.clear();
        janela->btOK->click();
        QApplication::processEvents();
        const QString juntas = mensagens.join('|');
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << juntas.toStdString();
        } else {
            ASSERT_EQ(mensagens.size(), 1) << juntas.toStdString();
            EXPECT_TRUE(mensagens[0].contains(c.erro)) << juntas.toStdString();
            EXPECT_TRUE(janela->btOK->isEnabled());
        }
    }
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Valor("SELECT STRING_AGG(P.NUMPAR || '=' || P.VLRPAR, ';' ORDER BY P.NUMPAR) FROM ZV_PAG P JOIN ZV_COM C"
                    " ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN WHERE C.TIPPAR = 'T' AND C.NUMNOT = '      173'")
                  .toString(),
              " 1=50.00; 2=50.00");
}

TEST_F(FaturaFrete, ParcelasDoDialogoDeParcelamentoSomamOLiquido)
{
    // The real dialog: instalments of 100.000,01 keep their cents, and the saved rows add up
    // to the net value.
    Abre();
    DigitaChave("10", "U", "", "175");
    IncluiCompras({"881001", "881002"});
    ClicaAba(0);
    DigitaESai(janela->DBVLRTOT, "300.000,03");
    DigitaESai(janela->DBBASFRE, "300.000,03");
    DigitaESai(janela->DBPERFRE, "12,00");
    PreencheClassificacao();
    ClicaAba(1);
    Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));
    const QDate primeira = hoje.addDays(10);
    Currency presetado;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        presetado = *d.Valor();
        d.DATPAR->setDate(primeira);
        d.QTDPAR->setValue(3);
        d.INTDIA->setValue(30);
        d.ck_datfix->setChecked(false);
        d.TIPCLC->setCurrentIndex(cpComArredondamento);
        d.PREPAR->setCurrentIndex(2);
        d.RESPAR->setCurrentIndex(rpPrimeiraParcela);
        d.btOk->click();
    });
    janela->btParcelar->click();
    EXPECT_EQ(presetado, C("300000.03")) << mensagens.join('|').toStdString();
    ASSERT_EQ(dm->PagCompra->RecordCount(), 3) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->TotalParcelas(), C("300000.03"));
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Valor("SELECT STRING_AGG(P.NUMPAR || '=' || P.VLRPAR || '/' || TO_CHAR(P.DATVEN, 'DD/MM/YYYY'), ';' ORDER BY P.NUMPAR)"
                    " || '|' || MAX(C.VLRLIQ) FROM ZV_PAG P JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN"
                    " WHERE C.TIPPAR = 'T' AND C.NUMNOT = '      175'")
                  .toString(),
              QStringLiteral(" 1=100000.01/%1; 2=100000.01/%2; 3=100000.01/%3|300000.03")
                  .arg(primeira.toString("dd/MM/yyyy"), primeira.addDays(30).toString("dd/MM/yyyy"),
                       primeira.addDays(60).toString("dd/MM/yyyy")));
}

TEST_F(FaturaFrete, CancelamentoQueOBancoRecusaNadaMuda)
{
    // A saved "Conhecimento" carrying both purchases.
    Abre();
    DigitaChave("10", "U", "", "174");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    const QString onde = " FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      174'";
    const QString seq = Valor("SELECT SEQUEN" + onde).toString();
    const QString signat = "SELECT SIGNAT FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '    881001'";
    const int signatAntes = Valor(signat).toInt();

    // The database refuses to release the second purchase.
    Sql("CREATE OR REPLACE FUNCTION zelvar.RETIRA_FRETE_MOV(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VOID AS $$ BEGIN"
        " IF pSequen = '    881002' THEN RAISE EXCEPTION 'Compra bloqueada para teste'; END IF;"
        " UPDATE zelvar.ZV_ICO SET CUSFRE = 0 WHERE CODFIL = pCodFil AND SEQUEN = pSequen; END $$ LANGUAGE plpgsql");
    QStringList dialogos;
    TfrmMsgDBError* erro = CriaFrmMsgDBError();
    erro->ExibeDialogo = [&dialogos](TfrmMsgDBError& d) { dialogos << d.MensagemTraduzida; };
    DigitaChave("10", "U", "", "174");
    ASSERT_TRUE(janela->BtDesativa->isEnabled()) << mensagens.join('|').toStdString();
    janela->BtDesativa->click();
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_EQ(dialogos.size() + mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE((dialogos + mensagens).join('|').contains("Compra bloqueada para teste"));
    // Nothing of the cancellation stays: state, links, apportionment.
    EXPECT_EQ(Valor("SELECT FLGEST" + onde).toString(), "Q");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE FILFRE = '001' AND SEQFRE = '%1'").arg(seq)).toInt(), 2);
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.0);
    // The window still holds the cancellation, ready for another attempt.
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), "D");
    // The purchases grid still follows its rows, both purchases linked as stored.
    EXPECT_EQ(janela->GridItens->verticalHeader()->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dm->Item->ValorLinha(i, dm->Item->IndiceCampo("SEQFRE")).toString().toStdString(), seq.toStdString()) << i;

    // Accepted: cancelled, both purchases free.
    Sql("CREATE OR REPLACE FUNCTION zelvar.RETIRA_FRETE_MOV(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VOID AS $$ BEGIN"
        " UPDATE zelvar.ZV_ICO SET CUSFRE = 0 WHERE CODFIL = pCodFil AND SEQUEN = pSequen; END $$ LANGUAGE plpgsql");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT FLGEST" + onde).toString(), "D");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE FILFRE = '001' AND SEQFRE = '%1'").arg(seq)).toInt(), 0);
    // The refused attempt left no step of its own in the purchase's signature.
    EXPECT_EQ(Valor(signat).toInt(), AtualizaSignat(true, QVariant(signatAntes)));
    // The purchases grid follows the next bill: a freed purchase attached to a new one shows alone.
    DigitaChave("10", "U", "", "177");
    IncluiCompras({"881001"});
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    EXPECT_EQ(janela->GridItens->verticalHeader()->count(), 1);
    delete erro;
}

TEST_F(FaturaFrete, CentrosSalvosEmPercentuaisDaPropriaSoma)
{
    // Saved rows that do not add up to the net value (10.00): the percentages are of their
    // own sums (9.99 and 120.00), so each list shows 100 %.
    BillGravada("881075", "175", "A", "F", "A");
    Sql("INSERT INTO ZV_CUS (CODFIL, SEQUEN, CODCUS, VLRRAT, TIPNOT) VALUES ('001', '    881075', 1, 3.33, 'A'), ('001', '    881075', 2, 6.66, 'A');"
        "INSERT INTO ZV_CTR (CODFIL, SEQUEN, CODCTR, VLRRAT, TIPNOT) VALUES ('001', '    881075', 1, 30, 'A'), ('001', '    881075', 2, 90, 'A')");
    Abre();
    DigitaChave("10", "U", "", "175");
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    const struct {
        TZGrade* grade;
        TZQuery* q;
        const char *p0, *p1, *rodapeValor;
    } listas[] = {
        {janela->GridCentroCusto, dm->qrDin_CentroDeCusto, "33.33", "66.67", "9,99"},
        {janela->GridCTR, dm->qrDin_CTR, "25", "75", "120,00"},
    };
    for (const auto& l : listas) {
        ASSERT_EQ(l.q->RecordCount(), 2) << l.rodapeValor;
        EXPECT_EQ(Cur(l.q->ValorLinha(0, l.q->IndiceCampo("VIRTUAL"))), C(l.p0)) << l.rodapeValor;
        EXPECT_EQ(Cur(l.q->ValorLinha(1, l.q->IndiceCampo("VIRTUAL"))), C(l.p1)) << l.rodapeValor;
        EXPECT_EQ(l.grade->TextoRodape("VIRTUAL"), "100,00") << l.rodapeValor;
        EXPECT_EQ(l.grade->TextoRodape("VLRRAT"), l.rodapeValor);
    }
    // The values of a saved bill are fixed: leaving them (the freight's text differs from the one
    // last entered) recomputes nothing, so neither the account's split nor the default business
    // unit replaces the saved lists.
    ClicaAba(0);
    for (QLineEdit* e : {janela->DBOUTTAX, janela->DBDESCON, janela->DBVLRTOT})
        DigitaESai(e, "50,00");
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("VLRLIQ").AsCurrency(), Currency(10));
    for (const auto& l : listas) {
        ASSERT_EQ(l.q->RecordCount(), 2) << l.rodapeValor;
        EXPECT_EQ(l.grade->TextoRodape("VLRRAT"), l.rodapeValor);
    }
    EXPECT_EQ(Cur(dm->qrDin_CentroDeCusto->ValorLinha(0, dm->qrDin_CentroDeCusto->IndiceCampo("VLRRAT"))), C("3.33"));
    EXPECT_EQ(dm->qrDin_CTR->ValorLinha(1, dm->qrDin_CTR->IndiceCampo("CODCTR")).toString().trimmed().toStdString(), "2");
}

TEST_F(FaturaFrete, ParcelasDigitadasGravadas)
{
    Abre();
    DigitaChave("10", "U", "", "176");
    IncluiCompras({"881001", "881002"});
    ClicaAba(0);
    DigitaESai(janela->DBVLRTOT, "100,00");
    DigitaESai(janela->DBBASFRE, "100,00");
    DigitaESai(janela->DBPERFRE, "12,00");
    PreencheClassificacao();
    ClicaAba(1);
    Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));
    TZQuery* pag = dm->PagCompra;

    // Each instalment typed as a person does: the due date through the grid's date editor, key by key.
    const QDate d1 = hoje.addDays(12), d2 = hoje.addDays(45);
    const struct {
        QDate vencimento;
        const char* valor;
    } parcelas[] = {{d1, "35,50"}, {d2, "64,50"}};
    for (const auto& p : parcelas) {
        janela->btInsereParcela->click();
        const int linha = pag->RecNo() - 1;
        QWidget* ed = ZVControles::EditaCelula(janela->GridParcelas, linha, "DATVEN");
        auto* data = qobject_cast<QDateEdit*>(ed);
        ASSERT_TRUE(data);
        QApplication::setActiveWindow(data->window());
        data->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (const QChar c : p.vencimento.toString("ddMMyyyy"))
            ZVControles::Tecla(data, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        ASSERT_EQ(data->date(), p.vencimento);
        ZVControles::ConfirmaCelula(janela->GridParcelas, ed);
        DigitaCelula(janela->GridParcelas, linha, "VLRPAR", p.valor);
    }
    ASSERT_EQ(pag->RecordCount(), 2) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "100,00");

    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_EQ(Valor("SELECT STRING_AGG(P.NUMPAR || '|' || P.SUBPAR || '|' || TO_CHAR(P.DATVEN, 'DD/MM/YYYY') || '|' || P.VLRPAR, ';'"
                    " ORDER BY P.NUMPAR) FROM ZV_PAG P JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN"
                    " WHERE C.TIPPAR = 'T' AND C.NUMNOT = '      176'")
                  .toString()
                  .toStdString(),
              QStringLiteral(" 1| 0|%1|35.50; 2| 0|%2|64.50").arg(d1.toString("dd/MM/yyyy"), d2.toString("dd/MM/yyyy")).toStdString());
}

// Another user saves a bill of the same carrier, series and number while this one is being
// typed: the save is refused with the document's kind, and the note is stored once.
TEST_F(FaturaFrete, MesmaNotaGravadaPorOutroUsuarioEnquantoEraDigitada)
{
    Abre();
    DigitaChave("10", "U", "", "177");
    IncluiCompras({"881001", "881002"});
    ClicaAba(0);
    DigitaESai(janela->DBVLRTOT, "100,00");
    DigitaESai(janela->DBBASFRE, "100,00");
    DigitaESai(janela->DBPERFRE, "12,00");
    PreencheClassificacao();
    ClicaAba(1);
    Escolhe(janela->DBMOEJUR, janela->DBMOEJUR->findData("1"));
    janela->btInsereParcela->click();
    const int linha = dm->PagCompra->RecNo() - 1;
    QWidget* ed = ZVControles::EditaCelula(janela->GridParcelas, linha, "DATVEN");
    auto* data = qobject_cast<QDateEdit*>(ed);
    ASSERT_TRUE(data);
    data->setDate(hoje.addDays(30));
    ZVControles::ConfirmaCelula(janela->GridParcelas, ed);
    DigitaCelula(janela->GridParcelas, linha, "VLRPAR", "100,00");
    ASSERT_EQ(dm->PagCompra->RecordCount(), 1) << mensagens.join('|').toStdString();
    mensagens.clear();

    BillGravada("881177", "177", "A", "T", "N");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.join('|').contains("Este documento já existe como Frete")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '    10' AND NUMNOT = '      177'").toInt(), 1);
    EXPECT_TRUE(janela->btOK->isEnabled());
}
