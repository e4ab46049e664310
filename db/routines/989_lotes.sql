-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Lots: one balance per lot, branch and sub-stock. The lot movements (ZV_MLT, written by the
-- postings of purchases and stock entries) are the record; the balance rows (ZV_SLT) follow
-- them and the view TV_SLT sums them, so both answer the same quantity. A lot's change log.

-- The balance row of a lot takes its number from SQSLT; its quantity and reserve are what
-- the lot's movements in that branch and sub-stock add up to, whatever the insert gave
-- (a new lot's rows start at 0, having no movements yet).
DROP TRIGGER IF EXISTS TG_ZV_SLT_SEQUENCIA ON ZV_SLT;
CREATE TRIGGER TG_ZV_SLT_SEQUENCIA BEFORE INSERT ON ZV_SLT FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQSLT');

CREATE OR REPLACE FUNCTION ZV_SLT_SALDO_INICIAL() RETURNS TRIGGER AS $$
BEGIN
    SELECT COALESCE(SUM(M.QTDMOV), 0), COALESCE(SUM(COALESCE(M.QTDRES, 0)), 0)
      INTO NEW.QTDEST, NEW.RESERV
      FROM ZV_MLT M
     WHERE M.CODFIL = NEW.CODFIL AND M.CODMUL = NEW.CODMUL AND M.FILLOT = NEW.FILLOT AND M.SEQLOT = NEW.SEQLOT;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_SLT_SALDO ON ZV_SLT;
CREATE TRIGGER TG_ZV_SLT_SALDO BEFORE INSERT ON ZV_SLT FOR EACH ROW EXECUTE FUNCTION ZV_SLT_SALDO_INICIAL();

-- A balance row moved by a quantity and a reserve: a row not there yet is made, and then holds
-- every movement of its key (its insert reads them all); when another session makes the row
-- meanwhile, the difference goes onto that row.
CREATE OR REPLACE FUNCTION ZV_SLT_MOVIMENTA(pCodFil VARCHAR, pCodMul NUMERIC, pFilLot VARCHAR, pSeqLot VARCHAR,
                                            pQtd NUMERIC, pRes NUMERIC) RETURNS VOID AS $$
BEGIN
    UPDATE ZV_SLT SET QTDEST = COALESCE(QTDEST, 0) + pQtd, RESERV = COALESCE(RESERV, 0) + pRes
     WHERE CODFIL = pCodFil AND CODMUL = pCodMul AND FILLOT = pFilLot AND SEQLOT = pSeqLot;
    IF NOT FOUND THEN
        INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT) VALUES (pCodFil, pCodMul, pFilLot, pSeqLot)
        ON CONFLICT (CODFIL, CODMUL, FILLOT, SEQLOT) DO NOTHING;
        IF NOT FOUND THEN
            UPDATE ZV_SLT SET QTDEST = COALESCE(QTDEST, 0) + pQtd, RESERV = COALESCE(RESERV, 0) + pRes
             WHERE CODFIL = pCodFil AND CODMUL = pCodMul AND FILLOT = pFilLot AND SEQLOT = pSeqLot;
        END IF;
    END IF;
END
$$ LANGUAGE plpgsql;

-- Movements written (one statement may write many, of one or several lots): each balance row
-- they touch moves by what the statement added, taken once per row after the statement.
CREATE OR REPLACE FUNCTION ZV_MLT_SALDO() RETURNS TRIGGER AS $$
DECLARE
    r RECORD;
BEGIN
    IF TG_OP = 'INSERT' THEN
        FOR r IN SELECT CODFIL, CODMUL, FILLOT, SEQLOT, SUM(QTDMOV) AS QTD, SUM(COALESCE(QTDRES, 0)) AS RES
                   FROM TG_NOVAS GROUP BY CODFIL, CODMUL, FILLOT, SEQLOT LOOP
            PERFORM ZV_SLT_MOVIMENTA(r.CODFIL, r.CODMUL, r.FILLOT, r.SEQLOT, r.QTD, r.RES);
        END LOOP;
    ELSIF TG_OP = 'DELETE' THEN
        FOR r IN SELECT CODFIL, CODMUL, FILLOT, SEQLOT, SUM(QTDMOV) AS QTD, SUM(COALESCE(QTDRES, 0)) AS RES
                   FROM TG_VELHAS GROUP BY CODFIL, CODMUL, FILLOT, SEQLOT LOOP
            PERFORM ZV_SLT_MOVIMENTA(r.CODFIL, r.CODMUL, r.FILLOT, r.SEQLOT, -r.QTD, -r.RES);
        END LOOP;
    ELSE
        FOR r IN SELECT CODFIL, CODMUL, FILLOT, SEQLOT, SUM(QTD) AS QTD, SUM(RES) AS RES
                   FROM (SELECT CODFIL, CODMUL, FILLOT, SEQLOT, QTDMOV AS QTD, COALESCE(QTDRES, 0) AS RES FROM TG_NOVAS
                         UNION ALL
                         SELECT CODFIL, CODMUL, FILLOT, SEQLOT, -QTDMOV, -COALESCE(QTDRES, 0) FROM TG_VELHAS) M
                  GROUP BY CODFIL, CODMUL, FILLOT, SEQLOT LOOP
            PERFORM ZV_SLT_MOVIMENTA(r.CODFIL, r.CODMUL, r.FILLOT, r.SEQLOT, r.QTD, r.RES);
        END LOOP;
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
-- (A trigger with transition tables answers one kind of statement: three of them.)
DROP TRIGGER IF EXISTS TG_ZV_MLT_SALDO_I ON ZV_MLT;
DROP TRIGGER IF EXISTS TG_ZV_MLT_SALDO_U ON ZV_MLT;
DROP TRIGGER IF EXISTS TG_ZV_MLT_SALDO_D ON ZV_MLT;
CREATE TRIGGER TG_ZV_MLT_SALDO_I AFTER INSERT ON ZV_MLT REFERENCING NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION ZV_MLT_SALDO();
CREATE TRIGGER TG_ZV_MLT_SALDO_U AFTER UPDATE ON ZV_MLT REFERENCING OLD TABLE AS TG_VELHAS NEW TABLE AS TG_NOVAS
    FOR EACH STATEMENT EXECUTE FUNCTION ZV_MLT_SALDO();
CREATE TRIGGER TG_ZV_MLT_SALDO_D AFTER DELETE ON ZV_MLT REFERENCING OLD TABLE AS TG_VELHAS
    FOR EACH STATEMENT EXECUTE FUNCTION ZV_MLT_SALDO();

-- Balance rows written before their movements were followed: brought to what the movements say.
INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT)
SELECT DISTINCT M.CODFIL, M.CODMUL, M.FILLOT, M.SEQLOT FROM ZV_MLT M
ON CONFLICT (CODFIL, CODMUL, FILLOT, SEQLOT) DO NOTHING;
UPDATE ZV_SLT S
   SET QTDEST = COALESCE((SELECT SUM(M.QTDMOV) FROM ZV_MLT M
                           WHERE M.CODFIL = S.CODFIL AND M.CODMUL = S.CODMUL AND M.FILLOT = S.FILLOT
                             AND M.SEQLOT = S.SEQLOT), 0),
       RESERV = COALESCE((SELECT SUM(COALESCE(M.QTDRES, 0)) FROM ZV_MLT M
                           WHERE M.CODFIL = S.CODFIL AND M.CODMUL = S.CODMUL AND M.FILLOT = S.FILLOT
                             AND M.SEQLOT = S.SEQLOT), 0);
UPDATE ZV_SLT SET SEQUEN = LPAD(NEXTVAL('sqslt')::TEXT, 10, ' ') WHERE SEQUEN IS NULL;

-- A lot's last change and inclusion are the server's time.
CREATE OR REPLACE FUNCTION ZV_LOT_DATAS() RETURNS TRIGGER AS $$
BEGIN
    NEW.ATU_EM := AGORA();
    IF TG_OP = 'INSERT' THEN
        NEW.DATINC := COALESCE(NEW.DATINC, NEW.ATU_EM);
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_LOT_DATAS ON ZV_LOT;
CREATE TRIGGER TG_ZV_LOT_DATAS BEFORE INSERT OR UPDATE ON ZV_LOT FOR EACH ROW EXECUTE FUNCTION ZV_LOT_DATAS();

-- Change log of lots: "Lote incluído", "Lote excluído", or each changed column of the lot
-- (its last-change time left out; nothing when nothing else changed).
CREATE OR REPLACE FUNCTION TG_ZV_LOT_LOG() RETURNS TRIGGER AS $$
DECLARE
    vRow ZV_LOT%ROWTYPE;
    vMsg TEXT;
BEGIN
    vRow := CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    IF TG_OP = 'INSERT' THEN
        vMsg := 'Lote incluído';
    ELSIF TG_OP = 'DELETE' THEN
        vMsg := 'Lote excluído';
    ELSE
        vMsg := ZV_TEXTO_ALTERACAO('UPDATE', to_jsonb(NEW) - 'atu_em', to_jsonb(OLD) - 'atu_em', '');
    END IF;
    IF vMsg <> '' THEN
        INSERT INTO TL_LOT (FILLOT, SEQLOT, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID)
        VALUES (vRow.CODFIL, vRow.SEQUEN, date_trunc('second', clock_timestamp())::timestamp(0),
                ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), vMsg, ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_LOT_LOG ON ZV_LOT;
CREATE TRIGGER TG_ZV_LOT_LOG AFTER INSERT OR UPDATE OR DELETE ON ZV_LOT FOR EACH ROW EXECUTE FUNCTION TG_ZV_LOT_LOG();
