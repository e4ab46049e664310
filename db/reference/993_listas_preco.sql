-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The purposes of a price list ("Finalidade", ZV_TPR.VAREJO): 0 retail, 1 wholesale,
-- 2 any, 3 resale. The register lists them by these texts, code 2 last.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('TPR', 'VAREJO', 1, 0, 'A', '01', 'Varejo'),
    ('TPR', 'VAREJO', 2, 1, 'B', '02', 'Atacado'),
    ('TPR', 'VAREJO', 3, 2, 'C', '03', 'Qualquer'),
    ('TPR', 'VAREJO', 4, 3, 'D', '04', 'Revenda')
ON CONFLICT (CODARQ, NOMCPO, CODTAB) DO UPDATE
    SET CODINT = EXCLUDED.CODINT, CODCHR = EXCLUDED.CODCHR, CODSTR = EXCLUDED.CODSTR, DESDOM = EXCLUDED.DESDOM;
