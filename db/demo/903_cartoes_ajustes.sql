-- Card receivables and open instalments to adjust, customer 001/ 11501 (CLIENTE ESTORNO):
--   card operations 903001 (Visa, credit, three open instalments, not reconciled),
--   903002 (Mastercard, credit, two instalments, the first paid, reconciled) and 903003
--   (Visa, debit, one open instalment);
--   sale 903001 (series E9) with open instalments paid by cheque (1), by card (2) and left
--   to collect (3, bearer "Protesto"); sale 903002, a loose title with the account it is
--   to be received into.
-- Dates follow the day the demo is loaded.
UPDATE TD_CAR SET TAXCAR = 3 WHERE CODTAB = 1;
UPDATE TD_CAR SET TAXCAR = 2.5 WHERE CODTAB = 2;

INSERT INTO ZV_TEF (CODFIL, SEQUEN, NUMECF, TRN_ID, CARTAO, FILCLI, CODCLI, DATTEF, DATTRN, VLRTEF, DOCTEF, FLGEST,
                    TIPOPE, PORORI, FILUSU, CODUSU, NUMAUT, NSUTRN) VALUES
    ('001', '    903001', '903', 903001, '1', '001', ' 11501', CURRENT_DATE - 5, CURRENT_DATE - 5, 300.00, 'AUT903001', 'A',
     'C', 1, '001', '  2', 'AUT903001', '000903001'),
    ('001', '    903002', '903', 903002, '2', '001', ' 11501', CURRENT_DATE - 40, CURRENT_DATE - 40, 200.00, 'AUT903002', 'A',
     'C', 1, '001', '  2', 'AUT903002', '000903002'),
    ('001', '    903003', '903', 903003, '1', '001', ' 11501', CURRENT_DATE - 1, CURRENT_DATE - 1, 80.00, 'AUT903003', 'A',
     'D', 1, '001', '  2', 'AUT903003', '000903003')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ITF (CODFIL, SEQUEN, NUMITE, DATVEN, VLRITE, VLRTAX, DATPGT, FLGEST, FILUSU, CODUSU) VALUES
    ('001', '    903001', ' 1', CURRENT_DATE + 25, 100.00, 3.00, NULL, 'A', '001', '  2'),
    ('001', '    903001', ' 2', CURRENT_DATE + 55, 100.00, 3.00, NULL, 'A', '001', '  2'),
    ('001', '    903001', ' 3', CURRENT_DATE + 85, 100.00, 3.00, NULL, 'A', '001', '  2'),
    ('001', '    903002', ' 1', CURRENT_DATE - 10, 100.00, 2.50, CURRENT_DATE - 10, 'P', '001', '  2'),
    ('001', '    903002', ' 2', CURRENT_DATE + 20, 100.00, 2.50, NULL, 'A', '001', '  2'),
    ('001', '    903003', ' 1', CURRENT_DATE, 80.00, 2.40, NULL, 'A', '001', '  2')
ON CONFLICT DO NOTHING;
INSERT INTO TI_ITF (FILTEF, SEQTEF, NUMITE, DATPGT, VLRITE, STATUS)
SELECT '001', '    903002', ' 1', CURRENT_DATE - 10, 97.50, 1
 WHERE NOT EXISTS (SELECT 1 FROM TI_ITF WHERE FILTEF = '001' AND SEQTEF = '    903002');

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FILCLI, CODCLI, VLRLIQ, VLRNOT, FLGEST, TITAVU,
                    SIGNAT) VALUES
    ('001', '    903001', '000', 'E9', ' 90301', 0, LOCALTIMESTAMP(0) - INTERVAL '5 days', '001', ' 11501', 300.00, 300.00,
     'A', 'F', 0),
    ('001', '    903002', '000', 'E9', ' 90302', 0, LOCALTIMESTAMP(0) - INTERVAL '5 days', '001', ' 11501', 90.00, 90.00,
     'A', 'T', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, DATEMI, DATVEN, VLRCHE, FLGEST) VALUES
    ('001', '    903001', '001', ' 11501', '341', '0903', '90301', '903001', CURRENT_DATE - 5, CURRENT_DATE + 25, 100.00, 'A')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRPGT, FLGEST, PORTAD, FILREC, SEQCHE, CARTAO,
                    FILUSU, CODUSU, CODMOE, FILCTA, SEQCTA, TIPCTA, SIGNAT) VALUES
    ('001', '    903001', ' 1', ' 0', CURRENT_DATE + 25, 100.00, 0, 'A', 3, '001', '    903001', NULL, '001', '  2', 0,
     NULL, NULL, NULL, 1),
    ('001', '    903001', ' 2', ' 0', CURRENT_DATE + 55, 100.00, 0, 'A', 3, NULL, NULL, '1', '001', '  2', 0,
     NULL, NULL, NULL, 1),
    ('001', '    903001', ' 3', ' 0', CURRENT_DATE + 85, 100.00, 0, 'A', 3, NULL, NULL, NULL, '001', '  2', 0,
     NULL, NULL, NULL, 1),
    ('001', '    903002', ' 1', ' 0', CURRENT_DATE + 30, 90.00, 0, 'A', 0, NULL, NULL, NULL, '001', '  2', 0,
     '001', '         1', 'N', 1)
ON CONFLICT DO NOTHING;
