-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Own production: a home-made bread (PP979-PAO) made of 0,5 kg of flour (PP979-FAR, 40 kg in
-- stock in the main branch's main sub-stock) and a quarter of an hour of the baker's labour
-- (PP979-MO, a service: it counts in the bread's value and never leaves a stock). The
-- launch types of the bread's entry and of the flour's exit, priced at the replacement cost.
INSERT INTO TD_LAN (CODTAB, DESLAN, SINLAN, LANATI, LANVLR, LANEDI, MOVLEG) VALUES
    (9790, 'Entrada de produção própria', '+', 'T', 'R', 'F', 'T'),
    (9791, 'Saída de insumo de produção', '-', 'T', 'R', 'F', 'T')
ON CONFLICT DO NOTHING;
UPDATE ZV_CFG SET TIPLAN_PPR = 9790, TIPLAN_INS = 9791;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, CODGRA) VALUES
    ('001', '097901', 'PÃO CASEIRO', 'PP979-PAO', 'PÃO CASEIRO', 'FORMA 500G', '0', 'P', 1, 1, 'UN', NULL),
    ('001', '097902', 'FARINHA DE TRIGO', 'PP979-FAR', 'FARINHA DE TRIGO', 'TIPO 1', '0', 'T', 1, 1, 'KG', NULL),
    ('001', '097903', 'MÃO DE OBRA DE PANIFICAÇÃO', 'PP979-MO', 'MÃO DE OBRA', 'PADEIRO', '1', 'T', 1, 1, 'HR', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, ORDDIV, ORDSUB, CUSREP) VALUES
    ('001', '097901', 0, 0, 'PP979-PAO', '001', 1, 'ÚNICA', 'ÚNICO', 1, 1, 3.5),
    ('001', '097902', 0, 0, 'PP979-FAR', '001', 1, 'ÚNICA', 'ÚNICO', 1, 1, 4.2),
    ('001', '097903', 0, 0, 'PP979-MO', '001', 1, 'ÚNICA', 'ÚNICO', 1, 1, 24)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ITP (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, QTDINS, FILINS, CODINS, CORINS, TAMINS)
SELECT '001', '001', '097901', 0, 0, V.REFPRO, V.QTDINS, '001', V.CODINS, 0, 0
  FROM (VALUES ('PP979-FAR', 0.5, '097902'), ('PP979-MO', 0.25, '097903')) AS V(REFPRO, QTDINS, CODINS)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_ITP WHERE FILMAT = '001' AND CODMAT = '097901');
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, REPCMP) VALUES
    ('001', '001', '097902', 0, 0, 0, 40, 0, 4.2)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST, REPCMP = EXCLUDED.REPCMP;
