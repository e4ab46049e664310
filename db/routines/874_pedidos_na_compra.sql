-- The sales order's special-order state brought up to date with its links: the quantity of
-- each item linked to purchase-order items. Item 0 (what the purchase register passes)
-- means every item of the sales order.
CREATE OR REPLACE FUNCTION PROCESSA_ENCOMENDA(pCodFil VARCHAR, pFilPed VARCHAR, pTipPed VARCHAR, pNumPed VARCHAR,
                                              pNumIte NUMERIC) RETURNS VOID AS $$
BEGIN
    UPDATE ZV_IOR IOR
       SET QTDVIN = COALESCE((SELECT SUM(ENC.QTDENC) FROM ZV_IVEXIPE ENC
                               WHERE ENC.FILPED = IOR.CODFIL AND ENC.TIPPED = IOR.TIPPED
                                 AND ENC.NUMPED = IOR.NUMPED AND ENC.NUMITE = IOR.NUMITE
                                 AND ENC.FLGEST = 'E'), 0)
     WHERE IOR.CODFIL = pFilPed AND IOR.TIPPED = pTipPed AND IOR.NUMPED = pNumPed
       AND (COALESCE(pNumIte, 0) = 0 OR IOR.NUMITE = pNumIte);
END
$$ LANGUAGE plpgsql VOLATILE;

-- Special-order links are numbered by the one sequence every filler of ZV_IVEXIPE uses
-- (the column's default), also when the program asks PROXIMOCODIGO for them.
CREATE OR REPLACE FUNCTION PROXIMOCODIGO(pTabela VARCHAR, pChave VARCHAR) RETURNS NUMERIC AS $$
    SELECT CASE WHEN upper(pTabela) = 'ZV_IVEXIPE' THEN nextval('sqivexipe')
                -- The program's own cash transactions: a number never handed out twice, even
                -- when the transaction that drew it was rolled back (a reversal's trial).
                WHEN upper(pTabela) = 'ZV_OPE' THEN nextval('sqope_trn')
                -- Financial entries: the program's keys and the ones the database gives to
                -- rows inserted without a key (TG_ZV_FIN_SEQUEN) come from one sequence.
                WHEN upper(pTabela) = 'ZV_FIN' THEN nextval('sqfin')
                -- Current-account entries and purchase registers likewise: their triggers
                -- draw from these sequences for rows inserted without a key.
                WHEN upper(pTabela) = 'ZV_CCC' THEN nextval('sqccc')
                WHEN upper(pTabela) = 'ZV_COM' THEN nextval('sqcom')
                -- Payment documents: the loose cheque asks for its key, while the payment
                -- window and the change cheques take theirs from SQDOP through the trigger.
                WHEN upper(pTabela) = 'ZV_DOP' THEN nextval('sqdop')
                ELSE PROXIMOCODIGO(pTabela, pChave, ' ') END
$$ LANGUAGE sql VOLATILE;
