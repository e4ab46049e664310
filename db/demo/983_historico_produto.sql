-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Product history in the demo company: the coffee maker HIS-CAFETEIRA (001/098301) with six
-- months of movements, told by the month M-k (the first day of the k-th month before the
-- current one):
--   branch 001, main stock: a purchase of 10 on day 5 of each month M-6..M-1 (NF 98301..98306
--     from 001/401), a sale of 4 on day 20 of each, a loss of 1 on day 25 of M-3, a
--     customer's return of 1 on day 15 of M-1 (an incoming document of nature 9833) and a
--     transfer of 2 to branch 002 two days ago, still in transit: 34 in stock;
--   branch 001, shop stock (kind 1): 4 moved in on day 10 of M-2;
--   branch 002, main stock: a purchase of 6 on day 5 of M-1 (NF 98307): 6 in stock.
-- A complementary note (NF 98308, FINNFE 2) of M-1 moves nothing. Prices: 199,90 in the
-- retail table (changed from 189,90 by GERENTE: a logged change), 179,90 wholesale, 189,90
-- in the old (inactive) table; competitors' prices on the retail price: Concor 1 210,00 ->
-- 189,90, Concor 2 195,00 -> 0 (no price collected). Reservations: a quote of JOAO SILVA (2,
-- branch 001) and one of D'AVILA (1, held in branch 002), a sale to JOAO SILVA with 1 still
-- reserved, and a future-delivery sale of 3 to MARIANA COSTA (nature 9831, whose delivery
-- nature is 9832), reserved in full for the later delivery (so no plain reservation).
-- The registration changes are made by GERENTE (001/1) and logged by the database.
BEGIN;
SELECT set_config('zv.usuario', '001  1', true);

UPDATE TD_NAT SET TIPNAT = 'S' WHERE CODTAB = 1 AND TIPNAT IS NULL;
UPDATE TD_NAT SET TIPNAT = 'I' WHERE CODTAB = 2 AND TIPNAT IS NULL;
UPDATE TD_NAT SET TIPNAT = 'T' WHERE CODTAB = 3 AND TIPNAT IS NULL;
INSERT INTO TD_NAT (CODTAB, NATURE, NATATI, TIPNAT, NATFUD) VALUES
    (9832, 'Remessa de entrega futura', 'T', 'S', NULL),
    (9831, 'Venda p/ entrega futura', 'T', 'S', 9832),
    (9833, 'Devolução de venda', 'T', 'I', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, SIGNAT, QTDMUL, UNIDAD, FILMAR, CODMAR, ITEMAR)
VALUES ('001', '098301', 'CAFETEIRA', 'CAFETEIRA ELETRICA', '30 XICARAS', '0', 1, 0, 'UN', '001', '   401', 1);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '098301', 0, 0, 'HIS-CAFETEIRA', '001', 1, 'INOX', '110V', 104);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP) VALUES
    ('001', '098301', 0, 0, '001', 1, 189.90, 1, 'T', 1),
    ('001', '098301', 0, 0, '001', 2, 179.90, 1, 'T', 1),
    ('001', '098301', 0, 0, '001', 3, 189.90, 1, 'T', 1);

-- Purchases: the database posts their stock, day summaries and average-cost entries.
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, ATU_EM, CODMOE,
                    QTDTOT, VLRTOT, VLRLIQ, UFNOTA, ATUCUS, FINNFE, DOCUME)
SELECT C.CODFIL, LPAD('98300' || C.N, 10, ' '), '001', '   401', '1', '9830' || C.N, 'E', 'A', C.DIA, C.DIA, C.DIA, 1,
       C.QTD, C.QTD * 100, C.QTD * 100, 'SP', 'T', C.FIN, 'NF 9830' || C.N
  FROM (SELECT '001' AS CODFIL, K.N, date_trunc('month', LOCALTIMESTAMP(0)) - make_interval(months => 7 - K.N)
               + interval '4 days' AS DIA, 10 AS QTD, '0' AS FIN
          FROM generate_series(1, 6) AS K (N)
        UNION ALL
        SELECT '002', 7, date_trunc('month', LOCALTIMESTAMP(0)) - interval '1 month' + interval '4 days', 6, '0'
        UNION ALL
        SELECT '001', 8, date_trunc('month', LOCALTIMESTAMP(0)) - interval '1 month' + interval '6 days', 0, '2') C;
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, LANEST, SITMOV, CODMUL,
                    COM_DATOPE, CUSREP, FREFIS, CUSFRE, VLR_CM, VLRCMG, QTD_CM)
SELECT COM.CODFIL, COM.SEQUEN, 1, '001', '098301', 0, 0, COM.QTDTOT, CASE WHEN COM.FINNFE = '2' THEN 15 ELSE COM.VLRTOT END,
       CASE WHEN COM.FINNFE = '2' THEN 'N' ELSE 'S' END, 'N', 0, COM.DATOPE, 104, 1.5, 2,
       COM.QTDTOT * 98, COM.QTDTOT * 101, NULLIF(COM.QTDTOT, 0)
  FROM ZV_COM COM WHERE COM.SEQUEN BETWEEN '    983001' AND '    983008' AND COM.FILFOR = '001';

-- Sales of 4 on day 20 and the loss of M-3 posted as movements (sales as sold quantity).
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098301', 0, 0, 0,
                            date_trunc('month', LOCALTIMESTAMP(0)) - make_interval(months => K.N) + interval '19 days', -4, 'O')
  FROM generate_series(1, 6) AS K (N);
UPDATE TR_MOV SET QTDVEN = -QTDOUT, QTDOUT = 0, VLRVEN = -QTDOUT * 199.90
 WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '098301' AND CODCOR = 0 AND CODTAM = 0 AND CODMUL = 0
   AND QTDOUT = -4 AND EXTRACT(DAY FROM DATMOV) = 20;
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098301', 0, 0, 0,
                            date_trunc('month', LOCALTIMESTAMP(0)) - interval '3 months' + interval '24 days', -1, 'O');
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098301', 0, 0, 1,
                            date_trunc('month', LOCALTIMESTAMP(0)) - interval '2 months' + interval '9 days', 4, 'O');
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV)
SELECT '001', '001', '098301', 0, 0, date_trunc('month', LOCALTIMESTAMP(0)) - make_interval(months => K.N) + interval '19 days',
       'B', 'VENDA', 'CUPOM 9831' || K.N, 4, 799.60
  FROM generate_series(1, 6) AS K (N);

-- Sale documents: a customer's return (incoming), a sale with a reservation, a
-- future-delivery sale and a transfer to branch 002 not received yet.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, FILVEN, CODVEN, CODNAT,
                    FILDES) VALUES
    ('001', '    983101', '001', '     7', date_trunc('month', LOCALTIMESTAMP(0)) - interval '1 month' + interval '14 days 10 hours',
     '001', '1', '  983101', 'A', '001', '  1', 9833, NULL),
    ('001', '    983102', '001', '     7', CURRENT_DATE - interval '1 day' + interval '15 hours', '001', '1', '  983102', 'A',
     '001', '  1', 1, NULL),
    ('001', '    983103', '001', '    11', CURRENT_DATE - interval '1 day' + interval '16 hours', '001', '1', '  983103', 'A',
     '001', '  1', 9831, NULL),
    ('001', '    983104', '001', '     7', CURRENT_DATE - interval '2 days' + interval '9 hours', '001', '1', '  983104', 'A',
     '001', '  1', 3, '002');
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, TIPPRO, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, SITMOV,
                    LANEST, CODMUL, QTDPEN, QTDFUT, VLR_CM, VLRCMG, QTD_CM, CUSREP_FREFIS)
SELECT VEN.CODFIL, VEN.SEQUEN, 1, '0', '001', '098301', 0, 0, VEN.DATHOR, I.QTD, I.QTD * I.PRECO, 'N', I.LANEST, 0,
       I.PEN, I.FUT, I.QTD * 98, I.QTD * 101, I.QTD, 104
  FROM ZV_VEN VEN
  JOIN (VALUES ('    983101', 1, 199.90, 'S', NULL, NULL),
               ('    983102', 1, 199.90, 'R', 1, 0),
               ('    983103', 3, 199.90, 'R', 3, 3),
               ('    983104', 2, 100.00, 'S', NULL, NULL)) AS I (SEQUEN, QTD, PRECO, LANEST, PEN, FUT)
    ON I.SEQUEN = VEN.SEQUEN
 WHERE VEN.CODFIL = '001';
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098301', 0, 0, 0,
                            date_trunc('month', LOCALTIMESTAMP(0)) - interval '1 month' + interval '14 days', 1, 'O');
SELECT ZV_MOVIMENTA_ESTOQUE('001', '001', '098301', 0, 0, 0, CURRENT_DATE - 2, -2, 'O');

-- The values of the days' purchases and other postings.
UPDATE TR_MOV SET VLRCOM = QTDCOM * 100, VLROUT = QTDOUT * 100
 WHERE FILMAT = '001' AND CODMAT = '098301' AND CODCOR = 0 AND CODTAM = 0;

-- Quotes holding goods: JOAO SILVA's in its own branch, D'AVILA's in branch 002.
INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FILVEN, CODVEN, PED_EM, VLRTOT, FLGEST) VALUES
    ('001', 'O', '    983201', '001', '     7', '001', '  1', CURRENT_DATE - interval '3 days' + interval '11 hours', 399.80, 'A'),
    ('001', 'O', '    983202', '001', '     8', '001', '  1', CURRENT_DATE - interval '2 days' + interval '10 hours', 199.90, 'A');
INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, FILMAT, CODMAT, CODCOR, CODTAM, VLRITE, FLGEST, FILRES) VALUES
    ('001', 'O', '    983201', 1, 2, '001', '098301', 0, 0, 399.80, 'R', NULL),
    ('001', 'O', '    983202', 1, 1, '001', '098301', 0, 0, 199.90, 'R', '002');

-- Costs and reservations of the balances.
UPDATE ZV_SAL SET PRECMP = 100, REPCMP = 104, FRECMP = 2,
                  RESERV = CASE WHEN CODFIL = '001' AND CODMUL = 0 THEN 3 WHEN CODFIL = '002' THEN 1 ELSE 0 END
 WHERE FILMAT = '001' AND CODMAT = '098301' AND CODCOR = 0 AND CODTAM = 0;

-- Competitor prices of the retail price.
INSERT INTO ZV_CNC (CODFIL, SEQUEN, CODCNC, PREATU, DATATU, PREANT, DATANT)
SELECT PRE.FILPRE, PRE.SEQUEN, C.CODCNC, C.PREATU, CURRENT_DATE - 10, C.PREANT, CURRENT_DATE - 40
  FROM ZV_PRE PRE
  JOIN (VALUES (1, 189.90, 210.00), (2, 0, 195.00)) AS C (CODCNC, PREATU, PREANT) ON TRUE
 WHERE PRE.FILMAT = '001' AND PRE.CODMAT = '098301' AND PRE.FILPRE = '001' AND PRE.CODPRE = 1;

-- Registration changes, logged with GERENTE as their author.
UPDATE ZV_PRE SET PRECOV = 199.90
 WHERE FILMAT = '001' AND CODMAT = '098301' AND FILPRE = '001' AND CODPRE = 1;
UPDATE ZV_GRA SET LOCALI = 'CORREDOR 5' WHERE FILMAT = '001' AND CODMAT = '098301';
UPDATE ZV_PRO SET ESPMAT = '30 XICARAS INOX' WHERE FILMAT = '001' AND CODMAT = '098301';
COMMIT;
