SET client_encoding = 'UTF8';
-- Current-account invoices of today (type 1, series of the billing), ready to print or to
-- e-mail, with bank titles of four banks:
--   901101  "DISTRIBUIDORA NOVA ERA" (001/9011), a company whose slip contact has an e-mail;
--           three instalments on Bradesco (237); its entries and those of the grouped holder
--           "NOVA ERA FILIAL SUL" (001/9014, GLOBAL 'G'); one entry suspended after billing.
--   901102  "CARLOS NUNES" (001/9012), a person with the e-mail of his credit record; one
--           instalment on Itaú (341).
--   901103  "MERCEARIA BOM PRECO" (001/9013), no e-mail; two instalments, on HSBC (399) and
--           on Caixa (104).
-- The branch 001 gets its address, the four bank accounts their portfolios, species and the
-- Caixa agreement.

UPDATE TD_FIL SET ENDERE = 'AVENIDA PAULISTA, 1000', BAIRRO = 'BELA VISTA', CODCEP = '01310-100', COMPLE = 'SALA 12'
 WHERE CODFIL = '001' AND ENDERE IS NULL;

INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA, CODBCO, NUMAGE, CTACRR, NOMEMP, DIGAGE, DIGCRR) VALUES
    ('001', '      9011', 'N', '237', '1234', '0012345', 'TARVIX DEMO', '5', '6'),
    ('001', '      9012', 'N', '341', '0057', '12345', 'TARVIX DEMO', NULL, '7'),
    ('001', '      9013', 'N', '399', '0321', '1234567', 'TARVIX DEMO', NULL, '8'),
    ('001', '      9014', 'N', '104', '1565', '000123', 'TARVIX DEMO', '0', '9')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CRB (CODTAB, DESCRB, APECRB, CODBCO) VALUES
    (9011, 'Bradesco carteira 09', 'BRADESCO', '237'),
    (9012, 'Itaú carteira 109', 'ITAU', '341'),
    (9013, 'HSBC CNR', 'HSBC', '399'),
    (9014, 'Caixa SIGCB', 'CAIXA', '104')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCB (CODBCO, CODCCB, CARBCO, DESCCB, CARCCB, CODCRB) VALUES
    ('237', 1, '09', 'Cobrança simples', 1, 9011),
    ('341', 1, '109', 'Cobrança simples', 1, 9012),
    ('399', 1, 'CNR', 'Cobrança não registrada', 1, 9013),
    ('104', 1, 'RG', 'Cobrança registrada', 1, 9014)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ECB (CODBCO, CODECB, ECBBCO, DESECB, SIGECB) VALUES
    ('237', 2, '02', 'Duplicata mercantil', 'DM'), ('341', 2, '01', 'Duplicata mercantil', 'DM'),
    ('399', 2, '01', 'Duplicata mercantil', 'DM'), ('104', 2, '02', 'Duplicata mercantil', 'DM')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CTBXCCB (CODFIL, SEQUEN, CODBCO, NUMAGE, CTACRR, CODCCB, CODCNV)
SELECT '001', NULL, '104', '1565', '000123', 1, '654321'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTBXCCB WHERE CODBCO = '104' AND NUMAGE = '1565');

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, GLOBAL, FLGTIP, SIMPLE, DATOPE, CONBOL) VALUES
    ('001', '  9011', 'DISTRIBUIDORA NOVA ERA', 'NOVA ERA', '11901101000172', 0, 'I', 1, 'F', DATE '2024-01-02', 1),
    ('001', '  9012', 'CARLOS', 'NUNES', '90110290110', 0, 'I', 0, 'F', DATE '2024-01-02', NULL),
    ('001', '  9013', 'MERCEARIA BOM PRECO', 'BOM PRECO', '11901301000155', 0, 'I', 1, 'F', DATE '2024-01-02', NULL),
    ('001', '  9014', 'NOVA ERA FILIAL SUL', 'FILIAL SUL', '11901101000253', 0, 'G', 1, 'F', DATE '2024-01-02', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, TIPEND, ENDERE, NUMERO, BAIRRO, NOMCID, SIGEST, CODCEP,
                    ENDCOB, SIGNAT)
VALUES ('001', '  9011', '001', 1, '11901101000172', 2, 'RUA DAS INDUSTRIAS', '500', 'DISTRITO INDUSTRIAL', 'CAMPINAS',
        'SP', '13050', 'T', 0),
       ('001', '  9012', '001', 1, '90110290110', 1, 'RUA DOS CRAVOS', '12', 'JARDIM FLORIDO', 'JUNDIAI', 'SP',
        '13201', 'T', 0),
       ('001', '  9013', '001', 1, '11901301000155', 2, 'AVENIDA CENTRAL', '77', 'CENTRO', 'ITU', 'SP', '13300',
        'T', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, NUMCON, E_MAIL) VALUES
    ('001', '  9011', 1, 'FINANCEIRO', 1, 'financeiro@novaera.com.br')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_SPC (FILCLI, CODCLI, E_MAIL) VALUES ('001', '  9012', 'carlos.nunes@exemplo.com.br')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, FILPGT, CODPGT, FILCOB, ENDCOB, TIPCOB, CODCOB, CARENC, DIAFIX,
                    DESCON, FATEND, VSALDO)
VALUES ('001', '  9011', 1, 20000, '001', '895', '001', 1, 'B', 2, 0, 10, 0, 'F', 0),
       ('001', '  9012', 1, 5000, '001', '896', '001', 1, 'B', 2, 0, 10, 0, 'F', 0),
       ('001', '  9013', 1, 5000, '001', '895', '001', 1, 'B', 2, 0, 10, 0, 'F', 0)
ON CONFLICT DO NOTHING;

-- The invoices, their instalments, titles and billed entries.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ,
                    VLRNOT, FILPGT, CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
SELECT V.* FROM (VALUES
    ('001', '    901101', '001', '  9011', CURRENT_DATE + TIME '09:00', '000', '1', '901101', 'I', '001', '  1',
     1470.00, 1500.00, '001', '895', '001', 1, 'F', '1'),
    ('001', '    901102', '001', '  9012', CURRENT_DATE + TIME '09:05', '000', '1', '901102', 'I', '001', '  1',
     180.00, 180.00, '001', '896', '001', 1, 'F', '1'),
    ('001', '    901103', '001', '  9013', CURRENT_DATE + TIME '09:10', '000', '1', '901103', 'I', '001', '  1',
     400.00, 400.00, '001', '895', '001', 1, 'F', '1')
) AS V(CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILUSU, CODUSU, VLRLIQ, VLRNOT, FILPGT,
       CODPGT, FILCOB, ENDCOB, TIPNOT, FLGTIP)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '    901101');

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
SELECT R.* FROM (VALUES
    ('001', '    901101', ' 1', ' 0', CURRENT_DATE + 15, 588.00, 'A', 2, 1, 0, 0),
    ('001', '    901101', ' 2', ' 0', CURRENT_DATE + 45, 441.00, 'A', 2, 1, 0, 0),
    ('001', '    901101', ' 3', ' 0', CURRENT_DATE + 75, 441.00, 'A', 2, 1, 0, 0),
    ('001', '    901102', ' 1', ' 0', CURRENT_DATE + 20, 180.00, 'A', 2, 1, 0, 0),
    ('001', '    901103', ' 1', ' 0', CURRENT_DATE + 15, 200.00, 'A', 2, 1, 0, 0),
    ('001', '    901103', ' 2', ' 0', CURRENT_DATE + 45, 200.00, 'A', 2, 1, 0, 0)
) AS R(CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, TIPCCC, CODMOE, SIGNAT)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '    901101');

INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO,
                    NUMAGE, CTACRR, CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE)
SELECT T.* FROM (VALUES
    ('001', '    901101', '001', '    901101', ' 1', ' 0', 2, '00000901101', CURRENT_DATE + 15, 588.00, 'A', '237',
     '1234', '0012345', 1, 2, 1, 0.20, 1, 5, 'F'),
    ('001', '    901102', '001', '    901101', ' 2', ' 0', 2, '00000901102', CURRENT_DATE + 45, 441.00, 'A', '237',
     '1234', '0012345', 1, 2, 1, 0.15, 0, NULL, 'F'),
    ('001', '    901103', '001', '    901101', ' 3', ' 0', 2, '00000901103', CURRENT_DATE + 75, 441.00, 'A', '237',
     '1234', '0012345', 1, 2, 1, 0.15, 0, NULL, 'F'),
    ('001', '    901104', '001', '    901102', ' 1', ' 0', 2, '90110401', CURRENT_DATE + 20, 180.00, 'A', '341',
     '0057', '12345', 1, 2, 0, NULL, 0, NULL, 'F'),
    ('001', '    901105', '001', '    901103', ' 1', ' 0', 2, '9011050000001', CURRENT_DATE + 15, 200.00, 'A', '399',
     '0321', '1234567', 1, 2, 0, NULL, 0, NULL, 'F'),
    ('001', '    901106', '001', '    901103', ' 2', ' 0', 2, '000000000901106', CURRENT_DATE + 45, 200.00, 'A', '104',
     '1565', '000123', 1, 2, 0, NULL, 0, NULL, 'F')
) AS T(CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, CODBCO, NUMAGE, CTACRR,
       CODCCB, CODECB, CODMOR, JURMOR, CODPRT, PRZPRT, ACEITE)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_TIT WHERE CODFIL = '001' AND SEQUEN = '    901101');

INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT,
                    ATULIM, NUMDOC, COMPLE, PLACAS, NUMECF, FILUSU, CODUSU)
SELECT E.* FROM (VALUES
    ('001', '    901111', '001', '  9011', 1, -900.00, 150.000, CURRENT_DATE - 20 + TIME '08:00', 'A', '001',
     '    901101', 'T', 'T', 'CUPOM 9111', 'DIESEL S10', 'NVE1A11', '001', '001', '  1'),
    ('001', '    901112', '001', '  9011', 1, -300.00, 50.000, CURRENT_DATE - 12 + TIME '08:30', 'A', '001',
     '    901101', 'T', 'T', 'CUPOM 9112', 'DIESEL S10', 'NVE1A12', '001', '001', '  1'),
    ('001', '    901113', '001', '  9014', 1, -300.00, 50.000, CURRENT_DATE - 10 + TIME '10:00', 'A', '001',
     '    901101', 'T', 'T', 'CUPOM 9113', 'DIESEL S10', 'NVS2B13', '001', '001', '  1'),
    ('001', '    901114', '001', '  9011', 1, -75.00, 1.000, CURRENT_DATE - 9 + TIME '11:00', 'S', '001',
     '    901101', 'T', 'T', 'CUPOM 9114', 'LAVAGEM', 'NVE1A11', '001', '001', '  1'),
    ('001', '    901115', '001', '  9011', 1, 1470.00, NULL, CURRENT_DATE + TIME '09:00', 'F', '001',
     '    901101', 'T', 'T', 'FATURA 901101', NULL, NULL, '000', '001', '  1'),
    ('001', '    901121', '001', '  9012', 1, -180.00, 30.000, CURRENT_DATE - 8 + TIME '14:00', 'A', '001',
     '    901102', 'T', 'T', 'CUPOM 9121', 'GASOLINA', 'CNU9A21', '001', '001', '  1'),
    ('001', '    901131', '001', '  9013', 1, -250.00, 40.000, CURRENT_DATE - 15 + TIME '15:00', 'A', '001',
     '    901103', 'T', 'T', 'CUPOM 9131', 'DIESEL S10', 'MBP3C31', '001', '001', '  1'),
    ('001', '    901132', '001', '  9013', 1, -150.00, 25.000, CURRENT_DATE - 5 + TIME '16:00', 'A', '001',
     '    901103', 'T', 'T', 'CUPOM 9132', 'DIESEL S10', 'MBP3C31', '001', '001', '  1')
) AS E(CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT, ATULIM, NUMDOC,
       COMPLE, PLACAS, NUMECF, FILUSU, CODUSU)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CCC C WHERE C.CODFIL = '001' AND C.SEQUEN = '    901111');
