-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Purchases of the supplier 001/   401 for opening in the register (series 1):
--   7002  settled, its one instalment paid;
--   7003  cancelled (FLGEST 'D', SEQCAN set), two items (numbered 1 and 3: the rescue renumbers
--         them) that had received lines of order 001/      90:
--         line 1 (5 shirts) continues as the open line 2, line 3 (8 shirts) as the open
--         line 4 that holds only 3;
--   7004  the same note in the branches 001 and 002;
--   7005  on an account that has no ZV_CTA row;
--   7006  1.000,00 over two cost centres (250 and 750), one business unit and one account,
--         with three instalments;
--   7007  two purchases of the note in branch 001 (the later one, 710071, counts).
-- Series of purchases: 1 with a blank subseries and with subseries 2.
INSERT INTO ZV_FIS (ORIGEM, CODSER, SUBSER, SEREXP, SUBEXP, EXPORT, NOMSER, SERATI)
SELECT 'C', '1', s, '1', substr(s, 2, 2), 'F', 'Série de Compra', 'T' FROM (VALUES ('   '), ('  2')) V(s)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_FIS F WHERE F.ORIGEM = 'C' AND F.CODSER = '1' AND F.SUBSER = V.s);

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, SEQCAN, DATCMP, DATOPE,
                    VLRLIQ, CODMOE, QTDTOT, VLRTOT, VLRNOT, ATUCUS, CODCFO, FILCTA, SEQCTA, TIPCTA, UFNOTA, ESPDOC,
                    FINNFE, FILUSU, CODUSU, OBSERV, RATEIO_FRETE, TIPFRE, NOTESP, ATU_EM) VALUES
    ('001', '    710002', '001', '   401', '1', NULL, '     7002', 'C', 'F', 'Q', NULL, '2026-10-01', '2026-10-02',
     80.00, 1, 1, 80.00, 80.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Compra quitada', 'P', 1, 'F', '2026-10-02'),
    ('001', '    710003', '001', '   401', '1', NULL, '     7003', 'C', 'F', 'D', '    800003', '2026-11-01', '2026-11-02',
     975.00, 1, 13, 975.00, 975.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Compra cancelada', 'V', 1, 'F', '2026-11-02'),
    ('001', '    710004', '001', '   401', '1', NULL, '     7004', 'C', 'F', 'A', NULL, '2026-11-05', '2026-11-06',
     75.00, 1, 1, 75.00, 75.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Nota na matriz', 'V', 1, 'F', '2026-11-06'),
    ('002', '    710014', '001', '   401', '1', NULL, '     7004', 'C', 'F', 'A', NULL, '2026-11-05', '2026-11-06',
     75.00, 1, 1, 75.00, 75.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Nota na loja', 'V', 1, 'F', '2026-11-06'),
    ('001', '    710005', '001', '   401', '1', NULL, '     7005', 'C', 'F', 'A', NULL, '2026-11-07', '2026-11-08',
     60.00, 1, 1, 60.00, 60.00, 'T', 2, '001', '        99', 'G', 'SP', 'NFE', '1', '001', '1', 'Conta inexistente', 'V', 1, 'F', '2026-11-08'),
    ('001', '    710006', '001', '   401', '1', NULL, '     7006', 'C', 'F', 'A', NULL, '2026-11-09', '2026-11-10',
     1000.00, 1, 10, 1000.00, 1000.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Com rateios', 'V', 1, 'F', '2026-11-10'),
    ('001', '    710070', '001', '   401', '1', NULL, '     7007', 'C', 'F', 'A', NULL, '2026-11-11', '2026-11-12',
     10.00, 1, 1, 10.00, 10.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Primeira da nota', 'V', 1, 'F', '2026-11-12'),
    ('001', '    710071', '001', '   401', '1', NULL, '     7007', 'C', 'F', 'A', NULL, '2026-11-11', '2026-11-12',
     20.00, 1, 1, 20.00, 20.00, 'T', 2, '001', '        10', 'G', 'SP', 'NFE', '1', '001', '1', 'Segunda da nota', 'V', 1, 'F', '2026-11-12');

INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV, VLRITE,
                    UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, CODCFO, SITMOV, LANEST, ICO_BASRET,
                    ICO_VLRRET, ICO_VLRFRE, CSTXML) VALUES
    ('001', '    710002', 1, '001', '005001', 1, 1, '0', 1, 1, 80.00, 80.00, 'UN', 'UN', 1, 1, '2026-10-02', 18, 18, 2, 'N', 'S',
     0, 0, 0, NULL),
    ('001', '    710003', 1, '001', '005001', 1, 1, '0', 5, 5, 375.00, 375.00, 'UN', 'UN', 1, 1, '2026-11-02', 18, 18, 2, 'C', 'N',
     10.00, 1.80, 4.00, '0102'),
    ('001', '    710003', 3, '001', '005001', 1, 2, '0', 8, 8, 600.00, 600.00, 'UN', 'UN', 1, 1, '2026-11-02', 18, 18, 2, 'C', 'N',
     0, 0, 0, '0102'),
    ('001', '    710004', 1, '001', '005001', 1, 1, '0', 1, 1, 75.00, 75.00, 'UN', 'UN', 1, 1, '2026-11-06', 18, 18, 2, 'N', 'S',
     0, 0, 0, NULL),
    ('001', '    710006', 1, '001', '005001', 1, 1, '0', 10, 10, 1000.00, 1000.00, 'UN', 'UN', 1, 1, '2026-11-10', 18, 18, 2, 'N', 'S',
     0, 0, 0, NULL);

INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, ATU_EM, FILUSU, CODUSU) VALUES
    ('001', '    710002', ' 1', ' 0', '2026-11-01', 80.00, 'P', '2026-11-01', 80.00, '2026-11-01', '001', '1'),
    ('001', '    710006', ' 1', ' 0', '2026-12-09', 300.00, 'A', NULL, NULL, '2026-11-10', '001', '1'),
    ('001', '    710006', ' 2', ' 0', '2027-01-08', 300.00, 'A', NULL, NULL, '2026-11-10', '001', '1'),
    ('001', '    710006', ' 3', ' 0', '2027-02-07', 400.00, 'A', NULL, NULL, '2026-11-10', '001', '1');

INSERT INTO ZV_CUS (CODFIL, SEQUEN, CODCUS, VLRRAT, TIPNOT) VALUES
    ('001', '    710006', 1, 250.00, 'C'), ('001', '    710006', 2, 750.00, 'C');
INSERT INTO ZV_CTR (CODFIL, SEQUEN, CODCTR, VLRRAT, TIPNOT) VALUES ('001', '    710006', 1, 1000.00, 'C');
INSERT INTO ZV_COMXCTA (CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT) VALUES
    ('001', '    710006', '001', '        10', 'G', 'C', 1000.00);

-- The order whose received lines the cancelled note 7003 held.
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, CODMOE, DATPED) VALUES
    ('001', '      90', 'A', 'F', '001', '   401', 1, '2026-10-20');
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, ITEORI, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, QTDPED, VALCON, QTDITE,
                    VLRUNI, VLRITE, QTDCAN, CODMOE, FILICO, SEQICO, NUMICO) VALUES
    ('001', '      90', 1, 1, NULL, '001', '005001', 1, 1, 'E', 5, 1, 5, 75, 375, 0, 1, '001', '    710003', 1),
    ('001', '      90', 2, 5, 1, '001', '005001', 1, 1, 'A', 5, 1, 5, 75, 375, 0, 1, NULL, NULL, NULL),
    ('001', '      90', 3, 2, NULL, '001', '005001', 1, 2, 'E', 8, 1, 8, 75, 600, 0, 1, '001', '    710003', 3),
    ('001', '      90', 4, 6, 3, '001', '005001', 1, 2, 'A', 3, 1, 3, 75, 225, 0, 1, NULL, NULL, NULL);
