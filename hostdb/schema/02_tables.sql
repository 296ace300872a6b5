/* Tables of the host pharmacy system that the export reads.

   Conventions of the stored data:
   - DOCS.STATUS 2 is a closed (booked) document; only closed documents move goods.
   - DOCITEM amounts and quantities carry the direction of the movement: positive when
     goods come into the department, negative when they leave it. DOCITEM.ZNAK is that
     direction (+1 / -1), so ZNAK * amount is always the magnitude. Lines of an
     inventory (DOCTYPE 19) are counts: QTTY is the counted quantity, ZNAK is +1, and the
     recorded quantity of the same lot is in INVENTSTOCK.
   - QTTY is an integer number of parts: a pack sold by blisters has ITEMS.DIVISOR > 1,
     FLOATQTTY = QTTY / DIVISOR.
   - Partners of type 1 are departments: their PARTNER_ID equals the DEP_ID.
   - A supplier receipt (DOCTYPE 1) is a goods party: PARTIES.PART_ID = its DOC_ID.
   - Receipt payments (BILLS.CACHE_PAY, E_PAY, AVANS_PAY) are non-negative money amounts;
     DOCITEM.CACHE_PAY/E_PAY/AVANS_PAY split them over the receipt's lines so that for every
     line CACHE_PAY + E_PAY + AVANS_PAY = ZNAK * ASUM.
   - BILLS.PAYMENT: 1 cash, 2 card, 8 mixed (cash, card and advance together).
   - DOCS.SUBTYPE of retail documents (DOCTYPE 40): 40 sale receipt, 41 annulment of the
     receipt named by REF_ID, 42 return receipt, 47 advance deposit (gift card sale),
     48 advance return. */

CREATE TABLE FIRMS (
  FIRM_ID      INTEGER NOT NULL PRIMARY KEY,
  FIRM_NAME    VARCHAR(100) NOT NULL,
  INN          VARCHAR(20),
  KPP          VARCHAR(20),
  OKPO         VARCHAR(20),
  UADDR        VARCHAR(250)
);

CREATE TABLE NODES (
  NODE_ID      INTEGER NOT NULL PRIMARY KEY,
  NODE_NAME    VARCHAR(60) NOT NULL,
  ADDRESS      VARCHAR(250)
);

CREATE TABLE DEPARTMENT (
  DEP_ID       INTEGER NOT NULL PRIMARY KEY,
  DEP_NAME     VARCHAR(60) NOT NULL,
  NODE_ID      INTEGER REFERENCES NODES,
  FIRM_ID      INTEGER REFERENCES FIRMS,
  INVENTDATE   DATE,          /* start inventory: the first goods report starts here */
  ISACTIVE     T_BOOL
);

CREATE TABLE PARTNERS (
  PARTNER_ID   INTEGER NOT NULL PRIMARY KEY,
  PARTNER_NAME VARCHAR(60) NOT NULL,
  FULL_NAME    VARCHAR(250),
  PARTNERTYPE  SMALLINT NOT NULL,   /* 1 department, 2 supplier, 3 wholesale client, 4 other */
  BUH_CODE     VARCHAR(10),         /* accounting code; empty when not linked */
  INN          VARCHAR(20),
  KPP          VARCHAR(20),
  OKPO         VARCHAR(20),
  PAYPERIOD    INTEGER,             /* days of deferred payment */
  CONTRACTNO   VARCHAR(100),
  CONTRACTDATE DATE,
  CODETYPE     INTEGER,             /* code system of the partner's goods dictionary (EXT_MEDICINE) */
  ADDRESS      VARCHAR(250)
);

CREATE TABLE CONTRACTS (
  CONTRACT_ID  INTEGER NOT NULL PRIMARY KEY,
  PARTNER_ID   INTEGER NOT NULL REFERENCES PARTNERS,
  CONTRACTNO   VARCHAR(100),
  CONTRACTDATE DATE,
  CONTRACTNAME VARCHAR(100)
);

CREATE TABLE COUNTRY (
  COUNTRY_ID   INTEGER NOT NULL PRIMARY KEY,
  COUNTRY_NAME VARCHAR(60) NOT NULL,
  CODE         VARCHAR(3)
);

CREATE TABLE VENDOR (
  VENDOR_ID    INTEGER NOT NULL PRIMARY KEY,
  VENDOR_NAME  VARCHAR(100) NOT NULL,
  COUNTRY_ID   INTEGER REFERENCES COUNTRY,
  INN          VARCHAR(20)
);

CREATE TABLE UNITS (
  UNIT_ID      INTEGER NOT NULL PRIMARY KEY,
  UNIT_NAME    VARCHAR(20) NOT NULL,
  OK_CODE      VARCHAR(10),         /* OKEI code */
  UNITSCALE    NUMERIC(15,3) DEFAULT 1
);

CREATE TABLE TRADEKIND (
  TK_ID        INTEGER NOT NULL PRIMARY KEY,
  TK_NAME      VARCHAR(100) NOT NULL
);

CREATE TABLE MEDKIND (
  KIND_ID      INTEGER NOT NULL PRIMARY KEY,
  KIND_NAME    VARCHAR(60) NOT NULL
);

CREATE TABLE CATEGORIES (
  CAT_ID       SMALLINT NOT NULL PRIMARY KEY,
  CAT_NAME     VARCHAR(60) NOT NULL
);

CREATE TABLE MEDICINE (
  MED_ID       INTEGER NOT NULL PRIMARY KEY,
  MED_NAME     VARCHAR(120) NOT NULL,
  MED_FULLNAME VARCHAR(250),
  ISGROUP      SMALLINT DEFAULT 0 NOT NULL,   /* 1: a folder of the goods tree */
  PARENT_ID    INTEGER,
  VENDOR_ID    INTEGER REFERENCES VENDOR,
  COUNTRY_ID   INTEGER REFERENCES COUNTRY,
  UNIT_ID      INTEGER REFERENCES UNITS,
  TK_ID        INTEGER REFERENCES TRADEKIND,
  KIND_ID      INTEGER REFERENCES MEDKIND,
  VBARCODE     VARCHAR(13),
  GTIN         VARCHAR(14),
  MNN          VARCHAR(100),                  /* international non-proprietary name */
  ISGV         T_BOOL,                        /* vital and essential drug */
  NDS          T_NDS
);

CREATE TABLE MED_BUILD (
  MED_ID       INTEGER NOT NULL PRIMARY KEY REFERENCES MEDICINE,
  ARTICLE      VARCHAR(15)
);

CREATE TABLE PROPS (
  PROP_ID      INTEGER NOT NULL PRIMARY KEY,
  PROP_NAME    VARCHAR(60) NOT NULL,
  PROPTYPE     SMALLINT NOT NULL              /* 1 flag, 2 number, 3 text, 4 date */
);

CREATE TABLE MEDPROPS (
  MED_ID       INTEGER NOT NULL REFERENCES MEDICINE,
  PROP_ID      INTEGER NOT NULL REFERENCES PROPS,
  VAL_NUM      NUMERIC(15,4),
  VAL_STR      VARCHAR(50),
  VAL_DATE     DATE,
  PRIMARY KEY (MED_ID, PROP_ID)
);

CREATE TABLE EXT_MEDICINE (
  CODETYPE     INTEGER NOT NULL,
  MED_ID       INTEGER NOT NULL REFERENCES MEDICINE,
  EXT_CODE     VARCHAR(30) NOT NULL,
  PRIMARY KEY (CODETYPE, MED_ID)
);

/* Product codes of the start inventory, by external code (read through PR_EXT_SCODE). */
CREATE TABLE EXT_SCODES (
  EXT_CODE     VARCHAR(30) NOT NULL PRIMARY KEY,
  SCODE        VARCHAR(30) NOT NULL
);

CREATE TABLE DOCTYPES (
  DOCTYPE      SMALLINT NOT NULL PRIMARY KEY, /* document types and subtypes share the list */
  LABEL        VARCHAR(60) NOT NULL,
  PARENT_TYPE  SMALLINT
);

CREATE TABLE USERS (
  USER_ID      INTEGER NOT NULL PRIMARY KEY,
  USER_NAME    VARCHAR(60) NOT NULL,
  LOGIN        VARCHAR(63) NOT NULL UNIQUE,   /* database user name, upper case */
  ISADMIN      T_BOOL                          /* 1: every department */
);

CREATE TABLE USERDEPS (
  USER_ID      INTEGER NOT NULL REFERENCES USERS,
  DEP_ID       INTEGER NOT NULL REFERENCES DEPARTMENT,
  PRIMARY KEY (USER_ID, DEP_ID)
);

CREATE TABLE DOCS (
  DOC_ID       BIGINT NOT NULL PRIMARY KEY,
  DOCTYPE      SMALLINT NOT NULL,
  SUBTYPE      SMALLINT,
  DOCNO        VARCHAR(20),
  DOCDATE      DATE NOT NULL,
  DEP_ID       INTEGER NOT NULL REFERENCES DEPARTMENT,
  PARTNER_ID   INTEGER,             /* supplier, client, or the other department */
  REF_ID       BIGINT,              /* referenced document or party */
  STATUS       SMALLINT DEFAULT 0 NOT NULL,
  CLOSEDATE    TIMESTAMP,
  LOGDATE      TIMESTAMP,
  USER_ID      INTEGER,
  INVOICE_NUM  VARCHAR(20),
  INVOICE_DATE DATE,
  TOV_STATE    SMALLINT DEFAULT 0 NOT NULL    /* 1: counted in a current goods report */
);
CREATE INDEX DOCS_DEP_DATE ON DOCS (DEP_ID, DOCDATE);
CREATE INDEX DOCS_DATE ON DOCS (DOCDATE);
CREATE INDEX DOCS_REF ON DOCS (REF_ID);

CREATE TABLE PARTIES (
  PART_ID      BIGINT NOT NULL PRIMARY KEY,   /* = DOC_ID of the supplier receipt */
  PARTNER_ID   INTEGER REFERENCES PARTNERS,
  DEP_ID       INTEGER,
  DOCNO        VARCHAR(20),
  DOCDATE      DATE,
  INVOICE_NUM  VARCHAR(20),
  INVOICE_DATE DATE,
  FACTURA_NUM  VARCHAR(20),
  FACTURA_DATE DATE,
  CAT_ID       SMALLINT REFERENCES CATEGORIES
);

CREATE TABLE ITEMS (
  IID          BIGINT NOT NULL PRIMARY KEY,   /* a lot of goods with its prices */
  MED_ID       INTEGER NOT NULL REFERENCES MEDICINE,
  PART_ID      BIGINT REFERENCES PARTIES,
  OLD_IID      BIGINT,                        /* lot this one was repriced from */
  NDS          T_NDS,
  SPRICE       T_PRICE,                       /* purchase price without VAT */
  SNDSSUME     T_PRICE,                       /* purchase VAT per unit */
  SALLPRICE    NUMERIC(18,4),                 /* purchase price with VAT */
  RPRICE       T_PRICE,                       /* retail price */
  VPRICE       T_PRICE,                       /* manufacturer's price */
  REGPRICE     T_PRICE,                       /* registered price of a vital drug */
  FACT_RATE    NUMERIC(9,2),                  /* actual mark-up, percent */
  VMN          SMALLINT DEFAULT 0,            /* 1: purchase VAT is given per unit */
  DIVISOR      INTEGER DEFAULT 1 NOT NULL,
  VALID_DATE   DATE,
  MADEDATE     DATE,
  GTD          VARCHAR(30),
  SERIA        VARCHAR(30),
  IVBARCODE    VARCHAR(13),
  IBARCODE     VARCHAR(13),
  SERT_NUM     VARCHAR(80),
  SERT_WHO     VARCHAR(100),
  SERT_DATE    DATE,
  SERT_DATEB   DATE,
  HAS_TAGS     T_BOOL
);

CREATE TABLE DOCITEM (
  DOC_ID       BIGINT NOT NULL REFERENCES DOCS ON DELETE CASCADE,
  NUM          INTEGER NOT NULL,
  IID          BIGINT NOT NULL REFERENCES ITEMS,
  OLD_IID      BIGINT,
  ZNAK         SMALLINT NOT NULL,
  QTTY         INTEGER NOT NULL,
  FLOATQTTY    NUMERIC(18,3) NOT NULL,
  NDS          T_NDS,
  SSUM         T_SUM DEFAULT 0,
  SNDSSUM      T_SUM DEFAULT 0,
  SALLSUM      NUMERIC(18,4) DEFAULT 0,
  RSUM         NUMERIC(18,2) DEFAULT 0,
  DISCSUM      T_SUM DEFAULT 0,
  ASUM         T_SUM DEFAULT 0,
  NDSSUM       T_SUM DEFAULT 0,
  USUM         T_SUM DEFAULT 0,       /* container */
  AKCIZSUM     T_SUM DEFAULT 0,       /* excise */
  RATESUM      T_SUM,                 /* trade margin: ASUM - SSUM - SNDSSUM (set by trigger) */
  CACHE_PAY    T_SUM DEFAULT 0,
  E_PAY        T_SUM DEFAULT 0,
  AVANS_PAY    T_SUM DEFAULT 0,
  PRIMARY KEY (DOC_ID, NUM)
);
CREATE INDEX DOCITEM_IID ON DOCITEM (IID);

CREATE TABLE DOCOPTIONS (
  DOC_ID           BIGINT NOT NULL PRIMARY KEY REFERENCES DOCS ON DELETE CASCADE,
  COMMENT          VARCHAR(250),
  ORDER_ID         INTEGER,
  PNDS             T_BOOL,     /* supplier prices include VAT */
  SNDSLGOT         T_BOOL,     /* VAT exemption */
  FIX_INVOICE_NUM  VARCHAR(20),
  FIX_INVOICE_DATE DATE
);

CREATE TABLE DOCPAYMENTS (
  DOC_ID       BIGINT NOT NULL PRIMARY KEY REFERENCES DOCS ON DELETE CASCADE,
  PAYDATE      DATE,
  FACTDATE     DATE,
  PAYSUM       T_SUM
);

CREATE TABLE INVENTSTOCK (
  DOC_ID       BIGINT NOT NULL REFERENCES DOCS ON DELETE CASCADE,
  IID          BIGINT NOT NULL REFERENCES ITEMS,
  QTTY         INTEGER NOT NULL,  /* recorded quantity in parts */
  PRIMARY KEY (DOC_ID, IID)
);

CREATE TABLE OPT (
  DOC_ID       BIGINT NOT NULL PRIMARY KEY REFERENCES DOCS ON DELETE CASCADE,
  CONTRACT_ID  INTEGER REFERENCES CONTRACTS,
  OPERDATE     TIMESTAMP,
  FACTURA_NUM  VARCHAR(20),
  FACTURA_DATE DATE,
  ADDRESSDOST  VARCHAR(250),
  SAMOVYZOV    T_BOOL,
  CARNUM       VARCHAR(20),
  CARDESCR     VARCHAR(60),
  CARDRIVER    VARCHAR(60),
  CARWORKER    VARCHAR(60),
  CONTACTTEL   VARCHAR(60),
  RESP_POST    VARCHAR(60),
  RESP_FIO     VARCHAR(60)
);

CREATE TABLE KKMS (
  KKM_ID       INTEGER NOT NULL PRIMARY KEY,
  DEP_ID       INTEGER NOT NULL REFERENCES DEPARTMENT,
  KKMNO        INTEGER,
  KKM_NUM      VARCHAR(20),      /* factory number */
  KKM_NAME     VARCHAR(60),
  KKM_MODEL    VARCHAR(60)
);

CREATE TABLE KM_SMEN (
  SMEN_ID      INTEGER NOT NULL PRIMARY KEY,
  KKM_ID       INTEGER NOT NULL REFERENCES KKMS,
  SMENNO       INTEGER,
  STARTDATE    TIMESTAMP,
  CLOSEDATE    TIMESTAMP,
  SMENSUM      T_SUM,
  STARTSUM     T_SUM,
  USMEN_START  VARCHAR(60)       /* cashier who opened the shift */
);

CREATE TABLE RESERVES (
  RESERV_ID    INTEGER NOT NULL PRIMARY KEY,
  RESERV_NO    VARCHAR(20),
  RESERV_DATE  TIMESTAMP,
  ISASNA       T_BOOL             /* reservation made through the online ordering service */
);

CREATE TABLE BILLS (
  DOC_ID       BIGINT NOT NULL PRIMARY KEY REFERENCES DOCS ON DELETE CASCADE,
  SMEN_ID      INTEGER NOT NULL REFERENCES KM_SMEN,
  BILLNO       INTEGER,
  PAYMENT      SMALLINT NOT NULL,
  SALETYPE     SMALLINT DEFAULT 1 NOT NULL,  /* 1 retail, 2 preferential (partly paid by a fund) */
  CACHE_PAY    T_SUM DEFAULT 0,
  E_PAY        T_SUM DEFAULT 0,
  AVANS_PAY    T_SUM DEFAULT 0,
  RESERV_ID    INTEGER REFERENCES RESERVES
);
CREATE INDEX BILLS_SMEN ON BILLS (SMEN_ID);

CREATE TABLE GIFT_CARDS (
  GIFT_NUM     VARCHAR(20) NOT NULL PRIMARY KEY,
  IID          BIGINT NOT NULL REFERENCES ITEMS,
  GIFT_SUM     T_SUM NOT NULL,     /* face value */
  SALE_ID      BIGINT NOT NULL REFERENCES DOCS,   /* advance receipt that sold the card */
  SALE_DATE    TIMESTAMP NOT NULL,
  PAY_ID       BIGINT REFERENCES DOCS,            /* receipt paid with the card */
  PAY_DATE     TIMESTAMP,
  PAY_SUM      T_SUM
);
CREATE INDEX GIFT_CARDS_SALE_DATE ON GIFT_CARDS (SALE_DATE);
CREATE INDEX GIFT_CARDS_PAY_DATE ON GIFT_CARDS (PAY_DATE);

/* Goods reports: one department, one interval of days. STATUS 1 current, 0 out of date. */
CREATE TABLE TOV_REPORTS (
  REP_ID       INTEGER NOT NULL PRIMARY KEY,
  REP_NUM      INTEGER NOT NULL,
  DEP_ID       INTEGER NOT NULL REFERENCES DEPARTMENT,
  START_DATE   DATE NOT NULL,
  END_DATE     DATE NOT NULL,
  STATUS       SMALLINT DEFAULT 0 NOT NULL,
  CALC_TIME    TIMESTAMP
);
CREATE INDEX TOV_REPORTS_DEP ON TOV_REPORTS (DEP_ID, START_DATE);

/* Lines of a goods report. SECTION 0 opening balance, 1 income, 2 expense, 3 closing
   balance. RECTYPE 1 movement, 2 compensation of preferential sales. All sums are
   magnitudes (the section gives the direction) and follow one rule on every line:
     ASUM = RSUM - DISCSUM;  RATESUM = ASUM - SSUM - SNDSSUM;
     NDSSUM = VAT contained in ASUM at rate NDS (sum of the rounded VAT of the lines);
     retail movement lines (DOCTYPE 40, RECTYPE 1): CACHE_PAY + E_PAY + AVANS_PAY = ASUM;
     every other line has zero payments.
   Retail lines are per day, cash register, subtype, payment kind, sale type and VAT rate
   (DOC_ID null); document lines are per document, direction and VAT rate. Write-offs of
   subtypes 310 and 319 carry the subtype as DOCTYPE. */
CREATE TABLE TOV_ITEMS (
  ID            BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  REP_ID        INTEGER NOT NULL REFERENCES TOV_REPORTS ON DELETE CASCADE,
  SECTION       SMALLINT NOT NULL,
  RECTYPE       SMALLINT DEFAULT 1 NOT NULL,
  DOCDATE       DATE NOT NULL,
  DOCTYPE       SMALLINT NOT NULL,
  SUBTYPE       SMALLINT,
  DOC_ID        BIGINT,
  DOCNO         VARCHAR(20),
  INVOICE_NUM   VARCHAR(20),
  INVOICE_DATE  DATE,
  PARTNER_ID    INTEGER,
  KKM_ID        INTEGER,
  PAYMENT_ID    SMALLINT,
  SALETYPE_ID   SMALLINT,
  NDS           T_NDS,
  SSUM          T_SUM DEFAULT 0,
  SNDSSUM       T_SUM DEFAULT 0,
  RSUM          T_SUM DEFAULT 0,
  AKCIZSUM      T_SUM DEFAULT 0,
  ASUM          T_SUM DEFAULT 0,
  DISCSUM       T_SUM DEFAULT 0,
  NDSSUM        T_SUM DEFAULT 0,
  TARA          T_SUM DEFAULT 0,
  HELP_MATERIAL T_SUM DEFAULT 0,
  RATESUM       T_SUM DEFAULT 0,
  CACHE_PAY     T_SUM DEFAULT 0,
  E_PAY         T_SUM DEFAULT 0,
  AVANS_PAY     T_SUM DEFAULT 0
);
CREATE INDEX TOV_ITEMS_DATE ON TOV_ITEMS (DOCDATE);
/* The lines of one report within a period: the path from a department's reports to its lines. */
CREATE INDEX TOV_ITEMS_REP_DATE ON TOV_ITEMS (REP_ID, DOCDATE);

CREATE TABLE ORGANIZATION (
  PRED_ID             INTEGER NOT NULL PRIMARY KEY,
  NODE_ID             INTEGER,
  PRED_NAME           VARCHAR(100),
  NODE_NAME           VARCHAR(60),
  FULL_NAME           VARCHAR(250),
  INN                 VARCHAR(20),
  KPP                 VARCHAR(20),
  OKPO                VARCHAR(20),
  OKONH               VARCHAR(20),
  OKUD                VARCHAR(20),
  UADDR               VARCHAR(250),
  FADDR               VARCHAR(250),
  TOV_INTERVAL        INTEGER DEFAULT 10 NOT NULL,   /* days per goods report */
  TOV_MONTH_ALIGN     T_BOOL,                        /* reports never cross a month end */
  TOV_CLOSE_DELAY     INTEGER DEFAULT 0,
  TOV_CLOSE_DELAY_CO  INTEGER DEFAULT 0,
  TOV_RETURN_SEPARATE T_BOOL,                        /* return receipts get lines of their own */
  ISOFFICE            T_BOOL,
  SYSVERNO            INTEGER NOT NULL
);

CREATE TABLE PRINT_FORMS (
  REP_NAME     VARCHAR(250) NOT NULL PRIMARY KEY,
  REP_XML      BLOB SUB_TYPE TEXT,
  CREATOR      SMALLINT,
  CHANGE_TIME  TIMESTAMP,
  DELETED      INTEGER DEFAULT 0 NOT NULL
);

CREATE TABLE UPD_EXE (
  EXE_NAME     VARCHAR(40) NOT NULL PRIMARY KEY,
  EXE_FILE     BLOB SUB_TYPE BINARY,
  EXE_VERSION  VARCHAR(20),
  CHANGE_TIME  TIMESTAMP
);
