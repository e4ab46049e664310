-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The chain's generator: a schema of its own (dropped by the last file) with the helpers
-- every file uses. Every value comes from the row's number through a seeded hash
-- (hashint8extended, the server's own hash of hash partitions, the same on every machine),
-- so two runs give the same rows; dates count back from today, as the demo's do.
DROP SCHEMA IF EXISTS GERADOR CASCADE;
CREATE SCHEMA GERADOR;

-- H(n, s): a number of 0 to 2^31 - 1 for row n and salt s (each use of a row takes its own
-- salt, so the choices of one row do not follow each other).
CREATE FUNCTION GERADOR.H(n BIGINT, s BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT hashint8extended(n, s) & 2147483647 $$;

-- U(n, s): uniform in [0, 1).
CREATE FUNCTION GERADOR.U(n BIGINT, s BIGINT) RETURNS DOUBLE PRECISION
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (hashint8extended(n, s) & 2147483647)::DOUBLE PRECISION / 2147483648.0::DOUBLE PRECISION $$;

-- E(n, s, m): uniform among 0 .. m - 1.
CREATE FUNCTION GERADOR.E(n BIGINT, s BIGINT, m BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (hashint8extended(n, s) & 2147483647) % m $$;

-- RANK(n, s, m): 0 .. m - 1 with a log-uniform weight (rank r is drawn about 1 / (r + 1)
-- times as often as rank 0): a few ranks take most draws, as a few large suppliers take
-- most purchases.
CREATE FUNCTION GERADOR.RANK(n BIGINT, s BIGINT, m BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT LEAST(m - 1, floor(exp((hashint8extended(n, s) & 2147483647)::DOUBLE PRECISION / 2147483648.0::DOUBLE PRECISION * ln(m + 1)))::BIGINT - 1)
$$;

-- Codes right-aligned with blanks, as the program writes them.
CREATE FUNCTION GERADOR.COD(n BIGINT, largura INTEGER) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT lpad(n::TEXT, largura, ' ')::VARCHAR $$;

-- Check digits: CPF of a 9-digit base, CNPJ of a 12-digit base (root and branch), EAN-13
-- of a 12-digit base; plain arithmetic on the digits (DV11 is the modulo-11 digit of a
-- weighted sum).
CREATE FUNCTION GERADOR.DV11(s BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END $$;

CREATE FUNCTION GERADOR.CPF_S1(b BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 10 * (b / 100000000 % 10) + 9 * (b / 10000000 % 10) + 8 * (b / 1000000 % 10) + 7 * (b / 100000 % 10) + 6 * (b / 10000 % 10) + 5 * (b / 1000 % 10) + 4 * (b / 100 % 10) + 3 * (b / 10 % 10) + 2 * (b % 10) $$;
CREATE FUNCTION GERADOR.CPF_S9(b BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 * (b / 100000000 % 10) + 1 * (b / 10000000 % 10) + 1 * (b / 1000000 % 10) + 1 * (b / 100000 % 10) + 1 * (b / 10000 % 10) + 1 * (b / 1000 % 10) + 1 * (b / 100 % 10) + 1 * (b / 10 % 10) + 1 * (b % 10) $$;
CREATE FUNCTION GERADOR.CPF(b BIGINT) RETURNS VARCHAR
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    v1 BIGINT := GERADOR.DV11(GERADOR.CPF_S1(b));
BEGIN
    RETURN lpad(b::TEXT, 9, '0') || v1 || GERADOR.DV11(GERADOR.CPF_S1(b) + GERADOR.CPF_S9(b) + 2 * v1);
END $$;

CREATE FUNCTION GERADOR.CNPJ_S1(b BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5 * (b / 100000000000 % 10) + 4 * (b / 10000000000 % 10) + 3 * (b / 1000000000 % 10) + 2 * (b / 100000000 % 10) + 9 * (b / 10000000 % 10) + 8 * (b / 1000000 % 10) + 7 * (b / 100000 % 10) + 6 * (b / 10000 % 10) + 5 * (b / 1000 % 10) + 4 * (b / 100 % 10) + 3 * (b / 10 % 10) + 2 * (b % 10) $$;
CREATE FUNCTION GERADOR.CNPJ_S2(b BIGINT) RETURNS BIGINT
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 6 * (b / 100000000000 % 10) + 5 * (b / 10000000000 % 10) + 4 * (b / 1000000000 % 10) + 3 * (b / 100000000 % 10) + 2 * (b / 10000000 % 10) + 9 * (b / 1000000 % 10) + 8 * (b / 100000 % 10) + 7 * (b / 10000 % 10) + 6 * (b / 1000 % 10) + 5 * (b / 100 % 10) + 4 * (b / 10 % 10) + 3 * (b % 10) $$;
CREATE FUNCTION GERADOR.CNPJ(b BIGINT) RETURNS VARCHAR
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    v1 BIGINT := GERADOR.DV11(GERADOR.CNPJ_S1(b));
BEGIN
    RETURN lpad(b::TEXT, 12, '0') || v1 || GERADOR.DV11(GERADOR.CNPJ_S2(b) + 2 * v1);
END $$;

CREATE FUNCTION GERADOR.EAN13(b BIGINT) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT (lpad(b::TEXT, 12, '0') || ((10 - (1 * (b / 100000000000 % 10) + 3 * (b / 10000000000 % 10) + 1 * (b / 1000000000 % 10) + 3 * (b / 100000000 % 10) + 1 * (b / 10000000 % 10) + 3 * (b / 1000000 % 10) + 1 * (b / 100000 % 10) + 3 * (b / 10000 % 10) + 1 * (b / 1000 % 10) + 3 * (b / 100 % 10) + 1 * (b / 10 % 10) + 3 * (b % 10)) % 10) % 10)::TEXT)::VARCHAR
$$;

-- The chain's 20 branches: the demo's head office and shop (001, 002; 003 is the demo's
-- inactive depot) and 004 .. 021. N is 0 .. 19.
CREATE UNLOGGED TABLE GERADOR.FILIAIS (N INTEGER PRIMARY KEY, CODFIL VARCHAR(3) NOT NULL);
INSERT INTO GERADOR.FILIAIS
SELECT N, CASE WHEN N < 2 THEN lpad((N + 1)::TEXT, 3, '0') ELSE lpad((N + 2)::TEXT, 3, '0') END
  FROM generate_series(0, 19) N;

-- FILIAL(n): the branch of index n (0 .. 19).
CREATE FUNCTION GERADOR.FILIAL(n BIGINT) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT (CASE WHEN n % 20 < 2 THEN lpad((n % 20 + 1)::TEXT, 3, '0') ELSE lpad((n % 20 + 2)::TEXT, 3, '0') END)::VARCHAR
$$;

-- The period: five years up to today (INICIO), DIAS days long. The type is named with its
-- schema: the session's search path puts orafce's DATE (a timestamp) before PostgreSQL's.
CREATE FUNCTION GERADOR.INICIO() RETURNS pg_catalog.date
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT (CURRENT_DATE - INTERVAL '5 years')::pg_catalog.date $$;
CREATE FUNCTION GERADOR.DIAS() RETURNS INTEGER
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CURRENT_DATE - (CURRENT_DATE - INTERVAL '5 years')::pg_catalog.date $$;

-- Word lists, one array per column of the one row of GERADOR.L (a query joins it and takes
-- L.NOME[1 + i % cardinality(L.NOME)]; the arrays are stored uncompressed, or every
-- subscript would decompress its array again). The lists are short and the callers draw their first
-- words most (RANK), so names share their beginnings as real names do.
CREATE VIEW GERADOR.LISTAS AS SELECT
    ARRAY['MARIA', 'JOSE', 'ANA', 'JOAO', 'ANTONIO', 'FRANCISCO', 'CARLOS', 'PAULO', 'PEDRO', 'LUCAS',
               'LUIZ', 'MARCOS', 'LUIS', 'GABRIEL', 'RAFAEL', 'FRANCISCA', 'DANIEL', 'MARCELO', 'BRUNO', 'EDUARDO',
               'FELIPE', 'RAIMUNDO', 'RODRIGO', 'ANTONIA', 'ADRIANA', 'JULIANA', 'MARCIA', 'FERNANDA', 'PATRICIA',
               'ALINE', 'SANDRA', 'CAMILA', 'AMANDA', 'BRUNA', 'JESSICA', 'LETICIA', 'JULIA', 'LUCIANA', 'VANESSA',
               'MARIANA', 'GABRIELA', 'VERA', 'VITORIA', 'LARISSA', 'CLAUDIA', 'BEATRIZ', 'RITA', 'LUANA', 'SONIA',
               'RENATA', 'ELIANE', 'JOSEFA', 'SIMONE', 'CONCEIÇÃO', 'JOÃO VITOR', 'JOSÉ CARLOS', 'SÉRGIO', 'MÁRCIO',
               'FÁBIO', 'ANDRÉ', 'MÔNICA', 'LÚCIA', 'INÊS', 'VINÍCIUS', 'CAIO', 'IGOR', 'OTÁVIO', 'HELENA'] AS NOME,
    ARRAY['APARECIDA', 'DE JESUS', 'CRISTINA', 'HENRIQUE', 'EDUARDO', 'AUGUSTO', 'LUIZA', 'FERNANDA',
               'ROBERTO', 'ALVES', 'DOS SANTOS', 'MARIA', 'PAULO', 'CARLOS', 'ANTONIO', 'DA CONCEIÇÃO'] AS MEIO,
    ARRAY['SILVA', 'SANTOS', 'OLIVEIRA', 'SOUZA', 'RODRIGUES', 'FERREIRA', 'ALVES', 'PEREIRA', 'LIMA',
               'GOMES', 'COSTA', 'RIBEIRO', 'MARTINS', 'CARVALHO', 'ALMEIDA', 'LOPES', 'SOARES', 'FERNANDES', 'VIEIRA',
               'BARBOSA', 'ROCHA', 'DIAS', 'NASCIMENTO', 'ANDRADE', 'MOREIRA', 'NUNES', 'MARQUES', 'MACHADO',
               'MENDES', 'FREITAS', 'CARDOSO', 'RAMOS', 'GONÇALVES', 'SANTANA', 'TEIXEIRA', 'ARAÚJO', 'CAVALCANTI',
               'MONTEIRO', 'MOURA', 'CORREIA', 'PINTO', 'BRAGA', 'CUNHA', 'AZEVEDO', 'CASTRO', 'CAMPOS', 'FONSECA',
               'D''ÁVILA', 'PRADO', 'MELO', 'BATISTA', 'XAVIER', 'FARIAS', 'DUARTE', 'MIRANDA', 'SIQUEIRA'] AS SOBRENOME,
    ARRAY['DISTRIBUIDORA', 'COMERCIAL', 'INDUSTRIA', 'ATACADO', 'IMPORTADORA', 'CONFECÇÕES', 'CALÇADOS',
               'ALIMENTOS', 'LATICINIOS', 'BEBIDAS', 'MERCANTIL', 'FABRICA', 'COOPERATIVA', 'TEXTIL', 'QUIMICA',
               'PAPELARIA', 'FERRAGENS', 'EMBALAGENS', 'FRIGORIFICO', 'MOINHO'] AS EMPRESA,
    ARRAY['ALFA', 'BETA', 'GAMA', 'DELTA', 'UNIAO', 'BRASIL', 'NACIONAL', 'PAULISTA', 'SUL', 'NORTE',
               'CENTRAL', 'ESTRELA', 'PRIMAVERA', 'HORIZONTE', 'AURORA', 'BOM JESUS', 'SAO JORGE', 'SANTA RITA',
               'PIONEIRA', 'MODELO', 'PROGRESSO', 'ATLANTICO', 'IGUAÇU', 'PARANÁ', 'GAÚCHA', 'MINEIRA', 'LITORAL',
               'SERRANA', 'VALE VERDE', 'BOA VISTA', 'SOL NASCENTE', 'TRES IRMAOS', 'FAMILIA', 'REAL', 'IMPERIAL',
               'GLOBO', 'OMEGA', 'VITORIA', 'CRISTAL', 'DIAMANTE'] AS FANTASIA,
    ARRAY['LTDA', 'S/A', 'LTDA ME', 'EIRELI', 'LTDA EPP', 'COMERCIO LTDA', 'E FILHOS LTDA'] AS SUFIXO,
    ARRAY['RUA DAS FLORES', 'AVENIDA BRASIL', 'RUA SAO PAULO', 'RUA XV DE NOVEMBRO', 'AVENIDA PAULISTA',
               'RUA SETE DE SETEMBRO', 'RUA DOM PEDRO II', 'AVENIDA GETULIO VARGAS', 'RUA TIRADENTES',
               'RUA DA CONSOLAÇÃO', 'RUA DAS PALMEIRAS', 'AVENIDA INDEPENDENCIA', 'RUA BARAO DO RIO BRANCO',
               'RUA SANTOS DUMONT', 'RUA MARECHAL DEODORO', 'AVENIDA DAS AMERICAS', 'RUA JOSE BONIFACIO',
               'RUA DO COMERCIO', 'RUA PARANA', 'RUA BAHIA'] AS RUA,
    ARRAY['CENTRO', 'VILA NOVA', 'JARDIM AMERICA', 'BELA VISTA', 'SANTA CRUZ', 'VILA MARIANA', 'BOA VISTA',
               'JARDIM PAULISTA', 'SAO JOSE', 'INDUSTRIAL', 'CAMPO BELO', 'ALTO DA GLORIA', 'PORTÃO', 'ÁGUA VERDE'] AS BAIRRO,
    ARRAY['PRETO', 'BRANCO', 'AZUL', 'VERMELHO', 'VERDE', 'CINZA', 'AMARELO', 'ROSA'] AS COR,
    ARRAY['PT', 'BR', 'AZ', 'VM', 'VD', 'CZ', 'AM', 'RS'] AS SIGLACOR,
    ARRAY['PP', 'P', 'M', 'G', 'GG', 'XG'] AS TAMANHO,
    ARRAY['34', '36', '38', '40', '42', '44'] AS NUMERO,
    ARRAY['BOA SAFRA', 'DONA BELA', 'SOL DE OURO', 'VIDA LEVE', 'CAMPO BOM', 'PURO SABOR', 'LIMPEZA TOTAL',
               'CASA NOVA', 'FIO DE OURO', 'PASSO FIRME', 'ESCRITA FACIL', 'FORÇA MAX', 'MAR AZUL', 'SERRA VERDE',
               'ESTRELA D''ALVA', 'BEM ESTAR', 'TERRA NOSSA', 'ALVORADA', 'NOBRE', 'PRATICO'] AS MARCA;
CREATE TABLE GERADOR.L (LIKE GERADOR.LISTAS);
DO $$
DECLARE
    c RECORD;
BEGIN
    FOR c IN SELECT attname FROM pg_attribute WHERE attrelid = 'gerador.l'::regclass AND attnum > 0 LOOP
        EXECUTE format('ALTER TABLE GERADOR.L ALTER COLUMN %I SET STORAGE PLAIN', c.attname);
    END LOOP;
END $$;
INSERT INTO GERADOR.L SELECT * FROM GERADOR.LISTAS;

-- A table's indexes are dropped before its bulk load and made again after it, by their own
-- definitions saved here (building an index once is quicker than growing it row by row): the
-- plain indexes, and the primary and unique keys that no foreign key refers to.
CREATE UNLOGGED TABLE GERADOR.INDICES (TABELA VARCHAR(60), DEFINICAO TEXT);
CREATE FUNCTION GERADOR.SUSPENDE_INDICES(pTabela VARCHAR) RETURNS VOID
LANGUAGE plpgsql AS $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT C.CONNAME, pg_get_constraintdef(C.OID) AS DEFINICAO
               FROM pg_constraint C
              WHERE C.CONRELID = lower(pTabela)::REGCLASS AND C.CONTYPE IN ('p', 'u')
                AND NOT EXISTS (SELECT 1 FROM pg_constraint F WHERE F.CONTYPE = 'f' AND F.CONINDID = C.CONINDID) LOOP
        INSERT INTO GERADOR.INDICES
        VALUES (pTabela, format('ALTER TABLE %s ADD CONSTRAINT %I %s', pTabela, r.CONNAME, r.DEFINICAO));
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', pTabela, r.CONNAME);
    END LOOP;
    FOR r IN SELECT I.INDEXRELID::REGCLASS::TEXT AS NOME, pg_get_indexdef(I.INDEXRELID) AS DEFINICAO
               FROM pg_index I
              WHERE I.INDRELID = lower(pTabela)::REGCLASS
                AND NOT EXISTS (SELECT 1 FROM pg_constraint C WHERE C.CONINDID = I.INDEXRELID) LOOP
        INSERT INTO GERADOR.INDICES VALUES (pTabela, r.DEFINICAO);
        EXECUTE 'DROP INDEX ' || r.NOME;
    END LOOP;
END $$;
CREATE FUNCTION GERADOR.REFAZ_INDICES() RETURNS VOID
LANGUAGE plpgsql AS $$
DECLARE
    r RECORD;
BEGIN
    FOR r IN SELECT * FROM GERADOR.INDICES LOOP
        EXECUTE r.DEFINICAO;
    END LOOP;
    DELETE FROM GERADOR.INDICES;
END $$;
