-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- The purchase views read every column of ZV_COM, the freight columns included (a view
-- over SELECT * keeps the columns it had when made: made again here).
CREATE OR REPLACE VIEW TV_CMP AS SELECT COM.* FROM ZV_COM COM;
CREATE OR REPLACE VIEW TV_COM AS SELECT COM.* FROM ZV_COM COM;

-- The freight documents the freight search lists: the older transport bills of ZV_FRE and
-- the bills of the freight register (ZV_COM rows of a carrier), one row per key: a register
-- bill whose key a transport bill already holds is left out, so a purchase joined to its
-- freight document never comes twice. Made again whole (the column list of a view cannot be
-- replaced by another).
DROP VIEW IF EXISTS TV_FRE;
CREATE VIEW TV_FRE AS
SELECT FRE.CODFIL, FRE.SEQUEN, FRE.FILFOR, FRE.CODFOR, FRE.CODSER, FRE.SUBSER, FRE.NUMNOT, FRE.DATOPE,
       FRE.FLGEST, FRE.VLRFRE
  FROM ZV_FRE FRE
UNION ALL
SELECT COM.CODFIL, COM.SEQUEN, COM.FILFOR, COM.CODFOR, COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.DATOPE,
       COM.FLGEST, COM.VLRLIQ
  FROM ZV_COM COM
 WHERE COM.TIPPAR = 'T'
   AND NOT EXISTS (SELECT 1 FROM ZV_FRE F WHERE F.CODFIL = COM.CODFIL AND F.SEQUEN = COM.SEQUEN);

-- PESO_RATEIO(branch, sequence): 'V' when some product item (not a service) of the purchase
-- has a grade item without a gross weight, so its freight can only be spread by value;
-- 'P' otherwise.
CREATE OR REPLACE FUNCTION PESO_RATEIO(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE WHEN EXISTS (SELECT 1
                               FROM ZV_ICO ICO
                               LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT
                                                   AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM
                              WHERE ICO.CODFIL = pCodFil AND ICO.SEQUEN = pSequen
                                AND COALESCE(ICO.TIPPRO, '0') <> '1'
                                AND COALESCE(GRA.PESBRU, 0) <= 0)
                THEN 'V' ELSE 'P' END::VARCHAR;
$$ LANGUAGE sql STABLE;

-- ValorICMSVenda(product branch, product code, state): the product's sale ICMS rate in that
-- state, in percent (the rate of its ICMS table entry in ZV_IUF); 0 when it has none.
CREATE OR REPLACE FUNCTION ValorICMSVenda(pFilMat VARCHAR, pCodMat VARCHAR, pUF VARCHAR) RETURNS NUMERIC AS $$
    SELECT COALESCE(MAX(CAST(NULLIF(REGEXP_REPLACE(REPLACE(ICM.RESICM, ',', '.'), '[^0-9.]', '', 'g'), '') AS NUMERIC)), 0)
      FROM ZV_IUF IUF
      JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM
     WHERE IUF.FILMAT = pFilMat AND IUF.CODMAT = pCodMat AND IUF.ESTADO = pUF;
$$ LANGUAGE sql STABLE;
