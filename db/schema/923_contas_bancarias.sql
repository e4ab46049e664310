-- Bank accounts register, exchange rates and current-account payment discounts.
SET client_encoding = 'UTF8';

-- The bank data of a financial account (ZV_CTA): besides bank, agency and account with their
-- check digits, the kind of row (TIPCTB 'T' and CTACTB 'B' for the rows the register creates),
-- the range of nosso número, the progressive-payment terms and grace days of bank titles, the
-- deposit limits of cheques and whether the account prints at the cashier.
ALTER TABLE ZV_CTB ADD COLUMN IF NOT EXISTS TIPCTB CHAR(1),
                   ADD COLUMN IF NOT EXISTS CTACTB CHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMINI NUMERIC(12),
                   ADD COLUMN IF NOT EXISTS NUMFIM NUMERIC(12),
                   ADD COLUMN IF NOT EXISTS DIAPRO NUMERIC(2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERPRO NUMERIC(10,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS NUMPRO NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS AVISTA NUMERIC(2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS APRAZO NUMERIC(2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS VLRLIM NUMERIC(12,2),
                   ADD COLUMN IF NOT EXISTS MINDIA NUMERIC(3),
                   ADD COLUMN IF NOT EXISTS MAXDIA NUMERIC(3),
                   ADD COLUMN IF NOT EXISTS IMPCAI CHAR(1) DEFAULT 'F';

-- Discounts for paying a current account within some days: per branch and current-account
-- type (TD_CCC), a step of days and its (negative) discount percentage.
CREATE TABLE IF NOT EXISTS ZV_DESXDCCC (
    CODFIL  VARCHAR(3)   NOT NULL,
    CODCCC  NUMERIC(6)   NOT NULL,
    PGTATE  NUMERIC(3)   NOT NULL,
    PERDES  NUMERIC(5,2),
    CONSTRAINT PK_ZV_DESXDCCC PRIMARY KEY (CODFIL, CODCCC, PGTATE)
);
