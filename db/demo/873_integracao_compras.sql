SET client_encoding = 'UTF8';
-- Purchases waiting in the integration tables of branch 001:
--   note 000123 of supplier 001/   401 (series 1): two items, one whose external code is
--     the grade item CP100-AZ-P's and one unknown to the grade; two instalments;
--   note 000123 of supplier 001/   402: the same branch, series and number, one instalment
--     that must not reach the other supplier's purchase;
--   note 000124 of supplier 001/   401, already taken (FLGEST 'Q'): never offered.
UPDATE ZV_GRA SET CODEXT = 'INT5001'
 WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1 AND CODEXT IS NULL;

INSERT INTO TI_COM (CODFIL, NUMNOT, CODFOR, CODSER, SUBSER, CODUSU, DATOPE, DATCMP, FLGEST, INCOJU, INTPJU, INTPMU,
                    TIPCTA, TIPNOT, ATU_EM, OUTTAX, QTDTOT, VLRLIQ, VLRTOT, VLRNOT, CODMOE, TIPPAR, FILCTA, VLTXJU, VLTXMU,
                    NUMVOL, SUBSTT, VLRBON, ESPDOC, OBSERV, FILEND, NUMEND, VLRRET, CODCFO, ATUCUS, DESCON, UFNOTA, SIGNAT,
                    NOTESP) VALUES
    ('001', '000123', '001401', '1', NULL, '  1', CURRENT_DATE - 1, CURRENT_DATE - 2, 'A', 'D', 'S', '%',
     'G', 'C', CURRENT_DATE - 1, 0, 5, 200.00, 200.00, 200.00, 'Real', 'F', '001', 0, 0,
     1, 0, 0, 'NFE', 'Compra da integração', NULL, NULL, 0, 1102, 'T', 0, 'SP', 0, 'F'),
    ('001', '000123', '001402', '1', NULL, '  1', CURRENT_DATE - 1, CURRENT_DATE - 2, 'A', 'D', 'S', '%',
     'G', 'C', CURRENT_DATE - 1, 0, 1, 50.00, 50.00, 50.00, 'Real', 'F', '001', 0, 0,
     1, 0, 0, 'NFE', 'Outro fornecedor, mesma nota', NULL, NULL, 0, 1102, 'T', 0, 'PR', 0, 'F'),
    ('001', '000124', '001401', '1', NULL, '  1', CURRENT_DATE - 1, CURRENT_DATE - 2, 'Q', 'D', 'S', '%',
     'G', 'C', CURRENT_DATE - 1, 0, 1, 10.00, 10.00, 10.00, 'Real', 'F', '001', 0, 0,
     1, 0, 0, 'NFE', 'Já importada', NULL, NULL, 0, 1102, 'T', 0, 'SP', 0, 'F');

INSERT INTO TI_ICO (CODFIL, NUMNOT, CODFOR, CODSER, NUMITE, CODMAT, IPIITE, BASICM, CODCFO, ICMITE, ISEICM, OUTICM,
                    QTDMOV, QTDCOM, SITMOV, TIPPRO, UNICOM, UNIVEN, VALCON, VLRICM, LANEST, VLRMOV, VLRITE, VLRDES,
                    ICMTIP) VALUES
    ('001', '000123', '001401', '1', 1, 'INT5001', 0, 150.00, 1102, 18, 0, 0, 3, 3, 'N', '0', 'UN', 'UN', 1, 27.00, 'S',
     150.00, 160.00, 10.00, '0'),
    ('001', '000123', '001401', '1', NULL, 'SEMCAD', 0, 50.00, 1102, 18, 0, 0, 2, 2, 'N', '0', 'UN', 'UN', 1, 9.00, 'S',
     50.00, 50.00, 0, '0'),
    ('001', '000123', '001402', '1', 1, 'INT5001', 0, 50.00, 1102, 18, 0, 0, 1, 1, 'N', '0', 'UN', 'UN', 1, 9.00, 'S',
     50.00, 50.00, 0, '0');

INSERT INTO TI_PAG (CODFIL, CODSER, NUMNOT, CODFOR, NUMPAR, SUBPAR, FLGEST, DATVEN, VLRPAR, VLRPGT, VLRDES, VLRDIF) VALUES
    ('001', '1', '000123', '001401', ' 1', ' 0', 'A', CURRENT_DATE + 30, 100.00, 0, 0, 0),
    ('001', '1', '000123', '001401', ' 2', ' 0', 'A', CURRENT_DATE + 60, 100.00, 0, 0, 0),
    ('001', '1', '000123', '001402', ' 1', ' 0', 'A', CURRENT_DATE + 30, 50.00, 0, 0, 0);
