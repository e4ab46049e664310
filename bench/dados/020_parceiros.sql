-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- 200,000 partners, codes 1000 .. 200999 (CODCLI right-aligned to 6, above the demo's):
--   1000 .. 5999   5,000 suppliers (F) of branch 001; the first 1,000 also producers (M) with brands
--   6000 .. 6299   300 carriers (T) with vehicles
--   6300 .. 6799   500 producers (M) that do not sell to the chain, with brands
--   6800 .. 7299   500 representatives (R)
--   7300 .. 8299   1,000 sales referrers (I)
--   8300 .. 8799   500 drivers (O), each with a vehicle
--   8800 .. 8999   200 technicians, own (N) and outsourced (X)
--   9000 .. 9009   10 card administrators (C)
--   9010 .. 200999 customers, registered by the 20 branches; one in ten a company
-- Names share their beginnings (first names and company words drawn most from the head of
-- short lists), so "starts with" and "contains" searches find many; documents carry valid
-- check digits; every partner has an address, companies a second one (another CNPJ branch)
-- and contacts; a quarter of the people a spouse. 3 % are deactivated, 2 % prospects.
CREATE UNLOGGED TABLE GERADOR.CIDADES (N INTEGER PRIMARY KEY, NOMCID VARCHAR(60), UF CHAR(2), CODCID VARCHAR(6),
                              CODIBG NUMERIC(7), CEP VARCHAR(5));
INSERT INTO GERADOR.CIDADES
SELECT 0, 'SAO PAULO', 'SP', '     1', 3550308, '01310' UNION ALL
SELECT 1, 'CURITIBA', 'PR', '     2', 4106902, '80020' UNION ALL
SELECT N, CIDADE, UF, CODCID, CODIBG, CEP FROM GERADOR.LOJAS UNION ALL
SELECT 20, 'BELO HORIZONTE', 'MG', NULL, 3106200, '30110' UNION ALL
SELECT 21, 'RIO DE JANEIRO', 'RJ', NULL, 3304557, '20010' UNION ALL
SELECT 22, 'GOIANIA', 'GO', NULL, 5208707, '74010' UNION ALL
SELECT 23, 'SALVADOR', 'BA', NULL, 2927408, '40010';

CREATE UNLOGGED TABLE GERADOR.PARCEIROS AS
SELECT P, FILCLI, GERADOR.COD(1000 + P, 6)::VARCHAR(10) AS CODCLI, TIPO,
       (TIPO IN ('R', 'I', 'O', 'N') OR (TIPO = 'K' AND GERADOR.E(P, 1, 10) > 0)) AS PESSOA,
       CASE WHEN TIPO = 'K' AND GERADOR.E(P, 2, 10) < 8 THEN CIDADE_FILIAL ELSE GERADOR.RANK(P, 3, 24)::INT END AS CIDADE
  FROM (SELECT P,
               CASE WHEN P < 5000 THEN 'F' WHEN P < 5300 THEN 'T' WHEN P < 5800 THEN 'M' WHEN P < 6300 THEN 'R'
                    WHEN P < 7300 THEN 'I' WHEN P < 7800 THEN 'O' WHEN P < 7900 THEN 'N' WHEN P < 8000 THEN 'X'
                    WHEN P < 8010 THEN 'C' ELSE 'K' END AS TIPO,
               CASE WHEN P < 8010 THEN '001' ELSE GERADOR.FILIAL(GERADOR.E(P, 4, 20)) END AS FILCLI,
               GERADOR.E(P, 4, 20)::INT AS CIDADE_FILIAL
          FROM generate_series(0::BIGINT, 199999) P) T;
ALTER TABLE GERADOR.PARCEIROS ADD PRIMARY KEY (P);

INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NOMTRA, NUMDOC, INSEST, FLGTIP, CODSEX, ESTCIV, DATNAS, DATOPE,
                    ATU_EM, ID_DAT, SIGNAT, TELCON, CELCON, CODEXT, PP_FLG, CATEG1, CATEG2, CATEG3, NOMCJG, DOCCJG,
                    NASCJG, CONJUG, DOCCON, SEXCON, SIMPLE, FILEND, NUMEND, E_MCON, PREENT)
SELECT P.FILCLI, P.CODCLI, N.NOMCLI, N.ULTNOM, N.NOMTRA, N.NUMDOC,
       CASE WHEN NOT P.PESSOA THEN lpad((GERADOR.H(P.P, 20) % 1000000000000)::TEXT, 12, '0') END,
       CASE WHEN P.PESSOA THEN 0 ELSE 1 END,
       CASE WHEN P.PESSOA THEN 1 + GERADOR.E(P.P, 21, 2) ELSE 0 END,
       CASE WHEN N.CASADO THEN 2 WHEN P.PESSOA THEN 1 ELSE 0 END,
       CASE WHEN P.PESSOA THEN TIMESTAMP '1950-01-01' + GERADOR.E(P.P, 22, 20000) * INTERVAL '1 day'
            ELSE TIMESTAMP '1970-01-01' + GERADOR.E(P.P, 22, 15000) * INTERVAL '1 day' END,
       N.CADASTRO, N.CADASTRO + INTERVAL '10 hours', N.CADASTRO,
       CASE WHEN GERADOR.E(P.P, 23, 100) < 3 THEN CASE WHEN P.TIPO = 'K' THEN -1 ELSE -2 END ELSE 0 END,
       '11' || lpad((30000000 + GERADOR.E(P.P, 24, 60000000))::TEXT, 8, '0'),
       CASE WHEN P.PESSOA THEN '119' || lpad(GERADOR.E(P.P, 25, 100000000)::TEXT, 8, '0') END,
       CASE WHEN GERADOR.E(P.P, 26, 10) = 0 THEN 'EXT-' || (1000 + P.P) END,
       CASE WHEN P.TIPO = 'K' AND GERADOR.E(P.P, 27, 50) = 0 THEN 'T' ELSE 'F' END,
       CASE WHEN GERADOR.E(P.P, 28, 10) < 3 THEN 1 + GERADOR.E(P.P, 29, 2) END,
       CASE WHEN GERADOR.E(P.P, 30, 10) < 2 THEN 1 + GERADOR.E(P.P, 31, 2) END,
       CASE WHEN GERADOR.E(P.P, 32, 10) < 2 THEN 1 + GERADOR.E(P.P, 33, 2) END,
       N.NOMCJG, N.DOCCJG, CASE WHEN N.CASADO THEN TIMESTAMP '1955-01-01' + GERADOR.E(P.P, 34, 18000) * INTERVAL '1 day' END,
       N.NOMCJG, N.DOCCJG, CASE WHEN N.CASADO THEN 2 - GERADOR.E(P.P, 21, 2) ELSE 0 END,
       CASE WHEN NOT P.PESSOA AND GERADOR.E(P.P, 35, 10) < 3 THEN 'T' ELSE 'F' END,
       P.FILCLI, 1,
       CASE WHEN GERADOR.E(P.P, 36, 3) = 0 THEN translate(lower(replace(N.NOMCLI, ' ', '.')), 'ÁÀÂÃÉÊÍÓÔÕÚÇ''', 'aaaaeeiooouc') || (1000 + P.P) || '@exemplo.com.br' END,
       CASE WHEN P.TIPO = 'F' THEN 5 + GERADOR.E(P.P, 37, 26) END
  FROM GERADOR.PARCEIROS P
 CROSS JOIN GERADOR.L
 CROSS JOIN LATERAL (
       SELECT CASE WHEN P.PESSOA
                   THEN L.NOME[1 + GERADOR.RANK(P.P, 10, cardinality(L.NOME))]
                        || CASE WHEN GERADOR.E(P.P, 11, 10) < 3 THEN ' ' || L.MEIO[1 + GERADOR.E(P.P, 12, cardinality(L.MEIO))] ELSE '' END
                   WHEN P.TIPO = 'T' THEN 'TRANSPORTES ' || L.FANTASIA[1 + GERADOR.RANK(P.P, 13, cardinality(L.FANTASIA))]
                   ELSE L.EMPRESA[1 + GERADOR.RANK(P.P, 14, cardinality(L.EMPRESA))] || ' '
                        || L.FANTASIA[1 + GERADOR.RANK(P.P, 13, cardinality(L.FANTASIA))]
                        || CASE WHEN GERADOR.E(P.P, 15, 3) = 0 THEN ' ' || L.SOBRENOME[1 + GERADOR.E(P.P, 16, cardinality(L.SOBRENOME))] ELSE '' END
              END AS NOMCLI,
              CASE WHEN P.PESSOA
                   THEN L.SOBRENOME[1 + GERADOR.RANK(P.P, 17, cardinality(L.SOBRENOME))]
                        || CASE WHEN GERADOR.E(P.P, 18, 10) < 6 THEN ' ' || L.SOBRENOME[1 + GERADOR.E(P.P, 19, cardinality(L.SOBRENOME))] ELSE '' END
                   ELSE L.SUFIXO[1 + GERADOR.RANK(P.P, 38, cardinality(L.SUFIXO))]
              END AS ULTNOM,
              CASE WHEN NOT P.PESSOA THEN L.FANTASIA[1 + GERADOR.RANK(P.P, 13, cardinality(L.FANTASIA))]
                   WHEN GERADOR.E(P.P, 39, 5) = 0 THEN L.NOME[1 + GERADOR.E(P.P, 40, cardinality(L.NOME))]
              END AS NOMTRA,
              CASE WHEN P.PESSOA THEN GERADOR.CPF((12345 + P.P * 7919) % 1000000000)
                   ELSE GERADOR.CNPJ(((10000000 + P.P * 7919) % 100000000) * 10000 + 1) END AS NUMDOC,
              P.PESSOA AND GERADOR.E(P.P, 41, 4) = 0 AS CASADO,
              CASE WHEN P.PESSOA AND GERADOR.E(P.P, 41, 4) = 0
                   THEN L.NOME[1 + GERADOR.E(P.P, 42, cardinality(L.NOME))] || ' '
                        || L.SOBRENOME[1 + GERADOR.RANK(P.P, 17, cardinality(L.SOBRENOME))] END AS NOMCJG,
              CASE WHEN P.PESSOA AND GERADOR.E(P.P, 41, 4) = 0
                   THEN GERADOR.CPF((54321 + P.P * 104729) % 1000000000) END AS DOCCJG,
              -- Suppliers and the other roles were registered before the period; customers
              -- all along it.
              CASE WHEN P.TIPO = 'K' THEN GERADOR.INICIO() + GERADOR.E(P.P, 43, GERADOR.DIAS())
                   ELSE GERADOR.INICIO() - 30 - GERADOR.E(P.P, 43, 2000) END::TIMESTAMP AS CADASTRO) N;

-- Addresses: one for everyone (the partner's document, residence or head office); a second
-- for companies, under the CNPJ branch 0002.
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, NUMFON, NUMCEL, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO,
                    CODCID, NOMCID, SIGEST, CODCEP, CODIBG, CODPAI, INSEST, E_MAIL, CODDDD, SIGNAT)
SELECT P.FILCLI, P.CODCLI, P.FILCLI, E.NUMEND,
       CASE WHEN E.NUMEND = 1 THEN CLI.NUMDOC ELSE GERADOR.CNPJ(substr(CLI.NUMDOC, 1, 8)::BIGINT * 10000 + 2) END,
       CLI.TELCON, CLI.CELCON, CASE WHEN E.NUMEND = 2 THEN 4 WHEN P.PESSOA THEN 1 ELSE 2 END,
       L.RUA[1 + GERADOR.E(P.P * 2 + E.NUMEND, 50, cardinality(L.RUA))], (1 + GERADOR.E(P.P * 2 + E.NUMEND, 51, 3000))::TEXT,
       CASE WHEN GERADOR.E(P.P * 2 + E.NUMEND, 52, 5) = 0 THEN 'APTO ' || (11 + GERADOR.E(P.P, 53, 150)) END,
       L.BAIRRO[1 + GERADOR.RANK(P.P * 2 + E.NUMEND, 54, cardinality(L.BAIRRO))],
       C.CODCID, C.NOMCID, C.UF, C.CEP, C.CODIBG, '1058', CASE WHEN NOT P.PESSOA THEN CLI.INSEST END, CLI.E_MCON,
       '11', 0
  FROM GERADOR.PARCEIROS P
  JOIN ZV_CLI CLI ON CLI.FILCLI = P.FILCLI AND CLI.CODCLI = P.CODCLI
  JOIN GERADOR.CIDADES C ON C.N = P.CIDADE
 CROSS JOIN GERADOR.L
 CROSS JOIN LATERAL (SELECT 1 AS NUMEND UNION ALL SELECT 2 WHERE NOT P.PESSOA) E;

-- Roles.
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR)
SELECT FILCLI, CODCLI, CASE TIPO WHEN 'X' THEN CASE WHEN P % 2 = 0 THEN 'N' ELSE 'X' END ELSE TIPO END
  FROM GERADOR.PARCEIROS WHERE TIPO <> 'K'
UNION ALL
SELECT FILCLI, CODCLI, 'M' FROM GERADOR.PARCEIROS WHERE P < 1000;

-- Contacts of the companies (one or two) and their brands (producers, one to three).
INSERT INTO ZV_CON (FILCLI, CODCLI, SEQCON, CONTAT, TELCON, CELCON, NOMTRA, E_MAIL, SEXCON, PODCOB)
SELECT P.FILCLI, P.CODCLI, S.SEQCON,
       L.NOME[1 + GERADOR.RANK(P.P * 3 + S.SEQCON, 60, cardinality(L.NOME))] || ' '
       || L.SOBRENOME[1 + GERADOR.RANK(P.P * 3 + S.SEQCON, 61, cardinality(L.SOBRENOME))],
       '11' || lpad((30000000 + GERADOR.E(P.P * 3 + S.SEQCON, 62, 60000000))::TEXT, 8, '0'),
       '119' || lpad(GERADOR.E(P.P * 3 + S.SEQCON, 63, 100000000)::TEXT, 8, '0'),
       CASE WHEN S.SEQCON = 1 THEN CASE WHEN P.TIPO IN ('F', 'T', 'M') THEN 'COMPRAS' ELSE 'FINANCEIRO' END END,
       CASE WHEN GERADOR.E(P.P, 64, 2) = 0 THEN 'contato' || S.SEQCON || '.' || (1000 + P.P) || '@exemplo.com.br' END,
       1 + GERADOR.E(P.P * 3 + S.SEQCON, 65, 2), CASE WHEN S.SEQCON = 2 THEN 'T' ELSE 'F' END
  FROM GERADOR.PARCEIROS P
 CROSS JOIN GERADOR.L
 CROSS JOIN LATERAL (SELECT 1 AS SEQCON UNION ALL SELECT 2 WHERE GERADOR.E(P.P, 66, 2) = 0) S
 WHERE NOT P.PESSOA;

INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR)
SELECT P.FILCLI, P.CODCLI, I.ITEMAR,
       L.MARCA[1 + GERADOR.E(P.P * 3 + I.ITEMAR, 70, cardinality(L.MARCA))] || ' '
       || L.FANTASIA[1 + GERADOR.E(P.P * 3 + I.ITEMAR, 71, cardinality(L.FANTASIA))], 'M'
  FROM GERADOR.PARCEIROS P
 CROSS JOIN GERADOR.L
 CROSS JOIN LATERAL generate_series(1, 1 + GERADOR.E(P.P, 72, 3)::INT) I (ITEMAR)
 WHERE P.P < 1000 OR P.TIPO = 'M';

-- Vehicles: two to five per carrier, one per driver; plates in the Mercosul pattern.
INSERT INTO ZV_VEI (FILCLI, CODCLI, PLACAS, CODTIP, CODCOR, MODVEI, MARVEI, ANOVEI, TRAFEG, NACION, VEIATI)
SELECT P.FILCLI, P.CODCLI,
       chr((65 + (V.K / 17576) % 26)::INT) || chr((65 + (V.K / 676) % 26)::INT) || chr((65 + (V.K / 26) % 26)::INT)
       || (V.K % 10)::TEXT || chr((65 + V.K % 26)::INT) || lpad(((V.K * 7) % 100)::TEXT, 2, '0'),
       1, 1, (ARRAY['CARGO 816', 'ACCELO', 'DAILY', 'DELIVERY', 'ATEGO', 'CONSTELLATION'])[1 + GERADOR.E(V.K, 80, 6)],
       (ARRAY['FORD', 'MERCEDES', 'IVECO', 'VOLKSWAGEN', 'MERCEDES', 'VOLKSWAGEN'])[1 + GERADOR.E(V.K, 80, 6)],
       2005 + GERADOR.E(V.K, 81, 20), CASE WHEN GERADOR.E(V.K, 82, 4) = 0 THEN 'T' ELSE 'F' END, 'T', 'T'
  FROM GERADOR.PARCEIROS P
 CROSS JOIN LATERAL (SELECT P.P * 8 + I AS K
                       FROM generate_series(1, CASE WHEN P.TIPO = 'T' THEN 2 + GERADOR.E(P.P, 83, 4)::INT ELSE 1 END) I) V
 WHERE P.TIPO IN ('T', 'O');
