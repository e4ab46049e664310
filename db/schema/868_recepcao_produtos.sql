-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Goods receipts: the supplier's partner type, the last change, the block state (empty
-- never blocked, 'E' blocked, 'A' unblocked again), the supervisor who last unblocked it,
-- remarks and volumes. A receipt inserted without SEQUEN takes the next number of SQRCP,
-- right-aligned to 10.
ALTER TABLE ZV_RCP
    ADD COLUMN IF NOT EXISTS TIPFOR  CHAR(1),
    ADD COLUMN IF NOT EXISTS ATU_EM  TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS FLGEST  CHAR(1),
    ADD COLUMN IF NOT EXISTS FILSUP  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODSUP  VARCHAR(6),
    ADD COLUMN IF NOT EXISTS OBSERV  TEXT,
    ADD COLUMN IF NOT EXISTS NUMVOL  NUMERIC(6);
CREATE SEQUENCE IF NOT EXISTS SQRCP INCREMENT 1 MINVALUE 1;
DROP TRIGGER IF EXISTS TG_ZV_RCP_SEQUEN ON ZV_RCP;
CREATE TRIGGER TG_ZV_RCP_SEQUEN BEFORE INSERT ON ZV_RCP FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQRCP');
CREATE INDEX IF NOT EXISTS IX_ZV_RCP_NOTA ON ZV_RCP (FILFOR, CODFOR, CODSER, NUMNOT);

-- Items of a goods receipt: the grade item, the quantity counted and the code the receiver
-- typed (or the order item's search code).
CREATE TABLE IF NOT EXISTS ZV_IRC (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    NUMITE  NUMERIC(6) NOT NULL,
    FILMAT  VARCHAR(3),
    CODMAT  VARCHAR(15),
    CODCOR  NUMERIC(5),
    CODTAM  NUMERIC(5),
    QTDITE  NUMERIC(15,4) DEFAULT 0,
    CODBUS  VARCHAR(20),
    CONSTRAINT PK_ZV_IRC PRIMARY KEY (CODFIL, SEQUEN, NUMITE)
);
