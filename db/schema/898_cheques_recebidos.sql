-- Received cheques sent to a bank by file (deposit or custody) and the bank accounts behind
-- the bearers.
--
-- A bank bearer (TD_COB, type 'B') points to its financial account (FILCTA + SEQCTA are the
-- account's CODFIL + SEQUEN in ZV_CTA); the account's bank data (ZV_CTB) gives the bank,
-- agency and account the file is made for and its limits: MAXCHE cheques per file and VLRCHE
-- the largest value of one cheque.
ALTER TABLE TD_COB ADD COLUMN IF NOT EXISTS FILCTA VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQCTA VARCHAR(10);

ALTER TABLE ZV_CTB ADD COLUMN IF NOT EXISTS CODBCO VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS NUMAGE VARCHAR(5),
                   ADD COLUMN IF NOT EXISTS CTACRR VARCHAR(12),
                   ADD COLUMN IF NOT EXISTS MAXCHE NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS VLRCHE NUMERIC(15,2),
                   ADD COLUMN IF NOT EXISTS NOMEMP VARCHAR(30);

-- One generated deposit or custody file (key CODFIL + SEQUEN, SEQUEN from PROXIMOCODIGO
-- per branch): the bank account, the total of its cheques, the date and the file's name. The
-- cheques it carried point to it by ZV_CHR.FILDEP + SEQDEP.
CREATE TABLE IF NOT EXISTS ZV_DEP (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    CODBCO  VARCHAR(3),
    NUMAGE  VARCHAR(5),
    CTACRR  VARCHAR(12),
    VLRTOT  NUMERIC(15,2) DEFAULT 0,
    VLRCOM  NUMERIC(15,2) DEFAULT 0,
    DATDEP  TIMESTAMP(0),
    NOMARQ  VARCHAR(255),
    CONSTRAINT PK_ZV_DEP PRIMARY KEY (CODFIL, SEQUEN)
);
CREATE INDEX IF NOT EXISTS IX_ZV_CHR_DEP ON ZV_CHR (FILDEP, SEQDEP);

-- The lines of the deposit (TIPDEP 1) and custody (TIPDEP 2) file, a CNAB 240-like layout of
-- 240 characters a line, one set per bank account (ZV_CTB with a bank) and layout. Every view
-- has the same columns in the same order:
--   CODBCO, NUMAGE, CTACRR  the account the line belongs to;
--   CODFIL, SEQUEN          the cheque's key on a detail line (SEQUEN empty elsewhere);
--   TIPDEP                  1 deposit, 2 custody;
--   TIPREG                  0 file header, 1 batch header, 3 cheque, 5 batch trailer,
--                           9 file trailer (the program writes the lines in this order);
--   VLRREG                  the cheque's value on a detail line, 0 elsewhere;
--   LINHA                   the line, with the placeholders the program fills: "|*#*|" the
--                           cheque's number in the batch, "|QR#G|" the batch's record count,
--                           "|000000000000VR#G|" the batch total in cents.
-- No line carries the date of generation: a file is the same whenever it is made again.
CREATE OR REPLACE VIEW TV_CHR_CTB AS
SELECT CTB.FILCTA, CTB.SEQCTA, CTB.TIPCTA, CTB.CODBCO, CTB.NUMAGE, CTB.CTACRR,
       RPAD(COALESCE(CTB.NOMEMP, ' '), 30, ' ') AS NOMEMP, T.TIPDEP
  FROM ZV_CTB CTB
 CROSS JOIN (SELECT CAST(1 AS NUMERIC(1)) AS TIPDEP UNION ALL SELECT CAST(2 AS NUMERIC(1))) T
 WHERE CTB.CODBCO IS NOT NULL AND CTB.NUMAGE IS NOT NULL AND CTB.CTACRR IS NOT NULL;

CREATE OR REPLACE VIEW TV_CHR_HAQ AS
SELECT C.CODBCO, C.NUMAGE, C.CTACRR, C.FILCTA AS CODFIL, CAST(NULL AS VARCHAR(10)) AS SEQUEN, C.TIPDEP,
       CAST(0 AS NUMERIC(1)) AS TIPREG, CAST(0 AS NUMERIC(15,2)) AS VLRREG,
       CAST(RPAD(LPAD(C.CODBCO, 3, '0') || '0000' || '0' || RPAD(' ', 9, ' ') || '2'
                 || LPAD(C.NUMAGE, 5, '0') || LPAD(C.CTACRR, 12, '0') || C.NOMEMP
                 || CASE C.TIPDEP WHEN 1 THEN 'DEPOSITO DE CHEQUES' ELSE 'CUSTODIA DE CHEQUES' END,
                 240, ' ') AS VARCHAR(240)) AS LINHA
  FROM TV_CHR_CTB C;

CREATE OR REPLACE VIEW TV_CHR_HLT AS
SELECT C.CODBCO, C.NUMAGE, C.CTACRR, C.FILCTA AS CODFIL, CAST(NULL AS VARCHAR(10)) AS SEQUEN, C.TIPDEP,
       CAST(1 AS NUMERIC(1)) AS TIPREG, CAST(0 AS NUMERIC(15,2)) AS VLRREG,
       CAST(RPAD(LPAD(C.CODBCO, 3, '0') || '0001' || '1' || CASE C.TIPDEP WHEN 1 THEN 'D' ELSE 'C' END
                 || '01' || LPAD(C.NUMAGE, 5, '0') || LPAD(C.CTACRR, 12, '0') || C.NOMEMP,
                 240, ' ') AS VARCHAR(240)) AS LINHA
  FROM TV_CHR_CTB C;

-- Cheque lines: the cheques sent to the account's bank bearer, deposited (D) in the deposit
-- layout and in custody (U) in the custody one, not yet in a file.
CREATE OR REPLACE VIEW TV_CHR_SGD AS
SELECT CTB.CODBCO, CTB.NUMAGE, CTB.CTACRR, CHR.CODFIL, CHR.SEQUEN,
       CAST(CASE CHR.FLGEST WHEN 'D' THEN 1 ELSE 2 END AS NUMERIC(1)) AS TIPDEP,
       CAST(3 AS NUMERIC(1)) AS TIPREG, CAST(CHR.VLRCHE AS NUMERIC(15,2)) AS VLRREG,
       CAST(RPAD(LPAD(CTB.CODBCO, 3, '0') || '0001' || '3' || '|*#*|' || 'D' || ' ' || '01'
                 || RPAD(COALESCE(CHR.CDCMC7, ' '), 30, ' ')
                 || LPAD(COALESCE(CHR.CODBCO, '0'), 3, '0') || LPAD(COALESCE(CHR.CODAGE, '0'), 5, '0')
                 || LPAD(COALESCE(CHR.NUMCON, '0'), 10, '0') || LPAD(COALESCE(CHR.NUMCHE, '0'), 6, '0')
                 || LPAD(TO_CHAR(ROUND(COALESCE(CHR.VLRCHE, 0) * 100), 'FM999999999999990'), 15, '0')
                 || COALESCE(TO_CHAR(CHR.DATVEN, 'DDMMYYYY'), '00000000')
                 || RPAD(COALESCE(CHR.NUMDOC, ' '), 14, ' ')
                 || RPAD(CHR.CODFIL || TRIM(CHR.SEQUEN), 20, ' '),
                 240, ' ') AS VARCHAR(240)) AS LINHA
  FROM ZV_CHR CHR
 INNER JOIN TD_COB COB ON COB.CODTAB = CHR.PORTAD AND COB.TIPCOB = CHR.TIPCOB
 INNER JOIN ZV_CTA CTA ON CTA.CODFIL = COB.FILCTA AND CTA.SEQUEN = COB.SEQCTA
 INNER JOIN ZV_CTB CTB ON CTB.FILCTA = CTA.CODFIL AND CTB.SEQCTA = CTA.SEQUEN AND CTB.TIPCTA = CTA.TIPCTA
 WHERE CHR.FLGEST IN ('D', 'U')
   AND CHR.SEQDEP IS NULL
   AND CTB.CODBCO IS NOT NULL;

CREATE OR REPLACE VIEW TV_CHR_TLT AS
SELECT C.CODBCO, C.NUMAGE, C.CTACRR, C.FILCTA AS CODFIL, CAST(NULL AS VARCHAR(10)) AS SEQUEN, C.TIPDEP,
       CAST(5 AS NUMERIC(1)) AS TIPREG, CAST(0 AS NUMERIC(15,2)) AS VLRREG,
       CAST(RPAD(LPAD(C.CODBCO, 3, '0') || '0001' || '5' || RPAD(' ', 9, ' ') || '|QR#G|'
                 || '|000000000000VR#G|', 240, ' ') AS VARCHAR(240)) AS LINHA
  FROM TV_CHR_CTB C;

CREATE OR REPLACE VIEW TV_CHR_TAQ AS
SELECT C.CODBCO, C.NUMAGE, C.CTACRR, C.FILCTA AS CODFIL, CAST(NULL AS VARCHAR(10)) AS SEQUEN, C.TIPDEP,
       CAST(9 AS NUMERIC(1)) AS TIPREG, CAST(0 AS NUMERIC(15,2)) AS VLRREG,
       CAST(RPAD(LPAD(C.CODBCO, 3, '0') || '9999' || '9' || RPAD(' ', 9, ' ') || '000001' || '|QR#G|',
                 240, ' ') AS VARCHAR(240)) AS LINHA
  FROM TV_CHR_CTB C;

-- The current-account entries of a cheque (a transfer to a supplier and its redemption).
CREATE INDEX IF NOT EXISTS IX_ZV_CCC_CHEQUE ON ZV_CCC (FILCHR, SEQCHR);
