-- The ISS of a purchase's services, summed into its header with the services' value.
ALTER TABLE ZV_COM ADD COLUMN IF NOT EXISTS VLRISS NUMERIC(15,2) DEFAULT 0;
