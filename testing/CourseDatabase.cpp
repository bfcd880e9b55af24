#include "testing/CourseDatabase.h"
#include "platform/db/CourseSchema.h"
#include <memory>

namespace {

const char* const kResultsQuerySql = "select result,datatest,user from Rezult";

// A screen's view of a course table: the fields as the tables declare them,
// in the order given, each with the screen's title and grid width.
struct FieldView {
    const char* name;
    const char* title = "";
    int displayWidth = 0;
};

QList<FieldDef> viewOf(const QString& table, std::initializer_list<FieldView> views)
{
    const CourseTable* declared = courseTable(table);
    QList<FieldDef> fields;
    for (const FieldView& v : views)
        for (const FieldDef& f : declared->fields)
            if (f.name == QLatin1String(v.name)) {
                FieldDef shown = f;
                shown.title = QString::fromUtf8(v.title);
                shown.displayWidth = v.displayWidth;
                fields.append(shown);
            }
    return fields;
}

QList<FieldDef> userFields(bool titled)
{
    if (!titled)
        return viewOf(QStringLiteral("Users"), {{"Login"}, {"Password"}, {"Fam"}, {"Imya"}, {"Otch"}, {"Group"}});
    return viewOf(QStringLiteral("Users"), {{"Login", "Логин"}, {"Password", "Пароль"}, {"Fam", "Фамилия"},
                                            {"Imya", "Имя"}, {"Otch", "Отчество"}, {"Group", "Номер группы"}});
}

// The connection is owned by `owner` only once everything has opened.
class Opening {
public:
    explicit Opening(bool keepConnection) : connection_(std::make_unique<DbConnection>())
    {
        connection_->setKeepConnection(keepConnection);
        // On a lab's workstation the screens work through the server's
        // functions: signing in, the test and the results are the server's.
        connection_->setAcceptsWorkstation(true);
        connection_->open();
    }
    Dataset* table(const QString& name, QList<FieldDef> fields, bool readsRows = true)
    {
        auto* ds = new Dataset(connection_.get(), std::move(fields), connection_.get());
        ds->setTableName(name);
        ds->setReadsRows(readsRows);
        ds->open();
        return ds;
    }
    Dataset* query(const QString& sql, QList<FieldDef> fields, bool readNow = true)
    {
        auto* ds = new Dataset(connection_.get(), std::move(fields), connection_.get());
        ds->sql() << sql;
        if (readNow)
            ds->open();
        else
            ds->openDeferred();
        return ds;
    }
    DbConnection* release(QObject* owner)
    {
        connection_->setParent(owner);
        return connection_.release();
    }

private:
    std::unique_ptr<DbConnection> connection_;
};

} // namespace

const QString kResultsOrderClause = QStringLiteral("ORDER BY CInt([result]) desc");

QList<FieldDef> registrationUserFields()
{
    return userFields(false);
}

QList<FieldDef> editorUserFields()
{
    // The editor's login and password fields are narrower than the table's
    // columns: what it stores is cut to 30 characters.
    QList<FieldDef> fields = userFields(true);
    fields[0].size = fields[1].size = 30;
    return fields;
}

QList<FieldDef> questionFields()
{
    return viewOf(QStringLiteral("Vopros"),
                  {{"code", "Номер вопроса"}, {"Tekst", "Вопрос"}, {"ans1", "Правильный ответ"},
                   {"ans2", "Неправильный ответ"}, {"ans3", "Неправильный ответ"},
                   {"ans4", "Неправильный ответ"}, {"ans5", "Неправильный ответ"}});
}

QList<FieldDef> resultTableFields()
{
    return viewOf(QStringLiteral("Rezult"), {{"Kod"}, {"user"}, {"result"}, {"datatest"}});
}

QList<FieldDef> resultQueryFields()
{
    return viewOf(QStringLiteral("Rezult"),
                  {{"user", "Пользователь", 32}, {"datatest", "Дата", 34}, {"result", "Результат", 16}});
}

QList<FieldDef> answerFields()
{
    return viewOf(QStringLiteral("Otvety"),
                  {{"Kod"}, {"rezult"}, {"nomer"}, {"code"}, {"Tekst"}, {"otvet"}, {"verno"}});
}

RegistrationData openRegistrationData(QObject* owner)
{
    Opening o(true);
    RegistrationData d;
    d.users = o.table(QStringLiteral("Users"), registrationUserFields());
    d.connection = o.release(owner);
    return d;
}

TestingData openTestingData(QObject* owner)
{
    Opening o(false);
    TestingData d;
    d.questions = o.table(QStringLiteral("Vopros"), questionFields());
    // The screen only stores into Rezult: it reads none of its rows. The
    // creation handler opens the results query again with its order before
    // anything looks at it: its rows are read there, once.
    d.results = o.table(QStringLiteral("Rezult"), resultTableFields(), false);
    d.resultsQuery = o.query(QString::fromLatin1(kResultsQuerySql), resultQueryFields(), false);
    d.connection = o.release(owner);
    return d;
}

UsersEditorData openUsersEditorData(QObject* owner)
{
    Opening o(true);
    UsersEditorData d;
    d.users = o.table(QStringLiteral("Users"), editorUserFields());
    d.connection = o.release(owner);
    return d;
}

QuestionEditorData openQuestionEditorData(QObject* owner)
{
    Opening o(true);
    QuestionEditorData d;
    d.questions = o.table(QStringLiteral("Vopros"), questionFields());
    d.connection = o.release(owner);
    return d;
}

TestingData openResultsList(QObject* owner)
{
    Opening o(true);
    TestingData d;
    d.resultsQuery = o.query(QString::fromLatin1(kResultsQuerySql) + QLatin1Char('\n') + kResultsOrderClause,
                             resultQueryFields());
    d.connection = o.release(owner);
    return d;
}
