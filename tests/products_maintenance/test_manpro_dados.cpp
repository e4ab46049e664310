// The data of the bulk product maintenance (TdmManPro) against the database, over a small
// catalogue of its own ("MANPRO ..."): the shirt MP001 (three grade items, one inactive; producer
// and brand "MARCA D'AGUA", two suppliers, prices in two tables, state rows in SP and in RJ under
// the special regime, two supplier-tax rows), the trousers MP002 (warranties that differ per item,
// no NCM, model product of an NCM, a plain RJ row), the inactive MP003 (deactivated NCM) and the
// configuration's auxiliary product MP004, never listed. Searches by several filters are checked
// in all seven result sets, and every other condition of the panel on its own; then the
// columns the sets compute, the update objects writing rows back by their old keys, the
// balance rows' before-post rule, hostile texts and numbers, and the module's own connection.
#include "ZVDMANPRO.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <algorithm>
#include <functional>
#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// QString, the global one. Inside the unnamed namespace below it would not be found, and a failed
// comparison would show the string in a less readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs top to bottom, with names, products and documents before the grade items, prices and tax
// rows that carry their codes. The script never inserts the balance rows of branch 001 with CODMUL
// 0, yet the tests expect one per grade item: they are there once ZV_GRA is filled, so the DELETE
// clears the other branches and two further rows are then added by hand. Codes keep their left
// padding ('  9952') because the filters compare them in that form. A changed value here usually
// shifts expected texts in several tests.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE) VALUES (9901, '9901', 'AZUL'), (9902, '9902', 'VERDE');
INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (9911, '9911', 'P'), (9912, '9912', 'G');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9951', 'PRODUTOR MP', 'PROD'),
    ('001', '  9952', 'FORNECEDOR MP', 'FORN'), ('001', '  9953', 'OUTRO FORNECEDOR MP', 'OUTRO');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9951', 'M'), ('001', '  9952', 'F'), ('001', '  9953', 'F');
INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('001', '  9951', 1, 'MARCA D''AGUA', 'M');
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI, FILMAT, CODMAT) VALUES ('99000001', 'NCM MP INATIVO', 'F', NULL, NULL),
    ('99000002', 'NCM MP MODELO', 'T', '001', 'MP002');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, DEPART, FILMAR, CODMAR, TIPMAR, ITEMAR,
                    CODNCM, FILCLA, SEQCLA, RESIRR, FILCTA_VENEST, SEQCTA_VENEST, TIPCTA_VENEST) VALUES
    ('001', 'MP001', 'MP', 'MP-CAM', 'MANPRO CAMISA', 'ALGODAO', 1, 9905, '001', '  9951', 'M', 1, '22011000',
     '001', '         2', 3, '001', '        10', 'G'),
    ('001', 'MP002', 'MP', 'MP-CAL', 'MANPRO CALCA D''AGUA', 'JEANS', 1, 9906, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', 'MP003', 'MP', 'MP-INA', 'MANPRO INATIVO', NULL, -1, 9905, NULL, NULL, NULL, NULL, '99000001',
     NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', 'MP004', 'MP', 'MP-AUX', 'MANPRO AUXILIAR', NULL, 1, 9905, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL);
UPDATE ZV_CFG SET FILMAT_AUX = '001', CODMAT_AUX = 'MP004', CODCOR_AUX = 9901, CODTAM_AUX = 9911;
INSERT INTO ZV_COM (CODFIL, SEQUEN, CODSER, SUBSER, NUMNOT) VALUES ('001', '    990001', '2', '  A', '   12345');
INSERT INTO ZV_PED (CODFIL, NUMPED, ATU_EM) VALUES ('001', '        77', TIMESTAMP '2024-03-05 10:00:00');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, VALIDA, TIPVAL, ORICUS,
                    FILCOM, SEQCOM, DATCOM, FILPED, NUMPED, PRECOM, PERFRE, ICMCUS, MARKUP, PESLIQ) VALUES
    ('001', 'MP001', 9901, 9911, 'MP-CAM-AP', '001', 1, 'T', 0, '0', 'C', '001', '    990001', DATE '2024-02-01',
     NULL, NULL, 40, 5, 18, 2, 0.3),
    ('001', 'MP001', 9902, 9911, 'MP-CAM-VP', '001', 1, 'T', 0, '0', 'P', NULL, NULL, NULL, '001', '  77', 40, 5, 18, 2, 0.3),
    ('001', 'MP001', 9901, 9912, 'MP-CAM-AG', '001', 1, 'F', 0, '0', NULL, NULL, NULL, NULL, NULL, NULL, 50, 10, NULL, 2, 0.3),
    ('001', 'MP002', 9901, 9911, 'MP-CAL-AP', '001', 1, 'T', 12, '1', 'M', NULL, NULL, NULL, NULL, NULL, 80, NULL, NULL, 2, 0.5),
    ('001', 'MP002', 9902, 9911, 'MP-CAL-VP', '001', 1, 'T', 6, '1', 'M', NULL, NULL, NULL, NULL, NULL, 80, NULL, NULL, 2, 0.5),
    ('001', 'MP003', 9901, 9911, 'MP-INA-AP', '001', 1, 'F', 0, '0', 'M', NULL, NULL, NULL, NULL, NULL, 10, NULL, NULL, 2, 0.1),
    ('001', 'MP004', 9901, 9911, 'MP-AUX', '001', 1, 'T', 0, '0', 'M', NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, 2, 0.1);
-- Stock rows: every item in 001, the shirt also in 002 and in sub-stock 1 of 001.
DELETE FROM ZV_SAL WHERE CODMAT LIKE 'MP00_' AND CODFIL <> '001';
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, FAZCMP, FLGATI) VALUES
    ('002', '001', 'MP001', 9901, 9911, 0, 'T', 'T'), ('001', '001', 'MP001', 9901, 9911, 1, 'T', 'T');
UPDATE ZV_GRA SET ATU_EM = TIMESTAMP '2024-04-01 12:30:00' WHERE REFPRO = 'MP-CAM-AG';
UPDATE ZV_SAL SET CAL_CM = 5, ATU_CM = 'T', VLR_CM = 7, QTD_CM = 2 WHERE CODMAT LIKE 'MP00_';
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRESIM, DACSIM, PRECOM, ORICUS, ATU_EM) VALUES
    ('001', 'MP001', 9901, 9911, '001', '  9952', 'F', 100, -10, 40, 'M', TIMESTAMP '2024-01-10 08:00:00'),
    ('001', 'MP001', 9901, 9911, '001', '  9953', 'F', NULL, NULL, 41, 'M', NULL),
    ('001', 'MP002', 9901, 9911, '001', '  9953', 'F', NULL, NULL, NULL, NULL, TIMESTAMP '2024-01-11 09:00:00');
INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR, TIPFOR) VALUES
    ('001', 'MP001', 9901, 9911, '001', '  9952', 'RF-B', 'F'), ('001', 'MP001', 9901, 9911, '001', '  9952', 'RF-A', 'F');
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9981, 'MPVAREJO'), ('001', 9982, 'MPATACADO');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE, MARKUP) VALUES
    ('001', 'MP001', 9901, 9911, '001', 9981, 59.9, 'T', 1, 2), ('001', 'MP001', 9901, 9911, '001', 9982, 49.9, 'T', 1, 2),
    ('001', 'MP002', 9901, 9911, '001', 9981, 120, 'T', 1, 2), ('001', 'MP004', 9901, 9911, '001', 9981, 1, 'T', 1, 2);
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, MVAC04, PERFCP, MVAVEN) VALUES
    ('001', 'MP001', 'SP', '0', 9991, NULL, NULL, 20), ('001', 'MP001', 'RJ', '1', 9992, 35.5, NULL, 45),
    ('001', 'MP002', 'RJ', '0', 9991, NULL, 2, 60), ('001', 'MP004', 'RJ', '0', 9991, NULL, 2, 60);
INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ORIPRO, PERMVA) VALUES
    ('001', '001', 'MP001', '001', '  9952', 'SP', 'A', 30), ('001', '001', 'MP001', '001', '  9953', 'MG', 'B', 31),
    ('001', '001', 'MP002', '001', '  9953', 'MG', 'A', 32);
-- One value per state-tax code on one state row (the other rows hold another or none), and a
-- class, controlled list and service level per product, so that each condition picks one row.
UPDATE ZV_IUF SET REDESP = 9993, CALSUB = 'R', REDUME = 9994, SUBTRI = '3', MVAC07 = 7.5
 WHERE CODMAT = 'MP001' AND ESTADO = 'SP';
UPDATE ZV_IUF SET CALSUB = 'D', SUBTRI = '0' WHERE CODMAT = 'MP001' AND ESTADO = 'RJ';
UPDATE ZV_IUF SET REDUC1 = 9995, REDUC2 = 9996, LUCSUB = 4, CODCFP = 5405, MVAC12 = 12.25, CALSUB = 'D', SUBTRI = '0'
 WHERE CODMAT = 'MP002';
UPDATE ZV_PRO SET CLASS1 = 9971, CODLPC = 9961 WHERE CODMAT = 'MP001';
UPDATE ZV_PRO SET CLASS3 = 9973, CODNIV = 9962 WHERE CODMAT = 'MP002';
DELETE FROM ZV_SBT WHERE ESTADO = 'SP';
INSERT INTO ZV_SBT (ESTADO, CODMAR, MARGEM) VALUES ('SP', 0, 30), ('SP', 4, 12.5);
)SQL";

// A filter over the fixture's products only (the name start "MANPRO").
TFiltroManPro DoFixture()
{
    // The base of nearly every search below: the name prefix keeps rows that the database holds
    // from elsewhere out of the results, so the expected lists can be complete. A case adds its
    // own conditions on top, and a few replace the prefix itself.
    TFiltroManPro f;
    f.nomeInicia = QStringLiteral("MANPRO");
    return f;
}

// The rows of one search in the seven sets, each set as its sorted row keys joined by blanks
// ("-" for a set left closed).
struct CasoPesquisaManPro {
    // Shown through SCOPED_TRACE when a comparison fails, so it is the way to tell which entry of
    // the table broke.
    const char* nome;
    // Receives the filter already filled by DoFixture and changes it in place, so an empty body
    // means the whole fixture.
    std::function<void(TFiltroManPro&)> filtro;
    // An empty text and "-" differ: "" expects a set that is open without rows, "-" one that was
    // not opened. The keys must be written in sorted order, because Chaves sorts before it joins.
    const char *grade, *produto, *saldo, *fornecedor, *precos, *impostos, *impostosFornecedor;
};

// Six items although the fixture creates seven: the item of the auxiliary product MP004 is left
// out even with no filter beyond the name.
const char* const kTodosGrade = "MP-CAL-AP MP-CAL-VP MP-CAM-AG MP-CAM-AP MP-CAM-VP MP-INA-AP";
// Eight rows: one in branch 001 with CODMUL 0 for each of the six items, plus the two extra rows
// of MP-CAM-AP, in branch 002 and in sub-stock 1.
const char* const kTodosSaldo = "MP-CAL-AP/001/0 MP-CAL-VP/001/0 MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 "
                                "MP-CAM-AP/002/0 MP-CAM-VP/001/0 MP-INA-AP/001/0";
const char* const kFornecedores = "MP-CAL-AP/9953 MP-CAM-AP/9952 MP-CAM-AP/9953";
// MP004 also has a price in table 9981, so a search that let the auxiliary product through would
// show a fourth row here.
const char* const kPrecos = "MP-CAL-AP/MPVAREJO MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO";
// The last part is REGESP, which tells the special-regime row of a state from the plain one.
const char* const kImpostos = "MP001/RJ/1 MP001/SP/0 MP002/RJ/0";
const char* const kImpostosFornecedor = "MP001/9952 MP001/9953 MP002/9953";

// Tests of the suite share one database filled once, while the data module is new for each test.
// Rows changed and committed by one test therefore stay changed for the next, and a test has to
// restore whatever another one reads.
class ManProDados : public ZVDatabaseTest {
public:
    // Hides the static method of the base class, so the base version is called by hand, and first:
    // the script needs the database that s_banco refers to.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    // DBGeral is set before the module is created and connected, because part of the module, such
    // as CFG, works on the general connection and not on the module's own.
    void SetUp() override
    {
        DBGeral = Conexao();
        dm = std::make_unique<TdmManPro>();
        dm->ConectaBanco(QString());
    }
    // The reverse of SetUp: the module disconnects and is destroyed while DBGeral still points to
    // a connection, and the global is cleared last so that no later code finds it left over.
    void TearDown() override
    {
        dm->DesconectaBanco();
        dm.reset();
        DBGeral = nullptr;
    }
    // Reads through the general connection and not through the module's own, so it shows what was
    // really committed and not what is still pending in a set or an open transaction.
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    // The sorted keys of a set's rows.
    static QString Chaves(TZQuery* q, const std::function<QString(TZQuery&)>& chave)
    {
        // Tells a closed set from an open one without rows: the latter gives an empty list, which
        // joins to "". The searches that find nothing depend on this difference.
        if (!q->Active())
            return QStringLiteral("-");
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << chave(*q);
        // Sorting makes the comparison independent of the order in which the query returns its
        // rows, so these tests say nothing about that order.
        std::sort(r.begin(), r.end());
        return r.join(QLatin1Char(' '));
    }
    // Trims because the stored codes are padded on the left, which lets the expected texts say
    // 9952 for '  9952'. A null field comes out as an empty text, so a null and a blank value look
    // the same here; the tests that care use IsNull.
    static QString C(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); }
    QString Grade() const { return Chaves(dm->qrDin_ProdutoGra, [](TZQuery& q) { return C(q, "REFPRO"); }); }
    // The warranty is part of the key because it is computed over the items found: MP002 shows
    // "MP002/" when both of its items are in the result (12 and 6 disagree) and "MP002/6" when one
    // item alone is.
    QString Produto() const
    {
        return Chaves(dm->qrDin_Produto, [](TZQuery& q) { return C(q, "CODMAT") + '/' + C(q, "VALIDA"); });
    }
    // One item can have several balance rows, so the branch and the sub-stock are needed to tell
    // them apart: MP-CAM-AP alone has 001/0, 001/1 and 002/0.
    QString Saldo() const
    {
        return Chaves(dm->qrDin_Saldo, [](TZQuery& q) { return C(q, "REFPRO") + '/' + C(q, "CODFIL") + '/' + C(q, "CODMUL"); });
    }
    QString Fornecedor() const
    {
        return Chaves(dm->qrDin_Fornecedor, [](TZQuery& q) { return C(q, "REFPRO") + '/' + C(q, "CODFOR"); });
    }
    QString Precos() const
    {
        return Chaves(dm->qrDin_Precos, [](TZQuery& q) { return C(q, "REFPRO") + '/' + C(q, "DESPRE"); });
    }
    QString Impostos() const
    {
        return Chaves(dm->qrDin_Impostos,
                      [](TZQuery& q) { return C(q, "CODMAT") + '/' + C(q, "ESTADO") + '/' + C(q, "REGESP"); });
    }
    QString ImpostosFornecedor() const
    {
        return Chaves(dm->qrDin_ImpostosFornecedor, [](TZQuery& q) { return C(q, "CODMAT") + '/' + C(q, "CODFOR"); });
    }
    // Moves a set to the row whose fields hold the values (texts compared trimmed).
    static void Vai(TZQuery* q, const QStringList& campos, const QStringList& valores)
    {
        // Stops with the cursor on the first match, so the fields given must identify a single
        // row; otherwise the test would edit or read whichever row comes first. The two lists are
        // read in parallel and need the same length.
        for (q->First(); !q->Eof(); q->Next()) {
            bool igual = true;
            for (int i = 0; i < campos.size(); ++i)
                igual = igual && q->FieldByName(campos[i]).AsString().trimmed() == valores[i];
            if (igual)
                return;
        }
        // FAIL returns from this helper alone, not from the test that called it. The test is
        // marked as failed but goes on with the cursor past the last row, so the failures that
        // follow it are usually mere consequences.
        FAIL() << "linha não encontrada: " << valores.join('/').toStdString();
    }

    std::unique_ptr<TdmManPro> dm;
};

// Each filter narrows every set to the rows of the same products and grade items; the balance
// conditions act on the balance set only, the state-tax set lists the matching state rows, the
// references switch the product conditions off.
TEST_F(ManProDados, PesquisasNosSeteConjuntos)
{
    // The same module runs the cases one after the other, so each search must also replace what
    // the previous one left in the seven sets. The expected texts follow the order grade, product,
    // balance, supplier, prices, state taxes, supplier taxes.
    const CasoPesquisaManPro casos[] = {
        {"todos (o produto auxiliar nunca aparece)", [](TFiltroManPro&) {}, kTodosGrade, "MP001/0 MP002/ MP003/0",
         kTodosSaldo, kFornecedores, kPrecos, kImpostos, kImpostosFornecedor},
        {"ativos: itens ativos de produtos ativos", [](TFiltroManPro& f) { f.situacao = 1; },
         "MP-CAL-AP MP-CAL-VP MP-CAM-AP MP-CAM-VP", "MP001/0 MP002/",
         "MP-CAL-AP/001/0 MP-CAL-VP/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0", kFornecedores,
         kPrecos, kImpostos, kImpostosFornecedor},
        {"desativados: itens inativos de produtos inativos", [](TFiltroManPro& f) { f.situacao = 2; }, "MP-INA-AP", "MP003/0",
         "MP-INA-AP/001/0", "", "", "", ""},
        {"fornecedor: item a item; impostos por produto",
         [](TFiltroManPro& f) {
             // One item of the shirt, MP-CAM-AP, is supplied by 9952, so the item-level sets
             // shrink to it and its row for 9953 disappears from the supplier set. The
             // supplier-tax set is narrowed by product, which is why 9953 is still listed there.
             f.fornecedor = true;
             f.filFor = QStringLiteral("001");
             f.codFor = QStringLiteral("  9952");
         },
         "MP-CAM-AP", "MP001/0", "MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0", "MP-CAM-AP/9952",
         "MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO", "MP001/RJ/1 MP001/SP/0", "MP001/9952 MP001/9953"},
        {"UF e alíquota atendidas por linhas diferentes",
         [](TFiltroManPro& f) {
             // The two conditions may be met by different rows of a product: the shirt has RJ with
             // 9992 and SP with 9991, so it stays in the grade. The state-tax set wants both on
             // one row, which leaves MP002/RJ. MP003 has no state rows and drops out.
             f.uf = true;
             f.estado = QStringLiteral("RJ");
             f.aliqIcms = true;
             f.resIcm = QStringLiteral("9991");
         },
         "MP-CAL-AP MP-CAL-VP MP-CAM-AG MP-CAM-AP MP-CAM-VP", "MP001/0 MP002/",
         "MP-CAL-AP/001/0 MP-CAL-VP/001/0 MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0",
         kFornecedores, kPrecos, "MP002/RJ/0", kImpostosFornecedor},
        {"regime especial", [](TFiltroManPro& f) {
             // Both the shirt and the trousers have an RJ row, but the one with REGESP '1' belongs
             // to the shirt, so this box turns two products into one.
             f.uf = true;
             f.estado = QStringLiteral("RJ");
             f.regimeEspecial = true;
         },
         "MP-CAM-AG MP-CAM-AP MP-CAM-VP", "MP001/0", "MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0",
         "MP-CAM-AP/9952 MP-CAM-AP/9953", "MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO", "MP001/RJ/1", "MP001/9952 MP001/9953"},
        {"MVA de compra 4% com vírgula", [](TFiltroManPro& f) {
             // The comma must be read as a decimal separator to meet the stored 35.5 of the
             // shirt's RJ row. The SP row holds null there and is not listed, although its product
             // is.
             f.mvaC04 = true;
             f.mvaC04Texto = QStringLiteral("35,5");
         },
         "MP-CAM-AG MP-CAM-AP MP-CAM-VP", "MP001/0", "MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0",
         "MP-CAM-AP/9952 MP-CAM-AP/9953", "MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO", "MP001/RJ/1", "MP001/9952 MP001/9953"},
        {"faixa de MVA de venda e FCP", [](TFiltroManPro& f) {
             // The stored MVAVEN values are 20, 45 and 60, so the range 50 to 70 keeps the last
             // one, the row of MP002, whose PERFCP is also 2. The two conditions are thus met by
             // the same row.
             f.mvaVenda = true;
             f.mvaDe = QStringLiteral("50");
             f.mvaAte = QStringLiteral("70");
             f.fcp = true;
             f.perFcp = QStringLiteral("2");
         },
         "MP-CAL-AP MP-CAL-VP", "MP002/", "MP-CAL-AP/001/0 MP-CAL-VP/001/0", "MP-CAL-AP/9953", "MP-CAL-AP/MPVAREJO",
         "MP002/RJ/0", "MP002/9953"},
        {"filial e estoque: só o saldo", [](TFiltroManPro& f) {
             // One balance row has branch 002 with sub-stock 0. The other six sets keep their full
             // lists, so a product can be shown while it has no balance row in the result.
             f.filial = true;
             f.filialEstoque = QStringLiteral("002");
             f.estoque = true;
             f.subEstoque = QStringLiteral("0");
         },
         kTodosGrade, "MP001/0 MP002/ MP003/0", "MP-CAM-AP/002/0", kFornecedores, kPrecos, kImpostos,
         kImpostosFornecedor},
        {"referência básica ignora o nome", [](TFiltroManPro& f) {
             // This prefix matches no product. Rows come back just because the basic reference
             // turns the name condition off; if both applied, the search would find nothing.
             f.nomeInicia = QStringLiteral("NADA DISSO");
             f.refBasica = true;
             f.refBas = QStringLiteral("MP-CAL");
         },
         "MP-CAL-AP MP-CAL-VP", "MP002/", "MP-CAL-AP/001/0 MP-CAL-VP/001/0", "MP-CAL-AP/9953", "MP-CAL-AP/MPVAREJO",
         "MP002/RJ/0", "MP002/9953"},
        {"referência da grade", [](TFiltroManPro& f) {
             // The choice goes down to one item, so the warranty of the product row is that item's
             // 6. Supplier and price sets are open but empty, since those rows belong to
             // MP-CAL-AP, while both tax sets follow the product and still have theirs.
             f.refGrade = true;
             f.refPro = QStringLiteral("MP-CAL-VP");
         },
         "MP-CAL-VP", "MP002/6", "MP-CAL-VP/001/0", "", "", "MP002/RJ/0", "MP002/9953"},
        {"nome com apóstrofo", [](TFiltroManPro& f) { f.nomeInicia = QStringLiteral(" MANPRO CALCA D'"); }, "MP-CAL-AP MP-CAL-VP",
         "MP002/", "MP-CAL-AP/001/0 MP-CAL-VP/001/0", "MP-CAL-AP/9953", "MP-CAL-AP/MPVAREJO", "MP002/RJ/0",
         "MP002/9953"},
        {"\"%\" digitado continua curinga", [](TFiltroManPro& f) { f.nomeContem = QStringLiteral("CALCA%AGUA"); },
         "MP-CAL-AP MP-CAL-VP", "MP002/", "MP-CAL-AP/001/0 MP-CAL-VP/001/0", "MP-CAL-AP/9953", "MP-CAL-AP/MPVAREJO",
         "MP002/RJ/0", "MP002/9953"},
        {"marca com apóstrofo e produtor", [](TFiltroManPro& f) {
             // The text is looked for inside the brand name, which is stored with a single
             // apostrophe; the doubled one in the script is SQL quoting. The producer is matched
             // by the padded code, as it is stored.
             f.marcaContem = QStringLiteral("D'AG");
             f.produtor = true;
             f.filMar = QStringLiteral("001");
             f.codMar = QStringLiteral("  9951");
         },
         "MP-CAM-AG MP-CAM-AP MP-CAM-VP", "MP001/0", "MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0",
         "MP-CAM-AP/9952 MP-CAM-AP/9953", "MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO", "MP001/RJ/1 MP001/SP/0",
         "MP001/9952 MP001/9953"},
        {"sem NCM", [](TFiltroManPro& f) { f.semNcm = true; }, "MP-CAL-AP MP-CAL-VP", "MP002/",
         "MP-CAL-AP/001/0 MP-CAL-VP/001/0", "MP-CAL-AP/9953", "MP-CAL-AP/MPVAREJO", "MP002/RJ/0", "MP002/9953"},
        {"NCM desativado", [](TFiltroManPro& f) { f.ncmDesativado = true; }, "MP-INA-AP", "MP003/0", "MP-INA-AP/001/0", "", "",
         "", ""},
        {"departamento, classe e especificação", [](TFiltroManPro& f) {
             // Department 9905 alone would also keep MP003, which has neither class nor
             // specification. The three conditions are combined with "and", so the shirt remains.
             f.departamento = true;
             f.depart = QStringLiteral("9905");
             f.classe = true;
             f.filCla = QStringLiteral("001");
             f.seqCla = QStringLiteral("         2");
             f.espContem = QStringLiteral("GODA");
         },
         "MP-CAM-AG MP-CAM-AP MP-CAM-VP", "MP001/0", "MP-CAM-AG/001/0 MP-CAM-AP/001/0 MP-CAM-AP/001/1 MP-CAM-AP/002/0 MP-CAM-VP/001/0",
         "MP-CAM-AP/9952 MP-CAM-AP/9953", "MP-CAM-AP/MPATACADO MP-CAM-AP/MPVAREJO", "MP001/RJ/1 MP001/SP/0",
         "MP001/9952 MP001/9953"},
        {"nada encontrado: só o conjunto de produtos fica aberto", [](TFiltroManPro& f) {
             // No product has this department. The product set is open and empty (""), the other
             // six are closed ("-"), and Pesquisa answers false.
             f.departamento = true;
             f.depart = QStringLiteral("9999");
         },
         "-", "", "-", "-", "-", "-", "-"},
    };
    for (const CasoPesquisaManPro& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroManPro f = DoFixture();
        c.filtro(f);
        // The answer is true when at least one grade item was found, which the table expresses
        // through a grade text other than "-". The expression on the right is therefore false for
        // the last case alone.
        EXPECT_EQ(dm->Pesquisa(f), QString::fromLatin1(c.grade) != QLatin1String("-"));
        EXPECT_EQ(Grade(), QString::fromUtf8(c.grade));
        EXPECT_EQ(Produto(), QString::fromUtf8(c.produto));
        EXPECT_EQ(Saldo(), QString::fromUtf8(c.saldo));
        EXPECT_EQ(Fornecedor(), QString::fromUtf8(c.fornecedor));
        EXPECT_EQ(Precos(), QString::fromUtf8(c.precos));
        EXPECT_EQ(Impostos(), QString::fromUtf8(c.impostos));
        EXPECT_EQ(ImpostosFornecedor(), QString::fromUtf8(c.impostosFornecedor));
    }
}

// Each remaining condition of the panel on its own: the grade set keeps the products that have
// the value (on any state row, for the state-tax conditions), the state-tax set only the rows
// that hold it. Codes are compared with the column's type, numbers typed with "," or ".".
TEST_F(ManProDados, CadaCondicaoFiltraSeuValor)
{
    // Two results are enough here, as the other sets are covered above. The class arrays start at
    // 0, so classeN[2] is class 3 (CLASS3), and a code without its box checked must not filter.
    // The NCM case is typed with blanks around it and still has to match.
    struct Caso {
        const char* nome;
        std::function<void(TFiltroManPro&)> filtro;
        const char* produtos;   // the grade set's products
        // Compared with the rows that hold the value themselves, so it can list fewer states than
        // the product has, or none.
        const char* impostos;
    } casos[] = {
        {"especificação inicia", [](TFiltroManPro& f) { f.espInicia = QStringLiteral(" JEA"); }, "MP002", "MP002/RJ/0"},
        {"marca inicia", [](TFiltroManPro& f) { f.marcaInicia = QStringLiteral("MARCA D'"); }, "MP001",
         "MP001/RJ/1 MP001/SP/0"},
        {"classe 1", [](TFiltroManPro& f) { f.classeN[0] = true; f.codClasse[0] = QStringLiteral("9971"); }, "MP001",
         "MP001/RJ/1 MP001/SP/0"},
        {"classe 3", [](TFiltroManPro& f) { f.classeN[2] = true; f.codClasse[2] = QStringLiteral("9973"); }, "MP002", "MP002/RJ/0"},
        {"classe 3 sem a caixa marcada", [](TFiltroManPro& f) { f.codClasse[2] = QStringLiteral("9973"); }, "MP001 MP002 MP003",
         kImpostos},
        {"produto controlado", [](TFiltroManPro& f) { f.lpc = true; f.codLpc = QStringLiteral("9961"); }, "MP001",
         "MP001/RJ/1 MP001/SP/0"},
        {"nível do serviço", [](TFiltroManPro& f) { f.nivel = true; f.codNiv = QStringLiteral("9962"); }, "MP002", "MP002/RJ/0"},
        {"NCM", [](TFiltroManPro& f) { f.ncm = true; f.codNcm = QStringLiteral(" 22011000 "); }, "MP001",
         "MP001/RJ/1 MP001/SP/0"},
        {"alíquota especial", [](TFiltroManPro& f) { f.aliqEsp = true; f.redEsp = QStringLiteral("9993"); }, "MP001", "MP001/SP/0"},
        {"produto substituído R", [](TFiltroManPro& f) { f.prodSubst = true; f.calSub = QStringLiteral("R"); }, "MP001",
         "MP001/SP/0"},
        {"produto substituído D", [](TFiltroManPro& f) { f.prodSubst = true; f.calSub = QStringLiteral("D"); }, "MP001 MP002",
         "MP001/RJ/1 MP002/RJ/0"},
        {"retenção", [](TFiltroManPro& f) { f.retencao = true; f.redUme = QStringLiteral("9994"); }, "MP001", "MP001/SP/0"},
        {"redução 7%", [](TFiltroManPro& f) { f.reducao7 = true; f.reduc1 = QStringLiteral("9995"); }, "MP002", "MP002/RJ/0"},
        {"redução 12%", [](TFiltroManPro& f) { f.reducao12 = true; f.reduc2 = QStringLiteral("9996"); }, "MP002", "MP002/RJ/0"},
        {"lucro substituído", [](TFiltroManPro& f) { f.lucroSubst = true; f.lucSub = QStringLiteral("4"); }, "MP002", "MP002/RJ/0"},
        {"situação tributária", [](TFiltroManPro& f) { f.sitTrib = true; f.subTri = QStringLiteral("3"); }, "MP001", "MP001/SP/0"},
        {"CFOP", [](TFiltroManPro& f) { f.cfop = true; f.codCfp = QStringLiteral("5405"); }, "MP002", "MP002/RJ/0"},
        {"MVA de compra 7% com vírgula", [](TFiltroManPro& f) { f.mvaC07 = true; f.mvaC07Texto = QStringLiteral("7,5"); }, "MP001",
         "MP001/SP/0"},
        {"MVA de compra 12% com ponto", [](TFiltroManPro& f) { f.mvaC12 = true; f.mvaC12Texto = QStringLiteral("12.25"); },
         "MP002", "MP002/RJ/0"},
        {"UF e situação em linhas diferentes", [](TFiltroManPro& f) {
             // The shirt has an SP row with SUBTRI '3' and an RJ row with '0'. Each condition
             // finds a row of its own, so the product stays, but no single row meets both and the
             // state-tax set is empty. The trousers have '0' but no SP row.
             f.uf = true;
             f.estado = QStringLiteral("SP");
             f.sitTrib = true;
             f.subTri = QStringLiteral("0");
         },
         "MP001", ""},
        {"regime especial sem a UF marcada não conta", [](TFiltroManPro& f) {
             // The state and its special regime count only with the box of the state checked. It
             // is not checked here, so the three products and all their state rows remain.
             f.estado = QStringLiteral("RJ");
             f.regimeEspecial = true;
         },
         "MP001 MP002 MP003", kImpostos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroManPro f = DoFixture();
        c.filtro(f);
        // Each case finds at least one product, even the one whose state-tax list is empty. A
        // failure here ends the whole test, so the cases after it are not run.
        ASSERT_TRUE(dm->Pesquisa(f));
        // The grade set has one row per item, so a product comes up several times; it is noted
        // once, and the list is sorted because the row order is not part of the check.
        QStringList produtos;
        TZQuery* g = dm->qrDin_ProdutoGra;
        for (g->First(); !g->Eof(); g->Next())
            if (!produtos.contains(C(*g, "CODMAT")))
                produtos << C(*g, "CODMAT");
        produtos.sort();
        EXPECT_EQ(produtos.join(QLatin1Char(' ')), QString::fromLatin1(c.produtos));
        EXPECT_EQ(Impostos(), QString::fromUtf8(c.impostos));
    }
}

// What the sets compute: the cost-origin document by ORICUS, the defaults for null, the inactive
// item's sign, the brand, producer, class, account and NCM model, the supplier's net simulated
// price and smallest reference, the state label and the supplier-tax origin.
TEST_F(ManProDados, ColunasCalculadas)
{
    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    TZQuery* g = dm->qrDin_ProdutoGra;
    // The document follows ORICUS. 'C' reads the purchase row: series 2, sub-series A and number
    // 12345 give "2/A-12345", with the padding removed, and the date is DATCOM. 'P' reads the
    // order row, keeps the padding of its number and takes its ATU_EM. A null origin becomes 'M'
    // with the text "manual" and the item's own ATU_EM.
    struct Caso {
        const char* refpro;
        const char* campo;
        // Other values worked out for MP-CAM-AG: freight is 10% of the price 50, so 5; a null
        // ICMCUS reads as 0; SIGNAT is stored as 1 but shown as -1, because GRAATI is 'F'.
        QString esperado;
    } grade[] = {
        {"MP-CAM-AP", "DOCUME", "2/A-12345"},
        {"MP-CAM-AP", "DATA", "01/02/2024"},
        {"MP-CAM-VP", "DOCUME", "001-      77"},
        {"MP-CAM-VP", "DATA", "05/03/2024 10:00:00"},
        {"MP-CAM-AG", "ORICUS", "M"},
        {"MP-CAM-AG", "DOCUME", "manual"},
        {"MP-CAM-AG", "DATA", "01/04/2024 12:30:00"},
        {"MP-CAM-AG", "VLRFRE", "5"},
        {"MP-CAM-AG", "ICMCUS", "0"},
        {"MP-CAM-AG", "SIGNAT", "-1"},
        {"MP-CAM-AP", "SIGNAT", "1"},
        {"MP-CAM-AP", "MARCA", "MARCA D'AGUA"},
        {"MP-CAM-AP", "NOMCLI", "PRODUTOR MP"},
        {"MP-CAM-VP", "ITEDIV", "VERDE"},
        {"MP-CAM-AG", "ITESUB", "G"},
        {"MP-CAM-AP", "OLD_MARKUP", "2"},
        {"MP-CAM-AP", "VIRTUAL", "F"},
    };
    for (const Caso& c : grade) {
        SCOPED_TRACE(std::string(c.refpro) + " " + c.campo);
        Vai(g, {QStringLiteral("REFPRO")}, {QString::fromLatin1(c.refpro)});
        TZField& campo = g->FieldByName(QString::fromLatin1(c.campo));
        // Brings three kinds of field to one text. A date shows its time only when that is not
        // midnight, which is how "01/02/2024" and "05/03/2024 10:00:00" can stand in one table.
        // Numbers pass through the currency type, so a stored scale such as 5.0000 does not show.
        const QString texto = campo.EhData() ? campo.AsDateTime().toString(campo.AsDateTime().time().msecsSinceStartOfDay()
                                                                                 ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                                                 : QStringLiteral("dd/MM/yyyy"))
                                             : (campo.Numerico() ? campo.AsCurrency().ParaTexto() : campo.AsString());
        EXPECT_EQ(texto, c.esperado);
    }

    TZQuery* p = dm->qrDin_Produto;
    Vai(p, {QStringLiteral("CODMAT")}, {QStringLiteral("MP001")});
    // The flag says whether an NCM names this product as its model. NCM 99000002 points to MP002,
    // so the shirt gives F and the trousers, further down, T.
    EXPECT_EQ(C(*p, "PRODUTO_MODELO"), "F");
    EXPECT_EQ(C(*p, "PRODUTOR"), "PRODUTOR MP");
    EXPECT_EQ(C(*p, "DESMAR"), "MARCA D'AGUA");
    // This name is not in the fixture: class 001/2 belongs to the data the test database already
    // has, as does the account behind TITCTA_VENEST.
    EXPECT_EQ(C(*p, "DESCLA"), "MERCEARIA");
    // The expected title is asked from the database function itself, so the test does not depend
    // on how an account is written. The next check is needed because two empty texts would also be
    // equal.
    EXPECT_EQ(C(*p, "TITCTA_VENEST"), Valor("SELECT COD_TITCTA('001', 10)"));
    EXPECT_FALSE(C(*p, "TITCTA_VENEST").isEmpty());
    EXPECT_EQ(C(*p, "TMP_RESIRR"), "3");
    // The OLD_ columns keep the value as it was read, for the update statement to find the row
    // after the visible column has been edited.
    EXPECT_EQ(C(*p, "OLD_CODMAR"), "9951");
    // One row per product: the trousers' items share no warranty length (12 and 6), so none is shown.
    Vai(p, {QStringLiteral("CODMAT")}, {QStringLiteral("MP002")});
    EXPECT_EQ(C(*p, "PRODUTO_MODELO"), "T");
    EXPECT_TRUE(p->FieldByName(QStringLiteral("VALIDA")).IsNull());
    // Both items of the trousers have the type '1', so unlike the length it can be shown on the
    // single product row.
    EXPECT_EQ(C(*p, "TIPVAL"), "1");

    TZQuery* f = dm->qrDin_Fornecedor;
    // The item has two supplier rows, so the supplier code is needed besides the reference to
    // reach the right one.
    Vai(f, {QStringLiteral("REFPRO"), QStringLiteral("CODFOR")}, {QStringLiteral("MP-CAM-AP"), QStringLiteral("9952")});
    // Two references are stored for this item and supplier, RF-B first and then RF-A. The set
    // shows the smallest, not the first inserted, and still gives a single row.
    EXPECT_EQ(C(*f, "REFFOR"), "RF-A");
    EXPECT_EQ(C(*f, "FORPRE"), "T");
    // PRESIM 100 with a DACSIM of -10 gives a net price of 90.
    EXPECT_EQ(f->FieldByName(QStringLiteral("PRELIQ")).AsCurrency().ParaTexto(), "90");
    EXPECT_EQ(C(*f, "NOMCLI"), "FORNECEDOR MP");
    EXPECT_EQ(C(*f, "DOCUME"), "manual");
    EXPECT_EQ(f->FieldByName(QStringLiteral("DATA")).AsDateTime(), QDateTime(QDate(2024, 1, 10), QTime(8, 0)));
    Vai(f, {QStringLiteral("REFPRO"), QStringLiteral("CODFOR")}, {QStringLiteral("MP-CAL-AP"), QStringLiteral("9953")});
    // This supplier row has a null origin and a null price: they read as 'M' and 0, whereas the
    // missing supplier reference stays null, without a default.
    EXPECT_EQ(C(*f, "ORICUS"), "M");
    EXPECT_EQ(f->FieldByName(QStringLiteral("PRECOM")).AsCurrency().ParaTexto(), "0");
    EXPECT_TRUE(f->FieldByName(QStringLiteral("REFFOR")).IsNull());

    TZQuery* i = dm->qrDin_Impostos;
    Vai(i, {QStringLiteral("CODMAT"), QStringLiteral("ESTADO")}, {QStringLiteral("MP001"), QStringLiteral("RJ")});
    // The suffix comes from REGESP '1'. It lets two rows of the same state be told apart; the SP
    // row with '0' shows the bare state.
    EXPECT_EQ(C(*i, "NOMEST"), "RJ (Especial)");
    Vai(i, {QStringLiteral("CODMAT"), QStringLiteral("ESTADO")}, {QStringLiteral("MP001"), QStringLiteral("SP")});
    EXPECT_EQ(C(*i, "NOMEST"), "SP");

    TZQuery* fo = dm->qrDin_ImpostosFornecedor;
    Vai(fo, {QStringLiteral("CODMAT"), QStringLiteral("CODFOR")}, {QStringLiteral("MP001"), QStringLiteral("9953")});
    // The text comes from ORIPRO, which is 'B' on this row.
    EXPECT_EQ(C(*fo, "DESORI"), "Estrangeira");
    EXPECT_EQ(C(*fo, "NOMCLI"), "OUTRO FORNECEDOR MP");
    Vai(fo, {QStringLiteral("CODMAT"), QStringLiteral("CODFOR")}, {QStringLiteral("MP002"), QStringLiteral("9953")});
    EXPECT_EQ(C(*fo, "PRODUTO_MODELO"), "T");

    EXPECT_TRUE(dm->qrOrigem->Active());
    EXPECT_TRUE(dm->qr_CTA_VENEST->Active());
    EXPECT_TRUE(dm->qr_MarcaProdutor->Active());
}

// Each update object writes its row back by the key the row was read with and leaves its
// neighbours alone; a grade item's reference itself can change.
TEST_F(ManProDados, AtualizacoesPelaChaveAntiga)
{
    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    // One edit per set, with two for the grade. Each entry carries the row to edit, the new value,
    // and two queries: one reads the edited row, the other a row that must not have changed.
    struct Caso {
        const char* nome;
        TZQuery* conjunto;
        QStringList campos, valores;
        const char* campo;
        QVariant novo;
        // Numbers are cast to text in the query, so the expected value shows the scale of the
        // column: 1.5 is read back as "1.500" and 77 as "77.0000".
        QString conferencia;   // the stored value, read back
        QString esperado;
        // Chosen close to the edited row, often different in one part of the key, such as the
        // price table, the state or the branch. An update whose condition lacked that part would
        // change it too and be noticed here.
        QString vizinho;       // a neighbour that keeps its value
        QString vizinhoEsperado;
    } casos[] = {
        {"item da grade", dm->qrDin_ProdutoGra, {"REFPRO"}, {"MP-CAM-AP"}, "PESLIQ", 1.5,
         "SELECT PESLIQ::text FROM ZV_GRA WHERE REFPRO = 'MP-CAM-AP'", "1.500", "SELECT PESLIQ::text FROM ZV_GRA WHERE REFPRO = 'MP-CAM-VP'",
         "0.300"},
        {"referência do item", dm->qrDin_ProdutoGra, {"REFPRO"}, {"MP-CAL-VP"}, "REFPRO", QStringLiteral("MP-CAL-VX"),
         "SELECT REFPRO FROM ZV_GRA WHERE CODMAT = 'MP002' AND CODCOR = 9902", "MP-CAL-VX",
         "SELECT REFPRO FROM ZV_GRA WHERE CODMAT = 'MP002' AND CODCOR = 9901", "MP-CAL-AP"},
        {"produto", dm->qrDin_Produto, {"CODMAT"}, {"MP001"}, "DESECF", QStringLiteral("CAMISA ECF"),
         "SELECT DESECF FROM ZV_PRO WHERE CODMAT = 'MP001'", "CAMISA ECF", "SELECT COALESCE(DESECF, '-') FROM ZV_PRO WHERE CODMAT = 'MP003'", "-"},
        {"saldo", dm->qrDin_Saldo, {"REFPRO", "CODFIL", "CODMUL"}, {"MP-CAM-AP", "002", "0"}, "LOCAL1", QStringLiteral("A-01"),
         "SELECT LOCAL1 FROM ZV_SAL WHERE CODMAT = 'MP001' AND CODCOR = 9901 AND CODTAM = 9911 AND CODFIL = '002'", "A-01",
         "SELECT COALESCE(LOCAL1, '-') FROM ZV_SAL WHERE CODMAT = 'MP001' AND CODCOR = 9901 AND CODTAM = 9911 AND CODFIL = '001' AND CODMUL = 0",
         "-"},
        {"fornecedor", dm->qrDin_Fornecedor, {"REFPRO", "CODFOR"}, {"MP-CAM-AP", "9953"}, "PRESIM", 77,
         "SELECT PRESIM::text FROM ZV_PXF WHERE CODMAT = 'MP001' AND CODFOR = '  9953'", "77.0000",
         "SELECT PRESIM::text FROM ZV_PXF WHERE CODMAT = 'MP001' AND CODFOR = '  9952'", "100.0000"},
        {"preço", dm->qrDin_Precos, {"REFPRO", "DESPRE"}, {"MP-CAM-AP", "MPATACADO"}, "PRECOV", 55,
         "SELECT PRECOV::text FROM ZV_PRE WHERE CODMAT = 'MP001' AND CODPRE = 9982", "55.0000",
         "SELECT PRECOV::text FROM ZV_PRE WHERE CODMAT = 'MP001' AND CODPRE = 9981", "59.9000"},
        {"imposto estadual", dm->qrDin_Impostos, {"CODMAT", "ESTADO"}, {"MP001", "RJ"}, "MVAVEN", 40,
         "SELECT MVAVEN::text FROM ZV_IUF WHERE CODMAT = 'MP001' AND ESTADO = 'RJ'", "40.0000",
         "SELECT MVAVEN::text FROM ZV_IUF WHERE CODMAT = 'MP001' AND ESTADO = 'SP'", "20.0000"},
        {"imposto de fornecedor", dm->qrDin_ImpostosFornecedor, {"CODMAT", "CODFOR"}, {"MP002", "9953"}, "PERMVA", 12,
         "SELECT PERMVA::text FROM ZV_IFO WHERE CODMAT = 'MP002'", "12.0000",
         "SELECT PERMVA::text FROM ZV_IFO WHERE CODMAT = 'MP001' AND CODFOR = '  9953'", "31.0000"},
    };
    // Here the edits are just posted to the sets; nothing is compared until they have been applied
    // and committed together below. The entry that renames MP-CAL-VP comes after the first grade
    // edit, and no later entry looks for the old reference in that set.
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Vai(c.conjunto, c.campos, c.valores);
        c.conjunto->Edit();
        c.conjunto->FieldByName(QString::fromLatin1(c.campo)).SetValue(c.novo);
        c.conjunto->Post();
    }
    // The supplier references of one item and supplier.
    TZQuery* ref = dm->qrDin_RefFor;
    // This set is opened by its six-part key, the item plus the supplier, and the parameters must
    // be bound before Open. The supplier code is given with its padding, as stored.
    ref->ParamByName(QStringLiteral("FILMAT")).SetAsString(QStringLiteral("001"));
    ref->ParamByName(QStringLiteral("CODMAT")).SetAsString(QStringLiteral("MP001"));
    ref->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(9901);
    ref->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(9911);
    ref->ParamByName(QStringLiteral("FILFOR")).SetAsString(QStringLiteral("001"));
    ref->ParamByName(QStringLiteral("CODFOR")).SetAsString(QStringLiteral("  9952"));
    ref->Open();
    ASSERT_EQ(ref->RecordCount(), 2);
    Vai(ref, {QStringLiteral("REFFOR")}, {QStringLiteral("RF-B")});
    // REFFOR is both the value shown and part of what identifies the row, so once it is edited to
    // RF-C only OLDREF still says which stored row is meant.
    EXPECT_EQ(C(*ref, "OLDREF"), "RF-B");
    ref->Edit();
    ref->FieldByName(QStringLiteral("REFFOR")).SetAsString(QStringLiteral("RF-C"));
    ref->Post();

    {
        // The eight sets are applied in one transaction on the module's connection. If one of them
        // throws, Commit is not reached, so the changes do not go in halfway.
        TTransacaoEscopo t(dm->db_ManPro);
        for (TZQuery* q : {dm->qrDin_ProdutoGra, dm->qrDin_Produto, dm->qrDin_Saldo, dm->qrDin_Fornecedor, dm->qrDin_Precos,
                           dm->qrDin_Impostos, dm->qrDin_ImpostosFornecedor, dm->qrDin_RefFor})
            q->ApplyUpdates();
        t.Commit();
    }
    // The check comes after the commit because Valor reads through another connection, which could
    // not see the changes earlier.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Valor(c.conferencia), c.esperado);
        EXPECT_EQ(Valor(c.vizinho), c.vizinhoEsperado);
    }
    // RF-B became RF-C and RF-A stayed, so the update touched one of two rows that differ in
    // nothing but the reference. RF-A is still the smallest, which the computed-columns test
    // relies on.
    EXPECT_EQ(Valor("SELECT STRING_AGG(REFFOR, ',' ORDER BY REFFOR) FROM ZV_REF WHERE CODMAT = 'MP001'"), "RF-A,RF-C");
    // Put the fixture back for the other tests.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_GRA SET REFPRO = 'MP-CAL-VP' WHERE REFPRO = 'MP-CAL-VX'"));
}

// The update objects only modify: no insert or delete statement stands behind them, and a row
// only marked ("Replicar") writes nothing.
TEST_F(ManProDados, SoModificaENaoGravaAMarca)
{
    for (TZELVARUpdateSQL* up : {dm->up_ProGra, dm->up_Pro, dm->up_Sal, dm->up_For, dm->up_RefFor, dm->up_Pre, dm->up_Imp,
                                 dm->up_ImpFor}) {
        SCOPED_TRACE(up->objectName().toStdString());
        EXPECT_EQ(up->InsertSQL().Count(), 0);
        EXPECT_EQ(up->DeleteSQL().Count(), 0);
        EXPECT_GT(up->ModifySQL().Count(), 0);
        // VIRTUAL exists in the set alone, as the mark on a row. If the statement named it,
        // applying a marked row would try to write it to the table.
        EXPECT_FALSE(up->ModifySQL().Text().contains(QLatin1String("VIRTUAL")));
    }
    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    TZQuery* g = dm->qrDin_ProdutoGra;
    // Keeps the reference and the ATU_EM of the items in one text, so that a row rewritten with a
    // new timestamp would show as a difference even if its other values were the same.
    const QString antes = Valor("SELECT STRING_AGG(REFPRO || ATU_EM, ',' ORDER BY REFPRO) FROM ZV_GRA WHERE CODMAT LIKE 'MP00_'");
    for (g->First(); !g->Eof(); g->Next()) {
        g->Edit();
        g->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(QStringLiteral("T"));
        g->Post();
    }
    // A mark does count as a pending change of its set, although applying it writes nothing. The
    // question is asked for a list of sets, so the other two must answer false on their own.
    EXPECT_TRUE(dm->TemAlteracoes({TConjuntoManPro::Grade}));
    EXPECT_FALSE(dm->TemAlteracoes({TConjuntoManPro::Saldo, TConjuntoManPro::Precos}));
    g->ApplyUpdates();
    EXPECT_EQ(Valor("SELECT STRING_AGG(REFPRO || ATU_EM, ',' ORDER BY REFPRO) FROM ZV_GRA WHERE CODMAT LIKE 'MP00_'"), antes);
}

// A balance row whose initial cost changed is marked for recalculation (CAL_CM null, ATU_CM 'F');
// one whose values were typed back to what they were is posted as it was.
TEST_F(ManProDados, SaldoAlteradoMarcaRecalculoDoCustoMedio)
{
    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    TZQuery* s = dm->qrDin_Saldo;
    // The fixture gives these rows CAL_CM 5, ATU_CM 'T', VLR_CM 7 and QTD_CM 2; the expected
    // results are measured against those values. Each case edits a different item, so no edit
    // influences another.
    struct Caso {
        const char* nome;
        const char* refpro;
        std::function<void(TZQuery&)> edita;
        bool recalcula;
    } casos[] = {
        {"valor fiscal", "MP-CAL-AP", [](TZQuery& q) { q.FieldByName(QStringLiteral("VLR_CM")).SetAsFloat(10); }, true},
        {"data inicial", "MP-CAL-VP",
         [](TZQuery& q) { q.FieldByName(QStringLiteral("INI_CM")).SetAsDate(QDate(2024, 1, 1)); }, true},
        {"valor digitado de volta",  "MP-CAM-VP",
         [](TZQuery& q) {
             // The quantity goes from 2 to 9 and back to 2 before the post. What counts is the
             // difference between the final value and the one read, not whether the field was
             // touched.
             q.FieldByName(QStringLiteral("QTD_CM")).SetAsFloat(9);
             q.FieldByName(QStringLiteral("QTD_CM")).SetAsFloat(2);
         },
         false},
        {"outra coluna", "MP-INA-AP", [](TZQuery& q) { q.FieldByName(QStringLiteral("LOCAL2")).SetAsString("B-2"); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Vai(s, {QStringLiteral("REFPRO"), QStringLiteral("CODFIL"), QStringLiteral("CODMUL")},
            {QString::fromLatin1(c.refpro), QStringLiteral("001"), QStringLiteral("0")});
        s->Edit();
        c.edita(*s);
        s->Post();
        // Checked straight after Post and before ApplyUpdates, so the change to the two columns
        // has to come from the posting itself and not from the database.
        EXPECT_EQ(s->FieldByName(QStringLiteral("CAL_CM")).IsNull(), c.recalcula);
        EXPECT_EQ(C(*s, "ATU_CM"), c.recalcula ? "F" : "T");
    }
    s->ApplyUpdates();
    // COALESCE is needed because a null in a concatenation makes the whole text null. The result
    // joins 'nulo' for CAL_CM, 'F' for ATU_CM and the new value 10.0000.
    EXPECT_EQ(Valor("SELECT COALESCE(CAL_CM::text, 'nulo') || ATU_CM || VLR_CM FROM ZV_SAL S JOIN ZV_GRA G USING (FILMAT, CODMAT, CODCOR, CODTAM)"
                    " WHERE G.REFPRO = 'MP-CAL-AP' AND S.CODFIL = '001' AND S.CODMUL = 0"),
              "nuloF10.0000");
    // No COALESCE here: if CAL_CM had been cleared by mistake, the whole text would be null and
    // differ from the expected one.
    EXPECT_EQ(Valor("SELECT CAL_CM || ATU_CM || LOCAL2 FROM ZV_SAL S JOIN ZV_GRA G USING (FILMAT, CODMAT, CODCOR, CODTAM)"
                    " WHERE G.REFPRO = 'MP-INA-AP' AND S.CODFIL = '001' AND S.CODMUL = 0"),
              "5.0000TB-2");
}

// Typed texts reach the statements as values: quotes, comment marks and statement ends find
// nothing and break nothing. Codes and numbers that are not numbers stop the search with a
// message before any set is touched.
TEST_F(ManProDados, TextosHostisENumerosInvalidos)
{
    // Placed into a statement as plain text, this would close the quoted value, add a condition
    // that is true for every row and comment out the rest. The search would then find products
    // instead of none.
    const QString hostil = QStringLiteral("X' OR '1'='1' --");
    const std::function<void(TFiltroManPro&)> textos[] = {
        [&](TFiltroManPro& f) { f.nomeContem = hostil; },
        [&](TFiltroManPro& f) { f.espInicia = hostil; },
        [&](TFiltroManPro& f) { f.marcaInicia = hostil; },
        [&](TFiltroManPro& f) { f.refBasica = true; f.refBas = hostil; },
        [&](TFiltroManPro& f) { f.refGrade = true; f.refPro = hostil; },
        [&](TFiltroManPro& f) { f.produtor = true; f.filMar = QStringLiteral("001"); f.codMar = hostil; },
        [&](TFiltroManPro& f) { f.fornecedor = true; f.filFor = hostil; f.codFor = hostil; },
        [&](TFiltroManPro& f) { f.classe = true; f.filCla = QStringLiteral("001"); f.seqCla = hostil; },
        [&](TFiltroManPro& f) { f.ncm = true; f.codNcm = hostil; },
        [&](TFiltroManPro& f) { f.uf = true; f.estado = hostil; },
        [&](TFiltroManPro& f) { f.filial = true; f.filialEstoque = hostil; },
        [&](TFiltroManPro& f) { f.sitTrib = true; f.subTri = hostil; },
    };
    int i = 0;
    for (const auto& preenche : textos) {
        // These entries have no name, so the trace shows their position, counted from 1.
        SCOPED_TRACE(++i);
        TFiltroManPro f = DoFixture();
        preenche(f);
        // Starts as true so that a search that throws leaves a value that fails the next check as
        // well.
        bool achou = true;
        EXPECT_NO_THROW(achou = dm->Pesquisa(f));
        // The balance branch only narrows the balance set.
        if (!f.filial) {
            EXPECT_FALSE(achou);
        } else {
            // The products are still found in this case, since a branch does not limit them. The
            // balance set must be open and empty, which "-" would not satisfy.
            EXPECT_EQ(Saldo(), "");
        }
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRO WHERE CODMAT LIKE 'MP00_'"), "4");

    // Fills the sets with the complete fixture, so that the loop below can tell whether a refused
    // search disturbed them.
    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    // Two kinds of refusal. A number names its field, and a range names the limit at fault: 1 is
    // accepted and "9 OR 1=1" is reported as "até". A code also repeats the typed text. "1,2,3"
    // shows that one comma is accepted, not two.
    struct Caso {
        std::function<void(TFiltroManPro&)> preenche;
        const char* mensagem;
    } invalidos[] = {
        {[](TFiltroManPro& f) { f.mvaC04 = true; f.mvaC04Texto = QStringLiteral("1;DROP TABLE ZV_PRO"); },
         "Informe um número válido em %MVA para Compra(4%)."},
        {[](TFiltroManPro& f) { f.mvaC12 = true; f.mvaC12Texto = QStringLiteral("1,2,3"); },
         "Informe um número válido em %MVA para Compra(12%)."},
        {[](TFiltroManPro& f) { f.fcp = true; f.perFcp = QStringLiteral("dois"); }, "Informe um número válido em % FCP."},
        {[](TFiltroManPro& f) { f.mvaVenda = true; f.mvaDe = QStringLiteral("1"); f.mvaAte = QStringLiteral("9 OR 1=1"); },
         "Informe um número válido em % MVA \"até\"."},
        {[](TFiltroManPro& f) { f.departamento = true; f.depart = QStringLiteral("1 OR 1=1"); },
         "Código inválido em Departamento: \"1 OR 1=1\"."},
        {[](TFiltroManPro& f) { f.aliqIcms = true; f.resIcm = QStringLiteral("0)--"); },
         "Código inválido em Alíquota ICMS: \"0)--\"."},
    };
    for (const Caso& c : invalidos) {
        SCOPED_TRACE(c.mensagem);
        TFiltroManPro f = DoFixture();
        c.preenche(f);
        try {
            dm->Pesquisa(f);
            // Reached when no exception came. It records the failure without ending the test, so
            // the check on the open results still runs for this case.
            ADD_FAILURE() << "a pesquisa devia parar";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
        // The previous results stay open.
        EXPECT_EQ(Grade(), kTodosGrade);
    }
    // The validation can also be called without a search, and it answers with the field at fault,
    // so a caller can act on that field.
    TFiltroManPro f = DoFixture();
    f.mvaC07 = true;
    f.mvaC07Texto = QStringLiteral("x");
    EXPECT_EQ(CampoNumericoInvalidoManPro(f), TCampoNumericoManPro::MvaC07);
    f.mvaC07 = false;   // a box not checked takes no part
    EXPECT_EQ(CampoNumericoInvalidoManPro(f), TCampoNumericoManPro::Nenhum);
}

// The module's own connection: connected with the access registered over it, the result sets
// and the NCM look-up run on it, and closing disconnects it with the sets.
TEST_F(ManProDados, ConexaoPropria)
{
    // SetUp has already connected the module, before the callback existed, so it must disconnect
    // first for the access to be registered under observation.
    dm->DesconectaBanco();
    QList<TZConnection*> registradas;
    ServicosLogin().RegistraAcesso = [&](TZConnection* c) { registradas << c; };
    dm->ConectaBanco(QString());
    // The callback is global and refers to a local list. It is cleared as soon as the connection
    // is made, so that no later connection calls it after the list is gone.
    ServicosLogin().RegistraAcesso = nullptr;
    // Stops the test when nothing was registered, since first() on an empty list is not allowed.
    ASSERT_EQ(registradas.size(), 1);
    EXPECT_EQ(registradas.first(), dm->db_ManPro);
    EXPECT_TRUE(dm->db_ManPro->Connected());

    ASSERT_TRUE(dm->Pesquisa(DoFixture()));
    for (TConjuntoManPro c : {TConjuntoManPro::Grade, TConjuntoManPro::Produto, TConjuntoManPro::Saldo,
                              TConjuntoManPro::Fornecedor, TConjuntoManPro::Precos, TConjuntoManPro::Impostos,
                              TConjuntoManPro::ImpostosFornecedor}) {
        EXPECT_EQ(dm->Conjunto(c)->Connection(), dm->db_ManPro);
        EXPECT_TRUE(dm->Conjunto(c)->Active());
    }
    EXPECT_EQ(dm->qr_NCM->Connection(), dm->db_ManPro);
    // The configuration is the exception: it stays on the general connection, so it does not
    // depend on the module's own being open.
    EXPECT_EQ(dm->CFG->Connection(), Conexao());
    dm->qr_NCM->ParamByName(QStringLiteral("CODNCM")).SetAsString(QStringLiteral("99000001"));
    dm->qr_NCM->Open();
    EXPECT_EQ(C(*dm->qr_NCM, "FLGATI"), "F");

    dm->qrDin_Saldo->First();
    // Leaves a row in the middle of an edit, so that disconnecting is tested with unfinished work
    // in a set: it must close the set without an error.
    dm->qrDin_Saldo->Edit();
    // TearDown calls this again on the already disconnected module, so a second call has to be
    // harmless.
    dm->DesconectaBanco();
    EXPECT_FALSE(dm->db_ManPro->Connected());
    EXPECT_FALSE(dm->qrDin_Saldo->Active());
    EXPECT_FALSE(dm->qrDin_ProdutoGra->Active());
}

// The look-ups of the filter panel, bound by their keys.
TEST_F(ManProDados, ConsultasDoFiltro)
{
    // The list has exactly two entries because the fixture removes the other SP rows of ZV_SBT.
    // The text counts from 1 while the second value keeps the stored code, so code 4 appears as
    // "Margem 05".
    EXPECT_EQ(dm->MargensSubstituicao(),
              (QVector<QPair<QString, qint64>>{{QStringLiteral("Margem 01: 30%"), 0}, {QStringLiteral("Margem 05: 12,5%"), 4}}));
    EXPECT_EQ(dm->DescricaoClasse(QStringLiteral("001"), QStringLiteral("         2")), "MERCEARIA");
    // The key is bound as a value, so this text matches no class and the answer is empty, not the
    // name of some other one.
    EXPECT_EQ(dm->DescricaoClasse(QStringLiteral("001"), QStringLiteral("' OR ''='")), "");
    EXPECT_EQ(dm->NomeParceiro(QStringLiteral("001"), QStringLiteral("  9952")), "FORNECEDOR MP");
    EXPECT_EQ(dm->NomeProdutor(QStringLiteral("001"), QStringLiteral("  9951")), "PRODUTOR MP");
    // Besides the answer it leaves qrCliente on the row found, from which the name is read next.
    EXPECT_TRUE(dm->AbreFornecedor(QStringLiteral("001"), QStringLiteral("  9952")));
    EXPECT_EQ(C(*dm->qrCliente, "NOMCLI"), "FORNECEDOR MP");
    EXPECT_FALSE(dm->AbreFornecedor(QStringLiteral("001"), QStringLiteral("  9951")));   // a producer, not a supplier
    // The configuration is opened before the name is changed through SQL, yet the new name is
    // expected. NomeClassificacao therefore cannot simply use the row already loaded. It also
    // turns the capitals into one capital per word.
    dm->CFG->Open();
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET NOME_CLASSIFICACAO = 'GRUPO DE VENDA'"));
    EXPECT_EQ(dm->NomeClassificacao(), "Grupo De Venda");
    QStringList estados = dm->EstadosFiliais();
    // The states come from the branches the database already has, not from the fixture, and the
    // order in which they are returned is left open.
    estados.sort();
    EXPECT_EQ(estados, (QStringList{QStringLiteral("PR"), QStringLiteral("SP")}));
}

// Uses plain TEST and not the fixture class, because the text depends on the two arguments alone
// and needs no database.
TEST(ManProRegras, TextoDaMargemDeSubstituicao)
{
    // The number shown is the code plus one, with at least two digits: 0 becomes 01 and 9 becomes
    // 10, while 99 becomes 100 and is not cut. The percentage has a decimal comma and no trailing
    // zeros, so 32.5 gives "32,5%" and 30 gives "30%".
    EXPECT_EQ(TextoMargemSubstituicao(0, 30), "Margem 01: 30%");
    EXPECT_EQ(TextoMargemSubstituicao(9, 5), "Margem 10: 5%");
    EXPECT_EQ(TextoMargemSubstituicao(99, 100), "Margem 100: 100%");
    EXPECT_EQ(TextoMargemSubstituicao(1, 32.5), "Margem 02: 32,5%");
    EXPECT_EQ(TextoMargemSubstituicao(2, 12.25), "Margem 03: 12,25%");
}

} // namespace
