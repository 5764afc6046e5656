#pragma once

#include <map>
#include <memory>

#include "BrQueryCollection.h"
#include "EmsUExamRule.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class TBrfrDBDataSet;
class TBrReportRunner;
class TfmBrMultiSelect;
class TfrDBDataSet;
class TfrReport;

// A report query: a query collection with a before-open event.
class TEmsRptQuery : public TBrQueryCollection
{
    Q_OBJECT
public:
    explicit TEmsRptQuery(QObject *parent, const QString &name);

signals:
    void BeforeOpen();

protected:
    void InternalOpen() override;
};

// The report data module: every dataset that the printed lists and certificates of the report
// tree read, reached by templates as "dmEmsRpt.<component>". Masters push their keys into their
// details when they scroll (and when they open, an empty master pushing NULL); the report
// variables and the module's routines for the report functions live here too.
class TdmEmsRpt : public QObject
{
    Q_OBJECT
public:
    // Binds the global connection and sets every statement for the current year and seat. Without
    // a current school year the module is built all the same, its statements marked as not set.
    explicit TdmEmsRpt(QObject *owner = nullptr);
    ~TdmEmsRpt() override;

    // Closes everything, sets every statement again with the current macro values and clears
    // every parameter. Without a current school year the statements stay not set.
    void RefreshReportSQL();
    bool StatementsSet() const { return m_statementsSet; }

    // The report runner's three events.
    void PrepareReportDataSets();
    void ReportGetValue(const QString &name, QVariant &value);
    void CloseReportDataSets();
    // Binds the three events to a runner of the report tree.
    void BindReportRunner(TBrReportRunner *runner);
    // Runs a report of the tree into a PDF (false when the user cancelled).
    bool RunReportToPdf(TBrReportRunner *runner, int reportId, const QString &path);

    // Asked before a report when no school year is set (the program runs the parameter dialog);
    // without it the report stops with a message that asks for the school year.
    std::function<void()> OnAskSchoolYear;
    // The id of the report chosen in the catalogue; by default the report being prepared.
    std::function<int()> ReportIdSource;

    // The report chosen in the catalogue (a school copy counts as the report it was copied from).
    int GetCurrentReportId() const;
    // The candidate row the report functions read: the candidate master that scrolled last, else
    // the first open one (the class list 9057 reads its class's candidates).
    TBrDataSet *CandidateDataSet() const;

    // A field of the school's row (read once a report run).
    QString GetSchoolField(const QString &field);
    // A value the report run keeps under key once make has computed it, so that what every page
    // asks again (the school's row, a candidate's credits) is read once; outside a run make
    // runs at every call. Forgotten when the run ends.
    QVariant RunValue(const QString &key, const std::function<QVariant()> &make);
    // The same store read and written directly (a value found for several keys at once).
    bool InRun() const { return m_inRun; }
    bool FindRunValue(const QString &key, QVariant &value) const;
    void KeepRunValue(const QString &key, const QVariant &value); // nothing outside a run
    // A statement of the report functions by name, prepared once for the report run and reused
    // at every call (released when the report's datasets close).
    TBrQueryCollection *RunQuery(const QString &name, const QString &sql);
    QString GetPresidentField(const QString &field);

    void BeforeSelectForm(TBrfrDBDataSet *sender, TfmBrMultiSelect *form);
    static void PushMasterKey(TBrDataSet *master, TEmsRptQuery *detail, const QString &name);

    // Masters (selectable report datasets over them).
    TEmsRptQuery *qcdCand, *qcdCommni, *qcdComsari, *qcdCls;
    TBrfrDBDataSet *xfddCand, *xfddCommni, *xfddComsari, *xfddCls;
    // Report queries.
    TEmsRptQuery *qquAnaSit, *qquCvt, *qquMatPst, *qquANA, *qquSRPC, *qquCmmClsPst, *qquCmmAna,
        *qquCmmAnaMat, *qquCand_DataEs, *qquCmmCan, *qquAnaRes, *qquPstIndDpl, *qquIstituto,
        *qquCur, *qquCurMat, *qquTotCredito, *qquCand_xCmm, *qquCmmPresidente, *qquSitDeb,
        *qquComsariCmm, *qquCand_xcls, *qquAnaFoto;
    // Report datasets over the report queries (fddAnaRes, fddPstIndDpl and fddCur unbound).
    TfrDBDataSet *fddAnaSit, *fddCvt, *fddMatPst, *fddANA, *fddSRPC, *fddCmmClsPst, *fddCmmAna,
        *fddCmmAnaMat, *fddCand_DataEs, *fddCmmCan, *fddAnaRes, *fddPstIndDpl, *fddCur, *fddCurMat,
        *fddCand_xCmm, *fddSitDeb, *fddComsariCmm, *fddCand_xcls, *fddAnaFoto;

    // The statistical survey: the queries of sections A to E (qquRilevazioneSezA ...
    // qquRilevazioneSezE_3, in the order they are set) and the report datasets of the sections.
    QList<TEmsRptQuery *> SurveyDataSets() const { return m_survey; }
    TEmsRptQuery *SurveyQuery(const QString &component) const;
    TEmsRptQuery *qquRilevazioneSezC;
    TfrDBDataSet *fddRilevazioneSezA, *fddRilevazioneSezB, *fddRilevazioneSezC, *fddRilevazioneSezD,
        *fddRilevazioneSezE;
    // Sets every survey statement for the current year and seat (the last step of
    // RefreshReportSQL).
    void RefreshSurveySQL();

    // The masters, then the report queries, in component order.
    QList<TEmsRptQuery *> DataSets() const { return m_all; }
    // The statements as they are set (for the column checks).
    static QString Statement(const QString &component);
    // The statement of qquCvt under an exam rule.
    static QString ScoresStatement(TEmsExamRule rule);

private:
    void DataModuleCreate();
    TEmsRptQuery *query(const QString &name);
    TfrDBDataSet *reportDataSet(const QString &name, TBrDataSet *dataSet);
    TBrfrDBDataSet *selectable(const QString &name, TBrDataSet *dataSet);
    void SetQuerySQL(TEmsRptQuery *query, const QString &statement, TBrFieldType type);
    void candidateScrolled(TBrDataSet *master, bool photo);
    void CandAfterScroll();
    void CommniAfterScroll();
    void qcdClsAfterScroll();
    void qcdComsariAfterScroll();
    void qquCmmCanAfterScroll();
    void qquCmmAnaAfterScroll();
    void qquANAAfterScroll();
    void qquAnaSitAfterScroll();
    void qquComsariCmmBeforeOpen();
    // Pushes the row's commission code into the numbered section C queries.
    void qquRilevazioneSezCAfterScroll();

    void releasePrepared();

    QList<TEmsRptQuery *> m_all;
    QList<TEmsRptQuery *> m_survey;
    std::map<QString, std::unique_ptr<TBrQueryCollection>> m_runQueries;
    int m_runSchoolYear = -1; // the current school year's value, read once a report run
    bool m_inRun = false;     // between PrepareReportDataSets and CloseReportDataSets
    QHash<QString, QVariant> m_runValues;
    bool m_statementsSet = false;
    TBrDataSet *m_lastCandidate = nullptr;
};

// The module's one instance (null until the main window creates it).
extern TdmEmsRpt *dmEmsRpt;
