-- The database's collection runs, started by the windows "Gera Cartas de Cobrança",
-- "Registro e Baixa no SPC" and "Gera Cobranças". Each runs inside the caller's transaction
-- and answers a short text (what it did); the windows discard the answer.
--
-- A customer is in debt when one of its sales (ZV_VEN) has an instalment (ZV_REC) still open
-- (FLGEST 'A', PAGAME empty) whose due day is before today.

-- Letters: ZV_CAC becomes the up-to-date list of the customers in debt, one row each with
-- the number, total and oldest due day of their overdue instalments. Rows of customers no
-- longer in debt go; the list is made again whole on every run.
CREATE OR REPLACE FUNCTION InsereCartasCobranca() RETURNS VARCHAR AS $$
DECLARE
    V_QTD INTEGER;
BEGIN
    DELETE FROM ZV_CAC;
    INSERT INTO ZV_CAC (FILCLI, CODCLI, QTDPAR, VLRDEV, DATVEN, DATGER)
    SELECT VEN.FILCLI, VEN.CODCLI, COUNT(*), SUM(COALESCE(REC.VLRPAR, 0)), MIN(REC.DATVEN), AGORA()
      FROM ZV_VEN VEN
      JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN
     WHERE REC.FLGEST = 'A' AND REC.PAGAME IS NULL
       AND REC.DATVEN::pg_catalog.date < CURRENT_DATE
       AND VEN.FILCLI IS NOT NULL AND VEN.CODCLI IS NOT NULL
     GROUP BY VEN.FILCLI, VEN.CODCLI;
    GET DIAGNOSTICS V_QTD = ROW_COUNT;
    RETURN V_QTD::VARCHAR;
END $$ LANGUAGE plpgsql;

-- SPC (credit-protection) register, kept in ZV_DEV (REGINC registered, REGEXC released).
-- The run decides who is to be in the SPC: a customer subject to it (ZV_CLI.NAOSPC not 'T',
-- "Não sujeito à cobrança (SPC)") with an open instalment overdue by more than 30 days.
--   registration: such a customer with no registration in force gets a new row (SEQUEN the
--     customer's next), the overdue total in VLRDEV and the branch of its oldest overdue
--     sale in CODFIL; an exempt customer is never registered;
--   release: a registration in force of a customer who is no longer to be in the SPC gets
--     REGEXC = now: no instalment overdue by more than 30 days (paid, renegotiated or
--     cancelled), or the customer was made exempt since it was registered.
-- A second run with nothing changed writes nothing.
CREATE OR REPLACE FUNCTION MantemSPC() RETURNS VARCHAR AS $$
DECLARE
    V_AGORA TIMESTAMP(0) := AGORA();
    V_LIMITE pg_catalog.date := CURRENT_DATE - 30;
    V_INC INTEGER;
    V_EXC INTEGER;
BEGIN
    UPDATE ZV_DEV DEV SET REGEXC = V_AGORA
     WHERE DEV.REGEXC IS NULL
       AND (EXISTS (SELECT 1 FROM ZV_CLI CLI
                     WHERE CLI.FILCLI = DEV.FILCLI AND CLI.CODCLI = DEV.CODCLI
                       AND COALESCE(CLI.NAOSPC, 'F') = 'T')
            OR NOT EXISTS (SELECT 1 FROM ZV_VEN VEN
                             JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN
                            WHERE VEN.FILCLI = DEV.FILCLI AND VEN.CODCLI = DEV.CODCLI
                              AND REC.FLGEST = 'A' AND REC.PAGAME IS NULL
                              AND REC.DATVEN::pg_catalog.date < V_LIMITE));
    GET DIAGNOSTICS V_EXC = ROW_COUNT;

    INSERT INTO ZV_DEV (FILCLI, CODCLI, SEQUEN, REGINC, REGEXC, CODFIL, VLRDEV)
    SELECT D.FILCLI, D.CODCLI,
           COALESCE((SELECT MAX(X.SEQUEN) FROM ZV_DEV X WHERE X.FILCLI = D.FILCLI AND X.CODCLI = D.CODCLI), 0) + 1,
           V_AGORA, NULL, D.CODFIL, D.VLRDEV
      FROM (SELECT VEN.FILCLI, VEN.CODCLI, SUM(COALESCE(REC.VLRPAR, 0)) AS VLRDEV,
                   (ARRAY_AGG(VEN.CODFIL ORDER BY REC.DATVEN, VEN.CODFIL, VEN.SEQUEN))[1] AS CODFIL
              FROM ZV_VEN VEN
              JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN
             WHERE REC.FLGEST = 'A' AND REC.PAGAME IS NULL
               AND REC.DATVEN::pg_catalog.date < V_LIMITE
               AND VEN.FILCLI IS NOT NULL AND VEN.CODCLI IS NOT NULL
             GROUP BY VEN.FILCLI, VEN.CODCLI) D
     WHERE NOT EXISTS (SELECT 1 FROM ZV_CLI CLI
                        WHERE CLI.FILCLI = D.FILCLI AND CLI.CODCLI = D.CODCLI
                          AND COALESCE(CLI.NAOSPC, 'F') = 'T')
       AND NOT EXISTS (SELECT 1 FROM ZV_DEV X
                        WHERE X.FILCLI = D.FILCLI AND X.CODCLI = D.CODCLI AND X.REGEXC IS NULL);
    GET DIAGNOSTICS V_INC = ROW_COUNT;
    RETURN V_INC::VARCHAR || ' registro(s), ' || V_EXC::VARCHAR || ' baixa(s)';
END $$ LANGUAGE plpgsql;

-- Collection calls of one branch (pFilial): every customer in debt on a sale of that branch
-- gets an open collection call there unless it already has an open one (SITUAC 'A' or 'N')
-- on that branch. The new call carries the fixed values of a collection call (PERFIL 'C',
-- SITUAC 'N', the collection manager responsible, "Cobranca de " + name, ULTNOM for a
-- person) and no promise date; as it chases the customer rather than one sale, its address
-- is the customer's first address (lowest ZV_END CODFIL, NUMEND), never a sale's billing
-- address. Then each of its overdue open instalments of the branch that no
-- open collection call of the customer chases yet is linked (ZV_COB) to the customer's open
-- call of the branch with the highest key. A second run with nothing changed writes nothing.
CREATE OR REPLACE FUNCTION GeraCobrancas(pFilial VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    V_AGORA TIMESTAMP(0) := AGORA();
    V_NOVOS INTEGER;
    V_ELOS INTEGER;
BEGIN
    INSERT INTO ZV_SUP (FILCLI, CODCLI, CODFIL, DATREG, MODULO, VERSAO, SITUAC, FILRES, CODRES, FLGCOB,
                        CODPRI, TIPSUP, TIPCWS, CODFUN, PERFIL, DESSUP, FILEND, NUMEND, DATPRO)
    SELECT D.FILCLI, D.CODCLI, pFilial, V_AGORA, 0, '-X-', 'N', CFG.COB_FIL_GERENTE, CFG.COB_COD_GERENTE, 'S',
           1, 0, 'A', 0, 'C',
           'Cobranca de ' || CLI.NOMCLI || CASE WHEN CLI.FLGTIP = 0 AND CLI.ULTNOM IS NOT NULL THEN ' ' || CLI.ULTNOM ELSE '' END,
           (SELECT ENDE.CODFIL FROM ZV_END ENDE WHERE ENDE.FILCLI = D.FILCLI AND ENDE.CODCLI = D.CODCLI
             ORDER BY ENDE.CODFIL, ENDE.NUMEND LIMIT 1),
           (SELECT ENDE.NUMEND FROM ZV_END ENDE WHERE ENDE.FILCLI = D.FILCLI AND ENDE.CODCLI = D.CODCLI
             ORDER BY ENDE.CODFIL, ENDE.NUMEND LIMIT 1),
           NULL
      FROM (SELECT DISTINCT VEN.FILCLI, VEN.CODCLI
              FROM ZV_VEN VEN
              JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN
             WHERE VEN.CODFIL = pFilial
               AND REC.FLGEST = 'A' AND REC.PAGAME IS NULL
               AND REC.DATVEN::pg_catalog.date < CURRENT_DATE
               AND VEN.FILCLI IS NOT NULL AND VEN.CODCLI IS NOT NULL) D
      JOIN ZV_CLI CLI ON CLI.FILCLI = D.FILCLI AND CLI.CODCLI = D.CODCLI
     CROSS JOIN (SELECT MAX(COB_FIL_GERENTE) AS COB_FIL_GERENTE, MAX(COB_COD_GERENTE) AS COB_COD_GERENTE FROM ZV_CFG) CFG
     WHERE NOT EXISTS (SELECT 1 FROM ZV_SUP SUP
                        WHERE SUP.FILCLI = D.FILCLI AND SUP.CODCLI = D.CODCLI AND SUP.CODFIL = pFilial
                          AND SUP.PERFIL = 'C' AND SUP.SITUAC IN ('A', 'N'));
    GET DIAGNOSTICS V_NOVOS = ROW_COUNT;

    INSERT INTO ZV_COB (FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, CODFIL, DATVEN, FILSUP, SEQSUP)
    SELECT VEN.FILCLI, VEN.CODCLI, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, pFilial, REC.DATVEN,
           SUBSTR(CHV.CHVSUP, 1, 3), SUBSTR(CHV.CHVSUP, 4, 10)
      FROM ZV_VEN VEN
      JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN
      JOIN (SELECT SUP.FILCLI, SUP.CODCLI, MAX(SUP.CODFIL || SUP.SEQUEN) AS CHVSUP
              FROM ZV_SUP SUP
             WHERE SUP.CODFIL = pFilial AND SUP.PERFIL = 'C' AND SUP.SITUAC IN ('A', 'N')
             GROUP BY SUP.FILCLI, SUP.CODCLI) CHV ON CHV.FILCLI = VEN.FILCLI AND CHV.CODCLI = VEN.CODCLI
     WHERE VEN.CODFIL = pFilial
       AND REC.FLGEST = 'A' AND REC.PAGAME IS NULL
       AND REC.DATVEN::pg_catalog.date < CURRENT_DATE
       AND NOT EXISTS (SELECT 1 FROM ZV_COB COB
                         JOIN ZV_SUP SUP ON SUP.CODFIL = COB.FILSUP AND SUP.SEQUEN = COB.SEQSUP
                        WHERE COB.FILREC = REC.CODFIL AND COB.SEQREC = REC.SEQUEN
                          AND COB.NUMPAR = REC.NUMPAR AND COB.SUBPAR = REC.SUBPAR
                          AND SUP.FILCLI = VEN.FILCLI AND SUP.CODCLI = VEN.CODCLI
                          AND SUP.PERFIL = 'C' AND SUP.SITUAC IN ('A', 'N'));
    GET DIAGNOSTICS V_ELOS = ROW_COUNT;
    RETURN V_NOVOS::VARCHAR || ' chamado(s), ' || V_ELOS::VARCHAR || ' parcela(s)';
END $$ LANGUAGE plpgsql;
