-- CNAB 240 remittance lines of the pending instructions (ZV_IXT.DATENV NULL) of the titles.
--
-- The program writes the union of the six views TV_IXT_HAQ (file header), TV_IXT_HLT (batch
-- headers), TV_IXT_SGP and TV_IXT_SGQ (segments P and Q), TV_IXT_TLT (batch trailers) and
-- TV_IXT_TAQ (file trailer) of one account (CODBCO, NUMAGE, CTACRR) and branch (CODFIL),
-- ordered by CODFIL, CODBCO, REMBCO, TIPREG, INSTR1, INSTR2, REGIST, SEGREG: one batch per
-- bank movement code REMBCO ('00' sorts the file header first, '99' the file trailer last).
-- Numbers only known while the file is written are placeholders as wide as their value:
-- "|L#|" batch number, "|*#*|" record in the batch, "|QR#G|" records of the batch,
-- "|QL#T|" batches of the file, "|QT#D|" records of the file.
--
-- Layout (FEBRABAN 240, positions from 1):
--   file header   1-3 bank, 4-7 "0000", 8 "0", 9-17 blanks, 18 "2", 19-32 company CNPJ,
--                 33-52 agreement, 53-57 agency, 58 digit, 59-70 account, 71 digit, 72 digit,
--                 73-102 company name, 103-132 bank name, 133-142 blanks, 143 "1",
--                 144-151 date DDMMYYYY, 152-157 time HHMMSS, 158-163 file number (TD_BCO.PRXREM),
--                 164-166 "084", 167-171 "00000", 172-240 blanks.
--   batch header  1-3 bank, 4-7 batch, 8 "1", 9 "R", 10-11 "01", 12-13 blanks, 14-16 "042",
--                 17 blank, 18 "2", 19-33 CNPJ, 34-53 agreement, 54-58 agency, 59 digit,
--                 60-71 account, 72 digit, 73 digit, 74-103 company name, 104-183 blanks,
--                 184-191 remittance number, 192-199 date, 200-207 "00000000", 208-240 blanks.
--   segment P     1-3 bank, 4-7 batch, 8 "3", 9-13 record, 14 "P", 15 blank, 16-17 movement,
--                 18-22 agency, 23 digit, 24-35 account, 36 digit, 37 digit, 38-57 nosso número,
--                 58 portfolio, 59 "1", 60 "1", 61 "2", 62 "2", 63-77 document number,
--                 78-85 due date, 86-100 value (cents), 101-105 collecting agency, 106 digit,
--                 107-108 species, 109 acceptance A/N, 110-117 issue date, 118 interest type,
--                 119-126 interest date, 127-141 interest, 142 discount type, 143-150 discount
--                 date, 151-165 discount, 166-180 IOF, 181-195 abatement (zeros),
--                 196-220 the title in the company: its branch, "/" and its SEQUEN,
--                 221 protest type, 222-223 protest days, 224 write-off type, 225-227 write-off
--                 days, 228-229 currency, 230-239 zeros, 240 blank.
--   segment Q     1-3 bank, 4-7 batch, 8 "3", 9-13 record, 14 "Q", 15 blank, 16-17 movement,
--                 18 "1" person / "2" company, 19-33 document, 34-73 name, and the payer's
--                 address from the sale's billing address (ZV_VEN.FILCOB + ENDCOB, a ZV_END
--                 row of the customer): 74-113 street, number and complement, 114-128
--                 district, 129-133 postcode, 134-136 its suffix, 137-151 city, 152-153 state;
--                 then 154 "0" and 155-169 zeros (no guarantor), 170-209 blanks (guarantor
--                 name), 210-212 "000" and 213-232 blanks (no correspondent bank), 233-240
--                 blanks.
--   batch trailer 1-3 bank, 4-7 batch, 8 "5", 9-17 blanks, 18-23 records of the batch,
--                 24-240 blanks.
--   file trailer  1-3 bank, 4-7 "9999", 8 "9", 9-17 blanks, 18-23 batches, 24-29 records,
--                 30-35 "000000", 36-240 blanks.

-- A text left-aligned and blank-filled, or digits right-aligned and zero-filled, cut to n.
CREATE OR REPLACE FUNCTION CNAB_A(pTexto VARCHAR, pTamanho INTEGER) RETURNS VARCHAR AS $$
    SELECT pg_catalog.rpad(COALESCE(pTexto, ''), pTamanho, ' ')
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION CNAB_N(pTexto VARCHAR, pTamanho INTEGER) RETURNS VARCHAR AS $$
    SELECT pg_catalog.lpad(pg_catalog.regexp_replace(COALESCE(pTexto, ''), '[^0-9]', '', 'g'),
                           pTamanho, '0')
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION CNAB_V(pValor NUMERIC, pTamanho INTEGER) RETURNS VARCHAR AS $$
    SELECT pg_catalog.lpad((pg_catalog.round(COALESCE(pValor, 0) * 100))::bigint::text, pTamanho, '0')
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION CNAB_D(pData TIMESTAMP) RETURNS VARCHAR AS $$
    SELECT COALESCE(pg_catalog.to_char(pData, 'DDMMYYYY'), '00000000')
$$ LANGUAGE sql IMMUTABLE;
-- The bank's movement code of ZV_REM (OCOBCO, typed with up to 3 characters) as an instruction
-- (ZV_IXT.REMBCO) stores it: the file's field has 2 positions, so '001' becomes '01'; blank is NULL.
CREATE OR REPLACE FUNCTION CODIGOREMESSABANCO(pCodigo VARCHAR) RETURNS VARCHAR AS $$
    SELECT pg_catalog.right(NULLIF(pg_catalog.btrim(pCodigo), ''), 2)::varchar(2)
$$ LANGUAGE sql IMMUTABLE;

-- The pending instructions of titles that may be remitted, with what their lines need.
CREATE OR REPLACE VIEW TV_IXT_PENDENTES AS
SELECT IXT.CODFIL, IXT.SEQUEN AS SEQIXT, TIT.SEQUEN AS SEQTIT,
       TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR,
       pg_catalog.lpad(COALESCE(pg_catalog.btrim(IXT.REMBCO), IXT.CODREM::text, '1'), 2, '0')::varchar(2) AS REMBCO,
       COALESCE(IXT.INSTR1, '')::varchar AS INSTR1, COALESCE(IXT.INSTR2, '')::varchar AS INSTR2,
       IXT.CCBBCO, IXT.ECBBCO, IXT.MOEBCO,
       TIT.NOSNUM, TIT.DATVEN, TIT.VLRTIT, TIT.AGECOB, TIT.DIGCOB, TIT.ACEITE, TIT.CODMOR, TIT.DATMOR,
       TIT.JURMOR, TIT.CODDES, TIT.DATDES, TIT.JURDES, TIT.VLRIOF, TIT.CODPRT, TIT.PRZPRT, TIT.CODBAI,
       TIT.PRZBAI,
       CTB.DIGAGE, CTB.DIGCRR, CTB.DIGA_C,
       (SELECT CNV.CODCNV FROM ZV_CTBXCCB CNV
         WHERE CNV.CODBCO = TIT.CODBCO AND CNV.NUMAGE = TIT.NUMAGE AND CNV.CTACRR = TIT.CTACRR
           AND CNV.CODCCB = TIT.CODCCB
         ORDER BY CNV.CODFIL, CNV.SEQUEN LIMIT 1) AS CODCNV,
       FIL.CGCFIL, COALESCE(FIL.RAZSOC, FIL.NOMFIL) AS NOMEMP, BCO.NBANCO, BCO.PRXREM,
       VEN.DATHOR AS DATEMI, VEN.CODFIL AS FILVEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT,
       CLI.NOMCLI, CLI.NUMDOC,
       pg_catalog.btrim(pg_catalog.concat_ws(' ', NULLIF(pg_catalog.btrim(ENDE.ENDERE), ''),
                                             NULLIF(pg_catalog.btrim(ENDE.NUMERO), ''),
                                             NULLIF(pg_catalog.btrim(ENDE.COMPLE), '')))::varchar AS ENDPAG,
       ENDE.BAIRRO AS BAIPAG,
       pg_catalog.rpad(pg_catalog.left(pg_catalog.regexp_replace(COALESCE(ENDE.CODCEP, MUN.CODCEP, ''), '[^0-9]', '', 'g'), 8),
                       8, '0')::varchar AS CEPPAG,
       COALESCE(MUN.NOMCID, ENDE.NOMCID) AS CIDPAG, COALESCE(ENDE.SIGEST, MUN.SIGEST) AS UFPAG
  FROM ZV_IXT IXT
  JOIN ZV_TIT TIT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT
  JOIN ZV_VEN VEN ON VEN.CODFIL = TIT.FILREC AND VEN.SEQUEN = TIT.SEQREC
  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI AND ENDE.CODFIL = VEN.FILCOB
                       AND ENDE.NUMEND = VEN.ENDCOB
  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = ENDE.CODCID
  LEFT JOIN ZV_CTB CTB ON CTB.CODBCO = TIT.CODBCO AND CTB.NUMAGE = TIT.NUMAGE AND CTB.CTACRR = TIT.CTACRR
  LEFT JOIN TD_BCO BCO ON BCO.CBANCO = TIT.CODBCO
  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = IXT.CODFIL
 WHERE IXT.DATENV IS NULL
   AND TIT.FLGEST <> 'I'
   AND VEN.FILCOB IS NOT NULL AND VEN.ENDCOB IS NOT NULL;

-- One row per account and branch with pending instructions: what the headers carry.
CREATE OR REPLACE VIEW TV_IXT_CONTAS AS
SELECT DISTINCT ON (CODFIL, CODBCO, NUMAGE, CTACRR)
       CODFIL, CODBCO, NUMAGE, CTACRR, DIGAGE, DIGCRR, DIGA_C, CODCNV, CGCFIL, NOMEMP, NBANCO, PRXREM
  FROM TV_IXT_PENDENTES
 ORDER BY CODFIL, CODBCO, NUMAGE, CTACRR, CODCNV;

CREATE OR REPLACE VIEW TV_IXT_HAQ AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, '00'::varchar AS REMBCO, 0::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       (CNAB_N(CODBCO, 3) || '0000' || '0' || CNAB_A('', 9) || '2' || CNAB_N(CGCFIL, 14)
        || CNAB_A(CODCNV, 20) || CNAB_N(NUMAGE, 5) || CNAB_A(DIGAGE, 1) || CNAB_N(CTACRR, 12)
        || CNAB_A(DIGCRR, 1) || CNAB_A(DIGA_C, 1) || CNAB_A(pg_catalog.upper(NOMEMP), 30)
        || CNAB_A(pg_catalog.upper(NBANCO), 30) || CNAB_A('', 10) || '1'
        || pg_catalog.to_char(LOCALTIMESTAMP(0), 'DDMMYYYYHH24MISS') || CNAB_N(PRXREM::text, 6)
        || '084' || '00000' || CNAB_A('', 69))::varchar AS LINHA
  FROM TV_IXT_CONTAS;

CREATE OR REPLACE VIEW TV_IXT_HLT AS
SELECT DISTINCT P.CODFIL, P.CODBCO, P.NUMAGE, P.CTACRR, P.REMBCO, 1::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       (CNAB_N(C.CODBCO, 3) || '|L#|' || '1' || 'R' || '01' || '  ' || '042' || ' ' || '2'
        || CNAB_N(C.CGCFIL, 15) || CNAB_A(C.CODCNV, 20) || CNAB_N(C.NUMAGE, 5) || CNAB_A(C.DIGAGE, 1)
        || CNAB_N(C.CTACRR, 12) || CNAB_A(C.DIGCRR, 1) || CNAB_A(C.DIGA_C, 1)
        || CNAB_A(pg_catalog.upper(C.NOMEMP), 30) || CNAB_A('', 80) || CNAB_N(C.PRXREM::text, 8)
        || pg_catalog.to_char(LOCALTIMESTAMP(0), 'DDMMYYYY') || '00000000' || CNAB_A('', 33))::varchar AS LINHA
  FROM TV_IXT_PENDENTES P
  JOIN TV_IXT_CONTAS C ON C.CODFIL = P.CODFIL AND C.CODBCO = P.CODBCO AND C.NUMAGE = P.NUMAGE
                      AND C.CTACRR = P.CTACRR;

CREATE OR REPLACE VIEW TV_IXT_SGP AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 3::numeric AS TIPREG, INSTR1, INSTR2,
       pg_catalog.lpad(SEQIXT, 10, ' ')::varchar AS REGIST, 'P'::varchar AS SEGREG,
       (CNAB_N(CODBCO, 3) || '|L#|' || '3' || '|*#*|' || 'P' || ' ' || REMBCO
        || CNAB_N(NUMAGE, 5) || CNAB_A(DIGAGE, 1) || CNAB_N(CTACRR, 12) || CNAB_A(DIGCRR, 1)
        || CNAB_A(DIGA_C, 1) || CNAB_A(NOSNUM, 20) || CNAB_N(CCBBCO, 1) || '1122'
        || CNAB_A(COALESCE(pg_catalog.btrim(FILVEN), '') || COALESCE(pg_catalog.btrim(NUMECF), '')
                  || COALESCE(pg_catalog.btrim(CODSER), '') || COALESCE(pg_catalog.btrim(NUMNOT), ''), 15)
        || CNAB_D(DATVEN) || CNAB_V(VLRTIT, 15) || CNAB_N(AGECOB, 5) || CNAB_A(DIGCOB, 1)
        || CNAB_N(ECBBCO, 2) || CASE WHEN ACEITE = 'T' THEN 'A' ELSE 'N' END || CNAB_D(DATEMI)
        || CNAB_N(CODMOR::text, 1) || CNAB_D(DATMOR) || CNAB_V(JURMOR, 15)
        || CNAB_N(CODDES::text, 1) || CNAB_D(DATDES) || CNAB_V(JURDES, 15) || CNAB_V(VLRIOF, 15)
        || CNAB_V(0, 15) || CNAB_A(CODFIL || '/' || pg_catalog.btrim(SEQTIT), 25)
        || CNAB_N(CODPRT::text, 1) || CNAB_N(PRZPRT::text, 2) || CNAB_N(CODBAI::text, 1)
        || CNAB_N(PRZBAI::text, 3) || CNAB_N(COALESCE(MOEBCO, '09'), 2) || '0000000000' || ' ')::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_SGQ AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 3::numeric AS TIPREG, INSTR1, INSTR2,
       pg_catalog.lpad(SEQIXT, 10, ' ')::varchar AS REGIST, 'Q'::varchar AS SEGREG,
       (CNAB_N(CODBCO, 3) || '|L#|' || '3' || '|*#*|' || 'Q' || ' ' || REMBCO
        || CASE WHEN pg_catalog.length(pg_catalog.regexp_replace(COALESCE(NUMDOC, ''), '[^0-9]', '', 'g')) > 11
                THEN '2' ELSE '1' END
        || CNAB_N(NUMDOC, 15) || CNAB_A(pg_catalog.upper(NOMCLI), 40)
        || CNAB_A(pg_catalog.upper(ENDPAG), 40) || CNAB_A(pg_catalog.upper(BAIPAG), 15) || CEPPAG
        || CNAB_A(pg_catalog.upper(CIDPAG), 15) || CNAB_A(pg_catalog.upper(UFPAG), 2)
        || '0' || CNAB_N('', 15) || CNAB_A('', 40) || '000' || CNAB_A('', 20) || CNAB_A('', 8))::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_TLT AS
SELECT DISTINCT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 5::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       (CNAB_N(CODBCO, 3) || '|L#|' || '5' || CNAB_A('', 9) || '|QR#G|' || CNAB_A('', 217))::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_TAQ AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, '99'::varchar AS REMBCO, 9::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       (CNAB_N(CODBCO, 3) || '9999' || '9' || CNAB_A('', 9) || '|QL#T|' || '|QT#D|' || '000000'
        || CNAB_A('', 205))::varchar AS LINHA
  FROM TV_IXT_CONTAS;

-- Error letters and pending instructions of the collection titles (run by PROCESSATITULOS).
--
-- 1. A title in force (FLGEST 'A', SEQCAN NULL) without a bank account takes its bearer's:
--    the ZV_CTB row of the bearer's chart account (TD_COB.FILCTA + SEQCTA [+ TIPCTA]) and
--    the bearer's portfolio (TD_COB.CODCCB).
-- 2. Error letter (CODERR) of every title not paid nor cancelled, the first that applies:
--    A the branch has no CNPJ; B the bank account is not in ZV_CTB; C the bank is missing or
--    inactive; D no portfolio; E the portfolio is not in ZV_CCB for the bank; G the bank has
--    no movement code 1 in ZV_REM; I the nosso número is blank. NULL when none applies.
-- 3. Received outside the bank: a title not paid nor cancelled (A, I, T) whose instalment was
--    received (ZV_REC.FLGEST 'P') becomes paid ('P'); when its entry had gone out to the bank
--    it gets a write-off (CODREM 2). A title the bank itself settled (its return) is paid
--    already and asks for nothing.
-- 4. Entry (CODREM 1): only while the title's instalment is open (ZV_REC.FLGEST 'A'; a title
--    that names no instalment row, made elsewhere, counts as open), a title
--    in force without error letter and without an entry gets one, with the bank's codes of
--    the movement, portfolio, species and currency (currency '09' when ZV_MOE has none);
--    DATREM and VLRREM take its due date and value, DADREM the fingerprint of the data the
--    bank is sent (DADOSREMESSATITULO).
-- 5. A title whose entry never went out loses its pending instructions once it is paid or
--    cancelled or its instalment is no longer open (the entry is made again if it reopens).
--    A paid or cancelled title whose entry went out keeps only its pending write-off: pending
--    due-date and other-data changes are dropped.
-- 6. Write-off (CODREM 2): a cancelled title whose entry went out gets one (once).
-- 7. Due-date change (CODREM 6) and other data (CODREM 31): a title in force whose sent entry
--    carried another due date (DATREM) or other data (DADREM against DADOSREMESSATITULO: value,
--    interest, discount, protest, write-off, IOF, species, acceptance) gets one unless one is
--    pending; DATREM and DADREM (and VLRREM) then follow the title. While the entry is still
--    pending it carries the current data and no change is asked. A title sent before the
--    fingerprint was kept takes its current one without an instruction.

-- The data of a title that a change of reaches the bank as "other data" (CODREM 31).
CREATE OR REPLACE FUNCTION DADOSREMESSATITULO(pTit ZV_TIT) RETURNS VARCHAR AS $$
    SELECT pg_catalog.md5(pg_catalog.format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s',
               pTit.VLRTIT, pTit.CODMOR, pg_catalog.to_char(pTit.DATMOR, 'YYYYMMDD'), pTit.JURMOR,
               pTit.CODDES, pg_catalog.to_char(pTit.DATDES, 'YYYYMMDD'), pTit.JURDES, pTit.CODPRT, pTit.PRZPRT,
               pTit.CODBAI, pTit.PRZBAI, pTit.VLRIOF, pTit.CODECB, pTit.ACEITE))::varchar
$$ LANGUAGE sql STABLE;

-- A code compared as a number (rejection reasons: '02' and '2' are one code); NULL when the
-- text is not a whole number, so a non-numeric code matches nothing instead of failing.
CREATE OR REPLACE FUNCTION NUMEROOUNULO(pTexto VARCHAR) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pg_catalog.btrim(pTexto) ~ '^[0-9]{1,30}$' THEN pg_catalog.btrim(pTexto)::numeric END
$$ LANGUAGE sql IMMUTABLE;

CREATE OR REPLACE FUNCTION PROCESSAINSTRUCOESTITULOS() RETURNS VOID AS $$
BEGIN
    UPDATE ZV_TIT TIT
       SET CODBCO = CTB.CODBCO, NUMAGE = CTB.NUMAGE, CTACRR = CTB.CTACRR,
           CODCCB = COALESCE(TIT.CODCCB, COB.CODCCB)
      FROM TD_COB COB, ZV_CTB CTB
     WHERE COB.CODTAB = TIT.PORTAD
       AND CTB.FILCTA = COB.FILCTA AND CTB.SEQCTA = COB.SEQCTA
       AND (COB.TIPCTA IS NULL OR CTB.TIPCTA = COB.TIPCTA)
       AND TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL AND TIT.CODBCO IS NULL;

    UPDATE ZV_TIT TIT SET CODERR = E.LETRA
      FROM (SELECT T.CODFIL, T.SEQUEN,
                   CASE WHEN NULLIF(btrim(FIL.CGCFIL), '') IS NULL THEN 'A'
                        WHEN NOT EXISTS (SELECT 1 FROM ZV_CTB C WHERE C.CODBCO = T.CODBCO AND C.NUMAGE = T.NUMAGE
                                                                  AND C.CTACRR = T.CTACRR) THEN 'B'
                        WHEN NOT EXISTS (SELECT 1 FROM TD_BCO B WHERE B.CBANCO = T.CODBCO
                                                                  AND COALESCE(B.BCOATI, 'T') = 'T') THEN 'C'
                        WHEN T.CODCCB IS NULL THEN 'D'
                        WHEN NOT EXISTS (SELECT 1 FROM ZV_CCB C WHERE C.CODBCO = T.CODBCO AND C.CODCCB = T.CODCCB) THEN 'E'
                        WHEN NOT EXISTS (SELECT 1 FROM ZV_REM R WHERE R.CODBCO = T.CODBCO AND R.CODREM = 1) THEN 'G'
                        WHEN NULLIF(btrim(T.NOSNUM), '') IS NULL THEN 'I'
                   END AS LETRA
              FROM ZV_TIT T
              LEFT JOIN TD_FIL FIL ON FIL.CODFIL = T.CODFIL
             WHERE T.FLGEST NOT IN ('P', 'C')) E
     WHERE TIT.CODFIL = E.CODFIL AND TIT.SEQUEN = E.SEQUEN
       AND TIT.CODERR IS DISTINCT FROM E.LETRA;

    WITH PAGOS AS (
        UPDATE ZV_TIT TIT SET FLGEST = 'P', ATU_EM = LOCALTIMESTAMP(0)
          FROM ZV_REC REC
         WHERE REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC
           AND REC.SUBPAR = TIT.SUBREC AND REC.FLGEST = 'P'
           AND TIT.FLGEST IN ('A', 'I', 'T') AND TIT.SEQCAN IS NULL
        RETURNING TIT.CODFIL, TIT.SEQUEN, TIT.CODBCO)
    INSERT INTO ZV_IXT (CODFIL, SEQTIT, DATSOL, CODREM, REMBCO, CODCCB, CCBBCO, CODECB, ECBBCO, CODMOE, MOEBCO)
    SELECT P.CODFIL, P.SEQUEN, LOCALTIMESTAMP(0), 2, COALESCE(CODIGOREMESSABANCO(REM.OCOBCO), '02'), E.CODCCB, E.CCBBCO,
           E.CODECB, E.ECBBCO, E.CODMOE, E.MOEBCO
      FROM PAGOS P
      JOIN ZV_IXT E ON E.CODFIL = P.CODFIL AND E.SEQTIT = P.SEQUEN AND E.CODREM = 1 AND E.DATENV IS NOT NULL
      LEFT JOIN ZV_REM REM ON REM.CODBCO = P.CODBCO AND REM.CODREM = 2
     WHERE NOT EXISTS (SELECT 1 FROM ZV_IXT B WHERE B.CODFIL = P.CODFIL AND B.SEQTIT = P.SEQUEN AND B.CODREM = 2);

    WITH NOVAS AS (
        INSERT INTO ZV_IXT (CODFIL, SEQTIT, DATSOL, CODREM, REMBCO, CODCCB, CCBBCO, CODECB, ECBBCO, CODMOE, MOEBCO)
        SELECT TIT.CODFIL, TIT.SEQUEN, LOCALTIMESTAMP(0), 1, CODIGOREMESSABANCO(REM.OCOBCO), TIT.CODCCB, CCB.CARBCO, TIT.CODECB,
               ECB.ECBBCO, 0, COALESCE(MOE.MOEBCO, '09')
          FROM ZV_TIT TIT
          LEFT JOIN ZV_REC REC ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC
                              AND REC.SUBPAR = TIT.SUBREC
          JOIN ZV_REM REM ON REM.CODBCO = TIT.CODBCO AND REM.CODREM = 1
          LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = TIT.CODBCO AND CCB.CODCCB = TIT.CODCCB
          LEFT JOIN ZV_ECB ECB ON ECB.CODBCO = TIT.CODBCO AND ECB.CODECB = TIT.CODECB
          LEFT JOIN ZV_MOE MOE ON MOE.CODBCO = TIT.CODBCO AND MOE.CODMOE = 0
         WHERE TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL AND TIT.CODERR IS NULL AND COALESCE(REC.FLGEST, 'A') = 'A'
           AND NOT EXISTS (SELECT 1 FROM ZV_IXT I WHERE I.CODFIL = TIT.CODFIL AND I.SEQTIT = TIT.SEQUEN AND I.CODREM = 1)
        RETURNING CODFIL, SEQTIT)
    UPDATE ZV_TIT TIT SET DATREM = TIT.DATVEN, VLRREM = TIT.VLRTIT, DADREM = DADOSREMESSATITULO(TIT)
      FROM NOVAS N WHERE TIT.CODFIL = N.CODFIL AND TIT.SEQUEN = N.SEQTIT;

    DELETE FROM ZV_IXT I
     USING ZV_TIT TIT
      LEFT JOIN ZV_REC REC ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC
                          AND REC.SUBPAR = TIT.SUBREC
     WHERE TIT.CODFIL = I.CODFIL AND TIT.SEQUEN = I.SEQTIT AND I.DATENV IS NULL
       AND (TIT.FLGEST IN ('P', 'C') OR COALESCE(REC.FLGEST, 'A') <> 'A')
       AND NOT EXISTS (SELECT 1 FROM ZV_IXT E WHERE E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN
                                              AND E.CODREM = 1 AND E.DATENV IS NOT NULL);
    DELETE FROM ZV_IXT I
     USING ZV_TIT TIT
     WHERE TIT.CODFIL = I.CODFIL AND TIT.SEQUEN = I.SEQTIT AND I.DATENV IS NULL
       AND TIT.FLGEST IN ('P', 'C') AND I.CODREM IN (6, 31);

    INSERT INTO ZV_IXT (CODFIL, SEQTIT, DATSOL, CODREM, REMBCO, CODCCB, CCBBCO, CODECB, ECBBCO, CODMOE, MOEBCO)
    SELECT TIT.CODFIL, TIT.SEQUEN, LOCALTIMESTAMP(0), 2, COALESCE(CODIGOREMESSABANCO(REM.OCOBCO), '02'), E.CODCCB, E.CCBBCO, E.CODECB,
           E.ECBBCO, E.CODMOE, E.MOEBCO
      FROM ZV_TIT TIT
      JOIN ZV_IXT E ON E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN AND E.CODREM = 1 AND E.DATENV IS NOT NULL
      LEFT JOIN ZV_REM REM ON REM.CODBCO = TIT.CODBCO AND REM.CODREM = 2
     WHERE TIT.FLGEST = 'C'
       AND NOT EXISTS (SELECT 1 FROM ZV_IXT B WHERE B.CODFIL = TIT.CODFIL AND B.SEQTIT = TIT.SEQUEN AND B.CODREM = 2);

    UPDATE ZV_TIT TIT SET DADREM = DADOSREMESSATITULO(TIT)
     WHERE TIT.DADREM IS NULL AND TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL
       AND EXISTS (SELECT 1 FROM ZV_IXT E WHERE E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN AND E.CODREM = 1);
    PERFORM PROCESSAALTERACAOTITULOS(6);
    PERFORM PROCESSAALTERACAOTITULOS(31);
END
$$ LANGUAGE plpgsql VOLATILE;

-- A change instruction (pCodRem 6: the due date DATVEN against DATREM; 31: the other data,
-- DADOSREMESSATITULO against DADREM) for titles in force whose sent entry carried other data.
DROP FUNCTION IF EXISTS PROCESSAALTERACAOTITULOS(NUMERIC, VARCHAR);
CREATE OR REPLACE FUNCTION PROCESSAALTERACAOTITULOS(pCodRem NUMERIC) RETURNS VOID AS $$
BEGIN
    INSERT INTO ZV_IXT (CODFIL, SEQTIT, DATSOL, CODREM, REMBCO, CODCCB, CCBBCO, CODECB, ECBBCO, CODMOE, MOEBCO)
    SELECT TIT.CODFIL, TIT.SEQUEN, LOCALTIMESTAMP(0), pCodRem,
           COALESCE(CODIGOREMESSABANCO(REM.OCOBCO), pg_catalog.lpad(pCodRem::text, 2, '0')),
           E.CODCCB, E.CCBBCO, E.CODECB, E.ECBBCO, E.CODMOE, E.MOEBCO
      FROM ZV_TIT TIT
      JOIN ZV_IXT E ON E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN AND E.CODREM = 1 AND E.DATENV IS NOT NULL
      LEFT JOIN ZV_REM REM ON REM.CODBCO = TIT.CODBCO AND REM.CODREM = pCodRem
     WHERE TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL
       AND CASE WHEN pCodRem = 6 THEN TIT.DATVEN IS DISTINCT FROM TIT.DATREM
                ELSE DADOSREMESSATITULO(TIT) IS DISTINCT FROM TIT.DADREM END
       AND NOT EXISTS (SELECT 1 FROM ZV_IXT P WHERE P.CODFIL = TIT.CODFIL AND P.SEQTIT = TIT.SEQUEN
                                              AND P.CODREM = pCodRem AND P.DATENV IS NULL);
    IF pCodRem = 6 THEN
        UPDATE ZV_TIT TIT SET DATREM = TIT.DATVEN
         WHERE TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL AND TIT.DATVEN IS DISTINCT FROM TIT.DATREM
           AND EXISTS (SELECT 1 FROM ZV_IXT E WHERE E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN AND E.CODREM = 1);
    ELSE
        UPDATE ZV_TIT TIT SET DADREM = DADOSREMESSATITULO(TIT), VLRREM = TIT.VLRTIT
         WHERE TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL AND DADOSREMESSATITULO(TIT) IS DISTINCT FROM TIT.DADREM
           AND EXISTS (SELECT 1 FROM ZV_IXT E WHERE E.CODFIL = TIT.CODFIL AND E.SEQTIT = TIT.SEQUEN AND E.CODREM = 1);
    END IF;
END
$$ LANGUAGE plpgsql VOLATILE;

-- The BESC remittance in its AGL layout: lines of 150 characters, the same columns, filter and
-- order as the CNAB 240 views. Placeholders as there ("|QR#G|" counts the batch's details
-- only) plus "||ST#V||", the running sum of the details' amounts in positions 120-134.
--   file header   1 "0", 2-4 "AGL", 5-24 agreement (ZV_CTBXCCB.CODCNV), 25-54 company name,
--                 55-62 date DDMMYYYY, 63-68 file number (TD_BCO.PRXREM), 69-150 blanks.
--   batch header  1 "1", 2-5 batch, 6-7 movement code, 8-150 blanks.
--   detail        1 "3", 2-5 batch, 6-10 record in the batch, 11-12 movement code,
--                 13-32 nosso número, 33-57 the title in the company (branch "/" SEQUEN),
--                 58-65 due date, 66-80 customer document, 81-119 customer name,
--                 120-134 amount in cents, 135-150 blanks.
--   batch trailer 1 "5", 2-5 batch, 6-11 details of the batch, 12-19 running sum, 20-150 blanks.
--   file trailer  1 "9", 2-7 batches, 8-13 lines, 14-21 sum, 22-150 blanks.
CREATE OR REPLACE VIEW TV_IXT_HAQ_BESC AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, '00'::varchar AS REMBCO, 0::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       ('0' || 'AGL' || CNAB_A(CODCNV, 20) || CNAB_A(pg_catalog.upper(NOMEMP), 30)
        || pg_catalog.to_char(LOCALTIMESTAMP(0), 'DDMMYYYY') || CNAB_N(PRXREM::text, 6) || CNAB_A('', 82))::varchar AS LINHA
  FROM TV_IXT_CONTAS;

CREATE OR REPLACE VIEW TV_IXT_HLT_BESC AS
SELECT DISTINCT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 1::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       ('1' || '|L#|' || REMBCO || CNAB_A('', 143))::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_SGD_BESC AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 3::numeric AS TIPREG, INSTR1, INSTR2,
       pg_catalog.lpad(SEQIXT, 10, ' ')::varchar AS REGIST, 'D'::varchar AS SEGREG,
       ('3' || '|L#|' || '|*#*|' || REMBCO || CNAB_A(NOSNUM, 20)
        || CNAB_A(CODFIL || '/' || pg_catalog.btrim(SEQTIT), 25) || CNAB_D(DATVEN) || CNAB_N(NUMDOC, 15)
        || CNAB_A(pg_catalog.upper(NOMCLI), 39) || CNAB_V(VLRTIT, 15) || CNAB_A('', 16))::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_TLT_BESC AS
SELECT DISTINCT CODFIL, CODBCO, NUMAGE, CTACRR, REMBCO, 5::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       ('5' || '|L#|' || '|QR#G|' || '||ST#V||' || CNAB_A('', 131))::varchar AS LINHA
  FROM TV_IXT_PENDENTES;

CREATE OR REPLACE VIEW TV_IXT_TAQ_BESC AS
SELECT CODFIL, CODBCO, NUMAGE, CTACRR, '99'::varchar AS REMBCO, 9::numeric AS TIPREG,
       ''::varchar AS INSTR1, ''::varchar AS INSTR2, ''::varchar AS REGIST, ''::varchar AS SEGREG,
       ('9' || '|QL#T|' || '|QT#D|' || '||ST#V||' || CNAB_A('', 129))::varchar AS LINHA
  FROM TV_IXT_CONTAS;
