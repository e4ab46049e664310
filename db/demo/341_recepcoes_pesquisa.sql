SET client_encoding = 'UTF8';
-- Goods receptions of the supplier D'AVILA (001/     8): one received by GERENTE last
-- January, one received yesterday late in the evening without a user, one of the
-- supplier 002/    12 received today.
INSERT INTO ZV_RCP (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, DATRCP, FILUSU, CODUSU) VALUES
    ('001', '         1', '001', '     8', '1', '  1', '      501', '2026-01-20 10:00:00', '001', '     1'),
    ('001', '         2', '001', '     8', '1', NULL,  '      777', date_trunc('day', now()) - INTERVAL '1 minute', NULL, NULL),
    ('001', '         3', '002', '    12', '3', '  2', '      900', date_trunc('day', now()) + INTERVAL '8 hours', '001', '     1')
ON CONFLICT DO NOTHING;
