-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';
-- The value lists of the data dictionary (ZV_DOM, created with the dictionary) also
-- carry a text code and an order of their own, which some domain lists read.
ALTER TABLE ZV_DOM ADD COLUMN IF NOT EXISTS CODSTR VARCHAR(20);
ALTER TABLE ZV_DOM ADD COLUMN IF NOT EXISTS CODTAB NUMERIC(6);

-- Values of the domain lists (a few per list) as the configuration tool fills them.

INSERT INTO TD_CL1 (CODTAB, CLASS1, CL1ATI) VALUES
    (1, 'Nacional', 'T'),
    (2, 'Importado', 'T'),
    (3, 'Revenda', 'F');
INSERT INTO TD_CL2 (CODTAB, CLASS2, CL2ATI) VALUES
    (1, 'Linha branca', 'T'),
    (2, 'Linha marrom', 'T'),
    (3, 'Portáteis', 'F');
INSERT INTO TD_CL3 (CODTAB, CLASS3, CL3ATI) VALUES
    (1, 'Básico', 'T'),
    (2, 'Intermediário', 'T'),
    (3, 'Premium', 'F');
INSERT INTO TD_CL4 (CODTAB, CLASS4, CL4ATI) VALUES
    (1, 'Curva A', 'T'),
    (2, 'Curva B', 'T'),
    (3, 'Curva C', 'F');
INSERT INTO TD_DEP (CODTAB, DESDEP, DEPATI) VALUES
    (1, 'Alimentos', 'T'),
    (2, 'Bebidas', 'T'),
    (3, 'Limpeza', 'F');
INSERT INTO TD_ETI (CODTAB, DESETI, ETIATI) VALUES
    (1, 'Etiqueta 1', 'T'),
    (2, 'Etiqueta 2', 'T'),
    (3, 'Etiqueta 3', 'F');
INSERT INTO TD_SAZ (CODTAB, DESSAZ, SAZATI) VALUES
    (1, 'Sazonalidade 1', 'T'),
    (2, 'Sazonalidade 2', 'T'),
    (3, 'Sazonalidade 3', 'F');
INSERT INTO TD_MED (CODTAB, UNIMED, MEDATI) VALUES
    (1, 'UN', 'T'),
    (2, 'KG', 'T'),
    (3, 'CX', 'F');
INSERT INTO TD_ICM (CODTAB, RESICM, ICMATI) VALUES
    (1, '18%', 'T'),
    (2, '12%', 'T'),
    (3, '7%', 'F');
INSERT INTO TD_IPI (CODTAB, RESIPI, IPIATI) VALUES
    (1, '0%', 'T'),
    (2, '5%', 'T'),
    (3, '10%', 'F');
INSERT INTO TD_ISS (CODTAB, RESISS, ISSATI) VALUES
    (1, '2%', 'T'),
    (2, '3%', 'T'),
    (3, '5%', 'F');
INSERT INTO TD_IRR (CODTAB, RESIRR, IRRATI) VALUES
    (1, '1,5%', 'T'),
    (2, '3%', 'T'),
    (3, '4,5%', 'F');
INSERT INTO TD_IES (CODTAB, ICMSES, ES_ATI) VALUES
    (1, 'ICMS_CE 1', 'T'),
    (2, 'ICMS_CE 2', 'T'),
    (3, 'ICMS_CE 3', 'F');
INSERT INTO TD_IME (CODTAB, ICMSME, ME_ATI) VALUES
    (1, 'ICMS_ME 1', 'T'),
    (2, 'ICMS_ME 2', 'T'),
    (3, 'ICMS_ME 3', 'F');
INSERT INTO TD_IR1 (CODTAB, ICMSR1, R1_ATI) VALUES
    (1, 'ICMS_7 1', 'T'),
    (2, 'ICMS_7 2', 'T'),
    (3, 'ICMS_7 3', 'F');
INSERT INTO TD_IR2 (CODTAB, ICMSR2, R2_ATI) VALUES
    (1, 'ICMS_12 1', 'T'),
    (2, 'ICMS_12 2', 'T'),
    (3, 'ICMS_12 3', 'F');
INSERT INTO TD_FIS (CODTAB, CODFIS, FISATI) VALUES
    (1, 'Fiscal 1', 'T'),
    (2, 'Fiscal 2', 'T'),
    (3, 'Fiscal 3', 'F');
INSERT INTO TD_MOE (CODTAB, DESMOE, MOEATI) VALUES
    (1, 'Real', 'T'),
    (2, 'Dólar americano', 'T'),
    (3, 'Euro', 'F');
INSERT INTO TD_CT1 (CODTAB, NOMCT1, CT1ATI) VALUES
    (1, 'Categ1 1', 'T'),
    (2, 'Categ1 2', 'T'),
    (3, 'Categ1 3', 'F');
INSERT INTO TD_SET (CODTAB, DESSET, SETATI) VALUES
    (1, 'Vendas', 'T'),
    (2, 'Compras', 'T'),
    (3, 'Financeiro', 'F');
INSERT INTO TD_CT2 (CODTAB, NOMCT2, CT2ATI) VALUES
    (1, 'Categ2 1', 'T'),
    (2, 'Categ2 2', 'T'),
    (3, 'Categ2 3', 'F');
INSERT INTO TD_CT3 (CODTAB, NOMCT3, CT3ATI) VALUES
    (1, 'Categ3 1', 'T'),
    (2, 'Categ3 2', 'T'),
    (3, 'Categ3 3', 'F');
INSERT INTO TD_CAR (CODTAB, DESOUT, CARATI) VALUES
    (0, 'Sem cartão', 'T'),
    (1, 'Visa', 'T'),
    (2, 'Mastercard', 'T'),
    (3, 'Elo', 'F');
INSERT INTO TD_CNC (CODTAB, NOMCNC, CNCATI) VALUES
    (1, 'Concor 1', 'T'),
    (2, 'Concor 2', 'T'),
    (3, 'Concor 3', 'F');
INSERT INTO TD_GRU (CODTAB, DESGRU, GRUATI) VALUES
    (1, 'Atacado', 'T'),
    (2, 'Varejo', 'T'),
    (3, 'Distribuidor', 'F');
INSERT INTO TD_CTR (CODTAB, DESCTR, CTRATI) VALUES
    (1, 'Loja', 'T'),
    (2, 'Administração', 'T'),
    (3, 'Logística', 'F');
INSERT INTO TD_COL (CODTAB, NOMCOL, COLATI) VALUES
    (1, 'Coletor 1', 'T'),
    (2, 'Coletor 2', 'T'),
    (3, 'Coletor 3', 'F');
INSERT INTO TD_DOP (CODTAB, DESDOP, DOPATI) VALUES
    (1, 'DocPagar 1', 'T'),
    (2, 'DocPagar 2', 'T'),
    (3, 'DocPagar 3', 'F');
INSERT INTO TD_CLT (CODTAB, DESCLT) VALUES
    (1, 'DCLATAR 1'),
    (2, 'DCLATAR 2'),
    (3, 'DCLATAR 3');
INSERT INTO TD_JUS (CODTAB, DESJUS) VALUES
    (1, 'DJusAtr 1'),
    (2, 'DJusAtr 2'),
    (3, 'DJusAtr 3');
INSERT INTO TD_MOD (CODTAB, MODULO) VALUES
    (1, 'Modulo 1'),
    (2, 'Modulo 2'),
    (3, 'Modulo 3');
INSERT INTO TD_FIN (CODTAB, DESFIN, FINATI) VALUES
    (0, 'Sem financeira', 'T'),
    (1, 'Financeira 1', 'T'),
    (2, 'Financeira 2', 'T'),
    (3, 'Financeira 3', 'F');
INSERT INTO TD_VTP (CODTAB, DESVTP, VTPATI) VALUES
    (1, 'Caminhão', 'T'),
    (2, 'Utilitário', 'T'),
    (3, 'Moto', 'F');
INSERT INTO TD_VCR (CODTAB, DESCOR, CORATI) VALUES
    (1, 'Branco', 'T'),
    (2, 'Prata', 'T'),
    (3, 'Preto', 'F');
INSERT INTO TD_DES (CODTAB, TIPDES) VALUES
    (1, 'DDesconto 1'),
    (2, 'DDesconto 2'),
    (3, 'DDesconto 3');
INSERT INTO TD_LIB (CODTAB, DESLIB) VALUES
    (1, 'Liberacao 1'),
    (2, 'Liberacao 2'),
    (3, 'Liberacao 3');
INSERT INTO TD_VPE (CODTAB, MOTVPE, VPEATI) VALUES
    (1, 'VendasPerdidas 1', 'T'),
    (2, 'VendasPerdidas 2', 'T'),
    (3, 'VendasPerdidas 3', 'F');
INSERT INTO TD_NAT (CODTAB, NATURE, NATATI) VALUES
    (1, 'Venda', 'T'),
    (2, 'Compra', 'T'),
    (3, 'Transferência', 'F'),
    (9220, 'NAO USA', 'T');
INSERT INTO TD_CCB (CODTAB, DESCCB, CCBATI) VALUES
    (1, 'Carteira 1', 'T'),
    (2, 'Carteira 2', 'T'),
    (3, 'Carteira 3', 'F');
INSERT INTO ZV_CRB (CODTAB, DESCRB) VALUES
    (1, 'CarteiraBancos 1'),
    (2, 'CarteiraBancos 2'),
    (3, 'CarteiraBancos 3');
INSERT INTO TD_ECB (CODTAB, DESECB, ECBATI) VALUES
    (1, 'Especie 1', 'T'),
    (2, 'Especie 2', 'T'),
    (3, 'Especie 3', 'F');
INSERT INTO TD_INS (CODTAB, DESINS, INSATI) VALUES
    (1, 'Instrucoes 1', 'T'),
    (2, 'Instrucoes 2', 'T'),
    (3, 'Instrucoes 3', 'F');
INSERT INTO TD_MUL (CODTAB, DESMUL, MULATI) VALUES
    (0, 'Principal', 'T'),
    (1, 'Loja', 'T'),
    (2, 'Depósito', 'T'),
    (3, 'Avaria', 'F');
INSERT INTO TD_PRI (CODTAB, DESPRI, PRIATI) VALUES
    (1, 'Baixa', 'T'),
    (2, 'Média', 'T'),
    (3, 'Alta', 'F');
INSERT INTO TD_FUN (CODTAB, DESFUN, FUNATI) VALUES
    (1, 'Funcionalidade 1', 'T'),
    (2, 'Funcionalidade 2', 'T'),
    (3, 'Funcionalidade 3', 'F');
INSERT INTO TD_CCC (CODTAB, DESCCC, CCCATI) VALUES
    (1, 'TipoConta 1', 'T'),
    (2, 'TipoConta 2', 'T'),
    (3, 'TipoConta 3', 'F');
INSERT INTO TD_SIT (CODTAB, DESSIT, SITATI) VALUES
    (1, 'Aberta', 'T'),
    (2, 'Em andamento', 'T'),
    (3, 'Encerrada', 'F');
INSERT INTO TD_LPC (CODTAB, DESLPC, LPCATI) VALUES
    (1, 'LPC 1', 'T'),
    (2, 'LPC 2', 'T'),
    (3, 'LPC 3', 'F');
INSERT INTO TD_REG (CODTAB, REGIAO, REGATI) VALUES
    (1, 'Centro', 'T'),
    (2, 'Norte', 'T'),
    (3, 'Sul', 'F');
INSERT INTO TD_MON (CODTAB, DESMON, MONATI) VALUES
    (1, 'TipoMon 1', 'T'),
    (2, 'TipoMon 2', 'T'),
    (3, 'TipoMon 3', 'F');
INSERT INTO TD_TED (CODTAB, DESTED, TEDATI) VALUES
    (1, 'TipTed 1', 'T'),
    (2, 'TipTed 2', 'T'),
    (3, 'TipTed 3', 'F');
INSERT INTO TD_CAI (CODTAB, CX_DES, CX_ATI) VALUES
    (1, 'Sangria', 'T'),
    (2, 'Reforço', 'T'),
    (3, 'Troco', 'F');
INSERT INTO TD_OUT (CODTAB, DESCAR, OUTATI) VALUES
    (1, 'Estacionamento', 'T'),
    (2, 'Lavagem', 'T'),
    (3, 'Outros', 'F');
INSERT INTO TD_IMG (CODTAB, DESIMG, IMGATI) VALUES
    (1, 'GrupoImagem 1', 'T'),
    (2, 'GrupoImagem 2', 'T'),
    (3, 'GrupoImagem 3', 'F');
INSERT INTO TD_BCO (CBANCO, NBANCO, BCOATI) VALUES
    ('001', 'Banco do Brasil', 'T'),
    ('104', 'Caixa Econômica Federal', 'T'),
    ('237', 'Bradesco', 'T'),
    ('341', 'Itaú Unibanco', 'T'),
    ('999', 'Banco extinto', 'F');
INSERT INTO TD_PAI (CODPAI, DESPAI) VALUES
    ('1058', 'Brasil'),
    ('0639', 'Argentina'),
    ('5860', 'Paraguai'),
    ('8451', 'Uruguai');
INSERT INTO TD_ENT (TIPENT, DESENT, ENTATI) VALUES
    ('R', 'Retira na loja', 'T'),
    ('E', 'Entrega', 'T'),
    ('T', 'Transportadora', 'F');
INSERT INTO TD_HOM (CODHOM, DESHOM) VALUES
    ('H1', 'Homologação 1'),
    ('H2', 'Homologação 2');
INSERT INTO TD_TRI (CODTAB, CODTRI, TRIATI) VALUES
    (1, 'T', 'T'),
    (2, 'F', 'T'),
    (3, 'I', 'F');
INSERT INTO TD_IRE (CODTAB, ICMSRE, REDCON, RE_ATI) VALUES
    (1, '18', 12, 'T'),
    (2, '12', 7, 'T'),
    (3, '7', 0, 'F');
INSERT INTO TD_EST (ESTADO, NOMEST, ESTATI, PERREP) VALUES
    ('SP', 'São Paulo', 'T', 0),
    ('RJ', 'Rio de Janeiro', 'T', 0),
    ('MG', 'Minas Gerais', 'T', 0),
    ('PR', 'Paraná', 'T', 0),
    ('RS', 'Rio Grande do Sul', 'T', 0),
    ('EX', 'Exterior', 'F', 0);
INSERT INTO ZV_DIV (CODDIV, NOMEXT, CODITE, ORDDIV) VALUES
    (1, 'Cor', 'COR', 1),
    (2, 'Voltagem', 'VOL', 2);
INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB) VALUES
    (1, 'Tamanho', 'TAM', 1),
    (2, 'Sabor', 'SAB', 2);
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES
    (1, 'Grade de cores', 'T', 1, 1),
    (2, 'Grade de voltagem', 'T', 2, 2),
    (3, 'Grade antiga', 'F', 1, 2);
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB, GERTIT) VALUES
    (1, 'Carteira', 'T', 'C', 'T'),
    (2, 'Banco do Brasil', 'T', 'B', 'T'),
    (3, 'Protesto', 'T', 'P', 'F'),
    (4, 'Cobrança antiga', 'F', 'B', 'T');
INSERT INTO TD_CUS (CODTAB, CENCUS, CUSATI) VALUES
    (1, 'Administrativo', 'T'),
    (2, 'Comercial', 'T'),
    (3, 'Desativado', 'F');
INSERT INTO TD_SER (CODSER, DESSER, SERATI) VALUES
    ('1', 'Série 1', 'T'),
    ('2', 'Série 2', 'T'),
    ('U', 'Série única', 'F');
INSERT INTO TD_LAN (CODTAB, DESLAN, SINLAN, LANATI) VALUES
    (1, 'Crédito', '+', 'T'),
    (2, 'Débito', '-', 'T'),
    (3, 'Estorno', '-', 'F');
INSERT INTO TD_ROS (CODTAB, RESULT, ROSATI) VALUES
    (1, 'Concluído', 'T'),
    (2, 'Pendente', 'T');
INSERT INTO TD_DOC (TIPDOC, DESDOC, DOCATV) VALUES
    ('NF', 'Nota fiscal', 'T'),
    ('CF', 'Cupom fiscal', 'T'),
    ('RC', 'Recibo', 'F');
INSERT INTO TD_CON (CODTAB, DESCON, CONATI, TIPCON) VALUES
    (1, 'Cobrança judicial', 'T', 'J'),
    (2, 'Acordo judicial', 'T', 'J'),
    (3, 'Em dia', 'T', 'F'),
    (4, 'Execução', 'F', 'J');
INSERT INTO TD_CWS (CODTAB, DESCWS, CWSATI, TIPCWS) VALUES
    (1, 'Dúvida', 'T', 'A'),
    (2, 'Suporte', 'T', 'S'),
    (3, 'Aprovação', 'T', 'W');
INSERT INTO TD_BOM (CODTAB, NUMBOM, MODELO, BOMATI) VALUES
    (1, 1, 'Wayne', 'T'),
    (2, 2, NULL, 'T');
INSERT INTO TD_BIC (CODTAB, FILBIC, CODBOM, SEQBOM, BICATV) VALUES
    (1, '001', 1, 1, 'T'),
    (2, '001', 1, 2, 'T'),
    (3, '001', 2, 1, 'F');
INSERT INTO TD_ECF (CODTAB, NUMECF, ECFATI) VALUES
    (1, '1', 'T'),
    (2, '2', 'T');
INSERT INTO TD_CFP (CODTAB, DESCFP, CFPATI) VALUES
    (1, 'Dinheiro', 'T'),
    (2, 'Cartão', 'T');
INSERT INTO TD_CFO (CODTAB, DESCFO, CFOATI) VALUES
    (1, '5102 - Venda de mercadoria', 'T'),
    (2, '1102 - Compra para comercialização', 'T');
-- CNAE: two-digit divisions at level 1, down to the seven-digit subclasses.
INSERT INTO ZV_NAE (SECNAE, CODNAE, NOMNAE, NIVNAE) VALUES
    ('47', '47', 'COMÉRCIO VAREJISTA', 1),
    ('471', '471', 'COMÉRCIO VAREJISTA NÃO-ESPECIALIZADO', 2),
    ('4711', '4711', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL', 3),
    ('47113', '47113', 'HIPERMERCADOS E SUPERMERCADOS', 4),
    ('4711301', '4711301', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - HIPERMERCADOS', 5),
    ('4711302', '4711302', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - SUPERMERCADOS', 5),
    ('4712', '4712', 'MINIMERCADOS, MERCEARIAS E ARMAZÉNS', 3),
    ('47121', '47121', 'MINIMERCADOS, MERCEARIAS E ARMAZÉNS', 4),
    ('4712100', '4712100', 'COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - MINIMERCADOS', 5),
    ('475', '475', 'COMÉRCIO VAREJISTA DE EQUIPAMENTOS DE INFORMÁTICA', 2),
    ('4751', '4751', 'EQUIPAMENTOS E SUPRIMENTOS DE INFORMÁTICA', 3),
    ('47512', '47512', 'EQUIPAMENTOS E SUPRIMENTOS DE INFORMÁTICA', 4),
    ('4751201', '4751201', 'COMÉRCIO VAREJISTA ESPECIALIZADO DE EQUIPAMENTOS D''INFORMÁTICA', 5),
    ('10', '10', 'FABRICAÇÃO DE PRODUTOS ALIMENTÍCIOS', 1),
    ('101', '101', 'ABATE E FABRICAÇÃO DE PRODUTOS DE CARNE', 2),
    ('1011', '1011', 'ABATE DE RESES, EXCETO SUÍNOS', 3),
    ('10112', '10112', 'ABATE DE RESES, EXCETO SUÍNOS', 4),
    ('1011201', '1011201', 'FRIGORÍFICO - ABATE DE BOVINOS', 5);
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES
    ('22', 'Bebidas, líquidos alcoólicos e vinagres', 'T'),
    ('2201', 'Águas minerais', 'T'),
    ('22011000', 'Águas minerais e águas gaseificadas', 'T'),
    ('22021000', 'Águas adicionadas de açúcar', 'T');
INSERT INTO ZV_SRV (CODSRV, DESSRV, SRVATI, NIVSRV) VALUES
    ('14', 'Serviços relativos a bens de terceiros', 'T', 1),
    ('14.01', 'Lubrificação, limpeza e revisão', 'T', 2),
    ('14.02', 'Assistência técnica', 'T', 2),
    ('14.03', 'Recondicionamento de motores', 'F', 2);
INSERT INTO TD_FCE (CODFCE, DESFCE) VALUES
    ('01', 'Fonte 1'),
    ('02', 'Fonte 2');
INSERT INTO TD_FPS (CODFPS, DESFPS) VALUES
    ('00', 'Mercadoria para Revenda'),
    ('01', 'Forma 1'),
    ('02', 'Forma 2'),
    ('09', 'Serviços');
INSERT INTO TD_MNF (CODMNF, DESMNF) VALUES
    ('01', 'Motivo 1'),
    ('02', 'Motivo 2');
INSERT INTO ZV_ANP (CODANP, NOMANP) VALUES
    ('210203001', 'GASOLINA C COMUM'),
    ('820101001', 'ÓLEO DIESEL B S10');
INSERT INTO TD_RTT (CODTAB, DESRTT, TIPCTA_DRTT) VALUES
    (1, 'Rateio geral', 'G'),
    (2, 'Rateio por filial', 'G'),
    (3, 'Rateio numerário', 'N');
INSERT INTO TD_SAD (CODTAB, DESSAD, SADATI) VALUES
    (1, 'Saída normal', 'T'),
    (2, 'Saída inativa', 'F');
INSERT INTO TD_STF (CODTAB, DESSTF, STFATI) VALUES
    (1, 'Situação 1', 'T'),
    (2, 'Situação 2', 'T');
INSERT INTO TD_RGC (CODTAB, DESRGC, RGCATI) VALUES
    (1, 'Regra 1', 'T'),
    (2, 'Regra 2', 'T');
INSERT INTO TD_FRE (CODTAB, DESFRE, FREATI) VALUES
    (1, 'CIF', 'T'),
    (2, 'FOB', 'T'),
    (3, 'Sem frete', 'F');
INSERT INTO TD_PES (CODTAB, DESPES, PESATI) VALUES
    (1, 'Pesquisa 1', 'T'),
    (2, 'Pesquisa 2', 'T');
INSERT INTO TD_VEI (CODTAB, PLACAS, VEIATI) VALUES
    (1, 'ABC1D23', 'T'),
    (2, 'XYZ9K87', 'T');
INSERT INTO TD_NIV (CODTAB, DESNIV, NIVATI) VALUES
    (1, 'Nível 1', 'T'),
    (2, 'Nível 2', 'T');
INSERT INTO ZV_ENQ (CODENQ, DESENQ) VALUES
    ('999', 'Tributação normal IPI'),
    ('001', 'Livros, jornais e periódicos');
INSERT INTO ZV_CES (CODCES, DESCES, CESATI) VALUES
    ('0300100', 'Água mineral, gasosa ou não', 'T'),
    ('0300200', 'Refrigerantes', 'T');
INSERT INTO ZV_CESxNCM (CODCES, CODNCM) VALUES
    ('0300100', '22011000'),
    ('0300200', '22021000');
INSERT INTO ZV_DOM (CODARQ, NOMCPO, CODTAB, CODINT, CODCHR, CODSTR, DESDOM) VALUES
    ('IOR', 'FLGEST', 1, 1, 'A', '01', 'Flgest 1'),
    ('IOR', 'FLGEST', 2, 2, 'B', '02', 'Flgest 2'),
    ('CTA', 'USOCTA', 1, 1, 'A', '01', 'Usocta 1'),
    ('CTA', 'USOCTA', 2, 2, 'B', '02', 'Usocta 2'),
    ('ROM', 'FLGEST', 1, 1, 'A', '01', 'Flgest 1'),
    ('ROM', 'FLGEST', 2, 2, 'B', '02', 'Flgest 2'),
    ('IVO', 'FLGEST', 1, 1, 'A', '01', 'Flgest 1'),
    ('IVO', 'FLGEST', 2, 2, 'B', '02', 'Flgest 2'),
    ('IITF', 'OPERAD', 1, 1, 'A', '01', 'Operad 1'),
    ('IITF', 'OPERAD', 2, 2, 'B', '02', 'Operad 2'),
    ('RAT', 'SITFAT', 1, 1, 'A', '01', 'Sitfat 1'),
    ('RAT', 'SITFAT', 2, 2, 'B', '02', 'Sitfat 2'),
    ('PRO', 'SITIPI', 1, 1, 'A', '01', 'Sitipi 1'),
    ('PRO', 'SITIPI', 2, 2, 'B', '02', 'Sitipi 2'),
    ('PRO', 'SITPIS', 1, 1, 'A', '01', 'Operação tributável'),
    ('PRO', 'SITPIS', 2, 2, 'B', '02', 'Operação isenta'),
    ('PRO', 'SITCOF', 1, 1, 'A', '01', 'Operação tributável'),
    ('PRO', 'SITCOF', 2, 2, 'B', '02', 'Operação isenta'),
    ('PRO', 'ORIPRO', 1, 1, 'A', '01', 'Nacional'),
    ('PRO', 'ORIPRO', 2, 2, 'B', '02', 'Estrangeira'),
    ('BXC', 'LAYPAD', 0, 0, '0', '00', 'Padrão do componente'),
    ('BXC', 'LAYPAD', 1, 1, '1', '01', 'Boleto com recibo do sacado'),
    ('BXC', 'LAYPAD', 2, 2, '2', '02', 'Boleto com recibo personalizado'),
    ('BXC', 'LAYPAD', 3, 3, '3', '03', 'Carnê'),
    ('PTC', 'TIPPTC', 1, 1, 'A', '01', 'Tipptc 1'),
    ('PTC', 'TIPPTC', 2, 2, 'B', '02', 'Tipptc 2'),
    ('MVA', 'TIPOPE', 1, 1, 'A', '01', 'Tipope 1'),
    ('MVA', 'TIPOPE', 2, 2, 'B', '02', 'Tipope 2'),
    ('ORC', 'FLGECO', 1, 1, 'F', '01', 'Pagamento não aprovado'),
    ('ORC', 'FLGECO', 2, 2, 'T', '02', 'Pagamento aprovado pela loja virtual'),
    ('RDV', 'TIPRDV', 1, 1, 'A', '01', 'Tiprdv 1'),
    ('RDV', 'TIPRDV', 2, 2, 'B', '02', 'Tiprdv 2'),
    ('DNAT', 'SITPIS', 1, 1, 'A', '01', 'Sitpis 1'),
    ('DNAT', 'SITPIS', 2, 2, 'B', '02', 'Sitpis 2'),
    ('DNAT', 'SITCOF', 1, 1, 'A', '01', 'Sitcof 1'),
    ('DNAT', 'SITCOF', 2, 2, 'B', '02', 'Sitcof 2'),
    ('ICO', 'SITPIS', 1, 1, 'A', '01', 'Sitpis 1'),
    ('ICO', 'SITPIS', 2, 2, 'B', '02', 'Sitpis 2'),
    ('ICO', 'SITCOF', 1, 1, 'A', '01', 'Sitcof 1'),
    ('ICO', 'SITCOF', 2, 2, 'B', '02', 'Sitcof 2'),
    ('CLI', 'DETTIP', 1, 1, 'A', '01', 'Cliente'),
    ('CLI', 'DETTIP', 2, 2, 'B', '02', 'Fornecedor'),
    ('PRO', 'NATBCC', 1, 1, 'A', '01', 'Natbcc 1'),
    ('PRO', 'NATBCC', 2, 2, 'B', '02', 'Natbcc 2'),
    ('GRAC', 'TIPCAR', 1, 1, 'A', '01', 'Tipcar 1'),
    ('GRAC', 'TIPCAR', 2, 2, 'B', '02', 'Tipcar 2'),
    ('IUF', 'SUBTRI', 1, 1, 'A', '01', 'Subtri 1'),
    ('IUF', 'SUBTRI', 2, 2, 'B', '02', 'Subtri 2'),
    ('PRO', 'CLSABC', 1, 1, 'A', '01', 'A'),
    ('PRO', 'CLSABC', 2, 2, 'B', '02', 'B'),
    ('PRO', 'CLSABC', 3, 3, 'C', '03', 'C'),
    ('PRO', 'CLSXYZ', 1, 1, 'A', '01', 'X'),
    ('PRO', 'CLSXYZ', 2, 2, 'B', '02', 'Y'),
    ('PRO', 'CLSXYZ', 3, 3, 'C', '03', 'Z'),
    ('PRO', 'ESTCHE', 1, 0, 'N', '00', 'Não controla'),
    ('PRO', 'ESTCHE', 2, 1, 'S', '01', 'Controla'),
    ('CFG', 'REGRA_CLSABC', 1, 1, 'A', '01', 'Regra_Clsabc 1'),
    ('CFG', 'REGRA_CLSABC', 2, 2, 'B', '02', 'Regra_Clsabc 2'),
    ('CFG', 'REGRA_CLSXYZ', 1, 1, 'A', '01', 'Regra_Clsxyz 1'),
    ('CFG', 'REGRA_CLSXYZ', 2, 2, 'B', '02', 'Regra_Clsxyz 2'),
    ('CFG', 'TIPDIA_FLUXO', 1, 1, 'A', '01', 'Tipdia_Fluxo 1'),
    ('CFG', 'TIPDIA_FLUXO', 2, 2, 'B', '02', 'Tipdia_Fluxo 2'),
    ('CFG', 'GIRO_ESTOQUE', 1, 1, 'A', '01', 'Giro_Estoque 1'),
    ('CFG', 'GIRO_ESTOQUE', 2, 2, 'B', '02', 'Giro_Estoque 2'),
    ('CFG', 'TIPDIA_ELASTICIDADE', 1, 1, 'A', '01', 'Tipdia_Elasticidade 1'),
    ('CFG', 'TIPDIA_ELASTICIDADE', 2, 2, 'B', '02', 'Tipdia_Elasticidade 2'),
    ('CFG', 'TIPDIA_VDU_PP', 1, 1, 'A', '01', 'Tipdia_Vdu_Pp 1'),
    ('CFG', 'TIPDIA_VDU_PP', 2, 2, 'B', '02', 'Tipdia_Vdu_Pp 2'),
    ('CFG', 'REGRA_MEDIA_VENDAS', 1, 1, 'A', '01', 'Regra_Media_Vendas 1'),
    ('CFG', 'REGRA_MEDIA_VENDAS', 2, 2, 'B', '02', 'Regra_Media_Vendas 2'),
    ('CFG', 'CK4G_REGRA_ATUALIZACAO', 1, 1, 'A', '01', 'Ck4G_Regra_Atualizacao 1'),
    ('CFG', 'CK4G_REGRA_ATUALIZACAO', 2, 2, 'B', '02', 'Ck4G_Regra_Atualizacao 2'),
    ('CFG', 'SEMESTLOTE', 1, 1, 'A', '01', 'Semestlote 1'),
    ('CFG', 'SEMESTLOTE', 2, 2, 'B', '02', 'Semestlote 2'),
    ('CFG', 'TIPSUGPRO', 1, 1, 'A', '01', 'Tipsugpro 1'),
    ('CFG', 'TIPSUGPRO', 2, 2, 'B', '02', 'Tipsugpro 2'),
    ('DCOB', 'COBNIV', 1, 1, 'A', '01', 'Cobniv 1'),
    ('DCOB', 'COBNIV', 2, 2, 'B', '02', 'Cobniv 2'),
    ('DSAD', 'FLGPES', 1, 1, 'A', '01', 'Flgpes 1'),
    ('DSAD', 'FLGPES', 2, 2, 'B', '02', 'Flgpes 2'),
    ('CFG', 'CKNEGATIVO', 1, 1, 'A', '01', 'Cknegativo 1'),
    ('CFG', 'CKNEGATIVO', 2, 2, 'B', '02', 'Cknegativo 2'),
    ('DFIL', 'TIPCOM', 1, 1, 'A', '01', 'Tipcom 1'),
    ('DFIL', 'TIPCOM', 2, 2, 'B', '02', 'Tipcom 2'),
    ('IOR', 'PERENT', 1, 1, 'A', '01', 'Perent 1'),
    ('IOR', 'PERENT', 2, 2, 'B', '02', 'Perent 2'),
    ('CFG', 'REGRA_CODFIS', 1, 1, 'A', '01', 'Regra_Codfis 1'),
    ('CFG', 'REGRA_CODFIS', 2, 2, 'B', '02', 'Regra_Codfis 2'),
    ('DECF', 'FLGCFE', 1, 1, 'A', '01', 'Flgcfe 1'),
    ('DECF', 'FLGCFE', 2, 2, 'B', '02', 'Flgcfe 2'),
    ('PLA', 'APLICA', 1, 0, 'A', '01', 'Vendas'),
    ('PLA', 'APLICA', 2, 1, 'B', '02', 'Compras'),
    ('PLA', 'APLICA', 3, 2, 'C', '03', 'Ambos'),
    ('PLA', 'APLICA', 4, 4, 'D', '04', 'Sem parcelamento próprio'),
    ('PLA', 'APLICA', 5, 6, 'E', '05', 'Exclusivo de um plano'),
    ('COM', 'NATFRE', 1, 1, 'A', '01', 'Natfre 1'),
    ('COM', 'NATFRE', 2, 2, 'B', '02', 'Natfre 2'),
    ('TPR', 'VAREJO', 1, 0, 'A', '01', 'Atacado'),
    ('TPR', 'VAREJO', 2, 1, 'B', '02', 'Varejo'),
    ('TPR', 'VAREJO', 3, 2, 'C', '03', 'Ambos'),
    ('COM', 'FINNFE', 1, 1, '1', '01', 'Normal'),
    ('COM', 'FINNFE', 2, 2, '2', '02', 'Complementar'),
    ('COM', 'FINNFE', 3, 3, '3', '03', 'Ajuste'),
    ('COM', 'FINNFE', 4, 4, '4', '04', 'Devolução'),
    ('IMU', 'EXIISS', 1, 1, 'A', '01', 'Exiiss 1'),
    ('IMU', 'EXIISS', 2, 2, 'B', '02', 'Exiiss 2'),
    ('FLX', 'TIPFLX', 1, 1, 'A', '01', 'Tipflx 1'),
    ('FLX', 'TIPFLX', 2, 2, 'B', '02', 'Tipflx 2');
