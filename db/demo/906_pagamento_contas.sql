-- Paying payables: a supplier whose purchases hold open, scheduled and authorised
-- instalments (one of them in a currency without a rate, shown "<Sem Câmbio>"), an
-- authorised instalment of another company's branch, and
-- credit of the supplier in three current-account types.
SET client_encoding = 'UTF8';


INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
    ('001', '906001', 'DISTRIBUIDORA PAGAMENTOS LTDA', 'PAGAMENTOS', TIMESTAMP '2026-10-01', 'I')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
    ('001', '    906901', '001', '906001', '1', '  1', '   906901', TIMESTAMP '2026-11-20', 900.00, 0, 'A'),
    ('001', '    906902', '001', '906001', '1', '  1', '   906902', TIMESTAMP '2026-11-25', 300.00, 3, 'A'),
    ('003', '    906903', '001', '906001', '1', '  1', '   906903', TIMESTAMP '2026-11-28', 150.00, 0, 'A')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU,
                    FILPRO, CODPRO, FILAUT, CODAUT, ATU_EM) VALUES
    ('001', '    906901', ' 1', ' 0', TIMESTAMP '2026-12-15', 300.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-20 10:00:00'),
    ('001', '    906901', ' 2', ' 0', TIMESTAMP '2027-01-15', 300.00, '1', TIMESTAMP '2027-01-15', 300.00, 0,
     '001', '  1', '001', '  1', NULL, NULL, TIMESTAMP '2026-12-01 10:00:00'),
    ('001', '    906901', ' 3', ' 0', TIMESTAMP '2027-02-15', 300.00, '2', TIMESTAMP '2027-02-15', 300.00, 0,
     '001', '  1', '001', '  1', '001', '  1', TIMESTAMP '2026-12-02 10:00:00'),
    ('001', '    906902', ' 1', ' 0', TIMESTAMP '2026-12-25', 300.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-25 10:00:00'),
    ('003', '    906903', ' 1', ' 0', TIMESTAMP '2026-12-28', 150.00, '2', TIMESTAMP '2026-12-28', 150.00, 0,
     '001', '  1', '001', '  1', '001', '  1', TIMESTAMP '2026-12-03 10:00:00')
ON CONFLICT DO NOTHING;

-- Credit of the supplier in three current-account types (negative: owed to the supplier).
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES
    ('001', '906001', 1, '001', '001'),
    ('001', '906001', 2, '001', '001'),
    ('001', '906001', 3, '001', '001')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE, NUMDOC, FILUSU, CODUSU)
SELECT E.* FROM (VALUES
    ('001', '    906101', '001', '906001', 1, -150.00, 'A', TIMESTAMP '2026-11-30 09:00:00', 'ADIANTAMENTO', '001', '  1'),
    ('001', '    906102', '001', '906001', 2, -80.00, 'A', TIMESTAMP '2026-11-30 09:05:00', 'BONIFICACAO', '001', '  1'),
    ('001', '    906103', '001', '906001', 3, -40.00, 'A', TIMESTAMP '2026-11-30 09:10:00', 'DEVOLUCAO', '001', '  1')
) AS E(CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, STATUS, DATOPE, NUMDOC, FILUSU, CODUSU)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CCC C WHERE C.FILCLI = '001' AND C.CODCLI = '906001');

-- The other states of an instalment: paid and cancelled instalments of the first purchase
-- (never listed for payment), and a returned purchase (state 'D') whose open instalment is
-- never listed either.
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
    ('001', '    906904', '001', '906001', '1', '  1', '   906904', TIMESTAMP '2026-11-29', 120.00, 0, 'D'),
    ('001', '    906905', '001', '906002', '1', '  1', '   906905', TIMESTAMP '2026-11-29', 210.00, 0, 'A')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU,
                    FILPRO, CODPRO, FILAUT, CODAUT, ATU_EM) VALUES
    ('001', '    906901', ' 4', ' 0', TIMESTAMP '2026-11-15', 300.00, 'P', TIMESTAMP '2026-11-15', 300.00, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-15 10:00:00'),
    ('001', '    906901', ' 5', ' 0', TIMESTAMP '2026-11-16', 300.00, 'C', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-16 10:00:00'),
    ('001', '    906904', ' 1', ' 0', TIMESTAMP '2026-12-29', 120.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-29 10:00:00'),
    ('001', '    906905', ' 1', ' 0', TIMESTAMP '2026-12-29', 210.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-29 10:00:00')
ON CONFLICT DO NOTHING;

-- Two suppliers linked to each other ("Vinculado a" both ways): their current-account balance
-- cannot be read, and marking an instalment of 906002 warns once per search.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL, FILVIN, CODVIN) VALUES
    ('001', '906002', 'FORNECEDOR VINCULADO A', 'VINCULADO A', TIMESTAMP '2026-10-01', 'I', '001', '906003'),
    ('001', '906003', 'FORNECEDOR VINCULADO B', 'VINCULADO B', TIMESTAMP '2026-10-01', 'I', '001', '906002')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, FILPGT, CODPGT) VALUES
    ('001', '906002', 1, '001', '001'),
    ('001', '906003', 1, '001', '001')
ON CONFLICT DO NOTHING;

-- The demo instalments leave no pending financial-log lines.
DELETE FROM TL_FIN WHERE ORIGEM IN ('PAG', 'COM') AND SEQORI BETWEEN '    906900' AND '    906999';
