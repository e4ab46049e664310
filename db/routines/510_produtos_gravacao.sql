-- ATUALIZAMOV(branch, product branch, product code, division item, subdivision item,
-- stock kind): brings the movement data of one stock row in line with its movement flag
-- MOVEST (the flag the movements follow, MOVAPL, and when it was applied, ATUMOV).
-- Answers the rows touched; a stock row that does not exist raises.
CREATE OR REPLACE FUNCTION ATUALIZAMOV(pCODFIL VARCHAR, pFILMAT VARCHAR, pCODMAT VARCHAR, pCODCOR NUMERIC,
                                       pCODTAM NUMERIC, pCODMUL NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vLinhas INTEGER;
BEGIN
    UPDATE ZV_SAL
       SET MOVAPL = COALESCE(MOVEST, 'T'),
           ATUMOV = AGORA()
     WHERE CODFIL = pCODFIL AND FILMAT = pFILMAT AND CODMAT = pCODMAT
       AND CODCOR = pCODCOR AND CODTAM = pCODTAM AND CODMUL = pCODMUL;
    GET DIAGNOSTICS vLinhas = ROW_COUNT;
    IF vLinhas = 0 THEN
        RAISE EXCEPTION 'Estoque inexistente: % % % % % %', pCODFIL, pFILMAT, pCODMAT, pCODCOR, pCODTAM, pCODMUL;
    END IF;
    RETURN vLinhas;
END $$ LANGUAGE plpgsql;
