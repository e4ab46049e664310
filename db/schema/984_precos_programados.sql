-- Programmed prices (TW_PRE, made with the product labels in 870): a row is pending while
-- FLGAPL is 'F' and applied once it is 'T'; the writers never give FLGAPL, so the database
-- fills it (routines/984, also for an explicit NULL). Several rows may exist for one grade
-- item and price table: the review joins them to their price row by these six columns.
UPDATE TW_PRE SET FLGAPL = 'F' WHERE FLGAPL IS NULL;
ALTER TABLE TW_PRE ALTER COLUMN FLGAPL SET DEFAULT 'F';
ALTER TABLE TW_PRE ALTER COLUMN FLGAPL SET NOT NULL;
ALTER TABLE TW_PRE DROP CONSTRAINT IF EXISTS CK_TW_PRE_FLGAPL;
ALTER TABLE TW_PRE ADD CONSTRAINT CK_TW_PRE_FLGAPL CHECK (FLGAPL IN ('T', 'F'));
ALTER TABLE TW_PRE DROP CONSTRAINT IF EXISTS CK_TW_PRE_FLGEST;
ALTER TABLE TW_PRE ADD CONSTRAINT CK_TW_PRE_FLGEST CHECK (FLGEST IS NULL OR FLGEST IN ('T', 'F'));
CREATE INDEX IF NOT EXISTS IX_TW_PRE_PRECO ON TW_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM);
