-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Maintenance of issued sales notes: what the note window reads around a sale (sellers of
-- the sale, commissions, user-defined columns, the change log, import declarations, point of
-- sale operations) and the received cheque row with its change log. Views and triggers are in
-- routines/892_manutencao_notas.sql.

-- Operation natures: the CFOP inside the store's state and outside it.
ALTER TABLE TD_NAT ADD COLUMN IF NOT EXISTS NATDEN VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS NATFOR VARCHAR(6);

-- A budget item delivered by a sale item (FILIVE, SEQIVE, NUMIVE).
ALTER TABLE ZV_IOR ADD COLUMN IF NOT EXISTS FILIVE VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQIVE VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS NUMIVE NUMERIC(5);
CREATE INDEX IF NOT EXISTS IX_ZV_IOR_IVE ON ZV_IOR (FILIVE, SEQIVE, NUMIVE);

-- Supervisor authorisations given on a sale (CODFIL + SEQVEN) or on an order (CODFIL +
-- TIPPED + NUMPED).
ALTER TABLE ZV_AUT ADD COLUMN IF NOT EXISTS SEQVEN VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS TIPPED CHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMPED VARCHAR(10);
CREATE INDEX IF NOT EXISTS IX_ZV_AUT_VEN ON ZV_AUT (CODFIL, SEQVEN);
CREATE INDEX IF NOT EXISTS IX_ZV_AUT_PED ON ZV_AUT (CODFIL, TIPPED, NUMPED);

-- The vehicle of a sale (CODFIL + SEQUEN of the sale): its plate and the kilometres shown.
ALTER TABLE ZV_VXP ADD COLUMN IF NOT EXISTS QTD_KM NUMERIC(10);

-- Items returned against a sale are found by their origin.
CREATE INDEX IF NOT EXISTS IX_ZV_IVE_ORIGEM ON ZV_IVE (FILORI, NUMORI);
-- Current-account entries of a sale and of an invoice.
CREATE INDEX IF NOT EXISTS IX_ZV_CCC_VENDA ON ZV_CCC (CODVEN, SEQVEN);
CREATE INDEX IF NOT EXISTS IX_ZV_CCC_FATURA ON ZV_CCC (FILFAT, SEQFAT);

-- The sellers of a sale when a sale may have several (ZV_CFG.MULT_VENDEDORES): SEQUEN comes
-- from SQVDD and TIPVDD is 'O' unless the writer says otherwise (both given by the database:
-- the note window inserts neither).
CREATE SEQUENCE IF NOT EXISTS SQVDD INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_VDD (
    CODFIL  VARCHAR(3)  NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILPED  VARCHAR(3),
    TIPPED  CHAR(1),
    NUMPED  VARCHAR(10),
    FILVEN  VARCHAR(3),
    SEQVEN  VARCHAR(10),
    DATINC  TIMESTAMP(0),
    FILVDD  VARCHAR(3),
    CODVDD  VARCHAR(10),
    TIPVDD  CHAR(1)     NOT NULL,
    CONSTRAINT PK_ZV_VDD PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_VDD_VENDA ON ZV_VDD (FILVEN, SEQVEN);

-- Commissions of a sale (FILREC + SEQREC): the seller, the amount and its state (FLGEST 'A'
-- open, '2' authorised, 'P' paid, 'C' to be looked at again after the sale changed).
CREATE SEQUENCE IF NOT EXISTS SQCMS INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_CMS (
    CODFIL  VARCHAR(3)  NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILREC  VARCHAR(3),
    SEQREC  VARCHAR(10),
    FILVDD  VARCHAR(3),
    CODVDD  VARCHAR(10),
    PERCMS  NUMERIC(7,4),
    VLRCMS  NUMERIC(15,2),
    DATINC  TIMESTAMP(0),
    DATPGT  TIMESTAMP(0),
    FLGEST  CHAR(1)     DEFAULT 'A',
    CONSTRAINT PK_ZV_CMS PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_CMS_VENDA ON ZV_CMS (FILREC, SEQREC);

-- User-defined columns of a sale (the page "Personalizado"; captions in tp_lay under 'PVEN').
CREATE TABLE IF NOT EXISTS TP_VEN (
    CODFIL  VARCHAR(3)  NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    PEDCLI  VARCHAR(20),
    DATPRE  TIMESTAMP(0),
    RECEBE  VARCHAR(60),
    ENTREG  CHAR(1),
    ATU_EM  TIMESTAMP(0),
    CONSTRAINT PK_TP_VEN PRIMARY KEY (CODFIL, SEQUEN)
);

-- The change log of sales, written by the database alone (routines/892): the sale, when, a
-- readable text of what changed, the user of the connection and the session's access row.
CREATE SEQUENCE IF NOT EXISTS SQTLVEN INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_VEN (
    SEQUEN  NUMERIC(12)  DEFAULT nextval('sqtlven') NOT NULL,
    FILVEN  VARCHAR(3)   NOT NULL,
    SEQVEN  VARCHAR(10)  NOT NULL,
    DATOPE  TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    MSGLOG  TEXT,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_VEN PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_VEN_VENDA ON TL_VEN (FILVEN, SEQVEN);

-- Import declarations of imported goods sold (the item's FILOIP + SEQOIP): the document,
-- its date and its kind (ZV_DOM 'OIP'/'TIPDOC').
CREATE SEQUENCE IF NOT EXISTS SQOIP INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS ZV_OIP (
    CODFIL  VARCHAR(3)   NOT NULL,
    SEQUEN  VARCHAR(10)  NOT NULL,
    DOCIMP  VARCHAR(20),
    DATOPE  TIMESTAMP(0),
    TIPDOC  NUMERIC(2),
    UFDESE  CHAR(2),
    LOCDES  VARCHAR(60),
    CONSTRAINT PK_ZV_OIP PRIMARY KEY (CODFIL, SEQUEN)
);

-- The received cheque (one row each): every column the cheque window reads, at the widths
-- it gives them; bank, agency, account and number are kept zero-filled on the left by the
-- program that writes them (ZVUChequeRecebido). The point of sale fills DATOPE, NUMECF,
-- VLRORI and VLRTRO; FILDEP + SEQDEP is the deposit file that took it to the bank.
ALTER TABLE ZV_CHR ADD COLUMN IF NOT EXISTS CODAGE VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS NUMCON VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS CDCMC7 VARCHAR(30),
                   ADD COLUMN IF NOT EXISTS ALINEA NUMERIC(2),
                   ADD COLUMN IF NOT EXISTS PORTAD NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS TIPCOB CHAR(1),
                   ADD COLUMN IF NOT EXISTS PAGAME TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS VLRDIF NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS VLRORI NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS VLRTRO NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS NUMDEP NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS DATOPE TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS NUMECF VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS OBSLOG VARCHAR(2000),
                   ADD COLUMN IF NOT EXISTS NUMDOC VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS PLACAS VARCHAR(7),
                   ADD COLUMN IF NOT EXISTS FILFOR VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQFOR VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS FILDEP VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQDEP VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS SERCHE VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS AUTORI VARCHAR(20);
-- Columns made before at other widths take the cheque's: bank 3, agency 5, account 10,
-- number 6, CMC7 30, return reason 0 to 99.
ALTER TABLE ZV_CHR ALTER COLUMN CODBCO TYPE VARCHAR(3),
                   ALTER COLUMN CODAGE TYPE VARCHAR(5),
                   ALTER COLUMN NUMCON TYPE VARCHAR(10),
                   ALTER COLUMN NUMCHE TYPE VARCHAR(6),
                   ALTER COLUMN CDCMC7 TYPE VARCHAR(30),
                   ALTER COLUMN ALINEA TYPE NUMERIC(2),
                   ALTER COLUMN NUMDEP TYPE NUMERIC(5);
ALTER TABLE ZV_CHR DROP CONSTRAINT IF EXISTS CK_ZV_CHR_ALINEA;
ALTER TABLE ZV_CHR ADD CONSTRAINT CK_ZV_CHR_ALINEA CHECK (ALINEA IS NULL OR ALINEA BETWEEN 0 AND 99);
CREATE INDEX IF NOT EXISTS IX_ZV_REC_CHEQUE ON ZV_REC (FILREC, SEQCHE);

-- The change log of a received cheque, written by the database alone (routines/892).
CREATE SEQUENCE IF NOT EXISTS SQTLCHR INCREMENT 1 MINVALUE 1;
CREATE TABLE IF NOT EXISTS TL_CHR (
    SEQUEN  NUMERIC(12)  DEFAULT nextval('sqtlchr') NOT NULL,
    CODFIL  VARCHAR(3)   NOT NULL,
    SEQCHE  VARCHAR(10)  NOT NULL,
    DATOPE  TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    MSGLOG  TEXT,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_CHR PRIMARY KEY (SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_TL_CHR_CHEQUE ON TL_CHR (CODFIL, SEQCHE);
