SET client_encoding = 'UTF8';
-- Orders of the authorisation, cancellation and electronic-order tests.
--  Suppliers that take electronic orders: 901 (standard layout, FTP set by each test),
--  902 (the command supplier: fixed columns, orders by its own references), 903 (the
--  supplier configured in FIL_BASF/COD_BASF: billing and delivery branches, no MEUCOD).
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, PEDELE, USAREF) VALUES
    ('001', '   901', 'FORNECEDOR ELETRONICO', 'FTP', '11444777000161', 0, 'T', 'F'),
    ('001', '   902', 'DISTRIBUIDORA COMANDO', 'SITE', '11444777000242', 0, 'T', 'T'),
    ('001', '   903', 'LABORATORIO FILIAIS', 'COBRANCA', '11444777000323', 0, 'T', 'F');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '   901', 'F'), ('001', '   902', 'F'), ('001', '   903', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CLIXFIL (FILCLI, CODCLI, CODFIL, MEUCOD, ENDFTP, USUFTP, SENFTP, MASPED) VALUES
    ('001', '   901', '001', '77', NULL, 'compras', 'S3nh@-Ftp', 'pedidos'),
    ('001', '   902', '001', '4521', NULL, 'compras', 'S3nh@-Ftp', 'pedidos'),
    ('001', '   903', '001', NULL, NULL, NULL, NULL, NULL);
UPDATE ZV_CFG SET FIL_BASF = '001', COD_BASF = '   903', FILCOB = '001', FILENT = '002',
                  FIL_CMDFTP = '001', COD_CMDFTP = '   902', PENAUT = 'T';
INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES
    ('001', '006001', 0, 0, '001', '   902', 'DC-PF6');
UPDATE ZV_USU SET LIMCOM = 10000 WHERE FILUSU = '001' AND CODUSU = '  2';
UPDATE ZV_USU SET LIMCOM = 2000 WHERE FILUSU = '001' AND CODUSU = '  1';

INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, VLRTOT, VLRLIQ, DATPED,
                    EXPORT, PEDFOR, DATENV, NOMARQ, OBSERV) VALUES
    -- electronic orders
    ('001', '     901', '2', 'F', '001', '   901', '001', '  2', 1, 20.15, 20.15, '2026-03-02', 'F', NULL, NULL, NULL, NULL),
    ('001', '     902', '2', 'F', '001', '   901', '001', '  2', 1, 2.40, 2.40, '2026-03-03', 'F', NULL, NULL, NULL, NULL),
    ('001', '     903', '2', 'F', '001', '   901', '001', '  2', 1, 1.20, 1.20, '2026-01-05', 'F', NULL,
     '2026-01-10 10:00:00', 'ANTIGO.TXT', NULL),
    ('001', '     904', '2', 'F', '001', '   901', '001', '  2', 1, 0, 0, '2026-03-04', 'F', NULL, NULL, NULL, NULL),
    ('001', '     911', '2', 'F', '001', '   902', '001', '  2', 1, 14.40, 14.40, '2026-03-05', 'F', NULL, NULL, NULL, NULL),
    ('001', '     912', '2', 'F', '001', '   902', '001', '  2', 1, 0.70, 0.70, '2026-03-06', 'F', NULL, NULL, NULL, NULL),
    ('001', '     921', '2', 'F', '001', '   903', '001', '  2', 1, 1.20, 1.20, '2026-03-07', 'F', NULL, NULL, NULL, NULL),
    -- authorisation: January 2025, buyer CAIXA (limit 10,000.00) and GERENTE
    ('001', '     931', 'A', 'F', '001', '     8', '001', '  2', 1, 5100.00, 5000.00, '2025-01-15 09:00:00', 'F', 'F-931', NULL, NULL, NULL),
    ('001', '     932', '2', 'F', '001', '     8', '001', '  2', 1, 6000.00, 6000.00, '2025-01-16 09:00:00', 'F', NULL, NULL, NULL, NULL),
    ('001', '     933', '0', 'F', '001', '     8', '001', '  2', 1, 1000.00, 1000.00, '2025-01-17 09:00:00', 'F', NULL, NULL, NULL, NULL),
    ('001', '     934', 'A', 'F', '002', '     0', '001', '  1', 1, 300.00, 300.00, '2025-01-18 09:00:00', 'F', NULL, NULL, NULL, NULL),
    ('001', '     935', 'A', 'F', '001', '     8', '001', '  2', 1, 50.00, 50.00, '2025-01-19 09:00:00', 'T', NULL, NULL, NULL, NULL),
    ('001', '     936', 'E', 'F', '001', '     8', '001', '  2', 1, 70.00, 70.00, '2025-01-20 09:00:00', 'F', NULL, NULL, NULL, NULL),
    -- cancellation
    ('001', '     941', 'A', 'F', '001', '     8', '001', '  2', 1, 16.40, 16.40, '2025-02-10', 'F', 'C-941', NULL, NULL, NULL),
    ('001', '     942', '2', 'F', '001', '     8', '001', '  2', 1, 7.20, 7.20, '2025-02-11', 'F', NULL, NULL, NULL, NULL);

INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDPED, VALCON, QTDITE, QTDCAN, QTDENT,
                    VLRUNI, VLRITE, FLGEST) VALUES
    ('001', '     901', 1, 1, '001', '006001', 0, 0, 1, 12, 12, 0, 0, 1.20, 14.40, 'A'),
    ('001', '     901', 2, 2, '001', '006002', 0, 0, 5, 1, 5, 0, 0, 1.15, 5.75, 'A'),
    ('001', '     902', 1, 1, '001', '006002', 0, 0, 2, 1, 2, 0, 0, 1.20, 2.40, 'A'),
    ('001', '     903', 1, 1, '001', '006001', 0, 0, 1, 1, 1, 0, 0, 1.20, 1.20, 'A'),
    ('001', '     911', 1, 1, '001', '006001', 0, 0, 1, 12, 12, 0, 0, 1.20, 14.40, 'A'),
    ('001', '     912', 1, 1, '001', '006002', 0, 0, 2, 1, 2, 0, 0, 0.35, 0.70, 'A'),
    ('001', '     921', 1, 1, '001', '006001', 0, 0, 1, 1, 1, 0, 0, 1.20, 1.20, 'A'),
    ('001', '     931', 1, 1, '001', '006002', 0, 0, 10, 1, 10, 0, 0, 500.00, 5000.00, 'A'),
    ('001', '     941', 1, 1, '001', '006001', 0, 0, 10, 1, 10, 0, 0, 1.20, 12.00, 'A'),
    ('001', '     941', 2, 2, '001', '006002', 0, 0, 4, 1, 4, 0, 0, 1.10, 4.40, 'A'),
    ('001', '     942', 1, 1, '001', '006002', 0, 0, 6, 1, 6, 3, 0, 1.20, 7.20, 'A');

-- Goods sold on order: 4 nuts waiting for a purchase; 8 screws linked to item 1 of order 941
-- (the demo's 6 screws of order 9101 wait too).
INSERT INTO ZV_IVEXIPE (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, QTDENC, FLGEST, DATINC, FILIPE, NUMIPE, ITEIPE) VALUES
    ('001', '001', '006002', 0, 0, 4, 'A', '2025-01-01', NULL, NULL, NULL),
    ('001', '001', '006001', 0, 0, 8, 'E', '2025-01-02', '001', '     941', 1);

-- What the tests watch: every update of an order header or item, in order.
CREATE TABLE TST_ATUALIZACOES (ID SERIAL, TABELA VARCHAR(10), CHAVE VARCHAR(40), FLGEST CHAR(1));
CREATE OR REPLACE FUNCTION TST_REGISTRA() RETURNS TRIGGER AS $$
BEGIN
    IF TG_TABLE_NAME = 'zv_ipe' THEN
        INSERT INTO TST_ATUALIZACOES (TABELA, CHAVE, FLGEST)
        VALUES (TG_TABLE_NAME, TRIM(NEW.CODFIL) || '/' || TRIM(NEW.NUMPED) || '/' || NEW.NUMITE, NEW.FLGEST);
    ELSE
        INSERT INTO TST_ATUALIZACOES (TABELA, CHAVE, FLGEST)
        VALUES (TG_TABLE_NAME, TRIM(NEW.CODFIL) || '/' || TRIM(NEW.NUMPED), NEW.FLGEST);
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
CREATE TRIGGER TST_ZV_PED AFTER UPDATE ON ZV_PED FOR EACH ROW EXECUTE FUNCTION TST_REGISTRA();
CREATE TRIGGER TST_ZV_IPE AFTER UPDATE ON ZV_IPE FOR EACH ROW EXECUTE FUNCTION TST_REGISTRA();
-- A remark "FALHA" or a cancelled quantity of 2 is refused, to see a failed save.
CREATE OR REPLACE FUNCTION TST_RECUSA_PED() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.OBSERV = 'FALHA' THEN
        RAISE EXCEPTION 'valor recusado pelo teste';
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
CREATE OR REPLACE FUNCTION TST_RECUSA_IPE() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.QTDCAN = 2 THEN
        RAISE EXCEPTION 'valor recusado pelo teste';
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
CREATE TRIGGER TST_RECUSA_PED BEFORE UPDATE ON ZV_PED FOR EACH ROW EXECUTE FUNCTION TST_RECUSA_PED();
CREATE TRIGGER TST_RECUSA_IPE BEFORE UPDATE ON ZV_IPE FOR EACH ROW EXECUTE FUNCTION TST_RECUSA_IPE();
GRANT ALL ON TST_ATUALIZACOES TO PUBLIC;
GRANT ALL ON SEQUENCE TST_ATUALIZACOES_ID_SEQ TO PUBLIC;
