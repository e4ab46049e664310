-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- ATUALIZAMOV(branch, product branch, product code, division item, subdivision item, stock
-- kind): brings the movement data of one stock row in line.
--   * the row's movement flag: MOVAPL takes MOVEST (the flag the movements follow) and ATUMOV
--     the time it was applied;
--   * its daily movement summary TR_MOV is rebuilt from the movements that moved its stock
--     (TV_MOV rows with LANEST 'S' or 'C' not cancelled): one row per day with movements,
--     purchases in QTDCOM, sale documents in QTDVEN (what went out), everything else in
--     QTDOUT, with their values (VLRCOM, VLRVEN, VLROUT); the opening balance SALANT of each
--     day is the row's current balance less what that day and the later ones moved, so the
--     last day closes on the current balance. Days without movements are taken out; a kept
--     day keeps its freight pointers, and each day points to its last purchase item again.
-- Answers the stock rows touched: 0, with nothing done, for a stock row that does not exist
-- (a kind the item never held).
CREATE OR REPLACE FUNCTION ATUALIZAMOV(pCODFIL VARCHAR, pFILMAT VARCHAR, pCODMAT VARCHAR, pCODCOR NUMERIC,
                                       pCODTAM NUMERIC, pCODMUL NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vSaldo NUMERIC;
    vDia TIMESTAMP(0);
BEGIN
    -- The stock row first (locked by the update), as every posting takes it.
    UPDATE ZV_SAL
       SET MOVAPL = COALESCE(MOVEST, 'T'),
           ATUMOV = AGORA()
     WHERE CODFIL = pCODFIL AND FILMAT = pFILMAT AND CODMAT = pCODMAT
       AND CODCOR = pCODCOR AND CODTAM = pCODTAM AND CODMUL = pCODMUL
    RETURNING COALESCE(QTDEST, 0) INTO vSaldo;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;

    DELETE FROM TR_MOV TRM
     WHERE TRM.CODFIL = pCODFIL AND TRM.FILMAT = pFILMAT AND TRM.CODMAT = pCODMAT
       AND TRM.CODCOR = pCODCOR AND TRM.CODTAM = pCODTAM AND TRM.CODMUL = pCODMUL
       AND NOT EXISTS (SELECT 1 FROM TV_MOV MOV
                        WHERE MOV.CODFIL = pCODFIL AND MOV.FILMAT = pFILMAT AND MOV.CODMAT = pCODMAT
                          AND MOV.CODCOR = pCODCOR AND MOV.CODTAM = pCODTAM AND MOV.CODMUL = pCODMUL
                          AND MOV.LANEST IN ('S', 'C') AND MOV.SITMOV <> 'C'
                          AND date_trunc('day', MOV.DATMOV) = TRM.DATMOV);

    INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS,
                        VLRVEN, VLRCOM, VLROUT, VENFIN)
    SELECT pCODFIL, pFILMAT, pCODMAT, pCODCOR, pCODTAM, pCODMUL, DIA.DATMOV,
           vSaldo - SUM(DIA.LIQUIDO) OVER (ORDER BY DIA.DATMOV DESC ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW),
           DIA.QTDVEN, DIA.QTDCOM, DIA.QTDOUT, 0, DIA.VLRVEN, DIA.VLRCOM, DIA.VLROUT, 0
      FROM (SELECT date_trunc('day', MOV.DATMOV) AS DATMOV,
                   SUM(MOV.QTDMOV) AS LIQUIDO,
                   SUM(CASE WHEN MOV.TIPMOV = 'V' THEN -MOV.QTDMOV ELSE 0 END) AS QTDVEN,
                   SUM(CASE WHEN MOV.TIPMOV = 'C' THEN MOV.QTDMOV ELSE 0 END) AS QTDCOM,
                   SUM(CASE WHEN MOV.TIPMOV IN ('V', 'C') THEN 0 ELSE MOV.QTDMOV END) AS QTDOUT,
                   SUM(CASE WHEN MOV.TIPMOV = 'V' THEN -SIGN(MOV.QTDMOV) * COALESCE(MOV.VLRMOV, 0) ELSE 0 END) AS VLRVEN,
                   SUM(CASE WHEN MOV.TIPMOV = 'C' THEN SIGN(MOV.QTDMOV) * COALESCE(MOV.VLRMOV, 0) ELSE 0 END) AS VLRCOM,
                   SUM(CASE WHEN MOV.TIPMOV IN ('V', 'C') THEN 0 ELSE SIGN(MOV.QTDMOV) * COALESCE(MOV.VLRMOV, 0) END) AS VLROUT
              FROM TV_MOV MOV
             WHERE MOV.CODFIL = pCODFIL AND MOV.FILMAT = pFILMAT AND MOV.CODMAT = pCODMAT
               AND MOV.CODCOR = pCODCOR AND MOV.CODTAM = pCODTAM AND MOV.CODMUL = pCODMUL
               AND MOV.LANEST IN ('S', 'C') AND MOV.SITMOV <> 'C' AND MOV.DATMOV IS NOT NULL
             GROUP BY date_trunc('day', MOV.DATMOV)) DIA
    ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV) DO UPDATE
       SET SALANT = EXCLUDED.SALANT, QTDVEN = EXCLUDED.QTDVEN, QTDCOM = EXCLUDED.QTDCOM, QTDOUT = EXCLUDED.QTDOUT,
           VENFIS = 0, VLRVEN = EXCLUDED.VLRVEN, VLRCOM = EXCLUDED.VLRCOM, VLROUT = EXCLUDED.VLROUT, VENFIN = 0;

    FOR vDia IN SELECT DATMOV FROM TR_MOV
                 WHERE CODFIL = pCODFIL AND FILMAT = pFILMAT AND CODMAT = pCODMAT
                   AND CODCOR = pCODCOR AND CODTAM = pCODTAM AND CODMUL = pCODMUL
    LOOP
        PERFORM ZV_TRMOV_ITEMCOMPRA(pCODFIL, pFILMAT, pCODMAT, pCODCOR, pCODTAM, pCODMUL, vDia);
    END LOOP;
    RETURN 1;
END $$ LANGUAGE plpgsql;
