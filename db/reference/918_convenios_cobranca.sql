-- The value lists of the collection agreements beside the component's slip layouts (LAYPAD, in
-- the domain list's own file): the standard CNAB layouts (LAYREM) and the middleware's slip
-- layouts (LAYBOL).
SET client_encoding = 'UTF8';

DELETE FROM ZV_DOM WHERE CODARQ = 'BXC' AND NOMCPO IN ('LAYREM', 'LAYBOL');
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('BXC', 'LAYREM', 1, 1, '1', '01', 'FEBRABAN 240'),
    ('BXC', 'LAYREM', 2, 2, '2', '02', 'CNAB 400'),
    ('BXC', 'LAYBOL', 1, 1, 'P', 'P', 'Boleto padrão'),
    ('BXC', 'LAYBOL', 2, 2, 'C', 'C', 'Carnê');
