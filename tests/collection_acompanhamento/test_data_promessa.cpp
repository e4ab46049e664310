// "Data Promessa" driven offscreen through its controls on a few sales of its own: the labels,
// the date refusals, the paid instalment, the three ways a promise lands on the customer's
// collection calls (ZV_SUP, ZV_COB read back), and a failed write rolled back whole. Then the
// database's collection runs as the windows send them, each run twice.
#include "ZVFCarCob.h"
#include "ZVFDATPRO.h"
#include "ZVFGerCob.h"
#include "ZVFHISPAR.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUExecucaoCobranca.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString U(const char* t) { return QString::fromUtf8(t); }

class PromessaCobranca : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "UPDATE ZV_CFG SET COB_FIL_GERENTE = '001', COB_COD_GERENTE = '     1';"
            // JOAO SILVEIRA (person, no calls), D'AVILA (company, addresses 1 and 2: one sale
            // without a billing address, one billed to address 2), MARIANA (instalment already
            // under an open call), DIEGO (open calls on two branches, none chasing the
            // instalment), DISTRIBUIDORA (the failed write). Their open instalments are not
            // yet due, so the collection runs of this suite leave them alone.
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT) VALUES"
            " ('001', '    913101', '001', '     9', '001', 1, '007', 'A ', '  9131'),"
            " ('001', '    913102', '001', '     8', NULL, NULL, '007', 'B', '9132'),"
            " ('001', '    913103', '001', '    11', '001', 1, '007', 'A', '9133'),"
            " ('001', '    913104', '001', '    13', '001', 1, '007', 'A', '9134'),"
            " ('001', '    913105', '001', '   401', '001', 1, '007', 'A', '9135'),"
            " ('001', '    913106', '001', '     8', '001', 2, '007', 'B', '9136');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PAGAME) VALUES"
            " ('001', '    913101', ' 1', ' 0', CURRENT_DATE + 10, 1234.5, 'A', NULL),"
            " ('001', '    913101', ' 2', ' 0', CURRENT_DATE - 20, 50, 'P', CURRENT_DATE - 1),"
            " ('001', '    913102', ' 1', ' 0', CURRENT_DATE + 10, 70, 'A', NULL),"
            " ('001', '    913103', ' 1', ' 0', CURRENT_DATE + 5, 80, 'A', NULL),"
            " ('001', '    913104', ' 1', ' 0', CURRENT_DATE + 5, 90, 'A', NULL),"
            " ('001', '    913105', ' 1', ' 0', CURRENT_DATE + 5, 95, 'A', NULL),"
            " ('001', '    913106', ' 1', ' 0', CURRENT_DATE + 10, 75, 'A', NULL);"
            "INSERT INTO ZV_SUP (CODFIL, SEQUEN, FILCLI, CODCLI, SITUAC, PERFIL) VALUES"
            " ('001', '    913101', '001', '    11', 'A', 'C'),"
            " ('002', '    913102', '001', '    11', 'N', 'C'),"
            " ('001', '    913103', '001', '    13', 'A', 'C'),"
            " ('002', '    913104', '001', '    13', 'N', 'C'),"
            " ('003', '    913105', '001', '    13', 'R', 'C'),"
            " ('009', '    913106', '001', '    13', 'A', 'S');"
            "INSERT INTO ZV_COB (CODFIL, SEQUEN, FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, FILSUP, SEQSUP) VALUES"
            " ('001', '    913101', '001', '    11', '001', '    913103', ' 1', ' 0', '001', '    913101');"));
    }

    void SetUp() override
    {
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        FilialParceiroHistorico.clear();
        CodigoParceiroHistorico.clear();
        dm = std::make_unique<TdmDataPromessa>(nullptr, Conexao());
        janela = std::make_unique<TFrmDatPro>(nullptr, dm.get());
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        FilialAtual = QStringLiteral("001");
    }

    // The partner history's customer, then the instalment shown, as the history does it.
    void Mostra(const QString& codcli, const QString& sequen, const QString& numpar = QStringLiteral(" 1"))
    {
        FilialParceiroHistorico = QStringLiteral("001");
        CodigoParceiroHistorico = codcli;
        janela->PreparaParcela(QStringLiteral("001"), sequen, numpar, QStringLiteral(" 0"));
    }
    void Confirma(const QDate& data)
    {
        janela->dt_datapromessa->setDate(data.isValid() ? data : janela->dt_datapromessa->minimumDate());
        mensagens.clear();
        janela->bt_Ok->click();
    }
    // Rows of a statement, columns joined by "|", trimmed.
    QStringList Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i)
                l << q.Fields(i).AsString().trimmed();
            r << l.join('|');
        }
        return r;
    }
    QString Chamados(const QString& codcli)
    {
        return Linhas("SELECT CODFIL, SEQUEN, TO_CHAR(DATPRO, 'YYYY-MM-DD') FROM ZV_SUP WHERE FILCLI = '001' AND CODCLI = '"
                      + codcli + "' ORDER BY CODFIL, SEQUEN").join(' ');
    }
    QString Elos(const QString& sequen)
    {
        return Linhas("SELECT CODFIL, FILCLI, CODCLI, NUMPAR, SUBPAR, TO_CHAR(DATVEN, 'YYYY-MM-DD'), FILSUP, SEQSUP FROM ZV_COB"
                      " WHERE FILREC = '001' AND SEQREC = '" + sequen + "' ORDER BY FILSUP, SEQSUP").join(' ');
    }
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }

    // A check constraint that makes a write fail, dropped again when the test leaves its scope
    // (also after a failed assertion), so no other test meets it. NOT VALID: rows left by
    // other tests are not checked.
    struct TRestricaoTeste {
        QString tabela, nome;
        TRestricaoTeste(const QString& t, const QString& n, const QString& condicao) : tabela(t), nome(n)
        {
            ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;"
                                                            "ALTER TABLE %1 ADD CONSTRAINT %2 CHECK (%3) NOT VALID")
                                                 .arg(tabela, nome, condicao));
        }
        ~TRestricaoTeste()
        {
            try {
                ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;"
                                                                "ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2")
                                                     .arg(tabela, nome));
            } catch (...) {
            }
        }
    };

    QStringList mensagens;
    std::unique_ptr<TdmDataPromessa> dm;
    std::unique_ptr<TFrmDatPro> janela;
};

const QString Sucesso = U("Atenção: Data de Promessa atualizada com sucesso");

TEST_F(PromessaCobranca, MostraAParcelaRecusaDataEParcelaPagaEAbreChamado)
{
    Mostra("     9", "    913101");
    EXPECT_EQ(janela->lb_Codfil->text(), "001");
    EXPECT_EQ(janela->lb_Identificacao->text(), "A/007-9131");
    EXPECT_EQ(janela->lb_Parcela->text(), "1/0");
    EXPECT_EQ(janela->lb_DatVen->text(), QDate::currentDate().addDays(10).toString("dd/MM/yyyy"));
    EXPECT_EQ(janela->lb_VLRPAR->text(), "1.234,50");

    // The box starts blank (not some default date); an empty date and yesterday are refused;
    // nothing is written and no transaction stays open.
    EXPECT_EQ(janela->dt_datapromessa->date(), janela->dt_datapromessa->minimumDate());
    EXPECT_EQ(janela->dt_datapromessa->text().trimmed(), "");
    const QString recusa = U("Atenção: Data de Promessa não pode ser vazia ou menor que a Data Atual!");
    for (const QDate& d : {QDate(), QDate::currentDate().addDays(-1)}) {
        Confirma(d);
        EXPECT_EQ(mensagens, QStringList{recusa});
    }
    EXPECT_EQ(Chamados("     9"), "");

    // The paid instalment: refused and rolled back; the window keeps the date typed.
    Mostra("     9", "    913101", " 2");
    EXPECT_EQ(janela->lb_DatVen->text(), "");
    Confirma(QDate::currentDate().addDays(3));
    EXPECT_EQ(mensagens, QStringList{U("Atenção: Esta parcela já esta paga. Não é possível atualizar data da promessa!")});
    EXPECT_FALSE(Conexao()->InTransaction());
    Mostra("     9", "    913101");
    EXPECT_EQ(janela->dt_datapromessa->date(), QDate::currentDate().addDays(3));

    // Today is accepted: no open call, so a new collection call and its link.
    Confirma(QDate::currentDate());
    EXPECT_EQ(mensagens, QStringList{Sucesso});
    EXPECT_EQ(dm->UltimoCaso(), TCasoPromessa::NovoChamado);
    EXPECT_FALSE(Conexao()->InTransaction());
    const QStringList novo = Linhas(
        "SELECT CODFIL, SITUAC, PERFIL, DESSUP, FILRES, CODRES, FILEND, NUMEND, TO_CHAR(DATPRO, 'YYYY-MM-DD'), MODULO, VERSAO,"
        " FLGCOB, CODPRI, TIPSUP, TIPCWS, CODFUN, TO_CHAR(DATREG, 'YYYY-MM-DD'), SEQUEN FROM ZV_SUP WHERE CODCLI = '     9'");
    ASSERT_EQ(novo.size(), 1);
    const QString seq = novo[0].section('|', -1);
    EXPECT_EQ(novo[0].section('|', 0, -2), "001|N|C|Cobranca de JOAO SILVEIRA|001|1|001|1|" + Dia(0) + "|0|-X-|S|1|0|A|0|" + Dia(0));
    EXPECT_EQ(Elos("    913101"), "001|001|9|1|0|" + Dia(10) + "|001|" + seq);
}

// The three cases, each on a customer of its own, with the history's customer set.
TEST_F(PromessaCobranca, OsTresCasosNosChamadosDoCliente)
{
    const QString d = Dia(7);
    // Already under an open call: every open collection call of the customer gets the date;
    // no new link.
    Mostra("    11", "    913103");
    Confirma(QDate::currentDate().addDays(7));
    EXPECT_EQ(mensagens, QStringList{Sucesso});
    EXPECT_EQ(dm->UltimoCaso(), TCasoPromessa::ChamadoVinculado);
    EXPECT_EQ(Chamados("    11"), "001|913101|" + d + " 002|913102|" + d);
    EXPECT_EQ(Elos("    913103"), "001|001|11|1|0||001|913101");

    // Open calls without it, on two branches: the call with the highest branch-and-sequence
    // key gets the date and the link; the resolved call and the other profile are left alone.
    Mostra("    13", "    913104");
    Confirma(QDate::currentDate().addDays(7));
    EXPECT_EQ(dm->UltimoCaso(), TCasoPromessa::UltimoChamado);
    EXPECT_EQ(Chamados("    13"), "001|913103| 002|913104|" + d + " 003|913105| 009|913106|");
    EXPECT_EQ(Elos("    913104"), "001|001|13|1|0|" + Dia(5) + "|002|913104");

    // No open call, a company: the name without ULTNOM; the call's address is the sale's
    // billing address, or the customer's first one when the sale has none. The first call is
    // resolved before the second sale, so that one opens a call too.
    const struct {
        const char* sequen;
        const char* endereco;
    } vendas[] = {{"    913102", "001|1"}, {"    913106", "001|2"}};
    for (const auto& v : vendas) {
        SCOPED_TRACE(v.sequen);
        Mostra("     8", v.sequen);
        Confirma(QDate::currentDate().addDays(7));
        EXPECT_EQ(dm->UltimoCaso(), TCasoPromessa::NovoChamado);
        EXPECT_EQ(Linhas("SELECT DESSUP, FILEND, NUMEND, SITUAC FROM ZV_SUP WHERE CODCLI = '     8' AND SITUAC = 'N'"),
                  QStringList{QStringLiteral("Cobranca de D'AVILA|") + v.endereco + "|N"});
        EXPECT_EQ(Elos(v.sequen).count('|'), 7);
        Conexao()->ExecSQL("UPDATE ZV_SUP SET SITUAC = 'R' WHERE CODCLI = '     8'");
    }
}

// A write that fails rolls the whole promise back, warns, and passes the error on.
TEST_F(PromessaCobranca, ErroDesfazTudoEAvisa)
{
    const TRestricaoTeste falha("ZV_COB", "CK_ZV_COB_TESTE", "CODFIL <> '913'");
    FilialAtual = QStringLiteral("913");
    Mostra("   401", "    913105");
    janela->dt_datapromessa->setDate(QDate::currentDate());
    EXPECT_ANY_THROW(janela->bt_OkClick());
    EXPECT_EQ(mensagens, QStringList{U("Atenção: Problemas na atualização da Data de Promessa!")});
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Chamados("   401"), "") << "the new call went back with the failed link";
}

// The runs as the windows send them, on customers in debt of their own: each run twice, the
// second changing nothing. In the SPC, a customer exempt from it (NAOSPC 'T', 8961) is never
// registered; a registration in force is released once the debt is paid (402) or once the
// customer is made exempt (8962).
TEST_F(PromessaCobranca, RotinasDeCobrancaDoBanco)
{
    ExecutaComoSuperusuario(s_banco,
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI) VALUES ('001', '    913201', '001', '   402'),"
        " ('002', '    913202', '001', '   403'), ('001', '    913203', '001', '  8961'), ('001', '    913204', '001', '  8962');"
        "UPDATE ZV_CLI SET NAOSPC = 'T' WHERE FILCLI = '001' AND CODCLI = '  8961';"
        "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
        " ('001', '    913201', ' 1', ' 0', CURRENT_DATE - 40, 10, 'A'),"
        " ('001', '    913201', ' 2', ' 0', CURRENT_DATE - 5, 20, 'A'),"
        " ('001', '    913201', ' 3', ' 0', CURRENT_DATE + 10, 30, 'A'),"
        " ('002', '    913202', ' 1', ' 0', CURRENT_DATE - 3, 40, 'A'),"
        " ('001', '    913203', ' 1', ' 0', CURRENT_DATE - 50, 60, 'A'),"
        " ('001', '    913204', ' 1', ' 0', CURRENT_DATE - 50, 70, 'A')");
    const auto roda = [&](const QString& chamada) {
        QStringList textos;
        for (int i = 0; i < 2; ++i)
            textos << ExecutaRotinaCobranca(Conexao(), chamada);
        EXPECT_FALSE(Conexao()->InTransaction());
        return textos;
    };
    const QString clientes = "CODCLI IN ('   402', '   403')";

    EXPECT_EQ(roda("InsereCartasCobranca()"), QStringList(2, "select InsereCartasCobranca();"));
    EXPECT_EQ(Linhas("SELECT CODCLI, QTDPAR, VLRDEV, TO_CHAR(DATVEN, 'YYYY-MM-DD') FROM ZV_CAC WHERE " + clientes + " ORDER BY 1"),
              (QStringList{"402|2|30|" + Dia(-40), "403|1|40|" + Dia(-3)}));

    EXPECT_EQ(roda("GeraCobrancas('001')"), QStringList(2, "select GeraCobrancas('001');"));
    EXPECT_EQ(Linhas("SELECT CODFIL, CODCLI, SITUAC, PERFIL, DESSUP FROM ZV_SUP WHERE " + clientes),
              QStringList{"001|402|N|C|Cobranca de INDUSTRIA BETA S/A"});
    EXPECT_EQ(Linhas("SELECT COB.NUMPAR, COB.CODFIL FROM ZV_COB COB JOIN ZV_SUP SUP ON SUP.CODFIL = COB.FILSUP"
                     " AND SUP.SEQUEN = COB.SEQSUP WHERE SUP.CODCLI = '   402' ORDER BY 1"),
              (QStringList{"1|001", "2|001"}));
    roda("GeraCobrancas('002')");
    EXPECT_EQ(Linhas("SELECT CODFIL, CODCLI FROM ZV_SUP WHERE " + clientes + " ORDER BY 1"), (QStringList{"001|402", "002|403"}));

    const QString spc = "SELECT CODCLI, SEQUEN, CODFIL, VLRDEV, REGEXC IS NULL FROM ZV_DEV"
                        " WHERE CODCLI IN ('   402', '   403', '  8961', '  8962') ORDER BY 1, 2";
    EXPECT_EQ(roda("MantemSPC()"), QStringList(2, "select MantemSPC();"));
    EXPECT_EQ(Linhas(spc), (QStringList{"402|1|001|10|true", "8962|1|001|70|true"}));
    Conexao()->ExecSQL("UPDATE ZV_REC SET FLGEST = 'P', PAGAME = CURRENT_DATE WHERE SEQUEN = '    913201' AND NUMPAR = ' 1'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NAOSPC = 'T' WHERE FILCLI = '001' AND CODCLI = '  8962'");
    roda("MantemSPC()");
    EXPECT_EQ(Linhas(spc), (QStringList{"402|1|001|10|false", "8962|1|001|70|false"}));
    roda("InsereCartasCobranca()");
    EXPECT_EQ(Linhas("SELECT CODCLI, QTDPAR FROM ZV_CAC WHERE " + clientes + " ORDER BY 1"), (QStringList{"402|1", "403|1"}));
}

// A failed run is rolled back: the collection run says so itself; the letters run passes the
// database's error on to the general error display. Neither shows the success text.
TEST_F(PromessaCobranca, RotinaQueFalhaDesfazENaoDizExito)
{
    const TRestricaoTeste cob("ZV_COB", "CK_ZV_COB_TESTE", "CODFIL <> '913'");
    const TRestricaoTeste cac("ZV_CAC", "CK_ZV_CAC_TESTE", "QTDPAR > 5");
    // Customer 401: the debtors the runs' own test counts are left alone.
    ExecutaComoSuperusuario(s_banco,
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI) VALUES ('913', '    913301', '001', '   401');"
        "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
        " ('913', '    913301', ' 1', ' 0', CURRENT_DATE - 3, 40, 'A')");
    FilialAtual = QStringLiteral("913");
    TfrmGerCob cobrancas(nullptr, Conexao());
    EXPECT_EQ(cobrancas.Chamada(), "GeraCobrancas('913')");
    EXPECT_FALSE(cobrancas.btOkClick());
    EXPECT_EQ(mensagens, QStringList{U("Erro: Erro ao gerar cobranças")});
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ZV_SUP WHERE CODFIL = '913'"), QStringList{"0"}) << "the new call went back";

    mensagens.clear();
    TfrmCarCob cartas(nullptr, Conexao());
    EXPECT_ANY_THROW(cartas.btOkClick());
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(Conexao()->InTransaction());
}

} // namespace
