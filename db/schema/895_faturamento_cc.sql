-- Current-account billing: what the billing window and its run read of the plans, the
-- configuration row, the limits and the discount bands, the invoice sequence and the last
-- billing date per customer and account type.
SET client_encoding = 'UTF8';

-- The payment plan as billing reads it: days added to the first due date for instalment
-- plans (PRAIDE), number of instalments (PARIDE), percentage of the total in the first one
-- (PRIIDE), days between instalments (PERIOD, 0 = monthly), grace days of the plan (CARFAT)
-- and its discount (negative) or surcharge percentage (DE1IDE).
ALTER TABLE ZV_PLA ADD COLUMN IF NOT EXISTS PRAIDE NUMERIC(5) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PARIDE NUMERIC(3) DEFAULT 1,
                   ADD COLUMN IF NOT EXISTS PRIIDE NUMERIC(7,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERIOD NUMERIC(5) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS CARFAT NUMERIC(5) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DE1IDE NUMERIC(7,2) DEFAULT 0;

-- The configuration: billing bound to the current branch, discount bands instead of the
-- per-row discount, and the operation nature and series of the invoices.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS FATURA_CC_POR_FILIAL CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS ABATER_DESCONTO_NF CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS NAT_FAT_CC NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS SERIE_FAT_CC VARCHAR(3);

-- The customer's retained COFINS percentage (on the items of products with RETCOF 'T').
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS PERCOF_RET NUMERIC(7,4) DEFAULT 3;

-- Discount bands: the smallest DESCON of the bands whose ATEVLR is not below the total billed.
CREATE TABLE IF NOT EXISTS ZV_FDF (
    SEQUEN  NUMERIC(6)    NOT NULL,
    ATEVLR  NUMERIC(14,2) NOT NULL,
    DESCON  NUMERIC(7,2)  NOT NULL,
    CONSTRAINT PK_ZV_FDF PRIMARY KEY (SEQUEN)
);

-- Invoice numbers of the billing (the invoice's sale takes its key from SQVEN).
CREATE SEQUENCE IF NOT EXISTS SQFAT INCREMENT 1 MINVALUE 1;

-- The last billing date per customer and type. The partner register keeps dated rows
-- (TIPCCC, DATFAT, both in the key; a customer may have several); the billing writes CODCCC
-- and ULTFAT. A new row fills whichever pair is missing from the other; afterwards CODCCC
-- follows the row's type and ULTFAT follows a date moved by the register, while a billing
-- that sets ULTFAT on every row of the type never touches the key.
ALTER TABLE ZV_FXC ADD COLUMN IF NOT EXISTS CODCCC NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS ULTFAT TIMESTAMP(0);
UPDATE ZV_FXC SET CODCCC = TIPCCC WHERE CODCCC IS NULL;
UPDATE ZV_FXC SET ULTFAT = DATFAT WHERE ULTFAT IS NULL;
CREATE OR REPLACE FUNCTION ZV_FXC_SINONIMOS() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.TIPCCC := COALESCE(NEW.TIPCCC, NEW.CODCCC);
        NEW.DATFAT := COALESCE(NEW.DATFAT, NEW.ULTFAT);
        NEW.ULTFAT := COALESCE(NEW.ULTFAT, NEW.DATFAT);
    ELSIF NEW.DATFAT IS DISTINCT FROM OLD.DATFAT AND NEW.ULTFAT IS NOT DISTINCT FROM OLD.ULTFAT THEN
        NEW.ULTFAT := NEW.DATFAT;
    END IF;
    NEW.CODCCC := NEW.TIPCCC;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_FXC_SINONIMOS ON ZV_FXC;
CREATE TRIGGER TG_ZV_FXC_SINONIMOS BEFORE INSERT OR UPDATE ON ZV_FXC
    FOR EACH ROW EXECUTE FUNCTION ZV_FXC_SINONIMOS();

-- The address an entry is billed to, for accounts billed per address (FATEND 'T'); an entry
-- without one goes with the delivery address of its sale, else with the account's
-- collection address.
ALTER TABLE ZV_CCC ADD COLUMN IF NOT EXISTS FILEND VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS NUMEND NUMERIC(5);
