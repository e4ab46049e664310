-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Price rows: the time of the row's last change by the pricing tools (the price formation
-- stamps it when it stores the markup or the profit percentage it used).
ALTER TABLE ZV_PRE ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0);
