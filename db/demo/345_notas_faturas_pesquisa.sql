-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Issued notes and loose titles of April 2024 (series 'D1', sold by GERENTE 001/  1):
-- 801 and 802 the same note 5001 of ECF 001 before and after the ECF's restart counter
-- changed (CNT_RO 1 and 2); 803 note 5002 of MARIANA sold by CAIXA, imported from an XML,
-- with an electronic correction letter; 804 a SAT coupon (series 123, CF-e 4567); loose
-- titles 805 "LUZ-ABRIL" of JOAO and 806/807 two titles "AGUA-ABRIL".
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILVEN, CODVEN, CODNAT, DATHOR, NUMECF, CODSER, NUMNOT,
                    CNT_RO, MODNOT, FLGEST, FLGNFE, FLGEXT, TITAVU, CODAVU, VLRLIQ, VLRNOT, SATSER, SATCFE) VALUES
    ('001', '       801', '001', '     7', '001', '  1', 1, '2024-04-02 10:00:00', '001', 'D1', '  5001',
     1, '2D', 'A', '0', 'F', NULL, NULL, 100.00, 110.00, NULL, NULL),
    ('001', '       802', '001', '     7', '001', '  1', 1, '2024-04-20 15:30:00', '001', 'D1', '  5001',
     2, '2D', 'Q', '0', 'F', NULL, NULL, 250.00, 250.00, NULL, NULL),
    ('001', '       803', '001', '    11', '001', '  2', 2, '2024-04-21 09:00:00', '001', 'D1', '  5002',
     2, '55', 'C', '1', 'T', NULL, NULL, 80.00, 85.50, NULL, NULL),
    ('001', '       804', '001', '     7', '001', '  1', 1, '2024-04-22 18:45:00', '002', 'D1', '  5003',
     0, '59', 'A', '0', 'F', NULL, NULL, 40.00, 40.00, 123, 4567),
    ('001', '       805', '001', '     7', '001', '  1', 1, '2024-04-05 08:00:00', '000', 'D1', '  6001',
     0, NULL, 'A', '0', 'F', 'T', 'LUZ-ABRIL', 60.00, 60.00, NULL, NULL),
    ('001', '       806', '001', '     7', '001', '  1', 1, '2024-04-06 08:00:00', '000', 'D1', '  6002',
     0, NULL, 'A', '0', 'F', 'T', 'AGUA-ABRIL', 35.00, 35.00, NULL, NULL),
    ('001', '       807', '001', '    11', '001', '  1', 1, '2024-04-07 08:00:00', '000', 'D1', '  6003',
     0, NULL, 'A', '0', 'F', 'T', 'AGUA-ABRIL', 45.00, 45.00, NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC, FILVEN, SEQVEN)
SELECT '001', '      8803', TIMESTAMP '2024-04-22 10:00:00', 'S', 'Correção do endereço', '001', '       803'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CEE WHERE FILVEN = '001' AND SEQVEN = '       803');

-- Payables of May 2025 (branch 001): notes (TIPNOT 'N') of D'AVILA 001/     8 open with two
-- instalments (9201), paid (9202) and cancelled (9203); a loose title (TIPNOT 'A')
-- "ALUGUEL-MAIO" of JOAO PEDRO 002/    12 (9204); freight notes (TIPNOT 'F') of the carrier
-- 001/    10, one outside any invoice (9205) and one already in invoice 77 (9206); a note of
-- the employee CAIXA 001/     2 (9207), whose payables are not listed.
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, CODAVU, TIPNOT, TIPPAR, SEQCAN, SEQFAT,
                    FLGEST, DATCMP, DATOPE, VLRLIQ, OBSFAT) VALUES
    ('001', '      9201', '001', '     8', 'N1', NULL, '     7001', NULL, 'N', 'F', NULL, NULL, 'A',
     '2025-05-10 00:00:00', '2025-05-11 00:00:00', 300.00, 'Duas parcelas'),
    ('001', '      9202', '001', '     8', 'N1', NULL, '     7002', NULL, 'N', 'F', NULL, NULL, 'Q',
     '2025-05-20 00:00:00', '2025-05-20 00:00:00', 120.00, NULL),
    ('001', '      9203', '001', '     8', 'N1', '  1', '     7003', NULL, 'N', 'F', '      9299', NULL, 'D',
     '2025-05-25 00:00:00', '2025-05-25 00:00:00', 75.00, 'Devolvida'),
    ('001', '      9204', '002', '    12', 'A1', NULL, '     7004', 'ALUGUEL-MAIO', 'A', NULL, NULL, NULL, 'A',
     '2025-05-05 00:00:00', '2025-05-05 00:00:00', 1500.00, NULL),
    ('001', '      9205', '001', '    10', 'F1', NULL, '     7005', NULL, 'F', 'T', NULL, NULL, 'A',
     '2025-05-12 00:00:00', '2025-05-12 00:00:00', 90.00, NULL),
    ('001', '      9206', '001', '    10', 'F1', NULL, '     7006', NULL, 'F', 'T', NULL, '        77', 'A',
     '2025-05-13 00:00:00', '2025-05-13 00:00:00', 95.00, NULL),
    ('001', '      9207', '001', '     2', 'N1', NULL, '     7007', NULL, 'N', 'F', NULL, NULL, 'A',
     '2025-05-14 00:00:00', '2025-05-14 00:00:00', 50.00, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT) VALUES
    ('001', '      9201', ' 1', ' 0', '2025-06-10 00:00:00', 150.00, 'A', NULL),
    ('001', '      9201', ' 2', ' 0', '2025-07-10 00:00:00', 150.00, 'A', NULL),
    ('001', '      9202', ' 1', ' 0', '2025-06-20 00:00:00', 120.00, 'Q', '2025-06-15 00:00:00'),
    ('001', '      9204', ' 1', ' 0', '2025-06-05 00:00:00', 1500.00, 'A', NULL),
    ('001', '      9205', ' 1', ' 0', '2025-06-12 00:00:00', 90.00, 'A', NULL),
    ('001', '      9206', ' 1', ' 0', '2025-06-13 00:00:00', 95.00, 'A', NULL),
    ('001', '      9207', ' 1', ' 0', '2025-06-14 00:00:00', 50.00, 'A', NULL)
ON CONFLICT DO NOTHING;
