-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Notes to correct in the note maintenance, branch 001, December 2026:
--   11401 N1/001/ 11401  authorised NF-e of MARCOS TEIXEIRA (001/ 11401, plate MRC1A14): a
--         notebook with NCM 84713012 (a CEST of its own and a deactivated one for the chapter)
--         exempt from IPI, a cable without NCM immune, a part suspended with framing 150;
--         two open commissions; eight instalments (one cancelled) and a current-account entry
--         of the point of sale with the customer's plate; already printed.
--   11402 N1/001/ 11402  NF-e not authorised yet of LUCIA PRADO (001/ 11402, plate LCP2B14),
--         one commission authorised and one open.
--   11403 N1/001/ 11403  NF-e not authorised yet of LUCIA PRADO: a lamp whose NCM 94051000
--         has no CEST code; one commission already paid.
INSERT INTO ZV_ENQ (CODENQ, DESENQ) VALUES
    ('050', 'Imunidade - exemplo da manutenção de notas'),
    ('150', 'Suspensão - exemplo da manutenção de notas'),
    ('300', 'Fora das faixas - exemplo da manutenção de notas'),
    ('301', 'Isenção - primeiro código'),
    ('399', 'Isenção - último código'),
    ('400', 'Fora das faixas - acima da isenção')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CES (CODCES, DESCES, CESATI) VALUES
    ('2106400', 'Computadores portáteis', 'T'),
    ('2106401', 'Máquinas de processamento antigas', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CESxNCM (CODCES, CODNCM) VALUES
    ('2106400', '84713012'),
    ('2106401', '8471')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, CODNCM) VALUES
    ('001', '011401', 'NOTEBOOK 14', 'NB114', 'NOTEBOOK 14', 'CORRECAO', '0', 'T', 1, 1, 'UN', '84713012'),
    ('001', '011402', 'CABO DE REDE', 'CB114', 'CABO DE REDE', 'CORRECAO', '0', 'T', 1, 1, 'UN', NULL),
    ('001', '011403', 'LUMINARIA', 'LM114', 'LUMINARIA', 'CORRECAO', '0', 'T', 1, 1, 'UN', '94051000')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT) VALUES
    ('001', '011401', 0, 0, 'NB114', '001', 1),
    ('001', '011402', 0, 0, 'CB114', '001', 1),
    ('001', '011403', 0, 0, 'LM114', '001', 1)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, SIGNAT) VALUES
    ('001', ' 11401', 'MARCOS', 'TEIXEIRA', '11401114011', 0, 0),
    ('001', ' 11402', 'LUCIA', 'PRADO', '11402114022', 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO, NOMCID, SIGEST, CODCEP,
                    CODLOG, NUMDOC, LOCTRA, SIGNAT) VALUES
    ('001', ' 11401', '001', 1, 1, 'RUA DAS CORRECOES', '114', NULL, 'CENTRO', 'SAO PAULO', 'SP', '01140', '100',
     '11401114011', NULL, 0),
    ('001', ' 11402', '001', 1, 1, 'AVENIDA DO PRADO', '14', NULL, 'MOOCA', 'SAO PAULO', 'SP', '03114', '020',
     '11402114022', NULL, 0),
    ('001', ' 11402', '001', 2, 3, 'RUA DA ENTREGA', '2', NULL, 'BRAS', 'SAO PAULO', 'SP', '03114', '030',
     '11402114022', NULL, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS) VALUES
    ('001', ' 11401', 'MRC1A14'),
    ('001', ' 11402', 'LCP2B14')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN,
                    FILVDP, CODVDP, FILCLI, CODCLI, FILPGT, CODPGT, CODNAT, CODCTR, UFLOJA, EMIDES, FLGEST, FLGNFE,
                    CHAVEA, PROAUT, DATAUT, VLRNOT, VLRLIQ, DESCON, VLRFRE, VLRSEG, CMSIND, FILGUI, CODGUI, FINANC,
                    IMPRIM, FILENT, ENDENT, FILFAT, ENDFAT, FILCOB, ENDCOB, SEQFAT, OBSERV, OBSFIS, EMAILC, VLRSAD,
                    VLRIBP, DOCNFP, SATSER, SATCFE, SIGNAT) VALUES
    ('001', '     11401', '001', 'N1', ' 11401', 0, '55', '2026-12-16 10:00:00', '001', '  2', '001', '  1',
     '001', '  2', '001', ' 11401', '001', '002', 1, 1, 'T', 'T', 'A', '1',
     '35261211222333000181550010000114011000114018', '135260000114010', '2026-12-16 10:05:00', 4000.00, 4000.00, 0,
     0, 0, 200.00, '001', '     9', 'T', 'T', '001', 1, '001', 1, '001', 1, NULL,
     'Cliente retira na loja', 'Venda com isenção de IPI', 'marcos@exemplo.com.br', 0, 0, '11401114011', NULL,
     NULL, 0),
    ('001', '     11402', '001', 'N1', ' 11402', 0, '55', '2026-12-17 15:00:00', '001', '  2', '001', '  1',
     NULL, NULL, '001', ' 11402', '001', '002', 1, 1, 'T', 'T', 'A', '0',
     NULL, NULL, NULL, 120.00, 120.00, 0, 0, 0, NULL, NULL, NULL, 'T',
     'F', '001', 1, '001', 1, '001', 1, NULL,
     NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 0),
    ('001', '     11403', '001', 'N1', ' 11403', 0, '55', '2026-12-17 16:00:00', '001', '  2', '001', '  1',
     NULL, NULL, '001', ' 11402', '001', '002', 1, 1, 'T', 'T', 'A', '0',
     NULL, NULL, NULL, 90.00, 90.00, 0, 0, 0, NULL, NULL, NULL, 'T',
     'F', '001', 1, '001', 1, '001', 1, NULL,
     NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 0)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, VLRDES,
                    SITKIT, IMPKIT, SITMOV, LANEST, TIPPRO, TIP001, ICMTIP, TAXICM, VLRICM, VLR001, TAX002, REDITE,
                    COMISS, CODMUL, FILVDD, CODVDD, NATFIS, EMBQTD, DUMMY, VINCUL, EXPORT, SITIPI, CODENQ, CODCES) VALUES
    ('001', '     11401', 1, '001', '011401', 0, 0, '2026-12-16 10:00:00', 1, 3800.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 684.00, 684.00, 0, 0, 0, 1, '001', '  1', NULL, 1, 'A', 'F', 'F',
     '52', NULL, NULL),
    ('001', '     11401', 2, '001', '011402', 0, 0, '2026-12-16 10:00:00', 2, 150.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 27.00, 27.00, 0, 0, 0, 1, '001', '  1', NULL, 2, 'A', 'F', 'F',
     '04', NULL, NULL),
    ('001', '     11401', 3, '001', '011402', 0, 0, '2026-12-16 10:00:00', 1, 50.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 9.00, 9.00, 0, 0, 0, 1, '001', '  1', NULL, 1, 'A', 'F', 'F',
     '55', '150', NULL),
    ('001', '     11402', 1, '001', '011402', 0, 0, '2026-12-17 15:00:00', 8, 120.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 21.60, 21.60, 0, 0, 0, 1, '001', '  1', NULL, 8, 'A', 'F', 'F',
     '03', NULL, NULL),
    ('001', '     11403', 1, '001', '011403', 0, 0, '2026-12-17 16:00:00', 1, 90.00, 0,
     '2', 'F', 'A', 'T', 'P', 'M', '0', 18, 16.20, 16.20, 0, 0, 0, 1, '001', '  1', NULL, 1, 'A', 'F', 'F',
     '03', NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CMS (CODFIL, SEQUEN, FILREC, SEQREC, FILVDD, CODVDD, PERCMS, VLRCMS, DATINC, FLGEST) VALUES
    ('001', '    114011', '001', '     11401', '001', '  1', 2, 80.00, '2026-12-16 10:00:00', 'A'),
    ('001', '    114012', '001', '     11401', '001', '     9', 5, 200.00, '2026-12-16 10:00:00', 'A'),
    ('001', '    114021', '001', '     11402', '001', '  1', 2, 2.40, '2026-12-17 15:00:00', '2'),
    ('001', '    114022', '001', '     11402', '001', '  2', 1, 1.20, '2026-12-17 15:00:00', 'A'),
    ('001', '    114031', '001', '     11403', '001', '  1', 2, 1.80, '2026-12-17 16:00:00', 'P')
ON CONFLICT DO NOTHING;

-- Eight instalments of 11401 (the fourth cancelled and reissued as the ninth).
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRPGT, VLRDES, FLGEST, SEQCHE, FILREC, PAGAME,
                    FILUSU, CODUSU, NUMECF)
SELECT '001', '     11401', LPAD(n::text, 2, ' '), ' 0', TIMESTAMP '2027-01-16 00:00:00' + (n - 1) * INTERVAL '1 month',
       500.00, NULL, 0, CASE WHEN n = 4 THEN 'C' ELSE 'A' END, NULL, NULL, NULL, '001', '  2', '001'
  FROM generate_series(1, 9) AS n
 WHERE NOT EXISTS (SELECT 1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '     11401');

INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT, NUMDOC, COMPLE,
                    PLACAS, CODVEN, SEQVEN, NUMPAR, SUBPAR, CHKFAT, FILUSU, CODUSU, NUMECF) VALUES
    ('001', '    114011', '001', ' 11401', 1, -500.00, '2026-12-16 10:03:00', 'A', NULL, NULL, 'NF 11401',
     'Parcela 1', 'MRC1A14', '001', '     11401', ' 1', ' 0', 'T', '001', '  2', '001'),
    ('001', '    114012', '001', ' 11401', 1, -500.00, '2026-12-16 10:03:00', 'A', NULL, NULL, 'NF 11401',
     'Parcela 2', NULL, '001', '     11401', ' 2', ' 0', 'T', '001', '  2', NULL)
ON CONFLICT DO NOTHING;
