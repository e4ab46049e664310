-- Indexes the registers' loads of a stored document and the daily report queries need at a
-- retail chain's size (bench/bench_rede_cadastros.cpp, bench/bench_rede_relatorios.cpp).
-- The supplier's purchases, orders and product x supplier rows, the EAN codes of a grade
-- item and the products by base reference are read through the search indexes
-- (950_indices_pesquisas.sql).

-- The order items a purchase item received (ZV_IPE.FILICO, SEQICO, NUMICO): the purchase
-- register's items read the order line of each item of the opened purchase; without it every
-- received order item of the chain is read and sorted.
CREATE INDEX IF NOT EXISTS IX_ZV_IPE_ITEM_COMPRA ON ZV_IPE (FILICO, SEQICO, NUMICO);

-- Purchase items by the purchase's operation date: the product labels of the purchases of a
-- period.
CREATE INDEX IF NOT EXISTS IX_ZV_ICO_RELATORIO_DIA ON ZV_ICO (COM_DATOPE);

-- TfrmFatura: a document looked up by its partner and number, not through all the partner's notes.
CREATE INDEX IF NOT EXISTS IX_ZV_COM_CARGA_NOTA ON ZV_COM (FILFOR, CODFOR, NUMNOT);

-- The balances of a grade item in every branch (ZV_SAL by FILMAT, CODMAT, CODCOR, CODTAM, its
-- foreign key to the item): the product register's stock page, the order and purchase
-- searches' balance panels. The key starts with the branch; a chain holds a row per item and
-- branch.
CREATE INDEX IF NOT EXISTS IX_ZV_SAL_SALDOS_ITEM ON ZV_SAL (FILMAT, CODMAT, CODCOR, CODTAM);
