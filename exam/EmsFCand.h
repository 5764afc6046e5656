#pragma once

#include "BrForms.h"

class TBrField;
class TfmBrSearch;
class TfrEmsCandList;
struct TBrQueryProp;

// "Anagrafica Candidato": the exam candidates of the current school year and seat, their exam
// data, curriculum subjects and scores. Candidates are made elsewhere: this window neither
// inserts nor deletes them.
class TfmEmsCand : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsCand(QWidget *parent = nullptr);

    TfrEmsCandList *frEmsCandListCand;
    // The small table the simple-table dialog edits: 0 presentations, 1 documents, 5 handicap.
    quint8 SimpleTabKind = 0;

    // The candidates statement (also read by the data-replacement wizard), macros expanded.
    static QString CandidatesSelect();
    static QStringList CandidatesUpdates();

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void FormDestroy() override;

    void frEmsCandListCandxdsMainDataChange(TBrField *field);
    void frEmsCandListCandxelCurChangeFKValue(QObject *sender);
    void frEmsCandListCandxacEditExecute();
    void frEmsCandListCandxacPostExecute();
    void frEmsCandListCandxacCancelExecute();
    void frEmsCandListCandxqcCandBrBeforeExec(TBrQueryProp &prop, bool &run);
    void TabShowSearchForm(QObject *sender, TfmBrSearch *form);
    void ConfigureSimpleTabDlg(QObject *sender, QWidget *form);

    // Posts scores typed and not yet written (with their checks); false when they were refused.
    bool PostPendingScores();

private:
    void reloadDetails();
    // The credit and the maximum labels of the scores frame from its row (Algorithms 2, 3-7).
    void showScoreLabels();
};
