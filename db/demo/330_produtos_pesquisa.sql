-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo products for the product search: every demo product follows a grade; two socks
-- share one basic reference; a deactivated cap; stock of the main sub-stock (0): the
-- sugar in branch 001, the polo shirt only in branch 002.
UPDATE ZV_PRO SET CODGRA = 1 WHERE CODGRA IS NULL;
UPDATE ZV_PRO SET CODGRA = 2 WHERE CODMAT IN ('005004', '005005');

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, FILMAR, CODMAR, TIPMAR,
                    ITEMAR, QTDMUL, UNIDAD, CODGRA) VALUES
    ('001', '005010', 'MEIA ESPORTIVA', 'MS100', 'MEIA ESPORTIVA', 'PAR', '0', 'T', 1, NULL, NULL, NULL,
     NULL, 1, 'UN', 1),
    ('001', '005012', 'MEIA SOCIAL', 'MS100', 'MEIA SOCIAL', 'PAR', '0', 'T', 1, NULL, NULL, NULL,
     NULL, 1, 'UN', 1),
    ('001', '005011', 'BONE ANTIGO', 'BN900', 'BONE ANTIGO', 'ABA RETA', '0', 'T', -1, NULL, NULL, NULL,
     NULL, 1, 'UN', 1)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT) VALUES
    ('001', '005010', 0, 0, 'MS100-E', '001', 1),
    ('001', '005012', 0, 0, 'MS100-S', '001', 1),
    ('001', '005011', 0, 0, 'BN900', '001', -1)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES
    ('001', '001', '005007', 0, 0, 0, 30, 0),
    ('002', '001', '005001', 1, 1, 0, 4, 0)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST;
