-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- Stock, cost, payment and order routines that the shared business helpers call by name,
-- and the views they read.

-- Views are created only when no other part of the schema brought them already.
CREATE OR REPLACE FUNCTION ZV_CRIAVISAO(pNome VARCHAR, pTexto VARCHAR) RETURNS VOID AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_views WHERE schemaname = current_schema() AND viewname = lower(pNome)) THEN
        EXECUTE 'CREATE VIEW ' || quote_ident(lower(pNome)) || ' AS ' || pTexto;
    END IF;
END
$$ LANGUAGE plpgsql VOLATILE;

SELECT ZV_CRIAVISAO('TV_PGT', 'SELECT * FROM ZV_PAG');
SELECT ZV_CRIAVISAO('TV_CMP', 'SELECT * FROM ZV_COM');
SELECT ZV_CRIAVISAO('TV_VAR', 'SELECT FILMAT, CODMAT, CODCOR, CODTAM, 0::numeric AS VARCUS FROM ZV_GRA');
SELECT ZV_CRIAVISAO('TV_SLT', 'SELECT CODFIL, FILLOT, SEQLOT, CODMUL, SUM(QTDMOV) AS QTDEST
                                 FROM ZV_MLT GROUP BY CODFIL, FILLOT, SEQLOT, CODMUL');
SELECT ZV_CRIAVISAO('TV_SLE', 'SELECT CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODTAM AS TAMORI, CODMUL, QTDEST, RESERV,
                                      COALESCE(QTDEST,0) - COALESCE(RESERV,0) AS SALREA
                                 FROM ZV_SAL');
SELECT ZV_CRIAVISAO('TV_IPR', 'SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, PRO.DESPRO,
                                      PRO.DEPART, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4
                                 FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT');

-- Balance of a grade item in a branch and stock kind at a date: the current balance for
-- today or later, else the stock after the last movement summary on or before that day.
CREATE OR REPLACE FUNCTION SALDOITEMDATA(pData TIMESTAMP, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                         pCodTam NUMERIC, pCodFil VARCHAR, pCodMul NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vSaldo NUMERIC;
BEGIN
    IF pData IS NULL OR date_trunc('day', pData) >= date_trunc('day', AGORA()) THEN
        SELECT QTDEST INTO vSaldo FROM ZV_SAL
         WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
           AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul;
    ELSE
        SELECT COALESCE(SALANT,0) - COALESCE(QTDVEN,0) + COALESCE(QTDCOM,0) + COALESCE(QTDOUT,0) - COALESCE(VENFIS,0)
          INTO vSaldo
          FROM TR_MOV
         WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
           AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul
           AND DATMOV < date_trunc('day', pData) + interval '1 day'
         ORDER BY DATMOV DESC
         LIMIT 1;
    END IF;
    RETURN COALESCE(vSaldo, 0);
END
$$ LANGUAGE plpgsql STABLE;

-- Balance of a kit: how many whole or partial kits its components' balances make up,
-- the smallest balance of a component divided by the component's quantity in one kit.
-- Null for a grade item that is no kit.
DROP FUNCTION IF EXISTS SALDOKIT(TIMESTAMP, VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR);
CREATE OR REPLACE FUNCTION SALDOKIT(pData TIMESTAMP, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                    pCodTam NUMERIC, pCodFil VARCHAR, pCodMul NUMERIC) RETURNS NUMERIC AS $$
    SELECT MIN(SALDOITEMDATA(pData, KIT.FILITE, KIT.CODITE, KIT.CORITE, KIT.TAMITE, pCodFil, pCodMul) / KIT.QTDITE)
      FROM ZV_KIT KIT
     WHERE KIT.FILMAT = pFilMat AND KIT.CODMAT = pCodMat AND KIT.CODCOR = pCodCor AND KIT.CODTAM = pCodTam
       AND KIT.QTDITE <> 0
$$ LANGUAGE sql STABLE;

-- Quantity still to receive on the open purchase orders of a grade item in a branch; with
-- the scope 'T' (the purchase suggestion's "all branches") on the orders of every branch.
CREATE OR REPLACE FUNCTION PedidoPendente(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                          pCodTam NUMERIC, pEscopo VARCHAR) RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(GREATEST(COALESCE(IPE.QTDITE,0) - COALESCE(IPE.QTDCAN,0) - COALESCE(IPE.QTDENT,0), 0)), 0)
      FROM ZV_IPE IPE INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED
     WHERE (pEscopo = 'T' OR IPE.CODFIL = pCodFil) AND IPE.FILMAT = pFilMat AND IPE.CODMAT = pCodMat
       AND IPE.CODCOR = pCodCor AND IPE.CODTAM = pCodTam
       AND PED.FLGEST IN ('A','1','2') AND IPE.FLGEST NOT IN ('C','E')
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION PedidoPendente(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                          pCodTam NUMERIC) RETURNS NUMERIC AS $$
    SELECT PedidoPendente(pCodFil, pFilMat, pCodMat, pCodCor, pCodTam, 'C')
$$ LANGUAGE sql STABLE;

-- Goods in transit between branches and goods bound to future-delivery invoices: this
-- schema keeps no transfers nor future deliveries, so both are zero.
CREATE OR REPLACE FUNCTION SaldoEmTransito(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC, pCodTam NUMERIC,
                                           pCodMul NUMERIC, pCodFil VARCHAR) RETURNS NUMERIC AS $$
    SELECT 0::numeric
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION SaldoVinculoFuturo(pCodFil VARCHAR, pSequen VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR,
                                              pCodCor NUMERIC, pCodTam NUMERIC, pCodMul NUMERIC) RETURNS NUMERIC AS $$
    SELECT 0::numeric
$$ LANGUAGE sql STABLE;

-- Storage locations of a grade item's balance row, or the item's default location.
CREATE OR REPLACE FUNCTION BuscaLocalizacao(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC, pCodTam NUMERIC,
                                            pCodFil VARCHAR, pCodMul NUMERIC, pLocali VARCHAR) RETURNS VARCHAR AS $$
    SELECT COALESCE((SELECT NULLIF(concat_ws(' / ', NULLIF(TRIM(LOCAL1),''), NULLIF(TRIM(LOCAL2),''),
                                              NULLIF(TRIM(LOCAL3),'')), '')
                       FROM ZV_SAL
                      WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
                        AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul), pLocali)::varchar
$$ LANGUAGE sql STABLE;

-- The average-cost ledger: every movement of TR_CUSMED with the running quantity and
-- the running managerial and fiscal financial balances after it. Entries add their
-- costs; exits take out their quantity at the average cost of the moment. Null
-- arguments take every branch and grade item.
CREATE OR REPLACE FUNCTION CUSMED_MOVIMENTOS(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                             pCodTam NUMERIC)
RETURNS TABLE (SEQUEN NUMERIC, CODFIL VARCHAR, FILMAT VARCHAR, CODMAT VARCHAR, CODCOR NUMERIC, CODTAM NUMERIC,
               DATMOV TIMESTAMP, DATFIS TIMESTAMP, ORD_CM NUMERIC, TIPMOV CHAR(1), NATURE VARCHAR, DOCUME VARCHAR,
               CODSER VARCHAR, QTDMOV NUMERIC, VLRMOV NUMERIC, GER_CUSTO NUMERIC, FIS_CUSTO NUMERIC,
               SAL_CM NUMERIC, GER_FINANC NUMERIC, FIS_FINANC NUMERIC) AS $$
#variable_conflict use_column
DECLARE
    r RECORD;
    vChave TEXT := NULL;
    vSaldo NUMERIC := 0;
    vGer NUMERIC := 0;
    vFis NUMERIC := 0;
BEGIN
    FOR r IN
        SELECT M.* FROM TR_CUSMED M
         WHERE (pCodFil IS NULL OR M.CODFIL = pCodFil) AND (pFilMat IS NULL OR M.FILMAT = pFilMat)
           AND (pCodMat IS NULL OR M.CODMAT = pCodMat) AND (pCodCor IS NULL OR M.CODCOR = pCodCor)
           AND (pCodTam IS NULL OR M.CODTAM = pCodTam)
         ORDER BY M.CODFIL, M.FILMAT, M.CODMAT, M.CODCOR, M.CODTAM, M.DATMOV, M.ORD_CM, M.SEQUEN
    LOOP
        IF vChave IS DISTINCT FROM concat_ws('|', r.CODFIL, r.FILMAT, r.CODMAT, r.CODCOR, r.CODTAM) THEN
            vChave := concat_ws('|', r.CODFIL, r.FILMAT, r.CODMAT, r.CODCOR, r.CODTAM);
            vSaldo := 0; vGer := 0; vFis := 0;
        END IF;
        IF r.TIPMOV = 'E' THEN
            GER_CUSTO := COALESCE(r.GER_CUSTO, 0);
            FIS_CUSTO := COALESCE(r.FIS_CUSTO, 0);
            vSaldo := vSaldo + r.QTDMOV;
            vGer := vGer + GER_CUSTO;
            vFis := vFis + FIS_CUSTO;
        ELSE
            IF vSaldo <> 0 THEN
                GER_CUSTO := round(vGer / vSaldo * r.QTDMOV, 4);
                FIS_CUSTO := round(vFis / vSaldo * r.QTDMOV, 4);
            ELSE
                GER_CUSTO := 0;
                FIS_CUSTO := 0;
            END IF;
            vSaldo := vSaldo - r.QTDMOV;
            vGer := vGer - GER_CUSTO;
            vFis := vFis - FIS_CUSTO;
        END IF;
        SEQUEN := r.SEQUEN; CODFIL := r.CODFIL; FILMAT := r.FILMAT; CODMAT := r.CODMAT; CODCOR := r.CODCOR;
        CODTAM := r.CODTAM; DATMOV := r.DATMOV; DATFIS := COALESCE(r.DATFIS, r.DATMOV); ORD_CM := r.ORD_CM;
        TIPMOV := r.TIPMOV; NATURE := r.NATURE; DOCUME := r.DOCUME; CODSER := r.CODSER; QTDMOV := r.QTDMOV;
        VLRMOV := r.VLRMOV; SAL_CM := vSaldo; GER_FINANC := vGer; FIS_FINANC := vFis;
        RETURN NEXT;
    END LOOP;
END
$$ LANGUAGE plpgsql STABLE;

SELECT ZV_CRIAVISAO('TV_CUSMED', 'SELECT * FROM CUSMED_MOVIMENTOS(NULL, NULL, NULL, NULL, NULL)');
-- The same movements with the calendar month they belong to, for the ledger by group.
SELECT ZV_CRIAVISAO('TV_CUSMEDGRU', 'SELECT CM.*, date_trunc(''month'', CM.DATMOV)::timestamp(0) AS DATINI,
                                            (date_trunc(''month'', CM.DATMOV) + interval ''1 month - 1 day'')::timestamp(0) AS DATFIM
                                       FROM CUSMED_MOVIMENTOS(NULL, NULL, NULL, NULL, NULL) CM');

-- Average-cost figures of a grade item in a branch at the end of a day: 1 quantity,
-- 2 fiscal unit cost, 3 fiscal financial balance, 4 managerial unit cost, 5 managerial
-- financial balance. The two trailing flags of the longer form ask for the same figures.
DROP FUNCTION IF EXISTS CustoMedio(VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR, NUMERIC, TIMESTAMP);
CREATE OR REPLACE FUNCTION CustoMedio(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                      pCodTam NUMERIC, pTipo NUMERIC, pData TIMESTAMP) RETURNS NUMERIC AS $$
    SELECT COALESCE((SELECT CASE pTipo WHEN 1 THEN CM.SAL_CM
                                      WHEN 2 THEN CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE round(CM.FIS_FINANC / CM.SAL_CM, 4) END
                                      WHEN 3 THEN CM.FIS_FINANC
                                      WHEN 4 THEN CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE round(CM.GER_FINANC / CM.SAL_CM, 4) END
                                      WHEN 5 THEN CM.GER_FINANC END
                       FROM CUSMED_MOVIMENTOS(pCodFil, pFilMat, pCodMat, pCodCor, pCodTam) CM
                      WHERE CM.DATMOV < date_trunc('day', pData) + interval '1 day'
                      ORDER BY CM.DATMOV DESC, CM.ORD_CM DESC, CM.SEQUEN DESC
                      LIMIT 1), 0)
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION CustoMedio(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                      pCodTam NUMERIC, pTipo NUMERIC, pData TIMESTAMP, pOpcao1 VARCHAR,
                                      pOpcao2 VARCHAR) RETURNS NUMERIC AS $$
    SELECT CustoMedio(pCodFil, pFilMat, pCodMat, pCodCor, pCodTam, pTipo, pData)
$$ LANGUAGE sql STABLE;

-- Value of one unit of a currency in the national currency (code 0) at a date: the rate
-- of that day or the last one before it. A currency without a rate is an error.
CREATE OR REPLACE FUNCTION COTACAOMOEDA(pMoeda NUMERIC, pData TIMESTAMP) RETURNS NUMERIC AS $$
DECLARE
    vValor NUMERIC;
BEGIN
    IF COALESCE(pMoeda, 0) = 0 THEN
        RETURN 1;
    END IF;
    SELECT VLRREF INTO vValor FROM ZV_CAM
     WHERE CODMOE = pMoeda AND DATREF < date_trunc('day', pData) + interval '1 day'
     ORDER BY DATREF DESC LIMIT 1;
    IF vValor IS NULL OR vValor = 0 THEN
        RAISE EXCEPTION 'Cotação da moeda % não cadastrada até %', pMoeda, to_char(pData, 'DD/MM/YYYY');
    END IF;
    RETURN vValor;
END
$$ LANGUAGE plpgsql STABLE;

-- An amount converted from one currency to another at the rates of the date.
CREATE OR REPLACE FUNCTION MtoM(pMoedaDe VARCHAR, pMoedaPara VARCHAR, pData TIMESTAMP, pValor NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pValor IS NULL THEN NULL
                WHEN COALESCE(NULLIF(TRIM(pMoedaDe), ''), '0') = COALESCE(NULLIF(TRIM(pMoedaPara), ''), '0') THEN pValor
                ELSE round(pValor * COTACAOMOEDA(NULLIF(TRIM(pMoedaDe), '')::numeric, pData)
                                  / COTACAOMOEDA(NULLIF(TRIM(pMoedaPara), '')::numeric, pData), 6) END
$$ LANGUAGE sql STABLE;

-- The amount to pay for an instalment on a payment date, in the instalment's currency.
-- Nothing is added up to the due date. After it:
--   interest by incidence (pIncidencia): D per day, M per 30-day month, A per 360-day
--   year, each with kind (pPeriodoJuros) S simple percent, C compound percent, F a fixed
--   value per period; 1 to 4 correct the value by that currency's rates from the due
--   date to the payment date; 0 no interest;
--   fine by kind (pPeriodoMulta): % percent of the value, $ a fixed value, # percent of
--   the value with interest, @ the fixed value corrected as the instalment was.
-- With pFlag 1 only the interest and fine are returned.
DROP FUNCTION IF EXISTS CalcPag(VARCHAR, NUMERIC, TIMESTAMP, NUMERIC, VARCHAR, VARCHAR, NUMERIC, NUMERIC, TIMESTAMP, VARCHAR);
CREATE OR REPLACE FUNCTION CalcPag(pMoeda VARCHAR, pValor NUMERIC, pVencimento TIMESTAMP, pTaxaJuros NUMERIC,
                                   pIncidencia VARCHAR, pPeriodoJuros VARCHAR, pTaxaMulta NUMERIC,
                                   pPeriodoMulta VARCHAR, pPagamento TIMESTAMP, pFlag NUMERIC) RETURNS NUMERIC AS $$
DECLARE
    vDias INTEGER;
    vPeriodos NUMERIC;
    vJuros NUMERIC := 0;
    vMulta NUMERIC := 0;
    vTaxa NUMERIC := COALESCE(pTaxaJuros, 0);
    vTaxaMulta NUMERIC := COALESCE(pTaxaMulta, 0);
BEGIN
    IF pValor IS NULL THEN
        RETURN NULL;
    END IF;
    vDias := COALESCE(date_trunc('day', pPagamento)::date - date_trunc('day', pVencimento)::date, 0);
    IF vDias > 0 THEN
        IF TRIM(pIncidencia) IN ('1','2','3','4') THEN
            vJuros := pValor * (COTACAOMOEDA(TRIM(pIncidencia)::numeric, pPagamento)
                                / COTACAOMOEDA(TRIM(pIncidencia)::numeric, pVencimento) - 1);
        ELSIF TRIM(pIncidencia) IN ('D','M','A') THEN
            vPeriodos := CASE TRIM(pIncidencia) WHEN 'D' THEN vDias WHEN 'M' THEN vDias / 30.0 ELSE vDias / 360.0 END;
            vJuros := CASE TRIM(pPeriodoJuros)
                          WHEN 'S' THEN pValor * vTaxa / 100 * vPeriodos
                          WHEN 'C' THEN pValor * (power(1 + vTaxa / 100, vPeriodos) - 1)
                          WHEN 'F' THEN vTaxa * vPeriodos
                          ELSE 0 END;
        END IF;
        vMulta := CASE TRIM(pPeriodoMulta)
                      WHEN '%' THEN pValor * vTaxaMulta / 100
                      WHEN '$' THEN vTaxaMulta
                      WHEN '#' THEN (pValor + vJuros) * vTaxaMulta / 100
                      WHEN '@' THEN CASE WHEN pValor = 0 THEN vTaxaMulta ELSE vTaxaMulta * (pValor + vJuros) / pValor END
                      ELSE 0 END;
    END IF;
    IF COALESCE(pFlag, 0) = 1 THEN
        RETURN round(vJuros + vMulta, 2);
    END IF;
    RETURN round(pValor + vJuros + vMulta, 2);
END
$$ LANGUAGE plpgsql STABLE;

-- Bank collection titles of sales instalments (ZV_TIT, one in force per instalment number:
-- AK_TIT_REC_SEQCAN). An open instalment ('A') whose bearer generates titles (TD_COB.GERTIT
-- 'T') has an open title of that bearer, with the instalment's due date and value. The open
-- title of an instalment cancelled ('C'), or of an open one whose bearer no longer generates
-- titles, is cancelled (FLGEST 'C'); when the bearer changed to another one that generates
-- titles, the old title is cancelled and points to its replacement (SEQCAN). The title of a
-- received instalment ('P') becomes paid, with a write-off for the bank when its entry had
-- gone out, in the instruction step (PROCESSAINSTRUCOESTITULOS, db/routines/907). Titles
-- already paid or cancelled, and titles that record no bearer (made elsewhere) while their
-- instalment is open, are left as they are here.

-- One instalment, at once (the bearer given in a save): a second sub-instalment of the same
-- instalment number meets AK_TIT_REC_SEQCAN here, inside the caller's statement.
CREATE OR REPLACE FUNCTION PROCESSATITULOPARCELA(pCodFil VARCHAR, pSequen VARCHAR, pNumPar VARCHAR, pSubPar VARCHAR)
RETURNS VOID AS $$
DECLARE
    r RECORD;
    t RECORD;
    vGera BOOLEAN;
    vNovo VARCHAR(10);
BEGIN
    SELECT CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, PORTAD, DATVEN, VLRPAR INTO r
      FROM ZV_REC
     WHERE CODFIL = pCodFil AND SEQUEN = pSequen AND NUMPAR = pNumPar AND SUBPAR = pSubPar;
    IF NOT FOUND OR r.FLGEST NOT IN ('A', 'C') THEN
        RETURN;
    END IF;
    vGera := r.FLGEST = 'A' AND EXISTS (SELECT 1 FROM TD_COB WHERE CODTAB = r.PORTAD AND GERTIT = 'T');
    SELECT CODFIL, SEQUEN, PORTAD, DATVEN, VLRTIT INTO t
      FROM ZV_TIT
     WHERE FILREC = pCodFil AND SEQREC = pSequen AND PARREC = pNumPar AND SUBREC = pSubPar
       AND SEQCAN IS NULL AND FLGEST = 'A'
     ORDER BY SEQUEN
     LIMIT 1;
    IF FOUND AND vGera AND t.PORTAD = r.PORTAD THEN
        IF t.DATVEN IS DISTINCT FROM r.DATVEN OR t.VLRTIT IS DISTINCT FROM r.VLRPAR THEN
            UPDATE ZV_TIT SET DATVEN = r.DATVEN, VLRTIT = r.VLRPAR, ATU_EM = LOCALTIMESTAMP(0)
             WHERE CODFIL = t.CODFIL AND SEQUEN = t.SEQUEN;
        END IF;
        RETURN;
    END IF;
    IF FOUND THEN
        UPDATE ZV_TIT SET FLGEST = 'C', ATU_EM = LOCALTIMESTAMP(0) WHERE CODFIL = t.CODFIL AND SEQUEN = t.SEQUEN;
    END IF;
    IF vGera THEN
        INSERT INTO ZV_TIT (CODFIL, FILREC, SEQREC, PARREC, SUBREC, PORTAD, DATVEN, VLRTIT, FLGEST, ATU_EM)
        VALUES (r.CODFIL, r.CODFIL, r.SEQUEN, r.NUMPAR, r.SUBPAR, r.PORTAD, r.DATVEN, r.VLRPAR, 'A', LOCALTIMESTAMP(0))
        RETURNING SEQUEN INTO vNovo;
        IF t.SEQUEN IS NOT NULL THEN
            UPDATE ZV_TIT SET SEQCAN = vNovo WHERE CODFIL = t.CODFIL AND SEQUEN = t.SEQUEN;
        END IF;
    END IF;
END
$$ LANGUAGE plpgsql VOLATILE;

-- Brings the updated value (VLRATU) of every open payable instalment to today (its ATU_EM is
-- the users' stamp of their last save and stays), and the bank titles of every sales
-- instalment up to date (the rules above), in a few set-wide statements; then the titles'
-- error letters and pending instructions (PROCESSAINSTRUCOESTITULOS, with the collection).
-- Where two open sub-instalments of one instalment number have bearers that generate titles,
-- the lowest sub-instalment without a title in force gets it and the other none (the save of
-- the adjustment refuses that case; here it must not stop everyone's titles).
CREATE OR REPLACE FUNCTION PROCESSATITULOS() RETURNS VOID AS $$
DECLARE
    vAgora TIMESTAMP(0) := LOCALTIMESTAMP(0);
    vFil VARCHAR[];
    vSeq VARCHAR[];
BEGIN
    UPDATE ZV_PAG PAG
       SET VLRATU = CalcPag(COM.CODMOE::varchar, PAG.VLRPAR, PAG.DATVEN, COM.VLTXJU, COM.INCOJU, COM.INTPJU,
                            COM.VLTXMU, COM.INTPMU, date_trunc('day', AGORA()), 0)
      FROM ZV_COM COM
     WHERE COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN
       AND PAG.FLGEST IN ('A','1','2')
       AND PAG.VLRATU IS DISTINCT FROM CalcPag(COM.CODMOE::varchar, PAG.VLRPAR, PAG.DATVEN, COM.VLTXJU, COM.INCOJU,
                                               COM.INTPJU, COM.VLTXMU, COM.INTPMU, date_trunc('day', AGORA()), 0);

    -- Open titles whose instalment was cancelled or no longer has their bearer.
    WITH CANCELADOS AS (
        UPDATE ZV_TIT TIT SET FLGEST = 'C', ATU_EM = vAgora
          FROM ZV_REC REC
         WHERE REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC
           AND REC.SUBPAR = TIT.SUBREC
           AND TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL
           AND (REC.FLGEST = 'C'
                OR (REC.FLGEST = 'A' AND TIT.PORTAD IS NOT NULL
                    AND (REC.PORTAD IS DISTINCT FROM TIT.PORTAD
                         OR NOT EXISTS (SELECT 1 FROM TD_COB COB WHERE COB.CODTAB = REC.PORTAD AND COB.GERTIT = 'T'))))
        RETURNING TIT.CODFIL, TIT.SEQUEN)
    SELECT array_agg(CODFIL), array_agg(SEQUEN) INTO vFil, vSeq FROM CANCELADOS;

    -- Titles in force follow their instalment's due date and value.
    UPDATE ZV_TIT TIT SET DATVEN = REC.DATVEN, VLRTIT = REC.VLRPAR, ATU_EM = vAgora
      FROM ZV_REC REC
     WHERE REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC AND REC.SUBPAR = TIT.SUBREC
       AND TIT.FLGEST = 'A' AND TIT.SEQCAN IS NULL AND REC.FLGEST = 'A' AND REC.PORTAD = TIT.PORTAD
       AND (TIT.DATVEN IS DISTINCT FROM REC.DATVEN OR TIT.VLRTIT IS DISTINCT FROM REC.VLRPAR);

    -- Open instalments of bearers that generate titles and without a title in force.
    INSERT INTO ZV_TIT (CODFIL, FILREC, SEQREC, PARREC, SUBREC, PORTAD, DATVEN, VLRTIT, FLGEST, ATU_EM)
    SELECT DISTINCT ON (REC.CODFIL, REC.SEQUEN, REC.NUMPAR)
           REC.CODFIL, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, REC.PORTAD, REC.DATVEN, REC.VLRPAR, 'A', vAgora
      FROM ZV_REC REC
      JOIN TD_COB COB ON COB.CODTAB = REC.PORTAD AND COB.GERTIT = 'T'
     WHERE REC.FLGEST = 'A'
       AND NOT EXISTS (SELECT 1 FROM ZV_TIT TIT
                        WHERE TIT.FILREC = REC.CODFIL AND TIT.SEQREC = REC.SEQUEN AND TIT.PARREC = REC.NUMPAR
                          AND TIT.SEQCAN IS NULL AND TIT.FLGEST <> 'C')
     ORDER BY REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR;

    -- A title cancelled above because its bearer changed points to the one that replaced it.
    IF vFil IS NOT NULL THEN
        UPDATE ZV_TIT VELHO SET SEQCAN = NOVO.SEQUEN
          FROM unnest(vFil, vSeq) AS C(CODFIL, SEQUEN), ZV_TIT NOVO
         WHERE VELHO.CODFIL = C.CODFIL AND VELHO.SEQUEN = C.SEQUEN
           AND NOVO.FILREC = VELHO.FILREC AND NOVO.SEQREC = VELHO.SEQREC AND NOVO.PARREC = VELHO.PARREC
           AND NOVO.SUBREC = VELHO.SUBREC AND NOVO.FLGEST = 'A' AND NOVO.SEQCAN IS NULL;
    END IF;

    PERFORM PROCESSAINSTRUCOESTITULOS();
END
$$ LANGUAGE plpgsql VOLATILE;

-- After a customer-order item got (part of) its quantity linked to a purchase-order item:
-- the linked quantity of the order item is summed again.
CREATE OR REPLACE FUNCTION PROCESSA_ENCOMENDA(pCodFil VARCHAR, pFilPed VARCHAR, pTipPed VARCHAR, pNumPed VARCHAR,
                                              pNumIte NUMERIC) RETURNS VOID AS $$
BEGIN
    UPDATE ZV_IOR IOR
       SET QTDVIN = COALESCE((SELECT SUM(ENC.QTDENC) FROM ZV_IVEXIPE ENC
                               WHERE ENC.FILPED = IOR.CODFIL AND ENC.TIPPED = IOR.TIPPED
                                 AND ENC.NUMPED = IOR.NUMPED AND ENC.NUMITE = IOR.NUMITE
                                 AND ENC.FLGEST = 'E'), 0)
     WHERE IOR.CODFIL = pFilPed AND IOR.TIPPED = pTipPed AND IOR.NUMPED = pNumPed AND IOR.NUMITE = pNumIte;
END
$$ LANGUAGE plpgsql VOLATILE;

-- Actual (or, with 'V', planned) value of an account of the session's account tree and
-- all accounts under it, for a month of the current year.
CREATE OR REPLACE FUNCTION TotalContaAdm(pChave VARCHAR, pSessao NUMERIC, pMes NUMERIC, pTipo VARCHAR) RETURNS NUMERIC AS $$
    WITH RECURSIVE ARV AS (
        SELECT CTA.CHV_ID, CTA.FILCTA, CTA.SEQCTA, CTA.TIPCTA FROM TW_CTA CTA
         WHERE CTA.USERID = pSessao AND CTA.CHV_ID = pChave
        UNION ALL
        SELECT CTA.CHV_ID, CTA.FILCTA, CTA.SEQCTA, CTA.TIPCTA FROM TW_CTA CTA INNER JOIN ARV ON CTA.CHVPAI = ARV.CHV_ID
         WHERE CTA.USERID = pSessao)
    SELECT COALESCE(SUM(CASE WHEN pTipo = 'V' THEN MES.VLRPRE ELSE MES.VLRREA END), 0)
      FROM ARV INNER JOIN ZV_CTAMES MES
        ON MES.CODFIL = ARV.FILCTA AND MES.SEQUEN = ARV.SEQCTA AND MES.TIPCTA = ARV.TIPCTA
       AND MES.ANOMES = EXTRACT(YEAR FROM AGORA()) * 100 + pMes
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION TotalContaAdm(pChave VARCHAR, pSessao NUMERIC, pMes NUMERIC) RETURNS NUMERIC AS $$
    SELECT TotalContaAdm(pChave, pSessao, pMes, 'R')
$$ LANGUAGE sql STABLE;
