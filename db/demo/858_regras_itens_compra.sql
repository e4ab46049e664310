-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Editing the items of a purchase: the standard discounts the supplier 001/   401 grants on
-- the pen (the discounts dialog seeds an item's lines from them), a product without gross
-- weight (the freight by weight falls back to the value), and the two demo services with
-- their municipal ISS situation in the branches' cities: the installation taxed at 2%, the
-- air-conditioning installation exempt.
INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) VALUES
    ('001', '001', '  857', 0, 0, '001', '   401', 1, -10, 1),
    ('001', '001', '  857', 0, 0, '001', '   401', 2, -5, 2);

UPDATE ZV_GRA SET PESBRU = 0 WHERE FILMAT = '001' AND CODMAT = '  861';

INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, PERISS)
SELECT DISTINCT '001', '000104', FIL.CODCID, 'T', 2 FROM TD_FIL FIL WHERE FIL.CODCID IS NOT NULL
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI, PERISS)
SELECT DISTINCT '001', '005004', FIL.CODCID, 'I', 0 FROM TD_FIL FIL WHERE FIL.CODCID IS NOT NULL
ON CONFLICT DO NOTHING;
