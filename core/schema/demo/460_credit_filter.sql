-- Credit rows that the credit total leaves out, beside one it takes, for two internal
-- candidates of 2026/2027 at the main seat: the first has a later main situation (2027/2028)
-- with a credit and a second, non-main situation in its fourth year whose credit is not marked
-- to be counted; the second has a non-main situation in its third year whose credit is marked.

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE n INTEGER = 0;
DECLARE iAna INTEGER;
DECLARE iClsPst INTEGER;
DECLARE iSit INTEGER;
DECLARE dIni DATE;
DECLARE dFin DATE;
BEGIN
    FOR SELECT FIRST 2 SKIP 5 S.iAnaId FROM TCan_Candidati C
        INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
        INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
        INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId
        INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId
        WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1 AND C.iCstId = 1
          AND (SELECT COUNT(*) FROM TSit_Situazioni T WHERE T.iAnaId = S.iAnaId) = 3
        ORDER BY A.sAnaCognomeNomeIdx
        INTO :iAna
    DO BEGIN
        n = n + 1;
        IF (n = 1) THEN BEGIN
            -- A later main situation, in the class of the exam year.
            SELECT S.iClsPstId FROM TSit_Situazioni S
            WHERE S.iAnaId = :iAna AND S.dStart = '2026-09-01' INTO :iClsPst;
            iSit = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, iSitOrdine)
            VALUES (:iSit, :iAna, :iClsPst, '2027-09-01', '2028-08-31', 1);
            INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, iCreRecup,
                                      lCreConsideraCurrDis, lCreUnanimCre)
            VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, 9, 2, 0, 1);
            -- A non-main situation of the fourth year, its credit not marked.
            SELECT S.iClsPstId, S.dStart, S.dEnd FROM TSit_Situazioni S
            WHERE S.iAnaId = :iAna AND S.dStart = '2025-09-01' INTO :iClsPst, :dIni, :dFin;
            iSit = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, iSitOrdine)
            VALUES (:iSit, :iAna, :iClsPst, :dIni, :dFin, 2);
            INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, iCreRecup,
                                      lCreConsideraCurrDis, lCreUnanimCre)
            VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, 7, 1, 0, 1);
        END ELSE BEGIN
            -- A non-main situation of the third year, its credit marked to be counted.
            SELECT S.iClsPstId, S.dStart, S.dEnd FROM TSit_Situazioni S
            WHERE S.iAnaId = :iAna AND S.dStart = '2024-09-01' INTO :iClsPst, :dIni, :dFin;
            iSit = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, iSitOrdine)
            VALUES (:iSit, :iAna, :iClsPst, :dIni, :dFin, 2);
            INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, iCreRecup,
                                      lCreConsideraCurrDis, lCreUnanimCre)
            VALUES (NEXT VALUE FOR GYID_KEYS, :iSit, 3, 0, 1, 1);
        END
    END
    IF (n < 2) THEN
        EXCEPTION EEMS_PARAMETRI;
END^
SET TERM ; ^
COMMIT;
