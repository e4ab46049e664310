-- A demo chart of accounts: the structure of groups and every demo account placed in it
-- (cash and treasury accounts, banks, differences, revenues, expenses, the transfer account).
INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT, FILECT, SEQECT, ORDECT, USOCTA) VALUES
    ('001', 917001, 'Disponível', NULL, NULL, 1, NULL),
    ('001', 917002, 'Caixas e tesourarias', '001', 917001, 1, NULL),
    ('001', 917003, 'Bancos', '001', 917001, 2, NULL),
    ('001', 917004, 'Diferenças', '001', 917001, 3, NULL),
    ('001', 917005, 'Receitas', NULL, NULL, 2, 'R'),
    ('001', 917006, 'Despesas', NULL, NULL, 3, 'D'),
    ('001', 917007, 'Compras', '001', 917006, 1, 'D'),
    ('001', 917008, 'Administrativas', '001', 917006, 2, 'D'),
    ('001', 917009, 'Transferências', NULL, NULL, 4, NULL)
ON CONFLICT DO NOTHING;

-- Accounts not yet in a group go to the group of their kind, in the order of their numbers.
WITH LUGAR AS (
    SELECT C.CODFIL, C.SEQUEN, C.TIPCTA,
           CASE WHEN C.TIPCTA = 'M' THEN 917009
                WHEN C.TIPCTA = 'D' OR C.APLNUM = 'D' THEN 917004
                WHEN C.TIPCTA = 'B' OR C.APLNUM = 'B' OR upper(C.TITCTA) LIKE 'BANCO%' THEN 917003
                WHEN C.TIPCTA = 'N' THEN 917002
                WHEN upper(C.TITCTA) LIKE 'RECEITA%' THEN 917005
                WHEN upper(C.TITCTA) LIKE 'MERCADORIA%' OR upper(C.TITCTA) LIKE 'MATERIA%' THEN 917007
                ELSE 917008 END AS GRUPO
      FROM ZV_CTA C
     WHERE C.FILECT IS NULL),
ORDEM AS (
    SELECT L.*, row_number() OVER (PARTITION BY L.GRUPO ORDER BY L.CODFIL, L.SEQUEN) AS ORDCTA FROM LUGAR L)
UPDATE ZV_CTA C
   SET FILECT = '001', SEQECT = O.GRUPO, ORDCTA = O.ORDCTA,
       APLNUM = COALESCE(C.APLNUM, CASE WHEN C.TIPCTA IN ('G', 'M') THEN 'G'
                                        WHEN C.TIPCTA = 'D' THEN 'D'
                                        WHEN O.GRUPO = 917003 THEN 'B'
                                        ELSE 'C' END)
  FROM ORDEM O
 WHERE C.CODFIL = O.CODFIL AND C.SEQUEN = O.SEQUEN AND C.TIPCTA = O.TIPCTA;
