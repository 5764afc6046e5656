#pragma once

#include <QString>

#include <functional>

class TfmValxMain;

// What tells the two SIDI clients apart: one shell, two build identities. Everything else of
// the shell is shared; the flow builder is the one part each program brings.
struct TSidiBuild
{
    QString ClassPrefix; // "Valx" or "Crdx": the programs' class and object names
    QString Caption;     // main window caption
    QString Tag;         // flow tag in the file names
    QString VersionDate; // flow version date in the file names
    QString FlowName;    // at the end of the flow's .TXT name
    QString ZipPrefix;   // archive name prefix
    QString LogName;     // file written by "Salva LOG"
    QString Version;     // program version (major.minor.release.build)
    QString SelClassiCaption;
    bool ClassesWithCandidatesOnly = false; // the class list shows only classes with candidates
    bool Evaluations = false;               // summary has the commission column

    // Builds the flow of one seat; true when the flow was written and packed.
    using TBuildFlow = std::function<bool(TfmValxMain &main, int seatId, const QString &mecc,
                                          int startYear, const QString &bookingCode)>;
    TBuildFlow BuildFlow;
};
