-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Price formation by cost in the demo company. One purchase from 001/   401 (NF 9821) of
-- two grade items:
--   FPV-CAMISETA  a T-shirt that takes psychological prices (PREPSI 'T'), priced in the
--                 retail table 001/1 and in the wholesale table 001/2 with multiplier 0,9;
--   FPV-NOTEBOOK  a notebook (NCM 84713012, under the MP do Bem), priced in table 001/1.
-- The head office sells under presumed profit (CSLL 2,88 %, income tax 4,8 %) with 5 % of
-- variable and 3 % of fixed operating expenses; the psychological suggestion is on.
UPDATE TD_FIL SET PERSOC = 2.88, PERIRE = 4.80, PEROPE = 5, PEROPEFIX = 3 WHERE CODFIL = '001';
UPDATE ZV_CFG SET PRE_PSI_UTILIZA = 'T';

INSERT INTO ZV_MPB (CODNCM, DESMPB) VALUES
    ('84713012', 'Notebook até 3,5 kg'),
    ('84713019', 'Notebook'),
    ('84713090', 'Notebook'),
    ('84714100', 'Tablet'),
    ('84714900', 'Computador all-in-one'),
    ('84715010', 'Unidade de processamento (CPU)'),
    ('84716052', 'Teclado'),
    ('84716053', 'Mouse')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, QTDMUL, CODNCM, ORIPRO, VENPIS, VENCOF,
                    SUBFED, TIPMPB) VALUES
    ('001', '098201', 'CAMISETA', 'CAMISETA BASICA', 'GOLA V', '0', 1, 0, '61091000', '0', 1.65, 7.60, 'F', NULL),
    ('001', '098202', 'NOTEBOOK', 'NOTEBOOK 14', 'TELA 14 POL', '0', 1, 0, '84713012', '4', 1.65, 7.60, 'F', NULL);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, PREPSI, PERCOM, PERLUC,
                    MARKUP, ULTELA, DIAELA) VALUES
    ('001', '098201', 0, 0, 'FPV-CAMISETA', '001', 1, 'UNICA', 'UNICO', 'T', 2, 20, 45, 1.2, 90),
    ('001', '098202', 0, 0, 'FPV-NOTEBOOK', '001', 1, 'UNICA', 'UNICO', 'F', 1, 12, 25, NULL, NULL);
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI) VALUES
    ('001', '098201', 'SP', '0', 1, '0'),
    ('001', '098202', 'SP', '0', 2, '0');
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM, PRESIM, DACSIM, IPICUS, ICMCUS, PERFRE,
                    ATU_EM) VALUES
    ('001', '098201', 0, 0, '001', '   401', 20, 18, -5, 0, 12, 5, TIMESTAMP '2026-11-20 10:00:00'),
    ('001', '098202', 0, 0, '001', '   401', 2500, NULL, NULL, 5, 12, 2, TIMESTAMP '2026-11-20 10:00:00');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP, PERLUC, MARKUP)
VALUES
    ('001', '098201', 0, 0, '001', 1, 39.90, 0, 'T', 1, 20, 45),
    ('001', '098201', 0, 0, '001', 2, 34.90, 0, 'T', 0.9, 15, 40),
    ('001', '098202', 0, 0, '001', 1, 3999.00, 0, 'T', 1, 12, 25);

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, ATU_EM, CODMOE,
                    QTDTOT, VLRTOT, VLRFRE, DESCON, OUTTAX, VLRIPI, VLRLIQ, UFNOTA, ATUCUS, DOCUME) VALUES
    ('001', '    982001', '001', '   401', '1', '9821', 'E', 'A', TIMESTAMP '2026-11-28 00:00:00',
     TIMESTAMP '2026-11-30 00:00:00', TIMESTAMP '2026-11-30 09:30:00', 0, 22, 4600, 92, -46, 0, 100, 4746, 'SP', 'T',
     'NF 9821');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, LANEST, SITMOV, CODMUL,
                    COM_DATOPE, IPIITE, VLRIPI, ICMITE, BASICM, VLRICM, PERPIS, PERCOF, VLRPIS, VLRCOF) VALUES
    ('001', '    982001', 1, '001', '098201', 0, 0, 20, 400, 'S', 'N', 0, TIMESTAMP '2026-11-30 00:00:00',
     0, 0, 12, 400, 48, 1.65, 7.60, 6.60, 30.40),
    ('001', '    982001', 2, '001', '098202', 0, 0, 2, 4200, 'S', 'N', 0, TIMESTAMP '2026-11-30 00:00:00',
     2.3810, 100, 12, 4200, 504, 1.65, 7.60, 69.30, 319.20);

-- The two items are priced here, not bought through the purchase suggestion.
UPDATE ZV_SAL SET FAZCMP = 'F' WHERE FILMAT = '001' AND CODMAT IN ('098201', '098202');
