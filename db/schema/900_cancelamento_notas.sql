-- The cancellation of issued sales notes ("Cancelamento de Notas").

-- The head office's branch middleware: one configuration row, filled by the configuration
-- tool (the note query joins it to every note, so the row always exists).
CREATE TABLE IF NOT EXISTS GX_CFG (
    GX_CFGMIDDLEWARE_HOST VARCHAR(100),
    GX_CFGMIDDLEWARE_PORT VARCHAR(6)
);
INSERT INTO GX_CFG (GX_CFGMIDDLEWARE_HOST, GX_CFGMIDDLEWARE_PORT)
SELECT NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM GX_CFG);

-- Supervisor authorisations of a point-of-sale document name its fiscal printer.
ALTER TABLE ZV_AUT ADD COLUMN IF NOT EXISTS NUMECF VARCHAR(4);

-- A DAV taken by the online store whose payment the store's operator already approved
-- ('F' or empty: not an online-store sale, or not approved).
ALTER TABLE ZV_ORC ADD COLUMN IF NOT EXISTS FLGECO CHAR(1) DEFAULT 'F';
