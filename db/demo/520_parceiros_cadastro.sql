-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Partners of the register: the customer JOAO (7) is married, with an open credit-protection
-- registration; the company D'AVILA (8) is a legal person; a foreign customer from
-- Argentina; the consumer partner of counter sales; partner 0 of the main branch (the
-- branch itself).
UPDATE ZV_CLI SET FLGTIP = 0, CODSEX = 1, ESTCIV = 2, SEXCON = 2, CONJUG = 'ANA BEATRIZ', DOCCON = '98765432100',
                  EDICRE = 'T', VALOR1 = 1500, GLOBAL = 'I', SIMPLE = 'F', ISECHE = 'F', NAOSPC = 'F',
                  FILEND = '001', NUMEND = 1, ULTCOM = '2026-01-15', TOTPAR = 10, TOTATR = 25, MAIATR = 6
 WHERE FILCLI = '001' AND CODCLI = '     7';
UPDATE ZV_CLI SET FLGTIP = 1, CODSEX = 0, ESTCIV = 0, POREMP = 'M', TIPEMP = 'L', EDICRE = 'T', GLOBAL = 'I',
                  SIMPLE = 'F', ISECHE = 'F', NAOSPC = 'F', FILEND = '001', NUMEND = 1
 WHERE FILCLI = '001' AND CODCLI = '     8';
UPDATE ZV_CLI SET FLGTIP = 1, CODSEX = 0, ESTCIV = 0 WHERE FILCLI = '001' AND CODCLI IN ('    10');
UPDATE ZV_CLI SET FLGTIP = 0, CODSEX = 2, ESTCIV = 1 WHERE FILCLI = '001' AND CODCLI IN ('     9', '    11');
UPDATE ZV_CLI SET FLGTIP = 0, CODSEX = 1, ESTCIV = 1 WHERE FILCLI = '002' AND CODCLI = '    12';

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, CODSEX, ESTCIV, SEXCON, CODPAI, ESTRAN, SIGNAT,
                    EDICRE, GLOBAL, SIMPLE, ISECHE, NAOSPC, DENEGA, REPASE, DATOPE)
VALUES ('001', '    13', 'DIEGO', 'FERNANDEZ', 'AR20304050', 0, 1, 1, 0, '0639', 'T', 2,
        'T', 'I', 'F', 'F', 'F', 1, 0, '2025-06-01'),
       ('001', '    99', 'CONSUMIDOR', 'FINAL', NULL, 0, 0, 1, 0, '1058', 'F', 2,
        'T', 'I', 'F', 'F', 'F', 1, 0, '2024-01-01'),
       ('001', '     0', 'COMERCIAL DEMONSTRACAO', 'MATRIZ', '61987453000148', 5, 0, 0, 0, '1058', 'F', 2,
        'T', 'I', 'F', 'F', 'F', 1, 0, '2024-01-01')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, TIPEND, ENDERE, NUMERO, BAIRRO, NOMCID, SIGEST, CODPAI,
                    FLGNAC)
VALUES ('001', '    13', '001', 1, 'AR20304050', 1, 'CALLE FLORIDA', '100', 'CENTRO', 'BUENOS AIRES', NULL, '0639', 'T'),
       ('001', '    99', '001', 1, NULL, 1, 'RUA DA LOJA', '1', 'CENTRO', 'SAO PAULO', 'SP', '1058', 'F'),
       ('001', '     0', '001', 1, '61987453000148', 2, 'AVENIDA PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP',
        '1058', 'F')
ON CONFLICT DO NOTHING;
UPDATE ZV_END SET TIPEND = 1, ENDERE = 'RUA DAS FLORES', NUMERO = '12', BAIRRO = 'CENTRO', NOMCID = 'SAO PAULO',
                  SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F'
 WHERE FILCLI = '001' AND CODCLI = '     7';
UPDATE ZV_END SET TIPEND = 2, ENDERE = 'RUA DO COMERCIO', NUMERO = '500', BAIRRO = 'BRAS', NOMCID = 'SAO PAULO',
                  SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F'
 WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 1;
UPDATE ZV_END SET TIPEND = 4 WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 2;

INSERT INTO ZV_SPC (FILCLI, CODCLI) VALUES ('001', '     7') ON CONFLICT DO NOTHING;
UPDATE ZV_SPC SET RGCONJ = '123456789', SALBAC = 2500 WHERE FILCLI = '001' AND CODCLI = '     7';
INSERT INTO ZV_DEV (FILCLI, CODCLI, SEQUEN, REGINC, REGEXC) VALUES
    ('001', '     7', 1, '2025-10-01', NULL),
    ('001', '     8', 1, '2024-03-01', '2024-05-01')
ON CONFLICT DO NOTHING;

-- The consumer partner of counter sales.
UPDATE ZV_CFG SET VC_FILCLI = '001', VC_CODCLI = '    99';

-- Addresses filled from the postal code: IBGE municipalities, region ranges, the main
-- address's municipality and IBGE code.
INSERT INTO ZV_IBG (CODIBG, NOMMUN) VALUES
    (3550308, 'São Paulo'),
    (3548500, 'Santos'),
    (3549904, 'São José dos Campos'),
    (4106902, 'Curitiba'),
    (4113700, 'Londrina'),
    (4314902, 'Porto Alegre')
ON CONFLICT DO NOTHING;
UPDATE TD_REG SET CEPINI = '01000000', CEPFIM = '19999999' WHERE CODTAB = 1;
UPDATE TD_REG SET CEPINI = '80000000', CEPFIM = '99999999' WHERE CODTAB = 2;
UPDATE ZV_END SET CODCEP = '01310', CODLOG = '100', CODCID = '     1', CODIBG = 3550308, REGIAO = 1
 WHERE FILCLI = '001' AND CODCLI = '     7' AND CODFIL = '001' AND NUMEND = 1;

-- Delivery windows of JOAO's address: Monday morning and afternoon, a short Wednesday
-- window inside quarter hours, all of Friday.
INSERT INTO ZV_HRE (CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM) VALUES
    ('001', 1, '001', '     7', '001', 1, 1, 480, 720),
    ('001', 2, '001', '     7', '001', 1, 1, 780, 1080),
    ('001', 3, '001', '     7', '001', 1, 3, 490, 500),
    ('001', 4, '001', '     7', '001', 1, 5, 0, 1439)
ON CONFLICT DO NOTHING;
