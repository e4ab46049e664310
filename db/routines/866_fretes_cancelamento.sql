-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- RETIRA_FRETE_MOV(branch, sequence): a purchase released by a cancelled freight bill loses
-- the freight cost the bill had spread over it: the freight columns of every item of the
-- purchase (services included) and the purchase's own sums go back to zero. The bill's
-- link (FILFRE, SEQFRE) is cleared by the caller.
CREATE OR REPLACE FUNCTION RETIRA_FRETE_MOV(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VOID AS $$
BEGIN
    UPDATE ZV_ICO
       SET CUSFRE = 0, FREFIS = 0, BSTFRE = 0, ST_FRE = 0
     WHERE CODFIL = pCodFil AND SEQUEN = pSequen;
    UPDATE ZV_COM
       SET BSTFRE = 0, ST_FRE = 0
     WHERE CODFIL = pCodFil AND SEQUEN = pSequen;
END;
$$ LANGUAGE plpgsql;
