-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Special-order links keep their own dates: a new link without an inclusion or update time
-- gets the server's (a remainder split off by the sales-on-order window names neither), and
-- an update that does not set ATU_EM itself stamps it.
CREATE OR REPLACE FUNCTION TG_ZV_IVEXIPE_DATAS() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.DATINC := COALESCE(NEW.DATINC, AGORA());
        NEW.ATU_EM := COALESCE(NEW.ATU_EM, AGORA());
    ELSIF NEW.ATU_EM IS NOT DISTINCT FROM OLD.ATU_EM THEN
        NEW.ATU_EM := AGORA();
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;

DROP TRIGGER IF EXISTS TG_ZV_IVEXIPE_DATAS ON ZV_IVEXIPE;
CREATE TRIGGER TG_ZV_IVEXIPE_DATAS BEFORE INSERT OR UPDATE ON ZV_IVEXIPE
    FOR EACH ROW EXECUTE FUNCTION TG_ZV_IVEXIPE_DATAS();
