-- ValoresProduto(kind, grade item, branch, replacement cost): the value of one unit of a grade
-- item that the kind's first letter names, as the 9-argument form gives it for a branch; 'R'
-- answers the replacement cost the caller already knows.
-- Without a branch (a transfer between branches values the goods for the company, not for
-- one branch):
--   'G' managerial and 'M' fiscal average cost of the company: the financial balances of
--       every branch holding the item summed, over their quantities summed, at the end of today;
--   'C' purchase price: the last purchase's price;
-- and, when the company has no such value of the item, its replacement cost. Every other
-- kind, and every kind with a branch, answers as before.
CREATE OR REPLACE FUNCTION ValoresProduto(pModo VARCHAR, pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC,
                                          pCodtam NUMERIC, pFilial VARCHAR, pCusrep NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vModo  CHAR(1) := upper(substr(coalesce(pModo, ''), 1, 1));
    vValor NUMERIC;
BEGIN
    IF vModo = 'R' AND pCusrep IS NOT NULL THEN
        RETURN pCusrep;
    END IF;
    IF pFilial IS NOT NULL OR vModo NOT IN ('C', 'G', 'M') THEN
        RETURN ValoresProduto(pModo, pFilmat, pCodmat, pCodcor, pCodtam, pFilial, 0, NULL, NULL);
    END IF;
    IF vModo = 'C' THEN
        vValor := ValoresProduto(pModo, pFilmat, pCodmat, pCodcor, pCodtam, NULL, 0, NULL, NULL);
    ELSE
        SELECT CASE WHEN sum(U.SAL_CM) > 0
                    THEN round(sum(CASE vModo WHEN 'G' THEN U.GER_FINANC ELSE U.FIS_FINANC END) / sum(U.SAL_CM), 4) END
          INTO vValor
          FROM (SELECT DISTINCT ON (CM.CODFIL) CM.SAL_CM, CM.GER_FINANC, CM.FIS_FINANC
                  FROM CUSMED_MOVIMENTOS(NULL, pFilmat, pCodmat, pCodcor, pCodtam) CM
                 WHERE CM.DATMOV < date_trunc('day', CAST(Agora() AS TIMESTAMP)) + interval '1 day'
                 ORDER BY CM.CODFIL, CM.DATMOV DESC, CM.ORD_CM DESC, CM.SEQUEN DESC) U
         WHERE U.SAL_CM > 0;
    END IF;
    IF coalesce(vValor, 0) <= 0 THEN
        vValor := pCusrep;
    END IF;
    RETURN coalesce(vValor, 0);
END
$$ LANGUAGE plpgsql STABLE;
