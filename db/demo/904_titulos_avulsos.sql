-- Free receivable titles of the demo company (series "TA", partner 001/     7):
--   904001 ALUGUEL-01  open, two open instalments of 150,00;
--   904002 ALUGUEL-02  partly received: instalment 1 received, instalment 2 open;
--   904003 RENEG-01    an instalment taken into a renegotiation;
--   904004 CANCEL-01   cancelled;
--   904005 SUBPAR-01   instalment 1 received in part (70,00 of 100,00), its balance 1-1 open.
INSERT INTO TD_SER (CODSER, DESSER, SERATI, TITAVU) VALUES ('TA', 'TITULOS AVULSOS', 'T', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO TD_NAT (CODTAB, NATURE, NATATI, NATDEN, NATFOR, TIPNAT, FINANC, TRIBUT)
VALUES (904, 'TITULO AVULSO', 'T', '510200', '610200', NULL, 'T', 'F');
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB) VALUES (0, 'NAO USA', 'T', 'C');
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES
    ('001', '      9041', 'G', 'RECEITAS DIVERSAS', 'O'),
    ('001', '      9042', 'N', 'CAIXA TITULOS', 'O'),
    ('001', '      9043', 'N', 'BANCO TITULOS', 'B');
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, SIGNAT) VALUES ('001', '904', 'TITULO AVULSO', 'TITAVU', 3, 0);
INSERT INTO ZV_COD (FILCOD, CODTAB, CODSER, ULTCOD) VALUES ('001', 'VEN', 'TA', 9045);

INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODAVU, FILCLI, CODCLI, CODSER, NUMNOT, DATHOR, FLGEST, ATU_EM, VLRNOT, OUTTAX, DESCON,
                    VLRLIQ, OBSERV, TIPNOT, CODCTR, FILCTA, SEQCTA, TIPCTA, FLGTIP, FILPGT, CODPGT, FILVEN, CODVEN, FILUSU,
                    CODUSU, NUMECF, CODNAT, FILPRE, CODPRE, COMSOB, AUTENT, CONSFI, EMIDES, EXPORT, FINANC, TRIBUT, UFLOJA,
                    CODDEV, IMPRIM, AVISTA, CNT_RO, TITAVU, LANVEN, DUMMY, FILENT, ENDENT, SIGNAT)
SELECT '001', lpad(t.seq, 10, ' '), t.avu, '001', '     7', 'TA', lpad(t.num, 6, ' '), CURRENT_DATE - 20, t.est,
       CURRENT_DATE - 20, t.vlr, 0, 0, t.vlr, NULL, 'F', 1, '001', '      9041', 'G', '0', '001', '904', '001', '  1', '001',
       '  1', '000', 904, '001', 1, 0, 'F', 'F', 'F', 'F', 'T', 'F', 'T', 0, 'F', 'F', 0, 'T', 'F', 'I', '001', 1, 0
  FROM (VALUES ('904001', 'ALUGUEL-01', '9041', 'A', 300.00), ('904002', 'ALUGUEL-02', '9042', 'A', 200.00),
               ('904003', 'RENEG-01', '9043', 'A', 120.00), ('904004', 'CANCEL-01', '9044', 'C', 80.00),
               ('904005', 'SUBPAR-01', '9045', 'A', 100.00)) AS t(seq, avu, num, est, vlr);

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI, DATVEN, VLRPAR, VLRPGT, VLRDES, VLRTAX, FLGEST, PAGAME, PORTAD,
                    CODMOE, FILCTA, SEQCTA, TIPCTA, FILREC, NUMECF, RENEGO, DUMMY, DATINC, ATU_EM, FILUSU, CODUSU, SIGNAT)
VALUES ('001', '    904001', ' 1', ' 0', NULL, CURRENT_DATE + 10, 150, 0, 0, 0, 'A', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 20, '001', '  1', 2),
       ('001', '    904001', ' 2', ' 0', NULL, CURRENT_DATE + 40, 150, 0, 0, 0, 'A', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 20, '001', '  1', 2),
       ('001', '    904002', ' 1', ' 0', NULL, CURRENT_DATE - 5, 100, 100, 0, 0, 'P', CURRENT_DATE - 4, 0, 0, '001', '      9042', 'N', '001', '000', NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 4, '001', '  1', 3),
       ('001', '    904002', ' 2', ' 0', NULL, CURRENT_DATE + 25, 100, 0, 0, 0, 'A', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 20, '001', '  1', 2),
       ('001', '    904003', ' 1', ' 0', NULL, CURRENT_DATE + 15, 120, 0, 0, 0, 'A', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, 1, 'S', CURRENT_DATE - 20, CURRENT_DATE - 20, '001', '  1', 2),
       ('001', '    904004', ' 1', ' 0', NULL, CURRENT_DATE + 15, 80, 0, -80, 0, 'C', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 20, '001', '  1', 2),
       ('001', '    904005', ' 1', ' 0', NULL, CURRENT_DATE - 2, 100, 70, 0, 0, 'P', CURRENT_DATE - 1, 0, 0, '001', '      9042', 'N', '001', '000', NULL, 'S', CURRENT_DATE - 20, CURRENT_DATE - 1, '001', '  1', 3),
       ('001', '    904005', ' 1', ' 1', ' 0', CURRENT_DATE - 2, 30, 0, 0, 0, 'A', NULL, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, CURRENT_DATE - 1, CURRENT_DATE - 1, '001', '  1', 2);
