#include "exchange/ImportReport.h"

namespace {

// "1 ответ", "2 ответа", "5 ответов".
QString answers(int n, const QString& one, const QString& few, const QString& many)
{
    const int tens = n % 100, units = n % 10;
    const QString& word = (tens >= 11 && tens <= 14) ? many : units == 1 ? one : (units >= 2 && units <= 4) ? few : many;
    return QStringLiteral("%1 %2").arg(n).arg(word);
}

QString placeOf(int line, int ordinal)
{
    return line > 0 ? QStringLiteral("строка %1").arg(line) : QStringLiteral("вопрос № %1").arg(ordinal);
}

} // namespace

QString SkippedQuestion::reason() const
{
    switch (kind) {
    case SkipKind::NotMultichoice:
        return QStringLiteral("не вопрос с выбором ответа (%1)").arg(detail);
    case SkipKind::CorrectCount:
        return QStringLiteral("%1, а нужен ровно один")
            .arg(answers(count, QStringLiteral("правильный ответ"), QStringLiteral("правильных ответа"),
                         QStringLiteral("правильных ответов")));
    case SkipKind::WrongCount:
        return QStringLiteral("%1, а нужно ровно 4")
            .arg(answers(count, QStringLiteral("неправильный ответ"), QStringLiteral("неправильных ответа"),
                         QStringLiteral("неправильных ответов")));
    case SkipKind::PartialCredit:
        return QStringLiteral("ответы с частичным баллом (%1)").arg(detail);
    case SkipKind::InvalidWeight:
        return QStringLiteral("недопустимый вес ответа (%1)").arg(detail);
    case SkipKind::TooLong:
        return QStringLiteral("%1 длиннее 255 знаков (%2)").arg(detail).arg(count);
    case SkipKind::EmptyText:
        return QStringLiteral("пустой текст: %1").arg(detail);
    case SkipKind::EmbeddedFile:
        return QStringLiteral("в тексте вложенный файл (картинка или звук)");
    case SkipKind::Malformed:
        return detail;
    }
    return detail;
}

QString SkippedQuestion::place() const
{
    return placeOf(line, ordinal);
}

QString ImportReport::text(int maxSkipped, bool withWarnings) const
{
    QStringList lines;
    if (refused())
        lines << refusal;
    else
        lines << QStringLiteral("Импортировано: %1, пропущено: %2").arg(imported.size()).arg(skipped.size());
    const qsizetype shown = maxSkipped < 0 ? skipped.size() : std::min<qsizetype>(maxSkipped, skipped.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const SkippedQuestion& s = skipped[i];
        const QString name = s.title.isEmpty() ? s.textStart : s.title;
        lines << QStringLiteral("%1 «%2»: %3").arg(s.place(), name, s.reason());
    }
    if (shown < skipped.size())
        lines << QStringLiteral("… и ещё пропущено: %1").arg(skipped.size() - shown);
    if (withWarnings)
        for (const ImportWarning& w : warnings)
            lines << QStringLiteral("Предупреждение, %1: %2").arg(placeOf(w.line, w.ordinal), w.text);
    return lines.join(QLatin1Char('\n'));
}
