-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The session's row of the access register (ZV_UID), by the server session that writes.
CREATE OR REPLACE FUNCTION ZV_UID_SESSAO() RETURNS NUMERIC AS $$
    SELECT MAX(CODUID) FROM ZV_UID WHERE SESSION_ID = USERENV('SESSIONID') AND TERMIN = 'F'
$$ LANGUAGE sql STABLE;

-- The text of a change-log line: what was included or deleted, or each changed column as
-- "COLUMN: old -> new" on its own line; empty when nothing changed.
CREATE OR REPLACE FUNCTION ZV_TEXTO_ALTERACAO(pOperacao TEXT, pNovo JSONB, pVelho JSONB, pRegistro TEXT) RETURNS TEXT AS $$
DECLARE
    vMsg TEXT := '';
    vCampo TEXT;
BEGIN
    IF pOperacao = 'INSERT' THEN
        RETURN pRegistro || ' incluído';
    ELSIF pOperacao = 'DELETE' THEN
        RETURN pRegistro || ' excluído';
    END IF;
    FOR vCampo IN SELECT jsonb_object_keys(pNovo) ORDER BY 1 LOOP
        IF pNovo -> vCampo IS DISTINCT FROM pVelho -> vCampo THEN
            vMsg := vMsg || upper(vCampo) || ': ' || COALESCE(pVelho ->> vCampo, '') || ' -> '
                    || COALESCE(pNovo ->> vCampo, '') || E'\r\n';
        END IF;
    END LOOP;
    RETURN vMsg;
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The user saving: the ZV_USU row of the session's database login (a user's login is its
-- nickname APEUSU, matched regardless of case), so that no client can log a change under
-- another user. Only a login without a row of its own (the schema owner) falls back on what
-- the program tells for the transaction (set_config 'zv.usuario': branch in the first 3
-- characters, code after them). 1 gives the branch, 2 the code; NULL when neither is known.
CREATE OR REPLACE FUNCTION ZV_USUARIO_ALTERACAO(pParte INTEGER) RETURNS VARCHAR AS $$
DECLARE
    vFilial VARCHAR;
    vCodigo VARCHAR;
    vInformado TEXT;
BEGIN
    SELECT FILUSU, CODUSU INTO vFilial, vCodigo
      FROM ZV_USU
     WHERE UPPER(TRIM(APEUSU)) = UPPER(session_user)
     ORDER BY FILUSU, CODUSU
     LIMIT 1;
    IF NOT FOUND THEN
        vInformado := NULLIF(current_setting('zv.usuario', true), '');
        IF vInformado IS NULL THEN
            RETURN NULL;
        END IF;
        vFilial := SUBSTR(vInformado, 1, 3);
        vCodigo := SUBSTR(vInformado, 4);
    END IF;
    RETURN CASE WHEN pParte = 1 THEN vFilial ELSE vCodigo END;
END $$ LANGUAGE plpgsql STABLE;

-- Change log of contracts, with the user of the contract and the session's access row.
CREATE OR REPLACE FUNCTION TG_ZV_CTT_LOG() RETURNS TRIGGER AS $$
DECLARE
    vRow ZV_CTT%ROWTYPE;
    vMsg TEXT;
BEGIN
    vRow := CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    vMsg := ZV_TEXTO_ALTERACAO(TG_OP, CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END,
                               CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END, 'Contrato');
    IF vMsg <> '' THEN
        INSERT INTO TL_CTT (CODFIL, SEQUEN, DATALT, FILUSU, CODUSU, MSGLOG, CODUID)
        VALUES (vRow.CODFIL, vRow.SEQUEN, clock_timestamp(), COALESCE(ZV_USUARIO_ALTERACAO(1), vRow.FILUSU),
                COALESCE(ZV_USUARIO_ALTERACAO(2), vRow.CODUSU), vMsg, ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTT_LOG ON ZV_CTT;
CREATE TRIGGER TG_ZV_CTT_LOG AFTER INSERT OR UPDATE OR DELETE ON ZV_CTT FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTT_LOG();

-- Change log of equipment (ZV_EQP has no user column) with the session's access row.
CREATE OR REPLACE FUNCTION TG_ZV_EQP_LOG() RETURNS TRIGGER AS $$
DECLARE
    vRow ZV_EQP%ROWTYPE;
    vMsg TEXT;
BEGIN
    vRow := CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    vMsg := ZV_TEXTO_ALTERACAO(TG_OP, CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END,
                               CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END, 'Equipamento');
    IF vMsg <> '' THEN
        INSERT INTO TL_EQP (FILEQP, SEQEQP, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        VALUES (vRow.CODFIL, vRow.SEQUEN, clock_timestamp(), ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), vMsg,
                ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_EQP_LOG ON ZV_EQP;
CREATE TRIGGER TG_ZV_EQP_LOG AFTER INSERT OR UPDATE OR DELETE ON ZV_EQP FOR EACH ROW EXECUTE FUNCTION TG_ZV_EQP_LOG();

-- Months given by a NUMERIC column (the billing period times a count): orafce's ADD_MONTHS
-- takes an integer, the Oracle one any number.
CREATE OR REPLACE FUNCTION ADD_MONTHS(pData DATE, pMeses NUMERIC) RETURNS DATE AS $$
    SELECT oracle.add_months(pData, CAST(TRUNC(pMeses) AS INTEGER))
$$ LANGUAGE sql IMMUTABLE;
