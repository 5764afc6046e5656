/*
 * Supplies the evaluations program's fixed settings, ending with the callback that turns one seat
 * into a flow.
 */
#include "ValxBuild.h"

#include "ValxFlow.h"

const TSidiBuild &ValxBuild()
{
    // The lambda runs at the first call only; later calls return a reference to the same constant
    // object, so no run can alter it.
    static const TSidiBuild build = [] {
        TSidiBuild b;
        b.ClassPrefix = QStringLiteral("Valx");
        b.Caption = QStringLiteral(" Comunicazioni SIDI - Valutazioni (VALX)");
        b.Tag = QStringLiteral("VALX");
        b.VersionDate = QStringLiteral("20180711");
        b.FlowName = QStringLiteral("001VALUT");
        b.ZipPrefix = QStringLiteral("VALUTAZIONI_");
        b.LogName = QStringLiteral("ValxExport.Log");
        b.Version = QStringLiteral("3.0.0.0");
        b.SelClassiCaption = QStringLiteral("Seleziona le classi con i candidati da esportare");
        b.ClassesWithCandidatesOnly = true;
        b.Evaluations = true;
        // A temporary flow object serves a single call, so nothing carries over from one seat to
        // the next.
        b.BuildFlow = [](TfmValxMain &main, int seatId, const QString &mecc, int startYear,
                         const QString &code) {
            return TValxEvaluationFlow(main).BuildEvaluationFlow(seatId, mecc, startYear, code);
        };
        return b;
    }();
    return build;
}
