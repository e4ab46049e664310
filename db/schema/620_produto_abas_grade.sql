-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- What the grade pages of the product register keep per grade item: prices per price
-- table, suppliers with their purchase cost, supplier references and discounts, sale
-- references with their class.

-- Prices: the multiplier of the price row.
ALTER TABLE ZV_PRE
    ADD COLUMN IF NOT EXISTS MULTIP  NUMERIC(12,4);

-- Supplier of a grade item: order, ICMS pass-on, origin and date of the cost data, and
-- the purchase cost with its taxes, freight, margins and the simulated price.
ALTER TABLE ZV_PXF
    ADD COLUMN IF NOT EXISTS ORDPED  NUMERIC(5,2),
    ADD COLUMN IF NOT EXISTS REPASE  CHAR(1) DEFAULT 'F',
    ADD COLUMN IF NOT EXISTS ORICUS  CHAR(1),
    ADD COLUMN IF NOT EXISTS ATU_EM  TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS PRECOM  NUMERIC(15,4),
    ADD COLUMN IF NOT EXISTS OUTCUS  NUMERIC(15,4),
    ADD COLUMN IF NOT EXISTS PERFRE  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS ALIFRE  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS ICMTIP  CHAR(1),
    ADD COLUMN IF NOT EXISTS AFICUS  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS ULTBAS  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS MVACOM  NUMERIC(15,4),
    ADD COLUMN IF NOT EXISTS PRESIM  NUMERIC(15,4),
    ADD COLUMN IF NOT EXISTS DACSIM  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS FRESIM  NUMERIC(15,4);

-- Supplier references: the row number, given by the database.
CREATE SEQUENCE IF NOT EXISTS SQREF INCREMENT 1 MINVALUE 1;
ALTER TABLE ZV_REF
    ADD COLUMN IF NOT EXISTS SEQUEN  VARCHAR(10);
DROP TRIGGER IF EXISTS TG_ZV_REF_SEQUEN ON ZV_REF;
CREATE TRIGGER TG_ZV_REF_SEQUEN BEFORE INSERT ON ZV_REF FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQREF');

-- Sale references: the class of the reference (TD_EAN); rows made without one are of the
-- first class.
ALTER TABLE ZV_EAN
    ADD COLUMN IF NOT EXISTS USOEAN  NUMERIC(6) DEFAULT 1;
UPDATE ZV_EAN SET USOEAN = 1 WHERE USOEAN IS NULL;
