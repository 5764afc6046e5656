#pragma once

#include "BrReportParser.h"

// The report function of the legal wordings, category "VmCertificati":
// DicituraL183_2011_Art15() gives the wordings chosen for the report being printed (asked once
// per report title unless remembered).
class TfrTdrFunctionLibrary : public TfrFunctionLibrary
{
public:
    TfrTdrFunctionLibrary();

protected:
    void DoFunction(int no, const QString &p1, const QString &p2, const QString &p3,
                    QVariant &val) override;
};

// Registers the library with the report engine (program start) and takes it back.
void RegisterTdrReportLibrary();
void UnRegisterTdrReportLibrary();
