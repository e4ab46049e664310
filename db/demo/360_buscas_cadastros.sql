-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- More municipalities, with their postal-code ranges.
INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) VALUES
    ('     3', 'SANTOS', 'SP', 3548500, '11000001', '11099999'),
    ('     4', 'SANTA BÁRBARA D''OESTE', 'SP', 3545803, '13450001', '13459999'),
    ('     5', 'SÃO JOSÉ DOS CAMPOS', 'SP', 3549904, '12200001', '12249999'),
    ('     6', 'LONDRINA', 'PR', 4113700, '86000001', '86099999'),
    ('     7', 'PORTO ALEGRE', 'RS', 4314902, '90000001', '91999999')
ON CONFLICT (CODIGO) DO NOTHING;

INSERT INTO ZV_BAI (CODBAI, NOMBAI, CODMUN) VALUES
    ('     1', 'CENTRO', '     1'),
    ('     2', 'BELA VISTA', '     1'),
    ('     3', 'CENTRO', '     2'),
    ('     4', 'GONZAGA', '     3')
ON CONFLICT (CODBAI) DO NOTHING;

INSERT INTO ZV_LOG (CODCEP, NOMLOG, TIPLOG, COMPLE, CODBAI) VALUES
    ('01035000', 'SAO JOAO', 'AV', 'ATE 500', '     1'),
    ('01035100', 'SAO JOAO', 'AV', 'DE 501 A 1000', '     1'),
    ('01045001', 'D''ABADIA', 'R', NULL, '     1'),
    ('01310100', 'PAULISTA', 'AV', 'ATE 610 - LADO PAR', '     2'),
    ('80010000', 'XV DE NOVEMBRO', 'R', NULL, '     3'),
    ('11060001', 'ANA COSTA', 'AV', 'ATE 300', '     4')
ON CONFLICT (CODCEP, NOMLOG) DO NOTHING;

-- Equipment types three levels deep, and the demo customers' equipment.
INSERT INTO ZV_TEQ (CODFIL, SEQUEN, FILTEQ, SEQTEQ, DESTIP, IMGEQP) VALUES
    ('001', '         1', NULL, NULL, 'INFORMÁTICA', 1),
    ('001', '         2', '001', '         1', 'COMPUTADOR', 2),
    ('001', '         3', '001', '         2', 'PLACA-MÃE', 3),
    ('001', '         4', '001', '         1', 'IMPRESSORA', 4),
    ('001', '         5', NULL, NULL, 'REFRIGERAÇÃO', 5),
    ('001', '         6', '001', '         5', 'BALCÃO FRIGORÍFICO', 6)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_EQP (CODFIL, SEQUEN, FILCLI, CODCLI, FILTEQ, SEQTEQ, DESEQP, NUMSER, OBSERV) VALUES
    ('001', '         1', '001', '     7', '001', '         2', 'NOTEBOOK DO JOÃO', 'NB-1001', 'Comprado em 2019'),
    ('001', '         2', '001', '     7', '001', '         3', 'PLACA-MÃE DE REPOSIÇÃO', 'PM-2002', NULL),
    ('001', '         3', '001', '     7', '001', '         4', 'IMPRESSORA D''ÁVILA', 'IMP-3003', NULL),
    ('001', '         4', '001', '     7', '001', '         6', 'BALCÃO REFRIGERADO', 'BR-4004', NULL),
    ('001', '         5', '001', '     8', '001', '         2', 'COMPUTADOR DA LOJA', 'PC-5005', NULL)
ON CONFLICT DO NOTHING;

-- Diseases and medicines.
INSERT INTO ZV_CID (CODCID, DESCID) VALUES
    ('E11', 'DIABETES MELLITUS NÃO-INSULINO-DEPENDENTE'),
    ('I10', 'HIPERTENSÃO ESSENCIAL (PRIMÁRIA)'),
    ('J45', 'ASMA'),
    ('G30', 'DOENÇA DE ALZHEIMER'),
    ('E10', 'DIABETES MELLITUS INSULINO-DEPENDENTE')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_DRO (CODDRO, DESDRO) VALUES
    (101, 'DIPIRONA SÓDICA 500MG'),
    (102, 'PARACETAMOL 750MG'),
    (103, 'LOSARTANA POTÁSSICA 50MG'),
    (104, 'METFORMINA 850MG'),
    (105, 'ÁGUA D''ALIBOUR')
ON CONFLICT DO NOTHING;

-- Registrations, questionnaires and questions.
INSERT INTO ZV_REG (CODFIL, SEQUEN, FILCLI, CODCLI, NUMSER, NUMREG) VALUES
    ('001', '         1', '001', '     7', 'SER-0001', 'REG-1001'),
    ('001', '         2', '001', '     8', 'SER-0002', 'REG-1002'),
    ('001', '         3', '001', '     9', 'SER-0003', 'REG-1003')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_QUE (FILQUE, CODQUE, TITQUE, DATINI, DATFIM, ATU_EM) VALUES
    ('001', '     1', 'SATISFAÇÃO DO CLIENTE', '2026-01-01', '2026-06-30', '2026-01-02'),
    ('001', '     2', 'PESQUISA DE SATISFAÇÃO D''ENTREGA', '2026-03-01', '2026-12-31', '2026-03-01'),
    ('001', '     3', 'HÁBITOS DE COMPRA', '2025-07-01', '2025-12-31', '2025-07-01')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PER (FILPER, CODPER, TITPER, MSGPER, OBSPER) VALUES
    ('001', '     1', 'ATENDIMENTO', 'COMO AVALIA O ATENDIMENTO?', 'NOTA DE 1 A 5'),
    ('001', '     2', 'ENTREGA', 'A ENTREGA CHEGOU NO PRAZO?', 'SIM OU NÃO'),
    ('001', '     3', 'ATENDIMENTO NO CAIXA', 'O CAIXA D''ESQUINA FOI RÁPIDO?', NULL)
ON CONFLICT DO NOTHING;
