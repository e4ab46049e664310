-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The registration title, the billing account of the pre-billing; the equipment menu shown.
UPDATE ZV_CFG SET NOMNUMREG = 'Registro', NOMNUMSER = 'Número de Série', CC_WORKFLOW = 1;

-- JOAO's equipment as a tree at his address (the spare main board inside the notebook);
-- D'AVILA, with two addresses, has his computer at the first one.
UPDATE ZV_EQP SET FILEND = '001', NUMEND = 1, SIGNAT = 1 WHERE CODCLI = '     7' AND SEQUEN IN ('         1', '         3');
UPDATE ZV_EQP SET FILEND = '001', NUMEND = 1, SIGNAT = 1, FILEQP = '001', SEQEQP = '         1'
 WHERE CODCLI = '     7' AND SEQUEN = '         2';
UPDATE ZV_EQP SET FILEND = '001', NUMEND = 1, SIGNAT = -1 WHERE CODCLI = '     7' AND SEQUEN = '         4';
UPDATE ZV_EQP SET FILEND = '001', NUMEND = 1, SIGNAT = 1 WHERE CODCLI = '     8';
UPDATE ZV_EQP SET FILMAR = '001', CODMAR = '     9', ITEMAR = 1 WHERE SEQUEN = '         1';
INSERT INTO ZV_PXC (NOMTAB, CHAVE, SERIE, ULTCOD)
VALUES ('ZV_EQP', '001', ' ', 5) ON CONFLICT (NOMTAB, CHAVE, SERIE) DO UPDATE SET ULTCOD = GREATEST(ZV_PXC.ULTCOD, 5);

-- JOAO's contracts: a maintenance contract billed last month with an item on the
-- notebook and a coverage, a rental never billed, and a cancelled one.
INSERT INTO ZV_CTT (CODFIL, SEQUEN, CONTRA, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, FILREG, SEQREG, DATCAD,
                    DATINI, DATFIM, DATFAT, PRIVEN, VLRMES, PERIOD, CARENC, TIPCTT, CODHOM, FLGEST, CTTPRO, PARTOT,
                    PARFAT, QTDFAT, QTDLAN, COMISS, FILUSU, CODUSU)
VALUES ('001', '         1', 'CT-0001', '001', '     7', '001', '005004', 0, 0, '001', '     7',
        date_trunc('month', now()) - INTERVAL '6 months', date_trunc('month', now()) - INTERVAL '6 months',
        date_trunc('month', now()) + INTERVAL '18 months', date_trunc('month', now()) - INTERVAL '1 month' + INTERVAL '9 days',
        date_trunc('month', now()) - INTERVAL '5 months', 150.0000, 1, 30, 'M', NULL, 'R', 'T', 24, 5, 5, 24, 0, '001', '  1'),
       ('001', '         2', NULL, '001', '     7', '001', '005001', 1, 2, '001', '     7',
        date_trunc('day', now()) - INTERVAL '60 days', date_trunc('day', now()) - INTERVAL '60 days',
        date_trunc('day', now()) + INTERVAL '300 days', NULL, date_trunc('day', now()) - INTERVAL '30 days',
        89.9000, 1, 30, 'L', NULL, 'R', 'T', 0, 0, 0, 0, 0, '001', '  1'),
       ('001', '         3', 'CT-0003', '001', '     7', '001', '005002', 0, 0, '001', '     7',
        DATE '2025-01-10', DATE '2025-01-10', DATE '2026-01-10', DATE '2025-06-10', DATE '2025-02-10',
        40.0000, 1, 30, 'M', NULL, 'C', 'T', 12, 5, 5, 12, 0, '001', '  1')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ICT (CODFIL, SEQUEN, NUMITE, CTTPRO, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, FILEQP, SEQEQP)
VALUES ('001', '         1', 1, 'F', '001', '005004', 0, 0, '1', '001', '         1')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCT (FILCTT, SEQCTT, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM)
VALUES ('001', '         1', 1, '001', '005005', 0, 0)
ON CONFLICT DO NOTHING;
SELECT setval('SQCTT', GREATEST((SELECT MAX(CAST(TRIM(SEQUEN) AS INTEGER)) FROM ZV_CTT), 1));
UPDATE ZV_CFG SET TIPSOFT = 'T';
