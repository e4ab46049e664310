-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- General suggestions when selling (bound to no product): the food department suggests the
-- roasted coffee; the producer POLO KING suggests the sugar; the class "Nacional" with the
-- line "Intermediário" suggests the labelled coffee. TR_CXG is rebuilt with them.
INSERT INTO ZV_CXG (CODFIL, FILCXG, CODCXG, CORCXG, TAMCXG, DEPART) VALUES
    ('001', '001', '074001', 0, 0, 1);
INSERT INTO ZV_CXG (CODFIL, FILCXG, CODCXG, CORCXG, TAMCXG, FILMAR, CODMAR, TIPMAR) VALUES
    ('001', '001', '074002', 0, 0, '001', '     9', 'M');
INSERT INTO ZV_CXG (CODFIL, FILCXG, CODCXG, CORCXG, TAMCXG, CLASS1, CLASS3) VALUES
    ('001', '001', '087001', 0, 0, 1, 2);

DELETE FROM TR_CXG;
INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG)
SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TV_CXG;

-- Gift-list suggestions of the main branch: a baby shower list with two shirts and the
-- washing powder, and a kitchen list that is no longer offered. The code table's "SLI" counter
-- of the branch is made by the first new list, from the highest number stored here.
INSERT INTO ZV_SLI (CODFIL, SEQUEN, DATINC, ATU_EM, DESLPR, SIGNAT) VALUES
    ('001', '         1', LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), 'CHÁ DE BEBÊ', 1),
    ('001', '         2', LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), 'COZINHA BÁSICA', -2);
INSERT INTO ZV_ISL (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM) VALUES
    ('001', '         1', 1, '001', '005001', 1, 1),
    ('001', '         1', 2, '001', '005002', 0, 0),
    ('001', '         1', 3, '001', '005006', 0, 0),
    ('001', '         2', 1, '001', '005007', 0, 0);
