-- The texts below are UTF-8.
SET client_encoding = 'UTF8';
-- The product history's fixture: the grade item HIS-TESTE (001/098911), its kit HIS-KIT
-- (001/098912, two HIS-TESTE each), all dated from today (D):
--   stock: 8 in branch 001 main stock on D-5, 2 in its shop stock (kind 1) on D-3, 5 in
--     branch 002 main stock on D-1; 3 of branch 001's main stock reserved;
--   purchases in branch 001: 10 for 100,00 at 23:00 of D from 001/401 (listed), 4 from the
--     supplier '     0' and a complementary note (neither listed), 7 on D-40 (before the
--     period); inbound documents: a customer's return of 2 for 40,00 on D-2 (nature 9833,
--     listed) and a sale of 1 on D-2 (not listed);
--   prices: 50,00 in the retail table changed to 55,00 (a logged change), 45,00 in the old
--     (inactive) table; competitors on the retail price: 1 from 50,00 to 60,00, 2 with no
--     price collected (0);
--   average-cost ledger of branch 001: an entry of 10 on D-40 (the opening balance of a
--     period from D-30), then a purchase on D-10, an adjustment on D-8, a sale on D-6 and a
--     sale on D-4 posted after the stock had gone negative (ORD_CM -1);
--   registration changes: the product's ESPMAT (logged by the database) and a grade
--     item line written by session 98911 of joao at CAIXA01.
BEGIN;
SELECT set_config('zv.usuario', '001  1', true);

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, QTDMUL, UNIDAD, FILMAR, CODMAR, ITEMAR) VALUES
    ('001', '098911', 'CHALEIRA', 'CHALEIRA ELETRICA', '1,5 LITRO', '0', 1, 0, 'UN', '001', '   401', 1),
    ('001', '098912', 'KIT CHALEIRAS', 'KIT CHALEIRAS', 'DUAS', '0', 1, 0, 'UN', '001', '   401', 1);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '098911', 0, 0, 'HIS-TESTE', '001', 1, 'BRANCA', '220V', 10.4),
    ('001', '098912', 0, 0, 'HIS-KIT', '001', 1, 'BRANCA', '220V', 20.8);
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE, SEQUEN) VALUES
    ('001', '098912', 0, 0, '001', '098911', 0, 0, 2, '1');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP) VALUES
    ('001', '098911', 0, 0, '001', 1, 50.00, 1, 'T', 1),
    ('001', '098911', 0, 0, '001', 3, 45.00, 1, 'T', 1);

SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098911', 0, 0, 0, CURRENT_DATE - 5, 8, 'O');
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098911', 0, 0, 1, CURRENT_DATE - 3, 2, 'O');
SELECT ZV_MOVIMENTA_ESTOQUE('002', '001', '098911', 0, 0, 0, CURRENT_DATE - 1, 5, 'O');
UPDATE ZV_SAL SET RESERV = CASE WHEN CODFIL = '001' AND CODMUL = 0 THEN 3 ELSE 0 END, PRECMP = 10, REPCMP = 10.4,
                  FRECMP = 0.6
 WHERE FILMAT = '001' AND CODMAT = '098911';

INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, ATU_EM, CODMOE,
                    QTDTOT, VLRTOT, VLRLIQ, UFNOTA, ATUCUS, FINNFE, DOCUME) VALUES
    ('001', '    989101', '001', '   401', '1', '989101', 'E', 'A', CURRENT_DATE, CURRENT_DATE + interval '23 hours',
     CURRENT_DATE, 1, 10, 100, 100, 'SP', 'T', '0', 'NF 989101'),
    ('001', '    989102', '001', '     0', '1', '989102', 'E', 'A', CURRENT_DATE - 1, CURRENT_DATE - 1, CURRENT_DATE, 1,
     4, 40, 40, 'SP', 'T', '0', 'NF 989102'),
    ('001', '    989103', '001', '   401', '1', '989103', 'E', 'A', CURRENT_DATE - 1, CURRENT_DATE - 1, CURRENT_DATE, 1,
     1, 15, 15, 'SP', 'T', '2', 'NF 989103'),
    ('001', '    989104', '001', '   401', '1', '989104', 'E', 'A', CURRENT_DATE - 40, CURRENT_DATE - 40, CURRENT_DATE, 1,
     7, 70, 70, 'SP', 'T', '0', 'NF 989104');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, LANEST, SITMOV, CODMUL,
                    COM_DATOPE, CUSREP, FREFIS, CUSFRE, VLR_CM, VLRCMG, QTD_CM)
SELECT COM.CODFIL, COM.SEQUEN, 1, '001', '098911', 0, 0, COM.QTDTOT, COM.VLRTOT, 'N', 'N', 0, COM.DATOPE, 10.4, 0.5,
       0.6, COM.QTDTOT * 9.5, COM.QTDTOT * 9.7, COM.QTDTOT
  FROM ZV_COM COM WHERE COM.CODFIL = '001' AND COM.SEQUEN BETWEEN '    989101' AND '    989104';

INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILVEN, CODVEN, CODNAT) VALUES
    ('001', '    989201', '001', '     7', CURRENT_DATE - interval '2 days' + interval '10 hours', '001', '1', '  989201',
     'A', '001', '  1', 9833),
    ('001', '    989202', '001', '     7', CURRENT_DATE - interval '2 days' + interval '11 hours', '001', '1', '  989202',
     'A', '001', '  1', 1);
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, TIPPRO, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, SITMOV,
                    LANEST, CODMUL, VLR_CM, VLRCMG, QTD_CM, CUSREP_FREFIS)
SELECT VEN.CODFIL, VEN.SEQUEN, 1, '0', '001', '098911', 0, 0, VEN.DATHOR, -2, -40, 'N', 'N', 0, 19, 19.4, 2, 10.1
  FROM ZV_VEN VEN WHERE VEN.CODFIL = '001' AND VEN.SEQUEN IN ('    989201', '    989202');

INSERT INTO ZV_CNC (CODFIL, SEQUEN, CODCNC, PREATU, DATATU, PREANT, DATANT)
SELECT PRE.FILPRE, PRE.SEQUEN, C.CODCNC, C.PREATU, CURRENT_DATE - 10, C.PREANT, CURRENT_DATE - 40
  FROM ZV_PRE PRE
  JOIN (VALUES (1, 60.00, 50.00), (2, 0, 45.00)) AS C (CODCNC, PREATU, PREANT) ON TRUE
 WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '098911' AND PRE.CODPRE = 1;

INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, ORD_CM, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV,
                       GER_CUSTO, FIS_CUSTO) VALUES
    ('001', '001', '098911', 0, 0, CURRENT_DATE - 40, 1, 'E', 'COMPRA', 'NF 989104', 10, 100, 97, 95),
    ('001', '001', '098911', 0, 0, CURRENT_DATE - 10, 1, 'C', 'COMPRA', 'NF 989105', 1, 10, NULL, NULL),
    ('001', '001', '098911', 0, 0, CURRENT_DATE - 8, 1, 'A', 'AJUSTE', 'AJ 1', 1, 10, NULL, NULL),
    ('001', '001', '098911', 0, 0, CURRENT_DATE - 6, 1, 'B', 'VENDA', 'CUPOM 1', 2, 110, NULL, NULL),
    ('001', '001', '098911', 0, 0, CURRENT_DATE - 4, -1, 'B', 'VENDA', 'CUPOM 2', 1, 55, NULL, NULL);

UPDATE ZV_PRE SET PRECOV = 55.00 WHERE FILMAT = '001' AND CODMAT = '098911' AND CODPRE = 1;
UPDATE ZV_PRO SET ESPMAT = '1,5 LITROS' WHERE FILMAT = '001' AND CODMAT = '098911';
INSERT INTO ZV_UID (CODUID, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS) VALUES (98911, 'joao', 'CAIXA01', 'Tarvix', '2.0', 100);
INSERT INTO TL_GRA (FILMAT, CODMAT, CODCOR, CODTAM, DATOPE, FILUSU, CODUSU, MSGLOG, CODUID) VALUES
    ('001', '098911', 0, 0, CURRENT_DATE + interval '23 hours 59 minutes', '001', '  1', 'LOCALI: A1 -> B2', 98911);
COMMIT;
