// The renegotiation window driven as a clerk uses it, against the real database: a customer
// loaded, sales marked, plans switched, terms edited with and without permission 213, the
// save read back from ZV_VEN, ZV_REC and ZV_REN; print-only; a save that finds an instalment
// paid meanwhile by another user.
#include "ZVDRENEG.h"
#include "ZVFAchaBase.h"
#include "ZVFRENEG.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QString N(const char* s) { return QString::fromUtf8(s); }

class JanelaRenegociacao : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = N("001");
        CodigoUsuario = N("  1");
        ApelidoUsuario = N("GERENTE");
        PermissoesSessao.fill(false);
        VerificaDataFilial(FilialAtual, true, QDateTime());
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.titulo + N(": ") + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        TfrmRenegocia::DefineSalvaEImprime(false);
        dm = std::make_unique<Tdmrenegocia>(nullptr, Conexao());
        janela = new TfrmRenegocia(nullptr, dm.get());
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->resize(1200, 700);
        janela->show();
        Ativa(janela);
    }
    void TearDown() override
    {
        delete janela;
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }

    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static int Conta(const QString& sql) { return Valor(N("SELECT COUNT(*) FROM ") + sql).toInt(); }

    void CarregaCliente(const char* codigo)
    {
        Escolhe(janela->edParFil, janela->edParFil->findData(N("001")));
        DigitaESai(janela->ComboDlgPar, N(codigo));
    }
    // The row of the sale in the sales grid.
    int Linha(const char* codfil, const char* sequen) const
    {
        TZQuery* v = dm->qrVendas;
        for (int i = 0; i < v->RecordCount(); ++i)
            if (v->ValorLinha(i, v->IndiceCampo(N("CODFIL"))).toString() == N(codfil)
                && v->ValorLinha(i, v->IndiceCampo(N("SEQUEN"))).toString().trimmed() == N(sequen))
                return i;
        return -1;
    }
    void Marca(const char* codfil, const char* sequen)
    {
        const int l = Linha(codfil, sequen);
        ASSERT_GE(l, 0) << sequen;
        ClicaCelula(janela->grdVendas, Celula(janela->grdVendas, l, N("RENEG")));
    }
    void EscolhePlano(const char* apelido) { Escolhe(janela->cb_Plano, janela->cb_Plano->findText(N(apelido))); }
    QStringList Previa() const
    {
        QStringList r;
        TZQuery* a = dm->qrApos;
        for (int i = 0; a->Active() && i < a->RecordCount(); ++i)
            r << a->ValorLinha(i, a->IndiceCampo(N("NUMPAR"))).toString() + N("=")
                     + CurrencyDeVariant(a->ValorLinha(i, a->IndiceCampo(N("VLRPAR")))).ParaTexto();
        return r;
    }
    QString Caixas() const { return caixas.join(N(" | ")); }

    QStringList caixas;
    QList<int> respostas;
    std::unique_ptr<Tdmrenegocia> dm;
    TfrmRenegocia* janela = nullptr;
};

} // namespace

TEST_F(JanelaRenegociacao, RenegociaDuasVendasComEdicoesEGrava)
{
    CarregaCliente("100");
    ASSERT_TRUE(dm->qrVendas->Active()) << Caixas().toStdString();
    EXPECT_EQ(janela->DBNOMPAR->text(), "MARIA");
    EXPECT_FALSE(janela->gbCondicoes->isEnabled());
    EXPECT_FALSE(janela->btOk->isEnabled());
    Marca("001", "8901");
    Marca("001", "8906");
    ASSERT_EQ(dm->QuantidadeMarcadas(), 2) << Caixas().toStdString();
    EXPECT_TRUE(janela->gbCondicoes->isEnabled());
    EXPECT_TRUE(janela->btOk->isEnabled());
    EXPECT_EQ(dm->SomaOriginal, Currency::DoInteiro(350)); // 300 + the one open installment of 50
    // The shares of the marked sales.
    EXPECT_EQ(CurrencyDeVariant(dm->qrVendas->Lookup({N("SEQUEN")}, {N("      8901")}, N("PERCENTUAL"))).ParaTexto(),
              "54.5455");
    // The new sale is prepared with the first preview: number, key and the document.
    ASSERT_EQ(dm->qr_VenApos->RecordCount(), 1);
    const QString sequen = dm->qr_VenApos->FieldByName(N("SEQUEN")).AsString();
    const QString numnot = dm->qr_VenApos->FieldByName(N("NUMNOT")).AsString();
    EXPECT_EQ(sequen.size(), 10);
    EXPECT_EQ(numnot.size(), 6);
    EXPECT_EQ(janela->cb_Codser->currentData().toString(), "TA");

    // Thirds: 350 as an entry and two installments of a third each.
    EscolhePlano("REN TERCOS");
    EXPECT_EQ(janela->DBQTDPAR->text(), "2");
    // (shown and stored to the cent: the entry takes what the rounding leaves)
    EXPECT_EQ(Previa(), (QStringList{" 1=116.66", " 2=116.67", " 3=116.67"}));
    EXPECT_EQ(janela->edTotal->text(), "350,00");
    EXPECT_FALSE(dm->qrRenegocia->FieldByName(N("VLRBASE")).Visible);

    // The entry, inside the plan's 20 % to 40 %.
    DigitaESai(janela->DBVLRENT, N("100,00"));
    EXPECT_EQ(Previa(), (QStringList{" 1=100", " 2=125", " 3=125"})) << Caixas().toStdString();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();

    // Three installments are four payments, beyond the plan's three: without permission 213
    // a Yes is not enough.
    respostas << idYes;
    DigitaESai(janela->DBQTDPAR, N("3"));
    EXPECT_EQ(caixas, (QStringList{N("Confirmação: O número de parcelas está fora\rdos limites para este plano. Continuar?"),
                                   N("Aviso Permissão: Usuário sem permissão \"213 - Aceitar venda fora do plano\"")}));
    EXPECT_EQ(janela->DBQTDPAR->text(), "2");
    EXPECT_EQ(Previa().size(), 3);
    // With the permission the change holds and the entry takes the cents.
    caixas.clear();
    PermissoesSessao[213 - 1] = true;
    respostas << idYes;
    DigitaESai(janela->DBQTDPAR, N("3"));
    EXPECT_EQ(caixas.size(), 1) << Caixas().toStdString();
    EXPECT_EQ(Previa(), (QStringList{" 1=100.01", " 2=83.33", " 3=83.33", " 4=83.33"}));

    // A plan over the updated values shows the base column; switching back shows the
    // defaults again.
    EscolhePlano("REN ATUALIZADO");
    EXPECT_TRUE(dm->qrRenegocia->FieldByName(N("VLRBASE")).Visible);
    EXPECT_EQ(dm->SomaBase, dm->qrPlanos->FieldByName(N("VLRBASE")).AsCurrency());
    EscolhePlano("REN TERCOS");
    EXPECT_EQ(Previa(), (QStringList{" 1=116.66", " 2=116.67", " 3=116.67"}));

    // A discount outside the plan (0 %), asked and accepted with the permission.
    caixas.clear();
    respostas << idYes;
    DigitaESai(janela->DBVLRDES, N("-10,00"));
    EXPECT_EQ(caixas.value(0).left(40), N("Confirmação: O valor do desconto/acrésci"));
    // Tab goes on through the rate box, whose exit derives the amount from the rate shown.
    ASSERT_TRUE(janela->dbVTAXDES->hasFocus());
    Sai(janela->dbVTAXDES);
    const TPlanoRenegocia comDesconto = dm->PlanoAtual();
    EXPECT_LT(comDesconto.Total(), Currency::DoInteiro(350));
    EXPECT_EQ(dm->SomaApos(), ArredondaValor(comDesconto.Total(), 2));
    EXPECT_EQ(dm->Total, comDesconto.Total());

    // A preview value edited in its cell: the new sale takes the sum as edited, ZV_REN the
    // plan's installment value.
    QWidget* editor = EditaCelula(janela->grdAposReneg, 2, N("VLRPAR"));
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->setText(N("120,00"));
    ConfirmaCelula(janela->grdAposReneg, editor);
    // (leaving the entry box on the way to the grid recomputed the terms to two places)
    const TPlanoRenegocia plano = dm->PlanoAtual();
    EXPECT_NE(dm->SomaApos(), plano.Total());
    // The sale's total as its installments are stored (two places each).
    Currency soma;
    for (const TParcelaAposRenegocia& a : dm->ParcelasApos())
        soma += ArredondaValor(a.VLRPAR, 2);
    const int novas = dm->ParcelasApos().size();
    EXPECT_EQ(novas, plano.QTDPAR + (plano.VLRENT > Currency() ? 1 : 0));
    Escolhe(janela->cb_Codctr, 0);
    const QString unidade = janela->cb_Codctr->currentData().toString();
    caixas.clear();
    janela->btOk->click();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();

    // The new sale.
    const QString venda = N("FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '") + sequen + N("'");
    EXPECT_EQ(Valor(N("SELECT VLRNOT ") + venda).toString(), soma.ParaTextoFixo(2));
    EXPECT_EQ(Valor(N("SELECT VLRLIQ ") + venda).toString(), soma.ParaTextoFixo(2));
    EXPECT_EQ(Valor(N("SELECT TITAVU || CODSER || '|' || CODAVU || '|' || FLGEST || SIGNAT || TIPNOT || DUMMY ") + venda)
                  .toString(),
              N("TTA|TA") + numnot.trimmed().rightJustified(6, QLatin1Char('0')) + N("|A2FI"));
    EXPECT_EQ(Valor(N("SELECT CODCTR ") + venda).toString(), unidade);
    EXPECT_EQ(Valor(N("SELECT FILCLI || CODCLI || CODPGT ") + venda).toString(), "001   100R94");
    EXPECT_EQ(Valor(N("SELECT CODNAT || FILCTA || SEQCTA || TIPCTA ") + venda).toString(), "904001        10G");
    // Its installments as previewed.
    EXPECT_EQ(Conta(N("ZV_REC WHERE CODFIL = '001' AND SEQUEN = '") + sequen + N("' AND FLGEST = 'A'")), novas);
    EXPECT_EQ(Valor(N("SELECT SUM(VLRPAR) FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '") + sequen + N("'"))
                  .toString(),
              soma.ParaTextoFixo(2));
    // The old installments closed into it; the old sales marked.
    EXPECT_EQ(Conta(N("ZV_REC WHERE CODFIL = '001' AND TRIM(SEQUEN) IN ('8901','8906') AND FLGEST = 'C' AND RENEGO = '0'"
                      " AND FILREN = '001' AND SEQREN = '") + sequen + N("' AND PAGAME IS NOT NULL")),
              4);
    EXPECT_EQ(Conta(N("ZV_VEN WHERE CODFIL = '001' AND TRIM(SEQUEN) IN ('8901','8906') AND FLGEST = 'Y' AND QTDREN = 1")), 2);
    // The renegotiation record keeps the plan's terms.
    EXPECT_EQ(Valor(N("SELECT FILCLI || CODCLI || CODPGT || '|' || VLRPAR || '|' || VLRPRI || '|' || QTDPAR || '|' || "
                      "(DATSEQ > DATPRI) FROM ZV_REN WHERE FILPGT = '001' AND CODPGT = 'R94'"))
                  .toString(),
              N("001   100R94|") + plano.VLRPAR.ParaTextoFixo(4) + N("|") + plano.VLRENT.ParaTextoFixo(4) + N("|") + QString::number(plano.QTDPAR) + N("|true"));
    // Back to empty, the key boxes kept.
    EXPECT_FALSE(dm->qrVendas->Active());
    EXPECT_EQ(janela->ComboDlgPar->text(), "100");
    EXPECT_FALSE(janela->btOk->isEnabled());
}

TEST_F(JanelaRenegociacao, RenegociacaoSeguinteDaVendaERecomecoConsomeNumero)
{
    // Sale 8907 already had an installment renegotiated once (RENEGO 0).
    Conexao()->ExecSQL(N("INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, RENEGO) "
                         "VALUES ('001', '      8907', ' 9', ' 0', DATE '2026-01-10', 10, 'C', '0')"));
    CarregaCliente("100");
    Marca("001", "8907");
    const QString primeiro = dm->qr_VenApos->FieldByName(N("NUMNOT")).AsString();
    // Unmarking the last sale closes the preview.
    Marca("001", "8907");
    EXPECT_FALSE(dm->qrApos->Active());
    EXPECT_FALSE(janela->btOk->isEnabled());
    // Undo, load again: a new preview prepares a new sale with the next number.
    janela->btDesfaz->click();
    EXPECT_FALSE(dm->qrVendas->Active());
    CarregaCliente("100");
    Marca("001", "8907");
    const QString segundo = dm->qr_VenApos->FieldByName(N("NUMNOT")).AsString();
    EXPECT_EQ(segundo.trimmed().toInt(), primeiro.trimmed().toInt() + 1);
    EscolhePlano("REN ORIGINAL");
    Escolhe(janela->cb_Codctr, 0);
    janela->btOk->click();
    EXPECT_EQ(Valor(N("SELECT RENEGO FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '      8907' AND NUMPAR = ' 1'"))
                  .toString(),
              "1")
        << Caixas().toStdString();
}

TEST_F(JanelaRenegociacao, ImprimirSoImprimeESalvarDepoisGravaUmaVez)
{
    CarregaCliente("100");
    Marca("003", "8903");
    // A fixed entry of 100 is more than the 80 owed: that plan keeps no terms and shows nothing,
    // so OK is off; Imprimir stays on while sales are marked.
    EscolhePlano("REN ENTRADA FIXA");
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_TRUE(janela->btImprimir->isEnabled());
    EscolhePlano("REN PARTES IGUAIS");
    Escolhe(janela->cb_Codctr, 0);
    const int renegociacoes = Conta(N("ZV_REN"));
    const int vendas = Conta(N("ZV_VEN"));
    QTemporaryDir pasta;
    TImpressaoTeste opcoes;
    opcoes.pdf = pasta.filePath(N("termo.pdf"));
    QString relatorio;
    opcoes.relatorio = &relatorio;
    ASSERT_TRUE(janela->btImprimir->isEnabled()) << Caixas().toStdString();
    const int paginas = ImprimeRelatorioDaAcao([this] { janela->btImprimir->click(); }, opcoes);
    ASSERT_GE(paginas, 1) << Caixas().toStdString();
    EXPECT_EQ(relatorio, "rpRenegocia");
    const QString texto = TextoPdf(opcoes.pdf);
    for (const char* t : {"Renegociação", "Cliente:", "MARIA", "REN PARTES IGUAIS", "Situação Após a Renegociação",
                          "Documento:", "Vencimento", "Zelvar Tarvix - Versão:"})
        EXPECT_TRUE(texto.contains(N(t))) << t << "\n" << texto.toStdString();
    const QImage pagina = PrimeiraPaginaPdf(opcoes.pdf);
    EXPECT_GT(pagina.width(), pagina.height());
    if (!qEnvironmentVariableIsEmpty("ZV_RENEGOCIA_PNG"))
        pagina.save(qEnvironmentVariable("ZV_RENEGOCIA_PNG"));
    // Nothing written, the window kept for the save.
    EXPECT_EQ(Conta(N("ZV_REN")), renegociacoes);
    EXPECT_EQ(Conta(N("ZV_VEN")), vendas);
    ASSERT_TRUE(dm->qrVendas->Active());
    EXPECT_FALSE(dm->qrVendas->Filtered());
    janela->btOk->click();
    EXPECT_EQ(Conta(N("ZV_REN")), renegociacoes + 1) << Caixas().toStdString();
    EXPECT_EQ(Conta(N("ZV_VEN")), vendas + 1);
    EXPECT_EQ(Conta(N("ZV_REC WHERE CODFIL = '003' AND SEQUEN = '      8903' AND FLGEST = 'C'")), 1);
}

TEST_F(JanelaRenegociacao, ParcelaPagaPorOutroUsuarioDesfazTudo)
{
    // A customer without sales to renegotiate.
    CarregaCliente("10");
    EXPECT_EQ(caixas, QStringList{N("Aviso.: O Cliente não possui parcelas para renegociar.")});
    EXPECT_FALSE(dm->qrVendas->Active());
    // What another user does to the sale between the load and the save (%1 branch, %2 sale,
    // %3 installment), and how the test puts it back for the next case.
    struct Caso {
        const char *nome, *faz, *desfaz, *flgest;
    } casos[] = {
        {"parcela recebida", "UPDATE ZV_REC SET FLGEST = 'P' WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '%3'",
         "UPDATE ZV_REC SET FLGEST = 'A' WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '%3'", "P"},
        {"valor ajustado", "UPDATE ZV_REC SET VLRPAR = VLRPAR + 1 WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '%3'",
         "UPDATE ZV_REC SET VLRPAR = VLRPAR - 1 WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '%3'", "A"},
        {"parcela nova em aberto",
         "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) "
         "VALUES ('%1', '%2', '99', ' 0', DATE '2027-01-10', 5, 'A')",
         "DELETE FROM ZV_REC WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '99'", "A"},
    };
    std::unique_ptr<TZConnection> outro(ConectaBancoTeste(s_banco));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas.clear();
        CarregaCliente("101");
        ASSERT_TRUE(dm->qrVendas->Active());
        Marca(dm->qrVendas->ValorLinha(0, dm->qrVendas->IndiceCampo(N("CODFIL"))).toString().toLatin1().constData(),
              dm->qrVendas->ValorLinha(0, dm->qrVendas->IndiceCampo(N("SEQUEN"))).toString().trimmed().toLatin1().constData());
        const QString codfil = dm->qrRenegocia->FieldByName(N("CODFIL")).AsString();
        const QString seq = dm->qrRenegocia->FieldByName(N("SEQUEN")).AsString();
        const QString numpar = dm->qrRenegocia->FieldByName(N("NUMPAR")).AsString();
        const QString nova = dm->qr_VenApos->FieldByName(N("SEQUEN")).AsString();
        const int renegociacoes = Conta(N("ZV_REN"));
        outro->ExecSQL(N(c.faz).arg(codfil, seq, numpar));
        Escolhe(janela->cb_Codctr, 0);
        janela->btOk->click();
        ASSERT_EQ(caixas.size(), 1) << Caixas().toStdString();
        EXPECT_TRUE(caixas[0].startsWith(N("Erro: Erro: "))) << Caixas().toStdString();
        // Nothing of the save stays.
        EXPECT_EQ(Conta(N("ZV_VEN WHERE SEQUEN = '") + nova + N("'")), 0);
        EXPECT_EQ(Conta(N("ZV_REN")), renegociacoes);
        EXPECT_EQ(Conta(N("ZV_REC WHERE SEQREN = '") + nova + N("'")), 0);
        EXPECT_EQ(Valor(N("SELECT FLGEST FROM ZV_REC WHERE CODFIL = '%1' AND SEQUEN = '%2' AND NUMPAR = '%3'")
                            .arg(codfil, seq, numpar))
                      .toString(),
                  N(c.flgest));
        EXPECT_EQ(Conta(N("ZV_VEN WHERE CODFIL = '%1' AND SEQUEN = '%2' AND FLGEST = 'A'").arg(codfil, seq)), 1);
        // The window was reset.
        EXPECT_FALSE(dm->qrVendas->Active());
        outro->ExecSQL(N(c.desfaz).arg(codfil, seq, numpar));
    }
}

TEST_F(JanelaRenegociacao, TermosDigitadosLidosComoOCampo)
{
    CarregaCliente("100");
    Marca("001", "8901");
    Marca("001", "8906");
    // Each case starts from the default terms of the thirds plan: 350 as an entry of
    // 116.6666 and two installments of 116.6667; entry limits 20 % to 40 %.
    struct Caso {
        const char* nome;
        QLineEdit* caixa;
        const char *texto, *campo, *valor, *mensagem;
    } casos[] = {
        // "." before other than three digits is the decimal point, not a thousands mark
        {"ponto decimal", janela->DBVLRENT, "100.5", "VLRENT", "100.5", nullptr},
        {"milhar e virgula", janela->DBVLRENT, "0.100,50", "VLRENT", "100.5", nullptr},
        // text that is no number: said, and the terms stay as they were
        {"entrada ilegivel", janela->DBVLRENT, "abc", "VLRENT", "116.6666", "Erro: 'abc' não é um valor numérico válido"},
        {"desconto ilegivel", janela->DBVLRDES, "1x", "VLRDES", "0", "Erro: '1x' não é um valor numérico válido"},
        {"parcelas ilegiveis", janela->DBQTDPAR, "x", "QTDPAR", "2", "Erro: 'x' não é um valor inteiro válido"},
        {"parcelas fracionadas", janela->DBQTDPAR, "2,5", "QTDPAR", "2", "Erro: '2,5' não é um valor inteiro válido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EscolhePlano("REN ORIGINAL"); // choosing a plan again brings back its defaults
        EscolhePlano("REN TERCOS");
        caixas.clear();
        DigitaESai(c.caixa, N(c.texto));
        EXPECT_EQ(dm->qrPlanos->FieldByName(N(c.campo)).AsCurrency().ParaTexto(), N(c.valor));
        EXPECT_EQ(caixas, c.mensagem ? QStringList{N(c.mensagem)} : QStringList{});
        if (c.mensagem)
            EXPECT_NE(c.caixa->text(), N(c.texto));
        EXPECT_EQ(dm->SomaApos(), Currency::DoInteiro(350));
    }
}

TEST_F(JanelaRenegociacao, VencimentosDesfazTeclasESalvaEImprime)
{
    CarregaCliente("11501");
    Marca("001", "903001");
    EscolhePlano("REN ORIGINAL"); // first date in 30 days, 0 to 60 allowed, no period
    const QDate hoje = dm->Hoje;
    EXPECT_EQ(janela->ed_PriPar->date(), hoje.addDays(30));
    EXPECT_EQ(janela->ed_SegPar->date(), SomaMeses(1, hoje.addDays(30)));
    // 61 days ahead: refused, the typed date dropped.
    janela->ed_PriPar->setFocus();
    ASSERT_TRUE(janela->ed_PriPar->hasFocus());
    janela->ed_PriPar->setDate(hoje.addDays(61));
    janela->ed_SegPar->setFocus();
    EXPECT_EQ(caixas, QStringList{N("Aviso.: A data da primeira parcela está fora dos limites deste plano.")});
    EXPECT_EQ(janela->ed_PriPar->date(), hoje.addDays(30));
    EXPECT_EQ(dm->PlanoAtual().DATSEG, SomaMeses(1, hoje.addDays(30)));
    // Yesterday: refused, the focus back in the box.
    caixas.clear();
    janela->ed_PriPar->setFocus();
    janela->ed_PriPar->setDate(hoje.addDays(-1));
    janela->ed_SegPar->setFocus();
    EXPECT_EQ(caixas, QStringList{N("Aviso.: A data da primeira parcela deve ser maior ou igual a hoje.")});
    EXPECT_TRUE(janela->ed_PriPar->hasFocus());
    // 45 days: the second date follows and the installments are dated from it.
    caixas.clear();
    janela->ed_PriPar->setDate(hoje.addDays(45));
    janela->ed_SegPar->setFocus();
    EXPECT_TRUE(caixas.isEmpty()) << Caixas().toStdString();
    const QDate segunda = SomaMeses(1, hoje.addDays(45));
    EXPECT_EQ(dm->PlanoAtual().DATSEG, segunda);
    const QList<TParcelaAposRenegocia> apos = dm->ParcelasApos();
    const TPlanoRenegocia plano = dm->PlanoAtual();
    const int entrada = plano.VLRENT > Currency() ? 1 : 0;
    ASSERT_EQ(apos.size(), plano.QTDPAR + entrada) << Previa().join(N(" ")).toStdString();
    ASSERT_GE(plano.QTDPAR, 2);
    if (entrada)
        EXPECT_EQ(apos[0].DATVEN, hoje.addDays(45));
    EXPECT_EQ(apos[entrada].DATVEN, segunda);
    EXPECT_EQ(apos.last().DATVEN, SomaMeses(plano.QTDPAR - 1, segunda));
    EXPECT_EQ(dm->SomaApos(), ArredondaValor(plano.Total(), 2));

    // Desfaz asks while a preview is pending; No keeps everything.
    caixas.clear();
    respostas << idNo;
    Tecla(janela, Qt::Key_Escape);
    EXPECT_EQ(caixas, QStringList{N("Abandono de Alteração: Foram inseridos dados. Deseja abandonar as alterações?")});
    EXPECT_TRUE(dm->qrApos->Active());

    // "Salva e Imprime > Padrão": saves and prints, and stays on.
    Escolhe(janela->cb_Codctr, 0);
    const int renegociacoes = Conta(N("ZV_REN"));
    QTemporaryDir pasta;
    TImpressaoTeste opcoes;
    opcoes.pdf = pasta.filePath(N("padrao.pdf"));
    EXPECT_GE(ImprimeRelatorioDaAcao([this] { janela->Padrao->trigger(); }, opcoes), 1) << Caixas().toStdString();
    EXPECT_EQ(Conta(N("ZV_REN")), renegociacoes + 1);
    EXPECT_TRUE(TfrmRenegocia::SalvaEImprime());
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
    // F12 now saves and prints as well.
    CarregaCliente("11501");
    Marca("001", "903002");
    Escolhe(janela->cb_Codctr, 0);
    opcoes.pdf = pasta.filePath(N("f12.pdf"));
    EXPECT_GE(ImprimeRelatorioDaAcao([this] { Tecla(janela, Qt::Key_F12); }, opcoes), 1) << Caixas().toStdString();
    EXPECT_EQ(Conta(N("ZV_REN")), renegociacoes + 2);
    EXPECT_EQ(Conta(N("ZV_VEN WHERE CODFIL = '001' AND TRIM(SEQUEN) IN ('903001','903002') AND FLGEST = 'Y'")), 2);
    // Esc with nothing to undo closes the window.
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
    Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    TfrmRenegocia::DefineSalvaEImprime(false);
}

namespace {
class RenegociacaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(RenegociacaoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Renegociação"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmRenegocia*>(principal->LocalizaFormulario(QStringLiteral("frmRenegocia")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_EQ(j->windowTitle(), "Manutenção de Renegociação");
    EXPECT_GT(j->cb_Codser->count(), 0);
    EXPECT_EQ(j->cb_Codser->currentData().toString(), "TA");
}
