-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Lots register: the lot's columns the register keeps, the balance rows of a lot (ZV_SLT)
-- with their own number and reserve, the change log of lots (TL_LOT) and the columns the
-- lot adjustment writes into the stock entries (ZV_LAN).

-- A supplier's lot number takes up to 40 characters; the time of the last change and of
-- the inclusion are the database's (routines/989).
ALTER TABLE ZV_LOT ALTER COLUMN NUMLOT TYPE VARCHAR(40);
ALTER TABLE ZV_LOT ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS DATINC TIMESTAMP(0);

-- Balance rows of a lot: SEQUEN numbers the row (given by the database), RESERV the
-- reserved quantity. QTDEST and RESERV follow the lot movements (ZV_MLT, routines/989).
-- The default fills SEQUEN for loads that run without triggers.
CREATE SEQUENCE IF NOT EXISTS SQSLT INCREMENT 1 MINVALUE 1;
ALTER TABLE ZV_SLT ADD COLUMN IF NOT EXISTS SEQUEN VARCHAR(10) DEFAULT LPAD(NEXTVAL('sqslt')::TEXT, 10, ' '),
                   ADD COLUMN IF NOT EXISTS RESERV NUMERIC(15,4) DEFAULT 0;
-- The balance rows of one lot (the register's balance grid).
CREATE INDEX IF NOT EXISTS IX_ZV_SLT_LOTE ON ZV_SLT (FILLOT, SEQLOT);

-- Stock entries: inclusion time and export mark, as the lot adjustment writes them.
ALTER TABLE ZV_LAN ADD COLUMN IF NOT EXISTS DATINC TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS EXPORT CHAR(1);

-- Change log of lots, written by the database (routines/989): one row per included or
-- changed lot, with the user of the connection (FILUSU, CODUSU) and its access-register row
-- (ZV_UID.CODUID, empty when the session registered none).
CREATE SEQUENCE IF NOT EXISTS SQTLLOT INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_LOT (
    SEQUEN  NUMERIC(12) DEFAULT nextval('sqtllot') NOT NULL,
    FILLOT  VARCHAR(3) NOT NULL,
    SEQLOT  VARCHAR(10) NOT NULL,
    DATOPE  TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    MSGLOG  TEXT,
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_LOT PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_LOT_LOTE ON TL_LOT (FILLOT, SEQLOT, DATOPE);
