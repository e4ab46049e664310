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

-- A group's keys follow its branch, number and parent whoever writes the row. The parent must
-- exist and may not be the group itself or one of the groups below it.
CREATE OR REPLACE FUNCTION TG_ZV_ECT_CHAVES() RETURNS TRIGGER AS $$
DECLARE
    vFil VARCHAR;
    vSeq VARCHAR;
    vPassos INTEGER := 0;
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
    IF NEW.FILECT IS NOT NULL THEN
        IF NOT EXISTS (SELECT 1 FROM ZV_ECT E WHERE E.CODFIL = NEW.FILECT AND E.SEQUEN = NEW.SEQECT) THEN
            RAISE EXCEPTION 'Grupo de contas superior % - % não cadastrado.', NEW.FILECT, trim(NEW.SEQECT)
                  USING ERRCODE = 'foreign_key_violation';
        END IF;
        vFil := NEW.FILECT;
        vSeq := NEW.SEQECT;
        -- Up from the new parent to the top: meeting the group itself would close a loop.
        WHILE vFil IS NOT NULL AND vPassos < 10000 LOOP
            IF vFil = NEW.CODFIL AND vSeq = NEW.SEQUEN THEN
                RAISE EXCEPTION 'O grupo de contas % - % não pode ficar abaixo de um dos seus subgrupos.', NEW.CODFIL, trim(NEW.SEQUEN);
            END IF;
            SELECT E.FILECT, E.SEQECT INTO vFil, vSeq FROM ZV_ECT E WHERE E.CODFIL = vFil AND E.SEQUEN = vSeq;
            vPassos := vPassos + 1;
        END LOOP;
    END IF;
    NEW.CHVPRJ := CHAVE_CONTA(NEW.CODFIL, NEW.SEQUEN);
    NEW.CHVPAI := CHAVE_CONTA(NEW.FILECT, NEW.SEQECT);
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ECT_CHAVES ON ZV_ECT;
CREATE TRIGGER TG_ZV_ECT_CHAVES BEFORE INSERT OR UPDATE ON ZV_ECT FOR EACH ROW EXECUTE FUNCTION TG_ZV_ECT_CHAVES();

-- A group that still has subgroups or accounts, or limits a user's accounts, or is a branch's
-- treasury group, is not removed; the refusal names the reference as its constraint (the
-- chart-of-accounts manager recognises a refusal by that name).
CREATE OR REPLACE FUNCTION TG_ZV_ECT_EXCLUI() RETURNS TRIGGER AS $$
DECLARE
    vNome TEXT;
    vOnde TEXT;
BEGIN
    IF EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.FILECT = OLD.CODFIL AND C.SEQECT = OLD.SEQUEN) THEN
        vNome := 'FK_CTA_ECT'; vOnde := 'possui subgrupos ou contas';
    ELSIF EXISTS (SELECT 1 FROM ZV_ECT E WHERE E.FILECT = OLD.CODFIL AND E.SEQECT = OLD.SEQUEN) THEN
        vNome := 'FK_ECT_ECT'; vOnde := 'possui subgrupos ou contas';
    ELSIF EXISTS (SELECT 1 FROM ZV_USU U WHERE U.FILECT = OLD.CODFIL AND U.SEQECT = OLD.SEQUEN) THEN
        vNome := 'FK_USU_CTA'; vOnde := 'está ligado a usuários';
    ELSIF EXISTS (SELECT 1 FROM TD_FIL F WHERE F.FILTES = OLD.CODFIL AND F.SEQTES = OLD.SEQUEN) THEN
        vNome := 'FK_DFIL_ECTTES'; vOnde := 'é o grupo de tesouraria de uma filial';
    END IF;
    IF vNome IS NOT NULL THEN
        RAISE EXCEPTION 'O grupo de contas % - % % (%).', OLD.CODFIL, trim(OLD.SEQUEN), vOnde, vNome
              USING ERRCODE = 'foreign_key_violation', CONSTRAINT = vNome;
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

-- One order per account within a group (the code shown for an account is made of the orders).
-- Checked when the transaction commits, so that a save may renumber the accounts of a group; a
-- trigger rather than a deferrable unique key, which would stop every INSERT ... ON CONFLICT on
-- the table (the configuration tool's and the demo's among them).
CREATE OR REPLACE FUNCTION TG_ZV_CTA_ORDEM() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.FILECT IS NOT NULL AND NEW.ORDCTA IS NOT NULL
       AND (SELECT COUNT(*) FROM ZV_CTA C WHERE C.FILECT = NEW.FILECT AND C.SEQECT = NEW.SEQECT AND C.ORDCTA = NEW.ORDCTA) > 1 THEN
        RAISE EXCEPTION 'A ordem % já é de outra conta do grupo de contas % - %.', NEW.ORDCTA, NEW.FILECT, trim(NEW.SEQECT)
              USING ERRCODE = 'unique_violation';
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_ORDEM ON ZV_CTA;
CREATE CONSTRAINT TRIGGER TG_ZV_CTA_ORDEM AFTER INSERT OR UPDATE OF FILECT, SEQECT, ORDCTA ON ZV_CTA
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_ORDEM();

-- The balances of an account (branch, number and type, as every reference names it): the
-- opening balances of its branches (ZV_CTAXFIL) and the realised daily totals (TR_CTA holds
-- realised movements only) of the days after the earliest opening date, as the statements
-- count them; with the last day moved and the time of the computation. Only the opening
-- amounts are left to be realised: the update reflects realised movements alone.
CREATE OR REPLACE FUNCTION ZV_CTA_ATUALIZA_SALDOS(pFilCta VARCHAR, pSeqCta VARCHAR, pTipCta VARCHAR) RETURNS VOID AS $$
    UPDATE ZV_CTA C
       SET SALREA = COALESCE(I.INICIAL_R, 0) + COALESCE(T.TOTAL, 0), DATREA = COALESCE(T.ULTIMO, I.DIA::TIMESTAMP(0)),
           ATUREA = LOCALTIMESTAMP(0), SALARE = COALESCE(I.INICIAL_A, 0), ATUARE = LOCALTIMESTAMP(0)
      FROM (SELECT SUM(X.SALDO_INICIAL_R) AS INICIAL_R, SUM(X.SALDO_INICIAL_A) AS INICIAL_A,
                   MIN(X.DATA_INICIAL)::pg_catalog.date AS DIA
              FROM ZV_CTAXFIL X WHERE X.FILCTA = pFilCta AND X.SEQCTA = pSeqCta AND X.TIPCTA = pTipCta) I
     CROSS JOIN LATERAL (SELECT SUM(M.VLRMOV) AS TOTAL, MAX(M.DATMOV)::TIMESTAMP(0) AS ULTIMO FROM TR_CTA M
                          WHERE M.FILCTA = pFilCta AND M.SEQCTA = pSeqCta AND M.TIPCTA = pTipCta
                            AND (I.DIA IS NULL OR M.DATMOV::pg_catalog.date > I.DIA)) T
     WHERE C.CODFIL = pFilCta AND C.SEQUEN = pSeqCta AND C.TIPCTA = pTipCta;
$$ LANGUAGE sql;

-- An opening balance written, changed or removed moves the account's balance at once.
CREATE OR REPLACE FUNCTION TG_ZV_CTAXFIL_SALDO() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        PERFORM ZV_CTA_ATUALIZA_SALDOS(OLD.FILCTA, OLD.SEQCTA, OLD.TIPCTA);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        PERFORM ZV_CTA_ATUALIZA_SALDOS(NEW.FILCTA, NEW.SEQCTA, NEW.TIPCTA);
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTAXFIL_SALDO ON ZV_CTAXFIL;
CREATE TRIGGER TG_ZV_CTAXFIL_SALDO AFTER INSERT OR UPDATE OR DELETE ON ZV_CTAXFIL
    FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTAXFIL_SALDO();

-- An account still named by the bank data, the charge types, the accounts the system relies on
-- (TD_CTA, the branches' treasury and change-cheque accounts, the transfer account), a user (its
-- managerial or difference account), a managerial account it corresponds to, a financial entry
-- or the reflected movements of any document is not removed; the refusal says where and names
-- the reference as its constraint (FK_CTB_CTA, FK_FIN_CTANUM, ...).
CREATE OR REPLACE FUNCTION TG_ZV_CTA_EXCLUI() RETURNS TRIGGER AS $$
DECLARE
    vNome TEXT;
    vOnde TEXT;
BEGIN
    IF EXISTS (SELECT 1 FROM ZV_CTB X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN) THEN
        vNome := 'FK_CTB_CTA'; vOnde := 'dados bancários';
    ELSIF EXISTS (SELECT 1 FROM TD_COB X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN) THEN
        vNome := 'FK_DCOB_CTA'; vOnde := 'portadores';
    ELSIF EXISTS (SELECT 1 FROM TD_CTA X WHERE X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN) THEN
        vNome := 'FK_DCTA_CTA'; vOnde := 'contas do sistema';
    ELSIF EXISTS (SELECT 1 FROM TD_FIL X WHERE X.TESTIP = OLD.TIPCTA AND X.TESFIL = OLD.CODFIL AND X.TESSEQ = OLD.SEQUEN) THEN
        vNome := 'FK_DFIL_CTA'; vOnde := 'filiais';
    ELSIF EXISTS (SELECT 1 FROM TD_FIL X WHERE X.TIP_CT = OLD.TIPCTA AND X.FIL_CT = OLD.CODFIL AND X.SEQ_CT = OLD.SEQUEN) THEN
        vNome := 'FK_DFIL_CTA_CT'; vOnde := 'filiais';
    ELSIF EXISTS (SELECT 1 FROM ZV_CFG X WHERE X.TIPCTA_TRN = OLD.TIPCTA AND X.FILCTA_TRN = OLD.CODFIL AND X.SEQCTA_TRN = OLD.SEQUEN) THEN
        vNome := 'FK_CFG_FIN'; vOnde := 'configuração (conta de transferência)';
    ELSIF EXISTS (SELECT 1 FROM ZV_USU X WHERE X.TIPGER = OLD.TIPCTA AND X.FILGER = OLD.CODFIL AND X.SEQGER = OLD.SEQUEN) THEN
        vNome := 'FK_USU_CTA_GER'; vOnde := 'usuários';
    ELSIF EXISTS (SELECT 1 FROM ZV_USU X WHERE X.TIPDIF = OLD.TIPCTA AND X.FILDIF = OLD.CODFIL AND X.SEQDIF = OLD.SEQUEN) THEN
        vNome := 'FK_USU_CTA'; vOnde := 'usuários';
    ELSIF EXISTS (SELECT 1 FROM ZV_CTA X WHERE X.TIPVIN = OLD.TIPCTA AND X.FILVIN = OLD.CODFIL AND X.SEQVIN = OLD.SEQUEN) THEN
        vNome := 'FK_CTA_CTAVIN'; vOnde := 'contas gerenciais correspondentes';
    ELSIF EXISTS (SELECT 1 FROM ZV_FIN X WHERE X.TIPNUM = OLD.TIPCTA AND X.FILNUM = OLD.CODFIL AND X.SEQNUM = OLD.SEQUEN) THEN
        vNome := 'FK_FIN_CTANUM'; vOnde := 'lançamentos financeiros';
    ELSIF EXISTS (SELECT 1 FROM ZV_FIN X WHERE X.TIPGER = OLD.TIPCTA AND X.FILGER = OLD.CODFIL AND X.SEQGER = OLD.SEQUEN) THEN
        vNome := 'FK_FIN_CTAGER'; vOnde := 'lançamentos financeiros';
    ELSIF EXISTS (SELECT 1 FROM TR_FIN X WHERE (X.TIPCTA = OLD.TIPCTA AND X.FILCTA = OLD.CODFIL AND X.SEQCTA = OLD.SEQUEN)
                                            OR (X.TIPCRT = OLD.TIPCTA AND X.FILCRT = OLD.CODFIL AND X.SEQCRT = OLD.SEQUEN)) THEN
        vNome := 'FK_RFIN_CTA'; vOnde := 'movimentos de documentos';
    END IF;
    IF vNome IS NOT NULL THEN
        RAISE EXCEPTION 'A conta % - % está em uso (%) e não pode ser excluída (%).', OLD.CODFIL, trim(OLD.SEQUEN), vOnde, vNome
              USING ERRCODE = 'foreign_key_violation', CONSTRAINT = vNome;
    END IF;
    RETURN OLD;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_EXCLUI ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_EXCLUI BEFORE DELETE ON ZV_CTA FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_EXCLUI();

-- The account's own settings (per branch, default apportionments) go with it.
CREATE OR REPLACE FUNCTION TG_ZV_CTA_EXCLUIDA() RETURNS TRIGGER AS $$
BEGIN
    DELETE FROM ZV_CTAXFIL WHERE FILCTA = OLD.CODFIL AND SEQCTA = OLD.SEQUEN;
    DELETE FROM ZV_CTAXDCUS WHERE FILCTA = OLD.CODFIL AND SEQCTA = OLD.SEQUEN;
    DELETE FROM ZV_CTAXDCTR WHERE FILCTA = OLD.CODFIL AND SEQCTA = OLD.SEQUEN;
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_EXCLUIDA ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_EXCLUIDA AFTER DELETE ON ZV_CTA FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTA_EXCLUIDA();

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
            ('td_cob', ARRAY['seqcta']), ('td_cta', ARRAY['seqcta']), ('td_fil', ARRAY['tesseq', 'seq_ct', 'seqtes']),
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
