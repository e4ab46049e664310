-- Demo users. Every one has the password Tarvix25 and is also a database login of the same
-- name, whose database rights the permission script gives from its permissions (next file).
--   GERENTE   every permission                     (external code 0000000001)
--   CAIXA     a few permissions (40 and 241, the access to this program), the rest through the
--             role "Caixas" (external code 0000000042)
--   INATIVO   deactivated (negative SIGNAT): refused
--   EXPIRADO  password expired: must change it at login
--   LEGADO    password kept only in the older digest pair (SENHA1/SENHA2)
-- Passwords expire after 90 days.
UPDATE ZV_CFG SET EXPIRAR_SENHA = 90;

DO $$
DECLARE
    vNome TEXT;
BEGIN
    FOREACH vNome IN ARRAY ARRAY['GERENTE', 'CAIXA', 'INATIVO', 'EXPIRADO', 'LEGADO'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = vNome) THEN
            EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', vNome, 'Tarvix25');
        ELSE
            EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', vNome, 'Tarvix25');
        END IF;
        EXECUTE format('ALTER ROLE %I SET search_path = zelvar, oracle, pg_catalog, public', vNome);
        -- A cluster loaded by an older demo had one group with every right: no longer.
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tarvix_usuarios') THEN
            EXECUTE format('REVOKE tarvix_usuarios FROM %I', vNome);
        END IF;
    END LOOP;
END
$$;

INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, CODEXT, PERMIS, SIGNAT, CSENHA, SENHA1, SENHA2, VALSEN)
VALUES
  ('001', '  1', 'GERENTE',  'Gerente da Loja',       '0000000001', repeat('S', 1000), 0,
   upper(md5('Tarvix25')), NULL, NULL, TIMESTAMP '2099-12-31 00:00:00'),
  ('001', '  2', 'CAIXA',    'Operador de Caixa',     '0000000042',
   overlay(overlay(repeat('N', 1000) PLACING 'S' FROM 40 FOR 1) PLACING 'S' FROM 241 FOR 1), 0,
   upper(md5('Tarvix25')), NULL, NULL, TIMESTAMP '2099-12-31 00:00:00'),
  ('001', '  3', 'INATIVO',  'Usuário Desativado',    '0000000003', repeat('S', 1000), -1,
   upper(md5('Tarvix25')), NULL, NULL, TIMESTAMP '2099-12-31 00:00:00'),
  ('001', '  4', 'EXPIRADO', 'Usuário Senha Vencida', '0000000004', repeat('S', 1000), 0,
   upper(md5('Tarvix25')), NULL, NULL, TIMESTAMP '2020-01-01 00:00:00'),
  ('001', '  5', 'LEGADO',   'Usuário Senha Antiga',  '0000000005', repeat('S', 1000), 0,
   NULL, '2088405568', '9156320030', TIMESTAMP '2099-12-31 00:00:00');

-- The role of the cashiers: partner register (1) and the BI browser (400).
INSERT INTO ZV_PAP (CODFIL, SEQUEN, DESPAP, PERMIS)
VALUES ('001', 900, 'Caixas', overlay(overlay(repeat('N', 1000) PLACING 'S' FROM 1 FOR 1) PLACING 'S' FROM 400 FOR 1));
INSERT INTO ZV_PAPXUSU (FILPAP, SEQPAP, FILUSU, CODUSU) VALUES ('001', 900, '001', '  2');
