-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The sequences that number the rows written above go on after them, so the program's
-- next inserts take new numbers; then the generator's schema goes.
DO $$
DECLARE
    r RECORD;
    maior BIGINT;
BEGIN
    FOR r IN SELECT * FROM (VALUES ('SQGRA', 'ZV_GRA'), ('SQPRE', 'ZV_PRE'), ('SQEAN', 'ZV_EAN'), ('SQREF', 'ZV_REF'),
                                   ('SQCOM', 'ZV_COM'), ('SQIPE', 'ZV_IPE'), ('SQINV', 'ZV_INV'), ('SQCLA', 'ZV_CLA'),
                                   ('SQCUSMED', 'TR_CUSMED')) AS v(sequencia, tabela) LOOP
        EXECUTE format('SELECT max(trim(SEQUEN::TEXT)::BIGINT) FROM %s WHERE trim(SEQUEN::TEXT) ~ ''^[0-9]+$''', r.tabela)
           INTO maior;
        IF maior IS NOT NULL THEN
            PERFORM setval(r.sequencia, GREATEST(maior, (SELECT last_value FROM pg_sequences
                                                          WHERE schemaname = current_schema()
                                                            AND sequencename = lower(r.sequencia))));
        END IF;
    END LOOP;
END $$;

DROP SCHEMA GERADOR CASCADE;
