#pragma once
// The question bank as Moodle imports it: each question a single-answer
// multiple choice named "Вопрос N" after its code, the correct answer at
// 100 % and the four wrong ones at 0 %, every text marked plain so that
// Moodle shows it as typed.
#include "exchange/BankQuestion.h"
#include <QByteArray>
#include <QList>

QByteArray giftOf(const QList<BankQuestion>& bank);
QByteArray moodleXmlOf(const QList<BankQuestion>& bank);
// GIFT's escapes: the control characters and the backslash get a backslash,
// a line end becomes "\n".
QString giftEscaped(const QString& text);
// Characters XML 1.0 cannot hold at all, dropped.
QString xmlSafe(const QString& text);
