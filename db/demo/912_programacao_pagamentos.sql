-- Payables before payment: a demo supplier whose purchases hold instalments in every state,
-- one of them near the 99-instalment limit (the situations and dictionary rows are in
-- db/reference/912_programacao_pagamentos.sql).
SET client_encoding = 'UTF8';

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE) VALUES
    ('001', '912001', 'FORNECEDOR DE PROGRAMACAO LTDA', 'PROGRAMACAO', TIMESTAMP '2026-11-01')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATCMP, VLRLIQ, CODMOE, FLGEST) VALUES
    ('001', '    912001', '001', '912001', '1', '  1', '   912001', TIMESTAMP '2026-11-10', 1000.00, 1, 'A'),
    ('001', '    912002', '001', '912001', '1', '  1', '   912002', TIMESTAMP '2026-11-12', 200.00, 1, 'A')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, VLRDIF, FILUSU, CODUSU,
                    FILPRO, CODPRO, FILAUT, CODAUT, ATU_EM) VALUES
    ('001', '    912001', ' 1', ' 0', TIMESTAMP '2026-12-10', 250.00, 'P', TIMESTAMP '2026-12-10', 250.00, 0,
     '001', '  1', '001', '  1', '001', '  1', TIMESTAMP '2026-12-10 09:00:00'),
    ('001', '    912001', ' 2', ' 0', TIMESTAMP '2027-01-10', 250.00, '2', TIMESTAMP '2027-01-10', 250.00, 0,
     '001', '  1', '001', '  1', '001', '  1', TIMESTAMP '2026-12-01 09:00:00'),
    ('001', '    912001', ' 3', ' 0', TIMESTAMP '2027-02-10', 250.00, '1', TIMESTAMP '2027-02-10', 250.00, 0,
     '001', '  1', '001', '  1', NULL, NULL, TIMESTAMP '2026-12-01 09:00:00'),
    ('001', '    912001', ' 4', ' 0', TIMESTAMP '2027-03-10', 250.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-10 09:00:00'),
    ('001', '    912002', '95', ' 0', TIMESTAMP '2026-12-15', 100.00, 'P', TIMESTAMP '2026-12-15', 100.00, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-12-15 09:00:00'),
    ('001', '    912002', '96', ' 0', TIMESTAMP '2027-01-15', 100.00, 'A', NULL, 0, 0,
     '001', '  1', NULL, NULL, NULL, NULL, TIMESTAMP '2026-11-12 09:00:00')
ON CONFLICT DO NOTHING;
