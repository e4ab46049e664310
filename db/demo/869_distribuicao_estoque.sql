-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Stock distribution: the depot 003 supplies every other branch of the demo (002 already, for
-- the purchase suggestion's demo, and the head office 001), so a suggestion in distribution
-- mode sends goods to more than one branch; a saved distribution of two grocery products
-- waits to be applied from 003 to 002.
UPDATE ZV_CFG SET DISPOR = 'F' WHERE DISPOR IS NULL;
UPDATE TD_FIL SET CODDEP = '003' WHERE CODDEP IS NULL;
INSERT INTO ZV_DIS (CODFIL, SEQUEN, DATOPE, FILUSU, CODUSU)
VALUES ('001', '         1', CURRENT_DATE - 1 + TIME '09:30', '001', '  1');
INSERT INTO ZV_EDI (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FILEST, QTDEST, NECESS, QTDMIN, QTDMAX, VENPER) VALUES
    ('001', '         1', 1, '001', '074002', 0, 0, '002', 60, 20, 10, 80, 180),
    ('001', '         1', 2, '001', '074003', 0, 0, '002', 60, 12, 10, 80, 90),
    ('001', '         1', 3, '001', '074002', 0, 0, '003', 300, 0, 0, 0, 0),
    ('001', '         1', 4, '001', '074003', 0, 0, '003', 300, 0, 0, 0, 0);
INSERT INTO ZV_IDI (CODFIL, SEQUEN, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, FILORI, FILDES, QTDMOV) VALUES
    ('001', '         1', 1, 'A', '001', '074002', 0, 0, '003', '002', 20),
    ('001', '         1', 2, 'A', '001', '074003', 0, 0, '003', '002', 12);
SELECT setval('SQDIS', 1);
