-- Financial entries, their reflection per account and the financial update.

-- The rest of a financial entry: cost centre and business unit, the reversal link, the fiscal
-- date, the store's identified transfers and the reconciliation's flag.
ALTER TABLE ZV_FIN ADD COLUMN IF NOT EXISTS CODCUS    NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS CODCTR    NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS FILEST    VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQEST    VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS DATFIS    TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS CHVTRN    VARCHAR(40),
                   ADD COLUMN IF NOT EXISTS FLGBENNER CHAR(1),
                   ADD COLUMN IF NOT EXISTS DOC_ID    VARCHAR(40);

-- An entry without a fiscal date takes its operation date (fires after the triggers that
-- fill DATOPE from DATFIN: triggers of one event run in name order).
CREATE OR REPLACE FUNCTION ZV_FIN_DATFIS() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.DATFIS IS NULL THEN
        NEW.DATFIS := COALESCE(NEW.DATOPE, NEW.DATFIN);
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_FIN_ZDATFIS ON ZV_FIN;
CREATE TRIGGER TG_ZV_FIN_ZDATFIS BEFORE INSERT OR UPDATE ON ZV_FIN FOR EACH ROW EXECUTE FUNCTION ZV_FIN_DATFIS();

-- Treasury and change-cheque accounts of a branch (set by the configuration tool).
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS TESFIL VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS TESSEQ VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS TESTIP CHAR(1),
                   ADD COLUMN IF NOT EXISTS FIL_CT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQ_CT VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS TIP_CT CHAR(1);
ALTER TABLE ZV_CTB ADD COLUMN IF NOT EXISTS CHETRO CHAR(1) DEFAULT 'F';

-- The financial reflection of every document: one row per account movement, written by the
-- financial update and read through the views TV_RFIN_<origin>.
CREATE TABLE IF NOT EXISTS TR_FIN (
    ORIGEM  VARCHAR(3)    NOT NULL,
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    NUMPAR  VARCHAR(2),
    SUBPAR  VARCHAR(2),
    FILCTA  VARCHAR(3),
    SEQCTA  VARCHAR(10),
    TIPCTA  CHAR(1),
    FILCRT  VARCHAR(3),
    SEQCRT  VARCHAR(10),
    TIPCRT  CHAR(1),
    DATLAN  TIMESTAMP(0),
    VLRLAN  NUMERIC(15,4),
    VLRCRT  NUMERIC(15,4),
    FILCLI  VARCHAR(3),
    CODCLI  VARCHAR(6),
    FLGFLX  CHAR(1)       DEFAULT 'R',
    TIPLAN  VARCHAR(20),
    ATU_EM  TIMESTAMP(0)
);
CREATE INDEX IF NOT EXISTS IX_TR_FIN_DOCUMENTO ON TR_FIN (ORIGEM, CODFIL, SEQUEN);
CREATE INDEX IF NOT EXISTS IX_TR_FIN_CONTA ON TR_FIN (FILCTA, SEQCTA, TIPCTA, DATLAN);
CREATE INDEX IF NOT EXISTS IX_TR_FIN_CONTRA ON TR_FIN (FILCRT, SEQCRT, TIPCRT, DATLAN);

-- Daily totals per account (both sides of every reflected movement), kept by the update.
CREATE TABLE IF NOT EXISTS TR_CTA (
    FILCTA  VARCHAR(3)    NOT NULL,
    SEQCTA  VARCHAR(10)   NOT NULL,
    TIPCTA  CHAR(1)       NOT NULL,
    DATMOV  DATE          NOT NULL,
    VLRMOV  NUMERIC(17,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_TR_CTA PRIMARY KEY (FILCTA, SEQCTA, TIPCTA, DATMOV)
);

CREATE INDEX IF NOT EXISTS IX_TL_FIN_PENDENTE ON TL_FIN (FLGEST, ORIGEM, FILORI, SEQORI);

-- Notes of financial entries: rich text from the manual-entry window, up to 255 characters
-- from the transfer window.
ALTER TABLE ZV_FIN ALTER COLUMN OBSERV TYPE TEXT;
