-- The data-replacement definition of the candidates ("EMSREPLACE", list "EMS").
INSERT INTO TYXar_XmlArchivio (iYXarId, iYXlsId, sYXarCodice, sYXarDesc, bYXarXmlFile)
VALUES (100, 1, 'EMSREPLACE', 'Sostituzione di un dato dei candidati',
'<?xml version="1.0" encoding="UTF-8"?>
<Fields>
  <Field Caption="Classe e piano di studio" Type="enum" Name="iClsPstId"
         ValuesQuery="SELECT CP.iClsPstId, C.sClsDesc || '' ('' || P.sPstLDesc || '')'' FROM TClsPst CP INNER JOIN VCLS_CLASSI C ON C.iClsId = CP.iClsId INNER JOIN TPST_PIANISTUDIO P ON P.iPstId = CP.iPstId INNER JOIN TAns_AnniScolast A ON A.DANSBRENAINIZIO = C.dStart_cls WHERE A.iAnsId = :iAnsId AND C.iDwgId = ::CURR_DWG ORDER BY C.iClsOrdine, P.sPstLDesc"
         UpdateScript="UPDATE TSit_Situazioni S SET S.iClsPstId = :NEWVALUE WHERE S.iSitId = (SELECT C.iSitId FROM TCan_Candidati C WHERE C.iCanId = :SELECTEDID) AND (S.iClsPstId = :OLDVALUE OR :ANY = 1)"/>
  <Field Caption="Presentazione" Type="enum" Name="iPrsId"
         ValuesQuery="SELECT iPrsId, sPrsDesc FROM TPRS_PRESENTAZ ORDER BY iPrsId"
         UpdateScript="UPDATE TCan_Candidati SET iPrsId = :NEWVALUE WHERE iCanId = :SELECTEDID AND (iPrsId = :OLDVALUE OR :ANY = 1)"/>
  <Field Caption="Data delibera commissione" Type="date" Name="dCanDataDelibCmm"
         UpdateScript="UPDATE TCan_Candidati SET dCanDataDelibCmm = :NEWVALUE WHERE iCanId = :SELECTEDID AND (dCanDataDelibCmm = :OLDVALUE OR :ANY = 1)"/>
  <Field Caption="Prova differenziata" Type="boolean" Name="lCanProvaDiff"
         UpdateScript="UPDATE TCan_Candidati SET lCanProvaDiff = CAST(:NEWVALUE AS SMALLINT) WHERE iCanId = :SELECTEDID AND (CAST(COALESCE(lCanProvaDiff, 0) AS VARCHAR(1)) = :OLDVALUE OR :ANY = 1)"/>
  <Field Caption="Traccia prima prova" Name="sCanTraccia"
         UpdateScript="UPDATE TCan_Candidati SET sCanTraccia = :NEWVALUE WHERE iCanId = :SELECTEDID AND (sCanTraccia = :OLDVALUE OR :ANY = 1)"/>
</Fields>
');
COMMIT;
