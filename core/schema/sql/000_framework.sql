-- Framework objects shared by every program: database versions, the parameter store, the key
-- allocator, the XML archive and the seat aggregates.

-- One row per application (or database) code: the version the database is at, the oldest
-- program version it accepts, and the maintenance flag.
CREATE TABLE TYVER_VERSIONE (
    sYVerCodice         VARCHAR(20) NOT NULL PRIMARY KEY,
    sYVerDBVersion      VARCHAR(20) NOT NULL,
    sYVerAppVersionMin  VARCHAR(20),
    lYVerManutenzione   SMALLINT DEFAULT 0 NOT NULL
);

INSERT INTO TYVER_VERSIONE VALUES ('EMS', '6.95.9', NULL, 0);
INSERT INTO TYVER_VERSIONE VALUES ('KA', '5.76.0', '5.76.0', 0);
COMMIT;

-- Keys: one sequence for every table. Rows delivered with the database have ids below one
-- million; every row the school creates gets a key from here, one million and above.
CREATE SEQUENCE GYID_KEYS;
ALTER SEQUENCE GYID_KEYS RESTART WITH 999999;

SET TERM ^ ;
CREATE PROCEDURE PYSetGetId (sTableName VARCHAR(63), iMode INTEGER)
RETURNS (L_iCntId INTEGER)
AS
BEGIN
    L_iCntId = NEXT VALUE FOR GYID_KEYS;
    SUSPEND;
END^
SET TERM ; ^

-- Program parameters per application code ("EMS", "BR", ...).
CREATE TABLE TYPRM_PARAMETRI (
    iYPrmId       INTEGER NOT NULL PRIMARY KEY,
    sYPrmCodAppl  VARCHAR(20) NOT NULL,
    sYPrmChiave   VARCHAR(60) NOT NULL,
    sYPrmValore   VARCHAR(2000),
    CONSTRAINT UQ_TYPRM_CHIAVE UNIQUE (sYPrmCodAppl, sYPrmChiave)
);

-- XML definitions kept in the database, grouped in lists.
CREATE TABLE TYXls_XmlLista (
    iYXlsId      INTEGER NOT NULL PRIMARY KEY,
    sYXlsCodice  VARCHAR(20) NOT NULL UNIQUE,
    sYXlsDesc    VARCHAR(100)
);

CREATE TABLE TYXar_XmlArchivio (
    iYXarId       INTEGER NOT NULL PRIMARY KEY,
    iYXlsId       INTEGER NOT NULL REFERENCES TYXls_XmlLista (iYXlsId),
    sYXarCodice   VARCHAR(40) NOT NULL,
    sYXarDesc     VARCHAR(100),
    bYXarXmlFile  BLOB SUB_TYPE TEXT,
    CONSTRAINT UQ_TYXAR_CODICE UNIQUE (iYXlsId, sYXarCodice)
);

INSERT INTO TYXls_XmlLista VALUES (1, 'EMS', 'Esami di Stato');
COMMIT;

-- The seat that owns the rows shared by the seats of one school; a seat without a row owns its
-- own rows.
CREATE TABLE TYDWA_DWGAGGREGATE (
    iDwgId      INTEGER NOT NULL PRIMARY KEY,
    iDwgIdAggr  INTEGER NOT NULL
);

-- The report tree: folders and report templates per application code. Ids of one million and
-- above are the school's own reports (copies of delivered ones or new ones).
CREATE TABLE TYRpt_Report (
    iYRptId        INTEGER NOT NULL PRIMARY KEY,
    sYRptCodAppl   VARCHAR(20) NOT NULL,
    iYRptIdParent  INTEGER,
    sYRptDesc      VARCHAR(200) NOT NULL,
    lYRptFolder    SMALLINT DEFAULT 0 NOT NULL,
    iYRptOrdine    INTEGER DEFAULT 0 NOT NULL,
    bYRptTemplate  BLOB SUB_TYPE TEXT,
    ILOCKED        SMALLINT DEFAULT 0,
    CONSTRAINT FK_TYRPT_PARENT FOREIGN KEY (iYRptIdParent) REFERENCES TYRpt_Report (iYRptId)
);

-- A school's copy of a report: the copy (IYRPCID, a row of TYRpt_Report with an id of one
-- million or more) and the delivered report it was made from (IYRPTID).
CREATE TABLE TYRpc_RptCustom (
    IYRPCID  INTEGER NOT NULL PRIMARY KEY REFERENCES TYRpt_Report (iYRptId) ON DELETE CASCADE,
    IYRPTID  INTEGER NOT NULL REFERENCES TYRpt_Report (iYRptId)
);
