-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Balance by grade: a box product whose subdivision carries its balance in one item (the
-- box of six, FATCON 6), a polo shirt in two colours and two sizes, a kit of shirts, their
-- balances of today and movement summaries of past days, and a wholesale table meant for
-- the "Loja Centro" branch only.
UPDATE ZV_TPR SET VAREJO = 0 WHERE CODFIL = '001' AND CODPRE = 1;
UPDATE ZV_TPR SET VAREJO = 1 WHERE CODFIL = '001' AND CODPRE = 2;
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT, VAREJO, FILDES) VALUES
    ('001', 871, 'Atacado Loja Centro', 0, 1, '002');

INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES
    (871, 'Embalagem caixa', 87102, 'T'),
    (872, 'Tamanho polo', NULL, 'T');
INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, FATCON) VALUES
    (871, 'Unidade', '87101', 1, 1),
    (871, 'Caixa 6', '87102', 2, 6),
    (872, 'GG', '87202', 2, NULL),
    (872, 'P', '87201', 1, NULL);
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES
    (871, 'Grade caixa', 'T', 1, 871),
    (872, 'Grade polo', 'T', 1, 872);

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, USALOT,
                    VALEST, CODGRA, CLASS1, DEPART) VALUES
    ('001', '087101', 'SUCO CAIXA', 'SLDGRA-CX', 'SUCO', 'CAIXA', '0', 'T', 1, 0, 'UN', 'F', 'T', 871, NULL, NULL),
    ('001', '087102', 'POLO PIQUET', 'SLDGRA-CAM', 'POLO', 'PIQUET', '0', 'T', 1, 0, 'UN', 'F', 'T', 872, NULL, NULL),
    ('001', '087103', 'KIT POLOS', 'SLDGRA-KIT', 'KIT', 'DE POLOS', '0', 'T', 1, 0, 'UN', 'F', 'T', 872, NULL, NULL);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES
    ('001', '087101', 1, 87101, 'SLDGRA-CX-UN', '001', 1, 'NATURAL', 'Unidade'),
    ('001', '087101', 1, 87102, 'SLDGRA-CX-6', '001', 1, 'NATURAL', 'Caixa 6'),
    ('001', '087102', 1, 87201, 'SLDGRA-CAM-AZ-P', '001', 1, 'AZUL', 'P'),
    ('001', '087102', 1, 87202, 'SLDGRA-CAM-AZ-GG', '001', 1, 'AZUL', 'GG'),
    ('001', '087102', 2, 87201, 'SLDGRA-CAM-VD-P', '001', 1, 'VERDE', 'P'),
    ('001', '087102', 2, 87202, 'SLDGRA-CAM-VD-GG', '001', 1, 'VERDE', 'GG'),
    ('001', '087103', 1, 87201, 'SLDGRA-KIT-P', '001', 1, 'AZUL', 'P');
-- Two blue shirts of size P make one kit.
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES
    ('001', '087103', 1, 87201, '001', '087102', 1, 87201, 2);

-- Balances of today (main stock 0).
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES
    ('001', '001', '087101', 1, 87102, 0, 30, 6),
    ('002', '001', '087101', 1, 87102, 0, 12, 0),
    ('001', '001', '087102', 1, 87201, 0, 7, 2),
    ('001', '001', '087102', 1, 87202, 0, 4, 0),
    ('001', '001', '087102', 2, 87201, 0, 3, 0),
    ('002', '001', '087102', 1, 87201, 0, 5, 1),
    ('001', '001', '087103', 1, 87201, 0, 0, 1)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST, RESERV = EXCLUDED.RESERV;

-- Movement summaries of past days: the balance of a day is the last row up to it.
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS) VALUES
    ('001', '001', '087102', 1, 87201, 0, CURRENT_DATE - 10, 10, 2, 0, 0, 0),
    ('001', '001', '087102', 1, 87201, 0, CURRENT_DATE - 5, 8, 1, 5, 0, 1),
    ('001', '001', '087102', 1, 87202, 0, CURRENT_DATE - 10, 3, 0, 0, 1, 0),
    ('002', '001', '087102', 1, 87201, 0, CURRENT_DATE - 7, 4, 1, NULL, NULL, NULL);

-- Prices: the retail table for every branch; the "Loja Centro" wholesale table.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '087102', 1, 87201, '001', 1, 59.90),
    ('001', '087102', 1, 87202, '001', 1, 64.90),
    ('001', '087102', 2, 87201, '001', 1, 59.90),
    ('001', '087102', 1, 87201, '001', 871, 45.50),
    ('001', '087102', 1, 87202, '001', 871, 49.00),
    ('001', '087101', 1, 87102, '001', 1, 36.00)
ON CONFLICT DO NOTHING;

-- The legal inventory book: the company name of the branches, the products of the balance
-- by grade in the book of São Paulo, and their average-cost movements (purchases and a sale).
UPDATE TD_FIL SET RAZSOC = 'COMERCIAL DEMONSTRACAO LTDA' WHERE RAZSOC IS NULL;
UPDATE TD_FIL SET CGCFIL = '61987453000148' WHERE CODFIL = '001' AND CGCFIL IS NULL;
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP)
SELECT PRO.FILMAT, PRO.CODMAT, 'SP', COALESCE((SELECT REGESP FROM TD_FIL WHERE CODFIL = '001'), '0')
  FROM ZV_PRO PRO WHERE PRO.CODMAT IN ('087101', '087102', '087103')
ON CONFLICT DO NOTHING;
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO) VALUES
    ('001', '001', '087102', 1, 87201, CURRENT_DATE - 20, 'E', 'COMPRA', 'NF 1001', 10, 300, 300, 255),
    ('001', '001', '087102', 1, 87201, CURRENT_DATE - 12, 'V', 'VENDA', 'NF 5001', 3, 179.70, NULL, NULL),
    ('001', '001', '087102', 1, 87202, CURRENT_DATE - 15, 'E', 'COMPRA', 'NF 1002', 4, 140, 140, 119),
    ('001', '001', '087101', 1, 87102, CURRENT_DATE - 9, 'E', 'COMPRA', 'NF 1003', 5, 90, 90, 76.5);
