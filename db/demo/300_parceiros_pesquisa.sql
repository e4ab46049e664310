SET client_encoding = 'UTF8';
-- Partners of the demo company in several roles, for the partner search: a customer with
-- a spouse, sales and a car; a supplier whose name has an apostrophe; a deactivated
-- producer; a carrier in prospection; a referrer with a contact; a partner of branch 002
-- who is both supplier and producer.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NOMTRA, NUMDOC, DATNAS, SIGNAT, TELCON, CELCON, CODEXT, PP_FLG,
                    CATEG1, CATEG2, CATEG3, NOMCJG, DOCCJG)
VALUES ('001', '     7', 'JOAO', 'SILVA', 'JOAOZINHO', '12345678909', '1980-05-17', 0, '1133334444', NULL, 'EXT-007', 'F',
        1, NULL, NULL, 'ANA BEATRIZ', '98765432100'),
       ('001', '     8', 'D''AVILA', 'COMERCIO DE FERRAGENS', NULL, '11222333000181', '1995-02-01', 0, NULL, NULL,
        'FOR-D''8', 'F', NULL, 2, NULL, NULL, NULL),
       ('001', '     9', 'JOAO', 'SILVEIRA', NULL, '52998224725', '1970-11-30', -1, NULL, NULL, NULL, 'F',
        NULL, NULL, NULL, NULL, NULL),
       ('001', '    10', 'TRANSPORTES RAPIDOS', 'LTDA', NULL, '45723174000110', '2001-07-09', 0, NULL, NULL, NULL, 'T',
        NULL, NULL, 3, NULL, NULL),
       ('001', '    11', 'MARIANA', 'COSTA', 'MARI', '39053344705', '1988-09-12', 0, NULL, '11991112222', NULL, 'F',
        2, NULL, NULL, NULL, NULL),
       ('002', '    12', 'JOAO PEDRO', 'SILVA', NULL, '86288366757', '1975-01-25', 0, NULL, NULL, NULL, 'F',
        NULL, 2, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES
    ('001', '     8', 'F'),
    ('001', '     9', 'M'),
    ('001', '    10', 'T'),
    ('001', '    11', 'I'),
    ('002', '    12', 'M'),
    ('002', '    12', 'F')
ON CONFLICT DO NOTHING;

-- Every partner has its main address; the supplier has a second branch with its own CNPJ.
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, NUMFON, NUMFAX)
SELECT FILCLI, CODCLI, '001', 1, NUMDOC, NULL, NULL FROM ZV_CLI
ON CONFLICT DO NOTHING;
UPDATE ZV_END SET NUMFON = '1155556666' WHERE FILCLI = '001' AND CODCLI = '     8' AND CODFIL = '001' AND NUMEND = 1;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, NUMFON, NUMFAX)
VALUES ('001', '     8', '001', 2, '11222333000262', NULL, '1177778888')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_SPC (FILCLI, CODCLI, TELCON, NUMCEL, NUMTEL)
VALUES ('001', '     9', NULL, '11987654321', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, TELCON, CELCON, NUMFAX, NOMTRA)
VALUES ('001', '    11', 1, 'PEDRO ALVES', '1144445555', NULL, NULL, 'PEDRINHO')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS) VALUES ('001', '     7', 'ABC1D23') ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR) VALUES
    ('001', '         1', '001', '     7', '2026-01-15 10:30:00'),
    ('001', '         2', '001', '    11', '2026-03-10 23:59:00')
ON CONFLICT DO NOTHING;

UPDATE ZV_CFG SET CATEG1 = 'Segmento', CATEG2 = 'Região', CATEG3 = 'Porte';
