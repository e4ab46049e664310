-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- A questionnaire asked when a customer is registered: how the customer heard of the store
-- (one choice; "OUTRO" needs a comment) and the products of interest (several choices,
-- asked again after six months).
UPDATE ZV_CFG SET MAXPER = 10;
INSERT INTO ZV_QUE (FILQUE, CODQUE, TITQUE, DATINI, DATFIM, ATU_EM, PRIPER, AVISTA, REGCLI) VALUES
    ('001', '     4', 'CADASTRO DE CLIENTES', '2020-01-01', '2099-12-31', '2026-01-02', 1, 'F', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PER (FILPER, CODPER, TITPER, MSGPER, OBSPER, SIGNAT, REPETE, PERIOD, FORREP, PRIPER, MULESC) VALUES
    ('001', '     4', 'COMO NOS CONHECEU', 'Como o cliente conheceu a loja?',
     '{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs20 Pergunte antes de oferecer o cart\''e3o.\par}', 2, 1, NULL, 0, 0, 'F'),
    ('001', '     5', 'PRODUTOS DE INTERESSE', 'Quais produtos interessam ao cliente?', NULL, 2, 2, 5, 0, 0, 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IQU (FILQUE, CODQUE, FILPER, CODPER, NUMIQV) VALUES
    ('001', '     4', '001', '     4', 1),
    ('001', '     4', '001', '     5', 2)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_OPC (FILPER, CODPER, CODOPC, NOMOPC, COMENT) VALUES
    ('001', '     4', 1, 'INDICAÇÃO', 3),
    ('001', '     4', 2, 'PROPAGANDA', 1),
    ('001', '     4', 3, 'OUTRO', 2),
    ('001', '     5', 1, 'ALIMENTOS', 1),
    ('001', '     5', 2, 'BEBIDAS', 1),
    ('001', '     5', 3, 'LIMPEZA', 3)
ON CONFLICT DO NOTHING;
