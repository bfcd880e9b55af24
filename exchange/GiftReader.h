#pragma once
// Questions from GIFT text, read as Moodle's GIFT importer reads them: a
// question is a run of non-blank lines, escapes are resolved first, the first
// "{" and the first "}" hold the answers, the answer block's content decides
// the type. Unlike Moodle, every question is reported on its own, and three
// slips Moodle silently misreads are read as meant, each with a warning
// naming its line: a "$CATEGORY:" line directly followed by a question, a
// blank line inside an open answer block, and a question that starts right
// after the line closing the previous one's answers.
#include "exchange/ImportReport.h"
#include <QString>

ImportReport readGift(const QString& text);
