-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Lists of the partner register: address types (with their use: 'F' natural persons
-- only, 'J' legal persons only), return-mail marks, occupations, fidelity levels,
-- deactivation reasons, entity types, identity-document types and a few places.
INSERT INTO TD_END (CODTAB, DESEND, USOEND, DUPEND, ENDATV) VALUES
    (1, 'RESIDÊNCIA', 'F', 'F', 'T'),
    (2, 'SEDE', 'J', 'F', 'T'),
    (3, 'COBRANÇA', 'A', 'T', 'T'),
    (4, 'End. 2', 'A', 'T', 'T'),
    (5, 'End. 3', 'A', 'T', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('DEND', 'USOEND', 1, NULL, 'F', '1', 'Pessoa Física'),
    ('DEND', 'USOEND', 2, NULL, 'J', '2', 'Pessoa Jurídica'),
    ('DEND', 'USOEND', 3, NULL, 'A', '3', 'Ambos'),
    ('CLI', 'DETTIP', 1, NULL, 'O', '1', 'Outras'),
    ('CLI', 'DETTIP', 2, NULL, 'E', '2', 'Educacional'),
    ('CLI', 'DETTIP', 3, NULL, 'R', '3', 'Religiosa')
ON CONFLICT DO NOTHING;
INSERT INTO TD_ARC (CODTAB, DESARC, TIPARC) VALUES
    (1, 'Mudou-se', 'F'),
    (2, 'Endereço insuficiente', 'F'),
    (3, 'Recusado (uso interno)', 'I')
ON CONFLICT DO NOTHING;
INSERT INTO TD_OCU (CODTAB, DESOCU, OCUATI) VALUES
    (1, 'Comerciante', 'T'),
    (2, 'Professor(a)', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO TD_FID (CODTAB, DESFID, ATIFID) VALUES
    (1, 'Bronze', 'T'),
    (2, 'Prata', 'T'),
    (3, 'Ouro', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO TD_INA (CODTAB, DESINA, USOINA, INAATI) VALUES
    (11, 'Encerrou as atividades', 'C', 'T'),
    (12, 'Cadastro em duplicidade', 'C', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO TD_DOC (TIPDOC, DESDOC, DOCATV) VALUES
    ('RG', 'Registro geral', 'T'),
    ('IE', 'Inscrição estadual', 'T')
ON CONFLICT DO NOTHING;
