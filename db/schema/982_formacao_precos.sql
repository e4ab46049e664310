-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Price formation from cost: the rows the price formation window works on, one per grade
-- item, source of cost and price table.
--   TV_FPV      one row per purchase item x price row (ZV_PRE) of the item's grade item;
--   TV_FPV_SIM  one row per supplier of the grade item (ZV_PXF) x price row, costed from
--               the register: the supplier's simulated price (PRESIM) when there is one,
--               else its purchase price, else the grade item's.
-- Both come from TV_FPV_BASE (ORIGEM 'C' purchase, 'S' register); a filter on ORIGEM or on
-- any key column reaches the tables underneath. The computing steps are LATERAL subqueries
-- kept apart (OFFSET 0), so each value is computed once per row and the plan stays small.
--
-- Unit cost parts (money per unit, 4 decimals). The "_ORI" and the ICMS columns keep their
-- sign; CUSAQS is their sum with the signs of the cost page:
--   CUSAQS = VLRUNI + DESITE_ORI + VLRDESESP_ORI + FREITE + VLRIPI + SUBITE + VLRRET_UNI
--            + ST_FRE + SEGITE + OUTRAS + TAXITE
--            - VLRICM - ICMFRE          (only when SUBITE is 0: goods under ST have no credit)
--            - VLR_PISCOF - PISFRE - VLRICMAGR
-- A discount is negative (DESCON of the purchase, DACCUS/DACSIM of the register), a
-- surcharge positive, as the purchase order keeps them. MARGEM (value of the ST margin) and
-- ALIINT (ICMS rate difference paid) are shown with their shares and are not part of CUSAQS.
-- A branch of the Simples Nacional (TD_FIL.REGTRI 'S') takes no ICMS, PIS or COFINS credit.
--
-- Where each sale percentage comes from. The selling branch is the price table's
-- destination branch (ZV_TPR.FILDES), else the head office (ZV_IDF.CODLOJ):
--   VENPIS, VENCOF   the product's sale PIS and COFINS rates (ZV_PRO), 0 when ISEPIS 'T';
--   COMPIS, COMCOF   purchase PIS and COFINS rates: the purchase item's (ZV_ICO.PERPIS,
--                    PERCOF); for the register, the purchasing branch's (TD_FIL);
--   PERSOC, PERIRE   CSLL and income tax of the selling branch (TD_FIL);
--   PERCOM           the grade item's commission (ZV_GRA.PERCOM);
--   PEROPE, PEROPEFIX, PERENC
--                    variable and fixed operating expenses and financial charges of the
--                    selling branch (TD_FIL);
--   REGTRI, TIPLUC   tax regime and profit regime of the selling branch (TD_FIL);
--   RESICM, ICMSRE   the product's ICMS rate in the selling branch's state (ZV_IUF.RESICM ->
--                    TD_ICM) and its base reduction (ZV_IUF.REDALI -> TD_IRE.REDCON);
--   SUBTRI           the product's tax situation in that state (ZV_IUF);
--   PERIVE           RESICM x (1 - ICMSRE/100) when SUBTRI is '0' (taxed), else 0;
--   PERTOT           VENPIS + VENCOF + PERSOC + PERIRE + PERCOM + PEROPE + PEROPEFIX;
--   PERIVE_PERTOT    PERIVE + PERTOT.
-- The registered profit PERLUC and markup MARKUP are the price row's (ZV_PRE), else the
-- grade item's. PRECAL is the price that leaves PERLUC (the calculator's price from profit
-- with the row's regimes); the sale values, CUSFIN, VLRLUC and the shares are those of
-- PRECAL. VLRMRK, the markup base, is CUSAQS.
--
-- Other derived columns:
--   PREATU  the table's current price (ZV_PRE.PRECOV); VLRPRE = PRECAL x MULTIP;
--   DIFPRE  PRECAL - PRECOV; PERDIF = DIFPRE / PRECOV x 100 (0 without a current price);
--   LUCATU  the profit value the current price leaves;
--   TPR_SIGNAT  the price table's SIGNAT (0 or more: active);
--   GRA_DATFPV  the grade item's last price formation (ZV_GRA.DATFPV);
--   GRA_FILCOM, GRA_SEQCOM, GRA_ITECOM  the grade item's last purchase item: of its purchase
--               items (SITMOV 'N', a quantity, the purchase not deleted) the one of the latest
--               entry, then of the highest key;
--   ATUCUS  'F' when the purchase does not update costs (ZV_COM.ATUCUS); 'T' for the register;
--   ACRFIN  the special financial discount or surcharge (%): the purchase order's DESESP, the
--           register's AFICUS; AFICUS is the grade item's registered one.
-- TV_FPV leaves out cancelled items (SITMOV 'C'), items without quantity and deleted
-- purchases (FLGEST 'D').

-- Items under the MP do Bem incentive, by NCM. The price formation applies the incentive
-- check only when this table has rows.
CREATE TABLE IF NOT EXISTS ZV_MPB (
    CODNCM  VARCHAR(8) NOT NULL,
    DESMPB  VARCHAR(60),
    CONSTRAINT PK_ZV_MPB PRIMARY KEY (CODNCM)
);

ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS PRE_PSI_UTILIZA CHAR(1) DEFAULT 'F';
-- CAL_CM: the average cost last calculated (fiscal, per unit); ATU_CM 'F' while the ledger
-- changed since (CALCULACUSTOMEDIO sets 'T').
ALTER TABLE ZV_SAL ADD COLUMN IF NOT EXISTS ATU_CM CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS CAL_CM NUMERIC(15,4);
ALTER TABLE ZV_GRA ADD COLUMN IF NOT EXISTS DATFPV TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS ULTELA NUMERIC(9,4),
                   ADD COLUMN IF NOT EXISTS DIAELA NUMERIC(5);
ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS PERSOC    NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERIRE    NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PEROPE    NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PEROPEFIX NUMERIC(7,4) DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS PERENC    NUMERIC(7,4) DEFAULT 0;
ALTER TABLE ZV_COM ADD COLUMN IF NOT EXISTS VLRSEG NUMERIC(15,2) DEFAULT 0;

-- The grade item's last purchase item in one index probe.
CREATE INDEX IF NOT EXISTS IX_ZV_ICO_ULTIMA_COMPRA
    ON ZV_ICO (FILMAT, CODMAT, CODCOR, CODTAM, COM_DATOPE DESC NULLS LAST, CODFIL DESC, SEQUEN DESC, NUMITE DESC)
 WHERE SITMOV = 'N';

DROP VIEW IF EXISTS TV_FPV_SIM;
DROP VIEW IF EXISTS TV_FPV;
DROP VIEW IF EXISTS TV_FPV_BASE;

CREATE VIEW TV_FPV_BASE AS
SELECT C.ORIGEM,
       C.CODFIL, C.SEQUEN, C.CODSER, C.SUBSER, C.NUMNOT, C.NUMITE, C.DATOPE, C.DATCMP, C.ATU_EM, C.DOCUME, C.OBSERV,
       C.FILFOR, C.CODFOR, C.UF_FOR,
       C.VLRFRE, C.VLRSEG, C.IPICOM, C.ICMCOM, C.VLRSUB, C.VLRTOT, C.DESCON, C.OUTTAX, C.VLRLIQ, C.MVACOM,
       C.VLRRET_ITE, C.DESPAR, C.OUTDES,
       GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, GRA.ITEDIV, GRA.ITESUB,
       GRA.ORDDIV, GRA.ORDSUB, PRO.DEPART, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4,
       COALESCE(PRO.SUBFED, 'F') AS SUBFED, C.PAUTAF, C.QTDMOV, C.VLRMOV,
       -- unit cost parts
       C.VLRUNI, ABS(C.DESITE_ORI) AS DESITE, C.DESITE_ORI, ABS(C.VLRDESESP_ORI) AS VLRDESESP, C.VLRDESESP_ORI,
       C.FREITE, C.IPIITE, C.VLRIPI, C.ICMITE, C.VLRICM, C.SUBITE, C.VLRRET_UNI, C.ALIFRE, C.ICMFRE, C.ST_FRE,
       C.SEGITE, C.OUTRAS, C.TAXITE, K.PISCOFINS, K.VLR_PISCOF, C.PISFRE, C.ALIICMAGR, C.VLRICMAGR, C.MARGEM,
       C.ALIINT, K.CUSAQS,
       -- shares of the cost parts in the final cost of PRECAL
       round(C.VLRUNI / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARVLR,
       round(ABS(C.DESITE_ORI) / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARDES,
       round(C.DESITE_ORI / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARDES_ORI,
       round(ABS(C.VLRDESESP_ORI) / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARDESESP,
       round(C.VLRDESESP_ORI / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARDESESP_ORI,
       round(C.FREITE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARFRE,
       round(C.VLRIPI / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARIPI,
       round(C.VLRICM / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARICM,
       round(C.SUBITE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARSUB,
       round(C.VLRRET_UNI / NULLIF(S.CUSFIN, 0) * 100, 4) AS VLRRET_PAR,
       round(C.ICMFRE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PICFRE,
       round(C.ST_FRE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PSTFRE,
       round(C.SEGITE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARSEG,
       round(C.OUTRAS / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAROUT,
       round(C.TAXITE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARTAX,
       round(C.VLR_COMPIS / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAR_COMPIS,
       round(C.VLR_COMCOF / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAR_COMCOF,
       round(K.VLR_PISCOF / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAR_PISCOF,
       round(C.PISFRE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PFRPIS,
       round(C.VLRICMAGR / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARICMAGR,
       round(C.MARGEM / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARMAR,
       round(C.ALIINT / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARALI,
       round(K.CUSAQS / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARAQS,
       -- sale percentages
       V.VENPIS, V.VENCOF, C.COMPIS, C.COMCOF, V.PERSOC, V.PERSOC_R, V.PERIRE, V.PERIRE_R, V.PERIVE,
       V.PERTOT + V.PERIVE AS PERIVE_PERTOT, V.PERCOM, V.PEROPE, V.PEROPEFIX, V.PERENC, V.REGTRI, V.TIPLUC, V.SUBTRI,
       -- sale values of PRECAL
       S.VLR_VENPIS, S.VLR_VENCOF, C.VLR_COMPIS, C.VLR_COMCOF, S.VLRSOC, S.VLRIRE, S.VLRIVE, S.VLRCOM, S.VLROPE,
       S.VLROPEFIX, S.VLRENC, S.TOTVEN, S.CUSFIN, P.PRECAL - S.CUSFIN AS VLRLUC,
       round(S.VLR_VENPIS / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAR_VENPIS,
       round(S.VLR_VENCOF / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAR_VENCOF,
       round(S.VLRSOC / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARCTS,
       round(S.VLRIRE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARIRE,
       round(S.VLRIVE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARIVE,
       round(S.VLRCOM / NULLIF(S.CUSFIN, 0) * 100, 4) AS PARCOM,
       round(S.VLROPE / NULLIF(S.CUSFIN, 0) * 100, 4) AS PAROPE,
       -- price table
       PRE.FILPRE, PRE.CODPRE, TPR.DESPRE, TPR.VAREJO,
       CASE WHEN TPR.VAREJO IN (0, 2) THEN 'VAREJO' WHEN TPR.VAREJO = 3 THEN 'REVENDA' ELSE 'ATACADO' END::VARCHAR(10)
           AS FINALIDADE_TPR,
       V.MULTIP, V.UF_VEN, V.RESICM, V.ICMSRE, COALESCE(PRE.CODMOE, 0) AS CODMOE, PRE.PRECOV,
       round(P.PRECAL * V.MULTIP, 4) AS VLRPRE, PRE.PRECOV AS PREATU, P.PRECAL - PRE.PRECOV AS DIFPRE,
       round(CASE WHEN V.TIPLUC = 'R'
                  THEN (PRE.PRECOV - (K.CUSAQS + PRE.PRECOV * (V.PERTOT - V.PERSOC - V.PERIRE + V.PERIVE) / 100))
                       / (V.PERSOC / 100 + 1 + V.PERIRE / 100)
                  ELSE PRE.PRECOV - (K.CUSAQS + PRE.PRECOV * (V.PERTOT + V.PERIVE) / 100) END, 4) AS LUCATU,
       V.PERLUC,
       COALESCE(round((P.PRECAL - PRE.PRECOV) / NULLIF(PRE.PRECOV, 0) * 100, 4), 0) AS PERDIF,
       V.PERTOT, GRA.CUSREP, GRA.AFICUS, C.ACRFIN, C.ATUCUS, TPR.SIGNAT AS TPR_SIGNAT,
       -- markup, price being formed
       V.MARKUP, K.CUSAQS AS VLRMRK, P.PRECAL, COALESCE(GRA.PREPSI, 'F') AS PREPSI,
       -- MP do Bem
       COALESCE(NULLIF(TRIM(GRA.CODNCM), ''), PRO.CODNCM)::VARCHAR(10) AS CODNCM, PRO.TIPMPB, PRO.ORIPRO,
       -- demand
       GRA.ULTELA, GRA.DIAELA,
       CASE WHEN GRA.ULTELA = 1 THEN 'Unitária' WHEN GRA.ULTELA > 1 THEN 'Elástica'
            WHEN GRA.ULTELA < 1 THEN 'Inelástica' END::VARCHAR(10) AS DESULTELA,
       -- the grade item
       GRA.DATFPV AS GRA_DATFPV, ULT.CODFIL AS GRA_FILCOM, ULT.SEQUEN AS GRA_SEQCOM, ULT.NUMITE AS GRA_ITECOM
  FROM (
        -- purchase items
        SELECT 'C'::CHAR(1) AS ORIGEM,
               ICO.CODFIL, ICO.SEQUEN, COM.CODSER, COM.SUBSER, COM.NUMNOT, ICO.NUMITE, COM.DATOPE, COM.DATCMP,
               COM.ATU_EM,
               (COALESCE(NULLIF(TRIM(COM.DOCUME), ''), 'NF ' || TRIM(COM.NUMNOT)) || ' / ' || COM.FILFOR || '-'
                || TRIM(COM.CODFOR))::VARCHAR(60) AS DOCUME,
               COM.OBSERV, COM.FILFOR, COM.CODFOR,
               COALESCE(COM.UFNOTA, EN.SIGEST)::VARCHAR(2) AS UF_FOR,
               COALESCE(COM.VLRFRE, 0) AS VLRFRE, COALESCE(COM.VLRSEG, 0) AS VLRSEG,
               COALESCE(COM.VLRIPI, 0) AS IPICOM, T.ICMCOM, COALESCE(COM.SUBSTT, 0) AS VLRSUB,
               COALESCE(COM.VLRTOT, 0) AS VLRTOT, COALESCE(COM.DESCON, 0) AS DESCON, COALESCE(COM.OUTTAX, 0) AS OUTTAX,
               COALESCE(COM.VLRLIQ, 0) AS VLRLIQ, COALESCE(ICO.MVACOM, 0) AS MVACOM,
               COALESCE(ICO.ICO_VLRRET, 0) AS VLRRET_ITE, COALESCE(COM.DESPAR, 0) AS DESPAR,
               COALESCE(COM.OUTDES, 0) AS OUTDES,
               ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, COALESCE(ICO.PAUTAF, 0) AS PAUTAF, ICO.QTDMOV, ICO.VLRMOV,
               U.VLRUNI,
               round(COALESCE(COM.DESCON, 0) * U.PESO / U.QTD, 4) AS DESITE_ORI,
               round(U.VLRUNI * COALESCE(PED.DESESP, 0) / 100, 4) AS VLRDESESP_ORI,
               round(COALESCE(NULLIF(ICO.ICO_VLRFRE, 0), COALESCE(COM.VLRFRE, 0) * U.PESO) / U.QTD, 4) AS FREITE,
               COALESCE(ICO.IPIITE, 0) AS IPIITE,
               round(COALESCE(NULLIF(ICO.VLRIPI, 0), COALESCE(ICO.VLRMOV, 0) * COALESCE(ICO.IPIITE, 0) / 100) / U.QTD, 4)
                   AS VLRIPI,
               COALESCE(ICO.ICMITE, 0) AS ICMITE,
               CASE WHEN U.SIMPLES THEN 0 ELSE round(COALESCE(ICO.VLRICM, 0) / U.QTD, 4) END AS VLRICM,
               round(COALESCE(ICO.VLR_ST, 0) / U.QTD, 4) AS SUBITE,
               round(COALESCE(ICO.ICO_VLRRET, 0) / U.QTD, 4) AS VLRRET_UNI,
               COALESCE(COM.PERFRE, 0) AS ALIFRE,
               CASE WHEN U.SIMPLES THEN 0 ELSE round(COALESCE(COM.ICMFRE, 0) * U.PESO / U.QTD, 4) END AS ICMFRE,
               round(COALESCE(NULLIF(ICO.ST_FRE, 0), COALESCE(COM.ST_FRE, 0) * U.PESO) / U.QTD, 4) AS ST_FRE,
               round(COALESCE(COM.VLRSEG, 0) * U.PESO / U.QTD, 4) AS SEGITE,
               round((COALESCE(COM.OUTDES, 0) + COALESCE(COM.DESPAR, 0)) * U.PESO / U.QTD, 4) AS OUTRAS,
               round(COALESCE(NULLIF(ICO.ICO_OUTTAX, 0), COALESCE(COM.OUTTAX, 0) * U.PESO) / U.QTD, 4) AS TAXITE,
               ICO.PERPIS AS COMPIS, ICO.PERCOF AS COMCOF,
               CASE WHEN U.SIMPLES THEN 0 ELSE round(COALESCE(ICO.VLRPIS, 0) / U.QTD, 4) END AS VLR_COMPIS,
               CASE WHEN U.SIMPLES THEN 0 ELSE round(COALESCE(ICO.VLRCOF, 0) / U.QTD, 4) END AS VLR_COMCOF,
               CASE WHEN U.SIMPLES THEN 0
                    ELSE round(COALESCE(NULLIF(ICO.ICO_VLRFRE, 0), COALESCE(COM.VLRFRE, 0) * U.PESO) / U.QTD
                               * (COALESCE(ICO.PERPIS, 0) + COALESCE(ICO.PERCOF, 0)) / 100, 4) END AS PISFRE,
               COALESCE(ICO.ALIICMAGR, 0) AS ALIICMAGR,
               round(COALESCE(ICO.VLRICMAGR, 0) / U.QTD, 4) AS VLRICMAGR,
               round(U.VLRUNI * COALESCE(ICO.MVACOM, 0) / 100, 4) AS MARGEM,
               round(COALESCE(ICO.VLRDIF, 0) / U.QTD, 4) AS ALIINT,
               COALESCE(PED.DESESP, 0) AS ACRFIN,
               COALESCE(COM.ATUCUS, 'T')::CHAR(1) AS ATUCUS
          FROM ZV_ICO ICO
         INNER JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
          LEFT JOIN TD_FIL FCP ON FCP.CODFIL = ICO.CODFIL
          LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR
          LEFT JOIN ZV_END EN ON EN.FILCLI = CLI.FILCLI AND EN.CODCLI = CLI.CODCLI AND EN.CODFIL = CLI.FILEND
                             AND EN.NUMEND = CLI.NUMEND
         CROSS JOIN LATERAL (SELECT COALESCE(SUM(I.VLRICM), 0) AS ICMCOM, SUM(I.VLRMOV) AS VALOR
                               FROM ZV_ICO I WHERE I.CODFIL = ICO.CODFIL AND I.SEQUEN = ICO.SEQUEN) T
          LEFT JOIN LATERAL (SELECT PD.DESESP
                               FROM ZV_IPE IPE
                              INNER JOIN ZV_PED PD ON PD.CODFIL = IPE.CODFIL AND PD.NUMPED = IPE.NUMPED
                              WHERE IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN AND IPE.NUMICO = ICO.NUMITE
                              ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.NUMITE
                              LIMIT 1) PED ON TRUE
         CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(ICO.QTDMOV, 0), 1) AS QTD,
                                    round(COALESCE(ICO.VLRMOV, 0) / COALESCE(NULLIF(ICO.QTDMOV, 0), 1), 4) AS VLRUNI,
                                    COALESCE(ICO.VLRMOV, 0) / COALESCE(NULLIF(T.VALOR, 0), NULLIF(ICO.VLRMOV, 0), 1)
                                        AS PESO,
                                    COALESCE(FCP.REGTRI, ' ') = 'S' AS SIMPLES OFFSET 0) U
         WHERE ICO.FILMAT IS NOT NULL AND COALESCE(ICO.SITMOV, 'N') <> 'C' AND COALESCE(ICO.QTDMOV, 0) <> 0
           AND COALESCE(COM.FLGEST, 'A') <> 'D'
        UNION ALL
        -- the register: suppliers of the grade item
        SELECT 'S'::CHAR(1) AS ORIGEM,
               R.CODFIL, NULL::VARCHAR(10) AS SEQUEN, NULL::VARCHAR(2) AS CODSER, NULL::VARCHAR(3) AS SUBSER,
               NULL::VARCHAR(9) AS NUMNOT, NULL::NUMERIC(5) AS NUMITE, NULL::TIMESTAMP(0) AS DATOPE,
               NULL::TIMESTAMP(0) AS DATCMP, COALESCE(PXF.ATU_EM, G.ATU_EM) AS ATU_EM,
               ('CADASTRO / ' || PXF.FILFOR || '-' || TRIM(PXF.CODFOR))::VARCHAR(60) AS DOCUME,
               NULL::TEXT AS OBSERV, PXF.FILFOR, PXF.CODFOR,
               EN.SIGEST::VARCHAR(2) AS UF_FOR,
               0, 0, 0, 0, 0, 0, 0, 0, 0, COALESCE(PXF.MVACOM, G.MVACOM, 0), 0, 0, 0,
               PXF.FILMAT, PXF.CODMAT, PXF.CODCOR, PXF.CODTAM, COALESCE(G.PREFIS, 0), 1, R.VLRUNI,
               R.VLRUNI,
               round(R.VLRUNI * R.DESCONTO / 100, 4),
               round(R.VLRUNI * R.AFICUS / 100, 4),
               round(CASE WHEN R.SIMULADO THEN COALESCE(PXF.FRESIM, 0)
                          ELSE R.VLRUNI * COALESCE(PXF.PERFRE, G.PERFRE, 0) / 100 END, 4),
               R.IPI, round(R.VLRUNI * R.IPI / 100, 4),
               R.ICM, CASE WHEN R.SEMCREDITO THEN 0 ELSE round(R.VLRUNI * R.ICM / 100, 4) END,
               0, 0,
               R.ALIFRE,
               CASE WHEN R.SEMCREDITO THEN 0
                    ELSE round(CASE WHEN R.SIMULADO THEN COALESCE(PXF.FRESIM, 0)
                                    ELSE R.VLRUNI * COALESCE(PXF.PERFRE, G.PERFRE, 0) / 100 END * R.ALIFRE / 100, 4) END,
               0, 0,
               round(CASE WHEN PXF.OUTCUS IS NOT NULL THEN PXF.OUTCUS ELSE R.VLRUNI * COALESCE(G.OUTCUS, 0) / 100 END, 4),
               0,
               FCP.COMPIS, FCP.COMCOF,
               CASE WHEN R.SIMPLES THEN 0 ELSE round(R.VLRUNI * COALESCE(FCP.COMPIS, 0) / 100, 4) END,
               CASE WHEN R.SIMPLES THEN 0 ELSE round(R.VLRUNI * COALESCE(FCP.COMCOF, 0) / 100, 4) END,
               CASE WHEN R.SIMPLES THEN 0
                    ELSE round(CASE WHEN R.SIMULADO THEN COALESCE(PXF.FRESIM, 0)
                                    ELSE R.VLRUNI * COALESCE(PXF.PERFRE, G.PERFRE, 0) / 100 END
                               * (COALESCE(FCP.COMPIS, 0) + COALESCE(FCP.COMCOF, 0)) / 100, 4) END,
               0, 0,
               round(R.VLRUNI * COALESCE(PXF.MVACOM, G.MVACOM, 0) / 100, 4),
               0,
               R.AFICUS,
               'T'::CHAR(1)
          FROM ZV_PXF PXF
         INNER JOIN ZV_GRA G ON G.FILMAT = PXF.FILMAT AND G.CODMAT = PXF.CODMAT AND G.CODCOR = PXF.CODCOR
                            AND G.CODTAM = PXF.CODTAM
          LEFT JOIN TD_FIL FCP ON FCP.CODFIL = COALESCE(G.CODFIL, (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF))
          LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PXF.FILFOR AND CLI.CODCLI = PXF.CODFOR
          LEFT JOIN ZV_END EN ON EN.FILCLI = CLI.FILCLI AND EN.CODCLI = CLI.CODCLI AND EN.CODFIL = CLI.FILEND
                             AND EN.NUMEND = CLI.NUMEND
         CROSS JOIN LATERAL (SELECT COALESCE(G.CODFIL, (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF))::VARCHAR(3) AS CODFIL,
                                    COALESCE(PXF.PRESIM, 0) > 0 AS SIMULADO,
                                    round(COALESCE(NULLIF(PXF.PRESIM, 0), PXF.PRECOM, G.PRECOM, 0), 4) AS VLRUNI,
                                    CASE WHEN COALESCE(PXF.PRESIM, 0) > 0 THEN COALESCE(PXF.DACSIM, 0)
                                         ELSE COALESCE(PXF.DACCUS, G.DACCUS, 0) END AS DESCONTO,
                                    COALESCE(PXF.AFICUS, G.AFICUS, 0) AS AFICUS,
                                    COALESCE(PXF.IPICUS, G.IPICUS, 0) AS IPI,
                                    COALESCE(PXF.ICMCUS, G.ICMCUS, 0) AS ICM,
                                    COALESCE(PXF.ALIFRE, G.ALIFRE, 0) AS ALIFRE,
                                    COALESCE(FCP.REGTRI, ' ') = 'S' AS SIMPLES,
                                    COALESCE(FCP.REGTRI, ' ') = 'S' OR COALESCE(PXF.ICMTIP, G.ICMTIP, '0') = '3'
                                        AS SEMCREDITO OFFSET 0) R
       ) C
 INNER JOIN ZV_GRA GRA ON GRA.FILMAT = C.FILMAT AND GRA.CODMAT = C.CODMAT AND GRA.CODCOR = C.CODCOR
                      AND GRA.CODTAM = C.CODTAM
 INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 INNER JOIN ZV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR
                      AND PRE.CODTAM = GRA.CODTAM
 INNER JOIN ZV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE
  LEFT JOIN TD_FIL FV ON FV.CODFIL = COALESCE(TPR.FILDES, (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF))
  LEFT JOIN LATERAL (SELECT IUF.RESICM, IUF.REDALI, IUF.SUBTRI
                       FROM ZV_IUF IUF
                      WHERE IUF.FILMAT = GRA.FILMAT AND IUF.CODMAT = GRA.CODMAT AND IUF.ESTADO = FV.UFLOJA
                      ORDER BY (IUF.REGESP = COALESCE(FV.REGESP, IUF.REGESP)) DESC, IUF.REGESP
                      LIMIT 1) IUF ON TRUE
  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM
  LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI
  LEFT JOIN LATERAL (SELECT U.CODFIL, U.SEQUEN, U.NUMITE
                       FROM ZV_ICO U
                      INNER JOIN ZV_COM UC ON UC.CODFIL = U.CODFIL AND UC.SEQUEN = U.SEQUEN
                      WHERE U.FILMAT = GRA.FILMAT AND U.CODMAT = GRA.CODMAT AND U.CODCOR = GRA.CODCOR
                        AND U.CODTAM = GRA.CODTAM AND U.SITMOV = 'N' AND COALESCE(U.QTDMOV, 0) <> 0
                        AND COALESCE(UC.FLGEST, 'A') <> 'D'
                      ORDER BY U.COM_DATOPE DESC NULLS LAST, U.CODFIL DESC, U.SEQUEN DESC, U.NUMITE DESC
                      LIMIT 1) ULT ON TRUE
 -- the cost of the row, with the signs of the cost page
 CROSS JOIN LATERAL (
       SELECT COALESCE(C.COMPIS, 0) + COALESCE(C.COMCOF, 0) AS PISCOFINS,
              C.VLR_COMPIS + C.VLR_COMCOF AS VLR_PISCOF,
              C.VLRUNI + C.DESITE_ORI + C.VLRDESESP_ORI + C.FREITE + C.VLRIPI + C.SUBITE + C.VLRRET_UNI + C.ST_FRE
              + C.SEGITE + C.OUTRAS + C.TAXITE
              - CASE WHEN C.SUBITE = 0 THEN C.VLRICM + C.ICMFRE ELSE 0 END
              - (C.VLR_COMPIS + C.VLR_COMCOF) - C.PISFRE - C.VLRICMAGR AS CUSAQS OFFSET 0) K
 -- the sale percentages of the selling branch and state
 CROSS JOIN LATERAL (
       SELECT X.*, X.VENPIS + X.VENCOF + X.PERSOC + X.PERIRE + X.PERCOM + X.PEROPE + X.PEROPEFIX AS PERTOT,
              CASE WHEN X.REGTRI = 'N' AND X.TIPLUC = 'R' THEN GREATEST(round(X.PERSOC * X.PERLUC / 100, 4), 0)
                   ELSE X.PERSOC END AS PERSOC_R,
              CASE WHEN X.REGTRI = 'N' AND X.TIPLUC = 'R' THEN GREATEST(round(X.PERIRE * X.PERLUC / 100, 4), 0)
                   ELSE X.PERIRE END AS PERIRE_R,
              CASE WHEN COALESCE(X.SUBTRI, '0') = '0' THEN round(X.RESICM * (1 - X.ICMSRE / 100), 4) ELSE 0 END AS PERIVE
         FROM (SELECT CASE WHEN PRO.ISEPIS = 'T' THEN 0 ELSE COALESCE(PRO.VENPIS, 0) END AS VENPIS,
                      CASE WHEN PRO.ISEPIS = 'T' THEN 0 ELSE COALESCE(PRO.VENCOF, 0) END AS VENCOF,
                      COALESCE(FV.PERSOC, 0) AS PERSOC, COALESCE(FV.PERIRE, 0) AS PERIRE,
                      COALESCE(GRA.PERCOM, 0) AS PERCOM, COALESCE(FV.PEROPE, 0) AS PEROPE,
                      COALESCE(FV.PEROPEFIX, 0) AS PEROPEFIX, COALESCE(FV.PERENC, 0) AS PERENC,
                      FV.REGTRI, FV.TIPLUC, IUF.SUBTRI, FV.UFLOJA::VARCHAR(2) AS UF_VEN,
                      COALESCE(CAST(NULLIF(REGEXP_REPLACE(REPLACE(ICM.RESICM, ',', '.'), '[^0-9.]', '', 'g'), '')
                                    AS NUMERIC), 0) AS RESICM,
                      COALESCE(IRE.REDCON, 0) AS ICMSRE,
                      COALESCE(PRE.PERLUC, GRA.PERLUC, 0) AS PERLUC,
                      COALESCE(PRE.MARKUP, GRA.MARKUP, 0) AS MARKUP,
                      COALESCE(PRE.MULTIP, 1) AS MULTIP OFFSET 0) X OFFSET 0) V
 -- the price that leaves the registered profit
 CROSS JOIN LATERAL (
       SELECT CASE WHEN D.DIVISOR > 0 THEN GREATEST(round(K.CUSAQS / D.DIVISOR, 4), 0) ELSE 0 END AS PRECAL
         FROM (SELECT CASE WHEN V.TIPLUC = 'R'
                           THEN (1 - (V.PERTOT - V.PERSOC - V.PERIRE + V.PERIVE) / 100)
                                - (V.PERSOC / 100 + 1 + V.PERIRE / 100) * V.PERLUC / 100
                           ELSE (1 - (V.PERTOT + V.PERIVE) / 100) - V.PERLUC / 100 END AS DIVISOR OFFSET 0) D
        OFFSET 0) P
 -- its sale values
 CROSS JOIN LATERAL (
       SELECT Y.*, Y.VLR_VENPIS + Y.VLR_VENCOF + Y.VLRSOC + Y.VLRIRE + Y.VLRCOM + Y.VLROPE + Y.VLRIVE AS TOTVEN,
              K.CUSAQS + Y.VLROPEFIX
              + Y.VLR_VENPIS + Y.VLR_VENCOF + Y.VLRSOC + Y.VLRIRE + Y.VLRCOM + Y.VLROPE + Y.VLRIVE AS CUSFIN
         FROM (SELECT round(P.PRECAL * V.VENPIS / 100, 4) AS VLR_VENPIS,
                      round(P.PRECAL * V.VENCOF / 100, 4) AS VLR_VENCOF,
                      round(P.PRECAL * V.PERSOC_R / 100, 4) AS VLRSOC,
                      round(P.PRECAL * V.PERIRE_R / 100, 4) AS VLRIRE,
                      round(P.PRECAL * V.PERIVE / 100, 4) AS VLRIVE,
                      round(P.PRECAL * V.PERCOM / 100, 4) AS VLRCOM,
                      round(P.PRECAL * V.PEROPE / 100, 4) AS VLROPE,
                      round(P.PRECAL * V.PEROPEFIX / 100, 4) AS VLROPEFIX,
                      round(P.PRECAL * V.PERENC / 100, 4) AS VLRENC OFFSET 0) Y OFFSET 0) S;

CREATE VIEW TV_FPV AS SELECT * FROM TV_FPV_BASE WHERE ORIGEM = 'C';
CREATE VIEW TV_FPV_SIM AS SELECT * FROM TV_FPV_BASE WHERE ORIGEM = 'S';
