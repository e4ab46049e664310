-- Payables before payment: the situations '1' Programado and '2' Autorizado of an
-- instalment and the dictionary rows of the instalment columns the scheduling,
-- authorisation, adjustment and re-instalment windows show (after the PAG file row of
-- 600_historico_parceiro.sql).
SET client_encoding = 'UTF8';

INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('PAG', 'FLGEST', 5, 5, '1', '1', 'Programado'),
    ('PAG', 'FLGEST', 6, 6, '2', '2', 'Autorizado')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_LAY (CODTAB, NOMCPO, CODGRU, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO, NUMDOM, ARQLIS, CODLIS, DESLIS,
                    OUJOIN, TAMCPO, NUMDEC) VALUES
    ('PAG', 'DATPGT', 1, 6,  'Pagamento',          'DATPGT', 'N', 'D', 0, NULL, NULL, NULL, 'F', 10, 0),
    ('PAG', 'VLRPGT', 1, 7,  'Valor Pago',         'VLRPGT', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('PAG', 'VLRDIF', 1, 8,  'Saldo',              'VLRDIF', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('PAG', 'DATPRX', 1, 9,  'Próximo Vencimento', 'DATPRX', 'N', 'D', 0, NULL, NULL, NULL, 'F', 10, 0),
    ('PAG', 'VLRDES', 1, 10, 'Desconto/Acréscimo', 'VLRDES', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 4),
    ('PAG', 'DOCPGT', 1, 11, 'Nº Documento',       'DOCPGT', 'N', 'C', 0, NULL, NULL, NULL, 'F', 20, 0),
    ('PAG', 'AUTBAN', 1, 12, 'Autenticação Bancária', 'AUTBAN', 'N', 'C', 0, NULL, NULL, NULL, 'F', 60, 0),
    ('PAG', 'SUBORI', 1, 13, 'Subparcela de Origem', 'SUBORI', 'N', 'C', 0, NULL, NULL, NULL, 'F', 2, 0),
    ('PAG', 'RENEGO', 1, 14, 'Reparcelamento',     'RENEGO', 'N', 'C', 0, NULL, NULL, NULL, 'F', 10, 0),
    ('PAG', 'RENORI', 1, 15, 'Origem do Reparcelamento', 'RENORI', 'N', 'C', 0, NULL, NULL, NULL, 'F', 10, 0)
ON CONFLICT (CODTAB, NOMCPO) DO NOTHING;
