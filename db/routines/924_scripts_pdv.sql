-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The point-of-sale transactions keep the operation type of their scripts, which reaches
-- eight characters ('FECHAECF', the closing of a fiscal printer): the column takes it.
-- (Kept here because the table is made by a later schema file than this area's.)
DO $$
BEGIN
    IF (SELECT character_maximum_length FROM information_schema.columns
         WHERE table_schema = current_schema() AND table_name = 'zv_lid' AND column_name = 'tipope') < 10 THEN
        ALTER TABLE ZV_LID ALTER COLUMN TIPOPE TYPE VARCHAR(10);
    END IF;
END
$$;
