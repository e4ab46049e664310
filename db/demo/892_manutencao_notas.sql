-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Notes for the note maintenance ("Manutenção de Notas"), branch 001, December 2026:
--   8921 N1/001/  8921  NF-e of RENATA ALVES (001/  8921, two addresses and a deactivated
--        one; delivery at the second, invoice at the first, no charge address): a kit printed
--        by its components (items 1 to 3), an ordinary item (4, partly returned by 8923, sold
--        from a DAV item reserved in branch 002), a kit printed by its header (5 and 6, the
--        component imported); instalment 1 paid by a cleared cheque, instalment 2 on the
--        current account (one entry paid through invoice 8922, STATUS 'P', one open); billed
--        by 8922 (SEQFAT); indicator JOAO SILVEIRA with 5 %; a point-of-sale transaction of
--        two operations; a change-log line; two authorisations; a
--        vehicle; user-defined columns; one seller in the sellers' list.
--   8922 CC/001/  8922  the current-account invoice that billed 8921 and 8925.
--   8923 N1/001/  8923  the return of 4 units of item 4 of 8921 (nature "Devolução").
--   8924 S9/002/  8924  a SAT coupon of JOAO SILVA (001/     7) without delivery address.
--   8925 M1/000/  8925  a model 1 note whose customer document is not exported.
INSERT INTO TD_SER (CODSER, DESSER, SERATI, MODNOT, SEREXT) VALUES
    ('N1', 'Série N1', 'T', '55', 'N1'),
    ('CC', 'Conta Corrente', 'T', '55', 'CC'),
    ('S9', 'Cupom SAT', 'T', '59', 'S9'),
    ('M1', 'Nota Modelo 1', 'T', '1', 'M1')
ON CONFLICT DO NOTHING;

UPDATE TD_NAT SET NATDEN = '5102', NATFOR = '6102' WHERE CODTAB = 1 AND NATDEN IS NULL;
INSERT INTO TD_NAT (CODTAB, NATURE, NATATI, TIPNAT, NATDEN, NATFOR) VALUES
    (8921, 'Devolução de mercadoria', 'T', 'D', '1202', '2202')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, SIGNAT) VALUES
    ('001', '  8921', 'RENATA', 'ALVES', '89218921843', 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO, NOMCID, SIGEST, CODCEP,
                    CODLOG, NUMDOC, LOCTRA, SIGNAT) VALUES
    ('001', '  8921', '001', 1, 1, 'RUA DOS IPES', '10', NULL, 'CENTRO', 'SAO PAULO', 'SP', '01001', '000',
     '89218921843', NULL, 0),
    ('001', '  8921', '001', 2, 3, 'AVENIDA DAS NACOES', '200', 'APTO 5', 'JARDINS', 'CAMPINAS', 'SP', '13010', '100',
     '89218921843', 'PERTO DA PRACA', 0),
    ('001', '  8921', '001', 3, 1, 'RUA ANTIGA', '1', NULL, 'VILA VELHA', 'SANTOS', 'SP', NULL, NULL,
     '89218921843', NULL, -1)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN,
                    FILVDP, CODVDP, FILCLI, CODCLI, FILPGT, CODPGT, CODNAT, CODCTR, UFLOJA, EMIDES, FLGEST, FLGNFE,
                    CHAVEA, PROAUT, DATAUT, VLRNOT, VLRLIQ, DESCON, VLRFRE, VLRSEG, CMSIND, FILGUI, CODGUI, FINANC,
                    IMPRIM, FILENT, ENDENT, FILFAT, ENDFAT, FILCOB, ENDCOB, SEQFAT, OBSERV, OBSFIS, EMAILC, VLRSAD,
                    VLRIBP, DOCNFP, SATSER, SATCFE, SIGNAT) VALUES
    ('001', '      8921', '001', 'N1', '  8921', 0, '55', '2026-12-10 10:00:00', '001', '  2', '001', '  1',
     '001', '  2', '001', '  8921', '001', '002', 1, 1, 'T', 'T', 'A', '1',
     '35261211222333000181550010000089211000089214', '135260000089210', '2026-12-10 10:05:00', 300.00, 285.00, -10,
     10.00, 5.00, 14.25, '001', '     9', 'T', 'T', '001', 2, '001', 1, NULL, NULL, '      8922',
     'Entregar pela manhã', 'Documento emitido por ME', 'renata@exemplo.com.br', 0, 42.30, '89218921843', NULL,
     NULL, 0),
    ('001', '      8922', '001', 'CC', '  8922', 0, '55', '2026-12-20 09:00:00', '001', '  1', '001', '  1',
     NULL, NULL, '001', '  8921', '001', '001', 1, 1, 'T', 'F', 'A', '1',
     NULL, NULL, NULL, 295.00, 295.00, 0, 0, 0, NULL, NULL, NULL, 'T',
     'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 0),
    ('001', '      8923', '001', 'N1', '  8923', 0, '55', '2026-12-12 16:00:00', '001', '  2', '001', '  1',
     NULL, NULL, '001', '  8921', '001', '001', 8921, 1, 'T', 'F', 'A', '1',
     NULL, NULL, NULL, -68.00, -68.00, 0, 0, 0, NULL, NULL, NULL, 'F',
     'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 0),
    ('001', '      8924', '002', 'S9', '  8924', 0, '59', '2026-12-14 11:30:00', '001', '  2', '001', '  2',
     NULL, NULL, '001', '     7', '001', '001', 1, 2, 'T', 'F', 'A', '0',
     NULL, NULL, NULL, 40.00, 40.00, 0, 0, 0, NULL, NULL, NULL, 'F',
     'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, 0, 0, NULL, 900123, 8924, 0),
    ('001', '      8925', '000', 'M1', '  8925', 0, '1', '2026-12-15 15:00:00', '001', '  1', '001', '  1',
     NULL, NULL, '001', '  8921', '001', '001', 1, 1, 'T', 'F', 'A', NULL,
     NULL, NULL, NULL, 10.00, 10.00, 0, 0, 0, NULL, NULL, NULL, 'F',
     'T', '001', 1, '001', 1, '001', 1, '      8922',
     NULL, NULL, NULL, 0, 0, '00000000000000', NULL, NULL, 0)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, VLRDES,
                    SITKIT, IMPKIT, SITMOV, LANEST, TIPPRO, TIP001, ICMTIP, TAXICM, VLRICM, VLR001, TAX002, REDITE,
                    COMISS, CODMUL, FILVDD, CODVDD, FILORI, NUMORI, ITEORI, FILOIP, SEQOIP, NATFIS, EMBQTD, DUMMY,
                    NUMEXT, VINCUL, EXPORT, QTDPEN, QTDFUT) VALUES
    ('001', '      8921', 1, '001', '000103', 0, 0, '2026-12-10 10:00:00', 1, 100.00, 0,
     '1', 'T', 'A', 'F', 'K', 'M', '0', 0, 0, 0, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL, 1, 'A',
     NULL, 'F', 'F', NULL, NULL),
    ('001', '      8921', 2, '001', '074002', 0, 0, '2026-12-10 10:00:00', 2, 60.00, 0,
     '3', 'T', 'A', 'T', 'P', 'M', '3', 18, 10.80, 10.80, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL,
     2, 'A', NULL, 'F', 'F', NULL, NULL),
    ('001', '      8921', 3, '001', '006003', 0, 0, '2026-12-10 10:00:00', 1, 40.00, 0,
     '3', 'T', 'A', 'T', 'P', 'M', '0', 18, 7.20, 7.20, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL,
     1, 'A', NULL, 'F', 'F', NULL, NULL),
    ('001', '      8921', 4, '001', '007004', 73, 87, '2026-12-10 10:00:00', 10, 170.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 30.60, 30.60, 5.00, 0, 1.5, 1, '001', '  2', NULL, NULL, NULL, NULL, NULL,
     NULL, 10, 'A', 'EXT-4', 'T', 'F', 3, 0),
    ('001', '      8921', 5, '001', '000102', 0, 0, '2026-12-10 10:00:00', 1, 30.00, 0,
     '1', 'F', 'A', 'F', 'K', 'M', '0', 0, 0, 0, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL, 1, 'A',
     NULL, 'F', 'F', NULL, NULL),
    ('001', '      8921', 6, '001', '005099', 0, 0, '2026-12-10 10:00:00', 1, 30.00, 0,
     '3', 'F', 'A', 'T', 'P', 'M', '0', 18, 5.40, 5.40, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, '001', '    892101',
     '5949', 1, 'A', NULL, 'F', 'F', NULL, NULL),
    ('001', '      8922', 1, '001', '006003', 0, 0, '2026-12-20 09:00:00', 1, 295.00, 0,
     '2', 'F', 'A', 'F', 'S', 'S', '0', 0, 0, 0, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL, 1, 'A',
     NULL, 'F', 'F', NULL, NULL),
    ('001', '      8923', 1, '001', '007004', 73, 87, '2026-12-12 16:00:00', -4, -68.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, -12.24, -12.24, 0, 0, 0, 1, '001', '  1', '001', '      8921', 4, NULL,
     NULL, NULL, 4, 'A', NULL, 'F', 'F', NULL, NULL),
    ('001', '      8924', 1, '001', '074002', 0, 0, '2026-12-14 11:30:00', 2, 40.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 7.20, 7.20, 0, 0, 0, 1, '001', '  2', NULL, NULL, NULL, NULL, NULL, NULL,
     2, 'A', NULL, 'F', 'F', NULL, NULL),
    ('001', '      8925', 1, '001', '006003', 0, 0, '2026-12-15 15:00:00', 1, 10.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 1.80, 1.80, 0, 0, 0, 1, '001', '  1', NULL, NULL, NULL, NULL, NULL, NULL,
     1, 'A', NULL, 'F', 'F', NULL, NULL)
ON CONFLICT DO NOTHING;

-- The import declaration of item 6 of 8921.
INSERT INTO ZV_OIP (CODFIL, SEQUEN, DOCIMP, DATOPE, TIPDOC) VALUES
    ('001', '    892101', '26/1234567-8', '2026-11-20 00:00:00', 0)
ON CONFLICT DO NOTHING;

-- Item 4 of 8921 came from a DAV item reserved in branch 002, authorised by GERENTE; the sale
-- itself had a discount authorised.
INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE, FLGEST, FILRES,
                    FILIVE, SEQIVE, NUMIVE) VALUES
    ('001', 'O', '    892101', 1, '001', '007004', 73, 87, 10, 170.00, 'F', '002', '001', '      8921', 4)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_AUT (CODFIL, SEQUEN, TIPAUT, FILUSU, CODUSU, COMPLE, DATOPE, SEQVEN, TIPPED, NUMPED)
SELECT '001', 892101, '001', '001', '  1', 'Desconto acima do limite', TIMESTAMP '2026-12-10 09:58:00', '      8921',
       NULL, NULL
 WHERE NOT EXISTS (SELECT 1 FROM ZV_AUT WHERE CODFIL = '001' AND SEQUEN = 892101);
INSERT INTO ZV_AUT (CODFIL, SEQUEN, TIPAUT, FILUSU, CODUSU, COMPLE, DATOPE, SEQVEN, TIPPED, NUMPED)
SELECT '001', 892102, '002', '001', '  1', 'Prazo especial no DAV', TIMESTAMP '2026-12-09 17:00:00', NULL, 'O',
       '    892101'
 WHERE NOT EXISTS (SELECT 1 FROM ZV_AUT WHERE CODFIL = '001' AND SEQUEN = 892102);

-- Instalments, the cheque and the current-account entries.
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRPGT, VLRDES, FLGEST, SEQCHE, FILREC, PAGAME,
                    FILUSU, CODUSU, NUMECF) VALUES
    ('001', '      8921', ' 1', ' 0', '2027-01-10 00:00:00', 142.50, 142.50, 0, 'P', '    892101', '001',
     '2027-01-11 00:00:00', '001', '  2', '001'),
    ('001', '      8921', ' 2', ' 0', '2027-02-10 00:00:00', 142.50, NULL, 0, 'A', NULL, NULL, NULL, '001', '  2', '001')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, DATEMI, DATVEN, VLRCHE, FLGEST,
                    PAGAME, DATOPE, NUMECF, PORTAD, TIPCOB, FILUSU, CODUSU, NUMDOC, OBSLOG) VALUES
    ('001', '    892101', '001', '  8921', '341', '01234', '0000123456', '000851', '2026-12-10 00:00:00',
     '2027-01-10 00:00:00', 142.50, 'C', '2027-01-11 00:00:00', '2026-12-10 10:02:00', '001', 1, 'C', '001', '  2',
     '89218921843', 'Cheque da própria cliente')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT, NUMDOC, COMPLE,
                    PLACAS, CODVEN, SEQVEN, NUMPAR, SUBPAR, CHKFAT, FILUSU, CODUSU, NUMECF) VALUES
    ('001', '    892101', '001', '  8921', 1, -100.00, '2026-12-10 10:03:00', 'P', '001', '      8922', 'NF 8921',
     'Parcela 2 - primeira parte', 'RNT8A21', '001', '      8921', ' 2', ' 0', 'T', '001', '  2', '001'),
    ('001', '    892102', '001', '  8921', 1, -42.50, '2026-12-10 10:03:00', 'A', NULL, NULL, 'NF 8921',
     'Parcela 2 - saldo', NULL, '001', '      8921', ' 2', ' 0', 'T', '001', '  2', '001'),
    ('001', '    892103', '001', '  8921', 2, -10.00, '2026-12-15 15:00:00', 'A', '001', '      8922', 'NF 8925',
     'Compra de balcão', NULL, '001', '      8925', ' 1', ' 0', 'T', '001', '  1', NULL),
    ('001', '    892104', '001', '  8921', 2, -5.00, '2026-12-16 15:00:00', 'S', '001', '      8922', 'NF 8924',
     'Lançamento suspenso', NULL, '001', '      8924', ' 1', ' 0', 'T', '001', '  1', NULL)
ON CONFLICT DO NOTHING;

-- The sale's point-of-sale transaction: the cheque that settled instalment 1 and the change.
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, CODSER, CUPFIS, TIPOPE, VLROPE) VALUES
    ('001', '001', 892101, '2026-12-10 10:02:00', 'N1', '008921', 'VEN', 142.50),
    ('001', '001', 892102, '2026-12-10 11:00:00', 'N1', '008930', 'VEN', 50.00)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILREC, SEQREC, NUMPAR, SUBPAR, DATOPE, TIPOPE, DOCUME,
                    FILCLI, CODCLI, FILCHR, SEQCHR) VALUES
    ('001', '001', 892101, 1, 142.50, '001', '      8921', ' 1', ' 0', '2026-12-10 10:02:00', 'CHQ',
     '{\rtf1\ansi Cheque 341 000851\par}', '001', '  8921', '001', '    892101'),
    ('001', '001', 892101, 2, -142.50, NULL, NULL, NULL, NULL, '2026-12-10 10:02:30', 'REC', 'Baixa da parcela 1',
     '001', '  8921', NULL, NULL),
    ('001', '001', 892102, 1, 50.00, NULL, NULL, NULL, NULL, '2026-12-10 11:00:00', 'DIN', 'Outra venda',
     '001', '     7', NULL, NULL),
    ('001', '001', 892102, 2, -50.00, NULL, NULL, NULL, NULL, '2026-12-10 11:00:10', 'VEN', 'Outra venda',
     '001', '     7', NULL, NULL)
ON CONFLICT DO NOTHING;

-- The sellers' list, the vehicle, the user-defined columns, the log.
INSERT INTO ZV_VDD (CODFIL, SEQUEN, FILVEN, SEQVEN, FILVDD, CODVDD, TIPVDD, DATINC) VALUES
    ('001', '    892101', '001', '      8921', '001', '  1', 'O', '2026-12-10 10:00:00'),
    ('001', '    892102', '001', '      8921', '001', '  2', 'P', '2026-12-10 10:00:00')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VXP (CODFIL, SEQUEN, PLACAS, DATHOR, QTD_KM) VALUES
    ('001', 8921, 'RNT8A21', '2026-12-10 10:00:00', 45210)
ON CONFLICT DO NOTHING;
INSERT INTO TP_VEN (CODFIL, SEQUEN, PEDCLI, DATPRE, RECEBE, ENTREG) VALUES
    ('001', '      8921', 'PED-4471', '2026-12-15 00:00:00', 'RENATA ALVES', 'T')
ON CONFLICT DO NOTHING;
INSERT INTO TL_VEN (FILVEN, SEQVEN, DATOPE, MSGLOG, FILUSU, CODUSU, CODUID)
SELECT '001', '      8921', TIMESTAMP '2026-12-10 10:30:00', E'Vendedor: 001/2 -> 001/1\r\n', '001', '  1', NULL
 WHERE NOT EXISTS (SELECT 1 FROM TL_VEN WHERE FILVEN = '001' AND SEQVEN = '      8921');

-- The NF-e notes of branch 001 as the note maintenance needs them (operator, seller,
-- customer, plan, nature and business unit), so that they open there too.
UPDATE ZV_VEN SET FILUSU = '001', CODUSU = '  1', FILVEN = '001', CODVEN = '  1', FILCLI = '001', CODCLI = '     7',
                  FILPGT = '001', CODPGT = '001', CODNAT = 1, CODCTR = 1
 WHERE CODFIL = '001' AND SEQUEN IN ('       101', '       102', '       103', '       104') AND FILVEN IS NULL;
