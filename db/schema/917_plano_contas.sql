-- The chart of accounts: the account structure (ZV_ECT, a tree of groups) and the accounts
-- (ZV_CTA), each account hanging from one group.
--
-- Both tables are keyed by CODFIL + SEQUEN, SEQUEN a number right-aligned to 10 characters with
-- blanks; every other table names an account by branch, number and type (TIPCTA 'G' managerial,
-- 'N' numerary, 'M' transfer; the kind of a numerary account is its APLNUM).

-- Groups: parent, order among the siblings, kind ('D' expenses, 'R' revenues, null none).
ALTER TABLE ZV_ECT
    ADD COLUMN IF NOT EXISTS FILECT VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQECT VARCHAR(10),
    ADD COLUMN IF NOT EXISTS ORDECT NUMERIC(6),
    ADD COLUMN IF NOT EXISTS USOCTA CHAR(1);
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_ect_usocta') THEN
        ALTER TABLE ZV_ECT ADD CONSTRAINT CK_ZV_ECT_USOCTA CHECK (USOCTA IS NULL OR USOCTA IN ('D', 'R'));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_ect_pai') THEN
        ALTER TABLE ZV_ECT ADD CONSTRAINT CK_ZV_ECT_PAI CHECK ((FILECT IS NULL) = (SEQECT IS NULL));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_ect_ordect') THEN
        ALTER TABLE ZV_ECT ADD CONSTRAINT CK_ZV_ECT_ORDECT CHECK (ORDECT IS NULL OR ORDECT >= 1);
    END IF;
END $$;
CREATE INDEX IF NOT EXISTS IX_ZV_ECT_PAI ON ZV_ECT (FILECT, SEQECT);

-- Numbers of new groups (the program reads the sequence; an insert without SEQUEN takes it too).
CREATE SEQUENCE IF NOT EXISTS SQECT INCREMENT 1 MINVALUE 1;
-- Numbers of new accounts: the database gives them (the insert leaves SEQUEN out).
CREATE SEQUENCE IF NOT EXISTS SQCTA INCREMENT 1 MINVALUE 1;

-- Accounts: the group, order within it, applicability, criticality, the branch of the money,
-- document numbering, the corresponding payable/receivable account and the balances.
ALTER TABLE ZV_CTA
    ADD COLUMN IF NOT EXISTS FILECT VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQECT VARCHAR(10),
    ADD COLUMN IF NOT EXISTS ORDCTA NUMERIC(6),
    ADD COLUMN IF NOT EXISTS NIVCRI CHAR(1) DEFAULT '0',
    ADD COLUMN IF NOT EXISTS FILNUM VARCHAR(3),
    ADD COLUMN IF NOT EXISTS PREFIX VARCHAR(10),
    ADD COLUMN IF NOT EXISTS ULTDOC NUMERIC(10),
    ADD COLUMN IF NOT EXISTS FILVIN VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQVIN VARCHAR(10),
    ADD COLUMN IF NOT EXISTS TIPVIN CHAR(1),
    ADD COLUMN IF NOT EXISTS SALREA NUMERIC(17,4) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS SALARE NUMERIC(17,4) NOT NULL DEFAULT 0,
    ADD COLUMN IF NOT EXISTS DATREA TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS DATARE TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS ATUREA TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS ATUARE TIMESTAMP(0);
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_cta_nivcri') THEN
        ALTER TABLE ZV_CTA ADD CONSTRAINT CK_ZV_CTA_NIVCRI CHECK (NIVCRI IS NULL OR NIVCRI IN ('0', '1', '2'));
    END IF;
    -- The type is managerial, numerary or transfer; the kind of a numerary account is its
    -- applicability (bank, cash, difference, applications, not defined; 'G' for the others).
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_cta_tipcta') THEN
        ALTER TABLE ZV_CTA ADD CONSTRAINT CK_ZV_CTA_TIPCTA CHECK (TIPCTA IN ('G', 'N', 'M'));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_cta_aplnum') THEN
        ALTER TABLE ZV_CTA ADD CONSTRAINT CK_ZV_CTA_APLNUM CHECK (APLNUM IS NULL OR APLNUM IN ('B', 'C', 'D', 'A', 'N', 'G'));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'ck_zv_cta_ordcta') THEN
        ALTER TABLE ZV_CTA ADD CONSTRAINT CK_ZV_CTA_ORDCTA CHECK (ORDCTA IS NULL OR ORDCTA >= 1);
    END IF;
END $$;
CREATE INDEX IF NOT EXISTS IX_ZV_CTA_GRUPO ON ZV_CTA (FILECT, SEQECT, ORDCTA);

-- The treasury group of a branch (set by the configuration tool).
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS FILTES VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQTES VARCHAR(10);

-- Settings of an account per branch: projection and initial balance.
CREATE TABLE IF NOT EXISTS ZV_CTAXFIL (
    FILCTA          VARCHAR(3)    NOT NULL,
    SEQCTA          VARCHAR(10)   NOT NULL,
    TIPCTA          CHAR(1)       NOT NULL,
    CODFIL          VARCHAR(3)    NOT NULL,
    PERIOD          CHAR(1),
    VLRPRE          NUMERIC(15,2),
    DATA_INICIAL    TIMESTAMP(0),
    SALDO_INICIAL_A NUMERIC(15,2),
    SALDO_INICIAL_R NUMERIC(15,2),
    CODEXT          VARCHAR(30),
    CONSTRAINT PK_ZV_CTAXFIL PRIMARY KEY (FILCTA, SEQCTA, TIPCTA, CODFIL),
    CONSTRAINT CK_ZV_CTAXFIL_PERIOD CHECK (PERIOD IS NULL OR PERIOD IN ('D', 'S', 'Q', 'M', '2', '3', '4', '6', 'A'))
);
