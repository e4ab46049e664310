-- The NCM register: each code keeps its level (the number of characters of CODNCM, set when
-- the code is added in the register) and an external code, free text.
ALTER TABLE ZV_NCM
    ADD COLUMN IF NOT EXISTS NIVNCM  NUMERIC(2),
    ADD COLUMN IF NOT EXISTS CODEXT  VARCHAR(20);
