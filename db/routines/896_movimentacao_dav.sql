-- Routines of the DAV movement and its print.

-- Links the separations to the manifests that carry them: a separation without a manifest
-- (and not cancelled) takes the manifest, in any situation, whose item names its sale item or
-- its DAV item. Run before every DAV search; a separation already linked keeps its manifest.
-- When several manifest items name the same item, one of them is taken (no order is implied).
CREATE OR REPLACE FUNCTION VINCULA_ROMANEIO() RETURNS VOID AS $$
BEGIN
    UPDATE ZV_IVO IVO
       SET FILROM = IRO.CODFIL, SEQROM = IRO.SEQUEN
      FROM ZV_IRO IRO
     INNER JOIN ZV_ROM ROM ON ROM.CODFIL = IRO.CODFIL AND ROM.SEQUEN = IRO.SEQUEN
     WHERE IVO.FILROM IS NULL
       AND IVO.FLGEST <> 'C'
       AND ((IVO.FILIVE IS NOT NULL AND IRO.FILVEN = IVO.FILIVE AND IRO.SEQVEN = IVO.SEQIVE AND IRO.NUMIVE = IVO.NUMIVE)
         OR (IVO.FILIVE IS NULL AND IVO.FILPED IS NOT NULL AND IRO.FILPED = IVO.FILPED AND IRO.TIPPED = IVO.TIPPED
             AND IRO.NUMPED = IVO.NUMPED AND IRO.ITEPED = IVO.NUMITE));
END;
$$ LANGUAGE plpgsql;

-- The quantity of an item still to separate: the sale item's quantity (when a sale item is
-- given) or the DAV item's, less what its separations in the states separated ('P') and
-- delivered ('E') hold; never below 0.
CREATE OR REPLACE FUNCTION QTD_A_SEPARAR(pFilIve VARCHAR, pSeqIve VARCHAR, pNumIve NUMERIC, pFilPed VARCHAR,
                                         pTipPed VARCHAR, pNumPed VARCHAR, pNumIte NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vTotal NUMERIC;
    vSeparado NUMERIC;
BEGIN
    IF pFilIve IS NOT NULL AND pSeqIve IS NOT NULL THEN
        SELECT COALESCE(SUM(IVE.QTDMOV), 0) INTO vTotal
          FROM ZV_IVE IVE WHERE IVE.CODFIL = pFilIve AND IVE.SEQUEN = pSeqIve AND IVE.NUMITE = pNumIve;
        SELECT COALESCE(SUM(IVO.CONTEM), 0) INTO vSeparado
          FROM ZV_IVO IVO
         WHERE IVO.FILIVE = pFilIve AND IVO.SEQIVE = pSeqIve AND IVO.NUMIVE = pNumIve AND IVO.FLGEST IN ('P', 'E');
    ELSE
        SELECT COALESCE(SUM(IOR.QTDITE), 0) INTO vTotal
          FROM ZV_IOR IOR
         WHERE IOR.CODFIL = pFilPed AND IOR.TIPPED = pTipPed AND IOR.NUMPED = pNumPed AND IOR.NUMITE = pNumIte;
        SELECT COALESCE(SUM(IVO.CONTEM), 0) INTO vSeparado
          FROM ZV_IVO IVO
         WHERE IVO.FILPED = pFilPed AND IVO.TIPPED = pTipPed AND IVO.NUMPED = pNumPed AND IVO.NUMITE = pNumIte
           AND IVO.FLGEST IN ('P', 'E');
    END IF;
    RETURN GREATEST(vTotal - vSeparado, 0);
END;
$$ LANGUAGE plpgsql STABLE;

-- A partner's address as one line: street, number, complement, district, city/state and
-- CEP, empty parts left out; NULL when the address does not exist.
CREATE OR REPLACE FUNCTION EnderecoCompleto(pFilCli VARCHAR, pCodCli VARCHAR, pCodFil VARCHAR, pNumEnd NUMERIC)
RETURNS VARCHAR AS $$
    SELECT CAST(concat_ws(' - ',
                          NULLIF(concat_ws(', ', NULLIF(TRIM(EN.ENDERE), ''), NULLIF(TRIM(EN.NUMERO), ''),
                                           NULLIF(TRIM(EN.COMPLE), '')), ''),
                          NULLIF(TRIM(EN.BAIRRO), ''),
                          NULLIF(concat_ws('/', NULLIF(TRIM(EN.NOMCID), ''), NULLIF(TRIM(EN.SIGEST), '')), ''),
                          CASE WHEN NULLIF(TRIM(EN.CODCEP), '') IS NOT NULL
                               THEN 'CEP ' || TRIM(EN.CODCEP) || COALESCE('-' || NULLIF(TRIM(EN.CODLOG), ''), '') END)
                AS VARCHAR(254))
      FROM ZV_END EN
     WHERE EN.FILCLI = pFilCli AND EN.CODCLI = pCodCli AND EN.CODFIL = pCodFil AND EN.NUMEND = pNumEnd
$$ LANGUAGE sql STABLE;

-- Weight and volume of each DAV item: those of its grade item, or, for an item substituted
-- by a loose item (ZV_BSC with FILTIN), those of the grade item that stands for the active
-- box (TIPITI 'B') of that loose-item document.
CREATE OR REPLACE VIEW TV_IOR_PESO AS
SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, IOR.QTDITE,
       CASE WHEN BSC.FILTIN IS NOT NULL THEN GRB.PESBRU ELSE GRA.PESBRU END AS PESBRU,
       CASE WHEN BSC.FILTIN IS NOT NULL THEN GRB.PESLIQ ELSE GRA.PESLIQ END AS PESLIQ,
       CASE WHEN BSC.FILTIN IS NOT NULL THEN GRB.VOLUME ELSE GRA.VOLUME END AS VOLUME
  FROM ZV_IOR IOR
 INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR
                      AND GRA.CODTAM = IOR.CODTAM
  LEFT JOIN ZV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
  LEFT JOIN ZV_ITI ITI ON ITI.CODFIL = BSC.FILTIN AND ITI.SEQUEN = BSC.SEQTIN AND ITI.TIPITI = 'B' AND ITI.FLGATI = 'T'
  LEFT JOIN ZV_GRAXSC GXS ON GXS.CODFIL = ITI.FILCXS AND GXS.ID = ITI.ID_CXS
  LEFT JOIN ZV_GRA GRB ON GRB.FILMAT = GXS.FILMAT AND GRB.CODMAT = GXS.CODMAT AND GRB.CODCOR = GXS.CODCOR
                      AND GRB.CODTAM = GXS.CODTAM;
