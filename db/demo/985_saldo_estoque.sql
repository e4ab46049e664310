-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The stock balance window: a tank top in two sizes (grade product, base reference
-- SLDEST-REG; the M size also sold by barcode 7890000107029) with balances in two branches
-- and two stock kinds, a storage location, movement summaries of past days, a retail price,
-- promotions (one in force, one expired, one still to come, one in a deactivated price
-- table) and purchase orders (open, authorised, received); a pen without grade found by its
-- base reference SLDEST-CAN; a pencil sold by the unit and by the box of 12 whose balance is
-- kept in units (the box size shows the units divided by 12); and a kit of two tank tops.
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES
    (985, 'Tamanho regata', NULL, 'T'),
    (986, 'Embalagem lapis', 98511, 'T');
INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, NOMITE, FATCON) VALUES
    (985, 'P', '98501', 1, 'P', NULL),
    (985, 'M', '98502', 2, 'M', NULL),
    (986, 'Unidade', '98511', 1, 'UN', 1),
    (986, 'Caixa 12', '98512', 2, 'CX 12', 12);
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES
    (985, 'Grade regata', 'T', 1, 985),
    (986, 'Grade lapis', 'T', 1, 986);

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, USALOT,
                    VALEST, CODGRA, CLASS1, DEPART) VALUES
    ('001', '010701', 'REGATA BASICA', 'SLDEST-REG', 'REGATA BASICA', 'GOLA REDONDA', '0', 'T', 1, 0, 'UN', 'F', 'T', 985, 1, NULL),
    ('001', '010702', 'CANETA AZUL', 'SLDEST-CAN', 'CANETA', 'AZUL', '0', 'T', 1, 0, 'UN', 'F', 'T', NULL, NULL, NULL),
    ('001', '010703', 'LAPIS PRETO', 'SLDEST-LAP', 'LAPIS', 'PRETO', '0', 'T', 1, 0, 'UN', 'F', 'T', 986, NULL, NULL),
    ('001', '010704', 'KIT REGATAS', 'SLDEST-KIT', 'KIT', 'DUAS REGATAS P', '0', 'T', 1, 0, 'UN', 'F', 'T', NULL, NULL, NULL);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, LOCALI) VALUES
    ('001', '010701', 1, 98501, 'SLDEST-REG-P', '001', 1, 'BRANCA', 'P', 'GONDOLA 3'),
    ('001', '010701', 1, 98502, 'SLDEST-REG-M', '001', 1, 'BRANCA', 'M', NULL),
    ('001', '010702', 0, 0, 'SLDEST-CAN-UN', '001', 1, 'UNICA', 'UNICO', NULL),
    ('001', '010703', 1, 98511, 'SLDEST-LAP-UN', '001', 1, 'PRETO', 'UN', NULL),
    ('001', '010703', 1, 98512, 'SLDEST-LAP-CX', '001', 1, 'PRETO', 'CX 12', NULL),
    ('001', '010704', 0, 0, 'SLDEST-KIT', '001', 1, 'UNICA', 'UNICO', NULL);
INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN, CODFIL) VALUES
    ('001', '010701', 1, 98502, '7890000107029', '001');
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES
    ('001', '010704', 0, 0, '001', '010701', 1, 98501, 2);

-- Balances of today.
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, LOCAL1, LOCAL2) VALUES
    ('001', '001', '010701', 1, 98501, 0, 20, 3, 'A-01', 'B-07'),
    ('001', '001', '010701', 1, 98501, 1, 5, 0, NULL, NULL),
    ('002', '001', '010701', 1, 98501, 0, 8, 1, NULL, NULL),
    ('001', '001', '010701', 1, 98502, 0, 4, 0, NULL, NULL),
    ('001', '001', '010702', 0, 0, 0, 50, 0, NULL, NULL),
    ('001', '001', '010703', 1, 98511, 0, 120, 24, NULL, NULL),
    ('001', '001', '010704', 0, 0, 0, 0, 1, NULL, NULL)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL)
DO UPDATE SET QTDEST = EXCLUDED.QTDEST, RESERV = EXCLUDED.RESERV, LOCAL1 = EXCLUDED.LOCAL1, LOCAL2 = EXCLUDED.LOCAL2;

-- Movement summaries: the P size held 25 from ten days ago, 20 since three days ago.
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS) VALUES
    ('001', '001', '010701', 1, 98501, 0, CURRENT_DATE - 10, 10, 0, 15, 0, 0),
    ('001', '001', '010701', 1, 98501, 0, CURRENT_DATE - 3, 25, 5, 0, 0, 0),
    ('001', '001', '010701', 1, 98501, 1, CURRENT_DATE - 3, 0, 0, 0, 5, 0),
    ('002', '001', '010701', 1, 98501, 0, CURRENT_DATE - 7, 6, 0, 2, 0, 0);

-- Retail prices (the configuration's table) and a price in the deactivated table 3.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '010701', 1, 98501, '001', 1, 39.90),
    ('001', '010701', 1, 98501, '001', 3, 29.90),
    ('001', '010701', 1, 98502, '001', 1, 41.50),
    ('001', '010702', 0, 0, '001', 1, 2.90),
    ('001', '010703', 1, 98511, '001', 1, 1.50),
    ('001', '010703', 1, 98512, '001', 1, 15.00),
    ('001', '010704', 0, 0, '001', 1, 75.00)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, FILPGT, CODPGT, PRECOP, DATINI, DATVAL, FILPRO)
SELECT '001', PRE.FILPRE, PRE.SEQUEN, P.FILPGT, P.CODPGT, P.PRECOP, P.DATINI, P.DATVAL, P.FILPRO
  FROM ZV_PRE PRE
 INNER JOIN (VALUES (1, NULL, NULL, 34.90, CURRENT_DATE - 2, CURRENT_DATE + 5, '001'),
                    (1, '001', '001', 36.00, NULL, CURRENT_DATE + 1, '002'),
                    (1, NULL, NULL, 32.90, CURRENT_DATE - 20, CURRENT_DATE - 1, '001'),
                    (1, NULL, NULL, 29.90, CURRENT_DATE + 3, CURRENT_DATE + 9, '001'),
                    (3, NULL, NULL, 19.90, CURRENT_DATE - 2, CURRENT_DATE + 5, '001'))
       AS P (CODPRE, FILPGT, CODPGT, PRECOP, DATINI, DATVAL, FILPRO)
    ON P.CODPRE = PRE.CODPRE
 WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '010701' AND PRE.CODCOR = 1 AND PRE.CODTAM = 98501;

-- Purchase orders of the P size: open, authorised, received (not expected any more); placed
-- before this month, so the order searches of the month do not meet them.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, FILFOR, CODFOR, DATPED, DATENT) VALUES
    ('001', '      91', 'A', '001', '   402', date_trunc('month', CURRENT_DATE) - INTERVAL '10 days', CURRENT_DATE + 10),
    ('002', '      92', '2', '001', '   402', date_trunc('month', CURRENT_DATE) - INTERVAL '9 days', CURRENT_DATE + 6),
    ('001', '      93', 'E', '001', '   402', date_trunc('month', CURRENT_DATE) - INTERVAL '40 days', CURRENT_DATE - 20);
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, FLGEST) VALUES
    ('001', '      91', 1, '001', '010701', 1, 98501, 12, 'A'),
    ('002', '      92', 1, '001', '010701', 1, 98501, 6, 'A'),
    ('001', '      93', 1, '001', '010701', 1, 98501, 9, 'E');

-- The kit carries a kit number, so a new count leaves it out (its stock is its components').
UPDATE ZV_PRO SET NUMITE = 1 WHERE FILMAT = '001' AND CODMAT = '010704';
