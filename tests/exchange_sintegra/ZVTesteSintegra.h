/*
 * Gives the Sintegra tests their common starting point: SQL rows to load, a ready set of options
 * for the writer, and a way to read back what was written. The rows go into a test database
 * through a connection the caller supplies; the options then point a run at one branch of that
 * database and at an output path. The figures in the rows, the period and the record choices
 * together decide the content of the golden file, so a change to one of them changes the expected
 * bytes. Everything is inline because more than one test source includes this header.
 */
#pragma once
// A small fiscal month for the Sintegra tests (November 2026): branch 091 in Paraná with a
// note of sale (one taxed item, one under substitution), three coupons of printer 001 (one
// cancelled) with its Z reduction, a purchase and a freight document; branch 092 in Santa
// Catarina with one purchase from Rio Grande do Sul. Only these documents are marked for
// export in the series mapping.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUSintegra.h"

#include <QFile>
#include <QStringList>

namespace ZVSintegraTeste {

// The order matters: the UPDATE unmarks the existing series first, and the later upsert into
// ZV_FIS marks four again; reversed, nothing would be left to export. The amounts must agree
// across tables. Note 123 is 50.00 + 100.00 = 150. Coupons 4501 and 4502 give 25.00 + 75.00 =
// 100.00 of taxed base, 18% of it is the 18.00 in total 1800, and the 5.50 of the second item goes
// to SUBS. Cancelled coupon 4503 appears only as the 25.00 in CANC. When changing an item, change
// its header and the printer totals too.
inline const char* const Cenario[] = {
    "UPDATE ZV_FIS SET EXPORT = 'F'",
    "INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST) VALUES ('  9101','CURITIBA','PR'), ('  9102','JOINVILLE','SC'),"
    " ('  9103','PORTO ALEGRE','RS')",
    "INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, CGCFIL, UFLOJA, CODCID, RAZSOC, ENDERE, NUMERO, COMPLE, BAIRRO, CODCEP,"
    " RESPON, NUMFON, FAXFIL, POREMP) VALUES"
    " ('091','Loja Sintegra','T','61.987.453/0009-01','PR','  9101','SINTEGRA TESTE LTDA','RUA XV DE NOVEMBRO','100',"
    "  'SALA 2','CENTRO','80020-310','MARIA FISCAL','(41) 3222-1000','4132221001','M'),"
    " ('092','Loja Joinville','T','61987453000992','SC','  9102','SINTEGRA SC LTDA','RUA DO PRINCIPE','5',NULL,"
    "  'CENTRO','89201001','JOAO','4734330000',NULL,'M')",
    "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, INSEST, FLGTIP) VALUES"
    " ('091','     0','SINTEGRA TESTE','61987453000901','90.123.456-78',5),"
    " ('092','     0','SINTEGRA SC','61987453000992','251234567',5),"
    " ('091','  9101','CLIENTE FINAL','123.456.789-09',NULL,0),"
    " ('091','  9102','FORNECEDOR PR','11.222.333/0001-81','1011121314',5),"
    " ('091','  9103','TRANSPORTADORA PR','22.333.444/0001-90','2021222324',5),"
    " ('091','  9104','FORNECEDOR RS','33.444.555/0001-00','3031323334',5)",
    "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, SIGEST, CODCID) VALUES ('091','  9101','091',1,'PR','  9101'),"
    " ('091','  9102','091',1,'PR','  9101'), ('091','  9103','091',1,'PR','  9101'), ('091','  9104','091',1,'RS','  9103'),"
    " ('091','  9104','092',1,'RS','  9103')",
    "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, TIPPRO, UNIDAD, CODNCM) VALUES"
    " ('091','091001','ARROZ TIPO 1 5KG','0','UN','10063021'), ('091','091002','REFRIGERANTE 2L','0','UN','22021000')",
    "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, SEQUEN) VALUES"
    " ('091','091001',0,0,'ARROZ5','091',1,'  91000001'), ('091','091002',0,0,'REFRI2','091',1,'  91000002')",
    "INSERT INTO TD_CFO (CODTAB, CODCFO, DESCFO, CFOATI, CFOMOD) VALUES (91102,'1102','COMPRA PARA COMERCIALIZACAO','T','55'),"
    " (91353,'1353','AQUISICAO DE TRANSPORTE','T','57'), (92102,'2102','COMPRA DE FORA DO ESTADO','T','55')",
    "INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI, MODNOT) VALUES"
    " ('V','N9','001','1',NULL,'T','NOTAS DE VENDA','T','55'), ('V','CF','001','CF',NULL,'T','CUPONS ECF 1','T','2D'),"
    " ('C','S9','   ','1',NULL,'T','COMPRAS','T','55'), ('F','T9','   ','U',NULL,'T','FRETES','T','57')"
    " ON CONFLICT (ORIGEM, CODSER, SUBSER) DO UPDATE SET EXPORT = 'T', SERATI = 'T', SEREXP = EXCLUDED.SEREXP,"
    " MODNOT = EXCLUDED.MODNOT",
    // The note of sale and the coupons.
    "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, DATFIS, NUMECF, CODSER, NUMNOT, MODNOT, FLGEST, VLRLIQ,"
    " VLRNOT, CNT_RO, FILENT, ENDENT) VALUES"
    " ('091','  91000001','091','  9101','2026-11-05 10:00:00',NULL,'001','N9','      123','55','A',150,150,0,'091',1),"
    " ('091','  91000002','091','  9101','2026-11-10 09:00:00','2026-11-10','001','CF','     4501','2D','A',30.50,30.50,1,NULL,NULL),"
    " ('091','  91000003','091','  9101','2026-11-10 09:30:00','2026-11-10','001','CF','     4502','2D','A',75,75,1,NULL,NULL),"
    " ('091','  91000004','091','  9101','2026-11-10 10:00:00','2026-11-10','001','CF','     4503','2D','C',25,25,1,NULL,NULL)",
    "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMTIP, TAX001,"
    " NATFIS, BASICM, CODCST, VEN_DATHOR) VALUES"
    " ('091','  91000001',1,'091','091001',0,0,'0',2,50.00,'0',18,'5102',50.00,'000','2026-11-05 10:00:00'),"
    " ('091','  91000001',2,'091','091002',0,0,'0',10,100.00,'3',0,'5405',NULL,'060','2026-11-05 10:00:00'),"
    " ('091','  91000002',1,'091','091001',0,0,'0',1,25.00,'0',18,'5102',25.00,'000','2026-11-10 09:00:00'),"
    " ('091','  91000002',2,'091','091002',0,0,'0',1,5.50,'3',0,'5405',NULL,'060','2026-11-10 09:00:00'),"
    " ('091','  91000003',1,'091','091001',0,0,'0',3,75.00,'0',18,'5102',75.00,'000','2026-11-10 09:30:00'),"
    " ('091','  91000004',1,'091','091001',0,0,'0',1,25.00,'0',18,'5102',25.00,'000','2026-11-10 10:00:00')",
    // The printer and its Z reduction of 10/11/2026.
    "INSERT INTO TD_ECF (CODTAB, NUMECF, ECFATI, FILECF, CODORI, SERECF) VALUES (9101,'001','T','091','001','BE091234567890')",
    "INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, NUMSER, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, VLR_GT, CODSER, CNT_RO)"
    " VALUES ('091','001','2026-11-10','CANC','O','BE091234567890',45,4503,25.00,0,12345.67,'CF',1),"
    " ('091','001','2026-11-10','1800','M','BE091234567890',45,4503,18.00,100.00,12345.67,'CF',1),"
    " ('091','001','2026-11-10','SUBS','O','BE091234567890',45,4503,5.50,0,12345.67,'CF',1),"
    " ('091','001','2026-11-10','ACRE','O','BE091234567890',45,4503,2.00,0,12345.67,'CF',1),"
    " ('091','001','2026-11-10','DESC','O','BE091234567890',45,4503,0,0,12345.67,'CF',1)",
    "INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, CNT_RO, CUPINI, INTERV) VALUES ('091','001','2026-11-10',1,4501,1)"
    " ON CONFLICT (CODFIL, NUMECF, DATOPE, CNT_RO) DO UPDATE SET CUPINI = 4501, INTERV = 1",
    // The purchase, the freight document and the purchase of the SC branch from RS.
    "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ,"
    " VLRTOT, CODCFO, UFNOTA, TIPPAR, BASFRE, ICMFRE, SUBSTT) VALUES"
    " ('091','  91000001','091','  9102','S9',NULL,'     7788','C','Q','2026-11-03','2026-11-03',1000,1000,91102,'PR','F',NULL,NULL,0),"
    " ('091','  91000002','091','  9103','T9',NULL,'      555','C','Q','2026-11-04','2026-11-04',80,80,91353,'PR','T',80,9.60,0),"
    " ('092','  92000001','091','  9104','S9',NULL,'     9001','C','Q','2026-11-06','2026-11-06',500,500,92102,'RS','F',NULL,NULL,0)",
    "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, ICMITEDIF,"
    " BASICMDIF, VLRICMDIF, CODCFO, ICMTIP, IPIITE, CODCSTDIF) VALUES"
    " ('091','  91000001',1,'091','091001',0,0,'0',100,1000.00,12,1000.00,120.00,91102,'0',0,'000'),"
    " ('092','  92000001',1,'091','091002',0,0,'0',50,500.00,12,500.00,60.00,92102,'0',0,'000')",
};

// Runs the statements one by one on the caller's connection and opens no transaction itself. Most
// of them are plain INSERTs with fixed keys, so load the scenario once per database; a second call
// would try to insert the same documents again.
inline void CriaCenario(TZConnection* c)
{
    // Array order is execution order, which the series statements rely on.
    for (const char* sql : Cenario)
        c->ExecSQL(QString::fromUtf8(sql));
}

// Returns options for a full November run of one branch, as the golden file of 091 expects. It
// hands back a value, so a test can alter its own copy before building the writer: the Santa
// Catarina test switches off all but the purchases, and the refused connection test replaces the
// password. Fields not assigned here keep what TOpcoesSintegra gives them.
inline TOpcoesSintegra Opcoes(const QString& banco, const QString& filial, const QString& arquivo)
{
    // Host, port and login come from the test configuration, while the database name is passed in
    // because the caller knows which one holds the scenario.
    const auto& cfg = ZVTestConfig::Get();
    TOpcoesSintegra o;
    o.filial = filial;
    o.usuario = cfg.owner;
    o.senha = cfg.ownerPassword;
    o.banco = banco;
    // Server and port travel in a single string, host first, joined by a colon.
    o.servidor = QStringLiteral("%1:%2").arg(cfg.host).arg(cfg.port);
    // The period covers the whole month; the scenario's documents run from the 3rd to the 10th, so
    // none falls outside it.
    o.inicio = QDate(2026, 11, 1);
    o.fim = QDate(2026, 11, 30);
    o.arquivo = arquivo;
    o.vendas = o.compras = o.fretes = true;
    // The same four optional records are ticked in the dialog test, which compares its output with
    // the same golden file; keep the two in step.
    o.reg54 = o.reg60I = o.reg60D = o.reg60R = true;
    return o;
}

// Reads the bytes untouched: without the Text flag, Qt leaves each CR LF as it is, which the
// comparison and the line length check depend on.
inline QByteArray LeArquivo(const QString& nome)
{
    QFile f(nome);
    // A file that cannot be opened gives an empty array, the same result as an empty file, so a
    // test that must tell them apart needs a check of its own.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace ZVSintegraTeste
