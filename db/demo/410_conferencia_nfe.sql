-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- NF-e checks: branch 003 (the recipient of the demo purchase) in Paraná; the price table
-- whose replacement cost purchases are checked against; products and grade items reached
-- by every matching route of an imported note's items:
--   supplier 001/401's reference "A-100"         -> CAMISETA blue S (000101, 1, 1)
--   grade reference "B-200"                      -> MEIA (000103)
--   extra bar code 7895550001118                 -> MEIA (000103)
--   extra bar code 7891000315507                 -> BONE (000102)
--   basic reference "CMB" (three grade items)    -> CAMISETA
--   point-of-sale reference "001000101-1-2"      -> CAMISETA blue M
--   grade reference "SRV-1", a service           -> INSTALACAO (000104)
UPDATE TD_FIL SET UFLOJA = 'PR', IE_FIL = '9012345678' WHERE CODFIL = '003' AND UFLOJA IS NULL;
UPDATE TD_FIL SET REGESP = '0' WHERE REGESP IS NULL;
UPDATE ZV_CFG SET FILPRE = '001', CODPRE = 1 WHERE FILPRE IS NULL;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, SIGNAT, TIPPRO) VALUES
    ('001', '000101', 'CAMISETA BASICA', 'CAMISETA BASICA', 'MALHA ALGODAO', 'CMB', 1, '0'),
    ('001', '000102', 'BONE ABA CURVA', 'BONE ABA CURVA', 'SARJA', 'BNB', 1, '0'),
    ('001', '000103', 'MEIA ESPORTIVA', 'MEIA ESPORTIVA', 'CANO CURTO', 'MEI', 1, '0'),
    ('001', '000104', 'INSTALACAO', 'INSTALACAO', 'SERVICO', 'INS', 1, '1')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CUSREP) VALUES
    ('001', '000101', 1, 1, 'CAM-AZ-P', 12.00),
    ('001', '000101', 1, 2, 'CAM-AZ-M', 12.00),
    ('001', '000101', 2, 1, 'CAM-VD-P', 12.00),
    ('001', '000102', 0, 0, 'BON-UN', 20.00),
    ('001', '000103', 0, 0, 'B-200', 9.00),
    ('001', '000104', 0, 0, 'SRV-1', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES
    ('001', '000103', 0, 0, '7895550001118'),
    ('001', '000102', 0, 0, '7891000315507')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REF (FILFOR, CODFOR, TIPFOR, REFFOR, FILMAT, CODMAT, CODCOR, CODTAM) VALUES
    ('001', '   401', 'F', 'A-100', '001', '000101', 1, 1)
ON CONFLICT DO NOTHING;
-- Their prices are in the wholesale table (the searches list the retail one).
INSERT INTO ZV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV, CUSREP)
SELECT '001', 2, FILMAT, CODMAT, CODCOR, CODTAM, 19.90, CUSREP FROM ZV_GRA
 WHERE FILMAT = '001' AND CODMAT BETWEEN '000101' AND '000104'
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, MVAVEN, MVAC04, MVAC07, MVAC12) VALUES
    ('001', '000101', 'PR', '0', 40, 60, 55, 50)
ON CONFLICT DO NOTHING;
