/*
 * Copies onto each exam candidate's row data that the database already holds about the same pupil:
 * formative credits, high average flags, work experience texts and the admission judgement.
 * FormCreate takes the current school year and seat and fills the session list, so it has to run
 * before OK is pressed. buOkClick refuses to start when either id is 0 and otherwise runs
 * complete(), which loads the candidates and then, for every ticked box, reads with one of the SQL
 * constants below and updates TCan_Candidati with another. The click handlers merely enable the
 * controls that depend on a box.
 */
#include "EmsFImportCreFrm.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "BrStringList.h"
#include "EmsUSql.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The joins of the candidates of a school year (:iAnsId) at a seat (:iDwgId).
const char *const kCandidatesJoins =
    "FROM TCan_Candidati TCan "
    "INNER JOIN TSit_Situazioni TSit ON TSit.iSitId = TCan.iSitId "
    "INNER JOIN TAna_Anagrafiche TAna ON TAna.iAnaId = TSit.iAnaId "
    "INNER JOIN TAns_AnniScolast TAns ON TAns.dAnsBrenaInizio = TCan.dStart "
    "INNER JOIN TClsPst TClsPst ON TClsPst.iClsPstId = TSit.iClsPstId "
    "INNER JOIN TCls_Classi TCls ON TCls.iClsId = TClsPst.iClsId "
    "WHERE TAns.iAnsId = :iAnsId AND TCls.iDwgId = :iDwgId";

// Goes in front of kCandidatesJoins, hence the trailing space. complete() reads these columns by
// position, so a new column belongs at the end of the list.
const char *const kSelCandidati =
    "SELECT TCan.iCanId, TCan.iSitId, TAna.sAnaCognome || ' ' || TAna.sAnaNome AS sCognomeNome, "
    "TSit.iAnaId, TCan.iCstId ";
// Shares kCandidatesJoins with the list above, so the progress bar's total counts the same rows
// that the loop goes through.
const char *const kContaCandidati = "SELECT COUNT(*) ";

// Sessions of the admission judgement of the seat and year.
const char *const kSessionsSql =
    "SELECT TAnsSesDwg.iAnsSesDwgId, TSes.sSesDesc FROM TAnsSesDwg TAnsSesDwg "
    "INNER JOIN TSes_Sessione TSes ON (TSes.iSesId = TAnsSesDwg.iSesId) "
    "WHERE (TAnsSesDwg.iDwgId = %1) AND (TAnsSesDwg.iAnsId = %2) AND (TAnsSesDwg.iSfiId = 2)";

// Every situation of the candidate's pupil with its year of course and formative credits.
const char *const kSelCreFrm =
    "SELECT ACS.iAcsAnnoCorso, FRM.sFrmLDesc FROM TSit_Situazioni SIT0 "
    "INNER JOIN TSit_Situazioni SIT ON SIT.iAnaId = SIT0.iAnaId "
    "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
    "INNER JOIN TCls_Classi CLS ON CLS.iClsId = CP.iClsId "
    "INNER JOIN TAcs_AnniCorso ACS ON ACS.iAcsId = CLS.iAcsId "
    "LEFT JOIN TCre_Crediti CRE ON CRE.iSitId = SIT.iSitId "
    "LEFT JOIN tcrefrm CF ON CF.iCreId = CRE.iCreId "
    "LEFT JOIN tfrm_formativi FRM ON FRM.iFrmId = CF.iFrmId "
    "WHERE SIT0.iSitId = :iSitId ORDER BY ACS.iAcsAnnoCorso, SIT.dStart, CF.iCreFrmId";
// Replaces the whole text; credits already stored on the candidate are not merged.
const char *const kUpdCreFrm =
    "UPDATE TCan_Candidati SET bCanCredForm =:Lista WHERE iCanId=:iCanId";

// Counts the pupil's situations in one year of course that carry the flag iSitVotiMagg8. The
// averages themselves are not computed here.
const char *const kSelVotiMay8 =
    "SELECT COUNT(*) FROM TSit_Situazioni SIT "
    "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
    "INNER JOIN TCls_Classi CLS ON CLS.iClsId = CP.iClsId "
    "INNER JOIN TAcs_AnniCorso ACS ON ACS.iAcsId = CLS.iAcsId "
    "WHERE SIT.iAnaId = :IANAID AND ACS.iAcsAnnoCorso = :ANNOCORSO AND SIT.iSitVotiMagg8 = 1";
// The flag of each year of course: 3, 4 and 5.
const struct
{
    // Bound as ANNOCORSO in kSelVotiMay8.
    int year;
    const char *sql;
    // Must match the placeholder in sql, because complete() binds the flag under this name.
    const char *param;
} kVotiMay8[] = {
    {3, "UPDATE TCAN_CANDIDATI CAN SET CAN.LCANVOTI3 = :LCANVOTI3 WHERE CAN.ICANID = :ICANID",
     "LCANVOTI3"},
    {4, "UPDATE TCAN_CANDIDATI CAN SET CAN.LCANVOTI4 = :LCANVOTI4 WHERE CAN.ICANID = :ICANID",
     "LCANVOTI4"},
    {5, "UPDATE TCAN_CANDIDATI CAN SET CAN.LCANVOTI = :LCANVOTI WHERE CAN.ICANID = :ICANID",
     "LCANVOTI"},
};

// Covers all the pupil's situations, not just the candidate's own. The order by start date, then
// id, fixes the order in which the texts are joined.
const char *const kSelEspAltLav =
    "SELECT SIT.bSitEspAltLav FROM TSit_Situazioni SIT "
    "WHERE SIT.iAnaId = :iAnaId AND SIT.bSitEspAltLav IS NOT NULL ORDER BY SIT.dStart, SIT.iSitId";
const char *const kUpdEspAltLav =
    "UPDATE TCan_Candidati SET bSitEspAltLav = :Testo WHERE iCanId = :iCanId";

// Looks up by the candidate's own situation and the chosen session, and returns one row at most.
const char *const kSelGiud =
    "SELECT FIRST 1 TGdz.bGdzGiudizio FROM TGdz_Giudizi TGdz "
    "WHERE (TGdz.iAnsSesDwgId = :iAnsSesDwgId) AND (TGdz.iSitId = :iSitId) ";
const char *const kUpdGiudAmm =
    "UPDATE TCan_Candidati TCan SET TCan.bCanGiudizAmm = :GIUDIZIO WHERE (TCan.iCanId = :iCanId) ";

const QString kCrLf = QStringLiteral("\r\n");

// The font is copied, changed and set back, since a widget's font cannot be edited in place. The
// parent owns the label.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the controls from top to bottom: row grows with each line or spacer, so the order of the
// statements is the order on screen. Column 0 is a 16 pixel indent; headings start in it and span
// all three columns, check boxes start in column 1.
TfmEmsImportCreFrm::TfmEmsImportCreFrm(QWidget *parent) : TfmBrOkCancDlg(parent)
{
    setObjectName(QStringLiteral("fmEmsImportCreFrm"));
    SetCaption(QStringLiteral("Integrazione dati candidati"));
    auto *lay = new QGridLayout;
    lay->setColumnMinimumWidth(0, 16);
    lay->setColumnStretch(2, 1);
    int row = 0;
    Label1 =
        boldLabel(QStringLiteral("Premi il pulsante OK per iniziare l'integrazione dei dati per "
                                 "i candidati."),
                  paClient);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1, row++, 0, 1, 3);
    lay->setRowMinimumHeight(row++, 8);
    lay->addWidget(boldLabel(QStringLiteral("Dati da Stimora :"), paClient), row++, 0, 1, 3);
    chkImpCreForm = new QCheckBox(QStringLiteral("Importa crediti formativi"), paClient);
    chkImpCreForm->setObjectName(QStringLiteral("chkImpCreForm"));
    lay->addWidget(chkImpCreForm, row++, 1, 1, 2);
    chkMostraAnno = new QCheckBox(QStringLiteral("Separa i crediti per anno di corso"), paClient);
    chkMostraAnno->setObjectName(QStringLiteral("chkMostraAnno"));
    lay->addWidget(chkMostraAnno, row++, 1, 1, 2);
    lay->setRowMinimumHeight(row++, 6);
    lay->addWidget(boldLabel(QStringLiteral("Dati 5° anno :"), paClient), row++, 0, 1, 3);
    chkImpGiudAmm = new QCheckBox(QStringLiteral("Importa Giudizio di Ammissione"), paClient);
    chkImpGiudAmm->setObjectName(QStringLiteral("chkImpGiudAmm"));
    lay->addWidget(chkImpGiudAmm, row++, 1, 1, 2);
    laGiudAmmSess = new QLabel(QStringLiteral("Sessione da cui importare"), paClient);
    laGiudAmmSess->setObjectName(QStringLiteral("laGiudAmmSess"));
    cbGiudAmmSess = new QComboBox(paClient);
    cbGiudAmmSess->setObjectName(QStringLiteral("cbGiudAmmSess"));
    cbGiudAmmSess->setMinimumWidth(260);
    laGiudAmmSess->setBuddy(cbGiudAmmSess);
    auto *sess = new QHBoxLayout;
    sess->addSpacing(20);
    sess->addWidget(laGiudAmmSess);
    sess->addWidget(cbGiudAmmSess);
    sess->addStretch();
    lay->addLayout(sess, row++, 1, 1, 2);
    lay->setRowMinimumHeight(row++, 6);
    Label3 = boldLabel(QStringLiteral("Dati da Discenda :"), paClient);
    Label3->setObjectName(QStringLiteral("Label3"));
    lay->addWidget(Label3, row++, 0, 1, 3);
    chkAllVotiMay8 =
        new QCheckBox(QStringLiteral("Controlla se tutti i voti in media sono maggiori o "
                                     "uguali a 8 (per 3°, 4° e 5° anno)"),
                      paClient);
    chkAllVotiMay8->setObjectName(QStringLiteral("chkAllVotiMay8"));
    lay->addWidget(chkAllVotiMay8, row++, 1, 1, 2);
    chkImpEspAltScu =
        new QCheckBox(QStringLiteral("Importa esperienze Alternanza scuola - lavoro(dopo "
                                     "aver seseguito l'import dei dati da vespira)"),
                      paClient);
    chkImpEspAltScu->setObjectName(QStringLiteral("chkImpEspAltScu"));
    lay->addWidget(chkImpEspAltScu, row++, 1, 1, 2);
    lay->setRowMinimumHeight(row++, 10);
    lblOperazione = new QLabel(QStringLiteral("Caricamento in corso. Alunno: "), paClient);
    lblOperazione->setObjectName(QStringLiteral("lblOperazione"));
    lblOperazione->setVisible(false);
    lay->addWidget(lblOperazione, row++, 0, 1, 3);
    pbCandidati = new QProgressBar(paClient);
    pbCandidati->setObjectName(QStringLiteral("pbCandidati"));
    pbCandidati->setRange(0, 100);
    pbCandidati->setValue(0);
    lay->addWidget(pbCandidati, row++, 0, 1, 3);
    ClientLayout()->addLayout(lay);
    ClientLayout()->addStretch();
    // Everything starts ticked, which agrees with the dependent controls being enabled at the
    // start. setChecked does not emit clicked, so no handler would run for a box that started
    // unticked.
    for (QCheckBox *c :
         {chkImpCreForm, chkMostraAnno, chkImpGiudAmm, chkAllVotiMay8, chkImpEspAltScu})
        c->setChecked(true);

    connect(chkImpCreForm, &QCheckBox::clicked, this, [this] { chkImpCreFormClick(); });
    // The shared handler looks at chkImpGiudAmm alone; a click on the other two boxes leaves the
    // session controls as they are.
    for (QCheckBox *c : {chkImpGiudAmm, chkAllVotiMay8, chkImpEspAltScu})
        connect(c, &QCheckBox::clicked, this, [this] { chkImpGiudAmmClick(); });
    resize(560, 420);
}

// The two ids are read once here and kept for the later import. The session query takes the seat
// as %1 and the year as %2, so the order of the arg calls matters.
void TfmEmsImportCreFrm::FormCreate()
{
    TfmBrOkCancDlg::FormCreate();
    FAnsId = EmsCurrentAnsId();
    FDwgId = EmsCurrentSeatId();
    CheckGlobalConnection(true);
    TBrStringList sessions;
    LoadEnumValues(qqoBrGlobConn(), sessions,
                   QString::fromLatin1(kSessionsSql).arg(FDwgId).arg(FAnsId));
    cbGiudAmmSess->clear();
    // The session id travels as the item's user data, where GetComboSelectedId finds it.
    for (int i = 0; i < sessions.Count(); ++i)
        cbGiudAmmSess->addItem(sessions.Strings(i), sessions.Objects(i));
    // With no sessions the index is -1, which GetComboSelectedId turns into 0.
    cbGiudAmmSess->setCurrentIndex(sessions.Count() > 0 ? 0 : -1);
}

void TfmEmsImportCreFrm::chkImpCreFormClick()
{
    chkMostraAnno->setEnabled(chkImpCreForm->isChecked());
}

void TfmEmsImportCreFrm::chkImpGiudAmmClick()
{
    cbGiudAmmSess->setEnabled(chkImpGiudAmm->isChecked());
    laGiudAmmSess->setEnabled(chkImpGiudAmm->isChecked());
}

// Returns the id stored with the selected item, or 0 for a null combo or no selection.
int TfmEmsImportCreFrm::GetComboSelectedId(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return 0;
    return combo->currentData().toInt();
}

// Joins the credit descriptions with commas, in the order given. With byYear a heading opens
// whenever the year changes, so the rows must come sorted by year, as kSelCreFrm delivers them.
// For example (3, A), (3, B), (4, C) gives "Anno 3:  A, B," and, on a new line, "Anno 4: C";
// without byYear it gives " A, B, C" with a leading space.
QString TfmEmsImportCreFrm::FormativeCreditsText(const QList<QPair<int, QString>> &rows,
                                                 bool byYear)
{
    QString text;
    // No year of course is expected to be -1, so the first description always opens a heading.
    int lastYear = -1;
    for (const auto &[year, desc] : rows) {
        // The outer joins yield a null description for a situation without credits. Skipping it
        // before the year test keeps a year with no credits from getting an empty heading.
        if (desc.isNull())
            continue;
        if (year != lastYear && byYear) {
            lastYear = year;
            if (text.isEmpty())
                text += QStringLiteral("Anno %1: ").arg(year);
            else
                text += kCrLf + QStringLiteral("Anno %1:").arg(year);
        }
        text += QLatin1Char(' ') + desc + QLatin1Char(',');
    }
    // On an empty text chop does nothing, so a pupil without credits gives an empty string.
    text.chop(1); // the last comma
    return text;
}

void TfmEmsImportCreFrm::buOkClick()
{
    // Without a school year and a seat there are no candidates to complete.
    if (FAnsId == 0 || FDwgId == 0) {
        // Leaves the dialog without a result, so the user is not taken to have confirmed it.
        SetModalResult(mrNone);
        QString missing;
        if (FAnsId == 0)
            missing += QStringLiteral("  Anno scolastico\r\n");
        if (FDwgId == 0)
            missing += QStringLiteral("  Sede di lavoro\r\n");
        BrMessageDlg(QStringLiteral("I parametri non sono stati impostati correttamente:\r\n%1")
                         .arg(missing),
                     mtWarning, mbOK, 0);
        return;
    }
    // Runs to the end before the message appears; the message also follows when there were no
    // candidates.
    complete();
    BrMessageDlg(QStringLiteral("Operazione terminata con successo."), mtInformation, mbOK, 0);
}

// Works through the candidates one at a time, applying all the ticked imports to one before going
// on to the next. FDone and the progress bar advance together, after a candidate's last update.
void TfmEmsImportCreFrm::complete()
{
    FDone = 0;
    chkMostraAnno->setEnabled(false);
    CheckGlobalConnection(true);
    TBrSQLConnection *c = qqoBrGlobConn();
    const QVariantHash scope{{QStringLiteral("iAnsId"), FAnsId},
                             {QStringLiteral("iDwgId"), FDwgId}};
    const QString joins = QLatin1String(kCandidatesJoins);
    const int total = c->SelectValue(QLatin1String(kContaCandidati) + joins, scope).toInt();
    pbCandidati->setRange(0, total);
    pbCandidati->setValue(0);
    lblOperazione->setVisible(true);
    // The choices are read once, before any events are processed, so every candidate is treated
    // alike. A disabled box keeps its tick, so chkMostraAnno can still be read after being
    // disabled above.
    const bool credits = chkImpCreForm->isChecked();
    const bool byYear = chkMostraAnno->isChecked();
    const bool averages = chkAllVotiMay8->isChecked();
    const bool work = chkImpEspAltScu->isChecked();
    const bool judgement = chkImpGiudAmm->isChecked();
    const int session = GetComboSelectedId(cbGiudAmmSess);

    struct TCandidate
    {
        int canId, sitId, anaId;
        QString name;
    };
    // The list is read completely, and its query ends with the block, before the loop starts
    // updating the same table.
    QList<TCandidate> candidates;
    {
        QSqlQuery q = EmsOpenQuery(QLatin1String(kSelCandidati) + joins, scope);
        while (q.next())
            candidates << TCandidate{q.value(0).toInt(), q.value(1).toInt(), q.value(3).toInt(),
                                     q.value(2).toString()};
    }
    for (const TCandidate &cand : std::as_const(candidates)) {
        const int canId = cand.canId;
        const int sitId = cand.sitId;
        const int anaId = cand.anaId;
        lblOperazione->setText(QStringLiteral("Caricamento in corso. Alunno: ") + cand.name);
        repaint();
        // Lets the window redraw during the long loop. User input is held back, so a second click
        // on OK cannot start another run inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        if (credits) {
            QList<QPair<int, QString>> rows;
            QSqlQuery q =
                EmsOpenQuery(QLatin1String(kSelCreFrm), {{QStringLiteral("iSitId"), sitId}});
            // A null description stays a null QString, which is what FormativeCreditsText tests to
            // skip the row.
            while (q.next())
                rows << qMakePair(q.value(0).toInt(),
                                  q.value(1).isNull() ? QString() : q.value(1).toString());
            // Written for every candidate, even with no credits: the stored text is then just the
            // line break, replacing what was there.
            c->ExecSQL(QLatin1String(kUpdCreFrm),
                       {{QStringLiteral("Lista"), FormativeCreditsText(rows, byYear) + kCrLf},
                        {QStringLiteral("iCanId"), canId}});
        }
        if (averages) {
            for (const auto &y : kVotiMay8) {
                // One flagged situation is enough. A pupil who attended year 4 twice, with the
                // flag set in one of the two, gets n = 1 and LCANVOTI4 = 1; with none flagged the
                // stored value is reset to 0.
                const int n = c->SelectValue(QLatin1String(kSelVotiMay8),
                                             {{QStringLiteral("IANAID"), anaId},
                                              {QStringLiteral("ANNOCORSO"), y.year}})
                                  .toInt();
                c->ExecSQL(QLatin1String(y.sql), {{QLatin1String(y.param), n > 0 ? 1 : 0},
                                                  {QStringLiteral("ICANID"), canId}});
            }
        }
        if (work) {
            QStringList texts;
            // Tells a pupil with no rows, whose candidate text is left alone, from one whose rows
            // were all too short, whose text is emptied.
            bool any = false;
            QSqlQuery q =
                EmsOpenQuery(QLatin1String(kSelEspAltLav), {{QStringLiteral("iAnaId"), anaId}});
            while (q.next()) {
                any = true;
                const QString t = EmsTextValue(q.value(0));
                // Texts of one character or none count as blank and are left out of the joined
                // result.
                if (t.size() > 1)
                    texts << t;
            }
            if (any)
                c->ExecSQL(QLatin1String(kUpdEspAltLav),
                           {{QStringLiteral("Testo"), texts.isEmpty()
                                                          ? QStringLiteral("") // empty, not NULL
                                                          : texts.join(QStringLiteral("\r\r\n"))},
                            {QStringLiteral("iCanId"), canId}});
        }
        if (judgement) {
            const QVariant v =
                c->SelectValue(QLatin1String(kSelGiud), {{QStringLiteral("iAnsSesDwgId"), session},
                                                         {QStringLiteral("iSitId"), sitId}});
            // Without a judgement for this session the candidate keeps the one already stored,
            // unlike the credits, which are always overwritten.
            if (!v.isNull() && v.isValid()) {
                QString text = EmsTextValue(v);
                // A single closing NUL character is dropped so that it does not end up in the
                // candidate's text.
                if (text.endsWith(QChar(u'\0')))
                    text.chop(1);
                c->ExecSQL(QLatin1String(kUpdGiudAmm),
                           {{QStringLiteral("GIUDIZIO"), text}, {QStringLiteral("iCanId"), canId}});
            }
        }
        pbCandidati->setValue(pbCandidati->value() + 1);
        ++FDone;
    }
}
