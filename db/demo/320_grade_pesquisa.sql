-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo grade items for the grade-item search: a polo shirt in three items (two colours,
-- two sizes) with sale codes, supplier references, lots, stock and similar items; a
-- T-shirt of another producer with an inactive item; a raincoat whose name and reference
-- hold an apostrophe; two services (one requiring equipment, one coverage); an item priced
-- only in another price table; a sugar with accents and associated words; and the
-- auxiliary item of the configuration, which no search lists.
UPDATE ZV_CFG SET FILPRE = '001', CODPRE = 1, CLASS1 = 'Origem', CLASS2 = NULL, CLASS3 = 'Linha', CLASS4 = NULL,
                  FILMAT_AUX = '001', CODMAT_AUX = '005099', CODCOR_AUX = 0, CODTAM_AUX = 0;

INSERT INTO ZV_CLA (CODFIL, SEQUEN, DESCLA, CODEXT, SIGNAT) VALUES
    ('001', '         1', 'VESTUARIO', 'EXT-V', 0),
    ('001', '         2', 'MERCEARIA', 'EXT-M', 0),
    ('001', '         3', 'VESTUARIO ANTIGO', 'EXT-X', -1);

INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR) VALUES
    ('001', '     9', 1, 'POLO KING'),
    ('002', '    12', 1, 'ESTRELA');

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, FLGSER, IIPTPR, SIGNAT, FILMAR, CODMAR,
                    TIPMAR, ITEMAR, QTDMUL, UNIDAD, DEPART, CLASS1, CLASS3, CODLPC, FILCLA, SEQCLA) VALUES
    ('001', '005001', 'CAMISA POLO', 'CP100', 'CAMISA POLO', 'ALGODAO PIQUET', '0', NULL, 'P', 1, '001', '     9',
     'M', 1, 1, 'UN', 1, 1, NULL, NULL, '001', '         1'),
    ('001', '005002', 'CAMISETA BASICA', 'CB200', 'CAMISETA BASICA', 'MALHA FRIA', '0', NULL, 'T', 1, '002', '    12',
     'M', 1, 1, 'UN', 1, 2, NULL, NULL, '001', '         1'),
    ('001', '005003', 'CAPA D''AGUA', 'CD300', 'CAPA D''AGUA', 'IMPERMEAVEL', '0', NULL, 'T', 1, NULL, NULL,
     NULL, NULL, 1, 'UN', 2, NULL, 1, NULL, NULL, NULL),
    ('001', '005004', 'INSTALACAO DE AR', 'SV400', 'INSTALACAO DE AR', 'SPLIT', '1', 'E', 'P', 1, NULL, NULL,
     NULL, NULL, 1, 'SV', NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '005005', 'GARANTIA ESTENDIDA', 'SV500', 'GARANTIA ESTENDIDA', '12 MESES', '1', 'B', 'T', 1, NULL, NULL,
     NULL, NULL, 1, 'SV', NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '005006', 'SABAO EM PO', 'SB600', 'SABAO EM PO', 'CAIXA 1KG', '0', NULL, 'T', 1, NULL, NULL,
     NULL, NULL, 1, 'CX', 3, NULL, NULL, NULL, NULL, NULL),
    ('001', '005007', 'AÇÚCAR CRISTAL', 'AC700', 'AÇÚCAR CRISTAL', 'PACOTE 5KG', '0', NULL, 'T', 1, NULL, NULL,
     NULL, NULL, 5, 'PC', 1, 1, 2, 1, '001', '         2'),
    ('001', '005099', 'ITEM AUXILIAR', 'AUX', 'ITEM AUXILIAR', NULL, '0', NULL, 'T', 1, NULL, NULL,
     NULL, NULL, 1, 'UN', NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, USABON, QTDBON, ITEDIV, ITESUB, ORDDIV, ORDSUB) VALUES
    ('001', '005001', 1, 1, 'CP100-AZ-P', '001', 1, 'F', 0, 'AZUL', 'P', 2, 1),
    ('001', '005001', 1, 2, 'CP100-AZ-M', '001', 1, 'F', 0, 'AZUL', 'M', 2, 2),
    ('001', '005001', 2, 1, 'CP100-VM-P', '001', 1, 'T', 2, 'VERMELHO', 'P', 1, 1),
    ('001', '005002', 0, 0, 'CB200', '001', 1, 'F', 0, 'UNICA', 'UNICO', 1, 1),
    ('001', '005002', 0, 1, 'CB200-X', '001', -1, 'F', 0, 'UNICA', 'EXTRA', 1, 2),
    ('001', '005003', 0, 0, 'CD''300', '001', 1, 'F', 0, 'UNICA', 'UNICO', 1, 1),
    ('001', '005004', 0, 0, 'SRV-AR', '001', 1, 'F', 0, NULL, NULL, NULL, NULL),
    ('001', '005005', 0, 0, 'SRV-GAR', '001', 1, 'F', 0, NULL, NULL, NULL, NULL),
    ('001', '005006', 0, 0, 'SB600', '001', 1, 'F', 0, NULL, NULL, NULL, NULL),
    ('001', '005007', 0, 0, 'AC700', '001', 1, 'F', 0, 'UNICA', 'UNICO', 1, 1),
    ('001', '005099', 0, 0, 'AUX', '001', 1, 'F', 0, NULL, NULL, NULL, NULL);

INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV)
SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', 1, 10 + CODCOR * 5 + CODTAM FROM ZV_GRA
 WHERE CODMAT BETWEEN '005001' AND '005099' AND CODMAT <> '005006';
UPDATE ZV_PRE SET PRECOV = 89.90 WHERE CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1;
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '005006', 0, 0, '001', 2, 7.5);

INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES
    ('001', '005001', 1, 1, '7890000000024'),
    ('001', '005001', 1, 1, '7890000000017'),
    ('001', '005002', 0, 0, '7891111111118'),
    ('001', '005003', 0, 0, '7892222''22');

INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES
    ('001', '005001', 1, 1, '001', '     8', 'FOR-CP-01'),
    ('001', '005001', 1, 2, '001', '     8', 'FOR-CP-02'),
    ('001', '005002', 0, 0, '002', '    12', 'XB-200');

INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) VALUES
    ('001', '005001', 1, 1, '001', '     8'),
    ('001', '005001', 1, 2, '001', '     8'),
    ('001', '005001', 2, 1, '001', '     8'),
    ('001', '005002', 0, 0, '002', '    12');

INSERT INTO ZV_PPA (FILMAT, CODMAT, PALAVR) VALUES
    ('001', '005007', 'DOCE'),
    ('001', '005007', 'ADOÇANTE'),
    ('001', '005003', 'CHUVA');

-- Stock of the polo shirt in two branches and of the sugar in the main one.
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES
    ('001', '001', '005001', 1, 1, 1, 12, 2),
    ('002', '001', '005001', 1, 1, 1, 4, 0),
    ('001', '001', '005001', 1, 2, 1, 7, 0),
    ('001', '001', '005007', 0, 0, 1, 30, 0)
ON CONFLICT DO NOTHING;

-- Lots of the blue small polo: one with stock in two branches, one used up, one inactive.
INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, DATVAL, TONALI, TAMANH,
                    FLGPON, LOTATI) VALUES
    ('001', '      9001', '001', '005001', 1, 1, '001', '     8', 'L-2026-01', '2027-06-30', 'CLARO', 'P', 'F', 'T'),
    ('001', '      9002', '001', '005001', 1, 1, '001', '     8', 'L-2026-02', '2027-12-31', 'ESCURO', 'P', 'T', 'T'),
    ('001', '      9003', '001', '005001', 1, 1, '001', '     8', 'L-2025-09', '2026-01-31', 'CLARO', 'P', 'F', 'F'),
    ('001', '      9004', '001', '005001', 1, 2, '001', '     8', 'L-2026-M1', '2027-06-30', 'CLARO', 'M', 'F', 'T');
INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV, QTDRES) VALUES
    ('002', '001', '      9001', 1, '2026-03-01', 5, 0),
    ('001', '001', '      9001', 1, '2026-03-01', 10, 2),
    ('001', '001', '      9001', 2, '2026-03-01', 3, 0),
    ('001', '001', '      9002', 1, '2026-03-01', 5, 0),
    ('001', '001', '      9002', 1, '2026-03-02', -5, 0),
    ('001', '001', '      9003', 1, '2026-03-01', 8, 0),
    ('001', '001', '      9004', 1, '2026-03-01', 7, 0);

-- Similar items of the blue small polo: the blue medium one and the T-shirt.
INSERT INTO ZV_SIM (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILSIM, CODSIM, CORSIM, TAMSIM) VALUES
    ('001', '001', '005001', 1, 1, '001', '005001', 1, 2),
    ('001', '001', '005001', 1, 1, '001', '005002', 0, 0);
