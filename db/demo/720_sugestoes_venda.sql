-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Suggestions when selling, one of each kind: the small blue polo suggests the basic
-- T-shirt (a grade item); the raincoat suggests the washing powder (a product); the sugar
-- suggests, by rule, what its department and first class hold (the polo's items).
INSERT INTO ZV_CXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG) VALUES
    ('001', '001', '005001', 1, 1, '001', '005002', 0, 0);
INSERT INTO ZV_CXG (CODFIL, FILMAT, CODMAT, FILCXG, CODCXG) VALUES
    ('001', '001', '005003', '001', '005006');
INSERT INTO ZV_CXG (CODFIL, FILMAT, CODMAT, DEPART, CLASS1) VALUES
    ('001', '001', '005007', 1, 1);

INSERT INTO TR_CXG (FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG)
SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILCXG, CODCXG, CORCXG, TAMCXG FROM TV_CXG;
