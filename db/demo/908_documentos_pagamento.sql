-- Payment documents: the document kinds of every payment mode (cheque, DOC, TED, bills by
-- bar code, utility bills) and the current-account discount kind, their situations (open
-- and finalised), and supplier bank accounts: one account for the payments demo supplier,
-- two accounts in different banks for another supplier.
SET client_encoding = 'UTF8';

INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES
    (908001, 'CHEQUE', 'T', 0),
    (908002, 'DOC', 'T', 1),
    (908003, 'TED', 'T', 5),
    (908004, 'BOLETO BANCARIO', 'T', 6),
    (908005, 'CONTA DE CONSUMO', 'T', 7),
    (908006, 'DESCONTO EM CONTA CORRENTE', 'T', 0)
ON CONFLICT DO NOTHING;

INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX, STDATI)
SELECT D.CODTAB, S.CODTAB, S.DESSTD, S.USOSTD, S.FLGFLX, 'T'
  FROM TD_DOP D
 CROSS JOIN (VALUES (1, 'A COMPENSAR', 'A', 'A'), (2, 'COMPENSADO', 'A', 'F'), (3, 'CANCELADO', 'C', 'F'))
       AS S(CODTAB, DESSTD, USOSTD, FLGFLX)
 WHERE D.CODTAB BETWEEN 908001 AND 908006
ON CONFLICT DO NOTHING;

UPDATE ZV_CFG SET DOPCCC = 908006 WHERE DOPCCC IS NULL;

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
    ('001', '908001', 'TRANSPORTADORA DOIS BANCOS LTDA', 'DOIS BANCOS', TIMESTAMP '2026-10-01', 'I')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CBP (FILCLI, CODCLI, SEQUEN, CODFIL, CODBCO, NUMAGE, DIGAGE, CTACRR, DIGCRR, TIPCON) VALUES
    ('001', '906001', 9081, '001', '341', '1234', '5', '98765', '4', 'J'),
    ('001', '908001', 9082, '001', '001', '3210', '0', '11223', '3', 'C'),
    ('001', '908001', 9083, '001', '237', '0456', '7', '44556', '1', 'P')
ON CONFLICT DO NOTHING;
