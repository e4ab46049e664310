-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Municipalities with their postal-code ranges (the register's columns on top of what the
-- NF-e channels and the address search made), the IBGE municipalities by state, and the
-- streets' own key.

-- A municipality row may be deactivated through its sign column.
ALTER TABLE ZV_MUN ADD COLUMN IF NOT EXISTS SIGNAT NUMERIC(2);
CREATE INDEX IF NOT EXISTS IX_ZV_MUN_CEPINI ON ZV_MUN (CEPINI);

-- The state of an IBGE municipality: the first two digits of its code are the state's
-- IBGE number (TD_EST.ESTIBG). Filled by the database when a row comes without it.
ALTER TABLE ZV_IBG ADD COLUMN IF NOT EXISTS SIGEST CHAR(2);
CREATE INDEX IF NOT EXISTS IX_ZV_IBG_SIGEST ON ZV_IBG (SIGEST);
CREATE OR REPLACE FUNCTION ZV_IBG_ESTADO() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.SIGEST IS NULL OR TRIM(NEW.SIGEST) = '' THEN
        SELECT EST.ESTADO INTO NEW.SIGEST
          FROM TD_EST EST
         WHERE EST.ESTIBG = TRUNC(NEW.CODIBG / 100000);
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_IBG_ESTADO ON ZV_IBG;
CREATE TRIGGER TG_ZV_IBG_ESTADO BEFORE INSERT OR UPDATE ON ZV_IBG FOR EACH ROW EXECUTE FUNCTION ZV_IBG_ESTADO();
UPDATE ZV_IBG IBG SET SIGEST = EST.ESTADO
  FROM TD_EST EST
 WHERE IBG.SIGEST IS NULL AND EST.ESTIBG = TRUNC(IBG.CODIBG / 100000);

-- Districts are listed per municipality.
CREATE INDEX IF NOT EXISTS IX_ZV_BAI_CODMUN ON ZV_BAI (CODMUN);

-- Streets: CODTAB is given by the database on insert (the register's insert does not name
-- it) and identifies the row for the register's updates and deletions.
CREATE SEQUENCE IF NOT EXISTS SQLOG;
ALTER TABLE ZV_LOG ADD COLUMN IF NOT EXISTS CODTAB NUMERIC(10);
CREATE OR REPLACE FUNCTION ZV_LOG_CODTAB() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.CODTAB IS NULL THEN
        NEW.CODTAB := nextval('sqlog');
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_LOG_CODTAB ON ZV_LOG;
CREATE TRIGGER TG_ZV_LOG_CODTAB BEFORE INSERT ON ZV_LOG FOR EACH ROW EXECUTE FUNCTION ZV_LOG_CODTAB();
UPDATE ZV_LOG SET CODTAB = nextval('sqlog') WHERE CODTAB IS NULL;
CREATE UNIQUE INDEX IF NOT EXISTS AK_ZV_LOG_CODTAB ON ZV_LOG (CODTAB);
CREATE INDEX IF NOT EXISTS IX_ZV_LOG_CODBAI ON ZV_LOG (CODBAI);

-- District codes: the register asks PROXIMOCODIGO('ZV_BAI', branch), which keeps one counter
-- row per branch, while CODBAI is the key of the whole table. Every branch's ZV_BAI counter
-- takes its next number from the one sequence SQBAI (also the first number of a branch that
-- never had a counter, e.g. one created later), and SQBAI is kept past every code stored by
-- any other way (loaded, typed, changed), so the number handed out is never a code taken.
CREATE SEQUENCE IF NOT EXISTS SQBAI;
SELECT setval('sqbai', M.ULTIMO::BIGINT)
  FROM (SELECT MAX(TRIM(CODBAI)::NUMERIC) AS ULTIMO FROM ZV_BAI WHERE TRIM(CODBAI) ~ '^[0-9]{1,18}$') M
 WHERE M.ULTIMO >= (SELECT last_value FROM SQBAI);

CREATE OR REPLACE FUNCTION ZV_PXC_BAIRRO() RETURNS TRIGGER AS $$
BEGIN
    -- PROXIMOCODIGO inserts first and updates on conflict: when the counter exists, the
    -- update draws the number (one number per call).
    IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM ZV_PXC
                                     WHERE NOMTAB = NEW.NOMTAB AND CHAVE = NEW.CHAVE AND SERIE = NEW.SERIE) THEN
        RETURN NEW;
    END IF;
    NEW.ULTCOD := nextval('sqbai');
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_PXC_BAIRRO ON ZV_PXC;
CREATE TRIGGER TG_ZV_PXC_BAIRRO BEFORE INSERT OR UPDATE OF ULTCOD ON ZV_PXC
    FOR EACH ROW WHEN (NEW.NOMTAB = 'ZV_BAI') EXECUTE FUNCTION ZV_PXC_BAIRRO();

-- Codes stored without the counter move SQBAI past them (only the rows of the statement
-- are read).
CREATE OR REPLACE FUNCTION ZV_BAI_ALCANCA_CODIGOS() RETURNS TRIGGER AS $$
DECLARE
    vUltimo NUMERIC;
BEGIN
    SELECT MAX(TRIM(CODBAI)::NUMERIC) INTO vUltimo FROM NOVOS WHERE TRIM(CODBAI) ~ '^[0-9]{1,18}$';
    IF vUltimo >= (SELECT last_value FROM SQBAI) THEN
        PERFORM setval('sqbai', vUltimo::BIGINT);
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_BAI_CODIGOS ON ZV_BAI;
CREATE TRIGGER TG_ZV_BAI_CODIGOS AFTER INSERT ON ZV_BAI REFERENCING NEW TABLE AS NOVOS
    FOR EACH STATEMENT EXECUTE FUNCTION ZV_BAI_ALCANCA_CODIGOS();
DROP TRIGGER IF EXISTS TG_ZV_BAI_CODIGOS_ALT ON ZV_BAI;
CREATE TRIGGER TG_ZV_BAI_CODIGOS_ALT AFTER UPDATE ON ZV_BAI REFERENCING NEW TABLE AS NOVOS
    FOR EACH STATEMENT EXECUTE FUNCTION ZV_BAI_ALCANCA_CODIGOS();
