-- New inventory counts made from a product selection (the product-action window's mode 1).
--
-- TV_SLE: one row per stock balance row (ZV_SAL), with the columns its earlier readers use
-- (CODFIL, the grade item, TAMORI, CODMUL, QTDEST, RESERV, SALREA) and the product's
-- producer, department, classes and active sign, by which the audit sample picks balance
-- rows; SEQUEN identifies the balance row (the database gives it on insert). Made here, so
-- the stand-in of routines/110 (made only when the view is absent) is not.
CREATE OR REPLACE VIEW TV_SLE AS
SELECT SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODTAM AS TAMORI, SAL.CODMUL,
       SAL.QTDEST, SAL.RESERV, COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0) AS SALREA,
       SAL.SEQUEN, PRO.FILMAR, PRO.CODMAR, PRO.DEPART, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3, PRO.CLASS4, PRO.SIGNAT
  FROM ZV_SAL SAL
  LEFT OUTER JOIN ZV_PRO PRO ON PRO.FILMAT = SAL.FILMAT AND PRO.CODMAT = SAL.CODMAT;

