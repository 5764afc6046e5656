#include "BrDataSet.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSqlParams.h"

namespace BrVariant {

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

int ToInt(const QVariant &v)
{
    if (IsNull(v))
        return 0;
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : 0;
    }
    if (v.typeId() == QMetaType::Double)
        return int(v.toDouble());
    const int i = v.toInt(&ok);
    return ok ? i : 0;
}

qint64 ToLargeInt(const QVariant &v)
{
    if (IsNull(v))
        return 0;
    bool ok = false;
    const qint64 i = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok)
                                                      : v.toLongLong(&ok);
    return ok ? i : 0;
}

double ToFloat(const QVariant &v)
{
    if (IsNull(v))
        return 0.0;
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = s.toDouble(&ok);
        return ok ? d : 0.0;
    }
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString ToString(const QVariant &v)
{
    if (IsNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QDate ToDate(const QVariant &v)
{
    if (IsNull(v))
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, Qt::ISODate);
        return d;
    }
    return v.toDate();
}

QDateTime ToDateTime(const QVariant &v)
{
    if (IsNull(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        QDateTime d = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!d.isValid())
            d = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm"));
        if (!d.isValid()) {
            const QDate date = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (date.isValid())
                d = QDateTime(date, QTime(0, 0));
        }
        if (!d.isValid())
            d = QDateTime::fromString(s, Qt::ISODate);
        return d;
    }
    return v.toDateTime();
}

bool ToBool(const QVariant &v)
{
    if (IsNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("1") || s == QLatin1String("TRUE") || s == QLatin1String("T") ||
               s == QLatin1String("S") || s == QLatin1String("Y");
    }
    return v.toInt() != 0 || v.toBool();
}

QVariant Coerce(const QVariant &v, TBrFieldType type)
{
    if (IsNull(v))
        return QVariant();
    switch (type) {
    case ftInteger:
    case ftSmallint:
        if (v.typeId() == QMetaType::Int)
            return v;
        return ToInt(v);
    case ftLargeint:
        return ToLargeInt(v);
    case ftFloat:
    case ftBCD:
        return ToFloat(v);
    case ftString:
    case ftMemo:
        return v.typeId() == QMetaType::QString ? v : QVariant(ToString(v));
    case ftDate: {
        const QDate d = ToDate(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftDateTime: {
        const QDateTime d = ToDateTime(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftBoolean:
        return ToBool(v);
    default:
        return v;
    }
}

} // namespace BrVariant

// ---- TBrField

QVariant TBrField::Value() const
{
    return m_ds ? m_ds->CurrentValue(m_index) : QVariant();
}

QVariant TBrField::OldValue() const
{
    if (!m_ds || m_ds->CurrentRow() < 0)
        return QVariant();
    if (m_ds->State() == dsInsert)
        return QVariant();
    return m_ds->RowValue(m_ds->CurrentRow(), m_index);
}

void TBrField::SetValue(const QVariant &value)
{
    if (m_ds)
        m_ds->SetCurrentValue(m_index, value);
}

// ---- TBrParams

TBrParam *TBrParams::FindParam(const QString &name) const
{
    for (const auto &p : m_items) {
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TBrParam *TBrParams::ParamByName(const QString &name) const
{
    TBrParam *p = FindParam(name);
    if (!p)
        throw EBrError(QStringLiteral("Parametro %1 non trovato").arg(name));
    return p;
}

TBrParam *TBrParams::CreateParam(const QString &name, TBrFieldType type)
{
    auto p = std::make_unique<TBrParam>();
    p->Name = name;
    p->DataType = type;
    m_items.push_back(std::move(p));
    return m_items.back().get();
}

void TBrParams::ParseSQL(const QString &sql, bool keepValues)
{
    std::vector<std::unique_ptr<TBrParam>> old;
    old.swap(m_items);
    const TBrParsedSql parsed = BrParseSql(sql);
    for (const QString &name : parsed.Names) {
        if (name.compare(QLatin1String("BRGENID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("BRCURRID"), Qt::CaseInsensitive) == 0)
            continue;
        TBrParam *p = CreateParam(name);
        if (!keepValues)
            continue;
        for (const auto &o : old) {
            if (o->Name.compare(name, Qt::CaseInsensitive) == 0) {
                *p = *o;
                p->Name = name;
                break;
            }
        }
    }
}

void TBrParams::Assign(const TBrParams &other)
{
    m_items.clear();
    for (const auto &p : other.m_items)
        m_items.push_back(std::make_unique<TBrParam>(*p));
}

QStringList TBrParams::Names() const
{
    QStringList out;
    for (const auto &p : m_items)
        out << p->Name;
    return out;
}

// ---- TBrDataSet

TBrDataSet::TBrDataSet(QObject *parent) : QObject(parent) {}

TBrDataSet::~TBrDataSet() = default;

void TBrDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        throw EBrError(QStringLiteral("%1: il dataset non è aperto.").arg(Name));
}

TBrField *TBrDataSet::AddField(const QString &name, TBrFieldType type, int size)
{
    auto f = std::make_unique<TBrField>();
    f->FieldName = name;
    f->DataType = type;
    f->Size = size;
    f->m_ds = this;
    f->m_index = int(m_fields.size());
    const QString key = upperOf(name);
    if (!m_fieldIndex.contains(key))
        m_fieldIndex.insert(key, f->m_index);
    m_fields.push_back(std::move(f));
    return m_fields.back().get();
}

void TBrDataSet::ClearFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
}

TBrField *TBrDataSet::FindField(const QString &name) const
{
    auto it = m_fieldIndex.constFind(upperOf(name));
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields.at(size_t(*it)).get();
}

QString TBrDataSet::upperOf(const QString &name) const
{
    // Controls ask for their field by name at every change of record, and a statement opened
    // again names the same fields: each spelling is folded to upper case once.
    auto it = m_upper.constFind(name);
    if (it == m_upper.constEnd())
        it = m_upper.insert(name, name.toUpper());
    return *it;
}

TBrField *TBrDataSet::FieldByName(const QString &name) const
{
    TBrField *f = FindField(name);
    if (!f)
        throw EBrError(QStringLiteral("%1: campo '%2' non trovato").arg(Name, name));
    return f;
}

QStringList TBrDataSet::FieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f->FieldName;
    return out;
}

TBrField *TBrDataSet::KeyField() const
{
    if (!KeyFieldName.isEmpty())
        return FindField(KeyFieldName);
    return m_fields.empty() ? nullptr : m_fields.front().get();
}

void TBrDataSet::AppendFetchedRow(Row row)
{
    row.resize(int(m_fields.size()));
    m_rows.append(std::make_shared<Row>(std::move(row)));
}

void TBrDataSet::ResetRows(QVector<RowPtr> rows)
{
    m_rows = std::move(rows);
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit RowsReset();
    NotifyScrolled();
}

void TBrDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
}

void TBrDataSet::NotifyScrolled()
{
    emit CurrentRowChanged(m_cur);
    if (!ControlsDisabled())
        emit DataChanged(nullptr);
}

void TBrDataSet::EnableControls()
{
    if (m_disableCount > 0 && --m_disableCount == 0 && Active())
        emit DataChanged(nullptr);
}

void TBrDataSet::Open()
{
    if (Active())
        return;
    m_rows.clear();
    m_cur = -1;
    m_allFetched = true;
    m_modified = false;
    m_insertedRow = false;
    InternalOpen();
    rebuildFieldIndex();
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    SetState(dsBrowse);
    emit RowsReset();
    emit AfterOpen();
    NotifyScrolled();
    emit AfterScroll();
}

void TBrDataSet::Reopen()
{
    if (m_state != dsBrowse) {
        Close();
        Open();
        return;
    }
    DisableControls();
    try {
        InternalClose();
        clearRows();
        m_allFetched = true;
        InternalOpen();
        rebuildFieldIndex();
    } catch (...) {
        // Left closed, as a failed Open leaves it.
        clearRows();
        --m_disableCount;
        SetState(dsInactive);
        emit RowsReset();
        if (!ControlsDisabled())
            emit DataChanged(nullptr);
        throw;
    }
    --m_disableCount;
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit RowsReset();
    emit AfterOpen();
    NotifyScrolled();
    emit AfterScroll();
}

void TBrDataSet::clearRows()
{
    m_rows.clear();
    m_buffer.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_insertedRow = false;
}

void TBrDataSet::rebuildFieldIndex()
{
    m_fieldIndex.clear();
    for (const auto &f : m_fields) {
        const QString key = upperOf(f->FieldName);
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, f->m_index);
    }
}

void TBrDataSet::Close()
{
    if (!Active())
        return;
    emit BeforeClose();
    InternalClose();
    clearRows();
    SetState(dsInactive);
    emit RowsReset();
    emit AfterClose();
    if (!ControlsDisabled())
        emit DataChanged(nullptr);
}

bool TBrDataSet::FetchMore()
{
    if (!Active() || m_allFetched)
        return false;
    const int before = int(m_rows.size());
    InternalFetch(PacketRecords > 0 ? PacketRecords : -1);
    const int after = int(m_rows.size());
    if (after > before && m_quietRows == 0) {
        emit RowsAppended(before, after - 1);
        if (before == 0 && m_cur < 0) {
            m_cur = 0;
            m_eof = false;
            NotifyScrolled();
        }
    }
    return after > before;
}

void TBrDataSet::FetchAll()
{
    while (!m_allFetched && Active()) {
        const int before = int(m_rows.size());
        InternalFetch(-1);
        const int after = int(m_rows.size());
        if (after > before && m_quietRows == 0)
            emit RowsAppended(before, after - 1);
    }
}

bool TBrDataSet::EnsureRow(int index)
{
    while (index >= m_rows.size() && !m_allFetched) {
        if (!FetchMore() && m_allFetched)
            break;
    }
    return index >= 0 && index < m_rows.size();
}

bool TBrDataSet::allowScroll()
{
    CheckBrowseMode();
    bool allow = true;
    emit BeforeScroll(allow);
    return allow;
}

void TBrDataSet::moveTo(int index, bool notify)
{
    const bool changed = index != m_cur;
    m_cur = index;
    if (notify && changed) {
        NotifyScrolled();
        emit AfterScroll();
    }
}

void TBrDataSet::First()
{
    CheckActive();
    if (!allowScroll())
        return;
    moveTo(m_rows.isEmpty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void TBrDataSet::Last()
{
    CheckActive();
    if (!allowScroll())
        return;
    FetchAll();
    moveTo(int(m_rows.size()) - 1, true);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void TBrDataSet::Next()
{
    CheckActive();
    if (m_eof && m_state == dsBrowse)
        return;
    if (!allowScroll())
        return;
    if (EnsureRow(m_cur + 1)) {
        moveTo(m_cur + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void TBrDataSet::Prior()
{
    CheckActive();
    if (!allowScroll())
        return;
    if (m_cur > 0) {
        moveTo(m_cur - 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

int TBrDataSet::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !m_eof) {
        const int before = m_cur;
        Next();
        if (m_cur == before)
            break;
        --distance;
        ++moved;
    }
    while (distance < 0 && !m_bof) {
        const int before = m_cur;
        Prior();
        if (m_cur == before)
            break;
        ++distance;
        --moved;
    }
    return moved;
}

void TBrDataSet::SetRecNo(int recNo)
{
    CheckActive();
    const int index = recNo - 1;
    if (index == m_cur)
        return;
    if (!EnsureRow(index))
        return;
    if (!allowScroll())
        return;
    moveTo(index, true);
    m_bof = index == 0;
    m_eof = false;
}

bool TBrDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList values;
    if (names.size() > 1)
        values = keyValues.toList();
    else
        values << keyValues;
    QVector<int> cols;
    for (const QString &n : names)
        cols << FieldByName(n.trimmed())->Index();
    if (values.size() != cols.size())
        throw EBrError(QStringLiteral("%1: Locate con %2 campi e %3 valori")
                           .arg(Name)
                           .arg(cols.size())
                           .arg(values.size()));

    auto matches = [&](const Row &row) {
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant &have = row.at(cols[i]);
            const QVariant &want = values.at(i);
            if (BrVariant::IsNull(want) || BrVariant::IsNull(have)) {
                if (BrVariant::IsNull(want) != BrVariant::IsNull(have))
                    return false;
                continue;
            }
            const TBrFieldType t = m_fields.at(size_t(cols[i]))->DataType;
            if (t == ftString || t == ftMemo || have.typeId() == QMetaType::QString) {
                const QString a = BrVariant::ToString(have);
                const QString b = BrVariant::ToString(want);
                const Qt::CaseSensitivity cs =
                    (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if ((options & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                    return false;
            } else if (t == ftFloat || t == ftBCD) {
                if (BrVariant::ToFloat(have) != BrVariant::ToFloat(want))
                    return false;
            } else if (t == ftDate || t == ftDateTime) {
                if (BrVariant::ToDateTime(have) != BrVariant::ToDateTime(want))
                    return false;
            } else if (BrVariant::ToLargeInt(have) != BrVariant::ToLargeInt(want)) {
                return false;
            }
        }
        return true;
    };

    for (int i = 0;; ++i) {
        if (!EnsureRow(i))
            return false;
        if (matches(*m_rows.at(i))) {
            if (i != m_cur) {
                bool allow = true;
                emit BeforeScroll(allow);
                if (!allow)
                    return false;
                moveTo(i, true);
            }
            m_eof = false;
            m_bof = i == 0;
            return true;
        }
    }
}

QVariant TBrDataSet::keyOfCurrent() const
{
    TBrField *k = KeyField();
    if (!k || m_cur < 0)
        return QVariant();
    return m_rows.at(m_cur)->at(k->Index());
}

void TBrDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    const QVariant key = keyOfCurrent();
    const int oldIndex = m_cur;
    const QString keyName = KeyField() ? KeyField()->FieldName : QString();
    DisableControls();
    ++m_quietRows;
    try {
        InternalClose();
        m_rows.clear();
        m_cur = -1;
        m_allFetched = true;
        InternalOpen();
        rebuildFieldIndex();
        int target = -1;
        if (!BrVariant::IsNull(key) && FindField(keyName)) {
            const int col = FindField(keyName)->Index();
            for (int i = 0;; ++i) {
                if (!EnsureRow(i))
                    break;
                if (m_rows.at(i)->at(col) == key) {
                    target = i;
                    break;
                }
            }
        }
        if (target < 0 && !m_rows.isEmpty()) {
            EnsureRow(oldIndex);
            target = qBound(0, oldIndex, int(m_rows.size()) - 1);
        }
        m_cur = target;
        m_eof = m_rows.isEmpty();
        m_bof = m_cur <= 0;
    } catch (...) {
        --m_quietRows;
        m_cur = m_rows.isEmpty() ? -1 : 0;
        emit RowsReset();
        EnableControls();
        throw;
    }
    --m_quietRows;
    emit RowsReset();
    --m_disableCount;
    NotifyScrolled();
    emit AfterScroll();
    emit AfterRefresh();
}

QVariant TBrDataSet::RowValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    if ((m_state == dsEdit || m_state == dsInsert) && row == m_cur)
        return m_buffer.value(column);
    return m_rows.at(row)->value(column);
}

QVariant TBrDataSet::CurrentValue(int column) const
{
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer.value(column);
    if (m_cur < 0 || m_cur >= m_rows.size())
        return QVariant();
    return m_rows.at(m_cur)->value(column);
}

void TBrDataSet::SetCurrentValue(int column, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EBrError(QStringLiteral("%1: il dataset non è in modifica o inserimento.").arg(Name));
    if (column < 0 || column >= int(m_fields.size()))
        return;
    TBrField *f = m_fields.at(size_t(column)).get();
    const QVariant v = BrVariant::Coerce(value, f->DataType);
    if (m_buffer.value(column) == v &&
        BrVariant::IsNull(m_buffer.value(column)) == BrVariant::IsNull(v))
        return;
    m_buffer[column] = v;
    m_modified = true;
    emit RowChanged(m_cur);
    if (!ControlsDisabled())
        emit DataChanged(f);
}

void TBrDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_rows.isEmpty()) {
        Insert();
        return;
    }
    bool allow = true;
    emit BeforeEdit(allow);
    if (!allow)
        return;
    m_buffer = *m_rows.at(m_cur);
    m_modified = false;
    SetState(dsEdit);
    emit AfterEdit();
}

void TBrDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    bool allow = true;
    emit BeforeInsert(allow);
    if (!allow)
        return;
    const int at = m_cur < 0 ? 0 : m_cur;
    auto row = std::make_shared<Row>(int(m_fields.size()));
    m_rows.insert(at, row);
    m_cur = at;
    m_buffer = *row;
    m_insertedRow = true;
    m_modified = false;
    m_eof = m_bof = false;
    emit RowInserted(at);
    SetState(dsInsert);
    NotifyScrolled();
    emit AfterInsert();
}

void TBrDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    bool allow = true;
    emit BeforeInsert(allow);
    if (!allow)
        return;
    FetchAll();
    auto row = std::make_shared<Row>(int(m_fields.size()));
    m_rows.append(row);
    m_cur = int(m_rows.size()) - 1;
    m_buffer = *row;
    m_insertedRow = true;
    m_modified = false;
    m_eof = m_bof = false;
    emit RowInserted(m_cur);
    SetState(dsInsert);
    NotifyScrolled();
    emit AfterInsert();
}

void TBrDataSet::Post()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    bool allow = true;
    emit BeforePost(allow);
    if (!allow)
        throw EBrAbort();
    const bool inserting = m_state == dsInsert;
    Row record = m_buffer;
    const Row old = inserting ? Row(int(m_fields.size())) : *m_rows.at(m_cur);
    InternalPost(inserting, record, old); // raises: the dataset stays in its editing state
    *m_rows[m_cur] = record;
    if (inserting)
        InternalRowInserted(m_rows.at(m_cur));
    m_buffer.clear();
    m_modified = false;
    m_insertedRow = false;
    SetState(dsBrowse);
    emit RowChanged(m_cur);
    emit AfterPost();
    if (!ControlsDisabled())
        emit DataChanged(nullptr);
    if (RefreshAfterPost) {
        // Queued: a post made while moving to another row finishes its move first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!Active() || State() != dsBrowse)
                    return;
                try {
                    Refresh();
                } catch (const std::exception &e) {
                    BrShowException(e);
                }
            },
            Qt::QueuedConnection);
    }
}

void TBrDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    const bool inserting = m_state == dsInsert;
    m_buffer.clear();
    m_modified = false;
    if (inserting && m_insertedRow && m_cur >= 0) {
        const int removed = m_cur;
        m_rows.removeAt(removed);
        emit RowRemoved(removed);
        if (m_cur >= m_rows.size())
            m_cur = int(m_rows.size()) - 1;
    }
    m_insertedRow = false;
    m_eof = m_rows.isEmpty();
    SetState(dsBrowse);
    emit AfterCancel();
    if (m_cur >= 0)
        emit RowChanged(m_cur);
    NotifyScrolled();
}

void TBrDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (m_rows.isEmpty())
        return;
    bool allow = true;
    emit BeforeDelete(allow);
    if (!allow)
        return;
    const RowPtr row = m_rows.at(m_cur);
    InternalDelete(*row);
    const int removed = m_cur;
    m_rows.removeAt(removed);
    InternalRowRemoved(row);
    emit RowRemoved(removed);
    if (m_cur >= m_rows.size())
        m_cur = int(m_rows.size()) - 1;
    if (m_cur < 0 && !m_allFetched && FetchMore())
        m_cur = 0;
    m_eof = m_rows.isEmpty();
    m_bof = m_cur <= 0;
    emit AfterDelete();
    NotifyScrolled();
    emit AfterScroll();
}

void TBrDataSet::CheckBrowseMode()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// ---- TBrDataSource

TBrDataSource::TBrDataSource(QObject *parent) : QObject(parent) {}

void TBrDataSource::SetDataSet(TBrDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    disconnect(m_c1);
    disconnect(m_c2);
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_c1 = connect(m_dataSet, &TBrDataSet::DataChanged, this, &TBrDataSource::DataChange);
        m_c2 = connect(m_dataSet, &TBrDataSet::StateChanged, this, &TBrDataSource::StateChange);
    }
    emit DataSetChanged();
    emit DataChange(nullptr);
}
