-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Own production: the productions posted (ZV_PPR), the launch types the configuration gives
-- to the product entry and to the input exits, whether a launch type moves the legal stock,
-- and the production a stock entry belongs to.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS TIPLAN_PPR NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS TIPLAN_INS NUMERIC(6);

-- Launch types move the legal stock unless set otherwise.
ALTER TABLE TD_LAN ADD COLUMN IF NOT EXISTS MOVLEG CHAR(1) DEFAULT 'T';

ALTER TABLE ZV_LAN ADD COLUMN IF NOT EXISTS FILPPR VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQPPR VARCHAR(10);
-- The stock entries of a production (its report).
CREATE INDEX IF NOT EXISTS IX_ZV_LAN_PPR ON ZV_LAN (FILPPR, SEQPPR);

-- One row per production: the branch, its number (PROXIMOCODIGO of ZV_PPR per branch, as
-- text; routines/979 fills it when a row comes without one), the grade item produced, the
-- quantity and the production period. Written once, when the production is posted.
CREATE TABLE IF NOT EXISTS ZV_PPR (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    QTDPRD  NUMERIC(12,4) NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    CODCOR  NUMERIC(5) NOT NULL,
    CODTAM  NUMERIC(5) NOT NULL,
    DATINI  TIMESTAMP(0) NOT NULL,
    DATFIM  TIMESTAMP(0) NOT NULL,
    CONSTRAINT PK_ZV_PPR PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_PPR_ITEM ON ZV_PPR (FILMAT, CODMAT, CODCOR, CODTAM);
