-- Paying payables: the payment documents as the windows read them and the balance of a partner's linked current accounts.
SET client_encoding = 'UTF8';

DROP VIEW IF EXISTS TV_DPG;
CREATE VIEW TV_DPG AS
SELECT DOP.* FROM ZV_DOP DOP;

-- CALCPAGATU (both forms) is in 600_historico_parceiro.sql.

-- Balance of a partner's current account of a type together with the accounts of the partners
-- linked to it ("Vinculado a": ZV_CLI.FILVIN/CODVIN naming the principal), followed through
-- the links. A chain of links that comes back to a partner already counted is an
-- inconsistency of the register: it raises "infinite recursion detected".
CREATE OR REPLACE FUNCTION ZV_SALDO_CC_VINCULOS(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC, pCodfil VARCHAR,
                                                pVistos TEXT[]) RETURNS NUMERIC AS $$
DECLARE
    vChave TEXT := pFilcli || '/' || pCodcli;
    vSaldo NUMERIC;
    vVinc RECORD;
BEGIN
    IF vChave = ANY (pVistos) THEN
        RAISE EXCEPTION 'infinite recursion detected in the links of partner %', vChave;
    END IF;
    vSaldo := SaldoCCVinculados(pFilcli, pCodcli, pTipccc, pCodfil, TIMESTAMP '9999-12-31', NULL, NULL, NULL);
    FOR vVinc IN SELECT CLI.FILCLI, CLI.CODCLI FROM ZV_CLI CLI
                  WHERE CLI.FILVIN = pFilcli AND CLI.CODVIN = pCodcli
                    AND NOT (CLI.FILCLI = pFilcli AND CLI.CODCLI = pCodcli) LOOP
        vSaldo := vSaldo + ZV_SALDO_CC_VINCULOS(vVinc.FILCLI, vVinc.CODCLI, pTipccc, pCodfil, pVistos || vChave);
    END LOOP;
    RETURN vSaldo;
END $$ LANGUAGE plpgsql STABLE;

CREATE OR REPLACE FUNCTION SaldoCCVinculados(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC, pCodfil VARCHAR)
RETURNS NUMERIC AS $$
    SELECT ZV_SALDO_CC_VINCULOS(pFilcli, pCodcli, pTipccc, pCodfil, ARRAY[]::TEXT[])
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION SaldoCCVinculados(pFilcli VARCHAR, pCodcli VARCHAR, pTipccc NUMERIC)
RETURNS NUMERIC AS $$
    SELECT ZV_SALDO_CC_VINCULOS(pFilcli, pCodcli, pTipccc, NULL, ARRAY[]::TEXT[])
$$ LANGUAGE sql STABLE;
