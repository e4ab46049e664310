-- Database audit: the columns its checks read that the earlier areas did not make.
-- Waiting limits in days (NULL: the audit's defaults).
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_RESERV NUMERIC(4);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_CHRDEP NUMERIC(4);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_CHRDES NUMERIC(4);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_CHRDEV1 NUMERIC(4);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_CHRDEV2 NUMERIC(4);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS DAT_CHRPRE NUMERIC(4);
-- Days a nature accepts to wait for a linked note or a transfer's entry (NULL: 7).
ALTER TABLE TD_NAT ADD COLUMN IF NOT EXISTS LIMITE NUMERIC(4);
-- A budget that reserves its items in stock.
ALTER TABLE ZV_ORC ADD COLUMN IF NOT EXISTS RESERV CHAR(1) DEFAULT 'F';
-- Branch of the electronic note's status record (cancelled NF-e without it are inconsistent).
ALTER TABLE ZV_VEN ADD COLUMN IF NOT EXISTS FILEST VARCHAR(3);
-- The items that consume or link a sale item name it by CODFIL, NUMORI and ITEORI: the audit
-- looks them up once per reserved or linked item.
CREATE INDEX IF NOT EXISTS IX_ZV_IVE_VINCULO ON ZV_IVE (CODFIL, NUMORI, ITEORI);
