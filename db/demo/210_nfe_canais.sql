-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- The demo branches' municipalities (their state and IBGE codes).
INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CODCEP, CEPINI) VALUES
    ('     1', 'SÃO PAULO', 'SP', 3550308, '05999999', '01000000'),
    ('     2', 'CURITIBA', 'PR', 4106902, '82999999', '80000000')
ON CONFLICT (CODIGO) DO NOTHING;
UPDATE TD_FIL SET UFLOJA = 'SP', CODCID = '     1' WHERE CODFIL = '001';
UPDATE TD_FIL SET UFLOJA = 'PR', CODCID = '     2' WHERE CODFIL = '002';
