-- The NF-e status update of the exchange folder is available.
INSERT INTO ZV_FUN (NOMFUN) SELECT 'ATUNFE' WHERE NOT EXISTS (SELECT 1 FROM ZV_FUN WHERE NOMFUN = 'ATUNFE');
-- The series as the NF-e issuing program knows them, and their document model.
UPDATE TD_SER SET SEREXT = '1', MODNOT = '55' WHERE CODSER = '1' AND SEREXT IS NULL;
UPDATE TD_SER SET SEREXT = '2', MODNOT = '65' WHERE CODSER = '2' AND SEREXT IS NULL;
