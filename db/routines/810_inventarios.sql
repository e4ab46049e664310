-- The storage locations of a balance row joined by ", ", or the grade item's own location
-- when all three are empty.
CREATE OR REPLACE FUNCTION FormataLocalizacao(pLocal1 VARCHAR, pLocal2 VARCHAR, pLocal3 VARCHAR, pLocali VARCHAR)
RETURNS VARCHAR AS $$
    SELECT COALESCE(NULLIF(concat_ws(', ', NULLIF(TRIM(pLocal1), ''), NULLIF(TRIM(pLocal2), ''),
                                     NULLIF(TRIM(pLocal3), '')), ''), TRIM(pLocali))::varchar
$$ LANGUAGE sql STABLE;

-- The reference the product register uses for a code read by a collector: a grade
-- reference as it is, an extra bar code as its grade reference, else the code without
-- its leading zeros.
CREATE OR REPLACE FUNCTION REFERENCIA(pCodigo VARCHAR) RETURNS VARCHAR AS $$
    SELECT COALESCE(
        (SELECT GRA.REFPRO FROM ZV_GRA GRA WHERE GRA.REFPRO = TRIM(pCodigo) LIMIT 1),
        (SELECT GRA.REFPRO FROM ZV_EAN EAN INNER JOIN ZV_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT
                                   AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM
          WHERE EAN.CODEAN = TRIM(pCodigo) LIMIT 1),
        NULLIF(LTRIM(TRIM(pCodigo), '0'), ''),
        TRIM(pCodigo))::varchar
$$ LANGUAGE sql STABLE;

-- REFGRA of a reading: the grade reference its code designates (the grade reference
-- itself, an extra bar code, or with leading zeros removed when the layout asks for it);
-- empty when none.
CREATE OR REPLACE FUNCTION TW_IIN_REFGRA() RETURNS TRIGGER AS $$
DECLARE
    vCodigo VARCHAR := TRIM(NEW.REFPRO);
BEGIN
    SELECT GRA.REFPRO INTO NEW.REFGRA FROM ZV_GRA GRA WHERE GRA.REFPRO = vCodigo LIMIT 1;
    IF NEW.REFGRA IS NULL THEN
        SELECT GRA.REFPRO INTO NEW.REFGRA
          FROM ZV_EAN EAN INNER JOIN ZV_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT
                                              AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM
         WHERE EAN.CODEAN = vCodigo LIMIT 1;
    END IF;
    IF NEW.REFGRA IS NULL AND NEW.ZERESQ = 'T' THEN
        SELECT GRA.REFPRO INTO NEW.REFGRA FROM ZV_GRA GRA WHERE GRA.REFPRO = LTRIM(vCodigo, '0') LIMIT 1;
    END IF;
    RETURN NEW;
END
$$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_TW_IIN_REFGRA ON TW_IIN;
CREATE TRIGGER TG_TW_IIN_REFGRA BEFORE INSERT ON TW_IIN FOR EACH ROW EXECUTE FUNCTION TW_IIN_REFGRA();
