-- Debts of the fourth year (a subject of the study plan, with how it was made up and whether
-- it was settled) for one in seven candidates of 2026/2027 at the main seat, so that the
-- certificate's debts follow the pupil being printed.

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE n INTEGER = 0;
DECLARE iSit INTEGER;
DECLARE iPst INTEGER;
DECLARE iMat INTEGER;
BEGIN
    FOR SELECT S4.iSitId, CP4.iPstId FROM TCan_Candidati C
        INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
        INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId
        INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
        INNER JOIN TSit_Situazioni S4 ON S4.iAnaId = S.iAnaId AND S4.dStart = '2025-09-01'
                                      AND S4.iSitOrdine = 1
        INNER JOIN TClsPst CP4 ON CP4.iClsPstId = S4.iClsPstId
        WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1
        ORDER BY A.sAnaCognomeNomeIdx
        INTO :iSit, :iPst
    DO BEGIN
        n = n + 1;
        IF (MOD(n, 7) = 2) THEN BEGIN
            iMat = NULL;
            SELECT FIRST 1 SKIP (MOD(:n, 3)) MR.iMatId FROM TMATRMAPST MRP
            INNER JOIN TMATRMA MR ON MR.iMatRmaId = MRP.iMatRmaId
            WHERE MRP.iPstId = :iPst ORDER BY MRP.iMatRmaPstOrdine INTO :iMat;
            IF (iMat IS NOT NULL) THEN
                INSERT INTO TDeb_Debiti (IDEBID, ISITID, IMATID, IDTPDTDID, IDESDEDID)
                VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, :iMat, 1 + MOD(:n, 2), 1);
        END
    END
END^
SET TERM ; ^
COMMIT;
