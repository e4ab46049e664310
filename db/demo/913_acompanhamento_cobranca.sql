-- Collection follow-up of the demo company: MARIA DA SILVA (001/100) has an open collection
-- call on branch 001 chasing her overdue instalment; JOSE PEREIRA (001/101) has one open on
-- branch 002 and a resolved one on 001; JOAO SILVA (001/7, whose sale 904002 has a paid
-- instalment) and 002/12 have none.
INSERT INTO ZV_SUP (CODFIL, SEQUEN, FILCLI, CODCLI, DATREG, MODULO, VERSAO, SITUAC, FILRES, CODRES, FLGCOB,
                    CODPRI, TIPSUP, TIPCWS, CODFUN, PERFIL, DESSUP, FILEND, NUMEND, DATPRO)
VALUES ('001', '    913001', '001', '   100', LOCALTIMESTAMP(0) - INTERVAL '5 days', 0, '-X-', 'A', '001', '     1', 'S',
        1, 0, 'A', 0, 'C', 'Cobranca de MARIA DA SILVA', '001', 1, NULL),
       ('002', '    913002', '001', '   101', LOCALTIMESTAMP(0) - INTERVAL '3 days', 0, '-X-', 'N', '001', '     1', 'S',
        1, 0, 'A', 0, 'C', 'Cobranca de JOSE PEREIRA', '001', 1, NULL),
       ('001', '    913003', '001', '   101', LOCALTIMESTAMP(0) - INTERVAL '40 days', 0, '-X-', 'R', '001', '     1', 'S',
        1, 0, 'A', 0, 'C', 'Cobranca de JOSE PEREIRA', '001', 1, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_COB (CODFIL, SEQUEN, FILCLI, CODCLI, DATCOB, FILREC, SEQREC, NUMPAR, SUBPAR, DATVEN, FILSUP, SEQSUP)
SELECT '001', '    913001', '001', '   100', LOCALTIMESTAMP(0) - INTERVAL '5 days', REC.CODFIL, REC.SEQUEN, REC.NUMPAR,
       REC.SUBPAR, REC.DATVEN, '001', '    913001'
  FROM ZV_REC REC
 WHERE REC.CODFIL = '001' AND REC.SEQUEN = '      8901' AND TRIM(REC.NUMPAR) = '1' AND TRIM(REC.SUBPAR) = '0'
ON CONFLICT DO NOTHING;
