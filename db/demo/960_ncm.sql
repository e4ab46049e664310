-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The headings of the demo NCM codes, so that the NCM register and its search list every
-- demo code under its heading; every code gets its level.
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES
    ('6404', 'Calçados com sola exterior de borracha, plástico ou couro', 'T'),
    ('9608', 'Canetas esferográficas; canetas e marcadores', 'T')
ON CONFLICT DO NOTHING;
UPDATE ZV_NCM SET NIVNCM = LENGTH(CODNCM) WHERE NIVNCM IS NULL;
