SET client_encoding = 'UTF8';
-- Relations of a partner's contacts and their classes.
INSERT INTO TD_CON (CODTAB, DESCON, CONATI, TIPCON, CLACON) VALUES
    (10, 'Cônjuge', 'T', 'R', 'F'),
    (11, 'Filho(a)', 'T', 'R', 'D'),
    (12, 'Amigo(a)', 'T', 'R', 'P'),
    (13, 'Sócio', 'T', 'R', 'O'),
    (14, 'Ex-sócio', 'F', 'R', 'O')
ON CONFLICT DO NOTHING;
