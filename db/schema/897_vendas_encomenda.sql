-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Sales on order: the search over the special-order links (ZV_IVEXIPE) by the sale or DAV
-- item, the purchase-order item and the grade item. The links' dates are kept by the
-- database (routines/897_vendas_encomenda.sql).

-- The lot a special order is for (ZV_LOT, shown by NUMLOT).
ALTER TABLE ZV_IVEXIPE ADD COLUMN IF NOT EXISTS FILLOT VARCHAR(3),
                       ADD COLUMN IF NOT EXISTS SEQLOT VARCHAR(10);

CREATE INDEX IF NOT EXISTS IX_ZV_IVEXIPE_IVE ON ZV_IVEXIPE (FILIVE, SEQIVE, NUMIVE);
CREATE INDEX IF NOT EXISTS IX_ZV_IVEXIPE_IOR ON ZV_IVEXIPE (FILPED, TIPPED, NUMPED, NUMITE);
CREATE INDEX IF NOT EXISTS IX_ZV_IVEXIPE_DATINC ON ZV_IVEXIPE (DATINC);
