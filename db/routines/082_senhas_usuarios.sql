-- Whether a password typed for a user is that user's, without handing the digest to the
-- caller: 'S' or 'N'. The digest of the program's password, or, for a user who still has only
-- the older pair, the pair.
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
    RETURN CASE WHEN vSenha1 IS NOT NULL AND vSenha1 = pSenha1 AND vSenha2 = pSenha2 THEN 'S' ELSE 'N' END;
END;
$$ LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
