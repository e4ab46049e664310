-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Taxes of a product per state and regime: the codes of the state-tax page besides the
-- rate and the margins, and the columns the NCM tax model copies along. A row written
-- without a reduction rule is a contributors-only reduction, as the branch rows are.
ALTER TABLE ZV_IUF
    ADD COLUMN IF NOT EXISTS REDESP  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS REDUC1  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS REDUC2  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS FLGRED  CHAR(1) DEFAULT 'C',
    ADD COLUMN IF NOT EXISTS CODCFP  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS REDUME  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS ICMISE  CHAR(1) DEFAULT 'F',
    ADD COLUMN IF NOT EXISTS CODFIS  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS DUMMY   CHAR(1),
    ADD COLUMN IF NOT EXISTS ATU_EM  TIMESTAMP;

-- Where the second group's reduction of a base-reduction rule applies: 'T' always, 'D'
-- inside the state only, 'O' outside only, 'F' never.
ALTER TABLE TD_IRE ADD COLUMN IF NOT EXISTS APLCON CHAR(1) DEFAULT 'T';

-- ISS of a product per branch municipality, with what the service invoice prints.
ALTER TABLE ZV_IMU
    ADD COLUMN IF NOT EXISTS RESISS NUMERIC(6),
    ADD COLUMN IF NOT EXISTS EXIISS NUMERIC(6),
    ADD COLUMN IF NOT EXISTS NATNFS NUMERIC(6),
    ADD COLUMN IF NOT EXISTS TRINFS NUMERIC(6),
    ADD COLUMN IF NOT EXISTS DESRPS VARCHAR(4000),
    ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP,
    ADD COLUMN IF NOT EXISTS ASSINA VARCHAR(100),
    ADD COLUMN IF NOT EXISTS CODUID VARCHAR(40),
    ADD COLUMN IF NOT EXISTS CODIBG NUMERIC(7);
ALTER TABLE ZV_IMU ALTER COLUMN SITTRI SET DEFAULT 'N';
