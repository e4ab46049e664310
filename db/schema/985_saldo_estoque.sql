-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- TV_MOV: every stock movement of a grade item, one row per document line that moves or may
-- move stock, as the movement history lists them:
--   TIPMOV  where it comes from: 'L' a stock entry (ZV_LAN), 'C' a purchase item (ZV_ICO of
--           ZV_COM), 'V' an item of a sale document (ZV_IVE of ZV_VEN);
--   CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL  the stock row it moves (kind 0 when the
--           line gives none);
--   DATMOV  when it moves: the entry's date, the item's entry date (else the purchase's), the
--           item's sale time (else the document's); null only for a purchase with neither;
--   QTDMOV  signed as it moves the stock: entries and purchases as written (exits of
--           ZV_LAN are negative), sale documents out, except those of an incoming nature
--           (TD_NAT.TIPNAT 'I', a customer's return) which come in;
--   VLRMOV, DOCUME, NATURE  the line's value, the document (the note's number, else its
--           sequence) and what it is (the launch type, the CFOP, the sale nature);
--   LANEST  whether the line moves stock ('S' or 'C' move it; an entry always does);
--   SITMOV  'C' for a cancelled line or a line of a cancelled document (a purchase with
--           FLGEST 'D', a sale with FLGEST 'C'), else the line's own situation ('N');
--   FILUSU, CODUSU  who wrote it; FILCLI, CODCLI  the partner (the supplier of a purchase,
--           the customer of a sale document; none for an entry).
-- A row moves stock when LANEST is 'S' or 'C' and SITMOV is not 'C': for purchases exactly
-- the items whose stock the database posts.
CREATE OR REPLACE VIEW TV_MOV AS
SELECT LAN.CODFIL, LAN.FILMAT, LAN.CODMAT, LAN.CODCOR, LAN.CODTAM, COALESCE(LAN.CODMUL, 0) AS CODMUL,
       LAN.DATMOV, CAST('L' AS CHAR(1)) AS TIPMOV, LAN.QTDMOV, LAN.VLRMOV,
       CAST(LAN.DOCUME AS VARCHAR(30)) AS DOCUME, CAST(DLAN.DESLAN AS VARCHAR(60)) AS NATURE,
       CAST('S' AS CHAR(1)) AS LANEST, CAST(COALESCE(LAN.SITMOV, 'N') AS CHAR(1)) AS SITMOV,
       LAN.FILUSU, CAST(LAN.CODUSU AS VARCHAR(10)) AS CODUSU,
       CAST(NULL AS VARCHAR(3)) AS FILCLI, CAST(NULL AS VARCHAR(10)) AS CODCLI
  FROM ZV_LAN LAN
  LEFT OUTER JOIN TD_LAN DLAN ON DLAN.CODTAB = LAN.TIPLAN
UNION ALL
SELECT ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, COALESCE(ICO.CODMUL, 0),
       COALESCE(ICO.COM_DATOPE, COM.DATOPE), CAST('C' AS CHAR(1)), ICO.QTDMOV, ICO.VLRMOV,
       CAST(COALESCE('NF ' || NULLIF(TRIM(COM.NUMNOT), ''), TRIM(COM.SEQUEN)) AS VARCHAR(30)),
       CAST(COALESCE(NULLIF(TRIM(CFO.DESCFO), ''), 'COMPRA') AS VARCHAR(60)),
       CAST(ICO.LANEST AS CHAR(1)),
       CAST(CASE WHEN COALESCE(COM.FLGEST, 'A') = 'D' OR ICO.SITMOV = 'C' THEN 'C' ELSE COALESCE(ICO.SITMOV, 'N') END
            AS CHAR(1)),
       COM.FILUSU, CAST(COM.CODUSU AS VARCHAR(10)), COM.FILFOR, CAST(COM.CODFOR AS VARCHAR(10))
  FROM ZV_ICO ICO
 INNER JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
  LEFT OUTER JOIN TD_CFO CFO ON CFO.CODTAB = COALESCE(ICO.CODCFO, COM.CODCFO)
 WHERE ICO.FILMAT IS NOT NULL AND ICO.CODMAT IS NOT NULL AND ICO.CODCOR IS NOT NULL AND ICO.CODTAM IS NOT NULL
UNION ALL
SELECT IVE.CODFIL, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM, COALESCE(IVE.CODMUL, 0),
       COALESCE(IVE.VEN_DATHOR, VEN.DATHOR), CAST('V' AS CHAR(1)),
       CASE WHEN NAT.TIPNAT = 'I' THEN ABS(IVE.QTDMOV) ELSE -ABS(IVE.QTDMOV) END, IVE.VLRMOV,
       CAST(COALESCE(NULLIF(TRIM(VEN.NUMNOT), ''), TRIM(VEN.SEQUEN)) AS VARCHAR(30)),
       CAST(COALESCE(NULLIF(TRIM(NAT.NATURE), ''), 'VENDA') AS VARCHAR(60)),
       CAST(IVE.LANEST AS CHAR(1)),
       CAST(CASE WHEN COALESCE(VEN.FLGEST, 'N') = 'C' OR IVE.SITMOV = 'C' THEN 'C' ELSE COALESCE(IVE.SITMOV, 'N') END
            AS CHAR(1)),
       VEN.FILUSU, CAST(VEN.CODUSU AS VARCHAR(10)), VEN.FILCLI, CAST(VEN.CODCLI AS VARCHAR(10))
  FROM ZV_IVE IVE
 INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
  LEFT OUTER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 WHERE IVE.FILMAT IS NOT NULL AND IVE.CODMAT IS NOT NULL AND IVE.CODCOR IS NOT NULL AND IVE.CODTAM IS NOT NULL;
