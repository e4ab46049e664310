-- The purchase register may include, change and cancel purchases.
INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA, EXCLUI)
SELECT 'COM', 'T', 'T', 'T' WHERE NOT EXISTS (SELECT 1 FROM ZV_IED WHERE TABELA = 'COM');
