-- Earlier exams, one scientific class a year from 2017/2018 to 2021/2022, so that every exam
-- rule has candidates: three written tests below 49, two from 49 and from 52 on, the interview
-- only in 50 and 51. Credits follow the scale of each rule (25, 40 or 60 at most).

SET TERM ^ ;
CREATE PROCEDURE ZZ_STORICO (iAns INTEGER)
AS
DECLARE dIni DATE;
DECLARE v INTEGER;
DECLARE iCls INTEGER;
DECLARE iCmm INTEGER;
DECLARE iCan INTEGER;
DECLARE iAna INTEGER;
DECLARE iCred INTEGER;
DECLARE iTot INTEGER;
DECLARE s INTEGER;
DECLARE w1 INTEGER;
DECLARE w2 INTEGER;
DECLARE w3 INTEGER;
DECLARE co INTEGER;
DECLARE n INTEGER = 0;
BEGIN
    SELECT DANSBRENAINIZIO, iAnsValore FROM TAns_AnniScolast WHERE iAnsId = :iAns INTO :dIni, :v;
    EXECUTE PROCEDURE ZZ_COORTE(:iAns - 2, 1, 1, 1, 1, 12, 0, :iAns * 10 + 8);
    iCls = (SELECT C.iClsId FROM TCls_Classi C WHERE C.dStart = :dIni AND C.iAcsId = 5
            AND C.iSezId = 1 AND C.iDwgId = 1);
    EXECUTE PROCEDURE PEMS_CAND_IMPORT(:iCls, :iAns, -1);
    iCmm = (SELECT iCmm FROM ZZ_COMMISSIONE(:iAns, 1, 'I', 'MILI02001',
                'Commissione MILI02001 - Liceo scientifico', ',1,', :iAns * 5));
    FOR SELECT C.iCanId, S.iAnaId FROM TCan_Candidati C
        INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId
        INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
        WHERE P.iClsId = :iCls ORDER BY A.sAnaCognomeNomeIdx
        INTO :iCan, :iAna
    DO BEGIN
        n = n + 1;
        -- Credits on the rule's scale.
        UPDATE TCre_Crediti R SET R.iCreCredito =
               CASE WHEN :iAns < 49 THEN (R.iCreCredito * 5) / 8
                    WHEN :iAns IN (50, 51) THEN (R.iCreCredito * 3) / 2
                    ELSE R.iCreCredito END
        WHERE R.iSitId IN (SELECT T.iSitId FROM TSit_Situazioni T WHERE T.iAnaId = :iAna);
        iCred = (SELECT SUM(R.iCreCredito) + SUM(R.iCreRecup) FROM TCre_Crediti R
                 INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId WHERE T.iAnaId = :iAna);
        s = ZZ_RND(iCan, 100);
        w3 = 0;
        IF (iAns < 49) THEN BEGIN
            w1 = 8 + (s * 7) / 100;
            w2 = 7 + MOD(s, 9);
            w3 = 6 + MOD(s, 10);
            co = 18 + (s * 17) / 100;
        END ELSE IF (iAns IN (50, 51)) THEN BEGIN
            w1 = 0;
            w2 = 0;
            co = 20 + (s * 20) / 100;
        END ELSE BEGIN
            w1 = 9 + (s * 11) / 100;
            w2 = 8 + MOD(s, 13);
            co = 10 + (s * 10) / 100;
        END
        iTot = MINVALUE(100, iCred + w1 + w2 + w3 + co);
        UPDATE TCan_Candidati SET sCanPresenza = 'P', iCanNrReg = :n,
               dCanDataEsami = DATEADD(:n DAY TO CAST((:v + 1) || '-06-20 09:00:00' AS TIMESTAMP)),
               SCANNRDIPLOMA = IIF(:iTot >= 60, CAST((:v - 2000) * 1000 + :n AS VARCHAR(20)), '')
        WHERE iCanId = :iCan;
        IF (iAns NOT IN (50, 51)) THEN BEGIN
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 1, :w1, 0, 0);
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 2, :w2, 0, 0);
        END
        IF (iAns < 49) THEN
            EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 3, :w3, 0, 0);
        EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 5, :co, 0, 0);
        EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 6, 0, 0, 0);
        EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCan, 7, :iTot, 0, 0);
    END
END^
SET TERM ; ^

EXECUTE PROCEDURE ZZ_STORICO(48);
EXECUTE PROCEDURE ZZ_STORICO(49);
EXECUTE PROCEDURE ZZ_STORICO(50);
EXECUTE PROCEDURE ZZ_STORICO(51);
EXECUTE PROCEDURE ZZ_STORICO(52);
COMMIT;
DROP PROCEDURE ZZ_STORICO;
