#pragma once
// HTML as the text a reader sees: tags dropped (line and block tags become a
// space; script and style go with their content), character references
// decoded, whitespace runs made one space, trimmed.
#include <QString>

QString htmlToText(const QString& html);
// Whitespace runs (line ends included) made one space, ends trimmed.
QString collapseSpaces(const QString& text);
