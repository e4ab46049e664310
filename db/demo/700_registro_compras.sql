-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Purchases of the demo company. Suppliers: 001/   401 (normal), 001/   701 (in the
-- Simples Nacional), 001/   702 (a natural person), 001/   703 (deactivated) and the
-- employee 001/     1 (the partner of the user 001/1: purchases for him are refused).
-- The branch partner rows "     0": 002 belongs to the company of 001, 003 to another one.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIMPLE, SIGNAT, ATUCUS) VALUES
    ('001', '   701', 'FORNECEDOR SIMPLES LTDA', 'SIMPLES', '27865757000102', 'T', 0, 'T'),
    ('001', '   702', 'MANOEL LAVRADOR', 'LAVRADOR', '28625587887', 'F', 0, 'F'),
    ('001', '   703', 'FORNECEDOR ANTIGO', 'ANTIGO', '60701190000104', 'F', -2, 'T'),
    ('003', '     0', 'DEPOSITO ANTIGO LTDA', 'DEPOSITO', '73452196000129', 'F', 0, 'T');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES
    ('001', '   701', 'F'), ('001', '   702', 'F'), ('001', '   703', 'F'), ('001', '     1', 'F'),
    ('001', '     0', 'F'), ('002', '     0', 'F'), ('003', '     0', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR)
SELECT '001', '   401', 'F' WHERE NOT EXISTS (SELECT 1 FROM ZV_REL WHERE FILPAR = '001' AND CODPAR = '   401' AND TIPPAR = 'F');
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, TIPEND, ENDERE, NUMERO, NOMCID, SIGEST, SIGNAT) VALUES
    ('001', '   701', '001', 1, '27865757000102', 2, 'RUA DAS FLORES', '10', 'CURITIBA', 'PR', 0),
    ('001', '   701', '001', 2, '27865757000285', 4, 'AV. BRASIL', '2000', 'LONDRINA', 'PR', 0),
    ('001', '   701', '001', 3, '27865757000366', 5, 'RUA VELHA', '1', 'MARINGA', 'PR', -2),
    ('001', '   702', '001', 1, '28625587887', 1, 'SITIO BOA VISTA', 'S/N', 'CAMPINAS', 'SP', 0),
    ('003', '     0', '003', 1, '73452196000129', 2, 'RUA DO DEPOSITO', '5', 'CURITIBA', 'PR', 0);

-- Accounts of purchases: merchandise for resale (the default) applies 60% to the
-- administrative and 40% to the commercial cost centre and all to the shop; consumables
-- carry defaults that add up to more than 100% and are not applied.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES
    ('001', '        10', 'G', 'Mercadorias para revenda', 'O'),
    ('001', '        11', 'G', 'Material de consumo', 'O');
INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('TIPCTA_MER_REV', '001', '        10', 'G');
INSERT INTO ZV_CTAXDCUS (FILCTA, SEQCTA, TIPCTA, CODCUS, RATEIO) VALUES
    ('001', '        10', 'G', '1', 60), ('001', '        10', 'G', '2', 40),
    ('001', '        11', 'G', '1', 60), ('001', '        11', 'G', '2', 40.01);
INSERT INTO ZV_CTAXDCTR (FILCTA, SEQCTA, TIPCTA, CODCTR, RATEIO) VALUES ('001', '        10', 'G', 1, 100), ('001', '        11', 'G', 2, 100);

UPDATE TD_CFO SET CODCFO = '5102' WHERE CODTAB = 1;
UPDATE TD_CFO SET CODCFO = '1102' WHERE CODTAB = 2;

-- A stored purchase of the supplier 001/   401: note 1/7001 of two shirts, one instalment.
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, DATCMP, DATOPE,
                    VLRLIQ, CODMOE, QTDTOT, VLRTOT, VLRNOT, ATUCUS, CODCFO, FILCTA, SEQCTA, TIPCTA, UFNOTA, ESPDOC,
                    FINNFE, FILUSU, CODUSU, OBSERV, RATEIO_FRETE, TIPFRE, ATU_EM)
VALUES ('001', '    700001', '001', '   401', '1', NULL, '     7001', 'C', 'F', 'A', '2026-11-20', '2026-11-21',
        150.00, 1, 2, 150.00, 150.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE',
        '1', '001', '1', 'Compra de demonstração', 'V', 1, '2026-11-21 10:00:00');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV, VLRITE,
                    UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, CODCFO, SITMOV, LANEST)
VALUES ('001', '    700001', 1, '001', '005001', 1, 1, '0', 2, 2, 150.00, 150.00, 'UN', 'UN', 1, 1, '2026-11-21',
        18, 18, 2, 'N', 'S');
INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, ATU_EM, FILUSU, CODUSU)
VALUES ('001', '    700001', ' 1', ' 0', '2026-12-21', 150.00, 'A', '2026-11-21 10:00:00', '001', '1');
