-- (TR_ECF is made with the utilities' tables, after the schema files of the treasury.)
-- A printer's operation day: counters and grand totals of the day, its closing status
-- (DIAFEC: null open, 'S' correct, 'N' with errors, 'F' forced, 'X' reopened, 'T' not closed)
-- with an observation, and the mark of a reduction typed by hand (MANUAL, INTERV, QTD_NF).
-- One row per printer, day and operation restart counter (CRO).
ALTER TABLE TR_ECF ADD COLUMN IF NOT EXISTS CNT_RO NUMERIC(6) NOT NULL DEFAULT 0,
                   ADD COLUMN IF NOT EXISTS CUPINI NUMERIC(9),
                   ADD COLUMN IF NOT EXISTS CUPFIM NUMERIC(9),
                   ADD COLUMN IF NOT EXISTS GT_INI NUMERIC(18,2),
                   ADD COLUMN IF NOT EXISTS GT_FIM NUMERIC(18,2),
                   ADD COLUMN IF NOT EXISTS CNT_RZ NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS OBSERV VARCHAR(254),
                   ADD COLUMN IF NOT EXISTS MANUAL CHAR(1) DEFAULT 'F',
                   ADD COLUMN IF NOT EXISTS INTERV NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS QTD_NF NUMERIC(6);
ALTER TABLE TR_ECF DROP CONSTRAINT IF EXISTS PK_TR_ECF;
ALTER TABLE TR_ECF ADD CONSTRAINT PK_TR_ECF PRIMARY KEY (CODFIL, NUMECF, DATOPE, CNT_RO);


-- A day row exists once a reduction's totalisers are stored: the first totaliser of a printer,
-- day and CRO without its day makes it, with the reduction's counter, last COO and grand total.
CREATE OR REPLACE FUNCTION TG_ZV_ECF_DIA() RETURNS TRIGGER AS $$
BEGIN
    INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, CNT_RO, CNT_RZ, CUPFIM, GT_FIM)
    VALUES (NEW.CODFIL, NEW.NUMECF, NEW.DATOPE, NEW.CNT_RO, NEW.CNT_RZ, NEW.CNTOPE, NEW.VLR_GT)
    ON CONFLICT DO NOTHING;
    RETURN NEW;
END;
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_ECF_DIA ON ZV_ECF;
CREATE TRIGGER TG_ZV_ECF_DIA AFTER INSERT ON ZV_ECF FOR EACH ROW EXECUTE FUNCTION TG_ZV_ECF_DIA();
