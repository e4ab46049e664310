-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- Freight documents (transport bills): a carrier's bill for the purchases it carried.
-- FLGEST: 'A' open, 'Q' settled, 'D' returned.
CREATE TABLE IF NOT EXISTS ZV_FRE (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILFOR  VARCHAR(3),
    CODFOR  VARCHAR(6),
    CODSER  VARCHAR(2),
    SUBSER  VARCHAR(3),
    NUMNOT  VARCHAR(9),
    DATOPE  TIMESTAMP(0),
    FLGEST  CHAR(1) DEFAULT 'A',
    VLRFRE  NUMERIC(15,2),
    CONSTRAINT PK_ZV_FRE PRIMARY KEY (CODFIL, SEQUEN)
);

-- The freight document that carried a purchase.
ALTER TABLE ZV_COM ADD COLUMN IF NOT EXISTS FILFRE VARCHAR(3);
ALTER TABLE ZV_COM ADD COLUMN IF NOT EXISTS SEQFRE VARCHAR(10);
