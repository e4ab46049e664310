-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Demo purchases for the purchase search (this month, so the default period shows them):
-- a paid one with an NF-e access key; a cancelled (returned) purchase of note 1002 that
-- nothing reprocessed yet; note 1003 cancelled and already reprocessed by a live purchase;
-- an open purchase attached to a freight document of the carrier; a complementary note; a
-- freight note (TIPNOT 'F') of branch 002 without a purpose; an old purchase of note 900.
-- The freight document of the carrier (settled, of an earlier year) that carried one of them.
INSERT INTO ZV_FRE (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATOPE, FLGEST, VLRFRE) VALUES
    ('001', '        51', '001', '    10', '1', NULL, '      551', TIMESTAMP '2024-06-01 00:00:00', 'Q', 120.00)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, SEQCAN, FLGEST, DATCMP, DATOPE,
                    FILFRE, SEQFRE, CHAVEA, FINNFE, DOCUME, VLRLIQ) VALUES
    ('001', '         1', '001', '     8', '1', NULL, '     1001', 'C', NULL, 'Q', date_trunc('month', CURRENT_DATE),
     date_trunc('month', CURRENT_DATE), NULL, NULL, '35261211222333000181550010000010011000010010', '1', 'NF 1001', 500.00),
    ('001', '         2', '001', '     8', '1', NULL, '     1002', 'C', '         1', 'D', date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, NULL, '1', 'NF 1002', 250.00),
    ('001', '         3', '001', '     8', '1', '  2', '     1003', 'C', '         2', 'D', date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, NULL, '1', 'NF 1003', 80.00),
    ('001', '         4', '001', '     8', '1', '  2', '     1003', 'C', NULL, 'A', date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, NULL, '1', 'NF 1003 B', 80.00),
    ('001', '         5', '002', '    12', '2', '  1', '     2001', 'C', NULL, 'A', date_trunc('month', CURRENT_DATE),
     date_trunc('month', CURRENT_DATE), '001', '        51', NULL, '1', 'NF 2001', 900.00),
    ('001', '         6', '002', '    12', '2', '  1', '     2002', 'C', NULL, 'A', date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, NULL, '2', 'NF 2002', 15.00),
    ('002', '         1', '001', '     8', '3', NULL, '     3001', 'F', NULL, 'A', date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, NULL, NULL, 'CT 3001', 40.00),
    ('001', '         7', '001', '     8', '1', NULL, '      900', 'C', NULL, 'Q', date_trunc('month', CURRENT_DATE) - INTERVAL '6 months',
     NULL, NULL, NULL, NULL, '1', 'NF 900', 10.00)
ON CONFLICT DO NOTHING;

-- Demo purchase orders of the supplier D'AVILA (001/8) and of JOAO PEDRO (002/12): two
-- authorised ones with open items (one item already received into a purchase, one wholly
-- cancelled), a delivered one and an open one; approved by GERENTE, asked by CAIXA.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, FILFOR, CODFOR, PEDFOR, DATPED, DATENT, FILAPR, CODAPR, FILUSU, CODUSU,
                    OBSERV, VLRTOT, VLRLIQ) VALUES
    ('001', '         1', '2', '001', '     8', 'PF-100', date_trunc('month', CURRENT_DATE),
     date_trunc('month', CURRENT_DATE) + INTERVAL '10 days', '001', '  1', '001', '  2',
     '{\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Entregar pela manh\''e3\par Ligar antes}', 1000.00, 950.00),
    ('001', '         2', '2', '001', '     8', 'PF-101', date_trunc('month', CURRENT_DATE) + INTERVAL '1 day',
     NULL, '001', '  1', '001', '  2', NULL, 200.00, 200.00),
    ('001', '         3', 'E', '001', '     8', 'PF-090', date_trunc('month', CURRENT_DATE),
     NULL, '001', '  1', '001', '  2', NULL, 50.00, 50.00),
    ('001', '         4', 'A', '002', '    12', NULL, date_trunc('month', CURRENT_DATE),
     NULL, NULL, NULL, '001', '  2', 'Sem pressa', 30.00, 30.00)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDPED, QTDITE, QTDCAN, FLGEST,
                    FILICO, SEQICO, CODMOE, VLRUNI, VLRITE, VALCON, UNICOM, UNIVEN) VALUES
    ('001', '         1', 1, 1, '001', '005001', 1, 1, 10, 10, 0, 'A', NULL, NULL, 1, 50, 500, 1, 'UN', 'UN'),
    ('001', '         1', 2, 2, '001', '005007', 0, 0, 5, 5, 0, 'A', '001', '         1', 1, 90, 450, 1, 'UN', 'UN'),
    ('001', '         2', 1, 1, '001', '005001', 1, 2, 3, 3, 3, 'A', NULL, NULL, 1, 40, 120, 1, 'UN', 'UN'),
    ('001', '         2', 2, 2, '001', '005010', 0, 0, 4, 4, 0, 'A', NULL, NULL, 1, 20, 80, 1, 'CX', 'UN'),
    ('001', '         3', 1, 1, '001', '005001', 1, 1, 1, 1, 0, 'A', NULL, NULL, 1, 50, 50, 1, 'UN', 'UN'),
    ('001', '         4', 1, 1, '001', '005007', 0, 0, 2, 2, 0, 'A', NULL, NULL, 1, 15, 30, 1, 'UN', 'UN')
ON CONFLICT DO NOTHING;
