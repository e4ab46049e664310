-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Stock of the chain, main stock (CODMUL 0) only.
--   Balances (ZV_SAL): a row for every grade item in every branch (20 million rows); an item
--   is kept (has stock and moves) in 2 to 5 consecutive branches and in every branch that
--   bought it, the other branches' rows hold no stock.
--   Daily movements (TR_MOV), what the purchase postings and the sales write: a row per day a
--   branch bought (QTDCOM, pointing to the day's last purchase item) or sold (QTDVEN) an
--   item. Sales by popularity of the branch's item: 1 % sell on about 40 days (30 of them in
--   the last year, a sale every 12 days or so), 8 % on 6 days over the five years, 30 % on one
--   day, the rest never. SALANT is the balance before the day: an opening balance, kept so
--   the stock never goes below zero, plus what the earlier days moved; the balance is where
--   the last day leaves it.
--   Lots: the lot's entry with its purchase item, its exit when it expired or, for a lot
--   still valid, what was sold of it (its balance in ZV_SLT and ZV_LOT.QTDEST).
--   Inventories: one closed count a year in every branch (the count equals the book: nothing
--   to adjust) and one open count of the last days, part of it counted with differences.

-- The branch-item pairs: B is the branch's index, P = B * 1,000,000 + N numbers the pairs in
-- key order. An item is kept in the branches B0 .. B0 + K (modulo 20); a branch that bought
-- it outside them adds a pair.
CREATE UNLOGGED TABLE GERADOR.PARES AS
SELECT B * 1000000 + N AS P, B, GERADOR.FILIAL(B) AS CODFIL, N, GRUPO, DEPART,
       CASE WHEN GERADOR.E(N * 20 + B, 402, 100) = 0 THEN 'A'
            WHEN GERADOR.E(N * 20 + B, 402, 100) < 9 THEN 'B'
            WHEN GERADOR.E(N * 20 + B, 402, 100) < 39 THEN 'C' END AS CLASSE
  FROM (SELECT X.N, I.GRUPO, F.DEPART, X.B
          FROM (SELECT I.N, (GERADOR.E(I.N, 401, 20) + X.K) % 20 AS B
                  FROM GERADOR.ITENS I CROSS JOIN LATERAL generate_series(0, 1 + GERADOR.E(I.N, 400, 4)::INT) X (K)
                UNION ALL
                SELECT DISTINCT IC.N, F.N
                  FROM GERADOR.ITENS_COMPRA IC
                  JOIN GERADOR.NOTAS NT ON NT.J = IC.J
                  JOIN GERADOR.FILIAIS F ON F.CODFIL = IC.CODFIL
                 WHERE NOT NT.DEVOLVIDA AND (F.N - GERADOR.E(IC.N, 401, 20) + 20) % 20 > 1 + GERADOR.E(IC.N, 400, 4)) X
          JOIN GERADOR.ITENS I ON I.N = X.N
          JOIN GERADOR.PRODUTOS P ON P.Q = I.Q
          JOIN GERADOR.FAMILIAS F ON F.GRUPO = P.GRUPO AND F.I = P.FAMILIA) X;
ALTER TABLE GERADOR.PARES ADD PRIMARY KEY (P);

-- The days of every pair: its sales (one a day at most) and its purchases.
CREATE UNLOGGED TABLE GERADOR.VENDAS AS
SELECT D.P, D.DIA, (CASE WHEN D.GRUPO = 'U' THEN 1 + GERADOR.E(D.P * 64 + D.S, 410, 12)
                        ELSE 1 + GERADOR.E(D.P * 64 + D.S, 410, 3) END)::NUMERIC AS QTDVEN
  FROM (-- Class A: 30 days in the last year (one in each slot of 12 days) and 10 before it.
        SELECT P, GRUPO, S, CURRENT_DATE - 1 - (S * 12 + GERADOR.E(P * 64 + S, 411, 12))::INT AS DIA
          FROM GERADOR.PARES CROSS JOIN generate_series(0, 29) S WHERE CLASSE = 'A'
        UNION ALL
        SELECT P, GRUPO, 30 + S, GERADOR.INICIO() + (S * ((GERADOR.DIAS() - 366) / 10)
                                                    + GERADOR.E(P * 64 + S, 412, (GERADOR.DIAS() - 366) / 10))::INT
          FROM GERADOR.PARES CROSS JOIN generate_series(0, 9) S WHERE CLASSE = 'A'
        UNION ALL
        -- Class B: 6 days, one in each sixth of the period; class C: one day.
        SELECT P, GRUPO, S, GERADOR.INICIO() + (S * (GERADOR.DIAS() / 6) + GERADOR.E(P * 64 + S, 413, GERADOR.DIAS() / 6))::INT
          FROM GERADOR.PARES CROSS JOIN generate_series(0, 5) S WHERE CLASSE = 'B'
        UNION ALL
        SELECT P, GRUPO, 0, GERADOR.INICIO() + GERADOR.E(P, 414, GERADOR.DIAS())::INT
          FROM GERADOR.PARES WHERE CLASSE = 'C') D;

CREATE UNLOGGED TABLE GERADOR.ENTRADAS AS
SELECT F.N * 1000000 + IC.N AS P, date_trunc('day', NT.DATOPE)::pg_catalog.date AS DIA, sum(IC.QTD) AS QTDCOM,
       (array_agg(IC.CODFIL ORDER BY IC.SEQUEN DESC, IC.NUMITE DESC))[1] AS FILICO,
       (array_agg(IC.SEQUEN ORDER BY IC.SEQUEN DESC, IC.NUMITE DESC))[1] AS SEQICO,
       (array_agg(IC.NUMITE ORDER BY IC.SEQUEN DESC, IC.NUMITE DESC))[1] AS NUMICO
  FROM GERADOR.ITENS_COMPRA IC
  JOIN GERADOR.NOTAS NT ON NT.J = IC.J
  JOIN GERADOR.FILIAIS F ON F.CODFIL = IC.CODFIL
 WHERE NOT NT.DEVOLVIDA
 GROUP BY 1, 2;

-- The days with the running balance: ACUM is what the days up to this one moved, ABERTURA
-- the pair's opening balance (enough that no day ends below zero, plus a stock of its own),
-- FINAL the balance the last day leaves.
CREATE UNLOGGED TABLE GERADOR.MOV AS
SELECT P, DIA, QTDVEN, QTDCOM, FILICO, SEQICO, NUMICO, ACUM,
       GREATEST(0, -min(ACUM) OVER (PARTITION BY P)) + GERADOR.E(P, 420, 20) AS ABERTURA,
       GREATEST(0, -min(ACUM) OVER (PARTITION BY P)) + GERADOR.E(P, 420, 20) + TOTAL AS FINAL
  FROM (SELECT P, DIA, QTDVEN, QTDCOM, FILICO, SEQICO, NUMICO,
               sum(QTDCOM - QTDVEN) OVER (PARTITION BY P ORDER BY DIA) AS ACUM,
               sum(QTDCOM - QTDVEN) OVER (PARTITION BY P) AS TOTAL
          FROM (SELECT COALESCE(V.P, E.P) AS P, COALESCE(V.DIA, E.DIA) AS DIA, COALESCE(V.QTDVEN, 0) AS QTDVEN,
                       COALESCE(E.QTDCOM, 0) AS QTDCOM, E.FILICO, E.SEQICO, E.NUMICO
                  FROM GERADOR.VENDAS V FULL JOIN GERADOR.ENTRADAS E ON E.P = V.P AND E.DIA = V.DIA) X) Y;
CREATE INDEX ON GERADOR.MOV (P, DIA);

SELECT GERADOR.SUSPENDE_INDICES(T) FROM unnest(ARRAY['TR_MOV', 'ZV_SAL']) T;
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS,
                    FILICO, SEQICO, NUMICO)
SELECT PR.CODFIL, I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, 0, M.DIA::TIMESTAMP,
       M.ABERTURA + M.ACUM - (M.QTDCOM - M.QTDVEN), M.QTDVEN, M.QTDCOM, 0, 0, M.FILICO, M.SEQICO, M.NUMICO
  FROM GERADOR.MOV M
  JOIN GERADOR.PARES PR ON PR.P = M.P
  JOIN GERADOR.ITENS I ON I.N = PR.N
 ORDER BY M.P, M.DIA;

-- Balances, in every branch: where the last day left a pair, or a stock of its own for a pair
-- that never moved; none where the item is not kept. The item's cost is the balance's
-- purchase and replacement price.
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, PRECMP, REPCMP, QTDREP, PTOPED,
                    QTDMIN, QTDMAX, MOVEST, FAZCMP, FLGATI)
SELECT GERADOR.FILIAL(B.B), I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, 0,
       CASE WHEN PR.P IS NULL THEN 0 ELSE COALESCE(U.FINAL, GERADOR.E(PR.P, 420, 20)) END, 0,
       I.CUSTO, I.CUSTO, CASE WHEN I.GRUPO = 'U' THEN 12 ELSE 6 END, 4 + GERADOR.E(B.B * 1000000 + I.N, 421, 8),
       2 + GERADOR.E(B.B * 1000000 + I.N, 421, 4), 30 + GERADOR.E(B.B * 1000000 + I.N, 422, 60), 'T', 'T', 'T'
  FROM generate_series(0, 19) B (B)
 CROSS JOIN GERADOR.ITENS I
  LEFT JOIN GERADOR.PARES PR ON PR.P = B.B * 1000000 + I.N
  LEFT JOIN (SELECT P, max(FINAL) AS FINAL FROM GERADOR.MOV GROUP BY P) U ON U.P = PR.P
 ORDER BY B.B, I.N;

-- Lots: the entry on the purchase's day; the exit of an expired lot on its expiry, of a valid
-- one part of its quantity today.
INSERT INTO ZV_MLT (CODFIL, FILLOT, SEQLOT, CODMUL, DATMOV, QTDMOV, QTDRES)
SELECT L.CODFIL, L.CODFIL, L.SEQUEN, 0, NT.DATOPE, L.QTDINI, 0
  FROM ZV_LOT L
  JOIN GERADOR.ITENS_COMPRA IC ON IC.CODFIL = L.CODFIL AND IC.SEQLOT = L.SEQUEN
  JOIN GERADOR.NOTAS NT ON NT.J = IC.J
UNION ALL
SELECT L.CODFIL, L.CODFIL, L.SEQUEN, 0, LEAST(L.DATVAL, CURRENT_DATE::TIMESTAMP),
       -CASE WHEN L.DATVAL < CURRENT_DATE THEN L.QTDINI ELSE floor(L.QTDINI * GERADOR.U(L.SEQUEN::BIGINT, 430)) END, 0
  FROM ZV_LOT L
  JOIN GERADOR.ITENS_COMPRA IC ON IC.CODFIL = L.CODFIL AND IC.SEQLOT = L.SEQUEN;

INSERT INTO ZV_SLT (CODFIL, CODMUL, FILLOT, SEQLOT, QTDEST)
SELECT CODFIL, 0, FILLOT, SEQLOT, sum(QTDMOV) FROM ZV_MLT
 WHERE SEQLOT >= '   3000000' AND FILLOT = CODFIL
 GROUP BY CODFIL, FILLOT, SEQLOT;
UPDATE ZV_LOT L SET QTDEST = S.QTDEST
  FROM ZV_SLT S
 WHERE S.CODFIL = L.CODFIL AND S.FILLOT = L.CODFIL AND S.SEQLOT = L.SEQUEN AND L.SEQUEN >= '   3000000';

-- Inventories: per branch one closed count a year, on a day of its own in January (created
-- by GERENTE, closed by CAIXA the next day), and one open count started in the last 10 days.
-- A count takes one in 25 of the branch's items of one department: its book quantity is the
-- balance of that day.
CREATE UNLOGGED TABLE GERADOR.INVENTARIOS AS
SELECT F.N AS B, F.CODFIL, A.ANO, GERADOR.COD(1000 + F.N * 10 + A.ANO, 10) AS SEQUEN,
       CASE WHEN A.ANO < 5
            THEN (date_trunc('year', GERADOR.INICIO() + INTERVAL '1 year') + A.ANO * INTERVAL '1 year'
                  + GERADOR.E(F.N * 10 + A.ANO, 440, 20) * INTERVAL '1 day' + INTERVAL '8 hours')::TIMESTAMP
            ELSE (CURRENT_DATE - GERADOR.E(F.N, 441, 10)::INT)::TIMESTAMP + INTERVAL '8 hours' END AS DATCRI,
       (ARRAY[10, 1, 11, 15, 12, 16])[1 + GERADOR.E(F.N * 10 + A.ANO, 442, 6)] AS DEPART
  FROM GERADOR.FILIAIS F CROSS JOIN generate_series(0, 5) A (ANO);

INSERT INTO ZV_INV (CODFIL, SEQUEN, TITINV, FLGEST, CODMUL, DATCRI, FILCRI, CODCRI, DATENC, FILENC, CODENC)
SELECT V.CODFIL, V.SEQUEN,
       CASE WHEN V.ANO < 5 THEN 'BALANCO ' || to_char(V.DATCRI, 'YYYY') || ' ' ELSE 'CONTAGEM ' END || upper(D.DESDEP),
       CASE WHEN V.ANO < 5 THEN 'E' ELSE 'A' END, 0, V.DATCRI, '001', '  1',
       CASE WHEN V.ANO < 5 THEN V.DATCRI + INTERVAL '1 day 10 hours' END,
       CASE WHEN V.ANO < 5 THEN '001' END, CASE WHEN V.ANO < 5 THEN '  2' END
  FROM GERADOR.INVENTARIOS V JOIN TD_DEP D ON D.CODTAB = V.DEPART
 ORDER BY V.CODFIL, V.SEQUEN;

INSERT INTO ZV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDINV, QTDEST, RESERV, CONPRI, CONSEG,
                    CONULT)
SELECT V.CODFIL, V.SEQUEN, row_number() OVER (PARTITION BY V.CODFIL, V.SEQUEN ORDER BY PR.P),
       I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM,
       C.CONTADO, C.LIVRO, 0,
       CASE WHEN V.ANO < 5 OR GERADOR.E(PR.P, 445, 3) > 0 THEN C.CONTADO END,
       CASE WHEN V.ANO < 5 THEN C.CONTADO END,
       CASE WHEN V.ANO < 5 OR GERADOR.E(PR.P, 445, 3) > 0 THEN C.CONTADO END
  FROM GERADOR.INVENTARIOS V
  JOIN GERADOR.PARES PR ON PR.B = V.B AND PR.DEPART = V.DEPART
  JOIN GERADOR.ITENS I ON I.N = PR.N
 CROSS JOIN LATERAL (
       SELECT COALESCE((SELECT M.ABERTURA + M.ACUM FROM GERADOR.MOV M
                         WHERE M.P = PR.P AND M.DIA < V.DATCRI ORDER BY M.DIA DESC LIMIT 1),
                       (SELECT M.ABERTURA FROM GERADOR.MOV M WHERE M.P = PR.P LIMIT 1),
                       GERADOR.E(PR.P, 420, 20)) AS LIVRO) L
 CROSS JOIN LATERAL (
       SELECT L.LIVRO AS LIVRO,
              CASE WHEN V.ANO = 5 AND GERADOR.E(PR.P, 446, 10) = 0 THEN GREATEST(0, L.LIVRO - 1 + GERADOR.E(PR.P, 447, 3))
                   ELSE L.LIVRO END AS CONTADO) C
 WHERE GERADOR.E(PR.P * 8 + V.ANO, 443, 25) = 0;

SELECT GERADOR.REFAZ_INDICES();
