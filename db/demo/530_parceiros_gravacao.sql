-- A delivery manifest of the demo carrier (partner 10, role 'T'): the carrier role is in use.
SET client_encoding = 'UTF8';
INSERT INTO ZV_ROM (CODFIL, NUMROM, DATROM, FILTRA, CODTRA, TIPTRA)
VALUES ('001', 1, '2025-03-10', '001', '    10', 'T')
ON CONFLICT DO NOTHING;
