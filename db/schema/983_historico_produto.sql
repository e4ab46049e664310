-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Product history: the change logs of prices, grade items and products, the competitor
-- prices, the reservation, transfer and average-cost columns of sales, purchases and quotes.

-- Change logs, written by the database (routines/983): one row per changed, included or
-- deleted row, with the user of the connection that changed it (FILUSU, CODUSU) and its
-- access-register row (ZV_UID.CODUID, empty when the session registered none).
-- TL_PRE (price rows, by FILPRE + SEQPRE) keeps the price before and after the change.
ALTER TABLE TL_PRE ADD COLUMN IF NOT EXISTS MSGLOG TEXT,
                   ADD COLUMN IF NOT EXISTS CODUID NUMERIC(10);
CREATE INDEX IF NOT EXISTS IX_TL_PRE_PRECO ON TL_PRE (FILPRE, SEQPRE, DATOPE);

CREATE SEQUENCE IF NOT EXISTS SQTLGRA INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_GRA (
    SEQUEN  NUMERIC(12) DEFAULT nextval('sqtlgra') NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    CODCOR  NUMERIC(5) NOT NULL,
    CODTAM  NUMERIC(5) NOT NULL,
    DATOPE  TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    MSGLOG  TEXT,
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_GRA PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_GRA_ITEM ON TL_GRA (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE);

CREATE SEQUENCE IF NOT EXISTS SQTLPRO INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_PRO (
    SEQUEN  NUMERIC(12) DEFAULT nextval('sqtlpro') NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    DATOPE  TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    MSGLOG  TEXT,
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_PRO PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_PRO_PRODUTO ON TL_PRO (FILMAT, CODMAT, DATOPE);

-- Operation natures: TIPNAT the kind of document ('S' outgoing sale, 'I' incoming document
-- the branch issues itself, such as a customer's return, 'T' transfer between branches);
-- NATFUD, on a future-delivery sale, the nature of the later delivery.
ALTER TABLE TD_NAT ADD COLUMN IF NOT EXISTS TIPNAT CHAR(1),
                   ADD COLUMN IF NOT EXISTS NATFUD NUMERIC(6);

-- Competitor prices of a price row (ZV_PRE by CODFIL = FILPRE, SEQUEN) and competitor
-- (TD_CNC): the current price and the previous one with their collection dates.
CREATE TABLE IF NOT EXISTS ZV_CNC (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    CODCNC  NUMERIC(6) NOT NULL,
    PREATU  NUMERIC(15,4),
    DATATU  TIMESTAMP(0),
    PREANT  NUMERIC(15,4),
    DATANT  TIMESTAMP(0),
    CONSTRAINT PK_ZV_CNC PRIMARY KEY (CODFIL, SEQUEN, CODCNC)
);

-- Reservations: a quote item (ZV_IOR.FLGEST 'R') or a sale item (ZV_IVE.LANEST 'R') holds
-- its goods in the branch FILRES, or in its own branch when FILRES is empty. Reservations
-- made on or before ZV_CFG.IGNORA_RESERVA are disregarded (empty: none).
ALTER TABLE ZV_IOR ADD COLUMN IF NOT EXISTS FILRES VARCHAR(3);
ALTER TABLE ZV_IVE ADD COLUMN IF NOT EXISTS FILRES VARCHAR(3);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS IGNORA_RESERVA TIMESTAMP(0);
CREATE INDEX IF NOT EXISTS IX_ZV_IOR_RESERVA ON ZV_IOR (FILMAT, CODMAT, CODCOR, CODTAM) WHERE FLGEST = 'R';
CREATE INDEX IF NOT EXISTS IX_ZV_IVE_GRADE ON ZV_IVE (FILMAT, CODMAT, CODCOR, CODTAM);

-- Average-cost values of an item (fiscal VLR_CM and managerial VLRCMG over the quantity
-- QTD_CM) and the fiscal replacement cost of a sale item; the destination branch of a
-- transfer (ZV_VEN.FILDES) and the purchase items that received a transfer (ZV_TRA).
ALTER TABLE ZV_ICO ADD COLUMN IF NOT EXISTS VLR_CM NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS VLRCMG NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS QTD_CM NUMERIC(15,4);
ALTER TABLE ZV_IVE ADD COLUMN IF NOT EXISTS VLR_CM NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS VLRCMG NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS CUSREP_FREFIS NUMERIC(15,4);
ALTER TABLE ZV_VEN ADD COLUMN IF NOT EXISTS FILDES VARCHAR(3);
CREATE INDEX IF NOT EXISTS IX_ZV_TRA_ITEM_VENDA ON ZV_TRA (FILIVE, SEQIVE, NUMIVE);
