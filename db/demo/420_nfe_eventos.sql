-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Demo notes of the NF-e flows: NF-e of branch 001 (pending, authorised, cancelled here
-- while still authorised there, one typed by hand with "#" that is never queried) and an
-- NFC-e of branch 002, authorised.
INSERT INTO ZV_VEN (CODFIL, SEQUEN, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, FLGEST, FLGNFE, CHAVEA) VALUES
    ('001', '       101', '2026-12-01 09:15:00', '000', '1', '  1001', 0, '55', 'A', '0', NULL),
    ('001', '       102', '2026-12-01 10:40:00', '000', '1', '  1002', 0, '55', 'A', '1',
     '35261211222333000181550010000010021000010020'),
    ('001', '       103', '2026-12-02 14:05:00', '000', '1', '  1003', 0, '55', 'C', '1',
     '35261211222333000181550010000010031000010037'),
    ('001', '       104', '2026-12-02 16:30:00', '000', '1', ' 1#004', 0, '55', 'A', '0', NULL),
    ('002', '       201', '2026-12-03 11:00:00', '001', '2', '   201', 1, '65', 'A', '1',
     '41261211222333000262650020000002011000002018')
ON CONFLICT DO NOTHING;
