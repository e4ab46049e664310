-- The credit score as the partner register shows it: the points a partner got per
-- criterion (ZV_CRE_PON, filled by the suite's scoring: level 0 rows are the criterion
-- groups, the rows after them their items), the suggestions to improve a partner's score
-- and the open debt of a CPF over every partner that has it.
SET client_encoding = 'UTF8';

CREATE TABLE IF NOT EXISTS ZV_CRE_PON (
    FILCLI  VARCHAR(3) NOT NULL,
    CODCLI  VARCHAR(10) NOT NULL,
    SEQUEN  NUMERIC(5) NOT NULL,
    NIVEL   NUMERIC(2) DEFAULT 0 NOT NULL,
    DESCRI  VARCHAR(100),
    PONTOS  NUMERIC(10,2) DEFAULT 0,
    CONSTRAINT PK_ZV_CRE_PON PRIMARY KEY (FILCLI, CODCLI, SEQUEN)
);

CREATE OR REPLACE VIEW TV_CRE_PON AS
SELECT FILCLI, CODCLI, NIVEL, DESCRI, PONTOS
  FROM (SELECT FILCLI, CODCLI, SEQUEN, NIVEL, DESCRI, PONTOS FROM ZV_CRE_PON ORDER BY FILCLI, CODCLI, SEQUEN) PON;

-- One line per missing datum that would raise the score; a complete record says so.
CREATE OR REPLACE FUNCTION CREDITSCORECADASTRO(PFILCLI VARCHAR, PCODCLI VARCHAR) RETURNS VARCHAR
LANGUAGE plpgsql STABLE AS $$
DECLARE
    V_TEXTO  VARCHAR := '';
    V_CLI    RECORD;
    V_SPC    RECORD;
BEGIN
    SELECT NUMDOC, DATNAS, ESTCIV, CONJUG INTO V_CLI FROM ZV_CLI WHERE FILCLI = PFILCLI AND CODCLI = PCODCLI;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    SELECT FIRATU, SALBAS, MORMES INTO V_SPC FROM ZV_SPC WHERE FILCLI = PFILCLI AND CODCLI = PCODCLI;
    IF COALESCE(TRIM(V_CLI.NUMDOC), '') = '' THEN
        V_TEXTO := V_TEXTO || 'Informar o CPF.' || CHR(13) || CHR(10);
    END IF;
    IF V_CLI.DATNAS IS NULL THEN
        V_TEXTO := V_TEXTO || 'Informar a data de nascimento.' || CHR(13) || CHR(10);
    END IF;
    IF COALESCE(TRIM(V_SPC.FIRATU), '') = '' THEN
        V_TEXTO := V_TEXTO || 'Informar a empresa onde trabalha.' || CHR(13) || CHR(10);
    END IF;
    IF COALESCE(V_SPC.SALBAS, 0) = 0 THEN
        V_TEXTO := V_TEXTO || 'Informar o salário.' || CHR(13) || CHR(10);
    END IF;
    IF COALESCE(V_SPC.MORMES, 0) = 0 THEN
        V_TEXTO := V_TEXTO || 'Informar o tempo de moradia.' || CHR(13) || CHR(10);
    END IF;
    IF V_TEXTO = '' THEN
        RETURN 'Cadastro completo.';
    END IF;
    RETURN V_TEXTO;
END
$$;

-- TV_RES_001, the open current-account debt of a CPF, is with the current-account balance
-- (routines/600_historico_parceiro.sql).
