-- Receivable titles and the receivables ledger: the corrected value of a title instalment,
-- the amount of a current account still to bill as of a date, the ledger entries made when
-- sales instalments change, and the per-session work table of the ledger print.
SET client_encoding = 'UTF8';

-- The corrected value of a title instalment at a date, in the national currency: the face
-- value with the title's interest and fine (CalcPag over VLTXJU, INCOJU, INTPJU, VLTXMU,
-- INTPMU) converted from the title's currency at the date (MtoM). pFlag 1 answers only the
-- interest and fine. 0 when the currency has no rate up to the date; NULL when the
-- instalment does not exist.
CREATE OR REPLACE FUNCTION CALCPTRATU(pCodFil VARCHAR, pSequen VARCHAR, pNumPar VARCHAR, pSubPar VARCHAR,
                                      pFlag NUMERIC, pData TIMESTAMP) RETURNS NUMERIC AS $$
DECLARE
    vData TIMESTAMP := date_trunc('day', COALESCE(pData, AGORA()));
    vValor NUMERIC;
    vMoeda VARCHAR;
    r RECORD;
BEGIN
    SELECT PTR.VLRPAR, PTR.DATVEN, COALESCE(TRC.CODMOE, 0) AS CODMOE, TRC.VLTXJU, TRC.INCOJU, TRC.INTPJU,
           TRC.VLTXMU, TRC.INTPMU
      INTO r
      FROM ZV_PTR PTR
      INNER JOIN ZV_TRC TRC ON TRC.CODFIL = PTR.CODFIL AND TRC.SEQUEN = PTR.SEQUEN
     WHERE PTR.CODFIL = pCodFil AND PTR.SEQUEN = pSequen AND PTR.NUMPAR = pNumPar AND PTR.SUBPAR = pSubPar;
    IF NOT FOUND OR r.VLRPAR IS NULL THEN
        RETURN NULL;
    END IF;
    vMoeda := r.CODMOE::varchar;
    BEGIN
        vValor := CalcPag(vMoeda, r.VLRPAR, r.DATVEN, r.VLTXJU, r.INCOJU, r.INTPJU, r.VLTXMU, r.INTPMU, vData, pFlag);
        vValor := MtoM(vMoeda, '0', vData, vValor);
    EXCEPTION WHEN raise_exception THEN
        -- No rate of the currency (or of the correcting one) up to the date.
        RETURN 0;
    END;
    RETURN round(vValor, 2);
END
$$ LANGUAGE plpgsql STABLE;

-- The amount a customer's current account of one type had to bill at the end of a day: the
-- signed sum of its entries made (fiscal date, else operation date) up to that day, neither
-- suspended ('S') nor standing for an invoice ('F'), and not billed by then (no invoice, or
-- an invoice whose sale is dated after the day). Negative when the customer owes.
CREATE OR REPLACE FUNCTION FATURAMENTORETROATIVO(pFilCli VARCHAR, pCodCli VARCHAR, pTipCcc NUMERIC, pData TIMESTAMP)
RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(CCC.VLRLAN), 0)
      FROM ZV_CCC CCC
      LEFT OUTER JOIN ZV_VEN FAT ON FAT.CODFIL = CCC.FILFAT AND FAT.SEQUEN = CCC.SEQFAT
     WHERE CCC.FILCLI = pFilCli
       AND CCC.CODCLI = pCodCli
       AND CCC.TIPCCC = pTipCcc
       AND COALESCE(CCC.STATUS, 'A') NOT IN ('S', 'F')
       AND CCC.VLRLAN IS NOT NULL
       AND COALESCE(CCC.DATFIS, CCC.DATOPE) < date_trunc('day', pData) + interval '1 day'
       AND (CCC.SEQFAT IS NULL
            OR COALESCE(FAT.DATFIS, FAT.DATHOR) >= date_trunc('day', pData) + interval '1 day')
$$ LANGUAGE sql STABLE;

-- One ledger entry of a customer, numbered after the customer's last one and carrying the
-- balance after it. The entry is dated when it is made, never before the customer's last
-- entry, so the order of the dates is the order of the entries (the ledger print picks the
-- opening and closing entries by date); the date of a receipt goes in DATPGT. The customer is
-- locked for the transaction, so two sessions never give the same customer two balances from
-- one starting point. A transaction that posts for several customers takes their locks in the
-- order it touches them: the customer change of a sale locks both in key order (ZV_RZR_TRAVA),
-- but two sessions posting receipts of the same two customers in opposite orders may still
-- meet in a deadlock, which PostgreSQL breaks by failing one of them (its work is rolled back
-- and can be posted again). Runs only from the triggers below (no rights of its own).
DROP FUNCTION IF EXISTS ZV_RZR_LANCA(VARCHAR, VARCHAR, VARCHAR, TIMESTAMP, VARCHAR, VARCHAR, VARCHAR, TIMESTAMP,
                                     TIMESTAMP, NUMERIC, NUMERIC, VARCHAR, VARCHAR, VARCHAR, VARCHAR);
CREATE OR REPLACE FUNCTION ZV_RZR_TRAVA(pFilCli VARCHAR, pCodCli VARCHAR) RETURNS VOID AS $$
    SELECT pg_advisory_xact_lock(hashtext('ZV_RZR' || pFilCli || '|' || pCodCli))
$$ LANGUAGE sql VOLATILE;
CREATE OR REPLACE FUNCTION ZV_RZR_LANCA(pFilCli VARCHAR, pCodCli VARCHAR, pCodFil VARCHAR,
                                        pCodSer VARCHAR, pNumNot VARCHAR, pCodCar VARCHAR, pDatVen TIMESTAMP,
                                        pDatPgt TIMESTAMP, pVlrLan NUMERIC, pDesAcr NUMERIC, pFilRec VARCHAR,
                                        pSeqRec VARCHAR, pNumRec VARCHAR, pSubRec VARCHAR) RETURNS VOID AS $$
DECLARE
    u RECORD;
BEGIN
    IF pFilCli IS NULL OR pCodCli IS NULL OR (COALESCE(pVlrLan, 0) = 0 AND COALESCE(pDesAcr, 0) = 0) THEN
        RETURN;
    END IF;
    PERFORM ZV_RZR_TRAVA(pFilCli, pCodCli);
    SELECT RZR.VLRSAL, RZR.DATINC INTO u
      FROM ZV_RZR RZR
     WHERE RZR.FILCLI = pFilCli AND RZR.CODCLI = pCodCli
     ORDER BY RZR.SEQUEN DESC LIMIT 1;
    INSERT INTO ZV_RZR (FILCLI, CODCLI, SEQUEN, CODFIL, DATINC, CODSER, NUMNOT, CODCAR, DATVEN, DATPGT,
                        VLRLAN, DESACR, VLRSAL, FILREC, SEQREC, NUMREC, SUBREC)
    VALUES (pFilCli, pCodCli, LPAD(NEXTVAL('SQRZR')::TEXT, 10, ' '), pCodFil, GREATEST(AGORA(), u.DATINC),
            pCodSer, pNumNot, pCodCar, pDatVen, pDatPgt, COALESCE(pVlrLan, 0), COALESCE(pDesAcr, 0),
            COALESCE(u.VLRSAL, 0) + COALESCE(pVlrLan, 0) + COALESCE(pDesAcr, 0),
            pFilRec, pSeqRec, pNumRec, pSubRec);
END
$$ LANGUAGE plpgsql VOLATILE;
REVOKE EXECUTE ON FUNCTION ZV_RZR_LANCA(VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR, TIMESTAMP, TIMESTAMP,
                                        NUMERIC, NUMERIC, VARCHAR, VARCHAR, VARCHAR, VARCHAR) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION ZV_RZR_TRAVA(VARCHAR, VARCHAR) FROM PUBLIC;

-- The ledger follows the sales instalments (the triggers run with the schema owner's rights:
-- users read ZV_RZR and never write it):
--   * a new instalment is a debit of its value; the balance of a partial receipt (SUBORI
--     filled) is not: it stays owed from the receipt;
--   * a receipt is a credit of the amount received plus the bank fee withheld (VLRTAX), with
--     its surcharge or discount (VLRDES, which already counts the balance left open); undoing
--     a receipt gives all of it back;
--   * cancelling an instalment credits its value and reopening a cancelled one debits it;
--   * a new value of an open instalment posts the difference;
--   * deleting an open instalment credits its value, except the balance of a receipt that is
--     being reversed (its instalment is still received): the reversal's give-back restores
--     the whole instalment. Deleting such a balance by hand while its receipt stands is not
--     told apart and posts nothing.
CREATE OR REPLACE FUNCTION TG_ZV_REC_RAZAO() RETURNS TRIGGER AS $$
DECLARE
    v RECORD;
    r ZV_REC;
    vAnt CHAR(1);
BEGIN
    IF TG_OP = 'DELETE' THEN
        r := OLD;
    ELSE
        r := NEW;
    END IF;
    SELECT VEN.FILCLI, VEN.CODCLI, VEN.CODSER, VEN.NUMNOT INTO v
      FROM ZV_VEN VEN WHERE VEN.CODFIL = r.CODFIL AND VEN.SEQUEN = r.SEQUEN;
    IF NOT FOUND OR v.FILCLI IS NULL OR v.CODCLI IS NULL THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'DELETE' THEN
        IF OLD.FLGEST = 'A' AND NOT (OLD.SUBORI IS NOT NULL AND EXISTS (
               SELECT 1 FROM ZV_REC O
                WHERE O.CODFIL = OLD.CODFIL AND O.SEQUEN = OLD.SEQUEN AND O.NUMPAR = OLD.NUMPAR
                  AND O.SUBPAR = OLD.SUBORI AND O.FLGEST = 'P')) THEN
            PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, OLD.CODFIL, v.CODSER, v.NUMNOT, OLD.CARTAO, OLD.DATVEN, NULL,
                                 -COALESCE(OLD.VLRPAR, 0), 0, OLD.CODFIL, OLD.SEQUEN, OLD.NUMPAR, OLD.SUBPAR);
        END IF;
        RETURN NULL;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF NEW.SUBORI IS NULL AND NEW.FLGEST <> 'C' THEN
            PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, NEW.CARTAO, NEW.DATVEN, NULL,
                                 NEW.VLRPAR, 0, NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
        END IF;
        vAnt := 'A';
    ELSE
        vAnt := OLD.FLGEST;
        IF vAnt = 'A' AND NEW.FLGEST = 'A' AND NEW.VLRPAR IS DISTINCT FROM OLD.VLRPAR THEN
            PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, NEW.CARTAO, NEW.DATVEN, NULL,
                                 COALESCE(NEW.VLRPAR, 0) - COALESCE(OLD.VLRPAR, 0), 0,
                                 NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
        END IF;
    END IF;
    IF NEW.FLGEST = 'P' AND vAnt IS DISTINCT FROM 'P' THEN
        PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, NEW.CARTAO, NEW.DATVEN, NEW.PAGAME,
                             -(COALESCE(NEW.VLRPGT, 0) + COALESCE(NEW.VLRTAX, 0)), COALESCE(NEW.VLRDES, 0),
                             NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
    ELSIF vAnt = 'P' AND NEW.FLGEST <> 'P' THEN
        PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, OLD.CARTAO, NEW.DATVEN, OLD.PAGAME,
                             COALESCE(OLD.VLRPGT, 0) + COALESCE(OLD.VLRTAX, 0), -COALESCE(OLD.VLRDES, 0),
                             NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
    END IF;
    IF TG_OP = 'UPDATE' AND NEW.FLGEST = 'C' AND vAnt <> 'C' THEN
        PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, NEW.CARTAO, NEW.DATVEN, NULL,
                             -COALESCE(OLD.VLRPAR, 0), 0, NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
    ELSIF TG_OP = 'UPDATE' AND vAnt = 'C' AND NEW.FLGEST <> 'C' THEN
        PERFORM ZV_RZR_LANCA(v.FILCLI, v.CODCLI, NEW.CODFIL, v.CODSER, v.NUMNOT, NEW.CARTAO, NEW.DATVEN, NULL,
                             COALESCE(NEW.VLRPAR, 0), 0, NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_REC_RAZAO_I ON ZV_REC;
CREATE TRIGGER TG_ZV_REC_RAZAO_I AFTER INSERT ON ZV_REC FOR EACH ROW EXECUTE FUNCTION TG_ZV_REC_RAZAO();
DROP TRIGGER IF EXISTS TG_ZV_REC_RAZAO_U ON ZV_REC;
CREATE TRIGGER TG_ZV_REC_RAZAO_U AFTER UPDATE OF FLGEST, VLRPAR ON ZV_REC FOR EACH ROW
    WHEN (OLD.FLGEST IS DISTINCT FROM NEW.FLGEST OR OLD.VLRPAR IS DISTINCT FROM NEW.VLRPAR)
    EXECUTE FUNCTION TG_ZV_REC_RAZAO();
DROP TRIGGER IF EXISTS TG_ZV_REC_RAZAO_D ON ZV_REC;
CREATE TRIGGER TG_ZV_REC_RAZAO_D AFTER DELETE ON ZV_REC FOR EACH ROW
    WHEN (OLD.FLGEST = 'A') EXECUTE FUNCTION TG_ZV_REC_RAZAO();

-- A sale moved to another customer takes its open instalments' balance along: each open
-- instalment is credited to the former customer and debited to the new one. Both customers
-- are locked in key order first, so two sessions moving sales between the same customers
-- never wait on each other crosswise. Only the sale's own instalments are read (by key).
CREATE OR REPLACE FUNCTION TG_ZV_VEN_RAZAO() RETURNS TRIGGER AS $$
DECLARE
    p RECORD;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM ZV_REC REC WHERE REC.CODFIL = NEW.CODFIL AND REC.SEQUEN = NEW.SEQUEN
                                             AND REC.FLGEST = 'A') THEN
        RETURN NULL;
    END IF;
    FOR p IN SELECT c.FIL, c.COD
               FROM (VALUES (OLD.FILCLI, OLD.CODCLI), (NEW.FILCLI, NEW.CODCLI)) AS c(FIL, COD)
              WHERE c.FIL IS NOT NULL AND c.COD IS NOT NULL
              ORDER BY c.FIL, c.COD LOOP
        PERFORM ZV_RZR_TRAVA(p.FIL, p.COD);
    END LOOP;
    FOR p IN SELECT REC.* FROM ZV_REC REC
              WHERE REC.CODFIL = NEW.CODFIL AND REC.SEQUEN = NEW.SEQUEN AND REC.FLGEST = 'A'
              ORDER BY REC.NUMPAR, REC.SUBPAR LOOP
        PERFORM ZV_RZR_LANCA(OLD.FILCLI, OLD.CODCLI, p.CODFIL, OLD.CODSER, OLD.NUMNOT, p.CARTAO, p.DATVEN, NULL,
                             -COALESCE(p.VLRPAR, 0), 0, p.CODFIL, p.SEQUEN, p.NUMPAR, p.SUBPAR);
        PERFORM ZV_RZR_LANCA(NEW.FILCLI, NEW.CODCLI, p.CODFIL, NEW.CODSER, NEW.NUMNOT, p.CARTAO, p.DATVEN, NULL,
                             COALESCE(p.VLRPAR, 0), 0, p.CODFIL, p.SEQUEN, p.NUMPAR, p.SUBPAR);
    END LOOP;
    RETURN NULL;
END
$$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_VEN_RAZAO ON ZV_VEN;
CREATE TRIGGER TG_ZV_VEN_RAZAO AFTER UPDATE OF FILCLI, CODCLI ON ZV_VEN FOR EACH ROW
    WHEN (OLD.FILCLI IS DISTINCT FROM NEW.FILCLI OR OLD.CODCLI IS DISTINCT FROM NEW.CODCLI)
    EXECUTE FUNCTION TG_ZV_VEN_RAZAO();

-- The work table of the ledger print is private to each connection: a temporary table made
-- the first time a session asks for it (the print's statements name it without a session
-- key). Answers 'T'.
CREATE OR REPLACE FUNCTION TW_RZR_SESSAO() RETURNS VARCHAR AS $$
BEGIN
    IF to_regclass('pg_temp.tw_rzr') IS NOT NULL THEN
        RETURN 'T';
    END IF;
    CREATE TEMPORARY TABLE TW_RZR (
        FILCLI  VARCHAR(3) NOT NULL,
        CODCLI  VARCHAR(6) NOT NULL,
        SEQUEN  VARCHAR(10) NOT NULL,
        SEQANT  VARCHAR(10)
    );
    RETURN 'T';
END
$$ LANGUAGE plpgsql VOLATILE;
