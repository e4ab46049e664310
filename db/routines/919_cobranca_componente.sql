-- Bank collection through the collection component.
SET client_encoding = 'UTF8';

-- A CNPJ (14 digits) as 99.999.999/9999-99 and a CPF (11 digits) as 999.999.999-99; any other
-- text comes back as it was given.
CREATE OR REPLACE FUNCTION MASKCNPJ(pDocumento VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE pg_catalog.length(D)
               WHEN 14 THEN pg_catalog.substr(D, 1, 2) || '.' || pg_catalog.substr(D, 3, 3) || '.'
                            || pg_catalog.substr(D, 6, 3) || '/' || pg_catalog.substr(D, 9, 4) || '-'
                            || pg_catalog.substr(D, 13, 2)
               WHEN 11 THEN pg_catalog.substr(D, 1, 3) || '.' || pg_catalog.substr(D, 4, 3) || '.'
                            || pg_catalog.substr(D, 7, 3) || '-' || pg_catalog.substr(D, 10, 2)
               ELSE pDocumento
           END::varchar
      FROM (SELECT pg_catalog.regexp_replace(COALESCE(pDocumento, ''), '[^0-9]', '', 'g') AS D) X
$$ LANGUAGE sql IMMUTABLE;

-- One row per pending instruction (ZV_IXT, DATENV NULL) of a title, with what the collection
-- component's document of the title needs:
--   CODFIL, SEQUEN      the instruction's key (what a confirmed remittance marks as sent);
--   SEQTIT              the title (ZV_TIT.CODFIL + SEQUEN);
--   CODBCO, NUMAGE, CTACRR, CODCCB   the title's account and portfolio;
--   CODREM              the bank's movement code of the instruction (2 characters, as the
--                       remittance-code tree keys its nodes), with INT_INC_TIT and INT_ALT_DAT
--                       the bank's codes of the title entry (1) and of the due-date change (6);
--   DOCUMENTO           the sale (branch, ECF, series, number), CONTROLE the title in the
--                       company ("<branch>/<title SEQUEN>", 14 characters);
--   NOME, ESTRAN, NUMDOC and the billing address of the payer; DT_DOC the sale's date,
--   DATVEN, DT_PROC today, VLRPAR, JURMOR, TIPO_MULTA, MULTA, JURDES, OUTROS (IOF);
--   DEMONSTRATIVO (instalment and sale), INSTRUCAO (fine and interest texts);
--   NOSNUM, FLGTIT (the title's situation), CODPRT, PRZPRT, APECRB, NUMAGE_NOSNUM, AVISO.
CREATE OR REPLACE VIEW TV_IXT_CB02 AS
SELECT IXT.CODFIL, IXT.SEQUEN, TIT.SEQUEN AS SEQTIT, TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR, TIT.CODCCB,
       pg_catalog.lpad(COALESCE(NULLIF(pg_catalog.btrim(IXT.REMBCO), ''), IXT.CODREM::text), 2, '0')::varchar(2) AS CODREM,
       pg_catalog.lpad(COALESCE(CODIGOREMESSABANCO(RIN.OCOBCO), '01'), 2, '0')::varchar(2) AS INT_INC_TIT,
       pg_catalog.lpad(COALESCE(CODIGOREMESSABANCO(RAD.OCOBCO), '06'), 2, '0')::varchar(2) AS INT_ALT_DAT,
       (pg_catalog.btrim(VEN.CODFIL) || '/' || pg_catalog.lpad(pg_catalog.btrim(COALESCE(VEN.NUMNOT, VEN.SEQUEN)), 10, '0'))::varchar(15)
           AS DOCUMENTO,
       (TIT.CODFIL || '/' || TIT.SEQUEN)::varchar(14) AS CONTROLE,
       CASE WHEN CLI.FLGTIP = 0
            THEN pg_catalog.btrim(pg_catalog.concat_ws(' ', NULLIF(pg_catalog.btrim(CLI.NOMCLI), ''),
                                                       NULLIF(pg_catalog.btrim(CLI.ULTNOM), '')))
            ELSE pg_catalog.btrim(CLI.NOMCLI) END::varchar(60) AS NOME,
       COALESCE(CLI.ESTRAN, 'F')::char(1) AS ESTRAN,
       NULLIF(pg_catalog.regexp_replace(COALESCE(CLI.NUMDOC, ''), '[^0-9]', '', 'g'), '')::varchar(20) AS NUMDOC,
       pg_catalog.btrim(pg_catalog.concat_ws(', ', NULLIF(pg_catalog.btrim(ENDE.ENDERE), ''),
                                             NULLIF(pg_catalog.btrim(ENDE.NUMERO), '')))::varchar(80) AS ENDERECO,
       ENDE.BAIRRO, COALESCE(MUN.NOMCID, ENDE.NOMCID)::varchar(60) AS NOMCID,
       COALESCE(ENDE.SIGEST, MUN.SIGEST)::varchar(2) AS SIGEST,
       pg_catalog.rpad(pg_catalog.left(pg_catalog.regexp_replace(COALESCE(ENDE.CODCEP, MUN.CODCEP, ''), '[^0-9]', '', 'g'), 8),
                       8, '0')::varchar(8) AS CEP,
       pg_catalog.date_trunc('day', VEN.DATHOR)::timestamp(0) AS DT_DOC, TIT.DATVEN,
       pg_catalog.date_trunc('day', LOCALTIMESTAMP(0))::timestamp(0) AS DT_PROC,
       TIT.VLRTIT AS VLRPAR, COALESCE(TIT.JURMOR, 0)::numeric(15,2) AS JURMOR,
       COALESCE(TIT.TIPMUL, '%')::varchar(1) AS TIPO_MULTA, COALESCE(TIT.VLRMUL, 0)::numeric(15,2) AS MULTA,
       COALESCE(TIT.JURDES, 0)::numeric(15,2) AS JURDES, COALESCE(TIT.VLRIOF, 0)::numeric(15,2) AS OUTROS,
       ('Parcela ' || pg_catalog.btrim(COALESCE(TIT.PARREC, '')) || ' da venda '
        || pg_catalog.btrim(VEN.CODFIL) || '/' || pg_catalog.btrim(COALESCE(VEN.NUMNOT, VEN.SEQUEN)))::varchar(200) AS DEMONSTRATIVO,
       pg_catalog.btrim(pg_catalog.concat_ws(E'\n',
           CASE WHEN COALESCE(TIT.VLRMUL, 0) > 0 THEN
               'Após o vencimento cobrar multa de '
               || CASE WHEN COALESCE(TIT.TIPMUL, '%') IN ('%', '#')
                       THEN pg_catalog.replace(pg_catalog.to_char(TIT.VLRMUL, 'FM990.00'), '.', ',') || '%'
                       ELSE 'R$ ' || pg_catalog.replace(pg_catalog.to_char(TIT.VLRMUL, 'FM999999990.00'), '.', ',') END
           END,
           CASE WHEN COALESCE(TIT.JURMOR, 0) > 0 THEN
               'Juros de mora de R$ ' || pg_catalog.replace(pg_catalog.to_char(TIT.JURMOR, 'FM999999990.00'), '.', ',')
               || ' por dia de atraso'
           END))::varchar(400) AS INSTRUCAO,
       TIT.NOSNUM, TIT.FLGEST AS FLGTIT, COALESCE(TIT.CODPRT, 0)::numeric(1) AS CODPRT,
       COALESCE(TIT.PRZPRT, 0)::numeric(3) AS PRZPRT, CRB.APECRB, CTB.NUMAGE_NOSNUM,
       CASE WHEN TIT.CODERR IS NOT NULL THEN ('Erro ' || TIT.CODERR)::varchar(40) END AS AVISO,
       IXT.DATENV
  FROM ZV_IXT IXT
  JOIN ZV_TIT TIT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT
  LEFT JOIN ZV_VEN VEN ON VEN.CODFIL = TIT.FILREC AND VEN.SEQUEN = TIT.SEQREC
  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = VEN.FILCLI AND ENDE.CODCLI = VEN.CODCLI AND ENDE.CODFIL = VEN.FILCOB
                       AND ENDE.NUMEND = VEN.ENDCOB
  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = ENDE.CODCID
  LEFT JOIN ZV_CTB CTB ON CTB.CODBCO = TIT.CODBCO AND CTB.NUMAGE = TIT.NUMAGE AND CTB.CTACRR = TIT.CTACRR
  LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = TIT.CODBCO AND CCB.CODCCB = TIT.CODCCB
  LEFT JOIN ZV_CRB CRB ON CRB.CODTAB = CCB.CODCRB
  LEFT JOIN ZV_REM RIN ON RIN.CODBCO = TIT.CODBCO AND RIN.CODREM = 1
  LEFT JOIN ZV_REM RAD ON RAD.CODBCO = TIT.CODBCO AND RAD.CODREM = 6
 WHERE IXT.DATENV IS NULL;
