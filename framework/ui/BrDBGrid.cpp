/*
 * Shows a dataset as a table. The model turns the dataset's row signals into Qt model signals and
 * holds its own row count and list of shown field names; the grid answers those signals by setting
 * column widths and moving to the dataset's current row. The other way round, a move by the user
 * in the view moves the dataset's cursor, and m_syncing marks the moves the grid makes itself so
 * that they do not travel back. Widths and row changes that arrive while the grid lies hidden are
 * noted in pending flags and made up when it is shown. Sorting by a header click rewrites the
 * ORDER BY of a query or sets the index fields of a memory dataset.
 */
#include "BrDBGrid.h"

#include <algorithm>

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"
#include "BrQueryCollection.h"
#include "BrSqlText.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>

// The list owns the column. Each one is allocated on its own, so the returned pointer stays good
// when more columns are added.
TBrGridColumn *TBrGridColumns::Add(const QString &fieldName, const QString &title, int width)
{
    auto c = std::make_unique<TBrGridColumn>();
    c->FieldName = fieldName;
    c->Title = title;
    c->Width = width;
    m_items.push_back(std::move(c));
    return m_items.back().get();
}

// Field names compare without regard to case; with duplicates the first column added wins.
TBrGridColumn *TBrGridColumns::Find(const QString &fieldName) const
{
    for (const auto &c : m_items) {
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

TBrDataSetModel::TBrDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void TBrDataSetModel::SetDataSet(TBrDataSet *dataSet)
{
    // The same dataset again causes no reset; a changed column list has to be announced through
    // ColumnsChanged.
    if (m_ds == dataSet)
        return;
    // Without this the former dataset would go on inserting and removing rows in a model that no
    // longer shows it.
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_ds = dataSet;
    if (m_ds) {
        // Opening and closing emit RowsReset too: one reset each.
        m_links << connect(m_ds, &TBrDataSet::RowsReset, this, [this] { reset(); });
        m_links << connect(m_ds, &TBrDataSet::RowsAppended, this, [this](int, int) {
            // The signal's arguments are ignored: the new rows are those between the known count
            // and the dataset's count. With 50 known and 80 present, rows 50 to 79 are inserted.
            // If a reset has already counted them, nothing is left to do.
            const int n = m_ds->RecordCount();
            if (n <= m_count)
                return;
            beginInsertRows(QModelIndex(), m_count, n - 1);
            m_count = n;
            endInsertRows();
        });
        m_links << connect(m_ds, &TBrDataSet::RowInserted, this, [this](int row) {
            // Qt accepts an insertion only between 0 and the row count, so a position past the
            // known rows becomes an append.
            row = qBound(0, row, m_count);
            beginInsertRows(QModelIndex(), row, row);
            ++m_count;
            endInsertRows();
        });
        m_links << connect(m_ds, &TBrDataSet::RowRemoved, this, [this](int row) {
            // A removed row the model does not know means the two counts have parted; a full reset
            // brings them together again.
            if (row < 0 || row >= m_count)
                return reset();
            beginRemoveRows(QModelIndex(), row, row);
            --m_count;
            endRemoveRows();
        });
        m_links << connect(m_ds, &TBrDataSet::RowChanged, this, [this](int row) {
            if (row >= 0 && row < m_count && !m_shown.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_shown.size()) - 1));
        });
    }
    reset();
}

void TBrDataSetModel::ColumnsChanged()
{
    reset();
}

// Defined columns decide alone, even when all of them are hidden; the visible fields of the open
// dataset serve only when no column is defined. Names are kept instead of pointers, so the list
// can be built from defined columns before the dataset is open.
void TBrDataSetModel::rebuildColumns()
{
    m_shown.clear();
    if (m_columns.Count() > 0) {
        for (int i = 0; i < m_columns.Count(); ++i) {
            if (m_columns.Items(i)->Visible)
                m_shown << m_columns.Items(i)->FieldName;
        }
        return;
    }
    if (!m_ds || !m_ds->Active())
        return;
    for (int i = 0; i < m_ds->FieldCount(); ++i) {
        if (m_ds->Fields(i)->Visible)
            m_shown << m_ds->Fields(i)->FieldName;
    }
}

// The columns and the count must change between begin and end, since views read both again when
// the reset ends.
void TBrDataSetModel::reset()
{
    beginResetModel();
    rebuildColumns();
    m_count = m_ds && m_ds->Active() ? m_ds->RecordCount() : 0;
    endResetModel();
}

// The field is looked up by name at each call, so no field pointer is kept across a closing and
// reopening of the dataset.
TBrField *TBrDataSetModel::FieldOf(int column) const
{
    if (!m_ds || !m_ds->Active() || column < 0 || column >= m_shown.size())
        return nullptr;
    return m_ds->FindField(m_shown.at(column));
}

int TBrDataSetModel::ColumnOfField(const QString &fieldName) const
{
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TBrDataSetModel::ColumnFieldName(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown.at(column) : QString();
}

// The width set on the column comes first, then the field's display width; 0 means neither is set,
// and the grid then takes 120.
int TBrDataSetModel::ColumnWidth(int column) const
{
    if (const TBrGridColumn *c = m_columns.Find(ColumnFieldName(column)); c && c->Width > 0)
        return c->Width;
    if (const TBrField *f = FieldOf(column); f && f->DisplayWidth > 0)
        return f->DisplayWidth;
    return 0;
}

bool TBrDataSetModel::ColumnBold(int column) const
{
    const TBrGridColumn *c = m_columns.Find(ColumnFieldName(column));
    return c && c->TitleBold;
}

// Without a field the value is shown by its plain text conversion; null gives an empty text
// whatever the type.
QString TBrDataSetModel::DisplayText(const QVariant &value, const TBrField *field)
{
    if (BrVariant::IsNull(value))
        return QString();
    switch (field ? field->DataType : ftUnknown) {
    case ftDate:
        return BrVariant::ToDate(value).toString(QStringLiteral("dd/MM/yyyy"));
    case ftDateTime: {
        const QDateTime dt = BrVariant::ToDateTime(value);
        // Midnight counts as a date without a time: 5 March 2024 00:00 shows as 05/03/2024, while
        // 14:30 on that day shows as 05/03/2024 14:30.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    case ftTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    case ftFloat:
    case ftBCD:
        // Always two decimals in Italian notation: 12345.5 shows as 12.345,50.
        return QLocale(QLocale::Italian).toString(BrVariant::ToFloat(value), 'f', 2);
    case ftBoolean:
        return BrVariant::ToBool(value) ? QStringLiteral("Sì") : QStringLiteral("No");
    case ftBlob:
        return QStringLiteral("(dati)");
    case ftMemo: {
        QString s = BrVariant::ToString(value);
        // A memo has to fit one line: "a\r\nb" becomes "a b". The limit of 200 characters holds
        // for the tooltip too, which uses the same text.
        s.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        return s.left(200);
    }
    default:
        return BrVariant::ToString(value);
    }
}

void TBrDataSetModel::SetCheckable(bool checkable)
{
    m_checkable = checkable;
    reset();
}

// Identifies a row for the check marks. With a key field the mark belongs to the record and
// follows it when the rows are reordered; without one the key is the row number, so the mark
// belongs to the position.
QVariant TBrDataSetModel::RowKey(int row) const
{
    if (!m_ds || !m_ds->Active() || row < 0 || row >= m_ds->RecordCount())
        return {};
    const TBrField *key = m_ds->KeyField();
    return key ? m_ds->RowValue(row, key->Index()) : QVariant(row);
}

bool TBrDataSetModel::Checked(int row) const
{
    return m_checked.contains(BrVariant::ToString(RowKey(row)));
}

void TBrDataSetModel::SetChecked(int row, bool checked)
{
    const QString k = BrVariant::ToString(RowKey(row));
    if (checked)
        m_checked.insert(k);
    else
        m_checked.remove(k);
    // Only the check box in column 0 changes, so the other cells need not be read again.
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void TBrDataSetModel::SetAllChecked(bool checked)
{
    // Rows not fetched yet must be marked too. This comes before the reset begins, because rows
    // arriving from the fetch start an insertion of their own, which must not lie inside a reset.
    if (m_ds && m_ds->Active())
        m_ds->FetchAll();
    beginResetModel();
    m_checked.clear();
    if (checked && m_ds && m_ds->Active()) {
        for (int r = 0; r < m_ds->RecordCount(); ++r)
            m_checked.insert(BrVariant::ToString(RowKey(r)));
    }
    m_count = m_ds && m_ds->Active() ? m_ds->RecordCount() : 0;
    endResetModel();
}

// Fetches everything first, as SetAllChecked does. With rows 1, 2, 3 and only 2 marked, the result
// is 1 and 3. The new set is built from the present rows, so marks of keys no longer in the
// dataset drop out.
void TBrDataSetModel::InvertChecks()
{
    if (!m_ds || !m_ds->Active())
        return;
    m_ds->FetchAll();
    beginResetModel();
    QSet<QString> next;
    for (int r = 0; r < m_ds->RecordCount(); ++r) {
        const QString k = BrVariant::ToString(RowKey(r));
        if (!m_checked.contains(k))
            next.insert(k);
    }
    m_checked = next;
    m_count = m_ds->RecordCount();
    endResetModel();
}

Qt::ItemFlags TBrDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The check mark is the only thing written through the model; field values are not edited in the
// cells. Any state other than Qt::Checked removes the mark.
bool TBrDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_checkable || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

// Returns the count announced to the views, not the dataset's live one: Qt needs the number to
// change only between a begin and an end call.
int TBrDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int TBrDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant TBrDataSetModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the dataset's live count, which may already be smaller than the
    // count the model has announced.
    if (!index.isValid() || !m_ds || !m_ds->Active() || index.row() >= m_ds->RecordCount())
        return {};
    const TBrField *f = FieldOf(index.column());
    if (!f)
        return {};
    if (role == Qt::CheckStateRole)
        return m_checkable && index.column() == 0
                   ? QVariant(Checked(index.row()) ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    if (role == Qt::ForegroundRole) {
        // Disabled rows (ILOCKED set) are shown grey.
        const TBrField *locked = m_ds->FindField(QStringLiteral("ILOCKED"));
        if (locked && BrVariant::ToInt(m_ds->RowValue(index.row(), locked->Index())) != 0)
            return QColor(Qt::gray);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // The row being edited shows the values typed so far, which are not yet in the stored row;
        // all other rows show what is stored.
        const bool editingRow = (m_ds->State() == dsEdit || m_ds->State() == dsInsert) &&
                                index.row() == m_ds->CurrentRow();
        const QVariant v =
            editingRow ? m_ds->CurrentValue(f->Index()) : m_ds->RowValue(index.row(), f->Index());
        const QString text = DisplayText(v, f);
        // A tooltip appears only from 31 characters on, where the text is likely to be cut in its
        // cell.
        if (role == Qt::ToolTipRole)
            return text.size() > 30 ? text : QVariant();
        return text;
    }
    case Qt::TextAlignmentRole: {
        // An alignment set on the column overrides the one by type, which puts numbers right and
        // everything else left.
        const TBrGridColumn *c = m_columns.Find(f->FieldName);
        if (c && c->Alignment)
            return int(c->Alignment | Qt::AlignVCenter);
        switch (f->DataType) {
        case ftInteger:
        case ftSmallint:
        case ftLargeint:
        case ftFloat:
        case ftBCD:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    default:
        return {};
    }
}

QVariant TBrDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row header carries only the marker of the dataset's current row, which differs for edit,
    // insert and browse; other rows get an empty text, so no row numbers appear.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && m_ds && m_ds->Active() && section == m_ds->CurrentRow()) {
            switch (m_ds->State()) {
            case dsEdit:
                return QStringLiteral("✎");
            case dsInsert:
                return QStringLiteral("*");
            default:
                return QStringLiteral("▸");
            }
        }
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (section < 0 || section >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole) {
        // The column's own title comes first, then the field's caption. The bare field name is
        // left for when no field is found, as with a closed dataset.
        if (const TBrGridColumn *c = m_columns.Find(m_shown.at(section)); c && !c->Title.isEmpty())
            return c->Title;
        if (const TBrField *f = FieldOf(section))
            return f->Caption();
        return m_shown.at(section);
    }
    if (role == Qt::FontRole && ColumnBold(section)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

// Views ask this when they near the last row, so a long result arrives in packets as the user
// scrolls.
bool TBrDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->Active() && !m_ds->AllFetched();
}

void TBrDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // No rows are inserted here: the model's count grows through the RowsAppended handler.
    BrGuard([this] { m_ds->FetchMore(); });
}

// ---------------------------------------------------------------------------------------------

TBrColsIndexItem *TBrColsIndex::Add(const QString &ascFields, const QString &descFields,
                                    bool enabled)
{
    // SortByColumn asks for the item with the clicked column's number, so items have to be added
    // in the order of the grid's columns.
    auto item = std::make_unique<TBrColsIndexItem>();
    item->AscFields = ascFields;
    item->DescFields = descFields;
    item->Enabled = enabled;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

namespace {
// Position of the ORDER BY that ends a statement (outside brackets, quotes, comments), or -1.
int trailingOrderBy(const QString &sql)
{
    // The pattern is anchored because it is tried on the text starting at the scanner's word; the
    // closing \b keeps a longer word that begins with BY from matching.
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    int found = -1;
    TBrSqlScanner s(sql);
    while (s.Next()) {
        // An ORDER BY in a subquery or a window's OVER (...) lies at a depth above 0 and is passed
        // over.
        if (!s.IsCode() || s.Depth() != 0 || !s.AtWordStart())
            continue;
        const QChar c = s.Char();
        if ((c == QLatin1Char('o') || c == QLatin1Char('O')) &&
            orderBy.match(QStringView(sql).mid(s.Start())).hasMatch())
            found = s.Start();
        else if (found >= 0 && s.AtWord(u"UNION"))
            found = -1; // that ORDER BY belonged to a part of the union, not the whole
    }
    return found;
}
} // namespace

// Everything from the final ORDER BY to the end gives way to the new clause: "SELECT * FROM T
// ORDER BY A;" with "ORDER BY 2 DESC" becomes "SELECT * FROM T", a line break, "ORDER BY 2 DESC".
// A statement without one just gets the clause added.
QString BrReplaceOrderBy(const QString &sql, const QString &orderBy)
{
    QString base = sql;
    const int at = trailingOrderBy(sql);
    if (at >= 0)
        base = sql.left(at);
    // A semicolon left in place would end the statement before the added clause.
    while (!base.isEmpty() && (base.back().isSpace() || base.back() == QLatin1Char(';')))
        base.chop(1);
    // The line break keeps the clause out of a "--" comment that may end the statement.
    return base + QLatin1Char('\n') + orderBy;
}

// ---------------------------------------------------------------------------------------------

TBrDBGrid::TBrDBGrid(QWidget *parent) : QTableView(parent), m_model(new TBrDataSetModel(this))
{
    // A row inserted or removed above the current one shifts the view's current index: that is
    // no move of the user's, so the dataset stays where it is and the view follows it. Bound before
    // the view's own handlers, which move the current index.
    auto structureBegins = [this] { m_syncing = true; };
    // The flag must be cleared first, since followDataSet does nothing while it is set.
    auto structureEnds = [this] {
        m_syncing = false;
        followDataSet();
    };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, structureBegins);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, structureEnds);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, structureBegins);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, structureEnds);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setFixedWidth(18);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Connected after setModel, so the view has already dealt with the reset when the widths and
    // the row are set.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataSet();
    });
    // The first rows of a packet decide how wide the descriptions need to be.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) {
                if (first == 0)
                    spreadWidths();
            });
    // The grid's own setColumnWidth calls raise this signal too; m_spreading tells them apart from
    // a drag.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // A drag of a column border is the user's choice of widths.
        if (!m_spreading && (QApplication::mouseButtons() & Qt::LeftButton))
            m_userSized = true;
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A second click on the sorted column turns the direction; another column starts
        // ascending.
        const bool desc = section == m_sortColumn ? !m_sortDesc : false;
        BrGuard([&] { SortByColumn(section, desc); });
    });
}

void TBrDBGrid::SetDataSource(TBrDataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Runs now and again whenever the source changes its dataset, so the links to the former
    // dataset are cut first.
    auto attach = [this] {
        disconnect(m_dsLink);
        disconnect(m_stateLink);
        TBrDataSet *ds = DataSet();
        m_model->SetDataSet(ds);
        if (ds) {
            m_dsLink =
                connect(ds, &TBrDataSet::CurrentRowChanged, this, [this](int) { followDataSet(); });
            m_stateLink = connect(ds, &TBrDataSet::StateChanged, this, [this] {
                m_model->headerDataChanged(Qt::Vertical, 0, qMax(0, m_model->rowCount() - 1));
            });
        }
        // Needed although a model reset follows the row too: SetDataSet makes no reset when the
        // dataset is the same.
        followDataSet();
    };
    if (m_source)
        connect(m_source, &TBrDataSource::DataSetChanged, this, attach);
    attach();
}

TBrDataSet *TBrDBGrid::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void TBrDBGrid::ColumnsChanged()
{
    m_model->ColumnsChanged();
}

// Puts the columns at their base widths and forgets any the user dragged, so each model reset
// starts afresh. m_spreading has to be off again before spreadWidths, which otherwise returns at
// once.
void TBrDBGrid::applyWidths()
{
    if (waitsForShow()) {
        m_widthsPending = true;
        return;
    }
    m_widthsPending = false;
    m_spreading = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int w = m_model->ColumnWidth(c);
        setColumnWidth(c, w > 0 ? w : 120);
    }
    m_spreading = false;
    m_userSized = false;
    spreadWidths();
}

void TBrDBGrid::spreadWidths()
{
    // The spare width goes first to the columns whose texts are cut (a description), each up
    // to what its rows need, then to the last column. Widths the user set are left alone.
    if (m_userSized || m_spreading)
        return;
    // Until the grid is visible its viewport has no final width to share out; showEvent does the
    // work then.
    if (!isVisible()) {
        m_spreadPending = true;
        return;
    }
    m_spreadPending = false;
    const int columns = m_model->columnCount();
    QList<int> base(columns, 0), need(columns, 0);
    int used = 0, wanted = 0, last = -1;
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c))
            continue;
        last = c;
        const int w = m_model->ColumnWidth(c);
        base[c] = w > 0 ? w : 120;
        used += base[c];
        // A column without measured rows reports -1, which becomes a need of 0 here.
        need[c] = std::max(0, columnNeed(c) - base[c]);
        wanted += need[c];
    }
    const int spare = viewport()->width() - used;
    m_spreading = true;
    for (int c = 0; c < columns; ++c) {
        // The last section stretches by itself and takes whatever the others leave.
        if (isColumnHidden(c) || c == last)
            continue;
        int extra = 0;
        // When the spare width does not cover all needs, each column gets its share: needs of 150
        // and 50 with 100 spare give 75 and 25. The last column's need counts in the total, so its
        // share stays free for it. The 64-bit product avoids an overflow before the division.
        if (spare > 0 && wanted > 0)
            extra = wanted <= spare ? need[c] : int(qint64(need[c]) * spare / wanted);
        setColumnWidth(c, base[c] + extra);
    }
    m_spreading = false;
}

int TBrDBGrid::columnNeed(int column) const
{
    // What the rows on screen need: from the first row shown, as many as fit the viewport. Qt's
    // own measure takes every row of the dataset until the grid is shown and laid out (thousands
    // in a selection list, at every resize).
    const int fit = viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) + 1;
    // rowAt gives -1 when no row lies at the top edge, as in an empty grid.
    const int first = qMax(0, rowAt(0));
    // With a viewport 200 high and rows of 20, fit is 11; from first row 40, rows 40 to 50 are
    // measured.
    const int last = qMin(m_model->rowCount(), first + fit);
    int hint = -1;
    for (int r = first; r < last; ++r)
        if (!isRowHidden(r))
            hint = qMax(hint, sizeHintForIndex(m_model->index(r, column)).width());
    // One pixel more for the grid line, which takes its place inside the column.
    return hint < 0 ? hint : hint + (showGrid() ? 1 : 0);
}

void TBrDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    spreadWidths();
}

void TBrDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // applyWidths ends by spreading the spare width, so a pending spread needs no call of its own.
    if (m_widthsPending)
        applyWidths();
    else if (m_spreadPending)
        spreadWidths();
    if (m_followPending)
        followDataSet();
}

bool TBrDBGrid::waitsForShow() const
{
    // On a page in the back of a shown window: the widths and the current row are set when the
    // grid is shown (a reset header lays itself out again at the first question).
    return !isVisible() && window()->isVisible();
}

// Moves the view to the dataset's current row, never the reverse. It can be called at any time:
// while the grid is syncing or the dataset is closed it does nothing.
void TBrDBGrid::followDataSet()
{
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active() || m_syncing)
        return;
    if (waitsForShow()) {
        m_followPending = true;
        return;
    }
    m_followPending = false;
    const int row = ds->CurrentRow();
    const int old = currentIndex().row();
    // A current row the model does not hold leaves nothing selected.
    if (row < 0 || row >= m_model->rowCount()) {
        m_syncing = true;
        selectionModel()->clearSelection();
        m_syncing = false;
        return;
    }
    // The right row may be current yet unselected, for instance after the selection was cleared
    // above, so both are checked.
    if (row != old || !selectionModel()->isRowSelected(row, QModelIndex())) {
        m_syncing = true;
        // The current column is kept, so following the dataset does not throw the user back to the
        // first one.
        const int col = qMax(0, currentIndex().column());
        setCurrentIndex(m_model->index(row, col));
        selectRow(row);
        m_syncing = false;
    }
    // The row marker moved: the row header is painted again. (A header data change would lay
    // out every row of the view again at the next paint.)
    verticalHeader()->viewport()->update();
}

// Carries a move by the user to the dataset. A move within the same row changes nothing there.
// When the dataset stays on another row, the way back is queued, because the view is still in the
// middle of this change.
void TBrDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active() || current.row() == ds->CurrentRow())
        return;
    BrGuard([&] {
        // A pending edit is settled before its record is left; if that throws, SetRecNo is not
        // reached and the dataset does not move.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->CheckBrowseMode();
        // Record numbers start at 1, view rows at 0: row 4 is record 5.
        ds->SetRecNo(current.row() + 1);
    });
    // Refused (BeforeScroll, a failed post): the selection goes back to the dataset's row.
    if (ds->CurrentRow() != current.row())
        QMetaObject::invokeMethod(
            this, [this] { followDataSet(); }, Qt::QueuedConnection);
}

void TBrDBGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        emit RowActivated();
        return;
    }
    // Space turns the mark of the current row whichever column is current, although the box is
    // drawn in column 0.
    if (event->key() == Qt::Key_Space && m_model->Checkable() && currentIndex().isValid()) {
        const int row = currentIndex().row();
        m_model->SetChecked(row, !m_model->Checked(row));
        return;
    }
    QTableView::keyPressEvent(event);
}

void TBrDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A double click on the empty area below the rows activates nothing.
    if (indexAt(event->position().toPoint()).isValid())
        emit RowActivated();
}

// Returns false, with the order unchanged, when the column has no enabled item or fields, the
// query is closed or the dataset is of another kind. An unknown field name throws.
bool TBrDBGrid::SortByColumn(int column, bool descending)
{
    const TBrColsIndexItem *item = m_colsIndex.Items(column);
    TBrDataSet *ds = DataSet();
    if (!item || !item->Enabled || !ds)
        return false;
    const QString fields =
        descending && !item->DescFields.isEmpty() ? item->DescFields : item->AscFields;
    if (fields.isEmpty())
        return false;
    if (auto *qc = qobject_cast<TBrQueryCollection *>(ds)) {
        if (!qc->Active())
            return false;
        QStringList parts;
        for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Fields are named by their place in the result, counted from 1, so an alias or a name
            // found in two tables needs no care. Fields at index 0 and 3, descending, give "ORDER
            // BY 1 DESC, 4 DESC".
            const TBrField *f = qc->FindField(name.trimmed());
            if (!f)
                throw EBrInternalError(
                    QStringLiteral("Campo di ordinamento %1 inesistente").arg(name.trimmed()));
            parts << QString::number(f->Index() + 1) +
                         (descending ? QStringLiteral(" DESC") : QString());
        }
        // A command text other than the one the last sort set is a new statement and becomes the
        // base. Otherwise the base stays, and repeated sorts start from the statement as it was
        // before the first.
        if (qc->CommandText() != m_sortedSql)
            m_sortBaseSql = qc->CommandText();
        m_sortedSql = BrReplaceOrderBy(m_sortBaseSql, QStringLiteral("ORDER BY ") +
                                                          parts.join(QStringLiteral(", ")));
        // A pending edit has to be settled while its rows are still there, before the refresh
        // fetches them anew.
        qc->CheckBrowseMode();
        qc->SetCommandText(m_sortedSql);
        qc->Refresh();
    } else if (auto *mem = qobject_cast<TBrMemDataSet *>(ds)) {
        mem->SetIndexFieldNames(fields);
    } else {
        return false;
    }
    // Recorded only once the sort has gone through, so a failed one leaves the arrow and the next
    // click's direction as they were.
    m_sortColumn = column;
    m_sortDesc = descending;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column,
                                         descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}
