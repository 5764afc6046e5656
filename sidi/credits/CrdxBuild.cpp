/*
 * Describes the credits export to the shared SIDI program: its texts, the parts of its file names,
 * its options and the function that builds its flow. The record is filled on the first call and
 * then shared, read-only, by reference.
 */
#include "CrdxBuild.h"

#include "CrdxFlow.h"

const TSidiBuild &CrdxBuild()
{
    static const TSidiBuild build = [] {
        TSidiBuild b;
        b.ClassPrefix = QStringLiteral("Crdx");
        b.Caption = QStringLiteral(" Comunicazioni SIDI - Crediti scolastici (CRDX)");
        b.Tag = QStringLiteral("CRDX");
        b.VersionDate = QStringLiteral("20120404");
        b.FlowName = QStringLiteral("001TB_ALU_REG_CRE");
        b.ZipPrefix = QStringLiteral("CREDITI_");
        b.LogName = QStringLiteral("CrdxExport.Log");
        b.Version = QStringLiteral("4.0.0.0");
        b.SelClassiCaption = QStringLiteral("Seleziona classi");
        b.ClassesWithCandidatesOnly = false;
        b.Evaluations = false;
        // The flow object lives for this one call, so nothing carries over from one run to the
        // next.
        b.BuildFlow = [](TfmValxMain &main, int seatId, const QString &mecc, int startYear,
                         const QString &code) {
            return TCrdxCreditsFlow(main).BuildCreditsFlow(seatId, mecc, startYear, code);
        };
        return b;
    }();
    return build;
}
