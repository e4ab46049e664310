-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Promotions of the demo company. Besides the label demo's coffee (in force, without branch)
-- and beans (expired, branch 001), the floor tile's box PC800-CX, a product sold by lot, gets a wholesale price, a promotion of
-- branch 001 on its active lot T-100 and one of a suspended payment plan. The deactivated
-- price table is "Tabela antiga".

-- The label demo's promotions were once stamped with an unpadded user code.
UPDATE ZV_CPM SET CODUSU = '  1' WHERE FILUSU = '001' AND CODUSU = '1' AND PRECOP IN (10.99, 7.00);

-- A suspended payment plan.
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, NOMPGT, APLICA, PROPOR, RENEGO, SIGNAT) VALUES
    ('001', '005', 'Cartão suspenso', 'SUSPENSO', 'Cartão suspenso', 0, 'F', 'F', -1)
ON CONFLICT DO NOTHING;

-- The floor tile is sold by lot, the box at 89.90 in the wholesale table of the Centro store.
UPDATE ZV_PRO SET USALOT = 'T' WHERE FILMAT = '001' AND CODMAT = '005020';
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '005020', 0, 1, '001', 871, 89.90)
ON CONFLICT DO NOTHING;

-- Lot T-100 of supplier 001/     8 in promotion in branch 001 for thirty days.
INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, PRECOP, DATINI, DATVAL, FILUSU, CODUSU, FILPRO, FILLOT, SEQLOT)
SELECT '001', PRE.FILPRE, PRE.SEQUEN, 79.90, CURRENT_DATE - 2, CURRENT_DATE + 30, '001', '  1', '001', '001', '      9011'
  FROM ZV_PRE PRE WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '005020' AND PRE.CODCOR = 0 AND PRE.CODTAM = 1
   AND PRE.FILPRE = '001' AND PRE.CODPRE = 871
   AND NOT EXISTS (SELECT 1 FROM ZV_CPM C WHERE C.FILPRE = PRE.FILPRE AND C.SEQPRE = PRE.SEQUEN AND C.SEQLOT = '      9011');

-- The box paid with the suspended plan, without branch.
INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, FILPGT, CODPGT, PRECOP, DATINI, DATVAL, FILUSU, CODUSU, FILPRO)
SELECT '001', PRE.FILPRE, PRE.SEQUEN, '001', '005', 84.90, CURRENT_DATE - 2, CURRENT_DATE + 15, '001', '  1', NULL
  FROM ZV_PRE PRE WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '005020' AND PRE.CODCOR = 0 AND PRE.CODTAM = 1
   AND PRE.FILPRE = '001' AND PRE.CODPRE = 871
   AND NOT EXISTS (SELECT 1 FROM ZV_CPM C WHERE C.FILPRE = PRE.FILPRE AND C.SEQPRE = PRE.SEQUEN
                      AND C.FILPGT = '001' AND C.CODPGT = '005');
