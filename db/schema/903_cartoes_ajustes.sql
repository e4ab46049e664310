-- Card receivables and the adjustment of open sales instalments: the card operation and its
-- instalments as the card window reads and writes them, the administrators' statement lines
-- used for reconciliation, the card operations' change log, the administrators' fee, the
-- renegotiation links of a subdivided instalment and the sales documents the adjustment lists.

-- The card operation: registration time, card type ('D' debit, other credit), bearer, user,
-- authorisation and transaction number (NSU).
ALTER TABLE ZV_TEF ADD COLUMN IF NOT EXISTS DATTRN TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS TIPOPE CHAR(1) DEFAULT 'C',
                   ADD COLUMN IF NOT EXISTS PORORI NUMERIC(6) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS FILUSU VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODUSU VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS NUMAUT VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS NSUTRN VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS NUMOPE NUMERIC(5);
-- NUMOPE: the point-of-sale line (ZV_OPE CODFIL + NUMECF + TRN_ID + NUMOPE) the operation was
-- made from, which never changes (the card may: "Alterar" changes CARTAO).
CREATE INDEX IF NOT EXISTS IX_ZV_TEF_SEMOPE ON ZV_TEF (CODFIL, NUMECF, TRN_ID) WHERE NUMOPE IS NULL;

-- The card instalment: NUMITE is the instalment number (the same as NUMPAR, the key), VLRITE
-- the gross value (the same as VLRPAR), VLRTAX the administrator's fee, DATPGT the settlement
-- date, FLGEST 'A' open, 'P' paid, 'C' cancelled. Writers may give either name of a pair: the
-- database keeps both equal (TG_ZV_ITF_PADRAO).
ALTER TABLE ZV_ITF ADD COLUMN IF NOT EXISTS NUMITE VARCHAR(2),
                   ADD COLUMN IF NOT EXISTS VLRITE NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS VLRTAX NUMERIC(15,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DATPGT TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS FILUSU VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODUSU VARCHAR(6);

CREATE OR REPLACE FUNCTION TG_ZV_ITF_PADRAO() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.NUMITE := COALESCE(NEW.NUMITE, NEW.NUMPAR);
        NEW.NUMPAR := COALESCE(NEW.NUMPAR, NEW.NUMITE);
        NEW.VLRITE := COALESCE(NEW.VLRITE, NEW.VLRPAR);
        NEW.VLRPAR := NEW.VLRITE;
        NEW.VLRTAX := COALESCE(NEW.VLRTAX, 0);
    ELSE
        IF NEW.NUMITE IS DISTINCT FROM OLD.NUMITE THEN
            NEW.NUMPAR := NEW.NUMITE;
        ELSIF NEW.NUMPAR IS DISTINCT FROM OLD.NUMPAR THEN
            NEW.NUMITE := NEW.NUMPAR;
        END IF;
        IF NEW.VLRITE IS DISTINCT FROM OLD.VLRITE THEN
            NEW.VLRPAR := NEW.VLRITE;
        ELSIF NEW.VLRPAR IS DISTINCT FROM OLD.VLRPAR THEN
            NEW.VLRITE := NEW.VLRPAR;
        END IF;
    END IF;
    IF NEW.NUMPAR IS NULL THEN
        RAISE EXCEPTION 'A parcela do cartão precisa de um número.';
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ITF_PADRAO ON ZV_ITF;
CREATE TRIGGER TG_ZV_ITF_PADRAO BEFORE INSERT OR UPDATE ON ZV_ITF FOR EACH ROW EXECUTE FUNCTION TG_ZV_ITF_PADRAO();
UPDATE ZV_ITF SET NUMITE = COALESCE(NUMITE, NUMPAR), VLRITE = COALESCE(VLRITE, VLRPAR) WHERE NUMITE IS NULL OR VLRITE IS NULL;
CREATE UNIQUE INDEX IF NOT EXISTS AK_ZV_ITF_NUMITE ON ZV_ITF (CODFIL, SEQUEN, NUMITE);

-- A registration time given the old way (DATTEF) is the registration time.
CREATE OR REPLACE FUNCTION TG_ZV_TEF_PADRAO() RETURNS TRIGGER AS $$
BEGIN
    NEW.DATTRN := COALESCE(NEW.DATTRN, NEW.DATTEF, LOCALTIMESTAMP(0));
    NEW.DATTEF := COALESCE(NEW.DATTEF, NEW.DATTRN);
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_TEF_PADRAO ON ZV_TEF;
CREATE TRIGGER TG_ZV_TEF_PADRAO BEFORE INSERT ON ZV_TEF FOR EACH ROW EXECUTE FUNCTION TG_ZV_TEF_PADRAO();

-- Lines of the administrators' statements imported for reconciliation: STATUS 0 to
-- reconcile, 1 reconciled, 2 not reconciled.
CREATE SEQUENCE IF NOT EXISTS SQIITF;
CREATE TABLE IF NOT EXISTS TI_ITF (
    CODIMP  NUMERIC(10)   NOT NULL DEFAULT nextval('sqiitf'),
    FILTEF  VARCHAR(3)    NOT NULL,
    SEQTEF  VARCHAR(10)   NOT NULL,
    NUMITE  VARCHAR(2),
    DATPGT  TIMESTAMP(0),
    VLRITE  NUMERIC(15,2),
    STATUS  NUMERIC(1)    DEFAULT 0 NOT NULL,
    CONSTRAINT PK_TI_ITF PRIMARY KEY (CODIMP)
);
CREATE INDEX IF NOT EXISTS IX_TI_ITF_TEF ON TI_ITF (FILTEF, SEQTEF, STATUS);

-- The change log of card operations, kept by the database (TG_ZV_TEF_LOG, TG_ZV_ITF_LOG).
CREATE TABLE IF NOT EXISTS TL_TEF (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQTEF  VARCHAR(10)   NOT NULL,
    DATOPE  TIMESTAMP(0)  NOT NULL,
    MSGLOG  TEXT,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CODUID  NUMERIC(10)
);
CREATE INDEX IF NOT EXISTS IX_TL_TEF ON TL_TEF (CODFIL, SEQTEF, DATOPE);

-- The card administrators' fee in percent.
ALTER TABLE TD_CAR ADD COLUMN IF NOT EXISTS TAXCAR NUMERIC(7,4) DEFAULT 0;

-- A subdivided instalment keeps the renegotiation number it was given (RENEGO); the new
-- instalments that replace it carry that number in RENORI. The columns are text because the
-- free titles keep their own renegotiation keys in them, which need not be numbers: readers
-- that count renegotiations take only the texts made of digits.
ALTER TABLE ZV_REC ADD COLUMN IF NOT EXISTS RENEGO VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS RENORI VARCHAR(10);

-- One bank title in force (neither replaced, SEQCAN empty, nor cancelled) per instalment
-- number of a sale.
CREATE UNIQUE INDEX IF NOT EXISTS AK_TIT_REC_SEQCAN ON ZV_TIT (FILREC, SEQREC, PARREC)
    WHERE SEQCAN IS NULL AND FILREC IS NOT NULL AND FLGEST <> 'C';

-- The issued sales documents whose instalments the adjustment lists.
CREATE OR REPLACE VIEW TV_FAT AS
SELECT VEN.CODFIL, VEN.SEQUEN, VEN.FILCLI, VEN.CODCLI, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.CNT_RO,
       VEN.DATHOR, VEN.VLRLIQ, VEN.TITAVU, VEN.FLGEST
  FROM ZV_VEN VEN;
