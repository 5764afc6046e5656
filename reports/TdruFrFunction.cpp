/*
 * Offers the legal wordings to report templates as a function. The constructor lists its name,
 * DoFunction answers a call through the shared answer list, and the two free functions add and
 * remove the library under one name, which must match in both.
 */
#include "TdruFrFunction.h"

#include "BrReport.h"
#include "TdrCElencoReport.h"

TfrTdrFunctionLibrary::TfrTdrFunctionLibrary()
{
    List << QStringLiteral("DicituraL183_2011_Art15");
    AddFunctionDesc(QStringLiteral("DicituraL183_2011_Art15"), QStringLiteral("VmCertificati"),
                    QStringLiteral("DicituraL183_2011_Art15()/Inserisce la dicitura di cui "
                                   "all'art. 15 della legge 183 del 12-11-2011"));
}

void TfrTdrFunctionLibrary::DoFunction(int no, const QString &, const QString &, const QString &,
                                       QVariant &val)
{
    // The number is the position in List, where the single function has 0.
    if (no != 0) {
        val = QString();
        return;
    }
    const TfrReport *report = TfrReport::Current();
    // Without a current report the title is empty and the run is 0, so the answer is not kept per
    // run.
    val = report ? EmsElencoReportL183()->GetWordingText(report->Title, report->RunSerial())
                 : EmsElencoReportL183()->GetWordingText(QString());
}

void RegisterTdrReportLibrary()
{
    frRegisterFunctionLibrary(QStringLiteral("TfrTdrFunctionLibrary"),
                              [] { return std::make_unique<TfrTdrFunctionLibrary>(); });
}

void UnRegisterTdrReportLibrary()
{
    frUnRegisterFunctionLibrary(QStringLiteral("TfrTdrFunctionLibrary"));
}
