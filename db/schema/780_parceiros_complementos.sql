-- The partner register's commercial agreements, preferred delivery addresses, bonus rules,
-- fidelity levels, bank accounts, electronic-order settings, pharmacy data and credit
-- references: the columns the register reads and writes, and the keys it writes them by.
SET client_encoding = 'UTF8';

-- Commercial agreements: the selling branch, the product classes, the payment plan, the
-- kind of agreement ('P' percentage, 'V' value, 'F' fixed price) and its validity.
ALTER TABLE ZV_DESXCLI
    ADD COLUMN IF NOT EXISTS FILVEN  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CLASS1  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS CLASS2  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS CLASS3  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS CLASS4  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS FILPGT  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODPGT  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS TIPACO  CHAR(1) CHECK (TIPACO IN ('P', 'V', 'F')),
    ADD COLUMN IF NOT EXISTS DATVAL  TIMESTAMP(0);

-- Preferred delivery addresses: one row per branch served (FILPRE), keyed by the branch
-- that entered it and its number.
ALTER TABLE ZV_ENP ADD COLUMN IF NOT EXISTS FILPRE VARCHAR(3);
ALTER TABLE ZV_ENP DROP CONSTRAINT IF EXISTS PK_ZV_ENP;
ALTER TABLE ZV_ENP ADD CONSTRAINT PK_ZV_ENP PRIMARY KEY (CODFIL, SEQUEN);
CREATE INDEX IF NOT EXISTS IX_ZV_ENP_PARCEIRO ON ZV_ENP (FILCLI, CODCLI);

-- Bonus rules: the branch of the sale and the partner's role in it ('C' customer, 'V'
-- seller, 'I' sales referrer).
ALTER TABLE ZV_BONXCLI
    ADD COLUMN IF NOT EXISTS FILVEN  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS TIPPAR  CHAR(1) DEFAULT 'C' CHECK (TIPPAR IN ('C', 'V', 'I'));

-- Fidelity levels: the percentage and the picture file (under ZV_CFG.PATH_ARQUIVOS). A level
-- has one active flag, ATIFID: a database made when the flag was still called FIDATI keeps
-- its values under the one name.
ALTER TABLE TD_FID
    ADD COLUMN IF NOT EXISTS PERFID  NUMERIC(7,2),
    ADD COLUMN IF NOT EXISTS IMGFID  VARCHAR(120);
DO $$
DECLARE
    antigo BOOLEAN;
    novo   BOOLEAN;
BEGIN
    SELECT EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = current_schema() AND table_name = 'td_fid' AND column_name = 'fidati'),
           EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = current_schema() AND table_name = 'td_fid' AND column_name = 'atifid')
      INTO antigo, novo;
    IF antigo AND novo THEN
        UPDATE TD_FID SET ATIFID = COALESCE(FIDATI, ATIFID, 'T');
        ALTER TABLE TD_FID DROP COLUMN FIDATI;
    ELSIF antigo THEN
        ALTER TABLE TD_FID RENAME COLUMN FIDATI TO ATIFID;
    END IF;
END $$;
ALTER TABLE TD_FID ADD COLUMN IF NOT EXISTS ATIFID CHAR(1) DEFAULT 'T';

-- Bank accounts of a partner, keyed by the branch that entered them and their number.
ALTER TABLE ZV_CBP
    ADD COLUMN IF NOT EXISTS DIGAGE  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS DIGCRR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS DIGA_C  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS TIPCON  CHAR(1) CHECK (TIPCON IN ('C', 'P', 'J')),
    ADD COLUMN IF NOT EXISTS CONJUN  CHAR(1) DEFAULT 'F',
    ADD COLUMN IF NOT EXISTS DATINC  TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS ATU_EM  TIMESTAMP(0);
ALTER TABLE ZV_CBP ALTER COLUMN CODFIL SET NOT NULL;
ALTER TABLE ZV_CBP DROP CONSTRAINT IF EXISTS PK_ZV_CBP;
ALTER TABLE ZV_CBP ADD CONSTRAINT PK_ZV_CBP PRIMARY KEY (CODFIL, SEQUEN);
CREATE INDEX IF NOT EXISTS IX_ZV_CBP_PARCEIRO ON ZV_CBP (FILCLI, CODCLI);

-- Electronic-order settings of a supplier per branch: the branch's code at the supplier and
-- the FTP address, user, password and file masks the order sender uses. The password is
-- stored as typed: the sender logs in with it.
ALTER TABLE ZV_CLIXFIL
    ADD COLUMN IF NOT EXISTS MEUCOD  VARCHAR(20),
    ADD COLUMN IF NOT EXISTS ENDFTP  VARCHAR(100),
    ADD COLUMN IF NOT EXISTS USUFTP  VARCHAR(40),
    ADD COLUMN IF NOT EXISTS SENFTP  VARCHAR(40),
    ADD COLUMN IF NOT EXISTS MASNOT  VARCHAR(60),
    ADD COLUMN IF NOT EXISTS MASPED  VARCHAR(100),
    ADD COLUMN IF NOT EXISTS MASRET  VARCHAR(60);

-- Pharmacy data: diseases and drugs of a customer, keyed by the branch that entered them
-- and their number, with the time of the last change.
ALTER TABLE ZV_DOE ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0);
ALTER TABLE ZV_DOE ALTER COLUMN CODFIL SET NOT NULL;
ALTER TABLE ZV_DOE DROP CONSTRAINT IF EXISTS PK_ZV_DOE;
ALTER TABLE ZV_DOE ADD CONSTRAINT PK_ZV_DOE PRIMARY KEY (CODFIL, SEQUEN);
CREATE INDEX IF NOT EXISTS IX_ZV_DOE_PARCEIRO ON ZV_DOE (FILCLI, CODCLI);
ALTER TABLE ZV_DRU ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0);
ALTER TABLE ZV_DRU ALTER COLUMN CODFIL SET NOT NULL;
ALTER TABLE ZV_DRU DROP CONSTRAINT IF EXISTS PK_ZV_DRU;
ALTER TABLE ZV_DRU ADD CONSTRAINT PK_ZV_DRU PRIMARY KEY (CODFIL, SEQUEN);
CREATE INDEX IF NOT EXISTS IX_ZV_DRU_PARCEIRO ON ZV_DRU (FILCLI, CODCLI);
