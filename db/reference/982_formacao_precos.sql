-- The price formation by cost (with the wholesale price tables) is installed.
INSERT INTO ZV_FUN (NOMFUN) VALUES ('ST_FPV2') ON CONFLICT DO NOTHING;
