-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- Goods receptions: the goods of a supplier's document received at a branch, before the
-- purchase is entered; the user who received them.
CREATE TABLE IF NOT EXISTS ZV_RCP (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILFOR  VARCHAR(3),
    CODFOR  VARCHAR(6),
    CODSER  VARCHAR(2),
    SUBSER  VARCHAR(3),
    NUMNOT  VARCHAR(9),
    DATRCP  TIMESTAMP(0),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CONSTRAINT PK_ZV_RCP PRIMARY KEY (CODFIL, SEQUEN)
);

-- Stock counts (inventories) of a branch and sub-stock and their item lines. FLGEST: 'A'
-- open, 'E' closed, 'C' cancelled.
CREATE TABLE IF NOT EXISTS ZV_INV (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    TITINV  VARCHAR(60),
    FLGEST  CHAR(1) DEFAULT 'A',
    CODMUL  NUMERIC(3),
    DATCRI  TIMESTAMP(0),
    FILCRI  VARCHAR(3),
    CODCRI  VARCHAR(6),
    DATENC  TIMESTAMP(0),
    FILENC  VARCHAR(3),
    CODENC  VARCHAR(6),
    CONSTRAINT PK_ZV_INV PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE TABLE IF NOT EXISTS ZV_IIN (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    NUMITE  NUMERIC(6) NOT NULL,
    FILMAT  VARCHAR(3),
    CODMAT  VARCHAR(15),
    CODCOR  NUMERIC(5),
    CODTAM  NUMERIC(5),
    QTDINV  NUMERIC(16,4),
    CONSTRAINT PK_ZV_IIN PRIMARY KEY (CODFIL, SEQUEN, NUMITE)
);
