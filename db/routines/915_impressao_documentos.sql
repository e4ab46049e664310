-- What a payment document pays, as one text for lists and printed layouts: each paid
-- instalment as series/sub-series-note instalment/sub-instalment, in purchase and instalment
-- order, separated by ", ". Empty (NULL) for a document that pays no instalment.
SET client_encoding = 'UTF8';

CREATE OR REPLACE FUNCTION LISTADOP(pCodfil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
    SELECT CAST(SUBSTR(STRING_AGG(COALESCE(TRIM(COM.CODSER), '') || '/' || COALESCE(TRIM(COM.SUBSER), '') || '-'
                                  || COALESCE(TRIM(COM.NUMNOT), '') || ' ' || TRIM(PAG.NUMPAR) || '/' || TRIM(PAG.SUBPAR),
                                  ', ' ORDER BY PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, PAG.SUBPAR), 1, 2000) AS VARCHAR(2000))
      FROM ZV_PAG PAG
      LEFT JOIN ZV_COM COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN
     WHERE PAG.FILDOP = pCodfil AND PAG.SEQDOP = pSequen;
$$ LANGUAGE sql STABLE;
