SET client_encoding = 'UTF8';
-- Current-account entries to suspend, release and move: two customers of one name, the
-- fuel station "POSTO SERRA AZUL" of the Matriz (8911) and of the Loja Centro (8912), with
-- entries in every status, billed and not, made at a point of sale (NUMECF), under a contract
-- (CONTRA) or by hand. Operation dates follow the day the demo is loaded.

UPDATE TD_CCC SET DIARET = 0, ASSCCC = 'Fatura de conta corrente',
                  TXTCCC = 'Segue a fatura da sua conta corrente.'
 WHERE CODTAB = 1 AND DIARET IS NULL;
UPDATE TD_CCC SET DIARET = 5 WHERE CODTAB = 2 AND DIARET IS NULL;

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES
    ('001', '  8911', 'POSTO SERRA AZUL', 'MATRIZ', 0),
    ('002', '  8912', 'POSTO SERRA AZUL', 'FILIAL', 0)
ON CONFLICT DO NOTHING;

-- The Matriz's station: type 1 (the billed charges and the invoice entry share the invoice
-- sale's key) and one entry of type 2.
INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT, ATULIM,
                    NUMDOC, COMPLE, PLACAS, NUMECF, CONTRA, FILUSU, CODUSU)
SELECT E.* FROM (VALUES
    ('001', '001', '  8911', 1, -150.00, 50.000, CURRENT_DATE - 20 + TIME '08:30', 'A', NULL, NULL, 'T', 'T',
     'CUPOM 1234', 'DIESEL S10', 'SRA1A11', '001', NULL, '001', '  1'),
    ('001', '001', '  8911', 1, -80.00, 1.000, CURRENT_DATE - 15 + TIME '10:00', 'A', NULL, NULL, 'T', 'T',
     'NOTA 55', 'LAVAGEM', 'SRA1A11', NULL, NULL, '001', '  1'),
    ('001', '001', '  8911', 1, -60.00, 1.000, CURRENT_DATE - 12 + TIME '09:15', 'S', NULL, NULL, 'F', 'F',
     'CT-0001', 'MENSALIDADE', NULL, NULL, 'CT-0001', '001', '  1'),
    ('001', '001', '  8911', 1, 100.00, NULL, CURRENT_DATE - 10 + TIME '14:00', 'P', NULL, NULL, 'F', 'T',
     'DEPOSITO', 'PAGAMENTO ANTECIPADO', NULL, NULL, NULL, '001', '  1'),
    ('001', '001', '  8911', 1, -200.00, 40.000, CURRENT_DATE - 40 + TIME '07:45', 'A', '001', '    891100', 'T', 'T',
     'CUPOM 1101', 'GASOLINA', 'SRA2B22', '001', NULL, '001', '  1'),
    ('001', '001', '  8911', 1, -90.00, 1.000, CURRENT_DATE - 38 + TIME '16:20', 'P', '001', '    891100', 'T', 'T',
     'CUPOM 1102', 'TROCA DE OLEO', 'SRA2B22', '001', NULL, '001', '  1'),
    ('001', '001', '  8911', 1, 290.00, NULL, CURRENT_DATE - 30 + TIME '18:00', 'F', '001', '    891100', 'T', 'T',
     'FATURA 891100', NULL, NULL, '000', NULL, '001', '  1'),
    ('001', '001', '  8911', 2, -35.00, 7.000, CURRENT_DATE - 5 + TIME '11:10', 'A', NULL, NULL, 'T', 'T',
     'CUPOM 1240', 'ARLA 32', 'SRA1A11', '001', NULL, '001', '  1'),
    -- The Loja Centro's station.
    ('002', '002', '  8912', 2, -45.50, 9.100, CURRENT_DATE - 8 + TIME '12:30', 'A', NULL, NULL, 'T', 'T',
     'CUPOM 2201', 'DIESEL S500', 'SRA3C33', '002', NULL, '001', '  1'),
    ('002', '002', '  8912', 1, -30.00, 1.000, CURRENT_DATE - 6 + TIME '15:40', 'S', NULL, NULL, 'T', 'F',
     'NOTA 77', 'ESTACIONAMENTO', NULL, NULL, NULL, '001', '  1')
) AS E(CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT, ATULIM, NUMDOC, COMPLE,
       PLACAS, NUMECF, CONTRA, FILUSU, CODUSU)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CCC C WHERE C.CODCLI IN ('  8911', '  8912'));
