-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Programmed prices in the demo company: three grocery items, each priced in several tables,
-- and prices programmed by two users, waiting to be reviewed and applied.
--   REA-CAFE    001/098401 ground coffee: retail 18,90, wholesale 16,50, old table 17,00;
--   REA-ACHOC   001/098402 chocolate drink: retail 9,99, wholesale 2,10 in dollars;
--   REA-DETERG  001/098403 detergent: retail 2,49, wholesale 2,19 (an inactive price).
-- GERENTE (001/1) programmed 10 % on the retail table this morning (one row per item);
-- CAIXA (001/2) programmed the detergent's wholesale price by hand, active again.
BEGIN;
SELECT set_config('zv.usuario', '001  1', true);

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, QTDMUL, UNIDAD) VALUES
    ('001', '098401', 'PO DE CAFE', 'PO DE CAFE TORRADO', '500 G', '0', 1, 1, 'UN'),
    ('001', '098402', 'ACHOCOLATADO', 'ACHOCOLATADO EM PO', '400 G', '0', 1, 1, 'UN'),
    ('001', '098403', 'DETERGENTE', 'DETERGENTE NEUTRO', '500 ML', '0', 1, 1, 'UN')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES
    ('001', '098401', 0, 0, 'REA-CAFE', '001', 1, 'UNICA', 'UNICO'),
    ('001', '098402', 0, 0, 'REA-ACHOC', '001', 1, 'UNICA', 'UNICO'),
    ('001', '098403', 0, 0, 'REA-DETERG', '001', 1, 'UNICA', 'UNICO')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP)
SELECT V.* FROM (VALUES
    ('001', '098401', 0, 0, '001', 1, 18.90, 1, 'T', 1),
    ('001', '098401', 0, 0, '001', 2, 16.50, 1, 'T', 1),
    ('001', '098401', 0, 0, '001', 3, 17.00, 1, 'T', 1),
    ('001', '098402', 0, 0, '001', 1, 9.99, 1, 'T', 1),
    ('001', '098402', 0, 0, '001', 2, 2.10, 2, 'T', 1),
    ('001', '098403', 0, 0, '001', 1, 2.49, 1, 'T', 1),
    ('001', '098403', 0, 0, '001', 2, 2.19, 1, 'F', 1))
    AS V (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_PRE P WHERE P.FILMAT = V.FILMAT AND P.CODMAT = V.CODMAT AND P.CODCOR = V.CODCOR
                      AND P.CODTAM = V.CODTAM AND P.FILPRE = V.FILPRE AND P.CODPRE = V.CODPRE);

INSERT INTO TW_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, FILUSU, CODUSU, FLGEST, CODMOE, PRECOV, ULTREA)
SELECT V.* FROM (VALUES
    ('001', 1, '001', '098401', 0, 0, '001', '  1', NULL, 1, 20.79, CURRENT_DATE + TIME '08:15'),
    ('001', 1, '001', '098402', 0, 0, '001', '  1', NULL, 1, 10.99, CURRENT_DATE + TIME '08:15'),
    ('001', 1, '001', '098403', 0, 0, '001', '  1', NULL, 1, 2.74, CURRENT_DATE + TIME '08:15'),
    ('001', 2, '001', '098403', 0, 0, '001', '  2', 'T', 1, 1.99, CURRENT_DATE + TIME '09:40'))
    AS V (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, FILUSU, CODUSU, FLGEST, CODMOE, PRECOV, ULTREA)
 WHERE NOT EXISTS (SELECT 1 FROM TW_PRE W WHERE W.FILPRE = V.FILPRE AND W.CODPRE = V.CODPRE AND W.FILMAT = V.FILMAT
                      AND W.CODMAT = V.CODMAT AND W.CODCOR = V.CODCOR AND W.CODTAM = V.CODTAM
                      AND W.FILUSU = V.FILUSU AND W.CODUSU = V.CODUSU);

-- The items are priced here, not bought through the purchase suggestion.
UPDATE ZV_SAL SET FAZCMP = 'F' WHERE FILMAT = '001' AND CODMAT IN ('098401', '098402', '098403');
COMMIT;
