-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The divisions and subdivisions that the items of ZV_DIV and ZV_SUB name, where the rows
-- above gave only the items.
INSERT INTO TD_DIV (CODTAB, NOMDIV)
SELECT CODDIV, MIN(NOMEXT) FROM ZV_DIV GROUP BY CODDIV
ON CONFLICT DO NOTHING;
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL)
SELECT CODSUB, MIN(NOMEXT), MAX(CODSAL) FROM ZV_SUB GROUP BY CODSUB
ON CONFLICT DO NOTHING;
