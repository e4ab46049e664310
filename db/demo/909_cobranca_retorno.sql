-- Return movements of Banco do Brasil (001) with their own codes (TD_RET): the bank's
-- movement code of a return record (RETBCO) gives the text the title window shows.
INSERT INTO ZV_RET (CODBCO, CODRET, RETBCO, DESRET) VALUES
    ('001', 2, '02', 'Entrada confirmada'), ('001', 3, '03', 'Entrada rejeitada'), ('001', 6, '06', 'Liquidação'),
    ('001', 9, '09', 'Baixa'), ('001', 14, '14', 'Confirmação de alteração de vencimento')
ON CONFLICT DO NOTHING;
