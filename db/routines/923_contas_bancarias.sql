-- A bank account written without its financial account (the register leaves SEQCTA out of a new
-- row) gets one: a numerary account of the row's branch, type 'N' unless the row names another,
-- bank kind, titled after the agency as the register titles it; its number (given by the chart's
-- own numbering) goes into the row.
CREATE OR REPLACE FUNCTION TG_ZV_CTB_CONTA_NOVA() RETURNS TRIGGER AS $$
DECLARE
    vSequen VARCHAR(10);
BEGIN
    IF NULLIF(trim(NEW.SEQCTA), '') IS NULL THEN
        NEW.TIPCTA := COALESCE(NULLIF(trim(NEW.TIPCTA), ''), 'N');
        INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, APLNUM)
        VALUES (NEW.FILCTA, NEW.TIPCTA, substr('CONTA BANCO - ' || COALESCE(NEW.NOMAGE, ''), 1, 60),
                CASE WHEN NEW.TIPCTA = 'N' THEN 'B' END)
        RETURNING SEQUEN INTO vSequen;
        NEW.SEQCTA := vSequen;
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_CTB_CONTA_NOVA ON ZV_CTB;
CREATE TRIGGER TG_ZV_CTB_CONTA_NOVA BEFORE INSERT ON ZV_CTB FOR EACH ROW EXECUTE FUNCTION TG_ZV_CTB_CONTA_NOVA();
