#pragma once
// What every question reader promises, whatever the file: a refusal comes
// alone, imported questions fit the bank, places are in file order, and the
// bank's own export of what came in reads back unchanged (texts XML cannot
// hold and carriage returns, which no export keeps, aside).
#include "exchange/ImportReport.h"
#include "exchange/QuestionWriters.h"
#include <cstdlib>
#include <functional>

inline void checkReport(const ImportReport& r, int lines)
{
    if (r.refused() && (!r.imported.isEmpty() || !r.skipped.isEmpty()))
        std::abort();
    int last = 0;
    for (const ImportedQuestion& q : r.imported) {
        const BankQuestion& b = q.question;
        for (const QString* t : {&b.text, &b.correct, &b.wrong[0], &b.wrong[1], &b.wrong[2], &b.wrong[3]})
            if (t->isEmpty() || t->size() > kBankTextSize || *t != t->trimmed())
                std::abort();
        const int place = q.line ? q.line : q.ordinal;
        if (place <= last || (lines && place > lines))
            std::abort();
        last = place;
    }
    for (const SkippedQuestion& s : r.skipped)
        if ((s.line ? s.line : s.ordinal) <= 0 || s.reason().isEmpty())
            std::abort();
}

inline void checkRoundTrip(const ImportReport& r, const std::function<ImportReport(const QList<BankQuestion>&)>& back)
{
    QList<BankQuestion> bank;
    int code = 0;
    for (const ImportedQuestion& q : r.imported) {
        BankQuestion b = q.question;
        for (QString* t : {&b.text, &b.correct, &b.wrong[0], &b.wrong[1], &b.wrong[2], &b.wrong[3]})
            if (t->contains(QLatin1Char('\r')) || xmlSafe(*t) != *t)
                return;
        b.code = ++code;
        bank << b;
    }
    const ImportReport again = back(bank);
    if (again.imported.size() != bank.size() || !again.skipped.isEmpty())
        std::abort();
    for (qsizetype i = 0; i < bank.size(); ++i) {
        BankQuestion b = bank[i];
        b.code = 0;
        if (!(again.imported[i].question == b))
            std::abort();
    }
}
