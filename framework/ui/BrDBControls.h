#pragma once

#include "BrDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVariant>

#include <functional>

class TBrDataSource;
class TBrDataSet;
class TBrField;

// The data-control interface: a control bound to a data source and a field. Typing into it puts
// the dataset into edit (when the source allows auto-edit); its validation event (sender, valid,
// message) is asked before every post of the dataset, and a refusal blocks the post and shows the
// message.
class TBrDBControl
{
public:
    using TValidateEvent = std::function<void(QObject *sender, bool &valid, QString &message)>;

    virtual ~TBrDBControl();

    void SetDataSource(TBrDataSource *source);
    TBrDataSource *DataSource() const { return m_source; }
    void SetDataField(const QString &field);
    QString DataField() const { return m_dataField; }
    // The bound field of the open dataset, or nullptr.
    TBrField *Field() const;
    TBrDataSet *DataSet() const;

    // A read-only control never accepts input.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }

    TValidateEvent OnValidate;
    // The control's own check (a date that is not complete...) then OnValidate; the message of a
    // refusal in *message.
    virtual bool Validate(QString *message);

    // The text the control shows (what validation rules read), brought up to date first.
    QString Text() const
    {
        RefreshIfStale();
        return ControlText();
    }
    virtual QWidget *Widget() = 0;
    // Reloads the control from the field (the record or the field changed).
    virtual void DataChange() = 0;

    // On: while the control's window is shown but the control is not (it lies on a page in the
    // back), changes of the record are not laid out; the control shows the field when it is
    // shown, and Text() and validation read it up to date. A long list then moves without
    // setting texts nobody sees. Off by default.
    void SetRefreshWhenShown(bool on);
    // Shows the field now if a change was left for the control's showing.
    void RefreshIfStale() const;
    // The data source's state changed (or is about to): enables and disables input.
    virtual void StateNotify();

protected:
    TBrDBControl() = default;
    // Called by the control when the user changed its value: enters edit mode (auto-edit) and
    // writes the value into the field. False when the dataset could not be put into edit.
    bool WriteValue(const QVariant &value);
    bool CanEdit() const;
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    virtual void ApplyEditable(bool editable) = 0;
    virtual QString ControlText() const = 0;
    // False for a control that must follow every record although not shown (it tells its form
    // of what it shows).
    virtual bool MayWaitForShow() const { return true; }
    void Bind();

private:
    void unbind();
    void followField();

    QPointer<TBrDataSource> m_source;
    QString m_dataField;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_writing = false;
    bool m_refreshWhenShown = false;
    mutable bool m_stale = false;
    QObject *m_showWatch = nullptr;
    QList<QMetaObject::Connection> m_links;
};

// The length in characters of a text field (0: unknown).
int BrFieldCharLength(const TBrField *field);

// The data controls registered with a data source, in registration order.
int GetBrDBControlCount(TBrDataSource *source);
TBrDBControl *GetBrDBControls(TBrDataSource *source, int index);
// Validates every shown control of a source; shows the first refusal and focuses its control.
bool BrValidateDBControls(TBrDataSource *source);
// Sets RefreshWhenShown on the controls of a source that lie within a widget.
void BrRefreshWhenShown(TBrDataSource *source, QWidget *within);

// Edit: upper case, maximum length (the field's size unless set).
class TBrDBEdit : public QLineEdit, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBEdit(QWidget *parent = nullptr);
    void SetUpperCase(bool upper) { m_upper = upper; }
    bool UpperCase() const { return m_upper; }
    void SetMaxLength(int length)
    {
        m_maxLength = length;
        DataChange();
    }

    QWidget *Widget() override { return this; }
    void DataChange() override;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override { return text(); }
    virtual QVariant ValueOfText(const QString &text) const;
    virtual QString TextOfField() const;

private:
    void edited(const QString &text);
    bool m_upper = false;
    int m_maxLength = 0;
};

// Whole numbers: an empty text is null; any other text must be a whole number.
class TBrDBIntEdit : public TBrDBEdit
{
    Q_OBJECT
public:
    explicit TBrDBIntEdit(QWidget *parent = nullptr);
    bool Validate(QString *message) override;

protected:
    QVariant ValueOfText(const QString &text) const override;
};

// A nullable date: dd/MM/yyyy with a four-digit year, F8 (or the button) opens a calendar, an
// empty text is null.
class TBrDBDateEdit : public TBrDBEdit
{
    Q_OBJECT
public:
    explicit TBrDBDateEdit(QWidget *parent = nullptr);
    QDate Date() const;
    void ShowCalendar();
    bool Validate(QString *message) override;

protected:
    QString ControlText() const override;
    void keyPressEvent(QKeyEvent *event) override;
    QVariant ValueOfText(const QString &text) const override;
    QString TextOfField() const override;
};

class TBrDBMemo : public QPlainTextEdit, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBMemo(QWidget *parent = nullptr);
    QWidget *Widget() override { return this; }
    void DataChange() override;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override { return toPlainText(); }
};

// Check box on a flag: the checked and unchecked values (1 and 0 unless set; boolean fields take
// true and false).
class TBrDBCheckBox : public QCheckBox, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBCheckBox(QWidget *parent = nullptr);
    explicit TBrDBCheckBox(const QString &caption, QWidget *parent = nullptr);
    QVariant ValueChecked = 1;
    QVariant ValueUnchecked = 0;
    QWidget *Widget() override { return this; }
    void DataChange() override;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override
    {
        return isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    void nextCheckState() override;
};

class TBrDBSpinEdit : public QSpinBox, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBSpinEdit(QWidget *parent = nullptr);
    QWidget *Widget() override { return this; }
    void DataChange() override;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override { return cleanText(); }
};

// Combo: items with the value written for each (the text itself when no value is given).
class TBrDBComboBox : public QComboBox, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBComboBox(QWidget *parent = nullptr);
    void AddItem(const QString &text, const QVariant &value = QVariant());
    QWidget *Widget() override { return this; }
    void DataChange() override;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override { return currentText(); }
};
