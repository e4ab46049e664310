-- Commissions of a branch's sales in a period (texts 'DD/MM/YYYY HH24:MI:SS'), kept in ZV_CMS
-- one row per installment and beneficiary. The rule:
--   * sales of the branch in the period that are not cancelled (FLGEST <> 'C'), with their
--     installments that are not cancelled;
--   * the seller's commission (TIPCMS 'V'), one per installment: the partner linked to the
--     seller's user (ZV_USU.FILCLI, CODCLI), base the installment's value, percentage the
--     plan's PERCOM, commission type the plan's COMSOB; only when the user has a partner and
--     the percentage is above zero;
--   * the referrer's commission (TIPCMS 'I'), one per sale, on its first installment: the
--     sale's referrer (FILGUI, CODGUI), base the sale's net value, percentage the sale's
--     CMSIND, the plan's COMSOB; only when the sale names a referrer and CMSIND is above zero;
--   * value = base x percentage / 100, rounded to cents;
--   * a row that exists is recomputed only while open (FLGEST 'A'); authorised, paid and
--     cancelled rows stay as they are. New rows are open, keyed by the branch and SQCMS.
CREATE OR REPLACE FUNCTION CALCULA_COMISSAO(pFilial VARCHAR, pDe VARCHAR, pAte VARCHAR) RETURNS VOID AS $$
DECLARE
    r RECORD;
    vDe TIMESTAMP := TO_TIMESTAMP(pDe, 'DD/MM/YYYY HH24:MI:SS');
    vAte TIMESTAMP := TO_TIMESTAMP(pAte, 'DD/MM/YYYY HH24:MI:SS');
BEGIN
    FOR r IN
        SELECT VEN.CODFIL AS FILREC, VEN.SEQUEN AS SEQREC, REC.NUMPAR, REC.SUBPAR, 'V' AS TIPCMS,
               USU.FILCLI, USU.CODCLI, REC.VLRPAR AS BASE, PLA.PERCOM AS PERC, COALESCE(PLA.COMSOB, 0) AS COMSOB,
               VEN.DATHOR
          FROM ZV_VEN VEN
          JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN AND REC.FLGEST <> 'C'
          JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT
          JOIN ZV_USU USU ON USU.FILUSU = VEN.FILVEN AND USU.CODUSU = VEN.CODVEN
         WHERE VEN.CODFIL = pFilial AND VEN.DATHOR BETWEEN vDe AND vAte AND COALESCE(VEN.FLGEST, 'A') <> 'C'
           AND USU.FILCLI IS NOT NULL AND USU.CODCLI IS NOT NULL AND COALESCE(PLA.PERCOM, 0) > 0
        UNION ALL
        SELECT VEN.CODFIL, VEN.SEQUEN, REC.NUMPAR, REC.SUBPAR, 'I', VEN.FILGUI, VEN.CODGUI, VEN.VLRLIQ, VEN.CMSIND,
               COALESCE(PLA.COMSOB, 0), VEN.DATHOR
          FROM ZV_VEN VEN
          JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT
          JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN AND REC.FLGEST <> 'C'
         WHERE VEN.CODFIL = pFilial AND VEN.DATHOR BETWEEN vDe AND vAte AND COALESCE(VEN.FLGEST, 'A') <> 'C'
           AND VEN.FILGUI IS NOT NULL AND VEN.CODGUI IS NOT NULL AND COALESCE(VEN.CMSIND, 0) > 0
           AND (REC.NUMPAR, REC.SUBPAR) = (SELECT R2.NUMPAR, R2.SUBPAR FROM ZV_REC R2
                                            WHERE R2.CODFIL = VEN.CODFIL AND R2.SEQUEN = VEN.SEQUEN AND R2.FLGEST <> 'C'
                                            ORDER BY R2.NUMPAR, R2.SUBPAR LIMIT 1)
    LOOP
        UPDATE ZV_CMS
           SET FILCLI = r.FILCLI, CODCLI = r.CODCLI, BASCMS = r.BASE, PERCMS = r.PERC, COMSOB = r.COMSOB,
               VLRCMS = ROUND(r.BASE * r.PERC / 100, 2)
         WHERE FILREC = r.FILREC AND SEQREC = r.SEQREC AND NUMPAR = r.NUMPAR AND SUBPAR = r.SUBPAR
           AND TIPCMS = r.TIPCMS AND FLGEST = 'A';
        IF NOT EXISTS (SELECT 1 FROM ZV_CMS
                        WHERE FILREC = r.FILREC AND SEQREC = r.SEQREC AND NUMPAR = r.NUMPAR AND SUBPAR = r.SUBPAR
                          AND TIPCMS = r.TIPCMS) THEN
            INSERT INTO ZV_CMS (CODFIL, SEQUEN, FILREC, SEQREC, NUMPAR, SUBPAR, TIPCMS, FILCLI, CODCLI, BASCMS,
                                PERCMS, VLRCMS, COMSOB, DATINC, FLGEST)
            VALUES (pFilial, LPAD(NEXTVAL('SQCMS')::TEXT, 10, ' '), r.FILREC, r.SEQREC, r.NUMPAR, r.SUBPAR, r.TIPCMS,
                    r.FILCLI, r.CODCLI, r.BASE, r.PERC, ROUND(r.BASE * r.PERC / 100, 2), r.COMSOB, r.DATHOR, 'A');
        END IF;
    END LOOP;
END
$$ LANGUAGE plpgsql VOLATILE;
