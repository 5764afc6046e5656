#pragma once

#include "BrFrames.h"

class QComboBox;
class QTreeWidget;

// The candidates of the current school year and seat in two lists, "Alunni disponibili" and
// "Alunni selezionati" ("Matricola", "Cognome Nome", "Classe"; data the candidate's iCanId).
// A click on a column sorts that list by it. The school-year drop-down is hidden: its choice
// only gives the year to statements that need one.
class TfrEmsDblLstAluSelect : public TfrBrDoubleListView
{
    Q_OBJECT
public:
    explicit TfrEmsDblLstAluSelect(QWidget *parent = nullptr);
    ~TfrEmsDblLstAluSelect() override;

    QWidget *paAnnoScol = nullptr;
    QComboBox *cbAnniScolastici = nullptr;
    // The column the lists are sorted by.
    int SortColumn = 1;

    void cbAnniScolasticiChange();
    int GetSelectedSchoolYearId() const;
    void LoadCandidateList();
    void lvColumnClick(QTreeWidget *list, int column);
    // Sorts a list by the sort column, ascending, without regard to case.
    void SortList(QTreeWidget *list);
    // The chosen candidates' ids, in the order of the right list.
    QList<int> SelectedIds() const;

private:
    QString FCandidatesSql;
};
