/*
 * Turns the exception now being handled into report text, and shows it either at once or after
 * control is back in the event loop.
 */
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/core/ShellError.h"
#include <QCoreApplication>
#include <QTimer>
#include <exception>

namespace {
QString escapedErrorText()
{
    try {
        // A bare throw rethrows the active exception, so these functions work only inside a catch
        // block.
        throw;
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}
} // namespace

void reportEscapedError()
{
    showErrorReport(escapedErrorText());
}

void reportEscapedErrorLater()
{
    // The text is built now, while the exception is still alive.
    QTimer::singleShot(0, qApp, [text = escapedErrorText()] { showErrorReport(text); });
}
