-- Current-account billing: the balance of an account to bill, its next billing date and fixed
-- due day, the collection address given to a limit without one, the link of the billed
-- entries to their invoice, and the COFINS retained on an invoice item.
SET client_encoding = 'UTF8';

-- Whether an entry of an account billed per address goes to the given address: the entry's
-- own address, else the delivery address of its sale, else the account's collection address
-- (ZV_LIM.FILCOB/ENDCOB), so that every entry lands on exactly one address. True for any
-- entry when no address is given.
CREATE OR REPLACE FUNCTION ZV_CCC_DO_ENDERECO(pCcc ZV_CCC, pFilEnd VARCHAR, pNumEnd NUMERIC) RETURNS BOOLEAN AS $$
    SELECT CASE
           WHEN pNumEnd IS NULL THEN TRUE
           WHEN pCcc.NUMEND IS NOT NULL THEN COALESCE(pCcc.FILEND = pFilEnd AND pCcc.NUMEND = pNumEnd, FALSE)
           ELSE COALESCE(
                (SELECT COALESCE(VEN.FILENT, VEN.CODFIL) = pFilEnd AND VEN.ENDENT = pNumEnd
                   FROM ZV_VEN VEN
                  WHERE VEN.CODFIL = pCcc.CODVEN AND VEN.SEQUEN = pCcc.SEQVEN AND VEN.ENDENT IS NOT NULL),
                (SELECT LIM.FILCOB = pFilEnd AND LIM.ENDCOB = pNumEnd
                   FROM ZV_LIM LIM
                  WHERE LIM.FILCLI = pCcc.FILCLI AND LIM.CODCLI = pCcc.CODCLI AND LIM.TIPCCC = pCcc.TIPCCC),
                FALSE)
           END
$$ LANGUAGE sql STABLE;

-- The entries that a billing of a customer's account type takes: open ('A'), not billed yet,
-- of the type; dated up to the cut-off (credits whatever their date); of one branch when a
-- branch is given; marked for billing (CHKFAT 'T') when asked; of one address when an
-- address is given (ZV_CCC_DO_ENDERECO); and, when a key is given, not made after it (the
-- greatest entry key seen by the search).
CREATE OR REPLACE FUNCTION ZV_CCC_A_FATURAR(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC, pCodfil VARCHAR,
                                            pCorte TIMESTAMP, pFilEnd VARCHAR, pNumEnd NUMERIC, pMarcados VARCHAR,
                                            pId VARCHAR)
RETURNS SETOF ZV_CCC AS $$
    SELECT CCC.*
      FROM ZV_CCC CCC
     WHERE CCC.FILCLI = pFilcli
       AND CCC.CODCLI = pCodcli
       AND CCC.TIPCCC = pTipccc
       AND CCC.STATUS = 'A'
       AND CCC.FILFAT IS NULL
       AND CCC.SEQFAT IS NULL
       AND (date_trunc('day', CCC.DATOPE) <= date_trunc('day', pCorte) OR CCC.VLRLAN > 0)
       AND (COALESCE(TRIM(pCodfil), '') = '' OR CCC.CODFIL = pCodfil)
       AND (COALESCE(pMarcados, 'F') <> 'T' OR CCC.CHKFAT = 'T')
       AND ZV_CCC_DO_ENDERECO(CCC, pFilEnd, pNumEnd)
       AND (COALESCE(TRIM(pId), '') = ''
            OR CAST(NULLIF(TRIM(CCC.SEQUEN), '') AS NUMERIC) <= CAST(TRIM(pId) AS NUMERIC))
$$ LANGUAGE sql STABLE;

-- The account's open balance (negative when the customer owes): the signed sum of the
-- entries a billing would take.
CREATE OR REPLACE FUNCTION SaldoCCVinculados(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC, pCodfil VARCHAR,
                                             pCorte TIMESTAMP, pFilEnd VARCHAR, pNumEnd NUMERIC, pMarcados VARCHAR)
RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(VLRLAN), 0)
      FROM ZV_CCC_A_FATURAR(pFilcli, pCodcli, pTipccc, pCodfil, pCorte, pFilEnd, pNumEnd, pMarcados, NULL)
$$ LANGUAGE sql STABLE;

-- The first day after `pDepois` on which a billing-day rule falls: its day of the month
-- (the month's last day when the month is shorter) or its weekday (1 Sunday to 7 Saturday).
CREATE OR REPLACE FUNCTION ZV_DIA_REGRA_FATURAMENTO(pDepois DATE, pDiaMes NUMERIC, pDiaSem NUMERIC) RETURNS DATE AS $$
DECLARE
    vMes DATE;
    vDia DATE;
BEGIN
    IF COALESCE(pDiaMes, 0) > 0 THEN
        vMes := date_trunc('month', pDepois)::DATE;
        LOOP
            vDia := vMes + (LEAST(pDiaMes::INTEGER, EXTRACT(DAY FROM (vMes + INTERVAL '1 month' - INTERVAL '1 day'))::INTEGER) - 1);
            EXIT WHEN vDia > pDepois;
            vMes := (vMes + INTERVAL '1 month')::DATE;
        END LOOP;
        RETURN vDia;
    END IF;
    IF COALESCE(pDiaSem, 0) > 0 THEN
        RETURN pDepois + 1 + ((pDiaSem::INTEGER - 1 - EXTRACT(DOW FROM pDepois + 1)::INTEGER + 7) % 7);
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The last billing of a customer's account type (ZV_FXC), null when never billed.
CREATE OR REPLACE FUNCTION ZV_ULTIMO_FATURAMENTO(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC) RETURNS DATE AS $$
    SELECT MAX(COALESCE(ULTFAT, DATFAT))::DATE FROM ZV_FXC
     WHERE FILCLI = pFilcli AND CODCLI = pCodcli AND COALESCE(CODCCC, TIPCCC) = pTipccc
$$ LANGUAGE sql STABLE;

-- The customer's next billing date for the type: after the last billing (or, never billed,
-- from the day before the customer's operation date), the first day a billing-day rule of
-- the type gives (ZV_DXC; of the branch when one is given, or of none); without rules the
-- day after the last billing, and a customer never billed at once.
CREATE OR REPLACE FUNCTION ProximoFaturamento(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC, pDatope TIMESTAMP,
                                              pCodfil VARCHAR DEFAULT NULL) RETURNS TIMESTAMP AS $$
DECLARE
    vUltimo DATE := ZV_ULTIMO_FATURAMENTO(pFilcli, pCodcli, pTipccc);
    vDepois DATE;
    vProximo DATE;
BEGIN
    vDepois := COALESCE(vUltimo, COALESCE(pDatope::DATE, DATE '1900-01-02') - 1);
    SELECT MIN(ZV_DIA_REGRA_FATURAMENTO(vDepois, DXC.DIAMES, DXC.DIASEM)) INTO vProximo
      FROM ZV_DXC DXC
     WHERE DXC.FILCLI = pFilcli AND DXC.CODCLI = pCodcli AND COALESCE(DXC.CODCCC, DXC.TIPCCC) = pTipccc
       AND (COALESCE(TRIM(pCodfil), '') = '' OR DXC.CODFIL = pCodfil);
    IF vProximo IS NULL THEN
        vProximo := CASE WHEN vUltimo IS NULL THEN DATE '1900-01-01' ELSE vUltimo + 1 END;
    END IF;
    RETURN vProximo::TIMESTAMP;
END $$ LANGUAGE plpgsql STABLE;

-- The fixed due day of the next billing: the one of the billing-day rule that gives the next
-- billing date, else the limit's; null for none.
CREATE OR REPLACE FUNCTION DIAFIXProximoFaturamento(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC,
                                                    pDiafixLimite NUMERIC, pCodfil VARCHAR DEFAULT NULL)
RETURNS NUMERIC AS $$
DECLARE
    vUltimo DATE := ZV_ULTIMO_FATURAMENTO(pFilcli, pCodcli, pTipccc);
    vDepois DATE;
    vDia NUMERIC;
BEGIN
    vDepois := COALESCE(vUltimo, DATE '1900-01-01');
    SELECT DXC.DIAFIX INTO vDia
      FROM ZV_DXC DXC
     WHERE DXC.FILCLI = pFilcli AND DXC.CODCLI = pCodcli AND COALESCE(DXC.CODCCC, DXC.TIPCCC) = pTipccc
       AND (COALESCE(TRIM(pCodfil), '') = '' OR DXC.CODFIL = pCodfil)
       AND COALESCE(DXC.DIAFIX, 0) BETWEEN 1 AND 31
     ORDER BY ZV_DIA_REGRA_FATURAMENTO(vDepois, DXC.DIAMES, DXC.DIASEM) NULLS LAST, DXC.SEQUEN
     LIMIT 1;
    IF vDia IS NULL AND COALESCE(pDiafixLimite, 0) BETWEEN 1 AND 31 THEN
        vDia := pDiafixLimite;
    END IF;
    RETURN vDia;
END $$ LANGUAGE plpgsql STABLE;

-- Gives the customer's limit of the type a collection address when it has none: the address
-- marked for collection (ENDCOB 'T'), else the first active one, else the first. 1 when an
-- address was given, 0 otherwise.
CREATE OR REPLACE FUNCTION TGR_IncluiLimite(pFilcli VARCHAR, pCodcli VARCHAR, pDummy NUMERIC, pTipccc NUMERIC)
RETURNS NUMERIC AS $$
DECLARE
    vFil VARCHAR;
    vNum NUMERIC;
BEGIN
    SELECT END_.CODFIL, END_.NUMEND INTO vFil, vNum
      FROM ZV_END END_
     WHERE END_.FILCLI = pFilcli AND END_.CODCLI = pCodcli
     ORDER BY CASE WHEN END_.ENDCOB = 'T' THEN 0 ELSE 1 END,
              CASE WHEN COALESCE(END_.SIGNAT, 0) >= 0 THEN 0 ELSE 1 END, END_.CODFIL, END_.NUMEND
     LIMIT 1;
    IF vFil IS NULL THEN
        RETURN 0;
    END IF;
    UPDATE ZV_LIM SET FILCOB = vFil, ENDCOB = vNum
     WHERE FILCLI = pFilcli AND CODCLI = pCodcli AND TIPCCC = pTipccc
       AND (FILCOB IS NULL OR TRIM(FILCOB) = '' OR ENDCOB IS NULL);
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END $$ LANGUAGE plpgsql;

-- Links the entries of the billing to its invoice (FILFAT = the billing branch, SEQFAT = the
-- invoice sale) and writes the invoice's own entry (STATUS 'F', the billed total as a
-- credit). The entries are those of SaldoCCVinculados for the same arguments, up to the key
-- pId. Returns the number of entries linked.
CREATE OR REPLACE FUNCTION FaturaClienteGlobal(pCodfil VARCHAR, pFilcli VARCHAR, pCodcli VARCHAR, pFilusu VARCHAR,
                                               pCodusu VARCHAR, pTipccc NUMERIC, pSeqven VARCHAR, pId VARCHAR,
                                               pCorte TIMESTAMP, pFilial VARCHAR, pFilEnd VARCHAR, pNumEnd NUMERIC,
                                               pMarcados VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vQtd INTEGER;
    vTotal NUMERIC;
    vNota VARCHAR;
BEGIN
    WITH A AS (SELECT CODFIL, SEQUEN, VLRLAN
                 FROM ZV_CCC_A_FATURAR(pFilcli, pCodcli, pTipccc, pFilial, pCorte, pFilEnd, pNumEnd, pMarcados, pId)),
         U AS (UPDATE ZV_CCC CCC SET FILFAT = pCodfil, SEQFAT = pSeqven
                 FROM A WHERE CCC.CODFIL = A.CODFIL AND CCC.SEQUEN = A.SEQUEN
               RETURNING A.VLRLAN)
    SELECT COUNT(*), COALESCE(SUM(VLRLAN), 0) INTO vQtd, vTotal FROM U;
    IF vQtd > 0 THEN
        SELECT NUMNOT INTO vNota FROM ZV_VEN WHERE CODFIL = pCodfil AND SEQUEN = pSeqven;
        INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT, CODVEN, SEQVEN,
                            CHKFAT, ATULIM, NUMDOC, NUMECF, FILUSU, CODUSU)
        VALUES (pCodfil, pFilcli, pCodcli, pTipccc, -vTotal, LOCALTIMESTAMP(0), 'F', pCodfil, pSeqven, pCodfil, pSeqven,
                'T', 'T', SUBSTR('FATURA ' || TRIM(COALESCE(vNota, pSeqven)), 1, 20), '000', pFilusu, pCodusu);
    END IF;
    RETURN vQtd;
END $$ LANGUAGE plpgsql;

-- The COFINS retained on an item value of an invoice for a customer: the configured
-- percentage (ZV_CFG.PERCOF_RET) of the value, in cents, for a company (a document of 14
-- digits); 0 for a person or without a document.
CREATE OR REPLACE FUNCTION RetencaoCofins(pCodfil VARCHAR, pNumdoc VARCHAR, pValor NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN LENGTH(REGEXP_REPLACE(COALESCE(pNumdoc, ''), '[^0-9]', '', 'g')) = 14
                THEN ROUND(COALESCE(pValor, 0) * COALESCE((SELECT MIN(PERCOF_RET) FROM ZV_CFG), 0) / 100, 2)
                ELSE 0 END
$$ LANGUAGE sql STABLE;
