-- Budget (DAV) search: budgets and pre-sale documents with their items, the loose items
-- bought for them, approval reasons and the service tasks of their items.

-- Budgets, DAV-OS and pre-sale documents (TIPPED 'O', 'S', 'P'); FLGEST 'A' open, 'C' given
-- up, 'E' sold, 'O' concluded; APROVA the credit approval ('A', 'R', 'E' awaiting it) with
-- its reason CHVAPR (TD_APR); APRCLI the customer's approval ('A' open, '1' approved, '2'
-- refused); TIPENT the delivery type (ZV_DOM 'ORC'/'TIPENT'; '6' no delivery, budget only).
CREATE TABLE IF NOT EXISTS ZV_ORC (
    CODFIL  VARCHAR(3) NOT NULL,
    TIPPED  CHAR(1) NOT NULL,
    NUMPED  VARCHAR(10) NOT NULL,
    FILCLI  VARCHAR(3),
    CODCLI  VARCHAR(6),
    FILVEN  VARCHAR(3),
    CODVEN  VARCHAR(6),
    PED_EM  TIMESTAMP(0),
    DATENT  TIMESTAMP(0),
    VLRTOT  NUMERIC(15,2),
    PLACAS  VARCHAR(7),
    QTD_KM  NUMERIC(10),
    TIPENT  VARCHAR(2),
    FLGEST  CHAR(1) DEFAULT 'A',
    FLGBON  CHAR(1) DEFAULT 'F',
    APRCLI  CHAR(1) DEFAULT 'A',
    PREDAV  CHAR(1),
    NUMBLO  VARCHAR(8),
    NUMRES  VARCHAR(10),
    APROVA  CHAR(1),
    CHVAPR  NUMERIC(6),
    CONSTRAINT PK_ZV_ORC PRIMARY KEY (CODFIL, TIPPED, NUMPED)
);

-- The grade item, value and situation of a budget item.
ALTER TABLE ZV_IOR ADD COLUMN IF NOT EXISTS FILMAT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODMAT VARCHAR(15),
                   ADD COLUMN IF NOT EXISTS CODCOR NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS CODTAM NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS VLRITE NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS FLGEST CHAR(1) DEFAULT 'A';

-- Loose items (an item described only by text) and the purchases of loose items for
-- budget items (FLGEST 'C' cancelled).
CREATE TABLE IF NOT EXISTS ZV_TIN (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    DESMAT  VARCHAR(60),
    ESPMAT  VARCHAR(60),
    CONSTRAINT PK_ZV_TIN PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE TABLE IF NOT EXISTS ZV_BSC (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FILPED  VARCHAR(3),
    TIPPED  CHAR(1),
    NUMPED  VARCHAR(10),
    ITEPED  NUMERIC(5),
    FILTIN  VARCHAR(3),
    SEQTIN  VARCHAR(10),
    FLGEST  CHAR(1) DEFAULT 'A',
    CONSTRAINT PK_ZV_BSC PRIMARY KEY (CODFIL, SEQUEN)
);

-- Credit-approval reasons, each for approvals ('A') or refusals ('R').
CREATE TABLE IF NOT EXISTS TD_APR (
    CODTAB  NUMERIC(6) NOT NULL,
    DESAPR  VARCHAR(60),
    APROVA  CHAR(1),
    APRATI  CHAR(1) DEFAULT 'T',
    CONSTRAINT PK_TD_APR PRIMARY KEY (CODTAB)
);

-- A service task of a budget item and its situation (TD_SIT).
ALTER TABLE ZV_WOR ADD COLUMN IF NOT EXISTS FILPED VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS TIPPED CHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMPED VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS ITEPED NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FLGSIT NUMERIC(6);
