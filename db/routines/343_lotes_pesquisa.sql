-- The subdivisions as the searches read them: code, name and the size of the balance item.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_class WHERE relname = 'td_sub') THEN
        EXECUTE 'CREATE VIEW TD_SUB AS SELECT CODSUB AS CODTAB, NOMEXT AS NOMSUB, CODSAL FROM ZV_SUB';
    END IF;
END $$;
