SET client_encoding = 'UTF8';
-- Correspondence formats: the letter templates live under the report folder.
INSERT INTO TD_COR (CODTAB, TITCOR, RB_COR) VALUES
    (1, 'Carta de Cobrança', 'CARTAS/Cobranca.rtm'),
    (2, 'Felicitações de Aniversário', 'CARTAS/Aniversario.rtm')
ON CONFLICT DO NOTHING;
