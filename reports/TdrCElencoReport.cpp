/*
 * Finds out which legal wordings a report prints and turns the answer into text. GetWordingText
 * looks for the title in the rows of the dataset, then in the answers of the current run, and only
 * then reads the setting or opens the dialog. Each source yields a print flag and a string of kind
 * digits, which WordingsOf expands into sentences. The lookup moves the cursor of the one shared
 * dataset.
 */
#include "TdrCElencoReport.h"

#include "BrApplication.h"
#include "tdrFLegge183.h"

#include <QGuiApplication>
#include <QSettings>

TElencoReportL183 *ElencoReportL183 = nullptr;

// Creates the list on the first call, with the application object as owner, so the application
// object must exist by then.
TElencoReportL183 *EmsElencoReportL183()
{
    if (!ElencoReportL183)
        ElencoReportL183 = new TElencoReportL183(QCoreApplication::instance());
    return ElencoReportL183;
}

TElencoReportL183::TElencoReportL183(QObject *owner) : TBrMemDataSet(owner)
{
    Name = QStringLiteral("ElencoReportL183");
    // The title is kept whole (no length): a long title is found again like a short one.
    AddFieldDef(QStringLiteral("Titolo"), ftString);
    AddFieldDef(QStringLiteral("Stampa"), ftBoolean);
    // One character per kind: "123" is the longest answer.
    AddFieldDef(QStringLiteral("TipoStampa"), ftString, 3);
    CreateDataSet();
}

QString TElencoReportL183::WordingText(QChar kind)
{
    switch (kind.unicode()) {
    case '1':
        return QStringLiteral("Il presente certificato non può essere prodotto agli organi della "
                              "pubblica amministrazione o ai privati gestori di pubblici servizi.");
    case '2':
        return QStringLiteral(
            "La firma è omessa ai sensi dell’art. 3, D.to Lgs. 12/02/1993 n. 39.");
    case '3':
        return QStringLiteral("Documento informatico firmato digitalmente ai sensi del D.Lgs. n. "
                              "82/2005 e norme correlate.");
    default:
        return QString();
    }
}

QString TElencoReportL183::WordingsOf(const QString &kinds)
{
    QString text;
    // The fixed kinds drive the loop, not the input: "31" gives wording 1, then 3, and repeated or
    // unknown characters add nothing.
    for (QChar kind : {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3')}) {
        if (!kinds.contains(kind))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += WordingText(kind);
    }
    return text;
}

bool TElencoReportL183::Unattended()
{
    const QString platform = QGuiApplication::platformName();
    // The cast also fails for a plain QCoreApplication, which has no screen.
    const bool screenless = !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
                            platform == QLatin1String("offscreen") ||
                            platform == QLatin1String("minimal");
    // An installed modal hook counts as somebody who answers, so the dialog is used even without a
    // screen.
    return screenless && !BrModalHookInstalled();
}

QString TElencoReportL183::GetWordingText(const QString &title, quint64 run)
{
    bool print = false;
    QString kinds;
    // Exact match, with case: the list is searched row by row rather than through an index.
    bool found = false;
    for (int i = 0; i < RecordCount() && !found; ++i) {
        // Record numbers start at 1.
        SetRecNo(i + 1);
        if (FieldByName(QStringLiteral("Titolo"))->AsString() == title) {
            found = true;
            print = FieldByName(QStringLiteral("Stampa"))->AsBoolean();
            kinds = FieldByName(QStringLiteral("TipoStampa"))->AsString();
        }
    }
    if (!found && run != 0) {
        // Only one run is kept: a different serial drops the earlier answers.
        if (run != m_run) {
            m_run = run;
            m_runAnswers.clear();
        }
        const auto it = m_runAnswers.constFind(title);
        if (it != m_runAnswers.constEnd()) {
            found = true;
            print = it->print;
            kinds = it->kinds;
        }
    }
    if (!found) {
        if (Unattended()) {
            kinds = QSettings().value(QStringLiteral("Legge183/Diciture")).toString();
            print = !kinds.isEmpty();
        } else {
            bool dontAsk = false;
            TfmTdrLegge183::AskWordings(title, print, dontAsk, kinds);
            // A "No" is remembered too: its row has print false, and later calls return the empty
            // text without asking.
            if (dontAsk)
                AppendRecord({title, print, kinds});
        }
        if (run != 0)
            m_runAnswers.insert(title, {print, kinds});
    }
    // The dialog can return kinds together with "No", so print decides, not kinds.
    return print ? WordingsOf(kinds) : QString();
}
