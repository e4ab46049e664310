-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Stock balance by grade, the legal inventory book and the rules of products unavailable
-- for sale.

-- Price tables: the kind (0 retail, 1 wholesale, 2 both, 3 wholesale by quantity) and the
-- one branch the table is meant for (empty: every branch).
ALTER TABLE ZV_TPR ADD COLUMN IF NOT EXISTS VAREJO NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS FILDES VARCHAR(3);

-- The branch's company name and special tax regime, as the legal book heads its pages.
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS RAZSOC VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS UFLOJA CHAR(2),
                   ADD COLUMN IF NOT EXISTS REGESP VARCHAR(10);

ALTER TABLE ZV_PRO ADD COLUMN IF NOT EXISTS CODFPS VARCHAR(2) DEFAULT '00',
                   ADD COLUMN IF NOT EXISTS CODNCM VARCHAR(10);
ALTER TABLE ZV_CLI ADD COLUMN IF NOT EXISTS INSEST VARCHAR(20);
ALTER TABLE ZV_SUB ADD COLUMN IF NOT EXISTS ORDSUB NUMERIC(4),
                   ADD COLUMN IF NOT EXISTS NOMEXT VARCHAR(60);

-- Rules of products unavailable for sale: one value of each product class, or the class
-- left open (NULL). CODFIL is the branch where the rule was made; SEQUEN comes from SQPIV.
CREATE SEQUENCE IF NOT EXISTS SQPIV INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_PIV (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    CODCL1  NUMERIC(6),
    CODCL2  NUMERIC(6),
    CODCL3  NUMERIC(6),
    CODCL4  NUMERIC(6),
    CONSTRAINT PK_ZV_PIV PRIMARY KEY (CODFIL, SEQUEN)
);
DROP TRIGGER IF EXISTS TG_ZV_PIV_SEQUEN ON ZV_PIV;
CREATE TRIGGER TG_ZV_PIV_SEQUEN BEFORE INSERT ON ZV_PIV FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQPIV');

-- The average-cost ledger of one grade item reads its movements in their order: the legal
-- book asks it for every item of a branch.
CREATE INDEX IF NOT EXISTS IX_TR_CUSMED_ITEM ON TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ORD_CM, SEQUEN);
