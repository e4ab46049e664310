-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The first receipt of D'AVILA (001/     8) holds two counted items; the sequence of the
-- receipts goes on after the demo rows.
INSERT INTO ZV_IRC (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS) VALUES
    ('001', '         1', 1, '001', '006001', 0, 0, 12, 'PF6'),
    ('001', '         1', 2, '001', '006002', 0, 0, 10, 'PC6')
ON CONFLICT DO NOTHING;
SELECT setval('SQRCP', GREATEST((SELECT COALESCE(MAX(CAST(TRIM(SEQUEN) AS INTEGER)), 0) FROM ZV_RCP
                                  WHERE TRIM(SEQUEN) ~ '^[0-9]+$'), 1));
