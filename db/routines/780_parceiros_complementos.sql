-- TO_PATH(path): the path with its folder separators written the way this server's file
-- system writes them ('/' here); TO_PATH('/') is the separator itself, which the registers
-- put between a configured folder and a file name.
CREATE OR REPLACE FUNCTION TO_PATH(pCaminho VARCHAR) RETURNS VARCHAR AS $$
    SELECT REPLACE(pCaminho, CHR(92), '/');
$$ LANGUAGE sql IMMUTABLE;
