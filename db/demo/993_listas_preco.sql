-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The demo company's price lists as their register shows them: the retail list (the default
-- table), the wholesale list (the configured wholesale table, 30/60 plan, first category), the
-- Centro store's wholesale list (its destination and checkout branch, the "Loja" business
-- unit) and the old deactivated list, of any purpose, for São Paulo.
UPDATE ZV_TPR SET VAREJO = 0, DATMIN = TIMESTAMP '2024-01-01 00:00:00', DATMAX = TIMESTAMP '2099-12-31 00:00:00',
                  MULTIP = 1, PERLUC = 30, TOTQTD = 'F'
 WHERE CODFIL = '001' AND CODPRE = 1;
UPDATE ZV_TPR SET VAREJO = 1, DATMIN = TIMESTAMP '2024-01-01 00:00:00', DATMAX = TIMESTAMP '2099-12-31 00:00:00',
                  MULTIP = 1, PERLUC = 15, FILPGT = '001', CODPGT = '002', CATEG1 = 1, TOTQTD = 'T'
 WHERE CODFIL = '001' AND CODPRE = 2;
UPDATE ZV_TPR SET DATMIN = TIMESTAMP '2024-01-01 00:00:00', DATMAX = TIMESTAMP '2099-12-31 00:00:00',
                  MULTIP = 0.95, PERLUC = 12, CODCTR = 1, FIL_CK = '002', TOTQTD = 'F'
 WHERE CODFIL = '001' AND CODPRE = 871;
UPDATE ZV_TPR SET VAREJO = 2, DATMIN = TIMESTAMP '2020-01-01 00:00:00', DATMAX = TIMESTAMP '2023-12-31 00:00:00',
                  MULTIP = 1.1, ESTADO = 'SP', TOTQTD = 'F'
 WHERE CODFIL = '001' AND CODPRE = 3;

-- The wholesale table whose prices a new wholesale list takes.
UPDATE ZV_CFG SET FILPRE_ATC = '001', CODPRE_ATC = 2;
