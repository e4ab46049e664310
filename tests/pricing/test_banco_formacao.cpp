// The database side of the price formation on the real server: the rows of TV_FPV (purchase
// items) and TV_FPV_SIM (the register's simulated cost) against a small fixture whose values
// are worked out by hand below, the psychological price as the price formation asks for it
// (a bound text), and the average cost of a stock row recalculated from the ledger.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"

#include <QString>
#include <QVariant>
#include <cmath>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Branch 001 (head office, SP, no regime): 10 % variable and 5 % fixed expenses, 2 % charges,
// purchase PIS/COFINS 1,65 + 7,6. Branch 098 (RJ): real profit (TIPLUC 'R', REGTRI 'N'), CSLL
// 9 %, income tax 15 %.
// T98201: sale PIS/COFINS 1,65 + 7,6, profit 20 %; ICMS 18 % with 50 % base reduction in SP,
// substituted in RJ; priced in table 9801 (no destination: the head office) and 9802
// (destination 098, multiplier 1,5, deactivated).
// Purchase T98201 (10 of T98201 at 200, 5 of T98202 at 100 with ST 10 and a special discount
// of -2 % on its order), header freight 30, discount -15, other taxes 6, other expenses 3,
// insurance 9, freight ICMS 3,6; a later purchase of T98201 that was deleted.
// Suppliers of T98201 in the register: 9821 with a simulated price 18 (-10 %, freight 1,5,
// IPI 5 %, ICMS 12 %), 9822 with only a purchase price 10 and 10 % freight.
// T98203: ledger in branch 001 (10 in at 45, 10 in at 65, 5 out), stock rows in 001 and 002.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
UPDATE TD_FIL SET UFLOJA = 'SP', REGTRI = NULL, TIPLUC = NULL, REGESP = '0', PERSOC = 0, PERIRE = 0, PEROPE = 10,
       PEROPEFIX = 5, PERENC = 2, COMPIS = 1.65, COMCOF = 7.6 WHERE CODFIL = '001';
INSERT INTO TD_FIL (CODFIL, NOMFIL, UFLOJA, REGTRI, TIPLUC, REGESP, PERSOC, PERIRE, PEROPE, PEROPEFIX, PERENC)
VALUES ('098', 'FILIAL RJ', 'RJ', 'N', 'R', '0', 9, 15, 0, 0, 0);
INSERT INTO TD_ICM (CODTAB, RESICM) VALUES (9801, '18%'), (9802, '20');
INSERT INTO TD_IRE (CODTAB, ICMSRE, REDCON) VALUES (9801, '9', 50);
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, FILEND, NUMEND) VALUES ('001', '  9821', 'FORNECEDOR FPV', '001', 1),
       ('001', '  9822', 'OUTRO FORNECEDOR FPV', NULL, NULL);
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, SIGEST) VALUES ('001', '  9821', '001', 1, 'MG');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, SIGNAT, VENPIS, VENCOF, ISEPIS, CODNCM, TIPMPB, ORIPRO) VALUES
    ('001', 'T98201', 'FPV', 'FPV UM', 'A', 1, 1.65, 7.6, 'F', '84713012', 'C', '4'),
    ('001', 'T98202', 'FPV', 'FPV DOIS', 'B', 1, 1.65, 7.6, 'T', NULL, NULL, NULL),
    ('001', 'T98203', 'FPV', 'FPV TRES', 'C', 1, 0, 0, 'F', NULL, NULL, NULL);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, PERCOM, PERLUC, PREPSI, ULTELA, DATFPV) VALUES
    ('001', 'T98201', 0, 0, 'T-FPV-1', '001', 1, 0, 20, 'T', 0.8, DATE '2026-10-01'),
    ('001', 'T98202', 0, 0, 'T-FPV-2', '001', 1, 0, 20, NULL, NULL, NULL),
    ('001', 'T98203', 0, 0, 'T-FPV-3', '001', 1, 0, 0, NULL, NULL, NULL);
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, REDALI, SUBTRI) VALUES
    ('001', 'T98201', 'SP', '0', 9801, 9801, '0'), ('001', 'T98201', 'RJ', '0', 9802, NULL, '3'),
    ('001', 'T98202', 'SP', '0', 9802, NULL, '0');
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT, VAREJO, FILDES) VALUES
    ('001', 9801, 'FPV VAREJO', 0, 2, NULL), ('001', 9802, 'FPV RJ', -1, 3, '098');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, MULTIP, PERLUC, MARKUP) VALUES
    ('001', 'T98201', 0, 0, '001', 9801, 50, NULL, 20, 30),
    ('001', 'T98201', 0, 0, '001', 9802, NULL, 1.5, 20, NULL),
    ('001', 'T98202', 0, 0, '001', 9801, 25, 1, NULL, NULL);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM, PRESIM, DACSIM, FRESIM, IPICUS, ICMCUS,
                    ICMTIP, PERFRE) VALUES
    ('001', 'T98201', 0, 0, '001', '  9821', 25, 18, -10, 1.5, 5, 12, '0', 50),
    ('001', 'T98201', 0, 0, '001', '  9822', 10, NULL, NULL, NULL, 0, 0, '0', 10);
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, NUMNOT, FLGEST, DATOPE, VLRTOT, VLRFRE, DESCON, OUTTAX, OUTDES,
                    DESPAR, VLRSEG, ICMFRE, ATUCUS) VALUES
    ('001', '  T98201', '001', '  9821', '98201', 'A', DATE '2026-11-01', 300, 30, -15, 6, 3, 0, 9, 3.6, 'T'),
    ('001', '  T98202', '001', '  9821', '98202', 'D', DATE '2026-11-20', 40, 0, 0, 0, 0, 0, 0, 0, 'T');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, IPIITE, VLRIPI, ICMITE,
                    VLRICM, VLR_ST, PERPIS, PERCOF, VLRPIS, VLRCOF, COM_DATOPE, SITMOV, LANEST) VALUES
    ('001', '  T98201', 1, '001', 'T98201', 0, 0, 10, 200, 10, 20, 12, 24, 0, 1.65, 7.6, 3.30, 15.20,
     DATE '2026-11-01', 'N', 'S'),
    ('001', '  T98201', 2, '001', 'T98202', 0, 0, 5, 100, 0, 0, 12, 12, 10, NULL, NULL, NULL, NULL,
     DATE '2026-11-01', 'N', 'S'),
    ('001', '  T98202', 1, '001', 'T98201', 0, 0, 2, 40, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL,
     DATE '2026-11-20', 'N', 'S');
INSERT INTO ZV_PED (CODFIL, NUMPED, DESESP) VALUES ('001', '  T98201', -2);
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FILICO, SEQICO, NUMICO) VALUES
    ('001', '  T98201', 1, '001', 'T98202', 0, 0, '001', '  T98201', 2);
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) VALUES
    ('001', '001', 'T98203', 0, 0, 0), ('001', '001', 'T98203', 0, 0, 1), ('002', '001', 'T98203', 0, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, QTDMOV, GER_CUSTO, FIS_CUSTO) VALUES
    ('001', '001', 'T98203', 0, 0, DATE '2026-03-01', 'E', 10, 50, 45),
    ('001', '001', 'T98203', 0, 0, DATE '2026-03-05', 'E', 10, 70, 65),
    ('001', '001', 'T98203', 0, 0, DATE '2026-03-10', 'S', 5, NULL, NULL);
)SQL";

class BancoFormacao : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
};

// An expected column: a number (compared to 4 decimals), a text, or null.
struct Esperado {
    const char* coluna;
    QVariant valor;
};

void ConfereLinha(TZQuery& q, const QString& linha, const std::vector<Esperado>& esperados)
{
    for (const Esperado& e : esperados) {
        const auto& campo = q.FieldByName(QString::fromLatin1(e.coluna));
        if (e.valor.isNull())
            EXPECT_TRUE(campo.IsNull()) << linha.toStdString() << " " << e.coluna << " = " << campo.AsString().toStdString();
        else if (e.valor.typeId() == QMetaType::QString)
            EXPECT_EQ(campo.AsString().trimmed(), e.valor.toString()) << linha.toStdString() << " " << e.coluna;
        else
            EXPECT_NEAR(campo.AsFloat(), e.valor.toDouble(), 0.00005) << linha.toStdString() << " " << e.coluna;
    }
}

TEST_F(BancoFormacao, LinhasDasVisoesConferidasAMao)
{
    const QVariant nulo;
    struct Caso {
        const char* linha; // WHERE of the row in its view
        std::vector<Esperado> esperados;
    } casos[] = {
        // Item 1: share of the header 2/3, 10 units. CUSAQS = 20 - 1 + 2 (freight) + 2 (IPI) + 0,6 (insurance)
        // + 0,2 (other expenses) + 0,4 (other taxes) - 2,4 (ICMS) - 0,24 (freight ICMS) - 1,85 (PIS/COFINS)
        // - 0,185 (freight PIS/COFINS) = 19,525. Sale in SP: ICMS 18 x 50 % = 9; 1,65 + 7,6 + 10 + 5 = 24,25;
        // price 19,525 / (1 - 0,3325 - 0,2) = 41,7647.
        {"TV_FPV WHERE REFPRO = 'T-FPV-1' AND CODPRE = 9801",
         {{"VLRUNI", 20.0}, {"DESITE", 1.0}, {"DESITE_ORI", -1.0}, {"VLRDESESP_ORI", 0.0}, {"FREITE", 2.0},
          {"VLRIPI", 2.0}, {"VLRICM", 2.4}, {"ICMFRE", 0.24}, {"SEGITE", 0.6}, {"OUTRAS", 0.2}, {"TAXITE", 0.4},
          {"PISCOFINS", 9.25}, {"VLR_PISCOF", 1.85}, {"PISFRE", 0.185}, {"CUSAQS", 19.525}, {"ICMCOM", 36.0},
          {"UF_FOR", QString("MG")}, {"UF_VEN", QString("SP")}, {"RESICM", 18.0}, {"ICMSRE", 50.0}, {"PERIVE", 9.0},
          {"PERTOT", 24.25}, {"PERIVE_PERTOT", 33.25}, {"VENPIS", 1.65}, {"PEROPE", 10.0}, {"PEROPEFIX", 5.0},
          {"PERENC", 2.0}, {"PRECAL", 41.7647}, {"VLRMRK", 19.525}, {"MARKUP", 30.0}, {"MULTIP", 1.0},
          {"VLRIVE", 3.7588}, {"VLROPEFIX", 2.0882}, {"VLRENC", 0.8353},
          {"CUSFIN", 19.525 + 2.0882 + 0.6891 + 3.1741 + 0 + 0 + 0 + 4.1765 + 3.7588},
          {"PERDIF", -16.4706}, {"DIFPRE", 41.7647 - 50}, {"PARAQS", round(19.525 / 33.4117 * 1000000) / 10000},
          {"FINALIDADE_TPR", QString("VAREJO")}, {"TPR_SIGNAT", 0.0}, {"PREPSI", QString("T")},
          {"CODNCM", QString("84713012")}, {"TIPMPB", QString("C")}, {"ORIPRO", QString("4")},
          {"DESULTELA", QString("Inelástica")}, {"ATUCUS", QString("T")}, {"DOCUME", QString("NF 98201 / 001-9821")},
          {"GRA_FILCOM", QString("001")}, {"GRA_SEQCOM", QString("T98201")}, {"GRA_ITECOM", 1.0}}},
        // The same item for RJ (real profit, ICMS substituted): f = (0,09 + 1 + 0,15) x 0,2 = 0,248;
        // price 19,525 / (1 - 0,0925 - 0,248) = 29,6058; CSLL on the price 9 x 20 % = 1,8 %.
        {"TV_FPV WHERE REFPRO = 'T-FPV-1' AND CODPRE = 9802",
         {{"UF_VEN", QString("RJ")}, {"PERIVE", 0.0}, {"SUBTRI", QString("3")}, {"TIPLUC", QString("R")},
          {"PERSOC_R", 1.8}, {"PERIRE_R", 3.0}, {"PRECAL", 29.6058}, {"VLRSOC", 0.5329}, {"VLRIRE", 0.8882},
          {"MULTIP", 1.5}, {"VLRPRE", 44.4087}, {"PERDIF", 0.0}, {"PRECOV", nulo}, {"TPR_SIGNAT", -1.0},
          {"FINALIDADE_TPR", QString("REVENDA")}, {"MARKUP", 0.0}}},
        // Item 2 under ST: the ICMS credits stay out of the cost; special discount -2 % of its order;
        // the product is exempt of sale PIS/COFINS. CUSAQS = 20 - 1 - 0,4 + 2 + 2 (ST) + 0,6 + 0,2 + 0,4 = 23,8.
        {"TV_FPV WHERE REFPRO = 'T-FPV-2'",
         {{"SUBITE", 2.0}, {"VLRICM", 2.4}, {"ICMFRE", 0.24}, {"VLRDESESP", 0.4}, {"VLRDESESP_ORI", -0.4},
          {"ACRFIN", -2.0}, {"CUSAQS", 23.8}, {"VENPIS", 0.0}, {"VENCOF", 0.0}, {"PERIVE", 20.0}, {"PREPSI", QString("F")},
          {"DESULTELA", nulo}}},
        // The register, simulated price: 18 - 1,8 + 1,5 (freight) + 0,9 (IPI) - 2,16 (ICMS) - 1,665
        // (PIS/COFINS of branch 001) - 0,1388 (freight PIS/COFINS) = 14,6362.
        {"TV_FPV_SIM WHERE REFPRO = 'T-FPV-1' AND CODPRE = 9801 AND CODFOR = '  9821'",
         {{"VLRUNI", 18.0}, {"DESITE_ORI", -1.8}, {"FREITE", 1.5}, {"VLRIPI", 0.9}, {"VLRICM", 2.16},
          {"VLR_PISCOF", 1.665}, {"PISFRE", 0.1388}, {"CUSAQS", 14.6362}, {"CODFIL", QString("001")},
          {"SEQUEN", nulo}, {"ATUCUS", QString("T")}, {"UF_FOR", QString("MG")},
          {"DOCUME", QString("CADASTRO / 001-9821")}}},
        // The register without a simulated price: purchase price 10 and 10 % freight.
        {"TV_FPV_SIM WHERE REFPRO = 'T-FPV-1' AND CODPRE = 9801 AND CODFOR = '  9822'",
         {{"VLRUNI", 10.0}, {"FREITE", 1.0}, {"VLR_PISCOF", 0.925}, {"PISFRE", 0.0925}, {"CUSAQS", 9.9825},
          {"UF_FOR", nulo}}},
    };
    for (const Caso& c : casos) {
        const QString linha = QString::fromLatin1(c.linha);
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT * FROM ") + linha);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << c.linha;
        ConfereLinha(q, linha, c.esperados);
    }
}

TEST_F(BancoFormacao, CompraApagadaNaoFormaPrecoNemEUltima)
{
    // The deleted later purchase gives no row; the registered 19,525 item stays the last one.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE SEQUEN = '  T98202'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE REFPRO = 'T-FPV-1' AND GRA_FILCOM = CODFIL "
                    "AND GRA_SEQCOM = SEQUEN AND GRA_ITECOM = NUMITE").toInt(), 2);
    // The window's filters on the views' own columns.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE REFPRO = 'T-FPV-1' AND TPR_SIGNAT >= 0").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE REFPRO = 'T-FPV-1' AND PERDIF BETWEEN -17 AND -16").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE REFPRO = 'T-FPV-1' "
                    "AND GRA_DATFPV < TO_DATE('02/10/2026', 'DD/MM/YYYY')").toInt(), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV_SIM WHERE REFPRO = 'T-FPV-1'").toInt(), 4);
    // A purchase that does not update costs is marked.
    ExecutaComoSuperusuario(s_banco, "UPDATE zelvar.ZV_COM SET ATUCUS = 'F' WHERE SEQUEN = '  T98201'");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_FPV WHERE SEQUEN = '  T98201' AND ATUCUS <> 'F'").toInt(), 0);
    ExecutaComoSuperusuario(s_banco, "UPDATE zelvar.ZV_COM SET ATUCUS = 'T' WHERE SEQUEN = '  T98201'");
}

TEST_F(BancoFormacao, PrecoPsicologicoComoAJanelaPede)
{
    // The price formation's query with the price bound as text (4 decimals, point).
    struct Caso {
        const char* preco;
        QVariant sugestao;
    } casos[] = {
        {"3.2000", 3.99},   {"3.9900", 3.99},   {"0.5000", 0.99},   {"12.3456", 12.90}, {"12.9500", 13.90},
        {"12.9000", 12.90}, {"123.4000", 129.90}, {"129.9500", 139.90}, {"0.0000", QVariant()},
        {"-5.0000", QVariant()}, {"abc", QVariant()},
    };
    TZQuery q(Conexao());
    q.SQL().Add("SELECT CAST(PRECOPSICOLOGICO(:PRECOV) AS FLOAT) AS PRESUG");
    q.SQL().Add("FROM DUAL");
    for (const Caso& c : casos) {
        q.Close();
        q.ParamByName("PRECOV").SetAsString(QString::fromLatin1(c.preco));
        q.Open();
        if (c.sugestao.isNull())
            EXPECT_TRUE(q.FieldByName("PRESUG").IsNull()) << c.preco;
        else
            EXPECT_NEAR(q.FieldByName("PRESUG").AsFloat(), c.sugestao.toDouble(), 1e-9) << c.preco;
    }
    // The float form (Oracle's call) and a null price.
    EXPECT_NEAR(Valor("SELECT PRECOPSICOLOGICO(CAST(41.7647 AS FLOAT)) FROM DUAL").toDouble(), 41.90, 1e-9);
    EXPECT_TRUE(Valor("SELECT PRECOPSICOLOGICO(CAST(NULL AS NUMERIC)) FROM DUAL").isNull());
}

TEST_F(BancoFormacao, CustoMedioRecalculadoMarcaALinhaDeEstoque)
{
    const auto linhas = [](const char* filial, const char* condicao) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_SAL WHERE FILMAT = '001' AND CODMAT = 'T98203' "
                                    "AND CODFIL = '%1' AND %2").arg(QLatin1String(filial), QLatin1String(condicao)))
            .toInt();
    };
    ASSERT_EQ(linhas("001", "ATU_CM = 'F'"), 2);
    // Called as the search calls it: every argument a quoted text. (45 + 65 - 5 x 5,5) / 15 = 5,5.
    Conexao()->ExecSQL(MontaExecucaoFuncao("CALCULACUSTOMEDIO('001','001','T98203','0','0')"));
    EXPECT_EQ(linhas("001", "ATU_CM = 'T' AND CAL_CM = 5.5"), 2);
    EXPECT_EQ(linhas("002", "ATU_CM = 'F' AND CAL_CM IS NULL"), 1);
    // A new movement of the ledger makes the branch's rows pending again.
    ExecutaComoSuperusuario(s_banco, "INSERT INTO zelvar.TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, "
                                     "TIPMOV, QTDMOV, GER_CUSTO, FIS_CUSTO) VALUES ('001', '001', 'T98203', 0, 0, "
                                     "DATE '2026-03-20', 'E', 15, 120, 120)");
    EXPECT_EQ(linhas("001", "ATU_CM = 'F' AND CAL_CM = 5.5"), 2);
    // (82,5 + 120) / 30 = 6,75
    EXPECT_NEAR(Valor("SELECT CALCULACUSTOMEDIO('001', '001', 'T98203', 0, 0) FROM DUAL").toDouble(), 6.75, 1e-9);
    EXPECT_EQ(linhas("001", "ATU_CM = 'T' AND CAL_CM = 6.75"), 2);
}

} // namespace
