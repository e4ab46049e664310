-- The chart of accounts kept by the database: numbering of new accounts (and of groups inserted
-- without a number), the text keys of the groups (CHVPRJ, CHVPAI) and the accounts' balances.

-- A key as one text: the branch followed by the number right-aligned to 10 characters.
CREATE OR REPLACE FUNCTION CHAVE_CONTA(pCodFil VARCHAR, pSequen TEXT) RETURNS VARCHAR AS $$
    SELECT CASE WHEN pCodFil IS NULL OR pSequen IS NULL THEN NULL
                ELSE pCodFil || lpad(trim(pSequen), 10) END
$$ LANGUAGE sql IMMUTABLE;

-- A number of the chart as the keys store it: right-aligned to 10 characters with blanks.
CREATE OR REPLACE FUNCTION NUMERO_CONTA(pSequen TEXT) RETURNS VARCHAR AS $$
    SELECT CASE WHEN pSequen IS NULL OR trim(pSequen) = '' THEN NULL ELSE lpad(trim(pSequen), 10) END::VARCHAR
$$ LANGUAGE sql IMMUTABLE;

-- A new account without SEQUEN takes the next free number of SQCTA in its branch (rows written
-- with an explicit number, such as those of the configuration tool, are skipped over). Numbers
-- written by hand are right-aligned like the generated ones, and so are the group and the
-- corresponding account the row names.
CREATE OR REPLACE FUNCTION TG_ZV_CTA_NUMERA() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' AND NULLIF(trim(NEW.SEQUEN), '') IS NULL THEN
        LOOP
            NEW.SEQUEN := NUMERO_CONTA(nextval('SQCTA')::TEXT);
            EXIT WHEN NOT EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.CODFIL = NEW.CODFIL AND C.SEQUEN = NEW.SEQUEN);
        END LOOP;
    END IF;
    NEW.SEQUEN := NUMERO_CONTA(NEW.SEQUEN);
    NEW.SEQECT := NUMERO_CONTA(NEW.SEQECT);
    NEW.SEQVIN := NUMERO_CONTA(NEW.SEQVIN);
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_NUMERA ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_NUMERA BEFORE INSERT OR UPDATE ON ZV_CTA FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_NUMERA();

-- A group's keys follow its branch, number and parent whoever writes the row.
CREATE OR REPLACE FUNCTION TG_ZV_ECT_CHAVES() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' AND NULLIF(trim(NEW.SEQUEN), '') IS NULL THEN
        LOOP
            NEW.SEQUEN := NUMERO_CONTA(nextval('SQECT')::TEXT);
            EXIT WHEN NOT EXISTS (SELECT 1 FROM ZV_ECT E WHERE E.CODFIL = NEW.CODFIL AND E.SEQUEN = NEW.SEQUEN);
        END LOOP;
    END IF;
    NEW.SEQUEN := NUMERO_CONTA(NEW.SEQUEN);
    NEW.SEQECT := NUMERO_CONTA(NEW.SEQECT);
    IF NEW.FILECT IS NOT NULL AND NEW.FILECT = NEW.CODFIL AND NEW.SEQECT = NEW.SEQUEN THEN
        RAISE EXCEPTION 'Um grupo de contas não pode ser o seu próprio grupo superior.';
    END IF;
    NEW.CHVPRJ := CHAVE_CONTA(NEW.CODFIL, NEW.SEQUEN);
    NEW.CHVPAI := CHAVE_CONTA(NEW.FILECT, NEW.SEQECT);
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ECT_CHAVES ON ZV_ECT;
CREATE TRIGGER TG_ZV_ECT_CHAVES BEFORE INSERT OR UPDATE ON ZV_ECT FOR EACH ROW EXECUTE FUNCTION TG_ZV_ECT_CHAVES();

-- A group that still has subgroups or accounts, or limits a user's accounts, is not removed.
CREATE OR REPLACE FUNCTION TG_ZV_ECT_EXCLUI() RETURNS TRIGGER AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM ZV_ECT E WHERE E.FILECT = OLD.CODFIL AND E.SEQECT = OLD.SEQUEN)
       OR EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.FILECT = OLD.CODFIL AND C.SEQECT = OLD.SEQUEN) THEN
        RAISE EXCEPTION 'O grupo de contas % - % possui subgrupos ou contas.', OLD.CODFIL, OLD.SEQUEN
              USING ERRCODE = 'foreign_key_violation';
    END IF;
    IF EXISTS (SELECT 1 FROM ZV_USU U WHERE U.FILECT = OLD.CODFIL AND U.SEQECT = OLD.SEQUEN) THEN
        RAISE EXCEPTION 'O grupo de contas % - % está ligado a usuários.', OLD.CODFIL, OLD.SEQUEN
              USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ECT_EXCLUI ON ZV_ECT;
CREATE TRIGGER TG_ZV_ECT_EXCLUI BEFORE DELETE ON ZV_ECT FOR EACH ROW EXECUTE FUNCTION TG_ZV_ECT_EXCLUI();

-- An account's group must exist.
CREATE OR REPLACE FUNCTION TG_ZV_CTA_GRUPO() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.FILECT IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ZV_ECT E WHERE E.CODFIL = NEW.FILECT AND E.SEQUEN = NUMERO_CONTA(NEW.SEQECT)) THEN
        RAISE EXCEPTION 'Grupo de contas % - % não cadastrado.', NEW.FILECT, NEW.SEQECT USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_GRUPO ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_GRUPO BEFORE INSERT OR UPDATE OF FILECT, SEQECT ON ZV_CTA
    FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_GRUPO();

-- The realised balance of accounts from their daily totals (TR_CTA holds realised movements only),
-- with the last day moved and the time of the computation; nothing is left to be realised.
CREATE OR REPLACE FUNCTION ZV_CTA_ATUALIZA_SALDOS(pFilCta VARCHAR, pSeqCta VARCHAR, pTipCta VARCHAR) RETURNS VOID AS $$
    UPDATE ZV_CTA C
       SET SALREA = COALESCE(T.TOTAL, 0), DATREA = T.ULTIMO, ATUREA = LOCALTIMESTAMP(0), SALARE = 0, ATUARE = LOCALTIMESTAMP(0)
      FROM (SELECT SUM(VLRMOV) AS TOTAL, MAX(DATMOV)::TIMESTAMP(0) AS ULTIMO FROM TR_CTA
             WHERE FILCTA = pFilCta AND SEQCTA = pSeqCta AND TIPCTA = pTipCta) T
     WHERE C.CODFIL = pFilCta AND C.SEQUEN = pSeqCta;
$$ LANGUAGE sql;

-- An account still named by the bank data, the charge types, the accounts the system relies on
-- (TD_CTA, the branches' treasury and change-cheque accounts, the transfer account), a user, a
-- managerial account it corresponds to or a financial entry is not removed.
CREATE OR REPLACE FUNCTION TG_ZV_CTA_EXCLUI() RETURNS TRIGGER AS $$
DECLARE
    vOnde TEXT;
BEGIN
    vOnde := CASE
        WHEN EXISTS (SELECT 1 FROM ZV_CTB X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN)
            THEN 'dados bancários'
        WHEN EXISTS (SELECT 1 FROM TD_COB X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN)
            THEN 'portadores'
        WHEN EXISTS (SELECT 1 FROM TD_CTA X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN)
            THEN 'contas do sistema'
        WHEN EXISTS (SELECT 1 FROM TD_FIL X WHERE (X.TESTIP = OLD.TIPCTA AND X.TESFIL = OLD.CODFIL AND X.TESSEQ = OLD.SEQUEN)
                                               OR (X.TIP_CT = OLD.TIPCTA AND X.FIL_CT = OLD.CODFIL AND X.SEQ_CT = OLD.SEQUEN))
            THEN 'filiais'
        WHEN EXISTS (SELECT 1 FROM ZV_CFG X WHERE X.TIPCTA_TRN = OLD.TIPCTA AND X.FILCTA_TRN = OLD.CODFIL AND X.SEQCTA_TRN = OLD.SEQUEN)
            THEN 'configuração (conta de transferência)'
        WHEN EXISTS (SELECT 1 FROM ZV_USU X WHERE X.TIPGER = OLD.TIPCTA AND X.FILGER = OLD.CODFIL AND X.SEQGER = OLD.SEQUEN)
            THEN 'usuários'
        WHEN EXISTS (SELECT 1 FROM ZV_CTA X WHERE X.TIPVIN = OLD.TIPCTA AND X.FILVIN = OLD.CODFIL AND X.SEQVIN = OLD.SEQUEN)
            THEN 'contas gerenciais correspondentes'
        WHEN EXISTS (SELECT 1 FROM ZV_FIN X WHERE (X.TIPNUM = OLD.TIPCTA AND X.FILNUM = OLD.CODFIL AND X.SEQNUM = OLD.SEQUEN)
                                               OR (X.TIPGER = OLD.TIPCTA AND X.FILGER = OLD.CODFIL AND X.SEQGER = OLD.SEQUEN))
            THEN 'lançamentos financeiros'
        END;
    IF vOnde IS NOT NULL THEN
        RAISE EXCEPTION 'A conta % - % está em uso (%) e não pode ser excluída.', OLD.CODFIL, trim(OLD.SEQUEN), vOnde
              USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN OLD;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_EXCLUI ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_EXCLUI BEFORE DELETE ON ZV_CTA FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_EXCLUI();

-- The tables that name an account (or a group) keep its number right-aligned to 10 characters,
-- as ZV_CTA and ZV_ECT store it, whoever writes the row (the configuration tool and the points
-- of sale write plain numbers): joins on the account compare the columns as they are. The
-- trigger's arguments are the number columns of the table.
CREATE OR REPLACE FUNCTION TG_ALINHA_NUMEROS_CONTA() RETURNS TRIGGER AS $$
DECLARE
    vLinha JSONB := to_jsonb(NEW);
    vMuda JSONB := '{}'::JSONB;
    vColuna TEXT;
BEGIN
    FOREACH vColuna IN ARRAY TG_ARGV LOOP
        IF vLinha ->> vColuna IS DISTINCT FROM NUMERO_CONTA(vLinha ->> vColuna) THEN
            vMuda := vMuda || jsonb_build_object(vColuna, NUMERO_CONTA(vLinha ->> vColuna));
        END IF;
    END LOOP;
    IF vMuda <> '{}'::JSONB THEN
        NEW := jsonb_populate_record(NEW, vMuda);
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DO $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            ('td_cob', ARRAY['seqcta']), ('td_cta', ARRAY['seqcta']), ('td_fil', ARRAY['tesseq', 'seq_ct']),
            ('td_stf', ARRAY['stf_seqcta']), ('tw_cta', ARRAY['seqcta']), ('zv_cfg', ARRAY['seqcta_trn']),
            ('zv_com', ARRAY['seqcta']), ('zv_comxcta', ARRAY['seqcta']), ('zv_ctaxdctr', ARRAY['seqcta']),
            ('zv_ctaxdcus', ARRAY['seqcta']), ('zv_ctaxfil', ARRAY['seqcta']), ('zv_ctb', ARRAY['seqcta']),
            ('zv_ctames', ARRAY['sequen']), ('zv_dop', ARRAY['seqcta']), ('zv_fin', ARRAY['seqnum', 'seqger']),
            ('zv_pro', ARRAY['seqcta_venest', 'seqcta_comest']), ('zv_ptr', ARRAY['seqcta']),
            ('zv_rec', ARRAY['seqcta']), ('zv_trc', ARRAY['seqpag']), ('zv_usu', ARRAY['seqect', 'seqdif', 'seqger']),
            ('zv_ven', ARRAY['seqcta'])) T(TABELA, COLUNAS)
    LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS TG_%s_CONTA ON %I', r.TABELA, r.TABELA);
        -- Only rows with a number out of form reach the function.
        EXECUTE format('CREATE TRIGGER TG_%s_CONTA BEFORE INSERT OR UPDATE OF %s ON %I FOR EACH ROW WHEN (%s) '
                       'EXECUTE FUNCTION TG_ALINHA_NUMEROS_CONTA(%s)',
                       r.TABELA, array_to_string(r.COLUNAS, ', '), r.TABELA,
                       array_to_string(ARRAY(SELECT format('NEW.%1$I IS DISTINCT FROM NUMERO_CONTA(NEW.%1$I)', c)
                                               FROM unnest(r.COLUNAS) c), ' OR '),
                       array_to_string(ARRAY(SELECT quote_literal(c) FROM unnest(r.COLUNAS) c), ', '));
    END LOOP;
END $$;
