-- Payment plans: a branch with a negative table code, the plans' code counter and two
-- complete plans (one holding applicability 6) with their branch and card rows.
UPDATE TD_FIL SET CODTAB = -3 WHERE CODFIL = '003';

INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, NIVUSU, CODCOB, TIPCOB, TIPPLA, PERIOD, ATRMAX, MEDMAX, NROMES,
                    APLICA, PREINF, CODEXT, CARFAT, FLGESP, CARONL, SOBNEG, PRAMIN, PRAMAX, PRAIDE, PRIMIN, PRIMAX,
                    PRIIDE, DE1MIN, DE1MAX, DE1IDE, PARMIN, PARMAX, PARIDE, PZOMIN, PZOMAX, PZOIDE, ABAMIN, ABAMAX,
                    DATMIN, DATMAX, VLRMIN, VLRMAX, MINPAR, INDDES, CODBAI, PRZBAI, CODPRT, PRZPRT, ACRBOL, PERENT,
                    PERCOM, FORMUL, COMSOB, CODMOE, MOECOR, VLTXMU, INTPMU, ACRDIA, CARMAX, DESANT, DIAANT, JURTOT,
                    FLGJUR, DIATIT, CHRREC, BONPGT, DESREC, JURFLX, DIAFLX, PROPOR, RENEGO, JURREN, DESJUR, USADIN,
                    USACAM, USACRE, USACHE, USATEF, USAC_C, USAOUT, USACPP, USADEB, ATU_EM, SIGNAT, ENTVLR, FATURA,
                    TOTLIM) VALUES
    ('001', '922', 'Plano exclusivo do crediário', 'CREDEXCL', 0, 2, 'B', 0, 30, 60, 30, 0, 6, 'T', '0000002922', 0,
     'F', 'F', 'F', 0, 30, 30, 0, 50, 50, 0, 0, 0, 1, 3, 2, 30, 90, 45, 0, 0, TIMESTAMP '2026-01-01 00:00:00',
     TIMESTAMP '2030-12-31 00:00:00', 0, 99999, 10, 100, 0, 0, 3, 0, 0, 2, 2, '0', 0, 1, 0, 2, '$', 0.0333, 5, 0, 0, 'T',
     '0', 0, 30, 0, 'F', 0, 0, 'F', 'F', 0, 0, 'T', 'F', 'T', 'F', 'F', 'F', 'F', 'F', 'F',
     TIMESTAMP '2026-01-01 08:00:00', 2, 'F', 'F', 0),
    ('001', '923', 'Dois pagamentos no cartão', 'CARTAO2X', 1, 3, 'P', 0, 30, 30, 15, 0, 0, 'F', '0000002923', 0,
     'F', 'F', 'F', 0, 30, 30, 0, 50, 50, 0, 5, 2.5, 1, 2, 2, 15, 30, 15, 0, 0, TIMESTAMP '2026-01-01 00:00:00',
     TIMESTAMP '2030-12-31 00:00:00', 0, 50000, 0, 90, 1, 10, 1, 5, 0, 1, 1, '1', 0, 1, 0, 2, '%', 0.0333, 0, 0, 0, 'T',
     '0', 0, 30, 0, 'F', 0, 0, 'F', 'F', 0, 0, 'T', 'F', 'T', 'F', 'T', 'F', 'F', 'F', 'F',
     TIMESTAMP '2026-01-01 08:00:00', 2, 'F', 'F', 0);
INSERT INTO ZV_FILXPLA (CODFIL, FILPGT, CODPGT, FILSEL, CODCTR) VALUES
    ('001', '001', '922', '001', 1), ('001', '001', '923', '001', 1), ('001', '001', '923', '002', 2);
INSERT INTO ZV_PLAXCAR (CODFIL, CARTAO, FILPGT, CODPGT, FLGCRE, FLGDEB) VALUES
    ('001', 1, '001', '923', 'T', 'F'), ('001', 2, '001', '923', 'T', 'T');
INSERT INTO ZV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'PLA', 930);
