-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Demo lots for the lot search: a ceramic floor tile sold by the box (PC800-CX) and by the
-- square metre (PC800-M2); its subdivision "Embalagem" keeps the stock on the box, so every
-- lot is recorded on the box. Lot T-100 comes from two suppliers (the one of 001/     8 was
-- received by two purchase items, the other has no stock), T-200 is inactive and T-300 is
-- a tip of stock with a discount.
INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, CODSAL) VALUES (3, 'Embalagem', 'EMB', 3, 1)
ON CONFLICT DO NOTHING;
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES (4, 'Grade de embalagens', 'T', 1, 3)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, CODGRA) VALUES
    ('001', '005020', 'PISO CERAMICO', 'PC800', 'PISO CERAMICO', 'RETIFICADO', '0', 'T', 1, 1, 'CX', 4)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, ORDDIV, ORDSUB) VALUES
    ('001', '005020', 0, 1, 'PC800-CX', '001', 1, 'UNICA', 'CAIXA', 1, 1),
    ('001', '005020', 0, 2, 'PC800-M2', '001', 1, 'UNICA', 'METRO', 1, 2)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, DATVAL, TONALI, TAMANH,
                    FLGPON, PERABA, LOTATI) VALUES
    ('001', '      9011', '001', '005020', 0, 1, '001', '     8', 'T-100', '2027-03-31', 'BEGE', '60X60', 'F', 0, 'T'),
    ('001', '      9012', '001', '005020', 0, 1, '002', '    12', 'T-100', '2027-09-30', 'BEGE', '60X60', 'F', 0, 'T'),
    ('001', '      9013', '001', '005020', 0, 1, '001', '     8', 'T-200', '2026-06-30', 'CINZA', '60X60', 'F', 0, 'F'),
    ('001', '      9014', '001', '005020', 0, 1, '001', '     8', 'T-300', '2028-01-31', 'CINZA', '45X45', 'T', 10, 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV, QTDRES) VALUES
    ('001', '001', '      9011', 1, '2026-03-01', 10, 0),
    ('001', '001', '      9013', 1, '2026-03-01', 4, 0),
    ('001', '001', '      9014', 1, '2026-03-01', 6, 0),
    ('002', '001', '      9014', 1, '2026-03-01', 2, 1);
-- Lot T-100 of 001/     8 came in with the purchases 501 and 1003 (series 1, subseries 1).
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, QTDMOV, FILLOT, SEQLOT) VALUES
    ('001', '      9101', 91, 6, '001', '      9011'),
    ('001', '      9103', 91, 4, '001', '      9011')
ON CONFLICT DO NOTHING;
