-- The demo purchase orders of supplier 001/   401 are in currency 1, while a new purchase
-- starts in currency 0: bringing their items in converts their values at the purchase date.
-- A rate of currency 1 dated before the orders keeps that conversion working (nothing is
-- added when the demo already holds a rate of that currency).
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF)
SELECT 1, date_trunc('month', CURRENT_DATE) - INTERVAL '60 days', 1
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CAM WHERE CODMOE = 1);
