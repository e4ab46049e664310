SET client_encoding = 'UTF8';
-- Escritural collection at Banco do Brasil (001): the account 001/907 with its portfolio 17,
-- species, movement and currency codes, the agent 907 "BB Cobrança Escritural" that
-- generates titles, and one remittance file already sent (ZV_ENV/ZV_IEN 907001, six lines)
-- that "Regerar Remessa de Cobrança Bancária" can write again. No instalment uses the agent
-- yet, so no title comes from it until a sale is collected through it.

UPDATE TD_BCO SET PRXREM = 2 WHERE CBANCO = '001' AND PRXREM IS NULL;

INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, APLNUM) VALUES ('001', '       907', 'N', 'Banco do Brasil cobrança', 'B')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, NOMEMP, DIGAGE, DIGCRR) VALUES
    ('001', '       907', 'N', '001', '3071', '90701', 'TARVIX DEMO', '4', '7')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB, CARCCB, PREDES) VALUES
    ('001', 1, '17', 'Cobrança simples', 1, 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ECB (CODBCO, CODECB, ECBBCO, DESECB, SIGECB) VALUES
    ('001', 2, '02', 'Duplicata mercantil', 'DM')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REM (CODBCO, CODREM, OCOBCO) VALUES
    ('001', 1, '01'), ('001', 2, '02'), ('001', 6, '06'), ('001', 31, '31')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_MOE (CODBCO, CODMOE, MOEBCO) VALUES ('001', 0, '09')
ON CONFLICT DO NOTHING;
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB, GERTIT, FILCTA, SEQCTA, TIPCTA, CODCCB) VALUES
    (907, 'BB Cobrança Escritural', 'T', 'B', 'T', '001', '       907', 'N', 1)
ON CONFLICT DO NOTHING;

-- The file sent on the first remittance: header, one batch of entries (P and Q of one title)
-- and the trailers, as the remittance window logged them.
INSERT INTO ZV_ENV (CODFIL, SEQUEN, FILUSU, CODUSU, NOMARQ, NOMMAQ, DATOPE) VALUES
    ('001', '    907001', '001', '  1', 'C:\BANCO\REM0001.TXT', 'CAIXA01', TIMESTAMP '2026-12-01 17:30:00')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IEN (CODFIL, SEQENV, SEQIEN, L1_240)
SELECT '001', '    907001', L.N, rpad(L.T, 240)
  FROM (VALUES
    (1, '00100000         2' || '61987453000148' || rpad('', 20) || '03071490701       7 ' || rpad('TARVIX DEMO', 30)
        || rpad('BANCO DO BRASIL', 30) || rpad('', 10) || '1011220261730000000001'),
    (2, '00100011R0100040 2' || '61987453000148' || rpad('', 20) || '03071490701       7 ' || rpad('TARVIX DEMO', 30)),
    (3, '0010001300001P 01030714907017 00000907000001     17 1' || rpad('001/    907001', 15)),
    (4, '0010001300002Q 0109071907123' || rpad('CLIENTE DEMO', 40)),
    (5, '00100015         000004'),
    (6, '00199999         000001000006')
  ) AS L(N, T)
 WHERE EXISTS (SELECT 1 FROM ZV_ENV WHERE CODFIL = '001' AND SEQUEN = '    907001')
ON CONFLICT DO NOTHING;
