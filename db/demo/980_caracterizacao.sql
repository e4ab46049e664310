-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Characterisations of the demo company: a small tree of groups for each kind of record and
-- attributes of every data kind, none of them mandatory, so that the registers show the
-- characterisation page without asking for anything. No record has values yet.
INSERT INTO TD_DET (CODTAB, USODET, DESDET, PAIDET, ORDDET) VALUES
    (901, 'P', 'Tecido', NULL, 0),
    (902, 'P', 'Conservação', 901, 1),
    (903, 'G', 'Medidas', NULL, 0),
    (904, 'C', 'Loja', NULL, 0),
    (905, 'E', 'Entrega', NULL, 0)
ON CONFLICT DO NOTHING;
INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT, CODDET, TIPCRT, MINCRT, MAXCRT, DECCRT, NN_CRT) VALUES
    (901, 'Composição', 'P', 1, 901, 'S', NULL, NULL, 0, 'F'),
    (902, 'Gramatura', 'P', 2, 901, 'N', '10', '999', 1, 'F'),
    (903, 'Lavar à máquina', 'P', 3, 902, 'L', NULL, NULL, 0, 'F'),
    (904, 'Origem do tecido', 'P', 4, NULL, 'C', NULL, NULL, 0, 'F'),
    (905, 'Comprimento (cm)', 'G', 1, 903, 'N', '1', '300', 2, 'F'),
    (906, 'Lançamento', 'G', 2, NULL, 'D', '01/01/2000', '31/12/2099', 0, 'F'),
    (907, 'Área de vendas (m²)', 'C', 1, 904, 'N', '0', '99999', 0, 'F'),
    (908, 'Porte', 'C', 2, 904, 'C', NULL, NULL, 0, 'F'),
    (909, 'Cliente desde', 'C', 3, NULL, 'D', NULL, NULL, 0, 'F'),
    (910, 'Horário de recebimento', 'E', 1, 905, 'S', NULL, NULL, 0, 'F'),
    (911, 'Tem doca', 'E', 2, 905, 'L', NULL, NULL, 0, 'F')
ON CONFLICT DO NOTHING;
INSERT INTO TD_LCR (CODTAB, CODCRT, DESLES, ORDLIS) VALUES
    (901, 904, 'Nacional', 1),
    (902, 904, 'Importado', 2),
    (903, 908, 'Pequeno', 1),
    (904, 908, 'Médio', 2),
    (905, 908, 'Grande', 3)
ON CONFLICT DO NOTHING;
-- New codes of every branch start after the demo's.
INSERT INTO ZV_PXC (NOMTAB, CHAVE, SERIE, ULTCOD)
SELECT t.NOMTAB, f.CODFIL, ' ', 920
  FROM (VALUES ('TD_DET'), ('TD_CRT'), ('TD_LCR')) AS t(NOMTAB)
 CROSS JOIN TD_FIL f
ON CONFLICT (NOMTAB, CHAVE, SERIE) DO UPDATE SET ULTCOD = GREATEST(ZV_PXC.ULTCOD, 920);
