/*
 * Finds the judging server behind a connection or a dataset by opening the connection and asking
 * its engine; a dataset without a connection gives null.
 */
#include "platform/db/JudgingServer.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Engine.h"

JudgingServer* judgingServer(DbConnection& connection)
{
    connection.open();
    return connection.engine()->judgingServer();
}

JudgingServer* judgingServer(const Dataset& dataset)
{
    return dataset.connection() ? judgingServer(*dataset.connection()) : nullptr;
}
