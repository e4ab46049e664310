-- Reversal of received money: card operations, closed cash sessions and entries on financial
-- accounts, which the reversal routines (routines/894) write and the reversal windows read.

-- Card operations taken by the point of sale (key CODFIL + SEQUEN): the transaction and the
-- card that made them; FLGEST 'A' open, 'C' cancelled.
CREATE TABLE IF NOT EXISTS ZV_TEF (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    NUMECF  VARCHAR(4),
    TRN_ID  NUMERIC(10),
    CARTAO  VARCHAR(20),
    FILCLI  VARCHAR(3),
    CODCLI  VARCHAR(10),
    DATTEF  TIMESTAMP(0),
    VLRTEF  NUMERIC(15,2),
    DOCTEF  VARCHAR(20),
    FLGEST  CHAR(1)       DEFAULT 'A',
    ATU_EM  TIMESTAMP(0),
    CONSTRAINT PK_ZV_TEF PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_TEF_TRN ON ZV_TEF (CODFIL, NUMECF, TRN_ID);
CREATE SEQUENCE IF NOT EXISTS SQTEF;
DROP TRIGGER IF EXISTS TG_ZV_TEF_SEQUEN ON ZV_TEF;
CREATE TRIGGER TG_ZV_TEF_SEQUEN BEFORE INSERT ON ZV_TEF FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQTEF');

-- The instalments a card operation is paid in by the card company; FLGEST 'C' cancelled.
CREATE TABLE IF NOT EXISTS ZV_ITF (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    NUMPAR  VARCHAR(2)    NOT NULL,
    DATVEN  TIMESTAMP(0),
    VLRPAR  NUMERIC(15,2),
    FLGEST  CHAR(1)       DEFAULT 'A',
    CONSTRAINT PK_ZV_ITF PRIMARY KEY (CODFIL, SEQUEN, NUMPAR),
    CONSTRAINT FK_ZV_ITF_ZV_TEF FOREIGN KEY (CODFIL, SEQUEN) REFERENCES ZV_TEF (CODFIL, SEQUEN)
);

-- Closed cash sessions of a point of sale: the transactions ID_INI to ID_FIM of the branch's
-- fiscal printer. An operation inside no closed session belongs to a session still open.
CREATE TABLE IF NOT EXISTS TR_CAI (
    CODFIL  VARCHAR(3)    NOT NULL,
    NUMECF  VARCHAR(4)    NOT NULL,
    ID_INI  NUMERIC(10)   NOT NULL,
    ID_FIM  NUMERIC(10)   NOT NULL,
    DATABE  TIMESTAMP(0),
    DATFEC  TIMESTAMP(0),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    CONSTRAINT PK_TR_CAI PRIMARY KEY (CODFIL, NUMECF, ID_INI)
);

-- Entries on financial accounts (ZV_CTA by FILNUM, SEQNUM, TIPNUM): a credit positive, a
-- debit negative; the document that made it (ORIGEM 'REC' an instalment, 'CHR' a received
-- cheque, 'TEF' a card operation, with its key) and the cash transaction it belongs to.
-- The key comes from SQFIN.
CREATE TABLE IF NOT EXISTS ZV_FIN (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    FILNUM  VARCHAR(3)    NOT NULL,
    SEQNUM  VARCHAR(10)   NOT NULL,
    TIPNUM  CHAR(1)       NOT NULL,
    DATFIN  TIMESTAMP(0),
    VLRFIN  NUMERIC(15,2) NOT NULL,
    HISTOR  VARCHAR(200),
    ORIGEM  VARCHAR(3),
    FILORI  VARCHAR(3),
    SEQORI  VARCHAR(10),
    NUMPAR  VARCHAR(2),
    SUBPAR  VARCHAR(2),
    NUMECF  VARCHAR(4),
    TRN_ID  NUMERIC(10),
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(6),
    ATU_EM  TIMESTAMP(0),
    CONSTRAINT PK_ZV_FIN PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_FIN_CONTA ON ZV_FIN (FILNUM, SEQNUM, TIPNUM, DATFIN);
CREATE INDEX IF NOT EXISTS IX_ZV_FIN_ORIGEM ON ZV_FIN (ORIGEM, FILORI, SEQORI);
CREATE SEQUENCE IF NOT EXISTS SQFIN;
DROP TRIGGER IF EXISTS TG_ZV_FIN_SEQUEN ON ZV_FIN;
CREATE TRIGGER TG_ZV_FIN_SEQUEN BEFORE INSERT ON ZV_FIN FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQFIN');

-- The numbers of the program's own cash transactions (PROXIMOCODIGO('ZV_OPE', branch)).
CREATE SEQUENCE IF NOT EXISTS SQOPE_TRN;

-- An instalment's reversal state as the reversal window lists it.
ALTER TABLE ZV_REC ADD COLUMN IF NOT EXISTS ESTCAN CHAR(1);
