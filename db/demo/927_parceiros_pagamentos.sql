-- Money to partners: a change-cheque kind (never offered for a loose cheque) with its
-- situations.
SET client_encoding = 'UTF8';

INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI, MODPGT) VALUES
    (927001, 'CHEQUE TROCO', 'T', 0)
ON CONFLICT DO NOTHING;

INSERT INTO TD_STD (DOMDOP, CODTAB, DESSTD, USOSTD, FLGFLX, STDATI) VALUES
    (927001, 1, 'A COMPENSAR', 'A', 'A', 'T'),
    (927001, 3, 'CANCELADO', 'C', 'F', 'T')
ON CONFLICT DO NOTHING;

-- Commissions: a plan paying 2% to the seller, a sale of 1.000,00 in two installments sold by
-- GERENTE (partner 001/1) with FORNECEDOR SIMPLES (001/701) as referrer at 5%, and a second
-- sale; their commissions in each situation (open, authorised, paid, cancelled).
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES
    ('001', '   927', 'CLIENTE COMISSIONADO LTDA', 'COMISSIONADO', TIMESTAMP '2030-01-02', 'I')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, PERCOM, COMSOB, SIGNAT) VALUES
    ('001', '927', 'Comissionado 30/60', 'COM 30/60', 2, 0, 0)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, DATHOR, FILUSU, CODUSU, FILVEN, CODVEN, FILCLI, CODCLI,
                    FILPGT, CODPGT, FLGEST, VLRNOT, VLRLIQ, CMSIND, FILGUI, CODGUI, EXPORT, SIGNAT) VALUES
    ('001', '    927001', '001', '1', '   927001', TIMESTAMP '2030-03-10 10:00:00', '001', '  1', '001', '  1',
     '001', '   927', '001', '927', 'A', 1000.00, 1000.00, 5, '001', '   701', 'F', 0),
    ('001', '    927002', '001', '1', '   927002', TIMESTAMP '2030-03-11 11:00:00', '001', '  1', '001', '  1',
     '001', '   927', '001', '927', 'A', 500.00, 500.00, 0, NULL, NULL, 'F', 0)
ON CONFLICT DO NOTHING;

INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, VLRDES, FLGEST, FILUSU, CODUSU, NUMECF) VALUES
    ('001', '    927001', ' 1', ' 0', TIMESTAMP '2030-04-10', 500.00, 0, 'A', '001', '  1', '001'),
    ('001', '    927001', ' 2', ' 0', TIMESTAMP '2030-05-10', 500.00, 0, 'A', '001', '  1', '001'),
    ('001', '    927002', ' 1', ' 0', TIMESTAMP '2030-03-11', 500.00, 0, 'P', '001', '  1', '001')
ON CONFLICT DO NOTHING;

INSERT INTO ZV_CMS (CODFIL, SEQUEN, FILREC, SEQREC, NUMPAR, SUBPAR, TIPCMS, FILCLI, CODCLI, BASCMS, PERCMS, VLRCMS,
                    COMSOB, DATINC, FLGEST) VALUES
    ('001', '    927001', '001', '    927001', ' 1', ' 0', 'V', '001', '     1', 500.00, 3, 15.00, 0,
     TIMESTAMP '2030-03-10 10:00:00', 'A'),
    ('001', '    927002', '001', '    927001', ' 2', ' 0', 'V', '001', '     1', 1000.00, 8, 80.00, 0,
     TIMESTAMP '2030-03-10 10:00:00', '2'),
    ('001', '    927003', '001', '    927001', ' 1', ' 0', 'I', '001', '   701', 1000.00, 5, 50.00, 0,
     TIMESTAMP '2030-03-10 10:00:00', 'P'),
    ('001', '    927004', '001', '    927002', ' 1', ' 0', 'V', '001', '     1', 500.00, 2, 10.00, 0,
     TIMESTAMP '2030-03-11 11:00:00', 'C')
ON CONFLICT DO NOTHING;
