-- Electronic orders and monthly budgets of the demo company: the supplier 001/     8 takes
-- electronic orders (its authorised order 104 can be generated), with the branch 001's code
-- at the supplier and an FTP server on this machine (port 2121; start one to try the upload);
-- the buyers GERENTE and CAIXA have monthly limits, and order 107 is GERENTE's, so the month
-- of the demo orders shows two buyers.
UPDATE ZV_CLI SET PEDELE = 'T', USAREF = 'F' WHERE FILCLI = '001' AND CODCLI = '     8';
INSERT INTO ZV_CLIXFIL (FILCLI, CODCLI, CODFIL, MEUCOD, ENDFTP, USUFTP, SENFTP, MASPED)
VALUES ('001', '     8', '001', '4521', '127.0.0.1:2121', 'tarvix', 'pedidos-demo', 'pedidos')
ON CONFLICT (FILCLI, CODCLI, CODFIL) DO UPDATE
   SET MEUCOD = EXCLUDED.MEUCOD, ENDFTP = EXCLUDED.ENDFTP, USUFTP = EXCLUDED.USUFTP, SENFTP = EXCLUDED.SENFTP,
       MASPED = EXCLUDED.MASPED;
UPDATE ZV_USU SET LIMCOM = 5000 WHERE FILUSU = '001' AND CODUSU = '  1';
UPDATE ZV_USU SET LIMCOM = 100 WHERE FILUSU = '001' AND CODUSU = '  2';
UPDATE ZV_PED SET FILUSU = '001', CODUSU = '  1' WHERE CODFIL = '001' AND NUMPED = '     107';
