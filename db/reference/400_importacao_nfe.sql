-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- Every state with its IBGE code.
INSERT INTO TD_EST (ESTADO, NOMEST, ESTATI, PERREP) VALUES
    ('RO', 'Rondônia', 'T', 0), ('AC', 'Acre', 'T', 0), ('AM', 'Amazonas', 'T', 0),
    ('RR', 'Roraima', 'T', 0), ('PA', 'Pará', 'T', 0), ('AP', 'Amapá', 'T', 0),
    ('TO', 'Tocantins', 'T', 0), ('MA', 'Maranhão', 'T', 0), ('PI', 'Piauí', 'T', 0),
    ('CE', 'Ceará', 'T', 0), ('RN', 'Rio Grande do Norte', 'T', 0), ('PB', 'Paraíba', 'T', 0),
    ('PE', 'Pernambuco', 'T', 0), ('AL', 'Alagoas', 'T', 0), ('SE', 'Sergipe', 'T', 0),
    ('BA', 'Bahia', 'T', 0), ('MG', 'Minas Gerais', 'T', 0), ('ES', 'Espírito Santo', 'T', 0),
    ('RJ', 'Rio de Janeiro', 'T', 0), ('SP', 'São Paulo', 'T', 0), ('PR', 'Paraná', 'T', 0),
    ('SC', 'Santa Catarina', 'T', 0), ('RS', 'Rio Grande do Sul', 'T', 0), ('MS', 'Mato Grosso do Sul', 'T', 0),
    ('MT', 'Mato Grosso', 'T', 0), ('GO', 'Goiás', 'T', 0), ('DF', 'Distrito Federal', 'T', 0)
ON CONFLICT DO NOTHING;
UPDATE TD_EST SET ESTIBG = c.ESTIBG
  FROM (VALUES ('RO', 11), ('AC', 12), ('AM', 13), ('RR', 14), ('PA', 15), ('AP', 16), ('TO', 17),
               ('MA', 21), ('PI', 22), ('CE', 23), ('RN', 24), ('PB', 25), ('PE', 26), ('AL', 27),
               ('SE', 28), ('BA', 29), ('MG', 31), ('ES', 32), ('RJ', 33), ('SP', 35), ('PR', 41),
               ('SC', 42), ('RS', 43), ('MS', 50), ('MT', 51), ('GO', 52), ('DF', 53)) AS c (ESTADO, ESTIBG)
 WHERE TD_EST.ESTADO = c.ESTADO AND TD_EST.ESTIBG IS NULL;
