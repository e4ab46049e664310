-- Purchase orders: the branch's purchase limit and its supplier branch (CODDEP), the
-- configured special supplier whose electronic orders hide the negotiation fields, and
-- the discarded quantities of order items sent to the supplier's system (STATUS '0' until
-- processed elsewhere).
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS LIMCOM NUMERIC(14,2),
                   ADD COLUMN IF NOT EXISTS CODDEP VARCHAR(3);
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS FIL_BASF VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS COD_BASF VARCHAR(10);
CREATE TABLE IF NOT EXISTS TI_DES (
    CODFOR  VARCHAR(20) NOT NULL,
    NUMPED  VARCHAR(12) NOT NULL,
    CODPRO  VARCHAR(20),
    QTDFAL  NUMERIC(15,4),
    STATUS  CHAR(1) DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS IX_TI_DES ON TI_DES (CODFOR, NUMPED);
