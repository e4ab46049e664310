-- Programmed prices (TW_PRE): a new row starts pending, and applying a row makes it the
-- current price of its price row.
--
-- Applying: a row whose FLGAPL turns 'T' writes into the ZV_PRE row of the same price table
-- and grade item (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM):
--   PRECOV  the programmed price;
--   CODMOE  the programmed currency (the row's own when the programmed one is empty);
--   FLGEST  the programmed active flag, only when the row carries one (the manual
--           adjustment's rows); the other writers' rows leave it as it is;
--   ULTREA  the time of applying (AGORA()), not the time of programming: it tells when the
--           price last changed.
-- When one statement applies several rows of one item and table, the latest programmed (by
-- ULTREA, then SEQUEN) is the one that stands; rows applied one statement after the other
-- stand in that order. A row whose price row no longer exists changes nothing. The price
-- change is logged by ZV_PRE's own trigger (TL_PRE).
CREATE OR REPLACE FUNCTION TG_TW_PRE_PENDENTE() RETURNS TRIGGER AS $$
BEGIN
    NEW.FLGAPL := COALESCE(NEW.FLGAPL, 'F');
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_TW_PRE_PENDENTE ON TW_PRE;
CREATE TRIGGER TG_TW_PRE_PENDENTE BEFORE INSERT ON TW_PRE FOR EACH ROW EXECUTE FUNCTION TG_TW_PRE_PENDENTE();

CREATE OR REPLACE FUNCTION TG_TW_PRE_APLICA() RETURNS TRIGGER AS $$
BEGIN
    UPDATE ZV_PRE PRE
       SET PRECOV = COALESCE(A.PRECOV, PRE.PRECOV),
           CODMOE = COALESCE(A.CODMOE, PRE.CODMOE),
           FLGEST = COALESCE(A.FLGEST, PRE.FLGEST),
           ULTREA = AGORA()
      FROM (SELECT DISTINCT ON (N.FILPRE, N.CODPRE, N.FILMAT, N.CODMAT, N.CODCOR, N.CODTAM)
                   N.FILPRE, N.CODPRE, N.FILMAT, N.CODMAT, N.CODCOR, N.CODTAM, N.PRECOV, N.CODMOE,
                   NULLIF(TRIM(N.FLGEST), '') AS FLGEST
              FROM TG_NOVAS N
              JOIN TG_VELHAS V ON V.CODFIL = N.CODFIL AND V.SEQUEN = N.SEQUEN
             WHERE N.FLGAPL = 'T' AND V.FLGAPL IS DISTINCT FROM 'T'
             ORDER BY N.FILPRE, N.CODPRE, N.FILMAT, N.CODMAT, N.CODCOR, N.CODTAM,
                      N.ULTREA DESC NULLS LAST, LPAD(TRIM(N.SEQUEN), 10, '0') DESC) A
     WHERE PRE.FILPRE = A.FILPRE AND PRE.CODPRE = A.CODPRE AND PRE.FILMAT = A.FILMAT
       AND PRE.CODMAT = A.CODMAT AND PRE.CODCOR = A.CODCOR AND PRE.CODTAM = A.CODTAM;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_TW_PRE_APLICA ON TW_PRE;
CREATE TRIGGER TG_TW_PRE_APLICA AFTER UPDATE ON TW_PRE REFERENCING OLD TABLE AS TG_VELHAS NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_TW_PRE_APLICA();
