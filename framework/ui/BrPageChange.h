#pragma once

#include <QScopedValueRollback>

// Page changes made by the program. A frame refuses a page change of the user's while its data
// is being edited; the program opens this scope around a change of its own (the framework
// showing the page of a refused control, a guard putting the page back) and every guard lets
// what happens inside it pass. Scopes nest; one thread only (the GUI's).
class TBrProgramPageChange
{
public:
    TBrProgramPageChange();
    TBrProgramPageChange(const TBrProgramPageChange &) = delete;
    TBrProgramPageChange &operator=(const TBrProgramPageChange &) = delete;

private:
    QScopedValueRollback<bool> m_rollback;
};

// True inside a TBrProgramPageChange scope.
bool BrPageChangeByProgram();
