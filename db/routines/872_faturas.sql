-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The instalments as the payables windows list them, with the text of their state.
DROP VIEW IF EXISTS TV_PGT;
CREATE VIEW TV_PGT AS
SELECT PAG.*,
       CAST(CASE PAG.FLGEST WHEN '1' THEN 'Programado'
                            WHEN '2' THEN 'Autorizado'
                            WHEN 'A' THEN 'A Pagar'
                            WHEN 'P' THEN 'Pago'
                            WHEN 'C' THEN 'Cancelado'
                            WHEN 'X' THEN 'Estornado' END AS VARCHAR(20)) AS SITUACAO
  FROM ZV_PAG PAG;

-- Purchases standing as payables: one row per instalment (a purchase without instalments
-- gives one row with empty due and payment dates), with the partner's names. SEQPAG is the
-- payment document an instalment has been put in (ZV_PAG.SEQDOP): a document with such an
-- instalment is already on its way to be paid and is not grouped into an invoice.
DROP VIEW IF EXISTS TV_PESFAT;
CREATE VIEW TV_PESFAT AS
SELECT COM.CODFIL, COM.SEQUEN, COM.FILFOR, COM.CODFOR, COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.CODAVU,
       COM.TIPNOT, COM.TIPPAR, COM.SEQCAN, COM.SEQFAT, COM.FLGEST, COM.DATCMP, COM.DATOPE, COM.VLRLIQ,
       COM.OBSFAT, CLI.NOMCLI, CLI.ULTNOM, PAG.NUMPAR, PAG.DATVEN, PAG.DATPGT, PAG.VLRPAR, PAG.SEQDOP AS SEQPAG
  FROM ZV_COM COM
 INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR
  LEFT JOIN ZV_PAG PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN;
