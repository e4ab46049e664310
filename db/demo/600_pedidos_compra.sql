-- Purchase orders of the demo company: the supplier 001/     8 sells screws, nuts and
-- washers (the washer has no price in table 1, so the item list of a table-1 order leaves
-- it out); branch 002 belongs to the same company as 001. One order per status, with
-- items, instalments, header and item discounts; order 107 goes between branches of the
-- company (a replenishment order).

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC)
SELECT '002', '     0', 'COMERCIAL DEMONSTRACAO FILIAL 2', '61987453000229'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CLI WHERE FILCLI = '002' AND CODCLI = '     0');

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, DECIMA,
                    ATU_EM, DATCAD) VALUES
    ('001', '006001', 'PARAFUSO 6MM', 'PARAFUSO 6MM', 'ACO', 'PF6', '0', 1, 'UN', 'CX', 12, 'F', AGORA(), AGORA()),
    ('001', '006002', 'PORCA 6MM', 'PORCA 6MM', 'ACO', 'PC6', '0', 1, 'UN', 'UN', 1, 'F', AGORA(), AGORA()),
    ('001', '006003', 'ARRUELA 6MM', 'ARRUELA 6MM', 'ACO', 'AR6', '0', 1, 'UN', 'UN', 1, 'F', AGORA(), AGORA());

INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB, CUSREP) VALUES
    ('001', '006001', 0, 0, 'PF6', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 1.20),
    ('001', '006002', 0, 0, 'PC6', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.35),
    ('001', '006003', 0, 0, 'AR6', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 0.10);

INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES
    ('001', '006001', 0, 0, '001', 1, 2.50),
    ('001', '006002', 0, 0, '001', 1, 0.90),
    ('001', '006003', 0, 0, '001', 2, 0.30);

INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES
    ('001', '006001', 'SP', '0', 18),
    ('001', '006002', 'SP', '0', 18),
    ('001', '006003', 'SP', '0', 18);

-- Stock of branch 001 (sub-stock 0) and the sales of the last two months.
DELETE FROM ZV_SAL WHERE FILMAT = '001' AND CODMAT IN ('006001', '006002', '006003') AND CODFIL = '001' AND CODMUL = 0;
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, REPCMP, PRECMP, QTDREP, PTOPED, QTDMIN, QTDMAX) VALUES
    ('001', '001', '006001', 0, 0, 0, 240, 40, 1.25, 1.18, 100, 50, 20, 500),
    ('001', '001', '006002', 0, 0, 0, 80, 0, 0.36, 0.33, 50, 20, 10, 200),
    ('001', '001', '006003', 0, 0, 0, 0, 0, 0.11, 0.10, 0, 0, 0, 0);
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, QTDVEN) VALUES
    ('001', '001', '006001', 0, 0, 0, date_trunc('month', CURRENT_DATE) - INTERVAL '1 month' + INTERVAL '4 days', 30),
    ('001', '001', '006001', 0, 0, 0, date_trunc('month', CURRENT_DATE) - INTERVAL '1 month' + INTERVAL '20 days', 18),
    ('001', '001', '006001', 0, 0, 0, date_trunc('month', CURRENT_DATE) - INTERVAL '2 months' + INTERVAL '9 days', 12);

-- The supplier's links and default discounts of the screws.
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PERIPI, IPICUS, PERICM, ICMCUS, BASICM, DACCUS) VALUES
    ('001', '006001', 0, 0, '001', '     8', 'F', 5, 4, NULL, 12, 100, 0),
    ('001', '006002', 0, 0, '001', '     8', 'F', NULL, 0, 18, 12, 100, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) VALUES
    ('001', '001', '006001', 0, 0, '001', '     8', 1, 10, 1),
    ('001', '001', '006001', 0, 0, '001', '     8', 2, 5, 2);

UPDATE ZV_CFG SET ATUPED = 'T', OBRIG_ICMS_PED = 'F', VALOR_AQUISICAO = 'C', VALORTRANSFERENCIA = 'M';

-- Orders, all dated before the current month: 101 open, 102 cancelled, 103 rejected, 104 authorised, 105 delivered, 106 open and
-- transmitted, 107 between branches 001 and 002.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, OUTTAX, VLRBON,
                    DESCON, VLRFRE, VLRLIQ, DATPED, DATENT, SIGNAT, EXPORT, VENENT, CODCON, FILEND, NUMEND, PEDEXT, ATUPED,
                    CODDOP, DESESP, PEDFOR, OBSERV) VALUES
    ('001', '     101', 'A', 'F', '001', '     8', '001', '  2', 1, 12, 64.80, 0, 0, -3.24, 0, 61.56,
     date_trunc('month', CURRENT_DATE) - INTERVAL '45 days', date_trunc('month', CURRENT_DATE) - INTERVAL '30 days', 2, 'F', 'F',
     'P', '001', 1, '1', 'T', 1, 0, 'FOR-101', NULL),
    ('001', '     102', 'C', 'F', '001', '     8', '001', '  2', 1, 5, 4.50, 0, 0, 0, 0, 4.50,
     date_trunc('month', CURRENT_DATE) - INTERVAL '60 days', date_trunc('month', CURRENT_DATE) - INTERVAL '45 days', 3, 'F', 'F',
     'V', '001', 1, '2', 'F', NULL, 0, NULL, NULL),
    ('001', '     103', '0', 'F', '001', '     8', '001', '  2', 1, 2, 28.80, 0, 0, 0, 0, 28.80,
     date_trunc('month', CURRENT_DATE) - INTERVAL '50 days', date_trunc('month', CURRENT_DATE) - INTERVAL '35 days', 2, 'F', 'F',
     'P', '001', 1, '3', 'F', NULL, 0, NULL, NULL),
    ('001', '     104', '2', 'F', '001', '     8', '001', '  2', 1, 1, 14.40, 0, 0, 0, 0, 14.40,
     date_trunc('month', CURRENT_DATE) - INTERVAL '48 days', date_trunc('month', CURRENT_DATE) - INTERVAL '33 days', 4, 'F', 'F',
     'N', '001', 1, '4', 'F', NULL, 0, NULL, NULL),
    ('001', '     105', 'E', 'F', '001', '     8', '001', '  2', 1, 10, 9.00, 0, 0, 0, 0, 9.00,
     date_trunc('month', CURRENT_DATE) - INTERVAL '80 days', date_trunc('month', CURRENT_DATE) - INTERVAL '70 days', 5, 'F', 'F',
     'P', '001', 1, '5', 'F', NULL, 0, NULL, NULL),
    ('001', '     106', 'A', 'F', '001', '     8', '001', '  2', 1, 3, 43.20, 0, 0, 0, 0, 43.20,
     date_trunc('month', CURRENT_DATE) - INTERVAL '42 days', date_trunc('month', CURRENT_DATE) - INTERVAL '31 days', 3, 'T', 'F',
     'P', '001', 1, '6', 'F', NULL, 0, NULL, NULL),
    ('001', '     107', 'A', 'F', '002', '     0', '001', '  2', 1, 1, 14.40, 0, 0, 0, 0, 14.40,
     date_trunc('month', CURRENT_DATE) - INTERVAL '41 days', date_trunc('month', CURRENT_DATE) - INTERVAL '37 days', 2, 'F', 'F',
     NULL, NULL, NULL, NULL, 'F', NULL, 0, NULL, NULL);

-- Items. Order 101: screws (1 box of 12), nuts, and washers (no table-1 price); order 102
-- has one item received by a purchase (stays cancelled on Activate) and one open.
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, VALCON, QTDITE,
                    VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, CODMOE, CODMUL, FILENT, UNICOM, UNIVEN, QTDCAN, QTDENT,
                    FILICO, SEQICO, NUMICO) VALUES
    ('001', '     101', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 1, 12, 12, 1.08, 12.96, -1.44, 5, 18, 1, 0, '001', 'CX', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     101', 3, 2, '001', '006002', 0, 0, 'PC6', 'A', 10, 1, 10, 0.35, 3.50, 0, 0, 18, 1, 0, '001', 'UN', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     101', 4, 3, '001', '006003', 0, 0, 'AR6', 'A', 10, 1, 10, 0.10, 1.00, 0, 0, 18, 1, 0, '001', 'UN', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     102', 1, 1, '001', '006002', 0, 0, 'PC6', 'C', 5, 1, 5, 0.90, 4.50, 0, 0, 18, 1, 0, '001', 'UN', 'UN', 5, 0, NULL, NULL, NULL),
    ('001', '     102', 2, 2, '001', '006001', 0, 0, 'PF6', 'C', 1, 12, 12, 1.20, 14.40, 0, 0, 18, 1, 0, '001', 'CX', 'UN', 1, 0, '001', '         3', 1),
    ('001', '     103', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 2, 12, 24, 1.20, 28.80, 0, 0, 18, 1, 0, '001', 'CX', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     104', 1, 1, '001', '006001', 0, 0, 'PF6', '2', 1, 12, 12, 1.20, 14.40, 0, 0, 18, 1, 0, '001', 'CX', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     105', 1, 1, '001', '006002', 0, 0, 'PC6', 'E', 10, 1, 10, 0.90, 9.00, 0, 0, 18, 1, 0, '001', 'UN', 'UN', 0, 10, NULL, NULL, NULL),
    ('001', '     106', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 3, 12, 36, 1.20, 43.20, 0, 0, 18, 1, 0, '001', 'CX', 'UN', 0, 0, NULL, NULL, NULL),
    ('001', '     107', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 1, 12, 12, 1.20, 14.40, 0, 0, 18, 1, 0, '001', 'CX', 'UN', 0, 0, NULL, NULL, NULL);

INSERT INTO ZV_DXI (CODFIL, SEQIPE, NUMDES, DESCON, TIPDES)
SELECT IPE.CODFIL, IPE.SEQUEN, 1, 10, 1 FROM ZV_IPE IPE WHERE IPE.CODFIL = '001' AND IPE.NUMPED = '     101' AND IPE.NUMITE = 1;

INSERT INTO ZV_PEDXDDES (CODFIL, NUMPED, NUMDES, TIPDES, DESCON) VALUES
    ('001', '     101', 1, 1, 5),
    ('001', '     101', 2, 2, -5);

INSERT INTO ZV_CPE (CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR) VALUES
    ('001', '     101', ' 1', date_trunc('month', CURRENT_DATE) - INTERVAL '15 days', 30.78),
    ('001', '     101', ' 2', date_trunc('month', CURRENT_DATE) + INTERVAL '15 days', 30.78);

-- Order numbers of branch 001 continue after the demo's.
INSERT INTO ZV_PXC (NOMTAB, CHAVE, SERIE, ULTCOD) VALUES ('PED', '001', ' ', 107)
ON CONFLICT (NOMTAB, CHAVE, SERIE) DO UPDATE SET ULTCOD = GREATEST(ZV_PXC.ULTCOD, 107);

-- The supplier's usual discount of 2 % (negative: a discount) and its lead time of 15 days,
-- which a new order takes when the supplier is chosen.
UPDATE ZV_CLI SET DESCON = -2, TIPDES = 1, PREENT = 15 WHERE FILCLI = '001' AND CODCLI = '     8';

-- A customer's special order of 6 screws waiting for a purchase: the next save of an order
-- item of the screws links it.
INSERT INTO ZV_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FILPED, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM,
                        QTDENC, FLGEST, DATINC, DATOPE)
VALUES ('001', '001', '      9101', 1, '001', 'E', '9101', 1, '001', '006001', 0, 0, 6, 'A', AGORA(), AGORA());
