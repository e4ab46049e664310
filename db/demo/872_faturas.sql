-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Rates of the demo currencies (Real 1, Dólar americano 5) from a month ago, so that the
-- documents of the demo and today's operations convert (Euro has none).
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF)
SELECT V.m, CURRENT_DATE - 30, V.v FROM (VALUES (1, 1), (2, 5)) V(m, v)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CAM C WHERE C.CODMOE = V.m AND C.DATREF = CURRENT_DATE - 30);

-- The series of supplier invoices.
INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI)
SELECT 'C', 'FT', '   ', 'FT', '  ', 'F', 'Série de Compra', 'T'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_FIS WHERE ORIGEM = 'C' AND CODSER = 'FT');

-- Purchase notes of DISTRIBUIDORA ALFA 001/   401 that no invoice groups yet, dated in the
-- last days of the previous month (the purchase searches of the current month leave them
-- out): 8721 of 300,00 in Real and 8722 of 100,00 in Dólar americano.
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, DATCMP, DATOPE,
                    VLRLIQ, VLRTOT, CODMOE, QTDTOT, OBSERV)
VALUES ('001', '    872001', '001', '   401', 'N2', NULL, '     8721', 'N', 'F', 'A', date_trunc('month', CURRENT_DATE) - INTERVAL '5 days', date_trunc('month', CURRENT_DATE) - INTERVAL '5 days',
        300.00, 300.00, 1, 1, 'Nota a faturar'),
       ('001', '    872002', '001', '   401', 'N2', NULL, '     8722', 'N', 'F', 'A', date_trunc('month', CURRENT_DATE) - INTERVAL '5 days', date_trunc('month', CURRENT_DATE) - INTERVAL '5 days',
        100.00, 100.00, 2, 1, 'Nota a faturar em dólar')
ON CONFLICT DO NOTHING;
