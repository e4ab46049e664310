SET client_encoding = 'UTF8';
-- Fixture of the partner tools' tests (loaded into each suite's database):
--   601 ANA QUINTELA, a person (CPF) with a billing and a delivery address, a billing contact,
--       overdue instalments, a returned cheque, current-account debits and an invoice, bonuses;
--   602 BRUNO ALVES, a person whose CPF starts with the same 8 digits as ANA's, with a debt of
--       his own;
--   603 COMERCIAL BETA LTDA (supplier) and 604 its other establishment (same CNPJ root), each
--       with an open invoice instalment;
--   605 OTAVIO MOTA, a carrier without any address;
--   606 GLOBAL TRADING, a foreign customer.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NOMTRA, NUMDOC, INSEST, DATNAS, FLGTIP, CODSEX, ESTCIV, CATEG1,
                    CATEG2, CODFID, CONBOL, CONJUG, TOTPAR, ESTRAN, E_MCON, ATU_EM, SIGNAT)
VALUES ('001', '   601', 'ANA', 'QUINTELA', 'ANINHA', '71428793860', NULL, '1990-03-15', 0, 2, 1, 1, NULL, 2, 1, NULL, 3,
        'F', 'ana@exemplo.com.br', '2026-06-10 09:00:00', 0),
       ('001', '   602', 'BRUNO', 'ALVES', NULL, '71428793100', NULL, '1985-12-01', 0, 1, 2, 2, NULL, 1, NULL,
        'BEATRIZ ALVES', 2, 'F', NULL, '2026-06-20 10:00:00', 0),
       ('001', '   603', 'COMERCIAL BETA', 'LTDA', NULL, '61585865000151', '110042490114', NULL, 1, NULL, NULL, NULL, 1,
        NULL, NULL, NULL, 0, 'F', NULL, '2026-05-02 08:00:00', 0),
       ('001', '   604', 'COMERCIAL BETA', 'FILIAL CAMPINAS', NULL, '61585865000232', NULL, NULL, 1, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL, 0, 'F', NULL, '2026-05-02 08:00:00', 0),
       ('001', '   605', 'OTAVIO', 'MOTA', NULL, '83412976504', NULL, '1979-07-04', 0, 1, 4, NULL, NULL, NULL, NULL,
        NULL, 0, 'F', NULL, '2026-04-01 08:00:00', 0),
       ('001', '   606', 'GLOBAL TRADING', 'INC', NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1,
        'T', NULL, '2026-04-01 08:00:00', 0)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES
    ('001', '   603', 'F'), ('001', '   604', 'F'), ('001', '   605', 'T'), ('001', '   605', 'O')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, ENDERE, NUMERO, COMPLE, BAIRRO, CODCID, NOMCID, SIGEST, CODCEP,
                    CODLOG, CODDDD, NUMFON, ENDCOB, ENDCOR, USA_NF, REGIAO)
VALUES ('001', '   601', '001', 1, 'RUA DAS FLORES', '120', 'APTO 31', 'JARDIM PAULISTA', '     1', 'SÃO PAULO', 'SP',
        '01415', '001', '11', '30304040', 'T', 'T', 'T', 1),
       ('001', '   601', '001', 2, 'AVENIDA BRASIL', '2000', NULL, 'CENTRO', '     3', 'SANTOS', 'SP', '11010', '100',
        '13', '32325050', 'F', 'F', 'F', 1),
       ('001', '   602', '001', 1, 'RUA XV DE NOVEMBRO', '45', NULL, 'CENTRO', '     2', 'CURITIBA', 'PR', '80020',
        '310', '41', '33336666', 'T', 'T', 'T', 2),
       ('001', '   603', '001', 1, 'RUA DO COMÉRCIO', '900', 'GALPÃO 2', 'BRÁS', '     1', 'SÃO PAULO', 'SP', '03001',
        '000', '11', '27778888', 'T', 'T', 'T', 1),
       ('001', '   604', '001', 1, 'RUA BARÃO DE JAGUARA', '77', NULL, 'CENTRO', '     5', 'SÃO JOSÉ DOS CAMPOS', 'SP',
        '12210', '000', '12', '39391010', 'T', 'F', 'T', 1),
       ('001', '   606', '001', 1, 'FIFTH AVENUE', '350', NULL, 'MANHATTAN', NULL, 'NEW YORK', 'EX', NULL, NULL, NULL,
        NULL, 'T', 'T', 'T', NULL)
ON CONFLICT DO NOTHING;

-- ANA's billing contact (CONBOL 1) and her credit record.
INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, NUMCON, DATNAS, E_MAIL)
VALUES ('001', '   601', 1, 'MARCOS QUINTELA', 1, '1962-08-20', 'marcos@exemplo.com.br')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_SPC (FILCLI, CODCLI, SALBAS, FIRATU, CODOCU, E_MAIL)
VALUES ('001', '   601', 4200.00, 'ESCRITÓRIO CENTRAL S/A', 2, 'ana.spc@exemplo.com.br')
ON CONFLICT DO NOTHING;
INSERT INTO TP_CLI (FILCLI, CODCLI, TIMEFU, VIP) VALUES ('001', '   601', 'PALMEIRAS', 'T') ON CONFLICT DO NOTHING;

-- Sales: ANA's two overdue instalments and one settled sale; BRUNO's overdue instalment.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST, VLRLIQ, FILPGT, CODPGT, FILUSU, CODUSU, FILCOB,
                    ENDCOB, FILENT, ENDENT, FILFAT, ENDFAT, LANVEN)
VALUES ('001', '    790001', '001', '   601', '2026-02-10 10:00:00', 'A', 300.00, '001', '002', '001', '  1', '001', 1,
        '001', 2, '001', 1, 'T'),
       ('001', '    790002', '001', '   601', '2026-03-05 15:30:00', 'Q', 89.90, '001', '001', '001', '  1', '001', 1,
        '001', 1, '001', 1, 'T'),
       ('001', '    790003', '001', '   602', '2026-02-11 11:00:00', 'A', 500.00, '001', '002', '001', '  1', '001', 1,
        '001', 1, '001', 1, 'T'),
       ('001', '    790004', '001', '   601', '2026-04-01 09:00:00', 'C', 45.00, '001', '001', '001', '  1', NULL, NULL,
        NULL, NULL, NULL, NULL, 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST)
VALUES ('001', '    790001', '01', '0', '2026-03-10', 150.00, 'A'),
       ('001', '    790001', '02', '0', '2026-04-10', 150.00, 'A'),
       ('001', '    790002', '01', '0', '2026-03-05', 89.90, 'P'),
       ('001', '    790003', '01', '0', '2026-03-11', 500.00, 'A')
ON CONFLICT DO NOTHING;

-- ANA's returned cheque (with the bearer) and a cheque still to deposit; one of BRUNO's.
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, DATEMI, DATVEN, VLRCHE, FLGEST,
                    PORTAD, TIPCOB, DATOPE, ALINEA, NUMECF)
VALUES ('001', '    790001', '001', '   601', '001', '1234', '56789-0', '000101', '2026-01-20', '2026-02-20', 210.00,
        'V', 2, 'B', '2026-01-20 10:00:00', 11, '001'),
       ('001', '    790002', '001', '   601', '001', '1234', '56789-0', '000102', '2026-05-20', '2026-06-20', 80.00,
        'A', 1, 'C', '2026-05-20 10:00:00', NULL, '001'),
       ('001', '    790003', '001', '   602', '237', '0456', '11111-2', '000900', '2026-05-25', '2026-06-25', 55.00,
        'A', 1, 'C', '2026-05-25 10:00:00', NULL, '001')
ON CONFLICT DO NOTHING;

-- ANA's current account (type 1): two unbilled debits, and two debits billed by the invoice
-- sale 790010 with one open and one paid instalment.
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, FILPGT, CODPGT, CODCOB, CARENC, DESCON, OBSERV)
VALUES ('001', '   601', 1, 800.00, '001', '002', 1, 5, 0, 'Conta da casa')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST, VLRLIQ, FILPGT, CODPGT, FILUSU, CODUSU, LANVEN)
VALUES ('001', '    790010', '001', '   601', '2026-05-10 08:00:00', 'A', 140.00, '001', '002', '001', '  1', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, VLRPGT, PAGAME)
VALUES ('001', '    790010', '01', '0', '2026-06-10', 70.00, 'P', 70.00, '2026-06-09 14:00:00'),
       ('001', '    790010', '02', '0', '2026-07-10', 70.00, 'A', NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, NUMDOC,
                    COMPLE, PLACAS, NUMECF)
VALUES ('001', '    790001', '001', '   601', 1, -100.00, 1, '2026-04-20 09:00:00', 'A', '001', '    790010', 'CUPOM 11',
        NULL, 'ABC1234', '001'),
       ('001', '    790002', '001', '   601', 1, -40.00, 1, '2026-04-25 09:00:00', 'A', '001', '    790010', 'CUPOM 12',
        NULL, 'ABC1234', '001'),
       ('001', '    790003', '001', '   601', 1, -35.50, 2, '2026-11-02 18:00:00', 'A', NULL, NULL, 'CUPOM 13',
        'Lanche', NULL, '001'),
       ('001', '    790004', '001', '   601', 1, -64.50, 1, '2026-11-20 12:00:00', 'A', NULL, NULL, 'CUPOM 14',
        NULL, 'XYZ9876', '001')
ON CONFLICT DO NOTHING;
-- The freight of the last one: driver, odometer and route.
UPDATE ZV_CCC SET NOMMOT = 'JOSE MOTORISTA', QTD_KM = 15400, ORIGEM = 'SAO PAULO', DESTIN = 'CAMPINAS'
 WHERE CODFIL = '001' AND SEQUEN = '    790004';

-- COMERCIAL BETA's establishments: an open invoice instalment each.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST, VLRLIQ, FILPGT, CODPGT, FILUSU, CODUSU, LANVEN)
VALUES ('001', '    790020', '001', '   603', '2026-06-01 08:00:00', 'A', 1000.00, '001', '002', '001', '  1', 'F'),
       ('001', '    790021', '001', '   604', '2026-06-02 08:00:00', 'A', 250.00, '001', '002', '001', '  1', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST)
VALUES ('001', '    790020', '01', '0', '2026-07-01', 1000.00, 'A'),
       ('001', '    790021', '01', '0', '2026-07-02', 250.00, 'A')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT, NUMDOC)
VALUES ('001', '    790020', '001', '   603', 2, -1000.00, '2026-05-20 10:00:00', 'A', '001', '    790020', 'NF 5501'),
       ('001', '    790021', '001', '   604', 2, -250.00, '2026-05-21 10:00:00', 'A', '001', '    790021', 'NF 5502')
ON CONFLICT DO NOTHING;

-- Bonuses of ANA: one redeemed, one recent and one old (its validity depends on the
-- configuration's days and cut-off date).
INSERT INTO ZV_BON (CODFIL, FILCLI, CODCLI, DATOPE, VLRLAN, DATRES)
VALUES ('001', '001', '   601', '2026-01-05 10:00:00', 15.00, '2026-01-20 11:00:00'),
       ('001', '001', '   601', '2026-02-01 10:00:00', 20.00, NULL),
       ('002', '001', '   602', '2026-03-01 10:00:00', 12.50, NULL);

-- Letters sent to ANA and BRUNO, one with its delivery receipt back.
INSERT INTO ZV_COR (CODFIL, TIPCOR, FILCLI, CODCLI, FILEND, NUMEND, CODCOR, DATOPE, DATIMP, DATARC, CODARC)
VALUES ('001', 'O', '001', '   601', '001', 1, 1, '2026-06-01 09:00:00', '2026-06-01 09:00:05', NULL, NULL),
       ('001', 'O', '001', '   602', '001', 1, 2, '2026-06-01 09:00:00', '2026-06-01 09:00:06', '2026-06-15 00:00:00', 1);
