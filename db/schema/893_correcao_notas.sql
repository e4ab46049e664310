-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Correcting an issued note: the plate typed in a current-account entry is looked up by
-- itself among the customers' vehicles.
CREATE INDEX IF NOT EXISTS IX_ZV_VEI_PLACAS ON ZV_VEI (PLACAS);
-- The sale's commissions are reopened by the sale.
CREATE INDEX IF NOT EXISTS IX_ZV_CMS_FLGEST ON ZV_CMS (FILREC, SEQREC, FLGEST);
