/*
  Corvana Central - the empty transfer database (DATATRANSFERVAZIO.FDB).

  Every transfer database exchanged with a kit is a copy of this one. Tables that also exist in the
  central database have exactly the central definition (erp/sql/central_schema.sql), kit columns
  included; TAB_NUM_DOCUMENTO and CAD_CLIENTE_NOVO exist only here. The template holds no rows but
  the single parameter row, which the initial update updates and never inserts.

  Created with DEFAULT CHARACTER SET WIN1252, like the central database.
*/

SET SQL DIALECT 3;

/* ---------------------------------------------------------------- reference tables, written by the head office for the kit */

CREATE TABLE TAB_TIPO_PRODUTO (
    ID_TP_PRODUTO           INTEGER NOT NULL,
    NM_TP_PRODUTO           VARCHAR(50),
    CT_MAT_PRIMA            VARCHAR(1),
    CT_MERCADORIA           VARCHAR(1),
    CT_EMBALAGEM            VARCHAR(1),
    CT_ELABORACAO           VARCHAR(1),
    CT_ACABADO              VARCHAR(1),
    CT_EM_USO               VARCHAR(1),
    CT_CONSUMO              VARCHAR(1),
    CT_EQUIPAMENTO          VARCHAR(1),
    CT_MAT_DIRETO           VARCHAR(1),
    CT_MAT_INDIRETO         VARCHAR(1),
    CT_MAT_SEGURANCA        VARCHAR(1),
    CT_FERRAMENTA           VARCHAR(1),
    ID_TIPO_ITEM_EFD        INTEGER,
    CT_AVALIACAO_META_VENDA VARCHAR(1),
    ST_EXIGE_ESPECIFICACAO  VARCHAR(1),
    CONSTRAINT PK_TAB_TIPO_PRODUTO PRIMARY KEY (ID_TP_PRODUTO)
);

/* Options of the ERP's small lists; list 64 holds the occurrence reasons. */
CREATE TABLE TAB_OPCAO_TABELA (
    ID_OPCAO_TABELA         INTEGER NOT NULL,
    DS_OPCAO_TABELA         VARCHAR(100),
    ID_TABELA               INTEGER,
    CD_OPCAO_TABELA         VARCHAR(10),
    DS_OBS                  VARCHAR(250),
    CONSTRAINT PK_TAB_OPCAO_TABELA PRIMARY KEY (ID_OPCAO_TABELA)
);

CREATE TABLE FIX_ORIGEM_MERC (
    ID_ORIGEM_MERC          INTEGER NOT NULL,
    DS_ORIGEM_MERC          VARCHAR(100),
    CONSTRAINT PK_FIX_ORIGEM_MERC PRIMARY KEY (ID_ORIGEM_MERC)
);

/* Longer than the 50 characters the kits display: the copy cuts the description. */
CREATE TABLE TAB_GRUPO_ICMS (
    ID_GRUPO_ICMS           INTEGER NOT NULL,
    DS_GRUPO_ICMS           VARCHAR(60),
    CONSTRAINT PK_TAB_GRUPO_ICMS PRIMARY KEY (ID_GRUPO_ICMS)
);

CREATE TABLE FIX_ST_ESTADO (
    ID_ST_ESTADO            INTEGER NOT NULL,
    DS_ST_ESTADO            VARCHAR(50),
    CONSTRAINT PK_FIX_ST_ESTADO PRIMARY KEY (ID_ST_ESTADO)
);

CREATE TABLE FIX_TRIBUT_ICMS (
    ID_TRIBUT_ICMS          INTEGER NOT NULL,
    DS_TRIBUT_ICMS          VARCHAR(60),
    TP_TRIBUT_SINTEGRA      VARCHAR(2),
    TP_TRIBUT_PDV           VARCHAR(2),
    ST_SUBST_TRIB           VARCHAR(1),
    CONSTRAINT PK_FIX_TRIBUT_ICMS PRIMARY KEY (ID_TRIBUT_ICMS)
);

CREATE TABLE TAB_ESTADO (
    SG_ESTADO               VARCHAR(2) NOT NULL,
    NM_ESTADO               VARCHAR(30),
    NO_IE_SUBST             VARCHAR(20),
    ID_ST_ESTADO            INTEGER,
    PO_ALIQ_ICMS            NUMERIC(4,2),
    ID_PAIS                 INTEGER,
    CD_ESTADO               INTEGER,
    PO_ALIQ_ICMS_CT         NUMERIC(4,2),
    CONSTRAINT PK_TAB_ESTADO PRIMARY KEY (SG_ESTADO)
);

CREATE TABLE TAB_PAIS (
    ID_PAIS                 INTEGER NOT NULL,
    NM_PAIS                 VARCHAR(50),
    CD_PAIS                 INTEGER,
    CONSTRAINT PK_TAB_PAIS PRIMARY KEY (ID_PAIS)
);

CREATE TABLE FIX_IMPRESSORA (
    ID_IMPRESSORA           INTEGER NOT NULL,
    NM_IMPRESSORA           VARCHAR(50),
    CD_RESET                VARCHAR(30),
    CD_10CPI                VARCHAR(30),
    CD_12CPI                VARCHAR(30),
    CD_20CPI                VARCHAR(30),
    CD_EXPANDIDO            VARCHAR(30),
    CD_DESEXPANDIDO         VARCHAR(30),
    CD_ENFANTIZADO          VARCHAR(30),
    CD_DESENFANTIZADO       VARCHAR(30),
    CD_NEGRITO              VARCHAR(30),
    CD_DESNEGRITO           VARCHAR(30),
    CD_8LPI                 VARCHAR(30),
    CD_6LPI                 VARCHAR(30),
    CD_15CPI                VARCHAR(30),
    CD_17CPI                VARCHAR(30),
    CONSTRAINT PK_FIX_IMPRESSORA PRIMARY KEY (ID_IMPRESSORA)
);

CREATE TABLE FIX_TP_DOCUMENTO (
    ID_TP_DOCUMENTO         INTEGER NOT NULL,
    DS_TP_DOCUMENTO         VARCHAR(50),
    CONSTRAINT PK_FIX_TP_DOCUMENTO PRIMARY KEY (ID_TP_DOCUMENTO)
);

CREATE TABLE FIX_MODELO_DOC (
    ID_MODELO_DOC           INTEGER NOT NULL,
    CD_MODELO_DOC           CHAR(5),
    DS_MODELO_DOC           VARCHAR(150),
    QT_MAX_ITEM             INTEGER,
    QT_MAX_PARCELA          INTEGER,
    NM_IMPRESSORA           VARCHAR(100),
    QT_COPIAS               INTEGER,
    ID_IMPRESSORA           INTEGER,
    QT_MAX_SERVICO          INTEGER,
    QT_LINHAS_CABECALHO     INTEGER,
    VL_MARGEM_SUPERIOR      NUMERIC(9,2),
    VL_MARGEM_ESQUERDA      NUMERIC(9,2),
    TP_IMPRESSORA           VARCHAR(1),
    NM_CLIENTE              VARCHAR(50),
    ID_TP_DOCUMENTO         INTEGER,
    CONSTRAINT PK_FIX_MODELO_DOC PRIMARY KEY (ID_MODELO_DOC)
);

/* ID_TP_MOV_FINANC: 1, 3, 5 payables; 2, 4, 6 receivables. */
CREATE TABLE TAB_MOTIVO_FINANC (
    ID_MOTIVO_FINANC        INTEGER NOT NULL,
    DS_MOTIVO_FINANC        VARCHAR(50),
    DS_HISTORICO            VARCHAR(50),
    ID_TP_MOV_FINANC        INTEGER,
    ST_USO_VENDEDOR         VARCHAR(1),
    CONSTRAINT PK_TAB_MOTIVO_FINANC PRIMARY KEY (ID_MOTIVO_FINANC)
);

CREATE TABLE FIX_EDI_INSTRUCOES_COBRANCA (
    ID_EDI_INSTRUCOES_COBRANCA INTEGER NOT NULL,
    CD_EDI_BANCO            VARCHAR(3),
    CD_EDI_INSTRUCOES_COBRANCA VARCHAR(2),
    DS_EDI_INSTRUCOES_COBRANCA VARCHAR(100),
    CONSTRAINT PK_FIX_EDI_INSTRUCOES_COBRANCA PRIMARY KEY (ID_EDI_INSTRUCOES_COBRANCA)
);

CREATE TABLE CAD_CONTA (
    ID_CONTA                INTEGER NOT NULL,
    NM_CONTA                VARCHAR(50),
    ID_EDI_INSTRUCOES_COBRANCA_1 INTEGER,
    ID_EDI_INSTRUCOES_COBRANCA_2 INTEGER,
    NO_EDI_DIAS_INSTRUCAO_1 SMALLINT,
    NO_EDI_DIAS_INSTRUCAO_2 SMALLINT,
    CD_EDI_ESPECIE_TITULO   VARCHAR(2),
    CD_EDI_IDENTIFICACAO    VARCHAR(1),
    ID_TITULAR              INTEGER,
    ID_BANCO                INTEGER,
    CD_BANCO                VARCHAR(3),
    DV_BANCO                VARCHAR(1),
    CD_AGENCIA              VARCHAR(5),
    DV_AGENCIA              VARCHAR(1),
    CD_CONTA                VARCHAR(12),
    DV_CONTA                VARCHAR(2),
    DS_INSTRUCAO_COB        VARCHAR(250),
    CD_APLICACAO            VARCHAR(10),
    CD_CARTEIRA             VARCHAR(5),
    CD_CEDENTE              VARCHAR(20),
    SG_CARTEIRA             VARCHAR(5),
    SG_EDI_ESPECIE_TITULO   VARCHAR(5),
    PO_JUROS                NUMERIC(9,4),
    DS_LOCAL_PAGTO          VARCHAR(100),
    ST_IMPRIME_BOLETO       VARCHAR(1),
    ID_MODELO_COB_BANCO     INTEGER,
    NO_NOSSONUMERO_FIXO     VARCHAR(10),
    NO_PROXIMO_NUM          INTEGER,
    CONSTRAINT PK_CAD_CONTA PRIMARY KEY (ID_CONTA)
);

CREATE TABLE FIX_MODELO_COB_BANCO (
    ID_MODELO_COB_BANCO     INTEGER NOT NULL,
    CD_BANCO                VARCHAR(3),
    DS_MODELO_COB_BANCO     VARCHAR(50),
    CONSTRAINT PK_FIX_MODELO_COB_BANCO PRIMARY KEY (ID_MODELO_COB_BANCO)
);

CREATE TABLE TAB_REGIAO_VENDA (
    ID_REGIAO_VENDA         INTEGER NOT NULL,
    NM_REGIAO_VENDA         VARCHAR(30),
    QT_FREQUENCIA_VISITA    INTEGER,
    CONSTRAINT PK_TAB_REGIAO_VENDA PRIMARY KEY (ID_REGIAO_VENDA)
);

CREATE TABLE TAB_PLANO_PAGTO (
    ID_PLANO_PAGTO          INTEGER NOT NULL,
    NM_PLANO_PAGTO          VARCHAR(30),
    QT_PARCELAS             INTEGER,
    QT_PRAZO1               INTEGER,
    PO_DESPESA_COBRANCA     NUMERIC(9,4),
    ST_USO_VENDEDOR         VARCHAR(1),
    CONSTRAINT PK_TAB_PLANO_PAGTO PRIMARY KEY (ID_PLANO_PAGTO)
);

/* 0 not informed, -2 boleto, -5/-6 cheque, -7 deposit, -8 credit card, -9 debit card. */
CREATE TABLE FIX_TP_PAGTO (
    ID_TP_PAGTO             INTEGER NOT NULL,
    DS_TP_PAGTO             VARCHAR(30),
    ST_USO_VENDEDOR         VARCHAR(1),
    ST_USO_PDV              VARCHAR(1),
    ST_BLOQUEIO_COMERCIAL   VARCHAR(1),
    CONSTRAINT PK_FIX_TP_PAGTO PRIMARY KEY (ID_TP_PAGTO)
);

CREATE TABLE TAB_CIDADE (
    ID_CIDADE               INTEGER NOT NULL,
    NM_CIDADE               VARCHAR(30),
    SG_ESTADO               VARCHAR(2),
    CD_MUNICIPIO            INTEGER,
    CONSTRAINT PK_TAB_CIDADE PRIMARY KEY (ID_CIDADE)
);

CREATE TABLE TAB_NAT_OPERACAO (
    ID_NAT_OPERACAO         INTEGER NOT NULL,
    NM_NATUREZA_INTERNO     VARCHAR(50),
    CD_INTERNO              VARCHAR(5),
    CD_CFOP                 VARCHAR(4),
    NM_CFOP                 VARCHAR(30),
    ST_FINANCEIRO           VARCHAR(1),
    ST_TRIB_ICMS            VARCHAR(1),
    ST_TRIB_IPI             VARCHAR(1),
    ID_MOTIVO_FINANC        INTEGER,
    ID_TP_MOV_ESTOQUE       INTEGER,
    TX_MSG_FISCO            BLOB SUB_TYPE TEXT,
    ID_MODELO_DOC           INTEGER,
    DS_SERIE_NF             VARCHAR(3),
    TX_OBSERVACOES          BLOB SUB_TYPE TEXT,
    ID_MODELO_DOC_FISCAL    INTEGER,
    DS_ESPECIE              VARCHAR(10),
    DS_MARCA                VARCHAR(21),
    ID_TP_FRETE             INTEGER,
    ID_CLASSE_OPERACAO      INTEGER,
    ST_CALCULAR_IMPOSTOS    VARCHAR(1),
    ST_SOMAR_ICMS           VARCHAR(1),
    TX_FINAL                BLOB SUB_TYPE TEXT,
    /* departments that may use the nature, and the kit's shipment and return natures */
    ST_COMPRA               VARCHAR(1),
    ST_COMERCIAL            VARCHAR(1),
    ST_OPERACIONAL          VARCHAR(1),
    ST_REMESSA              VARCHAR(1),
    ST_RETORNO              VARCHAR(1),
    CONSTRAINT PK_TAB_NAT_OPERACAO PRIMARY KEY (ID_NAT_OPERACAO)
);

CREATE TABLE TAB_REGRA_ICMS (
    ID_REGRA_ICMS           INTEGER NOT NULL,
    ID_TRIBUT_ICMS          INTEGER,
    DS_REGRA_ICMS           VARCHAR(50),
    PO_ALIQ_ICMS            NUMERIC(4,2),
    PO_REDUCAO_ICMS         NUMERIC(9,4),
    TX_MSG_FISCO            BLOB SUB_TYPE TEXT,
    DT_VALIDADE             DATE,
    PO_VAL_AGREGADO         NUMERIC(9,4),
    PO_ALIQ_ICMS_ST         NUMERIC(4,2),
    PO_REDUCAO_ICMS_ST      NUMERIC(9,4),
    PO_REDUCAO_BC_ICMS      NUMERIC(9,4),
    CD_CSOSN                VARCHAR(3),
    CONSTRAINT PK_TAB_REGRA_ICMS PRIMARY KEY (ID_REGRA_ICMS)
);

CREATE TABLE CAD_PRODUTO (
    ID_PRODUTO              INTEGER NOT NULL,
    NM_PRODUTO              VARCHAR(100),
    CD_PRODUTO              VARCHAR(13),
    DS_UNIDADE              VARCHAR(3),
    VL_VENDA                NUMERIC(18,4),
    ID_ORIGEM_MERC          INTEGER,
    ID_GRUPO_ICMS           INTEGER,
    PO_ALIQUOTA_IPI         NUMERIC(4,2),
    PESO_BRUTO              NUMERIC(9,3),
    PESO_LIQUIDO            NUMERIC(9,3),
    DS_CODIGO_IPI           VARCHAR(10),
    DS_PRODUTO_NF           VARCHAR(100),
    ID_TP_PRODUTO           INTEGER,
    CD_CST_IPI_SAI          VARCHAR(2),
    CD_CST_IPI_ENT          VARCHAR(2),
    CD_CST_PIS_SAI          VARCHAR(2),
    PO_PIS_SAI              NUMERIC(9,4),
    CD_CST_COFINS_SAI       VARCHAR(2),
    PO_COFINS_SAI           NUMERIC(9,4),
    CD_CST_PIS_ENT          VARCHAR(2),
    CD_CST_COFINS_ENT       VARCHAR(2),
    PO_COFINS_ENT           NUMERIC(9,4),
    PO_PIS_ENT              NUMERIC(9,4),
    ST_CONTROLAR_LOTE_VENDA VARCHAR(1),
    DT_CRIACAO_LOTE_VENDA   DATE,
    DT_VALIDADE_VENDA       DATE,
    NO_LOTE_VENDA           VARCHAR(20),
    PO_ALIQUOTA_IMPOSTOS    NUMERIC(18,2),
    ST_VENDA                VARCHAR(1),
    CONSTRAINT PK_CAD_PRODUTO PRIMARY KEY (ID_PRODUTO)
);

CREATE TABLE TAB_REGRA_GRUPO (
    ID_REGRA_GRUPO          INTEGER NOT NULL,
    ID_GRUPO_ICMS           INTEGER,
    ID_REGRA_ICMS           INTEGER,
    CT_CONSUMIDOR_REVENDEDOR VARCHAR(1),
    NO_PRIORIDADE           INTEGER,
    CD_SG_ESTADO            VARCHAR(250),
    CD_NAT_OPERACAO         VARCHAR(250),
    CONSTRAINT PK_TAB_REGRA_GRUPO PRIMARY KEY (ID_REGRA_GRUPO)
);

CREATE TABLE SIS_GR_USUARIO (
    ID_GR_USUARIO           INTEGER NOT NULL,
    NM_GR_USUARIO           VARCHAR(40),
    CONSTRAINT PK_SIS_GR_USUARIO PRIMARY KEY (ID_GR_USUARIO)
);

CREATE TABLE SIS_USUARIO (
    ID_USUARIO              INTEGER NOT NULL,
    NM_USUARIO              VARCHAR(40),
    ID_PESSOA               INTEGER,
    ID_GR_USUARIO           INTEGER,
    NM_ACESSO               VARCHAR(15),
    DS_SENHA                VARCHAR(20),
    ST_RH                   VARCHAR(1),
    ST_COMPRA               VARCHAR(1),
    ST_COMERCIAL            VARCHAR(1),
    ST_OPERACIONAL          VARCHAR(1),
    ST_FINANCEIRO           VARCHAR(1),
    ST_RESTRICAO_NF         VARCHAR(1),
    ST_RESTRICAO_CLI        VARCHAR(1),
    CONSTRAINT PK_SIS_USUARIO PRIMARY KEY (ID_USUARIO)
);

/* ---------------------------------------------------------------- customers and prices, written by the head office for the kit */

/* Customers, companies, sellers, carriers and suppliers share this table; the CT_ flags say which. */
CREATE TABLE CAD_PESSOA (
    ID_PESSOA               INTEGER NOT NULL,
    NM_PESSOA               VARCHAR(50),
    NM_PESQUISA             VARCHAR(40),
    NO_CNPJ_CPF             VARCHAR(14),
    NO_IE_RG                VARCHAR(18),
    CT_CLIENTE              VARCHAR(1),
    NM_WEB_SITE             VARCHAR(200),
    CT_TRIBUTACAO_IPI       VARCHAR(1),
    CT_TRIBUTACAO_ICMS      VARCHAR(1),
    CT_CATEGORIA            VARCHAR(1),
    ID_REGIAO_VENDA         INTEGER,
    CD_PESSOA               VARCHAR(15),
    DS_PLACA_VEICULO        VARCHAR(7),
    DS_UF_PLACA             VARCHAR(2),
    ID_NAT_OPERACAO         INTEGER,
    ID_TRANSPORTADORA       INTEGER,
    ID_TP_FRETE             INTEGER,
    ID_VENDEDOR             INTEGER,
    ID_PLANO_PAGTO          INTEGER,
    ID_TP_COBRANCA          INTEGER,
    ID_MOTIVO_FINANC        INTEGER,
    TP_PESSOA               VARCHAR(1),
    TX_OBS_PESSOA           BLOB SUB_TYPE TEXT,
    TX_RESTRICAO            BLOB SUB_TYPE TEXT,
    ID_ST_CREDITO           INTEGER,
    PO_ALIQUOTA_IR          NUMERIC(4,2),
    PO_ALIQUOTA_CSLL        NUMERIC(4,2),
    ID_TABELA_PRECO         INTEGER,
    ID_TP_PAGTO             INTEGER,
    ID_CONTA                INTEGER,
    NO_INSC_MUNICIPAL       VARCHAR(20),
    CD_PRODUTOR             VARCHAR(20),
    CT_CONTRIBUINTE_ICMS    VARCHAR(1),
    DS_INSCRICAO_MUNICIPAL  VARCHAR(20),
    PO_ALIQUOTA_SIMPLES     NUMERIC(4,2),
    ID_REGIAO_VENDA2        INTEGER,
    ID_EMPRESA              INTEGER,
    CD_OP_PRECO_PRODUTO     VARCHAR(1),
    ID_ATUALIZA_KIT         INTEGER,
    /* roles and state */
    ST_ATIVO_INATIVO        VARCHAR(1),
    CT_EMPRESA              VARCHAR(1),
    CT_REPRESENT            VARCHAR(1),
    CT_FORNECEDOR           VARCHAR(1),
    CT_FABRICA              VARCHAR(1),
    CT_TRANSPORT            VARCHAR(1),
    CT_FUNCIONARIO          VARCHAR(1),
    CT_MENSALISTA           VARCHAR(1),
    CT_OUTROS               VARCHAR(1),
    CT_OUTROS_2             VARCHAR(1),
    CT_OUTROS_3             VARCHAR(1),
    CT_OUTROS_4             VARCHAR(1),
    CT_OUTROS_5             VARCHAR(1),
    CT_OUTROS_6             VARCHAR(1),
    CT_OUTROS_7             VARCHAR(1),
    CT_OUTROS_8             VARCHAR(1),
    CT_OUTROS_9             VARCHAR(1),
    CT_AVALIACAO_META_VENDA VARCHAR(1),
    ID_REGIME_TRIBUTARIO    INTEGER,
    PO_COMISSAO             NUMERIC(9,2),
    ST_TRIB_PIS             VARCHAR(1),
    ST_TRIB_COFINS          VARCHAR(1),
    ST_TRIB_CSLL            VARCHAR(1),
    ST_TRIB_IRPJ            VARCHAR(1),
    ST_TRIB_ISS             VARCHAR(1),
    ST_SELECIONADO          VARCHAR(1),
    ST_CONTRATO             VARCHAR(1),
    ST_RENOVACAO_AUTOMATICA VARCHAR(1),
    ST_ATUALIZAR_POTENCIAL  VARCHAR(1),
    ST_COMIISAO_AD2         VARCHAR(1),
    ST_COMIISAO_AD3         VARCHAR(1),
    ST_COMIISAO_AD4         VARCHAR(1),
    ST_COMIISAO_AD5         VARCHAR(1),
    ST_CREDITO_FAT          VARCHAR(1),
    ST_CREDITO_FAT2         VARCHAR(1),
    ST_CREDITO_FAT3         VARCHAR(1),
    ST_CREDITO_FAT4         VARCHAR(1),
    ST_CREDITO_FAT5         VARCHAR(1),
    DT_CADASTRO             DATE,
    DT_NASCIMENTO           DATE,
    SG_ORIGEM_CAD           VARCHAR(1),
    ID_LOG_INC              INTEGER,
    DH_LOG_INC              TIMESTAMP,
    CONSTRAINT PK_CAD_PESSOA PRIMARY KEY (ID_PESSOA)
);

CREATE TABLE CAD_CONTATO_PESSOA (
    ID_CONTATO_PESSOA       INTEGER NOT NULL,
    ID_PESSOA               INTEGER,
    NO_FONE                 VARCHAR(20),
    NM_CONTATO              VARCHAR(40),
    ST_FONE_PRINCIPAL       VARCHAR(1),
    ST_CONTATO_COBRANCA     VARCHAR(1),
    ST_CONTATO_COMERCIAL    VARCHAR(1),
    ST_FAX_PRINCIPAL        VARCHAR(1),
    NM_E_MAIL               VARCHAR(50),
    ST_EMAIL_PRINCIPAL      VARCHAR(1),
    ST_EMAIL_COMISSAO       VARCHAR(1),
    ST_EMAIL_NFE            VARCHAR(1),
    CT_CONTROLADOR          VARCHAR(1),
    CT_ADMINISTRADOR        VARCHAR(1),
    CT_PROCURADOR           VARCHAR(1),
    CT_CONTROLADORA         VARCHAR(1),
    CT_CONTROLADA           VARCHAR(1),
    CT_COLIGADA             VARCHAR(1),
    SG_ORIGEM_CAD           VARCHAR(1),
    CONSTRAINT PK_CAD_CONTATO_PESSOA PRIMARY KEY (ID_CONTATO_PESSOA)
);

CREATE TABLE CAD_END_PESSOA (
    ID_END_PESSOA           INTEGER NOT NULL,
    ID_PESSOA               INTEGER,
    ID_CIDADE               INTEGER,
    NO_CEP                  VARCHAR(8),
    NM_LOGRADOURO           VARCHAR(50),
    DS_NUMERO               VARCHAR(10),
    DS_COMPLEMENTO          VARCHAR(50),
    NM_BAIRRO               VARCHAR(30),
    ST_FATURA               VARCHAR(1),
    ST_ENTREGA              VARCHAR(1),
    ST_COBRANCA             VARCHAR(1),
    ST_CORRESP              VARCHAR(1),
    ST_COMERCIAL            VARCHAR(1),
    ST_RESIDENCIAL          VARCHAR(1),
    ST_CONJUGE              VARCHAR(1),
    SG_ORIGEM_CAD           VARCHAR(1),
    ID_LOG_INC              INTEGER,
    DH_LOG_INC              TIMESTAMP,
    CONSTRAINT PK_CAD_END_PESSOA PRIMARY KEY (ID_END_PESSOA)
);

CREATE TABLE TAB_PRECO_TABELA (
    ID_PRECO_TABELA         INTEGER NOT NULL,
    ID_TABELA_PRECO         INTEGER,
    ID_PRODUTO              INTEGER,
    VL_PRECO                NUMERIC(18,4),
    ST_ATIVO                VARCHAR(1),
    CONSTRAINT PK_TAB_PRECO_TABELA PRIMARY KEY (ID_PRECO_TABELA)
);

/* ---------------------------------------------------------------- written on both sides: open items and movements, mail, the trip's parameter row */

CREATE TABLE MOV_FINANCEIRO (
    ID_FINANCEIRO           INTEGER NOT NULL,
    DT_EMISSAO              DATE,
    NO_DOCUMENTO            VARCHAR(10),
    ID_PESSOA               INTEGER,
    ID_TP_MOV_FINANC        INTEGER,
    DT_VENCTO               DATE,
    VL_DOCUMENTO            NUMERIC(18,2),
    ID_MOTIVO_FINANC        INTEGER,
    DS_HISTORICO            VARCHAR(50),
    DT_BAIXA                DATE,
    VL_BAIXA                NUMERIC(18,2),
    ID_TP_COBRANCA          INTEGER,
    NO_DOC_COBRANCA         VARCHAR(48),
    ID_EMPRESA              INTEGER,
    ID_TP_PAGTO             INTEGER,
    ID_NF_COMERCIO          INTEGER,
    VL_IRRF                 NUMERIC(18,2),
    VL_DESCONTO             NUMERIC(18,2),
    VL_MULTA                NUMERIC(18,2),
    VL_JUROS                NUMERIC(18,2),
    ID_CONTA                INTEGER,
    VL_OUTROS               NUMERIC(18,2),
    VL_ABATIMENTO           NUMERIC(18,2),
    VL_OUTRAS_REDUCOES      NUMERIC(18,2),
    VL_MONETARIA            NUMERIC(18,2),
    VL_OUTROS_ACRESCIMOS    NUMERIC(18,2),
    ID_EDI_INSTRUCOES_COBRANCA_1 INTEGER,
    ID_EDI_INSTRUCOES_COBRANCA_2 INTEGER,
    NO_EDI_DIAS_INSTRUCAO_1 SMALLINT,
    NO_EDI_DIAS_INSTRUCAO_2 SMALLINT,
    DS_EDI_INSTRUCOES_COBRANCA BLOB SUB_TYPE TEXT,
    CD_AGENCIA_CEDENTE      VARCHAR(40),
    CD_BARRAS               VARCHAR(44),
    DS_LINHA_DIGITAVEL      VARCHAR(54),
    CD_EDI_ESPECIE_TITULO   VARCHAR(2),
    CD_EDI_IDENTIFICACAO    VARCHAR(1),
    ID_SITUACAO_COBRANCA    INTEGER,
    VL_PIS_RETIDO           NUMERIC(18,2),
    VL_COFINS_RETIDO        NUMERIC(18,2),
    VL_CS_RETIDO            NUMERIC(18,2),
    CD_EDI_BANCO            VARCHAR(3),
    ID_ATUALIZA_KIT         INTEGER,
    DH_LOG_INC              TIMESTAMP,
    VL_VARIACAO_CAMBIAL     NUMERIC(18,2),
    NO_CHEQUE               VARCHAR(12),
    ID_FINANCEIRO_CENTRAL   INTEGER,
    VL_ISS_RETIDO           NUMERIC(18,2),
    CONSTRAINT PK_MOV_FINANCEIRO PRIMARY KEY (ID_FINANCEIRO)
);

/* Internal mail. A message is unread while DT_RECEB is null; not yet sent to a kit while
   DH_TRANSMISSAO is null. */
CREATE TABLE SIS_COMUNICACAO (
    ID_COMUNICACAO          INTEGER NOT NULL,
    DT_COMUNICACAO          DATE,
    HO_COMUNICACAO          TIME,
    ID_REMETENTE            INTEGER,
    ID_DESTINATARIO         INTEGER,
    DS_ASSUNTO              VARCHAR(50),
    DS_COMUNICACAO          BLOB SUB_TYPE TEXT,
    DT_RECEB                DATE,
    HO_RECEB                TIME,
    DH_TRANSMISSAO          TIMESTAMP,
    ID_CENTRAL              INTEGER,
    ID_ATUALIZA_KIT         INTEGER,
    CONSTRAINT PK_SIS_COMUNICACAO PRIMARY KEY (ID_COMUNICACAO)
);

CREATE TABLE TAB_PARAMETRO (
    ID_PARAMETRO                    INTEGER NOT NULL,
    /* company shown in the title, the reports and the support mail */
    NM_EMPRESA                      VARCHAR(100),
    NO_CNPJCPF                      VARCHAR(14),
    NM_CONTATO                      VARCHAR(40),
    NO_FONE                         VARCHAR(20),
    DS_E_MAIL                       VARCHAR(250),
    LOGO_EMPRESA                    BLOB SUB_TYPE 0 SEGMENT SIZE 4096,
    FM_MASCARA_QUANTIDADE           VARCHAR(20),
    FM_MASCARA_VALOR                VARCHAR(20),
    ST_CONFIRMA_SAIR                VARCHAR(1),
    TX_BLOQUEIO                     BLOB SUB_TYPE TEXT,
    /* general settings of the exchange with the kits */
    ID_EMPRESA                      INTEGER,
    NM_ESPECIFICACAO_TECNICA        VARCHAR(30),
    ID_USUARIO_CENTRAL              INTEGER,
    NM_PASTA_FTP_VENDEDOR           VARCHAR(250),
    ID_VENDEDOR_LOJA                INTEGER,
    ID_USUARIO_WSSIM                INTEGER,
    ID_NAT_OPERACAO_NF_VENDEDOR     INTEGER,
    ID_NAT_OPERACAO_PEDIDO_VENDEDOR INTEGER,
    ID_NAT_OPERACAO_FORA            INTEGER,
    ID_NAT_OPERACAO_PEDIDO_NFE      INTEGER,
    ID_NAT_OPERACAO_BONIFICACAO     INTEGER,
    ID_TABELA_PRECO                 INTEGER,
    ID_EMPRESA_CLIENTE_NOVO         INTEGER,
    ID_TABELA_PRECO_CLIENTE_NOVO    INTEGER,
    ST_TAG_VTOTTRIB                 VARCHAR(1),
    DT_VENCTO_BOLETO                DATE,
    HR_INICIAL_TRABALHO             TIME,
    HR_FINAL_TRABALHO               TIME,
    PO_MULTA                        NUMERIC(9,4),
    PO_JUROS                        NUMERIC(9,4),
    QT_DIAS_ATRASO_BLOQ_CRED        INTEGER,
    ID_PRODUTO_PRINCIPAL            INTEGER,
    VL_PRODUTO_PROMO1               NUMERIC(18,2),
    VL_PRODUTO_PROMO2               NUMERIC(18,2),
    ID_PLANO_PAGTO_CAR_CREDITO      INTEGER,
    ID_PLANO_PAGTO_CAR_DEBITO       INTEGER,
    ID_CONTA_CAR_CREDITO            INTEGER,
    ID_CONTA_CAR_DEBITO             INTEGER,
    /* the trip a kit's copy of this row belongs to, and what the kit records on the road */
    ID_ATUALIZA_KIT                 INTEGER,
    DH_ATUALIZACAO_INICIAL          TIMESTAMP,
    DH_ATUALIZACAO_FINAL            TIMESTAMP,
    VL_KM_INICIAL                   INTEGER,
    VL_KM_FINAL                     INTEGER,
    VL_PESO_SAIDA                   INTEGER,
    VL_PESO_PRESSAO                 INTEGER,
    VL_PESO_CARREGAMENTO            INTEGER,
    VL_PESO_RETORNO                 INTEGER,
    QT_SAIDA_NITRO                  NUMERIC(9,3),
    QT_CARGA_NITRO                  NUMERIC(9,3),
    QT_RETORNO_NITRO                NUMERIC(9,3),
    DS_LIBERACAO_PRESSAO            VARCHAR(250),
    CONSTRAINT PK_TAB_PARAMETRO PRIMARY KEY (ID_PARAMETRO)
);

/* ---------------------------------------------------------------- written by the kit on the road */

CREATE TABLE MOV_NF_COMERCIO (
    ID_NF_COMERCIO          INTEGER NOT NULL,
    ID_EMPRESA              INTEGER,
    NR_NOTA_FISCAL          INTEGER,
    DS_MODELO_NF            VARCHAR(1),
    DS_SERIE_NF             VARCHAR(3),
    ID_ST_NF                INTEGER,
    ID_DESTINATARIO_REMETENTE INTEGER,
    ID_CIDADE               INTEGER,
    DT_EMISSAO              DATE,
    DT_SAIDA_ENTRADA        DATE,
    ID_TP_COBRANCA          INTEGER,
    VL_PRODUTOS             NUMERIC(18,2),
    VL_FRETE                NUMERIC(18,2),
    VL_SEGURO               NUMERIC(18,2),
    VL_OUT_DESPESAS         NUMERIC(18,2),
    VL_IPI                  NUMERIC(18,2),
    VL_DESCONTO             NUMERIC(18,2),
    VL_TOTAL_NF             NUMERIC(18,2),
    VL_BASE_ICMS            NUMERIC(18,2),
    VL_ICMS                 NUMERIC(18,2),
    VL_BASE_ICMS_SUBST      NUMERIC(18,2),
    VL_ICMS_SUBST           NUMERIC(18,2),
    ID_TRANSPORTADORA       INTEGER,
    ID_TP_FRETE             INTEGER,
    DS_PLACA_VEICULO        VARCHAR(7),
    DS_UF_PLACA             VARCHAR(2),
    DS_NOSSO_PEDIDO         VARCHAR(30),
    DS_PEDIDO_CLIENTE       VARCHAR(30),
    ID_NAT_OPERACAO         INTEGER,
    ID_TP_MOV_ESTOQUE       INTEGER,
    ST_FINANCEIRO           VARCHAR(1),
    TX_OBS_NF               BLOB SUB_TYPE TEXT,
    NO_VOLUMES              INTEGER,
    DS_ESPECIE              VARCHAR(21),
    DS_MARCA                VARCHAR(10),
    DS_NUMERO               VARCHAR(10),
    VL_COMISSAO             NUMERIC(18,2),
    ID_VENDEDOR             INTEGER,
    ID_PLANO_PAGTO          INTEGER,
    ID_CONTA                INTEGER,
    TX_INFORMACAO_IMPRESSAO BLOB SUB_TYPE TEXT,
    VL_TOTAL_PESO_LIQ       NUMERIC(18,3),
    VL_TOTAL_PESO_BRUT      NUMERIC(18,3),
    ID_END_FATURAMENTO      INTEGER,
    HR_IMPRESSAO            TIMESTAMP,
    ID_FRETE                INTEGER,
    SG_ESTADO               VARCHAR(2),
    ID_END_ENTREGA          INTEGER,
    ID_CIDADE_ENTREGA       INTEGER,
    SG_ESTADO_ENTREGA       VARCHAR(2),
    DT_VENCTO1              DATE,
    ID_MODELO_DOC           INTEGER,
    ID_TP_PAGTO             INTEGER,
    ID_MODELO_DOC_FISCAL    INTEGER,
    VL_DESPESA_IMPOSTO      NUMERIC(18,2),
    ST_GERAR_SINTEGRA       VARCHAR(1),
    NO_MES_APURACAO_ICMS    INTEGER,
    NO_ANO_APURACAO_ICMS    INTEGER,
    DT_SINTEGRA             DATE,
    HR_SOLICITACAO          TIME,
    CT_CALCULAR_PESO        VARCHAR(1),
    ST_USAR_SALDO           VARCHAR(1),
    ST_IMPOSTO_ANTEC        VARCHAR(1),
    ST_INCLUIR_FRETE_PARC   VARCHAR(1),
    CT_GARANTIA             VARCHAR(1),
    CT_INTERNET             VARCHAR(1),
    CT_ESPECIFICACOES_TECNICAS VARCHAR(1),
    CT_MOSTRAR_FOTO         VARCHAR(1),
    CT_MOSTRAR_COMISSAO     VARCHAR(1),
    CT_CUSTO_MARGEM         VARCHAR(1),
    CT_FRETE                VARCHAR(1),
    ST_OMITIR_VL_PRODUTO    VARCHAR(1),
    ST_OMITIR_VL_SERVICO    VARCHAR(1),
    ST_OMITIR_COD_FAB       VARCHAR(1),
    ST_EMERGENCIA           VARCHAR(1),
    ST_INDICACAO            VARCHAR(1),
    ST_VERIFICACAO          VARCHAR(1),
    ST_AGENDAMENTO          VARCHAR(1),
    ST_MANTER_FRETE         VARCHAR(1),
    ST_DEVOLVIDO            VARCHAR(1),
    TX_MSG_FISCO            BLOB SUB_TYPE TEXT,
    ID_ATUALIZA_KIT         INTEGER,
    CONSTRAINT PK_MOV_NF_COMERCIO PRIMARY KEY (ID_NF_COMERCIO)
);

/* Values with four decimals: the kits compute items to the fourth place. */
CREATE TABLE MOV_NF_COMERCIO_ITEM (
    ID_NF_COMERCIO_ITEM     INTEGER NOT NULL,
    ID_NF_COMERCIO          INTEGER,
    ID_PRODUTO              INTEGER,
    QT_PRODUTO              NUMERIC(18,4),
    VL_UNITARIO             NUMERIC(18,4),
    ID_ORIGEM_MERC          INTEGER,
    ID_TRIBUT_ICMS          INTEGER,
    PO_ALIQ_ICMS            NUMERIC(9,4),
    PO_REDUCAO_ICMS         NUMERIC(9,4),
    PO_ALIQ_IPI             NUMERIC(9,4),
    VL_IPI                  NUMERIC(18,4),
    VL_ICMS                 NUMERIC(18,4),
    VL_CUSTO_REAL           NUMERIC(18,4),
    CD_IPI                  VARCHAR(10),
    CD_REGRA                VARCHAR(10),
    CD_SITUACAO_TRIBUTARIA  VARCHAR(3),
    NM_PRODUTO              VARCHAR(100),
    TX_ESPECIFICACOES       BLOB SUB_TYPE TEXT,
    NO_ITEM                 INTEGER,
    CT_REVENDEDOR           VARCHAR(1),
    VL_BASE_TOTAL_ICMS      NUMERIC(18,4),
    VL_DESCONTO             NUMERIC(18,4),
    VL_BASE_ICMS_SUBST      NUMERIC(18,4),
    VL_ICMS_SUBST           NUMERIC(18,4),
    VL_ICMS_SINTEGRA        NUMERIC(18,4),
    VL_BASE_IPI             NUMERIC(18,4),
    VL_BASE_PRODUTO         NUMERIC(18,4),
    VL_BASE_DESPESAS        NUMERIC(18,4),
    ST_FRETE_INCLUSO        VARCHAR(1),
    VL_TOTAL_AJUSTADO       NUMERIC(18,4),
    VL_TOTAL                NUMERIC(18,4),
    NO_CFOP                 VARCHAR(4),
    VL_BASE_ISENTO_ICMS     NUMERIC(18,4),
    VL_BASE_OUTRAS_ICMS     NUMERIC(18,4),
    VL_BASE_ISENTO_IPI      NUMERIC(18,4),
    VL_BASE_OUTRAS_IPI      NUMERIC(18,4),
    PO_VAL_AGREGADO         NUMERIC(9,4),
    PO_ICMS_SUBST           NUMERIC(9,4),
    CD_CFOP                 VARCHAR(4),
    VL_FRETE_AJUSTADO       NUMERIC(18,4),
    VL_SEGURO_AJUSTADO      NUMERIC(18,4),
    VL_OUTRAS_AJUSTADO      NUMERIC(18,4),
    VL_DESCONTO_AJUSTADO    NUMERIC(18,4),
    DS_OBSERVACOES          VARCHAR(250),
    NO_KIT                  INTEGER,
    QT_KIT                  NUMERIC(18,4),
    QT_PRODUTO_KIT          NUMERIC(18,4),
    ST_GERAR_SINTEGRA       VARCHAR(1),
    DT_SINTEGRA             DATE,
    ID_REGRA_ICMS           INTEGER,
    CD_CSOSN                VARCHAR(3),
    CD_CST_IPI              VARCHAR(2),
    CD_CST_PIS              VARCHAR(2),
    VL_BC_PIS               NUMERIC(18,4),
    PO_PIS                  NUMERIC(9,4),
    VL_PIS                  NUMERIC(18,4),
    CD_CST_COFINS           VARCHAR(2),
    VL_BC_COFINS            NUMERIC(18,4),
    PO_COFINS               NUMERIC(9,4),
    VL_COFINS               NUMERIC(18,4),
    NO_ITEM_PEDIDO_CLIENTE  INTEGER,
    VL_UNIT_TABELA          NUMERIC(18,4),
    PO_COMISSAO             NUMERIC(9,4),
    ST_MANTER_PRECO         VARCHAR(1),
    ST_MANTER_COMISSAO      VARCHAR(1),
    NO_LOTE_VENDA           VARCHAR(20),
    DT_CRIACAO_LOTE_VENDA   DATE,
    DT_VALIDADE_VENDA       DATE,
    CONSTRAINT PK_MOV_NF_COMERCIO_ITEM PRIMARY KEY (ID_NF_COMERCIO_ITEM)
);

CREATE TABLE MOV_OCORRENCIA (
    ID_OCORRENCIA           INTEGER NOT NULL,
    ID_PRODUTO              INTEGER,
    ID_PESSOA               INTEGER,
    ID_USUARIO              INTEGER,
    CT_RECLAMACAO           VARCHAR(1),
    CT_SUGESTAO             VARCHAR(1),
    CT_SOLITACAO            VARCHAR(1),
    CT_INFORMATIVO          VARCHAR(1),
    CT_CONTATO              VARCHAR(1),
    CT_VISITA               VARCHAR(1),
    DT_REGISTRO             DATE,
    TX_OCORRENCIA           BLOB SUB_TYPE TEXT,
    CT_ALERTA               VARCHAR(1),
    ID_SITUACAO             INTEGER,
    ID_MOTIVO               INTEGER,
    HO_REGISTRO             TIME,
    ID_ATUALIZA_KIT         INTEGER,
    CONSTRAINT PK_MOV_OCORRENCIA PRIMARY KEY (ID_OCORRENCIA)
);

CREATE TABLE MOV_OCORRENCIA_MOTIVO (
    ID_OCORRENCIA_MOTIVO    INTEGER NOT NULL,
    ID_OCORRENCIA           INTEGER,
    ID_MOTIVO               INTEGER,
    CONSTRAINT PK_MOV_OCORRENCIA_MOTIVO PRIMARY KEY (ID_OCORRENCIA_MOTIVO)
);

/* Event log of the sales documents (ID_LOG_REGISTRO is the document). */
CREATE TABLE MOV_LOG_CONTROLE (
    ID_LOG_CONTROLE         INTEGER NOT NULL,
    ID_LOG_EVENTO           INTEGER,
    DH_LOG_EVENTO           TIMESTAMP,
    ID_LOG_USUARIO          INTEGER,
    ID_LOG_REGISTRO         INTEGER,
    DS_LOG_OBSERVACAO       VARCHAR(250),
    CONSTRAINT PK_MOV_LOG_CONTROLE PRIMARY KEY (ID_LOG_CONTROLE)
);
/* A customer the seller registered on the road, one row per sales document it was created for. */
CREATE TABLE CAD_CLIENTE_NOVO (
    ID_CLIENTE_NOVO         INTEGER NOT NULL,
    ID_NF_COMERCIO          INTEGER,
    NO_CNPJ_CPF             VARCHAR(14),
    NM_PESSOA               VARCHAR(50),
    NM_CONTATO              VARCHAR(40),
    NO_FONE1                VARCHAR(20),
    NO_FONE2                VARCHAR(20),
    NM_BAIRRO               VARCHAR(30),
    NM_E_MAIL               VARCHAR(250),
    NM_LOGRADOURO           VARCHAR(50),
    DS_NUMERO               VARCHAR(60),
    DS_COMPLEMENTO          VARCHAR(50),
    ID_CIDADE               INTEGER,
    NO_CEP                  VARCHAR(8),
    TX_OBS_PESSOA           BLOB SUB_TYPE TEXT,
    DT_NASCIMENTO           DATE,
    CONSTRAINT PK_CAD_CLIENTE_NOVO PRIMARY KEY (ID_CLIENTE_NOVO)
);

/* ---------------------------------------------------------------- numbering lent to the kit */

/* Row 1 numbers invoices (model 83), row 2 orders (model 87): the kit numbers from the first lent
   block (NO_PROXIMO_NUM .. NO_PROXIMO_NUM_MAX) and then from the reserve block; NO_PROXIMO_RESERV
   becomes null once the kit has moved on to the reserve. */
CREATE TABLE TAB_NUM_DOCUMENTO (
    ID_NUM_DOCUMENTO        INTEGER NOT NULL,
    ID_EMPRESA              INTEGER,
    ID_MODELO_DOC           INTEGER,
    DS_SERIE_NF             VARCHAR(3),
    NO_PROXIMO_NUM          INTEGER,
    NO_PROXIMO_NUM_MAX      INTEGER,
    NO_PROXIMO_RESERV       INTEGER,
    NO_PROXIMO_RESERV_MAX   INTEGER,
    ID_NUMERA_KIT_FAIXA1    INTEGER,
    ID_NUMERA_KIT_FAIXA2    INTEGER,
    CONSTRAINT PK_TAB_NUM_DOCUMENTO PRIMARY KEY (ID_NUM_DOCUMENTO)
);

/* ---------------------------------------------------------------- indexes */

/* The daily update reads a received file's items, movements and event log document by document. */
CREATE INDEX IX_MOV_NF_COMERCIO_ITEM_NF ON MOV_NF_COMERCIO_ITEM (ID_NF_COMERCIO);
CREATE INDEX IX_MOV_FINANCEIRO_NF ON MOV_FINANCEIRO (ID_NF_COMERCIO);
CREATE INDEX IX_MOV_LOG_CONTROLE_REGISTRO ON MOV_LOG_CONTROLE (ID_LOG_REGISTRO);

/* ---------------------------------------------------------------- the only row of the template */

INSERT INTO TAB_PARAMETRO (ID_PARAMETRO) VALUES (1);
COMMIT;
