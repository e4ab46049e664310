-- The texts below are UTF-8 (messages in Portuguese).
SET client_encoding = 'UTF8';

-- Views of the freight search.
SELECT ZV_CRIAVISAO('TV_FRE', 'SELECT * FROM ZV_FRE');
SELECT ZV_CRIAVISAO('TV_COM', 'SELECT * FROM ZV_COM');

-- ISNULL(text): 'T' when the text is null or blanks only, else 'F'. The empty text counts as
-- null, as it does on Oracle, so ISNULL(LTRIM(RTRIM(col))) answers 'T' for a column of blanks
-- there and here alike. (ISNULL is also a postfix operator keyword of PostgreSQL; called with
-- parentheses it is this function.)
CREATE OR REPLACE FUNCTION ISNULL(pTexto VARCHAR) RETURNS CHAR(1) AS $$
    SELECT CASE WHEN pTexto IS NULL OR TRIM(pTexto) = '' THEN 'T' ELSE 'F' END::CHAR(1);
$$ LANGUAGE sql IMMUTABLE;
