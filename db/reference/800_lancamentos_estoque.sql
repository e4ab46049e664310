-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Stock-entry reasons: sign, the price type of the value and whether the user types it.
-- 1 and 4 are the inventory's surplus and shortfall.
UPDATE TD_LAN SET LANVLR = 'R', LANEDI = 'T' WHERE CODTAB = 1;
UPDATE TD_LAN SET LANVLR = 'R', LANEDI = 'F' WHERE CODTAB = 2;
UPDATE TD_LAN SET LANVLR = 'V', LANEDI = 'F' WHERE CODTAB = 3;
INSERT INTO TD_LAN (CODTAB, DESLAN, SINLAN, LANATI, LANVLR, LANEDI)
SELECT 4, 'Falta de inventário', '-', 'T', 'R', 'F' WHERE NOT EXISTS (SELECT 1 FROM TD_LAN WHERE CODTAB = 4);
INSERT INTO TD_LAN (CODTAB, DESLAN, SINLAN, LANATI, LANVLR, LANEDI)
SELECT 5, 'Transferência', '*', 'T', 'R', 'F' WHERE NOT EXISTS (SELECT 1 FROM TD_LAN WHERE CODTAB = 5);

-- Manual stock entries may be saved (data-exchange rule of the movements).
INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA, EXCLUI)
SELECT 'MOV', 'T', 'T', 'T' WHERE NOT EXISTS (SELECT 1 FROM ZV_IED WHERE TABELA = 'MOV');
