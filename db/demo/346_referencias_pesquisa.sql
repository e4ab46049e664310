-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo items for the typed-code resolution of order entry and goods receipt: sports ankle socks
-- in two colours and three sizes (four items: white in S and M, black in S and L) with a
-- sale code and three links of supplier 8 under one reference; an acrylic paint whose
-- single item has its basic reference as grade reference; a sandpaper whose single item
-- has a reference of its own; a notepad in two sizes; and an exercise book whose basic
-- reference is the notepad's product code, which supplier 8 also uses as its own reference
-- for the white socks in M.
INSERT INTO ZV_DIV (CODDIV, NOMEXT, CODITE, ORDDIV, NOMITE) VALUES
    (3461, 'BRANCA', '71', 1, 'BRANCA'),
    (3462, 'PRETA', '72', 2, 'PRETA'),
    (3463, 'UNICA', '73', 3, 'UNICA')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, NOMITE, FATCON) VALUES
    (3461, 'P', '81', 1, 'P', 1),
    (3462, 'M', '82', 2, 'M', 1),
    (3463, 'G', '83', 3, 'G', 1),
    (3464, '18 LITROS', '84', 4, '18 L', 18),
    (3465, 'UNIDADE', '85', 5, 'UNIDADE', 1),
    (3466, 'A5', '86', 6, 'A5', 1),
    (3467, 'A4', '87', 7, 'A4', 1)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD) VALUES
    ('001', '007001', 'SOQUETE ESPORTIVO', 'SQ10', 'SOQUETE ESPORTIVO', 'CANO ALTO', '0', 'T', 1, 1, 'PR'),
    ('001', '007002', 'TINTA ACRILICA', 'TA18', 'TINTA ACRILICA', 'LATA', '0', 'T', 1, 1, 'LT'),
    ('001', '007003', 'LIXA FERRO', 'LX50', 'LIXA FERRO', 'GRAO 50', '0', 'T', 1, 1, 'UN'),
    ('001', '007004', 'BLOCO NOTAS', 'BN-1', 'BLOCO NOTAS', 'PAUTADO', '0', 'T', 1, 1, 'UN'),
    ('001', '007005', 'CADERNO BROCHURA', '007004', 'CADERNO BROCHURA', '96 FOLHAS', '0', 'T', 1, 1, 'UN')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, ORDDIV, ORDSUB) VALUES
    ('001', '007001', 71, 81, 'SQ10-BR-P', '001', 1, 'BRANCA', 'P', 1, 1),
    ('001', '007001', 71, 82, 'SQ10-BR-M', '001', 1, 'BRANCA', 'M', 1, 2),
    ('001', '007001', 72, 81, 'SQ10-PR-P', '001', 1, 'PRETA', 'P', 2, 1),
    ('001', '007001', 72, 83, 'SQ10-PR-G', '001', 1, 'PRETA', 'G', 2, 3),
    ('001', '007002', 73, 84, 'TA18', '001', 1, 'UNICA', '18 L', 3, 4),
    ('001', '007003', 73, 85, 'LX50-UN', '001', 1, 'UNICA', 'UNIDADE', 3, 5),
    ('001', '007004', 73, 86, 'BN-1-A5', '001', 1, 'UNICA', 'A5', 3, 6),
    ('001', '007004', 73, 87, 'BN-1-A4', '001', 1, 'UNICA', 'A4', 3, 7),
    ('001', '007005', 73, 86, 'CAD-A5', '001', 1, 'UNICA', 'A5', 3, 6)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES
    ('001', '007001', 72, 83, '7893460000017')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, REFFOR) VALUES
    ('001', '007001', 71, 82, '001', '     8', 'F', '007004'),
    ('001', '007001', 71, 81, '001', '     8', 'F', 'KIT-SQ'),
    ('001', '007001', 72, 81, '001', '     8', 'F', 'KIT-SQ'),
    ('001', '007001', 72, 83, '001', '     8', 'F', 'KIT-SQ')
ON CONFLICT DO NOTHING;
