// The Sintegra writer at the edges the small month does not reach: a note whose series has no
// sub-series and a purchase stored with an empty one, a coupon item of quantity zero, a branch
// numbered "S/N", the per-state files of a branch in Santa Catarina with local and delivered
// documents, work rows another session left committed, and the dialog's series grid filtered
// by origin and opened again.
#include "ZVTesteSintegra.h"

#include "ZVCGrade.h"
#include "ZVDSintegra.h"
#include "ZVFEXPFI.h"
#include "ZVFTBFIS.h"
#include "ZVTestePrograma.h"
#include "ZVUMensagem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QPointer>
#include <QTemporaryDir>

using namespace ZVSintegraTeste;

namespace {
const char* const Bordas[] = {
    // A sales series without sub-series, mapped by its blank row, and its note without printer.
    "INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI, MODNOT) VALUES"
    " ('V','N8','   ','8',NULL,'T','NOTAS SEM SUBSERIE','T','55')",
    "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, DATFIS, NUMECF, CODSER, NUMNOT, MODNOT, FLGEST, VLRLIQ,"
    " VLRNOT, CNT_RO, FILENT, ENDENT) VALUES"
    " ('091','  91000021','091','  9101','2026-11-06 10:00:00',NULL,NULL,'N8','      321','55','A',40,40,0,'091',1)",
    // A purchase whose sub-series was stored empty, not null.
    "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ,"
    " VLRTOT, CODCFO, UFNOTA, TIPPAR, BASFRE, ICMFRE, SUBSTT) VALUES"
    " ('091','  91000022','091','  9102','S9','','     7799','C','Q','2026-11-07','2026-11-07',200,200,91102,'PR','F',NULL,NULL,0)",
    "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMITEDIF,"
    " BASICMDIF, VLRICMDIF, CODCFO, ICMTIP, IPIITE, CODCSTDIF) VALUES"
    " ('091','  91000022',1,'091','091001',0,0,'0',20,200.00,12,200.00,24.00,91102,'0',0,'000')",
    // The note's item, and a coupon item of quantity zero (a returned bonus).
    "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMTIP, TAX001,"
    " NATFIS, BASICM, CODCST, VEN_DATHOR) VALUES"
    " ('091','  91000021',1,'091','091001',0,0,'0',1,40.00,'0',18,'5102',40.00,'000','2026-11-06 10:00:00'),"
    " ('091','  91000003',2,'091','091002',0,0,'0',0,0.00,'3',0,'5405',NULL,'060','2026-11-10 09:30:00')",
    // A taxed coupon item without a rate.
    "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMTIP, TAX001,"
    " NATFIS, BASICM, CODCST, VEN_DATHOR) VALUES"
    " ('091','  91000002',3,'091','091002',0,0,'0',2,8.00,'0',0,'5102',NULL,'040','2026-11-10 09:00:00')",
    // The branch has no street number.
    "UPDATE TD_FIL SET NUMERO = 'S/N' WHERE CODFIL = '091'",
    // Branch 092 (SC): a purchase inside the state and a note delivered in Paraná.
    "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ,"
    " VLRTOT, CODCFO, UFNOTA, TIPPAR, BASFRE, ICMFRE, SUBSTT) VALUES"
    " ('092','  92000002','091','  9102','S9',NULL,'     9002','C','Q','2026-11-07','2026-11-07',300,300,91102,'SC','F',NULL,NULL,0)",
    "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMITEDIF,"
    " BASICMDIF, VLRICMDIF, CODCFO, ICMTIP, IPIITE, CODCSTDIF) VALUES"
    " ('092','  92000002',1,'091','091001',0,0,'0',30,300.00,17,300.00,51.00,91102,'0',0,'000')",
    "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, DATFIS, NUMECF, CODSER, NUMNOT, MODNOT, FLGEST, VLRLIQ,"
    " VLRNOT, CNT_RO, FILENT, ENDENT) VALUES"
    " ('092','  92000003','091','  9101','2026-11-08 10:00:00',NULL,'001','N9','      778','55','A',60,60,0,'091',1)",
    "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMTIP, TAX001,"
    " NATFIS, BASICM, CODCST, VEN_DATHOR) VALUES"
    " ('092','  92000003',1,'091','091001',0,0,'0',2,60.00,'0',12,'6102',60.00,'000','2026-11-08 10:00:00')",
};

// The lines of a file, without their line ends.
QStringList Linhas(const QByteArray& arquivo)
{
    QStringList linhas;
    for (const QByteArray& l : arquivo.split('\n'))
        if (!l.isEmpty())
            linhas << QString::fromLatin1(l).chopped(l.endsWith('\r') ? 1 : 0);
    return linhas;
}

// The lines of one record type that hold a text.
QStringList Com(const QStringList& linhas, const QString& tipo, const QString& texto)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(tipo) && l.contains(texto))
            r << l;
    return r;
}

class SintegraRevisao : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CriaCenario(Conexao());
        for (const char* sql : Bordas)
            Conexao()->ExecSQL(QString::fromUtf8(sql));
    }

protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.mensagem;
            return idYes;
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }

    QStringList caixas;
    QTemporaryDir pasta;
};
}  // namespace

TEST_F(SintegraRevisao, ArquivoDaFilialComDocumentosNasBordas)
{
    const QString nome = pasta.filePath(QStringLiteral("SINT.TXT"));
    TSintegra s(Opcoes(s_banco, QStringLiteral("091"), nome));
    QList<QPair<int, int>> progresso;
    s.AoProgredir = [&](int pos, int max) { progresso << qMakePair(pos, max); };
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    const QStringList linhas = Linhas(LeArquivo(nome));
    const QString texto = linhas.join(QLatin1Char('\n'));
    for (const QString& l : linhas)
        EXPECT_EQ(l.size(), 126) << l.toStdString();

    // The note without sub-series is exported with its blank mapping row (series "8"), and the
    // purchase with an empty sub-series with its series.
    EXPECT_EQ(Com(linhas, QStringLiteral("50"), QStringLiteral("000321")).size(), 1) << texto.toStdString();
    EXPECT_EQ(Com(linhas, QStringLiteral("54"), QStringLiteral("000321")).size(), 1) << texto.toStdString();
    EXPECT_EQ(Com(linhas, QStringLiteral("50"), QStringLiteral("007799")).size(), 1) << texto.toStdString();
    // The validation view flags neither of them.
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TV_VSI WHERE CODFIL = '091'"
                                                      " AND TRIM(NUMNOT) IN ('321','7799')")).toLongLong(), 0);

    // The coupon item of quantity zero: unit value zero, nothing lost.
    const QStringList item = Com(linhas, QStringLiteral("60I"), QStringLiteral("004502002"));
    ASSERT_EQ(item.size(), 1) << texto.toStdString();
    EXPECT_EQ(item[0].mid(56, 13), QStringLiteral("0000000000000")) << item[0].toStdString();  // quantity
    EXPECT_EQ(item[0].mid(69, 13), QStringLiteral("0000000000000")) << item[0].toStdString();  // unit value

    // Record 11: the street number as typed, zero-padded on the left.
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mid(36, 5), QStringLiteral("00S/N")) << linhas[1].toStdString();

    // The progress bar is full when the file is closed, then reset.
    ASSERT_GE(progresso.size(), 2);
    EXPECT_EQ(progresso[progresso.size() - 2], qMakePair(20, 20));
    EXPECT_EQ(progresso.last(), qMakePair(0, 20));
}

// Records 60 of a period that starts on the 31st of the month before: the month's summaries
// (60R) are all there; a taxed item without a rate is written "I   " with ICMS zero in 60I and
// "0000" in 60R.
TEST_F(SintegraRevisao, Registros60DeItemSemAliquotaEPeriodoQueVira)
{
    const QString nome = pasta.filePath(QStringLiteral("P31.TXT"));
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("091"), nome);
    o.inicio = QDate(2026, 10, 31);
    TSintegra s(o);
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    const QStringList linhas = Linhas(LeArquivo(nome));
    SCOPED_TRACE(linhas.join(QLatin1Char('\n')).toStdString());
    const QStringList item = Com(linhas, QStringLiteral("60I"), QStringLiteral("004501003"));
    ASSERT_EQ(item.size(), 1);
    EXPECT_EQ(item[0].mid(94, 4), QStringLiteral("I   "));
    EXPECT_EQ(item[0].mid(98, 12), QStringLiteral("000000000000"));
    // 60R per product and tax situation: 091001 at 18%, 091002 under substitution and without a rate.
    QStringList resumos;
    for (const QString& l : linhas)
        if (l.startsWith(QStringLiteral("60R")))
            resumos << l.mid(3, 6) + QLatin1Char(' ') + l.mid(9, 13) + QLatin1Char(' ') + l.mid(68, 4);
    resumos.sort();
    EXPECT_EQ(resumos, (QStringList{"112026 0910091000001 1800", "112026 0910091000002 0000", "112026 0910091000002 F   "}));
}

TEST_F(SintegraRevisao, SantaCatarinaSeparaCadaEstado)
{
    const QString nome = pasta.filePath(QStringLiteral("SC.TXT"));
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("092"), nome);
    o.fretes = o.reg54 = o.reg60I = o.reg60D = o.reg60R = false;
    TSintegra s(o);
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    const QString pr = pasta.filePath(QStringLiteral("SC_PR.TXT")), rs = pasta.filePath(QStringLiteral("SC_RS.TXT"));
    QStringList gerados = s.ArquivosGerados();
    ASSERT_FALSE(gerados.isEmpty());
    EXPECT_EQ(gerados.takeFirst(), nome);
    gerados.sort();
    EXPECT_EQ(gerados, (QStringList{pr, rs}));
    // Per file: the documents it must hold and those it must leave out (purchase from RS 9001,
    // purchase inside SC 9002, note delivered in PR 778), and the count of records 50 in its trailer.
    struct TCaso {
        QString arquivo;
        QStringList tem, naoTem;
        const char* par50;
    };
    const TCaso casos[] = {
        {nome, {"009001", "009002", "000778"}, {}, "5000000003"},
        {rs, {"009001"}, {"009002", "000778"}, "5000000001"},
        {pr, {"000778"}, {"009001", "009002"}, "5000000001"},
    };
    for (const TCaso& c : casos) {
        const QStringList linhas = Linhas(LeArquivo(c.arquivo));
        SCOPED_TRACE(linhas.join(QLatin1Char('\n')).toStdString());
        for (const QString& n : c.tem)
            EXPECT_EQ(Com(linhas, QStringLiteral("50"), n).size(), 1) << n.toStdString();
        for (const QString& n : c.naoTem)
            EXPECT_TRUE(Com(linhas, QStringLiteral("5"), n).isEmpty()) << n.toStdString();
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("9061987453000992")));
        EXPECT_TRUE(linhas.last().contains(QLatin1String(c.par50))) << linhas.last().toStdString();
    }
}

TEST_F(SintegraRevisao, LinhasDeOutraSessaoNaoEntramNasConsultas)
{
    TSintegra a(Opcoes(s_banco, QStringLiteral("091"), pasta.filePath(QStringLiteral("A.TXT"))));
    TSintegra b(Opcoes(s_banco, QStringLiteral("091"), pasta.filePath(QStringLiteral("B.TXT"))));
    a.LimpaTabelasTrabalho();
    TZConnection* ca = a.Dados()->DBSintegra;
    TZConnection* cb = b.Dados()->DBSintegra;
    const char* const visoes[] = {"TV_FIS_50C", "TV_FIS_50V", "TV_FIS_54C", "TV_FIS_54V", "TV_FIS_70C", "TV_FIS_75",
                                  "TV_FIS_VEN_EXP"};
    auto conta = [&](const QString& sql) { return ca->ExecSQLScalar(sql).toLongLong(); };
    auto contaTudo = [&] {
        QList<qint64> n;
        for (const char* v : visoes)
            n << conta(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(v));
        n << conta(QStringLiteral("SELECT COUNT(*) FROM (") + a.MontaSecao60() + QStringLiteral(") S"));
        return n;
    };
    ca->StartTransaction();
    a.PreencheTabelas(QStringLiteral("%%"));
    const QList<qint64> antes = contaTudo();
    for (int i = 0; i < antes.size(); ++i)
        EXPECT_GT(antes[i], 0) << i;

    // Another session fills the same branch and period and leaves its rows committed.
    cb->StartTransaction();
    b.PreencheTabelas(QStringLiteral("%%"));
    for (const char* t : {"TW_VEN_FIS", "TW_IVE_FIS", "TW_COM_FIS", "TW_ICO_FIS", "TW_FIS_75", "TW_INV_FIS"})
        cb->ExecSQL(QStringLiteral("UPDATE %1 SET SESSION_ID = -1").arg(QString::fromLatin1(t)));
    cb->Commit();
    ASSERT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM TW_VEN_FIS WHERE SESSION_ID = -1")), 0);

    EXPECT_EQ(contaTudo(), antes);
    ca->Rollback();
    a.LimpaTabelasTrabalho();
}

namespace {
// Stock for the inventory: the ledger of 091001 and of 091003 (a product neither bought nor
// sold in the month and without state taxes), their stock rows waiting for the average cost.
const char* const Estoque[] = {
    "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, TIPPRO, UNIDAD, CODNCM) VALUES ('091','091003','FEIJAO 1KG','0','UN','07133399')",
    "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, SEQUEN) VALUES"
    " ('091','091003',0,0,'FEIJAO1','091',1,'  91000003')",
    "INSERT INTO TD_ICM (CODTAB, RESICM) VALUES (9101,'18%') ON CONFLICT (CODTAB) DO UPDATE SET RESICM = '18%'",
    "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES ('091','091001','PR','0',9101)",
    "INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO)"
    " VALUES ('091','091','091001',0,0,'2026-10-01','E',10,50,50,45), ('091','091','091003',0,0,'2026-10-01','E',4,12,12,10)",
    "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, ATU_CM) VALUES"
    " ('091','091','091001',0,0,0,10,'F'), ('091','091','091003',0,0,0,4,'F')"
    " ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST, ATU_CM = 'F'",
};
}  // namespace

// The inventory ticked: the average costs are calculated first (one commit per product), and
// each product of record 74 has its record 75, even one without state taxes.
TEST_F(SintegraRevisao, InventarioComCustoMedioERegistros74E75)
{
    for (const char* sql : Estoque)
        Conexao()->ExecSQL(QString::fromUtf8(sql));
    const QString nome = pasta.filePath(QStringLiteral("INV.TXT"));
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("091"), nome);
    o.inventario = true;
    TSintegra s(o);
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Existem "))) << caixas.first().toStdString();
    EXPECT_TRUE(caixas.first().contains(QStringLiteral(" produto(s) sem custo médio calculado"))) << caixas.first().toStdString();
    EXPECT_EQ(caixas.last(), QStringLiteral("Arquivo \"") + nome + QStringLiteral("\" gerado com sucesso."));
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral(
                  "SELECT COUNT(*) FROM ZV_SAL WHERE CODFIL = '091' AND COALESCE(ATU_CM,'F') = 'F'")).toLongLong(), 0);
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral(
                  "SELECT CAL_CM FROM ZV_SAL WHERE CODFIL = '091' AND CODMAT = '091003' AND CODMUL = 0")).toDouble(),
              2.5);

    const QStringList linhas = Linhas(LeArquivo(nome));
    SCOPED_TRACE(linhas.join(QLatin1Char('\n')).toStdString());
    // Product code, quantity (3 decimals) and value at the fiscal average cost of the 30th
    // (091001: the opening stock and the month's two purchases, their ICMS recovered).
    struct TCaso {
        const char* codigo;
        const char* quantidade;
        const char* valor;
        const char* icms;  // rate of record 75
    };
    const TCaso casos[] = {
        {"0910091000001 ", "0000000130000", "0000000110100", "1800"},
        {"0910091000003 ", "0000000004000", "0000000001000", "0000"},
    };
    for (const TCaso& c : casos) {
        const QStringList l74 = Com(linhas, QStringLiteral("7420261130"), QLatin1String(c.codigo));
        ASSERT_EQ(l74.size(), 1) << c.codigo;
        EXPECT_EQ(l74[0].mid(24, 13), QLatin1String(c.quantidade));
        EXPECT_EQ(l74[0].mid(37, 13), QLatin1String(c.valor));
        const QStringList l75 = Com(linhas, QStringLiteral("752026110120261130"), QLatin1String(c.codigo));
        ASSERT_EQ(l75.size(), 1) << c.codigo;
        EXPECT_EQ(l75[0].mid(104, 4), QLatin1String(c.icms)) << l75[0].toStdString();
    }
    // The trailer counts them.
    EXPECT_EQ(Com(linhas, QStringLiteral("90"), QStringLiteral("7400000002")).size(), 1);
}

// An average cost that cannot be calculated: the first error is shown, the products done before
// it stay done, and the file is still made.
TEST_F(SintegraRevisao, ErroNoCustoMedioNaoImpedeOArquivo)
{
    for (const char* sql : Estoque)
        Conexao()->ExecSQL(QString::fromUtf8(sql));
    Conexao()->ExecSQL(QStringLiteral(
        "CREATE FUNCTION TESTE_SAL_RECUSA() RETURNS TRIGGER AS $$ BEGIN"
        " IF NEW.CODMAT = '091003' THEN RAISE EXCEPTION 'custo recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
    Conexao()->ExecSQL(QStringLiteral(
        "CREATE TRIGGER TG_TESTE_SAL_RECUSA BEFORE UPDATE ON ZV_SAL FOR EACH ROW EXECUTE FUNCTION TESTE_SAL_RECUSA()"));
    const QString nome = pasta.filePath(QStringLiteral("INV.TXT"));
    TOpcoesSintegra o = Opcoes(s_banco, QStringLiteral("091"), nome);
    o.inventario = true;
    bool gerou = false;
    {
        TSintegra s(o);
        gerou = s.Gera();
    }
    Conexao()->ExecSQL(QStringLiteral("DROP TRIGGER TG_TESTE_SAL_RECUSA ON ZV_SAL"));
    ASSERT_TRUE(gerou) << caixas.join(QLatin1Char('|')).toStdString();
    const QStringList erros = caixas.filter(QStringLiteral("Erro atualizando Custo Médio. Erro: "));
    ASSERT_EQ(erros.size(), 1) << caixas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Erro atualizando Custo Médio. Erro: ")));
    EXPECT_TRUE(erros[0].contains(QStringLiteral("custo recusado"))) << erros[0].toStdString();
    EXPECT_EQ(caixas.last(), QStringLiteral("Arquivo \"") + nome + QStringLiteral("\" gerado com sucesso."));
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT ATU_CM FROM ZV_SAL WHERE CODFIL = '091' AND CODMAT = '091003'")).toString(),
              QStringLiteral("F"));
    EXPECT_FALSE(Com(Linhas(LeArquivo(nome)), QStringLiteral("74"), QStringLiteral("0910091000001 ")).isEmpty());
}

namespace {
class SintegraRevisaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};
}  // namespace

TEST_F(SintegraRevisaoNoPrograma, GradeDeSeriesFiltradaPorOrigem)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        CriaCenario(c.get());
    }
    auto abre = [&]() -> TfrmExportacaoFiscal* {
        QAction* item = principal->ItemMenu(QStringLiteral("Comunicação > Exportação > Fiscal > Sintegra"));
        if (!item)
            return nullptr;
        item->trigger();
        ZVPrograma::Espera(50);
        return qobject_cast<TfrmExportacaoFiscal*>(principal->LocalizaFormulario(QStringLiteral("frmExportacaoFiscal")));
    };
    auto origens = [](TfrmExportacaoFiscal* j) {
        QStringList r;
        TZQuery* q = j->gdSeries->DataSet();
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("ORIGEM")).AsString() + q->FieldByName(QStringLiteral("CODSER")).AsString().trimmed();
        r.sort();
        return r;
    };
    TfrmExportacaoFiscal* j = abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    const QStringList todas{"C" "S9", "F" "T9", "V" "CF", "V" "N9"};
    EXPECT_EQ(origens(j), todas);
    // Ticked boxes: (compras, vendas, fretes) and the rows shown.
    struct TCaso {
        bool c, v, f;
        QStringList linhas;
    };
    const TCaso casos[] = {
        {false, false, true, {"FT9"}},
        {false, true, false, {"VCF", "VN9"}},
        {true, false, true, {"CS9", "FT9"}},
        {true, true, true, todas},
        {false, false, false, todas},
    };
    for (const TCaso& c : casos) {
        j->ckCompras->setChecked(c.c);
        j->ckVendas->setChecked(c.v);
        j->ckFretes->setChecked(c.f);
        EXPECT_EQ(origens(j), c.linhas) << c.c << c.v << c.f;
    }
    // Closed with only sales ticked, the window opens again with no box ticked and every series.
    j->ckVendas->setChecked(true);
    QPointer<TfrmExportacaoFiscal> fechada(j);
    j->close();
    ZVPrograma::Espera(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(fechada.isNull());
    j = abre();
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->ckVendas->isChecked());
    EXPECT_EQ(origens(j), todas);
    j->close();
}

namespace {
class SintegraRevisaoDialogo : public ZVPrograma::TTesteNoPrograma {
protected:
    void Executa(const QString& sql)
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        c->ExecSQL(sql);
    }
    QString Valor(const QString& sql)
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        return c->ExecSQLScalar(sql).toString();
    }
    TfrmExportacaoFiscal* Abre()
    {
        QAction* item = principal->ItemMenu(QStringLiteral("Comunicação > Exportação > Fiscal > Sintegra"));
        if (!item)
            return nullptr;
        item->trigger();
        ZVPrograma::Espera(50);
        return qobject_cast<TfrmExportacaoFiscal*>(principal->LocalizaFormulario(QStringLiteral("frmExportacaoFiscal")));
    }
    void Fecha(TfrmExportacaoFiscal* j)
    {
        j->close();
        ZVPrograma::Espera(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
}  // namespace

// Every refusal of the dialog in its order, each leaving the focus on the field to mend; then
// the validation question (No stays on the validations, Yes runs), the typed finality in
// record 10 and a CFOP model edited on its page reaching the purchases' records.
TEST_F(SintegraRevisaoDialogo, RecusasEmOrdemEPerguntaDaValidacao)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    int resposta = idYes;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) {
        caixas << m.mensagem;
        return m.tipo >= 3 ? resposta : int(idOK);
    });
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        CriaCenario(c.get());
    }
    // No series marked for export yet.
    Executa(QStringLiteral("UPDATE ZV_FIS SET EXPORT = 'F'"));
    TfrmExportacaoFiscal* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    j->activateWindow();
    j->DataInicial->setDate(j->DataInicial->minimumDate());
    j->DataFinal->setDate(j->DataFinal->minimumDate());
    j->path->setText(QStringLiteral("  "));
    j->Edit1->setText(QStringLiteral("4"));
    const QString arquivo = Pasta().filePath(QStringLiteral("DLG.TXT"));
    struct TPasso {
        std::function<void()> corrige;  // mends the previous refusal
        QString mensagem;
        QWidget* foco;
    };
    const TPasso passos[] = {
        {[] {}, QStringLiteral("Informe ao menos uma das opções (Compras, Fretes ou Vendas)!"), j->ckCompras},
        {[&] { j->ckVendas->setChecked(true); }, QStringLiteral("Informe uma filial!"), j->cbFilial},
        {[&] { j->cbFilial->setCurrentIndex(j->cbFilial->findData(QStringLiteral("091"))); }, QStringLiteral("Informe data inicial"),
         j->DataInicial},
        {[&] { j->DataInicial->setDate(QDate(2026, 11, 1)); }, QStringLiteral("Informe data final"), j->DataFinal},
        {[&] { j->DataFinal->setDate(QDate(2026, 10, 31)); }, QStringLiteral("Data final deve ser maior ou igual a data inicial!"),
         j->DataFinal},
        {[&] { j->DataFinal->setDate(QDate(2026, 11, 30)); }, QStringLiteral("Informe um nome para o arquivo!"), j->path},
        {[&] { j->path->setText(Pasta().filePath(QStringLiteral("SI?NT.TXT"))); },
         QStringLiteral("Nome de aquivo inválido. Não pode conter os caracteres "), j->path},
        {[&] { j->path->setText(arquivo); }, QStringLiteral("Código da finalidade do arquivo magnético inválido! Informe 1, 2, 3 ou 5."),
         j->Edit1},
        {[&] { j->Edit1->setText(QStringLiteral("2")); },
         QStringLiteral("É necessário informar as séries para exportação em: \r\nSéries Filtrar"), nullptr},
    };
    for (const TPasso& p : passos) {
        p.corrige();
        j->btOK->setFocus();
        caixas.clear();
        j->btOK->click();
        ASSERT_EQ(caixas.size(), 1) << p.mensagem.toStdString() << " | " << caixas.join(" | ").toStdString();
        EXPECT_TRUE(caixas[0].startsWith(p.mensagem)) << caixas[0].toStdString();
        if (p.foco)
            EXPECT_EQ(j->focusWidget(), p.foco) << p.mensagem.toStdString();
    }
    EXPECT_FALSE(QFile::exists(arquivo));
    Fecha(j);

    // The month's series marked again, the purchases' series without a model of its own.
    Executa(QStringLiteral("UPDATE ZV_FIS SET EXPORT = 'T' WHERE (ORIGEM, CODSER) IN (('V','N9'),('V','CF'),('C','S9'),('F','T9'))"));
    Executa(QStringLiteral("UPDATE ZV_FIS SET MODNOT = NULL WHERE ORIGEM = 'C' AND CODSER = 'S9'"));
    j = Abre();
    ASSERT_NE(j, nullptr);
    j->ckVendas->setChecked(true);
    j->ckCompras->setChecked(true);
    j->cbFilial->setCurrentIndex(j->cbFilial->findData(QStringLiteral("091")));
    j->DataInicial->setDate(QDate(2026, 11, 1));
    j->DataFinal->setDate(QDate(2026, 11, 30));
    j->path->setText(arquivo);
    j->Edit1->setText(QStringLiteral("2"));
    // The model of CFOP 1102 typed on the page "CFOP de Entrada".
    TZQuery* cfop = j->gdCfop->DataSet();
    ASSERT_TRUE(cfop->Locate(QStringLiteral("CODTAB"), 91102));
    cfop->Edit();
    cfop->FieldByName(QStringLiteral("CFOMOD")).SetAsString(QStringLiteral("04"));
    cfop->Post();

    const QString pergunta = QStringLiteral("Alguns problemas foram encontrados na geração deste arquivo. Deseja continuar?");
    resposta = idNo;
    caixas.clear();
    j->btOK->click();
    EXPECT_EQ(caixas, QStringList{pergunta});
    EXPECT_EQ(j->pcPaginas->tabText(j->pcPaginas->currentIndex()), QStringLiteral("Validações"));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CFOMOD FROM TD_CFO WHERE CODTAB = 91102")), QStringLiteral("55"));

    resposta = idYes;
    caixas.clear();
    j->btOK->click();
    ASSERT_TRUE(caixas.contains(QStringLiteral("Arquivo \"") + arquivo + QStringLiteral("\" gerado com sucesso.")))
        << caixas.join(" | ").toStdString();
    EXPECT_EQ(caixas.first(), pergunta);
    EXPECT_EQ(j->pcPaginas->currentIndex(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CFOMOD FROM TD_CFO WHERE CODTAB = 91102")), QStringLiteral("04"));
    const QStringList linhas = Linhas(LeArquivo(arquivo));
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("10")));
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("332"))) << linhas[0].toStdString();
    const QStringList compra = Com(linhas, QStringLiteral("50"), QStringLiteral("007788"));
    ASSERT_EQ(compra.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(compra[0].mid(40, 2), QStringLiteral("04")) << compra[0].toStdString();
    Fecha(j);
}

namespace {
class SintegraRevisaoSeries : public SintegraRevisaoDialogo {};
}  // namespace

// The series window opened while the new series cannot be added: the failure is shown and the
// window opens anyway. A freight series typed with a model the SPED does not take raises the
// question: No keeps the window open with the edit pending, Yes saves it.
TEST_F(SintegraRevisaoSeries, FalhaAoIncluirSeriesEModeloDeFrete)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    int resposta = idNo;
    DefineRespostaMensagens([&](const TMensagemMostrada& m) {
        caixas << m.mensagem;
        return m.tipo >= 3 ? resposta : int(idOK);
    });
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        CriaCenario(c.get());
        // Every series has its model (the demo's too), a sale of a series not mapped yet, and a
        // mapping table that refuses new rows.
        c->ExecSQL(QStringLiteral("UPDATE ZV_FIS SET MODNOT = '55' WHERE COALESCE(TRIM(MODNOT),'') = ''"));
        c->ExecSQL(QStringLiteral(
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, MODNOT, FLGEST, VLRLIQ, VLRNOT, CNT_RO)"
            " VALUES ('091','  91000031','091','  9101','2026-11-09 10:00:00','001','Z7','      901','55','A',10,10,0)"));
        c->ExecSQL(QStringLiteral("CREATE FUNCTION TESTE_FIS_RECUSA() RETURNS TRIGGER AS $$ BEGIN"
                                  " RAISE EXCEPTION 'inclusao de serie recusada'; END $$ LANGUAGE plpgsql"));
        c->ExecSQL(QStringLiteral("CREATE TRIGGER TG_TESTE_FIS_RECUSA BEFORE INSERT ON ZV_FIS FOR EACH ROW EXECUTE FUNCTION TESTE_FIS_RECUSA()"));
    }
    TfrmExportacaoFiscal* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    caixas.clear();
    bool aberta = false, abertaAposNao = false, pendenteAposNao = false;
    QStringList aoAbrir, pergunta;
    std::function<void()> responde = [&] {
        auto* s = j->findChild<TfrmTabFis*>();
        if (!s || !s->isVisible()) {
            QTimer::singleShot(20, responde);
            return;
        }
        aberta = true;
        aoAbrir = caixas;
        caixas.clear();
        TZQuery* q = s->gd_Fis->DataSet();
        if (!q->Locate(QStringList{QStringLiteral("ORIGEM"), QStringLiteral("CODSER")},
                       QVariantList{QStringLiteral("F"), QStringLiteral("T9")})) {
            s->reject();
            return;
        }
        q->Edit();
        q->FieldByName(QStringLiteral("MODNOT")).SetAsString(QStringLiteral("01"));
        q->Post();
        resposta = idNo;
        s->btOK->click();
        pergunta = caixas;
        abertaAposNao = s->isVisible();
        pendenteAposNao = q->UpdatesPending();
        caixas.clear();
        resposta = idYes;
        s->btOK->click();
        if (s->isVisible())
            s->reject();
    };
    QTimer::singleShot(0, responde);
    j->bt_serie->click();
    ASSERT_TRUE(aberta);
    ASSERT_EQ(aoAbrir.size(), 1) << aoAbrir.join(" | ").toStdString();
    EXPECT_TRUE(aoAbrir[0].startsWith(QStringLiteral("Erro ao incluir séries fiscais novas!\r\n"))) << aoAbrir[0].toStdString();
    EXPECT_TRUE(aoAbrir[0].contains(QStringLiteral("inclusao de serie recusada"))) << aoAbrir[0].toStdString();
    ASSERT_EQ(pergunta.size(), 1) << pergunta.join(" | ").toStdString();
    EXPECT_TRUE(pergunta[0].startsWith(QStringLiteral("Série(s) de frete "))) << pergunta[0].toStdString();
    EXPECT_TRUE(pergunta[0].endsWith(QStringLiteral("são exportadas. Continuar?"))) << pergunta[0].toStdString();
    EXPECT_TRUE(abertaAposNao);
    EXPECT_TRUE(pendenteAposNao);
    EXPECT_TRUE(caixas.contains(QStringLiteral("Séries fiscais alteradas com sucesso!"))) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT MODNOT FROM ZV_FIS WHERE ORIGEM = 'F' AND CODSER = 'T9'")), QStringLiteral("01"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_FIS WHERE CODSER = 'Z7'")), QStringLiteral("0"));
    Fecha(j);
}
