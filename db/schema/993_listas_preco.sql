-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Price lists (ZV_TPR) as their register keeps them: the state or the destination branch the
-- list applies to, the business unit (at most one list each, checked by the register), the
-- profit percentage and the one branch whose checkouts may use the list.
ALTER TABLE ZV_TPR
    ADD COLUMN IF NOT EXISTS ESTADO  CHAR(2),
    ADD COLUMN IF NOT EXISTS CODCTR  NUMERIC(6),
    ADD COLUMN IF NOT EXISTS PERLUC  NUMERIC(5,2),
    ADD COLUMN IF NOT EXISTS FIL_CK  VARCHAR(3);

-- TOTQTD is a switch ('T' or 'F') of the suite's sales-order program: whether it controls the
-- quantity of items. It came in as a number; nothing stored a value in it.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns
                WHERE table_schema = current_schema() AND table_name = 'zv_tpr'
                  AND column_name = 'totqtd' AND data_type = 'numeric') THEN
        ALTER TABLE ZV_TPR ALTER COLUMN TOTQTD TYPE CHAR(1)
            USING CASE WHEN TOTQTD IS NULL THEN NULL ELSE 'F' END;
    END IF;
END $$;
ALTER TABLE ZV_TPR ALTER COLUMN TOTQTD SET DEFAULT 'F';
UPDATE ZV_TPR SET TOTQTD = 'F' WHERE TOTQTD IS NULL OR TOTQTD <> 'T';

-- The wholesale price table of the configuration: the base of the prices a wholesale list
-- generates (the default table FILPRE/CODPRE when none is configured).
ALTER TABLE ZV_CFG
    ADD COLUMN IF NOT EXISTS FILPRE_ATC VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODPRE_ATC NUMERIC(5);

-- The retail prices: the sale price of every grade item priced in the configuration's default
-- price table (grade items without a price there have no row). VARCUS stays for the readers
-- that join the view without reading a column.
CREATE OR REPLACE VIEW TV_VAR AS
SELECT PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM, 0::NUMERIC AS VARCUS, PRE.PRECOV
  FROM ZV_PRE PRE
 INNER JOIN ZV_CFG CFG ON CFG.FILPRE = PRE.FILPRE AND CFG.CODPRE = PRE.CODPRE;
