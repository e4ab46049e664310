-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- DAVs of September 2026 for the DAV movement window, customer ISADORA FONTES (001/  8961):
--   O 00008961  sold ('E'), seller GERENTE, approved by CAIXA, delivery at address 1 (region
--               Centro), down payment and an advance from the current account; items: 1 ETQ-CAFE
--               billed by note 8961 item 1 (a separation 'P' on that sale item, carried by the
--               delivered manifest 8961 once VINCULA_ROMANEIO links it; an equipment; an
--               additional service), 2 ETQ-ARROZ billed by note 8961 item 2, 3 the service
--               SRV-1 of item 1, 4 ETQ-LEITE (no price in the DAV's table; a separation 'F'
--               made on the DAV item, in the open manifest 8962).
--   S 00008961  service order of the same number, seller CAIXA, open; its item billed by note
--               8964; a separation on its item (not listed: separations are read for 'O').
--   O 00008963  JOAO (001/     7), cancelled, seller CAIXA.
--   P 00008965  a pre-sale of the same customer (not listed unless asked for by title).
--   O 00008964  open, seller GERENTE, one substituted item (ETQ-FEIJAO stands for a loose item
--               whose box is ETQ-ARROZ: weight 5.1 a unit) delivered at address 2 (region
--               Norte), with an open separation on the DAV item.
-- Notes (series N1, ECF 096, issued to RENATA ALVES of db/demo/892, so that the demo's list of
-- customers with sales stays as it is): 8961 billed the DAV, 8962 returns 8961's item 1, 8963 names
-- 8962's item 1 as its origin and has a cancelled item, 8964 billed the service order.
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, SIGNAT) VALUES
    ('001', '  8961', 'ISADORA', 'FONTES', '89618961801', 0, 0),
    ('001', '  8962', 'CARLOS', 'MOTORISTA', '89628962802', 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  8962', 'O') ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO, NOMCID, SIGEST, CODCEP,
                    CODLOG, NUMDOC, REGIAO, SIGNAT) VALUES
    ('001', '  8961', '001', 1, 1, 'RUA DAS MAGNOLIAS', '89', 'CASA 2', 'CENTRO', 'SAO PAULO', 'SP', '01010', '010',
     '89618961801', 1, 0),
    ('001', '  8961', '001', 2, 3, 'AVENIDA NORTE', '961', NULL, 'SANTANA', 'SAO PAULO', 'SP', '02010', '020',
     '89618961801', 2, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_SPC (FILCLI, CODCLI, E_MAIL) VALUES ('001', '  8961', 'isadora@exemplo.com.br') ON CONFLICT DO NOTHING;

INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FILVEN, CODVEN, FILUSU, CODUSU, PED_EM, DATENT, DATPRI,
                    FLGEST, FILPGT, CODPGT, FILPRE, CODPRE, QTDPAR, SINAL, VLRPAR, VLRTOT, VLRDES, VLRFRE, FILAPR,
                    CODAPR, APROVA, FILENT, NUMENT, FILADI, SEQADI, VLRADI, TIPENT, PLACAS, QTD_KM, OBSORC) VALUES
    ('001', 'O', '00008961', '001', '  8961', '001', '  1', '001', '  1', '2026-09-08 10:00:00', '2026-09-15 00:00:00',
     '2026-10-08 00:00:00', 'E', '001', '002', '001', 2, 2, 15.00, 20.00, 55.00, -2.00, 0, '001', '  2', 'A',
     '001', 1, '001', '      8961', 30.00, '1', 'DAV8961', 8961, 'Entregar no portão lateral'),
    ('001', 'S', '00008961', '001', '  8961', '001', '  2', '001', '  2', '2026-09-09 11:00:00', NULL,
     NULL, 'A', '001', '001', '001', 2, 0, 0, 0, 19.00, 0, 0, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, '6', NULL, NULL, NULL),
    ('001', 'O', '00008963', '001', '     7', '001', '  2', '001', '  2', '2026-09-10 15:00:00', NULL,
     NULL, 'C', '001', '001', '001', 2, 0, 0, 0, 9.50, 0, 0, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL),
    ('001', 'O', '00008964', '001', '  8961', '001', '  1', '001', '  1', '2026-09-11 09:30:00', '2026-09-20 00:00:00',
     NULL, 'A', '001', '001', '001', 2, 1, 0, 40.00, 40.00, 0, 0, NULL,
     NULL, NULL, '001', 1, NULL, NULL, NULL, '5', NULL, NULL, NULL),
    ('001', 'P', '00008965', '001', '  8961', '001', '  1', '001', '  1', '2026-09-12 17:00:00', NULL,
     NULL, 'A', '001', '001', '001', 2, 0, 0, 0, 9.50, 0, 0, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0', NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_EQP (CODFIL, SEQUEN, FILCLI, CODCLI, DESEQP, NUMSER, SIGNAT) VALUES
    ('001', '      8961', '001', '  8961', 'GELADEIRA DUPLEX', 'EQ-8961', 0)
ON CONFLICT DO NOTHING;
-- Demo rows carry no change log of their own.
DELETE FROM TL_EQP WHERE SEQEQP = '      8961';

INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRENT, VLRITE,
                    VLRCUS, VLRPGT, FLGEST, FILIVE, SEQIVE, NUMIVE, FILEND, NUMEND, FILEQP, SEQEQP, NUMFOR, ENTREG,
                    PERENT, SERITE, TIPENT) VALUES
    ('001', 'O', '00008961', 1, 1, '001', '087001', 0, 0, 2, 10.00, 9.50, 19.00, 20.00, 'E', '001', '      8961', 1,
     NULL, NULL, '001', '      8961', 'EXT-8961', '2026-09-15 00:00:00', 'M', NULL, '1'),
    ('001', 'O', '00008961', 2, 2, '001', '087004', 0, 0, 1, 12.00, 12.00, 12.00, 12.00, 'E', '001', '      8961', 2,
     NULL, NULL, NULL, NULL, NULL, '2026-09-15 00:00:00', 'T', NULL, '1'),
    ('001', 'O', '00008961', 3, 3, '001', '000104', 0, 0, 1, 15.00, 15.00, 15.00, 15.00, 'A', NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, '1'),
    ('001', 'O', '00008961', 4, 4, '001', '087003', 0, 0, 1, 8.00, 8.00, 8.00, 8.00, 'A', NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, 'N', NULL, '1'),
    ('001', 'S', '00008961', 1, 1, '001', '087001', 0, 0, 2, 9.50, 9.50, 19.00, 19.00, 'E', '001', '      8964', 1,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '6'),
    ('001', 'O', '00008963', 1, 1, '001', '087001', 0, 0, 1, 9.50, 9.50, 9.50, 9.50, 'C', NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0'),
    ('001', 'O', '00008964', 1, 1, '001', '087005', 0, 0, 2, 20.00, 20.00, 40.00, 40.00, 'A', NULL, NULL, NULL,
     '001', 2, NULL, NULL, NULL, '2026-09-20 00:00:00', 'T', NULL, '5'),
    ('001', 'P', '00008965', 1, 1, '001', '087001', 0, 0, 1, 9.50, 9.50, 9.50, 9.50, 'A', NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0')
ON CONFLICT DO NOTHING;

-- The substitution of DAV 8964's item: the loose item 8964 whose box is ETQ-ARROZ.
INSERT INTO ZV_TIN (CODFIL, SEQUEN, DESMAT, ESPMAT) VALUES ('001', '      8964', 'ESTANTE SOB MEDIDA', 'PINUS 2 PORTAS')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_BSC (CODFIL, SEQUEN, FILPED, TIPPED, NUMPED, ITEPED, FILTIN, SEQTIN, FLGEST) VALUES
    ('001', '      8964', '001', 'O', '00008964', 1, '001', '      8964', 'A')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_GRAXSC (CODFIL, ID, FILMAT, CODMAT, CODCOR, CODTAM) VALUES ('001', 8964, '001', '087004', 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_ITI (CODFIL, SEQUEN, NUMITE, TIPITI, FLGATI, FILCXS, ID_CXS) VALUES
    ('001', '      8964', 1, 'B', 'T', '001', 8964),
    ('001', '      8964', 2, 'B', 'F', '001', 8964)
ON CONFLICT DO NOTHING;

-- Additional service of DAV 8961's item 1.
INSERT INTO TD_SAD (CODTAB, DESSAD, SADATI) VALUES (8961, 'Garantia Estendida', 'T') ON CONFLICT DO NOTHING;
INSERT INTO ZV_SAV (CODFIL, SEQUEN, DATINC, FILPED, TIPPED, NUMPED, NUMITE, TIPVAL, VALIDA, VALSAD, FLGEST, NUMSER,
                    CODSAD, SOMTOT) VALUES
    ('001', '      8961', '2026-09-08 10:05:00', '001', 'O', '00008961', 1, '2', 12, 25.00, 'A', 'SN-8961', 8961, 'T')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN,
                    FILCLI, CODCLI, FILPGT, CODPGT, CODNAT, CODCTR, UFLOJA, FLGEST, VLRNOT, VLRLIQ, DESCON, SIGNAT) VALUES
    ('001', '      8961', '096', 'N1', '  8961', 0, '55', '2026-09-10 10:00:00', '001', '  2', '001', '  1',
     '001', '  8921', '001', '002', 1, 1, 'T', 'Q', 31.00, 31.00, 0, 0),
    ('001', '      8962', '096', 'N1', '  8962', 1, '55', '2026-09-12 16:00:00', '001', '  2', '001', '  1',
     '001', '  8921', '001', '001', 8921, 1, 'T', 'A', -9.50, -9.50, 0, 0),
    ('001', '      8963', '096', 'N1', '  8963', 0, '55', '2026-09-13 09:00:00', '001', '  1', '001', '  2',
     '001', '  8921', '001', '001', 1, 1, 'F', 'A', 17.50, 17.50, 0, 0),
    ('001', '      8964', '096', 'N1', '  8964', 0, '55', '2026-09-14 11:00:00', '001', '  2', '001', '  2',
     '001', '  8921', '001', '001', 1, 1, 'T', 'C', 19.00, 19.00, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, VEN_DATHOR, QTDMOV, VLRMOV, VLRDES, SITMOV,
                    TIPPRO, QTD_CM, FILORI, NUMORI, ITEORI) VALUES
    ('001', '      8961', 1, '001', '087001', 0, 0, '2026-09-10 10:00:00', 2, 19.00, 0, 'N', '0', 2, NULL, NULL, NULL),
    ('001', '      8961', 2, '001', '087004', 0, 0, '2026-09-10 10:00:00', 1, 12.00, 0, 'N', '0', 1, NULL, NULL, NULL),
    ('001', '      8962', 1, '001', '087001', 0, 0, '2026-09-12 16:00:00', -1, -9.50, 0, 'N', '0', -1,
     '001', '      8961', 1),
    ('001', '      8963', 1, '001', '087001', 0, 0, '2026-09-13 09:00:00', 1, 9.50, 0, 'N', '0', 1,
     '001', '      8962', 1),
    ('001', '      8963', 2, '001', '087003', 0, 0, '2026-09-13 09:00:00', 1, 8.00, 0, 'C', '0', 1, NULL, NULL, NULL),
    ('001', '      8964', 1, '001', '087001', 0, 0, '2026-09-14 11:00:00', 2, 19.00, 0, 'N', '0', 2, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

-- Manifests: 8961 delivered (carrier 10, driver 8962), 8962 open without driver or user.
INSERT INTO ZV_ROM (CODFIL, NUMROM, DATROM, DATOPE, FILTRA, CODTRA, TIPTRA, FILMOT, CODMOT, TIPMOT, PLACAS, VLRFRE,
                    OBSERV, FLGEST, FILUSU, CODUSU) VALUES
    ('001', 8961, '2026-09-11', '2026-09-11 08:00:00', '001', '    10', 'T', '001', '  8962', 'O', 'ROM8961', 20.00,
     'Entrega da manhã', 'E', '001', '  1'),
    ('001', 8962, '2026-09-12', '2026-09-12 08:00:00', '001', '    10', 'T', NULL, NULL, NULL, NULL, 0,
     NULL, 'A', NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_IRO (CODFIL, SEQUEN, NUMITE, FILCLI, CODCLI, FILVEN, SEQVEN, NUMIVE, FILPED, TIPPED, NUMPED, ITEPED,
                    DESITE, QTDITE, DATENT, FLGEST, ENTREG) VALUES
    ('001', '      8961', 1, '001', '  8961', '001', '      8961', 1, NULL, NULL, NULL, NULL, 'ETQ-CAFE', 2,
     '2026-09-11 10:00:00', 'E', 'E'),
    ('001', '      8962', 1, '001', '  8961', NULL, NULL, NULL, '001', 'O', '00008961', 4, 'ETQ-LEITE', 1,
     NULL, 'A', NULL)
ON CONFLICT DO NOTHING;

-- Separations: on note 8961's item 1 (not yet linked to its manifest), on DAV items.
INSERT INTO ZV_IVO (CODFIL, SEQUEN, FLGEST, FILPED, TIPPED, NUMPED, NUMITE, FILIVE, SEQIVE, NUMIVE, FILROM, SEQROM,
                    FILVOL, CONTEM, QTDFAL, DATSEP, SIGNAT, DATHOR) VALUES
    ('001', '      8961', 'P', NULL, NULL, NULL, NULL, '001', '      8961', 1, NULL, NULL, '001', 2, 0,
     '2026-09-10 14:00:00', 2, '2026-09-10 14:00:00'),
    ('001', '      8962', 'F', '001', 'O', '00008961', 4, NULL, NULL, NULL, '001', '      8962', '001', 0, 1,
     '2026-09-11 14:00:00', 2, '2026-09-11 14:00:00'),
    ('001', '      8963', 'P', '001', 'S', '00008961', 1, NULL, NULL, NULL, NULL, NULL, '001', 2, 0,
     '2026-09-11 15:00:00', 2, '2026-09-11 15:00:00'),
    ('001', '      8964', 'A', '001', 'O', '00008964', 1, NULL, NULL, NULL, NULL, NULL, '001', 0, 0,
     NULL, 2, '2026-09-11 16:00:00')
ON CONFLICT DO NOTHING;

-- The head office's telephone, printed on the DAV.
UPDATE TD_FIL SET DDDFIL = '11', FONFIL = '3896-8961' WHERE CODFIL = '001' AND DDDFIL IS NULL;
