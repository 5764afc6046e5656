-- The demo school: IIS "Alessandro Volta", Milano, with its main seat and an evening-course
-- seat; school years 2015/2016 to 2026/2027 (id = start year - 1969), courses, study plans,
-- subjects, staff and curricula.

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE v INTEGER = 2015;
BEGIN
    WHILE (v <= 2026) DO BEGIN
        INSERT INTO TAns_AnniScolast (iAnsId, iAnsValore, DANSBRENAINIZIO, DANSBRENAFINE,
                                      DANSINIZIO, DANSFINE)
        VALUES (:v - 1969, :v, CAST(:v || '-09-01' AS DATE), CAST((:v + 1) || '-08-31' AS DATE),
                CAST(:v || '-09-01' AS DATE), CAST((:v + 1) || '-08-31' AS DATE));
        v = v + 1;
    END
END^
SET TERM ; ^

-- Seats: 1 the main seat (day courses), 2 the evening-course seat. Both share the rows owned
-- by the main seat (staff, aggregate data).
INSERT INTO TSed_Sedi VALUES (1, 1, 1, 'MIIS01200T', 'I.I.S. "Alessandro Volta" - Sede centrale',
    'IIS Volta', '80123450156', 'Via Giuseppe Verdi 12', '02 5550123', 'miis01200t@istruzione.it', 1);
INSERT INTO TSed_Sedi VALUES (2, 2, 0, 'MITD01251C', 'I.I.S. "Alessandro Volta" - Corso serale',
    'IIS Volta serale', '80123450156', 'Viale Monza 140', '02 5550456', 'miis01200t@istruzione.it', 1);
INSERT INTO TYDWA_DWGAGGREGATE VALUES (1, 1);
INSERT INTO TYDWA_DWGAGGREGATE VALUES (2, 1);

-- Seat records of the SIDI clients: the evening course has two rows with one code (a branch
-- in Sesto San Giovanni), so the clients ask which one is the main one.
INSERT INTO TSEDINF_SEDEINFO VALUES (1, 'MIIS01200T', 'I.I.S. "Alessandro Volta"',
    'Via Giuseppe Verdi 12', '02 5550123', '02 5550124', '02 5550125', 'miis01200t@istruzione.it', 1);
INSERT INTO TSEDINF_SEDEINFO VALUES (2, 'MITD01251C', 'I.I.S. "Alessandro Volta" - Corso serale',
    'Viale Monza 140', '02 5550456', NULL, '02 5550457', 'miis01200t@istruzione.it', 1);
INSERT INTO TSEDINF_SEDEINFO VALUES (3, 'MITD01251C', 'Corso serale - succursale di Sesto',
    'Via Dante 5', '02 2480011', NULL, NULL, NULL, 2);

INSERT INTO TDow_DataOwner VALUES (1, NULL, NULL, 'I.I.S. "Alessandro Volta"', 1);
INSERT INTO TDow_DataOwner VALUES (2, 1, 1, 'Sede centrale', 1);
INSERT INTO TDow_DataOwner VALUES (3, 1, 2, 'Corso serale', 1);

-- The working seat is the main one; the school year is left to the first start.
INSERT INTO TYPRM_PARAMETRI VALUES (1, 'BR', 'BRUP_DwgId', '1');

INSERT INTO TSCU_SCUOLE VALUES (1, 'Scuola secondaria di primo grado "G. Pascoli"', 'SM Pascoli',
    'MIMM80401B', 1);
INSERT INTO TSCU_SCUOLE VALUES (2, 'Istituto comprensivo "Don Milani"', 'IC Don Milani',
    'MIIC85300N', 2);
INSERT INTO TSCU_SCUOLE VALUES (3, 'Liceo "G. Parini"', 'Liceo Parini', 'MIPC01000N', 1);

INSERT INTO TDPL_DIPLOMI VALUES (1, 'Diploma di liceo scientifico', 'Liceo scientifico',
    'Prosecuzione negli studi universitari e nell''alta formazione.');
INSERT INTO TDPL_DIPLOMI VALUES (2, 'Diploma di liceo classico', 'Liceo classico',
    'Prosecuzione negli studi universitari e nell''alta formazione.');
INSERT INTO TDPL_DIPLOMI VALUES (3, 'Diploma di istruzione tecnica - settore economico',
    'Tecnico economico', 'Inserimento nel mondo del lavoro o prosecuzione negli studi.');

INSERT INTO TIND_INDIRIZZO VALUES (1, 1, 'LS', 'LI02', 'LICEO SCIENTIFICO', 'Scientifico');
INSERT INTO TIND_INDIRIZZO VALUES (2, 2, 'LC', 'LI01', 'LICEO CLASSICO', 'Classico');
INSERT INTO TIND_INDIRIZZO VALUES (3, 3, 'AFM', 'IT04', 'AMMINISTRAZIONE, FINANZA E MARKETING', 'AFM');
INSERT INTO TIND_INDIRIZZO VALUES (4, 3, 'AFMS', 'IT04', 'AMMINISTRAZIONE, FINANZA E MARKETING - SERALE', 'AFM serale');

INSERT INTO TPST_PIANISTUDIO VALUES (1, 1, 'Liceo scientifico - ordinamento', 'LS',
    'Studio del nesso tra cultura scientifica e tradizione umanistica.');
INSERT INTO TPST_PIANISTUDIO VALUES (2, 2, 'Liceo classico - ordinamento', 'LC',
    'Studio della civiltà classica e della cultura umanistica.');
INSERT INTO TPST_PIANISTUDIO VALUES (3, 3, 'Amministrazione, finanza e marketing', 'AFM',
    'Competenze generali nel campo dei macrofenomeni economici e della normativa civilistica.');
INSERT INTO TPST_PIANISTUDIO VALUES (4, 4, 'Amministrazione, finanza e marketing - corso serale', 'AFMS',
    'Percorso di secondo livello per adulti.');

INSERT INTO tsez_sezioni VALUES (1, 'Sezione A', 'A');
INSERT INTO tsez_sezioni VALUES (2, 'Sezione B', 'B');
INSERT INTO tsez_sezioni VALUES (3, 'Sezione C', 'C');
INSERT INTO tsez_sezioni VALUES (4, 'Sezione D', 'D');
INSERT INTO tsez_sezioni VALUES (5, 'Sezione E', 'E');
INSERT INTO tsez_sezioni VALUES (6, 'Sezione F', 'F');
INSERT INTO tsez_sezioni VALUES (7, 'Sezione G', 'G');
INSERT INTO tsez_sezioni VALUES (19, 'Sezione serale', 'S');

INSERT INTO TSpz_Sperimentazioni VALUES (1, 'Nessuna sperimentazione', '');
INSERT INTO TSpz_Sperimentazioni VALUES (2, 'Potenziamento linguistico CLIL', 'CLIL');

-- The school's own subjects (ids from the key allocator, one million and above).
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Lingua e cultura latina', 'Latino', 'A011', 'LAT', 'LAT', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Lingua e cultura greca', 'Greco', 'A013', 'GRE', 'GRE', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Lingua e cultura straniera (Inglese)', 'Inglese', 'AB24', 'ING', 'ING', 'EN', 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Seconda lingua comunitaria (Francese)', 'Francese', 'AA24', 'FRA', 'FRA', 'FR', 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Storia', 'Storia', 'A019', 'STO', 'STO', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Filosofia', 'Filosofia', 'A019', 'FIL', 'FIL', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Matematica', 'Matematica', 'A027', 'MATS', 'MAT', NULL, 2, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Fisica', 'Fisica', 'A027', 'FIS', 'FIS', NULL, 2, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Scienze naturali', 'Scienze', 'A050', 'SCI', 'SCI', NULL, 2, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Disegno e storia dell''arte', 'Arte', 'A017', 'ART', 'ART', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Scienze motorie e sportive', 'Sc. motorie', 'A048', 'MOT', 'MOT', NULL, 2, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Religione cattolica', 'Religione', 'IRC', 'REL', 'REL', NULL, 1, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Economia aziendale', 'Ec. aziendale', 'A045', 'ECA', 'ECA', NULL, 3, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Diritto', 'Diritto', 'A046', 'DIR', 'DIR', NULL, 3, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Economia politica', 'Ec. politica', 'A046', 'ECP', 'ECP', NULL, 3, 0);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Informatica', 'Informatica', 'A041', 'INF', 'INF', NULL, 4, 0);
-- A subject no longer taught: the lookups do not offer it.
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena, SMATLINGUASTRA, IADIID, ILOCKED, dDelete)
VALUES (NEXT VALUE FOR GYID_KEYS, 'Trattamento testi e dati', 'TTD', 'A066', 'TTD', 'TTD', NULL, 4, 0, '2012-08-31');
COMMIT;

-- The subjects of each study plan with their yearly hours (last year of course).
CREATE TABLE ZZ_PIANI (IPSTID INTEGER, SCOD VARCHAR(10), IORDINE INTEGER, IORE INTEGER,
                       LBASE SMALLINT);
INSERT INTO ZZ_PIANI VALUES (1, 'ITA', 1, 132, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'LAT', 2, 99, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'ING', 3, 99, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'STO', 4, 66, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'FIL', 5, 99, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'MATS', 6, 132, 1);
INSERT INTO ZZ_PIANI VALUES (1, 'FIS', 7, 99, 1);
INSERT INTO ZZ_PIANI VALUES (1, 'SCI', 8, 99, 1);
INSERT INTO ZZ_PIANI VALUES (1, 'ART', 9, 66, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'MOT', 10, 66, 0);
INSERT INTO ZZ_PIANI VALUES (1, 'REL', 11, 33, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'ITA', 1, 132, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'LAT', 2, 132, 1);
INSERT INTO ZZ_PIANI VALUES (2, 'GRE', 3, 99, 1);
INSERT INTO ZZ_PIANI VALUES (2, 'ING', 4, 99, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'STO', 5, 99, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'FIL', 6, 99, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'MATS', 7, 66, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'FIS', 8, 66, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'SCI', 9, 66, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'MOT', 10, 66, 0);
INSERT INTO ZZ_PIANI VALUES (2, 'REL', 11, 33, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'ITA', 1, 132, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'STO', 2, 66, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'ING', 3, 99, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'FRA', 4, 99, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'MATS', 5, 99, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'ECA', 6, 264, 1);
INSERT INTO ZZ_PIANI VALUES (3, 'DIR', 7, 99, 1);
INSERT INTO ZZ_PIANI VALUES (3, 'ECP', 8, 99, 1);
INSERT INTO ZZ_PIANI VALUES (3, 'MOT', 9, 66, 0);
INSERT INTO ZZ_PIANI VALUES (3, 'REL', 10, 33, 0);
INSERT INTO ZZ_PIANI VALUES (4, 'ITA', 1, 99, 0);
INSERT INTO ZZ_PIANI VALUES (4, 'STO', 2, 66, 0);
INSERT INTO ZZ_PIANI VALUES (4, 'ING', 3, 66, 0);
INSERT INTO ZZ_PIANI VALUES (4, 'MATS', 4, 99, 0);
INSERT INTO ZZ_PIANI VALUES (4, 'ECA', 5, 198, 1);
INSERT INTO ZZ_PIANI VALUES (4, 'DIR', 6, 66, 1);
INSERT INTO ZZ_PIANI VALUES (4, 'ECP', 7, 66, 1);
COMMIT;

SET TERM ^ ;
-- Plan subjects, and one curriculum per course of study for the school years 2022/2023 on.
EXECUTE BLOCK AS
DECLARE iPst INTEGER;
DECLARE iMat INTEGER;
DECLARE iOrd INTEGER;
DECLARE iOre INTEGER;
DECLARE lBase SMALLINT;
DECLARE iRma INTEGER;
DECLARE iOan INTEGER;
DECLARE iAns INTEGER;
DECLARE dIni DATE;
DECLARE dFin DATE;
DECLARE iCur INTEGER;
DECLARE sDesc VARCHAR(200);
DECLARE sCod VARCHAR(20);
BEGIN
    FOR SELECT P.IPSTID, COALESCE(F.iMatId, M.iMatId), P.IORDINE, P.IORE, P.LBASE
        FROM ZZ_PIANI P
        LEFT JOIN TMAT_MATERIE M ON M.sMatCodUser = P.SCOD
        LEFT JOIN TMAT_MATERIE F ON F.iMatId = IIF(P.SCOD = 'ITA', 1, -1)
        INTO :iPst, :iMat, :iOrd, :iOre, :lBase
    DO BEGIN
        iRma = NULL;
        SELECT FIRST 1 IMATRMAID FROM TMATRMA WHERE IMATID = :iMat INTO :iRma;
        IF (iRma IS NULL) THEN BEGIN
            iRma = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TMATRMA VALUES (:iRma, :iMat);
        END
        iOan = NEXT VALUE FOR GYID_KEYS;
        INSERT INTO TOAN_OREAN VALUES (:iOan, :iOre);
        INSERT INTO TMATRMAPST VALUES (NEXT VALUE FOR GYID_KEYS, :iPst, :iRma, :iOrd, :iOan);
    END
    FOR SELECT iAnsId, DANSBRENAINIZIO, DANSBRENAFINE FROM TAns_AnniScolast WHERE iAnsId >= 53
        INTO :iAns, :dIni, :dFin
    DO
        FOR SELECT P.IPSTID, P.SPSTLDESC, I.SINDCODMIN FROM TPST_PIANISTUDIO P
            INNER JOIN TIND_INDIRIZZO I ON I.IINDID = P.IINDID
            INTO :iPst, :sDesc, :sCod
        DO BEGIN
            iCur = NEXT VALUE FOR GYID_KEYS;
            INSERT INTO TCur_Curricoli (iCurId, sCurDesc, sCurCodMin, iCurNrAnni, bCurCaratt,
                                        bCurProsStud, dStart, dEnd)
            VALUES (:iCur, :sDesc, :sCod || IIF(:iPst = 4, 'S', ''), IIF(:iPst = 4, 3, 5),
                    'Curricolo dell''ultimo anno: ' || :sDesc || '.',
                    'Prosecuzione negli studi universitari o inserimento nel lavoro.', :dIni, :dFin);
            INSERT INTO TCurMat (iCurMatId, iCurId, iMatId, iCurMatOrdine, iCurMatAnniCorso,
                                 iCurMatOre, lCurMatBaseInd, lCurMatUltimAnno)
            SELECT NEXT VALUE FOR GYID_KEYS, :iCur, COALESCE(F.iMatId, M.iMatId), P.IORDINE, 5,
                   P.IORE, P.LBASE, 1
            FROM ZZ_PIANI P
            LEFT JOIN TMAT_MATERIE M ON M.sMatCodUser = P.SCOD
            LEFT JOIN TMAT_MATERIE F ON F.iMatId = IIF(P.SCOD = 'ITA', 1, -1)
            WHERE P.IPSTID = :iPst;
        END
END^
SET TERM ; ^
COMMIT;
