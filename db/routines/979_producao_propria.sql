-- Own production: the number of a production row that comes without one, from the same
-- per-branch counter the program asks (PROXIMOCODIGO of ZV_PPR), so every filler of the table
-- draws from one counter and no two productions of a branch share a number.
CREATE OR REPLACE FUNCTION ZV_PPR_SEQUENCIA() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.SEQUEN IS NULL OR TRIM(NEW.SEQUEN) = '' THEN
        NEW.SEQUEN := CAST(PROXIMOCODIGO('ZV_PPR', NEW.CODFIL) AS VARCHAR);
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_PPR_SEQUENCIA ON ZV_PPR;
CREATE TRIGGER TG_ZV_PPR_SEQUENCIA BEFORE INSERT ON ZV_PPR FOR EACH ROW EXECUTE FUNCTION ZV_PPR_SEQUENCIA();
