-- The fiscal printers' days, Z reductions, cash shifts and their entries, as the point-of-sale
-- programs record them and the treasury windows read and close them.

-- Fiscal printers: the branch, the origin printer under which a printer's days are grouped
-- (CODORI, the NUMECF of a printer of the same branch), the number the forecourt export
-- writes, the serial number and the maker and model codes.
ALTER TABLE TD_ECF ADD COLUMN IF NOT EXISTS FILECF VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODORI VARCHAR(4),
                   ADD COLUMN IF NOT EXISTS NUMORI VARCHAR(4),
                   ADD COLUMN IF NOT EXISTS SERECF VARCHAR(25),
                   ADD COLUMN IF NOT EXISTS CODFAB VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS CODMOD VARCHAR(10);

-- The totalisers of a Z reduction: TOTALI a rate in hundredths of a percent (TIPTOT 'M' ICMS,
-- 'S' ISS) or a code of kind 'O' (CANC, DESC, ACRE, ISEN, NAOT, I_NT, SUBS). A rate row holds
-- the tax in VLRTOT and the base in VLRBAS; an 'O' row its amount in VLRTOT.
CREATE TABLE IF NOT EXISTS ZV_ECF (
    CODFIL  VARCHAR(3)    NOT NULL,
    NUMECF  VARCHAR(4)    NOT NULL,
    DATOPE  DATE          NOT NULL,
    TOTALI  VARCHAR(4)    NOT NULL,
    TIPTOT  CHAR(1)       NOT NULL,
    NUMSER  VARCHAR(25),
    CNT_RZ  NUMERIC(6),
    CNTOPE  NUMERIC(9),
    VLRTOT  NUMERIC(14,2),
    VLRBAS  NUMERIC(14,2),
    VLR_GT  NUMERIC(18,2),
    CODSER  VARCHAR(2),
    CNT_RO  NUMERIC(6)    NOT NULL DEFAULT 0,
    ATU_EM  TIMESTAMP(0),
    CONSTRAINT PK_ZV_ECF PRIMARY KEY (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RO),
    CONSTRAINT CK_ZV_ECF_TIPTOT CHECK (TIPTOT IN ('M', 'S', 'O'))
);
CREATE INDEX IF NOT EXISTS IX_ZV_ECF_CRZ ON ZV_ECF (CODFIL, NUMECF, CNT_RZ);

CREATE OR REPLACE FUNCTION TG_ZV_ECF_ATU_EM() RETURNS TRIGGER AS $$
BEGIN
    NEW.ATU_EM := LOCALTIMESTAMP(0);
    RETURN NEW;
END;
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ECF_ATU_EM ON ZV_ECF;
CREATE TRIGGER TG_ZV_ECF_ATU_EM BEFORE INSERT OR UPDATE ON ZV_ECF FOR EACH ROW EXECUTE FUNCTION TG_ZV_ECF_ATU_EM();

-- Cash shifts: SEQUEN (10 wide, right-aligned, given by SQCAI when the insert leaves it null)
-- identifies a shift within its branch; DATOPE is the ECF day it belongs to (null while none).
ALTER TABLE TR_CAI ADD COLUMN IF NOT EXISTS SEQUEN VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS DATOPE DATE,
                   ADD COLUMN IF NOT EXISTS VLRFEC NUMERIC(14,2),
                   ADD COLUMN IF NOT EXISTS VLRDIF NUMERIC(14,2),
                   ADD COLUMN IF NOT EXISTS ARQCAI VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS ARQXLS VARCHAR(254),
                   ADD COLUMN IF NOT EXISTS CUPINI NUMERIC(9),
                   ADD COLUMN IF NOT EXISTS CUPFIM NUMERIC(9),
                   ADD COLUMN IF NOT EXISTS CNT_RO NUMERIC(6) DEFAULT 0;
CREATE SEQUENCE IF NOT EXISTS SQCAI;
DROP TRIGGER IF EXISTS TG_TR_CAI_SEQUEN ON TR_CAI;
CREATE TRIGGER TG_TR_CAI_SEQUEN BEFORE INSERT ON TR_CAI FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQCAI');
-- A shift is keyed by branch and SEQUEN; its transaction range is known only once the shift
-- took a transaction (ID_INI, ID_FIM null until then). The first transaction still names at
-- most one shift of a printer.
DROP INDEX IF EXISTS AK_TR_CAI_SEQUEN;
ALTER TABLE TR_CAI DROP CONSTRAINT IF EXISTS PK_TR_CAI;
ALTER TABLE TR_CAI ALTER COLUMN SEQUEN SET NOT NULL,
                   ALTER COLUMN ID_INI DROP NOT NULL,
                   ALTER COLUMN ID_FIM DROP NOT NULL,
                   ADD CONSTRAINT PK_TR_CAI PRIMARY KEY (CODFIL, SEQUEN);
CREATE UNIQUE INDEX IF NOT EXISTS AK_TR_CAI_ID_INI ON TR_CAI (CODFIL, NUMECF, ID_INI);

-- The entries of a cash shift: ORIGEM 1 sale, 2 receipt, 3 withdrawal, 4 reinforcement,
-- 5 current-account deposit, 6 current-account withdrawal, 7 receipt of a return, 8 sales
-- return, 9 difference; CODCAI a cash code of TD_CAI.
CREATE TABLE IF NOT EXISTS ZV_CAI (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    SEQCAI  NUMERIC(6)    NOT NULL,
    ORIGEM  CHAR(1)       NOT NULL,
    CODCAI  NUMERIC(6),
    MEIO_P  VARCHAR(30),
    VLRLAN  NUMERIC(14,2),
    CODSER  VARCHAR(2),
    CONSTRAINT PK_ZV_CAI PRIMARY KEY (CODFIL, SEQUEN, SEQCAI)
);

CREATE OR REPLACE VIEW TV_CAI AS
SELECT CAI.CODFIL, CAI.SEQUEN, CAI.ORIGEM, CAI.CODCAI, CAI.MEIO_P, CAI.VLRLAN, CAI.CODSER, CAI.SEQCAI
  FROM ZV_CAI CAI;

-- The shifts as the summaries list them: the day as text and the operator's nickname.
CREATE OR REPLACE VIEW TV_RES_CAI AS
SELECT CAI.*, CAST(TO_CHAR(COALESCE(CAI.DATOPE, CAI.DATABE), 'DD/MM/YYYY') AS VARCHAR(10)) AS DATREL, USU.APEUSU
  FROM TR_CAI CAI
  LEFT OUTER JOIN ZV_USU USU ON USU.FILUSU = CAI.FILUSU AND USU.CODUSU = CAI.CODUSU;

-- The daily cash summary map of a branch (one per day), numbered by the user.
CREATE TABLE IF NOT EXISTS ZV_MRD (
    CODFIL  VARCHAR(3)    NOT NULL,
    DATOPE  DATE          NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    NUMERO  VARCHAR(6),
    OBSERV  TEXT,
    CONSTRAINT PK_ZV_MRD PRIMARY KEY (CODFIL, DATOPE)
);
