#pragma once

#include "BrForms.h"

#include <QDate>

class QFormLayout;
class TBrParamItem;
class TBrParamManager;

// The parameter dialog of a parameter manager: one editor per parameter by its type (school
// year and seat as combos, a combo filled by FillListParam, check box, date, number, text). The
// manager's ReadParam / WriteParam / FillListParam events come first; a handler that clears the
// default-processing flag did the work itself.
class TfmBrParamDialog : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmBrParamDialog(TBrParamManager &manager, QWidget *parent = nullptr);

    QWidget *Editor(const QString &key) const;
    // Writes the editors into the store (on OK).
    void Save();
    // The school year proposed when none is set: the one that began in September of this
    // calendar year, or of the previous one before September.
    static int DefaultSchoolYear(const QDate &today = QDate::currentDate());

protected:
    void buOkClick() override;

private:
    void load();
    TBrParamManager &m_manager;
    QFormLayout *m_form;
    QList<QPair<TBrParamItem *, QWidget *>> m_editors;
};

// Installs the dialog as the runner of every parameter manager's Execute.
void BrInstallParamDialog();
