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

-- An authorised order (status '2') of D'AVILA with two open items, so that the order items
-- a receipt brings in under "Somente Autorizados" are found; dated, like the other demo
-- orders, before the current month.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, VLRLIQ,
                    DATPED, DATENT)
VALUES ('001', '     190', '2', 'F', '001', '     8', '001', '  2', 1, 22, 4.70, 4.70,
        date_trunc('month', CURRENT_DATE) - INTERVAL '50 days', date_trunc('month', CURRENT_DATE) - INTERVAL '35 days')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, QTDITE)
VALUES ('001', '     190', 1, 1, '001', '006002', 0, 0, 'PC6', 'A', 12, 12),
       ('001', '     190', 2, 2, '001', '006003', 0, 0, 'AR6', 'A', 10, 10)
ON CONFLICT DO NOTHING;
