#pragma once
// Questions from Moodle XML, read as Moodle's XML importer reads them: the
// root is <quiz>, each <question type="…"> below it is one question (a
// "category" one only names a category), texts are trimmed, a text's format
// defaults to html and answers take the question text's format. A file that
// is not well-formed XML or not Moodle XML is refused as a whole.
#include "exchange/ImportReport.h"
#include <QString>

ImportReport readMoodleXml(const QString& text);
