-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Classes of sale references.
INSERT INTO TD_EAN (CODTAB, DESEAN, EANATI) VALUES
    (1, 'EAN-13 da unidade', 'T'),
    (2, 'DUN-14 da caixa', 'T'),
    (3, 'Código interno', 'T')
ON CONFLICT DO NOTHING;
