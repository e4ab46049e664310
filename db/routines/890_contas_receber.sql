-- The cash operations of the point of sale (ZV_OPE, made with the POS transactions further on
-- in the schema) name the instalment or the current-account entry they settled or reversed.
ALTER TABLE ZV_OPE ADD COLUMN IF NOT EXISTS FILREC VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQREC VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS NUMPAR VARCHAR(2),
                   ADD COLUMN IF NOT EXISTS SUBPAR VARCHAR(2),
                   ADD COLUMN IF NOT EXISTS DATOPE TIMESTAMP(0),
                   ADD COLUMN IF NOT EXISTS FILCCC VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQCCC VARCHAR(10);
CREATE INDEX IF NOT EXISTS IX_ZV_OPE_REC ON ZV_OPE (FILREC, SEQREC, NUMPAR, SUBPAR);
CREATE INDEX IF NOT EXISTS IX_ZV_OPE_CCC ON ZV_OPE (FILCCC, SEQCCC);

-- One cash operation as OperacaoCaixa lists it.
CREATE OR REPLACE FUNCTION OperacaoCaixaTexto(pNumEcf VARCHAR, pTrnId NUMERIC, pNumOpe NUMERIC, pDatOpe TIMESTAMP,
                                              pVlrOpe NUMERIC) RETURNS VARCHAR AS $$
    SELECT ('ECF ' || TRIM(pNumEcf) || ' Op. ' || pTrnId || '/' || pNumOpe
            || COALESCE(' ' || to_char(pDatOpe, 'DD/MM/YYYY'), '')
            || ' ' || replace(to_char(pVlrOpe, 'FM999999999990.00'), '.', ','))::VARCHAR
$$ LANGUAGE sql IMMUTABLE;

-- The cash operations of the point of sale that settled or reversed an instalment of a sale
-- (origin 'REC'; the branch and sequence of the sale, the instalment and sub-instalment, both
-- NULL for the whole sale) or a current-account entry (origin 'CCC', ZV_OPE.FILCCC/SEQCCC; the
-- instalment arguments are ignored): one text per operation, "ECF <ecf> Op. <transaction>/
-- <operation>", its date and its value, joined by " / " in the order they were made; empty
-- when none. The windows show it as it is. Each origin reads through its own index.
CREATE OR REPLACE FUNCTION OperacaoCaixa(pOrigem VARCHAR, pCodFil VARCHAR, pSequen VARCHAR, pNumPar VARCHAR,
                                         pSubPar VARCHAR) RETURNS VARCHAR AS $$
    SELECT COALESCE(
        (SELECT string_agg(OperacaoCaixaTexto(OPE.NUMECF, OPE.TRN_ID, OPE.NUMOPE, OPE.DATOPE, OPE.VLROPE), ' / '
                           ORDER BY OPE.DATOPE, OPE.TRN_ID, OPE.NUMOPE)
           FROM ZV_OPE OPE
          WHERE UPPER(TRIM(pOrigem)) = 'REC'
            AND OPE.FILREC = pCodFil AND OPE.SEQREC = pSequen
            AND (pNumPar IS NULL OR OPE.NUMPAR = pNumPar)
            AND (pSubPar IS NULL OR OPE.SUBPAR = pSubPar)),
        (SELECT string_agg(OperacaoCaixaTexto(OPE.NUMECF, OPE.TRN_ID, OPE.NUMOPE, OPE.DATOPE, OPE.VLROPE), ' / '
                           ORDER BY OPE.DATOPE, OPE.TRN_ID, OPE.NUMOPE)
           FROM ZV_OPE OPE
          WHERE UPPER(TRIM(pOrigem)) = 'CCC'
            AND OPE.FILCCC = pCodFil AND OPE.SEQCCC = pSequen),
        '')::VARCHAR
$$ LANGUAGE sql STABLE;
