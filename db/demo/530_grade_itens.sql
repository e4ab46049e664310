-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The divisions and subdivisions that the demo items of ZV_DIV and ZV_SUB name.
INSERT INTO TD_DIV (CODTAB, NOMDIV)
SELECT CODDIV, MIN(NOMEXT) FROM ZV_DIV GROUP BY CODDIV
ON CONFLICT DO NOTHING;
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL)
SELECT CODSUB, MIN(NOMEXT), MAX(CODSAL) FROM ZV_SUB GROUP BY CODSUB
ON CONFLICT DO NOTHING;

-- Two grades for the product register: "Grade única" (one colour, one size: a product gets
-- its only item as soon as the grade is chosen) and "Grade de calçados" (two colours, two
-- numbers and the box, which carries the balance of the subdivision).
INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (530, 'Cor única'), (531, 'Cores de calçado')
ON CONFLICT DO NOTHING;
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL) VALUES (530, 'Tamanho único', NULL), (531, 'Numeração', 5323)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_DIV (CODITE, CODDIV, NOMITE, NOMEXT, ORDDIV) VALUES
    ('5301', 530, 'ÚNICA', 'ÚNICA', 1),
    ('5311', 531, 'PRETO', 'PRETO', 1),
    ('5312', 531, 'MARROM', 'MARROM', 2)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_SUB (CODITE, CODSUB, NOMITE, NOMEXT, ORDSUB, FATCON) VALUES
    ('5302', 530, 'ÚNICO', 'ÚNICO', 1, 1),
    ('5321', 531, '38', '38', 1, 1),
    ('5322', 531, '39', '39', 2, 1),
    ('5323', 531, 'CAIXA', 'CAIXA', 3, 1)
ON CONFLICT DO NOTHING;
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES
    (530, 'Grade única', 'T', 530, 530),
    (531, 'Grade de calçados', 'T', 531, 531)
ON CONFLICT DO NOTHING;

-- A running shoe in the shoe grade: the black 38 was sold, the black 39 is in an inventory
-- count, the brown 38 is free.
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA,
                    DECIMA, ATU_EM) VALUES
    ('001', '  177', 'TENIS CORRIDA', 'TENIS CORRIDA', 'AMORTECIDO', 'PR177', '0', 1, 'PR', 'PR', 1, 531, 'F',
     TIMESTAMP '2026-01-05 09:00:00')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, ORDDIV, ORDSUB,
                    PROMOC, VOLUNI, FORLIN, PREPSI, USABON, ENVECO, ORICUS) VALUES
    ('001', '  177', 5311, 5321, 'PR177-P38', '001', 1, 'T', 'PR', 'PR', 1, 1, 1, 'F', 'F', 'F', 'T', 'F', 'F', 'M'),
    ('001', '  177', 5311, 5322, 'PR177-P39', '001', 1, 'T', 'PR', 'PR', 1, 1, 2, 'F', 'F', 'F', 'T', 'F', 'F', 'M'),
    ('001', '  177', 5312, 5321, 'PR177-M38', '001', 1, 'T', 'PR', 'PR', 1, 2, 1, 'F', 'F', 'F', 'T', 'F', 'F', 'M')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VEN (CODFIL, SEQUEN) VALUES ('001', '      5301') ON CONFLICT DO NOTHING;
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV) VALUES
    ('001', '      5301', 1, '001', '  177', 5311, 5321, 1)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDINV) VALUES
    ('001', '      5301', 1, '001', '  177', 5311, 5322, 4)
ON CONFLICT DO NOTHING;
