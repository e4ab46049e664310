-- Collection follow-up: the customer-service calls (ZV_SUP) of the collection profile, the
-- link of a sales instalment to the call that chases it (ZV_COB), the switch of collection
-- through customer-service calls (ZV_CFG.COB_USA_SAC) and the list of customers in debt for
-- collection letters (ZV_CAC).

-- A customer-service call. PERFIL 'C' = collection. SITUAC: 'N' new, 'A' being handled (both
-- open), 'R' resolved. FILRES/CODRES: the responsible user. FILEND/NUMEND: the address of the
-- call (ZV_END). DATPRO: the day the customer promised to pay. SEQUEN comes from SQSUP when the
-- writer leaves it empty.
CREATE SEQUENCE IF NOT EXISTS SQSUP INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_SUP (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILCLI  VARCHAR(3),
    CODCLI  VARCHAR(10),
    DATREG  TIMESTAMP(0),
    MODULO  NUMERIC(5),
    VERSAO  VARCHAR(20),
    SITUAC  CHAR(1) DEFAULT 'N',
    FILRES  VARCHAR(3),
    CODRES  VARCHAR(6),
    FLGCOB  CHAR(1),
    CODPRI  NUMERIC(3),
    TIPSUP  NUMERIC(3),
    TIPCWS  CHAR(1),
    CODFUN  NUMERIC(6),
    PERFIL  CHAR(1),
    DESSUP  VARCHAR(200),
    FILEND  VARCHAR(3),
    NUMEND  NUMERIC(5),
    DATPRO  TIMESTAMP(0),
    CONSTRAINT PK_ZV_SUP PRIMARY KEY (CODFIL, SEQUEN),
    CONSTRAINT CK_ZV_SUP_SITUAC CHECK (SITUAC IN ('A', 'N', 'R'))
);
CREATE INDEX IF NOT EXISTS IX_ZV_SUP_CLIENTE ON ZV_SUP (FILCLI, CODCLI, PERFIL, SITUAC);
DROP TRIGGER IF EXISTS TG_ZV_SUP_SEQUEN ON ZV_SUP;
CREATE TRIGGER TG_ZV_SUP_SEQUEN BEFORE INSERT ON ZV_SUP FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQSUP');

-- A collection contact of a customer; when it chases one instalment, FILREC/SEQREC/NUMPAR/
-- SUBPAR name it in ZV_REC (DATVEN its due date) and FILSUP/SEQSUP the call in ZV_SUP.
-- CODFIL is the branch that registered it; SEQUEN comes from SQCOB when left empty.
ALTER TABLE ZV_COB
    ADD COLUMN IF NOT EXISTS FILREC VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQREC VARCHAR(10),
    ADD COLUMN IF NOT EXISTS NUMPAR VARCHAR(2),
    ADD COLUMN IF NOT EXISTS SUBPAR VARCHAR(2),
    ADD COLUMN IF NOT EXISTS DATVEN TIMESTAMP(0),
    ADD COLUMN IF NOT EXISTS FILSUP VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQSUP VARCHAR(10);
ALTER TABLE ZV_COB ALTER COLUMN DATCOB SET DEFAULT LOCALTIMESTAMP(0);
CREATE SEQUENCE IF NOT EXISTS SQCOB INCREMENT 1 MINVALUE 1 START 1000;
DROP TRIGGER IF EXISTS TG_ZV_COB_SEQUEN ON ZV_COB;
CREATE TRIGGER TG_ZV_COB_SEQUEN BEFORE INSERT ON ZV_COB FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQCOB');
CREATE INDEX IF NOT EXISTS IX_ZV_COB_PARCELA ON ZV_COB (FILREC, SEQREC, NUMPAR, SUBPAR);
CREATE INDEX IF NOT EXISTS IX_ZV_COB_CHAMADO ON ZV_COB (FILSUP, SEQSUP);

-- 'F': collection through customer-service calls is off (the letters, SPC and collection runs
-- refuse to open); any other value: on.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS COB_USA_SAC CHAR(1) DEFAULT 'T';

-- The customers in debt as of the last letters run (InsereCartasCobranca): the overdue open
-- instalments' count, total and oldest due date, and the day the list was made.
CREATE TABLE IF NOT EXISTS ZV_CAC (
    FILCLI  VARCHAR(3) NOT NULL,
    CODCLI  VARCHAR(10) NOT NULL,
    QTDPAR  NUMERIC(5),
    VLRDEV  NUMERIC(15,2),
    DATVEN  TIMESTAMP(0),
    DATGER  TIMESTAMP(0),
    CONSTRAINT PK_ZV_CAC PRIMARY KEY (FILCLI, CODCLI)
);
