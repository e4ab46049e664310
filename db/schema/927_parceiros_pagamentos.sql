-- Money paid to partners outside purchases: commissions of sellers and referrers, loose
-- cheques and advances.
--
-- A commission (ZV_CMS) belongs to a receivable installment of its sale (NUMPAR, SUBPAR) and
-- names its beneficiary (FILCLI, CODCLI): the partner of the seller's user or the sale's
-- referrer. TIPCMS 'I' a referrer's commission, 'V' a seller's; BASCMS the base, COMSOB the
-- commission type (0 to 6).
ALTER TABLE ZV_CMS
    ADD COLUMN IF NOT EXISTS NUMPAR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS SUBPAR  VARCHAR(2),
    ADD COLUMN IF NOT EXISTS FILCLI  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS CODCLI  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS TIPCMS  CHAR(1) DEFAULT 'V',
    ADD COLUMN IF NOT EXISTS BASCMS  NUMERIC(15,2),
    ADD COLUMN IF NOT EXISTS COMSOB  NUMERIC(1) DEFAULT 0;
CREATE INDEX IF NOT EXISTS IX_ZV_CMS_CLI ON ZV_CMS (FILCLI, CODCLI);

-- The commission a current-account entry pays or reverses.
ALTER TABLE ZV_CCC
    ADD COLUMN IF NOT EXISTS FILCMS  VARCHAR(3),
    ADD COLUMN IF NOT EXISTS SEQCMS  VARCHAR(10);
