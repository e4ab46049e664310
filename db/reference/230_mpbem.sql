-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- MP do Bem ceilings per inciso, and the feature row that says the table is installed.
INSERT INTO TD_MPB (CODTAB, DESMPB, VLRMAX, MPBATI) VALUES
    (1, 'Inciso I', 2000, 'T'),
    (2, 'Inciso II', 4000, 'T'),
    (3, 'Inciso III', 4000, 'T'),
    (4, 'Inciso IV', 2100, 'T'),
    (5, 'Inciso V', 200, 'T'),
    (6, 'Inciso VI', 2500, 'T'),
    (7, 'Inciso VII', 1500, 'T'),
    (8, 'Inciso VIII', 150, 'T');
INSERT INTO ZV_FUN (NOMFUN) VALUES ('TD_MPB');
