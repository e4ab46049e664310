-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The change log of current-account entries (TL_CCC): when an entry's customer or account
-- type changes, one line with the user of the connection (ZV_USUARIO_ALTERACAO), the
-- customer before and after (only when it changed), the type before and after (only when
-- it changed), a message naming both, and the session's access-register row. Written with
-- the owner's rights: the users change entries, the log is the database's.
CREATE OR REPLACE FUNCTION ZV_CCC_TEXTO_CLIENTE(pFilial VARCHAR, pCodigo VARCHAR) RETURNS TEXT AS $$
    SELECT COALESCE(pFilial, '') || '/' || COALESCE(TRIM(pCodigo), '') || '-'
           || COALESCE((SELECT MIN(NOMCLI) FROM ZV_CLI WHERE FILCLI = pFilial AND CODCLI = pCodigo), '')
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION ZV_CCC_TEXTO_TIPO(pTipo NUMERIC) RETURNS TEXT AS $$
    SELECT COALESCE((SELECT MIN(DESCCC) FROM TD_CCC WHERE CODTAB = pTipo), COALESCE(pTipo::TEXT, ''))
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION TG_ZV_CCC_LOG() RETURNS TRIGGER AS $$
DECLARE
    vCliente BOOLEAN := (NEW.FILCLI, NEW.CODCLI) IS DISTINCT FROM (OLD.FILCLI, OLD.CODCLI);
    vTipo BOOLEAN := NEW.TIPCCC IS DISTINCT FROM OLD.TIPCCC;
    vMsg TEXT := '';
BEGIN
    IF NOT vCliente AND NOT vTipo THEN
        RETURN NULL;
    END IF;
    IF vCliente THEN
        vMsg := 'Cliente - De: ' || ZV_CCC_TEXTO_CLIENTE(OLD.FILCLI, OLD.CODCLI) || ' para '
                || ZV_CCC_TEXTO_CLIENTE(NEW.FILCLI, NEW.CODCLI);
    END IF;
    IF vTipo THEN
        vMsg := vMsg || CASE WHEN vMsg <> '' THEN E'\r\n' ELSE '' END || 'Tipo - De: '
                || ZV_CCC_TEXTO_TIPO(OLD.TIPCCC) || ' para ' || ZV_CCC_TEXTO_TIPO(NEW.TIPCCC);
    END IF;
    INSERT INTO TL_CCC (FILCCC, SEQCCC, FILUSU, CODUSU, DATOPE, FILCLI_DE, CODCLI_DE, FILCLI_PARA, CODCLI_PARA,
                        TIPCCC_DE, TIPCCC_PARA, MSGLOG, CODUID)
    VALUES (NEW.CODFIL, NEW.SEQUEN, ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2),
            date_trunc('second', clock_timestamp())::timestamp(0),
            CASE WHEN vCliente THEN OLD.FILCLI END, CASE WHEN vCliente THEN OLD.CODCLI END,
            CASE WHEN vCliente THEN NEW.FILCLI END, CASE WHEN vCliente THEN NEW.CODCLI END,
            CASE WHEN vTipo THEN OLD.TIPCCC END, CASE WHEN vTipo THEN NEW.TIPCCC END,
            vMsg, ZV_UID_SESSAO());
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_CCC_LOG ON ZV_CCC;
CREATE TRIGGER TG_ZV_CCC_LOG AFTER UPDATE OF FILCLI, CODCLI, TIPCCC ON ZV_CCC
    FOR EACH ROW EXECUTE FUNCTION TG_ZV_CCC_LOG();
