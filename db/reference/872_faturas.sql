-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- The purpose a new supplier invoice takes.
INSERT INTO TD_FPS (CODFPS, DESFPS) VALUES ('07', 'Fatura de Compras')
ON CONFLICT DO NOTHING;
