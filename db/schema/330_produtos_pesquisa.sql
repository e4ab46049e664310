-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- What the product search reads besides the grade-item search's columns: the grade
-- (TD_GRA) a product's items follow.
ALTER TABLE ZV_PRO
    ADD COLUMN IF NOT EXISTS CODGRA  NUMERIC(6);
