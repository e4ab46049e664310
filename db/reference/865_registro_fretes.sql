-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- CST of PIS and COFINS of a purchase entry: "98 - Outras operações de entrada", the
-- default of a new freight bill.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM)
SELECT 'ICO', C.NOMCPO, COALESCE((SELECT MAX(D.CODTAB) FROM ZV_DOM D WHERE D.CODARQ = 'ICO' AND D.NOMCPO = C.NOMCPO), 0) + 1,
       98, '98', '98', 'Outras Operações de Entrada'
  FROM (SELECT 'SITPIS' AS NOMCPO UNION ALL SELECT 'SITCOF') C
 WHERE NOT EXISTS (SELECT 1 FROM ZV_DOM D WHERE D.CODARQ = 'ICO' AND D.NOMCPO = C.NOMCPO AND D.CODSTR = '98');

UPDATE ZV_CFG SET ST_NO_FRETE = 'F' WHERE ST_NO_FRETE IS NULL;
