-- Remittance and return movement codes of the demo company (the CNAB 240 movement codes).
INSERT INTO TD_REM (CODTAB, DESREM) VALUES
    (1, 'Entrada de títulos'), (2, 'Pedido de baixa'), (4, 'Concessão de abatimento'),
    (5, 'Cancelamento de abatimento'), (6, 'Alteração de vencimento'), (7, 'Concessão de desconto'),
    (9, 'Protestar'), (31, 'Alteração de outros dados')
ON CONFLICT DO NOTHING;
INSERT INTO TD_RET (CODTAB, DESRET) VALUES
    (2, 'Entrada confirmada'), (3, 'Entrada rejeitada'), (6, 'Liquidação'), (9, 'Baixa'),
    (12, 'Confirmação de abatimento'), (14, 'Confirmação de alteração de vencimento'), (99, 'Outras ocorrências')
ON CONFLICT DO NOTHING;

-- Open sales whose bank slips the reprint finds: customer 9012 (e-mail in the credit record), a
-- sale of two instalments with a Bradesco and an Itaú title and two billed current-account
-- entries; customer 9013 (no e-mail), one instalment of a bearer without titles.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ,
                    VLRNOT, FILPGT, CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
SELECT V.* FROM (VALUES
    ('001', '    911101', '001', '  9012', CURRENT_DATE - 5 + TIME '10:00', '001', '3', '911101', 'A', '001', '  1',
     500.00, 500.00, '001', '896', '001', 1, 'F', '1'),
    ('001', '    911102', '001', '  9013', CURRENT_DATE - 5 + TIME '11:00', '001', '3', '911102', 'A', '001', '  1',
     120.00, 120.00, '001', '895', '001', 1, 'F', '1')
) AS V(CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ, VLRNOT, FILPGT,
       CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '    911101');

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
SELECT R.* FROM (VALUES
    ('001', '    911101', ' 1', ' 0', CURRENT_DATE + 25, 250.00, 'A', 2, 1, 0, 0),
    ('001', '    911101', ' 2', ' 0', CURRENT_DATE + 55, 250.00, 'A', 2, 1, 0, 0),
    ('001', '    911102', ' 1', ' 0', CURRENT_DATE + 25, 120.00, 'A', 3, 1, 0, 0)
) AS R(CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '    911101');

INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO,
                    NUMAGE, CTACRR, CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE)
SELECT T.* FROM (VALUES
    ('001', '    911101', '001', '    911101', ' 1', ' 0', 2, '00099110101', CURRENT_DATE + 25, 250.00, 'A', '237',
     '1234', '0012345', 1, 2, 1, 0.20, 1, 5, 'F'),
    ('001', '    911102', '001', '    911101', ' 2', ' 0', 2, '99110201', CURRENT_DATE + 55, 250.00, 'A', '341',
     '0057', '12345', 1, 2, 0, NULL, 0, NULL, 'F')
) AS T(CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO, NUMAGE, CTACRR,
       CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '    911101');

INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT,
                    ATULIM, NUMDOC, COMPLE, PLACAS, NUMECF, FILUSU, CODUSU)
SELECT E.* FROM (VALUES
    ('001', '    911111', '001', '  9012', 1, -320.00, 55.000, CURRENT_DATE - 25 + TIME '08:00', 'A', '001',
     '    911101', 'T', 'T', 'CUPOM 91111', 'GASOLINA', 'CNU9A21', '001', '001', '  1'),
    ('001', '    911112', '001', '  9012', 1, -180.00, 30.000, CURRENT_DATE - 15 + TIME '09:00', 'A', '001',
     '    911101', 'T', 'T', 'CUPOM 91112', 'GASOLINA', 'CNU9A21', '001', '001', '  1')
) AS E(CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT, ATULIM, NUMDOC,
       COMPLE, PLACAS, NUMECF, FILUSU, CODUSU)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CCC C WHERE C.CODFIL = '001' AND C.SEQUEN = '    911111');
