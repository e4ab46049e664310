-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Point-of-sale transactions that the database failed to process, written by the database's
-- own processing of what the terminals send, each with the SQL script (MSGERR) that applies it
-- by hand. The flags tell its state: FLGEST 'T' open, FLGHIS history, FLGCAN cancelled, FLGPRO
-- scheduled to run, FLGEXE its script ran. SISORI is the origin system ('C' for the stores'
-- point of sale).
CREATE TABLE IF NOT EXISTS ZV_LCF (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    NUMECF  VARCHAR(4),
    TRN_ID  NUMERIC(10),
    DATHOR  TIMESTAMP(0),
    CODSER  VARCHAR(3),
    CUPFIS  VARCHAR(10),
    TIPOPE  VARCHAR(10),
    VLROPE  NUMERIC(14,2),
    CODERR  VARCHAR(10),
    MSGERR  TEXT,
    FLGEST  CHAR(1),
    FLGHIS  CHAR(1),
    FLGCAN  CHAR(1),
    FLGPRO  CHAR(1),
    FLGEXE  CHAR(1),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    ATU_EM  TIMESTAMP(0),
    VERSAO  VARCHAR(20),
    RELEAS  NUMERIC(10),
    VERBAS  NUMERIC(10),
    BUILD   NUMERIC(10),
    CONGNF  NUMERIC(10),
    CONGRG  NUMERIC(10),
    CONCDC  NUMERIC(10),
    CONCOO  NUMERIC(10),
    CONCCF  NUMERIC(10),
    TIPDOC  VARCHAR(3),
    FILPED  VARCHAR(3),
    TIPPED  VARCHAR(3),
    NUMPED  VARCHAR(10),
    DATFIS  DATE,
    SISORI  CHAR(1),
    CONSTRAINT PK_ZV_LCF PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_LCF_DATHOR ON ZV_LCF (DATHOR);

-- Every change of a script's text: the new text with who changed it and when; CODUID is the
-- session's access row (filled by the database, not by the program).
CREATE TABLE IF NOT EXISTS TL_LCF (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    DATOPE  TIMESTAMP(0)  NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    MSGLOG  TEXT,
    CODUID  NUMERIC(10)
);
CREATE INDEX IF NOT EXISTS IX_TL_LCF_CHAVE ON TL_LCF (CODFIL, SEQUEN);

-- Stored queries of the dynamic-queries feature; the key comes from SQQRY.
CREATE SEQUENCE IF NOT EXISTS SQQRY;
CREATE TABLE IF NOT EXISTS ZV_QRY (
    ID_QRY  NUMERIC(10)   NOT NULL,
    QRYCHV  VARCHAR(30),
    QRYDES  VARCHAR(100),
    QRYEXP  TEXT,
    QRYATI  CHAR(1)       DEFAULT 'T',
    CONSTRAINT PK_ZV_QRY PRIMARY KEY (ID_QRY)
);
CREATE OR REPLACE FUNCTION ZV_QRY_ID() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.ID_QRY IS NULL THEN
        NEW.ID_QRY := nextval('sqqry');
    END IF;
    RETURN NEW;
END;
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_QRY_ID ON ZV_QRY;
CREATE TRIGGER TG_ZV_QRY_ID BEFORE INSERT ON ZV_QRY FOR EACH ROW EXECUTE FUNCTION ZV_QRY_ID();
