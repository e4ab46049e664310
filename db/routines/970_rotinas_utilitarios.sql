-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Routines the configuration tables and the maintenance utilities call by name.

-- The Portuguese name of the weekday of a date written 'DD/MM/YYYY'; NULL for NULL.
CREATE OR REPLACE FUNCTION DIA_SEMANA(pData VARCHAR) RETURNS VARCHAR AS $$
    SELECT (ARRAY['Domingo', 'Segunda-feira', 'Terça-feira', 'Quarta-feira', 'Quinta-feira', 'Sexta-feira',
                  'Sábado'])[EXTRACT(DOW FROM TO_DATE(TRIM(pData), 'DD/MM/YYYY'))::INTEGER + 1]::VARCHAR
$$ LANGUAGE sql IMMUTABLE;

-- Year and month of a date as 'YYYY/MM', the form the month columns of the schema keep
-- (TR_SUG.ANO_MES).
CREATE OR REPLACE FUNCTION ANO_MES(pData TIMESTAMP) RETURNS VARCHAR AS $$
    SELECT TO_CHAR(pData, 'YYYY/MM')::VARCHAR
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION ANO_MES(pData DATE) RETURNS VARCHAR AS $$
    SELECT TO_CHAR(pData, 'YYYY/MM')::VARCHAR
$$ LANGUAGE sql IMMUTABLE;

-- EQUAL(a, b): 1 when the two values are equal, two NULLs counting as equal; 0 otherwise.
-- Texts compare as written (an empty text is NULL, as on Oracle).
CREATE OR REPLACE FUNCTION EQUAL(pA VARCHAR, pB VARCHAR) RETURNS NUMERIC AS $$
    SELECT CASE WHEN NULLIF(pA, '') IS NOT DISTINCT FROM NULLIF(pB, '') THEN 1 ELSE 0 END::NUMERIC
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION EQUAL(pA NUMERIC, pB NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pA IS NOT DISTINCT FROM pB THEN 1 ELSE 0 END::NUMERIC
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION EQUAL(pA TIMESTAMP, pB TIMESTAMP) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pA IS NOT DISTINCT FROM pB THEN 1 ELSE 0 END::NUMERIC
$$ LANGUAGE sql IMMUTABLE;
CREATE OR REPLACE FUNCTION EQUAL(pA DATE, pB DATE) RETURNS NUMERIC AS $$
    SELECT CASE WHEN pA IS NOT DISTINCT FROM pB THEN 1 ELSE 0 END::NUMERIC
$$ LANGUAGE sql IMMUTABLE;

-- The standard credit-score structure and its points, loaded when TD_CRE is empty (an
-- existing structure is left as it is). The points belong to the head office (ZV_IDF).
-- Answers the number of entries of the structure.
CREATE OR REPLACE FUNCTION CARGACREDITSCORE() RETURNS NUMERIC AS $$
DECLARE
    vFilial VARCHAR;
    vTotal  NUMERIC;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM TD_CRE) THEN
        SELECT COALESCE(MAX(CODLOJ), '001') INTO vFilial FROM ZV_IDF;
        INSERT INTO TD_CRE (COLUNA, COLPAI, DESCRI, TIPDAD, DESPON) VALUES
            ('PES',    NULL,  'Dados pessoais',         NULL, NULL),
            ('IDADE',  'PES', 'Idade (anos)',           'F',  NULL),
            ('ESTCIV', 'PES', 'Estado civil',           'D',  NULL),
            ('DEPEND', 'PES', 'Dependentes',            'F',  NULL),
            ('RES',    NULL,  'Residência',             NULL, NULL),
            ('TIPRES', 'RES', 'Tipo de residência',     'D',  NULL),
            ('TEMRES', 'RES', 'Tempo de residência (anos)', 'F', NULL),
            ('PRO',    NULL,  'Dados profissionais',    NULL, NULL),
            ('TEMEMP', 'PRO', 'Tempo de emprego (anos)', 'F', NULL),
            ('RENDA',  'PRO', 'Renda (salários mínimos)', 'F', NULL),
            ('HIS',    NULL,  'Histórico',              NULL, NULL),
            ('SPC',    'HIS', 'Registro no SPC',        'V',  'Pontos a descontar'),
            ('ATRASO', 'HIS', 'Maior atraso (dias)',    'F',  'Pontos a descontar');
        INSERT INTO ZV_CRE (CODFIL, SEQUEN, COLUNA, DESCRI, TIPDAD, CODIGO, FAIINI, FAIFIM, PONTOS)
        SELECT vFilial, NULL, P.COLUNA, P.DESCRI, P.TIPDAD, P.CODIGO, P.FAIINI, P.FAIFIM, P.PONTOS
          FROM (VALUES
            ('IDADE',  NULL,           'F', NULL, 18,  25,    5),
            ('IDADE',  NULL,           'F', NULL, 26,  40,   15),
            ('IDADE',  NULL,           'F', NULL, 41,  60,   20),
            ('IDADE',  NULL,           'F', NULL, 61, 120,   10),
            ('ESTCIV', 'Solteiro',     'D', 'S', NULL, NULL,  5),
            ('ESTCIV', 'Casado',       'D', 'C', NULL, NULL, 15),
            ('ESTCIV', 'Separado',     'D', 'D', NULL, NULL,  5),
            ('ESTCIV', 'Viúvo',        'D', 'V', NULL, NULL, 10),
            ('DEPEND', NULL,           'F', NULL,  0,   2,   10),
            ('DEPEND', NULL,           'F', NULL,  3,  99,    5),
            ('TIPRES', 'Própria',      'D', 'P', NULL, NULL, 20),
            ('TIPRES', 'Alugada',      'D', 'A', NULL, NULL,  5),
            ('TIPRES', 'Com a família', 'D', 'F', NULL, NULL, 10),
            ('TEMRES', NULL,           'F', NULL,  0,   1,    0),
            ('TEMRES', NULL,           'F', NULL,  2,   5,   10),
            ('TEMRES', NULL,           'F', NULL,  6, 99,    20),
            ('TEMEMP', NULL,           'F', NULL,  0,   1,    0),
            ('TEMEMP', NULL,           'F', NULL,  2,   5,   10),
            ('TEMEMP', NULL,           'F', NULL,  6, 99,    20),
            ('RENDA',  NULL,           'F', NULL,  0,   2,    5),
            ('RENDA',  NULL,           'F', NULL,  3,   5,   15),
            ('RENDA',  NULL,           'F', NULL,  6, 999,   25),
            ('SPC',    NULL,           'V', NULL, NULL, NULL, -50),
            ('ATRASO', NULL,           'F', NULL,  1,  30,  -10),
            ('ATRASO', NULL,           'F', NULL, 31, 9999, -30))
               AS P (COLUNA, DESCRI, TIPDAD, CODIGO, FAIINI, FAIFIM, PONTOS);
    END IF;
    SELECT COUNT(*) INTO vTotal FROM TD_CRE;
    RETURN vTotal;
END $$ LANGUAGE plpgsql VOLATILE;

-- The working days of a branch from the start of this year to the end of the next: every
-- day whose weekday has office hours (ZV_EXP) and that is not a holiday on which the store
-- stays closed (ZV_FER of every branch or of this one, of every year or of that year).
-- Replaces the branch's rows of those years; answers the number of working days.
-- A period runs from HORINI up to HORFIM (8:00 - 12:00 is 480 - 720, 240 minutes); a period
-- that lasts until midnight is stored with HORFIM 1439 and counts up to 1440.
CREATE OR REPLACE FUNCTION INSEREDIASUTEISFILIAL(pCodFil VARCHAR) RETURNS NUMERIC AS $$
DECLARE
    vInicio DATE := date_trunc('year', CURRENT_DATE)::DATE;
    vFim    DATE := (date_trunc('year', CURRENT_DATE) + INTERVAL '2 years - 1 day')::DATE;
    vTotal  NUMERIC;
BEGIN
    DELETE FROM ZV_DUF WHERE CODFIL = pCodFil AND DATDIA BETWEEN vInicio AND vFim;
    INSERT INTO ZV_DUF (CODFIL, DATDIA, MINUTO)
    SELECT pCodFil, DIA.DATDIA, HOR.MINUTO
      FROM (SELECT D::DATE AS DATDIA FROM generate_series(vInicio, vFim, INTERVAL '1 day') D) DIA
      JOIN (SELECT DIASEM, SUM(CASE WHEN HORFIM = 1439 THEN 1440 ELSE HORFIM END - HORINI) AS MINUTO
              FROM ZV_EXP
             WHERE CODFIL = pCodFil
             GROUP BY DIASEM) HOR ON HOR.DIASEM = EXTRACT(DOW FROM DIA.DATDIA)
     WHERE NOT EXISTS (SELECT 1
                         FROM ZV_FER FER
                        WHERE FER.DIAFER = EXTRACT(DAY FROM DIA.DATDIA)
                          AND FER.MESFER = EXTRACT(MONTH FROM DIA.DATDIA)
                          AND (FER.ANOFER IS NULL OR FER.ANOFER = EXTRACT(YEAR FROM DIA.DATDIA))
                          AND (NULLIF(TRIM(FER.FILFER), '') IS NULL OR FER.FILFER = pCodFil)
                          AND COALESCE(FER.LOJABR, 'F') <> 'T');
    GET DIAGNOSTICS vTotal = ROW_COUNT;
    RETURN vTotal;
END $$ LANGUAGE plpgsql VOLATILE;

-- Data-warehouse change logs: the grade item whose data changed, and the branch and month
-- whose sales by group and by product are to be loaded again. Each answers 1.
CREATE OR REPLACE FUNCTION INSERE_DW_LOG_PRODUTO(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC, pCodTam NUMERIC)
RETURNS NUMERIC AS $$
BEGIN
    INSERT INTO TL_DW_PRODUTO (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE) VALUES (pFilMat, pCodMat, pCodCor, pCodTam, AGORA());
    RETURN 1;
END $$ LANGUAGE plpgsql VOLATILE;

CREATE OR REPLACE FUNCTION INSERE_DW_LOG_VENDAS_GRUPOS(pCodFil VARCHAR, pAnoMes VARCHAR) RETURNS NUMERIC AS $$
BEGIN
    INSERT INTO TL_DW_VENDAS_GRUPOS (CODFIL, ANOMES, DATOPE) VALUES (pCodFil, pAnoMes, AGORA());
    RETURN 1;
END $$ LANGUAGE plpgsql VOLATILE;

CREATE OR REPLACE FUNCTION INSERE_DW_LOG_VENDAS_PRODUTO(pCodFil VARCHAR, pAnoMes VARCHAR) RETURNS NUMERIC AS $$
BEGIN
    INSERT INTO TL_DW_VENDAS_PRODUTO (CODFIL, ANOMES, DATOPE) VALUES (pCodFil, pAnoMes, AGORA());
    RETURN 1;
END $$ LANGUAGE plpgsql VOLATILE;

-- Change log of protocols, with the user saving and the session's access row. Written with
-- the owner's rights: the log is not the users' to write.
CREATE OR REPLACE FUNCTION TG_ZV_PTC_LOG() RETURNS TRIGGER AS $$
DECLARE
    vRow ZV_PTC%ROWTYPE;
    vMsg TEXT;
BEGIN
    vRow := CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    vMsg := ZV_TEXTO_ALTERACAO(TG_OP, CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END,
                               CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END, 'Protocolo');
    IF vMsg <> '' THEN
        INSERT INTO TL_PTC (CODFIL, SEQUEN, DATOPE, FILUSU, CODUSU, MSGLOG, CODUI)
        VALUES (vRow.CODFIL, vRow.SEQUEN, clock_timestamp(), ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), vMsg,
                ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_PTC_LOG ON ZV_PTC;
CREATE TRIGGER TG_ZV_PTC_LOG AFTER INSERT OR UPDATE OR DELETE ON ZV_PTC FOR EACH ROW EXECUTE FUNCTION TG_ZV_PTC_LOG();

-- Change log of the configuration: one row per changed column ('A'), or one for a row
-- included ('I') or deleted ('E'), with the user saving and the session's access row.
CREATE OR REPLACE FUNCTION TG_CONFIGURACAO_LOG() RETURNS TRIGGER AS $$
DECLARE
    vNovo   JSONB := CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END;
    vVelho  JSONB := CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END;
    vFilial VARCHAR := ZV_USUARIO_ALTERACAO(1);
    vCodigo VARCHAR := ZV_USUARIO_ALTERACAO(2);
    vSessao NUMERIC := ZV_UID_SESSAO();
    vTabela VARCHAR := upper(TG_TABLE_NAME);
    vCampo  TEXT;
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO TL_CFG (TABELA, DATOPE, FILUSU, CODUSU, OPERAD, CODUID)
        VALUES (vTabela, clock_timestamp(), vFilial, vCodigo, 'I', vSessao);
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO TL_CFG (TABELA, DATOPE, FILUSU, CODUSU, OPERAD, CODUID)
        VALUES (vTabela, clock_timestamp(), vFilial, vCodigo, 'E', vSessao);
    ELSE
        FOR vCampo IN SELECT jsonb_object_keys(vNovo) ORDER BY 1 LOOP
            IF vNovo -> vCampo IS DISTINCT FROM vVelho -> vCampo THEN
                INSERT INTO TL_CFG (TABELA, DATOPE, FILUSU, CODUSU, COLUNA, DE, PARA, OPERAD, CODUID)
                VALUES (vTabela, clock_timestamp(), vFilial, vCodigo, upper(vCampo), LEFT(vVelho ->> vCampo, 4000),
                        LEFT(vNovo ->> vCampo, 4000), 'A', vSessao);
            END IF;
        END LOOP;
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_CFG_LOG ON ZV_CFG;
CREATE TRIGGER TG_ZV_CFG_LOG AFTER INSERT OR UPDATE OR DELETE ON ZV_CFG FOR EACH ROW EXECUTE FUNCTION TG_CONFIGURACAO_LOG();

-- ATUALIZAMOV as the grade maintenance calls it: the item's stock movement summary rebuilt
-- for the branch and sub-stock (the last argument, 'F', asks no more than that).
CREATE OR REPLACE FUNCTION ATUALIZAMOV(pCODFIL VARCHAR, pFILMAT VARCHAR, pCODMAT VARCHAR, pCODCOR NUMERIC,
                                       pCODTAM NUMERIC, pCODMUL NUMERIC, pOpcao VARCHAR) RETURNS NUMERIC AS $$
    SELECT ATUALIZAMOV(pCODFIL, pFILMAT, pCODMAT, pCODCOR, pCODTAM, pCODMUL)
$$ LANGUAGE sql VOLATILE;
