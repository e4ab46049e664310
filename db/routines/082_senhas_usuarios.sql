-- Whether a password typed for a user is that user's, without handing the digest to the
-- caller: 'S' when it is; 'N' when it is not the digest of the program's password; 'A' when the
-- user still has only the older pair (or no password) and the pair does not match.
CREATE OR REPLACE FUNCTION CONFERE_SENHA_USUARIO(pApeUsu VARCHAR, pDigesto VARCHAR, pSenha1 VARCHAR, pSenha2 VARCHAR)
RETURNS CHAR(1) AS $$
DECLARE
    vCSenha VARCHAR;
    vSenha1 VARCHAR;
    vSenha2 VARCHAR;
BEGIN
    SELECT TRIM(CSENHA), SENHA1, SENHA2 INTO vCSenha, vSenha1, vSenha2 FROM ZV_USU WHERE APEUSU = pApeUsu;
    IF NOT FOUND THEN
        RETURN 'N';
    END IF;
    IF COALESCE(vCSenha, '') <> '' THEN
        RETURN CASE WHEN upper(vCSenha) = upper(COALESCE(pDigesto, '')) THEN 'S' ELSE 'N' END;
    END IF;
    RETURN CASE WHEN COALESCE(pSenha1, '') <> '' AND vSenha1 = pSenha1 AND vSenha2 = pSenha2 THEN 'S' ELSE 'A' END;
END;
$$ LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;

-- Writes a user's program password (its digest) and validity, as a password change does: the
-- older pair is cleared, the validity is today plus the configured days (none where passwords
-- do not expire) and a password typed again unchanged keeps the validity it had. A login may
-- write only its own row, unless it may change the users register itself.
CREATE OR REPLACE FUNCTION GRAVA_SENHA_USUARIO(pApeUsu VARCHAR, pDigesto VARCHAR)
RETURNS CHAR(1) AS $$
DECLARE
    vExpira  NUMERIC;
    vCSenha  VARCHAR;
    vValSen  TIMESTAMP;
    vNova    TIMESTAMP;
BEGIN
    IF upper(pApeUsu) <> upper(session_user::text)
       AND NOT has_table_privilege(session_user, 'zelvar.zv_usu', 'UPDATE') THEN
        RAISE EXCEPTION 'Usuário % não pode alterar a senha de %', session_user, pApeUsu
            USING ERRCODE = '42501';
    END IF;
    SELECT EXPIRAR_SENHA INTO vExpira FROM ZV_CFG LIMIT 1;
    SELECT TRIM(CSENHA), VALSEN INTO vCSenha, vValSen FROM ZV_USU WHERE APEUSU = pApeUsu;
    IF NOT FOUND THEN
        RETURN 'N';
    END IF;
    IF vExpira IS NULL THEN
        vNova := NULL;
    ELSIF COALESCE(vCSenha, '') <> COALESCE(pDigesto, '') OR vValSen IS NULL THEN
        vNova := date_trunc('day', localtimestamp) + make_interval(days => vExpira::int);
    ELSE
        vNova := date_trunc('day', vValSen);
    END IF;
    UPDATE ZV_USU SET SENHA1 = NULL, SENHA2 = NULL, CSENHA = pDigesto, VALSEN = vNova WHERE APEUSU = pApeUsu;
    RETURN 'S';
END;
$$ LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
