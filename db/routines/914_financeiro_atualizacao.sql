-- The financial update: the documents whose money moved are logged in TL_FIN by the triggers
-- below; AtualizaFinanceiro turns each logged document into its rows of TR_FIN (read through
-- TV_RFIN_<origin>) and the daily totals of TR_CTA. What it cannot reflect stays in TL_FIN
-- with FLGEST 'I' and shows in TV_DIA (kind '02' an account missing, '09' a failure).

-- One pending line per document and instalment is enough.
CREATE OR REPLACE FUNCTION ZV_FIN_REGISTRA_LINHA(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR,
                                                 pNumPar VARCHAR, pSubPar VARCHAR) RETURNS VOID AS $$
BEGIN
    IF pCodFil IS NULL OR pSequen IS NULL THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM TL_FIN WHERE ORIGEM = pOrigem AND FILORI = pCodFil AND SEQORI = pSequen
                  AND PARORI IS NOT DISTINCT FROM pNumPar AND SUBORI IS NOT DISTINCT FROM pSubPar
                  AND FLGEST = 'N') THEN
        RETURN;
    END IF;
    INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, PARORI, SUBORI, DATINC, FLGEST)
    VALUES (pOrigem, pCodFil, pSequen, pNumPar, pSubPar, LOCALTIMESTAMP(0), 'N');
END $$ LANGUAGE plpgsql;

-- One TL_FIN line per change of a row of the nine origin tables (TG_ARGV[0] the origin). A
-- change of nothing but ATU_EM logs nothing.
CREATE OR REPLACE FUNCTION TG_FIN_REGISTRA() RETURNS TRIGGER AS $$
DECLARE
    vLinha JSONB;
    vAntes TEXT;
    vDepois TEXT;
BEGIN
    IF TG_OP = 'UPDATE' AND (to_jsonb(NEW) - 'atu_em') = (to_jsonb(OLD) - 'atu_em') THEN
        RETURN NULL;
    END IF;
    -- The title processing revalues every open instalment (VLRATU), which moves no money; a
    -- purchase is logged only when a column its reflection reads changes.
    IF TG_OP = 'UPDATE' AND TG_ARGV[0] = 'PAG'
       AND (to_jsonb(NEW) - 'atu_em' - 'vlratu') = (to_jsonb(OLD) - 'atu_em' - 'vlratu') THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'UPDATE' AND TG_ARGV[0] = 'COM' THEN
        IF ROW(NEW.FILCTA, NEW.SEQCTA, NEW.TIPCTA, NEW.VLRLIQ, NEW.DATCMP, NEW.DATOPE, NEW.FLGEST, NEW.FILFOR, NEW.CODFOR)
           IS NOT DISTINCT FROM
           ROW(OLD.FILCTA, OLD.SEQCTA, OLD.TIPCTA, OLD.VLRLIQ, OLD.DATCMP, OLD.DATOPE, OLD.FLGEST, OLD.FILFOR, OLD.CODFOR) THEN
            RETURN NULL;
        END IF;
    END IF;
    -- An instalment joined to or taken out of a payment document changes that document's
    -- reflection as well.
    IF TG_ARGV[0] = 'PAG' THEN
        IF TG_OP <> 'INSERT' THEN
            PERFORM ZV_FIN_REGISTRA_LINHA('DOP', to_jsonb(OLD)->>'fildop', to_jsonb(OLD)->>'seqdop', NULL, NULL);
        END IF;
        IF TG_OP <> 'DELETE' THEN
            PERFORM ZV_FIN_REGISTRA_LINHA('DOP', to_jsonb(NEW)->>'fildop', to_jsonb(NEW)->>'seqdop', NULL, NULL);
        END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN vLinha := to_jsonb(OLD); ELSE vLinha := to_jsonb(NEW); END IF;
    -- Sales instalments move money only when received: the receivable titles register logs
    -- its own instalments, and an open instalment reflects nothing.
    IF TG_ARGV[0] = 'REC' THEN
        IF TG_OP <> 'INSERT' THEN
            vAntes := CASE WHEN OLD.DATPRO IS NOT NULL AND COALESCE(OLD.VLRPGT, 0) <> 0
                           THEN concat_ws('|', OLD.DATPRO, OLD.VLRPGT, OLD.FILCTA, OLD.SEQCTA, OLD.TIPCTA) END;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            vDepois := CASE WHEN NEW.DATPRO IS NOT NULL AND COALESCE(NEW.VLRPGT, 0) <> 0
                            THEN concat_ws('|', NEW.DATPRO, NEW.VLRPGT, NEW.FILCTA, NEW.SEQCTA, NEW.TIPCTA) END;
        END IF;
        IF vAntes IS NOT DISTINCT FROM vDepois THEN
            RETURN NULL;
        END IF;
    END IF;
    PERFORM ZV_FIN_REGISTRA_LINHA(TG_ARGV[0], vLinha->>'codfil', vLinha->>'sequen', vLinha->>'numpar', vLinha->>'subpar');
    RETURN NULL;
END $$ LANGUAGE plpgsql;

DO $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT * FROM (VALUES ('ZV_REC', 'REC'), ('ZV_CCC', 'CCC'), ('ZV_CHR', 'CHR'), ('ZV_FIN', 'FIN'),
                                   ('ZV_PTR', 'PTR'), ('ZV_COM', 'COM'), ('ZV_DOP', 'DOP'), ('ZV_PAG', 'PAG'),
                                   ('ZV_TEF', 'TEF')) AS T(TABELA, ORIGEM) LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS TG_%s_FINANCEIRO ON %s', r.TABELA, r.TABELA);
        EXECUTE format('CREATE TRIGGER TG_%s_FINANCEIRO AFTER INSERT OR UPDATE OR DELETE ON %s '
                       'FOR EACH ROW EXECUTE FUNCTION TG_FIN_REGISTRA(%L)', r.TABELA, r.TABELA, r.ORIGEM);
    END LOOP;
END $$;

-- The label of an origin as the entries' readers show it.
CREATE OR REPLACE FUNCTION ZV_FIN_ROTULO(pOrigem VARCHAR, pTipCta VARCHAR) RETURNS VARCHAR AS $$
    SELECT CAST(CASE upper(pOrigem)
                WHEN 'REC' THEN 'Recebimentos' WHEN 'CCC' THEN 'Conta Corrente' WHEN 'CHR' THEN 'Cheques'
                WHEN 'FIN' THEN 'Financeira ' || CASE WHEN pTipCta = 'N' THEN 'Numeraria' ELSE 'Gerencial' END
                WHEN 'PTR' THEN 'Títulos a Receber' WHEN 'COM' THEN 'Compras' WHEN 'DOP' THEN 'Documentos'
                WHEN 'PAG' THEN 'Pagamentos' WHEN 'TEF' THEN 'Cartão' END AS VARCHAR(20))
$$ LANGUAGE sql IMMUTABLE;

-- The rows one document reflects, origin by origin. VLRLAN is signed as the money moves on the
-- first account (FILCTA): positive into it, negative out of it. VLRCRT is given here with the
-- same sign; the update then applies the one rule for the counter-account: when both accounts
-- are numerary the money that left one entered the other, so the counter amount is negated.
CREATE OR REPLACE FUNCTION ZV_FIN_DERIVA(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR)
RETURNS TABLE (NUMPAR VARCHAR, SUBPAR VARCHAR, FILCTA VARCHAR, SEQCTA VARCHAR, TIPCTA CHAR, FILCRT VARCHAR,
               SEQCRT VARCHAR, TIPCRT CHAR, DATLAN TIMESTAMP, VLRLAN NUMERIC, VLRCRT NUMERIC, FILCLI VARCHAR,
               CODCLI VARCHAR, TIPLAN VARCHAR) AS $$
BEGIN
    IF pOrigem = 'FIN' THEN
        -- A financial entry: its numerary account against its managerial account, on its fiscal
        -- date; the partner is the configured consumer.
        RETURN QUERY
        SELECT NULL::VARCHAR, NULL::VARCHAR, F.FILNUM::VARCHAR, F.SEQNUM, F.TIPNUM::CHAR, F.FILGER::VARCHAR, F.SEQGER,
               F.TIPGER::CHAR, COALESCE(F.DATFIS, F.DATOPE)::TIMESTAMP, F.VLRMOV::NUMERIC,
               F.VLRMOV::NUMERIC,
               CFG.VC_FILCLI::VARCHAR, CFG.VC_CODCLI::VARCHAR, ZV_FIN_ROTULO('FIN', F.TIPNUM)
          FROM ZV_FIN F CROSS JOIN (SELECT MAX(VC_FILCLI) AS VC_FILCLI, MAX(VC_CODCLI) AS VC_CODCLI FROM ZV_CFG) CFG
         WHERE F.CODFIL = pCodFil AND F.SEQUEN = pSequen AND F.VLRMOV IS NOT NULL;
    ELSIF pOrigem = 'COM' THEN
        -- A purchase: without instalments it is paid from the branch's treasury on its date (money
        -- out, negative); with instalments it is a commitment only (TIPLAN 'NAO'), the money moves
        -- as they are paid.
        RETURN QUERY
        SELECT NULL::VARCHAR, NULL::VARCHAR, C.FILCTA::VARCHAR, C.SEQCTA, C.TIPCTA::CHAR, FIL.TESFIL::VARCHAR,
               FIL.TESSEQ, FIL.TESTIP::CHAR, COALESCE(C.DATCMP, C.DATOPE)::TIMESTAMP, -C.VLRLIQ::NUMERIC,
               -C.VLRLIQ::NUMERIC, C.FILFOR::VARCHAR, C.CODFOR::VARCHAR,
               CASE WHEN EXISTS (SELECT 1 FROM ZV_PAG P WHERE P.CODFIL = C.CODFIL AND P.SEQUEN = C.SEQUEN)
                    THEN 'NAO' ELSE ZV_FIN_ROTULO('COM', NULL) END::VARCHAR
          FROM ZV_COM C JOIN TD_FIL FIL ON FIL.CODFIL = C.CODFIL
         WHERE C.CODFIL = pCodFil AND C.SEQUEN = pSequen AND C.FILCTA IS NOT NULL
           AND COALESCE(C.FLGEST, ' ') NOT IN ('C', 'X') AND COALESCE(C.VLRLIQ, 0) <> 0;
    ELSIF pOrigem = 'PAG' THEN
        -- A paid payable instalment out of a payment document is reflected by the document; one
        -- paid directly leaves the branch's treasury against the purchase's account.
        RETURN QUERY
        SELECT P.NUMPAR::VARCHAR, P.SUBPAR::VARCHAR, FIL.TESFIL::VARCHAR, FIL.TESSEQ, FIL.TESTIP::CHAR,
               C.FILCTA::VARCHAR, C.SEQCTA, C.TIPCTA::CHAR, P.DATPGT::TIMESTAMP, -P.VLRPGT, -P.VLRPGT,
               C.FILFOR::VARCHAR, C.CODFOR::VARCHAR, ZV_FIN_ROTULO('PAG', NULL)
          FROM ZV_PAG P JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN
          JOIN TD_FIL FIL ON FIL.CODFIL = P.CODFIL
         WHERE P.CODFIL = pCodFil AND P.SEQUEN = pSequen AND P.FLGEST = 'P' AND P.DATPGT IS NOT NULL
           AND P.SEQDOP IS NULL AND COALESCE(P.VLRPGT, 0) <> 0 AND C.FILCTA IS NOT NULL;
    ELSIF pOrigem = 'DOP' THEN
        -- A payment document: one row per instalment it paid, its account (the treasury when it
        -- names none) against the instalment's purchase account; VLRLAN is the document's whole
        -- amount on every row, VLRCRT the instalment's.
        RETURN QUERY
        SELECT P.NUMPAR::VARCHAR, P.SUBPAR::VARCHAR, CASE WHEN D.FILCTA IS NULL THEN FIL.TESFIL ELSE D.FILCTA END::VARCHAR,
               CASE WHEN D.FILCTA IS NULL THEN FIL.TESSEQ ELSE D.SEQCTA END::VARCHAR,
               CASE WHEN D.FILCTA IS NULL THEN FIL.TESTIP ELSE D.TIPCTA END::CHAR, C.FILCTA::VARCHAR, C.SEQCTA,
               C.TIPCTA::CHAR, COALESCE(D.DATPGT, P.DATPGT)::TIMESTAMP, -COALESCE(D.VLRPGT, D.VLRDOC),
               -P.VLRPGT, D.FILCLI::VARCHAR, D.CODCLI::VARCHAR, ZV_FIN_ROTULO('DOP', NULL)
          FROM ZV_DOP D JOIN ZV_PAG P ON P.FILDOP = D.CODFIL AND P.SEQDOP = D.SEQUEN
          JOIN ZV_COM C ON C.CODFIL = P.CODFIL AND C.SEQUEN = P.SEQUEN
          JOIN TD_FIL FIL ON FIL.CODFIL = D.CODFIL
         WHERE D.CODFIL = pCodFil AND D.SEQUEN = pSequen AND P.FLGEST = 'P' AND C.FILCTA IS NOT NULL
           AND COALESCE(D.FLGEST, ' ') NOT IN ('C', 'X');
    ELSIF pOrigem = 'REC' THEN
        -- A received sales instalment: into the account it was received on, against the treasury.
        RETURN QUERY
        SELECT R.NUMPAR::VARCHAR, R.SUBPAR::VARCHAR, R.FILCTA::VARCHAR, R.SEQCTA, R.TIPCTA::CHAR,
               FIL.TESFIL::VARCHAR, FIL.TESSEQ, FIL.TESTIP::CHAR, R.DATPRO::TIMESTAMP, R.VLRPGT, R.VLRPGT,
               V.FILCLI::VARCHAR, V.CODCLI::VARCHAR, ZV_FIN_ROTULO('REC', NULL)
          FROM ZV_REC R JOIN TD_FIL FIL ON FIL.CODFIL = R.CODFIL
          LEFT JOIN ZV_VEN V ON V.CODFIL = R.CODFIL AND V.SEQUEN = R.SEQUEN
         WHERE R.CODFIL = pCodFil AND R.SEQUEN = pSequen AND R.FILCTA IS NOT NULL AND R.DATPRO IS NOT NULL
           AND COALESCE(R.VLRPGT, 0) <> 0;
    ELSIF pOrigem = 'PTR' THEN
        -- A received instalment of a receivable title: into its account, against the treasury.
        RETURN QUERY
        SELECT T.NUMPAR::VARCHAR, T.SUBPAR::VARCHAR, T.FILCTA::VARCHAR, T.SEQCTA, T.TIPCTA::CHAR,
               FIL.TESFIL::VARCHAR, FIL.TESSEQ, FIL.TESTIP::CHAR, T.DATPGT::TIMESTAMP, T.VLRPGT, T.VLRPGT,
               T.FILCLI::VARCHAR, T.CODCLI::VARCHAR, ZV_FIN_ROTULO('PTR', NULL)
          FROM ZV_PTR T JOIN TD_FIL FIL ON FIL.CODFIL = T.CODFIL
         WHERE T.CODFIL = pCodFil AND T.SEQUEN = pSequen AND T.FILCTA IS NOT NULL AND T.DATPGT IS NOT NULL
           AND COALESCE(T.VLRPGT, 0) <> 0;
    ELSIF pOrigem = 'CHR' THEN
        -- A received cheque deposited: into the account of its deposit, against the treasury.
        -- FILDEP + SEQDEP is the deposit (ZV_DEP); its bank, agency and account are an
        -- account's bank data (ZV_CTB), those of the deposit's branch first when several
        -- accounts carry them. A deposit whose account is not found keeps the row without
        -- it, so the cheque shows as inconsistent instead of being left out.
        RETURN QUERY
        SELECT NULL::VARCHAR, NULL::VARCHAR, CTB.FILCTA::VARCHAR, CTB.SEQCTA::VARCHAR, CTB.TIPCTA::CHAR,
               FIL.TESFIL::VARCHAR, FIL.TESSEQ, FIL.TESTIP::CHAR, COALESCE(H.PAGAME, H.DATOPE)::TIMESTAMP,
               H.VLRCHE, H.VLRCHE, H.FILCLI::VARCHAR, H.CODCLI::VARCHAR, ZV_FIN_ROTULO('CHR', NULL)
          FROM ZV_CHR H JOIN TD_FIL FIL ON FIL.CODFIL = H.CODFIL
          LEFT JOIN ZV_DEP DEP ON DEP.CODFIL = H.FILDEP AND DEP.SEQUEN = H.SEQDEP
          LEFT JOIN LATERAL (SELECT B.FILCTA, B.SEQCTA, B.TIPCTA FROM ZV_CTB B
                              WHERE B.CODBCO = DEP.CODBCO AND B.NUMAGE = DEP.NUMAGE AND B.CTACRR = DEP.CTACRR
                              ORDER BY (B.FILCTA = DEP.CODFIL) DESC, B.FILCTA, B.SEQCTA, B.TIPCTA LIMIT 1) CTB ON TRUE
         WHERE H.CODFIL = pCodFil AND H.SEQUEN = pSequen AND H.FILDEP IS NOT NULL
           AND COALESCE(H.VLRCHE, 0) <> 0;
    END IF;
    -- Current-account entries (CCC) and card operations (TEF) name no account of the chart (nor
    -- does any setting give one for current accounts or card acquirers): they reach the
    -- accounts through the receipts and cheques that settle them and reflect no row here.
END $$ LANGUAGE plpgsql STABLE;

-- The accounts and days an update touches wait in a work table of the session (emptied at
-- commit); their daily totals are recomputed once, when the update ends.
CREATE OR REPLACE FUNCTION ZV_FIN_CONTAS_PREPARA() RETURNS VOID AS $$
BEGIN
    IF to_regclass('pg_temp.tt_fin_contas') IS NULL THEN
        CREATE TEMP TABLE TT_FIN_CONTAS (FIL VARCHAR(3), SEQ VARCHAR(10), TIP CHAR(1), DIA DATE) ON COMMIT DELETE ROWS;
    END IF;
END $$ LANGUAGE plpgsql;

CREATE OR REPLACE FUNCTION ZV_FIN_MARCA_CONTAS(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR) RETURNS VOID AS $$
BEGIN
    INSERT INTO TT_FIN_CONTAS (FIL, SEQ, TIP, DIA)
    SELECT FILCTA, SEQCTA, TIPCTA, DATLAN::pg_catalog.date FROM TR_FIN
     WHERE ORIGEM = pOrigem AND CODFIL = pCodFil AND SEQUEN = pSequen AND FILCTA IS NOT NULL
    UNION
    SELECT FILCRT, SEQCRT, TIPCRT, DATLAN::pg_catalog.date FROM TR_FIN
     WHERE ORIGEM = pOrigem AND CODFIL = pCodFil AND SEQUEN = pSequen AND FILCRT IS NOT NULL;
END $$ LANGUAGE plpgsql;

-- Both sides of every reflected movement (commitments, TIPLAN 'NAO', move no money).
CREATE OR REPLACE FUNCTION ZV_FIN_TOTAIS_CONTAS() RETURNS VOID AS $$
BEGIN
    IF to_regclass('pg_temp.tt_fin_dias') IS NULL THEN
        CREATE TEMP TABLE TT_FIN_DIAS (FIL VARCHAR(3), SEQ VARCHAR(10), TIP CHAR(1), DIA DATE) ON COMMIT DELETE ROWS;
    END IF;
    DELETE FROM TT_FIN_DIAS;
    INSERT INTO TT_FIN_DIAS SELECT DISTINCT FIL, SEQ, TIP, DIA FROM TT_FIN_CONTAS
     WHERE FIL IS NOT NULL AND SEQ IS NOT NULL AND TIP IS NOT NULL AND DIA IS NOT NULL;
    DELETE FROM TT_FIN_CONTAS;
    DELETE FROM TR_CTA T USING TT_FIN_DIAS C
     WHERE T.FILCTA = C.FIL AND T.SEQCTA = C.SEQ AND T.TIPCTA = C.TIP AND T.DATMOV = C.DIA;
    -- A payment document carries its whole amount on the row of every instalment it paid: its
    -- account counts it once per document.
    INSERT INTO TR_CTA (FILCTA, SEQCTA, TIPCTA, DATMOV, VLRMOV)
    SELECT M.FIL, M.SEQ, M.TIP, M.DIA, SUM(M.VLR)
      FROM (SELECT C.FIL, C.SEQ, C.TIP, C.DIA, F.VLRLAN AS VLR
              FROM TT_FIN_DIAS C JOIN TR_FIN F ON F.FILCTA = C.FIL AND F.SEQCTA = C.SEQ AND F.TIPCTA = C.TIP
               AND F.DATLAN >= C.DIA AND F.DATLAN < C.DIA + 1
             WHERE F.FLGFLX = 'R' AND F.TIPLAN <> 'NAO' AND F.ORIGEM <> 'DOP'
            UNION ALL
            SELECT C.FIL, C.SEQ, C.TIP, C.DIA, MIN(F.VLRLAN)
              FROM TT_FIN_DIAS C JOIN TR_FIN F ON F.FILCTA = C.FIL AND F.SEQCTA = C.SEQ AND F.TIPCTA = C.TIP
               AND F.DATLAN >= C.DIA AND F.DATLAN < C.DIA + 1
             WHERE F.FLGFLX = 'R' AND F.TIPLAN <> 'NAO' AND F.ORIGEM = 'DOP'
             GROUP BY C.FIL, C.SEQ, C.TIP, C.DIA, F.CODFIL, F.SEQUEN
            UNION ALL
            SELECT C.FIL, C.SEQ, C.TIP, C.DIA, F.VLRCRT
              FROM TT_FIN_DIAS C JOIN TR_FIN F ON F.FILCRT = C.FIL AND F.SEQCRT = C.SEQ AND F.TIPCRT = C.TIP
               AND F.DATLAN >= C.DIA AND F.DATLAN < C.DIA + 1
             WHERE F.FLGFLX = 'R' AND F.TIPLAN <> 'NAO') M
     GROUP BY M.FIL, M.SEQ, M.TIP, M.DIA;
    -- The balances kept on the accounts follow their totals.
    PERFORM ZV_CTA_ATUALIZA_SALDOS(D.FIL, D.SEQ, D.TIP) FROM (SELECT DISTINCT FIL, SEQ, TIP FROM TT_FIN_DIAS) D;
END $$ LANGUAGE plpgsql;

-- Brings one document's reflection up to date: its pending log lines are taken, its rows
-- rewritten with the time of the update, the daily totals of the accounts before and after
-- recomputed. A row whose account or counter-account is not in the chart leaves the document
-- inconsistent ('I' in TL_FIN and a '02' diagnostic); a clean run clears both.
CREATE OR REPLACE FUNCTION ZV_FIN_ATUALIZA_DOCUMENTO(vOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vAgora TIMESTAMP(0) := LOCALTIMESTAMP(0);
    vFaltam INTEGER;
    vChave VARCHAR;
BEGIN
    vChave := vOrigem || ' ' || pCodFil || '-' || pSequen;
    DELETE FROM TL_FIN WHERE ORIGEM = vOrigem AND FILORI = pCodFil AND SEQORI = pSequen AND FLGEST IN ('N', 'I');
    PERFORM ZV_FIN_MARCA_CONTAS(vOrigem, pCodFil, pSequen);
    DELETE FROM TR_FIN WHERE ORIGEM = vOrigem AND CODFIL = pCodFil AND SEQUEN = pSequen;
    INSERT INTO TR_FIN (ORIGEM, CODFIL, SEQUEN, NUMPAR, SUBPAR, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT, TIPCRT,
                        DATLAN, VLRLAN, VLRCRT, FILCLI, CODCLI, FLGFLX, TIPLAN, ATU_EM)
    SELECT vOrigem, pCodFil, pSequen, D.NUMPAR, D.SUBPAR, D.FILCTA, D.SEQCTA, D.TIPCTA, D.FILCRT, D.SEQCRT, D.TIPCRT,
           D.DATLAN, D.VLRLAN, CASE WHEN D.TIPCTA = 'N' AND D.TIPCRT = 'N' THEN -D.VLRCRT ELSE D.VLRCRT END,
           D.FILCLI, D.CODCLI, 'R', D.TIPLAN, vAgora
      FROM ZV_FIN_DERIVA(vOrigem, pCodFil, pSequen) D;
    IF vOrigem = 'FIN' THEN
        UPDATE ZV_FIN SET ATU_EM = vAgora WHERE CODFIL = pCodFil AND SEQUEN = pSequen AND ATU_EM IS DISTINCT FROM vAgora;
    END IF;
    PERFORM ZV_FIN_MARCA_CONTAS(vOrigem, pCodFil, pSequen);
    SELECT COUNT(*) INTO vFaltam
      FROM TR_FIN F
     WHERE F.ORIGEM = vOrigem AND F.CODFIL = pCodFil AND F.SEQUEN = pSequen
       AND (NOT EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.CODFIL = F.FILCTA AND C.SEQUEN = F.SEQCTA AND C.TIPCTA = F.TIPCTA)
            OR NOT EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.CODFIL = F.FILCRT AND C.SEQUEN = F.SEQCRT AND C.TIPCTA = F.TIPCRT));
    UPDATE TL_DIA SET DATRES = vAgora WHERE TIPDIA IN ('02', '09') AND DATRES IS NULL AND NUMECF IS NULL
       AND TIPERR LIKE 'Financeiro%' AND MSGERR LIKE vChave || ':%';
    IF vFaltam > 0 THEN
        INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, DATINC, FLGEST) VALUES (vOrigem, pCodFil, pSequen, vAgora, 'I');
        -- "Quem": the database user of the session, the user's nickname.
        INSERT INTO TL_DIA (TIPDIA, TIPERR, CODFIL, DATOPE, APEUSU, MSGERR)
        VALUES ('02', 'Financeiro: conta não cadastrada', pCodFil, vAgora, CAST(upper(session_user::TEXT) AS VARCHAR(30)),
                vChave || ': ' || vFaltam || ' lançamento(s) em conta não cadastrada no plano de contas.');
    END IF;
    RETURN vFaltam;
END $$ LANGUAGE plpgsql;

-- A purchase, a payable instalment and a payment document depend on each other (the account
-- of the purchase, whether it has instalments, which instalments a document paid), so each
-- brings the others it is linked to up to date as well: a purchase its instalments and the
-- payment documents that paid them, a payment document the purchases and instalments it paid.
CREATE OR REPLACE FUNCTION ZV_FIN_ATUALIZA_LIGADOS(vOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vFaltam NUMERIC := 0;
    r RECORD;
BEGIN
    IF vOrigem IN ('COM', 'PAG') THEN
        vFaltam := ZV_FIN_ATUALIZA_DOCUMENTO('COM', pCodFil, pSequen) + ZV_FIN_ATUALIZA_DOCUMENTO('PAG', pCodFil, pSequen);
        FOR r IN SELECT DISTINCT FILDOP, SEQDOP FROM ZV_PAG
                  WHERE CODFIL = pCodFil AND SEQUEN = pSequen AND FILDOP IS NOT NULL AND SEQDOP IS NOT NULL LOOP
            vFaltam := vFaltam + ZV_FIN_ATUALIZA_DOCUMENTO('DOP', r.FILDOP, r.SEQDOP);
        END LOOP;
    ELSIF vOrigem = 'DOP' THEN
        vFaltam := ZV_FIN_ATUALIZA_DOCUMENTO('DOP', pCodFil, pSequen);
        FOR r IN SELECT DISTINCT CODFIL, SEQUEN FROM ZV_PAG WHERE FILDOP = pCodFil AND SEQDOP = pSequen LOOP
            vFaltam := vFaltam + ZV_FIN_ATUALIZA_DOCUMENTO('COM', r.CODFIL, r.SEQUEN)
                               + ZV_FIN_ATUALIZA_DOCUMENTO('PAG', r.CODFIL, r.SEQUEN);
        END LOOP;
    ELSE
        vFaltam := ZV_FIN_ATUALIZA_DOCUMENTO(vOrigem, pCodFil, pSequen);
    END IF;
    RETURN vFaltam;
END $$ LANGUAGE plpgsql;

-- Both forms of the update take one lock of the transaction: two updates at the same time
-- would recompute the same daily totals from views that miss each other's rows.
CREATE OR REPLACE FUNCTION ZV_FIN_BLOQUEIA() RETURNS VOID AS $$
    SELECT pg_advisory_xact_lock(914101)
$$ LANGUAGE sql;

-- The update of one document (and those linked to it).
CREATE OR REPLACE FUNCTION AtualizaFinanceiro(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vOrigem VARCHAR := upper(trim(pOrigem));
    vFaltam NUMERIC;
BEGIN
    IF vOrigem IS NULL OR vOrigem NOT IN ('REC', 'CCC', 'CHR', 'FIN', 'PTR', 'COM', 'DOP', 'PAG', 'TEF') THEN
        RAISE EXCEPTION 'Origem de lançamento financeiro inválida: %', pOrigem;
    END IF;
    PERFORM ZV_FIN_BLOQUEIA();
    PERFORM ZV_FIN_CONTAS_PREPARA();
    vFaltam := ZV_FIN_ATUALIZA_LIGADOS(vOrigem, pCodFil, pSequen);
    PERFORM ZV_FIN_TOTAIS_CONTAS();
    RETURN vFaltam;
END $$ LANGUAGE plpgsql;

-- Processes every document with pending log lines, with the documents linked to it (a
-- document already brought up to date through a link is not done twice). A document that
-- fails is left inconsistent with a '09' diagnostic; the others are processed all the same.
CREATE OR REPLACE FUNCTION AtualizaFinanceiro() RETURNS NUMERIC AS $$
DECLARE
    r RECORD;
    vFeitos NUMERIC := 0;
BEGIN
    PERFORM ZV_FIN_BLOQUEIA();
    PERFORM ZV_FIN_CONTAS_PREPARA();
    FOR r IN SELECT DISTINCT ORIGEM, FILORI, SEQORI FROM TL_FIN WHERE FLGEST = 'N' ORDER BY 1, 2, 3 LOOP
        CONTINUE WHEN NOT EXISTS (SELECT 1 FROM TL_FIN WHERE ORIGEM = r.ORIGEM AND FILORI = r.FILORI
                                     AND SEQORI = r.SEQORI AND FLGEST = 'N');
        BEGIN
            PERFORM ZV_FIN_ATUALIZA_LIGADOS(r.ORIGEM, r.FILORI, r.SEQORI);
        EXCEPTION WHEN OTHERS THEN
            DELETE FROM TL_FIN WHERE ORIGEM = r.ORIGEM AND FILORI = r.FILORI AND SEQORI = r.SEQORI AND FLGEST IN ('N', 'I');
            INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, DATINC, FLGEST) VALUES (r.ORIGEM, r.FILORI, r.SEQORI, LOCALTIMESTAMP(0), 'I');
            INSERT INTO TL_DIA (TIPDIA, TIPERR, CODFIL, DATOPE, APEUSU, MSGERR)
            VALUES ('09', 'Financeiro: falha na atualização', r.FILORI, LOCALTIMESTAMP(0), CAST(upper(session_user::TEXT) AS VARCHAR(30)),
                    r.ORIGEM || ' ' || r.FILORI || '-' || r.SEQORI || ': ' || SQLERRM);
        END;
        vFeitos := vFeitos + 1;
    END LOOP;
    PERFORM ZV_FIN_TOTAIS_CONTAS();
    RETURN vFeitos;
END $$ LANGUAGE plpgsql;

-- A document left inconsistent for want of an account is tried again once the chart or a
-- branch's treasury changes: its lines wait as pending again.
CREATE OR REPLACE FUNCTION TG_FIN_REPETE_INCONSISTENTES() RETURNS TRIGGER AS $$
BEGIN
    UPDATE TL_FIN SET FLGEST = 'N' WHERE FLGEST = 'I';
    RETURN NULL;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTA_FINANCEIRO ON ZV_CTA;
CREATE TRIGGER TG_ZV_CTA_FINANCEIRO AFTER INSERT OR UPDATE OF CODFIL, SEQUEN, TIPCTA ON ZV_CTA
    FOR EACH STATEMENT EXECUTE FUNCTION TG_FIN_REPETE_INCONSISTENTES();
DROP TRIGGER IF EXISTS TG_TD_FIL_FINANCEIRO ON TD_FIL;
CREATE TRIGGER TG_TD_FIL_FINANCEIRO AFTER UPDATE OF TESFIL, TESSEQ, TESTIP ON TD_FIL
    FOR EACH STATEMENT EXECUTE FUNCTION TG_FIN_REPETE_INCONSISTENTES();

-- The reflection views, one per origin, and the entries with their accounts' titles.
DO $$
DECLARE
    vOrigem TEXT;
BEGIN
    FOREACH vOrigem IN ARRAY ARRAY['REC', 'CCC', 'CHR', 'FIN', 'PTR', 'COM', 'DOP', 'PAG', 'TEF'] LOOP
        EXECUTE format('CREATE OR REPLACE VIEW TV_RFIN_%s AS '
                       'SELECT ORIGEM, CODFIL, SEQUEN, NUMPAR, SUBPAR, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT, TIPCRT,'
                       '       DATLAN, VLRLAN, VLRCRT, FILCLI, CODCLI, FLGFLX, TIPLAN, ATU_EM'
                       '  FROM TR_FIN WHERE ORIGEM = %L', vOrigem, vOrigem);
    END LOOP;
END $$;

-- Who wrote the record behind a movement, and the complement of a financial entry.
CREATE OR REPLACE FUNCTION ZV_FIN_USUARIO(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR, pNumPar VARCHAR, pSubPar VARCHAR)
RETURNS TABLE (FILUSU VARCHAR, CODUSU VARCHAR, COMPLE TEXT) AS $$
BEGIN
    CASE pOrigem
        WHEN 'FIN' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, X.HISTOR::TEXT FROM ZV_FIN X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen;
        WHEN 'REC' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_REC X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen
                                      ORDER BY (X.NUMPAR = pNumPar AND X.SUBPAR = pSubPar) DESC LIMIT 1;
        WHEN 'PAG' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_PAG X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen
                                      ORDER BY (X.NUMPAR = pNumPar AND X.SUBPAR = pSubPar) DESC LIMIT 1;
        WHEN 'COM' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_COM X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        WHEN 'DOP' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_DOP X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        WHEN 'CCC' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_CCC X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        WHEN 'CHR' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_CHR X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        WHEN 'PTR' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_PTR X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        WHEN 'TEF' THEN RETURN QUERY SELECT X.FILUSU::VARCHAR, X.CODUSU::VARCHAR, NULL::TEXT FROM ZV_TEF X
                                      WHERE X.CODFIL = pCodFil AND X.SEQUEN = pSequen LIMIT 1;
        ELSE NULL;
    END CASE;
END $$ LANGUAGE plpgsql STABLE;

-- The movements of every account, one row per account and side: the account of a reflected row
-- with its amount, and its counter-account with the counter amount (as the daily totals count
-- them; a payment document once per account and day; commitments, TIPLAN 'NAO', move no money).
DROP VIEW IF EXISTS TV_FIN;
CREATE VIEW TV_FIN AS
WITH LADOS AS (
    SELECT F.ORIGEM, F.CODFIL, F.SEQUEN, F.NUMPAR, F.SUBPAR, F.FILCTA, F.SEQCTA, F.TIPCTA,
           F.FILCRT, F.SEQCRT, F.TIPCRT, F.DATLAN, F.VLRLAN AS VLRPGT, F.FILCLI, F.CODCLI, F.FLGFLX, F.TIPLAN, F.ATU_EM
      FROM (SELECT F.*, CASE WHEN F.ORIGEM = 'DOP'
                             THEN row_number() OVER (PARTITION BY F.ORIGEM, F.CODFIL, F.SEQUEN, F.FILCTA, F.SEQCTA,
                                                                  F.TIPCTA, F.DATLAN::pg_catalog.date
                                                     ORDER BY F.NUMPAR, F.SUBPAR)
                             ELSE 1 END AS VEZ
              FROM TR_FIN F WHERE F.TIPLAN <> 'NAO') F
     WHERE F.VEZ = 1 AND F.FILCTA IS NOT NULL
    UNION ALL
    SELECT F.ORIGEM, F.CODFIL, F.SEQUEN, F.NUMPAR, F.SUBPAR, F.FILCRT, F.SEQCRT, F.TIPCRT,
           F.FILCTA, F.SEQCTA, F.TIPCTA, F.DATLAN, F.VLRCRT, F.FILCLI, F.CODCLI, F.FLGFLX, F.TIPLAN, F.ATU_EM
      FROM TR_FIN F
     WHERE F.TIPLAN <> 'NAO' AND F.FILCRT IS NOT NULL)
SELECT L.FILCTA, L.SEQCTA, L.TIPCTA, L.FILCRT, L.SEQCRT, L.TIPCRT,
       L.DATLAN AS DATPGT, L.VLRPGT, L.CODFIL AS FILREC, L.CODFIL, L.SEQUEN, L.NUMPAR, L.SUBPAR,
       L.ORIGEM AS TABORI, ZV_FIN_ROTULO(L.ORIGEM, L.TIPCTA) AS NOMORI, L.TIPLAN,
       CASE L.FLGFLX WHEN 'R' THEN 'REALIZADO' ELSE 'A REALIZAR' END::VARCHAR(10) AS FLGEST, L.FLGFLX,
       L.FILCLI, L.CODCLI, CLI.NOMCLI, CLI.ULTNOM, USU.FILUSU, USU.CODUSU,
       ComplementoDadosFinanceiros(L.ORIGEM, L.CODFIL, L.SEQUEN, L.NUMPAR, L.SUBPAR, 3) AS DOCUME,
       ComplementoDadosFinanceiros(L.ORIGEM, L.CODFIL, L.SEQUEN, L.NUMPAR, L.SUBPAR, 1) AS OBSERV,
       USU.COMPLE, L.ATU_EM
  FROM LADOS L
  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = L.FILCLI AND CLI.CODCLI = L.CODCLI
  LEFT JOIN LATERAL ZV_FIN_USUARIO(L.ORIGEM, L.CODFIL, L.SEQUEN, L.NUMPAR, L.SUBPAR) USU ON TRUE;

-- An account's code (kind 'X') or a group's (kind 'E'): the orders of the groups from the top of
-- the structure down, then the account's order ("2.1.3"); what is not placed in the structure
-- is shown by its branch and number ("001-914001").
CREATE OR REPLACE FUNCTION CODIGO_CONTA(pCodFil VARCHAR, pSequen VARCHAR, pTipo VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vFil VARCHAR;
    vSeq VARCHAR;
    vOrdem NUMERIC;
    vCodigo TEXT := NULL;
    vPassos INTEGER := 0;
BEGIN
    IF upper(COALESCE(pTipo, 'X')) = 'X' THEN
        SELECT FILECT, SEQECT, ORDCTA INTO vFil, vSeq, vOrdem FROM ZV_CTA
         WHERE CODFIL = pCodFil AND SEQUEN = lpad(trim(pSequen), 10);
        IF vFil IS NULL OR vOrdem IS NULL THEN
            RETURN pCodFil || '-' || trim(pSequen);
        END IF;
        vCodigo := vOrdem::TEXT;
    ELSE
        vFil := pCodFil;
        vSeq := lpad(trim(pSequen), 10);
    END IF;
    -- Up the tree (a cycle written by another tool ends the walk).
    WHILE vFil IS NOT NULL AND vPassos < 100 LOOP
        SELECT ORDECT, FILECT, SEQECT INTO vOrdem, vFil, vSeq FROM ZV_ECT WHERE CODFIL = vFil AND SEQUEN = vSeq;
        IF NOT FOUND OR vOrdem IS NULL THEN
            RETURN pCodFil || '-' || trim(pSequen);
        END IF;
        vCodigo := vOrdem::TEXT || COALESCE('.' || vCodigo, '');
        vPassos := vPassos + 1;
    END LOOP;
    RETURN vCodigo;
END $$ LANGUAGE plpgsql STABLE;
CREATE OR REPLACE FUNCTION CODIGO_CONTA(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
    SELECT CODIGO_CONTA(pCodFil, pSequen, 'X')
$$ LANGUAGE sql STABLE;
-- A number given as a number is right-aligned as the keys store it.
CREATE OR REPLACE FUNCTION CODIGO_CONTA(pCodFil VARCHAR, pSequen NUMERIC, pTipo VARCHAR) RETURNS VARCHAR AS $$
    SELECT CODIGO_CONTA(pCodFil, lpad(pSequen::TEXT, 10)::VARCHAR, pTipo)
$$ LANGUAGE sql STABLE;
CREATE OR REPLACE FUNCTION CODIGO_CONTA(pCodFil VARCHAR, pSequen NUMERIC) RETURNS VARCHAR AS $$
    SELECT CODIGO_CONTA(pCodFil, lpad(pSequen::TEXT, 10)::VARCHAR, 'X')
$$ LANGUAGE sql STABLE;

-- The path of groups above an account, from the top of the structure down ("Despesas >
-- Administrativas"); empty for an account outside the structure.
CREATE OR REPLACE FUNCTION EstruturaDeContas(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vFil VARCHAR;
    vSeq VARCHAR;
    vTitulo VARCHAR;
    vCaminho TEXT := NULL;
    vPassos INTEGER := 0;
BEGIN
    SELECT FILECT, SEQECT INTO vFil, vSeq FROM ZV_CTA
     WHERE CODFIL = pCodFil AND SEQUEN = lpad(trim(pSequen), 10);
    WHILE vFil IS NOT NULL AND vPassos < 100 LOOP
        SELECT trim(TITECT), FILECT, SEQECT INTO vTitulo, vFil, vSeq FROM ZV_ECT WHERE CODFIL = vFil AND SEQUEN = vSeq;
        EXIT WHEN NOT FOUND;
        vCaminho := COALESCE(vTitulo, '') || COALESCE(' > ' || vCaminho, '');
        vPassos := vPassos + 1;
    END LOOP;
    RETURN COALESCE(vCaminho, '');
END $$ LANGUAGE plpgsql STABLE;
CREATE OR REPLACE FUNCTION EstruturaDeContas(pCodFil VARCHAR, pSequen NUMERIC) RETURNS VARCHAR AS $$
    SELECT EstruturaDeContas(pCodFil, lpad(pSequen::TEXT, 10)::VARCHAR)
$$ LANGUAGE sql STABLE;
