-- Renegotiation: the account of renegotiated debts and one plan for each way a plan may
-- compute its terms (over original or updated values, entry as percentage, amount, thirds
-- or an equal share, discount over the whole value or only after the entry).
INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA)
SELECT 'DIVIDAS RENEGOCIADAS', '001', '        10', 'G'
 WHERE NOT EXISTS (SELECT 1 FROM TD_CTA WHERE CFGCOL = 'DIVIDAS RENEGOCIADAS');

INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, RENEGO, SIGNAT, CODMOE, RENSOB, DESJUR, JURREN,
                    PRIIDE, PRIMIN, PRIMAX, ENTVLR, PARIDE, PARMIN, PARMAX, PRAIDE, PRAMIN, PRAMAX,
                    DE1IDE, DE1MIN, DE1MAX, JURTOT, PERIOD, CODCOB)
VALUES ('001', 'R91', 'RENEGOCIACAO SOBRE O ORIGINAL EM 3', 'REN ORIGINAL', 0, 'T', 0, 0, 'O', 0, 0,
        0, 0, 50, 'F', 3, 1, 6, 30, 0, 60, 0, -10, 5, 'F', NULL, 1),
       ('001', 'R92', 'RENEGOCIACAO SOBRE O ATUALIZADO', 'REN ATUALIZADO', 0, 'T', 0, 0, 'A', 50, 2,
        20, 10, 40, 'F', 5, 2, 8, 15, 0, 45, -5, -10, 0, 'F', 30, 1),
       ('001', 'R93', 'RENEGOCIACAO COM ENTRADA FIXA', 'REN ENTRADA FIXA', 0, 'T', 0, 0, 'O', 0, 0,
        100, 50, 150, 'T', 4, 2, 6, 10, 0, 30, 3, 0, 5, 'T', NULL, 1),
       ('001', 'R94', 'RENEGOCIACAO EM TERCOS', 'REN TERCOS', 0, 'T', 0, 0, 'O', 0, 0,
        33, 20, 40, 'F', 3, 3, 3, 0, 0, 30, 0, 0, 0, 'F', NULL, 1),
       ('001', 'R95', 'RENEGOCIACAO EM PARTES IGUAIS', 'REN PARTES IGUAIS', 0, 'T', 0, 0, 'A', 0, 0,
        -1, 0, 100, 'F', 4, 2, 10, 30, 0, 90, 0, -5, 5, 'T', 0, 1)
ON CONFLICT DO NOTHING;
