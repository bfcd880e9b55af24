/*
 * Keeps the kind and passes a fixed class name to ShellError.
 */
#include "platform/db/DatabaseError.h"

DatabaseError::DatabaseError(QString message, Kind kind)
    : ShellError(std::move(message), QStringLiteral("EOleException")), kind_(kind)
{
}
