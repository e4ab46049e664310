-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- The treasury of every branch, the change-cheque account of the active ones and the
-- transfer account of the financial entries.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES
    ('001', '    914001', 'N', 'Tesouraria Matriz', 'O'),
    ('002', '    914002', 'N', 'Tesouraria Loja Centro', 'O'),
    ('003', '    914003', 'N', 'Tesouraria Depósito Antigo', 'O'),
    ('001', '    914004', 'N', 'Cheque-troco', 'O'),
    ('001', '    914010', 'M', 'Transferências entre contas', 'O')
ON CONFLICT DO NOTHING;
UPDATE TD_FIL SET TESFIL = CODFIL, TESSEQ = CASE CODFIL WHEN '001' THEN '    914001' WHEN '002' THEN '    914002' ELSE '    914003' END,
                  TESTIP = 'N'
 WHERE TESFIL IS NULL AND CODFIL IN ('001', '002', '003');
UPDATE TD_FIL SET FIL_CT = '001', SEQ_CT = '    914004', TIP_CT = 'N' WHERE FIL_CT IS NULL AND CODFIL IN ('001', '002', '003');
UPDATE ZV_CFG SET FILCTA_TRN = '001', SEQCTA_TRN = '    914010', TIPCTA_TRN = 'M' WHERE FILCTA_TRN IS NULL;
