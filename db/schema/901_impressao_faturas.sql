-- Printing and e-mailing the current-account invoices: what the invoice query reads of the
-- branches, the plans, the bank collection titles and the banks' collection set-up (accounts,
-- portfolios, species, agreements), and the feature row the menu asks for.
SET client_encoding = 'UTF8';

-- The invoice printing formats the titles' our-numbers (FormataNossoNumero).
INSERT INTO ZV_FUN (NOMFUN) VALUES ('FNFTNOSNUM') ON CONFLICT DO NOTHING;

-- The queued e-mail's "sent" flag ('F' until the suite's mailer sends it).
ALTER TABLE ZV_MAI ADD COLUMN IF NOT EXISTS MAIENV CHAR(1) DEFAULT 'F';

-- The branch as the assignor of a slip: its address.
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS ENDERE VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS BAIRRO VARCHAR(40),
                   ADD COLUMN IF NOT EXISTS CODCEP VARCHAR(9),
                   ADD COLUMN IF NOT EXISTS COMPLE VARCHAR(40);

-- The plan's advance discount (percent), the days before the due date it runs to, and the
-- greatest grace in days.
ALTER TABLE ZV_PLA ADD COLUMN IF NOT EXISTS DESANT NUMERIC(7,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DIAANT NUMERIC(4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS CARMAX NUMERIC(4) DEFAULT 0;

-- The collection title: the bank account (CODBCO, NUMAGE, CTACRR = ZV_CTB), portfolio and
-- species (codes of TD_CCB and TD_ECB, translated per bank by ZV_CCB and ZV_ECB), the
-- interest, discount, protest and write-off instructions, acceptance and the error letter.
ALTER TABLE ZV_TIT ADD COLUMN IF NOT EXISTS CODBCO VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS NUMAGE VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS CTACRR VARCHAR(12),
                   ADD COLUMN IF NOT EXISTS NOSNUM2 VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS CODCCB NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS CODECB NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS CODMOR NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DATMOR TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS JURMOR NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS CODDES NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DATDES TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS JURDES NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS CODPRT NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PRZPRT NUMERIC(3),
                   ADD COLUMN IF NOT EXISTS CODBAI NUMERIC(1) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PRZBAI NUMERIC(3),
                   ADD COLUMN IF NOT EXISTS ACEITE CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS VLRIOF NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS VLRORI NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS AGECOB VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS DIGCOB VARCHAR(1),
                   ADD COLUMN IF NOT EXISTS CODERR CHAR(1);

-- The bank account's check digits (agency, account, both) and the agency the our-number
-- is made with.
ALTER TABLE ZV_CTB ADD COLUMN IF NOT EXISTS DIGAGE VARCHAR(1),
                   ADD COLUMN IF NOT EXISTS DIGCRR VARCHAR(2),
                   ADD COLUMN IF NOT EXISTS DIGA_C VARCHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMAGE_NOSNUM VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS DIGAGE_NOSNUM VARCHAR(1);

-- The bank's own portfolio list: its layout name (APECRB) and the bank.
ALTER TABLE ZV_CRB ADD COLUMN IF NOT EXISTS APECRB VARCHAR(30),
                   ADD COLUMN IF NOT EXISTS CODBCO VARCHAR(3);

-- Portfolios per bank.
CREATE TABLE IF NOT EXISTS ZV_CCB (
    CODBCO  VARCHAR(3)  NOT NULL,
    CODCCB  NUMERIC(6)  NOT NULL,
    CARBCO  VARCHAR(3),
    DESCCB  VARCHAR(60),
    CARCCB  NUMERIC(1),
    FRMCAD  NUMERIC(1),
    TIPDOC  NUMERIC(1),
    EMIBLQ  NUMERIC(1),
    DTRBLQ  NUMERIC(1),
    PREDES  CHAR(1) DEFAULT 'F',
    ENVNOS  CHAR(1) DEFAULT 'T',
    LOCPAG  VARCHAR(100),
    GERSGR  CHAR(1) DEFAULT 'T',
    CODCRB  NUMERIC(6),
    DEDTAX  CHAR(1) DEFAULT 'F',
    CONSTRAINT PK_ZV_CCB PRIMARY KEY (CODBCO, CODCCB)
);

-- Document species per bank.
CREATE TABLE IF NOT EXISTS ZV_ECB (
    CODBCO  VARCHAR(3)  NOT NULL,
    CODECB  NUMERIC(6)  NOT NULL,
    ECBBCO  VARCHAR(2),
    DESECB  VARCHAR(60),
    SIGECB  VARCHAR(4),
    CONSTRAINT PK_ZV_ECB PRIMARY KEY (CODBCO, CODECB)
);

-- Collection agreements of a bank account and portfolio (SEQUEN given by the database).
CREATE SEQUENCE IF NOT EXISTS SQCTBXCCB INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_CTBXCCB (
    CODFIL  VARCHAR(3)  NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    CODBCO  VARCHAR(3),
    NUMAGE  VARCHAR(5),
    CTACRR  VARCHAR(12),
    CODCCB  NUMERIC(6),
    CODCNV  VARCHAR(20),
    SEQREM  NUMERIC(10) DEFAULT 0,
    CONSTRAINT PK_ZV_CTBXCCB PRIMARY KEY (CODFIL, SEQUEN)
);
DROP TRIGGER IF EXISTS TG_ZV_CTBXCCB_SEQUEN ON ZV_CTBXCCB;
CREATE TRIGGER TG_ZV_CTBXCCB_SEQUEN BEFORE INSERT ON ZV_CTBXCCB
    FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQCTBXCCB');
CREATE INDEX IF NOT EXISTS IX_ZV_CTBXCCB_CONTA ON ZV_CTBXCCB (CODBCO, NUMAGE, CTACRR, CODCCB);
CREATE INDEX IF NOT EXISTS IX_ZV_CTB_BANCO ON ZV_CTB (CODBCO, NUMAGE, CTACRR);

-- The invoice search: the invoices of one day by series.
CREATE INDEX IF NOT EXISTS IX_ZV_VEN_SERIE_DATA ON ZV_VEN (CODSER, DATHOR);
