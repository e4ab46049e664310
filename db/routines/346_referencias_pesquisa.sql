-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The divisions as the searches read them: code and name (the subdivisions' TD_SUB is
-- made the same way).
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_class WHERE relname = 'td_div') THEN
        EXECUTE 'CREATE VIEW TD_DIV AS SELECT CODDIV AS CODTAB, NOMEXT AS NOMDIV FROM ZV_DIV';
    END IF;
END $$;
