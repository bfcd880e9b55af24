#pragma once
// What reading a question file found: the questions the bank can take, and
// every other question with where it stands in the file and why it was left
// out. A refused file has only the refusal.
#include "exchange/BankQuestion.h"
#include <QList>
#include <QString>

// Why a question does not fit the bank.
enum class SkipKind {
    NotMultichoice,  // detail: the question type
    CorrectCount,    // count: answers at 100 %
    WrongCount,      // count: answers at 0 % (or below)
    PartialCredit,   // detail: the weights
    InvalidWeight,   // detail: the weight as written
    TooLong,         // detail: which text; count: its length
    EmptyText,       // detail: which text
    EmbeddedFile,
    Malformed,       // detail: what the reader could not make out
};

struct SkippedQuestion {
    int line = 0;     // GIFT: the line of the title or first text line
    int ordinal = 0;  // Moodle XML: n-th question that is not a category
    QString title;
    QString textStart;
    SkipKind kind = SkipKind::Malformed;
    int count = 0;
    QString detail;
    QString reason() const;  // in words
    QString place() const;   // "строка 12" or "вопрос № 3"
};

struct ImportWarning {
    int line = 0;     // GIFT
    int ordinal = 0;  // Moodle XML
    QString text;
};

struct ImportedQuestion {
    int line = 0;
    int ordinal = 0;
    QString title;
    BankQuestion question;
};

struct ImportReport {
    // Non-empty: the whole file is refused. The questions read stay listed
    // when the file was read but cannot serve (too few fit to replace the
    // bank), so that the report says which were skipped and why.
    QString refusal;
    QList<ImportedQuestion> imported;
    QList<SkippedQuestion> skipped;
    QList<ImportWarning> warnings;

    bool refused() const { return !refusal.isEmpty(); }
    // "Импортировано: N, пропущено: M" (or the refusal), then the first
    // `maxSkipped` skipped questions with their reasons (all when negative),
    // then, when `withWarnings`, the warnings.
    QString text(int maxSkipped, bool withWarnings) const;
};
