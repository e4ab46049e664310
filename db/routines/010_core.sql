-- Routines the program calls by name inside its SQL text.

-- The server's date and time (whole seconds).
CREATE OR REPLACE FUNCTION AGORA() RETURNS TIMESTAMP(0) AS $$
    SELECT LOCALTIMESTAMP(0)
$$ LANGUAGE sql STABLE;

-- A date moved by whole days.
CREATE OR REPLACE FUNCTION ADD_DAY(pData TIMESTAMP, pDias NUMERIC) RETURNS TIMESTAMP(0) AS $$
    SELECT (pData + make_interval(days => pDias::int))::timestamp(0)
$$ LANGUAGE sql IMMUTABLE;

-- The schema owner (the role that owns the application's tables) and its tablespaces.
CREATE OR REPLACE FUNCTION QUALDONO() RETURNS VARCHAR AS $$
    SELECT upper(pg_get_userbyid(nspowner))::varchar FROM pg_namespace WHERE nspname = 'zelvar'
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION LOCALDADO() RETURNS VARCHAR AS $$
    SELECT 'pg_default'::varchar
$$ LANGUAGE sql IMMUTABLE;

CREATE OR REPLACE FUNCTION LOCALINDICE() RETURNS VARCHAR AS $$
    SELECT 'pg_default'::varchar
$$ LANGUAGE sql IMMUTABLE;

-- The next free code of a table per key (branch) and series. The counter row is locked
-- by the upsert, so two sessions never receive the same code.
CREATE OR REPLACE FUNCTION PROXIMOCODIGO(pTabela VARCHAR, pChave VARCHAR, pSerie VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vCodigo NUMERIC;
BEGIN
    INSERT INTO ZV_PXC (NOMTAB, CHAVE, SERIE, ULTCOD)
         VALUES (upper(pTabela), coalesce(pChave, ' '), coalesce(nullif(pSerie, ''), ' '), 1)
    ON CONFLICT (NOMTAB, CHAVE, SERIE) DO UPDATE SET ULTCOD = ZV_PXC.ULTCOD + 1
    RETURNING ULTCOD INTO vCodigo;
    RETURN vCodigo;
END
$$ LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;

CREATE OR REPLACE FUNCTION PROXIMOCODIGO(pTabela VARCHAR, pChave VARCHAR) RETURNS NUMERIC AS $$
    SELECT PROXIMOCODIGO(pTabela, pChave, ' ')
$$ LANGUAGE sql VOLATILE;

-- The user's permission string composed with the permissions of the user's roles ('S'
-- wherever the user or any role grants); with a third argument 'T' only what the roles grant.
CREATE OR REPLACE FUNCTION PERMISSOESUSUARIO(pFilUsu VARCHAR, pCodUsu VARCHAR, pTipo VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vResultado CHAR(1)[];
    vTexto VARCHAR;
    i INTEGER;
BEGIN
    vResultado := array_fill('N'::char(1), ARRAY[1000]);
    IF coalesce(pTipo, ' ') <> 'T' THEN
        SELECT PERMIS INTO vTexto FROM ZV_USU WHERE FILUSU = pFilUsu AND CODUSU = pCodUsu;
        FOR i IN 1 .. least(length(coalesce(vTexto, '')), 1000) LOOP
            IF substr(vTexto, i, 1) = 'S' THEN vResultado[i] := 'S'; END IF;
        END LOOP;
    END IF;
    FOR vTexto IN
        SELECT PAP.PERMIS FROM ZV_PAPXUSU PXU
          JOIN ZV_PAP PAP ON PAP.CODFIL = PXU.FILPAP AND PAP.SEQUEN = PXU.SEQPAP
         WHERE PXU.FILUSU = pFilUsu AND PXU.CODUSU = pCodUsu
    LOOP
        FOR i IN 1 .. least(length(coalesce(vTexto, '')), 1000) LOOP
            IF substr(vTexto, i, 1) = 'S' THEN vResultado[i] := 'S'; END IF;
        END LOOP;
    END LOOP;
    RETURN array_to_string(vResultado, '');
END
$$ LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;

CREATE OR REPLACE FUNCTION PERMISSOESUSUARIO(pFilUsu VARCHAR, pCodUsu VARCHAR) RETURNS VARCHAR AS $$
    SELECT PERMISSOESUSUARIO(pFilUsu, pCodUsu, ' ')
$$ LANGUAGE sql STABLE;

-- GTIN check digit over the digits given (weights 3 and 1 from the right).
CREATE OR REPLACE FUNCTION DIGITOGTIN(pCodigo VARCHAR) RETURNS CHAR(1) AS $$
DECLARE
    vSoma INTEGER := 0;
    vPeso INTEGER := 3;
    i INTEGER;
BEGIN
    IF pCodigo IS NULL OR pCodigo !~ '^[0-9]+$' THEN
        RETURN NULL;
    END IF;
    FOR i IN REVERSE length(pCodigo) .. 1 LOOP
        vSoma := vSoma + substr(pCodigo, i, 1)::int * vPeso;
        vPeso := 4 - vPeso;
    END LOOP;
    RETURN ((10 - vSoma % 10) % 10)::text;
END
$$ LANGUAGE plpgsql IMMUTABLE;

-- The seven (EAN-8) or twelve (EAN-13) characters given followed by the check digit.
CREATE OR REPLACE FUNCTION EAN8(pCodigo VARCHAR) RETURNS VARCHAR AS $$
    SELECT substr(pCodigo, 1, 7) || DIGITOGTIN(substr(pCodigo, 1, 7))
$$ LANGUAGE sql IMMUTABLE;

CREATE OR REPLACE FUNCTION EAN(pCodigo VARCHAR) RETURNS VARCHAR AS $$
    SELECT substr(pCodigo, 1, 12) || DIGITOGTIN(substr(pCodigo, 1, 12))
$$ LANGUAGE sql IMMUTABLE;

-- Switch the (user) triggers of a table on or off.
CREATE OR REPLACE FUNCTION ENABLETRIGGERS(pTabela VARCHAR) RETURNS VOID AS $$
BEGIN
    EXECUTE format('ALTER TABLE %I ENABLE TRIGGER USER', lower(pTabela));
END
$$ LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;

CREATE OR REPLACE FUNCTION DISABLETRIGGERS(pTabela VARCHAR) RETURNS VOID AS $$
BEGIN
    EXECUTE format('ALTER TABLE %I DISABLE TRIGGER USER', lower(pTabela));
END
$$ LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;

-- Business routines whose bodies come with the tables they read (stock, costs, titles).
-- Until then they answer zero / do nothing, with the signatures the callers use.
CREATE OR REPLACE FUNCTION SALDOKIT(pData TIMESTAMP, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor VARCHAR,
                                    pCodTam VARCHAR, pCodFil VARCHAR, pCodMul VARCHAR) RETURNS NUMERIC AS $$
    SELECT 0::numeric
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION CustoMedio(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor VARCHAR,
                                      pCodTam VARCHAR, pTipo NUMERIC, pData TIMESTAMP) RETURNS NUMERIC AS $$
    SELECT 0::numeric
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION CalcPag(pMoeda VARCHAR, pValor NUMERIC, pVencimento TIMESTAMP, pTaxaJuros NUMERIC,
                                   pIncidencia VARCHAR, pPeriodoJuros VARCHAR, pTaxaMulta NUMERIC,
                                   pPeriodoMulta NUMERIC, pPagamento TIMESTAMP, pFlag VARCHAR) RETURNS NUMERIC AS $$
    SELECT pValor
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION MtoM(pMoedaDe VARCHAR, pMoedaPara VARCHAR, pData TIMESTAMP, pValor NUMERIC) RETURNS NUMERIC AS $$
    SELECT pValor
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION PROCESSATITULOS() RETURNS VOID AS $$
BEGIN
END
$$ LANGUAGE plpgsql VOLATILE;
