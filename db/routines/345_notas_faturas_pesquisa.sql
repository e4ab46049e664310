-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- VePagtoFuncionario(branch, code): 1 when the payables of that partner may be listed and
-- registered, 0 when they may not. The rule of this database: the partner a user row
-- stands for (ZV_USU.FILCLI/CODCLI, an employee of the company) answers 0; every other
-- partner, and a partner not given, answers 1.
CREATE OR REPLACE FUNCTION VePagtoFuncionario(pFilial VARCHAR, pCodigo VARCHAR) RETURNS NUMERIC AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM ZV_USU USU
                              WHERE USU.FILCLI = pFilial
                                AND LTRIM(USU.CODCLI) = LTRIM(pCodigo))
                THEN 0 ELSE 1 END::NUMERIC;
$$ LANGUAGE sql STABLE;

-- Purchases standing as payables: one row per instalment (a purchase without instalments
-- gives one row with empty due and payment dates), with the partner's names.
SELECT ZV_CRIAVISAO('TV_PESFAT',
 'SELECT COM.CODFIL, COM.SEQUEN, COM.FILFOR, COM.CODFOR, COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.CODAVU,
         COM.TIPNOT, COM.TIPPAR, COM.SEQCAN, COM.SEQFAT, COM.FLGEST, COM.DATCMP, COM.DATOPE, COM.VLRLIQ,
         COM.OBSFAT, CLI.NOMCLI, CLI.ULTNOM, PAG.NUMPAR, PAG.DATVEN, PAG.DATPGT, PAG.VLRPAR
    FROM ZV_COM COM
   INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR
    LEFT JOIN ZV_PAG PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN');
