-- Payables before payment: the instalment columns that scheduling, authorisation, adjustment
-- and re-instalment write (who scheduled and authorised, the split origin of a
-- sub-instalment, the bank authentication text and the renegotiation numbers), each only
-- when missing.
SET client_encoding = 'UTF8';

ALTER TABLE ZV_PAG
    ADD COLUMN IF NOT EXISTS FILPRO  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODPRO  VARCHAR(6),
    ADD COLUMN IF NOT EXISTS FILAUT  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODAUT  VARCHAR(6),
    ADD COLUMN IF NOT EXISTS CONPGT  VARCHAR(30),
    ADD COLUMN IF NOT EXISTS CODBCO  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SUBORI  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS AUTBAN  VARCHAR(60),
    ADD COLUMN IF NOT EXISTS RENEGO  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS RENORI  VARCHAR(10);
