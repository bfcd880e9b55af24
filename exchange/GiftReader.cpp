#include "exchange/GiftReader.h"
#include "exchange/SourceQuestion.h"
#include <QRegularExpression>
#include <QStringList>

namespace {

// Escaped control characters stand in as noncharacters while the question is
// taken apart, so that they never act as controls.
constexpr char16_t kPlaceholderBase = 0xFDD0;
const QString kEscapable = QStringLiteral(":#={}~n");

QString withPlaceholders(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar next = s[i + 1];
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
            const qsizetype k = kEscapable.indexOf(next);
            if (k >= 0) {
                out += QChar(char16_t(kPlaceholderBase + k));
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QString resolvePlaceholders(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= kPlaceholderBase && c < kPlaceholderBase + kEscapable.size()) {
            const QChar plain = kEscapable[c - kPlaceholderBase];
            s[i] = plain == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : plain;
        }
    }
    return s;
}

bool isComment(const QString& trimmedLine)
{
    return trimmedLine.startsWith(QLatin1String("//"));
}

bool isCategory(const QString& trimmedLine)
{
    return trimmedLine.startsWith(QLatin1String("$CATEGORY:"));
}

struct Line {
    int number = 0;
    QString text;  // trimmed
};

// Moodle's text with its leading "[format]" marker taken off.
struct FormattedText {
    QString text;
    TextFormat format;
};

FormattedText withFormat(const QString& text, TextFormat defaultFormat)
{
    FormattedText r{text, defaultFormat};
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QLatin1Char(']'));
        const QString name = text.mid(1, end - 1);
        static const QHash<QString, TextFormat> formats{{QStringLiteral("moodle"), TextFormat::Moodle},
                                                        {QStringLiteral("html"), TextFormat::Html},
                                                        {QStringLiteral("plain"), TextFormat::Plain},
                                                        {QStringLiteral("markdown"), TextFormat::Markdown}};
        if (end > 0 && formats.contains(name)) {
            r.format = formats.value(name);
            r.text = text.mid(end + 1);
        }
    }
    r.text = resolvePlaceholders(r.text).trimmed();
    return r;
}

// Where the answer braces of a block stand, control characters only.
struct BraceState {
    bool opened = false;
    bool closed = false;
    void scan(const QString& line)
    {
        for (const QChar c : withPlaceholders(line)) {
            if (!opened && c == QLatin1Char('{'))
                opened = true;
            else if (opened && c == QLatin1Char('}'))
                closed = true;
        }
    }
    bool open() const { return opened && !closed; }
};

// Whether the next run of non-blank lines from `from` closes an answer block
// before it opens one: then a blank line before it is a slip inside the block.
bool nextRunCloses(const QList<Line>& lines, qsizetype from)
{
    qsizetype i = from;
    while (i < lines.size() && lines[i].text.isEmpty())
        ++i;
    for (; i < lines.size() && !lines[i].text.isEmpty(); ++i) {
        if (isComment(lines[i].text))
            continue;
        for (const QChar c : withPlaceholders(lines[i].text)) {
            if (c == QLatin1Char('{'))
                return false;
            if (c == QLatin1Char('}'))
                return true;
        }
    }
    return false;
}

// Answers written without their braces: an unescaped "~", or an "=" that
// starts a word, as in "2+2? =4 ~3 ~5".
bool looksLikeAnswers(const QString& textWithPlaceholders)
{
    static const QRegularExpression marker(QStringLiteral("~|(^|\\s)="));
    return marker.match(textWithPlaceholders).hasMatch();
}

// The Moodle question of one block; false for a block that is no question
// (comments only, a category).
bool readBlock(const QList<Line>& block, SourceQuestion& q)
{
    QStringList texts;
    for (const Line& l : block) {
        if (q.line == 0 && !isComment(l.text))
            q.line = l.number;
        texts << (isComment(l.text) ? QStringLiteral(" ") : l.text);
    }
    QString text = withPlaceholders(texts.join(QLatin1Char('\n')).trimmed());
    if (text.isEmpty() || isCategory(text))
        return false;

    if (text.startsWith(QLatin1String("::"))) {
        text = text.mid(2);
        const qsizetype end = text.indexOf(QLatin1String("::"));
        if (end >= 0) {
            q.title = resolvePlaceholders(text.left(end)).simplified();
            text = text.mid(end + 2).trimmed();
        }
    }

    const qsizetype start = text.indexOf(QLatin1Char('{'));
    const qsizetype finish = text.indexOf(QLatin1Char('}'));
    if (start < 0 && finish < 0) {
        // Moodle takes it for a description, with nothing to ask; here it is
        // reported, as it is most often a question whose braces were forgotten.
        q.malformed = looksLikeAnswers(text)
                          ? QStringLiteral("ответы не в фигурных скобках { }: Moodle прочтёт это как описание "
                                           "(description), а не вопрос")
                          : QStringLiteral("нет блока ответов { }: Moodle прочтёт это как описание (description), "
                                           "а не вопрос");
        q.text = withFormat(text, TextFormat::Moodle).text;
        return true;
    }
    if (start < 0 || finish < 0 || finish < start) {
        q.malformed = QStringLiteral("фигурные скобки ответов не парные");
        q.text = resolvePlaceholders(text);
        return true;
    }
    QString answerText = text.mid(start + 1, finish - start - 1).trimmed();
    QString questionText = text;
    if (text.endsWith(QLatin1Char('}')))
        questionText.remove(start, finish - start + 1);
    else
        questionText.replace(start, finish - start + 1, QStringLiteral("_____"));

    const qsizetype generalFeedback = answerText.lastIndexOf(QLatin1String("####"));
    if (generalFeedback >= 0)
        answerText = answerText.left(generalFeedback).trimmed();

    const FormattedText qt = withFormat(questionText, TextFormat::Moodle);
    q.text = qt.text;
    q.format = qt.format;

    if (answerText.isEmpty()) {
        q.type = QStringLiteral("essay");
    } else if (answerText.startsWith(QLatin1Char('#'))) {
        q.type = QStringLiteral("numerical");
    } else if (answerText.contains(QLatin1Char('~'))) {
        q.type = QStringLiteral("multichoice");
    } else if (answerText.contains(QLatin1Char('=')) && answerText.contains(QLatin1String("->"))) {
        q.type = QStringLiteral("match");
    } else {
        QString tf = answerText;
        if (const qsizetype hash = answerText.indexOf(QLatin1Char('#')); hash > 0)
            tf = answerText.left(hash).trimmed();
        static const QStringList trueFalse{"T", "TRUE", "F", "FALSE"};
        q.type = trueFalse.contains(tf) ? QStringLiteral("truefalse") : QStringLiteral("shortanswer");
    }
    if (q.type != QLatin1String("multichoice"))
        return true;

    answerText.replace(QLatin1Char('='), QLatin1String("~="));
    QStringList answers = answerText.split(QLatin1Char('~'));
    answers[0] = answers[0].trimmed();
    if (answers[0].isEmpty())
        answers.removeFirst();
    if (answers.size() < 2) {
        q.malformed = QStringLiteral("меньше двух ответов");
        return true;
    }
    static const QRegularExpression weightPattern(QStringLiteral("^%-*[0-9]{1,2}\\.?[0-9]*%"));
    for (QString a : std::as_const(answers)) {
        a = a.trimmed();
        SourceAnswer answer;
        if (a.startsWith(QLatin1Char('='))) {
            answer.weight = 1;
            a = a.mid(1);
        } else if (weightPattern.match(a).hasMatch()) {
            a = a.mid(1);
            const qsizetype end = a.indexOf(QLatin1Char('%'));
            answer.weightText = a.left(end);
            bool ok = false;
            const double percent = answer.weightText.toDouble(&ok);
            // A weight Moodle cannot read ("--50") is no grade at all.
            answer.weight = ok ? percent / 100 : 2;
            a = a.mid(end + 1);
        }
        const FormattedText at = withFormat(a.section(QLatin1Char('#'), 0, 0).trimmed(), q.format);
        answer.text = at.text;
        answer.format = at.format;
        q.answers.append(answer);
    }
    return true;
}

QList<Line> splitLines(const QString& text)
{
    // A file with old Mac line ends only is split on them.
    const QChar end = (!text.contains(QLatin1Char('\n')) && text.contains(QLatin1Char('\r'))) ? QLatin1Char('\r')
                                                                                                : QLatin1Char('\n');
    QList<Line> lines;
    int n = 0;
    for (const QString& l : text.split(end))
        lines.append({++n, l.trimmed()});
    return lines;
}

} // namespace

ImportReport readGift(const QString& text)
{
    ImportReport report;
    const QList<Line> lines = splitLines(text);
    QList<Line> block;
    BraceState braces;
    int categoryLine = 0;  // the block is a "$CATEGORY:" line
    const auto finish = [&] {
        SourceQuestion q;
        if (!block.isEmpty() && readBlock(block, q))
            classifyQuestion(q, report);
        block.clear();
        braces = {};
        categoryLine = 0;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.text.isEmpty()) {
            if (braces.open() && nextRunCloses(lines, i + 1)) {
                report.warnings.append({l.number, 0,
                                        QStringLiteral("пустая строка внутри блока ответов { }: вопрос продолжен "
                                                       "(Moodle оборвал бы его здесь)")});
                continue;
            }
            finish();
            continue;
        }
        if (!isComment(l.text)) {
            if (braces.closed && (l.text.startsWith(QLatin1String("::")) || isCategory(l.text))) {
                report.warnings.append({l.number, 0,
                                        QStringLiteral("нет пустой строки между вопросами: новый вопрос начат "
                                                       "после закрывающей скобки }")});
                finish();
            } else if (categoryLine) {
                report.warnings.append({categoryLine, 0,
                                        QStringLiteral("после строки $CATEGORY: нет пустой строки (Moodle принял бы "
                                                       "следующие строки за название категории)")});
                finish();
            }
            if (block.isEmpty() || std::all_of(block.cbegin(), block.cend(), [](const Line& b) { return isComment(b.text); }))
                if (isCategory(l.text))
                    categoryLine = l.number;
            braces.scan(l.text);
        }
        block.append(l);
    }
    finish();
    return report;
}
