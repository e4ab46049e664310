-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Routines of the purchase suggestion. Daily sales come from the stock movements (TR_MOV,
-- QTDVEN per branch and day); a branch NULL means every branch.

-- Split_Part_Number(text, separator, n): part n as a number, 0 when missing or empty.
CREATE OR REPLACE FUNCTION Split_Part_Number(pTexto VARCHAR, pSeparador VARCHAR, pParte NUMERIC) RETURNS NUMERIC AS $$
    SELECT COALESCE(CAST(NULLIF(TRIM(SPLIT_PART(COALESCE(pTexto, ''), pSeparador, pParte::int)), '') AS NUMERIC), 0)
$$ LANGUAGE sql IMMUTABLE;

-- TOTALTRANSFERENCIA(first day, last day, grade item, branch): the quantity that left the
-- branch by other outputs than sales (transfers), from the stock movements' QTDOUT.
CREATE OR REPLACE FUNCTION TOTALTRANSFERENCIA(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                              pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR) RETURNS NUMERIC AS $$
    SELECT coalesce(sum(MOV.QTDOUT), 0)
      FROM TR_MOV MOV
     WHERE (pFilial IS NULL OR MOV.CODFIL = pFilial) AND MOV.FILMAT = pFilmat AND MOV.CODMAT = pCodmat
       AND MOV.CODCOR = pCodcor AND MOV.CODTAM = pCodtam
       AND MOV.DATMOV >= date_trunc('day', pInicio) AND MOV.DATMOV < date_trunc('day', pFim) + interval '1 day'
$$ LANGUAGE sql STABLE;

-- NumeroVendas(from, to, grade item, branch, kind): how many sales (not cancelled) hold
-- the grade item between the two moments.
CREATE OR REPLACE FUNCTION NumeroVendas(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                        pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR, pTipo NUMERIC) RETURNS NUMERIC AS $$
    SELECT count(DISTINCT IVE.CODFIL || '/' || IVE.SEQUEN)::numeric
      FROM ZV_IVE IVE INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
     WHERE (pFilial IS NULL OR IVE.CODFIL = pFilial) AND IVE.FILMAT = pFilmat AND IVE.CODMAT = pCodmat
       AND IVE.CODCOR = pCodcor AND IVE.CODTAM = pCodtam AND COALESCE(IVE.SITMOV, ' ') <> 'C'
       AND IVE.VEN_DATHOR >= pInicio AND IVE.VEN_DATHOR < date_trunc('day', pFim) + interval '1 day'
$$ LANGUAGE sql STABLE;

-- GIROESTOQUE with the configured turnover kind and the promotion switch: the turnover of
-- the month, kept within the width the suggestion shows (99.9999).
CREATE OR REPLACE FUNCTION GIROESTOQUE(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                       pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR, pGiro VARCHAR,
                                       pPromocao VARCHAR) RETURNS NUMERIC AS $$
    SELECT LEAST(CASE WHEN pFilial IS NULL THEN
                     (SELECT CASE WHEN coalesce(sum(SAL.QTDEST), 0) <= 0 THEN 0
                                  ELSE round(TOTALVENDA(pInicio, pFim, pFilmat, pCodmat, pCodcor, pCodtam, NULL)
                                             / sum(SAL.QTDEST), 4) END
                        FROM ZV_SAL SAL
                       WHERE SAL.FILMAT = pFilmat AND SAL.CODMAT = pCodmat AND SAL.CODCOR = pCodcor AND SAL.CODTAM = pCodtam)
                 ELSE GIROESTOQUE(pInicio, pFim, pFilmat, pCodmat, pCodcor, pCodtam, pFilial) END, 99.9999)
$$ LANGUAGE sql STABLE;

-- The daily sales of a grade item between two days: least, largest, total, average,
-- standard deviation and the number of days counted. With pTipoDia 'U' Sundays are not
-- counted (working days); otherwise every calendar day.
CREATE OR REPLACE FUNCTION EstatisticaVendasDiarias(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                                    pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR, pTipoDia VARCHAR,
                                                    OUT pMinimo NUMERIC, OUT pMaximo NUMERIC, OUT pTotal NUMERIC,
                                                    OUT pMedia NUMERIC, OUT pDesvio NUMERIC, OUT pDias NUMERIC) AS $$
    WITH DIAS AS (
        SELECT D::date AS DIA
          FROM generate_series(date_trunc('day', COALESCE(pInicio, pFim)), date_trunc('day', pFim), interval '1 day') D
         WHERE COALESCE(pTipoDia, 'C') <> 'U' OR extract(dow FROM D) <> 0
    ), MOVIMENTO AS (
        -- The item's movements of the period read once, by day.
        SELECT MOV.DATMOV::date AS DIA, SUM(MOV.QTDVEN) AS QTD
          FROM TR_MOV MOV
         WHERE (pFilial IS NULL OR MOV.CODFIL = pFilial) AND MOV.FILMAT = pFilmat AND MOV.CODMAT = pCodmat
           AND MOV.CODCOR = pCodcor AND MOV.CODTAM = pCodtam
           AND MOV.DATMOV >= date_trunc('day', COALESCE(pInicio, pFim))
           AND MOV.DATMOV < date_trunc('day', pFim) + interval '1 day'
         GROUP BY MOV.DATMOV::date
    ), VENDAS AS (
        SELECT DIAS.DIA, COALESCE(MOVIMENTO.QTD, 0) AS QTD
          FROM DIAS LEFT JOIN MOVIMENTO ON MOVIMENTO.DIA = DIAS.DIA
    )
    SELECT COALESCE(MIN(QTD), 0), COALESCE(MAX(QTD), 0), COALESCE(SUM(QTD), 0),
           round(COALESCE(AVG(QTD), 0), 4), round(COALESCE(STDDEV_POP(QTD), 0), 4), COUNT(*)::numeric
      FROM VENDAS
$$ LANGUAGE sql STABLE;

-- The suggestion's statement reads the text these routines return (PONTODEPEDIDO,
-- CalculaPontodePedido) and the need (SUGESTAOCOMPRA) several times from the level above;
-- declared VOLATILE, each runs once per row instead of once per use (the planner would
-- otherwise copy the call into every expression that reads its column).
-- PONTODEPEDIDO(grade item, ABC, XYZ, service factor, delivery time and its deviation,
-- branch, period start, period end, keep-until date, comparison type): the period evaluated
-- ("DD/MM/YYYY HH24:MI:SS" start and end), the keep-until date ("DD/MM/YYYY"), the
-- purchase term of the ABC/XYZ class and the safety stock, joined by ";".
-- An empty end is today; an empty start is 90 days before the end; the comparison
-- "Mesmo Período do Ano Anterior" (3) moves the period one year back; an empty
-- keep-until date is today.
CREATE OR REPLACE FUNCTION PONTODEPEDIDO(pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC, pCodtam NUMERIC,
                                         pGraAbc VARCHAR, pGraXyz VARCHAR, pFatNiv NUMERIC, pMedEnt NUMERIC,
                                         pDpEnt NUMERIC, pFilial VARCHAR, pInicio TIMESTAMP, pFim TIMESTAMP,
                                         pManter TIMESTAMP, pTipo VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vFim    TIMESTAMP := date_trunc('day', COALESCE(pFim, Agora()));
    vInicio TIMESTAMP;
    vManter TIMESTAMP := date_trunc('day', COALESCE(pManter, Agora()));
    vPrazo  NUMERIC;
    vSeg    NUMERIC;
    e       RECORD;
BEGIN
    vInicio := date_trunc('day', COALESCE(pInicio, vFim - interval '90 days'));
    IF TRIM(pTipo) = '3' THEN
        vInicio := vInicio - interval '1 year';
        vFim := vFim - interval '1 year';
    END IF;
    vPrazo := COALESCE(pMedEnt, 0)
            + CASE UPPER(COALESCE(pGraAbc, '')) WHEN 'A' THEN 0 WHEN 'B' THEN 7 WHEN 'C' THEN 15 ELSE 0 END
            + CASE UPPER(COALESCE(pGraXyz, '')) WHEN 'X' THEN 0 WHEN 'Y' THEN 3 WHEN 'Z' THEN 7 ELSE 0 END;
    SELECT * INTO e FROM EstatisticaVendasDiarias(vInicio, vFim, pFilmat, pCodmat, pCodcor, pCodtam, pFilial, 'C');
    -- Safety stock: the service factor over the demand's deviation during the delivery
    -- time and over the delivery's deviation at the average demand.
    vSeg := round(COALESCE(pFatNiv, 0) * (e.pDesvio * sqrt(GREATEST(COALESCE(pMedEnt, 0), 1))
                                          + e.pMedia * COALESCE(pDpEnt, 0)), 4);
    RETURN to_char(vInicio, 'DD/MM/YYYY HH24:MI:SS') || ';' || to_char(vFim + interval '86399 seconds', 'DD/MM/YYYY HH24:MI:SS')
        || ';' || to_char(vManter, 'DD/MM/YYYY') || ';' || vPrazo::text || ';' || vSeg::text;
END
$$ LANGUAGE plpgsql VOLATILE;

-- CalculaPontodePedido(period start and end, grade item, branch, safety stock, delivery
-- time, purchase term, comparison type, (unused), order-point day kind, promotion days):
-- nine numbers joined by ";": least and largest daily sale, total sold, average daily
-- sale, standard deviation, order point (average x delivery time + safety stock),
-- purchase lot (average x purchase term), maximum quantity (order point + lot) and the
-- days evaluated. The stock movements carry no promotion marks, so every day counts.
CREATE OR REPLACE FUNCTION CalculaPontodePedido(pInicio TIMESTAMP, pFim TIMESTAMP, pFilmat VARCHAR, pCodmat VARCHAR,
                                                pCodcor NUMERIC, pCodtam NUMERIC, pFilial VARCHAR, pEstSeg NUMERIC,
                                                pMedEnt NUMERIC, pPrazo NUMERIC, pTipo VARCHAR, pNulo VARCHAR,
                                                pTipoDia VARCHAR, pPromocao VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    e       RECORD;
    vPonto  NUMERIC;
    vLote   NUMERIC;
BEGIN
    SELECT * INTO e FROM EstatisticaVendasDiarias(pInicio, COALESCE(pFim, Agora()), pFilmat, pCodmat, pCodcor, pCodtam,
                                                  pFilial, pTipoDia);
    vPonto := round(e.pMedia * GREATEST(COALESCE(pMedEnt, 0), 0) + COALESCE(pEstSeg, 0), 4);
    vLote := round(e.pMedia * GREATEST(COALESCE(pPrazo, 0), 0), 4);
    RETURN e.pMinimo::text || ';' || e.pMaximo::text || ';' || e.pTotal::text || ';' || e.pMedia::text || ';'
        || e.pDesvio::text || ';' || vPonto::text || ';' || vLote::text || ';' || (vPonto + vLote)::text || ';'
        || e.pDias::text;
END
$$ LANGUAGE plpgsql VOLATILE;

-- SUGESTAOCOMPRA(comparison type, period start and end, keep-until date, grade item,
-- branch, (unused), growth factor, maximum quantity, transfers 'T'/'F', minimum stock
-- 'T'/'F'[, kind letter]): the quantity to buy in sale units, never below 0.
-- The demand is the period's average daily sale (plus transfers with 'T') times the days
-- from today to the keep-until date times the growth factor; what is there is the real
-- balance of the sub-stocks the suggestion reads plus the open purchase orders (not for a
-- distribution, kind 'D'). Per comparison: 0 the demand, at least the minimum stock;
-- 1 the demand plus the order point; 5 the demand, at least the gondola stock (QTDMAX);
-- 6 the maximum quantity passed; the others the demand. With minimum stock 'T' the need
-- covers at least the minimum stock.
CREATE OR REPLACE FUNCTION SUGESTAOCOMPRA(pTipo NUMERIC, pInicio TIMESTAMP, pFim TIMESTAMP, pManter TIMESTAMP,
                                          pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC, pCodtam NUMERIC,
                                          pFilial VARCHAR, pVazio VARCHAR, pFator NUMERIC, pMaximo NUMERIC,
                                          pTransferencias VARCHAR, pMinimo VARCHAR, pLetra VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vFim     TIMESTAMP := COALESCE(pFim, Agora());
    vDias    NUMERIC;
    vVenda   NUMERIC;
    vDemanda NUMERIC;
    vSaldo   NUMERIC;
    vMinimo  NUMERIC;
    vMaximo  NUMERIC;
    vPonto   NUMERIC;
    vPedidos NUMERIC := 0;
    vNecess  NUMERIC;
BEGIN
    vDias := GREATEST(date_trunc('day', vFim)::date - date_trunc('day', COALESCE(pInicio, vFim))::date + 1, 1);
    vVenda := TOTALVENDA(COALESCE(pInicio, vFim), vFim, pFilmat, pCodmat, pCodcor, pCodtam, pFilial);
    IF pTransferencias = 'T' THEN
        vVenda := vVenda + TOTALTRANSFERENCIA(COALESCE(pInicio, vFim), vFim, pFilmat, pCodmat, pCodcor, pCodtam, pFilial);
    END IF;
    vDemanda := vVenda / vDias * GREATEST(date_trunc('day', COALESCE(pManter, Agora()))::date - date_trunc('day', Agora())::date, 0)
                * COALESCE(pFator, 1);
    SELECT COALESCE(SUM(COALESCE(SAL.QTDEST, 0) - COALESCE(SAL.RESERV, 0)), 0), COALESCE(SUM(SAL.QTDMIN), 0),
           COALESCE(SUM(SAL.QTDMAX), 0), COALESCE(SUM(SAL.PTOPED), 0)
      INTO vSaldo, vMinimo, vMaximo, vPonto
      FROM ZV_SAL SAL INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL
                      INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL
     WHERE SAL.FILMAT = pFilmat AND SAL.CODMAT = pCodmat AND SAL.CODCOR = pCodcor AND SAL.CODTAM = pCodtam
       AND COALESCE(MUL.SUGEST, 'T') = 'T'
       AND (SAL.CODFIL = pFilial OR (pFilial IS NULL AND FIL.FILATI = 'T'));
    IF COALESCE(pLetra, 'C') <> 'D' THEN
        vPedidos := CASE WHEN pFilial IS NULL THEN PedidoPendente(NULL, pFilmat, pCodmat, pCodcor, pCodtam, 'T')
                         ELSE PedidoPendente(pFilial, pFilmat, pCodmat, pCodcor, pCodtam, 'C') END;
    END IF;
    vNecess := CASE pTipo::int
                   WHEN 0 THEN GREATEST(vDemanda, vMinimo)
                   WHEN 1 THEN vDemanda + vPonto
                   WHEN 5 THEN GREATEST(vDemanda, vMaximo)
                   WHEN 6 THEN COALESCE(pMaximo, 0)
                   ELSE vDemanda END - vSaldo - vPedidos;
    IF pMinimo = 'T' THEN
        vNecess := GREATEST(vNecess, vMinimo - vSaldo);
    END IF;
    RETURN GREATEST(round(vNecess, 4), 0);
END
$$ LANGUAGE plpgsql VOLATILE;

CREATE OR REPLACE FUNCTION SUGESTAOCOMPRA(pTipo NUMERIC, pInicio TIMESTAMP, pFim TIMESTAMP, pManter TIMESTAMP,
                                          pFilmat VARCHAR, pCodmat VARCHAR, pCodcor NUMERIC, pCodtam NUMERIC,
                                          pFilial VARCHAR, pVazio VARCHAR, pFator NUMERIC, pMaximo NUMERIC,
                                          pTransferencias VARCHAR, pMinimo VARCHAR) RETURNS NUMERIC AS $$
    SELECT SUGESTAOCOMPRA(pTipo, pInicio, pFim, pManter, pFilmat, pCodmat, pCodcor, pCodtam, pFilial, pVazio, pFator,
                          pMaximo, pTransferencias, pMinimo, 'C')
$$ LANGUAGE sql VOLATILE;
