#include "EmsMRpt.h"

#include "EmsUSQLRilevazione.h"

#include "BrDBGrid.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "BrSQLConnection.h"
#include "BrSqlErrors.h"
#include "BrSqlParams.h"
#include "EmsUExamRule.h"
#include "EmsUUtil.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

TdmEmsRpt *dmEmsRpt = nullptr;

namespace {

// The candidate row shared by the four candidate masters.
const char *kCandSelect =
    R"(SELECT CAN.ICANID, CAN.SCANGIUDIZIO, CAN.DCANDATAESAMI, CAN.SCANTRACCIA,
  CAN.BCANNOTE, CAN.BCANCREDFORM, CAN.BCANGIUDIZAMM, SCU.SSCULDESC, ISC.SISCLDESC, CAG.SANACAGCODE,
  ANA.SANACOGNOME || ' ' || ANA.SANANOME AS SANANOMECOGN, ANA.IANAID, VCLS.ICLSORDINE,
  ANA.SANACOGNOMENOMEIDX, VCLS.SCLSDESC, VCLS.SCLSSDESC, CP.IPSTID, SIT.ISITID, PRS.SPRSDESC,
  CST.SCSTSDESC, CST.SCSTLDESC, MAT.SMATLDESC, MAT.SMATSDESC, CAN.ICURID, DOC.SDOCDESC,
  CAN.SCANNRDOC, CAN.SCANNRDIPLOMA, CAN.LCANDATIPERS, SHA.SSHADESC, SIT.SSITVOTO AS MEDIAVOTI,
  CAN.ICANNRREG AS ISITPOSREG, SIT.ISITPOSSCU, CAN.LCANLODE, CAN.SCANTRACCIA3, CAN.SCANPRESENZA,
  CAN.LCANATTESTATO, CAN.LCANPROVADIFF, CAN.LCANVOTI, CAN.LCANVOTI4, CAN.LCANVOTI3,
  GME.DANAGMEDATADIPLOMA, GME.DANAGMEDTCONSDIP,
  (SELECT FIRST 1 SED.SSEDNOMLDESC FROM VSED_SEDI SED
    WHERE SED.IDWGID = VCLS.IDWGID AND SED.IDWGSEDID = VCLS.IDWGSEDID) AS SEDE_ESAME,
  (SELECT FIRST 1 COM.SCOMDESC FROM VSED_SEDI SED
    INNER JOIN TCOMCAP CC ON CC.ICOMCAPID = SED.ICOMCAPID
    INNER JOIN TSRPC SR ON SR.ISRPCID = CC.ISRPCID
    INNER JOIN TCOM_COMUNI COM ON COM.ICOMID = SR.ICOMID
    WHERE SED.IDWGID = VCLS.IDWGID AND SED.IDWGSEDID = VCLS.IDWGSEDID) AS SEDECOM_ESAME,
  CAN.BCANARGCOLL, CAN.BSITESPALTLAV
FROM TCAN_CANDIDATI CAN
INNER JOIN TCST_CANDSTATUS CST ON CST.ICSTID = CAN.ICSTID
INNER JOIN TSIT_SITUAZIONI SIT ON SIT.ISITID = CAN.ISITID
INNER JOIN TANA_ANAGRAFICHE ANA ON ANA.IANAID = SIT.IANAID
INNER JOIN TANACAG CAG ON CAG.IANAID = ANA.IANAID AND CAG.ICAGID = 1
INNER JOIN TCLSPST CP ON CP.ICLSPSTID = SIT.ICLSPSTID
LEFT JOIN VCLS_CLASSI VCLS ON VCLS.ICLSID = CP.ICLSID
LEFT JOIN TSCU_SCUOLE SCU ON SCU.ISCUID = SIT.ISCUID_PROV
LEFT JOIN TISC_ISCRIZIONE ISC ON ISC.IISCID = SIT.IISCID
LEFT JOIN TMAT_MATERIE MAT ON MAT.IMATID = CAN.IMATID
LEFT JOIN TPRS_PRESENTAZ PRS ON PRS.IPRSID = CAN.IPRSID
LEFT JOIN TDOC_DOCUMENTI DOC ON DOC.IDOCID = CAN.IDOCID
LEFT JOIN TSHA_SITHANDICAP SHA ON SHA.ISHAID = CAN.ISHAID
LEFT JOIN TANAGME GME ON GME.IANAID = ANA.IANAID AND GME.ISCUTYPID = 4
)";

const char *kDebtJoins = R"(LEFT JOIN TDTPDTD DTP ON DTP.IDTPDTDID = DEB.IDTPDTDID
LEFT JOIN TDTD_DEBTPDETT DTD ON DTD.IDTDID = DTP.IDTDID
LEFT JOIN TDESDED DES ON DES.IDESDEDID = DEB.IDESDEDID
LEFT JOIN TDED_DEBESDETT DED ON DED.IDEDID = DES.IDEDID
)";

// The latest main situation of the pupil in a year of course (the outer ANA row), and a value of
// it or of its credit. mainOnly false also takes the situations whose credit counts for the
// current year.
QString latestSituation(const QString &value, int year, bool mainOnly)
{
    return QStringLiteral("(SELECT FIRST 1 %1 FROM TSIT_SITUAZIONI S%2 "
                          "LEFT JOIN TCLSPST CP%2 ON CP%2.ICLSPSTID = S%2.ICLSPSTID "
                          "LEFT JOIN TCLS_CLASSI C%2 ON C%2.ICLSID = CP%2.ICLSID "
                          "LEFT JOIN TACS_ANNICORSO A%2 ON A%2.IACSID = C%2.IACSID "
                          "LEFT JOIN TCRE_CREDITI CR%2 ON CR%2.ISITID = S%2.ISITID "
                          "WHERE S%2.IANAID = ANA.IANAID AND A%2.IACSANNOCORSO = %2 AND %3 "
                          "ORDER BY CP%2.DSTART DESC)")
        .arg(QString(value).replace(QLatin1String("$"), QString::number(year)))
        .arg(year)
        .arg(mainOnly ? QStringLiteral("S%1.ISITORDINE = 1").arg(year)
                      : QStringLiteral("(S%1.ISITORDINE = 1 OR CR%1.LCRECONSIDERACURRDIS = 1)")
                            .arg(year));
}

QHash<QString, QString> buildStatements()
{
    QHash<QString, QString> s;
    const QString cand = QString::fromLatin1(kCandSelect);
    const QString debts = QString::fromLatin1(kDebtJoins);
    s[QStringLiteral("qcdCand")] =
        cand + QStringLiteral("WHERE VCLS.IDWGID = ::CURR_DWG AND CAN.DSTART = ::CURR_DSTART AND "
                              "CAN.DEND = ::CURR_DEND\n"
                              "ORDER BY ANA.SANACOGNOMENOMEIDX");
    s[QStringLiteral("qquCand_DataEs")] =
        cand +
        QStringLiteral("INNER JOIN TCMMCLSPST CMMCLSPST ON CMMCLSPST.ICLSPSTID = CP.ICLSPSTID\n"
                       "WHERE CMMCLSPST.ICMMID = :ICMMID\n"
                       "ORDER BY CAN.DCANDATAESAMI, CST.SCSTLDESC, ANA.SANACOGNOMENOMEIDX");
    s[QStringLiteral("qquCand_xCmm")] =
        cand +
        QStringLiteral(
            "INNER JOIN TCMMCLSPST CMMCLSPST ON CMMCLSPST.ICLSPSTID = CP.ICLSPSTID\n"
            "WHERE CMMCLSPST.ICMMID = :ICMMID\n"
            "ORDER BY CAN.ICANNRREG, CMMCLSPST.ICMMCLSPSTORDINE, VCLS.ICLSORDINE, CAN.ICSTID, "
            "ANA.SANACOGNOMENOMEIDX");
    s[QStringLiteral("qquCand_xcls")] =
        cand + QStringLiteral("WHERE VCLS.ICLSID = :ICLSID\nORDER BY ANA.SANACOGNOMENOMEIDX");
    s[QStringLiteral("qcdCommni")] = QStringLiteral(
        "SELECT ICMMID, SCMMNUMERO, SCMMCODMECC, SCMMDENOM, SCMMINDIRIZZO, ICMMNRCLASSE, "
        "SCMMCODIST, "
        "SCMMCODSED FROM TCMM_COMMISSIONI WHERE DSTART = ::CURR_DSTART AND DEND = ::CURR_DEND AND "
        "IDWGID = ::CURR_DWG ORDER BY SCMMNUMERO");
    s[QStringLiteral("qcdComsari")] = QStringLiteral(
        "SELECT DISTINCT ANA.IANAID, CAG.SANACAGCODE, ANA.SANACOGNOME || ' ' || ANA.SANANOME AS "
        "SANANOMECOGN, ANA.SANACOGNOMENOMEIDX, CA.ICMMANAID FROM TCMMANA CA "
        "INNER JOIN TANA_ANAGRAFICHE ANA ON ANA.IANAID = CA.IANAID "
        "INNER JOIN TANACAG CAG ON CAG.IANAID = ANA.IANAID AND CAG.ICAGID = 3 "
        "INNER JOIN TCMM_COMMISSIONI CMM ON CMM.ICMMID = CA.ICMMID "
        "WHERE CMM.DSTART = ::CURR_DSTART AND CMM.DEND = ::CURR_DEND "
        "ORDER BY ANA.SANACOGNOMENOMEIDX");
    // The classes (with their commissions) that have candidates in the year: read class by class
    // with a test for a candidate, not candidate by candidate and then made distinct.
    s[QStringLiteral("qcdCls")] = QStringLiteral(
        "SELECT X.ICLSID, X.SCLSDESC, X.CMMDESC, X.SCLSLDESC, X.ICMMID FROM (SELECT DISTINCT "
        "CLS.ICLSID, ACS.SACSSDESC || SEZ.SSEZSDESC || ' ' || IND.SINDLDESC AS SCLSDESC, "
        "CMM.SCMMNUMERO || '-' || CMM.SCMMCODMECC || ' ' || CMM.SCMMDENOM AS CMMDESC, "
        "ACS.SACSSDESC || SEZ.SSEZSDESC || ' ' || IND.SINDLDESC AS SCLSLDESC, CMM.ICMMID, "
        "ACS.SACSSDESC || SEZ.SSEZSDESC || ' ' || IND.SINDSDESC AS SORTKEY "
        "FROM TCLSPST CP "
        "INNER JOIN TCLS_CLASSI CLS ON CLS.ICLSID = CP.ICLSID "
        "LEFT JOIN TCMMCLSPST CCP ON CCP.ICLSPSTID = CP.ICLSPSTID "
        "LEFT JOIN TCMM_COMMISSIONI CMM ON CMM.ICMMID = CCP.ICMMID "
        "INNER JOIN TACS_ANNICORSO ACS ON ACS.IACSID = CLS.IACSID "
        "INNER JOIN TSEZ_SEZIONI SEZ ON SEZ.ISEZID = CLS.ISEZID "
        "INNER JOIN TIND_INDIRIZZO IND ON IND.IINDID = CLS.IINDID "
        "INNER JOIN TPST_PIANISTUDIO PST ON PST.IPSTID = CP.IPSTID "
        "WHERE CLS.IDWGID = ::CURR_DWG AND EXISTS (SELECT 1 FROM TSIT_SITUAZIONI SIT "
        "INNER JOIN TCAN_CANDIDATI CAN ON CAN.ISITID = SIT.ISITID "
        "WHERE SIT.ICLSPSTID = CP.ICLSPSTID AND CAN.DSTART = ::CURR_DSTART "
        "AND CAN.DEND = ::CURR_DEND)) X "
        "ORDER BY X.SORTKEY, X.CMMDESC");
    // Computed texts as VARCHAR: a CHAR literal would come back padded.
    const QString unanimity = QStringLiteral(
        "CAST(CASE CR$.LCREUNANIMCRE WHEN 1 THEN 'U' WHEN 0 THEN 'M' END AS VARCHAR(1))");
    s[QStringLiteral("qquANA")] =
        QStringLiteral(
            "SELECT ANA.IANAID, ANA.SANACODFISCALE, ANA.SANANOME, ANA.SANACOGNOME, "
            "ANA.DANANASCITA, "
            "ANA.ISRPCID, CAG.SANACAGCODE, SEX.SSEXSDESC, SEX.SSEXLDESC, "
            "(SELECT FIRST 1 CAST(CASE WHEN CIT.ISTAID = 1 AND STA.SSTACEE = 'CEE' THEN 'I' "
            "WHEN CIT.ISTAID <> 1 AND STA.SSTACEE = 'CEE' THEN 'E' ELSE 'N' END AS VARCHAR(1)) "
            "FROM TANACITT CIT INNER JOIN TSTA_STATI STA ON STA.ISTAID = CIT.ISTAID "
            "WHERE CIT.IANAID = ANA.IANAID) AS CITT, "
            "CAST(CASE WHEN THD.ITHDID = 91 THEN 'CH' WHEN THD.ITHDID = 92 THEN 'DH' "
            "WHEN THD.ITHDID IN (93, 94, 95) THEN 'EH' END AS VARCHAR(2)) AS TIPO_HANDICAP, "
            "CASE WHEN HDG.SHDGCODICE IN ('1', '2', '3', '4') THEN HDG.SHDGCODICE END AS "
            "GRADO_HANDICAP, "
            "%1 AS INTEGR_CRESCO, %2 AS UNANIM_CRESCO, %3 AS UNANIM_CRESCO_4ANNO, "
            "%4 AS UNANIM_CRESCO_3ANNO, ANA.SANACODALUSIDI, %5 AS MEDIA_VOTI_5, %6 AS "
            "MEDIA_VOTI_4, "
            "%7 AS MEDIA_VOTI_3 "
            "FROM TANA_ANAGRAFICHE ANA "
            "INNER JOIN TANACAG CAG ON CAG.IANAID = ANA.IANAID "
            "INNER JOIN TANASTC STC ON STC.IANAID = ANA.IANAID "
            "INNER JOIN TSTCSEX SS ON SS.ISTCSEXID = STC.ISTCSEXID "
            "INNER JOIN TSEX_SESSO SEX ON SEX.ISEXID = SS.ISEXID "
            "LEFT JOIN TANAHDC AH ON AH.IANAID = ANA.IANAID "
            "LEFT JOIN THDC_HANDICAP HDC ON HDC.IHDCID = AH.IHDCID "
            "LEFT JOIN TTHD_TPLGHDCDETT THD ON THD.ITHDID = HDC.IHDCID "
            "LEFT JOIN THDG_GRADOHANDICAP HDG ON HDG.IHDGID = AH.IHDGID "
            "WHERE ANA.IANAID = :IANAID")
            .arg(latestSituation(
                     QStringLiteral(
                         "CAST(IIF(COALESCE(CR$.ICRERECUP, 0) > 0, 'Sì', NULL) AS VARCHAR(2))"),
                     5, true),
                 latestSituation(unanimity, 5, true), latestSituation(unanimity, 4, false),
                 latestSituation(unanimity, 3, false),
                 latestSituation(QStringLiteral("S$.SSITVOTO"), 5, true),
                 latestSituation(QStringLiteral("S$.SSITVOTO"), 4, true),
                 latestSituation(QStringLiteral("S$.SSITVOTO"), 3, true));
    s[QStringLiteral("qquSRPC")] = QStringLiteral(
        "SELECT SR.IREGID, REG.SREGDESC, REG.SREGSIGLA, SR.ISTAID, STA.SSTALDESC, STA.SSTASDESC, "
        "STA.SSTACITTLDESC, STA.SSTACITTSDESC, PRO.SPRODESC, PRO.SPROSIGLA, SR.ICOMID, "
        "COALESCE(COM.SCOMDESC, STA.SSTALDESC) AS SCOMDESC, COM.SCOMBILINGUA FROM TSRPC SR "
        "LEFT JOIN TCOM_COMUNI COM ON COM.ICOMID = SR.ICOMID "
        "LEFT JOIN TSTA_STATI STA ON STA.ISTAID = SR.ISTAID "
        "LEFT JOIN TREG_REGIONI REG ON REG.IREGID = SR.IREGID "
        "LEFT JOIN TPRO_PROVINCE PRO ON PRO.IPROID = SR.IPROID WHERE SR.ISRPCID = :ISRPCID");
    s[QStringLiteral("qquIstituto")] = QStringLiteral(
        "SELECT SED.SSEDNOMLDESC, SED.SSEDNOMSDESC, SED.SSEDNOMCODICEFISC, SED.SSEDINDINDIRIZZO, "
        "SED.SSEDMECCOD, SED.SSEDTELTELEFONO, SED.SSEDEMLEMAIL, COM.SCOMDESC, COM.SCOMBILINGUA, "
        "PRO.SPRODESC, PRO.SPROSIGLA, ORD.SSCUORDCODMIN, ORD.SSCUORDLDESC, ORD.SSCUORDSDESC, "
        "TPL.SSCUTPLGLDESC, TPL.SSCUTPLGSDESC, TYP.SSCUTYPLDESC, TYP.SSCUTYPSDESC, "
        "GRA.SSCUGRALDESC, "
        "GRA.SSCUGRASDESC FROM VSED_SEDI SED "
        "LEFT JOIN TCOMCAP CC ON CC.ICOMCAPID = SED.ICOMCAPID "
        "LEFT JOIN TSRPC SR ON SR.ISRPCID = CC.ISRPCID "
        "LEFT JOIN TCOM_COMUNI COM ON COM.ICOMID = SR.ICOMID "
        "LEFT JOIN TPRO_PROVINCE PRO ON PRO.IPROID = COALESCE(SR.IPROID, COM.IPROID) "
        "LEFT JOIN VDOW_DATAOWNER DOW ON DOW.IDOWID IS NULL AND DOW.IDWGID IS NULL "
        "LEFT JOIN TSCUTYPORDGRA TOG ON TOG.ISCUTYPORDGRAID = DOW.ISCUTYPORDGRAID "
        "LEFT JOIN TSCUORD ORD ON ORD.ISCUORDID = TOG.ISCUORDID "
        "LEFT JOIN TSCUTPLG TPL ON TPL.ISCUTPLGID = TOG.ISCUTPLGID "
        "LEFT JOIN TSCUTYP TYP ON TYP.ISCUTYPID = TOG.ISCUTYPID "
        "LEFT JOIN TSCUGRA GRA ON GRA.ISCUGRAID = TOG.ISCUGRAID "
        "WHERE SED.LDWGSEDMAIN = 1");
    s[QStringLiteral("qquAnaSit")] = QStringLiteral(
        "SELECT SIT.IANAID, SIT.ISITID, SIT.DSTART, CAST(EXTRACT(YEAR FROM SIT.DSTART) AS "
        "VARCHAR(4)) "
        "|| '/' || CAST(EXTRACT(YEAR FROM SIT.DEND) AS VARCHAR(4)) AS SSITANNOSCOL, "
        "VCLS.SCLSSDESC, "
        "VCLS.SINDLDESC, VCLS.SINDSDESC, PST.SPSTLDESC, PST.SPSTSDESC, SFD.SSTAFINDETTSDESC, "
        "SFD.SSTAFINDETTLDESC, SIT.SSITVOTO AS MEDIAVOTI FROM TSIT_SITUAZIONI SIT "
        "INNER JOIN TANA_ANAGRAFICHE ANA ON ANA.IANAID = SIT.IANAID "
        "LEFT JOIN TCLSPST CP ON CP.ICLSPSTID = SIT.ICLSPSTID "
        "LEFT JOIN VCLS_CLASSI VCLS ON VCLS.ICLSID = CP.ICLSID "
        "LEFT JOIN TPST_PIANISTUDIO PST ON PST.IPSTID = CP.IPSTID "
        "LEFT JOIN TPOSFIN PF ON PF.IPOSFINID = SIT.IPOSFINID "
        "LEFT JOIN TSTAFINDETT SFD ON SFD.ISTAFINDETTID = PF.ISTAFINDETTID "
        "WHERE SIT.ISITORDINE = 1 AND SIT.IANAID = :IANAID ORDER BY SIT.IANAID, SIT.DSTART");
    s[QStringLiteral("qquSitDeb")] =
        QStringLiteral(
            "SELECT MAT.SMATLDESC, MAT.SMATSDESC, MAT.SMATCODUSER, DTD.SDTDLDESC, DED.SDEDLDESC "
            "FROM TDEB_DEBITI DEB INNER JOIN TMAT_MATERIE MAT ON MAT.IMATID = DEB.IMATID ") +
        debts + QStringLiteral("WHERE DEB.ISITID = :ISITID ORDER BY MAT.SMATLDESC");
    s[QStringLiteral("qquCvt")] =
        QStringLiteral("SELECT ITVTID, ITVTORDINE, STVTDESC, ITVTMIN, ITVTMAX, ICVTID, ICVTVOTO, "
                       "ICANID FROM VCVTTVT "
                       "WHERE ICANID = :ICANID ORDER BY ICANID, ITVTORDINE");
    s[QStringLiteral("qquMatPst")] =
        QStringLiteral(
            "SELECT MAT.IMATID, MRP.IMATRMAPSTORDINE, MAT.SMATLDESC, MAT.SMATCODBRENA, "
            "OAN.IOANANNUALI AS SUM_IOANANNUALI, DTD.SDTDLDESC, DED.SDEDLDESC FROM TSIT_SITUAZIONI "
            "SIT "
            "INNER JOIN TCLSPST CP ON CP.ICLSPSTID = SIT.ICLSPSTID "
            "INNER JOIN TPST_PIANISTUDIO PST ON PST.IPSTID = CP.IPSTID "
            "INNER JOIN TMATRMAPST MRP ON MRP.IPSTID = PST.IPSTID "
            "INNER JOIN TMATRMA MR ON MR.IMATRMAID = MRP.IMATRMAID "
            "INNER JOIN TMAT_MATERIE MAT ON MAT.IMATID = MR.IMATID "
            "LEFT JOIN TOAN_OREAN OAN ON OAN.IOANID = MRP.IOANID "
            "LEFT JOIN TDEB_DEBITI DEB ON DEB.ISITID = SIT.ISITID AND DEB.IMATID = MAT.IMATID ") +
        debts + QStringLiteral("WHERE SIT.ISITID = :ISITID ORDER BY MRP.IMATRMAPSTORDINE");
    s[QStringLiteral("qquAnaFoto")] =
        QStringLiteral("SELECT FOT.BFOTFOTO FROM TANA_ANAGRAFICHE ANA LEFT JOIN TFOT_FOTO FOT ON "
                       "FOT.IFOTID = ANA.IFOTID "
                       "WHERE ANA.IANAID = :IANAID AND EXISTS (SELECT 1 FROM TANACAG CAG WHERE "
                       "CAG.IANAID = ANA.IANAID "
                       "AND CAG.ICAGID = 1)");
    s[QStringLiteral("qquCmmClsPst")] = QStringLiteral(
        "SELECT DISTINCT VCLS.SCLSDESC, VCLS.SCLSSDESC, VCLS.SSEZLDESC, VCLS.SSEZSDESC, "
        "VCLS.SACSLDESC, "
        "VCLS.SACSSDESC, VCLS.IACSANNOCORSO, VCLS.SINDLDESC, VCLS.SINDSDESC, VCLS.SINDCODMIN, "
        "VCLS.SSPZDESCR AS SSPEDESC, VCLS.SSPZSPERIM AS SSPECOD, VCLS.ICLSID FROM TCMMCLSPST CCP "
        "INNER JOIN TCLSPST CP ON CP.ICLSPSTID = CCP.ICLSPSTID "
        "LEFT JOIN VCLS_CLASSI VCLS ON VCLS.ICLSID = CP.ICLSID WHERE CCP.ICMMID = :ICMMID");
    s[QStringLiteral("qquCmmAna")] = QStringLiteral(
        "SELECT CA.ITCOID, TCO.STCODESC, INE.SINEDESC, INE.SINESIGLA, INE.IINEID, CA.IANAID, "
        "CA.ICMMANAID, CRL.SCRLDESC, CRL.SCRLSIGLA, CA.ICRLID, CA.IADIID, ADI.SADILDESC, "
        "ADI.SADISDESC, "
        "ANA.SANACODFISCALE, ANA.SANANOME, ANA.SANACOGNOME, ANA.DANANASCITA, ANA.ISRPCID, "
        "CAG.SANACAGCODE, CA.ICLSID, VCLS.SCLSDESC, VCLS.SCLSSDESC, COM.SCOMDESC AS "
        "COMUNE_NASCITA, "
        "PRO.SPROSIGLA AS PROV_NASCITA FROM TCMMANA CA "
        "INNER JOIN TANA_ANAGRAFICHE ANA ON ANA.IANAID = CA.IANAID "
        "INNER JOIN TANACAG CAG ON CAG.IANAID = ANA.IANAID AND CAG.ICAGID = 3 "
        "INNER JOIN TTCO_TIPOCOMM TCO ON TCO.ITCOID = CA.ITCOID "
        "INNER JOIN TINE_INTEST INE ON INE.IINEID = TCO.IINEID "
        "LEFT JOIN TCRL_RUOLO CRL ON CRL.ICRLID = CA.ICRLID "
        "LEFT JOIN TADI_AREEDISCIP ADI ON ADI.IADIID = CA.IADIID "
        "LEFT JOIN VCLS_CLASSI VCLS ON VCLS.ICLSID = CA.ICLSID "
        "LEFT JOIN TSRPC SR ON SR.ISRPCID = ANA.ISRPCID "
        "LEFT JOIN TCOM_COMUNI COM ON COM.ICOMID = SR.ICOMID "
        "LEFT JOIN TPRO_PROVINCE PRO ON PRO.IPROID = COALESCE(SR.IPROID, COM.IPROID) "
        "WHERE CA.ICMMID = :ICMMID ORDER BY CA.ICMMANAORDINE");
    s[QStringLiteral("qquCmmAnaMat")] = QStringLiteral(
        "SELECT MAT.SMATLDESC, MAT.SMATSDESC, MAT.SMATCODMIN, ADI.SADILDESC, ADI.SADISDESC "
        "FROM TMAT_MATERIE MAT INNER JOIN TCMMANAMAT CAM ON CAM.IMATID = MAT.IMATID "
        "LEFT JOIN TADI_AREEDISCIP ADI ON ADI.IADIID = MAT.IADIID WHERE CAM.ICMMANAID = "
        ":ICMMANAID");
    s[QStringLiteral("qquCmmCan")] = QStringLiteral(
        "SELECT CMM.ICMMID, CMM.SCMMNUMERO, CMM.SCMMDENOM, CMM.SCMMCODMECC, CMM.SCMMINDIRIZZO, "
        "CMM.ICMMNRCLASSE, CMM.SCMMCODIST, CMM.SCMMCODSED, CMM.DCMMFINEPAG FROM TCMM_COMMISSIONI "
        "CMM "
        "INNER JOIN TCMMCLSPST CCP ON CCP.ICMMID = CMM.ICMMID "
        "INNER JOIN TCLSPST CP ON CP.ICLSPSTID = CCP.ICLSPSTID "
        "INNER JOIN TSIT_SITUAZIONI SIT ON SIT.ICLSPSTID = CP.ICLSPSTID "
        "INNER JOIN TCAN_CANDIDATI CAN ON CAN.ISITID = SIT.ISITID WHERE CAN.ICANID = :ICANID");
    s[QStringLiteral("qquAnaRes")] = QStringLiteral(
        "SELECT CAP.SCAPVALUE, ABT.SABTINDIRIZZO, V.SSTALDESC, V.SSTASDESC, V.SSTACITTLDESC, "
        "V.SSTACITTSDESC, V.SREGDESC, V.SREGSIGLA, V.SPRODESC, V.SPROSIGLA, V.SCOMDESC, "
        "TEL.STELTELEFONO, TEL.STELDESCR FROM TANAABT AA "
        "LEFT JOIN TABTLOC AL ON AL.IANAABTID = AA.IANAABTID "
        "LEFT JOIN TABT_ABITAZ ABT ON ABT.IABTID = AA.IABTID "
        "LEFT JOIN TCOMCAP CC ON CC.ICOMCAPID = ABT.ICOMCAPID "
        "LEFT JOIN TCAP CAP ON CAP.ICAPID = CC.ICAPID "
        "LEFT JOIN VSRPC V ON V.ISRPCID = CC.ISRPCID "
        "LEFT JOIN TTEL_TELEFONO TEL ON TEL.IANAID = AA.IANAID "
        "WHERE AA.IANAID = :IANAID AND AL.ILOCID = 2");
    s[QStringLiteral("qquPstIndDpl")] = QStringLiteral(
        "SELECT DPL.SDPLSDESC, DPL.SDPLLDESC, DPL.BDPLPROSTD, IND.SINDLDESC, IND.SINDSDESC, "
        "IND.SINDCODMIN, IND.SINDCOD, PST.BPSTCARATT, PST.SPSTLDESC, PST.SPSTSDESC "
        "FROM TPST_PIANISTUDIO PST LEFT JOIN TIND_INDIRIZZO IND ON IND.IINDID = PST.IINDID "
        "LEFT JOIN TDPL_DIPLOMI DPL ON DPL.IDPLID = IND.IDPLID WHERE PST.IPSTID = :IPSTID");
    s[QStringLiteral("qquCur")] = QStringLiteral(
        "SELECT CUR.SCURDESC, CUR.ICURNRANNI, CUR.SCURCODMIN, CUR.BCURCARATT, CUR.BCURPROSSTUD, "
        "(SELECT SUM(CM.ICURMATORE) FROM TCURMAT CM WHERE CM.ICURID = CUR.ICURID) AS ICURTOTORE "
        "FROM TCUR_CURRICOLI CUR WHERE CUR.DSTART = ::CURR_DSTART AND CUR.DEND = ::CURR_DEND "
        "AND CUR.ICURID = :ICURID");
    s[QStringLiteral("qquCurMat")] = QStringLiteral(
        "SELECT CM.ICURMATORDINE, (SELECT P.SMATLDESCBI FROM PEMS_CURRDESCMATBI(MAT.SMATLDESC, "
        "CM.LCURMATBASEIND) P) AS SMATLDESCBI, MAT.SMATLDESC, CM.ICURMATANNICORSO, "
        "CM.LCURMATULTIMANNO, "
        "CM.ICURMATORE, CM.LCURMATBASEIND FROM TCURMAT CM "
        "LEFT JOIN TMAT_MATERIE MAT ON MAT.IMATID = CM.IMATID WHERE CM.ICURID = :ICURID "
        "ORDER BY CM.ICURMATORDINE");
    // Situations first, by person, whatever the index statistics (see the scores frame).
    s[QStringLiteral("qquTotCredito")] = QStringLiteral(
        "SELECT SUM(CRE.ICRECREDITO) AS ITOTCREDITO, SUM(CRE.ICRERECUP) AS ITOTCREDITORECUP "
        "FROM TSIT_SITUAZIONI SIT LEFT JOIN TCRE_CREDITI CRE ON CRE.ISITID = SIT.ISITID "
        "WHERE SIT.IANAID = :IANAID AND SIT.DSTART + 0 <= ::CURR_DSTART AND (SIT.ISITORDINE = 1 OR "
        "CRE.LCRECONSIDERACURRDIS = 1)");
    s[QStringLiteral("qquCmmPresidente")] = QStringLiteral(
        "SELECT ANA.SANACOGNOME || ' ' || ANA.SANANOME AS SCOGNOMENOME, ANA.DANANASCITA, "
        "ANA.SANACODFISCALE, TCO.STCODESC FROM TCMMANA CA "
        "INNER JOIN TANA_ANAGRAFICHE ANA ON ANA.IANAID = CA.IANAID "
        "INNER JOIN TTCO_TIPOCOMM TCO ON TCO.ITCOID = CA.ITCOID "
        "INNER JOIN TINE_INTEST INE ON INE.IINEID = TCO.IINEID "
        "WHERE CA.ICMMID = :ICMMID AND INE.SINESIGLA = 'P'");
    s[QStringLiteral("qquComsariCmm")] = QStringLiteral(
        "SELECT CMM.ICMMID, CMM.SCMMNUMERO, CMM.SCMMDENOM, CMM.SCMMCODMECC, CMM.SCMMINDIRIZZO, "
        "CMM.ICMMNRCLASSE, CMM.SCMMCODIST, CMM.SCMMCODSED, TCO.STCODESC, INE.SINEDESC, "
        "INE.SINESIGLA, "
        "CRL.SCRLDESC, CRL.SCRLSIGLA, ADI.SADILDESC, ADI.SADISDESC FROM TCMMANA CA "
        "INNER JOIN TCMM_COMMISSIONI CMM ON CMM.ICMMID = CA.ICMMID "
        "INNER JOIN TANS_ANNISCOLAST ANS ON ANS.DANSINIZIO = CMM.DSTART "
        "INNER JOIN TTCO_TIPOCOMM TCO ON TCO.ITCOID = CA.ITCOID "
        "INNER JOIN TINE_INTEST INE ON INE.IINEID = TCO.IINEID "
        "LEFT JOIN TCRL_RUOLO CRL ON CRL.ICRLID = CA.ICRLID "
        "LEFT JOIN TADI_AREEDISCIP ADI ON ADI.IADIID = CA.IADIID "
        "WHERE CA.IANAID = :IANAID AND ANS.IANSID = :IANSID ORDER BY CMM.SCMMNUMERO");
    return s;
}

const QHash<QString, QString> &statements()
{
    static const QHash<QString, QString> s = buildStatements();
    return s;
}

bool schoolYearSet()
{
    return EmsCurrentAnsId() != 0 && GetSchoolYearDate(0, 1).isValid();
}

bool seatSet()
{
    return EmsCurrentSeatId() != 0;
}

} // namespace

// ---- TEmsRptQuery -----------------------------------------------------------------------------

TEmsRptQuery::TEmsRptQuery(QObject *parent, const QString &name) : TBrQueryCollection(parent)
{
    Name = name;
    setObjectName(name);
}

void TEmsRptQuery::InternalOpen()
{
    emit BeforeOpen();
    TBrQueryCollection::InternalOpen();
}

// ---- TdmEmsRpt --------------------------------------------------------------------------------

TdmEmsRpt::TdmEmsRpt(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmEmsRpt"));
    qcdCand = query(QStringLiteral("qcdCand"));
    qcdCommni = query(QStringLiteral("qcdCommni"));
    qcdComsari = query(QStringLiteral("qcdComsari"));
    qcdCls = query(QStringLiteral("qcdCls"));
    qcdComsari->KeyFieldName = QStringLiteral("ICMMANAID"); // one row per membership
    xfddCand = selectable(QStringLiteral("xfddCand"), qcdCand);
    xfddCommni = selectable(QStringLiteral("xfddCommni"), qcdCommni);
    xfddComsari = selectable(QStringLiteral("xfddComsari"), qcdComsari);
    xfddCls = selectable(QStringLiteral("xfddCls"), qcdCls);

    qquANA = query(QStringLiteral("qquANA"));
    qquSRPC = query(QStringLiteral("qquSRPC"));
    qquIstituto = query(QStringLiteral("qquIstituto"));
    qquAnaSit = query(QStringLiteral("qquAnaSit"));
    qquSitDeb = query(QStringLiteral("qquSitDeb"));
    qquCvt = query(QStringLiteral("qquCvt"));
    qquMatPst = query(QStringLiteral("qquMatPst"));
    qquAnaFoto = query(QStringLiteral("qquAnaFoto"));
    qquCmmClsPst = query(QStringLiteral("qquCmmClsPst"));
    qquCmmAna = query(QStringLiteral("qquCmmAna"));
    qquCmmAnaMat = query(QStringLiteral("qquCmmAnaMat"));
    qquCand_DataEs = query(QStringLiteral("qquCand_DataEs"));
    qquCmmCan = query(QStringLiteral("qquCmmCan"));
    qquAnaRes = query(QStringLiteral("qquAnaRes"));
    qquPstIndDpl = query(QStringLiteral("qquPstIndDpl"));
    qquCur = query(QStringLiteral("qquCur"));
    qquCurMat = query(QStringLiteral("qquCurMat"));
    qquTotCredito = query(QStringLiteral("qquTotCredito"));
    qquCand_xCmm = query(QStringLiteral("qquCand_xCmm"));
    qquCmmPresidente = query(QStringLiteral("qquCmmPresidente"));
    qquComsariCmm = query(QStringLiteral("qquComsariCmm"));
    qquCand_xcls = query(QStringLiteral("qquCand_xcls"));

    fddAnaSit = reportDataSet(QStringLiteral("fddAnaSit"), qquAnaSit);
    fddCvt = reportDataSet(QStringLiteral("fddCvt"), qquCvt);
    fddMatPst = reportDataSet(QStringLiteral("fddMatPst"), qquMatPst);
    fddANA = reportDataSet(QStringLiteral("fddANA"), qquANA);
    fddSRPC = reportDataSet(QStringLiteral("fddSRPC"), qquSRPC);
    fddCmmClsPst = reportDataSet(QStringLiteral("fddCmmClsPst"), qquCmmClsPst);
    fddCmmAna = reportDataSet(QStringLiteral("fddCmmAna"), qquCmmAna);
    fddCmmAnaMat = reportDataSet(QStringLiteral("fddCmmAnaMat"), qquCmmAnaMat);
    fddCand_DataEs = reportDataSet(QStringLiteral("fddCand_DataEs"), qquCand_DataEs);
    fddCmmCan = reportDataSet(QStringLiteral("fddCmmCan"), qquCmmCan);
    fddAnaRes = reportDataSet(QStringLiteral("fddAnaRes"), nullptr);
    fddPstIndDpl = reportDataSet(QStringLiteral("fddPstIndDpl"), nullptr);
    fddCur = reportDataSet(QStringLiteral("fddCur"), nullptr);
    fddCurMat = reportDataSet(QStringLiteral("fddCurMat"), qquCurMat);
    fddCand_xCmm = reportDataSet(QStringLiteral("fddCand_xCmm"), qquCand_xCmm);
    fddSitDeb = reportDataSet(QStringLiteral("fddSitDeb"), qquSitDeb);
    fddComsariCmm = reportDataSet(QStringLiteral("fddComsariCmm"), qquComsariCmm);
    fddCand_xcls = reportDataSet(QStringLiteral("fddCand_xcls"), qquCand_xcls);
    fddAnaFoto = reportDataSet(QStringLiteral("fddAnaFoto"), qquAnaFoto);

    for (const TEmsSurveyStatement &st : EmsSurveyStatements()) {
        auto *q = new TEmsRptQuery(this, st.component);
        m_survey << q;
    }
    qquRilevazioneSezC = SurveyQuery(QStringLiteral("qquRilevazioneSezC"));
    fddRilevazioneSezA = reportDataSet(QStringLiteral("fddRilevazioneSezA"),
                                       SurveyQuery(QStringLiteral("qquRilevazioneSezA")));
    fddRilevazioneSezB = reportDataSet(QStringLiteral("fddRilevazioneSezB"),
                                       SurveyQuery(QStringLiteral("qquRilevazioneSezB")));
    fddRilevazioneSezC = reportDataSet(QStringLiteral("fddRilevazioneSezC"), qquRilevazioneSezC);
    fddRilevazioneSezD = reportDataSet(QStringLiteral("fddRilevazioneSezD"),
                                       SurveyQuery(QStringLiteral("qquRilevazioneSezD")));
    fddRilevazioneSezE = reportDataSet(QStringLiteral("fddRilevazioneSezE"),
                                       SurveyQuery(QStringLiteral("qquRilevazioneSezE")));
    connect(qquRilevazioneSezC, &TBrDataSet::AfterScroll, this,
            &TdmEmsRpt::qquRilevazioneSezCAfterScroll);

    connect(qcdCand, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::CandAfterScroll);
    for (TBrDataSet *m :
         {static_cast<TBrDataSet *>(qquCand_DataEs), static_cast<TBrDataSet *>(qquCand_xCmm),
          static_cast<TBrDataSet *>(qquCand_xcls)})
        connect(m, &TBrDataSet::AfterScroll, this, [this, m] { candidateScrolled(m, false); });
    connect(qcdCommni, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::CommniAfterScroll);
    connect(qcdCls, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qcdClsAfterScroll);
    connect(qcdComsari, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qcdComsariAfterScroll);
    connect(qquCmmCan, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qquCmmCanAfterScroll);
    connect(qquCmmAna, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qquCmmAnaAfterScroll);
    connect(qquANA, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qquANAAfterScroll);
    connect(qquAnaSit, &TBrDataSet::AfterScroll, this, &TdmEmsRpt::qquAnaSitAfterScroll);
    connect(qquComsariCmm, &TEmsRptQuery::BeforeOpen, this, &TdmEmsRpt::qquComsariCmmBeforeOpen);

    TdmEmsRpt *previous = dmEmsRpt;
    dmEmsRpt = this;
    frRegisterDataModule(objectName(), this);
    try {
        DataModuleCreate();
    } catch (...) {
        // A statement that does not prepare: the module is not built, nothing stays registered.
        dmEmsRpt = previous;
        frUnRegisterDataModule(objectName());
        if (previous)
            frRegisterDataModule(previous->objectName(), previous);
        throw;
    }
}

TdmEmsRpt::~TdmEmsRpt()
{
    frUnRegisterDataModule(objectName());
    if (dmEmsRpt == this)
        dmEmsRpt = nullptr;
}

TEmsRptQuery *TdmEmsRpt::query(const QString &name)
{
    auto *q = new TEmsRptQuery(this, name);
    // Details reopen at every row of their master: their statements are prepared once a run.
    q->KeepPrepared = true;
    m_all << q;
    return q;
}

TfrDBDataSet *TdmEmsRpt::reportDataSet(const QString &name, TBrDataSet *dataSet)
{
    auto *r = new TfrDBDataSet(this, name);
    r->DataSet = dataSet;
    return r;
}

TBrfrDBDataSet *TdmEmsRpt::selectable(const QString &name, TBrDataSet *dataSet)
{
    auto *r = new TBrfrDBDataSet(this);
    r->Name = name;
    r->setObjectName(name);
    r->SetDataSet(dataSet);
    r->SelectFormClass = QStringLiteral("TfmBrMultiSelect");
    r->ShowSelectForm = true;
    r->DoAfterSelect = true;
    r->OnBeforeSelectForm = [this](TBrfrDBDataSet *sender, TfmBrMultiSelect *form) {
        BeforeSelectForm(sender, form);
    };
    return r;
}

TEmsRptQuery *TdmEmsRpt::SurveyQuery(const QString &component) const
{
    for (TEmsRptQuery *q : m_survey) {
        if (q->Name.compare(component, Qt::CaseInsensitive) == 0)
            return q;
    }
    return nullptr;
}

void TdmEmsRpt::DataModuleCreate()
{
    for (TEmsRptQuery *q : std::as_const(m_all))
        q->SetConnection(qqoBrGlobConn());
    for (TEmsRptQuery *q : std::as_const(m_survey))
        q->SetConnection(qqoBrGlobConn());
    RefreshReportSQL();
}

QString TdmEmsRpt::Statement(const QString &component)
{
    if (component == QLatin1String("qquCvt"))
        return ScoresStatement(EmsCurrentExamRule());
    return statements().value(component);
}

QString TdmEmsRpt::ScoresStatement(TEmsExamRule rule)
{
    // The maxima of the candidate's exam rule, the additional points under the scores frame's
    // own name, and the final score as the reports read it.
    return QStringLiteral(
               "SELECT V.ITVTID, V.ITVTORDINE, CAST(IIF(V.ITVTID = 6, 'Punteggio aggiuntivo', "
               "V.STVTDESC) AS VARCHAR(100)) AS STVTDESC, V.ITVTMIN, COALESCE((SELECT MX.ITVTMAX "
               "FROM TTVT_TIPOVOTO MX WHERE MX.ITVTID = %1), V.ITVTMAX) AS ITVTMAX, V.ICVTID, "
               "IIF(V.ITVTID = 7, %2, V.ICVTVOTO) AS ICVTVOTO, V.ICANID FROM VCVTTVT V "
               "WHERE V.ICANID = :ICANID ORDER BY V.ICANID, V.ITVTORDINE")
        .arg(EmsMaxTypeSql(rule, QStringLiteral("V.ITVTID")),
             EmsFinalScoreSql(QStringLiteral("V.ICANID")));
}

void TdmEmsRpt::SetQuerySQL(TEmsRptQuery *query, const QString &statement, TBrFieldType type)
{
    query->SetCommandText(ExpandSqlMacros(statement));
    TBrParams &params = query->Params();
    for (int i = 0; i < params.Count(); ++i)
        params.Items(i)->SetNull(type);
    // Prepared now, so that a faulty statement raises here rather than in the middle of a report.
    TBrSQLConnection *connection = query->Connection();
    if (connection && connection->Connected()) {
        QSqlQuery check(connection->Database());
        if (!check.prepare(BrParseSql(query->CommandText()).Positional))
            throw EBrDatabaseError(BrSqlErrorText(check.lastError()), query->CommandText());
    }
}

void TdmEmsRpt::RefreshReportSQL()
{
    for (TEmsRptQuery *q : std::as_const(m_all))
        q->Close();
    for (TEmsRptQuery *q : std::as_const(m_survey))
        q->Close();
    releasePrepared();
    m_lastCandidate = nullptr;
    // Without a school year (or a seat) the date and seat macros have no value: the statements
    // are left unset and a report asks for the year before it runs.
    if (!schoolYearSet() || !seatSet()) {
        for (TEmsRptQuery *q : std::as_const(m_all))
            q->SetCommandText(QString());
        for (TEmsRptQuery *q : std::as_const(m_survey))
            q->SetCommandText(QString());
        m_statementsSet = false;
        return;
    }
    for (TEmsRptQuery *q : {qcdCand, qcdCommni, qcdComsari, qcdCls})
        SetQuerySQL(q, Statement(q->Name), ftInteger);
    for (TEmsRptQuery *q :
         {qquANA,       qquSRPC,          qquIstituto,   qquAnaSit,   qquSitDeb,    qquCvt,
          qquMatPst,    qquAnaFoto,       qquCmmClsPst,  qquCmmAna,   qquCmmAnaMat, qquCand_DataEs,
          qquCmmCan,    qquAnaRes,        qquPstIndDpl,  qquCur,      qquCurMat,    qquTotCredito,
          qquCand_xCmm, qquCmmPresidente, qquComsariCmm, qquCand_xcls})
        SetQuerySQL(q, Statement(q->Name), ftInteger);
    RefreshSurveySQL();
    m_statementsSet = true;
}

void TdmEmsRpt::RefreshSurveySQL()
{
    for (const TEmsSurveyStatement &st : EmsSurveyStatements())
        SetQuerySQL(SurveyQuery(st.component), st.statement, st.type);
}

void TdmEmsRpt::PrepareReportDataSets()
{
    m_runSchoolYear = -1;
    m_runValues.clear();
    m_inRun = true;
    if (!m_statementsSet) {
        if (OnAskSchoolYear)
            OnAskSchoolYear();
        RefreshReportSQL();
        if (!m_statementsSet)
            throw EBrWarning(QStringLiteral("Anno scolastico corrente non impostato. Impostarlo in "
                                            "Parametri prima di stampare."));
    }
    for (TEmsRptQuery *q : {qcdCand, qcdCommni, qcdComsari, qcdCls}) {
        q->Open();
        q->Close();
    }
}

void TdmEmsRpt::CloseReportDataSets()
{
    for (TEmsRptQuery *q : std::as_const(m_all))
        q->Close();
    for (TEmsRptQuery *q : std::as_const(m_survey))
        q->Close();
    m_lastCandidate = nullptr;
    releasePrepared();
}

void TdmEmsRpt::releasePrepared()
{
    m_runSchoolYear = -1;
    m_inRun = false;
    m_runValues.clear();
    for (TEmsRptQuery *q : std::as_const(m_all))
        q->ReleasePrepared();
    for (auto &entry : m_runQueries) {
        entry.second->Close();
        entry.second->ReleasePrepared();
    }
}

TBrQueryCollection *TdmEmsRpt::RunQuery(const QString &name, const QString &sql)
{
    std::unique_ptr<TBrQueryCollection> &q = m_runQueries[name];
    if (!q) {
        q = std::make_unique<TBrQueryCollection>();
        q->Name = name;
        q->KeepPrepared = true;
    }
    q->Close();
    q->SetConnection(qqoBrGlobConn());
    if (q->CommandText() != sql)
        q->SetCommandText(sql);
    return q.get();
}

void TdmEmsRpt::BindReportRunner(TBrReportRunner *runner)
{
    runner->OnBeforeReport = [this](TfrReport *) { PrepareReportDataSets(); };
    runner->OnGetValue = [this](const QString &name, QVariant &value) {
        ReportGetValue(name, value);
    };
    runner->OnEndReport = [this](TfrReport *) { CloseReportDataSets(); };
    if (!ReportIdSource)
        ReportIdSource = [runner] { return runner->GetRptId(); };
}

bool TdmEmsRpt::RunReportToPdf(TBrReportRunner *runner, int reportId, const QString &path)
{
    BindReportRunner(runner);
    return runner->RunToPdf(reportId, path);
}

// ---- Key pushing ------------------------------------------------------------------------------

void TdmEmsRpt::PushMasterKey(TBrDataSet *master, TEmsRptQuery *detail, const QString &name)
{
    const bool wasOpen = detail->Active();
    detail->Close();
    // No row (an empty master) pushes NULL, so that the detail selects nothing.
    const TBrField *field = master->FindField(name);
    const QVariant value =
        field && master->Active() && !master->IsEmpty() ? field->Value() : QVariant();
    TBrParam *param = detail->Params().ParamByName(name);
    if (BrVariant::IsNull(value))
        param->SetNull(ftInteger);
    else
        param->SetValue(value);
    if (wasOpen)
        detail->Open();
}

void TdmEmsRpt::candidateScrolled(TBrDataSet *m, bool photo)
{
    m_lastCandidate = m;
    PushMasterKey(m, qquAnaSit, QStringLiteral("ianaid"));
    PushMasterKey(m, qquCvt, QStringLiteral("icanid"));
    PushMasterKey(m, qquMatPst, QStringLiteral("iSitId"));
    PushMasterKey(m, qquCmmCan, QStringLiteral("icanid"));
    PushMasterKey(m, qquPstIndDpl, QStringLiteral("ipstid"));
    PushMasterKey(m, qquCur, QStringLiteral("iCurid"));
    PushMasterKey(m, qquCurMat, QStringLiteral("iCurid"));
    PushMasterKey(m, qquTotCredito, QStringLiteral("iAnaid"));
    PushMasterKey(m, qquANA, QStringLiteral("ianaid"));
    if (photo) {
        qquAnaFoto->Close();
        PushMasterKey(m, qquAnaFoto, QStringLiteral("ianaid"));
        qquAnaFoto->Open();
    }
}

void TdmEmsRpt::CandAfterScroll()
{
    candidateScrolled(qcdCand, true);
}

void TdmEmsRpt::CommniAfterScroll()
{
    for (TEmsRptQuery *d :
         {qquCmmAna, qquCmmClsPst, qquCand_xCmm, qquCmmPresidente, qquCand_DataEs})
        PushMasterKey(qcdCommni, d, QStringLiteral("icmmid"));
}

void TdmEmsRpt::qcdClsAfterScroll()
{
    PushMasterKey(qcdCls, qquCand_xcls, QStringLiteral("ICLSID"));
    for (TEmsRptQuery *d : {qquCmmAna, qquCmmClsPst, qquCmmPresidente, qquCand_DataEs})
        PushMasterKey(qcdCls, d, QStringLiteral("icmmid"));
}

void TdmEmsRpt::qquCmmCanAfterScroll()
{
    for (TEmsRptQuery *d : {qquCmmAna, qquCmmClsPst, qquCmmPresidente})
        PushMasterKey(qquCmmCan, d, QStringLiteral("icmmid"));
}

void TdmEmsRpt::qcdComsariAfterScroll()
{
    PushMasterKey(qcdComsari, qquANA, QStringLiteral("ianaid"));
    PushMasterKey(qcdComsari, qquComsariCmm, QStringLiteral("ianaid"));
    PushMasterKey(qcdComsari, qquCmmAnaMat, QStringLiteral("icmmanaid"));
}

void TdmEmsRpt::qquCmmAnaAfterScroll()
{
    PushMasterKey(qquCmmAna, qquCmmAnaMat, QStringLiteral("icmmanaid"));
}

void TdmEmsRpt::qquANAAfterScroll()
{
    PushMasterKey(qquANA, qquSRPC, QStringLiteral("isrpcid"));
    PushMasterKey(qquANA, qquAnaRes, QStringLiteral("ianaid"));
}

void TdmEmsRpt::qquAnaSitAfterScroll()
{
    PushMasterKey(qquAnaSit, qquSitDeb, QStringLiteral("isitid"));
}

void TdmEmsRpt::qquRilevazioneSezCAfterScroll()
{
    for (int n = 2; n <= 15; ++n)
        PushMasterKey(qquRilevazioneSezC,
                      SurveyQuery(QStringLiteral("qquRilevazioneSezC_%1").arg(n)),
                      QStringLiteral("sCmmCodMecc"));
}

void TdmEmsRpt::qquComsariCmmBeforeOpen()
{
    qquComsariCmm->ParamByName(QStringLiteral("IANSID"))->SetAsInteger(EmsCurrentAnsId());
}

// ---- Select form ------------------------------------------------------------------------------

void TdmEmsRpt::BeforeSelectForm(TBrfrDBDataSet *sender, TfmBrMultiSelect *form)
{
    TBrDBGrid *grid = form->grSelect;
    auto columns = [&](std::initializer_list<std::tuple<const char *, int, const char *>> list) {
        for (const auto &[caption, width, field] : list)
            grid->Columns().Add(QLatin1String(field), QString::fromUtf8(caption), width);
    };
    auto indexes = [&](std::initializer_list<const char *> list) {
        grid->ColsIndex().Clear();
        for (const char *fields : list)
            grid->ColsIndex().Add(QLatin1String(fields), QLatin1String(fields), true);
    };
    if (sender == xfddCand) {
        columns({{"Pos", 30, "sCstSDesc"},
                 {"Matricola", 70, "sAnaCagCode"},
                 {"Cognome e nome", 200, "sananomecogn"},
                 {"Classe", 245, "sclsdesc"}});
        indexes({"sCstSDesc;iclsordine;sanacognomenomeidx", "sAnaCagCode", "sAnaCognomeNomeIdx",
                 "sClsDesc;sAnaCognomeNomeIdx"});
    } else if (sender == xfddComsari) {
        columns({{"Matricola", 70, "sAnaCagCode"}, {"Cognome e nome", 200, "sananomecogn"}});
        indexes({"sAnaCagCode", "sAnaCognomeNomeIdx"});
    } else if (sender == xfddCommni) {
        columns({{"Numero", 50, "scmmNumero"},
                 {"Denominazione", 300, "scmmDenom"},
                 {"Cod. Mecc.", 100, "scmmCodMecc"}});
    } else if (sender == xfddCls) {
        columns({{"Classe", 300, "sclsdesc"}, {"Comm. nr.-descrizione", 300, "cmmDesc"}});
    }
}

// ---- Report variables -------------------------------------------------------------------------

namespace {

// The null date of the date edits: no date set.
const QDate kNullDate(1899, 12, 30);

bool reportToday()
{
    return BrVariant::ToBool(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ReportToday")));
}

// The print date of the parameters; invalid when missing or not a date.
QDate reportDate()
{
    const QVariant v = xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ReportDate"));
    if (BrVariant::IsNull(v))
        return QDate();
    QDate d = BrVariant::ToDate(v);
    if (!d.isValid())
        d = QDate::fromString(BrVariant::ToString(v).trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

namespace {
// The first row of a query opened now (upper-case field name -> text), empty without a row.
QVariant firstRowOf(TEmsRptQuery *q)
{
    QVariantHash r;
    q->Close();
    q->Open();
    if (!q->IsEmpty())
        for (int i = 0; i < q->FieldCount(); ++i)
            r.insert(q->Fields(i)->FieldName.toUpper(), q->Fields(i)->AsString());
    q->Close();
    return r;
}

// A field of such a row: the empty text without a row, an error for a field the query lacks.
QString fieldOfRow(const QVariantHash &row, const TEmsRptQuery *q, const QString &field)
{
    if (row.isEmpty())
        return QString();
    const auto it = row.constFind(field.toUpper());
    if (it == row.constEnd())
        throw EBrError(QStringLiteral("%1: campo '%2' non trovato").arg(q->Name, field));
    return it->toString();
}
} // namespace

QString TdmEmsRpt::GetSchoolField(const QString &field)
{
    const QVariantHash row =
        RunValue(QStringLiteral("school"), [this] { return firstRowOf(qquIstituto); }).toHash();
    return fieldOfRow(row, qquIstituto, field);
}

bool TdmEmsRpt::FindRunValue(const QString &key, QVariant &value) const
{
    const auto it = m_runValues.constFind(key);
    if (!m_inRun || it == m_runValues.constEnd())
        return false;
    value = *it;
    return true;
}

void TdmEmsRpt::KeepRunValue(const QString &key, const QVariant &value)
{
    if (m_inRun)
        m_runValues.insert(key, value);
}

QVariant TdmEmsRpt::RunValue(const QString &key, const std::function<QVariant()> &make)
{
    if (!m_inRun)
        return make();
    auto it = m_runValues.find(key);
    if (it == m_runValues.end())
        it = m_runValues.insert(key, make());
    return *it;
}

QString TdmEmsRpt::GetPresidentField(const QString &field)
{
    // The president's row of the commission pushed last, once a run for each commission.
    QString key = QStringLiteral("presidente");
    for (int i = 0; i < qquCmmPresidente->Params().Count(); ++i) {
        const TBrParam *p = qquCmmPresidente->Params().Items(i);
        key += QLatin1Char(':') +
               (BrVariant::IsNull(p->Value) ? QStringLiteral("-") : BrVariant::ToString(p->Value));
    }
    const QVariantHash row =
        RunValue(key, [this] { return firstRowOf(qquCmmPresidente); }).toHash();
    return fieldOfRow(row, qquCmmPresidente, field);
}

void TdmEmsRpt::ReportGetValue(const QString &name, QVariant &value)
{
    if (name == QLatin1String("Data stampe")) {
        QDate d = QDate::currentDate();
        if (!reportToday()) {
            const QDate set = reportDate();
            if (set.isValid())
                d = set;
        }
        value = d;
        return;
    }
    if (name == QLatin1String("Formato data")) {
        // A print date that is missing counts as no date set, like the null date.
        if (!reportToday()) {
            const QDate set = reportDate();
            if (!set.isValid() || set == kNullDate) {
                value = QStringLiteral("__________");
                return;
            }
        }
        const QString f =
            BrVariant::ToString(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ReportDateFormat")));
        value = f.trimmed().isEmpty() ? QStringLiteral("dd/mm/yyyy") : f;
        return;
    }
    if (name == QLatin1String("Anno scolastico")) {
        // Read once a report run: every page prints it.
        if (m_runSchoolYear < 0)
            m_runSchoolYear = GetSchoolYearValue(0);
        const int y = m_runSchoolYear;
        if (y == 0)
            throw EBrWarning(QStringLiteral("Anno scolastico corrente non impostato."));
        value = SchoolYearText(y);
        return;
    }
    static const QVector<QPair<QString, QString>> school = {
        {QStringLiteral("Istituto: nome"), QStringLiteral("ssednomldesc")},
        {QStringLiteral("Istituto: nome breve"), QStringLiteral("ssednomsdesc")},
        {QStringLiteral("Istituto: codice fiscale"), QStringLiteral("ssednomcodicefisc")},
        {QStringLiteral("Istituto: indirizzo"), QStringLiteral("ssedindindirizzo")},
        {QStringLiteral("Istituto: codice meccanografico"), QStringLiteral("ssedmeccod")},
        {QStringLiteral("Istituto: telefono"), QStringLiteral("ssedteltelefono")},
        {QStringLiteral("Istituto: comune"), QStringLiteral("scomdesc")},
        {QStringLiteral("Istituto: provincia"), QStringLiteral("sprodesc")},
        {QStringLiteral("Istituto: sigla provincia"), QStringLiteral("sprosigla")},
        {QStringLiteral("Istituto: ordine"), QStringLiteral("sscuordldesc")},
        {QStringLiteral("Istituto: grado"), QStringLiteral("sscugraldesc")},
        {QStringLiteral("Istituto: tipologia"), QStringLiteral("sscutplgldesc")},
        {QStringLiteral("Istituto: genere"), QStringLiteral("sscutypldesc")},
        {QStringLiteral("Istituto: comune bilingua"), QStringLiteral("scombilingua")},
    };
    for (const auto &s : school) {
        if (name == s.first) {
            value = GetSchoolField(s.second);
            return;
        }
    }
    if (name == QLatin1String("Presidente: Cognome Nome")) {
        value = GetPresidentField(QStringLiteral("sCognomeNome"));
        return;
    }
    // Any other name is not ours: value stays untouched.
}

// ---- Report-function routines -----------------------------------------------------------------

int TdmEmsRpt::GetCurrentReportId() const
{
    int id = 0;
    if (ReportIdSource)
        id = ReportIdSource();
    else if (TfrReport::Current())
        id = TfrReport::Current()->ReportId;
    if (id >= TBrReportTree::kCustomReportBase) {
        const QVariant v = qqoBrGlobConn()->SelectValue(
            QStringLiteral("SELECT IYRPTID FROM TYRpc_RptCustom WHERE IYRPCID = :IYRPCID"),
            {{QStringLiteral("IYRPCID"), id}});
        return v.isNull() ? 0 : v.toInt();
    }
    return id;
}

TBrDataSet *TdmEmsRpt::CandidateDataSet() const
{
    // The candidate master that scrolled last is the one being printed.
    if (m_lastCandidate && m_lastCandidate->Active())
        return m_lastCandidate;
    if (GetCurrentReportId() == 9057)
        return qquCand_xcls;
    for (TBrDataSet *d :
         {static_cast<TBrDataSet *>(qcdCand), static_cast<TBrDataSet *>(qquCand_xcls),
          static_cast<TBrDataSet *>(qquCand_xCmm), static_cast<TBrDataSet *>(qquCand_DataEs)}) {
        if (d->Active())
            return d;
    }
    return nullptr;
}
