-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- What the note maintenance calls and relies on: the kind of a sale, the quantities of a sold
-- item, its CFOP and linked notes, a character conditional, the operation and service views,
-- the keys of ZV_VDD and the change logs of sales and received cheques.

-- ---------------------------------------------------------------- sales and their items
-- The kind of a sale by the signs of its live items (SITMOV <> 'C'): '+' goods out (no
-- returned quantity), '-' goods in (only returned quantities), '*' an exchange (both).
-- A sale without items counts as goods out.
CREATE OR REPLACE FUNCTION TipoVenda(pCodFil VARCHAR, pSequen VARCHAR) RETURNS VARCHAR AS $$
    SELECT CASE WHEN COALESCE(SUM(CASE WHEN IVE.QTDMOV < 0 THEN 1 ELSE 0 END), 0) = 0 THEN '+'
                WHEN COALESCE(SUM(CASE WHEN IVE.QTDMOV > 0 THEN 1 ELSE 0 END), 0) = 0 THEN '-'
                ELSE '*' END::VARCHAR
      FROM ZV_IVE IVE
     WHERE IVE.CODFIL = pCodFil AND IVE.SEQUEN = pSequen AND COALESCE(IVE.SITMOV, ' ') <> 'C'
$$ LANGUAGE sql STABLE;

-- A quantity in the size's unit: times the conversion factor of the package subdivision of
-- the size (ZV_SUB.FATCON of the item CODITE = CODTAM); 1 when the size has none.
CREATE OR REPLACE FUNCTION QTDCONVERTIDA(pCodTam NUMERIC, pQtdMov NUMERIC) RETURNS NUMERIC AS $$
    SELECT pQtdMov * COALESCE((SELECT MIN(SUB.FATCON) FROM ZV_SUB SUB
                                WHERE SUB.CODITE = CAST(pCodTam AS VARCHAR(10)) AND SUB.FATCON <> 0), 1)
$$ LANGUAGE sql STABLE;

-- The quantity of a sold item still to be delivered: its pending quantity (QTDPEN, kept by the
-- future-delivery confirmation), never below 0 nor above the quantity sold. 0 for a returned
-- quantity and for an item that does not exist.
CREATE OR REPLACE FUNCTION QTDPENDENTE(pCodFil VARCHAR, pSequen VARCHAR, pNumIte NUMERIC, pQtdMov NUMERIC)
RETURNS NUMERIC AS $$
    SELECT CASE WHEN COALESCE(pQtdMov, 0) <= 0 THEN 0
                ELSE LEAST(GREATEST(COALESCE((SELECT IVE.QTDPEN FROM ZV_IVE IVE
                                               WHERE IVE.CODFIL = pCodFil AND IVE.SEQUEN = pSequen
                                                 AND IVE.NUMITE = pNumIte), 0), 0), pQtdMov) END
$$ LANGUAGE sql STABLE;

-- The quantity of a sold item already delivered: what was sold less what is still to be
-- delivered in the future (QTDFUT) and what is pending (QTDPENDENTE); never below 0.
CREATE OR REPLACE FUNCTION QTDENTREGUE(pCodFil VARCHAR, pSequen VARCHAR, pNumIte NUMERIC) RETURNS NUMERIC AS $$
    SELECT CASE WHEN IVE.QTDMOV <= 0 THEN 0
                ELSE GREATEST(IVE.QTDMOV - COALESCE(IVE.QTDFUT, 0)
                              - QTDPENDENTE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV), 0) END
      FROM ZV_IVE IVE
     WHERE IVE.CODFIL = pCodFil AND IVE.SEQUEN = pSequen AND IVE.NUMITE = pNumIte
$$ LANGUAGE sql STABLE;

-- The quantity of a sold item returned since: the returned quantities (QTDMOV < 0) of the
-- live items of any sale that name it as their origin (FILORI, NUMORI, ITEORI), as a positive
-- number.
CREATE OR REPLACE FUNCTION QTDDEVOLVIDA(pCodFil VARCHAR, pSequen VARCHAR, pNumIte NUMERIC) RETURNS NUMERIC AS $$
    SELECT COALESCE(-SUM(DEV.QTDMOV), 0)
      FROM ZV_IVE DEV
     WHERE DEV.FILORI = pCodFil AND DEV.NUMORI = pSequen AND DEV.ITEORI = pNumIte
       AND DEV.QTDMOV < 0 AND COALESCE(DEV.SITMOV, ' ') <> 'C'
$$ LANGUAGE sql STABLE;

-- The CFOP of a sold item from its nature: NATDEN for a customer in the store's state
-- (UFLOJA 'T'), NATFOR otherwise; an item with ICMS charged by substitution (ICMTIP '3') sold
-- under a x102 nature takes x405 inside the state and x403 outside.
CREATE OR REPLACE FUNCTION NaturezaVenda(pUfLoja VARCHAR, pIcmTip VARCHAR, pNatDen VARCHAR, pNatFor VARCHAR,
                                         pSubstt NUMERIC) RETURNS VARCHAR AS $$
DECLARE
    vNatureza VARCHAR := TRIM(CASE WHEN pUfLoja = 'T' THEN pNatDen ELSE pNatFor END);
BEGIN
    IF vNatureza IS NULL OR vNatureza = '' THEN
        RETURN NULL;
    END IF;
    IF TRIM(pIcmTip) = '3' AND length(vNatureza) = 4 AND substr(vNatureza, 2) = '102' THEN
        RETURN substr(vNatureza, 1, 1) || CASE WHEN pUfLoja = 'T' THEN '405' ELSE '403' END;
    END IF;
    RETURN vNatureza;
END $$ LANGUAGE plpgsql IMMUTABLE;

-- The notes linked to a sold item: every other sale with a live item that names it as its
-- origin (returns, deliveries), as "branch-ECF/series number", in the order they were made,
-- joined by ", "; NULL when none.
CREATE OR REPLACE FUNCTION NotasVinculadas(pCodFil VARCHAR, pSequen VARCHAR, pNumIte NUMERIC) RETURNS VARCHAR AS $$
    SELECT CAST(string_agg(VEN.CODFIL || '-' || COALESCE(VEN.NUMECF, '') || '/' || COALESCE(TRIM(VEN.CODSER), '')
                           || ' ' || COALESCE(TRIM(VEN.NUMNOT), ''), ', ' ORDER BY VEN.DATHOR, VEN.SEQUEN)
                AS VARCHAR(400))
      FROM (SELECT DISTINCT LIG.CODFIL, LIG.SEQUEN
              FROM ZV_IVE LIG
             WHERE LIG.FILORI = pCodFil AND LIG.NUMORI = pSequen AND LIG.ITEORI = pNumIte
               AND COALESCE(LIG.SITMOV, ' ') <> 'C'
               AND NOT (LIG.CODFIL = pCodFil AND LIG.SEQUEN = pSequen)) LIG
      JOIN ZV_VEN VEN ON VEN.CODFIL = LIG.CODFIL AND VEN.SEQUEN = LIG.SEQUEN
$$ LANGUAGE sql STABLE;

-- A character conditional: pIgual when pValor equals pTeste, otherwise pDiferente (also when
-- the value is NULL).
CREATE OR REPLACE FUNCTION IIF_CHAR_CHAR(pValor VARCHAR, pTeste VARCHAR, pIgual VARCHAR, pDiferente VARCHAR)
RETURNS VARCHAR AS $$
    SELECT CASE WHEN pValor = pTeste THEN pIgual ELSE pDiferente END
$$ LANGUAGE sql IMMUTABLE;

-- ---------------------------------------------------------------- point-of-sale operations
-- Point-of-sale operations (made with the POS transactions in schema/970): the kind (ZV_DOM 'OPE'/'TIPOPE'), the document as the point of
-- sale wrote it (rich text), the customer and the received cheque the operation took.
ALTER TABLE ZV_OPE ADD COLUMN IF NOT EXISTS TIPOPE VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS DOCUME TEXT,
                   ADD COLUMN IF NOT EXISTS FILCLI VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODCLI VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS FILCHR VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQCHR VARCHAR(10);
CREATE INDEX IF NOT EXISTS IX_ZV_OPE_CHR ON ZV_OPE (FILCHR, SEQCHR);
-- The entry on a financial account (ZV_FIN) and the card an operation made or reversed.
ALTER TABLE ZV_OPE ADD COLUMN IF NOT EXISTS FILFIN VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS SEQFIN VARCHAR(10),
                   ADD COLUMN IF NOT EXISTS CARTAO VARCHAR(20);
-- The operator, the cash code, the card kind ('C' credit, 'D' debit) and the other and
-- exchange amounts of an operation.
ALTER TABLE ZV_OPE ADD COLUMN IF NOT EXISTS FILUSU VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS CODUSU VARCHAR(6),
                   ADD COLUMN IF NOT EXISTS CODCAI NUMERIC(6),
                   ADD COLUMN IF NOT EXISTS TIPCAR CHAR(1),
                   ADD COLUMN IF NOT EXISTS OUTROS NUMERIC(14,2),
                   ADD COLUMN IF NOT EXISTS CAMBIO NUMERIC(14,2);

-- ---------------------------------------------------------------- views
-- Point-of-sale operations as the windows list them: one row per operation of a transaction,
-- with the coupon of the transaction, the kind described (ZV_DOM 'OPE'/'TIPOPE'; CODOPE its code), the
-- document as written (rich text) and the customer's name; the instalment it settled and the
-- cheque it took; the account entry, the card and the current-account entry it made.
CREATE OR REPLACE VIEW TV_OPE AS
SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, LID.CUPFIS, OPE.NUMOPE AS NUMITE, OPE.VLROPE,
       COALESCE(OPE.DATOPE, LID.DATHOR) AS DATOPE,
       CAST(COALESCE(DescricaoDominio('OPE', 'TIPOPE', OPE.TIPOPE), OPE.TIPOPE) AS VARCHAR(60)) AS TIPOPE,
       OPE.DOCUME,
       CAST(CASE WHEN CLI.FILCLI IS NULL THEN NULL
                 ELSE TRIM(COALESCE(CLI.NOMCLI, '') || ' ' || COALESCE(CLI.ULTNOM, '')) END AS VARCHAR(121)) AS CLIENTE,
       OPE.FILCLI, OPE.CODCLI, OPE.FILREC, OPE.SEQREC, OPE.NUMPAR, OPE.SUBPAR, OPE.FILCHR, OPE.SEQCHR,
       OPE.FILFIN, OPE.SEQFIN, OPE.CARTAO, OPE.FILCCC, OPE.SEQCCC,
       CAST(CASE WHEN OPE.VLROPE < 0 THEN -OPE.VLROPE ELSE 0 END AS NUMERIC(14,2)) AS VLRDEB,
       CAST(CASE WHEN OPE.VLROPE > 0 THEN OPE.VLROPE ELSE 0 END AS NUMERIC(14,2)) AS VLRCRE,
       OPE.FILUSU, OPE.CODUSU, OPE.CODCAI, OPE.TIPCAR, OPE.OUTROS, OPE.CAMBIO,
       OPE.TIPOPE AS CODOPE
  FROM ZV_OPE OPE
  LEFT OUTER JOIN ZV_LID LID ON LID.CODFIL = OPE.CODFIL AND LID.NUMECF = OPE.NUMECF AND LID.TRN_ID = OPE.TRN_ID
  LEFT OUTER JOIN ZV_CLI CLI ON CLI.FILCLI = OPE.FILCLI AND CLI.CODCLI = OPE.CODCLI;

-- Additional services sold with a sale item: every column of the service sold, the sale it
-- belongs to (VEN_CODFIL, VEN_SEQUEN) and the service's description.
CREATE OR REPLACE VIEW TV_SAV AS
SELECT SAV.*, SAV.FILVEN AS VEN_CODFIL, SAV.SEQVEN AS VEN_SEQUEN, DSAD.DESSAD
  FROM ZV_SAV SAV
  LEFT OUTER JOIN TD_SAD DSAD ON DSAD.CODTAB = SAV.CODSAD;

-- ---------------------------------------------------------------- sellers of a sale
-- A row inserted without SEQUEN takes the next of SQVDD; without TIPVDD it is 'O'.
CREATE OR REPLACE FUNCTION TG_ZV_VDD_PADRAO() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.TIPVDD IS NULL OR TRIM(NEW.TIPVDD) = '' THEN
        NEW.TIPVDD := 'O';
    END IF;
    IF NEW.DATINC IS NULL THEN
        NEW.DATINC := LOCALTIMESTAMP(0);
    END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
DROP TRIGGER IF EXISTS TG_ZV_VDD_SEQUEN ON ZV_VDD;
CREATE TRIGGER TG_ZV_VDD_SEQUEN BEFORE INSERT ON ZV_VDD FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQVDD');
DROP TRIGGER IF EXISTS TG_ZV_VDD_PADRAO ON ZV_VDD;
CREATE TRIGGER TG_ZV_VDD_PADRAO BEFORE INSERT ON ZV_VDD FOR EACH ROW EXECUTE FUNCTION TG_ZV_VDD_PADRAO();

-- ---------------------------------------------------------------- change logs
-- One line of a change log: "Caption: before -> after" (an empty value shown as "(vazio)"),
-- ended by CR LF; empty when the value did not change.
CREATE OR REPLACE FUNCTION ZV_LINHA_ALTERACAO(pRotulo TEXT, pAntes TEXT, pDepois TEXT) RETURNS TEXT AS $$
    SELECT CASE WHEN pAntes IS NOT DISTINCT FROM pDepois THEN ''
                ELSE pRotulo || ': ' || COALESCE(NULLIF(TRIM(pAntes), ''), '(vazio)') || ' -> '
                     || COALESCE(NULLIF(TRIM(pDepois), ''), '(vazio)') || E'\r\n' END
$$ LANGUAGE sql IMMUTABLE;

-- Sales: one TL_VEN line per update that changed what a person may correct on a note or its
-- situation, naming each change in words; a note's texts (observations) are named, not copied.
CREATE OR REPLACE FUNCTION TG_ZV_VEN_LOG() RETURNS TRIGGER AS $$
DECLARE
    vMsg TEXT;
BEGIN
    vMsg := ZV_LINHA_ALTERACAO('Cliente', OLD.FILCLI || '/' || TRIM(OLD.CODCLI), NEW.FILCLI || '/' || TRIM(NEW.CODCLI))
         || ZV_LINHA_ALTERACAO('Endereço de entrega', OLD.FILENT || '/' || OLD.ENDENT, NEW.FILENT || '/' || NEW.ENDENT)
         || ZV_LINHA_ALTERACAO('Endereço de cobrança', OLD.FILCOB || '/' || OLD.ENDCOB, NEW.FILCOB || '/' || NEW.ENDCOB)
         || ZV_LINHA_ALTERACAO('Endereço de faturamento', OLD.FILFAT || '/' || OLD.ENDFAT, NEW.FILFAT || '/' || NEW.ENDFAT)
         || ZV_LINHA_ALTERACAO('Vendedor', OLD.FILVEN || '/' || TRIM(OLD.CODVEN), NEW.FILVEN || '/' || TRIM(NEW.CODVEN))
         || ZV_LINHA_ALTERACAO('Vendedor principal', OLD.FILVDP || '/' || TRIM(OLD.CODVDP),
                               NEW.FILVDP || '/' || TRIM(NEW.CODVDP))
         || ZV_LINHA_ALTERACAO('Indicador', OLD.FILGUI || '/' || TRIM(OLD.CODGUI), NEW.FILGUI || '/' || TRIM(NEW.CODGUI))
         || ZV_LINHA_ALTERACAO('Comissão do indicador', to_char(OLD.CMSIND, 'FM999999999990.00'),
                               to_char(NEW.CMSIND, 'FM999999999990.00'))
         || ZV_LINHA_ALTERACAO('Unidade de negócios', OLD.CODCTR::TEXT, NEW.CODCTR::TEXT)
         || ZV_LINHA_ALTERACAO('Disponível para impressão', OLD.IMPRIM, NEW.IMPRIM)
         || ZV_LINHA_ALTERACAO('Documento do consumidor', OLD.DOCNFP, NEW.DOCNFP)
         || ZV_LINHA_ALTERACAO('Chave de acesso', OLD.CHAVEA, NEW.CHAVEA)
         || ZV_LINHA_ALTERACAO('Protocolo de autorização', OLD.PROAUT, NEW.PROAUT)
         || ZV_LINHA_ALTERACAO('Data da autorização', to_char(OLD.DATAUT, 'DD/MM/YYYY HH24:MI:SS'),
                               to_char(NEW.DATAUT, 'DD/MM/YYYY HH24:MI:SS'))
         || ZV_LINHA_ALTERACAO('Protocolo de cancelamento', OLD.PROCAN, NEW.PROCAN)
         || ZV_LINHA_ALTERACAO('Data do cancelamento', to_char(OLD.DATCAN, 'DD/MM/YYYY HH24:MI:SS'),
                               to_char(NEW.DATCAN, 'DD/MM/YYYY HH24:MI:SS'))
         || ZV_LINHA_ALTERACAO('Número da NFS-e', OLD.NUMNFS, NEW.NUMNFS)
         || ZV_LINHA_ALTERACAO('Chave do cancelamento SAT', OLD.CHVCAN, NEW.CHVCAN)
         || ZV_LINHA_ALTERACAO('CF-e de cancelamento SAT', OLD.SATCAN::TEXT, NEW.SATCAN::TEXT)
         || ZV_LINHA_ALTERACAO('Situação', OLD.FLGEST, NEW.FLGEST)
         || ZV_LINHA_ALTERACAO('Situação da NF-e', OLD.FLGNFE, NEW.FLGNFE)
         || CASE WHEN OLD.OBSERV IS DISTINCT FROM NEW.OBSERV THEN E'Observação do registro alterada\r\n' ELSE '' END
         || CASE WHEN OLD.OBSFIS IS DISTINCT FROM NEW.OBSFIS THEN E'Observação fiscal alterada\r\n' ELSE '' END;
    IF vMsg <> '' THEN
        INSERT INTO TL_VEN (FILVEN, SEQVEN, DATOPE, MSGLOG, FILUSU, CODUSU, CODUID)
        VALUES (NEW.CODFIL, NEW.SEQUEN, date_trunc('second', clock_timestamp())::timestamp(0), vMsg,
                ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_VEN_LOG ON ZV_VEN;
CREATE TRIGGER TG_ZV_VEN_LOG AFTER UPDATE ON ZV_VEN FOR EACH ROW EXECUTE FUNCTION TG_ZV_VEN_LOG();

-- Received cheques: one TL_CHR line when a cheque is registered and per update that changed
-- what the cheque windows handle, naming each change in words (the situation by its text).
CREATE OR REPLACE FUNCTION TG_ZV_CHR_LOG() RETURNS TRIGGER AS $$
DECLARE
    vMsg TEXT;
BEGIN
    IF TG_OP = 'INSERT' THEN
        vMsg := 'Cheque incluído: banco ' || COALESCE(NEW.CODBCO, '') || ', agência ' || COALESCE(NEW.CODAGE, '')
             || ', conta ' || COALESCE(NEW.NUMCON, '') || ', cheque ' || COALESCE(NEW.NUMCHE, '') || ', valor '
             || COALESCE(to_char(NEW.VLRCHE, 'FM999999999990.00'), '') || ', situação '
             || COALESCE(DescricaoDominio('CHR', 'FLGEST', NEW.FLGEST), NEW.FLGEST, '') || E'\r\n';
    ELSE
        vMsg := ZV_LINHA_ALTERACAO('Situação', DescricaoDominio('CHR', 'FLGEST', OLD.FLGEST),
                                   DescricaoDominio('CHR', 'FLGEST', NEW.FLGEST))
             || ZV_LINHA_ALTERACAO('Cliente', OLD.FILCLI || '/' || TRIM(OLD.CODCLI), NEW.FILCLI || '/' || TRIM(NEW.CODCLI))
             || ZV_LINHA_ALTERACAO('Banco', OLD.CODBCO, NEW.CODBCO)
             || ZV_LINHA_ALTERACAO('Agência', OLD.CODAGE, NEW.CODAGE)
             || ZV_LINHA_ALTERACAO('Conta', OLD.NUMCON, NEW.NUMCON)
             || ZV_LINHA_ALTERACAO('Cheque', OLD.NUMCHE, NEW.NUMCHE)
             || ZV_LINHA_ALTERACAO('CMC7', OLD.CDCMC7, NEW.CDCMC7)
             || ZV_LINHA_ALTERACAO('Alínea', OLD.ALINEA::TEXT, NEW.ALINEA::TEXT)
             || ZV_LINHA_ALTERACAO('Portador', OLD.PORTAD::TEXT, NEW.PORTAD::TEXT)
             || ZV_LINHA_ALTERACAO('Pagamento/Perda', to_char(OLD.PAGAME, 'DD/MM/YYYY'), to_char(NEW.PAGAME, 'DD/MM/YYYY'))
             || ZV_LINHA_ALTERACAO('Vencimento', to_char(OLD.DATVEN, 'DD/MM/YYYY'), to_char(NEW.DATVEN, 'DD/MM/YYYY'))
             || ZV_LINHA_ALTERACAO('Valor', to_char(OLD.VLRCHE, 'FM999999999990.00'), to_char(NEW.VLRCHE, 'FM999999999990.00'))
             || ZV_LINHA_ALTERACAO('Diferença', to_char(OLD.VLRDIF, 'FM999999999990.00'), to_char(NEW.VLRDIF, 'FM999999999990.00'))
             || ZV_LINHA_ALTERACAO('Documento', OLD.NUMDOC, NEW.NUMDOC)
             || ZV_LINHA_ALTERACAO('Placas', OLD.PLACAS, NEW.PLACAS)
             || ZV_LINHA_ALTERACAO('Fornecedor', OLD.FILFOR || '/' || TRIM(OLD.SEQFOR), NEW.FILFOR || '/' || TRIM(NEW.SEQFOR))
             || ZV_LINHA_ALTERACAO('Depósito', OLD.FILDEP || '/' || TRIM(OLD.SEQDEP), NEW.FILDEP || '/' || TRIM(NEW.SEQDEP))
             || CASE WHEN OLD.OBSLOG IS DISTINCT FROM NEW.OBSLOG THEN E'Anotações alteradas\r\n' ELSE '' END;
    END IF;
    IF vMsg <> '' THEN
        INSERT INTO TL_CHR (CODFIL, SEQCHE, DATOPE, MSGLOG, FILUSU, CODUSU, CODUID)
        VALUES (NEW.CODFIL, NEW.SEQUEN, date_trunc('second', clock_timestamp())::timestamp(0), vMsg,
                ZV_USUARIO_ALTERACAO(1), ZV_USUARIO_ALTERACAO(2), ZV_UID_SESSAO());
    END IF;
    RETURN NULL;
END $$ LANGUAGE plpgsql SECURITY DEFINER SET search_path = zelvar, oracle, pg_catalog, pg_temp;
DROP TRIGGER IF EXISTS TG_ZV_CHR_LOG ON ZV_CHR;
CREATE TRIGGER TG_ZV_CHR_LOG AFTER INSERT OR UPDATE ON ZV_CHR FOR EACH ROW EXECUTE FUNCTION TG_ZV_CHR_LOG();
