-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- Goods receptions: the goods of a supplier's document received at a branch, before the
-- purchase is entered; the user who received them.
CREATE TABLE IF NOT EXISTS ZV_RCP (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILFOR  VARCHAR(3),
    CODFOR  VARCHAR(6),
    CODSER  VARCHAR(2),
    SUBSER  VARCHAR(3),
    NUMNOT  VARCHAR(9),
    DATRCP  TIMESTAMP(0),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CONSTRAINT PK_ZV_RCP PRIMARY KEY (CODFIL, SEQUEN)
);
