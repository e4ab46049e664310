SET client_encoding = 'UTF8';
-- Bank collection through the collection component, for the demo company:
--   - the new title situation of every return movement (TD_RET.FLGNEW), with the movements
--     the component's return needs (17, 23 to 30), and the return codes of banks 001, 033,
--     237 and 341 (ZV_RET);
--   - remittance movement codes of Santander (033) and Itaú (341);
--   - the Santander account 001/919033 (agency 4321, account 919033, portfolio 101) with its
--     agreement, and three bearers that generate titles: "BB Cobrança CobreBem" (account
--     918001), "Itaú Cobrança CobreBem" (918341) and "Santander Cobrança CobreBem" (919033);
--   - sale 919101 of customer 001/9012 (a person) and sale 919102 of 001/9013 (a company) with
--     titles and pending entries: 001/919001 bank 001 without fine, 001/919002 bank 001 with a
--     2% fine, 001/919033 bank 033 and 001/919341 bank 341.

INSERT INTO TD_RET (CODTAB, DESRET) VALUES
    (17, 'Liquidação após baixa'), (23, 'Remessa a cartório'), (24, 'Retirada de cartório'),
    (25, 'Protestado e baixado'), (26, 'Instrução rejeitada'), (30, 'Alteração de dados rejeitada')
ON CONFLICT DO NOTHING;
UPDATE TD_RET SET FLGNEW = CASE CODTAB WHEN 2 THEN 'A' WHEN 3 THEN 'I' WHEN 6 THEN 'P' WHEN 9 THEN 'C'
                                       WHEN 12 THEN 'A' WHEN 14 THEN 'A' WHEN 17 THEN 'P' WHEN 23 THEN 'T'
                                       WHEN 24 THEN 'A' WHEN 25 THEN 'T' WHEN 26 THEN 'I' WHEN 30 THEN 'I' END
 WHERE FLGNEW IS NULL AND CODTAB IN (2, 3, 6, 9, 12, 14, 17, 23, 24, 25, 26, 30);

INSERT INTO TD_BCO (CBANCO, NBANCO, BCOATI) VALUES ('033', 'Santander', 'T') ON CONFLICT DO NOTHING;

INSERT INTO ZV_RET (CODBCO, CODRET, RETBCO, DESRET)
SELECT B.CODBCO, R.CODRET, R.RETBCO, R.DESRET
  FROM (VALUES ('001'), ('033'), ('237'), ('341')) AS B(CODBCO)
 CROSS JOIN (VALUES (2, '02', 'Entrada confirmada'), (3, '03', 'Entrada rejeitada'), (6, '06', 'Liquidação'),
                    (9, '09', 'Baixa'), (14, '14', 'Confirmação de alteração de vencimento'),
                    (17, '17', 'Liquidação após baixa'), (23, '23', 'Remessa a cartório'),
                    (24, '24', 'Retirada de cartório'), (25, '25', 'Protestado e baixado'),
                    (26, '26', 'Instrução rejeitada'), (30, '30', 'Alteração de dados rejeitada')) AS R(CODRET, RETBCO, DESRET)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO) VALUES
    ('033', 1, '01'), ('033', 2, '02'), ('033', 6, '06'), ('033', 31, '31'),
    ('341', 1, '01'), ('341', 2, '02'), ('341', 6, '06'), ('341', 31, '31')
ON CONFLICT DO NOTHING;

-- The Santander account and its agreement.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, APLNUM, USOCTA, TITCTA) VALUES
    ('001', '    919033', 'N', 'B', 'O', 'Santander cobrança convênio')
ON CONFLICT DO NOTHING;
-- Under the chart's "Bancos" group, after the accounts already there.
UPDATE ZV_CTA C
   SET FILECT = '001', SEQECT = '    917003',
       ORDCTA = (SELECT COALESCE(MAX(B.ORDCTA), 0) + 1 FROM ZV_CTA B WHERE B.FILECT = '001' AND B.SEQECT = '    917003')
 WHERE C.CODFIL = '001' AND C.SEQUEN = '    919033' AND C.FILECT IS NULL;
INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, NOMEMP, DIGAGE, DIGCRR, NOMAGE, PRXTIT) VALUES
    ('001', '    919033', 'N', '033', '4321', '919033', 'TARVIX DEMO', NULL, '7', 'Santander Agência Centro', '330001')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB, CARCCB, PREDES) VALUES
    ('033', 1, '101', 'Cobrança simples rápida com registro', 1, 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ECB (CODBCO, CODECB, ECBBCO, DESECB, SIGECB) VALUES
    ('033', 2, '02', 'Duplicata mercantil', 'DM')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CTBXCCB (CODFIL, SEQUEN, CODBCO, NUMAGE, CTACRR, CODCCB, CODCNV, CODCED, LAYPAD, LAYBOL, LAYREM, SEQREM)
SELECT '001', NULL, '033', '4321', '919033', 1, '3300001', '3300001', 0, 'P', 1, 7
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '033' AND NUMAGE = '4321' AND CTACRR = '919033');

-- The bearers (their financial accounts as the bank accounts keep them).
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB)
SELECT B.CODTAB, B.DESCOB, 'T', 'B', 'T', CTB.FILCTA, CTB.SEQCTA, CTB.TIPCTA, 1
  FROM (VALUES (919001, 'BB Cobrança CobreBem', '001', '9180', '91801'),
               (919341, 'Itaú Cobrança CobreBem', '341', '0918', '34100'),
               (919033, 'Santander Cobrança CobreBem', '033', '4321', '919033')) AS B(CODTAB, DESCOB, CODBCO, NUMAGE, CTACRR)
  JOIN ZV_CTB CTB ON CTB.CODBCO = B.CODBCO AND CTB.NUMAGE = B.NUMAGE AND CTB.CTACRR = B.CTACRR
ON CONFLICT DO NOTHING;

-- Two sales with their instalments and titles; each title's entry waits to be sent.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ,
                    VLRNOT, FILPGT, CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
SELECT V.* FROM (VALUES
    ('001', '    919101', '001', '  9012', CURRENT_DATE - 2 + TIME '10:00', '001', '3', '919101', 'A', '001', '  1',
     400.00, 400.00, '001', '896', '001', 1, 'F', '1'),
    ('001', '    919102', '001', '  9013', CURRENT_DATE - 2 + TIME '11:00', '001', '3', '919102', 'A', '001', '  1',
     300.00, 300.00, '001', '896', '001', 1, 'F', '1')
) AS V(CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ, VLRNOT, FILPGT,
       CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '    919101');

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
SELECT R.* FROM (VALUES
    ('001', '    919101', ' 1', ' 0', CURRENT_DATE + 30, 200.00, 'A', 919001, 1, 0, 0),
    ('001', '    919101', ' 2', ' 0', CURRENT_DATE + 60, 200.00, 'A', 919001, 1, 0, 0),
    ('001', '    919102', ' 1', ' 0', CURRENT_DATE + 30, 150.00, 'A', 919033, 1, 0, 0),
    ('001', '    919102', ' 2', ' 0', CURRENT_DATE + 60, 150.00, 'A', 919341, 1, 0, 0)
) AS R(CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '    919101');

INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO,
                    NUMAGE, CTACRR, CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE, TIPMUL, VLRMUL)
SELECT T.* FROM (VALUES
    ('001', '    919001', '001', '    919101', ' 1', ' 0', 919001, '91900000001', CURRENT_DATE + 30, 200.00, 'A', '001',
     '9180', '91801', 1, 2, 1, 0.10, 0, NULL::numeric, 'F', '%', 0.00),
    ('001', '    919002', '001', '    919101', ' 2', ' 0', 919001, '91900000002', CURRENT_DATE + 60, 200.00, 'A', '001',
     '9180', '91801', 1, 2, 1, 0.10, 1, 5, 'F', '%', 2.00),
    ('001', '    919033', '001', '    919102', ' 1', ' 0', 919033, '3300000001', CURRENT_DATE + 30, 150.00, 'A', '033',
     '4321', '919033', 1, 2, 1, 0.05, 0, NULL, 'F', '%', 2.00),
    ('001', '    919341', '001', '    919102', ' 2', ' 0', 919341, '91934101', CURRENT_DATE + 60, 150.00, 'A', '341',
     '0918', '34100', 1, 2, 0, NULL, 0, NULL, 'F', '%', 0.00)
) AS T(CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO, NUMAGE, CTACRR,
       CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE, TIPMUL, VLRMUL)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '    919001');

INSERT INTO ZV_IXT (CODFIL, SEQTIT, DATSOL, CODREM, REMBCO, CODCCB, CCBBCO, CODECB, ECBBCO, CODMOE, MOEBCO)
SELECT TIT.CODFIL, TIT.SEQUEN, LOCALTIMESTAMP(0), 1, '01', TIT.CODCCB, CCB.CARBCO, TIT.CODECB, '02', 0, '09'
  FROM ZV_TIT TIT
  LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = TIT.CODBCO AND CCB.CODCCB = TIT.CODCCB
 WHERE TIT.CODFIL = '001' AND TIT.SEQUEN IN ('    919001', '    919002', '    919033', '    919341')
   AND NOT EXISTS (SELECT 1 FROM ZV_IXT I WHERE I.CODFIL = TIT.CODFIL AND I.SEQTIT = TIT.SEQUEN);
UPDATE ZV_TIT TIT SET DATREM = TIT.DATVEN, VLRREM = TIT.VLRTIT, DADREM = DADOSREMESSATITULO(TIT)
 WHERE TIT.CODFIL = '001' AND TIT.SEQUEN IN ('    919001', '    919002', '    919033', '    919341') AND TIT.DADREM IS NULL;
