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

-- COD_TITCTA(branch, sequence): the title of the account, whatever its kind (the
-- synthetic row first); the three-argument form gives the title of one kind.
CREATE OR REPLACE FUNCTION COD_TITCTA(pCodFil VARCHAR, pSequen NUMERIC) RETURNS VARCHAR AS $$
    SELECT trim(TITCTA) FROM ZV_CTA WHERE CODFIL = pCodFil AND SEQUEN = pSequen ORDER BY TIPCTA DESC LIMIT 1
$$ LANGUAGE sql STABLE;

-- Suppliers with the columns the purchase register reads of the partner row: whether the
-- partner updates costs, passes values through and is in the Simples Nacional.
CREATE OR REPLACE VIEW TV_FOR AS
SELECT PAR.*, CLI.ATUCUS, CLI.REPASE, CLI.SIMPLE
  FROM TV_PAR PAR
 INNER JOIN ZV_CLI CLI ON CLI.FILCLI = PAR.FILCLI AND CLI.CODCLI = PAR.CODCLI
 WHERE EXISTS (SELECT 1 FROM ZV_REL REL WHERE REL.FILPAR = PAR.FILCLI AND REL.CODPAR = PAR.CODCLI AND REL.TIPPAR = 'F');
