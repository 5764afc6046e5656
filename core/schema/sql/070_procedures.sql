-- Stored procedures of the exam programs and of the career records module.

CREATE EXCEPTION EEMS_PARAMETRI 'Parametri obbligatori mancanti';
CREATE EXCEPTION EEMS_ANNO 'Anno scolastico inesistente';
CREATE EXCEPTION EEMS_VOCE 'Voce della carriera non gestita';

SET TERM ^ ;

-- Writes one score of a candidate: updates the candidate's row of that score type or inserts it
-- with a new key; a NULL score is stored as 0 and a NULL flag as 0. Also sets the honours flag.
CREATE PROCEDURE PEMS_PUNTEGGI (
    iCanId     INTEGER,
    iTvtId     INTEGER,
    iVoto      INTEGER,
    lDelibera  SMALLINT,
    lLode      SMALLINT)
AS
DECLARE VARIABLE nRows INTEGER;
BEGIN
    IF (iCanId IS NULL OR iTvtId IS NULL) THEN
        EXCEPTION EEMS_PARAMETRI;
    -- One statement updates the row of the type or inserts it; the key of an existing row stays.
    BEGIN
        UPDATE OR INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera)
        VALUES (COALESCE((SELECT iCvtId FROM TCvt_Voti WHERE iCanId = :iCanId AND iTvtId = :iTvtId),
                         (SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0))),
                :iCanId, :iTvtId, COALESCE(:iVoto, 0), COALESCE(:lDelibera, 0))
        MATCHING (iCanId, iTvtId);
        UPDATE TCan_Candidati SET lCanLode = COALESCE(:lLode, 0) WHERE iCanId = :iCanId;
        WHEN GDSCODE unique_key_violation DO
        BEGIN
            -- Another session wrote the same first score while this one waited: its row is
            -- committed but outside this transaction's snapshot. A transaction started now
            -- sees it and updates it.
            nRows = 0;
            IN AUTONOMOUS TRANSACTION DO
            BEGIN
                UPDATE TCvt_Voti SET iCvtVoto = COALESCE(:iVoto, 0),
                                     lCvtDelibera = COALESCE(:lDelibera, 0)
                WHERE iCanId = :iCanId AND iTvtId = :iTvtId;
                nRows = ROW_COUNT;
                UPDATE TCan_Candidati SET lCanLode = COALESCE(:lLode, 0) WHERE iCanId = :iCanId;
            END
            IF (nRows = 0) THEN
                EXCEPTION;
        END
    END
END^

-- Creates the candidates of one class for a school year: one per main situation of the class
-- in that year that has no candidate yet, with the year's window. A position of -1 (or NULL) takes it from
-- the situation's enrolment: external (2) when the enrolment is an external one, else
-- internal (1); any other value is used for every new candidate.
CREATE PROCEDURE PEMS_CAND_IMPORT (
    iClsId  INTEGER,
    iAnsId  INTEGER,
    iCstId  INTEGER)
AS
DECLARE VARIABLE dIni DATE;
DECLARE VARIABLE dFin DATE;
DECLARE VARIABLE iSit INTEGER;
DECLARE VARIABLE lEst SMALLINT;
DECLARE VARIABLE iPos INTEGER;
BEGIN
    SELECT DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId = :iAnsId
    INTO :dIni, :dFin;
    IF (dIni IS NULL) THEN
        EXCEPTION EEMS_ANNO;
    FOR SELECT S.iSitId, COALESCE(I.LISCESTERNO, 0)
        FROM TSit_Situazioni S
        INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
        LEFT JOIN TIsc_Iscrizione I ON I.IISCID = S.iIscId
        WHERE CP.iClsId = :iClsId AND S.iSitOrdine = 1 AND S.dStart = :dIni
          AND NOT EXISTS (SELECT 1 FROM TCan_Candidati C WHERE C.iSitId = S.iSitId)
        ORDER BY S.iSitId
        INTO :iSit, :lEst
    DO BEGIN
        iPos = iCstId;
        IF (iPos IS NULL OR iPos = -1) THEN
            iPos = IIF(lEst = 1, 2, 1);
        INSERT INTO TCan_Candidati (iCanId, iSitId, iCstId, iPrvId, iPrsId, dStart, dEnd,
                                    SCANNRDIPLOMA, lCanLode, lCanProvaDiff, lCanAttestato,
                                    lCanDatiPers)
        VALUES ((SELECT L_iCntId FROM PYSetGetId('TCAN_CANDIDATI', 0)), :iSit, :iPos, 1,
                IIF(:iPos = 2, NULL, 1), :dIni, :dFin, '', 0, 0, 0, 0);
    END
END^

-- Copies a curriculum with its subjects into a school year (-1: the curriculum's own year, as
-- a second curriculum of that year). For a real year, when the year already has a curriculum
-- of the same description, nothing is written and iNewCurId is -1; likewise for an unknown
-- curriculum.
CREATE PROCEDURE PEMS_CLONECURR (
    iCurId  INTEGER,
    iAnsId  INTEGER)
RETURNS (iNewCurId INTEGER)
AS
DECLARE VARIABLE sDesc VARCHAR(200);
DECLARE VARIABLE dIni DATE;
DECLARE VARIABLE dFin DATE;
DECLARE VARIABLE lFound SMALLINT = 0;
DECLARE VARIABLE iMat INTEGER;
DECLARE VARIABLE iOrd INTEGER;
DECLARE VARIABLE iAnni INTEGER;
DECLARE VARIABLE iOre INTEGER;
DECLARE VARIABLE lBase SMALLINT;
DECLARE VARIABLE lUlt SMALLINT;
BEGIN
    iNewCurId = -1;
    SELECT sCurDesc, dStart, dEnd, 1 FROM TCur_Curricoli WHERE iCurId = :iCurId
    INTO :sDesc, :dIni, :dFin, :lFound;
    IF (lFound = 0) THEN BEGIN
        SUSPEND;
        EXIT;
    END
    IF (iAnsId IS NOT NULL AND iAnsId <> -1) THEN BEGIN
        dIni = NULL;
        SELECT DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId = :iAnsId
        INTO :dIni, :dFin;
        IF (dIni IS NULL) THEN
            EXCEPTION EEMS_ANNO;
        IF (EXISTS (SELECT 1 FROM TCur_Curricoli C
                    WHERE C.dStart = :dIni
                      AND UPPER(TRIM(COALESCE(C.sCurDesc, ''))) = UPPER(TRIM(COALESCE(:sDesc, ''))))) THEN
        BEGIN
            SUSPEND;
            EXIT;
        END
    END
    iNewCurId = (SELECT L_iCntId FROM PYSetGetId('TCUR_CURRICOLI', 0));
    INSERT INTO TCur_Curricoli (iCurId, sCurDesc, sCurCodMin, iCurNrAnni, bCurCaratt,
                                bCurProsStud, dStart, dEnd)
    SELECT :iNewCurId, sCurDesc, sCurCodMin, iCurNrAnni, bCurCaratt, bCurProsStud, :dIni, :dFin
    FROM TCur_Curricoli WHERE iCurId = :iCurId;
    FOR SELECT iMatId, iCurMatOrdine, iCurMatAnniCorso, iCurMatOre, lCurMatBaseInd,
               lCurMatUltimAnno
        FROM TCurMat WHERE iCurId = :iCurId ORDER BY iCurMatOrdine, iCurMatId
        INTO :iMat, :iOrd, :iAnni, :iOre, :lBase, :lUlt
    DO
        INSERT INTO TCurMat (iCurMatId, iCurId, iMatId, iCurMatOrdine, iCurMatAnniCorso,
                             iCurMatOre, lCurMatBaseInd, lCurMatUltimAnno)
        VALUES ((SELECT L_iCntId FROM PYSetGetId('TCURMAT', 0)), :iNewCurId, :iMat, :iOrd,
                :iAnni, :iOre, :lBase, :lUlt);
    SUSPEND;
END^

-- Copies the subjects of one commissioner row onto another (the same person on another
-- commission), skipping the subjects the target already has. The target row itself is kept.
CREATE PROCEDURE PEMS_CLONECOMMSARI (
    ICMMANAID_SOURCE  INTEGER,
    ICMMANAID_TARGET  INTEGER)
AS
DECLARE VARIABLE iMat INTEGER;
BEGIN
    IF (ICMMANAID_SOURCE = ICMMANAID_TARGET) THEN
        EXIT;
    IF (NOT EXISTS (SELECT 1 FROM TCMMANA WHERE ICMMANAID = :ICMMANAID_TARGET)) THEN
        EXIT;
    FOR SELECT DISTINCT S.IMATID FROM TCMMANAMAT S
        WHERE S.ICMMANAID = :ICMMANAID_SOURCE
          AND NOT EXISTS (SELECT 1 FROM TCMMANAMAT T
                          WHERE T.ICMMANAID = :ICMMANAID_TARGET AND T.IMATID = S.IMATID)
        INTO :iMat
    DO
        INSERT INTO TCMMANAMAT (ICMMANAMATID, ICMMANAID, IMATID)
        VALUES ((SELECT L_iCntId FROM PYSetGetId('TCMMANAMAT', 0)), :ICMMANAID_TARGET, :iMat);
END^

-- The description of a curriculum subject as printed: a subject of the course of study
-- (flag 1) is marked "(indirizzo)". Always one row.
CREATE PROCEDURE PEms_CurrDescMatBI (
    sMatLDesc       VARCHAR(200),
    lCurMatBaseInd  SMALLINT)
RETURNS (sMatLDescBI VARCHAR(220))
AS
BEGIN
    IF (sMatLDesc IS NULL) THEN
        sMatLDescBI = NULL;
    ELSE IF (COALESCE(lCurMatBaseInd, 0) = 1) THEN
        sMatLDescBI = sMatLDesc || ' (indirizzo)';
    ELSE
        sMatLDescBI = sMatLDesc;
    SUSPEND;
END^

-- A candidate's score of the type whose short description is the code (compared without
-- regard to case and blanks). Always one row; iVoto is NULL when there is no such score.
CREATE PROCEDURE PEMS_RPTVOTI (
    sRecCode  VARCHAR(20),
    iCanId    INTEGER)
RETURNS (iVoto INTEGER)
AS
BEGIN
    iVoto = NULL;
    SELECT FIRST 1 V.iCvtVoto FROM TCvt_Voti V
    INNER JOIN TTVT_TIPOVOTO T ON T.ITVTID = V.iTvtId
    WHERE V.iCanId = :iCanId AND UPPER(TRIM(T.STVTSDESC)) = UPPER(TRIM(:sRecCode))
    ORDER BY T.ITVTID
    INTO :iVoto;
    SUSPEND;
END^

-- Writes one item of a pupil's career record for a school type (the third argument; 4 upper
-- secondary): 7 final score (text, eighth argument), 8 diploma date (eighth), 9 diploma type
-- (sixth), 10 honours flag (sixth), 13 diploma number (sixth). The other arguments belong to
-- items this system does not write and are ignored.
CREATE PROCEDURE Pzrd_Giudizi (
    iAnaId     INTEGER,
    iArg2      INTEGER,
    iScuTypId  INTEGER,
    iItem      INTEGER,
    iArg5      INTEGER,
    iValue     INTEGER,
    iArg7      INTEGER,
    sValue     VARCHAR(200),
    iArg9      INTEGER,
    iArg10     INTEGER,
    iArg11     INTEGER)
AS
DECLARE VARIABLE iGme INTEGER;
BEGIN
    IF (iAnaId IS NULL OR iScuTypId IS NULL) THEN
        EXCEPTION EEMS_PARAMETRI;
    IF (iItem NOT IN (7, 8, 9, 10, 13)) THEN
        EXCEPTION EEMS_VOCE;
    iGme = NULL;
    SELECT IANAGMEID FROM TANAGME WHERE IANAID = :iAnaId AND ISCUTYPID = :iScuTypId INTO :iGme;
    IF (iGme IS NULL) THEN BEGIN
        iGme = (SELECT L_iCntId FROM PYSetGetId('TANAGME', 0));
        INSERT INTO TANAGME (IANAGMEID, IANAID, ISCUTYPID) VALUES (:iGme, :iAnaId, :iScuTypId);
    END
    IF (iItem = 7) THEN
        UPDATE TANAGME SET SANAGMEVOTOORMA = :sValue WHERE IANAGMEID = :iGme;
    ELSE IF (iItem = 8) THEN
        UPDATE TANAGME SET DANAGMEDATADIPLOMA = CAST(NULLIF(TRIM(:sValue), '') AS DATE)
        WHERE IANAGMEID = :iGme;
    ELSE IF (iItem = 9) THEN
        UPDATE TANAGME SET IDPLID = :iValue WHERE IANAGMEID = :iGme;
    ELSE IF (iItem = 10) THEN
        UPDATE TANAGME SET LANAGMELODE = COALESCE(:iValue, 0) WHERE IANAGMEID = :iGme;
    ELSE
        UPDATE TANAGME SET IANAGMENRDIPLOMA = :iValue WHERE IANAGMEID = :iGme;
END^

SET TERM ; ^
