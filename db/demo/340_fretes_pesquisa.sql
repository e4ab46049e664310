SET client_encoding = 'UTF8';
-- Freight documents of the carrier TRANSPORTES RAPIDOS (001/    10): an open one and a
-- settled one carrying two purchases of the supplier D'AVILA; a returned one whose
-- purchase document was reprocessed (it exists again, not cancelled); a returned one
-- without subseries whose purchase document was cancelled (it may be entered anew).
INSERT INTO ZV_FRE (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATOPE, FLGEST, VLRFRE) VALUES
    ('001', '         1', '001', '    10', '1', '  1', '     1001', '2026-02-10 09:00:00', 'A', 150.00),
    ('001', '         2', '001', '    10', '1', '  1', '     1002', '2026-02-20 14:00:00', 'Q', 90.00),
    ('001', '         3', '001', '    10', '1', '  1', '     1003', '2026-03-05 08:00:00', 'D', 75.50),
    ('001', '         4', '001', '    10', '2', NULL,  '     1004', '2025-11-30 16:00:00', 'D', 60.00)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, SEQCAN, FLGEST, DATCMP, VLRLIQ,
                    FILFRE, SEQFRE) VALUES
    ('001', '      9101', '001', '     8', '1', '  1', '      501', NULL, 'A', '2026-02-09 10:00:00', 1000.00,
     '001', '         1'),
    ('001', '      9102', '001', '     8', '1', '  1', '      502', NULL, 'D', '2026-02-09 11:00:00', 200.00,
     '001', '         1'),
    ('001', '      9103', '001', '    10', '1', '  1', '     1003', NULL, 'A', '2026-03-06 09:00:00', 75.50,
     NULL, NULL),
    ('001', '      9104', '001', '    10', '2', NULL, '     1004', '      9105', 'C', '2025-12-01 09:00:00', 60.00,
     NULL, NULL)
ON CONFLICT DO NOTHING;
