SET client_encoding = 'UTF8';
-- Collection agreements of the demo company: three accounts of branch 001 with an agreement
-- each, on the banks' first portfolio:
--   918001  Banco do Brasil (001) portfolio 17, slip layout 1, remittance 5 sent;
--   918341  Itaú (341) portfolio 109, the component's default slip layout (LAYPAD 0);
--   918237  Bradesco (237) portfolio 09, slip layout 2, remittance 12 sent;
-- and 918756 at Sicoob (756), a bank without portfolios, which cannot get an agreement;
--   918018  Banco do Brasil (001) portfolio 18 (the component's "18-7"), the default slip layout.
-- The Caixa agreement of the slip demo gets its layouts.

UPDATE TD_FIL SET NUMERO = '1000' WHERE CODFIL = '001' AND NUMERO IS NULL;
INSERT INTO TD_BCO (CBANCO, NBANCO, BCOATI) VALUES ('756', 'Sicoob', 'T') ON CONFLICT DO NOTHING;

INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, APLNUM, USOCTA, TITCTA) VALUES
    ('001', 918001, 'N', 'B', 'O', 'BB cobrança convênio'),
    ('001', 918341, 'N', 'B', 'O', 'Itaú cobrança convênio'),
    ('001', 918237, 'N', 'B', 'O', 'Bradesco cobrança convênio'),
    ('001', 918756, 'N', 'B', 'O', 'Sicoob conta movimento'),
    ('001', 918018, 'N', 'B', 'O', 'BB cobrança carteira 18')
ON CONFLICT DO NOTHING;
-- The agreement accounts go under the chart's "Bancos" group, after the accounts already there.
UPDATE ZV_CTA C
   SET FILECT = '001', SEQECT = '    917003',
       ORDCTA = (SELECT COALESCE(MAX(B.ORDCTA), 0) FROM ZV_CTA B WHERE B.FILECT = '001' AND B.SEQECT = '    917003')
                + (SELECT COUNT(*) FROM ZV_CTA D WHERE D.CODFIL = '001' AND D.SEQUEN <= C.SEQUEN
                      AND D.SEQUEN IN ('    918001', '    918018', '    918237', '    918341', '    918756'))
 WHERE C.CODFIL = '001' AND C.SEQUEN IN ('    918001', '    918018', '    918237', '    918341', '    918756') AND C.FILECT IS NULL;
INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, NOMEMP, DIGAGE, DIGCRR, NOMAGE, PRXTIT, LOGBOL) VALUES
    ('001', 918001, 'N', '001', '9180', '91801', 'TARVIX DEMO', '1', '2', 'BB Agência Paulista', '1', '/tmp/'),
    ('001', 918341, 'N', '341', '0918', '34100', 'TARVIX DEMO', NULL, '5', 'Itaú Agência Centro', '100', NULL),
    ('001', 918237, 'N', '237', '0918', '0023700', 'TARVIX DEMO', '3', '4', 'Bradesco Agência Sé', '2370001', NULL),
    ('001', 918756, 'N', '756', '3001', '75601', 'TARVIX DEMO', '0', '1', 'Sicoob Cooperativa', NULL, NULL),
    ('001', 918018, 'N', '001', '9181', '91818', 'TARVIX DEMO', '6', '3', 'BB Agência Sul', '18001', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB, CARCCB, PREDES) VALUES
    ('001', 18, '18', 'Cobrança simples convênio 7 posições', 1, 'F')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CTBXCCB (CODFIL, SEQUEN, CODBCO, NUMAGE, CTACRR, CODCCB, CODCNV, CODCED, CODTRA, CODMOD, CODGER,
                        RECSAC, LAYPAD, LAYBOL, LAYREM, SEQREM)
SELECT '001', NULL, '001', '9180', '91801', 1, '1234567', '918001', NULL, '019', NULL, NULL, 1, 'P', 1, 5
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '001' AND NUMAGE = '9180' AND CTACRR = '91801')
UNION ALL
SELECT '001', NULL, '341', '0918', '34100', 1, '34100', '34100', NULL, NULL, NULL, NULL, 0, 'P', 1, 0
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '341' AND NUMAGE = '0918' AND CTACRR = '34100')
UNION ALL
SELECT '001', NULL, '237', '0918', '0023700', 1, '2370001', '2370001', '918237', NULL, NULL,
       '<p>Recibo do sacado</p>', 2, 'C', 1, 12
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '237' AND NUMAGE = '0918' AND CTACRR = '0023700')
UNION ALL
SELECT '001', NULL, '001', '9181', '91818', 18, '7654321', '918018', NULL, '019', NULL, NULL, 0, 'P', 1, 0
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '001' AND NUMAGE = '9181' AND CTACRR = '91818');

UPDATE ZV_CTBXCCB SET LAYPAD = 0, LAYREM = 1, LAYBOL = 'P', SEQREM = COALESCE(SEQREM, 0)
 WHERE CODBCO = '104' AND NUMAGE = '1565' AND CTACRR = '000123' AND LAYPAD IS NULL;
