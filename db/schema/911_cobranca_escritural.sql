-- Per-bank translation of the program's collection codes (portfolios, species, remittance and
-- return movements, currencies), written by the escritural collection configuration window.
-- Each per-bank table pairs a domain row (TD_CCB, TD_ECB, TD_REM, TD_RET, TD_MOE) with the
-- bank's own code; the key is the bank (TD_BCO.CBANCO) and the domain code.

-- Kind of portfolio: 'P' own, 'T' third parties'.
ALTER TABLE TD_CCB ADD COLUMN IF NOT EXISTS TIPCCB CHAR(1) DEFAULT 'P';

-- Remittance movements: the bank's movement code, the two instructions sent with it and the
-- species and portfolio of the sale.
CREATE TABLE IF NOT EXISTS TD_REM (
    CODTAB  NUMERIC(6)  NOT NULL,
    DESREM  VARCHAR(60),
    CONSTRAINT PK_TD_REM PRIMARY KEY (CODTAB)
);
CREATE TABLE IF NOT EXISTS ZV_REM (
    CODBCO  VARCHAR(3)  NOT NULL,
    CODREM  NUMERIC(6)  NOT NULL,
    CONSTRAINT PK_ZV_REM PRIMARY KEY (CODBCO, CODREM)
);
ALTER TABLE ZV_REM ADD COLUMN IF NOT EXISTS OCOBCO VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS DESREM VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS INSTR1 NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS INSTR2 NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS ECBVEN NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS CCBVEN NUMERIC(6);

-- Return movements.
CREATE TABLE IF NOT EXISTS TD_RET (
    CODTAB  NUMERIC(6)  NOT NULL,
    DESRET  VARCHAR(60),
    CONSTRAINT PK_TD_RET PRIMARY KEY (CODTAB)
);
CREATE TABLE IF NOT EXISTS ZV_RET (
    CODBCO  VARCHAR(3)  NOT NULL,
    CODRET  NUMERIC(6)  NOT NULL,
    RETBCO  VARCHAR(2),
    DESRET  VARCHAR(60),
    CONSTRAINT PK_ZV_RET PRIMARY KEY (CODBCO, CODRET)
);

-- Currencies.
CREATE TABLE IF NOT EXISTS ZV_MOE (
    CODBCO  VARCHAR(3)  NOT NULL,
    CODMOE  NUMERIC(6)  NOT NULL,
    MOEBCO  VARCHAR(2),
    CONSTRAINT PK_ZV_MOE PRIMARY KEY (CODBCO, CODMOE)
);
ALTER TABLE ZV_MOE ADD COLUMN IF NOT EXISTS DESMOE VARCHAR(60);
