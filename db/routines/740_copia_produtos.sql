-- The order of the items of a division renumbered in steps of 10 (10, 20, ...), following
-- the present order, then the description; the number of items renumbered.
CREATE OR REPLACE FUNCTION ORDENADIVISAO(pCodDiv NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vTotal NUMERIC := 0;
BEGIN
    WITH ORDEM AS (
        SELECT CODITE, ROW_NUMBER() OVER (ORDER BY ORDDIV NULLS LAST, NOMITE, CODITE) AS POSICAO
          FROM ZV_DIV
         WHERE CODDIV = pCodDiv)
    UPDATE ZV_DIV DIV SET ORDDIV = ORDEM.POSICAO * 10
      FROM ORDEM
     WHERE DIV.CODITE = ORDEM.CODITE;
    GET DIAGNOSTICS vTotal = ROW_COUNT;
    RETURN vTotal;
END
$$ LANGUAGE plpgsql VOLATILE;
