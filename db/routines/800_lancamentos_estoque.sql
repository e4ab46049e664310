-- Stock entries (ZV_LAN): the key given on insert and the posting of every entry.

-- SEQUEN from SQLAN, right-aligned to 10 like every sequence the program writes.
DROP TRIGGER IF EXISTS TG_ZV_LAN_SEQUENCIA ON ZV_LAN;
CREATE TRIGGER TG_ZV_LAN_SEQUENCIA BEFORE INSERT ON ZV_LAN FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQLAN');

-- A movement of stock, the one posting of every document that moves it (stock entries,
-- purchases): the balance row of the branch, grade item and sub-stock (created when missing)
-- moves by pQtd; the day's movement summary (TR_MOV) takes it in the column of its kind
-- ('C' purchases, QTDCOM; 'O' other movements, QTDOUT), a new day starting from the balance
-- the item had before it, and the summaries of later days move their opening balance. A
-- negative quantity takes a movement back.
CREATE OR REPLACE FUNCTION ZV_MOVIMENTA_ESTOQUE(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                                pCodTam NUMERIC, pCodMul NUMERIC, pData TIMESTAMP, pQtd NUMERIC,
                                                pTipo CHAR) RETURNS VOID AS $$
DECLARE
    vDia TIMESTAMP(0) := date_trunc('day', pData);
    vAnterior NUMERIC;
BEGIN
    INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)
    VALUES (pCodFil, pFilMat, pCodMat, pCodCor, pCodTam, pCodMul, 0, 0)
    ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO NOTHING;
    -- The balance is locked before the day's summary: every posting of an item takes its rows
    -- in the same order, so two of them wait for each other instead of deadlocking.
    PERFORM 1 FROM ZV_SAL
     WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
       AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul
       FOR NO KEY UPDATE;

    IF NOT EXISTS (SELECT 1 FROM TR_MOV
                    WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
                      AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul AND DATMOV = vDia) THEN
        SELECT COALESCE(SALANT,0) - COALESCE(QTDVEN,0) + COALESCE(QTDCOM,0) + COALESCE(QTDOUT,0) - COALESCE(VENFIS,0)
          INTO vAnterior
          FROM TR_MOV
         WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
           AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul AND DATMOV < vDia
         ORDER BY DATMOV DESC LIMIT 1;
        IF vAnterior IS NULL THEN
            -- No earlier summary: the current balance less what later summaries moved.
            SELECT COALESCE(SAL.QTDEST, 0)
                   - COALESCE((SELECT SUM(COALESCE(M.QTDCOM,0) + COALESCE(M.QTDOUT,0) - COALESCE(M.QTDVEN,0) - COALESCE(M.VENFIS,0))
                                 FROM TR_MOV M
                                WHERE M.CODFIL = pCodFil AND M.FILMAT = pFilMat AND M.CODMAT = pCodMat
                                  AND M.CODCOR = pCodCor AND M.CODTAM = pCodTam AND M.CODMUL = pCodMul
                                  AND M.DATMOV > vDia), 0)
              INTO vAnterior
              FROM ZV_SAL SAL
             WHERE SAL.CODFIL = pCodFil AND SAL.FILMAT = pFilMat AND SAL.CODMAT = pCodMat
               AND SAL.CODCOR = pCodCor AND SAL.CODTAM = pCodTam AND SAL.CODMUL = pCodMul;
        END IF;
        INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS)
        VALUES (pCodFil, pFilMat, pCodMat, pCodCor, pCodTam, pCodMul, vDia, COALESCE(vAnterior, 0), 0, 0, 0, 0)
        -- Another session may have opened the day's row meanwhile: the update below moves that one.
        ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV) DO NOTHING;
    END IF;
    IF pTipo = 'C' THEN
        UPDATE TR_MOV SET QTDCOM = COALESCE(QTDCOM, 0) + pQtd
         WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
           AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul AND DATMOV = vDia;
    ELSE
        UPDATE TR_MOV SET QTDOUT = COALESCE(QTDOUT, 0) + pQtd
         WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
           AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul AND DATMOV = vDia;
    END IF;
    UPDATE TR_MOV SET SALANT = COALESCE(SALANT, 0) + pQtd
     WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
       AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul AND DATMOV > vDia;

    UPDATE ZV_SAL SET QTDEST = COALESCE(QTDEST, 0) + pQtd
     WHERE CODFIL = pCodFil AND FILMAT = pFilMat AND CODMAT = pCodMat
       AND CODCOR = pCodCor AND CODTAM = pCodTam AND CODMUL = pCodMul;
END
$$ LANGUAGE plpgsql;

-- Posting of an entry: a movement of stock of the "other movements" kind; an entry with a
-- lot is a lot movement too.
CREATE OR REPLACE FUNCTION ZV_LAN_POSTAGEM() RETURNS TRIGGER AS $$
BEGIN
    PERFORM ZV_MOVIMENTA_ESTOQUE(NEW.CODFIL, NEW.FILMAT, NEW.CODMAT, NEW.CODCOR, NEW.CODTAM, NEW.CODMUL, NEW.DATMOV,
                                 NEW.QTDMOV, 'O');
    IF NULLIF(TRIM(NEW.FILLOT), '') IS NOT NULL AND NULLIF(TRIM(NEW.SEQLOT), '') IS NOT NULL THEN
        INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV)
        VALUES (NEW.CODFIL, NEW.FILLOT, NEW.SEQLOT, NEW.CODMUL, NEW.DATMOV, NEW.QTDMOV);
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_LAN_POSTAGEM ON ZV_LAN;
CREATE TRIGGER TG_ZV_LAN_POSTAGEM AFTER INSERT ON ZV_LAN FOR EACH ROW EXECUTE FUNCTION ZV_LAN_POSTAGEM();
