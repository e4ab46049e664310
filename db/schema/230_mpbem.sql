-- Ceilings of the incisos of the digital-inclusion incentive on computer goods (MP do Bem),
-- one row per inciso; the price formation's classifier reads them by description.
CREATE TABLE TD_MPB (
    CODTAB       NUMERIC(6) NOT NULL,
    DESMPB       VARCHAR(60),
    VLRMAX       NUMERIC(15,2),
    MPBATI       CHAR(1) DEFAULT 'T',
    CONSTRAINT PK_TD_MPB PRIMARY KEY (CODTAB)
);
