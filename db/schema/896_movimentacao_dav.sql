-- DAV movement: what became of a budget or service order (ZV_ORC/ZV_IOR) after the point
-- of sale wrote it: the separations of goods for delivery, the delivery manifests that carry
-- them, the loose-item substitutions with the grade items that stand for their weight.

-- DAV header: instalments, down payment, discount (negative) or increase, who approved it,
-- the delivery address, the advance taken from the customer's current account, freight,
-- first due date and the budget's notes.
ALTER TABLE ZV_ORC ADD COLUMN IF NOT EXISTS QTDPAR NUMERIC(3) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS SINAL  NUMERIC(15,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS VLRPAR NUMERIC(15,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS VLRDES NUMERIC(15,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS VLRFRE NUMERIC(15,2) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS DATPRI TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS FILAPR VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODAPR VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS FILENT VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS NUMENT NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILADI VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQADI VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS OBSORC TEXT;

-- DAV item: display order, unit value before the discount or increase, delivery address,
-- customer equipment, external number, expected delivery and its period ('M', 'T', 'N'),
-- the item a service row serves (SERITE), delivery type, sold on order, stock kind.
ALTER TABLE ZV_IOR ADD COLUMN IF NOT EXISTS ORDITE NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS VLRENT NUMERIC(15,4),
                   ADD COLUMN IF NOT EXISTS FILEND VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS NUMEND NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILEQP VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQEQP VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS NUMFOR VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS ENTREG TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS PERENT CHAR(1),
                   ADD COLUMN IF NOT EXISTS SERITE NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS TIPENT VARCHAR(2),
                   ADD COLUMN IF NOT EXISTS FLGENC CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS CODMUL NUMERIC(3) DEFAULT 0;

-- Manifest: its key as the separations name it (the number right-aligned to 10), freight,
-- remarks, date, situation ('A' open, 'E' delivered, other closed) and user.
ALTER TABLE ZV_ROM ADD COLUMN IF NOT EXISTS SEQUEN VARCHAR(10)
                       GENERATED ALWAYS AS (pg_catalog.lpad(CAST(NUMROM AS TEXT), 10)) STORED,
                   ADD COLUMN IF NOT EXISTS VLRFRE NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS OBSERV VARCHAR(254),
                   ADD COLUMN IF NOT EXISTS DATOPE TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS FLGEST CHAR(1) DEFAULT 'A',
                   ADD COLUMN IF NOT EXISTS FILUSU VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODUSU VARCHAR(6);
CREATE UNIQUE INDEX IF NOT EXISTS AK_ZV_ROM_SEQUEN ON ZV_ROM (CODFIL, SEQUEN);

-- Manifest item (same CODFIL + SEQUEN as its manifest): delivered or not (ENTREG NULL or
-- 'A' open, 'E' delivered) and the sale item or DAV item it carries.
ALTER TABLE ZV_IRO ADD COLUMN IF NOT EXISTS ENTREG CHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMIVE NUMERIC(5),
                   ADD COLUMN IF NOT EXISTS FILPED VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS TIPPED CHAR(1),
                   ADD COLUMN IF NOT EXISTS NUMPED VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS ITEPED NUMERIC(5);

-- Separation: one row per item prepared for delivery, made on the DAV item (FILPED...NUMITE)
-- or on the sale item that billed it (FILIVE/SEQIVE/NUMIVE); the manifest that carries it
-- (FILROM/SEQROM, set by VINCULA_ROMANEIO), the branch whose stock it uses, the separated
-- and missing quantities. FLGEST: 'A' open, 'C' cancelled, 'D' to return, 'E' delivered,
-- 'F' missing, 'N' not to separate, 'O' on order, 'P' separated.
CREATE TABLE IF NOT EXISTS ZV_IVO (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    FLGEST  CHAR(1) DEFAULT 'A',
    FILPED  VARCHAR(3),
    TIPPED  CHAR(1),
    NUMPED  VARCHAR(10),
    NUMITE  NUMERIC(5),
    FILIVE  VARCHAR(3),
    SEQIVE  VARCHAR(10),
    NUMIVE  NUMERIC(5),
    FILROM  VARCHAR(3),
    SEQROM  VARCHAR(10),
    FILVOL  VARCHAR(3),
    CONTEM  NUMERIC(15,4) DEFAULT 0,
    QTDFAL  NUMERIC(15,4) DEFAULT 0,
    DATSEP  TIMESTAMP(0),
    SIGNAT  NUMERIC(3),
    DATHOR  TIMESTAMP(0),
    CONSTRAINT PK_ZV_IVO PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_IVO_PED ON ZV_IVO (FILPED, NUMPED, TIPPED, NUMITE);
CREATE INDEX IF NOT EXISTS IX_ZV_IVO_IVE ON ZV_IVO (FILIVE, SEQIVE, NUMIVE);

-- Grade items that stand for a box of a loose-item document (ZV_TIN): ID within the branch.
CREATE TABLE IF NOT EXISTS ZV_GRAXSC (
    CODFIL  VARCHAR(3) NOT NULL,
    ID      NUMERIC(10) NOT NULL,
    FILMAT  VARCHAR(3) NOT NULL,
    CODMAT  VARCHAR(15) NOT NULL,
    CODCOR  NUMERIC(5) NOT NULL,
    CODTAM  NUMERIC(5) NOT NULL,
    CONSTRAINT PK_ZV_GRAXSC PRIMARY KEY (CODFIL, ID)
);

-- Items of a loose-item document (CODFIL + SEQUEN of ZV_TIN): TIPITI 'B' names the box
-- (FILCXS/ID_CXS of ZV_GRAXSC) whose weight and volume the substituted DAV item takes;
-- FLGATI 'T' while active.
CREATE TABLE IF NOT EXISTS ZV_ITI (
    CODFIL  VARCHAR(3) NOT NULL,
    SEQUEN  VARCHAR(10) NOT NULL,
    NUMITE  NUMERIC(5) NOT NULL,
    TIPITI  CHAR(1),
    FLGATI  CHAR(1) DEFAULT 'T',
    FILCXS  VARCHAR(3),
    ID_CXS  NUMERIC(10),
    CONSTRAINT PK_ZV_ITI PRIMARY KEY (CODFIL, SEQUEN, NUMITE)
);

-- What the DAV print reads of the configuration: whether delivery types are printed.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS ENVIAR_ENTREGA CHAR(1) DEFAULT 'F';

-- The branch's telephone printed on the DAV, and the reason a DAV was lost (TD_VPE).
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS DDDFIL VARCHAR(4),
                   ADD COLUMN IF NOT EXISTS FONFIL VARCHAR(20);
ALTER TABLE ZV_ORC ADD COLUMN IF NOT EXISTS CODVPE NUMERIC(6);
