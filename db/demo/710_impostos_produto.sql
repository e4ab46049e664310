-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The NCM of running shoes, with the demo running shoe as its tax model: its state rows
-- for the branch states and its ISS rows for the branch cities are what a product that
-- takes this NCM is offered.
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES
    ('64041100', 'Calçados para esporte', 'T'),
    ('64', 'Calçados, polainas e artefatos semelhantes', 'T')
ON CONFLICT DO NOTHING;
UPDATE ZV_PRO SET CODNCM = '64041100', SITPISCOM = '01', SITCOFCOM = '01', VENPIS = 1.65, VENCOF = 7.6
 WHERE FILMAT = '001' AND CODMAT = '  177';
UPDATE ZV_NCM SET FILMAT = '001', CODMAT = '  177' WHERE CODNCM = '64041100';
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB, FLGRED, MVAVEN, REDICM, INSAGR, REGESPIMP, ICMISE)
SELECT DISTINCT '001', '  177', FIL.UFLOJA, COALESCE(FIL.REGESP, '0'), 1, '0', 'D', 'C', 40, 'T', 'F', 'F', 'F'
  FROM TD_FIL FIL WHERE FIL.UFLOJA IS NOT NULL
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IMU (FILMAT, CODMAT, CODCID, SITTRI)
SELECT DISTINCT '001', '  177', FIL.CODCID, 'N' FROM TD_FIL FIL WHERE FIL.CODCID IS NOT NULL
ON CONFLICT DO NOTHING;
