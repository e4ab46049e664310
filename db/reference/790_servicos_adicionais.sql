-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Additional-service types: two offered with grade items, one retired, one sold alone.
UPDATE TD_SAD SET DESSAD = 'Garantia estendida', SADATI = 'T', VENAVU = 'F' WHERE CODTAB = 1;
UPDATE TD_SAD SET DESSAD = 'Seguro antigo', SADATI = 'F', VENAVU = 'F' WHERE CODTAB = 2;
INSERT INTO TD_SAD (CODTAB, DESSAD, SADATI, VENAVU) VALUES
    (3, 'Seguro roubo e furto', 'T', 'F'),
    (4, 'Instalação avulsa', 'T', 'T')
ON CONFLICT (CODTAB) DO NOTHING;

-- Situations of a service sold.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('SAV', 'FLGEST', 1, 1, 'A', 'A', 'Ativo'),
    ('SAV', 'FLGEST', 2, 2, 'C', 'C', 'Cancelado'),
    ('SAV', 'FLGEST', 3, 3, 'E', 'E', 'Encerrado')
ON CONFLICT DO NOTHING;
