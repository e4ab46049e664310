-- Values of the daily movement summary, beside its quantities: what the day's sales
-- (VLRVEN), purchases (VLRCOM) and other postings (VLROUT) were worth, and the value of the
-- fiscal sales (VENFIN, the counterpart of VENFIS). The product history charts sum them per
-- period.
ALTER TABLE TR_MOV ADD COLUMN IF NOT EXISTS VLRVEN NUMERIC(15,4) DEFAULT 0;
ALTER TABLE TR_MOV ADD COLUMN IF NOT EXISTS VLRCOM NUMERIC(15,4) DEFAULT 0;
ALTER TABLE TR_MOV ADD COLUMN IF NOT EXISTS VLROUT NUMERIC(15,4) DEFAULT 0;
ALTER TABLE TR_MOV ADD COLUMN IF NOT EXISTS VENFIN NUMERIC(15,4) DEFAULT 0;
