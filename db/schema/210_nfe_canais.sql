-- The channels of a branch's electronic fiscal documents: the folder watched by the NF-e
-- issuing program, the branch middleware's address, the branch's CNPJ, state and
-- municipality (whose IBGE code gives the state's code of a voiding request).
CREATE TABLE IF NOT EXISTS ZV_MUN (
    CODIGO  VARCHAR(6) NOT NULL,
    CONSTRAINT PK_ZV_MUN PRIMARY KEY (CODIGO)
);
ALTER TABLE ZV_MUN ADD COLUMN IF NOT EXISTS NOMCID VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS SIGEST CHAR(2),
                   ADD COLUMN IF NOT EXISTS CODIBG NUMERIC(7),
                   ADD COLUMN IF NOT EXISTS CODCEP VARCHAR(8),
                   ADD COLUMN IF NOT EXISTS CEPINI VARCHAR(8);

ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS CGCFIL VARCHAR(14),
                   ADD COLUMN IF NOT EXISTS UFLOJA CHAR(2),
                   ADD COLUMN IF NOT EXISTS CODCID VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS PATNFE VARCHAR(255),
                   ADD COLUMN IF NOT EXISTS IP_MIDDLE VARCHAR(100),
                   ADD COLUMN IF NOT EXISTS PORTA_MIDDLE VARCHAR(6);

-- 0 the branch middleware, 1 the NF-e exchange folder.
ALTER TABLE ZV_CFG ADD COLUMN IF NOT EXISTS SISDFE NUMERIC(1) DEFAULT 0;
