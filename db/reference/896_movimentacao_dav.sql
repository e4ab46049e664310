-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Situations of a separation (ZV_IVO.FLGEST), the list of the DAV movement's separations.
DELETE FROM ZV_DOM WHERE CODARQ = 'IVO' AND NOMCPO = 'FLGEST';
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('IVO', 'FLGEST', 1, 1, 'A', '01', 'Aberto'),
    ('IVO', 'FLGEST', 2, 2, 'C', '02', 'Cancelado'),
    ('IVO', 'FLGEST', 3, 3, 'D', '03', 'Devolver'),
    ('IVO', 'FLGEST', 4, 4, 'E', '04', 'Entregue'),
    ('IVO', 'FLGEST', 5, 5, 'F', '05', 'Em Falta'),
    ('IVO', 'FLGEST', 6, 6, 'N', '06', 'Não Separar'),
    ('IVO', 'FLGEST', 7, 7, 'O', '07', 'Encomendado'),
    ('IVO', 'FLGEST', 8, 8, 'P', '08', 'Separado');
