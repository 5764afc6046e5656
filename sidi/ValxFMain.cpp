/*
 * Shows the export window and drives a run from school year to saved archive. A change of year
 * reloads the seat list; the export button passes the selected entry to ExportSeat, which gathers
 * the seat id, the booking code and the class filter, then hands over to the build's own BuildFlow
 * callback. That callback gets the window itself, whose SaveFlowFiles and ZipFlowFiles turn
 * finished lines into files and an archive. Work runs on the GUI thread, so progress appears
 * through SetStatus. SidiRunProgram creates the connection first, then the window, and starts the
 * event loop only once connected.
 */
#include "ValxFMain.h"

#include "BrApplication.h"
#include "BrConnectionModule.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGuiServices.h"
#include "BrMemDataSet.h"
#include "BrSQLConnection.h"
#include "BrSys.h"
#include "BrZip.h"
#include "ValxFSelClassi.h"
#include "ValxMConn.h"
#include "ValxMPrenota.h"
#include "ValxMRpt.h"
#include "ValxUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// The hourglass for a scope.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs its own restore. Doing that in the
    // destructor keeps the two balanced when an exception leaves the scope.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

// Builds the widgets first, then the two modules, and connects the signals last. The build is held
// by reference, so it must outlive the window.
TfmValxMain::TfmValxMain(const TSidiBuild &build, TdmBrConnection *connection, QWidget *parent)
    : QWidget(parent), m_build(build), m_conn(connection)
{
    setObjectName(QStringLiteral("fm%1Main").arg(build.ClassPrefix));
    setWindowTitle(build.Caption);
    auto *main = new QVBoxLayout(this);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Anno scolastico:"), this));
    cbAns = new QComboBox(this);
    cbAns->setObjectName(QStringLiteral("cbAns"));
    // Editable so that FormShow can display a default year the table does not hold. NoInsert keeps
    // typed text out of the items; ExportSeat depends on this when it looks the text up to tell a
    // real year from a typed one.
    cbAns->setEditable(true);
    cbAns->setInsertPolicy(QComboBox::NoInsert);
    cbAns->setMinimumWidth(140);
    yearRow->addWidget(cbAns);
    yearRow->addStretch();
    main->addLayout(yearRow);
    main->addWidget(new QLabel(QStringLiteral("Elenco sedi:"), this));
    lbListSedi = new QListWidget(this);
    lbListSedi->setObjectName(QStringLiteral("lbListSedi"));
    QFont bold = lbListSedi->font();
    bold.setBold(true);
    lbListSedi->setFont(bold);
    lbListSedi->setSelectionMode(QAbstractItemView::SingleSelection);
    main->addWidget(lbListSedi, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Esportazione: "), this));
    laExp = new QLabel(QStringLiteral("............."), this);
    laExp->setObjectName(QStringLiteral("laExp"));
    laExp->setFont(bold);
    status->addWidget(laExp, 1);
    buNote = new QPushButton(QStringLiteral("&Note sull'aggiornamento"), this);
    buNote->setObjectName(QStringLiteral("buNote"));
    buNote->setVisible(false);
    status->addWidget(buNote);
    main->addLayout(status);
    auto *bar = new QHBoxLayout;
    chkForzcodPren = new QCheckBox(QStringLiteral("&Forza acquisizione codice prenotazione"), this);
    chkForzcodPren->setObjectName(QStringLiteral("chkForzcodPren"));
    bar->addWidget(chkForzcodPren);
    lbVersion = new QLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    bar->addWidget(lbVersion);
    bar->addStretch();
    buOk = new QPushButton(QStringLiteral("&Esporta"), this);
    buOk->setObjectName(QStringLiteral("buOk"));
    buCancel = new QPushButton(QStringLiteral("&Chiudi"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    bar->addWidget(buOk);
    bar->addWidget(buCancel);
    main->addLayout(bar);
    resize(640, 420);

    // Both modules are children of the window and are destroyed with it. The booking module takes
    // the connection pointer now and does not follow a later change.
    dmPrenota = new TdmValxPrenota(Connection(), this);
    dmRpt = new TdmValxRpt(build, this);

    // Fires on every keystroke as well as on a choice from the list. Only the first four
    // characters count: after typing "202" the seat list is empty, and it fills when the fourth
    // digit makes a plausible year.
    connect(cbAns, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { BrGuard([&] { LoadSeats(t.left(4)); }); });
    connect(buOk, &QPushButton::clicked, this, [this] { BrGuard([this] { buOkClick(); }); });
    connect(buCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfmValxMain::~TfmValxMain() = default;

// Null without a connection module; FormShow closes the window in that case before it runs a
// query.
TBrSQLConnection *TfmValxMain::Connection() const
{
    return m_conn ? m_conn->xqoMain : nullptr;
}

void TfmValxMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again after the window was hidden or minimised, so the start-up runs
    // only on the first. The flag is set before the work, which also stops a nested show event
    // from starting it twice.
    if (m_shown)
        return;
    m_shown = true;
    EnsureCreated();
    FormShow();
}

void TfmValxMain::FormCreate()
{
    // A connection that is already open is reused. The flow folder is overwritten here, so a
    // folder chosen by other code must be set after this step.
    if (m_conn && !m_conn->xqoMain->Connected())
        m_conn->OpenConnection();
    FlowFolder = TValxUtil::FlowFolder();
}

void TfmValxMain::FormShow()
{
    if (!m_conn || !m_conn->xqoMain->Connected()) {
        close();
        return;
    }
    const QString year = TValxUtil::DefaultYearText(Today.isValid() ? Today : QDate::currentDate());
    {
        // Clearing and filling the box would emit currentTextChanged and query the seats several
        // times. Signals stay blocked for this block, and LoadSeats is called once after it.
        const QSignalBlocker block(cbAns);
        try {
            cbAns->clear();
            QSqlQuery q = Connection()->NewQuery();
            if (!q.exec(QStringLiteral("SELECT DISTINCT iAnsId, sAnsAnnoDesc, iAnsValore "
                                       "FROM VANS_ANNISCOLAST ORDER BY iAnsValore")))
                throw EBrError(q.lastError().text());
            while (q.next())
                cbAns->addItem(q.value(1).toString(), q.value(0).toInt());
            // findText gives -1 for a year missing from the table, which leaves the box without a
            // current item. The year is then set as plain text: its seats can be listed, but
            // ExportSeat refuses it because it is not an item.
            cbAns->setCurrentIndex(cbAns->findText(year));
            if (cbAns->currentIndex() < 0)
                cbAns->setEditText(year);
        } catch (const EBrError &e) {
            // A failed query is reported and the start goes on, since LoadSeats below works from
            // the computed year and not from the box.
            BrMessageDlg(QStringLiteral("Impossibile caricare gli anni scolastici.\r\r\nERRORE: ") +
                             e.Message(),
                         mtInformation, mbOK, 0);
        }
    }
    LoadSeats(year.left(4));
    lbVersion->setText(GetVersionText(m_build.Version));
}

QString TfmValxMain::GetVersionText(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (version.isEmpty() || parts.size() < 3)
        return {};
    return QStringLiteral("Versione: ") + parts.mid(0, 3).join(QLatin1Char('.'));
}

// The list is cleared before the year is checked, so an incomplete or invalid year leaves it empty
// instead of showing the seats of the previous one. A failing query throws EBrError with the list
// already cleared.
void TfmValxMain::LoadSeats(const QString &startYear)
{
    lbListSedi->clear();
    bool ok = false;
    const int y = startYear.toInt(&ok);
    if (!ok || y < 1900 || y > 9999)
        return;
    QSqlQuery q = Connection()->NewQuery();
    q.prepare(QStringLiteral(
        "SELECT DISTINCT sed.SSEDMECCOD AS SSEDINFCODMECC, sed.SSEDNOMLDESC AS SSEDINFLDESC "
        "FROM TSit_Situazioni sit "
        "JOIN TClsPst cp ON cp.ICLSPSTID = sit.ICLSPSTID "
        "JOIN TCls_Classi cls ON cls.ICLSID = cp.ICLSID "
        "JOIN VSed_Sedi sed ON sed.IDWGSEDID = cls.IDWGSEDID "
        "WHERE sit.DSTART = ?"));
    // Situations are matched by equality with the start date of the year, not by a range. DISTINCT
    // reduces the many situations of a seat to one entry.
    q.addBindValue(TValxUtil::StartDate(y));
    if (!q.exec())
        throw EBrError(q.lastError().text());
    // The code must stay at the start of the entry: ExportSeat reads it back as the first ten
    // characters, so "ABCD123456 - Sede" yields "ABCD123456".
    while (q.next())
        lbListSedi->addItem(q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString());
}

// The list allows a single selection, so the loop finds at most one entry per click. It passes the
// row number, from which ExportSeat reads the code.
void TfmValxMain::buOkClick()
{
    const auto selected = lbListSedi->selectedItems();
    if (selected.isEmpty()) {
        BrMessageDlg(
            QStringLiteral("Non è stata selezionata una sede: nessuna operazione da eseguire."),
            mtInformation, mbOK, 0);
        return;
    }
    for (int i = 0; i < lbListSedi->count(); ++i)
        if (lbListSedi->item(i)->isSelected())
            ExportSeat(i);
}

// Each stage can end the run with false before the next begins, and BuildFlow is reached only
// after all of them. The booking code comes before the class choice, so a newly fetched code stays
// stored even when the user then cancels the class dialog.
bool TfmValxMain::ExportSeat(int entry)
{
    const QString mecc = lbListSedi->item(entry)->text().left(10);
    // Only a year of the list: a typed text would fetch and store a code for no year.
    const QString yearText = cbAns->currentText();
    if (cbAns->findText(yearText, Qt::MatchExactly) < 0) {
        BrMessageDlg(QStringLiteral("Anno scolastico non valido: selezionare un anno "
                                    "dall'elenco."),
                     mtError, mbOK, 0);
        return false;
    }
    const int seatId = TValxUtil::GetSeatId(Connection(), mecc);
    if (seatId == 0) {
        BrMessageDlg(QStringLiteral("IMPOSSIBILE ESEGUIRE L'ESPORTAZIONE DATI PER LA SEDE AVENTE"
                                    "\r\nCODICE MECCANOGRAFICO ") +
                         mecc + QStringLiteral(". CONTATTARE VELMORA."),
                     mtError, mbOK, 0);
        return false;
    }
    // A negative id ends the run without a message, unlike zero above. Only positive ids go on to
    // the export.
    if (seatId < 0)
        return false;
    QString code;
    {
        // The block ends the hourglass before the message boxes and the class dialog below appear.
        WaitCursor wait;
        SetStatus(QStringLiteral("RICHIESTA CODICE PRENOTAZIONE"));
        code = dmPrenota->GetBookingCode(mecc, QStringLiteral("3"), yearText,
                                         chkForzcodPren->isChecked());
    }
    // Empty stands for a cancelled login as well as for a reply that is not a usable code.
    if (code.isEmpty()) {
        SetStatus(QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        BrMessageDlg(QStringLiteral("IMPOSSIBILE ACQUISIRE IL CODICE PRENOTAZIONE DA SIDI. PER LA "
                                    "SEDE AVENTE\r\nCODICE MECCANOGRAFICO ") +
                         mecc + QLatin1Char('.'),
                     mtError, mbOK, 0);
        return false;
    }
    // The dialog must survive Execute because its filter is read afterwards, hence no automatic
    // destruction. It stays in m_classDialogs, which ClassDialogs hands out, and is freed with the
    // window as its child.
    auto *dlg = new TfmValxSelClassi(m_build, Connection(), this);
    dlg->SetAutoDestroy(false);
    m_classDialogs << dlg;
    dlg->Mecc = mecc;
    dlg->YearText = yearText;
    if (dlg->Execute() != mrOk) {
        SetStatus(QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        BrMessageDlg(QStringLiteral("Operazione terminata dall'utente"), mtError, mbOK, 0);
        return false;
    }
    // BuildFlow receives no class list as an argument, so the filter has to be on the window
    // before RunExport starts.
    ClassFilter = dlg->ClassFilter();
    return RunExport(seatId, mecc, code);
}

bool TfmValxMain::RunExport(int seatId, const QString &mecc, const QString &bookingCode)
{
    bool done = false;
    {
        WaitCursor wait;
        // The guard sets the closing status on every way out, including an exception, where done
        // is still false. It is declared after the hourglass and therefore runs before the cursor
        // is restored.
        const auto status = qScopeGuard([&] {
            SetStatus(done ? QStringLiteral("ESPORTAZIONE CONCLUSA")
                           : QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        });
        // A build without a callback produces nothing, and the run counts as not concluded.
        if (m_build.BuildFlow)
            done = m_build.BuildFlow(*this, seatId, mecc, cbAns->currentText().left(4).toInt(),
                                     bookingCode);
    }
    return done;
}

// The export keeps the GUI thread busy, so the label is repainted at once and pending events are
// processed by hand. User input is left out and waits in the queue; otherwise a click on the
// export button could start a second run inside the first.
void TfmValxMain::SetStatus(const QString &text)
{
    laExp->setText(text);
    laExp->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfmValxMain::SaveFlowFiles(const QStringList &lines, const QString &mecc, int startYear,
                                int seatId, const QString &bookingCode)
{
    // This one stamp goes into both the flow names and the archive name, so the files of a run can
    // be matched. Taking the time again for the archive could give a different value.
    const QString stamp = TValxUtil::Stamp(Now.isValid() ? Now : QDateTime::currentDateTime());
    const QString schoolCode = TValxUtil::FormatSchoolCode(seatId);
    const TSidiFlowNames names =
        SidiFlowNames(m_build, mecc, bookingCode, schoolCode, startYear, stamp);
    if (FlowFolder.isEmpty())
        FlowFolder = TValxUtil::FlowFolder();
    const QString marker = QDir(FlowFolder).filePath(names.Marker);
    const QString flow = QDir(FlowFolder).filePath(names.Flow);
    // The marker is created first and nothing is written to it; an existing one is truncated. A
    // folder that cannot be written to therefore stops the run before the flow file is started.
    QFile m(marker);
    if (!m.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EBrError(QStringLiteral("Impossibile creare il file %1: %2")
                           .arg(QDir::toNativeSeparators(marker), m.errorString()));
    SidiWriteLines(flow, lines);
    m.close();
    // Recorded after both files are done, so an exception above leaves the paths of the previous
    // run in place.
    LastMarkerPath = marker;
    LastFlowPath = flow;
    return ZipFlowFiles(mecc, stamp, flow, marker);
}

bool TfmValxMain::ZipFlowFiles(const QString &mecc, const QString &stamp, const QString &flowPath,
                               const QString &markerPath)
{
    const QString zipName =
        m_build.ZipPrefix + mecc + QLatin1Char('_') + stamp + QStringLiteral(".zip");
    const QString folder = TBrDialogService::Instance()->ExistingDirectory(
        QStringLiteral("Nome file:\r\n") + zipName, QString());
    // No folder means the user gave up. The result is false, but the marker and the flow file
    // remain in the flow folder.
    if (folder.isEmpty()) {
        BrMessageDlg(QStringLiteral("Esportazione non conclusa correttamente: \r\n File non "
                                    "salvato. Riefettuare l'esportazione."),
                     mtError, mbOK, 0);
        return false;
    }
    const QString zipPath = QDir(folder).filePath(zipName);
    // A new archive each time: an old one of the same name is replaced, a failed one removed.
    if (QFile::exists(zipPath) && !QFile::remove(zipPath))
        throw EBrError(QStringLiteral("Impossibile sostituire il file %1.")
                           .arg(QDir::toNativeSeparators(zipPath)));
    // The archive object lives only inside the try block. It is destroyed before the handler
    // removes the partial file, and on success before the message says that the archive was saved.
    // The exception is passed on after the removal.
    try {
        TZip zip;
        zip.SetFilename(zipPath);
        zip.Add(QStringList{markerPath, flowPath});
    } catch (...) {
        QFile::remove(zipPath);
        throw;
    }
    LastZipPath = zipPath;
    BrMessageDlg(QStringLiteral("Esportazione conclusa correttamente. \r\nIl file: ") + zipName +
                     QStringLiteral("\r\n") + QStringLiteral("è stato salvato nella cartella: ") +
                     QDir::toNativeSeparators(folder) + QStringLiteral("\r\r\n") +
                     QStringLiteral("ATTENZIONE!!!") + QStringLiteral("\r\n") +
                     QStringLiteral("Si ricorda che al termine dell' invio del flusso su SIDI è "
                                    "necessario andare a visualizzare il LOG per verificare la "
                                    "correttezza  dell'invio stesso."),
                 mtInformation, mbOK, 0);
    // The summary goes back to its first class even when the preview is switched off.
    dmRpt->cdsRiepilogo->First();
    if (ShowSummary)
        dmRpt->ShowSummaryReport(this);
    return true;
}

// The build must stay alive for the whole run, as the window refers to it. The connection belongs
// to the application object, while the window has no parent and deletes itself on closing.
int SidiRunProgram(const TSidiBuild &build, int argc, char **argv,
                   const std::function<void(TfmValxMain &)> &atStart)
{
    TBrApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ems"));
    QApplication::setApplicationName(build.ClassPrefix.toLower());
    QApplication::setApplicationVersion(build.Version);
    BrInstallGuiServices();
    auto *conn = new TdmValxConn(build.ClassPrefix, &app);
    conn->xqoMain->ApplicationVersion = build.Version;
    auto *fm = new TfmValxMain(build, conn);
    fm->setAttribute(Qt::WA_DeleteOnClose, true);
    // The hook runs before EnsureCreated, so it sees the window before its creation step and can
    // still replace values or the login function.
    if (atStart)
        atStart(*fm);
    fm->EnsureCreated();
    // Without a connection the program ends with code 0, without showing the window or entering
    // the event loop.
    if (!conn->xqoMain->Connected())
        return 0;
    fm->show();
    return app.exec();
}
