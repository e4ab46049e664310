-- Stock of the purchases. A purchase item that moves stock posts, as it is written, its
-- quantity into the balance of the purchase's branch and the item's sub-stock, the day's
-- movement summary (as bought quantity, QTDCOM, pointing to the day's last purchase item) and
-- the lot movements of its lots, and its entry into the average-cost ledger (TR_CUSMED). Its
-- posting follows the item: a changed quantity, lot or entry date moves the difference, a
-- deleted item takes it back. The purchase's cancellation (FLGEST 'D') takes back the posting
-- of every item and its reactivation posts it again. All of it runs in the transaction that
-- writes the purchase.

-- Whether a purchase item moves stock: a product item (its grade item given) marked for
-- stock (LANEST 'S'), not cancelled, with a quantity, of a purchase that exists and is not
-- cancelled (pSituacao: the purchase's FLGEST, null when there is no purchase).
CREATE OR REPLACE FUNCTION ZV_ICO_MOVEESTOQUE(pItem ZV_ICO, pSituacao VARCHAR) RETURNS BOOLEAN AS $$
    SELECT pSituacao IS NOT NULL AND pSituacao <> 'D' AND COALESCE(pItem.LANEST, 'N') = 'S'
       AND COALESCE(pItem.SITMOV, 'N') <> 'C' AND pItem.FILMAT IS NOT NULL AND pItem.CODMAT IS NOT NULL
       AND pItem.CODCOR IS NOT NULL AND pItem.CODTAM IS NOT NULL AND COALESCE(pItem.QTDMOV, 0) <> 0
$$ LANGUAGE sql IMMUTABLE;

-- The movement summary of a day points to the last purchase item that moved stock into that
-- branch, grade item and sub-stock on that day (to none when no item did).
-- (PL/pgSQL, whose plan is kept for the session: a SQL function is planned again at every call
-- of a trigger.)
CREATE OR REPLACE FUNCTION ZV_TRMOV_ITEMCOMPRA(pCodFil VARCHAR, pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC,
                                               pCodTam NUMERIC, pCodMul NUMERIC, pData TIMESTAMP) RETURNS VOID AS $$
BEGIN
    UPDATE TR_MOV MOV
       SET (FILICO, SEQICO, NUMICO) =
           (SELECT ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE
              FROM ZV_ICO ICO INNER JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
             WHERE ICO.FILMAT = pFilMat AND ICO.CODMAT = pCodMat AND ICO.CODCOR = pCodCor AND ICO.CODTAM = pCodTam
               AND ICO.CODFIL = pCodFil AND COALESCE(ICO.CODMUL, 0) = pCodMul
               AND date_trunc('day', COALESCE(ICO.COM_DATOPE, COM.DATOPE)) = date_trunc('day', pData)
               AND ZV_ICO_MOVEESTOQUE(ICO, COALESCE(COM.FLGEST, 'A'))
             ORDER BY COALESCE(ICO.COM_DATOPE, COM.DATOPE) DESC, ICO.SEQUEN DESC, ICO.NUMITE DESC
             LIMIT 1)
     WHERE MOV.CODFIL = pCodFil AND MOV.FILMAT = pFilMat AND MOV.CODMAT = pCodMat AND MOV.CODCOR = pCodCor
       AND MOV.CODTAM = pCodTam AND MOV.CODMUL = pCodMul AND MOV.DATMOV = date_trunc('day', pData);
END
$$ LANGUAGE plpgsql;

-- Posts (pSinal 1) or takes back (pSinal -1) the stock of a purchase item as its purchase
-- (situation pSituacao, entry date pEntrada) has it: nothing for an item that does not move
-- stock; otherwise its quantity on its entry day (the item's COM_DATOPE, else the purchase's
-- DATOPE) and the lot movements, of the item's own lot or else of the lots of its units
-- (ZV_ICOXLOT).
CREATE OR REPLACE FUNCTION ZV_ICO_POSTAESTOQUE(pItem ZV_ICO, pSituacao VARCHAR, pEntrada TIMESTAMP, pSinal NUMERIC)
RETURNS VOID AS $$
DECLARE
    vData TIMESTAMP(0) := COALESCE(pItem.COM_DATOPE, pEntrada, AGORA());
    vMul NUMERIC := COALESCE(pItem.CODMUL, 0);
BEGIN
    IF NOT ZV_ICO_MOVEESTOQUE(pItem, pSituacao) THEN
        RETURN;
    END IF;
    PERFORM ZV_MOVIMENTA_ESTOQUE(pItem.CODFIL, pItem.FILMAT, pItem.CODMAT, pItem.CODCOR, pItem.CODTAM, vMul, vData,
                                 pSinal * pItem.QTDMOV, 'C');
    IF NULLIF(TRIM(pItem.FILLOT), '') IS NOT NULL AND NULLIF(TRIM(pItem.SEQLOT), '') IS NOT NULL THEN
        INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV)
        VALUES (pItem.CODFIL, pItem.FILLOT, pItem.SEQLOT, vMul, vData, pSinal * pItem.QTDMOV);
    ELSE
        INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV)
        SELECT pItem.CODFIL, IXL.FILLOT, IXL.SEQLOT, vMul, vData, pSinal * IXL.QTDMOV
          FROM ZV_ICOXLOT IXL
         WHERE IXL.FILICO = pItem.CODFIL AND IXL.SEQICO = pItem.SEQUEN AND IXL.ITEICO = pItem.NUMITE
           AND COALESCE(IXL.QTDMOV, 0) <> 0;
    END IF;
    PERFORM ZV_TRMOV_ITEMCOMPRA(pItem.CODFIL, pItem.FILMAT, pItem.CODMAT, pItem.CODCOR, pItem.CODTAM, vMul, vData);
END
$$ LANGUAGE plpgsql;

-- The average-cost entries of a purchase (of its item pNumIte when given), written again:
-- one entry (TIPMOV 'E') per item that moves stock, on the item's entry date, under the
-- CFOP's description and the note's number, valued at the item's cost with the recoverable
-- taxes (GER_CUSTO) and without them (FIS_CUSTO). The cost is the one the replacement cost
-- takes by default, for the whole quantity: the net value, the item's shares (by its value
-- with IPI) of the purchase's discount, expenses, freight and other charges, the ST of the ST
-- situations, the retained ST and the IPI; the ICMS credit (outside the ST situations), PIS
-- and COFINS are the recoverable taxes, which a branch of the Simples Nacional does not take.
-- (The item is picked by a range on NUMITE rather than "pNumIte IS NULL OR NUMITE = pNumIte":
-- the cached plan of the one-item call then reads that item alone, not every item of the
-- purchase.)
CREATE OR REPLACE FUNCTION ZV_COMPRA_CUSTOMEDIO(pCodFil VARCHAR, pSequen VARCHAR, pNumIte NUMERIC) RETURNS VOID AS $$
BEGIN
    IF pNumIte IS NULL THEN
        DELETE FROM TR_CUSMED WHERE FILICO = pCodFil AND SEQICO = pSequen;
    ELSE
        DELETE FROM TR_CUSMED WHERE FILICO = pCodFil AND SEQICO = pSequen AND NUMICO = pNumIte;
    END IF;
    INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, CODSER, QTDMOV,
                           VLRMOV, GER_CUSTO, FIS_CUSTO, FILICO, SEQICO, NUMICO)
    SELECT ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, COALESCE(ICO.COM_DATOPE, COM.DATOPE, AGORA()),
           'E', LEFT(COALESCE(NULLIF(TRIM(CFO.DESCFO), ''), 'COMPRA'), 40), LEFT('NF ' || TRIM(COM.NUMNOT), 30),
           COM.CODSER, ICO.QTDMOV, ICO.VLRMOV, round(V.CUSTO, 4), round(V.CUSTO - V.CREDITO, 4),
           ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE
      FROM ZV_ICO ICO
     INNER JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
      LEFT JOIN TD_FIL FIL ON FIL.CODFIL = ICO.CODFIL
      LEFT JOIN TD_CFO CFO ON CFO.CODTAB = COALESCE(ICO.CODCFO, COM.CODCFO)
     CROSS JOIN LATERAL (
           SELECT COALESCE(ICO.VLRMOV, 0) * (1 + COALESCE(ICO.IPIITE, 0) / 100) / NVLZ(COM.VLRTOT, 1) AS PESO,
                  TRIM(COALESCE(ICO.CODCSTDIF, '')) IN ('10', '201', '202', '30', '203', '60', '500', '70') AS ST) P
     CROSS JOIN LATERAL (
           SELECT COALESCE(ICO.VLRMOV, 0)
                  + (COALESCE(COM.DESCON, 0) + COALESCE(COM.OUTDES, 0) + COALESCE(COM.DESPAR, 0)
                     + COALESCE(COM.VLRFRE, 0) + COALESCE(COM.OUTTAX, 0)) * P.PESO
                  + CASE WHEN P.ST THEN COALESCE(ICO.VLR_STDIF, 0) ELSE 0 END
                  + COALESCE(ICO.ICO_VLRRET, 0)
                  + COALESCE(ICO.VLRMOV, 0) * COALESCE(ICO.IPIITE, 0) / 100 AS CUSTO,
                  CASE WHEN COALESCE(FIL.REGTRI, ' ') = 'S' THEN 0
                       ELSE CASE WHEN P.ST THEN 0 ELSE COALESCE(ICO.VLRICMDIF, 0) END
                            + COALESCE(ICO.VLRPIS, 0) + COALESCE(ICO.VLRCOF, 0) END AS CREDITO) V
     WHERE ICO.CODFIL = pCodFil AND ICO.SEQUEN = pSequen
       AND ICO.NUMITE BETWEEN COALESCE(pNumIte, -1e30) AND COALESCE(pNumIte, 1e30)
       AND ZV_ICO_MOVEESTOQUE(ICO, COALESCE(COM.FLGEST, 'A'));
END
$$ LANGUAGE plpgsql;

-- A purchase item written: the posting of its old row is taken back and the new one posted
-- when anything of its stock changed; its average-cost entry is written again when anything
-- it reads of the item changed, or the item is written again unchanged (a replacement cost
-- written on the items leaves it alone).
CREATE OR REPLACE FUNCTION ZV_ICO_ESTOQUE() RETURNS TRIGGER AS $$
DECLARE
    vSituacaoAntes VARCHAR;
    vEntradaAntes TIMESTAMP;
    vSituacao VARCHAR;
    vEntrada TIMESTAMP;
    vMudou BOOLEAN := TRUE;
    vCusto BOOLEAN := TRUE;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        SELECT COALESCE(FLGEST, 'A'), DATOPE INTO vSituacaoAntes, vEntradaAntes
          FROM ZV_COM WHERE CODFIL = OLD.CODFIL AND SEQUEN = OLD.SEQUEN;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        SELECT COALESCE(FLGEST, 'A'), DATOPE INTO vSituacao, vEntrada
          FROM ZV_COM WHERE CODFIL = NEW.CODFIL AND SEQUEN = NEW.SEQUEN;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        vMudou := (OLD.CODFIL, OLD.SEQUEN, OLD.NUMITE, OLD.FILMAT, OLD.CODMAT, OLD.CODCOR, OLD.CODTAM, OLD.CODMUL,
                   OLD.COM_DATOPE, OLD.QTDMOV, OLD.LANEST, OLD.SITMOV, OLD.FILLOT, OLD.SEQLOT)
                  IS DISTINCT FROM
                  (NEW.CODFIL, NEW.SEQUEN, NEW.NUMITE, NEW.FILMAT, NEW.CODMAT, NEW.CODCOR, NEW.CODTAM, NEW.CODMUL,
                   NEW.COM_DATOPE, NEW.QTDMOV, NEW.LANEST, NEW.SITMOV, NEW.FILLOT, NEW.SEQLOT);
        vCusto := vMudou
                  OR (OLD.VLRMOV, OLD.IPIITE, OLD.CODCSTDIF, OLD.VLR_STDIF, OLD.ICO_VLRRET, OLD.VLRICMDIF, OLD.VLRPIS,
                      OLD.VLRCOF, OLD.CODCFO)
                     IS DISTINCT FROM
                     (NEW.VLRMOV, NEW.IPIITE, NEW.CODCSTDIF, NEW.VLR_STDIF, NEW.ICO_VLRRET, NEW.VLRICMDIF, NEW.VLRPIS,
                      NEW.VLRCOF, NEW.CODCFO)
                  -- an item written again as it was (after its branch's regime changed, say)
                  OR ROW(OLD.*) IS NOT DISTINCT FROM ROW(NEW.*);
    END IF;
    IF vMudou AND TG_OP <> 'INSERT' THEN
        PERFORM ZV_ICO_POSTAESTOQUE(OLD, vSituacaoAntes, vEntradaAntes, -1);
    END IF;
    IF vMudou AND TG_OP <> 'DELETE' THEN
        PERFORM ZV_ICO_POSTAESTOQUE(NEW, vSituacao, vEntrada, 1);
    END IF;
    IF TG_OP <> 'INSERT' AND vCusto THEN
        DELETE FROM TR_CUSMED WHERE FILICO = OLD.CODFIL AND SEQICO = OLD.SEQUEN AND NUMICO = OLD.NUMITE;
    END IF;
    IF TG_OP <> 'DELETE' AND vCusto THEN
        PERFORM ZV_COMPRA_CUSTOMEDIO(NEW.CODFIL, NEW.SEQUEN, NEW.NUMITE);
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ICO_ESTOQUE ON ZV_ICO;
CREATE TRIGGER TG_ZV_ICO_ESTOQUE AFTER INSERT OR UPDATE OR DELETE ON ZV_ICO
    FOR EACH ROW EXECUTE FUNCTION ZV_ICO_ESTOQUE();

-- A lot of an item's units (ZV_ICOXLOT) written: its lot movement follows it, for an item
-- that moves stock and has no lot of its own.
CREATE OR REPLACE FUNCTION ZV_ICOXLOT_POSTAESTOQUE(pFilIco VARCHAR, pSeqIco VARCHAR, pIteIco NUMERIC, pFilLot VARCHAR,
                                                   pSeqLot VARCHAR, pQtd NUMERIC) RETURNS VOID AS $$
    INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV)
    SELECT ICO.CODFIL, pFilLot, pSeqLot, COALESCE(ICO.CODMUL, 0), COALESCE(ICO.COM_DATOPE, COM.DATOPE, AGORA()), pQtd
      FROM ZV_ICO ICO INNER JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
     WHERE ICO.CODFIL = pFilIco AND ICO.SEQUEN = pSeqIco AND ICO.NUMITE = pIteIco AND COALESCE(pQtd, 0) <> 0
       AND ZV_ICO_MOVEESTOQUE(ICO, COALESCE(COM.FLGEST, 'A'))
       AND (NULLIF(TRIM(ICO.FILLOT), '') IS NULL OR NULLIF(TRIM(ICO.SEQLOT), '') IS NULL)
$$ LANGUAGE sql;

CREATE OR REPLACE FUNCTION ZV_ICOXLOT_ESTOQUE() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF (OLD.FILICO, OLD.SEQICO, OLD.ITEICO, OLD.FILLOT, OLD.SEQLOT, OLD.QTDMOV)
           IS NOT DISTINCT FROM (NEW.FILICO, NEW.SEQICO, NEW.ITEICO, NEW.FILLOT, NEW.SEQLOT, NEW.QTDMOV) THEN
            RETURN NULL;
        END IF;
    END IF;
    IF TG_OP <> 'INSERT' THEN
        PERFORM ZV_ICOXLOT_POSTAESTOQUE(OLD.FILICO, OLD.SEQICO, OLD.ITEICO, OLD.FILLOT, OLD.SEQLOT, -OLD.QTDMOV);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        PERFORM ZV_ICOXLOT_POSTAESTOQUE(NEW.FILICO, NEW.SEQICO, NEW.ITEICO, NEW.FILLOT, NEW.SEQLOT, NEW.QTDMOV);
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ICOXLOT_ESTOQUE ON ZV_ICOXLOT;
CREATE TRIGGER TG_ZV_ICOXLOT_ESTOQUE AFTER INSERT OR UPDATE OR DELETE ON ZV_ICOXLOT
    FOR EACH ROW EXECUTE FUNCTION ZV_ICOXLOT_ESTOQUE();

-- A purchase written: when its cancellation or its entry date changed (or it was inserted
-- or deleted), the posting of each of its items as it was is taken back and posted as it is
-- now; its average-cost entries are written again when anything they read changed.
CREATE OR REPLACE FUNCTION ZV_COM_ESTOQUE() RETURNS TRIGGER AS $$
DECLARE
    vItem ZV_ICO;
    vAntes ZV_COM;
    vAgora ZV_COM;
    vRefazPostagem BOOLEAN := TG_OP <> 'UPDATE';
    vCusto BOOLEAN := TG_OP <> 'UPDATE';
BEGIN
    IF TG_OP <> 'INSERT' THEN
        vAntes := OLD;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        vAgora := NEW;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        vRefazPostagem := (COALESCE(OLD.FLGEST, 'A') = 'D') IS DISTINCT FROM (COALESCE(NEW.FLGEST, 'A') = 'D')
                    OR OLD.DATOPE IS DISTINCT FROM NEW.DATOPE;
        vCusto := (OLD.FLGEST, OLD.DATOPE, OLD.NUMNOT, OLD.CODSER, OLD.CODCFO, OLD.VLRTOT, OLD.DESCON, OLD.OUTDES,
                   OLD.DESPAR, OLD.VLRFRE, OLD.OUTTAX)
                  IS DISTINCT FROM
                  (NEW.FLGEST, NEW.DATOPE, NEW.NUMNOT, NEW.CODSER, NEW.CODCFO, NEW.VLRTOT, NEW.DESCON, NEW.OUTDES,
                   NEW.DESPAR, NEW.VLRFRE, NEW.OUTTAX);
    END IF;
    IF vRefazPostagem THEN
        FOR vItem IN SELECT * FROM ZV_ICO
                      WHERE CODFIL = COALESCE(vAgora.CODFIL, vAntes.CODFIL) AND SEQUEN = COALESCE(vAgora.SEQUEN, vAntes.SEQUEN)
                      ORDER BY NUMITE LOOP
            IF TG_OP <> 'INSERT' THEN
                PERFORM ZV_ICO_POSTAESTOQUE(vItem, COALESCE(vAntes.FLGEST, 'A'), vAntes.DATOPE, -1);
            END IF;
            IF TG_OP <> 'DELETE' THEN
                PERFORM ZV_ICO_POSTAESTOQUE(vItem, COALESCE(vAgora.FLGEST, 'A'), vAgora.DATOPE, 1);
            END IF;
        END LOOP;
    END IF;
    IF TG_OP = 'DELETE' THEN
        DELETE FROM TR_CUSMED WHERE FILICO = vAntes.CODFIL AND SEQICO = vAntes.SEQUEN;
    ELSIF vCusto THEN
        PERFORM ZV_COMPRA_CUSTOMEDIO(vAgora.CODFIL, vAgora.SEQUEN, NULL);
    END IF;
    RETURN NULL;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_COM_ESTOQUE ON ZV_COM;
CREATE TRIGGER TG_ZV_COM_ESTOQUE AFTER INSERT OR UPDATE OR DELETE ON ZV_COM
    FOR EACH ROW EXECUTE FUNCTION ZV_COM_ESTOQUE();
