-- Processing of the bank's return records (ZV_RTB) as they are stored.
--
-- The title of a record:
--   - with an identification of this system in IDEEMP ("<branch>/<title>": the branch in
--     positions 1-3, a slash in 4, the title's SEQUEN from 5 on), the title CODFIL + SEQUEN;
--   - otherwise (IDEEMP empty or "Nao gerado pelo trvx"), the title whose NOSNUM equals the
--     record's (without leading zeros) and whose bank, agency and account equal the record's
--     as numbers where the record has them (the newest such title when several).
-- The error (CODERR), the first that applies:
--   1 an identification that names no title; 2 no identification and no title with that
--   nosso número; 3 the title found by identification carries another nosso número (both
--   given, compared without leading zeros); 4 the payer's document (digits) is not the
--   customer's (both given); 5 the face value is not the title's (record's value given);
--   6 the due date is not the title's (record's date given, compared as days).
-- FLGEST 'P' without error, 'E' with one. TITFIL/TITSEQ keep the title found.
-- A processed record of a paying movement (06 "Liquidação", 17 "Liquidação após baixa")
-- settles its title (FLGEST 'P') and the title's open instalment as a receipt does: FLGEST
-- 'P', VLRPGT the paid value (when the bank gives none, the title's value with the record's
-- charges less its discount and rebate), VLRDES that value less the instalment's (the
-- surcharge, or the discount as a negative amount, so the customer's ledger is credited
-- with the whole instalment), PAGAME the occurrence date (today when none).
CREATE OR REPLACE FUNCTION RetornoDigitos(pTexto VARCHAR) RETURNS VARCHAR AS $$
    SELECT NULLIF(pg_catalog.ltrim(pg_catalog.regexp_replace(COALESCE(pTexto, ''), '[^0-9]', '', 'g'), '0'), '')
$$ LANGUAGE sql IMMUTABLE;
-- A record without identification finds its title by the nosso número through this index.
CREATE INDEX IF NOT EXISTS IX_ZV_TIT_NOSNUM_DIGITOS ON ZV_TIT (RetornoDigitos(NOSNUM));
-- The title window also lists the few records matched to no title (by their nosso número).
CREATE INDEX IF NOT EXISTS IX_ZV_RTB_SEM_TITULO ON ZV_RTB (RetornoDigitos(NOSNUM)) WHERE TITFIL IS NULL;

CREATE OR REPLACE FUNCTION ZV_RTB_PROCESSA() RETURNS TRIGGER AS $$
DECLARE
    vIde VARCHAR := pg_catalog.btrim(COALESCE(NEW.IDEEMP, ''));
    vPorId BOOLEAN;
    t RECORD;
    vDoc VARCHAR;
    vPago NUMERIC;
BEGIN
    vPorId := pg_catalog.substr(vIde, 4, 1) = '/' AND pg_catalog.btrim(pg_catalog.substr(vIde, 5)) <> '';
    IF vPorId THEN
        SELECT TIT.* INTO t FROM ZV_TIT TIT
         WHERE TIT.CODFIL = pg_catalog.substr(vIde, 1, 3)
           AND TIT.SEQUEN = pg_catalog.lpad(pg_catalog.btrim(pg_catalog.substr(vIde, 5)), 10, ' ');
    ELSE
        SELECT TIT.* INTO t FROM ZV_TIT TIT
         WHERE RetornoDigitos(TIT.NOSNUM) = RetornoDigitos(NEW.NOSNUM)
           AND (NEW.CBANCO IS NULL OR RetornoDigitos(TIT.CODBCO) = RetornoDigitos(NEW.CBANCO::text))
           AND (NEW.CODAGE IS NULL OR RetornoDigitos(TIT.NUMAGE) = RetornoDigitos(NEW.CODAGE::text))
           AND (RetornoDigitos(NEW.COD_CC) IS NULL OR RetornoDigitos(TIT.CTACRR) = RetornoDigitos(NEW.COD_CC))
         ORDER BY TIT.SEQUEN DESC
         LIMIT 1;
    END IF;
    NEW.CODERR := NULL;
    IF t.SEQUEN IS NULL THEN
        NEW.CODERR := CASE WHEN vPorId THEN 1 ELSE 2 END;
    ELSE
        NEW.TITFIL := t.CODFIL;
        NEW.TITSEQ := t.SEQUEN;
        SELECT CLI.NUMDOC INTO vDoc
          FROM ZV_VEN VEN JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
         WHERE VEN.CODFIL = t.FILREC AND VEN.SEQUEN = t.SEQREC;
        NEW.CODERR := CASE
            WHEN vPorId AND RetornoDigitos(t.NOSNUM) IS NOT NULL AND RetornoDigitos(NEW.NOSNUM) IS NOT NULL
                 AND RetornoDigitos(t.NOSNUM) <> RetornoDigitos(NEW.NOSNUM) THEN 3
            WHEN RetornoDigitos(vDoc) IS NOT NULL AND RetornoDigitos(NEW.DOCCLI) IS NOT NULL
                 AND RetornoDigitos(vDoc) <> RetornoDigitos(NEW.DOCCLI) THEN 4
            WHEN COALESCE(NEW.VLRTIT, 0) <> 0 AND NEW.VLRTIT IS DISTINCT FROM pg_catalog.round(t.VLRTIT, 2) THEN 5
            WHEN NEW.DATVEN IS NOT NULL AND NEW.DATVEN::pg_catalog.date IS DISTINCT FROM t.DATVEN::pg_catalog.date THEN 6
        END;
    END IF;
    NEW.FLGEST := CASE WHEN NEW.CODERR IS NULL THEN 'P' ELSE 'E' END;
    IF NEW.FLGEST = 'P' AND NEW.CODMOV IN (6, 17) AND t.FLGEST IN ('A', 'T', 'I') THEN
        UPDATE ZV_TIT SET FLGEST = 'P', ATU_EM = LOCALTIMESTAMP(0) WHERE CODFIL = t.CODFIL AND SEQUEN = t.SEQUEN;
        vPago := COALESCE(NULLIF(NEW.VLRPAG, 0),
                          t.VLRTIT + COALESCE(NEW.ACRESC, 0) - COALESCE(NEW.VLRDES, 0) - COALESCE(NEW.VLRABT, 0));
        UPDATE ZV_REC
           SET FLGEST = 'P',
               VLRPGT = vPago,
               VLRDES = vPago - COALESCE(VLRPAR, 0),
               PAGAME = COALESCE(NEW.DATOCO, pg_catalog.date_trunc('day', LOCALTIMESTAMP(0)))
         WHERE CODFIL = t.FILREC AND SEQUEN = t.SEQREC AND NUMPAR = t.PARREC AND SUBPAR = t.SUBREC
           AND FLGEST = 'A';
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql VOLATILE;

DROP TRIGGER IF EXISTS TG_ZV_RTB_PROCESSA ON ZV_RTB;
CREATE TRIGGER TG_ZV_RTB_PROCESSA BEFORE INSERT ON ZV_RTB FOR EACH ROW EXECUTE FUNCTION ZV_RTB_PROCESSA();
