-- Purchase orders received by a purchase: the sales-order item's link status, which goes
-- back to 'A' when the special order of a split purchase-order item moves to its rest.
ALTER TABLE ZV_IOR ADD COLUMN IF NOT EXISTS FLGIVO CHAR(1) DEFAULT 'A';
