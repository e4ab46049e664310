-- More of Oracle's dictionary views over PostgreSQL's catalogue, as ALL_TAB_COLUMNS gives
-- them: OWNER is the schema in upper case (QUALDONO(), ZV_IDF.USUADM); names of tables,
-- columns, constraints and views in upper case too, as CAPSLOCK gives a name. Constraint
-- names are unique per schema here, as Oracle's are per owner.

-- Keys and checks. CONSTRAINT_TYPE is Oracle's letter: 'P' primary key, 'R' foreign key
-- (R_CONSTRAINT_NAME the referenced key), 'U' unique, 'C' check.
CREATE OR REPLACE VIEW ALL_CONSTRAINTS AS
    SELECT upper(nsp.nspname)::varchar AS OWNER, upper(con.conname)::varchar AS CONSTRAINT_NAME,
           CASE con.contype WHEN 'p' THEN 'P' WHEN 'f' THEN 'R' WHEN 'u' THEN 'U' ELSE 'C' END::varchar AS CONSTRAINT_TYPE,
           upper(cla.relname)::varchar AS TABLE_NAME,
           CASE WHEN con.contype = 'f' THEN upper(rnsp.nspname) END::varchar AS R_OWNER,
           upper(ref.conname)::varchar AS R_CONSTRAINT_NAME,
           CASE WHEN con.contype = 'f' THEN
                CASE con.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' ELSE 'NO ACTION' END END::varchar AS DELETE_RULE,
           CASE WHEN con.contype = 'c' THEN pg_get_constraintdef(con.oid) END::varchar AS SEARCH_CONDITION,
           'ENABLED'::varchar AS STATUS,
           CASE WHEN con.convalidated THEN 'VALIDATED' ELSE 'NOT VALIDATED' END::varchar AS VALIDATED
      FROM pg_constraint con
      JOIN pg_class cla ON cla.oid = con.conrelid
      JOIN pg_namespace nsp ON nsp.oid = cla.relnamespace
      LEFT JOIN pg_class rcla ON rcla.oid = con.confrelid
      LEFT JOIN pg_namespace rnsp ON rnsp.oid = rcla.relnamespace
      LEFT JOIN pg_constraint ref ON con.contype = 'f' AND ref.conrelid = con.confrelid
                                 AND ref.conindid = con.conindid AND ref.contype IN ('p', 'u')
     WHERE con.contype IN ('p', 'f', 'u', 'c')
       AND nsp.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast');

-- The columns of each key, POSITION their order in the key (a foreign key's column and the
-- referenced key's column of the same POSITION go together).
CREATE OR REPLACE VIEW ALL_CONS_COLUMNS AS
    SELECT upper(nsp.nspname)::varchar AS OWNER, upper(con.conname)::varchar AS CONSTRAINT_NAME,
           upper(cla.relname)::varchar AS TABLE_NAME, upper(att.attname)::varchar AS COLUMN_NAME,
           CASE WHEN con.contype = 'c' THEN NULL ELSE col.posicao END::numeric AS POSITION
      FROM pg_constraint con
      JOIN pg_class cla ON cla.oid = con.conrelid
      JOIN pg_namespace nsp ON nsp.oid = cla.relnamespace
      CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS col(attnum, posicao)
      JOIN pg_attribute att ON att.attrelid = con.conrelid AND att.attnum = col.attnum
     WHERE con.contype IN ('p', 'f', 'u', 'c')
       AND nsp.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast');

-- Views and their text.
CREATE OR REPLACE VIEW ALL_VIEWS AS
    SELECT upper(nsp.nspname)::varchar AS OWNER, upper(cla.relname)::varchar AS VIEW_NAME,
           length(pg_get_viewdef(cla.oid))::numeric AS TEXT_LENGTH, pg_get_viewdef(cla.oid)::text AS TEXT
      FROM pg_class cla
      JOIN pg_namespace nsp ON nsp.oid = cla.relnamespace
     WHERE cla.relkind IN ('v', 'm')
       AND nsp.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast');
