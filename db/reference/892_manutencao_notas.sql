-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The domains the note maintenance shows (items, note, cheques, current-account entries,
-- import declarations, point-of-sale operations) and the dictionary rows of its instalments,
-- its cheque detail and its user-defined page. Every code column filled, as the domain lists
-- read all three.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('IVE', 'ICMTIP', 1, 0, '0', '0', 'Tributado'),
    ('IVE', 'ICMTIP', 2, 1, '1', '1', 'Não Tributado'),
    ('IVE', 'ICMTIP', 3, 2, '2', '2', 'Isento'),
    ('IVE', 'ICMTIP', 4, 3, '3', '3', 'Substituído'),
    ('IVE', 'ICMTIP', 5, 4, '4', '4', 'Isento no Estado'),
    ('IVE', 'VINCUL', 1, 0, 'F', 'F', 'Sem vínculo'),
    ('IVE', 'VINCUL', 2, 1, 'T', 'T', 'Vinculado a orçamento'),
    ('IVE', 'SITKIT', 1, 1, '1', '1', 'Header do Kit'),
    ('IVE', 'SITKIT', 2, 2, '2', '2', 'Item'),
    ('IVE', 'SITKIT', 3, 3, '3', '3', 'Componente do Kit'),
    ('IVE', 'SITMOV', 1, 1, 'A', 'A', 'Normal'),
    ('IVE', 'SITMOV', 2, 2, 'C', 'C', 'Cancelado'),
    ('IVE', 'SITMOV', 3, 3, 'F', 'F', 'Entrega Futura'),
    ('IVE', 'LANEST', 1, 1, 'T', 'T', 'Movimenta Estoque'),
    ('IVE', 'LANEST', 2, 0, 'F', 'F', 'Não Movimenta'),
    ('IVE', 'TIPPRO', 1, 1, 'P', 'P', 'Produto'),
    ('IVE', 'TIPPRO', 2, 2, 'S', 'S', 'Serviço'),
    ('IVE', 'TIPPRO', 3, 3, 'K', 'K', 'Kit'),
    ('IVE', 'TIP001', 1, 1, 'M', 'M', 'Mercadoria (ICMS)'),
    ('IVE', 'TIP001', 2, 2, 'S', 'S', 'Serviço (ISS)'),
    ('IVE', 'TIP001', 3, 3, 'N', 'N', 'Não Tributado'),
    ('IVE', 'TRAIMP', 1, 0, '0', '0', 'Sem importação'),
    ('IVE', 'TRAIMP', 2, 1, '1', '1', 'Importação direta'),
    ('IVE', 'TRAIMP', 3, 2, '2', '2', 'Por conta e ordem'),
    ('IVE', 'TRAIMP', 4, 3, '3', '3', 'Por encomenda'),
    ('IVE', 'SITIPI', 1, 50, '50', '50', 'Saída tributada'),
    ('IVE', 'SITIPI', 2, 51, '51', '51', 'Tributada alíquota zero'),
    ('IVE', 'SITIPI', 3, 52, '52', '52', 'Saída isenta'),
    ('IVE', 'SITIPI', 4, 53, '53', '53', 'Não tributada'),
    ('IVE', 'SITIPI', 5, 99, '99', '99', 'Outras saídas'),
    ('VEN', 'FLGNFE', 1, 0, '0', '0', 'Pendente'),
    ('VEN', 'FLGNFE', 2, 1, '1', '1', 'Autorizada'),
    ('VEN', 'FLGNFE', 3, 2, '2', '2', 'Rejeitada'),
    ('VEN', 'FLGNFE', 4, 3, '3', '3', 'Cancelada'),
    ('VEN', 'FLGNFE', 5, 4, '4', '4', 'Inutilizada'),
    ('VEN', 'FLGNFE', 6, 5, '5', '5', 'Em processamento'),
    ('VEN', 'FLGNFE', 7, 6, '6', '6', 'Denegada'),
    ('VEN', 'FLGNFE', 8, 8, '8', '8', 'Em contingência'),
    -- The received cheque's situations, as the cheque window shows them in its grid.
    ('CHR', 'FLGEST', 1, 1, 'A', 'A', 'A Depositar'),
    ('CHR', 'FLGEST', 2, 2, 'D', 'D', 'Depositado'),
    ('CHR', 'FLGEST', 3, 3, 'V', 'V', 'Devolvido'),
    ('CHR', 'FLGEST', 4, 4, 'P', 'P', 'Pré-Descontado'),
    ('CHR', 'FLGEST', 5, 5, 'C', 'C', 'Compensado'),
    ('CHR', 'FLGEST', 6, 6, 'B', 'B', 'Cobrado'),
    ('CHR', 'FLGEST', 7, 7, 'I', 'I', 'Incobrável'),
    ('CHR', 'FLGEST', 8, 8, 'U', 'U', 'Custodiado'),
    ('CHR', 'FLGEST', 9, 9, 'X', 'X', 'Cancelado'),
    ('CHR', 'FLGEST', 10, 10, 'G', 'G', 'Depositar/Custodiar(Arquivo)'),
    ('CHR', 'FLGEST', 11, 11, 'S', 'S', 'Substituído'),
    ('CHR', 'FLGEST', 12, 12, 'R', 'R', 'Reservado'),
    -- Current-account entries: open, suspended, paid, standing for an issued invoice.
    ('CCC', 'STATUS', 1, 1, 'A', 'A', 'Aberto'),
    ('CCC', 'STATUS', 2, 2, 'S', 'S', 'Suspenso'),
    ('CCC', 'STATUS', 3, 3, 'P', 'P', 'Pago'),
    ('CCC', 'STATUS', 4, 4, 'F', 'F', 'Fatura'),
    ('OIP', 'TIPDOC', 1, 0, '0', '0', 'Declaração de Importação'),
    ('OIP', 'TIPDOC', 2, 1, '1', '1', 'Declaração Simplificada de Importação'),
    ('OIP', 'TIPDOC', 3, 2, '2', '2', 'Declaração Única de Importação'),
    ('OPE', 'TIPOPE', 1, 1, 'VEN', 'VEN', 'Venda'),
    ('OPE', 'TIPOPE', 2, 2, 'REC', 'REC', 'Recebimento'),
    ('OPE', 'TIPOPE', 3, 3, 'DIN', 'DIN', 'Dinheiro'),
    ('OPE', 'TIPOPE', 4, 4, 'CHQ', 'CHQ', 'Cheque'),
    ('OPE', 'TIPOPE', 5, 5, 'CAR', 'CAR', 'Cartão'),
    ('OPE', 'TIPOPE', 6, 6, 'TRO', 'TRO', 'Troco')
ON CONFLICT DO NOTHING;

-- Instalments of a sale as the note window lists them: the money columns under the
-- captions it formats ("Vlr. Parcela", "Vlr. Pago", "Vlr. Corrigido", "Vlr. Desconto").
UPDATE ZV_LAY SET NOMUSU = 'Vlr. Parcela' WHERE CODTAB = 'REC' AND NOMCPO = 'VLRPAR';
INSERT INTO ZV_LAY (CODTAB, NOMCPO, CODGRU, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO, NUMDOM, ARQLIS, CODLIS, DESLIS, OUJOIN, TAMCPO, NUMDEC) VALUES
    ('REC', 'VLRPGT', 1, 8,  'Vlr. Pago',      'VLRPGT', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('REC', 'VLRCOR', 1, 9,  'Vlr. Corrigido', 'CALCRECATU(REC.CODFIL,REC.SEQUEN,REC.NUMPAR,REC.SUBPAR,0,NULL)',
                                                          'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('REC', 'VLRDES', 1, 10, 'Vlr. Desconto',  'VLRDES', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('REC', 'PORTAD', 1, 11, 'Portador',       'PORTAD', 'N', 'N', 0, NULL, NULL, NULL, 'F', 6, 0),
    ('REC', 'NUMECF', 1, 12, 'ECF',            'NUMECF', 'N', 'C', 0, NULL, NULL, NULL, 'F', 3, 0)
ON CONFLICT (CODTAB, NOMCPO) DO NOTHING;

-- The cheque detail ("Detalhes do Cheque"): every column a person looks at, the situation by
-- its text.
UPDATE ZV_LAY SET TIPFIL = 'D', NUMDOM = 30 WHERE CODTAB = 'CHR' AND NOMCPO = 'FLGEST';
INSERT INTO ZV_LAY (CODTAB, NOMCPO, CODGRU, SEQUEN, NOMUSU, EXPRES, TIPFIL, TIPCPO, NUMDOM, ARQLIS, CODLIS, DESLIS, OUJOIN, TAMCPO, NUMDEC) VALUES
    ('CHR', 'CODAGE', 1, 6,  'Agência',         'CODAGE', 'N', 'C', 0, NULL, NULL, NULL, 'F', 5, 0),
    ('CHR', 'NUMCON', 1, 7,  'Conta',           'NUMCON', 'N', 'C', 0, NULL, NULL, NULL, 'F', 10, 0),
    ('CHR', 'CDCMC7', 1, 8,  'CMC7',            'CDCMC7', 'N', 'C', 0, NULL, NULL, NULL, 'F', 30, 0),
    ('CHR', 'PAGAME', 1, 9,  'Pagamento/Perda', 'PAGAME', 'N', 'D', 0, NULL, NULL, NULL, 'F', 10, 0),
    ('CHR', 'ALINEA', 1, 10, 'Alínea',          'ALINEA', 'N', 'N', 0, NULL, NULL, NULL, 'F', 2, 0),
    ('CHR', 'PORTAD', 1, 11, 'Portador',        'PORTAD', 'N', 'N', 0, NULL, NULL, NULL, 'F', 6, 0),
    ('CHR', 'VLRDIF', 1, 12, 'Diferença',       'VLRDIF', 'N', 'F', 0, NULL, NULL, NULL, 'F', 12, 2),
    ('CHR', 'NUMDOC', 1, 13, 'CPF/CNPJ',        'NUMDOC', 'N', 'C', 0, NULL, NULL, NULL, 'F', 20, 0),
    ('CHR', 'DATOPE', 1, 14, 'Recebido em',     'DATOPE', 'N', 'D', 0, NULL, NULL, NULL, 'F', 19, 0),
    ('CHR', 'NUMECF', 1, 15, 'ECF',             'NUMECF', 'N', 'C', 0, NULL, NULL, NULL, 'F', 3, 0),
    ('CHR', 'OBSLOG', 1, 16, 'Anotações',       'OBSLOG', 'N', 'C', 0, NULL, NULL, NULL, 'F', 60, 0)
ON CONFLICT (CODTAB, NOMCPO) DO NOTHING;

-- The page "Personalizado" of a sale (TP_VEN).
INSERT INTO tp_lay (CODTAB, NOMCPO, NOMUSU, TIPCPO, TIPFIL, DESCPO, PODNUL) VALUES
    ('PVEN', 'PEDCLI', 'Pedido do Cliente',   'C', 'N', 'Pedido do Cliente',   'T'),
    ('PVEN', 'DATPRE', 'Previsão de Entrega', 'D', 'N', 'Previsão de Entrega', 'T'),
    ('PVEN', 'RECEBE', 'Recebido por',        'C', 'N', 'Recebido por',        'T'),
    ('PVEN', 'ENTREG', 'Entregue',            'Y', 'L', 'Entregue',            'T')
ON CONFLICT DO NOTHING;
