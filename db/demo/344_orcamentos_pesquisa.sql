-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo budgets for the budget search (March 2026): 1001 a DAV of JOAO awaiting credit
-- approval, in block 123, with a polo shirt and a loose printed T-shirt; 1002 a DAV-OS of
-- MARIANA approved (reason 1), budget only, with plates and km and an air-conditioner
-- installation whose task is under way; 1003 a cancelled pre-sale refused (reason 2) with
-- reserve R-77; 1004 a sold DAV of branch 002; 1005 a DAV awaiting approval, budget only,
-- whose only item is cancelled.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('ORC', 'TIPENT', 1, 1, '1', '01', 'Retira na loja'),
    ('ORC', 'TIPENT', 6, 6, '6', '06', 'Não Entrega (Apenas Orçamento)'),
    ('IOR', 'FLGEST', 3, 3, 'C', '03', 'Cancelado')
ON CONFLICT DO NOTHING;
INSERT INTO TD_APR (CODTAB, DESAPR, APROVA) VALUES
    (1, 'Cliente com crédito', 'A'),
    (2, 'Restrição cadastral', 'R'),
    (3, 'Limite aprovado pela gerência', 'A')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FILVEN, CODVEN, PED_EM, DATENT, VLRTOT, PLACAS, QTD_KM,
                    TIPENT, FLGEST, FLGBON, APRCLI, PREDAV, NUMBLO, NUMRES, APROVA, CHVAPR) VALUES
    ('001', 'O', '1001', '001', '     7', '001', '  1', '2026-03-02 10:00:00', '2026-03-10', 150.00, NULL, NULL,
     '1', 'A', 'F', 'A', 'D', '00000123', NULL, 'E', NULL),
    ('001', 'S', '1002', '001', '    11', '001', '  2', '2026-03-03 11:00:00', NULL, 480.00, 'ABC1D23', 45000,
     '6', 'A', 'F', '1', 'D', NULL, NULL, 'A', 1),
    ('001', 'P', '1003', '001', '     7', '001', '  2', '2026-03-03 15:30:00', NULL, 89.90, NULL, NULL,
     '1', 'C', 'F', 'A', 'P', NULL, 'R-77', 'R', 2),
    ('002', 'O', '1004', '001', '    11', '001', '  1', '2026-03-04 09:00:00', NULL, 59.90, NULL, NULL,
     '1', 'E', 'F', '1', 'D', NULL, NULL, 'A', 3),
    ('001', 'O', '1005', '001', '     7', '001', '  1', '2026-03-05 16:00:00', NULL, 39.90, NULL, NULL,
     '6', 'A', 'F', 'A', 'D', NULL, NULL, 'E', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, FILMAT, CODMAT, CODCOR, CODTAM, VLRITE, FLGEST) VALUES
    ('001', 'O', '1001', 1, 1, '001', '005001', 1, 1, 59.90, 'A'),
    ('001', 'O', '1001', 2, 2, '001', '005002', 0, 0, 90.10, 'A'),
    ('001', 'S', '1002', 1, 1, '001', '005004', 0, 0, 480.00, 'A'),
    ('001', 'P', '1003', 1, 1, '001', '005002', 0, 0, 89.90, 'A'),
    ('002', 'O', '1004', 1, 1, '001', '005001', 1, 1, 59.90, 'T'),
    ('001', 'O', '1005', 1, 1, '001', '005002', 0, 0, 39.90, 'C')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_TIN (CODFIL, SEQUEN, DESMAT, ESPMAT) VALUES ('001', '         1', 'CAMISETA', 'ESTAMPA PERSONALIZADA')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_BSC (CODFIL, SEQUEN, FILPED, TIPPED, NUMPED, ITEPED, FILTIN, SEQTIN, FLGEST) VALUES
    ('001', '         1', '001', 'O', '1001', 2, '001', '         1', 'A'),
    ('001', '         2', '001', 'O', '1001', 1, '001', '         1', 'C')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_WOR (CODFIL, SEQUEN, DESTAR, MODELO, FILPED, TIPPED, NUMPED, ITEPED, FLGSIT) VALUES
    ('001', 901, 'Instalar o split', 'F', '001', 'S', '1002', 1, 2)
ON CONFLICT DO NOTHING;
