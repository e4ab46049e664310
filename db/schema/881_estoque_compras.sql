-- Stock of the purchases: an average-cost entry names the purchase item it came from, and
-- the items of a grade item are found by it (the stock posting looks up the last item of a
-- day that moved stock into it).
ALTER TABLE TR_CUSMED ADD COLUMN IF NOT EXISTS FILICO VARCHAR(3),
                      ADD COLUMN IF NOT EXISTS SEQICO VARCHAR(10),
                      ADD COLUMN IF NOT EXISTS NUMICO NUMERIC(5);
CREATE INDEX IF NOT EXISTS IX_TR_CUSMED_COMPRA ON TR_CUSMED (FILICO, SEQICO, NUMICO);
CREATE INDEX IF NOT EXISTS IX_ZV_ICO_GRADE ON ZV_ICO (FILMAT, CODMAT, CODCOR, CODTAM);
