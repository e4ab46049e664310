-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The grade items as the searches read them: one row per grade item with its product's
-- columns (the purchase suggestion's too: order point, minimum, replenishment, units,
-- last purchase, ABC/XYZ, service level; the division and subdivision names NOMDIV and
-- NOMSUB). TV_IPR_FAST is the search's view; TV_IPR carries the same columns plus the
-- description, the sale
-- price of the configured price table, the subdivision (CODSUB) of the product's grade,
-- the item's name as sales documents show it (NOMPRO: description and long description), the
-- brand name, the replacement cost, the conversion factor of the subdivision item, whether
-- the item takes a psychological price (PREPSI 'T'/'F') and whether it is active (GRAATI,
-- 'T' unless set to 'F').
-- Both replace any narrower form created before (the stock helpers' TV_IPR).
DROP VIEW IF EXISTS TV_IPR;
DROP VIEW IF EXISTS TV_IPR_FAST;
CREATE VIEW TV_IPR_FAST AS
SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, PRO.REFBAS,
       PRO.DESMAT, PRO.ESPMAT, GRA.ITEDIV, GRA.ITESUB, GRA.ORDDIV, GRA.ORDSUB,
       PRO.DEPART, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4,
       PRO.FILMAR, PRO.CODMAR, PRO.TIPMAR, PRO.ITEMAR, PRO.QTDMUL, PRO.UNIDAD,
       PRO.TIPPRO, PRO.FLGSER, PRO.IIPTPR, PRO.CODLPC, PRO.FILCLA, PRO.SEQCLA,
       LEAST(COALESCE(PRO.SIGNAT, 1), COALESCE(GRA.SIGNAT, 1)) AS SIGNAT,
       GRA.USABON, GRA.QTDBON,
       GRA.PTOQTD, GRA.MINQTD, GRA.QTDREP, PRO.VALCON, GRA.PRECOM,
       PRO.UNIFOR, PRO.CODSAZ, GRA.DATCOM, GRA.ICMCOM, GRA.IPICOM, GRA.QTDCOM,
       GRA.QTDEMB, GRA.GRAABC, GRA.GRAXYZ, PRO.CODNIV, PRO.RESIPI, COALESCE(GRA.FORLIN, 'F') AS FORLIN, PRO.DECIMA,
       GRA.ITEDIV AS NOMDIV, GRA.ITESUB AS NOMSUB, COALESCE(PRO.USALOT, 'F') AS USALOT,
       COALESCE(PRO.VALEST, 'T') AS VALEST
  FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT;

CREATE VIEW TV_IPR AS
SELECT IPR.*, PRO.DESPRO,
       (SELECT PRE.PRECOV FROM ZV_PRE PRE CROSS JOIN ZV_CFG CFG
         WHERE PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT AND PRE.CODCOR = IPR.CODCOR
           AND PRE.CODTAM = IPR.CODTAM AND PRE.FILPRE = CFG.FILPRE AND PRE.CODPRE = CFG.CODPRE
         LIMIT 1) AS PRECOV,
       (SELECT DGRA.CODSUB FROM TD_GRA DGRA WHERE DGRA.CODTAB = PRO.CODGRA) AS CODSUB,
       TRIM(COALESCE(IPR.DESMAT, '') || ' ' || COALESCE(IPR.ESPMAT, '')) AS NOMPRO,
       (SELECT MAR.DESMAR FROM ZV_MAR MAR
         WHERE MAR.ITEMAR = IPR.ITEMAR AND MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR) AS MARCA,
       GRA.CUSREP,
       (SELECT MIN(SUB.FATCON) FROM ZV_SUB SUB WHERE SUB.CODITE = CAST(IPR.CODTAM AS VARCHAR(10))) AS FATCON,
       COALESCE(GRA.PREPSI, 'F') AS PREPSI, COALESCE(GRA.GRAATI, 'T') AS GRAATI
  FROM TV_IPR_FAST IPR INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT
       INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPR.FILMAT AND GRA.CODMAT = IPR.CODMAT
                            AND GRA.CODCOR = IPR.CODCOR AND GRA.CODTAM = IPR.CODTAM;

-- Lot balances per branch and sub-stock: the sum of the lot's movements and reserves.
-- SEQUEN is the lot's sequence.
DROP VIEW IF EXISTS TV_SLT;
CREATE VIEW TV_SLT AS
SELECT CODFIL, FILLOT, SEQLOT, SEQLOT AS SEQUEN, CODMUL, SUM(QTDMOV) AS QTDEST,
       SUM(COALESCE(QTDRES, 0)) AS RESERV
  FROM ZV_MLT
 GROUP BY CODFIL, FILLOT, SEQLOT, CODMUL;

-- Upper case without accents, for comparisons that ignore spelling.
CREATE OR REPLACE FUNCTION ZV_DOBRA(pTexto VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT UPPER(TRANSLATE(pTexto, 'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑáàâãäéèêëíìîïóòôõöúùûüçñ',
                                   'AAAAAEEEEIIIIOOOOOUUUUCNaaaaaeeeeiiiiooooouuuucn'))::VARCHAR
$$;

-- The grade items whose product's name, long description (ESPMAT) or associated words (ZV_PPA) hold
-- every word of pPalavras (words split at blanks). With pFlag 1 accents and letter case
-- are ignored on both sides; otherwise the words are compared as typed. No word, no item.
CREATE OR REPLACE FUNCTION produtos_nomes(pFlag NUMERIC, pPalavras VARCHAR)
RETURNS TABLE (FILMAT VARCHAR, CODMAT VARCHAR, CODCOR NUMERIC, CODTAM NUMERIC) AS $$
    WITH PAL AS (
        SELECT DISTINCT CASE WHEN pFlag = 1 THEN ZV_DOBRA(P) ELSE P END AS P
          FROM regexp_split_to_table(TRIM(COALESCE(pPalavras, '')), '\s+') AS P
         WHERE P <> ''),
    TXT AS (
        SELECT PRO.FILMAT, PRO.CODMAT,
               COALESCE(PRO.DESMAT, '') || ' ' || COALESCE(PRO.ESPMAT, '') || ' '
               || COALESCE((SELECT string_agg(PPA.PALAVR, ' ') FROM ZV_PPA PPA
                             WHERE PPA.FILMAT = PRO.FILMAT AND PPA.CODMAT = PRO.CODMAT), '') AS TEXTO
          FROM ZV_PRO PRO)
    SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
      FROM TXT INNER JOIN ZV_GRA GRA ON GRA.FILMAT = TXT.FILMAT AND GRA.CODMAT = TXT.CODMAT
     WHERE EXISTS (SELECT 1 FROM PAL)
       AND NOT EXISTS (SELECT 1 FROM PAL
                        WHERE position(PAL.P IN CASE WHEN pFlag = 1 THEN ZV_DOBRA(TXT.TEXTO) ELSE TXT.TEXTO END) = 0)
$$ LANGUAGE sql STABLE;
