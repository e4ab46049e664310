-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- What the product save reads and writes besides the register's own tables.

-- Supplier of a grade item: its kind and the IPI and ICMS percentages a purchase
-- reference carries.
ALTER TABLE ZV_PXF
    ADD COLUMN IF NOT EXISTS TIPFOR  CHAR(1),
    ADD COLUMN IF NOT EXISTS PERIPI  NUMERIC(7,4),
    ADD COLUMN IF NOT EXISTS PERICM  NUMERIC(7,4);

-- Stock rows: when the movement data of the row were last brought in line with its
-- movement flag, and the flag they follow (kept by ATUALIZAMOV).
ALTER TABLE ZV_SAL
    ADD COLUMN IF NOT EXISTS MOVAPL  CHAR(1),
    ADD COLUMN IF NOT EXISTS ATUMOV  TIMESTAMP(0);

-- Contracts of a product of contract type, and contract items: the products a contract
-- covers.
CREATE TABLE IF NOT EXISTS ZV_CTT (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    FILCLI  VARCHAR(3),
    CODCLI  VARCHAR(10),
    DATINI  TIMESTAMP(0),
    DATFIM  TIMESTAMP(0),
    CONSTRAINT PK_ZV_CTT PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE TABLE IF NOT EXISTS ZV_ICT (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    NUMITE  NUMERIC(5) NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    CONSTRAINT PK_ZV_ICT PRIMARY KEY (CODFIL, SEQUEN, NUMITE)
);

-- The purchase-simulation queue: one row per change waiting to be recalculated (FLGEST
-- 'N' while pending), named by its origin and record.
CREATE TABLE IF NOT EXISTS TM_IFC (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    ORIGEM  VARCHAR(10) NOT NULL,
    REGIST  VARCHAR(40) NOT NULL,
    FLGEST  CHAR(1) DEFAULT 'N',
    DATINC  TIMESTAMP(0),
    CONSTRAINT PK_TM_IFC PRIMARY KEY (CODFIL, SEQUEN)
);

-- Prices: when the price, currency or active flag last changed, the active flag, and the
-- identified-sale discount.
ALTER TABLE ZV_PRE
    ADD COLUMN IF NOT EXISTS ULTREA  TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS FLGEST  CHAR(1),
    ADD COLUMN IF NOT EXISTS DESIDE  NUMERIC(5,2);

-- Every grade item has a stock row of the main stock (CODMUL 0) in every branch, made by
-- the database: when the item is inserted, and for every item when a branch is created.
-- The product save writes stock rows with the modify statement only and relies on them.
CREATE OR REPLACE FUNCTION ZV_GRA_SALDOS() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.CODCOR IS NOT NULL AND NEW.CODTAM IS NOT NULL THEN
        INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, MOVEST, FAZCMP, FLGATI)
        SELECT FIL.CODFIL, NEW.FILMAT, NEW.CODMAT, NEW.CODCOR, NEW.CODTAM, 0, 'T', 'T', 'T' FROM TD_FIL FIL
        ON CONFLICT ON CONSTRAINT PK_ZV_SAL DO NOTHING;
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_GRA_SALDOS ON ZV_GRA;
CREATE TRIGGER TG_ZV_GRA_SALDOS AFTER INSERT ON ZV_GRA FOR EACH ROW EXECUTE FUNCTION ZV_GRA_SALDOS();

CREATE OR REPLACE FUNCTION TD_FIL_SALDOS() RETURNS TRIGGER AS $$
BEGIN
    INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, MOVEST, FAZCMP, FLGATI)
    SELECT NEW.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, 0, 'T', 'T', 'T' FROM ZV_GRA GRA
     WHERE GRA.CODCOR IS NOT NULL AND GRA.CODTAM IS NOT NULL
    ON CONFLICT ON CONSTRAINT PK_ZV_SAL DO NOTHING;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_TD_FIL_SALDOS ON TD_FIL;
CREATE TRIGGER TG_TD_FIL_SALDOS AFTER INSERT ON TD_FIL FOR EACH ROW EXECUTE FUNCTION TD_FIL_SALDOS();

-- Production inputs: the input grade item (branch, code, division and subdivision items);
-- the save inserts an input row only when every one of them and the quantity are filled.
ALTER TABLE ZV_ITP
    ADD COLUMN IF NOT EXISTS FILINS  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODINS  VARCHAR(15),
    ADD COLUMN IF NOT EXISTS CORINS  NUMERIC(5),
    ADD COLUMN IF NOT EXISTS TAMINS  NUMERIC(5);
