-- Bank slips of collection titles: the bar code and the typeable line (the FEBRABAN slip
-- layout: bank, currency 9, general check digit, due factor, value, the bank's 25-digit free
-- field), the title's instruction lines, and the our-number, agreement and agency/account as
-- the slips print them.
SET client_encoding = 'UTF8';

-- Digits only.
CREATE OR REPLACE FUNCTION ZV_BOL_DIGITOS(pTexto VARCHAR) RETURNS VARCHAR AS $$
    SELECT REGEXP_REPLACE(COALESCE(pTexto, ''), '[^0-9]', '', 'g')
$$ LANGUAGE sql IMMUTABLE;

-- The digits of a text as a number of `pTamanho` digits (zeros on the left, the leftmost
-- digits dropped when longer).
CREATE OR REPLACE FUNCTION ZV_BOL_NUMERO(pTexto VARCHAR, pTamanho INTEGER) RETURNS VARCHAR AS $$
    SELECT RIGHT(LPAD(ZV_BOL_DIGITOS(pTexto), pTamanho, '0'), pTamanho)
$$ LANGUAGE sql IMMUTABLE;

-- Modulo 10 check digit (weights 2, 1 from the right, the digits of each product summed).
CREATE OR REPLACE FUNCTION ZV_BOL_MODULO10(pNumero VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vSoma INTEGER := 0;
    vPeso INTEGER := 2;
    vProduto INTEGER;
BEGIN
    FOR i IN REVERSE LENGTH(pNumero)..1 LOOP
        vProduto := SUBSTR(pNumero, i, 1)::INTEGER * vPeso;
        vSoma := vSoma + vProduto / 10 + vProduto % 10;
        vPeso := 3 - vPeso;
    END LOOP;
    RETURN ((10 - vSoma % 10) % 10)::TEXT;
END $$ LANGUAGE plpgsql IMMUTABLE;

-- Modulo 11 remainder with weights 2 to `pBase` from the right.
CREATE OR REPLACE FUNCTION ZV_BOL_RESTO11(pNumero VARCHAR, pBase INTEGER) RETURNS INTEGER AS $$
DECLARE
    vSoma INTEGER := 0;
    vPeso INTEGER := 2;
BEGIN
    FOR i IN REVERSE LENGTH(pNumero)..1 LOOP
        vSoma := vSoma + SUBSTR(pNumero, i, 1)::INTEGER * vPeso;
        vPeso := CASE WHEN vPeso >= pBase THEN 2 ELSE vPeso + 1 END;
    END LOOP;
    RETURN vSoma % 11;
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The general check digit of a bar code (position 5): 11 less the remainder, 1 for 0, 10 and 11.
CREATE OR REPLACE FUNCTION ZV_BOL_DV_GERAL(pNumero VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE WHEN 11 - ZV_BOL_RESTO11(pNumero, 9) IN (0, 10, 11) THEN '1'
                ELSE (11 - ZV_BOL_RESTO11(pNumero, 9))::TEXT END
$$ LANGUAGE sql IMMUTABLE;

-- The due factor: days since 07/10/1997, restarting at 1000 after 9999 (22/02/2025 is 1000
-- again); 0000 without a due date.
CREATE OR REPLACE FUNCTION ZV_BOL_FATOR_VENCIMENTO(pVencimento TIMESTAMP) RETURNS VARCHAR AS $$
DECLARE
    vDias INTEGER;
BEGIN
    IF pVencimento IS NULL THEN RETURN '0000'; END IF;
    vDias := pVencimento::pg_catalog.date - '1997-10-07'::pg_catalog.date;
    IF vDias > 9999 THEN
        vDias := (vDias - 1000) % 9000 + 1000;
    END IF;
    RETURN LPAD(GREATEST(vDias, 0)::TEXT, 4, '0');
END $$ LANGUAGE plpgsql IMMUTABLE;

-- Bradesco's our-number check digit (modulo 11 base 7 over portfolio + our-number; 'P' for 1).
CREATE OR REPLACE FUNCTION ZV_BOL_DV_BRADESCO(pCarteira VARCHAR, pNosso VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE ZV_BOL_RESTO11(ZV_BOL_NUMERO(pCarteira, 2) || ZV_BOL_NUMERO(pNosso, 11), 7)
           WHEN 0 THEN '0' WHEN 1 THEN 'P'
           ELSE (11 - ZV_BOL_RESTO11(ZV_BOL_NUMERO(pCarteira, 2) || ZV_BOL_NUMERO(pNosso, 11), 7))::TEXT END
$$ LANGUAGE sql IMMUTABLE;

-- Modulo 11 digit with weights 2 to 9 from the right: 0 when the remainder is 0 or 1
-- (HSBC our-number digits).
CREATE OR REPLACE FUNCTION ZV_BOL_DV11_HSBC(pNumero VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE WHEN ZV_BOL_RESTO11(pNumero, 9) IN (0, 1) THEN '0' ELSE (11 - ZV_BOL_RESTO11(pNumero, 9))::TEXT END
$$ LANGUAGE sql IMMUTABLE;

-- Modulo 11 digit with weights 2 to 9 from the right: 11 less the remainder, 0 above 9
-- (Caixa's agreement, free field and our-number digits).
CREATE OR REPLACE FUNCTION ZV_BOL_DV11_CAIXA(pNumero VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE WHEN 11 - ZV_BOL_RESTO11(pNumero, 9) > 9 THEN '0' ELSE (11 - ZV_BOL_RESTO11(pNumero, 9))::TEXT END
$$ LANGUAGE sql IMMUTABLE;

-- The due date as HSBC's CNR bar code holds it: day of the year (3) and the year's last
-- digit; 0000 without a due date.
CREATE OR REPLACE FUNCTION ZV_BOL_DATA_JULIANA(pVencimento TIMESTAMP) RETURNS VARCHAR AS $$
    SELECT CASE WHEN pVencimento IS NULL THEN '0000'
                ELSE TO_CHAR(pVencimento, 'DDD') || RIGHT(TO_CHAR(pVencimento, 'YYYY'), 1) END
$$ LANGUAGE sql IMMUTABLE;

-- HSBC's CNR our-number with its digits: number(13), first digit (modulo 11), the kind
-- (4 tied to the due date, 5 without one), and the second digit (modulo 11 of the sum of
-- that number, the assignor's code and the due date as DDMMYY).
CREATE OR REPLACE FUNCTION ZV_BOL_NOSSO_HSBC(pNosso VARCHAR, pCedente VARCHAR, pVencimento TIMESTAMP)
RETURNS VARCHAR AS $$
DECLARE
    vNumero VARCHAR := ZV_BOL_NUMERO(pNosso, 13);
    vBase VARCHAR;
BEGIN
    vBase := vNumero || ZV_BOL_DV11_HSBC(vNumero) || CASE WHEN pVencimento IS NULL THEN '5' ELSE '4' END;
    RETURN vBase || ZV_BOL_DV11_HSBC((vBase::NUMERIC + COALESCE(NULLIF(ZV_BOL_DIGITOS(pCedente), ''), '0')::NUMERIC
                                      + COALESCE(TO_CHAR(pVencimento, 'DDMMYY'), '0')::NUMERIC)::TEXT);
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The bank's free field (25 digits) of a title.
--   237 agency(4) portfolio(2) our-number(11) account(7) 0
--   341 portfolio(3) our-number(8) DAC(agency account portfolio our-number) agency(4)
--       account(5) DAC(agency account) 000
--   104 agreement(6) its DV, our-number 3-5, 1 (registered), 6-8, 4 (issued by the
--       assignor), 9-17, and the DV of those 24 digits (modulo 11)
--   399 (CNR) assignor's code(7) our-number(13) due date (Julian, 4) product 2
--   others agency(4) account(8) our-number(13)
DROP FUNCTION IF EXISTS ZV_BOL_CAMPO_LIVRE(VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR, VARCHAR);
CREATE OR REPLACE FUNCTION ZV_BOL_CAMPO_LIVRE(pBanco VARCHAR, pAgencia VARCHAR, pConta VARCHAR, pCarteira VARCHAR,
                                              pNosso VARCHAR, pConvenio VARCHAR, pVencimento TIMESTAMP DEFAULT NULL)
RETURNS VARCHAR AS $$
DECLARE
    vCampo VARCHAR;
    vNosso VARCHAR;
BEGIN
    IF pBanco = '237' THEN
        RETURN ZV_BOL_NUMERO(pAgencia, 4) || ZV_BOL_NUMERO(pCarteira, 2) || ZV_BOL_NUMERO(LEFT(TRIM(pNosso), 11), 11)
            || ZV_BOL_NUMERO(pConta, 7) || '0';
    ELSIF pBanco = '341' THEN
        vNosso := ZV_BOL_NUMERO(LEFT(TRIM(pNosso), 8), 8);
        RETURN ZV_BOL_NUMERO(pCarteira, 3) || vNosso
            || ZV_BOL_MODULO10(ZV_BOL_NUMERO(pAgencia, 4) || ZV_BOL_NUMERO(pConta, 5) || ZV_BOL_NUMERO(pCarteira, 3) || vNosso)
            || ZV_BOL_NUMERO(pAgencia, 4) || ZV_BOL_NUMERO(pConta, 5)
            || ZV_BOL_MODULO10(ZV_BOL_NUMERO(pAgencia, 4) || ZV_BOL_NUMERO(pConta, 5)) || '000';
    ELSIF pBanco = '104' THEN
        vNosso := ZV_BOL_NUMERO(pNosso, 17);
        vCampo := ZV_BOL_NUMERO(pConvenio, 6) || ZV_BOL_DV11_CAIXA(ZV_BOL_NUMERO(pConvenio, 6))
            || SUBSTR(vNosso, 3, 3) || '1' || SUBSTR(vNosso, 6, 3) || '4' || SUBSTR(vNosso, 9, 9);
        RETURN vCampo || ZV_BOL_DV11_CAIXA(vCampo);
    ELSIF pBanco = '399' THEN
        RETURN ZV_BOL_NUMERO(pConvenio, 7) || ZV_BOL_NUMERO(pNosso, 13) || ZV_BOL_DATA_JULIANA(pVencimento) || '2';
    END IF;
    RETURN ZV_BOL_NUMERO(pAgencia, 4) || ZV_BOL_NUMERO(pConta, 8) || ZV_BOL_NUMERO(pNosso, 13);
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The 44-digit bar code for a bank, due date, value and free field.
CREATE OR REPLACE FUNCTION ZV_BOL_CODIGO_BARRAS(pBanco VARCHAR, pVencimento TIMESTAMP, pValor NUMERIC,
                                                pCampoLivre VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    vSemDv VARCHAR;
BEGIN
    vSemDv := ZV_BOL_NUMERO(pBanco, 3) || '9' || ZV_BOL_FATOR_VENCIMENTO(pVencimento)
        || LPAD(ROUND(COALESCE(pValor, 0) * 100)::BIGINT::TEXT, 10, '0') || pCampoLivre;
    RETURN LEFT(vSemDv, 4) || ZV_BOL_DV_GERAL(vSemDv) || SUBSTR(vSemDv, 5);
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The typeable line of a bar code: three fields with their modulo 10 digits, the general
-- check digit, the due factor and the value.
CREATE OR REPLACE FUNCTION ZV_BOL_LINHA_DIGITAVEL(pCodigo VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    c1 VARCHAR := SUBSTR(pCodigo, 1, 4) || SUBSTR(pCodigo, 20, 5);
    c2 VARCHAR := SUBSTR(pCodigo, 25, 10);
    c3 VARCHAR := SUBSTR(pCodigo, 35, 10);
BEGIN
    IF LENGTH(COALESCE(pCodigo, '')) <> 44 THEN RETURN NULL; END IF;
    c1 := c1 || ZV_BOL_MODULO10(c1);
    c2 := c2 || ZV_BOL_MODULO10(c2);
    c3 := c3 || ZV_BOL_MODULO10(c3);
    RETURN LEFT(c1, 5) || '.' || SUBSTR(c1, 6) || ' ' || LEFT(c2, 5) || '.' || SUBSTR(c2, 6) || ' '
        || LEFT(c3, 5) || '.' || SUBSTR(c3, 6) || ' ' || SUBSTR(pCodigo, 5, 1) || ' ' || SUBSTR(pCodigo, 6, 14);
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The bar code (pTipo 1) or the typeable line (0) of a title; null for an unknown title.
CREATE OR REPLACE FUNCTION CalcCodBarrasBoleto(pCodfil VARCHAR, pSequen VARCHAR, pTipo NUMERIC) RETURNS VARCHAR AS $$
DECLARE
    vCodigo VARCHAR;
BEGIN
    SELECT ZV_BOL_CODIGO_BARRAS(TIT.CODBCO, TIT.DATVEN, COALESCE(TIT.VLRTIT, REC.VLRPAR),
                                ZV_BOL_CAMPO_LIVRE(TIT.CODBCO, TIT.NUMAGE, TIT.CTACRR, CCB.CARBCO, TIT.NOSNUM,
                                                   (SELECT MIN(BXC.CODCNV) FROM ZV_CTBXCCB BXC
                                                     WHERE BXC.CODBCO = TIT.CODBCO AND BXC.NUMAGE = TIT.NUMAGE
                                                       AND BXC.CTACRR = TIT.CTACRR AND BXC.CODCCB = TIT.CODCCB),
                                                   TIT.DATVEN))
      INTO vCodigo
      FROM ZV_TIT TIT
      LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = TIT.CODBCO AND CCB.CODCCB = TIT.CODCCB
      LEFT JOIN ZV_REC REC ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND REC.NUMPAR = TIT.PARREC
                          AND REC.SUBPAR = TIT.SUBREC
     WHERE TIT.CODFIL = pCodfil AND TIT.SEQUEN = pSequen AND TIT.CODBCO IS NOT NULL;
    IF vCodigo IS NULL THEN RETURN NULL; END IF;
    RETURN CASE WHEN pTipo = 1 THEN vCodigo ELSE ZV_BOL_LINHA_DIGITAVEL(vCodigo) END;
END $$ LANGUAGE plpgsql STABLE;

-- The instruction lines of a title's slip (interest, discount, protest, write-off), one a line.
CREATE OR REPLACE FUNCTION MensagensTitulo(pCodfil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
DECLARE
    t RECORD;
    vLinhas VARCHAR[] := ARRAY[]::VARCHAR[];
    vValor VARCHAR;
BEGIN
    SELECT * INTO t FROM ZV_TIT WHERE CODFIL = pCodfil AND SEQUEN = pSequen;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF t.CODMOR = 1 AND COALESCE(t.JURMOR, 0) > 0 THEN
        vValor := TRIM(TO_CHAR(t.JURMOR, 'FM999G999G990D00'));
        vLinhas := vLinhas || ('Após o vencimento cobrar R$ ' || TRANSLATE(vValor, ',.', '.,') || ' por dia de atraso.')::VARCHAR;
    ELSIF t.CODMOR = 2 AND COALESCE(t.JURMOR, 0) > 0 THEN
        vLinhas := vLinhas || ('Após o vencimento cobrar juros de ' || TRANSLATE(TO_CHAR(t.JURMOR, 'FM990D00'), '.', ',')
                               || '% ao mês.')::VARCHAR;
    END IF;
    IF t.CODDES IN (1, 2) AND COALESCE(t.JURDES, 0) > 0 AND t.DATDES IS NOT NULL THEN
        vLinhas := vLinhas || ('Até ' || TO_CHAR(t.DATDES, 'DD/MM/YYYY') || ' conceder desconto de '
                               || CASE WHEN t.CODDES = 1 THEN 'R$ ' ELSE '' END
                               || TRANSLATE(TRIM(TO_CHAR(t.JURDES, 'FM999G999G990D00')), ',.', '.,')
                               || CASE WHEN t.CODDES = 2 THEN '%' ELSE '' END || '.')::VARCHAR;
    END IF;
    IF t.CODPRT IN (1, 2) AND COALESCE(t.PRZPRT, 0) > 0 THEN
        vLinhas := vLinhas || ('Protestar após ' || t.PRZPRT::INTEGER || ' dias '
                               || CASE WHEN t.CODPRT = 1 THEN 'corridos' ELSE 'úteis' END || ' do vencimento.')::VARCHAR;
    END IF;
    IF t.CODBAI = 1 AND COALESCE(t.PRZBAI, 0) > 0 THEN
        vLinhas := vLinhas || ('Não receber após ' || t.PRZBAI::INTEGER || ' dias do vencimento.')::VARCHAR;
    END IF;
    RETURN NULLIF(ARRAY_TO_STRING(vLinhas, CHR(13) || CHR(10)), '');
END $$ LANGUAGE plpgsql STABLE;

-- The our-number as the slip prints it: Bradesco portfolio/number(11)-DV, Itaú
-- portfolio/number(8)-DAC, Caixa 14 + number(15)-DV, HSBC (CNR) number(13) with its two
-- digits and kind (the assignor's code and the due date take part in the second digit),
-- others as stored.
DROP FUNCTION IF EXISTS FormataNossoNumero(VARCHAR, VARCHAR, VARCHAR, VARCHAR);
CREATE OR REPLACE FUNCTION FormataNossoNumero(pNosso VARCHAR, pCarteira VARCHAR, pLayout VARCHAR, pBanco VARCHAR,
                                              pCedente VARCHAR DEFAULT NULL, pVencimento TIMESTAMP DEFAULT NULL)
RETURNS VARCHAR AS $$
BEGIN
    IF pNosso IS NULL OR TRIM(pNosso) = '' THEN RETURN NULL; END IF;
    IF pBanco = '237' THEN
        RETURN ZV_BOL_NUMERO(pCarteira, 2) || '/' || ZV_BOL_NUMERO(LEFT(TRIM(pNosso), 11), 11) || '-'
            || ZV_BOL_DV_BRADESCO(pCarteira, LEFT(TRIM(pNosso), 11));
    ELSIF pBanco = '341' THEN
        RETURN ZV_BOL_NUMERO(pCarteira, 3) || '/' || ZV_BOL_NUMERO(LEFT(TRIM(pNosso), 8), 8) || '-'
            || COALESCE(NULLIF(SUBSTR(TRIM(pNosso), 9, 1), ''),
                        ZV_BOL_MODULO10(ZV_BOL_NUMERO(pCarteira, 3) || ZV_BOL_NUMERO(LEFT(TRIM(pNosso), 8), 8)));
    ELSIF pBanco = '104' THEN
        RETURN '14' || ZV_BOL_NUMERO(pNosso, 15) || '-' || ZV_BOL_DV11_CAIXA('14' || ZV_BOL_NUMERO(pNosso, 15));
    ELSIF pBanco = '399' THEN
        RETURN ZV_BOL_NOSSO_HSBC(pNosso, pCedente, pVencimento);
    END IF;
    RETURN TRIM(pNosso);
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The agreement code as the slip prints it (Caixa: six digits).
CREATE OR REPLACE FUNCTION FormataConvenio(pConvenio VARCHAR, pCarteira NUMERIC, pLayout VARCHAR, pBanco VARCHAR)
RETURNS VARCHAR AS $$
    SELECT CASE WHEN pConvenio IS NULL OR TRIM(pConvenio) = '' THEN NULL
                WHEN pBanco = '104' THEN ZV_BOL_NUMERO(pConvenio, 6)
                ELSE TRIM(pConvenio) END
$$ LANGUAGE sql IMMUTABLE;

-- The assignor's agency and account as the slip prints them: Caixa agency/agreement,
-- Itaú and Bradesco agency(4)/account(5)-digit, others agency-digit/account-digit.
CREATE OR REPLACE FUNCTION FormataAgenciaConta(pBanco VARCHAR, pAgencia VARCHAR, pDigAgencia VARCHAR, pConta VARCHAR,
                                               pDigConta VARCHAR, pDigAgenciaConta VARCHAR, pAgenciaNosso VARCHAR,
                                               pDigAgenciaNosso VARCHAR, pCarteira NUMERIC, pTipoCarteira NUMERIC,
                                               pLayout VARCHAR, pConvenio VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE
           WHEN pAgencia IS NULL THEN NULL
           WHEN pBanco = '104' THEN ZV_BOL_NUMERO(pAgencia, 4) || '/' || COALESCE(FormataConvenio(pConvenio, pCarteira, pLayout, pBanco), '')
           WHEN pBanco IN ('237', '341') THEN ZV_BOL_NUMERO(pAgencia, 4) || '/' || ZV_BOL_NUMERO(pConta, 5)
                || COALESCE('-' || NULLIF(TRIM(pDigConta), ''), '')
           ELSE TRIM(pAgencia) || COALESCE('-' || NULLIF(TRIM(pDigAgencia), ''), '') || '/' || TRIM(COALESCE(pConta, ''))
                || COALESCE('-' || NULLIF(TRIM(pDigConta), ''), '')
           END
$$ LANGUAGE sql IMMUTABLE;
