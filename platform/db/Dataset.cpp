/*
 * Keeps an in-memory snapshot of a table's or query's rows and a cursor over the rows the filter
 * accepts. openReading reads the snapshot, or only checks it, through the connection's engine.
 * rows_ holds every row, visible_ maps cursor positions to rows_ indexes, and cur_ is a position
 * in visible_. Edits go into buffer_, with changedFields_ marking assigned fields; post() writes
 * them through the row writer and copies them into rows_, while cancel() drops them or the
 * inserted placeholder row. Navigation, refresh and filter changes first call checkBrowseMode, so
 * a pending edit is posted or cancelled before the cursor moves.
 */
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RowWriter.h"
#include "platform/db/SnapshotReader.h"
#include "platform/db/StoredDateTime.h"
#include <QHash>
#include <algorithm>
#include <limits>

namespace {

using K = DatabaseError::Kind;

} // namespace

// Registers with the connection, so closing the connection closes this dataset and destroying the
// connection clears connection_.
Dataset::Dataset(DbConnection* connection, QList<FieldDef> fields, QObject* parent)
    : QObject(parent), connection_(connection), fields_(std::move(fields))
{
    if (connection_)
        connection_->attach(this);
}

Dataset::~Dataset()
{
    // Unlike close(), this emits no signals and keeps the rows; it only tells the connection,
    // which may disconnect once no attached dataset is active.
    if (active_) {
        state_ = State::Browse;
        active_ = false;
        if (connection_)
            connection_->datasetClosed();
    }
    if (connection_)
        connection_->detach(this);
}

void Dataset::setTableName(const QString& table)
{
    if (table == table_)
        return;
    // Changing the table discards the rows and any unposted edit; the caller must open() again.
    close();
    table_ = table;
}

bool Dataset::active() const
{
    // A query dataset counts as closed once sql_ no longer joins to the text it was opened with,
    // for example after another line is appended through sql(). A table dataset only needs
    // active_.
    return active_ && (!table_.isEmpty() || joinedSql() == openedSql_);
}

SnapshotSource Dataset::snapshotSource() const
{
    // Table datasets pass the table name and no SQL; query datasets pass the joined text and no
    // table.
    return {table_, table_.isEmpty() ? joinedSql() : QString(), sourceName()};
}

QString Dataset::sourceName() const
{
    if (!table_.isEmpty())
        return table_;
    // For a query, this is the base table found at open, or a fixed word when the query stores
    // nowhere.
    return baseTable_.isEmpty() ? QStringLiteral("запрос") : baseTable_;
}

void Dataset::requireActive() const
{
    if (!active())
        throw DatabaseError(QStringLiteral("Набор данных «%1» закрыт").arg(sourceName()), K::State);
    // Also reads a deferred snapshot, so every method that calls this sees rows_ filled.
    readPendingRows();
}

int Dataset::fieldIndex(const QString& name) const
{
    // Compares without letter case; the first matching declared field wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Dataset::requireField(int index, const QString& name) const
{
    if (index < 0)
        throw DatabaseError(QStringLiteral("В наборе данных «%1» нет поля «%2»").arg(sourceName(), name), K::Schema);
}

void Dataset::open()
{
    openReading(true);
}

void Dataset::openDeferred()
{
    openReading(false);
}

void Dataset::openReading(bool now)
{
    if (active()) {
        // Opening an open dataset does nothing, but a snapshot not read
        // yet is read now: open() says the rows are wanted.
        if (now)
            readPendingRows();
        return;
    }
    // If active_ is set but active() is false, the query text changed since open. The old rows and
    // edit are dropped and the connection is told before the new text is opened.
    if (active_)
        close();
    if (!connection_)
        throw DatabaseError(QStringLiteral("Набор данных не связан с базой данных"), K::State);
    if (table_.isEmpty() && sql_.isEmpty())
        throw DatabaseError(QStringLiteral("Для набора данных не задана ни таблица, ни запрос"), K::State);
    // Reconnects if the connection closed itself after its last dataset closed.
    connection_->open();
    // Rows go into a local first, so a failed read leaves rows_ and the flags as they were.
    SnapshotRows rows(int(fields_.size()));
    QString base;
    try {
        // With reading off or deferred, only checkSnapshot runs, validating the table or query
        // against fields_. Either call returns the base table rows are stored to, empty for a
        // query that cannot be stored through.
        base = readsRows_ && now ? readSnapshot(*connection_->engine(), snapshotSource(), fields_, rows)
                                 : checkSnapshot(*connection_->engine(), snapshotSource(), fields_);
    } catch (...) {
        // This dataset never became active, so the connection may close itself again as after
        // close().
        connection_->datasetClosed();
        throw;
    }
    rows_ = std::move(rows);
    baseTable_ = base;
    updatable_ = !base.isEmpty();
    // Recorded so active() can tell when the query text is later changed.
    openedSql_ = joinedSql();
    active_ = true;
    state_ = State::Browse;
    // Pending only for a deferred open that reads rows. With readsRows_ off, rows_ stays empty and
    // holds only rows later inserted through this dataset.
    rowsPending_ = readsRows_ && !now;
    emit stateChanged();
    // A pending snapshot builds visible_ when it is read; otherwise visible_ is built now, with
    // the cursor on the first row.
    if (!rowsPending_)
        rebuildVisible(-1);
}

void Dataset::readPendingRows() const
{
    if (!rowsPending_ || !active_)
        return;
    // The snapshot is read at the first look at it; the dataset stays as
    // open() leaves it if that read fails.
    auto* self = const_cast<Dataset*>(this);
    SnapshotRows rows(int(fields_.size()));
    // If this throws, rowsPending_ stays set and the next call tries the read again.
    readSnapshot(*connection_->engine(), snapshotSource(), fields_, rows);
    self->rows_ = std::move(rows);
    self->rowsPending_ = false;
    self->rebuildVisible(-1);
}

void Dataset::close()
{
    if (!active_)
        return;
    // Any edit or insert in progress is discarded without posting.
    active_ = false;
    rowsPending_ = false;
    state_ = State::Inactive;
    rows_.clear();
    visible_.clear();
    buffer_.clear();
    modified_ = false;
    cur_ = -1;
    eof_ = bof_ = true;
    // Signals follow the reset, so listeners see the closed state.
    emit dataChanged();
    emit currentChanged();
    emit stateChanged();
    // Told last, because the connection may close itself, which closes every other attached
    // dataset.
    if (connection_)
        connection_->datasetClosed();
}

// Passes the filter callback the stored row, not the edit buffer, as a name-to-value map. With
// filtering off or no callback, every row passes.
bool Dataset::accepts(int rowIndex) const
{
    if (!filtered_ || !filter_)
        return true;
    QVariantMap map;
    for (int i = 0; i < fields_.size(); ++i)
        map.insert(fields_[i].name, rows_.value(rowIndex, i));
    return filter_(*this, map);
}

void Dataset::rebuildVisible(int keepRowIndex)
{
    // readPendingRows calls this only after clearing rowsPending_, so this call does not recurse.
    readPendingRows();
    std::vector<int> v;
    v.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (accepts(i))
            v.push_back(i);
    visible_ = std::move(v);
    cur_ = visible_.empty() ? -1 : 0;
    if (keepRowIndex >= 0) {
        auto it = std::find(visible_.begin(), visible_.end(), keepRowIndex);
        if (it != visible_.end())
            cur_ = int(it - visible_.begin());
    }
    // bof_ is set even when the cursor is kept on a later row.
    bof_ = true;
    eof_ = visible_.empty();
    emit dataChanged();
    emit currentChanged();
}

void Dataset::moveTo(int row)
{
    const int before = cur_;
    cur_ = row;
    // Signals only when the position actually changes; bof_ and eof_ are left to the caller.
    if (cur_ != before)
        emit currentChanged();
}

void Dataset::first()
{
    requireActive();
    // Settled before moving, since a cancelled insert removes its row and changes visible_.
    checkBrowseMode();
    moveTo(visible_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = visible_.empty();
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    // On an empty set this moves to -1 and sets both flags.
    moveTo(int(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row the cursor stays and only eof_ is set. Example: with 3 rows and cur_ 2, 3 <
    // 3 fails.
    if (cur_ + 1 < int(visible_.size())) {
        moveTo(cur_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    // At the first row the cursor stays and only bof_ is set.
    if (cur_ > 0) {
        moveTo(cur_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void Dataset::setRecNo(int row)
{
    requireActive();
    // Out-of-range positions and the current row are ignored without error.
    if (row < 0 || row >= int(visible_.size()) || row == cur_)
        return;
    checkBrowseMode();
    // A cancelled insert may have removed a row before `row`.
    if (row >= int(visible_.size()))
        return;
    moveTo(row);
    bof_ = eof_ = false;
}

QVariant Dataset::value(const QString& field) const
{
    const int i = fieldIndex(field);
    requireField(i, field);
    readPendingRows();
    // Without a current row this returns a null value, but an unknown field name still throws.
    if (cur_ < 0)
        return {};
    return valueAt(cur_, i);
}

QVariant Dataset::valueAt(int row, int field) const
{
    readPendingRows();
    if (row < 0 || row >= int(visible_.size()) || field < 0 || field >= fields_.size())
        return {};
    // The row being edited or inserted shows its buffer, so values not yet posted are visible.
    if (row == cur_ && (state_ == State::Edit || state_ == State::Insert))
        return buffer_[field];
    return rows_.value(visible_[row], field);
}

// Normalizes an assigned value to the field's kind. Text is cut to size; integers are parsed from
// their text and range-checked to 32 bits; dates are accepted as QDateTime, QDate (start of that
// day) or entered text. Null gives null for every kind, and AutoInc always gives null.
QVariant Dataset::converted(int field, const QVariant& value) const
{
    const FieldDef& def = fields_[field];
    if (value.isNull())
        return {};
    switch (def.kind) {
    case FieldKind::Text:
        return cutToSize(value.toString(), def.size);
    case FieldKind::AutoInc:
        break;
    case FieldKind::Integer: {
        bool ok = false;
        // Example: " 42 " gives 42, "4.5" fails to parse, and "3000000000" parses but is above the
        // 32-bit maximum, so it is refused.
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw DatabaseError(QStringLiteral("«%1» не является целым числом (поле «%2» таблицы «%3»)")
                                    .arg(value.toString(), def.name, sourceName()),
                                K::BadValue);
        return int(n);
    }
    case FieldKind::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay();
        const QString t = value.toString().trimmed();
        // Blank date text means null, not an error.
        if (t.isEmpty())
            return {};
        const QDateTime d = parseEnteredDateTime(t);
        if (!d.isValid())
            throw DatabaseError(QStringLiteral("«%1» не является датой и временем (поле «%2» таблицы «%3»)")
                                    .arg(t, def.name, sourceName()),
                                K::BadValue);
        return d;
    }
    }
    return {};
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    requireActive();
    const int i = fieldIndex(field);
    requireField(i, field);
    if (state_ != State::Edit && state_ != State::Insert)
        throw DatabaseError(QStringLiteral("Запись таблицы «%1» не открыта для правки").arg(sourceName()), K::State);
    if (fields_[i].kind == FieldKind::AutoInc)
        throw DatabaseError(QStringLiteral("Поле «%1» таблицы «%2» заполняет база данных: изменить его нельзя")
                                .arg(fields_[i].name, sourceName()),
                            K::State);
    // Converted first, so a bad value throws before buffer_ or changedFields_ changes.
    buffer_[i] = converted(i, value);
    changedFields_[i] = true;
    modified_ = true;
    emit recordChanged(cur_);
}

void Dataset::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

// Inserts an empty placeholder into rows_ before the row shown at visiblePos, or at the end of
// rows_. visible_ indexes at or after it shift up by one, so they still name the same rows.
// Example: visible_ {0,2,4} and visiblePos 1 give ri 2, then {0,3,5}, then {0,2,3,5}.
void Dataset::beginInsert(int visiblePos)
{
    if (!canModify())
        throw DatabaseError(QStringLiteral("Набор данных «%1» только для чтения").arg(sourceName()), K::ReadOnly);
    const int ri = visiblePos < int(visible_.size()) ? visible_[visiblePos] : rows_.size();
    rows_.insert(ri, 0, QVariantList(fields_.size()));
    for (int& v : visible_)
        if (v >= ri)
            ++v;
    visible_.insert(visible_.begin() + visiblePos, ri);
    cur_ = visiblePos;
    bof_ = eof_ = false;
    buffer_ = rows_.values(ri);
    changedFields_.assign(fields_.size(), false);
    modified_ = false;
    emit rowInserted(visiblePos);
    emit currentChanged();
    // The state changes last, so stateChanged listeners already see the new row as current.
    setState(State::Insert);
}

void Dataset::insert()
{
    requireActive();
    checkBrowseMode();
    // With no current row the new row goes at position 0; otherwise it goes before the current
    // row.
    beginInsert(cur_ < 0 ? 0 : cur_);
}

void Dataset::append()
{
    requireActive();
    checkBrowseMode();
    beginInsert(int(visible_.size()));
}

void Dataset::edit()
{
    requireActive();
    // Already editing: the buffer is kept as it is.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!canModify())
        throw DatabaseError(QStringLiteral("Набор данных «%1» только для чтения").arg(sourceName()), K::ReadOnly);
    // On an empty set, editing starts an insert instead.
    if (visible_.empty()) {
        beginInsert(0);
        return;
    }
    // The buffer is a copy; rows_ changes only when post() succeeds.
    buffer_ = rows_.values(visible_[cur_]);
    changedFields_.assign(fields_.size(), false);
    modified_ = false;
    setState(State::Edit);
}

void Dataset::post()
{
    requireActive();
    // Emitted even in Browse; the state is tested only afterwards, so a control can hand over a
    // typed value first.
    emit updateRecord();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const int ri = visible_[cur_];
    std::vector<int> changed;
    // Only fields assigned since edit() or insert() are written; AutoInc fields are never written.
    for (int i = 0; i < fields_.size(); ++i)
        if (changedFields_[i] && fields_[i].kind != FieldKind::AutoInc)
            changed.push_back(i);
    const RowTarget target{connection_, baseTable_, sourceName()};
    if (state_ == State::Edit) {
        // An edit without assignments writes nothing but still returns to Browse.
        if (!changed.empty()) {
            // If the write throws, rows_, buffer_ and Edit state stay as they were, so the edit
            // can be corrected and posted again.
            updateRow(target, fields_, changed, buffer_, rows_.rowid(ri), rows_.values(ri));
            rows_.setValues(ri, buffer_);
        }
    } else {
        QVariantList stored;
        const qint64 rowid = insertRow(target, fields_, changed, buffer_, stored);
        rows_.setRowid(ri, rowid);
        // The stored row replaces the placeholder only when it has one value per field; otherwise
        // the buffer is kept as the row's values.
        rows_.setValues(ri, stored.size() == fields_.size() ? stored : buffer_);
    }
    buffer_.clear();
    modified_ = false;
    setState(State::Browse);
    emit recordChanged(cur_);
}

// Removes the current row from rows_ and visible_ and shifts later indexes down. The cursor keeps
// its position, or moves to the new last row; it becomes -1 when nothing remains. Requires a
// current row.
void Dataset::dropCurrentRow()
{
    const int ri = visible_[cur_];
    rows_.erase(ri);
    visible_.erase(visible_.begin() + cur_);
    for (int& v : visible_)
        if (v > ri)
            --v;
    cur_ = std::min(cur_, int(visible_.size()) - 1);
}

void Dataset::cancel()
{
    if (state_ == State::Edit) {
        buffer_.clear();
        modified_ = false;
        setState(State::Browse);
        emit recordChanged(cur_);
    } else if (state_ == State::Insert) {
        // Nothing was stored for an unposted insert, so its placeholder is dropped entirely.
        const int removed = cur_;
        dropCurrentRow();
        eof_ = bof_ = visible_.empty();
        buffer_.clear();
        modified_ = false;
        setState(State::Browse);
        emit rowRemoved(removed);
        emit currentChanged();
    }
}

void Dataset::checkBrowseMode()
{
    if (active())
        emit updateRecord();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    // modified_ decides: an edit with assigned values is posted (and may throw, leaving the edit
    // open), and one without is cancelled, which removes an untouched inserted row.
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::remove()
{
    requireActive();
    if (state_ == State::Insert) {
        // Removing an unposted insert only discards it.
        cancel();
        return;
    }
    if (visible_.empty())
        throw DatabaseError(QStringLiteral("В наборе данных «%1» нет записи для удаления").arg(sourceName()), K::State);
    if (!canModify())
        throw DatabaseError(QStringLiteral("Набор данных «%1» только для чтения").arg(sourceName()), K::ReadOnly);
    // Any unposted edit is discarded before the delete.
    cancel();
    // Deleted in storage first; if deleteRow throws, the row stays in the snapshot.
    deleteRow({connection_, baseTable_, sourceName()}, rows_.rowid(visible_[cur_]));
    const int removed = cur_;
    dropCurrentRow();
    // Example: removing the last of three rows leaves cur_ 1, the final position, so eof_ is set.
    eof_ = visible_.empty() || cur_ == int(visible_.size()) - 1;
    bof_ = visible_.empty();
    emit rowRemoved(removed);
    emit currentChanged();
}

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    SnapshotRows fresh(int(fields_.size()));
    readSnapshot(*connection_->engine(), snapshotSource(), fields_, fresh);
    // The current row is remembered by rowid, so the cursor can return to it after the reread.
    const qint64 currentId = cur_ >= 0 ? rows_.rowid(visible_[cur_]) : -1;
    if (updatable_) {
        // Only the rows held already: rows stored meanwhile by others stay
        // out until the dataset is opened again; rows deleted meanwhile go.
        QHash<qint64, int> byId;
        byId.reserve(fresh.size());
        for (int i = 0; i < fresh.size(); ++i)
            byId.insert(fresh.rowid(i), i);
        // Kept rows follow the old snapshot's order, including rows inserted through this dataset.
        SnapshotRows kept(int(fields_.size()));
        for (int r = 0; r < rows_.size(); ++r) {
            const auto it = byId.constFind(rows_.rowid(r));
            if (it != byId.constEnd())
                kept.appendFrom(fresh, *it);
        }
        rows_ = std::move(kept);
    } else {
        // A dataset that cannot store takes the fresh result as it is.
        rows_ = std::move(fresh);
    }
    int keep = -1;
    // The last row with the remembered rowid is chosen; keep -1 puts the cursor on the first
    // visible row.
    for (int i = 0; i < rows_.size() && currentId >= 0; ++i)
        if (rows_.rowid(i) == currentId)
            keep = i;
    rebuildVisible(keep);
}

QVariant Dataset::lookup(const QString& keyField, const QVariant& key, const QString& resultField) const
{
    const QVariantList found = lookup(keyField, key, QStringList{resultField});
    // The first requested field's value, or null when no row matches.
    return found.isEmpty() ? QVariant() : found.first();
}

QVariantList Dataset::lookup(const QString& keyField, const QVariant& key, const QStringList& resultFields) const
{
    // Searches all of rows_, ignoring the filter, and returns stored values, never the edit
    // buffer.
    requireActive();
    const int k = fieldIndex(keyField);
    requireField(k, keyField);
    std::vector<int> results;
    for (const QString& name : resultFields) {
        results.push_back(fieldIndex(name));
        requireField(results.back(), name);
    }
    // A null key matches nothing, and rows whose key is null are skipped too.
    if (key.isNull())
        return {};
    // An unposted inserted row is skipped.
    const int pending = state_ == State::Insert ? visible_[cur_] : -1;
    const FieldKind kind = fields_[k].kind;
    const QString keyText = key.toString();
    // Integer keys compare as 64-bit numbers, so the key "7" matches a stored 7.
    const qint64 keyNumber = key.toLongLong();
    // The key converts as setValue would, so a key text that is not a date throws DatabaseError.
    const QDateTime keyDate = kind == FieldKind::DateTime ? converted(k, key).toDateTime() : QDateTime();
    // Rows with equal keys come in snapshot order, so the first stored wins.
    for (int i = 0; i < rows_.size(); ++i) {
        if (i == pending)
            continue;
        // Text compares in place: no copy per row of a long users table.
        bool equal;
        if (kind == FieldKind::Text && rows_.isText(i, k)) {
            equal = rows_.text(i, k) == keyText;
        } else {
            const QVariant v = rows_.value(i, k);
            if (v.isNull())
                continue;
            equal = kind == FieldKind::Text                                     ? v.toString() == keyText
                    : kind == FieldKind::AutoInc || kind == FieldKind::Integer ? v.toLongLong() == keyNumber
                                                                               : v.toDateTime() == keyDate;
        }
        if (!equal)
            continue;
        QVariantList found;
        for (int r : results)
            found.append(rows_.value(i, r));
        return found;
    }
    return {};
}

void Dataset::setOnFilterRecord(FilterFunction f)
{
    filter_ = std::move(f);
    // A new callback is applied at once only while filtering is on.
    if (filtered_ && active())
        refilter();
}

void Dataset::setFiltered(bool on)
{
    // A pending edit is settled before the visible rows change; the cursor then returns to the
    // first row.
    if (active())
        checkBrowseMode();
    filtered_ = on;
    if (active())
        rebuildVisible(-1);
}

void Dataset::refilter()
{
    if (!active())
        return;
    checkBrowseMode();
    rebuildVisible(-1);
}
