#pragma once

#include "BrQueryCollection.h"
#include "BrReportParser.h"

// The report functions about a candidate's scores and school credits, category "Orma". They
// read the report data module's datasets, so they follow the record being printed.
class TEmsFunctionLibrary : public TfrFunctionLibrary
{
public:
    TEmsFunctionLibrary();
    ~TEmsFunctionLibrary() override;

    // The decimal text of the candidate's score of a score code ("0" when there is none).
    QString ExtractCandidateScore(const QString &code);
    // A sum over the credit rows of the candidate's year of course (iCredito, iIntegrazCredito,
    // lCreUnanimcre); 0 when there are none.
    int ExtractCreditField(int year, const QString &column);
    // "M" when the score of the code was given by majority, else "U".
    QString ExtractScoreDeliberation(const QString &code);

protected:
    void DoFunction(int no, const QString &p1, const QString &p2, const QString &p3,
                    QVariant &val) override;

private:
    TBrQueryCollection *m_query;
};

// Registers the report-function libraries of the reports (the candidates' scores and credits,
// the legal wordings) with the report engine (program start).
void RegisterEmsReportLibraries();
void UnRegisterEmsReportLibraries();
