-- The demo report tree of the main program (application code "EMS"): folders and the report
-- templates in the engine's XML format (docs/reports.md), with a photo for a few candidates.

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine)
VALUES (9000, 'EMS', NULL, 'Certificati', 1, 1);
INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine)
VALUES (9001, 'EMS', NULL, 'Elenchi', 1, 2);
INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine)
VALUES (9002, 'EMS', NULL, 'Lettere', 1, 3);

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine,
                          bYRptTemplate)
VALUES (9050, 'EMS', 9000, 'Certificato del candidato', 0, 1, '<report title="Certificato del candidato" margins="18 15 18 15">
  <pageFooter height="7">
    <line x1="0" y1="0" x2="174" y2="0" penWidth="0.2"/>
    <text left="0" top="1.5" width="120" height="5" size="7">[Istituto: nome] - [Istituto: codice meccanografico]</text>
    <text left="120" top="1.5" width="54" height="5" size="7" align="right">Pagina [PAGE#] di [TOTALPAGES]</text>
  </pageFooter>
  <master dataset="dmEmsRpt.xfddCand" height="88" newPage="true">
    <text left="0" top="0" width="174" height="7" size="13" bold="true" align="center">[Istituto: nome]</text>
    <text left="0" top="7" width="174" height="5" size="9" align="center">[Istituto: indirizzo] - [Istituto: comune] ([Istituto: sigla provincia]) - Cod. mecc. [Istituto: codice meccanografico]</text>
    <line x1="0" y1="14" x2="174" y2="14"/>
    <text left="0" top="19" width="174" height="8" size="15" bold="true" align="center" font="DejaVu Serif">CERTIFICATO DI ESAME DI STATO</text>
    <text left="0" top="27" width="174" height="6" align="center">Anno scolastico [Anno scolastico]</text>
    <picture left="142" top="37" width="32" height="40" field="dmEmsRpt.fddAnaFoto.bfotfoto" frame="true"/>
    <text left="0" top="38" width="138" height="6">Si certifica che</text>
    <text left="0" top="45" width="138" height="7" size="13" bold="true">[dmEmsRpt.xfddCand.sananomecogn]</text>
    <text left="0" top="53" width="138" height="6">codice fiscale [dmEmsRpt.fddANA.SANACODFISCALE] - matricola [dmEmsRpt.xfddCand.SANACAGCODE]</text>
    <text left="0" top="59" width="138" height="6">nato/a a [dmEmsRpt.fddSRPC.SCOMDESC] il [FORMATDATETIME(''dd/mm/yyyy'', dmEmsRpt.fddANA.DANANASCITA)]</text>
    <text left="0" top="65" width="138" height="6">classe [dmEmsRpt.xfddCand.SCLSDESC] - candidato [LOWERCASE(dmEmsRpt.xfddCand.SCSTLDESC)]</text>
    <text left="0" top="73" width="138" height="12" stretch="true">ha sostenuto l''esame di Stato davanti alla commissione [dmEmsRpt.fddCmmCan.SCMMNUMERO] ([dmEmsRpt.fddCmmCan.SCMMDENOM]) riportando i punteggi seguenti.</text>
    <detail dataset="dmEmsRpt.fddCvt" height="6">
      <header height="8">
        <rect left="0" top="1" width="174" height="7" penWidth="0.2"/>
        <text left="2" top="2" width="100" height="5" bold="true">Prova</text>
        <text left="104" top="2" width="22" height="5" bold="true" align="right">Punteggio</text>
        <text left="130" top="2" width="42" height="5" bold="true" align="right">Massimo</text>
      </header>
      <text left="2" top="0.5" width="100" height="5">[fddCvt.STVTDESC]</text>
      <text left="104" top="0.5" width="22" height="5" align="right">[fddCvt.ICVTVOTO]</text>
      <text left="130" top="0.5" width="42" height="5" align="right">[fddCvt.ITVTMAX]</text>
      <line x1="0" y1="6" x2="174" y2="6" penWidth="0.1"/>
    </detail>
    <band height="12">
      <text left="0" top="3" width="174" height="6" size="9">Deliberazioni: prima prova [ESTRAI_DELIBERA_VOTO(''SCRITTO1'')], seconda prova [ESTRAI_DELIBERA_VOTO(''SCRITTO2'')], colloquio [ESTRAI_DELIBERA_VOTO(''COLLOQUIO'')] (U unanimità, M maggioranza)</text>
    </band>
    <band height="36">
      <text left="0" top="0" width="174" height="6" bold="true">Crediti scolastici</text>
      <rect left="0" top="7" width="174" height="7" penWidth="0.2"/>
      <text left="2" top="8" width="60" height="5" bold="true">Anno di corso</text>
      <text left="64" top="8" width="30" height="5" bold="true" align="right">Credito</text>
      <text left="96" top="8" width="36" height="5" bold="true" align="right">Integrazione</text>
      <text left="134" top="8" width="38" height="5" bold="true" align="right">Delibera</text>
      <text left="2" top="15" width="60" height="5">Terzo anno</text>
      <text left="64" top="15" width="30" height="5" align="right">[ESTRAI_CREDITO(3)]</text>
      <text left="96" top="15" width="36" height="5" align="right">[INTEGRAZ_CREDITO(3)]</text>
      <text left="134" top="15" width="38" height="5" align="right">[ESTRAI_UNAN_CRE_SCO(3)]</text>
      <text left="2" top="21" width="60" height="5">Quarto anno</text>
      <text left="64" top="21" width="30" height="5" align="right">[ESTRAI_CREDITO(4)]</text>
      <text left="96" top="21" width="36" height="5" align="right">[INTEGRAZ_CREDITO(4)]</text>
      <text left="134" top="21" width="38" height="5" align="right">[ESTRAI_UNAN_CRE_SCO(4)]</text>
      <text left="2" top="27" width="60" height="5">Quinto anno</text>
      <text left="64" top="27" width="30" height="5" align="right">[ESTRAI_CREDITO(5)]</text>
      <text left="96" top="27" width="36" height="5" align="right">[INTEGRAZ_CREDITO(5)]</text>
      <text left="134" top="27" width="38" height="5" align="right">[ESTRAI_UNAN_CRE_SCO(5)]</text>
      <line x1="0" y1="33" x2="174" y2="33" penWidth="0.1"/>
    </band>
    <band height="60">
      <text left="0" top="2" width="174" height="6">Totale crediti: [dmEmsRpt.qquTotCredito.iTotCredito] (integrazioni [dmEmsRpt.qquTotCredito.iTotCreditoRecup])</text>
      <text left="0" top="10" width="174" height="7" size="12" bold="true">Punteggio finale: [ESTRAI_VOTO(''FINALE'')]/100[IF(dmEmsRpt.xfddCand.lCanLode = 1, '' e lode'', '''')] - [IF(ESTRAI_VOTO(''FINALE'') >= 60, ''DIPLOMATO'', ''NON DIPLOMATO'')]</text>
      <text left="0" top="24" width="100" height="6">[Istituto: comune], [FORMATDATETIME([Formato data], [Data stampe])]</text>
      <text left="100" top="24" width="74" height="6" align="center">Il Presidente della commissione</text>
      <text left="100" top="31" width="74" height="6" align="center" italic="true">[Presidente: Cognome Nome]</text>
      <line x1="108" y1="44" x2="166" y2="44" penWidth="0.2"/>
    </band>
    <band height="12">
      <text left="0" top="2" width="174" height="5" size="8" italic="true" stretch="true">[DicituraL183_2011_Art15()]</text>
    </band>
  </master>
</report>
');

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine,
                          bYRptTemplate)
VALUES (9051, 'EMS', 9001, 'Elenco delle commissioni', 0, 1, '<report title="Elenco delle commissioni" margins="15 15 15 15">
  <pageHeader height="12">
    <text left="0" top="0" width="120" height="5" size="9" bold="true">[Istituto: nome]</text>
    <text left="120" top="0" width="60" height="5" size="9" align="right">Esami di Stato [Anno scolastico]</text>
    <line x1="0" y1="7" x2="180" y2="7" penWidth="0.3"/>
  </pageHeader>
  <pageFooter height="6">
    <text left="0" top="0" width="180" height="5" size="7" align="right">Pagina [PAGE#] di [TOTALPAGES]</text>
  </pageFooter>
  <title height="14">
    <text left="0" top="0" width="180" height="9" size="15" bold="true" align="center" font="DejaVu Serif">Elenco delle commissioni</text>
  </title>
  <master dataset="dmEmsRpt.xfddCommni" height="30" newPage="true">
    <rect left="0" top="0" width="180" height="22" penWidth="0.3"/>
    <text left="3" top="2" width="174" height="7" size="12" bold="true">Commissione [xfddCommni.SCMMNUMERO] - [xfddCommni.SCMMDENOM]</text>
    <text left="3" top="9" width="120" height="5" size="9">Codice [xfddCommni.SCMMCODMECC] - [xfddCommni.SCMMINDIRIZZO]</text>
    <text left="3" top="15" width="174" height="6">Presidente: [Presidente: Cognome Nome]</text>
    <text left="0" top="24" width="180" height="6" bold="true">Classi</text>
    <detail dataset="dmEmsRpt.fddCmmClsPst" height="5">
      <text left="5" top="0" width="120" height="5" size="9">[fddCmmClsPst.SCLSDESC]</text>
    </detail>
    <band height="9">
      <text left="0" top="3" width="180" height="6" bold="true">Componenti</text>
    </band>
    <detail dataset="dmEmsRpt.fddCmmAna" height="6">
      <header height="6">
        <text left="5" top="0" width="70" height="5" size="8" bold="true">Cognome e nome</text>
        <text left="77" top="0" width="48" height="5" size="8" bold="true">Incarico</text>
        <text left="127" top="0" width="53" height="5" size="8" bold="true">Nato a</text>
        <line x1="5" y1="5.5" x2="180" y2="5.5" penWidth="0.1"/>
      </header>
      <text left="5" top="0.5" width="70" height="5" size="9">[fddCmmAna.SANACOGNOME] [fddCmmAna.SANANOME]</text>
      <text left="77" top="0.5" width="48" height="5" size="9">[fddCmmAna.STCODESC]</text>
      <text left="127" top="0.5" width="53" height="5" size="9">[fddCmmAna.comune_nascita][IF(fddCmmAna.prov_nascita = '''', '''', '' ('' + fddCmmAna.prov_nascita + '')'')]</text>
      <subdetail dataset="dmEmsRpt.fddCmmAnaMat" height="4.5">
        <text left="12" top="0" width="160" height="4.5" size="8" italic="true">[fddCmmAnaMat.SMATLDESC]</text>
      </subdetail>
    </detail>
    <band height="9">
      <text left="0" top="3" width="180" height="6" bold="true">Candidati</text>
    </band>
    <detail dataset="dmEmsRpt.fddCand_xCmm" height="5">
      <text left="5" top="0" width="12" height="5" size="9" align="right">[fddCand_xCmm.iSitPosReg]</text>
      <text left="20" top="0" width="80" height="5" size="9">[fddCand_xCmm.sananomecogn]</text>
      <text left="102" top="0" width="30" height="5" size="9">[fddCand_xCmm.SCLSSDESC]</text>
      <text left="134" top="0" width="46" height="5" size="9">[fddCand_xCmm.SCSTLDESC]</text>
      <footer height="7">
        <text left="5" top="1" width="175" height="5" size="9" italic="true">Totale candidati: [LINE#]</text>
      </footer>
    </detail>
  </master>
</report>
');

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine,
                          bYRptTemplate)
VALUES (9057, 'EMS', 9001, 'Elenco dei candidati per classe', 0, 2, '<report title="Elenco dei candidati per classe" margins="15 15 15 15" orientation="landscape">
  <pageHeader height="12">
    <text left="0" top="0" width="180" height="5" size="9" bold="true">[Istituto: nome]</text>
    <text left="180" top="0" width="87" height="5" size="9" align="right">Esami di Stato [Anno scolastico]</text>
    <line x1="0" y1="7" x2="267" y2="7" penWidth="0.3"/>
  </pageHeader>
  <pageFooter height="6">
    <text left="0" top="0" width="267" height="5" size="7" align="right">Pagina [PAGE#] di [TOTALPAGES] - stampato il [FORMATDATETIME(''dd/mm/yyyy'', DATE())]</text>
  </pageFooter>
  <master dataset="dmEmsRpt.xfddCls" height="22" newPage="true">
    <text left="0" top="0" width="267" height="8" size="14" bold="true">Classe [xfddCls.SCLSDESC]</text>
    <text left="0" top="8" width="180" height="6">Commissione [IF(xfddCls.cmmdesc = '''', ''non assegnata'', xfddCls.cmmdesc)]</text>
    <text left="0" top="14" width="180" height="6">Presidente: [Presidente: Cognome Nome]</text>
    <detail dataset="dmEmsRpt.fddCand_xcls" height="6">
      <header height="8">
        <rect left="0" top="1" width="267" height="7" penWidth="0.2"/>
        <text left="1" top="2" width="10" height="5" size="9" bold="true" align="right">N.</text>
        <text left="14" top="2" width="80" height="5" size="9" bold="true">Cognome e nome</text>
        <text left="96" top="2" width="30" height="5" size="9" bold="true">Matricola</text>
        <text left="128" top="2" width="30" height="5" size="9" bold="true">Posizione</text>
        <text left="160" top="2" width="20" height="5" size="9" bold="true" align="right">Cred. III</text>
        <text left="182" top="2" width="20" height="5" size="9" bold="true" align="right">Cred. IV</text>
        <text left="204" top="2" width="20" height="5" size="9" bold="true" align="right">Cred. V</text>
        <text left="226" top="2" width="40" height="5" size="9" bold="true" align="right">Punteggio finale</text>
      </header>
      <text left="1" top="0.5" width="10" height="5" size="9" align="right">[LINE#]</text>
      <text left="14" top="0.5" width="80" height="5" size="9">[fddCand_xcls.sananomecogn]</text>
      <text left="96" top="0.5" width="30" height="5" size="9">[fddCand_xcls.SANACAGCODE]</text>
      <text left="128" top="0.5" width="30" height="5" size="9">[fddCand_xcls.SCSTLDESC]</text>
      <text left="160" top="0.5" width="20" height="5" size="9" align="right">[ESTRAI_CREDITO(3)]</text>
      <text left="182" top="0.5" width="20" height="5" size="9" align="right">[ESTRAI_CREDITO(4)]</text>
      <text left="204" top="0.5" width="20" height="5" size="9" align="right">[ESTRAI_CREDITO(5)]</text>
      <text left="226" top="0.5" width="40" height="5" size="9" align="right">[ESTRAI_VOTO(''FINALE'')][IF(fddCand_xcls.lCanLode = 1, '' e lode'', '''')]</text>
      <line x1="0" y1="6" x2="267" y2="6" penWidth="0.1"/>
      <footer height="7">
        <text left="14" top="1" width="200" height="5" size="9" italic="true">Candidati della classe: [LINE#]</text>
      </footer>
    </detail>
  </master>
</report>
');

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine,
                          bYRptTemplate)
VALUES (9052, 'EMS', 9002, 'Lettera al commissario', 0, 1, '<report title="Lettera al commissario" margins="25 20 20 20">
  <master dataset="dmEmsRpt.xfddComsari" height="70" newPage="true">
    <text left="0" top="0" width="165" height="7" size="12" bold="true" align="center">[Istituto: nome]</text>
    <text left="0" top="7" width="165" height="5" size="9" align="center">[Istituto: indirizzo] - [Istituto: comune] - tel. [Istituto: telefono]</text>
    <line x1="0" y1="14" x2="165" y2="14"/>
    <text left="95" top="24" width="70" height="6">Al prof.</text>
    <text left="95" top="30" width="70" height="6" bold="true">[xfddComsari.sananomecogn]</text>
    <text left="95" top="36" width="70" height="6" size="9">matricola [xfddComsari.sAnaCagCode]</text>
    <text left="0" top="50" width="165" height="6" bold="true">Oggetto: esami di Stato - anno scolastico [Anno scolastico]</text>
    <text left="0" top="60" width="165" height="10" stretch="true">Si comunica che la S.V. fa parte, per l''anno scolastico [Anno scolastico], delle commissioni seguenti:</text>
    <detail dataset="dmEmsRpt.fddComsariCmm" height="13">
      <text left="8" top="1" width="157" height="6" bold="true">Commissione [fddComsariCmm.SCMMNUMERO] - [fddComsariCmm.SCMMDENOM]</text>
      <text left="8" top="7" width="157" height="5" size="9">in qualità di [LOWERCASE(fddComsariCmm.STCODESC)][IF(fddComsariCmm.SADILDESC = '''', '''', '', '' + LOWERCASE(fddComsariCmm.SADILDESC))]</text>
    </detail>
    <band height="50">
      <text left="0" top="6" width="165" height="12" stretch="true">La S.V. è invitata a presentarsi presso la sede della commissione per la riunione preliminare. Distinti saluti.</text>
      <text left="0" top="26" width="80" height="6">[Istituto: comune], [FORMATDATETIME([Formato data], [Data stampe])]</text>
      <text left="95" top="26" width="70" height="6" align="center">Il Dirigente scolastico</text>
      <line x1="100" y1="42" x2="160" y2="42" penWidth="0.2"/>
    </band>
  </master>
</report>
');

COMMIT;

-- A photo (a plain silhouette) for the first candidates of the current year at the main seat.
INSERT INTO tfot_foto (IFOTID, BFOTFOTO) VALUES (1, X'89504E470D0A1A0A0000000D494844520000003C000000500802000000CAA88104000000D44944415478DAEDD9B1110231104351D5494405744A4C03140239E0F3D9E656BBF767B68017389064DD1FCF7427D0A04183060D1A3468D0A0413BA22FD75B02F45BD93E3BF4A678A15B877117D275BC78DEAD10F1A4FB64E849F18C5B81E2613768D0A0978AC7DC3C0FD0A0F3A253660FA229CDA56C47CCDAC613EF1E5917260648D0A04183E6FBE2BCD923593465EAFD337AF9263640978378AF5B26E25D6EF988FBDDB21277BAE526EE71CB50BCE92E870E14B7DDB5D0E1E286BB10DA44FCCB5D056D25FEEA061D8536147FBA4183066D807E011B09C61B7FECAA990000000049454E44AE426082');
UPDATE TAna_Anagrafiche A SET A.IFOTID = 1
WHERE A.iAnaId IN (SELECT FIRST 3 S.iAnaId FROM TCan_Candidati C
                   INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId
                   INNER JOIN TAna_Anagrafiche P ON P.iAnaId = S.iAnaId
                   INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId
                   INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId
                   WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1
                   ORDER BY P.sAnaCognomeNomeIdx);
COMMIT;

INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine,
                          bYRptTemplate)
VALUES (9060, 'EMS', 9001, 'Rilevazione statistica degli esiti', 0, 3, '<report title="Rilevazione statistica degli esiti" margins="15 15 15 15">
  <pageHeader height="12">
    <text left="0" top="0" width="120" height="5" size="9" bold="true">[Istituto: nome]</text>
    <text left="120" top="0" width="60" height="5" size="9" align="right">Esami di Stato [Anno scolastico]</text>
    <line x1="0" y1="7" x2="180" y2="7" penWidth="0.3"/>
  </pageHeader>
  <pageFooter height="6">
    <text left="0" top="0" width="180" height="5" size="7" align="right">Pagina [PAGE#] di [TOTALPAGES]</text>
  </pageFooter>
  <title height="71">
    <text left="0" top="0" width="180" height="9" size="14" bold="true" align="center" font="DejaVu Serif">Rilevazione statistica degli esiti</text>
    <text left="0" top="12" width="118" height="6" bold="true">A. Scrutinati e ammessi</text>
    <text left="120" top="12" width="28" height="5" size="8" bold="true" align="right">MF</text>
    <text left="150" top="12" width="28" height="5" size="8" bold="true" align="right">F</text>
    <text left="2" top="18" width="116" height="5" size="8">Alunni scrutinati del quinto anno</text>
    <text left="120" top="18" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_ScrutinatiMF]</text>
    <text left="150" top="18" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_ScrutinatiF]</text>
    <text left="2" top="23" width="116" height="5" size="8">Interni ammessi</text>
    <text left="120" top="23" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Interni_AmmessiMF]</text>
    <text left="150" top="23" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Interni_AmmessiF]</text>
    <text left="2" top="28" width="116" height="5" size="8">Interni ammessi per merito</text>
    <text left="120" top="28" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Interni_AmmMeritoMF]</text>
    <text left="150" top="28" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Interni_AmmMeritoF]</text>
    <text left="2" top="33" width="116" height="5" size="8">Esterni ammessi con esame preliminare superato</text>
    <text left="120" top="33" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Esterni_AmmSupEsPrelMF]</text>
    <text left="150" top="33" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Esterni_AmmSupEsPrelF]</text>
    <text left="2" top="38" width="116" height="5" size="8">Esterni ammessi senza esame preliminare</text>
    <text left="120" top="38" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Esterni_AmmSenza_EsPrelMF]</text>
    <text left="150" top="38" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezA.SezA_Esterni_AmmSenza_EsPrelF]</text>
    <text left="0" top="46" width="118" height="6" bold="true">B. Candidati</text>
    <text left="120" top="46" width="28" height="5" size="8" bold="true" align="right">MF</text>
    <text left="150" top="46" width="28" height="5" size="8" bold="true" align="right">F</text>
    <text left="2" top="52" width="116" height="5" size="8">Interni</text>
    <text left="120" top="52" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_InterniMF]</text>
    <text left="150" top="52" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_InterniF]</text>
    <text left="2" top="57" width="116" height="5" size="8">Esterni</text>
    <text left="120" top="57" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_EsterniMF]</text>
    <text left="150" top="57" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_EsterniF]</text>
    <text left="2" top="62" width="116" height="5" size="8">Totale</text>
    <text left="120" top="62" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_TotaleMF]</text>
    <text left="150" top="62" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezB.SezB_TotaleF]</text>
  </title>
  <master dataset="dmEmsRpt.fddRilevazioneSezC" height="86">
    <text left="0" top="0" width="118" height="6" bold="true">C. Esiti - commissioni [fddRilevazioneSezC.SCMMCODMECC]</text>
    <text left="2" top="7" width="116" height="5" size="8">Interni esaminati</text>
    <text left="120" top="7" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_IntEsaminatiMF]</text>
    <text left="150" top="7" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_IntEsaminatiF]</text>
    <text left="2" top="12" width="116" height="5" size="8">Interni diplomati</text>
    <text left="120" top="12" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_IntDiplomatiMF]</text>
    <text left="150" top="12" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_IntDiplomatiF]</text>
    <text left="2" top="17" width="116" height="5" size="8">Esterni esaminati</text>
    <text left="120" top="17" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_EstEsaminatiMF]</text>
    <text left="150" top="17" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_EstEsaminatiF]</text>
    <text left="2" top="22" width="116" height="5" size="8">Esterni diplomati</text>
    <text left="120" top="22" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_EstDiplomatiMF]</text>
    <text left="150" top="22" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezC.SezC_EstDiplomatiF]</text>
    <text left="2" top="27" width="116" height="5" size="8">Totale esaminati</text>
    <text left="120" top="27" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_2.SezC_TotEsaminatiMF]</text>
    <text left="150" top="27" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_2.SezC_TotEsaminatiF]</text>
    <text left="2" top="32" width="116" height="5" size="8">Totale diplomati</text>
    <text left="120" top="32" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_2.SezC_TotDiplomatiMF]</text>
    <text left="150" top="32" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_2.SezC_TotDiplomatiF]</text>
    <text left="2" top="37" width="116" height="5" size="8">Stranieri diplomati (codice)</text>
    <text left="120" top="37" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_3.SezC_StranieriDiplomatiMF]</text>
    <text left="150" top="37" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_3.SezC_StranieriDiplomatiF]</text>
    <text left="2" top="42" width="116" height="5" size="8">Serali diplomati (codice)</text>
    <text left="120" top="42" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_3.SezC_SeraliDiplomatiMF]</text>
    <text left="150" top="42" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_3.SezC_SeraliDiplomatiF]</text>
    <text left="2" top="47" width="116" height="5" size="8">Diplomati con 60</text>
    <text left="120" top="47" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_4.SezC_TotPun60MF]</text>
    <text left="150" top="47" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_4.SezC_TotPun60F]</text>
    <text left="2" top="52" width="116" height="5" size="8">Diplomati da 61 a 69</text>
    <text left="120" top="52" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_5.SezC_TotPun61_69MF]</text>
    <text left="150" top="52" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_5.SezC_TotPun61_69F]</text>
    <text left="2" top="57" width="116" height="5" size="8">Diplomati da 70 a 79</text>
    <text left="120" top="57" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_7.SezC_TotPun70_79MF]</text>
    <text left="150" top="57" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_7.SezC_TotPun70_79F]</text>
    <text left="2" top="62" width="116" height="5" size="8">Diplomati da 80 a 89</text>
    <text left="120" top="62" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_9.SezC_TotPun80_89MF]</text>
    <text left="150" top="62" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_9.SezC_TotPun80_89F]</text>
    <text left="2" top="67" width="116" height="5" size="8">Diplomati da 90 a 99</text>
    <text left="120" top="67" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_11.SezC_TotPun90_99MF]</text>
    <text left="150" top="67" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_11.SezC_TotPun90_99F]</text>
    <text left="2" top="72" width="116" height="5" size="8">Diplomati con 100</text>
    <text left="120" top="72" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_13.SezC_TotPun100MF]</text>
    <text left="150" top="72" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_13.SezC_TotPun100F]</text>
    <text left="2" top="77" width="116" height="5" size="8">Diplomati con lode</text>
    <text left="120" top="77" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_14.SezC_TotLodeMF]</text>
    <text left="150" top="77" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezC_14.SezC_TotLodeF]</text>
  </master>
  <summary height="77">
    <text left="0" top="0" width="118" height="6" bold="true">D. Diplomati per anno di nascita</text>
    <text left="120" top="0" width="28" height="5" size="8" bold="true" align="right">MF</text>
    <text left="150" top="0" width="28" height="5" size="8" bold="true" align="right">F</text>
    <text left="2" top="6" width="116" height="5" size="8">Interni nati prima del 1983</text>
    <text left="120" top="6" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezD.SezD_IntPrima83MF]</text>
    <text left="150" top="6" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezD.SezD_IntPrima83F]</text>
    <text left="2" top="11" width="116" height="5" size="8">Interni nati dopo il 1989</text>
    <text left="120" top="11" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_IntDopo89MF]</text>
    <text left="150" top="11" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_IntDopo89F]</text>
    <text left="2" top="16" width="116" height="5" size="8">Esterni nati dopo il 1989</text>
    <text left="120" top="16" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_EstDopo89MF]</text>
    <text left="150" top="16" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_EstDopo89F]</text>
    <text left="2" top="21" width="116" height="5" size="8">Interni, totale</text>
    <text left="120" top="21" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_IntTotMF]</text>
    <text left="150" top="21" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_IntTotF]</text>
    <text left="2" top="26" width="116" height="5" size="8">Esterni, totale</text>
    <text left="120" top="26" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_EstTotMF]</text>
    <text left="150" top="26" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezD_5.SezD_EstTotF]</text>
    <text left="0" top="34" width="118" height="6" bold="true">E. Diplomati con cittadinanza non italiana</text>
    <text left="120" top="34" width="28" height="5" size="8" bold="true" align="right">MF</text>
    <text left="150" top="34" width="28" height="5" size="8" bold="true" align="right">F</text>
    <text left="2" top="40" width="116" height="5" size="8">Cittadinanza non italiana</text>
    <text left="120" top="40" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipNonItaMF]</text>
    <text left="150" top="40" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipNonItaF]</text>
    <text left="2" top="45" width="116" height="5" size="8">Cittadinanza di un paese UE</text>
    <text left="120" top="45" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipUEMF]</text>
    <text left="150" top="45" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipUEF]</text>
    <text left="2" top="50" width="116" height="5" size="8">Cittadinanza di un paese non UE</text>
    <text left="120" top="50" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipNONUEMF]</text>
    <text left="150" top="50" width="28" height="5" size="8" align="right">[dmEmsRpt.fddRilevazioneSezE.SezE_DipNONUEF]</text>
    <text left="2" top="55" width="116" height="5" size="8">Albania</text>
    <text left="120" top="55" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipALBANIAMF]</text>
    <text left="150" top="55" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipALBANIAF]</text>
    <text left="2" top="60" width="116" height="5" size="8">Marocco</text>
    <text left="120" top="60" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipMAROCCOMF]</text>
    <text left="150" top="60" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipMAROCCOF]</text>
    <text left="2" top="65" width="116" height="5" size="8">Romania</text>
    <text left="120" top="65" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipROMANIAMF]</text>
    <text left="150" top="65" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_2.SezE_DipROMANIAF]</text>
    <text left="2" top="70" width="116" height="5" size="8">Cina</text>
    <text left="120" top="70" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_3.SezE_DipCINAMF]</text>
    <text left="150" top="70" width="28" height="5" size="8" align="right">[dmEmsRpt.qquRilevazioneSezE_3.SezE_DipCINAF]</text>
  </summary>
</report>
');
