-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Tables, sequences and views that the configuration tables and the maintenance utilities
-- read through the database's own routines: new codes of municipalities and protocols, the
-- credit-score structure, holidays and office hours with the working days made from them,
-- the data-warehouse change logs, the point-of-sale transactions and fiscal-printer days
-- behind the diagnostics, and the change logs of protocols and of the configuration.

-- New municipality and protocol numbers. A row saved with a number of its own (typed, copied
-- or loaded) moves the sequence past it, so that the sequence never hands out a number taken.
CREATE SEQUENCE IF NOT EXISTS SQMUN;
CREATE SEQUENCE IF NOT EXISTS SQPTC;
CREATE OR REPLACE FUNCTION ZV_SEQUENCIA_ALCANCA() RETURNS TRIGGER AS $$
DECLARE
    vTexto  TEXT := TRIM(to_jsonb(NEW) ->> lower(TG_ARGV[1]));
    vNumero NUMERIC;
    vAtual  NUMERIC;
    vChamada BOOLEAN;
BEGIN
    IF vTexto ~ '^[0-9]{1,18}$' THEN
        vNumero := vTexto::NUMERIC;
        EXECUTE format('SELECT last_value, is_called FROM %I', lower(TG_ARGV[0])) INTO vAtual, vChamada;
        IF vNumero > vAtual OR (vNumero = vAtual AND NOT vChamada) THEN
            PERFORM setval(lower(TG_ARGV[0])::regclass, vNumero::BIGINT);
        END IF;
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;

-- The credit-score structure: two levels (top entries and their children); TIPDAD 'F'
-- points per range of values, 'D' per listed value, 'V' one number for the entry.
CREATE TABLE IF NOT EXISTS TD_CRE (
    COLUNA  VARCHAR(6)  NOT NULL,
    COLPAI  VARCHAR(6),
    DESCRI  VARCHAR(60),
    TIPDAD  CHAR(1),
    DESPON  VARCHAR(30),
    CONSTRAINT PK_TD_CRE PRIMARY KEY (COLUNA),
    CONSTRAINT FK_TD_CRE_COLPAI FOREIGN KEY (COLPAI) REFERENCES TD_CRE (COLUNA),
    CONSTRAINT CK_TD_CRE_TIPDAD CHECK (TIPDAD IS NULL OR TIPDAD IN ('F', 'D', 'V'))
);

-- The points of each entry (a range, a listed value or the entry as a whole).
CREATE SEQUENCE IF NOT EXISTS SQCRE;
CREATE TABLE IF NOT EXISTS ZV_CRE (
    CODFIL  CHAR(3)      NOT NULL,
    SEQUEN  CHAR(10)     NOT NULL,
    COLUNA  CHAR(6)      NOT NULL,
    DESCRI  VARCHAR(40),
    TIPDAD  CHAR(1),
    CODIGO  CHAR(1),
    FAIINI  NUMERIC(5),
    FAIFIM  NUMERIC(5),
    PONTOS  NUMERIC(8)   NOT NULL,
    CONSTRAINT PK_ZV_CRE PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_CRE_COLUNA ON ZV_CRE (COLUNA);
DROP TRIGGER IF EXISTS TG_ZV_CRE_SEQUEN ON ZV_CRE;
CREATE TRIGGER TG_ZV_CRE_SEQUEN BEFORE INSERT ON ZV_CRE FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQCRE');

-- Holidays: a day and month, of every year (ANOFER empty) or of one; of every branch
-- (FILFER empty) or of one; LOJABR 'T' when the store opens that day.
CREATE SEQUENCE IF NOT EXISTS SQFER;
CREATE TABLE IF NOT EXISTS ZV_FER (
    CODFIL  VARCHAR(3)   NOT NULL,
    SEQUEN  VARCHAR(10)  NOT NULL,
    DIAFER  NUMERIC(2)   NOT NULL,
    MESFER  NUMERIC(2)   NOT NULL,
    ANOFER  NUMERIC(4),
    MOTIVO  VARCHAR(60)  NOT NULL,
    FILFER  VARCHAR(3),
    LOJABR  CHAR(1)      DEFAULT 'F',
    CONSTRAINT PK_ZV_FER PRIMARY KEY (CODFIL, SEQUEN),
    CONSTRAINT CK_ZV_FER_DIAFER CHECK (DIAFER BETWEEN 1 AND 31),
    CONSTRAINT CK_ZV_FER_MESFER CHECK (MESFER BETWEEN 1 AND 12)
);
DROP TRIGGER IF EXISTS TG_ZV_FER_SEQUEN ON ZV_FER;
CREATE TRIGGER TG_ZV_FER_SEQUEN BEFORE INSERT ON ZV_FER FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQFER');

-- Office hours: the working periods of a branch per weekday (0 Sunday .. 6 Saturday), in
-- minutes after midnight, both ends included.
CREATE SEQUENCE IF NOT EXISTS SQEXP;
CREATE TABLE IF NOT EXISTS ZV_EXP (
    CODFIL  VARCHAR(3)   NOT NULL,
    SEQUEN  VARCHAR(10)  NOT NULL,
    DIASEM  NUMERIC(1)   NOT NULL,
    HORINI  NUMERIC(4)   NOT NULL,
    HORFIM  NUMERIC(4)   NOT NULL,
    CONSTRAINT PK_ZV_EXP PRIMARY KEY (CODFIL, SEQUEN),
    CONSTRAINT CK_ZV_EXP_DIASEM CHECK (DIASEM BETWEEN 0 AND 6),
    CONSTRAINT CK_ZV_EXP_HORAS CHECK (HORINI BETWEEN 0 AND 1439 AND HORFIM BETWEEN HORINI AND 1439)
);
CREATE INDEX IF NOT EXISTS IX_ZV_EXP_CODFIL ON ZV_EXP (CODFIL, DIASEM);
DROP TRIGGER IF EXISTS TG_ZV_EXP_SEQUEN ON ZV_EXP;
CREATE TRIGGER TG_ZV_EXP_SEQUEN BEFORE INSERT ON ZV_EXP FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQEXP');

-- The working days of a branch, made by InsereDiasUteisFilial from its office hours and the
-- holidays: one row per day the branch works, with the minutes it works.
CREATE TABLE IF NOT EXISTS ZV_DUF (
    CODFIL  VARCHAR(3)   NOT NULL,
    DATDIA  DATE         NOT NULL,
    MINUTO  NUMERIC(4)   NOT NULL,
    CONSTRAINT PK_ZV_DUF PRIMARY KEY (CODFIL, DATDIA)
);

-- Data-warehouse change logs: a grade item whose data changed, and the branch and month
-- (ANOMES as ANO_MES gives it) whose sales by group and by product are to be loaded again.
CREATE TABLE IF NOT EXISTS TL_DW_PRODUTO (
    FILMAT  VARCHAR(3)   NOT NULL,
    CODMAT  VARCHAR(6)   NOT NULL,
    CODCOR  NUMERIC(5)   NOT NULL,
    CODTAM  NUMERIC(5)   NOT NULL,
    DATOPE  TIMESTAMP(0) NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_TL_DW_PRODUTO ON TL_DW_PRODUTO (FILMAT, CODMAT, CODCOR, CODTAM);
CREATE TABLE IF NOT EXISTS TL_DW_VENDAS_GRUPOS (
    CODFIL  VARCHAR(3)   NOT NULL,
    ANOMES  VARCHAR(7)   NOT NULL,
    DATOPE  TIMESTAMP(0) NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_TL_DW_VENDAS_GRUPOS ON TL_DW_VENDAS_GRUPOS (CODFIL, ANOMES);
CREATE TABLE IF NOT EXISTS TL_DW_VENDAS_PRODUTO (
    CODFIL  VARCHAR(3)   NOT NULL,
    ANOMES  VARCHAR(7)   NOT NULL,
    DATOPE  TIMESTAMP(0) NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_TL_DW_VENDAS_PRODUTO ON TL_DW_VENDAS_PRODUTO (CODFIL, ANOMES);

-- Point-of-sale transactions as the scripts of the point-of-sale programs record them, one
-- per branch, fiscal printer and transaction number. LIDPOS 'T' marks a row whose next
-- number exists (marked by the script maintenance; the numbering gaps start at the others).
CREATE TABLE IF NOT EXISTS ZV_LID (
    CODFIL  VARCHAR(3)    NOT NULL,
    NUMECF  VARCHAR(4)    NOT NULL,
    TRN_ID  NUMERIC(10)   NOT NULL,
    DATHOR  TIMESTAMP(0),
    CODSER  VARCHAR(3),
    CUPFIS  VARCHAR(10),
    TIPOPE  VARCHAR(3),
    VLROPE  NUMERIC(14,2),
    VERSAO  VARCHAR(20),
    RELEAS  NUMERIC(10),
    VERBAS  NUMERIC(10),
    CONGNF  NUMERIC(10),
    CONGRG  NUMERIC(10),
    CONCDC  NUMERIC(10),
    TIPDOC  VARCHAR(3),
    CONCOO  NUMERIC(10),
    CONCCF  NUMERIC(10),
    FILPED  VARCHAR(3),
    TIPPED  VARCHAR(3),
    NUMPED  VARCHAR(10),
    BUILD   NUMERIC(10),
    DATFIS  DATE,
    LIDPOS  CHAR(1)       DEFAULT 'F',
    CONSTRAINT PK_ZV_LID PRIMARY KEY (CODFIL, NUMECF, TRN_ID)
);

-- The cash operations of a point-of-sale transaction (debits negative, credits positive).
CREATE TABLE IF NOT EXISTS ZV_OPE (
    CODFIL  VARCHAR(3)    NOT NULL,
    NUMECF  VARCHAR(4)    NOT NULL,
    TRN_ID  NUMERIC(10)   NOT NULL,
    NUMOPE  NUMERIC(5)    NOT NULL,
    VLROPE  NUMERIC(14,2) NOT NULL,
    CONSTRAINT PK_ZV_OPE PRIMARY KEY (CODFIL, NUMECF, TRN_ID, NUMOPE),
    CONSTRAINT FK_ZV_OPE_ZV_LID FOREIGN KEY (CODFIL, NUMECF, TRN_ID) REFERENCES ZV_LID (CODFIL, NUMECF, TRN_ID)
);

-- The fiscal printer's day summary: DIAFEC 'S' or 'F' once the day is closed.
CREATE TABLE IF NOT EXISTS TR_ECF (
    CODFIL  VARCHAR(3)    NOT NULL,
    NUMECF  VARCHAR(4)    NOT NULL,
    DATOPE  DATE          NOT NULL,
    DIAFEC  CHAR(1),
    DATFEC  TIMESTAMP(0),
    CONSTRAINT PK_TR_ECF PRIMARY KEY (CODFIL, NUMECF, DATOPE)
);

-- Inconsistencies that the database's own processing (the financial update and the like)
-- records as it meets them; a row stays listed until it is resolved (DATRES).
CREATE SEQUENCE IF NOT EXISTS SQDIA;
CREATE TABLE IF NOT EXISTS TL_DIA (
    CODDIA  NUMERIC(10)   NOT NULL DEFAULT nextval('sqdia'),
    TIPDIA  VARCHAR(2)    NOT NULL,
    TIPERR  VARCHAR(40)   NOT NULL,
    CODFIL  VARCHAR(3),
    DATOPE  TIMESTAMP(0),
    APEUSU  VARCHAR(30),
    NUMECF  VARCHAR(4),
    MSGERR  TEXT,
    DATRES  TIMESTAMP(0),
    CONSTRAINT PK_TL_DIA PRIMARY KEY (CODDIA)
);

-- ICMS protocols (the items and their lists hang on them) and their change log, written by
-- the database with the user and the session's access row.
CREATE TABLE IF NOT EXISTS ZV_PTC (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    TIPPTC  CHAR(1),
    DESPTC  VARCHAR(100),
    SIGNAT  NUMERIC(2)    DEFAULT 0,
    DATINC  TIMESTAMP(0),
    ATU_EM  TIMESTAMP(0),
    CONSTRAINT PK_ZV_PTC PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE TABLE IF NOT EXISTS TL_PTC (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    DATOPE  TIMESTAMP(0)  NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    MSGLOG  TEXT,
    CODUI   NUMERIC(10)
);
CREATE INDEX IF NOT EXISTS IX_TL_PTC ON TL_PTC (CODFIL, SEQUEN, DATOPE);
DROP TRIGGER IF EXISTS TG_ZV_PTC_SQPTC ON ZV_PTC;
CREATE TRIGGER TG_ZV_PTC_SQPTC AFTER INSERT ON ZV_PTC FOR EACH ROW EXECUTE FUNCTION ZV_SEQUENCIA_ALCANCA('SQPTC', 'SEQUEN');
DROP TRIGGER IF EXISTS TG_ZV_MUN_SQMUN ON ZV_MUN;
CREATE TRIGGER TG_ZV_MUN_SQMUN AFTER INSERT ON ZV_MUN FOR EACH ROW EXECUTE FUNCTION ZV_SEQUENCIA_ALCANCA('SQMUN', 'CODIGO');

-- Configuration change log: one row per changed column of a configuration table (or per
-- row included or deleted), with the user and the session's access row.
CREATE SEQUENCE IF NOT EXISTS SQCFG_LOG;
CREATE TABLE IF NOT EXISTS TL_CFG (
    CODTAB  NUMERIC(10)   NOT NULL DEFAULT nextval('sqcfg_log'),
    TABELA  VARCHAR(15)   NOT NULL,
    DATOPE  TIMESTAMP(0)  NOT NULL,
    FILUSU  VARCHAR(3),
    CODUSU  VARCHAR(10),
    COLUNA  VARCHAR(30),
    DE      VARCHAR(4000),
    PARA    VARCHAR(4000),
    OPERAD  CHAR(1)       NOT NULL,
    CODUID  NUMERIC(10),
    CONSTRAINT PK_TL_CFG PRIMARY KEY (CODTAB),
    CONSTRAINT CK_TL_CFG_OPERAD CHECK (OPERAD IN ('A', 'E', 'I'))
);
CREATE INDEX IF NOT EXISTS IX_TL_CFG_DATOPE ON TL_CFG (DATOPE);

-- The numbering gaps of the point-of-sale transactions, per branch and fiscal printer: the
-- missing numbers DE to ATE after a transaction whose next number is missing, with the
-- printer's last transaction. Rows marked as followed (LIDPOS 'T') are not looked at again.
CREATE OR REPLACE VIEW TV_FID AS
SELECT LID.CODFIL, LID.NUMECF, LID.TRN_ID + 1 AS DE, PROX.TRN_ID - 1 AS ATE,
       (SELECT MAX(ULT.TRN_ID) FROM ZV_LID ULT WHERE ULT.CODFIL = LID.CODFIL AND ULT.NUMECF = LID.NUMECF) AS ULTTRN
  FROM ZV_LID LID
  CROSS JOIN LATERAL (SELECT MIN(NXT.TRN_ID) AS TRN_ID
                        FROM ZV_LID NXT
                       WHERE NXT.CODFIL = LID.CODFIL AND NXT.NUMECF = LID.NUMECF AND NXT.TRN_ID > LID.TRN_ID) PROX
 WHERE COALESCE(LID.LIDPOS, 'F') <> 'T'
   AND PROX.TRN_ID > LID.TRN_ID + 1;

-- The operations the database finds inconsistent, for the problems window and the financial
-- update; no row on a consistent database. Kinds:
--   the rows recorded in TL_DIA and not resolved (the financial update's '02', '09'...);
--   '01' a point-of-sale transaction left open: its cash operations do not balance;
--   '03' a fiscal printer's day before today that was never closed.
CREATE OR REPLACE VIEW TV_DIA AS
SELECT DIA.MSGERR::TEXT AS MSGERR, DIA.TIPDIA::VARCHAR(2) AS TIPDIA, DIA.TIPERR::VARCHAR(40) AS TIPERR,
       DIA.CODFIL::VARCHAR(3) AS CODFIL, DIA.DATOPE::TIMESTAMP(0) AS DATOPE, DIA.APEUSU::VARCHAR(30) AS APEUSU,
       DIA.NUMECF::VARCHAR(4) AS NUMECF
  FROM TL_DIA DIA
 WHERE DIA.DATRES IS NULL
UNION ALL
SELECT ('Transação ' || LID.TRN_ID || ' do ECF ' || LID.NUMECF || ' da filial ' || LID.CODFIL
        || ': débitos de ' || TO_CHAR(OPE.DEBITO, 'FM999999999990.00') || ' e créditos de '
        || TO_CHAR(OPE.CREDITO, 'FM999999999990.00') || ' nas operações de caixa.')::TEXT,
       '01'::VARCHAR(2), 'Transação de PDV em aberto'::VARCHAR(40), LID.CODFIL::VARCHAR(3),
       LID.DATHOR::TIMESTAMP(0), NULL::VARCHAR(30), LID.NUMECF::VARCHAR(4)
  FROM ZV_LID LID
  JOIN (SELECT CODFIL, NUMECF, TRN_ID,
               SUM(CASE WHEN VLROPE < 0 THEN -VLROPE ELSE 0 END) AS DEBITO,
               SUM(CASE WHEN VLROPE > 0 THEN VLROPE ELSE 0 END) AS CREDITO
          FROM ZV_OPE
         GROUP BY CODFIL, NUMECF, TRN_ID) OPE
    ON OPE.CODFIL = LID.CODFIL AND OPE.NUMECF = LID.NUMECF AND OPE.TRN_ID = LID.TRN_ID
 WHERE OPE.DEBITO <> OPE.CREDITO
UNION ALL
SELECT ('O dia ' || TO_CHAR(ECF.DATOPE, 'DD/MM/YYYY') || ' do ECF ' || ECF.NUMECF || ' da filial ' || ECF.CODFIL
        || ' não foi fechado.')::TEXT,
       '03'::VARCHAR(2), 'Dia de ECF não fechado'::VARCHAR(40), ECF.CODFIL::VARCHAR(3),
       ECF.DATOPE::TIMESTAMP(0), NULL::VARCHAR(30), ECF.NUMECF::VARCHAR(4)
  FROM TR_ECF ECF
 WHERE ECF.DATOPE < CURRENT_DATE
   AND COALESCE(ECF.DIAFEC, ' ') NOT IN ('S', 'F');
