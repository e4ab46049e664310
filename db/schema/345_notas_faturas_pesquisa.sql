-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Issued notes and loose receivable titles (ZV_VEN): the SAT series and CF-e number of a
-- coupon issued through a SAT device (MODNOT '59').
ALTER TABLE ZV_VEN
    ADD COLUMN IF NOT EXISTS SATSER  NUMERIC(9),
    ADD COLUMN IF NOT EXISTS SATCFE  NUMERIC(9);

-- Payables: the invoice that grouped a purchase (SEQFAT) and its remark; the payment date
-- of an instalment.
ALTER TABLE ZV_COM
    ADD COLUMN IF NOT EXISTS SEQFAT  VARCHAR(10),
    ADD COLUMN IF NOT EXISTS OBSFAT  VARCHAR(200);
ALTER TABLE ZV_PAG ADD COLUMN IF NOT EXISTS DATPGT TIMESTAMP(0);
