-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Unit descriptions, service factors and the sub-stocks the purchase suggestion reads.
UPDATE TD_MED SET DESMED = CASE UNIMED WHEN 'UN' THEN 'Unidade' WHEN 'KG' THEN 'Quilograma'
                                       WHEN 'CX' THEN 'Caixa' ELSE UNIMED END
 WHERE DESMED IS NULL;
INSERT INTO TD_MED (CODTAB, UNIMED, MEDATI, DESMED)
SELECT 4, 'PR', 'T', 'Par' WHERE NOT EXISTS (SELECT 1 FROM TD_MED WHERE UNIMED = 'PR');
UPDATE TD_NIV SET FATNIV = CASE CODTAB WHEN 1 THEN 1.645 WHEN 2 THEN 2.054 ELSE 1.000 END WHERE FATNIV IS NULL;
UPDATE TD_MUL SET SUGEST = CASE WHEN CODTAB IN (0, 1) THEN 'T' ELSE 'F' END;
