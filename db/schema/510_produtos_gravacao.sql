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
