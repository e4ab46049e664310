-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Fiscal series of the documents, one row per origin ('C' purchase, 'F' freight, 'V' sale
-- and others), series and subseries; the rows drive the fiscal export files. SUBSER is
-- right-aligned with blanks to 3; SEREXP and SUBEXP are what the export files write;
-- SERATI 'F' marks a deactivated series.
CREATE TABLE IF NOT EXISTS ZV_FIS (
    ORIGEM  CHAR(1) NOT NULL,
    CODSER  VARCHAR(2) NOT NULL,
    SUBSER  VARCHAR(3) NOT NULL
);
ALTER TABLE ZV_FIS
    ADD COLUMN IF NOT EXISTS SEREXP  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS SUBEXP  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS EXPORT  CHAR(1) DEFAULT 'F',
    ADD COLUMN IF NOT EXISTS NOMSER  VARCHAR(40),
    ADD COLUMN IF NOT EXISTS SERATI  CHAR(1) DEFAULT 'T';
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'pk_zv_fis') THEN
        ALTER TABLE ZV_FIS ADD CONSTRAINT PK_ZV_FIS PRIMARY KEY (ORIGEM, CODSER, SUBSER);
    END IF;
END
$$;
