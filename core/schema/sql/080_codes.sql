-- Code values delivered with the database (ids below one million).

INSERT INTO TTVT_TIPOVOTO VALUES (1, 'Prima prova scritta', 'SCRITTO1', 1, 0, 15, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (2, 'Seconda prova scritta', 'SCRITTO2', 2, 0, 15, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (3, 'Terza prova scritta', 'SCRITTO3', 3, 0, 15, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (5, 'Colloquio', 'COLLOQUIO', 5, 0, 35, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (6, 'Punteggio integrativo', 'BONUS', 6, 0, 5, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (7, 'Punteggio finale', 'FINALE', 7, 0, 100, 0, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (8, 'Prima prova scritta (due prove)', 'MAX1_2P', 8, 0, 20, 1, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (9, 'Seconda prova scritta (due prove)', 'MAX2_2P', 9, 0, 20, 1, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (11, 'Colloquio (due prove)', 'MAXCOLL_2P', 11, 0, 20, 1, NULL, NULL);
INSERT INTO TTVT_TIPOVOTO VALUES (12, 'Colloquio (solo colloquio)', 'MAXCOLL_1P', 12, 0, 40, 1, NULL, NULL);

INSERT INTO TPRV_PROFILOVOTI VALUES (1, 'Profilo ministeriale', 'MIN', 0);

INSERT INTO TCST_CANDSTATUS VALUES (1, 'I', 'Interno', 1, 1, '2000-09-01');
INSERT INTO TCST_CANDSTATUS VALUES (2, 'E', 'Esterno', 2, 1, '2000-09-01');
INSERT INTO TCST_CANDSTATUS VALUES (3, 'A', 'Abbreviazione per merito', 1, 1, '2000-09-01');

INSERT INTO TPRS_PRESENTAZ VALUES (1, 'Candidato interno ammesso per merito', 1);
INSERT INTO TPRS_PRESENTAZ VALUES (2, 'Candidato interno ammesso dal consiglio di classe', 1);
INSERT INTO TPRS_PRESENTAZ VALUES (3, 'Candidato esterno in possesso di idoneità', 1);
INSERT INTO TPRS_PRESENTAZ VALUES (4, 'Candidato esterno ammesso a seguito di esame preliminare', 1);
INSERT INTO TPRS_PRESENTAZ VALUES (5, 'Candidato esterno ammesso senza esame preliminare', 1);

INSERT INTO TDOC_DOCUMENTI VALUES (1, 'Carta d''identità', 0);
INSERT INTO TDOC_DOCUMENTI VALUES (2, 'Passaporto', 0);
INSERT INTO TDOC_DOCUMENTI VALUES (3, 'Patente di guida', 0);
INSERT INTO TDOC_DOCUMENTI VALUES (4, 'Permesso di soggiorno', 0);

INSERT INTO TSha_SitHandicap VALUES (1, 'Nessuna', 0);
INSERT INTO TSha_SitHandicap VALUES (2, 'Prove equipollenti', 0);
INSERT INTO TSha_SitHandicap VALUES (3, 'Prove differenziate (PEI)', 0);
INSERT INTO TSha_SitHandicap VALUES (4, 'DSA: misure dispensative e strumenti compensativi', 0);

INSERT INTO TSex_Sesso VALUES (1, 'M', 'Maschio');
INSERT INTO TSex_Sesso VALUES (2, 'F', 'Femmina');

INSERT INTO TStcSex VALUES (1, 1, 1, 'Celibe');
INSERT INTO TStcSex VALUES (2, 1, 2, 'Nubile');
INSERT INTO TStcSex VALUES (3, 2, 1, 'Coniugato');
INSERT INTO TStcSex VALUES (4, 2, 2, 'Coniugata');

INSERT INTO TAcs_AnniCorso VALUES (1, 1, 'Primo anno', '1');
INSERT INTO TAcs_AnniCorso VALUES (2, 2, 'Secondo anno', '2');
INSERT INTO TAcs_AnniCorso VALUES (3, 3, 'Terzo anno', '3');
INSERT INTO TAcs_AnniCorso VALUES (4, 4, 'Quarto anno', '4');
INSERT INTO TAcs_AnniCorso VALUES (5, 5, 'Quinto anno', '5');

INSERT INTO TINE_INTEST VALUES (1, 'Presidente', 'P');
INSERT INTO TINE_INTEST VALUES (2, 'Commissario interno', 'I');
INSERT INTO TINE_INTEST VALUES (3, 'Commissario esterno', 'E');

INSERT INTO TTCO_TIPOCOMM VALUES (1, 1, 'Presidente', 0);
INSERT INTO TTCO_TIPOCOMM VALUES (2, 2, 'Membro interno', 0);
INSERT INTO TTCO_TIPOCOMM VALUES (3, 3, 'Membro esterno', 0);
INSERT INTO TTCO_TIPOCOMM VALUES (4, 2, 'Membro interno supplente', 0);
INSERT INTO TTCO_TIPOCOMM VALUES (5, 3, 'Membro esterno supplente', 0);

INSERT INTO TCRL_RUOLO VALUES (1, 1, 'Presidente di commissione', 'PRES', 0, '1999-09-01', NULL);
INSERT INTO TCRL_RUOLO VALUES (2, 2, 'Commissario', 'COMM', 0, '1999-09-01', NULL);
INSERT INTO TCRL_RUOLO VALUES (3, 2, 'Segretario', 'SEGR', 0, '1999-09-01', NULL);
INSERT INTO TCRL_RUOLO VALUES (4, 3, 'Commissario', 'COMM', 0, '1999-09-01', NULL);
INSERT INTO TCRL_RUOLO VALUES (5, 3, 'Vicepresidente', 'VICE', 0, '1999-09-01', NULL);
INSERT INTO TCRL_RUOLO VALUES (6, 2, 'Membro aggregato', 'AGGR', 0, '1999-09-01', '2019-08-31');

INSERT INTO TADI_AREEDISCIP VALUES (1, 'Area linguistico-storico-letteraria', 'LING', 0);
INSERT INTO TADI_AREEDISCIP VALUES (2, 'Area scientifico-matematica', 'SCIE', 0);
INSERT INTO TADI_AREEDISCIP VALUES (3, 'Area economico-giuridica', 'ECON', 0);
INSERT INTO TADI_AREEDISCIP VALUES (4, 'Area tecnico-professionale', 'TECN', 0);

-- The fixed subjects 1 and 2 (the school's own subjects have ids of one million and above).
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena,
                          IADIID, ILOCKED)
VALUES (1, 'Lingua e letteratura italiana', 'Italiano', 'A011', 'ITA', 'ITA', 1, 1);
INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, sMatSDesc, SMATCODMIN, sMatCodUser, sMatCodBrena,
                          IADIID, ILOCKED)
VALUES (2, 'Matematica', 'Matematica', 'A026', 'MAT', 'MAT', 2, 1);

INSERT INTO TSTAFINDETT VALUES (1, 'Ammesso all''esame di Stato', 'Ammesso');
INSERT INTO TSTAFINDETT VALUES (2, 'Non ammesso all''esame di Stato', 'Non ammesso');
INSERT INTO TSTAFINDETT VALUES (3, 'Diplomato', 'Diplomato');
INSERT INTO TSTAFINDETT VALUES (4, 'Non diplomato', 'Non diplomato');
INSERT INTO TSTAFINDETT VALUES (5, 'Promosso', 'Promosso');
INSERT INTO TSTAFINDETT VALUES (6, 'Non promosso', 'Non promosso');

INSERT INTO TPOSFIN VALUES (1, 1, 1, 'Ammesso');
INSERT INTO TPOSFIN VALUES (2, 2, 2, 'Non ammesso');
INSERT INTO TPOSFIN VALUES (3, 1, 3, 'Diplomato');
INSERT INTO TPOSFIN VALUES (4, 1, 4, 'Non diplomato');
INSERT INTO TPOSFIN VALUES (5, 1, 5, 'Promosso');
INSERT INTO TPOSFIN VALUES (6, 2, 6, 'Non promosso');

INSERT INTO tstaattdett VALUES (1, 'Frequentante', 'Frequentante');
INSERT INTO tstaattdett VALUES (2, 'Ritirato', 'Ritirato');
INSERT INTO tstaattdett VALUES (3, 'Trasferito', 'Trasferito');
INSERT INTO tposatt VALUES (1, 1);
INSERT INTO tposatt VALUES (2, 2);
INSERT INTO tposatt VALUES (3, 3);

INSERT INTO TIsc_Iscrizione VALUES (1, 'Iscrizione ordinaria', 'ORD', 0);
INSERT INTO TIsc_Iscrizione VALUES (2, 'Ripetente', 'RIP', 0);
INSERT INTO TIsc_Iscrizione VALUES (3, 'Candidato esterno assegnato alla classe', 'EST', 1);
INSERT INTO TIsc_Iscrizione VALUES (4, 'Trasferito da altra scuola', 'TRA', 0);

INSERT INTO TSes_Sessione VALUES (1, 'Primo periodo');
INSERT INTO TSes_Sessione VALUES (2, 'Scrutinio finale');
INSERT INTO TSes_Sessione VALUES (3, 'Ammissione all''esame di Stato');

INSERT INTO tfrm_formativi VALUES (1, 'Certificazione linguistica B2', 'B2');
INSERT INTO tfrm_formativi VALUES (2, 'ECDL / ICDL', 'ICDL');
INSERT INTO tfrm_formativi VALUES (3, 'Attività sportiva agonistica', 'SPORT');
INSERT INTO tfrm_formativi VALUES (4, 'Volontariato', 'VOLONT');
INSERT INTO tfrm_formativi VALUES (5, 'Corso di musica al conservatorio', 'MUSICA');

INSERT INTO TDtd_DebTpDett VALUES (1, 'Studio individuale');
INSERT INTO TDtd_DebTpDett VALUES (2, 'Corso di recupero');
INSERT INTO TDtpDtd VALUES (1, 1);
INSERT INTO TDtpDtd VALUES (2, 2);
INSERT INTO TDed_DebEsDett VALUES (1, 'Debito saldato');
INSERT INTO TDed_DebEsDett VALUES (2, 'Debito non saldato');
INSERT INTO TDesDed VALUES (1, 1);
INSERT INTO TDesDed VALUES (2, 2);

INSERT INTO Tthd_tplghdcdett VALUES (91, 'Minorazione psicofisica', 'CH');
INSERT INTO Tthd_tplghdcdett VALUES (92, 'Minorazione della vista', 'DH');
INSERT INTO Tthd_tplghdcdett VALUES (93, 'Minorazione dell''udito', 'EH');
INSERT INTO Tthd_tplghdcdett VALUES (94, 'Sordità con minorazione psicofisica', 'EH');
INSERT INTO Tthd_tplghdcdett VALUES (95, 'Cecità con minorazione psicofisica', 'EH');
INSERT INTO Tthd_tplghdcdett VALUES (96, 'Disturbo specifico di apprendimento', 'DSA');
INSERT INTO Thdc_handicap SELECT ITHDID, STHDLDESC, STHDSDESC FROM Tthd_tplghdcdett;
INSERT INTO THDG_GRADOHANDICAP VALUES (1, '1', 'Lieve');
INSERT INTO THDG_GRADOHANDICAP VALUES (2, '2', 'Medio');
INSERT INTO THDG_GRADOHANDICAP VALUES (3, '3', 'Grave');
INSERT INTO THDG_GRADOHANDICAP VALUES (4, '4', 'Gravissimo');

INSERT INTO tscuord VALUES (1, 'IS', 'Istituto di istruzione secondaria superiore', 'IIS');
INSERT INTO tscutplg VALUES (1, 'Istituto statale', 'Statale');
INSERT INTO tscutyp VALUES (4, 'Scuola secondaria di secondo grado', 'Sec. II grado');
INSERT INTO tscugra VALUES (2, 'Secondo grado', 'II grado');
INSERT INTO tscutypordgra VALUES (1, 4, 1, 1, 2);

-- States; the ids of Italy (1) and of the states the statistical survey names are fixed.
INSERT INTO TSta_Stati VALUES (1, 'Italia', 'ITA', 'Italiana', 'ITA', 'CEE', NULL, 0);
INSERT INTO TSta_Stati VALUES (2, 'Albania', 'ALB', 'Albanese', 'ALB', 'NON CEE', 'Z100', 0);
INSERT INTO TSta_Stati VALUES (24, 'Romania', 'ROU', 'Romena', 'ROU', 'CEE', 'Z129', 0);
INSERT INTO TSta_Stati VALUES (30, 'Germania', 'DEU', 'Tedesca', 'DEU', 'CEE', 'Z112', 0);
INSERT INTO TSta_Stati VALUES (31, 'Francia', 'FRA', 'Francese', 'FRA', 'CEE', 'Z110', 0);
INSERT INTO TSta_Stati VALUES (35, 'Spagna', 'ESP', 'Spagnola', 'ESP', 'CEE', 'Z131', 0);
INSERT INTO TSta_Stati VALUES (40, 'Ucraina', 'UKR', 'Ucraina', 'UKR', 'NON CEE', 'Z138', 0);
INSERT INTO TSta_Stati VALUES (53, 'Cina', 'CHN', 'Cinese', 'CHN', 'NON CEE', 'Z210', 0);
INSERT INTO TSta_Stati VALUES (60, 'Filippine', 'PHL', 'Filippina', 'PHL', 'NON CEE', 'Z216', 0);
INSERT INTO TSta_Stati VALUES (70, 'Egitto', 'EGY', 'Egiziana', 'EGY', 'NON CEE', 'Z336', 0);
INSERT INTO TSta_Stati VALUES (123, 'Marocco', 'MAR', 'Marocchina', 'MAR', 'NON CEE', 'Z330', 0);
INSERT INTO TSta_Stati VALUES (171, 'Brasile', 'BRA', 'Brasiliana', 'BRA', 'NON CEE', 'Z602', 0);
INSERT INTO TSta_Stati VALUES (174, 'Ecuador', 'ECU', 'Ecuadoriana', 'ECU', 'NON CEE', 'Z605', 0);
INSERT INTO TSta_Stati VALUES (177, 'Perù', 'PER', 'Peruviana', 'PER', 'NON CEE', 'Z611', 0);

INSERT INTO TREG_REGIONI VALUES (3, 'Lombardia', 'LOM');
INSERT INTO TPRO_PROVINCE VALUES (15, 3, 'Milano', 'MI');
INSERT INTO TPRO_PROVINCE VALUES (108, 3, 'Monza e della Brianza', 'MB');
INSERT INTO TPRO_PROVINCE VALUES (16, 3, 'Bergamo', 'BG');
INSERT INTO TCOM_COMUNI VALUES (1, 15, 'Milano', NULL, 'F205');
INSERT INTO TCOM_COMUNI VALUES (2, 15, 'Sesto San Giovanni', NULL, 'I690');
INSERT INTO TCOM_COMUNI VALUES (3, 15, 'Cinisello Balsamo', NULL, 'C707');
INSERT INTO TCOM_COMUNI VALUES (4, 15, 'Cologno Monzese', NULL, 'C895');
INSERT INTO TCOM_COMUNI VALUES (5, 108, 'Monza', NULL, 'F704');
INSERT INTO TCOM_COMUNI VALUES (6, 15, 'Rho', NULL, 'H264');
INSERT INTO TCOM_COMUNI VALUES (7, 16, 'Bergamo', NULL, 'A794');
INSERT INTO TCOM_COMUNI VALUES (8, 15, 'San Donato Milanese', NULL, 'H827');
-- One place per town (ids 1 to 8) and one per foreign state (1000 + state id).
INSERT INTO TSRPC (ISRPCID, ISTAID, IREGID, IPROID, ICOMID)
SELECT C.ICOMID, 1, P.IREGID, P.IPROID, C.ICOMID
FROM TCOM_COMUNI C INNER JOIN TPRO_PROVINCE P ON P.IPROID = C.IPROID;
INSERT INTO TSRPC (ISRPCID, ISTAID) SELECT 1000 + iStaId, iStaId FROM TSta_Stati WHERE iStaId <> 1;
INSERT INTO TCAP VALUES (1, '20121');
INSERT INTO TCAP VALUES (2, '20099');
INSERT INTO TCAP VALUES (3, '20092');
INSERT INTO TCAP VALUES (4, '20093');
INSERT INTO TCAP VALUES (5, '20900');
INSERT INTO TCAP VALUES (6, '20017');
INSERT INTO TCAP VALUES (7, '24121');
INSERT INTO TCAP VALUES (8, '20097');
INSERT INTO TCOMCAP (ICOMCAPID, ISRPCID, ICAPID) SELECT ICOMID, ICOMID, ICOMID FROM TCOM_COMUNI;
COMMIT;
