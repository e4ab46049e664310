-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- NF-e import: a branch whose CNPJ is typed with punctuation (in the Simples Nacional,
-- presumed profit), a supplier known by its own CNPJ, a supplier known only by the CNPJ
-- of one of its addresses, and a customer in the Simples Nacional.
UPDATE TD_FIL SET CGCFIL = '12.345.678/0001-95' WHERE CODFIL = '003' AND CGCFIL IS NULL;
UPDATE TD_FIL SET REGTRI = 'S', TIPLUC = 'P' WHERE CODFIL = '003' AND REGTRI IS NULL;

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIMPLE) VALUES
    ('001', '   401', 'DISTRIBUIDORA', 'ALFA LTDA', '61000523000122', 'F'),
    ('001', '   402', 'INDUSTRIA', 'BETA S/A', '81828384000137', 'F'),
    ('001', '   403', 'MERCADO', 'GAMA ME', '81828384000218', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES
    ('001', '   401', 'F'),
    ('001', '   402', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC) VALUES
    ('001', '   402', '001', 2, '71020304000169')
ON CONFLICT DO NOTHING;
