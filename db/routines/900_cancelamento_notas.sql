-- The database's own objection to cancelling a sales note (branch, fiscal printer, series,
-- number and the CRO that tells apart notes sharing a number): NULL when it does not object,
-- else the text the back office shows. It objects when a return note still stands against
-- the sale's items, and when a current-account invoice that is not cancelled billed the sale
-- (the invoice must be cancelled first). A NULL CRO takes every note of the number, and any
-- of them objecting is the objection.
CREATE OR REPLACE FUNCTION PermiteCancelamento(pCodfil VARCHAR, pNumecf VARCHAR, pCodser VARCHAR, pNumnot VARCHAR,
                                               pCntRo INTEGER)
RETURNS VARCHAR AS $$
DECLARE
    vVenda RECORD;
    vFatura VARCHAR(40);
BEGIN
    FOR vVenda IN
        SELECT VEN.SEQUEN, VEN.SEQFAT
          FROM ZV_VEN VEN
         WHERE VEN.CODFIL = pCodfil AND VEN.NUMECF = pNumecf AND VEN.CODSER = pCodser AND VEN.NUMNOT = pNumnot
           AND (pCntRo IS NULL OR COALESCE(VEN.CNT_RO, 0) = pCntRo)
         ORDER BY VEN.SEQUEN
    LOOP
        IF EXISTS (SELECT 1 FROM ZV_IVE DEV
                     JOIN ZV_VEN NDV ON NDV.CODFIL = DEV.CODFIL AND NDV.SEQUEN = DEV.SEQUEN
                    WHERE DEV.FILORI = pCodfil AND DEV.NUMORI = vVenda.SEQUEN AND DEV.QTDMOV < 0
                      AND COALESCE(DEV.SITMOV, 'A') <> 'C' AND COALESCE(NDV.FLGEST, 'A') <> 'C') THEN
            RETURN 'Esta venda possui devolução. Cancele a nota de devolução antes de cancelar a venda.';
        END IF;
        IF vVenda.SEQFAT IS NOT NULL THEN
            vFatura := NULL;
            SELECT FAT.CODSER || '/' || TRIM(FAT.NUMNOT) INTO vFatura
              FROM ZV_VEN FAT
             WHERE FAT.CODFIL = pCodfil AND FAT.SEQUEN = vVenda.SEQFAT AND COALESCE(FAT.FLGEST, 'A') <> 'C';
            IF vFatura IS NOT NULL THEN
                RETURN 'Esta venda foi faturada na nota de conta corrente ' || vFatura
                       || '. Cancele a fatura antes de cancelar a venda.';
            END IF;
        END IF;
    END LOOP;
    RETURN NULL;
END;
$$ LANGUAGE plpgsql STABLE;

-- Without the CRO (the point-of-sale programs' call): every note of the number.
CREATE OR REPLACE FUNCTION PermiteCancelamento(pCodfil VARCHAR, pNumecf VARCHAR, pCodser VARCHAR, pNumnot VARCHAR)
RETURNS VARCHAR AS $$
BEGIN
    RETURN PermiteCancelamento(pCodfil, pNumecf, pCodser, pNumnot, NULL::INTEGER);
END;
$$ LANGUAGE plpgsql STABLE;
