-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- The demo company's account for freight on goods (its default split is 60/40 between
-- cost centres 1 and 2) and its freight series.
INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA)
SELECT 'TIPCTA_FRE_MER', '001', '        10', 'G'
 WHERE NOT EXISTS (SELECT 1 FROM TD_CTA WHERE CFGCOL = 'TIPCTA_FRE_MER');

-- A bill typed with no subseries looks the series up with a blank subseries (right-aligned
-- to three), so that is the row the register finds.
INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI)
SELECT 'F', 'U', '   ', 'U', '  ', 'F', 'CONHECIMENTO U', 'T'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_FIS WHERE ORIGEM = 'F' AND CODSER = 'U');
