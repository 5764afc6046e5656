#pragma once

#include "BrFrames.h"

#include <QString>
#include <QVector>

#include <climits>

class TBrQueryCollection;

// Column types of the simple-table editor.
enum TBrSimpleTabDataType { sttText, sttNumber, sttDate, sttBoolean };

struct TBrSimpleTabProp
{
    QString Field;
    QString Caption;
    TBrSimpleTabDataType Type = sttText;
    int Size = INT_MAX; // text: maximum length (INT_MAX: unlimited); number: editor width
};

class TBrSimpleTabProps
{
public:
    void Add(const QString &field, const QString &caption, TBrSimpleTabDataType type, int size)
    {
        m_items.append({field, caption, type, size});
    }
    int Count() const { return int(m_items.size()); }
    const TBrSimpleTabProp &Items(int i) const { return m_items.at(i); }
    void Clear() { m_items.clear(); }

private:
    QVector<TBrSimpleTabProp> m_items;
};

// A frame that edits one small table: the statement selects the key first, then the columns;
// the column items say which are edited, with caption, type and size. The frame writes the
// table's rows itself (statements derived from the select and the key).
class TfrBrSimpleTabEdit : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrBrSimpleTabEdit(QWidget *parent = nullptr);
    ~TfrBrSimpleTabEdit() override;

    void SetCommandText(const QString &sql);
    QString CommandText() const { return m_commandText; }
    TBrSimpleTabProps &Props() { return m_props; }
    void SetCaption(const QString &caption) { SetFrameCaption(caption); }
    QString Caption() const { return FrameCaption(); }
    // Builds the grid and the detail page from the column items and opens the table.
    virtual void Execute();
    TBrQueryCollection *DataSet() const { return m_dataSet; }
    bool Executed() const { return m_executed; }
    // The detail control of a column item (after Execute).
    QWidget *Editor(int index) const { return m_editors.value(index); }

protected:
    QString m_commandText;
    TBrSimpleTabProps m_props;
    TBrQueryCollection *m_dataSet;
    bool m_executed = false;
    QList<QWidget *> m_editors;
};
