-- Free receivable titles: a sale row (TITAVU 'T', NUMECF '000', TIPNOT 'F') with its sales
-- instalments, the financial change log the register writes and the repetition schedules.

-- The sale row's columns the register writes (most exist already).
ALTER TABLE ZV_VEN ADD COLUMN IF NOT EXISTS CODAVU VARCHAR(12),
                   ADD COLUMN IF NOT EXISTS TITAVU VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS SEQAGC VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS FILAGC VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS FILCTA VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQCTA VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS TIPCTA CHAR(1),
                   ADD COLUMN IF NOT EXISTS FILENT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS ENDENT NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILCOB VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS ENDCOB NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILFAT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS ENDFAT NUMERIC(5);

-- Instalments: when the row was made (the renegotiation links RENEGO and RENORI come with
-- the instalment adjustments).
ALTER TABLE ZV_REC ADD COLUMN IF NOT EXISTS DATINC TIMESTAMP(0);

-- Operation natures: whether the operation is financial and taxed.
ALTER TABLE TD_NAT ADD COLUMN IF NOT EXISTS FINANC CHAR(1),
                   ADD COLUMN IF NOT EXISTS TRIBUT CHAR(1);

-- The financial change log: documents whose financial entries must be brought up to date.
CREATE TABLE IF NOT EXISTS TL_FIN (
    ORIGEM  VARCHAR(3)  NOT NULL,
    FILORI  VARCHAR(3)  NOT NULL,
    SEQORI  VARCHAR(10) NOT NULL,
    PARORI  VARCHAR(2),
    SUBORI  VARCHAR(2),
    DATINC  TIMESTAMP(0) NOT NULL,
    FLGEST  CHAR(1) DEFAULT 'N'
);
CREATE INDEX IF NOT EXISTS IX_TL_FIN_ORIGEM ON TL_FIN (ORIGEM, FILORI, SEQORI, FLGEST);

-- Repetition schedules of titles and commitments (key given by the database, SQAGC).
CREATE SEQUENCE IF NOT EXISTS SQAGC;
CREATE TABLE IF NOT EXISTS ZV_AGC (
    CODFIL  VARCHAR(3)  NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    ORIGEM  VARCHAR(3),
    FILORI  VARCHAR(3),
    SEQORI  VARCHAR(10),
    PERIOD  NUMERIC(5),
    DIAVEN  NUMERIC(2),
    QTDREP  NUMERIC(5),
    PRXDAT  TIMESTAMP(0),
    FLGEST  CHAR(1) DEFAULT 'A',
    DATINC  TIMESTAMP(0),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    CONSTRAINT PK_ZV_AGC PRIMARY KEY (CODFIL, SEQUEN)
);

CREATE OR REPLACE FUNCTION ZV_AGC_SEQUEN() RETURNS trigger AS $$
BEGIN
    IF NEW.SEQUEN IS NULL OR btrim(NEW.SEQUEN) = '' THEN
        NEW.SEQUEN := lpad(nextval('SQAGC')::text, 10, ' ');
    END IF;
    RETURN NEW;
END;
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_AGC_SEQUEN ON ZV_AGC;
CREATE TRIGGER TG_ZV_AGC_SEQUEN BEFORE INSERT ON ZV_AGC FOR EACH ROW EXECUTE FUNCTION ZV_AGC_SEQUEN();
