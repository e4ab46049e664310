-- Routines of the purchase orders: the status the save's 'Y' marker turns into, the item
-- figures (cost by mode, sales per period, stock turnover) and the text aggregate.

-- NVLZ(n, d): d when n is NULL or zero, else n (a divisor that is never 0).
CREATE OR REPLACE FUNCTION NVLZ(pValor NUMERIC, pPadrao NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pValor IS NULL OR pValor = 0 THEN pPadrao ELSE pValor END
$$ LANGUAGE sql IMMUTABLE;

-- AGREGATXT(text): the texts of a group joined by ", " in the order they come.
CREATE OR REPLACE FUNCTION AGREGATXT_PASSO(pAcumulado TEXT, pTexto TEXT) RETURNS TEXT AS $$
    SELECT CASE WHEN pTexto IS NULL OR pTexto = '' THEN pAcumulado
                WHEN pAcumulado IS NULL THEN pTexto
                ELSE pAcumulado || ', ' || pTexto END
$$ LANGUAGE sql IMMUTABLE;
DROP AGGREGATE IF EXISTS AGREGATXT(TEXT);
CREATE AGGREGATE AGREGATXT(TEXT) (SFUNC = AGREGATXT_PASSO, STYPE = TEXT);

-- ValoresProduto(kind, grade item, branch ...): the unit value of a grade item in a branch
-- that the kind's first letter names:
--   'C' purchase price: the branch's stock row PRECMP, else the last purchase's price;
--   'G' managerial average cost and 'M' fiscal average cost in the branch (today);
--   'R' replacement cost: the branch's stock row REPCMP, else the grade item's CUSREP;
--   'V' sale price of the configuration's price table.
-- Any other letter, or no value, gives 0. The 9-argument form (sub-stock and supplier) is
-- the purchase order's; the 7-argument form takes the replacement cost the caller already
-- knows, which 'R' answers (a transfer without branch).
CREATE OR REPLACE FUNCTION ValoresProduto(pModo VARCHAR, pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC,
                                          pCodtam NUMERIC, pFilial VARCHAR, pCodmul NUMERIC,
                                          pFilfor VARCHAR, pCodfor VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vModo  CHAR(1) := upper(substr(coalesce(pModo, ''), 1, 1));
    vValor NUMERIC;
BEGIN
    IF vModo = 'V' THEN
        SELECT PRE.PRECOV INTO vValor
          FROM ZV_PRE PRE, ZV_CFG CFG
         WHERE PRE.FILMAT = pFilmat AND PRE.CODMAT = pCodmat AND PRE.CODCOR = pCodcor AND PRE.CODTAM = pCodtam
           AND PRE.FILPRE = CFG.FILPRE AND PRE.CODPRE = CFG.CODPRE
         LIMIT 1;
    ELSIF vModo IN ('C', 'R') THEN
        SELECT CASE vModo WHEN 'C' THEN SAL.PRECMP ELSE SAL.REPCMP END INTO vValor
          FROM ZV_SAL SAL
         WHERE SAL.CODFIL = pFilial AND SAL.FILMAT = pFilmat AND SAL.CODMAT = pCodmat AND SAL.CODCOR = pCodcor
           AND SAL.CODTAM = pCodtam AND SAL.CODMUL = coalesce(pCodmul, 0)
         LIMIT 1;
        IF vValor IS NULL AND vModo = 'C' THEN
            SELECT DET.PRECOM INTO vValor FROM TV_GRA_DET DET
             WHERE DET.FILMAT = pFilmat AND DET.CODMAT = pCodmat AND DET.CODCOR = pCodcor AND DET.CODTAM = pCodtam;
        ELSIF vValor IS NULL THEN
            SELECT GRA.CUSREP INTO vValor FROM ZV_GRA GRA
             WHERE GRA.FILMAT = pFilmat AND GRA.CODMAT = pCodmat AND GRA.CODCOR = pCodcor AND GRA.CODTAM = pCodtam;
        END IF;
    ELSIF vModo IN ('G', 'M') THEN
        vValor := CustoMedio(pFilial, pFilmat, pCodmat, pCodcor, pCodtam, CASE vModo WHEN 'G' THEN 4 ELSE 2 END,
                             CAST(Agora() AS TIMESTAMP));
    END IF;
    RETURN coalesce(vValor, 0);
END
$$ LANGUAGE plpgsql STABLE;

CREATE OR REPLACE FUNCTION ValoresProduto(pModo VARCHAR, pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC,
                                          pCodtam NUMERIC, pFilial VARCHAR) RETURNS NUMERIC AS $$
    SELECT ValoresProduto(pModo, pFilmat, pCodmat, pCodcor, pCodtam, pFilial, 0, NULL, NULL)
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION ValoresProduto(pModo VARCHAR, pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC,
                                          pCodtam NUMERIC, pFilial VARCHAR, pCusrep NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN upper(substr(coalesce(pModo, ''), 1, 1)) = 'R' AND pCusrep IS NOT NULL THEN pCusrep
                ELSE ValoresProduto(pModo, pFilmat, pCodmat, pCodcor, pCodtam, pFilial, 0, NULL, NULL) END
$$ LANGUAGE sql STABLE;

-- TOTALVENDA(first day, last day, grade item, branch): the quantity sold in the branch
-- (every branch when NULL) between the two days (whole days), from the stock movements' sales.
CREATE OR REPLACE FUNCTION TOTALVENDA(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                      pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR) RETURNS NUMERIC AS $$
    SELECT coalesce(sum(MOV.QTDVEN), 0)
      FROM TR_MOV MOV
     WHERE (pFilial IS NULL OR MOV.CODFIL = pFilial) AND MOV.FILMAT = pFilmat AND MOV.CODMAT = pCodmat
       AND MOV.CODCOR = pCodcor AND MOV.CODTAM = pCodtam
       AND MOV.DATMOV >= date_trunc('day', pInicio) AND MOV.DATMOV < date_trunc('day', pFim) + interval '1 day'
$$ LANGUAGE sql STABLE;

-- GIROESTOQUE(first day, last day, grade item, branch): sold quantity over the period
-- divided by the branch's stock now (0 without stock), kept within the width the windows
-- show it in (99.9999): a small stock against many sales would otherwise not fit. A NULL
-- branch takes every branch, for the stock as for the sales.
CREATE OR REPLACE FUNCTION GIROESTOQUE(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                       pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR) RETURNS NUMERIC AS $$
    SELECT CASE WHEN coalesce(EST.QTD, 0) <= 0 THEN 0
                ELSE LEAST(round(TOTALVENDA(pInicio, pFim, pFilmat, pCodmat, pCodcor, pCodtam, pFilial) / EST.QTD, 4), 99.9999) END
      FROM (SELECT sum(SAL.QTDEST) AS QTD FROM ZV_SAL SAL
             WHERE (pFilial IS NULL OR SAL.CODFIL = pFilial) AND SAL.FILMAT = pFilmat AND SAL.CODMAT = pCodmat
               AND SAL.CODCOR = pCodcor AND SAL.CODTAM = pCodtam) EST
$$ LANGUAGE sql STABLE;

-- The save writes FLGEST 'Y' into the order header; the order then takes its real status:
-- 'E' when every item is delivered or cancelled and one at least is delivered, otherwise
-- the status it had before the marker (on insert, 'A').
CREATE OR REPLACE FUNCTION ZV_PED_STATUS() RETURNS TRIGGER AS $$
DECLARE
    vTotal INTEGER;
    vFechados INTEGER;
    vEntregues INTEGER;
BEGIN
    IF NEW.FLGEST = 'Y' THEN
        SELECT count(*), count(*) FILTER (WHERE IPE.FLGEST IN ('E', 'C')), count(*) FILTER (WHERE IPE.FLGEST = 'E')
          INTO vTotal, vFechados, vEntregues
          FROM ZV_IPE IPE
         WHERE IPE.CODFIL = NEW.CODFIL AND IPE.NUMPED = NEW.NUMPED;
        IF vTotal > 0 AND vFechados = vTotal AND vEntregues > 0 THEN
            NEW.FLGEST := 'E';
        ELSIF TG_OP = 'UPDATE' AND OLD.FLGEST IS NOT NULL AND OLD.FLGEST <> 'Y' THEN
            NEW.FLGEST := OLD.FLGEST;
        ELSE
            NEW.FLGEST := 'A';
        END IF;
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_PED_STATUS ON ZV_PED;
CREATE TRIGGER TG_ZV_PED_STATUS BEFORE INSERT OR UPDATE OF FLGEST ON ZV_PED
    FOR EACH ROW EXECUTE FUNCTION ZV_PED_STATUS();

-- UPDGRAIPE(branch, order, item number): the grade item's price-formation data taken from
-- one order item: the unit cost in stock units (the item value with its IPI over the
-- quantity moved), the ICMS and IPI percentages, the quantity and the date of the order.
-- An item without quantity changes nothing; the answer is the number of grade items
-- changed.
CREATE OR REPLACE FUNCTION UPDGRAIPE(pCodfil VARCHAR, pNumped VARCHAR, pNumite NUMERIC) RETURNS INTEGER AS $$
DECLARE
    vLinhas INTEGER;
BEGIN
    UPDATE ZV_GRA GRA
       SET CUSREP = ROUND(IPE.VLRITE * (1 + COALESCE(IPE.IPIITE, 0) / 100)
                          / NVLZ(COALESCE(IPE.QTDITE, IPE.QTDPED * NVLZ(IPE.VALCON, 1)), 1), 4),
           ICMCOM = IPE.ICMITE,
           IPICOM = IPE.IPIITE,
           QTDCOM = IPE.QTDITE,
           DATCOM = PED.DATPED
      FROM ZV_IPE IPE
      JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED
     WHERE IPE.CODFIL = pCodfil AND IPE.NUMPED = pNumped AND IPE.NUMITE = pNumite
       AND COALESCE(IPE.QTDPED, 0) > 0 AND IPE.VLRITE IS NOT NULL
       AND GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT
       AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM;
    GET DIAGNOSTICS vLinhas = ROW_COUNT;
    RETURN vLinhas;
END
$$ LANGUAGE plpgsql;
