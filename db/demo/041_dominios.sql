-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- The demo company's branches and the lists that are company data.

INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI) VALUES
    ('001', 'Matriz', 'T'),
    ('002', 'Loja Centro', 'T'),
    ('003', 'Depósito Antigo', 'F');
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, APLNUM) VALUES
    ('001', '         1', 'N', 'Caixa geral', NULL),
    ('001', '         2', 'G', 'Despesas gerais', NULL),
    ('001', '         3', 'N', 'Banco do Brasil c/c', 'B');
INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA) VALUES
    ('001', '         1', 'N'),
    ('001', '         3', 'N');
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT) VALUES
    ('001', '001', 'À vista', 'AVISTA', 0, 'F', 'F', 0),
    ('001', '002', '30/60 dias', '3060', 2, NULL, 'F', 0),
    ('001', '003', 'Renegociação', 'RENEG', 0, 'F', 'T', 0),
    ('001', '004', 'Plano desativado', 'DESAT', 0, 'F', 'F', -2);
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES
    ('001', 1, 'Tabela varejo', 0),
    ('001', 2, 'Tabela atacado', 0),
    ('001', 3, 'Tabela antiga', -2);
INSERT INTO ZV_WOR (CODFIL, SEQUEN, DESTAR, MODELO) VALUES
    ('001', 1, 'Modelo de visita', 'T'),
    ('001', 2, 'Tarefa comum', 'F');
