-- Electronic orders and monthly budgets of the demo company: the supplier 001/    13 takes
-- electronic orders, with branch 001's code at the supplier and an FTP server on this machine
-- (port 2121; start one to try the upload).
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, PEDELE, USAREF)
VALUES ('001', '    13', 'ELETROPECAS DISTRIBUIDORA', 'PEDIDOS', '11444777000180', 0, 'T', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '    13', 'F') ON CONFLICT DO NOTHING;
INSERT INTO ZV_CLIXFIL (FILCLI, CODCLI, CODFIL, MEUCOD, ENDFTP, USUFTP, SENFTP, MASPED)
VALUES ('001', '    13', '001', '4521', '127.0.0.1:2121', 'tarvix', 'pedidos-demo', 'pedidos')
ON CONFLICT (FILCLI, CODCLI, CODFIL) DO NOTHING;
