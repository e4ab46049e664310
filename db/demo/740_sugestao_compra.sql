-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Purchase suggestion: four grocery products of the supplier 001/   401 with stock in the
-- three branches (003 is the depot of 002), a year of daily sales, stock below the
-- minimum in the head office, an open order and an open special order, and a tracking
-- signal out of range. 074004 is deactivated.
UPDATE ZV_CFG SET GIRO_ESTOQUE = 'Q', TIPDIA_VDU_PP = 'C';
UPDATE ZV_IDF SET CODDEP = '001';
UPDATE TD_FIL SET CODDEP = '003' WHERE CODFIL = '002';

-- A grocery classification and the ICMS and IPI rates of the grocery products.
INSERT INTO ZV_CLA (CODFIL, SEQUEN, DESCLA, CODEXT, SIGNAT) VALUES
    ('001', '        74', 'MERCEARIA SECA', 'EXT-G', 0)
ON CONFLICT DO NOTHING;
SELECT setval('SQCLA', GREATEST((SELECT COALESCE(MAX(CAST(TRIM(SEQUEN) AS BIGINT)), 0) FROM ZV_CLA), 1));
INSERT INTO TD_ICM (CODTAB, RESICM, ICMATI) VALUES (74, '17%', 'T') ON CONFLICT DO NOTHING;
INSERT INTO TD_IPI (CODTAB, RESIPI, IPIATI) VALUES (74, '4%', 'T') ON CONFLICT DO NOTHING;

INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES
    ('001', '   401', 1, 'AROMA DO CAMPO', 'M'),
    ('001', '   402', 1, 'DOCE VIDA', 'M');

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, DECIMA,
                    DEPART, CLASS1, CLASS3, FILMAR, CODMAR, ITEMAR, TIPMAR, CODNIV, RESIPI, FILCLA, SEQCLA, ENTREG,
                    ATU_EM, DATCAD) VALUES
    ('001', '074001', 'CAFE TORRADO 500G', 'CAFE TORRADO', '500G', 'CF5', '0', 1, 'UN', 'CX', 10, 'F',
     1, 1, 1, '001', '   401', 1, 'M', 1, 74, '001', '        74', 'F', AGORA(), AGORA()),
    ('001', '074002', 'ACUCAR CRISTAL 1KG', 'ACUCAR CRISTAL', '1KG', 'AC1', '0', 1, 'UN', 'UN', 1, 'F',
     1, 1, 2, '001', '   402', 1, 'M', 2, 1, '001', '        74', 'F', AGORA(), AGORA()),
    ('001', '074003', 'OLEO DE SOJA 900ML', 'OLEO DE SOJA', '900ML', 'OS9', '0', 1, 'UN', 'UN', 1, 'F',
     1, 2, 3, '001', '   401', 1, 'M', 1, 2, '001', '        74', 'T', AGORA(), AGORA()),
    ('001', '074004', 'FILTRO DE PAPEL 103', 'FILTRO DE PAPEL', '103', 'FP1', '0', -1, 'UN', 'UN', 1, 'F',
     2, 1, 1, '001', '   401', 1, 'M', 1, 1, '001', '        74', 'F', AGORA(), AGORA());

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB,
                    CUSREP, PRECOM, DATCOM, QTDCOM, ICMCOM, IPICOM, QTDEMB, GRAABC, GRAXYZ, FORLIN, MINQTD, PTOQTD) VALUES
    ('001', '074001', 0, 0, 'CF5', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 11.00, 95.00, CURRENT_DATE - 40, 10, 171.00, 47.50, 10, 'A', 'X', 'F', 10, 15),
    ('001', '074002', 0, 0, 'AC1', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 3.20, 3.10, CURRENT_DATE - 20, 100, 37.20, 0, 1, 'B', 'Y', 'F', 20, 30),
    ('001', '074003', 0, 0, 'OS9', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 6.50, 6.40, CURRENT_DATE - 25, 60, 46.08, 0, 1, 'C', 'Z', 'F', 5, 8),
    ('001', '074004', 0, 0, 'FP1', '001', -1, 'T', 'UNICA', 'UNICO', 1, 1, 4.00, 3.90, CURRENT_DATE - 90, 20, 0, 0, 1, 'C', 'Z', 'F', 5, 8);

INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV)
SELECT '001', C.CODMAT, 0, 0, '001', T.CODPRE, C.PRECO * CASE T.CODPRE WHEN 1 THEN 1 ELSE 0.9 END
  FROM (VALUES ('074001', 16.90), ('074002', 4.99), ('074003', 8.49), ('074004', 5.90)) C (CODMAT, PRECO)
 CROSS JOIN (VALUES (1), (2)) T (CODPRE);

INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM)
SELECT '001', C.CODMAT, U.ESTADO, '0', C.RESICM
  FROM (VALUES ('074001', 74), ('074002', 1), ('074003', 1), ('074004', 1)) C (CODMAT, RESICM)
 CROSS JOIN (VALUES ('SP'), ('PR')) U (ESTADO);

INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, ORDPED, MEDENT, DP_ENT)
SELECT '001', C.CODMAT, 0, 0, '001', '   401', 'F', C.ORDPED, 10, 2
  FROM (VALUES ('074001', 1), ('074002', 2), ('074003', 3), ('074004', 4)) C (CODMAT, ORDPED);

-- Balances (sub-stock 0): the head office below its minimum, branch 002 above it, the
-- depot 003 with stock for the distribution.
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, QTDMIN, PTOPED, QTDMAX, QTDREP, FAZCMP)
SELECT B.CODFIL, '001', C.CODMAT, 0, 0, 0, B.QTDEST, 0, B.QTDMIN, B.PTOPED, B.QTDMAX, 10, 'T'
  FROM (VALUES ('074001'), ('074002'), ('074003'), ('074004')) C (CODMAT)
 CROSS JOIN (VALUES ('001', 4, 20, 30, 120), ('002', 60, 10, 15, 80), ('003', 300, 0, 0, 0)) B (CODFIL, QTDEST, QTDMIN, PTOPED, QTDMAX)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE
   SET QTDEST = EXCLUDED.QTDEST, RESERV = EXCLUDED.RESERV, QTDMIN = EXCLUDED.QTDMIN, PTOPED = EXCLUDED.PTOPED,
       QTDMAX = EXCLUDED.QTDMAX, QTDREP = EXCLUDED.QTDREP, FAZCMP = 'T';

-- A year of sales: every day up to yesterday, by product and branch.
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDVEN, QTDOUT)
SELECT B.CODFIL, '001', C.CODMAT, 0, 0, 0, D::date, C.BASE * B.PESO + (extract(day FROM D)::int % 3), 0
  FROM generate_series(CURRENT_DATE - 365, CURRENT_DATE - 1, interval '1 day') D
 CROSS JOIN (VALUES ('074001', 2), ('074002', 6), ('074003', 3), ('074004', 1)) C (CODMAT, BASE)
 CROSS JOIN (VALUES ('001', 2), ('002', 1)) B (CODFIL, PESO)
ON CONFLICT DO NOTHING;

-- An open order of branch 002 with sugar, and an open special order of coffee in 001. The
-- order was placed before the current month, out of the order searches' default period.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, OUTTAX,
                    VLRBON, DESCON, VLRFRE, VLRLIQ, DATPED, DATENT, ATU_EM)
VALUES ('002', '     301', 'A', 'F', '001', '   401', '001', '     1', 0, 50, 155, 0, 0, 0, 0, 155,
        CURRENT_DATE - 40, CURRENT_DATE + 7, AGORA());
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, VALCON,
                    QTDITE, QTDCAN, QTDENT, VLRUNI, VLRITE, FILENT, CODMUL, SEQUEN, ATU_EM)
VALUES ('002', '     301', 1, 1, '001', '074002', 0, 0, 'AC1', 'A', 50, 1, 50, 0, 0, 3.10, 155, '002', 0, '      3011', AGORA());
INSERT INTO ZV_IVEXIPE (CODFIL, SEQUEN, FILIVE, SEQIVE, NUMIVE, FILPED, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR,
                        CODTAM, QTDENC, FLGEST, ATU_EM)
VALUES ('001', '      7401', '001', '      7401', 1, '001', 'C', '     101', 1, '001', '074001', 0, 0, 3, 'A', AGORA());

-- A sale of coffee yesterday (sales window, number of sales, sold since).
INSERT INTO ZV_VEN (CODFIL, SEQUEN, DATHOR) VALUES ('001', '      7402', CURRENT_DATE - 1 + TIME '10:30');
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VEN_DATHOR, SITMOV) VALUES
    ('001', '      7402', 1, '001', '074001', 0, 0, 2, CURRENT_DATE - 1 + TIME '10:30', 'N');

-- The tracking signal of last month: coffee out of the -4 to 4 range.
INSERT INTO TR_SUG (CODLOJ, FILMAT, CODMAT, CODCOR, CODTAM, ANO_MES, TRASIG, FLGEST) VALUES
    ('001', '001', '074001', 0, 0, to_char(CURRENT_DATE - interval '1 month', 'YYYY/MM'), 5.5, 'F'),
    ('001', '001', '074002', 0, 0, to_char(CURRENT_DATE - interval '1 month', 'YYYY/MM'), 1.2, 'F');
