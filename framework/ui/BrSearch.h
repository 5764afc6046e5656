#pragma once

#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TBrDBGrid;
class TBrDataSource;
class TBrQueryCollection;
class TBrSQLConnection;

// A column of the search form: the select expression it comes from (the filter's operand), the
// result field, its caption and width, whether it is shown and whether the typed text is sought
// in it.
class TBrSearchField
{
public:
    QString Expression; // "ine.SINEDESC"
    QString FieldName;  // "SINEDESC"
    QString Caption;
    int Width = 0;
    bool Visible = false;
    bool Indexed = false;
};

// A select's column list: expression and result name of every column (top-level commas between
// SELECT and FROM). Exposed for tests.
struct TBrSelectColumn
{
    QString Expression;
    QString Name;
};
QList<TBrSelectColumn> BrSelectColumns(const QString &sql);

// The search form of the lookups: a statement with "##WHERE##", a search text, the rows found.
// The filter is built from the form's own indexed columns, "expr CONTAINING :BRSEARCHTEXT" joined
// with OR, and the typed text is bound as that parameter: no typed text reaches the SQL text.
// With no text (or no indexed column) the placeholder becomes "1=1".
class TfmBrSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBrSearch(QWidget *parent = nullptr);
    ~TfmBrSearch() override;

    void SetConnection(TBrSQLConnection *connection);
    // The statement; its columns become the form's columns (the first hidden: the key).
    void SetSQL(const QString &sql);
    QString SQL() const { return m_sql; }
    int FieldCount() const { return int(m_fields.size()); }
    TBrSearchField *GetFields(int index) const;
    TBrSearchField *FindField(const QString &fieldName) const;
    // The column whose value is the key the lookup picks (by result name).
    QString KeyFieldName;

    // The window that edits the looked-up table, created by class name from the search form's
    // button, and the callback that configures it before it is shown.
    QString EditFormClassName;
    std::function<void(QObject *sender, QWidget *form)> OnConfigureForm;

    void SetSearchText(const QString &text);
    QString SearchText() const;
    // Runs the statement with the filter of the search text.
    void Search();
    // The statement as run and its search-text parameter (for tests).
    QString LastStatement() const { return m_lastStatement; }
    TBrQueryCollection *DataSet() const { return m_dataSet; }
    int ResultCount() const;
    // The key of the current row (null when none).
    QVariant SelectedKey() const;
    QVariant SelectedValue(const QString &fieldName) const;
    // Applies captions, widths and visibility of the columns to the grid.
    void ApplyColumns();
    // Opens the edit form of EditFormClassName, then searches again.
    void OpenEditForm();

    QLineEdit *edSearch;
    TBrDBGrid *grSearch;
    QPushButton *buSearch;
    QPushButton *buEditForm;
    QPushButton *buOk;
    QPushButton *buCancel;
    QLabel *lbCount;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();

    QString m_sql;
    QString m_lastStatement;
    TBrSQLConnection *m_connection = nullptr;
    TBrQueryCollection *m_dataSet;
    TBrDataSource *m_source;
    std::vector<std::unique_ptr<TBrSearchField>> m_fields;
};

// Creates a window by class name (installed by the class registry of the catalogue).
using TBrFormCreator = std::function<QWidget *(const QString &className, QWidget *parent)>;
void BrSetFormCreator(TBrFormCreator creator);
QWidget *BrCreateFormByName(const QString &className, QWidget *parent);
