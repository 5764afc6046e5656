-- The large school for benchmarks: on top of the demo school, 180 more final-year classes of
-- 28 pupils in 2026/2027 at the main seat (about 5,000 more candidates), each pupil with the
-- third and fourth year before, credits, a candidate row and scores, and 90 more commissions.

CREATE TABLE ZZL_NOMI (ISEX INTEGER NOT NULL, I INTEGER NOT NULL, SNOME VARCHAR(100),
                       PRIMARY KEY (ISEX, I));
CREATE TABLE ZZL_COGNOMI (I INTEGER NOT NULL PRIMARY KEY, SCOGNOME VARCHAR(100));
CREATE TABLE ZZL_ALUNNI (ISEZ INTEGER NOT NULL, K INTEGER NOT NULL, IANAID INTEGER,
                         PRIMARY KEY (ISEZ, K));
INSERT INTO ZZL_NOMI
SELECT ISEX, ROW_NUMBER() OVER (PARTITION BY ISEX ORDER BY SNOME) - 1, SNOME
FROM (SELECT DISTINCT A.iSexId AS ISEX, A.sAnaNome AS SNOME FROM TAna_Anagrafiche A);
INSERT INTO ZZL_COGNOMI
SELECT ROW_NUMBER() OVER (ORDER BY SCOGNOME) - 1, SCOGNOME
FROM (SELECT DISTINCT A.sAnaCognome AS SCOGNOME FROM TAna_Anagrafiche A);
COMMIT;

-- The names above are drawn with the demo's generators (ZZ_RND, ZZ_CF), removed after this.
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE n INTEGER = 0;
BEGIN
    WHILE (n < 180) DO BEGIN
        INSERT INTO tsez_sezioni (ISEZID, SSEZLDESC, SSEZSDESC)
        VALUES (100 + :n, 'Sezione ' || ASCII_CHAR(72 + MOD(:n, 18)) || LPAD(:n / 18 + 1, 2, '0'),
                ASCII_CHAR(72 + MOD(:n, 18)) || LPAD(:n / 18 + 1, 2, '0'));
        n = n + 1;
    END
END^
SET TERM ; ^
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE nSez INTEGER = 0;
DECLARE iSez INTEGER;
DECLARE iInd INTEGER;
DECLARE iPst INTEGER;
DECLARE k INTEGER;
DECLARE iOff INTEGER;
DECLARE iAns INTEGER;
DECLARE dIni DATE;
DECLARE dFin DATE;
DECLARE iCls INTEGER;
DECLARE iClsPst INTEGER;
DECLARE iClsPst5 INTEGER;
DECLARE iAna INTEGER;
DECLARE iSex INTEGER;
DECLARE s INTEGER;
DECLARE sCog VARCHAR(100);
DECLARE sNom VARCHAR(100);
DECLARE dNas DATE;
DECLARE iSit INTEGER;
DECLARE iCmm INTEGER;
DECLARE iCan INTEGER;
DECLARE iCred INTEGER;
DECLARE w INTEGER;
DECLARE m INTEGER;
DECLARE nNomi INTEGER;
DECLARE nCog INTEGER;
DECLARE nM INTEGER;
DECLARE nF INTEGER;
BEGIN
    nCog = (SELECT COUNT(*) FROM ZZL_COGNOMI);
    nM = (SELECT COUNT(*) FROM ZZL_NOMI WHERE ISEX = 1);
    nF = (SELECT COUNT(*) FROM ZZL_NOMI WHERE ISEX = 2);
    WHILE (nSez < 180) DO BEGIN
        iSez = 100 + nSez;
        iPst = 1 + MOD(nSez, 3);
        iInd = iPst;
        iOff = 0;
        WHILE (iOff <= 2) DO BEGIN
            iAns = 55 + iOff;
            SELECT DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId = :iAns
            INTO :dIni, :dFin;
            iCls = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TCls_Classi (iClsId, iAcsId, iIndId, iSezId, iSpzId, iDwgId, iDwgSedId,
                                     iClsOrdine, dStart, dEnd)
            VALUES (:iCls, 3 + :iOff, :iInd, :iSez, 1, 1, 1, (3 - :iOff) * 1000 + :iSez, :dIni, :dFin);
            iClsPst = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TClsPst VALUES (:iClsPst, :iCls, :iPst, :dIni, :dFin);
            IF (iOff = 2) THEN
                iClsPst5 = iClsPst;
            k = 1;
            WHILE (k <= 28) DO BEGIN
                s = 500000 + nSez * 100 + k;
                IF (iOff = 0) THEN BEGIN
                    iSex = 1 + ZZ_RND(s, 2);
                    nNomi = IIF(iSex = 1, nM, nF);
                    SELECT SNOME FROM ZZL_NOMI WHERE ISEX = :iSex AND I = ZZ_RND(:s + 1, :nNomi)
                    INTO :sNom;
                    SELECT SCOGNOME FROM ZZL_COGNOMI WHERE I = ZZ_RND(:s + 2, :nCog) INTO :sCog;
                    dNas = DATEADD(ZZ_RND(s + 3, 365) DAY TO CAST('2008-01-01' AS DATE));
                    iAna = NEXT VALUE FOR GYID_KEYS;
                    INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, sAnaCognomeNomeIdx,
                                                  SANACODFISCALE, dAnaNascita, iSexId, ISRPCID,
                                                  SANACODALUSIDI)
                    VALUES (:iAna, :sCog, :sNom, UPPER(:sCog || ' ' || :sNom),
                            ZZ_CF(:sCog, :sNom, :dNas, :iSex, 'F205'), :dNas, :iSex, 1,
                            '2' || LPAD(:iAna - 1000000, 10, '0'));
                    INSERT INTO TANACAG VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, 1,
                                                'L' || LPAD(:nSez * 100 + :k, 6, '0'));
                    INSERT INTO TAnaStc VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, :iSex);
                    INSERT INTO TAnaCitt VALUES (NEXT VALUE FOR GYID_KEYS, :iAna, 1);
                    INSERT INTO ZZL_ALUNNI VALUES (:iSez, :k, :iAna);
                END ELSE
                    iAna = (SELECT IANAID FROM ZZL_ALUNNI WHERE ISEZ = :iSez AND K = :k);
                iSit = NEXT VALUE FOR GYID_KEYS;
                INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, iPosFinId, dStart, dEnd,
                                             iSitOrdine, iSitPosReg, iIesId, iIscId, IPOSATTID,
                                             iSitPosScu, sSitVoto, ISITVOTIMAGG8)
                VALUES (:iSit, :iAna, :iClsPst, IIF(:iOff = 2, 1, 5), :dIni, :dFin, 1, :k, 1, 1, 1,
                        :k, '7.' || ZZ_RND(:s + 4, 10), 0);
                INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, iCreRecup,
                                          lCreConsideraCurrDis, lCreUnanimCre)
                VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, 7 + :iOff + ZZ_RND(:s + 5 + :iOff, 6),
                        0, 0, 1);
                k = k + 1;
            END
            iOff = iOff + 1;
        END
        EXECUTE PROCEDURE PEMS_CAND_IMPORT(:iCls, 57, -1);
        -- Two classes a commission, with a president and six commissioners.
        IF (MOD(nSez, 2) = 0) THEN BEGIN
            iCmm = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TCMM_COMMISSIONI (ICMMID, IDWGID, DSTART, DEND, SCMMNUMERO, SCMMDENOM,
                                          SCMMCODMECC, SCMMCODIST, SCMMCODSED, ICMMNRCLASSE)
            VALUES (:iCmm, 1, '2026-09-01', '2027-08-31', 'L' || (:nSez / 2 + 1),
                    'Commissione MILI9' || LPAD(:nSez / 2 + 1, 4, '0'),
                    'MILI9' || LPAD(:nSez / 2 + 1, 4, '0'), 'MIIS01200T', 'MIIS01200T', 2);
            m = 0;
            WHILE (m < 7) DO BEGIN
                INSERT INTO TCMMANA (ICMMANAID, ICMMID, IANAID, ITCOID, ICRLID, ICMMANAORDINE)
                SELECT FIRST 1 SKIP (MOD(:nSez * 7 + :m, 40)) NEXT VALUE FOR GYID_KEYS, :iCmm,
                       K.IANAID, IIF(:m = 0, 1, IIF(:m <= 3, 2, 3)),
                       IIF(:m = 0, 1, IIF(:m <= 3, 2, 4)), :m + 1
                FROM TANACAG K WHERE K.ICAGID = 3 ORDER BY K.IANAID;
                m = m + 1;
            END
        END
        INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICMMID, ICLSPSTID, ICMMCLSPSTORDINE, DSTART, DEND)
        VALUES (NEXT VALUE FOR GYID_KEYS, :iCmm, :iClsPst5, 1 + MOD(:nSez, 2), '2026-09-01',
                '2027-08-31');
        nSez = nSez + 1;
    END
    -- Scores of the new candidates (register numbers in class order).
    FOR SELECT C.iCanId, S.iSitPosReg,
               (SELECT SUM(R.iCreCredito) FROM TCre_Crediti R
                INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId WHERE T.iAnaId = S.iAnaId)
        FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId
        INNER JOIN TCls_Classi K ON K.iClsId = P.iClsId
        WHERE C.dStart = '2026-09-01' AND K.iSezId >= 100
        INTO :iCan, :k, :iCred
    DO BEGIN
        w = 8 + ZZ_RND(iCan, 13);
        UPDATE TCan_Candidati SET sCanPresenza = 'P', iCanNrReg = :k WHERE iCanId = :iCan;
        INSERT INTO TCvt_Voti VALUES (NEXT VALUE FOR GYID_KEYS, :iCan, 1, :w, 0);
        INSERT INTO TCvt_Voti VALUES (NEXT VALUE FOR GYID_KEYS, :iCan, 2, 28 - :w, 0);
        INSERT INTO TCvt_Voti VALUES (NEXT VALUE FOR GYID_KEYS, :iCan, 5, 6 + ZZ_RND(:iCan + 1, 15), 0);
        INSERT INTO TCvt_Voti VALUES (NEXT VALUE FOR GYID_KEYS, :iCan, 6, 0, 0);
        INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera)
        SELECT NEXT VALUE FOR GYID_KEYS, :iCan, 7, MINVALUE(100, :iCred + SUM(V.iCvtVoto)), 0
        FROM TCvt_Voti V WHERE V.iCanId = :iCan;
    END
END^
SET TERM ; ^
COMMIT;

DROP TABLE ZZL_ALUNNI;
DROP TABLE ZZL_COGNOMI;
DROP TABLE ZZL_NOMI;
