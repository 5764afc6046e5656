-- The state exam of 2024/2025, 2025/2026 and 2026/2027: candidates, commissions with their
-- classes and commissioners, register numbers, oral-exam dates, scores and diploma numbers.

SET TERM ^ ;

-- A commission of a school year at a seat, with the final-year classes of the given sections
-- (a list such as ',1,2,3,'), its president and six commissioners.
CREATE PROCEDURE ZZ_COMMISSIONE (iAns INTEGER, iDwg INTEGER, sNumero VARCHAR(10),
                                 sCodice VARCHAR(20), sDenom VARCHAR(200), sSezioni VARCHAR(40),
                                 iDoc0 INTEGER)
RETURNS (iCmm INTEGER)
AS
DECLARE dIni DATE;
DECLARE dFin DATE;
DECLARE iClsPst INTEGER;
DECLARE iCls INTEGER;
DECLARE iOrd INTEGER = 0;
DECLARE k INTEGER = 0;
DECLARE iAna INTEGER;
DECLARE iMat INTEGER;
DECLARE iCmmAna INTEGER;
DECLARE iTco INTEGER;
DECLARE iClsMem INTEGER;
DECLARE v INTEGER;
BEGIN
    SELECT DANSBRENAINIZIO, DANSBRENAFINE, iAnsValore FROM TAns_AnniScolast WHERE iAnsId = :iAns
    INTO :dIni, :dFin, :v;
    iCmm = NEXT VALUE FOR GYID_KEYS;
    INSERT INTO TCMM_COMMISSIONI (ICMMID, IDWGID, DSTART, DEND, SCMMNUMERO, SCMMDENOM,
                                  SCMMCODMECC, SCMMCODIST, SCMMCODSED, SCMMINDIRIZZO,
                                  ICMMNRCLASSE, DCMMINIZIOPAG, DCMMFINEPAG)
    VALUES (:iCmm, :iDwg, :dIni, :dFin, :sNumero, :sDenom, :sCodice, 'MIIS01200T',
            IIF(:iDwg = 2, 'MITD01251C', 'MIIS01200T'),
            IIF(:iDwg = 2, 'Viale Monza 140, Milano', 'Via Giuseppe Verdi 12, Milano'),
            CHAR_LENGTH(:sSezioni) / 2 - 1,
            CAST((:v + 1) || '-06-16' AS DATE), CAST((:v + 1) || '-07-12' AS DATE));
    iClsMem = NULL;
    FOR SELECT CP.iClsPstId, C.iClsId FROM TCls_Classi C
        INNER JOIN TClsPst CP ON CP.iClsId = C.iClsId
        INNER JOIN tsez_sezioni S ON S.ISEZID = C.iSezId
        WHERE C.dStart = :dIni AND C.iDwgId = :iDwg AND C.iAcsId = 5
          AND :sSezioni LIKE '%,' || C.iSezId || ',%'
        ORDER BY C.iClsOrdine
        INTO :iClsPst, :iCls
    DO BEGIN
        iOrd = iOrd + 1;
        IF (iClsMem IS NULL) THEN
            iClsMem = iCls;
        INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICMMID, ICLSPSTID, ICMMCLSPSTORDINE, DSTART, DEND,
                                ICMMCLSPSTINT, ICMMCLSPSTEXT, ICMMCLSPSTBR, ICMMCLSPSTME,
                                LCMMCLSPSTPNI, SCMMCLSPSTLINGUE)
        VALUES (NEXT VALUE FOR GYID_KEYS, :iCmm, :iClsPst, :iOrd, :dIni, :dFin,
                (SELECT COUNT(*) FROM TSit_Situazioni S WHERE S.iClsPstId = :iClsPst AND S.iIscId <> 3),
                (SELECT COUNT(*) FROM TSit_Situazioni S WHERE S.iClsPstId = :iClsPst AND S.iIscId = 3),
                0, 0, 0, 'Inglese');
    END
    -- The president, three internal and three external commissioners.
    WHILE (k < 7) DO BEGIN
        SELECT IANAID, IMATID FROM ZZ_DOCENTI WHERE I = MOD(:iDoc0 + :k, 47) INTO :iAna, :iMat;
        iTco = IIF(k = 0, 1, IIF(k <= 3, 2, 3));
        iCmmAna = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TCMMANA (ICMMANAID, ICMMID, IANAID, IANAID_SOST, ITCOID, ICRLID, IADIID,
                             ICLSID, ICMMANAORDINE)
        VALUES (:iCmmAna, :iCmm, :iAna, NULL, :iTco,
                IIF(:iTco = 1, 1, IIF(:iTco = 2, IIF(:k = 1, 3, 2), IIF(:k = 4, 5, 4))),
                (SELECT IADIID FROM TMAT_MATERIE WHERE iMatId = :iMat),
                IIF(:iTco = 2, :iClsMem, NULL), :k + 1);
        IF (k > 0) THEN BEGIN
            INSERT INTO TCMMANAMAT VALUES (NEXT VALUE FOR GYID_KEYS, :iCmmAna, :iMat);
            IF (MOD(k, 3) = 0) THEN
                INSERT INTO TCMMANAMAT VALUES (NEXT VALUE FOR GYID_KEYS, :iCmmAna,
                                               IIF(:iMat = 1000006, 1000005, 1000006));
        END
        k = k + 1;
    END
    SUSPEND;
END^

-- The final score of a candidate from scores that add up to the total, written through
-- PEMS_PUNTEGGI like the scores window does.
CREATE PROCEDURE ZZ_PUNTEGGI (iCan INTEGER, iCred INTEGER, iTot INTEGER, iSeed INTEGER,
                              lLode SMALLINT)
AS
DECLARE s INTEGER;
DECLARE w1 INTEGER;
DECLARE w2 INTEGER;
DECLARE co INTEGER;
DECLARE b INTEGER = 0;
BEGIN
    s = iTot - iCred;
    IF (s > 65) THEN BEGIN
        b = s - 60;
        s = 60;
    END
    w1 = MINVALUE(20, s / 3 + MOD(iSeed, 2));
    w2 = MINVALUE(20, (s - w1) / 2);
    co = MINVALUE(20, s - w1 - w2);
    b = b + s - w1 - w2 - co;
    EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 1, :w1, IIF(ZZ_RND(:iSeed, 9) = 0, 1, 0), :lLode);
    EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 2, :w2, IIF(ZZ_RND(:iSeed + 1, 9) = 0, 1, 0), :lLode);
    EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 5, :co, IIF(ZZ_RND(:iSeed + 2, 9) = 0, 1, 0), :lLode);
    EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 6, :b, 0, :lLode);
    EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 7, :iTot, 0, :lLode);
END^

-- The exam of one school year.
CREATE PROCEDURE ZZ_ESAME (iAns INTEGER, lCorrente SMALLINT)
AS
DECLARE dIni DATE;
DECLARE dFin DATE;
DECLARE v INTEGER;
DECLARE iCls INTEGER;
DECLARE iCmm INTEGER;
DECLARE iCmm1 INTEGER;
DECLARE iCmm3 INTEGER;
DECLARE iCan INTEGER;
DECLARE iCred INTEGER;
DECLARE iTot INTEGER;
DECLARE n INTEGER;
DECLARE iPst INTEGER;
DECLARE tEsame TIMESTAMP;
DECLARE iNrDip INTEGER;
DECLARE iAbil INTEGER;
BEGIN
    SELECT DANSBRENAINIZIO, DANSBRENAFINE, iAnsValore FROM TAns_AnniScolast WHERE iAnsId = :iAns
    INTO :dIni, :dFin, :v;
    -- Candidates of every final-year class; in the current year the small class 5G is left
    -- for the candidate selection.
    FOR SELECT C.iClsId FROM TCls_Classi C
        WHERE C.dStart = :dIni AND C.iAcsId = 5 AND NOT (:lCorrente = 1 AND C.iSezId = 7)
        ORDER BY C.iClsOrdine INTO :iCls
    DO
        EXECUTE PROCEDURE PEMS_CAND_IMPORT(:iCls, :iAns, -1);
    UPDATE TCan_Candidati C SET sCanPresenza = 'P', iDocId = 1,
           SCANNRDOC = 'CA' || LPAD(MOD(C.iCanId, 100000), 5, '0') || 'BX', iShaId = 1,
           lCanDatiPers = 1, SCANLINGSTRA = 'EN', SCANMESESESES = '06',
           sCanTraccia = 'Tipologia ' || SUBSTRING('ABC' FROM 1 + MOD(C.iCanId, 3) FOR 1),
           iCurId = (SELECT FIRST 1 U.iCurId FROM TSit_Situazioni S
                     INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
                     INNER JOIN TPST_PIANISTUDIO P ON P.IPSTID = CP.iPstId
                     INNER JOIN TCur_Curricoli U ON U.dStart = C.dStart AND U.sCurDesc = P.SPSTLDESC
                     WHERE S.iSitId = C.iSitId),
           iMatId = (SELECT FIRST 1 M.iMatId FROM TSit_Situazioni S
                     INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
                     INNER JOIN TMAT_MATERIE M ON M.sMatCodUser =
                         CASE CP.iPstId WHEN 1 THEN 'MATS' WHEN 2 THEN 'LAT' ELSE 'ECA' END
                     WHERE S.iSitId = C.iSitId),
           SCANPROVAMAT = IIF(MOD(C.iCanId, 4) = 0, 'PNI', 'ORD'),
           SCANTPLIC = CASE MOD(C.iCanId, 3) WHEN 0 THEN 'I' WHEN 1 THEN 'II' ELSE 'T' END, LCANQ1LIC = MOD(C.iCanId, 2), LCANQ2LIC = 1 - MOD(C.iCanId, 2),
           ICAN2P1QS = 1 + MOD(C.iCanId, 4), ICAN2P2QS = 5 + MOD(C.iCanId, 4),
           LCANVOTI = (SELECT S.ISITVOTIMAGG8 FROM TSit_Situazioni S WHERE S.iSitId = C.iSitId),
           DCANDATADELIBCMM = IIF(:lCorrente = 1, NULL, CAST((:v + 1) || '-07-08' AS DATE))
    WHERE C.dStart = :dIni;

    iCmm1 = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 1, 'I', 'MILI02001',
                 'Commissione MILI02001 - Licei', ',1,2,3,', :iAns * 3));
    iCmm = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 1, 'II', 'MIIT04002',
                'Commissione MIIT04002 - Tecnico economico', ',4,5,', :iAns * 3 + 7));
    iCmm3 = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 1, 'III', 'MIIT04003',
                 'Commissione MIIT04003 - Tecnico economico e liceo', ',6,7,', :iAns * 3 + 14));
    -- A commission whose classes are still to be assigned.
    iCmm = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 1, 'IV', 'MILI02004',
                'Commissione MILI02004 - in attesa di abbinamento', ',', :iAns * 3 + 21));
    iCmm = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 2, 'V', 'MIIT04005',
                'Commissione MIIT04005 - Corso serale', ',19,', :iAns * 3 + 28));

    -- Register numbers and oral-exam dates: every commission of the past years, the first
    -- commission of the current one; five candidates a day from 8:30, one every 50 minutes.
    FOR SELECT CC.ICMMID FROM TCMM_COMMISSIONI CC
        WHERE CC.DSTART = :dIni AND (:lCorrente = 0 OR CC.ICMMID = :iCmm1)
        INTO :iCmm
    DO BEGIN
        n = 0;
        FOR SELECT C.iCanId FROM TCan_Candidati C
            INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
            INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
            INNER JOIN TCmmClsPst J ON J.ICLSPSTID = S.iClsPstId
            INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
            INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId
            WHERE J.ICMMID = :iCmm
            ORDER BY J.ICMMCLSPSTORDINE, K.iClsOrdine, C.iCstId, A.sAnaCognomeNomeIdx
            INTO :iCan
        DO BEGIN
            n = n + 1;
            tEsame = DATEADD(MOD(n - 1, 5) * 50 + 510 MINUTE TO
                     CAST(DATEADD((n - 1) / 5 DAY TO CAST((:v + 1) || '-06-23' AS DATE)) AS TIMESTAMP));
            UPDATE TCan_Candidati SET iCanNrReg = :n, dCanDataEsami = :tEsame WHERE iCanId = :iCan;
        END
    END

    -- Scores: every candidate of the past years; in the current year the candidates of every
    -- commission but the third. Totals from the credits, in every band from 50 to 100.
    FOR SELECT C.iCanId, S.iSitId,
               (SELECT COALESCE(SUM(R.iCreCredito), 0) + COALESCE(SUM(R.iCreRecup), 0)
                FROM TCre_Crediti R INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId
                WHERE T.iAnaId = S.iAnaId AND T.dStart <= S.dStart
                  AND (T.iSitOrdine = 1 OR R.lCreConsideraCurrDis = 1))
        FROM TCan_Candidati C
        INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        LEFT JOIN TCmmClsPst J ON J.ICLSPSTID = S.iClsPstId
        WHERE C.dStart = :dIni AND (:lCorrente = 0 OR J.ICMMID IS DISTINCT FROM :iCmm3)
        ORDER BY C.iCanId
        INTO :iCan, :n, :iCred
    DO BEGIN
        iAbil = ZZ_RND(iCan, 100);
        iTot = MINVALUE(100, iCred + 22 + (iAbil * 38) / 100);
        EXECUTE PROCEDURE ZZ_PUNTEGGI(:iCan, :iCred, :iTot, :iCan, IIF(:iTot = 100 AND :iCred >= 38, 1, 0));
    END

    -- The awkward cases, on the first candidates of the first commission: 100 with honours,
    -- 59 and 60 exactly, and a differentiated test whose total does not add up.
    n = 0;
    FOR SELECT C.iCanId, S.iSitId FROM TCan_Candidati C
        INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        INNER JOIN TCmmClsPst J ON J.ICLSPSTID = S.iClsPstId
        WHERE J.ICMMID = :iCmm1 AND C.iCstId = 1 ORDER BY C.iCanNrReg, C.iCanId
        INTO :iCan, :iCls
    DO BEGIN
        n = n + 1;
        iCred = (SELECT COALESCE(SUM(R.iCreCredito), 0) + COALESCE(SUM(R.iCreRecup), 0)
                 FROM TCre_Crediti R INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId
                 INNER JOIN TSit_Situazioni S ON S.iAnaId = T.iAnaId
                 WHERE S.iSitId = :iCls AND T.dStart <= S.dStart);
        IF (n = 1) THEN BEGIN
            UPDATE TCre_Crediti R SET R.iCreRecup = 0, R.lCreUnanimCre = 1,
                   R.iCreCredito = (SELECT 9 + A.iAcsAnnoCorso + IIF(A.iAcsAnnoCorso = 5, 1, 0)
                                    FROM TSit_Situazioni T
                                    INNER JOIN TClsPst CP ON CP.iClsPstId = T.iClsPstId
                                    INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId
                                    INNER JOIN TAcs_AnniCorso A ON A.iAcsId = K.iAcsId
                                    WHERE T.iSitId = R.iSitId)
            WHERE R.iSitId IN (SELECT T.iSitId FROM TSit_Situazioni T
                               INNER JOIN TSit_Situazioni S ON S.iAnaId = T.iAnaId
                               WHERE S.iSitId = :iCls);
            UPDATE TSit_Situazioni T SET T.ISITVOTIMAGG8 = 1, T.sSitVoto = '9.2'
            WHERE T.iAnaId = (SELECT S.iAnaId FROM TSit_Situazioni S WHERE S.iSitId = :iCls);
            UPDATE TCan_Candidati SET LCANVOTI = 1, LCANVOTI3 = 1, LCANVOTI4 = 1 WHERE iCanId = :iCan;
            IF (lCorrente = 0 OR 1 = 1) THEN
                EXECUTE PROCEDURE ZZ_PUNTEGGI(:iCan, 40, 100, 0, 1);
        END ELSE IF (n = 2) THEN
            EXECUTE PROCEDURE ZZ_PUNTEGGI(:iCan, :iCred, 59, :iCan, 0);
        ELSE IF (n = 3) THEN
            EXECUTE PROCEDURE ZZ_PUNTEGGI(:iCan, :iCred, 60, :iCan, 0);
        ELSE IF (n = 4) THEN BEGIN
            UPDATE TCan_Candidati SET lCanProvaDiff = 1, iShaId = 3, lCanAttestato = 1
            WHERE iCanId = :iCan;
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 1, 6, 0, 0);
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 2, 5, 1, 0);
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 5, 9, 0, 0);
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 6, 0, 0, 0);
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 7, 66, 0, 0);
        END
        IF (n >= 4) THEN
            LEAVE;
    END

    -- Diploma numbers of the past years: the candidates who passed, by class and name; one
    -- number was written by hand with a suffix.
    IF (lCorrente = 0) THEN BEGIN
        iNrDip = (v - 2000) * 1000 + 1;
        FOR SELECT C.iCanId FROM TCan_Candidati C
            INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
            INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
            INNER JOIN VCLS_CLASSI K ON K.ICLSID = (SELECT CP.iClsId FROM TClsPst CP
                                                    WHERE CP.iClsPstId = S.iClsPstId)
            INNER JOIN TCvt_Voti V ON V.iCanId = C.iCanId AND V.iTvtId = 7
            WHERE C.dStart = :dIni AND V.iCvtVoto >= 60
            ORDER BY K.SCLSDESC, A.sAnaCognomeNomeIdx
            INTO :iCan
        DO BEGIN
            UPDATE TCan_Candidati SET SCANNRDIPLOMA = IIF(:iNrDip = (:v - 2000) * 1000 + 7,
                                      :iNrDip || '/bis', CAST(:iNrDip AS VARCHAR(20)))
            WHERE iCanId = :iCan;
            iNrDip = iNrDip + 1;
        END
    END
END^

SET TERM ; ^

EXECUTE PROCEDURE ZZ_ESAME(55, 0);
EXECUTE PROCEDURE ZZ_ESAME(56, 0);
EXECUTE PROCEDURE ZZ_ESAME(57, 1);
COMMIT;

-- A current-year candidate with two citizenships (Italian and Moroccan).
INSERT INTO TAnaCitt (IANACITTID, IANAID, ISTAID)
SELECT FIRST 1 NEXT VALUE FOR GYID_KEYS, S.iAnaId, 123
FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
WHERE C.dStart = '2026-09-01' AND A.ISRPCID < 1000
  AND NOT EXISTS (SELECT 1 FROM TAnaCitt X WHERE X.IANAID = S.iAnaId AND X.ISTAID <> 1)
ORDER BY A.sAnaCognomeNomeIdx;
COMMIT;
