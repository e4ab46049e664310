-- What the save of a purchase writes beyond the purchase tables: the change log of the
-- items (TL_COM), the rejection reason of an imported purchase, the product x supplier columns, the codes a new lot carries and the
-- state of a lot's purchase link, the NCM of a grade item.

-- Change log of the purchases: one row per note written on a save, with the access
-- register row (ZV_UID) of the database session that wrote it.
CREATE SEQUENCE IF NOT EXISTS SQTLCOM INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_COM (
    NUMLOG  NUMERIC(12) NOT NULL DEFAULT nextval('sqtlcom'),
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    DATOPE  TIMESTAMP(0),
    MSGLOG  VARCHAR(4000),
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_COM PRIMARY KEY (NUMLOG)
);
CREATE INDEX IF NOT EXISTS IX_TL_COM_COMPRA ON TL_COM (CODFIL, SEQUEN);

ALTER TABLE ZV_COM ADD COLUMN IF NOT EXISTS MOTREJ VARCHAR(4000);

-- Product x supplier: the last base reduction and pass-through flag of the pair.
ALTER TABLE ZV_PXF ADD COLUMN IF NOT EXISTS ULTBAS NUMERIC(9,4),
                   ADD COLUMN IF NOT EXISTS REPASE CHAR(1),
                   ADD COLUMN IF NOT EXISTS TIPFOR CHAR(1);

-- The save replaces the supplier's discounts of each grade item it receives: they are found
-- by supplier and grade item.
CREATE INDEX IF NOT EXISTS IX_ZV_DXG_FORNECEDOR_GRADE ON ZV_DXG (FILFOR, CODFOR, FILMAT, CODMAT, CODCOR, CODTAM);

-- The replacement cost the save writes on every item sums, for each of them, the purchase's
-- items of one ICMS kind (ICMTIP '3'): they are found by purchase and kind, not by reading
-- every item of the purchase once per item.
CREATE INDEX IF NOT EXISTS IX_ZV_ICO_COMPRA_ICMTIP ON ZV_ICO (CODFIL, SEQUEN, ICMTIP);

-- Lots: the alternative and external codes typed for a new lot; the abatement.
ALTER TABLE ZV_LOT ADD COLUMN IF NOT EXISTS CODALT VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS CODEXT VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS PERABA NUMERIC(7,4) DEFAULT 0;
CREATE INDEX IF NOT EXISTS IX_ZV_LOT_CODIGO_EXTERNO ON ZV_LOT (CODEXT);
-- A purchase link of a lot: 'N' active; FILDEV set once the item was returned.
ALTER TABLE ZV_ICOXLOT ADD COLUMN IF NOT EXISTS SITMOV CHAR(1) DEFAULT 'N',
                       ADD COLUMN IF NOT EXISTS FILDEV VARCHAR(3);

-- Outgoing items that return a purchase item.
ALTER TABLE ZV_IVE ADD COLUMN IF NOT EXISTS SITMOV CHAR(1),
                   ADD COLUMN IF NOT EXISTS FILICOORI VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQICOORI VARCHAR(10);

-- The NCM of a grade item (the save keeps it with the product's).
ALTER TABLE ZV_GRA ADD COLUMN IF NOT EXISTS CODNCM VARCHAR(8);

-- Customers' special orders follow a purchase order's items on its save: the rows linked to
-- the order's items are freed by order and item, and the pending rows of a branch are found by
-- grade item.
CREATE INDEX IF NOT EXISTS IX_ZV_IVEXIPE_ITEM_PEDIDO ON ZV_IVEXIPE (FILIPE, NUMIPE, ITEIPE);
CREATE INDEX IF NOT EXISTS IX_ZV_IVEXIPE_PENDENTES ON ZV_IVEXIPE (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM) WHERE FLGEST = 'A';
