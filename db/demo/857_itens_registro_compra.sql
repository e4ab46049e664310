-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Products for typing items into a purchase: a pen (with its supplier defaults for the
-- supplier 001/   401), a product kept by lots, one kept by individual lots, one the
-- branch 001 does not buy and one whose NCM was deactivated, and a case of pens sold as a kit. The service, the auxiliary
-- item and the kit header of the other demo files complete the cases of the register.
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES
    ('96081000', 'Canetas esferográficas', 'T'),
    ('96089999', 'Outras canetas (desativado)', 'F'),
    ('96', 'Obras diversas', 'T')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODNCM,
                    USALOT, LOTONL, SITPISCOM, SITCOFCOM, ATU_EM, DATCAD) VALUES
    ('001', '  857', 'REGCOMP CANETA', 'REGCOMP CANETA', 'AZUL', 'B-RC857', '0', 1, 'UN', 'UN', 1, '96081000',
     'F', 'F', '50', '50', AGORA(), AGORA()),
    ('001', '  858', 'REGCOMP TINTA', 'REGCOMP TINTA', 'LOTE', 'B-RC858', '0', 1, 'UN', 'UN', 1, '96081000',
     'T', 'F', NULL, NULL, AGORA(), AGORA()),
    ('001', '  859', 'REGCOMP VACINA', 'REGCOMP VACINA', 'LOTE UNICO', 'B-RC859', '0', 1, 'UN', 'UN', 1, '96081000',
     'T', 'T', NULL, NULL, AGORA(), AGORA()),
    ('001', '  860', 'REGCOMP LAPIS', 'REGCOMP LAPIS', 'NAO COMPRADO', 'B-RC860', '0', 1, 'UN', 'UN', 1, '96081000',
     'F', 'F', NULL, NULL, AGORA(), AGORA()),
    ('001', '  861', 'REGCOMP PINCEL', 'REGCOMP PINCEL', 'NCM ANTIGO', 'B-RC861', '0', 1, 'UN', 'UN', 1, '96089999',
     'F', 'F', NULL, NULL, AGORA(), AGORA()),
    ('001', '  862', 'REGCOMP ESTOJO', 'REGCOMP ESTOJO', 'KIT', 'B-RC862', '0', 1, 'UN', 'UN', 1, '96081000',
     'F', 'F', NULL, NULL, AGORA(), AGORA());

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB, PESBRU) VALUES
    ('001', '  857', 0, 0, 'RC857', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.02),
    ('001', '  858', 0, 0, 'RC858', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.5),
    ('001', '  859', 0, 0, 'RC859', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.1),
    ('001', '  860', 0, 0, 'RC860', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.01),
    ('001', '  861', 0, 0, 'RC861', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.03),
    ('001', '  862', 0, 0, 'RC862', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.2);

-- The case is a kit of pens.
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES
    ('001', '  862', 0, 0, '001', '  857', 0, 0, 10);

-- Priced in the configured table, so the grade search lists them.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV)
SELECT FILMAT, CODMAT, CODCOR, CODTAM, CFG.FILPRE, CFG.CODPRE, 5.90 FROM ZV_GRA CROSS JOIN ZV_CFG CFG
 WHERE FILMAT = '001' AND CODMAT IN ('  857', '  858', '  859', '  860', '  861', '  862') AND CFG.FILPRE IS NOT NULL;

-- The branch 001 does not buy the pencil.
UPDATE ZV_SAL SET FAZCMP = 'F' WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '  860' AND CODMUL = 0;

-- The pen from the supplier 001/   401: exempt, 10% base reduction, pass-through.
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, ICMTIP, ULTBAS, REPASE)
VALUES ('001', '  857', 0, 0, '001', '   401', '2', 10, 'T')
ON CONFLICT DO NOTHING;
