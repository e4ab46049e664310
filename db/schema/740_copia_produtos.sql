-- Division and subdivision items, and the links that the copy of a product or of its
-- grade items follows.

-- A new division (subdivision) item gets a code unique over all divisions (subdivisions)
-- when it comes without one: grade items name an item by its code alone.
CREATE SEQUENCE IF NOT EXISTS SEQ_ZV_DIV_CODITE;
CREATE SEQUENCE IF NOT EXISTS SEQ_ZV_SUB_CODITE;

-- The code comes from the table's sequence (named as the trigger's argument), passing over
-- codes already taken (items typed with codes of their own).
CREATE OR REPLACE FUNCTION ZV_CODITE_LIVRE() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    vCodigo VARCHAR;
    vOcupado BOOLEAN;
BEGIN
    IF NEW.CODITE IS NULL OR trim(NEW.CODITE) = '' THEN
        LOOP
            vCodigo := nextval(TG_ARGV[0])::text;
            EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE CODITE = $1)', TG_TABLE_NAME) INTO vOcupado USING vCodigo;
            EXIT WHEN NOT vOcupado;
        END LOOP;
        NEW.CODITE := vCodigo;
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS TG_ZV_DIV_CODITE ON ZV_DIV;
CREATE TRIGGER TG_ZV_DIV_CODITE BEFORE INSERT ON ZV_DIV FOR EACH ROW EXECUTE FUNCTION ZV_CODITE_LIVRE('seq_zv_div_codite');
DROP TRIGGER IF EXISTS TG_ZV_SUB_CODITE ON ZV_SUB;
CREATE TRIGGER TG_ZV_SUB_CODITE BEFORE INSERT ON ZV_SUB FOR EACH ROW EXECUTE FUNCTION ZV_CODITE_LIVRE('seq_zv_sub_codite');

-- Every column of a table or view, as Oracle's dictionary view lists them: owner and names in
-- upper case, as the code that reads the catalogue compares them. The owner is the table's
-- schema, as on Oracle where a schema is its user: the application's schema is named after the
-- role that owns it (QUALDONO()), and a table of the same name in another schema (a backup
-- copy) belongs to that other owner. DATA_TYPE is PostgreSQL's own type name in upper case (BPCHAR, VARCHAR,
-- NUMERIC, TIMESTAMP...).
DROP VIEW IF EXISTS ALL_TAB_COLUMNS;
CREATE VIEW ALL_TAB_COLUMNS AS
    SELECT upper(nsp.nspname)::varchar AS OWNER, upper(cla.relname)::varchar AS TABLE_NAME,
           upper(att.attname)::varchar AS COLUMN_NAME, att.attnum::numeric AS COLUMN_ID,
           upper(typ.typname)::varchar AS DATA_TYPE,
           CASE WHEN att.atttypmod > 4 AND typ.typname IN ('bpchar', 'varchar', 'char') THEN att.atttypmod - 4
                ELSE att.attlen END::numeric AS DATA_LENGTH,
           CASE WHEN typ.typname = 'numeric' AND att.atttypmod > 4 THEN ((att.atttypmod - 4) >> 16) & 65535
                END::numeric AS DATA_PRECISION,
           CASE WHEN typ.typname = 'numeric' AND att.atttypmod > 4 THEN (att.atttypmod - 4) & 65535
                END::numeric AS DATA_SCALE,
           CASE WHEN att.attnotnull THEN 'N' ELSE 'Y' END::varchar AS NULLABLE
      FROM pg_attribute att
      JOIN pg_class cla ON cla.oid = att.attrelid
      JOIN pg_namespace nsp ON nsp.oid = cla.relnamespace
      JOIN pg_type typ ON typ.oid = att.atttypid
     WHERE att.attnum > 0 AND NOT att.attisdropped
       AND cla.relkind IN ('r', 'p', 'v', 'm')
       AND nsp.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast');
