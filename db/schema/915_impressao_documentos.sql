-- Printing, reversal and reconciliation of payment documents: the configuration's cheque kind
-- (the kind whose printing asks for the city and the amount in words). Only when missing.
SET client_encoding = 'UTF8';

ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS CHEQUE NUMERIC(6);
