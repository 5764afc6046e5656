#pragma once

#include "BrWizard.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPointer>

class QCheckBox;
class QGridLayout;
class QListWidget;
class TfrEmsDblLstAluSelect;

// "Sostituzione di un dato": one datum of many candidates replaced at once. The data that can be
// replaced come from the definition "EMSREPLACE" of the database's XML archive: per Field its
// Caption, Type ("enum", "date", "boolean", else free text), Name, ValuesQuery (enum values) and
// UpdateScript, run once per chosen candidate in a transaction of its own with OLDVALUE,
// NEWVALUE, ANY and SELECTEDID.
class TfmEmsDataReplace : public TfmBrWizard
{
    Q_OBJECT
public:
    explicit TfmEmsDataReplace(QWidget *parent = nullptr);

    QWidget *tsFieldList = nullptr;
    QListWidget *lbFieldList = nullptr;
    QWidget *tsAlunni = nullptr;
    TfrEmsDblLstAluSelect *frzrdDblLstAluSelect = nullptr;
    QWidget *tsValues = nullptr;
    QCheckBox *ckAnyValue = nullptr;

    // The value controls of the value page (rebuilt each time it is shown).
    QWidget *OldValueControl() const { return FOldValue; }
    QWidget *NewValueControl() const { return FNewValue; }
    // The datum chosen (a null element when none).
    QDomElement ChosenField() const { return FField; }

    // What the last replacement did: rows changed, and candidates whose transaction did not
    // start.
    int ReplacedCount() const { return FReplaced; }
    int SkippedCount() const { return FSkipped; }

    void FormCreate() override;
    void FormClose() override;
    void CheckButtons() override;
    void lbFieldListClick();
    void ckAnyValueClick();
    void FillFieldList();
    void BuildValuePage();
    // The value of a value control: an enum id (0 gives NULL), a date (empty gives NULL), "1" or
    // "0" for a check box, the text of an edit box.
    QVariant GetControlValue(QWidget *control) const;
    // The parameter type of the chosen datum: integer, date or text.
    QMetaType GetParamDataType() const;
    void ReplaceData();

protected:
    void buOkClick() override;
    void PageChanged(int index) override;

private:
    QString fieldType() const;
    QDomDocument FXml;
    QDomElement FFields;
    QDomElement FField;
    QList<QDomElement> FFieldLines; // the Field of each line of lbFieldList
    QGridLayout *FValuesLayout = nullptr;
    QList<QPointer<QWidget>> FBuilt;
    QPointer<QWidget> FOldValue;
    QPointer<QWidget> FNewValue;
    int FReplaced = 0;
    int FSkipped = 0;
};
