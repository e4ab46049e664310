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
    ('001', 917009, 'Transferências', NULL, NULL, 4, NULL),
    ('001', 917010, 'Aplicações', NULL, NULL, 5, NULL),
    ('001', 917011, 'Contas internas', NULL, NULL, 6, NULL)
ON CONFLICT DO NOTHING;

-- Accounts not yet in a group go to the group of their kind, in the order of their numbers.
WITH LUGAR AS (
    SELECT C.CODFIL, C.SEQUEN, C.TIPCTA,
           CASE WHEN C.TIPCTA = 'M' THEN 917009
                WHEN C.APLNUM = 'D' THEN 917004
                WHEN C.APLNUM = 'B' OR upper(C.TITCTA) LIKE 'BANCO%' THEN 917003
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
                                        WHEN O.GRUPO = 917003 THEN 'B'
                                        ELSE 'C' END)
  FROM ORDEM O
 WHERE C.CODFIL = O.CODFIL AND C.SEQUEN = O.SEQUEN AND C.TIPCTA = O.TIPCTA;

-- Uses of the accounts above that had none: the difference account and the general expenses.
UPDATE ZV_CTA SET USOCTA = 'D' WHERE CODFIL = '001' AND SEQUEN = '      9001' AND USOCTA IS NULL;
UPDATE ZV_CTA SET USOCTA = 'A' WHERE CODFIL = '001' AND SEQUEN = '         2' AND USOCTA IS NULL;

-- Every other kind of account, after the accounts of their groups: an application and a
-- numerary account of no defined kind, the internal accounts of inflows and outflows with the
-- managerial accounts they correspond to, the cash of the fiscal printers, and the bank accounts
-- whose bank data the collection titles use.
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA, APLNUM, FILECT, SEQECT, ORDCTA, FILVIN, SEQVIN, TIPVIN)
SELECT '001', V.SEQ, V.TIP, V.TIT, V.USO, V.APL, '001', V.GRUPO,
       COALESCE((SELECT MAX(C.ORDCTA) FROM ZV_CTA C WHERE C.FILECT = '001' AND C.SEQECT = V.GRUPO), 0)
           + row_number() OVER (PARTITION BY V.GRUPO ORDER BY V.SEQ),
       CASE WHEN V.VIN IS NOT NULL THEN '001' END, V.VIN, CASE WHEN V.VIN IS NOT NULL THEN 'N' END
  FROM (VALUES ('    917011', 'N', 'Aplicação CDB', 'I', 'A', '    917010', NULL),
               ('    917012', 'N', 'Numerário a classificar', 'I', 'N', '    917002', NULL),
               ('    917013', 'N', 'Contas a receber', '+', 'N', '    917011', NULL),
               ('    917014', 'N', 'Contas a pagar', '-', 'N', '    917011', NULL),
               ('    917015', 'N', 'Caixa dos ECFs', 'E', 'C', '    917002', NULL),
               ('    917016', 'G', 'Receitas de vendas a prazo', 'I', 'G', '    917005', '    917013'),
               ('    917017', 'G', 'Compras a prazo', 'I', 'G', '    917007', '    917014'),
               ('    917018', 'N', 'Títulos pré-descontados', 'I', 'N', '    917011', NULL),
               ('      9011', 'N', 'Bradesco cobrança', 'I', 'B', '    917003', NULL),
               ('      9012', 'N', 'Itaú cobrança', 'I', 'B', '    917003', NULL),
               ('      9013', 'N', 'HSBC cobrança', 'I', 'B', '    917003', NULL),
               ('      9014', 'N', 'Caixa Econômica cobrança', 'I', 'B', '    917003', NULL))
       V (SEQ, TIP, TIT, USO, APL, GRUPO, VIN)
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.CODFIL = '001' AND C.SEQUEN = V.SEQ);

-- Where the remittance of a pre-discounted collection portfolio moves the titles' value to.
INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA)
SELECT 'TIT_PRE_DESCONTADOS', '001', '    917018', 'N'
 WHERE NOT EXISTS (SELECT 1 FROM TD_CTA WHERE CFGCOL = 'TIT_PRE_DESCONTADOS');

-- Settings per branch: the projection of the general expenses and the opening balance of the
-- application.
INSERT INTO ZV_CTAXFIL (FILCTA, SEQCTA, TIPCTA, CODFIL, PERIOD, VLRPRE, DATA_INICIAL, SALDO_INICIAL_A, SALDO_INICIAL_R, CODEXT) VALUES
    ('001', '         2', 'G', '001', 'M', 1500.00, NULL, NULL, NULL, NULL),
    ('001', '    917011', 'N', '001', NULL, NULL, TIMESTAMP '2024-01-01 00:00:00', 0, 10000.00, 'CDB-001')
ON CONFLICT DO NOTHING;

-- The treasury group of the branches.
UPDATE TD_FIL SET FILTES = '001', SEQTES = '    917002' WHERE FILTES IS NULL AND CODFIL IN ('001', '002', '003');
