-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- What the reading of a supplier's or an own NF-e file looks up.

-- The IBGE code of each state (cUF of an NF-e).
ALTER TABLE TD_EST ADD COLUMN IF NOT EXISTS ESTIBG NUMERIC(2);

-- A branch's CNPJ as typed (punctuation allowed: compare by digits), its tax regime
-- ('S' Simples Nacional) and its kind of profit ('P' presumed).
ALTER TABLE TD_FIL
    ADD COLUMN IF NOT EXISTS CGCFIL  VARCHAR(18),
    ADD COLUMN IF NOT EXISTS REGTRI  CHAR(1),
    ADD COLUMN IF NOT EXISTS TIPLUC  CHAR(1);
DO $$
BEGIN
    IF (SELECT character_maximum_length FROM information_schema.columns
         WHERE table_schema = current_schema() AND table_name = 'td_fil' AND column_name = 'cgcfil') < 18 THEN
        ALTER TABLE TD_FIL ALTER COLUMN CGCFIL TYPE VARCHAR(18);
    END IF;
END $$;

-- Whether a partner is in the Simples Nacional ('T').
ALTER TABLE ZV_CLI ADD COLUMN IF NOT EXISTS SIMPLE CHAR(1) DEFAULT 'F';

-- The roles a partner holds (F supplier, T carrier, ...).
CREATE TABLE IF NOT EXISTS ZV_REL (
    FILPAR  VARCHAR(3) NOT NULL,
    CODPAR  VARCHAR(10) NOT NULL,
    TIPPAR  CHAR(1) NOT NULL,
    CONSTRAINT PK_ZV_REL PRIMARY KEY (FILPAR, CODPAR, TIPPAR)
);

-- A partner's addresses, each with its own document (a supplier's other establishment).
CREATE TABLE IF NOT EXISTS ZV_END (
    FILCLI  VARCHAR(3) NOT NULL,
    CODCLI  VARCHAR(10) NOT NULL,
    CODFIL  VARCHAR(3) NOT NULL,
    NUMEND  NUMERIC(5) NOT NULL,
    CONSTRAINT PK_ZV_END PRIMARY KEY (FILCLI, CODCLI, CODFIL, NUMEND)
);
ALTER TABLE ZV_END ADD COLUMN IF NOT EXISTS NUMDOC VARCHAR(20);

-- Product-supplier tax data, by product, supplier and the supplier's state.
CREATE TABLE IF NOT EXISTS ZV_IFO (
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(10) NOT NULL,
    FILFOR  VARCHAR(3) NOT NULL,
    CODFOR  VARCHAR(10) NOT NULL,
    UF_ORI  VARCHAR(2) NOT NULL,
    CONSTRAINT PK_ZV_IFO PRIMARY KEY (FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI)
);
