-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The service-invoice lists of the municipal taxes and where the base-reduction rules
-- apply their second group.
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('IMU', 'NATNFS', 1, 1, '1', '01', 'Tributação no município'),
    ('IMU', 'NATNFS', 2, 2, '2', '02', 'Tributação fora do município'),
    ('IMU', 'NATNFS', 3, 3, '3', '03', 'Isenção'),
    ('IMU', 'TRINFS', 1, 1, 'T', '01', 'Tributável'),
    ('IMU', 'TRINFS', 2, 2, 'I', '02', 'Isenta'),
    ('IMU', 'TRINFS', 3, 3, 'N', '03', 'Não tributável')
ON CONFLICT DO NOTHING;
UPDATE TD_IRE SET APLCON = CASE CODTAB WHEN 1 THEN 'T' WHEN 2 THEN 'D' ELSE 'F' END;

-- Services of the municipal list as the product register stores them (codes of 3 or 4
-- characters).
INSERT INTO ZV_SRV (CODSRV, DESSRV, SRVATI, NIVSRV) VALUES
    ('1401', 'Lubrificação, limpeza e revisão de máquinas', 'T', 2),
    ('702', 'Execução de obras de construção civil', 'T', 2)
ON CONFLICT DO NOTHING;
