-- Routines of the price formation: the psychological price suggestion and the average cost
-- of a stock row recalculated from the average-cost ledger.

-- PRECOPSICOLOGICO(price): the psychological sale price for a price, never below it:
--   below 10        the next price ending in ,99   (3,20 -> 3,99; 3,99 stays)
--   10 up to 100    the next price ending in ,90   (12,35 -> 12,90; 12,95 -> 13,90)
--   100 and above   the next price ending in 9,90  (123,40 -> 129,90; 129,95 -> 139,90)
-- Null for a null, zero or negative price. The text form takes the price as written by the
-- program ("12.3456"; a decimal comma is read too) and answers null for a text that is no
-- number.
CREATE OR REPLACE FUNCTION PRECOPSICOLOGICO(pPreco NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE
               WHEN pPreco IS NULL OR pPreco <= 0 THEN NULL
               WHEN pPreco < 10 THEN ceil(pPreco - 0.99) + 0.99
               WHEN pPreco < 100 THEN ceil(pPreco - 0.90) + 0.90
               ELSE ceil((pPreco - 9.90) / 10) * 10 + 9.90
           END
$$ LANGUAGE sql IMMUTABLE;

CREATE OR REPLACE FUNCTION PRECOPSICOLOGICO(pPreco DOUBLE PRECISION) RETURNS NUMERIC AS $$
    SELECT PRECOPSICOLOGICO(CAST(pPreco AS NUMERIC))
$$ LANGUAGE sql IMMUTABLE;

CREATE OR REPLACE FUNCTION PRECOPSICOLOGICO(pPreco TEXT) RETURNS NUMERIC AS $$
    SELECT CASE WHEN REPLACE(TRIM(pPreco), ',', '.') ~ '^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$'
                THEN PRECOPSICOLOGICO(CAST(REPLACE(TRIM(pPreco), ',', '.') AS NUMERIC)) END
$$ LANGUAGE sql IMMUTABLE;

-- CALCULACUSTOMEDIO(branch, grade item): the stock rows (ZV_SAL, every sub-stock) of the
-- grade item in the branch take the fiscal unit average cost after the last movement of the
-- ledger (CUSMED_MOVIMENTOS; 0 without movements or without balance) into CAL_CM, and ATU_CM
-- 'T'. Without a branch, every branch with a stock row of the item. Answers the average cost
-- (of the last branch done).
CREATE OR REPLACE FUNCTION CALCULACUSTOMEDIO(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                             pCodTam NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vFilial VARCHAR;
    vCusto NUMERIC;
BEGIN
    FOR vFilial IN
        SELECT DISTINCT SAL.CODFIL FROM ZV_SAL SAL
         WHERE SAL.FILMAT = pFilMat AND SAL.CODMAT = pCodMat AND SAL.CODCOR = pCodCor AND SAL.CODTAM = pCodTam
           AND (pCodFil IS NULL OR SAL.CODFIL = pCodFil)
    LOOP
        SELECT CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE round(CM.FIS_FINANC / CM.SAL_CM, 4) END INTO vCusto
          FROM CUSMED_MOVIMENTOS(vFilial, pFilMat, pCodMat, pCodCor, pCodTam) CM
         ORDER BY CM.DATMOV DESC, CM.ORD_CM DESC, CM.SEQUEN DESC
         LIMIT 1;
        vCusto := COALESCE(vCusto, 0);
        UPDATE ZV_SAL SET CAL_CM = vCusto, ATU_CM = 'T'
         WHERE CODFIL = vFilial AND FILMAT = pFilMat AND CODMAT = pCodMat AND CODCOR = pCodCor AND CODTAM = pCodTam;
    END LOOP;
    RETURN vCusto;
END
$$ LANGUAGE plpgsql VOLATILE;

-- A movement of the ledger written, changed or removed: the stock rows of its branch and
-- grade item wait for a new average cost (ATU_CM 'F').
CREATE OR REPLACE FUNCTION TR_CUSMED_PENDENTE() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        UPDATE ZV_SAL SET ATU_CM = 'F'
         WHERE CODFIL = OLD.CODFIL AND FILMAT = OLD.FILMAT AND CODMAT = OLD.CODMAT AND CODCOR = OLD.CODCOR
           AND CODTAM = OLD.CODTAM AND ATU_CM IS DISTINCT FROM 'F';
    END IF;
    IF TG_OP <> 'DELETE' THEN
        UPDATE ZV_SAL SET ATU_CM = 'F'
         WHERE CODFIL = NEW.CODFIL AND FILMAT = NEW.FILMAT AND CODMAT = NEW.CODMAT AND CODCOR = NEW.CODCOR
           AND CODTAM = NEW.CODTAM AND ATU_CM IS DISTINCT FROM 'F';
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_TR_CUSMED_PENDENTE ON TR_CUSMED;
CREATE TRIGGER TG_TR_CUSMED_PENDENTE AFTER INSERT OR UPDATE OR DELETE ON TR_CUSMED
    FOR EACH ROW EXECUTE FUNCTION TR_CUSMED_PENDENTE();
