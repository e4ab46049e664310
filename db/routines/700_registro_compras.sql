-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- CFOPGeradorCredito(CFOP code): 'T' when entries under that CFOP give ICMS credit, else
-- 'F'. The CFOP row's GERCRE decides when it is filled; otherwise the purchases for resale,
-- for industrialisation and under tax substitution of the state and from other states
-- (1101, 1102, 1401, 1403, 2101, 2102, 2401, 2403) give credit. An unknown CFOP gives 'F'.
CREATE OR REPLACE FUNCTION CFOPGeradorCredito(pCfop VARCHAR) RETURNS VARCHAR AS $$
    SELECT COALESCE(
             (SELECT NULLIF(btrim(CFO.GERCRE), '') FROM TD_CFO CFO
               WHERE btrim(CFO.CODCFO) = btrim(replace(pCfop, '.', '')) LIMIT 1),
             CASE WHEN btrim(replace(COALESCE(pCfop, ''), '.', '')) IN
                       ('1101', '1102', '1401', '1403', '2101', '2102', '2401', '2403')
                  THEN 'T' ELSE 'F' END)::VARCHAR;
$$ LANGUAGE sql STABLE;
CREATE OR REPLACE FUNCTION CFOPGeradorCredito(pCfop NUMERIC) RETURNS VARCHAR AS $$
    SELECT CFOPGeradorCredito(pCfop::VARCHAR);
$$ LANGUAGE sql STABLE;

-- COD_TITCTA(branch, sequence): the account as the lists show it, its code (CODIGO_CONTA, made
-- later with the chart) followed by " - " and its title; null when the account does not exist.
-- A number given as a number is right-aligned as the key stores it.
CREATE OR REPLACE FUNCTION COD_TITCTA(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vTitulo VARCHAR;
BEGIN
    SELECT trim(TITCTA) INTO vTitulo FROM ZV_CTA WHERE CODFIL = pCodFil AND SEQUEN = lpad(trim(pSequen), 10);
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CODIGO_CONTA(pCodFil, lpad(trim(pSequen), 10), 'X') || ' - ' || COALESCE(vTitulo, '');
END $$ LANGUAGE plpgsql STABLE;
CREATE OR REPLACE FUNCTION COD_TITCTA(pCodFil VARCHAR, pSequen NUMERIC) RETURNS VARCHAR AS $$
    SELECT COD_TITCTA(pCodFil, pSequen::VARCHAR)
$$ LANGUAGE sql STABLE;

-- Suppliers with the columns the purchase register reads of the partner row: whether the
-- partner updates costs, passes values through and is in the Simples Nacional.
CREATE OR REPLACE VIEW TV_FOR AS
SELECT PAR.*, CLI.ATUCUS, CLI.REPASE, CLI.SIMPLE
  FROM TV_PAR PAR
 INNER JOIN ZV_CLI CLI ON CLI.FILCLI = PAR.FILCLI AND CLI.CODCLI = PAR.CODCLI
 WHERE EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = PAR.FILCLI AND REL.CODPAR = PAR.CODCLI AND REL.TIPPAR = 'F');
