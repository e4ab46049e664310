-- Collector layouts: 1 fixed width (13-digit code, quantity in 14..20 with three implied
-- decimals), 2 delimited by ";" (code in field 2, quantity in field 3 with a decimal comma).
UPDATE TD_COL SET NOMCOL = 'Coletor posicional', DELIMI = NULL, INIREF = 1, FIMREF = 13, INIQTD = 14, FIMQTD = 20,
                  HEADER = 'F', FOOTER = 'F', SEPDEC = NULL, QTDDEC = 3, ZERESQ = 'F'
 WHERE CODTAB = 1;
UPDATE TD_COL SET NOMCOL = 'Coletor delimitado', DELIMI = 59, COLREF = 2, COLQTD = 3,
                  HEADER = 'F', FOOTER = 'F', SEPDEC = ',', QTDDEC = 0, ZERESQ = 'F'
 WHERE CODTAB = 2;
-- The reference file of the collectors: every active grade reference.
INSERT INTO ZV_OUT (CODEXP, CODTAB, DESOUT, SQLOUT) VALUES
    (1, 'REF', 'Referências para coletor',
     'SELECT GRA.REFPRO FROM ZV_GRA GRA WHERE COALESCE(GRA.SIGNAT, 1) >= 0 ORDER BY GRA.REFPRO')
ON CONFLICT DO NOTHING;
UPDATE ZV_CFG SET CODEXP_COLETOR = 1 WHERE CODEXP_COLETOR IS NULL;
