-- Collection agreements ("Convênios para Cobrança Escritural") and what the bank-collection
-- component reads to set an account up: the agreement's codes, slip and remittance layouts and
-- remittance sequence; the account's agency name, next our-number and slip image folder; the
-- branch's street number; and the view of one row per account, portfolio and branch.
SET client_encoding = 'UTF8';

ALTER TABLE ZV_CTBXCCB ADD COLUMN IF NOT EXISTS CODCED VARCHAR(20),
                       ADD COLUMN IF NOT EXISTS CODTRA VARCHAR(20),
                       ADD COLUMN IF NOT EXISTS CODMOD VARCHAR(20),
                       ADD COLUMN IF NOT EXISTS CODGER VARCHAR(20),
                       ADD COLUMN IF NOT EXISTS RECSAC VARCHAR(4000),
                       ADD COLUMN IF NOT EXISTS LAYPAD NUMERIC(4),
                       ADD COLUMN IF NOT EXISTS LAYBOL VARCHAR(10),
                       ADD COLUMN IF NOT EXISTS LAYREM NUMERIC(4),
                       ADD COLUMN IF NOT EXISTS ATU_EM TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0),
                       ADD COLUMN IF NOT EXISTS DATINC TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0);

-- The account's agency name (the agreement window lists accounts by it), the next our-number
-- of its slips and the folder of its slip images (logo and bar-code pictures).
ALTER TABLE ZV_CTB ADD COLUMN IF NOT EXISTS NOMAGE VARCHAR(60),
                   ADD COLUMN IF NOT EXISTS PRXTIT VARCHAR(20),
                   ADD COLUMN IF NOT EXISTS LOGBOL VARCHAR(200);

ALTER TABLE TD_FIL ADD COLUMN IF NOT EXISTS NUMERO VARCHAR(10);

-- One row per agreement (bank account, portfolio and branch) with the account, agreement and
-- branch data the bank-collection component is set up from (the branch's name and CNPJ are the
-- beneficiary's).
CREATE OR REPLACE VIEW TV_IXT_CB01 AS
SELECT CNV.CODFIL, CNV.SEQUEN AS SEQCNV, CNV.CODBCO, CNV.NUMAGE, CTB.DIGAGE, CNV.CTACRR, CTB.DIGCRR,
       CNV.CODCCB, CNV.CODCNV AS CONVENIO, CNV.CODCED, CNV.CODTRA, CNV.CODMOD, CNV.CODGER,
       CTB.PRXTIT, CNV.SEQREM, CTB.LOGBOL AS LOGOBOLETO, CNV.LAYPAD, CNV.LAYBOL, CNV.LAYREM, CNV.RECSAC,
       CRB.APECRB, CCB.CARBCO,
       FIL.ENDERE AS FILENDERE, FIL.NUMERO AS FILNUMERO, FIL.BAIRRO AS FILBAIRRO, MUN.NOMCID AS FILNOMCID,
       FIL.UFLOJA AS FILUFLOJA, FIL.CODCEP AS FILCODCEP, FIL.RAZSOC, FIL.CGCFIL
  FROM ZV_CTBXCCB CNV
 INNER JOIN ZV_CTB CTB ON CTB.CODBCO = CNV.CODBCO AND CTB.NUMAGE = CNV.NUMAGE AND CTB.CTACRR = CNV.CTACRR
 INNER JOIN TD_FIL FIL ON FIL.CODFIL = CNV.CODFIL
  LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = CNV.CODBCO AND CCB.CODCCB = CNV.CODCCB
  LEFT JOIN ZV_CRB CRB ON CRB.CODTAB = CCB.CODCRB
  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = FIL.CODCID;
