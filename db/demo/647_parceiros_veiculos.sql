SET client_encoding = 'UTF8';
-- The carrier's (10) fleet: a truck with an open debit, one on the demo delivery manifest
-- and one free to move to another partner.
INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS, CODTIP, CODCOR, MODVEI, MARVEI, ANOVEI, TRAFEG, NACION, VEIATI,
                    FILCCC, SEQCCC, VLRCCC) VALUES
    ('001', '    10', 'DEB1234', 1, 1, 'CARGO 816', 'FORD', 2015, 'F', 'T', 'T', '001', 7, 350),
    ('001', '    10', 'ROM5678', 1, 1, 'ACCELO', 'MERCEDES', 2018, 'T', 'T', 'T', NULL, NULL, 0),
    ('001', '    10', 'TRF4321', 1, 1, 'DAILY', 'IVECO', 2020, 'F', 'T', 'T', NULL, NULL, NULL)
ON CONFLICT DO NOTHING;
UPDATE ZV_ROM SET PLACAS = 'ROM5678' WHERE CODFIL = '001' AND NUMROM = 1;
