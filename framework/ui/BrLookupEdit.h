#pragma once

#include "BrDBControls.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;
class TBrQueryCollection;
class TBrSQLConnection;
class TfmBrSearch;

// A data control that picks a key from another table: the bound field (DataField) holds the
// key, the edit shows the ListField of the looked-up row. The list statement carries "##WHERE##";
// the search form (F3, the button, or Enter on a typed text) fills it with its filter. KeyValue()
// is -1 when no key is chosen.
class TBrDBLookupEdit : public QWidget, public TBrDBControl
{
    Q_OBJECT
public:
    explicit TBrDBLookupEdit(QWidget *parent = nullptr);
    ~TBrDBLookupEdit() override;

    // Column of the list statement holding the key ("CLSPST.iClsPstId") and the text shown.
    QString KeyField;
    QString ListField;
    // Column searched first by the search form (the list field when empty).
    QString ListSearchField;
    QVariant DefaultValue;
    void SetListSQL(const QString &sql)
    {
        m_listSql = sql;
        m_resolvedKey = QVariant();
    }
    QString ListSQL() const { return m_listSql; }
    void SetConnection(TBrSQLConnection *connection) { m_connection = connection; }

    int KeyValue() const;
    QVariant Key() const;
    // Puts a key into the field (auto-edit), shows its text and raises OnChangeFKValue.
    bool SetKeyValue(const QVariant &key);
    // The lookup's own dataset, on the row of the chosen key (inactive when none).
    TBrQueryCollection *LookupDataSet() const { return m_lookup; }
    QString DisplayText() const;

    // The search form is about to be shown (columns, edit-form class, configuration callback).
    std::function<void(QObject *sender, TfmBrSearch *form)> OnShowSearchForm;
    // The key changed by the user.
    std::function<void(QObject *sender)> OnChangeFKValue;

    // Opens the search form (with a starting text); true when a key was chosen.
    bool ShowSearchForm(const QString &text = QString());
    // The search form as it will be shown (columns and statement set); for tests and callers.
    TfmBrSearch *CreateSearchForm();

    QWidget *Widget() override { return this; }
    void DataChange() override;

    QLineEdit *edText;
    QToolButton *buSearch;

protected:
    void ApplyEditable(bool editable) override;
    QString ControlText() const override;
    // The shown key's description is resolved, and the form told, at every record.
    bool MayWaitForShow() const override { return false; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resolve(const QVariant &key);
    void typedTextDone();
    TBrSQLConnection *connection() const;

    QString m_listSql;
    TBrSQLConnection *m_connection = nullptr;
    TBrQueryCollection *m_lookup;
    QVariant m_resolvedKey;
    QString m_shownText;
    bool m_typed = false;
};
