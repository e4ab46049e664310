-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The PIS and COFINS situations of purchase items the register's lists offer besides the
-- first two: a crediting operation (50), an acquisition without credit (70) and other
-- operations (98).
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM)
SELECT D.CODARQ, D.NOMCPO, D.CODTAB, D.CODINT, D.CODCHR, D.CODSTR, D.DESDOM FROM (VALUES
    ('ICO', 'SITPIS', 50, 50, '50', '50', 'Operação com direito a crédito'),
    ('ICO', 'SITPIS', 70, 70, '70', '70', 'Operação de aquisição sem direito a crédito'),
    ('ICO', 'SITPIS', 98, 98, '98', '98', 'Outras operações de entrada'),
    ('ICO', 'SITCOF', 50, 50, '50', '50', 'Operação com direito a crédito'),
    ('ICO', 'SITCOF', 70, 70, '70', '70', 'Operação de aquisição sem direito a crédito'),
    ('ICO', 'SITCOF', 98, 98, '98', '98', 'Outras operações de entrada')
) AS D(CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_DOM X WHERE X.CODARQ = D.CODARQ AND X.NOMCPO = D.NOMCPO AND X.CODSTR = D.CODSTR);
