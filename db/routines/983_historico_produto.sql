-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Product history: the change logs of price rows, grade items and products, and the stock
-- figures the history and the stock balance show (balance of a branch at a date, goods in
-- transit, goods sold for future delivery, the week shift of the weekly charts).

-- Change logs. Each statement on ZV_PRE, ZV_GRA or ZV_PRO writes its log rows in one go
-- (statement triggers over the changed rows): the user of the connection
-- (ZV_USUARIO_ALTERACAO), its access-register row (ZV_UID_SESSAO) and, for a change, each
-- changed column as "COLUMN: old -> new" (ZV_TEXTO_ALTERACAO). A change of ATU_EM alone is
-- no change. A row whose key itself changes is not logged. Written with the owner's rights:
-- the logs are not the users' to write. ZV_PRE logs changes and deletions only: a new price
-- row is no price change (the labels of changed prices read TL_PRE).
CREATE OR REPLACE FUNCTION TG_ZV_PRE_LOG() RETURNS TRIGGER AS $$
DECLARE
    vFilial VARCHAR := ZV_USUARIO_ALTERACAO(1);
    vCodigo VARCHAR := ZV_USUARIO_ALTERACAO(2);
    vSessao NUMERIC := ZV_UID_SESSAO();
    vAgora  TIMESTAMP(0) := date_trunc('second', clock_timestamp())::timestamp(0);
BEGIN
    IF TG_OP = 'DELETE' THEN
        INSERT INTO TL_PRE (FILPRE, SEQPRE, DATOPE, PREANT, PRECOV, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT V.FILPRE, V.SEQUEN, vAgora, V.PRECOV, NULL, vFilial, vCodigo, 'Preço excluído', vSessao
          FROM TG_VELHAS V;
    ELSE
        INSERT INTO TL_PRE (FILPRE, SEQPRE, DATOPE, PREANT, PRECOV, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT A.FILPRE, A.SEQUEN, vAgora, A.PREANT, A.PRECOV, vFilial, vCodigo, A.MSGLOG, vSessao
          FROM (SELECT N.FILPRE, N.SEQUEN, V.PRECOV AS PREANT, N.PRECOV,
                       ZV_TEXTO_ALTERACAO('UPDATE', to_jsonb(N) - 'atu_em', to_jsonb(V) - 'atu_em', '') AS MSGLOG
                  FROM TG_NOVAS N
                  JOIN TG_VELHAS V ON V.FILPRE = N.FILPRE AND V.SEQUEN = N.SEQUEN) A
         WHERE A.MSGLOG <> '';
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_PRE_LOG_U ON ZV_PRE;
DROP TRIGGER IF EXISTS TG_ZV_PRE_LOG_D ON ZV_PRE;
CREATE TRIGGER TG_ZV_PRE_LOG_U AFTER UPDATE ON ZV_PRE REFERENCING OLD TABLE AS TG_VELHAS NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_PRE_LOG();
CREATE TRIGGER TG_ZV_PRE_LOG_D AFTER DELETE ON ZV_PRE REFERENCING OLD TABLE AS TG_VELHAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_PRE_LOG();

CREATE OR REPLACE FUNCTION TG_ZV_GRA_LOG() RETURNS TRIGGER AS $$
DECLARE
    vFilial VARCHAR := ZV_USUARIO_ALTERACAO(1);
    vCodigo VARCHAR := ZV_USUARIO_ALTERACAO(2);
    vSessao NUMERIC := ZV_UID_SESSAO();
    vAgora  TIMESTAMP(0) := date_trunc('second', clock_timestamp())::timestamp(0);
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO TL_GRA (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT N.FILMAT, N.CODMAT, N.CODCOR, N.CODTAM, vAgora, vFilial, vCodigo, 'Item da grade incluído', vSessao
          FROM TG_NOVAS N;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO TL_GRA (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT V.FILMAT, V.CODMAT, V.CODCOR, V.CODTAM, vAgora, vFilial, vCodigo, 'Item da grade excluído', vSessao
          FROM TG_VELHAS V;
    ELSE
        INSERT INTO TL_GRA (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT A.FILMAT, A.CODMAT, A.CODCOR, A.CODTAM, vAgora, vFilial, vCodigo, A.MSGLOG, vSessao
          FROM (SELECT N.FILMAT, N.CODMAT, N.CODCOR, N.CODTAM,
                       ZV_TEXTO_ALTERACAO('UPDATE', to_jsonb(N) - 'atu_em', to_jsonb(V) - 'atu_em', '') AS MSGLOG
                  FROM TG_NOVAS N
                  JOIN TG_VELHAS V ON V.FILMAT = N.FILMAT AND V.CODMAT = N.CODMAT AND V.CODCOR = N.CODCOR
                                  AND V.CODTAM = N.CODTAM) A
         WHERE A.MSGLOG <> '';
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_GRA_LOG_I ON ZV_GRA;
DROP TRIGGER IF EXISTS TG_ZV_GRA_LOG_U ON ZV_GRA;
DROP TRIGGER IF EXISTS TG_ZV_GRA_LOG_D ON ZV_GRA;
CREATE TRIGGER TG_ZV_GRA_LOG_I AFTER INSERT ON ZV_GRA REFERENCING NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_GRA_LOG();
CREATE TRIGGER TG_ZV_GRA_LOG_U AFTER UPDATE ON ZV_GRA REFERENCING OLD TABLE AS TG_VELHAS NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_GRA_LOG();
CREATE TRIGGER TG_ZV_GRA_LOG_D AFTER DELETE ON ZV_GRA REFERENCING OLD TABLE AS TG_VELHAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_GRA_LOG();

CREATE OR REPLACE FUNCTION TG_ZV_PRO_LOG() RETURNS TRIGGER AS $$
DECLARE
    vFilial VARCHAR := ZV_USUARIO_ALTERACAO(1);
    vCodigo VARCHAR := ZV_USUARIO_ALTERACAO(2);
    vSessao NUMERIC := ZV_UID_SESSAO();
    vAgora  TIMESTAMP(0) := date_trunc('second', clock_timestamp())::timestamp(0);
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO TL_PRO (FILMAT, CODMAT, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT N.FILMAT, N.CODMAT, vAgora, vFilial, vCodigo, 'Produto incluído', vSessao FROM TG_NOVAS N;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO TL_PRO (FILMAT, CODMAT, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT V.FILMAT, V.CODMAT, vAgora, vFilial, vCodigo, 'Produto excluído', vSessao FROM TG_VELHAS V;
    ELSE
        INSERT INTO TL_PRO (FILMAT, CODMAT, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        SELECT A.FILMAT, A.CODMAT, vAgora, vFilial, vCodigo, A.MSGLOG, vSessao
          FROM (SELECT N.FILMAT, N.CODMAT,
                       ZV_TEXTO_ALTERACAO('UPDATE', to_jsonb(N) - 'atu_em', to_jsonb(V) - 'atu_em', '') AS MSGLOG
                  FROM TG_NOVAS N
                  JOIN TG_VELHAS V ON V.FILMAT = N.FILMAT AND V.CODMAT = N.CODMAT) A
         WHERE A.MSGLOG <> '';
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_PRO_LOG_I ON ZV_PRO;
DROP TRIGGER IF EXISTS TG_ZV_PRO_LOG_U ON ZV_PRO;
DROP TRIGGER IF EXISTS TG_ZV_PRO_LOG_D ON ZV_PRO;
CREATE TRIGGER TG_ZV_PRO_LOG_I AFTER INSERT ON ZV_PRO REFERENCING NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_PRO_LOG();
CREATE TRIGGER TG_ZV_PRO_LOG_U AFTER UPDATE ON ZV_PRO REFERENCING OLD TABLE AS TG_VELHAS NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_PRO_LOG();
CREATE TRIGGER TG_ZV_PRO_LOG_D AFTER DELETE ON ZV_PRO REFERENCING OLD TABLE AS TG_VELHAS
    FOR EACH STATEMENT EXECUTE FUNCTION TG_ZV_PRO_LOG();

-- Goods in transit to a branch: the items of transfers (sale documents of a nature of
-- TIPNAT 'T') sent to it (ZV_VEN.FILDES) that it has not received yet (no purchase item of
-- ZV_TRA names the sent item), cancelled items and documents left out. A null stock kind or
-- branch takes every kind or every branch; the four-argument form takes both.
CREATE OR REPLACE FUNCTION SaldoEmTransito(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC, pCodTam NUMERIC,
                                           pCodMul NUMERIC, pCodFil VARCHAR) RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(ABS(IVE.QTDMOV)), 0)
      FROM ZV_IVE IVE
      JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
      JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
     WHERE IVE.FILMAT = pFilMat AND IVE.CODMAT = pCodMat AND IVE.CODCOR = pCodCor AND IVE.CODTAM = pCodTam
       AND (pCodMul IS NULL OR COALESCE(IVE.CODMUL, 0) = pCodMul)
       AND (pCodFil IS NULL OR VEN.FILDES = pCodFil)
       AND NAT.TIPNAT = 'T' AND IVE.SITMOV = 'N' AND COALESCE(VEN.FLGEST, 'N') <> 'C'
       AND NOT EXISTS (SELECT 1 FROM ZV_TRA TRA
                        WHERE TRA.FILIVE = IVE.CODFIL AND TRA.SEQIVE = IVE.SEQUEN AND TRA.NUMIVE = IVE.NUMITE)
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION SaldoEmTransito(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                           pCodTam NUMERIC) RETURNS NUMERIC AS $$
    SELECT SaldoEmTransito(pFilMat, pCodMat, pCodCor, pCodTam, NULL, NULL)
$$ LANGUAGE sql STABLE;

-- Goods sold for future delivery and not delivered yet: the future quantity QTDFUT of the
-- sale items of a branch whose nature has a delivery nature (TD_NAT.NATFUD), cancelled
-- items and documents left out. The second argument is the sale nature (TD_NAT.CODTAB, as
-- text or as a number); null takes every nature, as a null branch or stock kind takes every
-- branch or kind.
CREATE OR REPLACE FUNCTION SaldoVinculoFuturo(pCodFil VARCHAR, pSequen VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR,
                                              pCodCor NUMERIC, pCodTam NUMERIC, pCodMul NUMERIC) RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(IVE.QTDFUT), 0)
      FROM ZV_IVE IVE
      JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
      JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
     WHERE IVE.FILMAT = pFilMat AND IVE.CODMAT = pCodMat AND IVE.CODCOR = pCodCor AND IVE.CODTAM = pCodTam
       AND (pCodMul IS NULL OR COALESCE(IVE.CODMUL, 0) = pCodMul)
       AND (pCodFil IS NULL OR IVE.CODFIL = pCodFil)
       AND (pSequen IS NULL OR CAST(VEN.CODNAT AS VARCHAR) = TRIM(pSequen))
       AND NAT.NATFUD IS NOT NULL AND IVE.SITMOV = 'N' AND COALESCE(VEN.FLGEST, 'N') <> 'C' AND IVE.QTDFUT > 0
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION SaldoVinculoFuturo(pCodFil VARCHAR, pNatureza NUMERIC, pFilMat VARCHAR, pCodMat VARCHAR,
                                              pCodCor NUMERIC, pCodTam NUMERIC, pCodMul NUMERIC) RETURNS NUMERIC AS $$
    SELECT SaldoVinculoFuturo(pCodFil, CAST(pNatureza AS VARCHAR), pFilMat, pCodMat, pCodCor, pCodTam, pCodMul)
$$ LANGUAGE sql STABLE;

-- SaldoDaFilial(day, grade item, branch[, stock kind]): the item's stock in the branch at
-- the end of the day (SALDOITEMDATA: the current balance for today or later, else the
-- closing balance of the last movement summary up to that day), of one stock kind or,
-- without one, of every kind of TD_MUL added up.
CREATE OR REPLACE FUNCTION SaldoDaFilial(pData TIMESTAMP, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                         pCodTam NUMERIC, pCodFil VARCHAR, pCodMul NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pCodMul IS NOT NULL
                THEN SALDOITEMDATA(pData, pFilMat, pCodMat, pCodCor, pCodTam, pCodFil, pCodMul)
                ELSE (SELECT COALESCE(SUM(SALDOITEMDATA(pData, pFilMat, pCodMat, pCodCor, pCodTam, pCodFil, MUL.CODTAB)), 0)
                        FROM TD_MUL MUL) END
$$ LANGUAGE sql STABLE;

CREATE OR REPLACE FUNCTION SaldoDaFilial(pData TIMESTAMP, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                         pCodTam NUMERIC, pCodFil VARCHAR) RETURNS NUMERIC AS $$
    SELECT SaldoDaFilial(pData, pFilMat, pCodMat, pCodCor, pCodTam, pCodFil, NULL)
$$ LANGUAGE sql STABLE;

-- PrimeiroDiaAno(day): the days from the first day of the week (day 1 of TO_CHAR's 'D',
-- Sunday) on or before 1 January of the day's year up to 1 January. Days moved forward by
-- them share a week of the year ('WW', weeks counted from 1 January) exactly when they share
-- a Sunday-to-Saturday week, so the weekly charts group by whole weeks. The week that spans
-- a turn of the year splits where the moved days cross 31 December: its first days keep the
-- old year's last week, the others join the new year's first week (the same calendar week).
CREATE OR REPLACE FUNCTION PrimeiroDiaAno(pData TIMESTAMP) RETURNS NUMERIC AS $$
    SELECT CAST(EXTRACT(DOW FROM date_trunc('year', pData)) AS NUMERIC)
$$ LANGUAGE sql IMMUTABLE;
