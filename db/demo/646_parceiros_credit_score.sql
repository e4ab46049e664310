SET client_encoding = 'UTF8';
-- MARIANA's (11) credit score: her record and her purchases with the company.
INSERT INTO ZV_CRE_PON (FILCLI, CODCLI, SEQUEN, NIVEL, DESCRI, PONTOS) VALUES
    ('001', '    11', 1, 0, 'Dados cadastrais', 0),
    ('001', '    11', 2, 1, 'Idade entre 30 e 40 anos', 15),
    ('001', '    11', 3, 1, 'CPF informado', 10),
    ('001', '    11', 4, 0, 'Histórico compras na empresa', 0),
    ('001', '    11', 5, 1, 'Pagamentos em dia', 20),
    ('001', '    11', 6, 1, 'Cliente há mais de 5 anos', 5)
ON CONFLICT DO NOTHING;
