-- Lot search: the discount of a lot, the lot a purchase item received and the balance item of
-- a subdivision.

-- Discount percentage of the goods of a lot.
ALTER TABLE ZV_LOT ADD COLUMN IF NOT EXISTS PERABA NUMERIC(7,4) DEFAULT 0;

-- The lot (branch and sequence) a purchase item received.
ALTER TABLE ZV_ICO ADD COLUMN IF NOT EXISTS FILLOT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQLOT VARCHAR(10);
CREATE INDEX IF NOT EXISTS IX_ZV_ICO_LOTE ON ZV_ICO (FILLOT, SEQLOT);

-- The size (CODTAM) of the item that carries the stock of every item of a subdivision; null
-- when each item carries its own.
ALTER TABLE ZV_SUB ADD COLUMN IF NOT EXISTS CODSAL NUMERIC(5);
