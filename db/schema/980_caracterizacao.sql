-- Characterisations: the tree of grouping nodes (TD_DET) of each kind of record, the
-- attributes (TD_CRT, made in 110_estoque_titulos.sql: kind, limits, decimals, mandatory
-- flag and node added here), the entries of list attributes (TD_LCR) and the keys of the
-- value tables of products, grade items, partners and partner addresses.
-- Kinds of record (USODET): P product, G grade item, C partner, E partner address.

-- Grouping nodes. ORDDET is the node's position in the pre-order listing of its tree.
CREATE TABLE IF NOT EXISTS TD_DET (
    CODTAB  NUMERIC(10) NOT NULL,
    USODET  CHAR(1) NOT NULL,
    DESDET  VARCHAR(40),
    PAIDET  NUMERIC(10),
    ORDDET  NUMERIC(5),
    CONSTRAINT PK_TD_DET PRIMARY KEY (CODTAB)
);
CREATE INDEX IF NOT EXISTS IX_TD_DET_USO_PAI ON TD_DET (USODET, PAIDET);

-- Attributes: data kind (D date, S text, N number, L yes/no, C list), limits kept as text,
-- decimals of a number, mandatory flag ('T'/'F') and the node they hang on (null: root).
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS CODDET NUMERIC(10);
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS TIPCRT CHAR(1);
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS MINCRT VARCHAR(20);
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS MAXCRT VARCHAR(20);
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS DECCRT NUMERIC(1);
ALTER TABLE TD_CRT ADD COLUMN IF NOT EXISTS NN_CRT CHAR(1) DEFAULT 'F';
CREATE INDEX IF NOT EXISTS IX_TD_CRT_USO_DET ON TD_CRT (USODET, CODDET);

-- Entries of a list attribute; a value of the attribute stores DESLES.
CREATE TABLE IF NOT EXISTS TD_LCR (
    CODTAB  NUMERIC(10) NOT NULL,
    CODCRT  NUMERIC(5),
    DESLES  VARCHAR(200),
    ORDLIS  NUMERIC(5),
    CONSTRAINT PK_TD_LCR PRIMARY KEY (CODTAB)
);
CREATE INDEX IF NOT EXISTS IX_TD_LCR_CRT ON TD_LCR (CODCRT);

-- The value tables: the attribute's kind when the row was made, and one row per record
-- and attribute.
ALTER TABLE ZV_CRTXPRO ADD COLUMN IF NOT EXISTS TIPCRT CHAR(1);
ALTER TABLE ZV_CRTXGRA ADD COLUMN IF NOT EXISTS TIPCRT CHAR(1);
ALTER TABLE ZV_CRTXCLI ADD COLUMN IF NOT EXISTS TIPCRT CHAR(1);
ALTER TABLE ZV_CRTXEND ADD COLUMN IF NOT EXISTS TIPCRT CHAR(1);
DO $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT * FROM (VALUES
        ('zv_crtxpro', 'PK_ZV_CRTXPRO', 'FILMAT, CODMAT, CODCRT'),
        ('zv_crtxgra', 'PK_ZV_CRTXGRA', 'FILMAT, CODMAT, CODCOR, CODTAM, CODCRT'),
        ('zv_crtxcli', 'PK_ZV_CRTXCLI', 'FILCLI, CODCLI, CODCRT'),
        ('zv_crtxend', 'PK_ZV_CRTXEND', 'FILCLI, CODCLI, FILEND, NUMEND, CODCRT')) AS v(tabela, chave, colunas) LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = lower(r.chave)) THEN
            EXECUTE format('ALTER TABLE %I ADD CONSTRAINT %I PRIMARY KEY (%s)', r.tabela, lower(r.chave), r.colunas);
        END IF;
    END LOOP;
END
$$;
-- The usage checks of the register count the values of one attribute.
CREATE INDEX IF NOT EXISTS IX_ZV_CRTXPRO_CRT ON ZV_CRTXPRO (CODCRT);
CREATE INDEX IF NOT EXISTS IX_ZV_CRTXGRA_CRT ON ZV_CRTXGRA (CODCRT);
CREATE INDEX IF NOT EXISTS IX_ZV_CRTXCLI_CRT ON ZV_CRTXCLI (CODCRT);
CREATE INDEX IF NOT EXISTS IX_ZV_CRTXEND_CRT ON ZV_CRTXEND (CODCRT);
