-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- Indexes of the search dialogs: the columns their statements filter, join and order by, so
-- that a search answers at once in a chain of many branches (hundreds of thousands of
-- partners, grade items and purchases). "Inicia com" on a name is a LIKE 'text%' that a
-- plain b-tree serves (the databases use the C collation); "Contém" is a LIKE '%text%' that
-- only a trigram index serves (pg_trgm, shipped with PostgreSQL and trusted: the schema
-- owner creates it).
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;

-- Products (TfrmAchaPro, TfrmAchaGra, TfrmAchaRef). The first bar code of a product or of a
-- grade item, read for every row listed (MIN(CODEAN) by item): the key of ZV_EAN is the code
-- alone.
CREATE INDEX IF NOT EXISTS IX_ZV_EAN_CODIGO_ITEM ON ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN);
-- The name: "Inicia com" in name order, "Contém".
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_BUSCA_DESCRICAO ON ZV_PRO (DESMAT);
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_BUSCA_DESCRICAO_TRGM ON ZV_PRO USING gin (DESMAT gin_trgm_ops);
-- The grade-item search's "Contém" looks for the text in the name and the long description
-- joined (TV_IPR_FAST reads them from ZV_PRO): the index holds that same expression.
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_BUSCA_DESCRICAO_GRADE_TRGM ON ZV_PRO
    USING gin ((RTRIM(LTRIM(COALESCE(DESMAT, ''))) || RTRIM(LTRIM(COALESCE(ESPMAT, '')))) gin_trgm_ops);
-- The basic reference ("Código", the reference search's code) and the product code alone
-- (the reference search finds a product by it in any branch).
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_BUSCA_REFERENCIA ON ZV_PRO (REFBAS);
CREATE INDEX IF NOT EXISTS IX_ZV_PRO_BUSCA_CODIGO ON ZV_PRO (CODMAT);
-- The items a supplier provides, and a supplier's own references.
CREATE INDEX IF NOT EXISTS IX_ZV_PXF_ITENS_FORNECEDOR ON ZV_PXF (FILFOR, CODFOR);
CREATE INDEX IF NOT EXISTS IX_ZV_REF_BUSCA_REFERENCIA_FORNECEDOR ON ZV_REF (REFFOR);

-- Partners (TfrmAchaPar over TV_PES): the names as the search compares them (ZV_BUSCA, upper
-- case) of the partners, of their spouses and of their contacts, and the documents.
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_NOME ON ZV_CLI (ZV_BUSCA(NOMCLI));
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_NOME_TRGM ON ZV_CLI USING gin (ZV_BUSCA(NOMCLI) gin_trgm_ops);
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_CONJUGE ON ZV_CLI (ZV_BUSCA(NOMCJG)) WHERE NOMCJG IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_CONJUGE_TRGM ON ZV_CLI USING gin (ZV_BUSCA(NOMCJG) gin_trgm_ops)
    WHERE NOMCJG IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_ZV_CON_BUSCA_CONTATO ON ZV_CON (ZV_BUSCA(CONTAT)) WHERE CONTAT IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_ZV_CON_BUSCA_CONTATO_TRGM ON ZV_CON USING gin (ZV_BUSCA(CONTAT) gin_trgm_ops)
    WHERE CONTAT IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_DOCUMENTO ON ZV_CLI (NUMDOC);
CREATE INDEX IF NOT EXISTS IX_ZV_CLI_BUSCA_DOCUMENTO_CONJUGE ON ZV_CLI (DOCCJG) WHERE NOMCJG IS NOT NULL;

-- Purchases (TfrmAchaCom over TV_COM): a supplier's purchases over a period and a supplier's
-- note by its number; every supplier's purchases over a period. The carriers' bills of the
-- freight search (TV_FRE's second part) are found by the same supplier index, and by the
-- date of the operation.
CREATE INDEX IF NOT EXISTS IX_ZV_COM_BUSCA_FORNECEDOR ON ZV_COM (FILFOR, CODFOR, DATCMP);
CREATE INDEX IF NOT EXISTS IX_ZV_COM_BUSCA_DATA ON ZV_COM (DATCMP);
CREATE INDEX IF NOT EXISTS IX_ZV_COM_BUSCA_FRETE_DATA ON ZV_COM (DATOPE) WHERE TIPPAR = 'T';

-- Purchase orders (TfrmAchaPed): a supplier's orders over a period, every order of a period.
CREATE INDEX IF NOT EXISTS IX_ZV_PED_BUSCA_FORNECEDOR ON ZV_PED (FILFOR, CODFOR, DATPED);
CREATE INDEX IF NOT EXISTS IX_ZV_PED_BUSCA_DATA ON ZV_PED (DATPED);

-- Inventories (TfrmAchaInv): those that count a grade item.
CREATE INDEX IF NOT EXISTS IX_ZV_IIN_BUSCA_ITEM ON ZV_IIN (FILMAT, CODMAT, CODCOR, CODTAM);

-- Payables (TfrmAchaFat over TV_PESFAT): the instalments of a branch falling due over a period.
CREATE INDEX IF NOT EXISTS IX_ZV_PAG_BUSCA_VENCIMENTO ON ZV_PAG (CODFIL, DATVEN);
-- Lots (the grade-item search's lot panel, TfreLotes): the lots of a grade item.
CREATE INDEX IF NOT EXISTS IX_ZV_LOT_BUSCA_ITEM ON ZV_LOT (FILMAT, CODMAT, CODCOR, CODTAM);
-- Lot balances (TfreLotes, TfrmAchaLot over TV_SLT): the movements of one lot.
CREATE INDEX IF NOT EXISTS IX_ZV_MLT_BUSCA_LOTE ON ZV_MLT (FILLOT, SEQLOT);
