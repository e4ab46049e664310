-- UPDGRAICO(branch, sequence, item): the purchase-derived data of a grade item taken from
-- one purchase item (item 0: from every item of the purchase, in item order, so the last
-- item of a grade item is the one that stays): the purchase that supplied it (FILCOM,
-- SEQCOM), the unit purchase price (PRECOM) and, when the item has one, the replacement
-- cost (CUSREP). Items without a quantity are passed over.
CREATE OR REPLACE FUNCTION UPDGRAICO(pCodfil VARCHAR, pSequen VARCHAR, pNumite NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vItem RECORD;
    vQuantos NUMERIC := 0;
BEGIN
    FOR vItem IN
        SELECT ICO.CODFIL, ICO.SEQUEN, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, ICO.QTDMOV, ICO.VLRMOV, ICO.CUSREP
          FROM ZV_ICO ICO
         WHERE ICO.CODFIL = pCodfil AND ICO.SEQUEN = pSequen
           AND (coalesce(pNumite, 0) = 0 OR ICO.NUMITE = pNumite)
           AND coalesce(ICO.QTDMOV, 0) <> 0
         ORDER BY ICO.NUMITE
    LOOP
        UPDATE ZV_GRA
           SET FILCOM = vItem.CODFIL,
               SEQCOM = vItem.SEQUEN,
               PRECOM = round(coalesce(vItem.VLRMOV, 0) / vItem.QTDMOV, 4),
               CUSREP = coalesce(vItem.CUSREP, CUSREP)
         WHERE FILMAT = vItem.FILMAT AND CODMAT = vItem.CODMAT
           AND CODCOR = vItem.CODCOR AND CODTAM = vItem.CODTAM;
        vQuantos := vQuantos + 1;
    END LOOP;
    RETURN vQuantos;
END
$$ LANGUAGE plpgsql VOLATILE;
