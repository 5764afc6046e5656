-- Pupils: five cohorts of third-year classes (2022/2023 to 2026/2027), each followed through
-- the fourth and final year, with their situations, credits, homes and judgements; the staff.

CREATE SEQUENCE ZZ_MATRICOLA;
ALTER SEQUENCE ZZ_MATRICOLA RESTART WITH 4000;

SET TERM ^ ;

-- A reproducible pseudo-random number in 0 .. n-1.
CREATE FUNCTION ZZ_RND (iSeed INTEGER, n INTEGER) RETURNS INTEGER
AS
BEGIN
    RETURN MOD(MOD(CAST(iSeed AS BIGINT) * 48271 + 12820163, 2147483647), n);
END^

-- The consonants, then the vowels, of a text (letters A-Z only).
CREATE PROCEDURE ZZ_LETTERE (s VARCHAR(100)) RETURNS (sCons VARCHAR(100), sVoc VARCHAR(100))
AS
DECLARE i INTEGER = 1;
DECLARE c CHAR(1);
BEGIN
    sCons = '';
    sVoc = '';
    s = UPPER(s);
    WHILE (i <= CHAR_LENGTH(s)) DO BEGIN
        c = SUBSTRING(s FROM i FOR 1);
        IF (c IN ('A', 'E', 'I', 'O', 'U')) THEN
            sVoc = sVoc || c;
        ELSE IF (c >= 'A' AND c <= 'Z') THEN
            sCons = sCons || c;
        i = i + 1;
    END
END^

-- The Italian tax code of a person, with its check character.
CREATE FUNCTION ZZ_CF (sCog VARCHAR(100), sNom VARCHAR(100), dNas DATE, iSex INTEGER,
                       sBel VARCHAR(4)) RETURNS VARCHAR(16)
AS
DECLARE sCons VARCHAR(100);
DECLARE sVoc VARCHAR(100);
DECLARE sCf VARCHAR(16);
DECLARE i INTEGER = 1;
DECLARE k INTEGER;
DECLARE tot INTEGER = 0;
DECLARE c CHAR(1);
BEGIN
    EXECUTE PROCEDURE ZZ_LETTERE(sCog) RETURNING_VALUES :sCons, :sVoc;
    sCf = SUBSTRING(sCons || sVoc || 'XXX' FROM 1 FOR 3);
    EXECUTE PROCEDURE ZZ_LETTERE(sNom) RETURNING_VALUES :sCons, :sVoc;
    IF (CHAR_LENGTH(sCons) >= 4) THEN
        sCf = sCf || SUBSTRING(sCons FROM 1 FOR 1) || SUBSTRING(sCons FROM 3 FOR 2);
    ELSE
        sCf = sCf || SUBSTRING(sCons || sVoc || 'XXX' FROM 1 FOR 3);
    sCf = sCf || LPAD(MOD(EXTRACT(YEAR FROM dNas), 100), 2, '0')
        || SUBSTRING('ABCDEHLMPRST' FROM EXTRACT(MONTH FROM dNas) FOR 1)
        || LPAD(EXTRACT(DAY FROM dNas) + IIF(iSex = 2, 40, 0), 2, '0') || sBel;
    WHILE (i <= 15) DO BEGIN
        c = SUBSTRING(sCf FROM i FOR 1);
        k = IIF(c >= '0' AND c <= '9', ASCII_VAL(c) - 48, ASCII_VAL(c) - 65);
        IF (MOD(i, 2) = 1) THEN
            tot = tot + CAST(SUBSTRING('0100050709131517192102041820110306081214161022252423'
                                       FROM k * 2 + 1 FOR 2) AS INTEGER);
        ELSE
            tot = tot + k;
        i = i + 1;
    END
    RETURN sCf || ASCII_CHAR(65 + MOD(tot, 26));
END^

-- A person with birth data, tax code, civil status, home and telephone; returns the id.
CREATE PROCEDURE ZZ_PERSONA (iSeed INTEGER, iNatoAnno INTEGER, lStraniero SMALLINT)
RETURNS (iAna INTEGER, iSex INTEGER, iSta INTEGER)
AS
DECLARE sCog VARCHAR(100);
DECLARE sNom VARCHAR(100);
DECLARE dNas DATE;
DECLARE iSrpc INTEGER;
DECLARE sBel VARCHAR(4);
DECLARE iAbt INTEGER;
DECLARE iAnaAbt INTEGER;
DECLARE n INTEGER;
BEGIN
    iSta = 1;
    IF (lStraniero = 1) THEN BEGIN
        SELECT S.SCOGNOME, S.SNOME, S.ISEX, S.ISTAID FROM ZZ_STRANIERI S
        WHERE S.I = ZZ_RND(:iSeed + 5, (SELECT COUNT(*) FROM ZZ_STRANIERI))
        INTO :sCog, :sNom, :iSex, :iSta;
        iSrpc = 1000 + iSta;
        SELECT sStaCodCatasto FROM TSta_Stati WHERE iStaId = :iSta INTO :sBel;
    END ELSE BEGIN
        iSex = 1 + ZZ_RND(iSeed + 1, 2);
        SELECT SNOME FROM ZZ_NOMI WHERE ISEX = :iSex
           AND I = ZZ_RND(:iSeed + 2, (SELECT COUNT(*) FROM ZZ_NOMI N WHERE N.ISEX = :iSex))
        INTO :sNom;
        SELECT SCOGNOME FROM ZZ_COGNOMI
        WHERE I = ZZ_RND(:iSeed + 3, (SELECT COUNT(*) FROM ZZ_COGNOMI)) INTO :sCog;
        n = ZZ_RND(iSeed + 4, 16);
        iSrpc = IIF(n < 8, 1, n - 7);
        SELECT C.SCOMCODCATASTO FROM TSRPC P INNER JOIN TCOM_COMUNI C ON C.ICOMID = P.ICOMID
        WHERE P.ISRPCID = :iSrpc INTO :sBel;
    END
    dNas = DATEADD(ZZ_RND(iSeed + 6, 365) DAY TO CAST(iNatoAnno || '-01-01' AS DATE));
    iAna = NEXT VALUE FOR GYID_KEYS;
    INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, sAnaCognomeNomeIdx,
                                  SANACODFISCALE, dAnaNascita, iSexId, ISRPCID)
    VALUES (:iAna, :sCog, :sNom, UPPER(:sCog || ' ' || :sNom),
            ZZ_CF(:sCog, :sNom, :dNas, :iSex, :sBel), :dNas, :iSex, :iSrpc);
    INSERT INTO TAnaStc VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, :iSex);
    INSERT INTO TAnaCitt VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, :iSta);
    iAbt = NEXT VALUE FOR GYID_KEYS;
    n = 1 + ZZ_RND(iSeed + 7, 8);
    INSERT INTO TABT_ABITAZ VALUES (:iAbt, 'Via ' || (SELECT SCOGNOME FROM ZZ_COGNOMI
                                    WHERE I = ZZ_RND(:iSeed + 8, 100)) || ' ' || (1 + ZZ_RND(:iSeed + 9, 120)), :n);
    iAnaAbt = NEXT VALUE FOR GYID_KEYS;
    INSERT INTO TANAABT VALUES (:iAnaAbt, :iAna, :iAbt);
    INSERT INTO TABTLOC VALUES (NEXT VALUE FOR GYID_KEYS, :iAnaAbt, 2);
    INSERT INTO TTEL_TELEFONO VALUES (NEXT VALUE FOR GYID_KEYS, :iAna,
        '3' || LPAD(ZZ_RND(:iSeed + 10, 1000000000), 9, '0'), 'Cellulare');
    SUSPEND;
END^

-- The class-plan of a class (year, year of course, section) at a seat, made when missing.
CREATE PROCEDURE ZZ_CLASSE (iAns INTEGER, iAcs INTEGER, iSez INTEGER, iInd INTEGER,
                            iPst INTEGER, iDwg INTEGER)
RETURNS (iClsPst INTEGER, dIni DATE, dFin DATE)
AS
DECLARE iCls INTEGER;
BEGIN
    SELECT DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId = :iAns
    INTO :dIni, :dFin;
    iClsPst = NULL;
    SELECT FIRST 1 CP.iClsPstId FROM TCls_Classi C
    INNER JOIN TClsPst CP ON CP.iClsId = C.iClsId
    WHERE C.iAcsId = :iAcs AND C.iSezId = :iSez AND C.dStart = :dIni AND C.iDwgId = :iDwg
    INTO :iClsPst;
    IF (iClsPst IS NULL) THEN BEGIN
        iCls = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TCls_Classi (iClsId, iAcsId, iIndId, iSezId, iSpzId, iDwgId, iDwgSedId,
                                 iClsOrdine, dStart, dEnd)
        VALUES (:iCls, :iAcs, :iInd, :iSez, IIF(:iSez = 1, 2, 1), :iDwg, :iDwg,
                (6 - :iAcs) * 100 + :iSez, :dIni, :dFin);
        iClsPst = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TClsPst VALUES (:iClsPst, :iCls, :iPst, :dIni, :dFin);
    END
    SUSPEND;
END^

-- A cohort: n pupils of one section entering the third year in the school year iAns3, with
-- their situations and credits up to the final year (or the current year), plus nEst
-- external candidates assigned to the final-year class.
CREATE PROCEDURE ZZ_COORTE (iAns3 INTEGER, iSez INTEGER, iInd INTEGER, iPst INTEGER,
                            iDwg INTEGER, n INTEGER, nEst INTEGER, iSeed INTEGER)
AS
DECLARE k INTEGER = 1;
DECLARE nTot INTEGER;
DECLARE iOff INTEGER;
DECLARE iAna INTEGER;
DECLARE iSex INTEGER;
DECLARE iSta INTEGER;
DECLARE iAns INTEGER;
DECLARE iClsPst INTEGER;
DECLARE dIni DATE;
DECLARE dFin DATE;
DECLARE iSit INTEGER;
DECLARE iCre INTEGER;
DECLARE s INTEGER;
DECLARE iAbil INTEGER;
DECLARE lEst SMALLINT;
DECLARE iNato INTEGER;
DECLARE iPos INTEGER;
DECLARE iMedia INTEGER;
DECLARE iSes INTEGER;
BEGIN
    nTot = n + nEst;
    WHILE (k <= nTot) DO BEGIN
        s = iSeed * 1000 + k * 17;
        lEst = IIF(k > n, 1, 0);
        iAbil = ZZ_RND(s + 11, 100);
        iNato = (SELECT iAnsValore FROM TAns_AnniScolast WHERE iAnsId = :iAns3) - 16
                - IIF(ZZ_RND(:s + 12, 15) = 0, 1, 0) - IIF(:lEst = 1, 3 + ZZ_RND(:s + 13, 6), 0)
                - IIF(:iDwg = 2, 6 + ZZ_RND(:s + 14, 20), 0);
        SELECT iAna, iSex, iSta FROM ZZ_PERSONA(:s, :iNato, IIF(ZZ_RND(:s + 15, 100) < 9, 1, 0))
        INTO :iAna, :iSex, :iSta;
        INSERT INTO TANACAG VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, 1,
                                    CAST(NEXT VALUE FOR ZZ_MATRICOLA AS VARCHAR(10)));
        UPDATE TAna_Anagrafiche SET SANACODALUSIDI = IIF(ZZ_RND(:s + 16, 20) = 0, NULL,
                                    '1' || LPAD(:iAna - 1000000, 10, '0'))
        WHERE iAnaId = :iAna;
        IF (ZZ_RND(s + 17, 25) = 0) THEN
            INSERT INTO Tanahdc VALUES (NEXT VALUE FOR GYID_KEYS, :iAna,
                                        IIF(ZZ_RND(:s + 18, 3) = 0, 91, 96),
                                        1 + ZZ_RND(:s + 19, 3), IIF(ZZ_RND(:s + 18, 3) = 0, NULL, 1));
        iOff = IIF(lEst = 1, 2, 0);
        WHILE (iOff <= 2) DO BEGIN
            iAns = iAns3 + iOff;
            IF (iAns <= 57) THEN BEGIN
                SELECT iClsPst, dIni, dFin FROM ZZ_CLASSE(:iAns, 3 + :iOff, :iSez, :iInd, :iPst, :iDwg)
                INTO :iClsPst, :dIni, :dFin;
                iMedia = 60 + iAbil * 3 / 10 + ZZ_RND(s + iOff, 8);
                IF (iAns < 57) THEN
                    iPos = IIF(iOff < 2, 5, 3);
                ELSE IF (iOff < 2) THEN
                    iPos = NULL;
                ELSE IF (ZZ_RND(s + 20, 30) = 0) THEN
                    iPos = 2;
                ELSE IF (ZZ_RND(s + 21, 40) = 0) THEN
                    iPos = NULL;
                ELSE
                    iPos = 1;
                iSit = NEXT VALUE FOR GYID_KEYS;
                INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, iPosFinId, ISCUID_PROV,
                                             dStart, dEnd, iSitOrdine, iSitPosReg, iIesId,
                                             iIscId, IPOSATTID, iSitPosScu, sSitVoto,
                                             ISITVOTIMAGG8, bSitEspAltLav)
                VALUES (:iSit, :iAna, :iClsPst, :iPos, 1 + ZZ_RND(:s + 22, 3), :dIni, :dFin, 1,
                        :k, 1, IIF(:lEst = 1, 3, IIF(ZZ_RND(:s + 23, 15) = 0, 2, 1)), 1, :k,
                        (:iMedia / 10) || '.' || MOD(:iMedia, 10), IIF(:iMedia >= 80, 1, 0),
                        IIF(:iOff = 2 AND ZZ_RND(:s + 24, 3) > 0,
                            'PCTO: stage di ' || (40 + ZZ_RND(:s + 25, 80)) || ' ore presso '
                            || (SELECT SCOGNOME FROM ZZ_COGNOMI WHERE I = ZZ_RND(:s + 26, 100))
                            || ' S.r.l.', NULL));
                iCre = NEXT VALUE FOR GYID_KEYS;
                INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, iCreRecup,
                                          lCreConsideraCurrDis, lCreUnanimCre)
                VALUES (:iCre, :iSit,
                        IIF(:lEst = 1, 20 + :iAbil / 10,
                            7 + :iOff + (:iAbil * (6 + IIF(:iOff = 2, 1, 0))) / 100),
                        IIF(ZZ_RND(:s + 27, 25) = 0, 1, 0), 0,
                        IIF(ZZ_RND(:s + 28, 6) = 0, 0, 1));
                IF (ZZ_RND(s + 29 + iOff, 4) = 0) THEN
                    INSERT INTO tcrefrm VALUES (NEXT VALUE FOR GYID_KEYS, :iCre,
                                                1 + ZZ_RND(:s + 30 + :iOff, 5));
                IF (iOff = 2) THEN BEGIN
                    iSes = NULL;
                    SELECT IANSSESDWGID FROM TAnsSesDwg
                    WHERE IANSID = :iAns AND IDWGID = :iDwg AND ISFIID = 2 INTO :iSes;
                    IF (iSes IS NOT NULL AND ZZ_RND(s + 31, 12) > 0) THEN
                        INSERT INTO TGdz_Giudizi VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, :iSes,
                            'Il consiglio di classe, considerati il percorso triennale e '
                            || 'l''impegno dimostrato, ammette ' || IIF(:iSex = 2, 'la studentessa', 'lo studente')
                            || ' all''esame di Stato.');
                END
            END
            iOff = iOff + 1;
        END
        k = k + 1;
    END
END^

SET TERM ; ^

-- Sessions of each school year at each seat: 2 is the session of the admission judgement.
INSERT INTO TAnsSesDwg (IANSSESDWGID, IANSID, ISESID, IDWGID, ISFIID)
SELECT NEXT VALUE FOR GYID_KEYS, A.iAnsId, S.ISESID, D.IDWGID,
       CASE S.ISESID WHEN 1 THEN 1 WHEN 2 THEN 3 ELSE 2 END
FROM TAns_AnniScolast A CROSS JOIN TSes_Sessione S CROSS JOIN TSed_Sedi D
WHERE A.iAnsId >= 53;

-- The cohorts: sections A, B and G scientific, C classical, D, E, F economics at the main
-- seat; S the evening course.
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE y INTEGER = 53;
BEGIN
    WHILE (y <= 57) DO BEGIN
        EXECUTE PROCEDURE ZZ_COORTE(:y, 1, 1, 1, 1, 23, 1, :y * 10 + 1);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 2, 1, 1, 1, 24, 0, :y * 10 + 2);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 3, 2, 2, 1, 21, 1, :y * 10 + 3);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 4, 3, 3, 1, 24, 1, :y * 10 + 4);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 5, 3, 3, 1, 22, 0, :y * 10 + 5);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 6, 3, 3, 1, 20, 1, :y * 10 + 6);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 7, 1, 1, 1, 12, 0, :y * 10 + 7);
        EXECUTE PROCEDURE ZZ_COORTE(:y, 19, 4, 4, 2, 14, 2, :y * 10 + 9);
        y = y + 1;
    END
END^
SET TERM ; ^
COMMIT;

-- Staff: teachers of the school (owned by the main seat), one subject each.
CREATE TABLE ZZ_DOCENTI (I INTEGER NOT NULL, IANAID INTEGER, IMATID INTEGER);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE k INTEGER = 0;
DECLARE iAna INTEGER;
DECLARE iSex INTEGER;
DECLARE iSta INTEGER;
DECLARE iCag INTEGER;
DECLARE iMat INTEGER;
BEGIN
    WHILE (k < 48) DO BEGIN
        SELECT iAna, iSex, iSta FROM ZZ_PERSONA(:k * 31 + 7, 1962 + ZZ_RND(:k + 3, 30), 0)
        INTO :iAna, :iSex, :iSta;
        iCag = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TANACAG VALUES (:iCag, :iAna, 3, 'D' || LPAD(:k + 1, 3, '0'));
        INSERT INTO TANAPER_PERSONALE VALUES (NEXT VALUE FOR GYID_KEYS, :iCag,
                                              IIF(:k = 47, 2, 1), 1);
        SELECT FIRST 1 SKIP (MOD(:k, 16)) iMatId FROM TMAT_MATERIE
        WHERE iMatId >= 1000000 AND dDelete IS NULL ORDER BY iMatId INTO :iMat;
        INSERT INTO ZZ_DOCENTI VALUES (:k, :iAna, :iMat);
        k = k + 1;
    END
END^
SET TERM ; ^
COMMIT;
