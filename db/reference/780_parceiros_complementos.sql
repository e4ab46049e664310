-- Fidelity levels: percentage and picture file of each level (the pictures live in the
-- folder ZV_CFG.PATH_ARQUIVOS of each installation).
SET client_encoding = 'UTF8';
UPDATE TD_FID SET PERFID = 2, IMGFID = 'fidelidade_bronze.bmp' WHERE CODTAB = 1;
UPDATE TD_FID SET PERFID = 5, IMGFID = 'fidelidade_prata.bmp' WHERE CODTAB = 2;
UPDATE TD_FID SET PERFID = 10, IMGFID = 'fidelidade_ouro.bmp' WHERE CODTAB = 3;
