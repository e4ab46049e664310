-- The average-cost ledger (same answers as before): only the arguments given become
-- conditions, each a plain equality, and the statement is planned for those values, so a
-- call for one grade item reads its movements through IX_TR_CUSMED_ITEM in their order
-- instead of walking the whole table.
CREATE OR REPLACE FUNCTION CUSMED_MOVIMENTOS(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                             pCodTam NUMERIC)
RETURNS TABLE (SEQUEN NUMERIC, CODFIL VARCHAR, FILMAT VARCHAR, CODMAT VARCHAR, CODCOR NUMERIC, CODTAM NUMERIC,
               DATMOV TIMESTAMP, DATFIS TIMESTAMP, ORD_CM NUMERIC, TIPMOV CHAR(1), NATURE VARCHAR, DOCUME VARCHAR,
               CODSER VARCHAR, QTDMOV NUMERIC, VLRMOV NUMERIC, GER_CUSTO NUMERIC, FIS_CUSTO NUMERIC,
               SAL_CM NUMERIC, GER_FINANC NUMERIC, FIS_FINANC NUMERIC) AS $$
#variable_conflict use_column
DECLARE
    r RECORD;
    vChave TEXT := NULL;
    vSaldo NUMERIC := 0;
    vGer NUMERIC := 0;
    vFis NUMERIC := 0;
    vFiltro TEXT := '';
BEGIN
    IF pCodFil IS NOT NULL THEN vFiltro := vFiltro || ' AND M.CODFIL = $1'; END IF;
    IF pFilMat IS NOT NULL THEN vFiltro := vFiltro || ' AND M.FILMAT = $2'; END IF;
    IF pCodMat IS NOT NULL THEN vFiltro := vFiltro || ' AND M.CODMAT = $3'; END IF;
    IF pCodCor IS NOT NULL THEN vFiltro := vFiltro || ' AND M.CODCOR = $4'; END IF;
    IF pCodTam IS NOT NULL THEN vFiltro := vFiltro || ' AND M.CODTAM = $5'; END IF;
    FOR r IN EXECUTE 'SELECT M.* FROM TR_CUSMED M WHERE TRUE' || vFiltro
                     || ' ORDER BY M.CODFIL, M.FILMAT, M.CODMAT, M.CODCOR, M.CODTAM, M.DATMOV, M.ORD_CM, M.SEQUEN'
             USING pCodFil, pFilMat, pCodMat, pCodCor, pCodTam
    LOOP
        IF vChave IS DISTINCT FROM concat_ws('|', r.CODFIL, r.FILMAT, r.CODMAT, r.CODCOR, r.CODTAM) THEN
            vChave := concat_ws('|', r.CODFIL, r.FILMAT, r.CODMAT, r.CODCOR, r.CODTAM);
            vSaldo := 0; vGer := 0; vFis := 0;
        END IF;
        IF r.TIPMOV = 'E' THEN
            GER_CUSTO := COALESCE(r.GER_CUSTO, 0);
            FIS_CUSTO := COALESCE(r.FIS_CUSTO, 0);
            vSaldo := vSaldo + r.QTDMOV;
            vGer := vGer + GER_CUSTO;
            vFis := vFis + FIS_CUSTO;
        ELSE
            IF vSaldo <> 0 THEN
                GER_CUSTO := round(vGer / vSaldo * r.QTDMOV, 4);
                FIS_CUSTO := round(vFis / vSaldo * r.QTDMOV, 4);
            ELSE
                GER_CUSTO := 0;
                FIS_CUSTO := 0;
            END IF;
            vSaldo := vSaldo - r.QTDMOV;
            vGer := vGer - GER_CUSTO;
            vFis := vFis - FIS_CUSTO;
        END IF;
        SEQUEN := r.SEQUEN; CODFIL := r.CODFIL; FILMAT := r.FILMAT; CODMAT := r.CODMAT; CODCOR := r.CODCOR;
        CODTAM := r.CODTAM; DATMOV := r.DATMOV; DATFIS := COALESCE(r.DATFIS, r.DATMOV); ORD_CM := r.ORD_CM;
        TIPMOV := r.TIPMOV; NATURE := r.NATURE; DOCUME := r.DOCUME; CODSER := r.CODSER; QTDMOV := r.QTDMOV;
        VLRMOV := r.VLRMOV; SAL_CM := vSaldo; GER_FINANC := vGer; FIS_FINANC := vFis;
        RETURN NEXT;
    END LOOP;
END
$$ LANGUAGE plpgsql STABLE;
