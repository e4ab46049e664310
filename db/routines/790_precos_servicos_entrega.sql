-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- DescricaoDominio(table code, column, value): the description of a coded value in the
-- value lists of the data dictionary (ZV_DOM), the value matched against the text code,
-- then the string code, then the numeric code; NULL when the list has no such value.
CREATE OR REPLACE FUNCTION DescricaoDominio(pArquivo VARCHAR, pCampo VARCHAR, pValor VARCHAR) RETURNS VARCHAR AS $$
    SELECT D.DESDOM
      FROM ZV_DOM D
     WHERE D.CODARQ = upper(pArquivo) AND D.NOMCPO = upper(pCampo)
       AND (D.CODCHR = pValor OR D.CODSTR = pValor OR CAST(D.CODINT AS VARCHAR) = trim(pValor))
     ORDER BY CASE WHEN D.CODCHR = pValor THEN 0 WHEN D.CODSTR = pValor THEN 1 ELSE 2 END, D.CODTAB
     LIMIT 1
$$ LANGUAGE sql STABLE;

-- Offered and sold services: the inclusion time on insert (kept when a point of sale gives
-- it), the change time on every write.
CREATE OR REPLACE FUNCTION TG_ZV_SERVICO_DATAS() RETURNS TRIGGER AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.DATINC := COALESCE(NEW.DATINC, AGORA());
    ELSE
        NEW.DATINC := OLD.DATINC;
    END IF;
    NEW.ATU_EM := AGORA();
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_SAD_DATAS ON ZV_SAD;
CREATE TRIGGER TG_ZV_SAD_DATAS BEFORE INSERT OR UPDATE ON ZV_SAD FOR EACH ROW EXECUTE FUNCTION TG_ZV_SERVICO_DATAS();
DROP TRIGGER IF EXISTS TG_ZV_SAV_DATAS ON ZV_SAV;
CREATE TRIGGER TG_ZV_SAV_DATAS BEFORE INSERT OR UPDATE ON ZV_SAV FOR EACH ROW EXECUTE FUNCTION TG_ZV_SERVICO_DATAS();

-- Services sold: one change-log line per insert and per change of status, value, serial
-- number, contract number or cancellation.
CREATE OR REPLACE FUNCTION TG_ZV_SAV_LOG() RETURNS TRIGGER AS $$
DECLARE
    vMsg TEXT := '';
BEGIN
    IF TG_OP = 'INSERT' THEN
        vMsg := 'Serviço incluído com situação '
             || COALESCE(DescricaoDominio('SAV', 'FLGEST', NEW.FLGEST), NEW.FLGEST, '')
             || ' e valor ' || COALESCE(to_char(NEW.VALSAD, 'FM999999990.00'), '0.00') || '.';
    ELSE
        IF NEW.FLGEST IS DISTINCT FROM OLD.FLGEST THEN
            vMsg := vMsg || 'Situação: ' || COALESCE(DescricaoDominio('SAV', 'FLGEST', OLD.FLGEST), OLD.FLGEST, '')
                 || ' -> ' || COALESCE(DescricaoDominio('SAV', 'FLGEST', NEW.FLGEST), NEW.FLGEST, '') || '. ';
        END IF;
        IF NEW.VALSAD IS DISTINCT FROM OLD.VALSAD THEN
            vMsg := vMsg || 'Valor: ' || COALESCE(to_char(OLD.VALSAD, 'FM999999990.00'), '') || ' -> '
                 || COALESCE(to_char(NEW.VALSAD, 'FM999999990.00'), '') || '. ';
        END IF;
        IF NEW.NUMSER IS DISTINCT FROM OLD.NUMSER THEN
            vMsg := vMsg || 'Número de série: ' || COALESCE(NEW.NUMSER, '') || '. ';
        END IF;
        IF NEW.NUMSEQ IS DISTINCT FROM OLD.NUMSEQ THEN
            vMsg := vMsg || 'Contrato: ' || COALESCE(NEW.NUMSEQ, '') || '. ';
        END IF;
        IF NEW.DATCAN IS DISTINCT FROM OLD.DATCAN OR NEW.VLRCAN IS DISTINCT FROM OLD.VLRCAN THEN
            vMsg := vMsg || 'Cancelamento em ' || COALESCE(to_char(NEW.DATCAN, 'DD/MM/YYYY'), '') || ', restituído '
                 || COALESCE(to_char(NEW.VLRCAN, 'FM999999990.00'), '0.00') || '. ';
        END IF;
        vMsg := trim(vMsg);
        IF vMsg = '' THEN
            RETURN NEW;
        END IF;
    END IF;
    INSERT INTO TL_SAV (FILSAV, SEQSAV, DATOPE, FILUSU, CODUSU, MSGLOG)
    VALUES (NEW.CODFIL, NEW.SEQUEN, clock_timestamp(), NEW.FILUSU, NEW.CODUSU, left(vMsg, 400));
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_SAV_LOG ON ZV_SAV;
CREATE TRIGGER TG_ZV_SAV_LOG AFTER INSERT OR UPDATE ON ZV_SAV FOR EACH ROW EXECUTE FUNCTION TG_ZV_SAV_LOG();
