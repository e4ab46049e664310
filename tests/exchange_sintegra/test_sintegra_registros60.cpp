// Records 60 of the Sintegra file at their edges, on the small month of the fixture: printers
// whose coupon series is not marked for export or not mapped at all, a printer day whose day
// row (TR_ECF) is missing, and a cancelled coupon. The whole record-60 section is compared line
// by line.
#include "ZVTesteSintegra.h"

#include "ZVUMensagem.h"

#include <QTemporaryDir>

using namespace ZVSintegraTeste;

namespace {
const char* const Bordas[] = {
    // Printer 002: its coupon series is mapped but not marked for export; printer 003 has no
    // mapping at all. Each has its Z reduction and a coupon of 10/11/2026.
    "INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI, MODNOT) VALUES"
    " ('V','CF','002','CF',NULL,'F','CUPONS ECF 2','T','2D')"
    " ON CONFLICT (ORIGEM, CODSER, SUBSER) DO UPDATE SET EXPORT = 'F', SERATI = 'T'",
    "DELETE FROM ZV_FIS WHERE ORIGEM = 'V' AND CODSER = 'CF' AND SUBSER = '003'",
    "INSERT INTO TD_ECF (CODTAB, NUMECF, ECFATI, FILECF, CODORI, SERECF) VALUES"
    " (9102,'002','T','091','002','BE091000000002'), (9103,'003','T','091','003','BE091000000003')",
    "INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, NUMSER, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, CODSER, CNT_RO)"
    " VALUES ('091','002','2026-11-10','CANC','O','BE091000000002',10,7001,3.00,0,500.00,'CF',1),"
    " ('091','002','2026-11-10','1800','M','BE091000000002',10,7001,9.00,50.00,500.00,'CF',1),"
    " ('091','003','2026-11-10','CANC','O','BE091000000003',20,8001,4.00,0,600.00,'CF',1),"
    " ('091','003','2026-11-10','1800','M','BE091000000003',20,8001,9.00,50.00,600.00,'CF',1)",
    // Printer 001 on 12/11/2026: the reduction is there, its day row is not (the day's coupons
    // have no fiscal day to hang on). The cancellations of the day are zero.
    "INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, NUMSER, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, CODSER, CNT_RO)"
    " VALUES ('091','001','2026-11-12','CANC','O','BE091234567890',46,4511,0,0,12395.67,'CF',1),"
    " ('091','001','2026-11-12','1800','M','BE091234567890',46,4511,7.20,40.00,12395.67,'CF',1),"
    " ('091','001','2026-11-12','SUBS','O','BE091234567890',46,4511,10.00,0,12395.67,'CF',1)",
    "DELETE FROM TR_ECF WHERE CODFIL = '091' AND NUMECF = '001' AND DATOPE = '2026-11-12'",
    "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, DATFIS, NUMECF, CODSER, NUMNOT, MODNOT, FLGEST, VLRLIQ,"
    " VLRNOT, CNT_RO) VALUES"
    " ('091','  91000011','091','  9101','2026-11-10 11:00:00','2026-11-10','002','CF','     7001','2D','A',50,50,1),"
    " ('091','  91000012','091','  9101','2026-11-10 11:30:00','2026-11-10','003','CF','     8001','2D','A',50,50,1),"
    " ('091','  91000013','091','  9101','2026-11-12 09:00:00','2026-11-12','001','CF','     4510','2D','A',50,50,1)",
    "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMTIP, TAX001,"
    " NATFIS, BASICM, CODCST, VEN_DATHOR) VALUES"
    " ('091','  91000011',1,'091','091001',0,0,'0',2,50.00,'0',18,'5102',50.00,'000','2026-11-10 11:00:00'),"
    " ('091','  91000012',1,'091','091001',0,0,'0',2,50.00,'0',18,'5102',50.00,'000','2026-11-10 11:30:00'),"
    " ('091','  91000013',1,'091','091001',0,0,'0',2,40.00,'0',18,'5102',40.00,'000','2026-11-12 09:00:00'),"
    " ('091','  91000013',2,'091','091002',0,0,'0',2,10.00,'3',0,'5405',NULL,'060','2026-11-12 09:00:00')",
};

// The record-60 lines of a file, without their line ends.
QStringList Linhas60(const QByteArray& arquivo)
{
    QStringList linhas;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("60"))
            linhas << QString::fromLatin1(l).chopped(l.endsWith('\r') ? 1 : 0);
    return linhas;
}

QString Em126(const QString& s) { return s.leftJustified(126, QLatin1Char(' ')); }

class SintegraRegistros60 : public ZVDatabaseTest {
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

TEST_F(SintegraRegistros60, SecaoComImpressorasNaoExportadasDiaSemLinhaDoDiaECupomCancelado)
{
    const QString nome = pasta.filePath(QStringLiteral("SINT.TXT"));
    TSintegra s(Opcoes(s_banco, QStringLiteral("091"), nome));
    ASSERT_TRUE(s.Gera()) << caixas.join(QLatin1Char('|')).toStdString();
    const QStringList gerado = Linhas60(LeArquivo(nome));

    // Printers 002 and 003 have no 60M or 60A lines, but their coupons are in the work tables:
    // their items come in 60I (under each printer's serial) and in the day's and month's
    // summaries of all printers. The cancelled coupon 4503 is in no item line, only in the
    // CANC totaliser. The day without its day row gets a 60M with the first coupon "000001"
    // and the restart counter "001", a 60A without the zero CANC, and none of its items.
    const QStringList esperado = {
        Em126(QStringLiteral("60I20261110BE091000000002      2D0070010010910091000001 000000000200000000000025000000000050001800000000000900")),
        Em126(QStringLiteral("60I20261110BE091000000003      2D0080010010910091000001 000000000200000000000025000000000050001800000000000900")),
        Em126(QStringLiteral("60M20261110BE091234567890      0012D00450100450300004500100000000000130500000000001234567")),
        Em126(QStringLiteral("60A20261110BE091234567890      1800000000010000")),
        Em126(QStringLiteral("60A20261110BE091234567890      CANC000000002500")),
        Em126(QStringLiteral("60A20261110BE091234567890      F   000000000550")),
        Em126(QStringLiteral("60I20261110BE091234567890      2D0045010010910091000001 000000000100000000000025000000000025001800000000000450")),
        Em126(QStringLiteral("60I20261110BE091234567890      2D0045010020910091000002 00000000010000000000000550000000000550F   000000000000")),
        Em126(QStringLiteral("60I20261110BE091234567890      2D0045020010910091000001 000000000300000000000025000000000075001800000000001350")),
        Em126(QStringLiteral("60D20261110BE091234567890      0910091000001 00000000080000000000000010000000000000002000018000000000003600")),
        Em126(QStringLiteral("60D20261110BE091234567890      0910091000002 000000000100000000000000005500000000000000550F   0000000000000")),
        Em126(QStringLiteral("60M20261112BE091234567890      0012D00000100451100004600100000000000050000000000001239567")),
        Em126(QStringLiteral("60A20261112BE091234567890      1800000000004000")),
        Em126(QStringLiteral("60A20261112BE091234567890      F   000000001000")),
        Em126(QStringLiteral("60R1120260910091000001 0000000008000000000000002000000000000000200001800")),
        Em126(QStringLiteral("60R1120260910091000002 000000000100000000000000005500000000000000000F")),
    };
    EXPECT_EQ(gerado, esperado) << gerado.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.Contadores().value(60), esperado.size());

    // What each edge keeps out of the section, as a table for the diagnosis.
    struct Caso {
        const char* nome;
        const char* tipos;  // the kinds of line looked at
        QString ausente;
    };
    const QList<Caso> casos = {
        {"impressora marcada para não exportar", "MA", QStringLiteral("BE091000000002")},
        {"impressora sem série mapeada", "MA", QStringLiteral("BE091000000003")},
        {"itens e resumo do dia sem linha do dia", "ID", QStringLiteral("20261112")},
        {"cupom cancelado", "I", QStringLiteral("2D004503")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& linha : gerado) {
            if (QString::fromLatin1(c.tipos).contains(linha.at(2))) {
                EXPECT_FALSE(linha.contains(c.ausente)) << linha.toStdString();
            }
        }
    }
}
