-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- What the checks of an imported NF-e read and write: products and grade items matched to
-- the note's items, supplier references, the price table's replacement cost and its
-- tolerance, ST margins per state and the product-supplier tax data.

-- Products: description, long description (ESPMAT), status, the supplier-contract flag and the kind
-- ('1' a service).
ALTER TABLE ZV_PRO ADD COLUMN IF NOT EXISTS DESMAT VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS ESPMAT VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS SIGNAT NUMERIC(3) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS CONTRA CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS TIPPRO CHAR(1) DEFAULT '0';

-- Grade items: replacement cost and the distance a purchase may keep from it, in value
-- and in percent (empty: no limit).
ALTER TABLE ZV_GRA ADD COLUMN IF NOT EXISTS CUSREP NUMERIC(15,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERTOLREP NUMERIC(5,2),
                   ADD COLUMN IF NOT EXISTS VLRTOLREP NUMERIC(12,2);

-- Names of the division and subdivision items (colours and sizes).
ALTER TABLE ZV_DIV ADD COLUMN IF NOT EXISTS NOMITE VARCHAR(60);
ALTER TABLE ZV_SUB ADD COLUMN IF NOT EXISTS NOMITE VARCHAR(60);

-- The kind of partner of a supplier reference ('F' supplier).
ALTER TABLE ZV_REF ADD COLUMN IF NOT EXISTS TIPFOR CHAR(1) DEFAULT 'F';

-- The replacement cost of a grade item in a price table.
ALTER TABLE ZV_PRE ADD COLUMN IF NOT EXISTS CUSREP NUMERIC(15,4) DEFAULT 0;

-- The price table whose replacement cost purchases are checked against, and the
-- purchasing branch.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS FILPRE VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODPRE NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILCMP VARCHAR(3);

-- A branch's state, special tax regime and state inscription.
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS UFLOJA CHAR(2),
                   ADD COLUMN IF NOT EXISTS REGESP VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS IE_FIL VARCHAR(20);

-- ST margins of a product per state and special regime: the sale margin and the margins
-- of purchases from other states at 4, 7 and 12 %.
CREATE TABLE IF NOT EXISTS ZV_IUF (
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    ESTADO  CHAR(2) NOT NULL,
    REGESP  VARCHAR(10) NOT NULL,
    MVAVEN  NUMERIC(7,4) DEFAULT 0,
    MVAC04  NUMERIC(7,4) DEFAULT 0,
    MVAC07  NUMERIC(7,4) DEFAULT 0,
    MVAC12  NUMERIC(7,4) DEFAULT 0,
    CONSTRAINT PK_ZV_IUF PRIMARY KEY (FILMAT, CODMAT, ESTADO, REGESP)
);

-- Product-supplier tax data: one row per product, supplier and origin state, keyed by
-- the branch that wrote it and a sequence the database gives.
ALTER TABLE ZV_IFO ADD COLUMN IF NOT EXISTS CODFIL VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQUEN VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS PERIPI NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERICM_INT_ORIG NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERICM_INT_DEST NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERICM_FOR_DEST NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS REDICM NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERMVA NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS ORIPRO CHAR(1),
                   ADD COLUMN IF NOT EXISTS ICMTIP CHAR(1),
                   ADD COLUMN IF NOT EXISTS FLGSUB CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS FLGRED_ICM_P_ST CHAR(1) DEFAULT 'F';
CREATE SEQUENCE IF NOT EXISTS SQIFO INCREMENT 1 MINVALUE 1;
CREATE OR REPLACE FUNCTION ZV_IFO_SEQUEN() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.SEQUEN IS NULL THEN
        NEW.SEQUEN := lpad(nextval('sqifo')::text, 10, ' ');
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS TG_ZV_IFO_SEQUEN ON ZV_IFO;
CREATE TRIGGER TG_ZV_IFO_SEQUEN BEFORE INSERT ON ZV_IFO FOR EACH ROW EXECUTE FUNCTION ZV_IFO_SEQUEN();
-- The key becomes CODFIL + SEQUEN; product, supplier and state stay unique.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.key_column_usage
                    WHERE table_schema = current_schema() AND constraint_name = 'pk_zv_ifo'
                      AND column_name = 'sequen') THEN
        UPDATE ZV_IFO SET SEQUEN = lpad(nextval('sqifo')::text, 10, ' ') WHERE SEQUEN IS NULL;
        UPDATE ZV_IFO SET CODFIL = FILFOR WHERE CODFIL IS NULL;
        ALTER TABLE ZV_IFO DROP CONSTRAINT IF EXISTS PK_ZV_IFO;
        ALTER TABLE ZV_IFO ALTER COLUMN CODFIL SET NOT NULL, ALTER COLUMN SEQUEN SET NOT NULL;
        ALTER TABLE ZV_IFO ADD CONSTRAINT PK_ZV_IFO PRIMARY KEY (CODFIL, SEQUEN);
        ALTER TABLE ZV_IFO ADD CONSTRAINT AK_ZV_IFO UNIQUE (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI);
    END IF;
END $$;
