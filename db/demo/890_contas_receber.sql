-- Open sales instalments to receive: sales of the Matriz (001) and of the Loja Centro (002),
-- one company, and of the Depósito Antigo (003), another company; a sale whose instalment
-- has a bank title already paid at the bank, a free title, and sales in foreign currencies
-- (the dollar has a rate, the euro none), to customers with no other debts in the demo. Due
-- dates follow the day the demo is loaded.

-- The Loja Centro belongs to the Matriz's company; there, receiving another branch's
-- instalment of the company warns and another company's is refused.
UPDATE TD_FIL SET CGCFIL = '61987453000229' WHERE CODFIL = '002' AND CGCFIL IS NULL;
UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2' WHERE CODFIL = '002';

-- The instalment plan with late interest (0,3333% a day) and the cash account that free
-- titles are received into.
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, NOMPGT, APLICA, PROPOR, RENEGO, SIGNAT, ACRDIA) VALUES
    ('001', '890', 'Crediário 30/60/90', 'CRED3X', 'Crediário 30/60/90', 3, 'F', 'F', 0, 0.3333)
ON CONFLICT DO NOTHING;
UPDATE ZV_CTA SET USOCTA = 'O' WHERE CODFIL = '001' AND SEQUEN = '         1' AND TIPCTA = 'N' AND USOCTA IS NULL;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, FLGEST, TITAVU, VLRNOT,
                    VLRLIQ, FILPGT, CODPGT, FILGUI, CODGUI, FILUSU, CODUSU)
VALUES ('001', '      8901', '001', '   100', CURRENT_DATE - 50, '001', '1', '  8901', 1, 'A', 'F', 300.00, 300.00,
        '001', '890', '001', '   101', '001', '  1'),
       ('002', '      8902', '002', '    12', CURRENT_DATE - 35, '001', '2', '  8902', 1, 'A', 'F', 300.00, 300.00,
        '001', '890', NULL, NULL, '001', '  1'),
       ('003', '      8903', '001', '   100', CURRENT_DATE - 20, '001', '1', '  8903', 1, 'A', 'F', 80.00, 80.00,
        '001', '890', NULL, NULL, '001', '  1'),
       ('001', '      8904', '001', '   101', CURRENT_DATE - 40, '001', '1', '  8904', 1, 'A', 'F', 120.00, 120.00,
        '001', '890', NULL, NULL, '001', '  1'),
       ('001', '      8905', '001', '   101', CURRENT_DATE - 10, '000', '1', '  8905', 0, 'A', 'T', 200.00, 200.00,
        '001', '001', NULL, NULL, '001', '  1'),
       ('001', '      8906', '001', '   100', CURRENT_DATE - 15, '001', '1', '  8906', 1, 'A', 'F', 250.00, 250.00,
        '001', '001', NULL, NULL, '001', '  1'),
       ('001', '      8907', '001', '   100', CURRENT_DATE - 15, '001', '1', '  8907', 1, 'A', 'F', 90.00, 90.00,
        '001', '001', NULL, NULL, '001', '  1')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRTAX, VLRPGT, FLGEST, CODMOE, PORTAD, SIGNAT,
                    FILUSU, CODUSU)
VALUES ('001', '      8901', ' 1', ' 0', CURRENT_DATE - 20, 100.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('001', '      8901', ' 2', ' 0', CURRENT_DATE + 10, 100.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('001', '      8901', ' 3', ' 0', CURRENT_DATE + 40, 100.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('002', '      8902', ' 1', ' 0', CURRENT_DATE - 5, 150.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('002', '      8902', ' 2', ' 0', CURRENT_DATE + 25, 150.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('003', '      8903', ' 1', ' 0', CURRENT_DATE + 10, 80.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('001', '      8904', ' 1', ' 0', CURRENT_DATE - 10, 120.00, 0, 0, 'A', 0, 2, 2, '001', '  1'),
       ('001', '      8905', ' 1', ' 0', CURRENT_DATE + 20, 200.00, 0, 0, 'A', 0, 1, 2, '001', '  1'),
       ('001', '      8906', ' 1', ' 0', CURRENT_DATE + 15, 50.00, 0, 0, 'A', 2, 1, 2, '001', '  1'),
       ('001', '      8907', ' 1', ' 0', CURRENT_DATE + 15, 30.00, 0, 0, 'A', 3, 1, 2, '001', '  1')
ON CONFLICT DO NOTHING;

-- The bank title of the instalment of sale 8904, paid at the bank.
INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, DATPGT,
                    VLRPGT)
SELECT '001', '      8904', '001', '      8904', ' 1', ' 0', 2, '00012345678', CURRENT_DATE - 10, 120.00, 'P',
       CURRENT_DATE - 9, 120.00
 WHERE NOT EXISTS (SELECT 1 FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '      8904');
