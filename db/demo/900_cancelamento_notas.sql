-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Notes for the note cancellation ("Cancelamento de Notas"), issued a few hours before the
-- demo was loaded, of RENATA ALVES (001/  8921), operator CAIXA, seller GERENTE:
--   900101 NC/001/ 90001  NF-e (model 55) three hours old: cancels in any state
--   900102 NC/001/ 90002  NF-e 30 hours old: past the 24-hour limit of SP (branch 001)
--   900103 NK/001/ 90003  NFC-e (model 65) three hours old
--   900104 S9/002/ 90004  a SAT coupon (model 59): refused here
--   900105 M1/000/ 90005  a printed note (model 1): no NF-e request
--   900106 CF/001/ 90006  a fiscal coupon: refused here
--   900107 NC/001/ 90007  NF-e whose bank title is paid
--   900108 NC/009/ 90008  NF-e of a fiscal day already closed (TR_ECF of printer 009)
--   900109 NC/008/ 90009  NF-e received at a point of sale whose cash session is still open
--   900110 NC/001/ 90010  NF-e of an online-store DAV whose payment was approved
--   900111 NC/001/ 90011  CRO 1 and 900112 NC/001/ 90011 CRO 2: two notes of one number
--   900113 NC/001/ 90013  on branch 002 (PR, 168 hours and a state that allows the reversal
--                         note), 30 hours old
--   900114 NC/001/ 90014  a reversal note (nature "Estorno"): refused here
--   900115 NC/001/ 90015  already cancelled
-- Branch 001 is in SP (24 hours, no reversal note). The head office's middleware is named in
-- GX_CFG; the branches' own middleware and exchange folders stay to be filled.
INSERT INTO TD_SER (CODSER, DESSER, SERATI, MODNOT, SEREXT) VALUES
    ('NC', 'NF-e Cancelamento', 'T', '55', '9'),
    ('NK', 'NFC-e Cancelamento', 'T', '65', '8'),
    ('CF', 'Cupom Fiscal', 'T', '2D', 'CF')
ON CONFLICT DO NOTHING;
INSERT INTO TD_NAT (CODTAB, NATURE, NATATI, TIPNAT, NATDEN, NATFOR) VALUES
    (9001, 'Estorno de NF-e', 'T', 'B', '5949', '6949')
ON CONFLICT DO NOTHING;
UPDATE GX_CFG SET GX_CFGMIDDLEWARE_HOST = '127.0.0.1', GX_CFGMIDDLEWARE_PORT = '8090';

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN,
                    FILCLI, CODCLI, FILPGT, CODPGT, CODNAT, CODCTR, UFLOJA, FLGEST, FLGNFE, CHAVEA, VLRNOT, VLRLIQ,
                    FINANC, IMPRIM, SIGNAT)
SELECT CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, LOCALTIMESTAMP(0) - HORAS * INTERVAL '1 hour',
       '001', '  2', '001', '  1', '001', '  8921', '001', '001', CODNAT, 1, 'T', FLGEST, FLGNFE, CHAVEA, VALOR, VALOR,
       'T', 'T', 0
  FROM (VALUES
    ('001', '    900101', '001', 'NC', ' 90001', 0, '55', 3, 1, 'A', '1', '35261261987453000148559000000900011900010010', 101.00),
    ('001', '    900102', '001', 'NC', ' 90002', 0, '55', 30, 1, 'A', '1', '35261261987453000148559000000900021900020020', 102.00),
    ('001', '    900103', '001', 'NK', ' 90003', 0, '65', 3, 1, 'A', '1', '35261261987453000148658000000900031900030030', 103.00),
    ('001', '    900104', '002', 'S9', ' 90004', 0, '59', 3, 1, 'A', '0', NULL, 104.00),
    ('001', '    900105', '000', 'M1', ' 90005', 0, '1', 3, 1, 'A', NULL, NULL, 105.00),
    ('001', '    900106', '001', 'CF', ' 90006', 0, '2D', 3, 1, 'A', NULL, NULL, 106.00),
    ('001', '    900107', '001', 'NC', ' 90007', 0, '55', 3, 1, 'A', '1', '35261261987453000148559000000900071900070070', 107.00),
    ('001', '    900108', '009', 'NC', ' 90008', 0, '55', 3, 1, 'A', '1', '35261261987453000148559000000900081900080080', 108.00),
    ('001', '    900109', '008', 'NC', ' 90009', 0, '55', 3, 1, 'Q', '1', '35261261987453000148559000000900091900090090', 109.00),
    ('001', '    900110', '001', 'NC', ' 90010', 0, '55', 3, 1, 'A', '1', '35261261987453000148559000000900101900100100', 110.00),
    ('001', '    900111', '001', 'NC', ' 90011', 1, '55', 3, 1, 'A', '1', '35261261987453000148559000000900111900110110', 111.00),
    ('001', '    900112', '001', 'NC', ' 90011', 2, '55', 3, 1, 'A', '1', '35261261987453000148559000000900111900110120', 112.00),
    ('002', '    900113', '001', 'NC', ' 90013', 0, '55', 30, 1, 'A', '1', '41261261987453000229559000000900131900130130', 113.00),
    ('001', '    900114', '001', 'NC', ' 90014', 0, '55', 3, 9001, 'A', '1', '35261261987453000148559000000900141900140140', 114.00),
    ('001', '    900115', '001', 'NC', ' 90015', 0, '55', 3, 1, 'C', '3', '35261261987453000148559000000900151900150150', 115.00)
  ) AS N(CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, HORAS, CODNAT, FLGEST, FLGNFE, CHAVEA, VALOR)
ON CONFLICT DO NOTHING;

-- 900107: its bank title paid.
INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, DATPGT, VLRPGT)
VALUES ('001', '    900107', '001', '    900107', ' 1', ' 0', 1, '0000900107', CURRENT_DATE, 107, 'P', CURRENT_DATE, 107)
ON CONFLICT DO NOTHING;

-- 900108: printer 009 closed the day of the note.
INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, DIAFEC, DATFEC)
SELECT '001', '009', DATHOR::pg_catalog.date, 'S', DATHOR + INTERVAL '1 hour'
  FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '    900108'
ON CONFLICT DO NOTHING;

-- 900109: received at printer 008 in transaction 900109, in no closed cash session.
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE) VALUES
    ('001', '008', 900109, LOCALTIMESTAMP(0) - INTERVAL '3 hours', 'REC', 109)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME, FILREC, SEQREC, NUMPAR, SUBPAR) VALUES
    ('001', '008', 900109, 1, -109, LOCALTIMESTAMP(0) - INTERVAL '3 hours', 'REC', 'NC 90009 parcela 1', '001',
     '    900109', ' 1', ' 0')
ON CONFLICT DO NOTHING;
-- Paid in cash, so the transaction balances.
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME) VALUES
    ('001', '008', 900109, 2, 109, LOCALTIMESTAMP(0) - INTERVAL '3 hours', 'DIN', 'Dinheiro')
ON CONFLICT DO NOTHING;

-- 900110: its item came from online-store DAV 00900110, payment approved.
INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FILVEN, CODVEN, PED_EM, VLRTOT, FLGEST, FLGECO) VALUES
    ('001', 'O', '00900110', '001', '  8921', '001', '  1', LOCALTIMESTAMP(0) - INTERVAL '4 hours', 110, 'F', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, VLRDES, SITMOV)
VALUES ('001', '    900110', 1, '001', '000103', 0, 0, LOCALTIMESTAMP(0) - INTERVAL '3 hours', 1, 110, 0, 'N')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, VLRITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, FILIVE,
                    SEQIVE, NUMIVE) VALUES
    ('001', 'O', '00900110', 1, 1, 110, '001', '000103', 0, 0, 'F', '001', '    900110', 1)
ON CONFLICT DO NOTHING;
