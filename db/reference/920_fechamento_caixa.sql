SET client_encoding = 'UTF8';
-- The point-of-sale transaction log in the dictionary, with the names of its operation types.
INSERT INTO ZV_ARQ (CODTAB, PATH, NOMTAB, DESTAB) VALUES
    ('LID', 'ZV_LID', 'Transações de PDV', 'Transações de PDV')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_LAY (CODTAB, NOMCPO, CODGRU, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO, NUMDOM, ARQLIS, CODLIS, DESLIS, OUJOIN, TAMCPO, NUMDEC) VALUES
    ('LID', 'TIPOPE', 1, 1, 'Tipo da Operação', 'TIPOPE', 'N', 'C', 30, NULL, NULL, NULL, 'F', 3, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('LID', 'TIPOPE', 1, 1, 'VEN', 'VEN', 'Venda'),
    ('LID', 'TIPOPE', 2, 2, 'REC', 'REC', 'Recebimento'),
    ('LID', 'TIPOPE', 3, 3, 'SAN', 'SAN', 'Sangria'),
    ('LID', 'TIPOPE', 4, 4, 'REF', 'REF', 'Reforço'),
    ('LID', 'TIPOPE', 5, 5, 'CAN', 'CAN', 'Cancelamento'),
    ('LID', 'TIPOPE', 6, 6, 'DEV', 'DEV', 'Devolução'),
    ('LID', 'TIPOPE', 7, 7, 'ABE', 'ABE', 'Abertura de Caixa'),
    ('LID', 'TIPOPE', 8, 8, 'FEC', 'FEC', 'Fechamento de Caixa')
ON CONFLICT DO NOTHING;
