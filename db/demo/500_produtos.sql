-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo products of the product register: a blouse with a grade of three items, prices in
-- two price tables and stock in two branches; a screwdriver without grade; a kit of both;
-- deactivation reasons; a site column of the personalised grade data.
INSERT INTO TD_INA (CODTAB, DESINA, USOINA, INAATI) VALUES
    (1, 'Fora de linha', 'Q', 'T'),
    (2, 'Fornecedor descontinuou', 'P', 'T'),
    (3, 'Cliente inadimplente', 'C', 'T'),
    (4, 'Motivo antigo', 'Q', 'F');

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA,
                    DESDET, ATU_EM, DATCAD) VALUES
    ('001', '  174', 'BLUSA SOCIAL', 'BLUSA SOCIAL', 'MANGA LONGA', 'PR174', '0', 1, 'UN', 'UN', 1, 1,
     '<p>Blusa social</p>' || CHR(13) || CHR(10) || '<p>100% algodão</p>', AGORA(), AGORA()),
    ('001', '  175', 'CHAVE DE FENDA', 'CHAVE DE FENDA', '1/4', 'PR175', '0', 1, 'UN', 'UN', 1, NULL,
     NULL, AGORA(), AGORA()),
    ('001', '  176', 'KIT BLUSA E CHAVE', 'KIT BLUSA E CHAVE', NULL, 'PR176', '0', 1, 'UN', 'UN', 1, 0,
     NULL, AGORA(), AGORA());

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB) VALUES
    ('001', '  174', 1, 1, 'PR174-BR-P', '001', 1, 'T', 'BRANCA', 'P', 1, 1),
    ('001', '  174', 1, 2, 'PR174-BR-M', '001', 1, 'T', 'BRANCA', 'M', 1, 2),
    ('001', '  174', 2, 1, 'PR174-AZ-P', '001', 1, 'F', 'AZUL', 'P', 2, 1),
    ('001', '  176', 0, 0, 'PR176', '001', 1, 'T', NULL, NULL, 1, 1);

INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES
    ('001', '  176', 0, 0, '001', '  174', 1, 1, 1);

-- Prices in the wholesale and the old table only: the grade search shows items priced in
-- the configured table (001/1), so the register's demo items stay out of its results.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '  174', 1, 1, '001', 2, 89.90),
    ('001', '  174', 1, 2, '001', 2, 89.90),
    ('001', '  174', 1, 1, '001', 3, 79.90);

INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES
    ('001', '001', '  174', 1, 1, 1, 12, 0),
    ('002', '001', '  174', 1, 1, 1, 3, 1),
    ('001', '001', '  176', 0, 0, 1, 0, 0);

INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN, CODFIL) VALUES
    ('001', '  174', 1, 1, '7890000001748', '001');

INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES
    ('001', '  174', 'SP', '0', 1);

INSERT INTO TP_GRA (FILMAT, CODMAT, CODCOR, CODTAM, CORFAB, FIGURA) VALUES
    ('001', '  174', 1, 1, 'BRANCO NEVE', 'fotos/camisa/branca.jpg');

-- The site's personalised grade columns in the data dictionary; the colour code of the
-- maker may not be empty.
INSERT INTO tp_lay (CODTAB, NOMCPO, NOMUSU, TIPCPO, DESCPO, PODNUL) VALUES
    ('PGRA', 'CORFAB', 'Cor do fabricante', 'C', 'Cor do fabricante', 'F'),
    ('PGRA', 'VALCAL', 'Calorias', 'N', 'Calorias por porção', 'T'),
    ('PGRA', 'VALIDA', 'Validade', 'D', 'Validade do lote padrão', 'T'),
    ('PGRA', 'FIGURA', 'Figura', 'C', 'Caminho da figura', 'T')
ON CONFLICT DO NOTHING;

-- Substitution margins of São Paulo.
INSERT INTO ZV_SBT (ESTADO, CODMAR, MARGEM) VALUES ('SP', 0, 30), ('SP', 1, 42.5);
