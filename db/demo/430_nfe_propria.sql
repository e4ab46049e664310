-- Sales numbered by the program continue after the demo sales.
SELECT setval('SQVEN', GREATEST((SELECT COALESCE(MAX(CAST(btrim(SEQUEN) AS BIGINT)), 0) FROM ZV_VEN
                                  WHERE btrim(SEQUEN) ~ '^[0-9]+$'), 1000));
