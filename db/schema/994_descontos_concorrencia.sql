-- The manual discount adjustment deletes the discounts of the grade items a filter selects,
-- for every supplier when it works by reference: ZV_DXG is reached by the grade item alone.
CREATE INDEX IF NOT EXISTS IX_ZV_DXG_GRADE ON ZV_DXG (FILMAT, CODMAT, CODCOR, CODTAM);
