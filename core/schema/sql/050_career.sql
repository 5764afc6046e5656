-- Yearly situations of the pupils: enrolment, final position, credits, judgements, debts.

CREATE TABLE TIsc_Iscrizione (
    IISCID       INTEGER NOT NULL PRIMARY KEY,
    SISCLDESC    VARCHAR(200),
    SISCSDESC    VARCHAR(20),
    -- 1: the pupil sits the exam as an external candidate
    LISCESTERNO  SMALLINT DEFAULT 0 NOT NULL
);

CREATE TABLE TSTAFINDETT (
    ISTAFINDETTID     INTEGER NOT NULL PRIMARY KEY,
    SSTAFINDETTLDESC  VARCHAR(200),
    SSTAFINDETTSDESC  VARCHAR(40)
);

-- Final positions: ISTAFINID is the outcome of the final ballot, 1 admitted (to the next year
-- or to the exam), 2 not admitted; ISTAFINDETTID the detail (promoted, passed the exam, ...).
-- Position 3 is the one of a passed exam.
CREATE TABLE TPOSFIN (
    IPOSFINID      INTEGER NOT NULL PRIMARY KEY,
    ISTAFINID      INTEGER NOT NULL,
    ISTAFINDETTID  INTEGER REFERENCES TSTAFINDETT (ISTAFINDETTID),
    SPOSFINDESC    VARCHAR(100)
);

CREATE TABLE tstaattdett (
    ISTAATTDETTID     INTEGER NOT NULL PRIMARY KEY,
    SSTAATTDETTLDESC  VARCHAR(200),
    SSTAATTDETTSDESC  VARCHAR(60)
);

-- Current position of a situation during the year.
CREATE TABLE tposatt (
    IPOSATTID      INTEGER NOT NULL PRIMARY KEY,
    ISTAATTDETTID  INTEGER REFERENCES tstaattdett (ISTAATTDETTID)
);

CREATE TABLE TSit_Situazioni (
    iSitId          INTEGER NOT NULL PRIMARY KEY,
    iAnaId          INTEGER NOT NULL REFERENCES TAna_Anagrafiche (iAnaId),
    iClsPstId       INTEGER REFERENCES TClsPst (iClsPstId),
    iPosFinId       INTEGER REFERENCES TPOSFIN (IPOSFINID),
    ISCUID_PROV     INTEGER REFERENCES TSCU_SCUOLE (ISCUID),
    dStart          DATE NOT NULL,
    dEnd            DATE NOT NULL,
    iSitOrdine      INTEGER DEFAULT 1 NOT NULL,
    iSitPosReg      INTEGER,
    iIesId          INTEGER,
    iIscId          INTEGER REFERENCES TIsc_Iscrizione (IISCID),
    IPOSATTID       INTEGER REFERENCES tposatt (IPOSATTID),
    iSitPosScu      INTEGER,
    sSitVoto        VARCHAR(20),
    ISITVOTIMAGG8   SMALLINT,
    bSitEspAltLav   BLOB SUB_TYPE TEXT
);
CREATE INDEX IX_TSIT_ANA ON TSit_Situazioni (iAnaId, dStart);
CREATE INDEX IX_TSIT_START ON TSit_Situazioni (dStart);

-- School credits of a situation.
CREATE TABLE TCre_Crediti (
    iCreId                INTEGER NOT NULL PRIMARY KEY,
    iSitId                INTEGER NOT NULL REFERENCES TSit_Situazioni (iSitId) ON DELETE CASCADE,
    iCreCredito           INTEGER,
    iCreRecup             INTEGER,
    lCreConsideraCurrDis  SMALLINT DEFAULT 0,
    lCreUnanimCre         SMALLINT
);

-- Formative credits and their link to a credit row.
CREATE TABLE tfrm_formativi (
    IFRMID     INTEGER NOT NULL PRIMARY KEY,
    SFRMLDESC  VARCHAR(200),
    SFRMSDESC  VARCHAR(40)
);

CREATE TABLE tcrefrm (
    ICREFRMID  INTEGER NOT NULL PRIMARY KEY,
    ICREID     INTEGER NOT NULL REFERENCES TCre_Crediti (iCreId) ON DELETE CASCADE,
    IFRMID     INTEGER NOT NULL REFERENCES tfrm_formativi (IFRMID)
);

-- Sessions (terms, final ballot, admission) of a school year at a seat; ISFIID 2 is the
-- session of the admission judgement.
CREATE TABLE TSes_Sessione (
    ISESID    INTEGER NOT NULL PRIMARY KEY,
    SSESDESC  VARCHAR(100)
);

CREATE TABLE TAnsSesDwg (
    IANSSESDWGID  INTEGER NOT NULL PRIMARY KEY,
    IANSID        INTEGER NOT NULL REFERENCES TAns_AnniScolast (iAnsId),
    ISESID        INTEGER NOT NULL REFERENCES TSes_Sessione (ISESID),
    IDWGID        INTEGER NOT NULL,
    ISFIID        INTEGER
);

CREATE TABLE TGdz_Giudizi (
    IGDZID        INTEGER NOT NULL PRIMARY KEY,
    ISITID        INTEGER NOT NULL REFERENCES TSit_Situazioni (iSitId) ON DELETE CASCADE,
    IANSSESDWGID  INTEGER NOT NULL REFERENCES TAnsSesDwg (IANSSESDWGID),
    BGDZGIUDIZIO  BLOB SUB_TYPE TEXT
);

-- Subject debts of a situation, with their type and outcome details.
CREATE TABLE TDtd_DebTpDett (
    IDTDID     INTEGER NOT NULL PRIMARY KEY,
    SDTDLDESC  VARCHAR(200)
);

CREATE TABLE TDtpDtd (
    IDTPDTDID  INTEGER NOT NULL PRIMARY KEY,
    IDTDID     INTEGER REFERENCES TDtd_DebTpDett (IDTDID)
);

CREATE TABLE TDed_DebEsDett (
    IDEDID     INTEGER NOT NULL PRIMARY KEY,
    SDEDLDESC  VARCHAR(200)
);

CREATE TABLE TDesDed (
    IDESDEDID  INTEGER NOT NULL PRIMARY KEY,
    IDEDID     INTEGER REFERENCES TDed_DebEsDett (IDEDID)
);

CREATE TABLE TDeb_Debiti (
    IDEBID     INTEGER NOT NULL PRIMARY KEY,
    ISITID     INTEGER NOT NULL REFERENCES TSit_Situazioni (iSitId) ON DELETE CASCADE,
    IMATID     INTEGER NOT NULL REFERENCES TMAT_MATERIE (iMatId),
    IDTPDTDID  INTEGER REFERENCES TDtpDtd (IDTPDTDID),
    IDESDEDID  INTEGER REFERENCES TDesDed (IDESDEDID)
);
