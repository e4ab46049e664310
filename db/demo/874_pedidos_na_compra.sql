-- Authorised orders of the supplier 001/   401 for the purchase register's "&Pedido", dated
-- before the current month (the order searches of this month stay as they were):
-- 62 of branch 001 (screws and nuts, two instalments, an operation nature), 62 of branch
-- 002 (another branch of the same company when its CNPJ shares the root) and 63 of branch
-- 003 (another company). Two customers wait for the screws of 001/62 (special orders of 6
-- and 8 units).
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, OUTTAX, VLRBON,
                    DESCON, VLRLIQ, DATPED, DATENT, CODDOP, OBSERV) VALUES
    ('001', '      62', '2', 'F', '001', '   401', NULL, NULL, 1, 44, 35.80, 1.50, 0, -0.72, 36.58,
     date_trunc('month', CURRENT_DATE) - INTERVAL '20 days', date_trunc('month', CURRENT_DATE) - INTERVAL '5 days', 1, 'Entregar na doca 2'),
    ('002', '      62', '2', 'F', '001', '   401', NULL, NULL, 1, 10, 3.50, 0, 0, 0, 3.50,
     date_trunc('month', CURRENT_DATE) - INTERVAL '15 days', date_trunc('month', CURRENT_DATE) - INTERVAL '3 days', NULL, NULL),
    ('003', '      63', '2', 'F', '001', '   401', NULL, NULL, 1, 12, 14.40, 0, 0, 0, 14.40,
     date_trunc('month', CURRENT_DATE) - INTERVAL '10 days', date_trunc('month', CURRENT_DATE) - INTERVAL '2 days', NULL, NULL);

INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, VALCON, QTDITE,
                    VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, BASICM, VLRICM, CODMOE, CODMUL, FILENT, UNICOM, UNIVEN, QTDCAN,
                    QTDENT) VALUES
    ('001', '      62', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 2, 12, 24, 14.40, 28.80, 0, 5, 18, 28.80, 5.18, 1, 0, '001',
     'CX', 'UN', 0, 0),
    ('001', '      62', 2, 2, '001', '006002', 0, 0, 'PC6', 'A', 20, 1, 20, 0.35, 7.00, 0, 0, 18, 7.00, 1.26, 1, 0, '001',
     'UN', 'UN', 0, 0),
    ('002', '      62', 1, 1, '001', '006002', 0, 0, 'PC6', 'A', 10, 1, 10, 0.35, 3.50, 0, 0, 18, 3.50, 0.63, 1, 0, '002',
     'UN', 'UN', 0, 0),
    ('003', '      63', 1, 1, '001', '006001', 0, 0, 'PF6', 'A', 1, 12, 12, 14.40, 14.40, 0, 0, 18, 14.40, 2.59, 1, 0, '003',
     'CX', 'UN', 0, 0);

INSERT INTO ZV_CPE (CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR) VALUES
    ('001', '      62', ' 1', CURRENT_DATE + 10, 18.29),
    ('001', '      62', ' 2', CURRENT_DATE + 40, 18.29);

INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, FLGIVO) VALUES
    ('001', 'E', '6210', 1, 6, '001', '006001', 0, 0, 'A', 'V'),
    ('001', 'E', '6211', 1, 8, '001', '006001', 0, 0, 'A', 'V');

INSERT INTO ZV_IVEXIPE (CODFIL, FILPED, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDENC, FLGEST,
                        FILIPE, NUMIPE, ITEIPE, DATINC, DATOPE)
VALUES ('001', '001', 'E', '6210', 1, '001', '006001', 0, 0, 6, 'E', '001', '      62', 1, AGORA(), AGORA()),
       ('001', '001', 'E', '6211', 1, '001', '006001', 0, 0, 8, 'E', '001', '      62', 1, AGORA(), AGORA());
SELECT PROCESSA_ENCOMENDA('001', '001', 'E', '6210', 0);
SELECT PROCESSA_ENCOMENDA('001', '001', 'E', '6211', 0);
