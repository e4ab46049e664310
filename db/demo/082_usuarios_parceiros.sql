SET client_encoding = 'UTF8';
-- The demo users are partners of the company (the users register lists only users with a
-- partner), belong to the store's business unit and have their branch's table code.
UPDATE TD_FIL SET CODTAB = 1 WHERE CODTAB IS NULL;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM)
SELECT FILUSU, lpad(trim(CODUSU), 6, ' '), NOMUSU, NULL FROM ZV_USU
ON CONFLICT DO NOTHING;
UPDATE ZV_USU SET FILCLI = FILUSU, CODCLI = lpad(trim(CODUSU), 6, ' '), CODCTR = 1,
                  MAIDAT = 1, MENDAT = 1, MINDAT = 0, MAXDAT = 0, PERCOM = 0, SUPMAX = 0,
                  PRZPAG_MIN = 0, PRZPAG_MAX = 0, CFGINI = 'T'
 WHERE FILCLI IS NULL;
-- Two partners without a user, for new users.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES
    ('001', '   100', 'MARIA', 'DA SILVA'),
    ('001', '   101', 'JOSE', 'PEREIRA')
ON CONFLICT DO NOTHING;
-- A difference account for cashiers.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, APLNUM)
SELECT '001', '      9001', 'N', 'DIFERENÇAS DE CAIXA', 'D'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '      9001');
