RESET ROLE;
-- Routines that run with their owner's rights (SECURITY DEFINER) answer only to the program's
-- users: PUBLIC, any login of the server, executes none of them. Every user of the program
-- holds the basic role, which may run the schema's own; the trigger switches stay the schema
-- owner's, and those of the extensions (which the program does not call) nobody else's.
-- ./test refuses a database where PUBLIC may still run one.
DO $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT p.oid::regprocedure AS rotina, lower(p.proname) AS nome, n.nspname AS esquema
               FROM pg_proc p
               JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE p.prosecdef AND n.nspname NOT IN ('pg_catalog', 'information_schema') LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', r.rotina);
        IF r.esquema = current_schema() AND r.nome NOT IN ('enabletriggers', 'disabletriggers') THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO zelvar_basico', r.rotina);
        END IF;
    END LOOP;
END
$$;
