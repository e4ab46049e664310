RESET ROLE;
-- What the roles of the permission script may do in the schema. The basic role, which every
-- user of the program holds, reads every table and view and writes the business tables; it
-- does not write the users, their roles and the configuration (whose columns hold statements
-- the program runs: SQL_CUSREP, the export commands' SQLOUT), and it never reads the password
-- digests. Writing those tables takes the roles (or the table rights) of the permissions that
-- allow it: users and their roles (4, 236), the configuration (42). The change logs of prices,
-- grade items and products are written by the database alone (routines/983): users read them;
-- so is the receivables ledger ZV_RZR (routines/905).
DO $$
DECLARE
    t RECORD;
    vColunas TEXT;
BEGIN
    FOR t IN SELECT c.relname, c.relkind
               FROM pg_class c
               JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm') LOOP
        IF t.relname = 'zv_usu' THEN
            SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) INTO vColunas
              FROM pg_attribute
             WHERE attrelid = 'zv_usu'::regclass AND attnum > 0 AND NOT attisdropped
               AND attname NOT IN ('csenha', 'senha1', 'senha2');
            EXECUTE format('GRANT SELECT (%s) ON %I TO zelvar_basico', vColunas, t.relname);
        ELSE
            EXECUTE format('GRANT SELECT ON %I TO zelvar_basico', t.relname);
        END IF;
        IF t.relkind IN ('r', 'p') AND t.relname NOT IN ('zv_usu', 'zv_pap', 'zv_papxusu', 'zv_cfg', 'zv_out',
                                                              'tl_pre', 'tl_gra', 'tl_pro', 'zv_rzr') THEN
            EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %I TO zelvar_basico', t.relname);
        END IF;
    END LOOP;
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO zelvar_basico', current_schema());
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA oracle TO zelvar_basico');
END
$$;
GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_CFG, ZV_OUT TO zelvar_usuario_config;
GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_PAP, ZV_PAPXUSU TO zelvar_papeis;
