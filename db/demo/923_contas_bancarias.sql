-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Bank accounts of the register: an Itaú account with a collection agreement, a Banco do
-- Brasil account and a Bradesco account without one; and the discount steps of current-account
-- type 1 at branch 001.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, APLNUM) VALUES
    ('001', '    923341', 'N', 'CONTA BANCO - Itaú Agência Paulista', 'B'),
    ('001', '    923001', 'N', 'CONTA BANCO - BB Agência Jardins', 'B'),
    ('001', '    923237', 'N', 'CONTA BANCO - Bradesco Agência Moema', 'B')
ON CONFLICT DO NOTHING;
-- They go under the chart's "Bancos" group, after the accounts already there.
UPDATE ZV_CTA C
   SET FILECT = '001', SEQECT = '    917003',
       ORDCTA = (SELECT COALESCE(MAX(B.ORDCTA), 0) FROM ZV_CTA B WHERE B.FILECT = '001' AND B.SEQECT = '    917003')
                + (SELECT COUNT(*) FROM ZV_CTA D WHERE D.CODFIL = '001' AND D.SEQUEN <= C.SEQUEN
                      AND D.SEQUEN IN ('    923001', '    923237', '    923341'))
 WHERE C.CODFIL = '001' AND C.SEQUEN IN ('    923001', '    923237', '    923341') AND C.FILECT IS NULL;
INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, DIGAGE, CTACRR, DIGCRR, DIGA_C, NOMAGE, CHETRO, TIPCTB,
                    CTACTB, VLRCHE, MAXCHE, MINDIA, MAXDIA, VLRLIM, AVISTA, APRAZO, DIAPRO, PERPRO, NUMPRO, IMPCAI) VALUES
    ('001', '    923341', 'N', '341', '9234', NULL, '92341', NULL, '7', 'Itaú Agência Paulista', 'F', 'T', 'B',
     10000, 50, 5, 3, 5000, 0, 0, 0, 0, 0, 'F'),
    ('001', '    923001', 'N', '001', '9230', NULL, '92301', NULL, NULL, 'BB Agência Jardins', 'F', 'T', 'B',
     10000, 50, 5, 3, 5000, 2, 5, 0, 0, 0, 'T'),
    ('001', '    923237', 'N', '237', '9237', '1', '92337', '2', NULL, 'Bradesco Agência Moema', 'F', 'T', 'B',
     8000, 30, 4, 2, 3000, 1, 3, 10, 1.5, 2, 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CTBXCCB (CODFIL, SEQUEN, CODBCO, NUMAGE, CTACRR, CODCCB, CODCNV)
SELECT '001', NULL, '341', '9234', '92341', 1, '923341'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '341' AND NUMAGE = '9234' AND CTACRR = '92341');

INSERT INTO ZV_DESXDCCC (CODFIL, CODCCC, PGTATE, PERDES) VALUES
    ('001', 1, 10, -5.00),
    ('001', 1, 30, -2.50)
ON CONFLICT DO NOTHING;
