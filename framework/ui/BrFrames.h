#pragma once

#include "BrActions.h"
#include "BrDBGrid.h"
#include "BrIcons.h"
#include "BrQueryCollection.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QFormLayout;
class QLabel;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TBrDataSet;
class TBrDataSource;
class TBrQueryCollection;

// Grid and detail editing of one dataset: the caption bar, the tool bar with the actions of
// alFrame, the page control pcMain with the grid page tsGrid (grid grFrame) and the detail page
// tsDetail, the data source xdsMain. The frame refuses to leave the detail page while its dataset
// is being edited or inserted.
class TfrBrDBRW : public QFrame
{
    Q_OBJECT
public:
    explicit TfrBrDBRW(QWidget *parent = nullptr);
    ~TfrBrDBRW() override;

    QWidget *paCaption;
    QLabel *lbCaption;
    QLabel *lbRecords;
    QToolBar *tbFrame;
    QTabWidget *pcMain;
    QWidget *tsGrid;
    TBrDBGrid *grFrame;
    QWidget *tsDetail;
    TBrDataSource *xdsMain;
    TBrActionList *alFrame;
    TBrAction *xacFirst;
    TBrAction *xacPrior;
    TBrAction *xacNext;
    TBrAction *xacLast;
    TBrAction *xacInsert;
    TBrAction *xacEdit;
    TBrAction *xacDelete;
    TBrAction *xacPost;
    TBrAction *xacCancel;
    TBrAction *xacRefresh;
    TBrAction *xacTrash;
    TBrAction *xacDisable;
    // Images of the frame's own actions.
    TBrImageList ImageList;

    TBrDataSet *DataSet() const;
    // The frame's caption (the caption bar reads it with the row count).
    void SetFrameCaption(const QString &caption);
    QString FrameCaption() const { return m_caption; }
    void RefreshFrameCaption();
    // Tabs of the two pages shown or hidden (the pages stay).
    void SetTabsVisible(bool visible);
    void SetCaptionBarVisible(bool visible);
    void SetToolBarVisible(bool visible);
    // Locks and hides an action (its tool-bar button goes with it).
    void LockAndHide(TBrAction *action);
    void ShowGrid();
    void ShowDetail();
    // A labelled row on the detail page (a form layout built on first use); Tab goes through the
    // rows in the order they were added.
    QFormLayout *DetailLayout();
    void AddDetailRow(const QString &caption, QWidget *control);

    // Remembers the first input control of the detail page as the one to focus on edit/insert.
    virtual void InitLastFocusedVar();
    // Re-reads the dataset, keeping the current row.
    virtual void InternalRefrFrame();
    // Before the data source leaves browsing (edit or insert about to start): sends the state
    // notification to every registered data control.
    virtual void xdsMainBeforeStateChange();
    // Recomputes the enabled state of every action.
    void UpdateActions();

signals:
    void FrameStateChanged();

protected:
    virtual void DoInsert();
    virtual void DoEdit();
    virtual void DoDelete();
    virtual void DoPost();
    virtual void DoCancel();
    virtual void DoToggleLocked(bool trash);
    void FocusDetail();
    bool Editing() const;
    bool Browsing() const;
    bool hasLockedField() const;
    bool Confirm(int flag, const QString &text);
    void AttachDataSet();

    QString m_caption;
    QPointer<QWidget> m_lastFocused;
    QFormLayout *m_detailForm = nullptr;
    QPointer<QWidget> m_lastDetailRow;
    int m_currentPage = 0;
    QList<QMetaObject::Connection> m_dsLinks;
};

class TfrBrDBRWGrid : public TfrBrDBRW
{
    Q_OBJECT
public:
    explicit TfrBrDBRWGrid(QWidget *parent = nullptr);
};

// A grid whose rows carry a position: the up and down actions move the current row
// (MovePosition: 0 up, 1 down) and RebuildOrder numbers the rows 1, 2, 3... in the order shown.
// Positions are written by the order statement (an UPDATE of the order field by key, its
// parameters named after the order field and the key field), all in one transaction.
class TfrBrOrdGrid : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrBrOrdGrid(QWidget *parent = nullptr);

    TBrAction *xacUp;
    TBrAction *xacDown;

    // The order query: its command text and connection are used (the frame does not own it).
    void SetQueryOrder(TBrQueryCollection *query) { m_orderQuery = query; }
    // Convenience: an order statement on the global connection, owned by the frame.
    void SetQueryOrder(const QString &sql);
    TBrQueryCollection *QueryOrder() const { return m_orderQuery; }
    void SetKeyField(const QString &name) { m_keyField = name; }
    void SetOrderField(const QString &name) { m_orderField = name; }
    QString KeyField() const { return m_keyField; }
    QString OrderField() const { return m_orderField; }

    virtual void MovePosition(int direction);
    virtual void RebuildOrder();

protected:
    // Writes positions 1..n for the keys in this order where they differ; one transaction.
    void WritePositions(const QVariantList &keys);

private:
    // Writes position i + 1 for keys[i] in one transaction: every row, or only where it differs.
    void storePositions(const QVariantList &keys, bool onlyChanged);

    QPointer<TBrQueryCollection> m_orderQuery;
    QString m_keyField;
    QString m_orderField;
};

// A read-only grid: no editing actions, no detail page tab.
class TfrBrDBROGrid : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrBrDBROGrid(QWidget *parent = nullptr);
};

// Two lists side by side with the buttons that move items between them.
class TfrBrDoubleListView : public QFrame
{
    Q_OBJECT
public:
    explicit TfrBrDoubleListView(QWidget *parent = nullptr);

    QLabel *lbLeft;
    QLabel *lbRight;
    QTreeWidget *lvLeft;
    QTreeWidget *lvRight;
    QWidget *paButtons;

    void SetSourceTitle(const QString &title);
    void SetTargetTitle(const QString &title);
    // Column titles of both lists.
    void SetColumns(const QStringList &titles, const QList<int> &widths = {});
    // Adds an item to a list (columns' texts, the data carried).
    QTreeWidgetItem *AddItem(bool right, const QStringList &texts, const QVariant &data);

    virtual void MoveSelected(bool toRight);
    virtual void MoveAll(bool toRight);
    virtual int GetLeftListCount() const;
    virtual int GetRightListCount() const;
    virtual int GetLeftListSelected() const;
    virtual int GetRightListSelected() const;
    // The data of every item of a list, in list order.
    QVariantList ItemsData(bool right) const;

signals:
    void ListsChanged();

private:
    void updateButtons();
    QList<QWidget *> m_buttons;
};
