-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- CriaTEF looks for the points of sale's card payments at every card search.
CREATE INDEX IF NOT EXISTS IX_ZV_OPE_CARTAO ON ZV_OPE (CODFIL, NUMECF, TRN_ID) WHERE CARTAO IS NOT NULL AND VLROPE > 0;

-- CriaTEF: the card payments taken at the points of sale (ZV_OPE rows with a card and a
-- positive value) that have no card operation yet become one ZV_TEF row each, with one open
-- instalment due 30 days after the payment (1 day for a debit card: an
-- operation whose document starts with 'Débito'), its fee from the administrator's TAXCAR;
-- the bearer is the first active one (the point of sale does not record it). An operation is
-- linked to its payment by the payment's line (CODFIL, NUMECF, TRN_ID, NUMOPE), never by the
-- card, which the card window may change afterwards.
CREATE OR REPLACE FUNCTION CriaTEF() RETURNS NUMERIC AS $$
DECLARE
    r RECORD;
    vSeq VARCHAR(10);
    vTipo CHAR(1);
    vTaxa NUMERIC;
    vCriadas NUMERIC := 0;
    vPortador NUMERIC;
BEGIN
    SELECT COALESCE(MIN(CODTAB), 0) INTO vPortador FROM TD_COB WHERE COBATI = 'T' AND CODTAB >= 0;
    -- Operations made before they kept their line learn it once, by the card they still have.
    UPDATE ZV_TEF TEF SET NUMOPE = OPE.NUMOPE
      FROM ZV_OPE OPE
     WHERE TEF.NUMOPE IS NULL AND OPE.CODFIL = TEF.CODFIL AND OPE.NUMECF = TEF.NUMECF AND OPE.TRN_ID = TEF.TRN_ID
       AND OPE.CARTAO = TEF.CARTAO AND OPE.VLROPE > 0;
    FOR r IN
        SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.NUMOPE, OPE.VLROPE, COALESCE(OPE.DATOPE, LID.DATHOR) AS DATOPE,
               OPE.DOCUME, OPE.FILCLI, OPE.CODCLI, OPE.CARTAO
          FROM ZV_OPE OPE
          LEFT OUTER JOIN ZV_LID LID ON LID.CODFIL = OPE.CODFIL AND LID.NUMECF = OPE.NUMECF AND LID.TRN_ID = OPE.TRN_ID
         WHERE OPE.CARTAO IS NOT NULL AND OPE.VLROPE > 0
           AND NOT EXISTS (SELECT 1 FROM ZV_TEF TEF
                            WHERE TEF.CODFIL = OPE.CODFIL AND TEF.NUMECF = OPE.NUMECF AND TEF.TRN_ID = OPE.TRN_ID
                              AND TEF.NUMOPE = OPE.NUMOPE)
         ORDER BY OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.NUMOPE
    LOOP
        vTipo := CASE WHEN COALESCE(r.DOCUME, '') ILIKE 'D_bito%' THEN 'D' ELSE 'C' END;
        SELECT COALESCE(MAX(CAR.TAXCAR), 0) INTO vTaxa FROM TD_CAR CAR WHERE CAST(CAR.CODTAB AS VARCHAR) = TRIM(r.CARTAO);
        INSERT INTO ZV_TEF (CODFIL, NUMECF, TRN_ID, NUMOPE, CARTAO, FILCLI, CODCLI, DATTEF, DATTRN, VLRTEF, DOCTEF, FLGEST,
                            TIPOPE, PORORI, FILUSU, CODUSU)
        VALUES (r.CODFIL, r.NUMECF, r.TRN_ID, r.NUMOPE, r.CARTAO, r.FILCLI, r.CODCLI, r.DATOPE, r.DATOPE, r.VLROPE,
                LEFT(r.DOCUME, 20), 'A', vTipo, vPortador, ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2))
        RETURNING SEQUEN INTO vSeq;
        INSERT INTO ZV_ITF (CODFIL, SEQUEN, NUMITE, DATVEN, VLRITE, VLRTAX, FLGEST, FILUSU, CODUSU)
        VALUES (r.CODFIL, vSeq, ' 1', date_trunc('day', r.DATOPE) + CASE WHEN vTipo = 'D' THEN 1 ELSE 30 END,
                r.VLROPE, round(r.VLROPE * vTaxa / 100, 2), 'A', ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2));
        vCriadas := vCriadas + 1;
    END LOOP;
    RETURN vCriadas;
END
$$ LANGUAGE plpgsql VOLATILE;

-- ComplementoDadosFinanceiros(origin, branch, sequence, instalment, sub-instalment, mode): a
-- short text of the document behind a financial entry. Mode 3 is the short form the grids
-- show: a card operation's administrator and authorisation (or terminal and transaction), a
-- sales instalment's series, number and instalment, a received cheque's bank and number.
-- Mode 1 is the note of the generating record.
CREATE OR REPLACE FUNCTION ComplementoDadosFinanceiros(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR,
                                                       pNumPar VARCHAR, pSubPar VARCHAR, pModo NUMERIC)
RETURNS VARCHAR AS $$
DECLARE
    vTexto TEXT;
BEGIN
    IF UPPER(pOrigem) IN ('CHR', 'PTR', 'TEF') AND pModo = 1 THEN
        -- Received cheques, receivable titles and card operations keep no note.
        vTexto := NULL;
    ELSIF UPPER(pOrigem) = 'TEF' THEN
        SELECT TRIM(COALESCE(CAR.DESOUT, TEF.CARTAO, '')) || ' '
               || COALESCE(NULLIF(TRIM(TEF.NUMAUT), ''), TRIM(COALESCE(TEF.NUMECF, '')) || '/' || COALESCE(TEF.TRN_ID::TEXT, ''))
          INTO vTexto
          FROM ZV_TEF TEF
          LEFT OUTER JOIN TD_CAR CAR ON CAST(CAR.CODTAB AS VARCHAR) = TRIM(TEF.CARTAO)
         WHERE TEF.CODFIL = pCodFil AND TEF.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) = 'REC' AND pModo = 1 THEN
        -- The note of the instalment asked for (the first one of the sale without one).
        SELECT REC.OBSERV
          INTO vTexto
          FROM ZV_REC REC
         WHERE REC.CODFIL = pCodFil AND REC.SEQUEN = pSequen
           AND (COALESCE(TRIM(pNumPar), '') = '' OR REC.NUMPAR = pNumPar)
           AND (COALESCE(TRIM(pSubPar), '') = '' OR REC.SUBPAR = pSubPar)
         ORDER BY REC.NUMPAR, REC.SUBPAR
         LIMIT 1;
    ELSIF UPPER(pOrigem) = 'REC' THEN
        SELECT TRIM(COALESCE(VEN.CODSER, '')) || '/' || TRIM(COALESCE(VEN.NUMNOT, ''))
               || CASE WHEN COALESCE(TRIM(pNumPar), '--') IN ('', '--') THEN ''
                       ELSE ' [' || TRIM(pNumPar) || '-' || TRIM(COALESCE(pSubPar, '0')) || ']' END
          INTO vTexto
          FROM ZV_VEN VEN
         WHERE VEN.CODFIL = pCodFil AND VEN.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) = 'CHR' THEN
        SELECT 'Cheque ' || TRIM(COALESCE(CHR.CODBCO, '')) || ' ' || TRIM(COALESCE(CHR.NUMCHE, ''))
          INTO vTexto
          FROM ZV_CHR CHR
         WHERE CHR.CODFIL = pCodFil AND CHR.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) = 'FIN' THEN
        SELECT CASE WHEN pModo = 1 THEN COALESCE(FIN.OBSERV, FIN.HISTOR) ELSE TRIM(COALESCE(FIN.NUMDOC, '')) END
          INTO vTexto
          FROM ZV_FIN FIN
         WHERE FIN.CODFIL = pCodFil AND FIN.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) IN ('COM', 'PAG') THEN
        SELECT CASE WHEN pModo = 1 THEN COM.OBSERV
                    ELSE TRIM(COALESCE(COM.CODSER, '')) || '/' || TRIM(COALESCE(COM.NUMNOT, ''))
                         || CASE WHEN COALESCE(TRIM(pNumPar), '') = '' THEN ''
                                 ELSE ' [' || TRIM(pNumPar) || '-' || TRIM(COALESCE(pSubPar, '0')) || ']' END END
          INTO vTexto
          FROM ZV_COM COM
         WHERE COM.CODFIL = pCodFil AND COM.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) = 'DOP' THEN
        SELECT CASE WHEN pModo = 1 THEN COALESCE(DOP.OBSERV, DOP.HISTOR)
                    ELSE 'Doc. ' || TRIM(COALESCE(DOP.NUMDOC, DOP.SEQUEN)) END
          INTO vTexto
          FROM ZV_DOP DOP
         WHERE DOP.CODFIL = pCodFil AND DOP.SEQUEN = pSequen;
    ELSIF UPPER(pOrigem) = 'PTR' THEN
        SELECT 'Título ' || TRIM(PTR.SEQUEN) || ' [' || TRIM(PTR.NUMPAR) || '-' || TRIM(COALESCE(PTR.SUBPAR, '0')) || ']'
          INTO vTexto
          FROM ZV_PTR PTR
         WHERE PTR.CODFIL = pCodFil AND PTR.SEQUEN = pSequen
         ORDER BY (PTR.NUMPAR = COALESCE(pNumPar, PTR.NUMPAR)) DESC, PTR.NUMPAR
         LIMIT 1;
    ELSIF UPPER(pOrigem) = 'CCC' THEN
        SELECT CASE WHEN pModo = 1 THEN CCC.COMPLE ELSE TRIM(COALESCE(CCC.NUMDOC, CCC.SEQUEN)) END
          INTO vTexto
          FROM ZV_CCC CCC
         WHERE CCC.CODFIL = pCodFil AND CCC.SEQUEN = pSequen;
    END IF;
    IF pModo = 3 THEN
        RETURN LEFT(vTexto, 30);
    END IF;
    RETURN vTexto;
END
$$ LANGUAGE plpgsql STABLE;

-- The change log of card operations: a changed administrator of the operation and every
-- change of an instalment's status, dates or values, one TL_TEF line each.
CREATE OR REPLACE FUNCTION TG_ZV_TEF_LOG() RETURNS TRIGGER AS $$
DECLARE
    vMsg TEXT;
BEGIN
    vMsg := ZV_LINHA_ALTERACAO('Cartão', OLD.CARTAO, NEW.CARTAO)
         || ZV_LINHA_ALTERACAO('Situação', OLD.FLGEST, NEW.FLGEST);
    IF vMsg <> '' THEN
        INSERT INTO TL_TEF (CODFIL, SEQTEF, DATOPE, MSGLOG, FILUSU, CODUSU, CODUID)
        VALUES (NEW.CODFIL, NEW.SEQUEN, date_trunc('second', clock_timestamp())::timestamp(0), vMsg,
                ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_TEF_LOG ON ZV_TEF;
CREATE TRIGGER TG_ZV_TEF_LOG AFTER UPDATE ON ZV_TEF FOR EACH ROW EXECUTE FUNCTION TG_ZV_TEF_LOG();

CREATE OR REPLACE FUNCTION TG_ZV_ITF_LOG() RETURNS TRIGGER AS $$
DECLARE
    vMsg TEXT;
BEGIN
    vMsg := ZV_LINHA_ALTERACAO('Situação', OLD.FLGEST, NEW.FLGEST)
         || ZV_LINHA_ALTERACAO('Pagamento', to_char(OLD.DATPGT, 'DD/MM/YYYY'), to_char(NEW.DATPGT, 'DD/MM/YYYY'))
         || ZV_LINHA_ALTERACAO('Vencimento', to_char(OLD.DATVEN, 'DD/MM/YYYY'), to_char(NEW.DATVEN, 'DD/MM/YYYY'))
         || ZV_LINHA_ALTERACAO('Valor', to_char(OLD.VLRITE, 'FM999999999990.00'), to_char(NEW.VLRITE, 'FM999999999990.00'))
         || ZV_LINHA_ALTERACAO('Taxa', to_char(OLD.VLRTAX, 'FM999999999990.00'), to_char(NEW.VLRTAX, 'FM999999999990.00'));
    IF vMsg <> '' THEN
        INSERT INTO TL_TEF (CODFIL, SEQTEF, DATOPE, MSGLOG, FILUSU, CODUSU, CODUID)
        VALUES (NEW.CODFIL, NEW.SEQUEN, date_trunc('second', clock_timestamp())::timestamp(0),
                'Parcela ' || TRIM(COALESCE(NEW.NUMITE, NEW.NUMPAR)) || E'\r\n' || vMsg,
                ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_ITF_LOG ON ZV_ITF;
CREATE TRIGGER TG_ZV_ITF_LOG AFTER UPDATE ON ZV_ITF FOR EACH ROW EXECUTE FUNCTION TG_ZV_ITF_LOG();

-- A bearer given to a sales instalment brings its bank title up to date at once
-- (PROCESSATITULOPARCELA, beside PROCESSATITULOS): so a second sub-instalment of the same
-- instalment given a bearer that generates titles meets AK_TIT_REC_SEQCAN inside the save
-- that gives it.
CREATE OR REPLACE FUNCTION TG_ZV_REC_TITULO() RETURNS TRIGGER AS $$
BEGIN
    PERFORM PROCESSATITULOPARCELA(NEW.CODFIL, NEW.SEQUEN, NEW.NUMPAR, NEW.SUBPAR);
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_REC_TITULO ON ZV_REC;
CREATE TRIGGER TG_ZV_REC_TITULO AFTER UPDATE OF PORTAD ON ZV_REC FOR EACH ROW
    WHEN (NEW.PORTAD IS DISTINCT FROM OLD.PORTAD) EXECUTE FUNCTION TG_ZV_REC_TITULO();
