-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The conversion factor of a subdivision item (a pack of 6 holds 6 units).
ALTER TABLE ZV_SUB ADD COLUMN IF NOT EXISTS FATCON NUMERIC(9,3);
