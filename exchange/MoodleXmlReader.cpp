#include "exchange/MoodleXmlReader.h"
#include "exchange/SourceQuestion.h"
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace {

// Deeper than any question Moodle writes; deeper input is refused rather
// than followed.
constexpr int kMaxDepth = 64;

struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<std::unique_ptr<Node>> children;

    const Node* child(QLatin1StringView childName) const
    {
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
    QString attribute(QLatin1StringView attr, const QString& otherwise = {}) const
    {
        return attributes.hasAttribute(attr) ? attributes.value(attr).toString() : otherwise;
    }
};

struct TooDeep {};

// The element the reader stands on, whole; the reader ends on its end tag.
std::unique_ptr<Node> readElement(QXmlStreamReader& xml, int depth)
{
    if (depth > kMaxDepth)
        throw TooDeep{};
    auto node = std::make_unique<Node>();
    node->name = xml.name().toString();
    node->attributes = xml.attributes();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            node->children.push_back(readElement(xml, depth + 1));
        else if (token == QXmlStreamReader::Characters)
            node->text += xml.text();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return node;
}

TextFormat formatNamed(const QString& name)
{
    const QString n = name.trimmed();
    if (n == QLatin1String("moodle_auto_format"))
        return TextFormat::Moodle;
    if (n == QLatin1String("plain_text"))
        return TextFormat::Plain;
    if (n == QLatin1String("markdown"))
        return TextFormat::Markdown;
    if (n == QLatin1String("wiki_like"))
        return TextFormat::Moodle;
    return TextFormat::Html;  // html, and Moodle's guess for anything else
}

// <x format="…"><text>…</text></x>, trimmed.
QString textOf(const Node* n)
{
    const Node* t = n ? n->child(QLatin1StringView("text")) : nullptr;
    return t ? t->text.trimmed() : QString();
}

SourceQuestion questionFrom(const Node& n, int ordinal)
{
    SourceQuestion q;
    q.ordinal = ordinal;
    q.type = n.attribute(QLatin1StringView("type"));
    const Node* name = n.child(QLatin1StringView("name"));
    q.title = textOf(name).simplified();
    const Node* questionText = n.child(QLatin1StringView("questiontext"));
    const QString formatName = questionText ? questionText->attribute(QLatin1StringView("format"), QStringLiteral("html"))
                                            : QStringLiteral("html");
    q.format = formatNamed(formatName);
    q.text = textOf(questionText);
    if (!name || !name->child(QLatin1StringView("text"))) {
        q.malformed = QStringLiteral("нет названия вопроса (<name>)");
        return q;
    }
    // The old picture element: Moodle puts it into the text as an embedded file.
    const Node* image = n.child(QLatin1StringView("image"));
    const Node* imageData = n.child(QLatin1StringView("image_base64"));
    if (image && imageData && !image->text.trimmed().isEmpty() && !imageData->text.trimmed().isEmpty())
        q.text += QStringLiteral(" <img src=\"@@PLUGINFILE@@/%1\" />").arg(image->text.trimmed());
    if (q.type != QLatin1String("multichoice"))
        return q;
    for (const auto& c : n.children) {
        if (c->name != QLatin1String("answer"))
            continue;
        SourceAnswer a;
        a.text = textOf(c.get());
        a.format = formatNamed(c->attribute(QLatin1StringView("format"), formatName));
        a.weightText = c->attribute(QLatin1StringView("fraction"), QStringLiteral("0")).trimmed();
        bool ok = false;
        const double percent = a.weightText.toDouble(&ok);
        a.weight = ok ? percent / 100 : 2;  // not a number: no grade Moodle knows
        q.answers.append(a);
    }
    return q;
}

QString xmlRefusal(const QXmlStreamReader& xml)
{
    return QStringLiteral("Файл не является правильным XML (строка %1, позиция %2: %3). Ничего не импортировано")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

} // namespace

ImportReport readMoodleXml(const QString& text)
{
    ImportReport report;
    QXmlStreamReader xml(text);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml.hasError()) {
        report.refusal = xmlRefusal(xml);
        return report;
    }
    if (xml.atEnd()) {
        report.refusal = QStringLiteral("В XML-файле нет ни одного элемента. Ничего не импортировано");
        return report;
    }
    const QString root = xml.name().toString();
    if (root == QLatin1String("question_categories")) {
        report.refusal = QStringLiteral("Это файл questions.xml из резервной копии курса Moodle, а не экспорт банка "
                                        "вопросов в формате Moodle XML (корневой элемент <question_categories>, "
                                        "а нужен <quiz>). Экспортируйте вопросы из банка вопросов Moodle в формате "
                                        "Moodle XML. Ничего не импортировано");
        return report;
    }
    if (root != QLatin1String("quiz")) {
        report.refusal = QStringLiteral("Файл не является экспортом банка вопросов Moodle XML: корневой элемент <%1>, "
                                        "а нужен <quiz>. Ничего не импортировано")
                             .arg(root);
        return report;
    }
    // One question at a time: a large file never stands in memory as a tree.
    int ordinal = 0;
    try {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("question")) {
                xml.skipCurrentElement();
                continue;
            }
            const std::unique_ptr<Node> question = readElement(xml, 1);
            if (question->attribute(QLatin1StringView("type")) != QLatin1String("category"))
                classifyQuestion(questionFrom(*question, ++ordinal), report);
        }
    } catch (const TooDeep&) {
        ImportReport refused;
        refused.refusal = QStringLiteral("XML-файл вложен глубже %1 уровней: это не экспорт Moodle. Ничего не "
                                         "импортировано")
                              .arg(kMaxDepth);
        return refused;
    }
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        // Questions read before the fault are dropped: a broken file is refused whole.
        ImportReport refused;
        refused.refusal = xmlRefusal(xml);
        return refused;
    }
    return report;
}
