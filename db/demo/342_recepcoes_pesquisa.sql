SET client_encoding = 'UTF8';
-- Goods receptions of the supplier D'AVILA (001/     8): one received by GERENTE last
-- January, one received yesterday late in the evening without a user, one of the
-- supplier 002/    12 received today.
INSERT INTO ZV_RCP (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATRCP, FILUSU, CODUSU)
SELECT R.CODFIL, R.SEQUEN, R.FILFOR, R.CODFOR, R.CODSER, R.SUBSER, R.NUMNOT, R.DATRCP, USU.FILUSU, USU.CODUSU
  FROM (VALUES
    ('001', '         1', '001', '     8', '1', '  1', '      501', TIMESTAMP '2026-01-20 10:00:00', 'GERENTE'),
    ('001', '         2', '001', '     8', '1', NULL,  '      777', date_trunc('day', now())::timestamp - INTERVAL '1 minute', NULL),
    ('001', '         3', '002', '    12', '3', '  2', '      900', date_trunc('day', now())::timestamp + INTERVAL '8 hours', 'GERENTE')
  ) AS R (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATRCP, APEUSU)
  LEFT JOIN ZV_USU USU ON USU.APEUSU = R.APEUSU
ON CONFLICT DO NOTHING;

-- Inventories: 1 closed, of the shop stock, created by GERENTE and closed by CAIXA, with
-- the item CP100-AZ-P; 2 open, of the warehouse, "CONTAGEM D'AGOSTO", with CB200; 3 open
-- without any item line (never listed); 4 of branch 002, with CP100-AZ-P.
INSERT INTO ZV_INV (CODFIL, SEQUEN, TITINV, FLGEST, CODMUL, DATCRI, FILCRI, CODCRI, DATENC, FILENC, CODENC)
SELECT I.CODFIL, I.SEQUEN, I.TITINV, I.FLGEST, I.CODMUL, I.DATCRI, CRI.FILUSU, CRI.CODUSU, I.DATENC, ENC.FILUSU, ENC.CODUSU
  FROM (VALUES
    ('001', '         1', 'BALANCO ANUAL', 'E', 1, TIMESTAMP '2026-01-05 08:00:00', 'GERENTE', TIMESTAMP '2026-01-06 18:00:00', 'CAIXA'),
    ('001', '         2', 'CONTAGEM D''AGOSTO', 'A', 2, TIMESTAMP '2026-08-01 09:00:00', 'GERENTE', NULL, NULL),
    ('001', '         3', 'SEM ITENS', 'A', 1, TIMESTAMP '2026-08-02 09:00:00', 'GERENTE', NULL, NULL),
    ('002', '         4', 'BALANCO FILIAL', 'A', 1, TIMESTAMP '2026-03-10 09:00:00', 'CAIXA', NULL, NULL)
  ) AS I (CODFIL, SEQUEN, TITINV, FLGEST, CODMUL, DATCRI, APECRI, DATENC, APEENC)
  INNER JOIN ZV_USU CRI ON CRI.APEUSU = I.APECRI
  LEFT JOIN ZV_USU ENC ON ENC.APEUSU = I.APEENC
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDINV) VALUES
    ('001', '         1', 1, '001', '005001', 1, 1, 10),
    ('001', '         2', 1, '001', '005002', 0, 0, 4),
    ('002', '         4', 1, '001', '005001', 1, 1, 2)
ON CONFLICT DO NOTHING;
