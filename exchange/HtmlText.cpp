#include "exchange/HtmlText.h"
#include <QHash>
#include <QSet>

namespace {

const QHash<QString, char32_t>& namedReferences()
{
    static const QHash<QString, char32_t> names{
        {"amp", U'&'},       {"lt", U'<'},        {"gt", U'>'},        {"quot", U'"'},
        {"apos", U'\''},     {"nbsp", 0xA0},      {"laquo", 0xAB},     {"raquo", 0xBB},
        {"mdash", 0x2014},   {"ndash", 0x2013},   {"hellip", 0x2026},  {"copy", 0xA9},
        {"reg", 0xAE},       {"trade", 0x2122},   {"deg", 0xB0},       {"plusmn", 0xB1},
        {"times", 0xD7},     {"divide", 0xF7},    {"middot", 0xB7},    {"bull", 0x2022},
        {"lsquo", 0x2018},   {"rsquo", 0x2019},   {"ldquo", 0x201C},   {"rdquo", 0x201D},
        {"sbquo", 0x201A},   {"bdquo", 0x201E},   {"euro", 0x20AC},    {"shy", 0xAD},
        {"ensp", 0x2002},    {"emsp", 0x2003},    {"thinsp", 0x2009},  {"sect", 0xA7},
        {"para", 0xB6},      {"larr", 0x2190},    {"rarr", 0x2192},    {"uarr", 0x2191},
        {"darr", 0x2193},    {"le", 0x2264},      {"ge", 0x2265},      {"ne", 0x2260},
        {"asymp", 0x2248},   {"infin", 0x221E},   {"minus", 0x2212},   {"prime", 0x2032},
        {"sup2", 0xB2},      {"sup3", 0xB3},      {"frac12", 0xBD},    {"frac14", 0xBC},
        {"micro", 0xB5},     {"alpha", 0x3B1},    {"beta", 0x3B2},     {"gamma", 0x3B3},
        {"delta", 0x3B4},    {"pi", 0x3C0},       {"sigma", 0x3C3},    {"omega", 0x3C9},
        {"Omega", 0x3A9},    {"lambda", 0x3BB},   {"mu", 0x3BC},       {"Delta", 0x394},
    };
    return names;
}

// Tags after which text goes on as on a new line.
bool breaksLine(const QString& tag)
{
    static const QSet<QString> tags{"p", "br", "div", "li", "ul", "ol", "tr", "td", "th", "table",
                                    "h1", "h2", "h3", "h4", "h5", "h6", "hr", "blockquote", "pre",
                                    "section", "article", "header", "footer", "dl", "dt", "dd",
                                    "caption", "tbody", "thead", "img"};
    return tags.contains(tag);
}

void appendCodePoint(QString& out, char32_t c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c == 0xAD)  // a soft hyphen shows nothing
        return;
    out += QString::fromUcs4(&c, 1);
}

// The character reference at `at` ('&'), appended to `out`; returns where
// the text goes on, or `at` when it is no reference.
qsizetype decodeReference(const QString& s, qsizetype at, QString& out)
{
    const qsizetype semi = s.indexOf(QLatin1Char(';'), at + 1);
    if (semi < 0 || semi - at > 12)
        return at;
    const QString body = s.mid(at + 1, semi - at - 1);
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = (body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X')))
                              ? body.mid(2).toUInt(&ok, 16)
                              : body.mid(1).toUInt(&ok, 10);
        if (!ok)
            return at;
        appendCodePoint(out, code);
        return semi + 1;
    }
    const auto it = namedReferences().constFind(body);
    if (it == namedReferences().constEnd())
        return at;
    appendCodePoint(out, *it);
    return semi + 1;
}

// The end of the tag that starts at `at` ('<'): the index after its '>',
// quoted attribute values skipped; -1 when it never closes.
qsizetype tagEnd(const QString& s, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return -1;
}

QString tagName(const QString& s, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < s.size() && s[i] == QLatin1Char('/'))
        ++i;
    const qsizetype start = i;
    while (i < s.size() && (s[i].isLetterOrNumber()))
        ++i;
    return s.mid(start, i - start).toLower();
}

} // namespace

QString collapseSpaces(const QString& text)
{
    return text.simplified();
}

QString htmlToText(const QString& html)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == QLatin1Char('<') && i + 1 < html.size()) {
            const QChar n = html[i + 1];
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? html.size() : end + 3;
                continue;
            }
            if (n.isLetter() || n == QLatin1Char('/') || n == QLatin1Char('!') || n == QLatin1Char('?')) {
                const qsizetype end = tagEnd(html, i);
                if (end > 0) {
                    const QString name = tagName(html, i);
                    if (n != QLatin1Char('/') && (name == QLatin1String("script") || name == QLatin1String("style"))) {
                        const qsizetype close = html.indexOf(QLatin1String("</") + name, end, Qt::CaseInsensitive);
                        const qsizetype closeEnd = close < 0 ? -1 : tagEnd(html, close);
                        i = closeEnd < 0 ? html.size() : closeEnd;
                        out += QLatin1Char(' ');
                        continue;
                    }
                    if (breaksLine(name))
                        out += QLatin1Char(' ');
                    i = end;
                    continue;
                }
            }
        } else if (c == QLatin1Char('&')) {
            const qsizetype next = decodeReference(html, i, out);
            if (next != i) {
                i = next;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return collapseSpaces(out);
}
