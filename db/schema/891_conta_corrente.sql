-- Current-account entries: one row of ZV_CCC per entry (key CODFIL + SEQUEN, SEQUEN from
-- SQCCC given by the database, right-aligned to 10), the value signed (a charge to the
-- customer negative, a credit positive), the billing link FILFAT/SEQFAT (both empty while the
-- entry is not billed), the billing mark CHKFAT and ATULIM, whether the entry updates the
-- account's limit balance. STATUS: 'A' open, 'S' suspended, 'P' paid, 'F' an entry that stands
-- for an issued invoice.
--
-- The older balance rows of the partner register (one per customer and type, SALDO filled,
-- no value) stay readable: the partner history adds their SALDO to the open entries
-- (TV_CCC_SAL), the partner register asks whether a customer and type has rows at all.
ALTER TABLE ZV_CCC
    ADD COLUMN IF NOT EXISTS CHKFAT  CHAR(1) DEFAULT 'T',
    ADD COLUMN IF NOT EXISTS ATULIM  CHAR(1) DEFAULT 'T',
    ADD COLUMN IF NOT EXISTS CONTRA  VARCHAR(20),
    ADD COLUMN IF NOT EXISTS FILMAT  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODMAT  VARCHAR(15),
    ADD COLUMN IF NOT EXISTS CODCOR  NUMERIC(5),
    ADD COLUMN IF NOT EXISTS CODTAM  NUMERIC(5),
    ADD COLUMN IF NOT EXISTS NUMPAR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS SUBPAR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS FILDOP  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQDOP  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS FILCHR  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQCHR  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS EXPORT  CHAR(1),
    ADD COLUMN IF NOT EXISTS PORORI  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS DATFIS  TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS TIPLAN  CHAR(1),
    ADD COLUMN IF NOT EXISTS DUMMY   CHAR(1);
CREATE INDEX IF NOT EXISTS IX_ZV_CCC_DATOPE ON ZV_CCC (DATOPE);

-- Account types as billing and the invoice e-mails read them: the days of return (billing
-- takes only charges at least this many days old), the e-mail's subject and text.
ALTER TABLE TD_CCC
    ADD COLUMN IF NOT EXISTS DIARET  NUMERIC(4),
    ADD COLUMN IF NOT EXISTS ASSCCC  VARCHAR(100),
    ADD COLUMN IF NOT EXISTS TXTCCC  VARCHAR(4000);

-- The change log of entries moved to another customer or account type, written by the
-- database alone (routines/891) when an entry's customer or type changes: the entry
-- (FILCCC, SEQCCC), the user of the connection, the time, the customer and the type before
-- and after (each pair only when it changed), a message and the session's access-register
-- row (ZV_UID.CODUID, empty when the session registered none).
CREATE SEQUENCE IF NOT EXISTS SQTLCCC INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_CCC (
    SEQUEN       NUMERIC(12) DEFAULT nextval('sqtlccc') NOT NULL,
    FILCCC       VARCHAR(3) NOT NULL,
    SEQCCC       VARCHAR(10) NOT NULL,
    FILUSU       VARCHAR(3),
    CODUSU       VARCHAR(6),
    DATOPE       TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    FILCLI_DE    VARCHAR(3),
    CODCLI_DE    VARCHAR(10),
    FILCLI_PARA  VARCHAR(3),
    CODCLI_PARA  VARCHAR(10),
    TIPCCC_DE    NUMERIC(6),
    TIPCCC_PARA  NUMERIC(6),
    MSGLOG       VARCHAR(4000),
    CODUID       NUMERIC(10),
    CONSTRAINT PK_TL_CCC PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_CCC_LANCAMENTO ON TL_CCC (FILCCC, SEQCCC);
CREATE INDEX IF NOT EXISTS IX_TL_CCC_CLIENTE ON TL_CCC (FILCLI_DE, CODCLI_DE);
