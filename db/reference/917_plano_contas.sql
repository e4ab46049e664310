-- The dictionary list of an account's use (ZV_CTA.USOCTA, shown through the domain lists); the
-- program itself tests '+', '-', 'E', 'I', 'O', 'B' and 'P'.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM)
SELECT 'CTA', 'USOCTA', V.N, V.N, V.COD, LPAD(V.N::TEXT, 2, '0'), V.DES
  FROM (VALUES (10, 'O', 'Operacional'), (11, 'P', 'Pagamentos'), (12, '+', 'Entradas (uso interno do sistema)'),
               (13, '-', 'Saídas (uso interno do sistema)'), (14, 'E', 'Contas usadas para ECFs'),
               (15, 'I', 'Integração'), (16, 'R', 'Rateio'), (17, 'D', 'Diferenças')) V (N, COD, DES)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_DOM D WHERE D.CODARQ = 'CTA' AND D.NOMCPO = 'USOCTA' AND D.CODCHR = V.COD);
-- The two first entries of the list carry real texts: 'A' administrative accounts, 'B' bank
-- accounts (numerary accounts of use 'B' are offered for receipts).
UPDATE ZV_DOM SET DESDOM = CASE CODCHR WHEN 'A' THEN 'Administrativa' ELSE 'Bancária (recebimentos)' END
 WHERE CODARQ = 'CTA' AND NOMCPO = 'USOCTA' AND CODCHR IN ('A', 'B') AND DESDOM LIKE 'Usocta %';
