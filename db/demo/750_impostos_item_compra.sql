-- The demo branches' PIS and COFINS rates (non-cumulative regime), copied to a purchase
-- when it is loaded.
UPDATE TD_FIL SET COMPIS = 1.65, COMCOF = 7.6 WHERE COMPIS IS NULL AND COMCOF IS NULL;
