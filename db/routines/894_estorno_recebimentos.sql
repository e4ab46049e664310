-- Reversal of money already received: EstornaParcela (the receipt of instalments),
-- CancelaCheque (a received cheque) and CancelaTEF (a card operation). Each runs inside the
-- caller's transaction and records every operation it performs in ZV_OPE under the caller's
-- branch, the program's own fiscal printer number '000' and the caller's transaction number
-- (drawn with PROXIMOCODIGO('ZV_OPE', branch)), so that TV_OPE lists what one reversal did.
--
-- Signs follow the point of sale's: money coming in positive, going out negative, and every
-- routine leaves its transaction balanced. The money of a reversed receipt leaves an account
-- (a debit, negative) and the instalment is owed again (positive); a cancelled cheque or card
-- operation leaves the company (negative) and its value comes back to the account (a credit,
-- positive). The account is the one the receipt went into (ZV_REC.FILCTA/SEQCTA/TIPCTA) or
-- else the difference account of the session's user (ZV_USU.FILDIF/SEQDIF/TIPDIF, the user
-- whose APEUSU is the database user); so reversing an instalment together with the cheque
-- that paid it leaves nothing on the user's difference account, and reversing it alone
-- leaves the amount the user has to hand back.

-- The session user's key and difference account; raises when the user has none.
CREATE OR REPLACE FUNCTION EstornoContaDiferenca(OUT pFilUsu VARCHAR, OUT pCodUsu VARCHAR, OUT pFilCta VARCHAR,
                                                 OUT pSeqCta VARCHAR, OUT pTipCta VARCHAR) AS $$
DECLARE
    vApelido VARCHAR;
BEGIN
    SELECT USU.FILUSU, USU.CODUSU, USU.FILDIF, lpad(NULLIF(trim(USU.SEQDIF), ''), 10), USU.APEUSU
      INTO pFilUsu, pCodUsu, pFilCta, pSeqCta, vApelido
      FROM ZV_USU USU
     WHERE UPPER(TRIM(USU.APEUSU)) = UPPER(session_user::TEXT);
    SELECT TRIM(TIPDIF) INTO pTipCta FROM ZV_USU WHERE FILUSU = pFilUsu AND CODUSU = pCodUsu;
    IF pFilCta IS NULL OR pSeqCta IS NULL OR COALESCE(pTipCta, '') = '' THEN
        RAISE EXCEPTION 'Usuário % sem conta diferença. Verifique no cadastro de usuários.',
            COALESCE(vApelido, UPPER(session_user::TEXT));
    END IF;
END
$$ LANGUAGE plpgsql STABLE;

-- Records one operation of the program's cash transaction pTrn of branch pFilial and returns
-- its number. The first operation of a reversal makes the transaction's header ZV_LID; a
-- header that already exists then belongs to another transaction under the same number, and
-- the reversal stops rather than join it. The reversals begun in the current transaction are
-- kept in the transaction-local setting zv.estorno_trn (undone with it or its savepoint).
CREATE OR REPLACE FUNCTION EstornoRegistraOperacao(pFilial VARCHAR, pTrn NUMERIC, pValor NUMERIC, pTipOpe VARCHAR,
                                                   pDocume TEXT, pFilCli VARCHAR, pCodCli VARCHAR,
                                                   pFilRec VARCHAR, pSeqRec VARCHAR, pNumPar VARCHAR, pSubPar VARCHAR,
                                                   pFilChr VARCHAR, pSeqChr VARCHAR, pCartao VARCHAR,
                                                   pFilFin VARCHAR, pSeqFin VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vNumOpe NUMERIC;
    vMarca TEXT;
    vAbertos TEXT;
BEGIN
    IF pFilial IS NULL OR pTrn IS NULL THEN
        RAISE EXCEPTION 'Filial e transação são necessárias para registrar o estorno.';
    END IF;
    vMarca := '|' || pFilial || '/' || pTrn::TEXT || '|';
    vAbertos := COALESCE(current_setting('zv.estorno_trn', true), '');
    IF POSITION(vMarca IN vAbertos) = 0 THEN
        IF EXISTS (SELECT 1 FROM ZV_LID WHERE CODFIL = pFilial AND NUMECF = '000' AND TRN_ID = pTrn) THEN
            RAISE EXCEPTION 'A transação % da filial % já existe. O estorno não foi feito.', pTrn, pFilial;
        END IF;
        INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE, DATFIS)
        VALUES (pFilial, '000', pTrn, LOCALTIMESTAMP(0), 'EST', 0, CURRENT_DATE);
        PERFORM set_config('zv.estorno_trn', vAbertos || vMarca, true);
    END IF;
    SELECT COALESCE(MAX(NUMOPE), 0) + 1 INTO vNumOpe
      FROM ZV_OPE WHERE CODFIL = pFilial AND NUMECF = '000' AND TRN_ID = pTrn;
    INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME, FILCLI, CODCLI,
                        FILREC, SEQREC, NUMPAR, SUBPAR, FILCHR, SEQCHR, CARTAO, FILFIN, SEQFIN)
    VALUES (pFilial, '000', pTrn, vNumOpe, pValor, LOCALTIMESTAMP(0), pTipOpe, pDocume, pFilCli, pCodCli,
            pFilRec, pSeqRec, pNumPar, pSubPar, pFilChr, pSeqChr, pCartao, pFilFin, pSeqFin);
    RETURN vNumOpe;
END
$$ LANGUAGE plpgsql VOLATILE;

-- An entry of pValor on an account (or, with no account given, on the session user's
-- difference account), recorded as an operation of the transaction.
CREATE OR REPLACE FUNCTION EstornoLancaConta(pFilial VARCHAR, pTrn NUMERIC, pValor NUMERIC, pHistorico VARCHAR,
                                             pOrigem VARCHAR, pFilOri VARCHAR, pSeqOri VARCHAR, pNumPar VARCHAR,
                                             pSubPar VARCHAR, pFilCta VARCHAR, pSeqCta VARCHAR, pTipCta VARCHAR)
RETURNS VOID AS $$
DECLARE
    vUsu RECORD;
    vFilCta VARCHAR := pFilCta;
    vSeqCta VARCHAR := pSeqCta;
    vTipCta VARCHAR := pTipCta;
    vSequen VARCHAR;
BEGIN
    vUsu := EstornoContaDiferenca();
    IF vFilCta IS NULL OR vSeqCta IS NULL OR vTipCta IS NULL THEN
        vFilCta := vUsu.pFilCta;
        vSeqCta := vUsu.pSeqCta;
        vTipCta := vUsu.pTipCta;
    END IF;
    INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, DATFIN, VLRFIN, HISTOR, ORIGEM, FILORI, SEQORI, NUMPAR, SUBPAR,
                        NUMECF, TRN_ID, FILUSU, CODUSU, ATU_EM)
    VALUES (pFilial, vFilCta, vSeqCta, vTipCta, LOCALTIMESTAMP(0), pValor, LEFT(pHistorico, 200), pOrigem, pFilOri,
            pSeqOri, pNumPar, pSubPar, '000', pTrn, vUsu.pFilUsu, vUsu.pCodUsu, LOCALTIMESTAMP(0))
    RETURNING SEQUEN INTO vSequen;
    PERFORM EstornoRegistraOperacao(pFilial, pTrn, pValor, NULL, pHistorico, NULL, NULL, NULL, NULL, NULL, NULL,
                                    NULL, NULL, NULL, pFilial, vSequen);
END
$$ LANGUAGE plpgsql VOLATILE;

-- EstornaParcela(branch, transaction, CODFIL, SEQUEN, NUMPAR, SUBPAR, reopen): undoes the
-- receipt of the received instalments of a sale (NUMPAR and SUBPAR empty: all of them; else
-- the one instalment). Per instalment, in key order:
--   * an open balance that the receipt left (a sub-instalment with SUBORI = its SUBPAR) is
--     deleted: its amount is owed on the reopened instalment again. A balance already
--     received stops the reversal with an error: that receipt is reversed first;
--   * the bank titles of the instalment not yet cancelled are cancelled (FLGEST 'C', SEQCAN
--     the transaction number), paid ones too (the window asked the user before);
--   * the amount received leaves the account the receipt went into, or the session user's
--     difference account (an entry in ZV_FIN, a debit);
--   * the instalment is open again (pReabre 'T': FLGEST 'A', the sale flagged '?' for the
--     database to settle it) or cancelled with its sale (pReabre 'F', the note
--     cancellation: FLGEST 'C'), with the receipt's amounts, dates, cheque, card and account
--     cleared and the instalment's ECF kept;
--   * each instalment and each account entry is recorded in ZV_OPE.
-- Keys with nothing received do nothing. Returns the number of instalments reversed.
CREATE OR REPLACE FUNCTION EstornaParcela(pFilial VARCHAR, pTrn NUMERIC, pCodFil VARCHAR, pSequen VARCHAR,
                                          pNumPar VARCHAR, pSubPar VARCHAR, pReabre VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    r RECORD;
    vSaldo RECORD;
    vQtd NUMERIC := 0;
    vDocume TEXT;
BEGIN
    FOR r IN
        SELECT REC.*, VEN.FILCLI AS VEN_FILCLI, VEN.CODCLI AS VEN_CODCLI,
               COALESCE(VEN.CODSER, '') || '/' || LTRIM(COALESCE(VEN.NUMECF, '')) || '-' || LTRIM(COALESCE(VEN.NUMNOT, ''))
                   AS DOCVEN
          FROM ZV_REC REC
          JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN
         WHERE REC.CODFIL = pCodFil AND REC.SEQUEN = pSequen
           AND (NULLIF(TRIM(pNumPar), '') IS NULL OR REC.NUMPAR = pNumPar)
           AND (NULLIF(TRIM(pSubPar), '') IS NULL OR REC.SUBPAR = pSubPar)
           AND REC.FLGEST = 'P'
         ORDER BY REC.NUMPAR, REC.SUBPAR
           FOR UPDATE OF REC
    LOOP
        SELECT SUBPAR, FLGEST INTO vSaldo
          FROM ZV_REC
         WHERE CODFIL = r.CODFIL AND SEQUEN = r.SEQUEN AND NUMPAR = r.NUMPAR AND SUBORI = r.SUBPAR AND FLGEST = 'P'
         LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION 'O saldo % da parcela % do documento % já foi recebido. Estorne o saldo primeiro.',
                TRIM(vSaldo.SUBPAR), TRIM(r.NUMPAR), TRIM(r.DOCVEN);
        END IF;
        DELETE FROM ZV_REC
         WHERE CODFIL = r.CODFIL AND SEQUEN = r.SEQUEN AND NUMPAR = r.NUMPAR AND SUBORI = r.SUBPAR AND FLGEST = 'A';
        UPDATE ZV_TIT SET FLGEST = 'C', SEQCAN = LPAD(pTrn::TEXT, 10, ' '), ATU_EM = LOCALTIMESTAMP(0)
         WHERE FILREC = r.CODFIL AND SEQREC = r.SEQUEN AND PARREC = r.NUMPAR AND SUBREC = r.SUBPAR AND SEQCAN IS NULL;
        vDocume := r.DOCVEN || ' [' || TRIM(r.NUMPAR) || '-' || TRIM(r.SUBPAR) || ']';
        PERFORM EstornoRegistraOperacao(pFilial, pTrn, COALESCE(r.VLRPGT, 0), 'REC', vDocume, r.VEN_FILCLI,
                                        r.VEN_CODCLI, r.CODFIL, r.SEQUEN, r.NUMPAR, r.SUBPAR, NULL, NULL, NULL, NULL, NULL);
        IF COALESCE(r.VLRPGT, 0) <> 0 THEN
            PERFORM EstornoLancaConta(pFilial, pTrn, -r.VLRPGT, 'Estorno da parcela ' || vDocume, 'REC', r.CODFIL,
                                      r.SEQUEN, r.NUMPAR, r.SUBPAR, r.FILCTA, r.SEQCTA, r.TIPCTA);
        END IF;
        UPDATE ZV_REC
           SET FLGEST = CASE WHEN pReabre = 'F' THEN 'C' ELSE 'A' END,
               VLRPGT = 0, VLRTAX = 0, VLRDES = 0, PAGAME = NULL, DATFIS = NULL, SEQCHE = NULL, CARTAO = NULL,
               FILREC = NULL, FILCTA = NULL, SEQCTA = NULL, TIPCTA = NULL, ATU_EM = LOCALTIMESTAMP(0),
               SIGNAT = MOD(COALESCE(SIGNAT, 0) + 1, 100)
         WHERE CODFIL = r.CODFIL AND SEQUEN = r.SEQUEN AND NUMPAR = r.NUMPAR AND SUBPAR = r.SUBPAR;
        vQtd := vQtd + 1;
    END LOOP;
    IF vQtd > 0 AND COALESCE(pReabre, 'T') <> 'F' THEN
        UPDATE ZV_VEN SET FLGEST = '?' WHERE CODFIL = pCodFil AND SEQUEN = pSequen AND FLGEST IN ('A', 'Q');
    END IF;
    RETURN vQtd;
END
$$ LANGUAGE plpgsql VOLATILE;

-- CancelaCheque(branch, transaction, FILCHR, SEQCHR): a received cheque still in the company's
-- hands (FLGEST 'A', 'S' or 'V') is cancelled (FLGEST 'C'); it leaves the company and its
-- value comes back to the session user's difference account. Any other situation raises.
CREATE OR REPLACE FUNCTION CancelaCheque(pFilial VARCHAR, pTrn NUMERIC, pFilChr VARCHAR, pSeqChr VARCHAR)
RETURNS NUMERIC AS $$
DECLARE
    r RECORD;
    vDocume TEXT;
BEGIN
    SELECT * INTO r FROM ZV_CHR WHERE CODFIL = pFilChr AND SEQUEN = pSeqChr FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Cheque %/% não encontrado.', pFilChr, TRIM(pSeqChr);
    END IF;
    IF r.FLGEST NOT IN ('A', 'S', 'V') THEN
        RAISE EXCEPTION 'O cheque % do banco % não pode ser cancelado (situação %).', TRIM(r.NUMCHE), TRIM(r.CODBCO), r.FLGEST;
    END IF;
    UPDATE ZV_CHR SET FLGEST = 'C', ATU_EM = LOCALTIMESTAMP(0) WHERE CODFIL = pFilChr AND SEQUEN = pSeqChr;
    vDocume := 'Cheque ' || TRIM(COALESCE(r.CODBCO, '')) || ' ' || TRIM(COALESCE(r.NUMCHE, ''));
    PERFORM EstornoRegistraOperacao(pFilial, pTrn, -COALESCE(r.VLRCHE, 0), 'CHQ', vDocume, r.FILCLI, r.CODCLI,
                                    NULL, NULL, NULL, NULL, pFilChr, pSeqChr, NULL, NULL, NULL);
    IF COALESCE(r.VLRCHE, 0) <> 0 THEN
        PERFORM EstornoLancaConta(pFilial, pTrn, r.VLRCHE, 'Estorno do ' || vDocume, 'CHR', pFilChr, pSeqChr, NULL, NULL,
                                  NULL, NULL, NULL);
    END IF;
    RETURN 1;
END
$$ LANGUAGE plpgsql VOLATILE;

-- CancelaTEF(branch, transaction, FILTEF, SEQTEF): a card operation not yet cancelled is
-- cancelled with its instalments from the card company (FLGEST 'C'); it leaves the company
-- and its value comes back to the session user's difference account. A cancelled one raises.
CREATE OR REPLACE FUNCTION CancelaTEF(pFilial VARCHAR, pTrn NUMERIC, pFilTef VARCHAR, pSeqTef VARCHAR)
RETURNS NUMERIC AS $$
DECLARE
    r RECORD;
    vDocume TEXT;
BEGIN
    SELECT * INTO r FROM ZV_TEF WHERE CODFIL = pFilTef AND SEQUEN = pSeqTef FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Operação de cartão %/% não encontrada.', pFilTef, TRIM(pSeqTef);
    END IF;
    IF r.FLGEST = 'C' THEN
        RAISE EXCEPTION 'A operação de cartão % já está cancelada.', TRIM(COALESCE(r.DOCTEF, r.SEQUEN));
    END IF;
    UPDATE ZV_TEF SET FLGEST = 'C', ATU_EM = LOCALTIMESTAMP(0) WHERE CODFIL = pFilTef AND SEQUEN = pSeqTef;
    UPDATE ZV_ITF SET FLGEST = 'C' WHERE CODFIL = pFilTef AND SEQUEN = pSeqTef AND FLGEST <> 'C';
    vDocume := 'Cartão ' || TRIM(COALESCE(r.CARTAO, '')) || ' ' || TRIM(COALESCE(r.DOCTEF, ''));
    PERFORM EstornoRegistraOperacao(pFilial, pTrn, -COALESCE(r.VLRTEF, 0), 'CAR', vDocume, r.FILCLI, r.CODCLI,
                                    NULL, NULL, NULL, NULL, NULL, NULL, r.CARTAO, NULL, NULL);
    IF COALESCE(r.VLRTEF, 0) <> 0 THEN
        PERFORM EstornoLancaConta(pFilial, pTrn, r.VLRTEF, 'Estorno do ' || vDocume, 'TEF', pFilTef, pSeqTef, NULL, NULL,
                                  NULL, NULL, NULL);
    END IF;
    RETURN 1;
END
$$ LANGUAGE plpgsql VOLATILE;
