-- Payment documents of the payment window: the supplier bank-account data a document shows
-- (agency and account digits, kind of account). Every column only when missing.
SET client_encoding = 'UTF8';

ALTER TABLE ZV_CBP
    ADD COLUMN IF NOT EXISTS DIGAGE  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS DIGCRR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS TIPCON  CHAR(1) DEFAULT 'C';
