-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Future deliveries of the demo company: the customer 001/  8921 bought cement and floor tiles
-- on the sale N1/902-90201 (ECF 902 of branch 001) for future delivery; the DAV O/00902001
-- carries the items with the delivery type '5' to the customer's addresses.
--   item 1  cement, 10 sold: 2 delivered, 7 still in the future, 1 pending; 1 separated;
--           special-order links of 3 ('A') and 5 ('E')
--   item 2  tiles (lot-managed, sold in twos), 20 sold: 16 in the future, 4 pending, lot A
--   item 3  cement, 7 sold: nothing delivered nor separated, 6 in the future, 1 pending
-- The tiles have two lots of the supplier 001/     8: L-9021-A (50 in branch 001) and
-- L-9021-B (3 in branch 001). Branch 001 takes the goods of each delivery type from the
-- sub-stock 0, except the orders (type '7', sub-stock 1).
UPDATE TD_FIL SET MUL_TIPENT0 = 0, MUL_TIPENT1 = 0, MUL_TIPENT2 = 0, MUL_TIPENT3 = 0, MUL_TIPENT4 = 0,
                  MUL_TIPENT5 = 0, MUL_TIPENT6 = 0, MUL_TIPENT7 = 1
 WHERE CODFIL = '001';

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, DECIMA,
                    QTDMUL, USALOT, VALEST, CODGRA, ATU_EM, DATCAD) VALUES
    ('001', '090201', 'CIMENTO ENTREGA FUTURA', 'CIMENTO', 'SACO 50KG', 'CIM902', '0', 1, 'UN', 'UN', 1, 'F', 0, 'F', 'F', 1,
     AGORA(), AGORA()),
    ('001', '090202', 'PISO ENTREGA FUTURA', 'PISO', 'CERAMICO 45X45', 'PIS902', '0', 1, 'UN', 'UN', 1, 'F', 2, 'T', 'T', 1,
     AGORA(), AGORA());
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB, CUSREP,
                    QTDMUL) VALUES
    ('001', '090201', 71, 81, 'CIM9021', '001', 1, 'T', 'BRANCA', 'P', 1, 1, 20.00, 0),
    ('001', '090202', 71, 81, 'PIS9022', '001', 1, 'T', 'BRANCA', 'P', 1, 1, 9.00, 2);

INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, DATVAL, TONALI, TAMANH,
                    FLGPON, PERABA, LOTATI) VALUES
    ('001', '      9021', '001', '090202', 71, 81, '001', '     8', 'L-9021-A', CURRENT_DATE + 365, 'BEGE', '45X45', 'F', 0, 'T'),
    ('001', '      9022', '001', '090202', 71, 81, '001', '     8', 'L-9021-B', CURRENT_DATE + 365, 'BEGE', '45X45', 'F', 0, 'T');
INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV, QTDRES) VALUES
    ('001', '001', '      9021', 0, CURRENT_DATE - 30, 50, 0),
    ('001', '001', '      9022', 0, CURRENT_DATE - 30, 3, 0);

INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILVEN, CODVEN, FILUSU, CODUSU, FILPGT, CODPGT, CODCTR, DATHOR, NUMECF,
                    CODSER, NUMNOT, CNT_RO, FLGEST, VLRNOT, VLRLIQ, CODNAT, UFLOJA, SIGNAT) VALUES
    ('001', '    902001', '001', '  8921', '001', '  1', '001', '  1', '001', '001', 1, CURRENT_DATE - 10, '902',
     'N1', ' 90201', 0, 'A', 500.00, 500.00, 1, 'T', 2);
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, QTD_CM, VLRMOV, VLRUNI, VLRDES, SITMOV,
                    SITKIT, LANEST, CODMUL, SIGNAT, QTDFUT, QTDPEN, FLGFUT, FILLOT, SEQLOT, BASICM, TAXICM, VLRICM, VLR001,
                    COMISS, QTDMPB, VLRFRE, SUBFRE, ICMINT, VLRFCP, VLR_ST_COM, VEN_DATHOR, ICMTIP, FILVDD, CODVDD) VALUES
    ('001', '    902001', 1, '001', '090201', 71, 81, 10, 10, 100.00, 10.00, 0, 'A', '2', 'R', 0, 2, 7, 1, 'F', NULL, NULL,
     100.00, 18.00, 18.00, 18.00, 5.00, 10, 10.00, 1.00, 7.00, 2.00, 1.0000, CURRENT_DATE - 10, '0', '001', '  1'),
    ('001', '    902001', 2, '001', '090202', 71, 81, 20, 20, 300.00, 15.00, 0, 'A', '2', 'R', 0, 2, 16, 4, 'F', '001',
     '      9021', 300.00, 18.00, 54.00, 54.00, 15.00, 20, 30.00, 3.00, 7.00, 6.00, 3.0000, CURRENT_DATE - 10, '0', '001',
     '  1'),
    ('001', '    902001', 3, '001', '090201', 71, 81, 7, 7, 100.00, 14.2857, 0, 'A', '2', 'R', 0, 2, 6, 1, 'F', NULL, NULL,
     100.00, 18.00, 18.00, 18.00, 5.00, 7, 7.00, 0.70, 7.00, 2.00, 1.0000, CURRENT_DATE - 10, '0', '001', '  1');

INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FILVEN, CODVEN, PED_EM, DATENT, VLRTOT, FLGEST, FILENT, NUMENT) VALUES
    ('001', 'O', '00902001', '001', '  8921', '001', '  1', CURRENT_DATE - 10, CURRENT_DATE + 20, 500.00, 'E', '001', 1);
INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, QTDENT, VLRITE, VLRCUS,
                    VLRPGT, FLGEST, FILIVE, SEQIVE, NUMIVE, TIPENT, FILEND, NUMEND, FILRES, CODMUL, FILLOT, SEQLOT, VLRFRE,
                    BASICM, VLRICM, TAXICM, QTDORI, VLRCOM) VALUES
    ('001', 'O', '00902001', 1, 1, '001', '090201', 71, 81, 10, 10, 10.00, 200.00, 100.00, 'E', '001', '    902001', 1, '5',
     '001', 1, '001', 0, NULL, NULL, 10.00, 100.00, 18.00, 18.00, 10, 5.00),
    ('001', 'O', '00902001', 2, 2, '001', '090202', 71, 81, 20, 20, 15.00, 180.00, 300.00, 'E', '001', '    902001', 2, '5',
     '001', 2, '001', 0, '001', '      9021', 30.00, 300.00, 54.00, 18.00, 20, 15.00),
    ('001', 'O', '00902001', 3, 3, '001', '090201', 71, 81, 7, 7, 14.2857, 140.00, 100.00, 'E', '001', '    902001', 3, '5',
     '001', 1, '001', 0, NULL, NULL, 7.00, 100.00, 18.00, 18.00, 7, 5.00);

-- One unit of the cement of item 1 separated (not yet printed), and a cancelled volume.
INSERT INTO ZV_IVO (CODFIL, SEQUEN, FLGEST, FILPED, TIPPED, NUMPED, NUMITE, FILIVE, SEQIVE, NUMIVE, FILVOL, CONTEM, QTDFAL,
                    DATSEP, SIGNAT) VALUES
    ('001', '    902001', 'P', '001', 'O', '00902001', 1, '001', '    902001', 1, '001', 1, 0, CURRENT_DATE - 5, 2),
    ('001', '    902002', 'C', '001', 'O', '00902001', 1, '001', '    902001', 1, '001', 2, 0, CURRENT_DATE - 6, 2);

INSERT INTO ZV_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FILMAT, CODMAT, CODCOR, CODTAM, QTDENC, FLGEST, DATINC, ATU_EM, DATOPE)
VALUES
    ('001', '001', '    902001', 1, '001', '090201', 71, 81, 3, 'A', CURRENT_DATE - 9, CURRENT_DATE - 9, CURRENT_DATE - 10),
    ('001', '001', '    902001', 1, '001', '090201', 71, 81, 5, 'E', CURRENT_DATE - 9, CURRENT_DATE - 8, CURRENT_DATE - 10);
