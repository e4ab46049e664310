-- Bulk product maintenance ("Manutenção de Produtos"): what its seven result sets read and
-- its update statements write, beyond what the product register already keeps.

-- The initial average cost of a stock row: its date, quantity, fiscal and managerial values
-- and the reason they were given (CAL_CM and ATU_CM mark the cost to be recalculated).
ALTER TABLE ZV_SAL ADD COLUMN IF NOT EXISTS INI_CM TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS QTD_CM NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS VLR_CM NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS VLRCMG NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS MOT_CM VARCHAR(254);

-- A stock row is written back by its sequence (SEQUEN) with the rest of its key: the database
-- gives it one on insert, right-aligned in 10 characters, from SQSAL; rows made before this
-- take theirs now.
CREATE SEQUENCE IF NOT EXISTS SQSAL INCREMENT 1 MINVALUE 1;
DROP TRIGGER IF EXISTS TG_ZV_SAL_SEQUEN ON ZV_SAL;
CREATE TRIGGER TG_ZV_SAL_SEQUEN BEFORE INSERT ON ZV_SAL FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQSAL');
UPDATE ZV_SAL SET SEQUEN = LPAD(NEXTVAL('SQSAL')::TEXT, 10, ' ') WHERE SEQUEN IS NULL OR TRIM(SEQUEN) = '';

-- Per-row look-ups of the result sets: is the product an NCM's model product, the purchase
-- order of a grade item's cost (orders are matched by their trimmed number).
CREATE INDEX IF NOT EXISTS IX_ZV_NCM_PRODUTO_MODELO ON ZV_NCM (FILMAT, CODMAT);
CREATE INDEX IF NOT EXISTS IX_ZV_PED_NUMERO_APARADO ON ZV_PED (CODFIL, (TRIM(NUMPED)));
-- The searches by department.
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_DEPARTAMENTO ON ZV_PRO (DEPART);
