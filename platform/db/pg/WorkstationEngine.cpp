#include "platform/db/pg/WorkstationEngine.h"
#include "platform/db/CourseSchema.h"
#include "platform/db/pg/PgSession.h"
#include "platform/db/pg/WorkstationCalls.h"
#include <QRegularExpression>
#include <algorithm>
#include <map>

struct WorkstationEngine::Shared {
    explicit Shared(const ServerAddress& address) : session(address), calls(session) {}
    PgSession session;
    WorkstationCalls calls;
};

namespace {

// The row identity of the rows a workstation reads: their place in the
// server's answer. Nothing is ever stored by it.
const char* const kRowColumn = "courseshell_row";

// The tables whose rows a signed-in session may read through the server.
const CourseTable* readableTable(const QString& name)
{
    const CourseTable* t = courseTable(name);
    return t && !t->optional ? t : nullptr;
}

// One sign-in per server database and program: every connection of the
// program to it shares the session, made by the first and ended with the
// last.
std::shared_ptr<WorkstationEngine::Shared> sharedSession(const ServerAddress& address, const QString& password,
                                                         int lockMs)
{
    static std::map<QString, std::weak_ptr<WorkstationEngine::Shared>> sessions;
    const QString key = address.toUri() + QLatin1Char('\n') + password;
    for (auto it = sessions.begin(); it != sessions.end();)
        it = it->second.expired() ? sessions.erase(it) : std::next(it);
    if (auto shared = sessions[key].lock())
        return shared;
    auto shared = std::make_shared<WorkstationEngine::Shared>(address);
    shared->session.setLockTimeout(lockMs);
    shared->session.connect(password);
    sessions[key] = shared;
    return shared;
}

} // namespace

// A statement the datasets read with: SELECT columns FROM table, perhaps
// ordered; the columns plain names, quoted or not, perhaps after the
// table's name.
struct WorkstationEngine::Read {
    const CourseTable* table = nullptr;
    QStringList columns;
    QStringList origins;   // each column's name in the table (readOf)
    bool ordered = false;  // the results list's order: best first
};

namespace {

WorkstationEngine::Read parseRead(const QString& sql)
{
    static const QRegularExpression form(
        QStringLiteral(R"re(^\s*select\s+(.+?)\s+from\s+"?([A-Za-z_][A-Za-z_0-9]*)"?(\s.*)?$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(sql);
    WorkstationEngine::Read read;
    if (!m.hasMatch())
        return read;
    static const QRegularExpression plain(QStringLiteral(R"re(^("?[A-Za-z_]+"?\.)?"?([A-Za-z_][A-Za-z_0-9]*)"?$)re"));
    for (const QString& item : m.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch c = plain.match(item.trimmed());
        if (!c.hasMatch())
            return read;
        read.columns.append(c.captured(2));
    }
    read.table = readableTable(m.captured(2));
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\s+cint\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    read.ordered = m.captured(3).contains(orderBy);
    return read;
}

// The rows the server's function returned, in the columns the statement
// asked for: by name; the row identity numbers them.
class ServedRows : public EngineRows {
public:
    ServedRows(std::optional<PgResult> result, const QStringList& columns) : result_(std::move(result)), names_(columns)
    {
        for (const QString& name : columns) {
            int source = kAbsent;
            if (name == QLatin1String(kRowColumn))
                source = kIdentity;
            for (int c = 0; result_ && c < result_->columns(); ++c)
                if (result_->columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                    source = c;
            sources_.push_back(source);
        }
    }
    // Whether every column asked for is one the server returned (or the row
    // identity); always so when nothing was read.
    bool servesEveryColumn() const
    {
        return !result_ || std::find(sources_.begin(), sources_.end(), kAbsent) == sources_.end();
    }
    bool next() override
    {
        ++row_;
        number_ = QByteArray::number(row_ + 1);
        return result_ && row_ < result_->rows();
    }
    int columnCount() const override { return int(names_.size()); }
    QString columnName(int column) const override { return names_.value(column); }
    bool isNull(int column) const override
    {
        const int s = sources_[size_t(column)];
        return s == kAbsent || (s >= 0 && result_->isNull(row_, s));
    }
    QString text(int column) const override { return QString::fromUtf8(utf8(column)); }
    QByteArrayView utf8(int column) const override
    {
        const int s = sources_[size_t(column)];
        if (s == kIdentity)
            return number_;
        return s >= 0 ? result_->utf8(row_, s) : QByteArrayView();
    }
    qint64 integer(int column) const override { return text(column).toLongLong(); }

private:
    static constexpr int kAbsent = -1;
    static constexpr int kIdentity = -2;
    std::optional<PgResult> result_;
    QStringList names_;
    std::vector<int> sources_;
    int row_ = -1;
    QByteArray number_;
};

} // namespace

void WorkstationEngine::refuseStatement(const QString& what) const
{
    throw DatabaseError(QStringLiteral("«%1» на рабочем месте класса недоступно: сервер «%2» отвечает рабочим "
                                       "местам только на вход, регистрацию, тест и результаты")
                            .arg(what, databaseName()),
                        DatabaseError::Kind::ReadOnly);
}

// The statement as the datasets read with it, its columns those of a
// course table the server may show: anything else is refused.
WorkstationEngine::Read WorkstationEngine::readOf(const QString& sql, const QString& what) const
{
    Read read = parseRead(sql);
    if (!read.table)
        refuseStatement(what);
    for (const QString& name : read.columns) {
        QString origin = name == QLatin1String(kRowColumn) ? name : QString();
        for (const FieldDef& f : read.table->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                origin = f.name;
        if (origin.isEmpty())
            refuseStatement(what);
        read.origins.append(origin);
    }
    return read;
}

WorkstationEngine::WorkstationEngine(const ServerAddress& address, const QString& password, int lockWaitMs)
    : shared_(sharedSession(address, password, lockWaitMs))
{
}

WorkstationEngine::~WorkstationEngine() = default;

JudgingServer* WorkstationEngine::judgingServer()
{
    return &shared_->calls;
}

QString WorkstationEngine::databaseName() const
{
    return shared_->session.address().displayName();
}

QList<TableColumn> WorkstationEngine::tableColumns(const QString& table, QString& stored)
{
    QList<TableColumn> columns;
    const CourseTable* t = readableTable(table);
    if (!t)
        return columns;
    stored = t->name;
    for (const FieldDef& f : t->fields)
        columns.append({f.name, QString(), f.kind == FieldKind::AutoInc});
    return columns;
}

QString WorkstationEngine::rowIdentity() const
{
    return QString::fromLatin1(kRowColumn);
}

QString WorkstationEngine::parameter(int n) const
{
    return QStringLiteral("$%1").arg(n);
}

QString WorkstationEngine::sameValue(const QString& column, int n) const
{
    return QStringLiteral("%1 IS NOT DISTINCT FROM $%2").arg(column).arg(n);
}

QList<QueryColumn> WorkstationEngine::describe(const QString& sql, const QString& what)
{
    const Read read = readOf(sql, what);
    QList<QueryColumn> columns;
    for (int i = 0; i < read.columns.size(); ++i)
        columns.append({read.columns[i], read.table->name, read.origins[i]});
    return columns;
}

std::unique_ptr<EngineRows> WorkstationEngine::query(const QString& sql, const QVariantList& params,
                                                     const QString& what, bool writing)
{
    if (writing)
        WorkstationCalls::refuseChange();
    if (!params.isEmpty())
        refuseStatement(what);
    const Read read = readOf(sql, what);
    auto rows = std::make_unique<ServedRows>(shared_->calls.readableRows(read.table->name, read.ordered),
                                             read.columns);
    // A column the server does not show a workstation (a result's code) is
    // not made up: what reads it is done from the teacher's console.
    if (!rows->servesEveryColumn())
        refuseStatement(what);
    return rows;
}

void WorkstationEngine::runToFirstRow(const QString& sql, const QString& what)
{
    query(sql, {}, what, false)->next();
}

int WorkstationEngine::execute(const QString&, const QVariantList&, const QString&)
{
    WorkstationCalls::refuseChange();
}

void WorkstationEngine::begin(const QString&)
{
    WorkstationCalls::refuseChange();
}

void WorkstationEngine::holdTable(const QString&, const QString&)
{
    WorkstationCalls::refuseChange();
}

void WorkstationEngine::restartCounters(const QString&, const QList<FieldDef>&, const QString&)
{
    WorkstationCalls::refuseChange();
}
