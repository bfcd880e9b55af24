#pragma once
// A question as a reader took it from a file, before it is held against the
// bank: its type, texts in their own format and the answers with weights.
#include "exchange/ImportReport.h"
#include <QList>
#include <QString>

// How a text is to be read: HTML (and Moodle's auto-format, which allows it)
// is turned into plain text; plain and Markdown text is taken as written.
enum class TextFormat { Moodle, Html, Plain, Markdown };

struct SourceAnswer {
    QString text;
    TextFormat format = TextFormat::Moodle;
    double weight = 0;   // fraction of the mark: 1 = correct
    QString weightText;  // as written, for the report
};

struct SourceQuestion {
    int line = 0;
    int ordinal = 0;
    QString title;
    QString type;       // Moodle's question type name
    QString malformed;  // non-empty: the reader could not make the question out
    QString text;
    TextFormat format = TextFormat::Moodle;
    QList<SourceAnswer> answers;
};

// The text a bank column gets: HTML turned into text for the formats that
// allow it, whitespace runs of HTML text made one space, trimmed.
QString bankText(const QString& text, TextFormat format);

// Adds the question to the report, as imported when it has exactly one
// answer at 100 % and four at 0 % and every text fits the bank, otherwise as
// skipped with the first reason that rules it out.
void classifyQuestion(const SourceQuestion& question, ImportReport& report);
