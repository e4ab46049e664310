-- The account's code and title as the account lists show them.
-- The key is the branch and the number; the form with the type answers only when the account
-- has that type (kept for the callers that still pass it).
CREATE OR REPLACE FUNCTION COD_TITCTA(pCodFil VARCHAR, pSequen VARCHAR, pTipCta VARCHAR) RETURNS VARCHAR AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM ZV_CTA WHERE CODFIL = pCodFil AND SEQUEN = lpad(trim(pSequen), 10) AND TIPCTA = pTipCta) THEN
        RETURN NULL;
    END IF;
    RETURN COD_TITCTA(pCodFil, pSequen);
END $$ LANGUAGE plpgsql STABLE;
CREATE OR REPLACE FUNCTION COD_TITCTA(pCodFil VARCHAR, pSequen NUMERIC, pTipCta VARCHAR) RETURNS VARCHAR AS $$
    SELECT COD_TITCTA(pCodFil, pSequen::VARCHAR, pTipCta)
$$ LANGUAGE sql STABLE;
