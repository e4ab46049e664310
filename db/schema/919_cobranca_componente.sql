-- Bank collection through the collection component: the fine a title carries to the bank
-- (its kind and amount), the title situation each return movement leads to, and the bank's
-- description of a return code.
SET client_encoding = 'UTF8';

-- The fine of a title: TIPMUL '%' (or '#') a percentage of the value, any other kind an
-- amount; VLRMUL the percentage or the amount (0: no fine).
ALTER TABLE ZV_TIT ADD COLUMN IF NOT EXISTS TIPMUL CHAR(1),
                   ADD COLUMN IF NOT EXISTS VLRMUL NUMERIC(15,2) DEFAULT 0;

-- The new situation of the title after a return movement: 'I' inconsistent, 'P' paid,
-- 'T' protested, 'A' open, 'C' cancelled (configured in ZVConfig, "Retornos").
ALTER TABLE TD_RET ADD COLUMN IF NOT EXISTS FLGNEW CHAR(1);
