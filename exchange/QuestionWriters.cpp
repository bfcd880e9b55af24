/*
 * Turns bank questions into bytes for Moodle: giftOf builds GIFT text and moodleXmlOf builds a
 * Moodle XML document, both as UTF-8. GIFT texts pass through giftEscaped, and giftAnswer adds
 * markers where a leading "%" or "[" would be misread. XML texts pass through xmlSafe inside
 * writeText, which chooses between CDATA and escaped characters. In both formats the name "Вопрос
 * N" comes from the question's code.
 */
#include "exchange/QuestionWriters.h"
#include <QXmlStreamWriter>

namespace {

QString nameOf(const BankQuestion& q)
{
    return QStringLiteral("Вопрос %1").arg(q.code);
}

// Tab, line feed and carriage return are the only characters below 0x20 kept. The surrogate range
// 0xD800–0xDFFF, 0xFFFE and 0xFFFF are excluded.
bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Moodle wraps a text in CDATA when it holds a character XML would escape.
void writeText(QXmlStreamWriter& w, const QString& text)
{
    // The text is cleaned before the CDATA choice, so a dropped character cannot decide it. For
    // example, "a<b" goes out as CDATA and "ab" as plain characters.
    const QString safe = xmlSafe(text);
    w.writeStartElement(QStringLiteral("text"));
    static const QString special = QStringLiteral("&<>\"'");
    if (std::any_of(safe.cbegin(), safe.cend(), [](QChar c) { return special.contains(c); }))
        w.writeCDATA(safe);
    else
        w.writeCharacters(safe);
    w.writeEndElement();
}

void writeFormatted(QXmlStreamWriter& w, const QString& element, const QString& text)
{
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    writeText(w, text);
    w.writeEndElement();
}

// Every answer carries its fraction as text ("100" or "0"), the plain_text format and an empty
// feedback element.
void writeAnswer(QXmlStreamWriter& w, const QString& fraction, const QString& text)
{
    w.writeStartElement(QStringLiteral("answer"));
    w.writeAttribute(QStringLiteral("fraction"), fraction);
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    writeText(w, text);
    writeFormatted(w, QStringLiteral("feedback"), QString());
    w.writeEndElement();
}

} // namespace

// A line feed becomes a backslash followed by "n", and a carriage return is dropped. So a Windows
// line end "\r\n" comes out as the same two characters as a bare "\n".
QString giftEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': case '~': case '=': case '#': case '{': case '}': case ':':
            out += QLatin1Char('\\');
            out += c;
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Works on code points, since toUcs4 joins surrogate pairs. A character outside the Basic
// Multilingual Plane is therefore judged and kept as one code point.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes)
        if (allowedInXml(c)) {
            const char32_t ch = c;
            out += QString::fromUcs4(&ch, 1);
        }
    return out;
}

// An answer as GIFT writes it after its "=" or "~". Moodle reads a leading
// "[format]" of an answer as its format, and a leading "%50%" of a wrong
// answer as its weight: such answers get the marker or weight written out.
static QString giftAnswer(const QString& text, bool correct)
{
    // The check uses the trimmed text, but the escaped text keeps its spaces. A wrong answer "%5
    // off" becomes "%0%%5 off". Correct answers never get the weight prefix, and any answer
    // starting with "[" gets "[plain]" before it.
    const QString trimmed = text.trimmed();
    QString prefix;
    if (!correct && trimmed.startsWith(QLatin1Char('%')))
        prefix = QStringLiteral("%0%");
    if (trimmed.startsWith(QLatin1Char('[')))
        prefix += QStringLiteral("[plain]");
    return prefix + giftEscaped(text);
}

// Each question gets a comment line with its code, then its name between "::", then "[plain]" and
// the escaped text. The answers follow on tab-indented lines inside braces, correct answer first,
// and a blank line separates questions. An empty bank gives empty bytes.
QByteArray giftOf(const QList<BankQuestion>& bank)
{
    QString out;
    for (const BankQuestion& q : bank) {
        // The three strings go through a single multi-argument arg, so a "%3" inside a question's
        // text is not substituted again.
        out += QStringLiteral("// code %1\n::%2::[plain]%3{\n\t=%4\n").arg(q.code).arg(nameOf(q), giftEscaped(q.text),
                                                                          giftAnswer(q.correct, true));
        for (const QString& w : q.wrong)
            out += QStringLiteral("\t~%1\n").arg(giftAnswer(w, false));
        out += QStringLiteral("}\n\n");
    }
    return out.toUtf8();
}

// Writes one multichoice question per bank question under a single quiz root, each preceded by an
// XML comment with its code; idnumber repeats the code. The fixed values make each question
// single-answer, worth 1.0 with penalty 0.3333333, and the correct answer is written first at
// fraction 100.
QByteArray moodleXmlOf(const QList<BankQuestion>& bank)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("quiz"));
    for (const BankQuestion& q : bank) {
        w.writeComment(QStringLiteral(" question: %1  ").arg(q.code));
        w.writeStartElement(QStringLiteral("question"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        w.writeStartElement(QStringLiteral("name"));
        writeText(w, nameOf(q));
        w.writeEndElement();
        writeFormatted(w, QStringLiteral("questiontext"), q.text);
        writeFormatted(w, QStringLiteral("generalfeedback"), QString());
        w.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1.0000000"));
        w.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
        w.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("idnumber"), QString::number(q.code));
        w.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
        w.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("true"));
        w.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
        w.writeTextElement(QStringLiteral("showstandardinstruction"), QStringLiteral("0"));
        writeFormatted(w, QStringLiteral("correctfeedback"), QString());
        writeFormatted(w, QStringLiteral("partiallycorrectfeedback"), QString());
        writeFormatted(w, QStringLiteral("incorrectfeedback"), QString());
        w.writeEmptyElement(QStringLiteral("shownumcorrect"));
        writeAnswer(w, QStringLiteral("100"), q.correct);
        for (const QString& wrong : q.wrong)
            writeAnswer(w, QStringLiteral("0"), wrong);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}
