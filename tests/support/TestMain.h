#pragma once
// main() for the suites: the program's own application object, offscreen.
#include "platform/ui/ShellApplication.h"
#include "tests/support/TestDatabase.h"
#include <QFontDatabase>
#include <QTest>

// Built with COURSE_DB_ON_SERVER, a suite runs on a throwaway PostgreSQL
// cluster instead of course files.
#ifdef COURSE_DB_ON_WORKSTATION
#define SHELL_TEST_WORKSTATIONS useWorkstations();
#else
#define SHELL_TEST_WORKSTATIONS
#endif
#ifdef COURSE_DB_ON_SERVER
#include "tests/support/PgTestCluster.h"
#define SHELL_TEST_DATABASE_SERVER                                   \
    PgTestCluster databaseCluster;                                   \
    if (!databaseCluster.running()) {                                \
        qCritical("%s", qPrintable(databaseCluster.error()));        \
        return 1;                                                    \
    }                                                                \
    useDatabaseServer(&databaseCluster);                             \
    SHELL_TEST_WORKSTATIONS
#else
#define SHELL_TEST_DATABASE_SERVER
#endif

#define SHELL_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                  \
    {                                                                \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM")); \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                 \
        ShellApplication::prepare();                                 \
        ShellApplication app(argc, argv);                            \
        /* The fonts are read in a thread that reads the environment  \
           too: the suites change it (PATH) only once that is done. */ \
        QFontDatabase::families();                                   \
        SHELL_TEST_DATABASE_SERVER                                   \
        enterSampleCourse();                                         \
        TestClass tc;                                                \
        return QTest::qExec(&tc, argc, argv);                        \
    }
